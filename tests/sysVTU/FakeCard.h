// File: tests/sysVTU/FakeCard.h
//
// An in-memory memory card in slot A behind the card manager's card
// interface: one file, its status record, a serial and the free space, with
// scripted results for the probe, mount and check and a result injected at
// the n-th call of any operation. Every write is logged as "offset+length".
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sysVTU/MemoryCardMgr.h"

namespace card_test {

// Answers the card manager's calls from plain fields that a test can change at any moment.
// install() points current() at one instance and fills the shared interface table with lambdas
// that capture nothing and reach the instance through current() when called. The calls that work
// on the file or its status, along with format and the serial, go through inject(), which counts
// them by name and may answer with a scripted result before any data changes. One card is in place
// at a time, and it must outlive the calls made on it; channel and file name arguments are
// ignored.
struct FakeCard {
  bool present = true;
  std::int32_t probeResult = 0;
  std::int32_t sectorSize = 8192;
  std::int32_t mountResult = 0;
  std::int32_t checkResult = 0;
  std::int32_t formatResult = 0;
  std::int32_t freeResult = 0;
  // 0x40000 is 262144 bytes, or 32 sectors of the default 8192.
  std::int32_t freeBytes = 0x40000;
  std::int32_t freeEntries = 10;
  std::uint64_t serial = 0x0123456789ABCDEFull;
  // create, open and getStatus look at this flag, while read and write check only the size of the
  // file vector. A test that starts with a file on the card has to set both.
  bool fileExists = false;
  std::vector<std::uint8_t> file;
  vesper::card::FileStatus status{};
  // Operation name -> call number (from 1) -> result to answer instead.
  std::map<std::string, std::map<int, std::int32_t>> failAt;
  std::map<std::string, int> calls;
  std::vector<std::string> writes;
  // Called inside every write before it lands (the long-write test blocks
  // there).
  void (*onWrite)() = nullptr;

  // The count goes up on every call, scripted or not, so failAt["write"][2] = -5 lets the first
  // write through, fails the second with -5 and lets the third through. 0 means "carry on", so a
  // scripted 0 has no effect.
  std::int32_t inject(const char* name) {
    const int n = ++calls[name];
    auto it = failAt.find(name);
    if (it == failAt.end()) return 0;
    auto jt = it->second.find(n);
    return jt == it->second.end() ? 0 : jt->second;
  }

  // Returned by reference so that install() can assign it. It is null until then, and the lambdas
  // do not test for that.
  static FakeCard*& current() {
    static FakeCard* card = nullptr;
    return card;
  }

  // Puts this card behind the card interface.
  void install() {
    current() = this;
    using FileInfo = vesper::card::FileInfo;
    using FileStatus = vesper::card::FileStatus;
    MemoryCardInterface& api = MemoryCardInterface::get();
    api.setModeFlag = [](bool) { return false; };
    api.init = [](const char*, const char*) {};
    // Only probe and open look at the present flag. probeEx, mount and check keep answering from
    // their own result fields, so a test that removes the card sets those too.
    api.probe = [](std::int32_t) -> std::int32_t { return current()->present ? 1 : 0; };
    api.probeEx = [](std::int32_t, std::int32_t* size, std::int32_t* sector) {
      *size = 128;
      *sector = current()->sectorSize;
      return current()->probeResult;
    };
    api.mount = [](std::int32_t) { return current()->mountResult; };
    api.unmount = [](std::int32_t) -> std::int32_t { return -3; };
    api.check = [](std::int32_t) { return current()->checkResult; };
    api.format = [](std::int32_t) {
      // An injected result comes first; formatResult counts only when there is none. Formatting
      // leaves the file and its status as they were.
      if (std::int32_t r = current()->inject("format")) return r;
      return current()->formatResult;
    };
    api.freeBlocks = [](std::int32_t, std::int32_t* bytes, std::int32_t* entries) {
      *bytes = current()->freeBytes;
      *entries = current()->freeEntries;
      return current()->freeResult;
    };
    api.getSerialNo = [](std::int32_t, std::uint64_t* out) {
      if (std::int32_t r = current()->inject("serial")) return r;
      *out = current()->serial;
      return 0;
    };
    api.create = [](std::int32_t, const char*, std::uint32_t length, FileInfo* info) {
      FakeCard& c = *current();
      // Checked before anything changes, so a failed create leaves no file behind.
      if (std::int32_t r = c.inject("create")) return r;
      if (c.fileExists) return -7;
      c.fileExists = true;
      // The length given here fixes the file's size: read and write refuse to go past it and never
      // grow it.
      c.file.assign(length, 0);
      c.status = FileStatus{};
      info->channel = 0;
      info->file_no = 0;
      info->offset = 0;
      return 0;
    };
    api.open = [](std::int32_t, const char*, FileInfo* info) {
      FakeCard& c = *current();
      // Comes before inject(), so an open without a card does not use up a call number.
      if (!c.present) return -3;
      if (std::int32_t r = c.inject("open")) return r;
      if (!c.fileExists) return -4;
      info->channel = 0;
      info->file_no = 0;
      info->offset = 0;
      return 0;
    };
    api.close = [](FileInfo*) { return 0; };
    api.read = [](FileInfo*, void* buffer, std::int32_t length, std::uint32_t offset) {
      FakeCard& c = *current();
      if (std::int32_t r = c.inject("read")) return r;
      // The sum is made in 64 bits because a 32-bit one could wrap: offset 0xFFFFFFF0 plus 0x20
      // would become 0x10 and pass. With an 8192-byte file, 200 bytes at offset 8000 end at 8200
      // and give -128.
      if (length < 0 || offset + static_cast<std::uint64_t>(length) > c.file.size()) return -128;
      std::memcpy(buffer, c.file.data() + offset, static_cast<std::size_t>(length));
      return 0;
    };
    api.write = [](FileInfo*, const void* data, std::int32_t length, std::uint32_t offset) {
      FakeCard& c = *current();
      // Runs before the call is counted, and also for a write that is about to fail.
      if (c.onWrite != nullptr) c.onWrite();
      if (std::int32_t r = c.inject("write")) return r;
      if (length < 0 || offset + static_cast<std::uint64_t>(length) > c.file.size()) return -128;
      std::memcpy(c.file.data() + offset, data, static_cast<std::size_t>(length));
      // Reached only once the bytes are in the file; an injected failure or a range error leaves
      // no entry. 512 bytes at 8192 read "8192+512".
      c.writes.push_back(std::to_string(offset) + "+" + std::to_string(length));
      return 0;
    };
    api.getStatus = [](std::int32_t, std::int32_t, FileStatus* out) {
      FakeCard& c = *current();
      if (std::int32_t r = c.inject("getStatus")) return r;
      if (!c.fileExists) return -4;
      *out = c.status;
      return 0;
    };
    api.setStatus = [](std::int32_t, std::int32_t, const FileStatus* in) {
      FakeCard& c = *current();
      if (std::int32_t r = c.inject("setStatus")) return r;
      // Just these five fields are taken from the caller's record; the rest of the stored status
      // keeps its values.
      c.status.banner_format = in->banner_format;
      c.status.icon_address = in->icon_address;
      c.status.icon_formats = in->icon_formats;
      c.status.icon_speeds = in->icon_speeds;
      c.status.comment_address = in->comment_address;
      return 0;
    };
  }
};

}  // namespace card_test
