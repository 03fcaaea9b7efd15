// Fuzz target: the HUD screens' tag and text helpers and the display
// record copy. The input gives a tag, counts, positions and digits, a
// screen archive name (up to and past the path buffer) and a record with
// hostile sizes, ids and sub-member links; every call ends in its panic or
// a bounded result, and no copy reads or writes past a record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Screen/screenMgr.h"
#include "cw/DispMember.h"
#include "cw/HudScenes.h"
#include "cw/ScreenTags.h"
#include "fuzz/game_input_heap.h"

namespace {

std::uint64_t readU64(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) v = v << 8 | (at + i < b.size() ? b[at + i] : 0);
  return v;
}

std::uint32_t readU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(readU64(b, at) >> 32);
}

// A record with room for any size it may claim up to the copy limit.
class HostileMember : public cw::Screen::DispMemberBase {
 public:
  std::uint32_t getSize() const override { return mSize; }
  std::uint32_t getOwnerID() const override { return mOwner; }
  std::uint32_t getMemberID() const override { return mMember; }
  std::uint32_t mSize = 0;
  std::uint32_t mOwner = 0;
  std::uint32_t mMember = 0;
  std::uint8_t mPayload[cw::Screen::DispMemberBase::kMaxSize] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(1u << 20);
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::uint64_t tag = readU64(bytes, 0);
  const int count = size > 8 ? static_cast<int>(static_cast<std::int8_t>(bytes[8])) : 0;
  const int position = size > 9 ? static_cast<int>(static_cast<std::int8_t>(bytes[9])) : 0;
  const int digit = size > 10 ? bytes[10] % 36 : 0;

  const int number = cw::Screen::MojiToNum(tag, count);
  if (number < 0 || number > 99'999'999) std::abort();
  char text[9];
  cw::Screen::tagToText(tag, text);
  for (int i = 0; i < 8; ++i) {
    if (text[i] < 32 || text[i] > 126) std::abort();
  }
  if (text[8] != '\0') std::abort();
  const std::uint64_t digitTag = cw::Screen::setTagDigit(tag, position, digit);
  if ((position < 0 || position > 7) && digitTag != 0) std::abort();
  cw::Screen::makeTwoDigitTag(tag, count);
  const int digits = cw::Screen::countDigits(readU32(bytes, 2));
  if (digits < 1 || digits > 10) std::abort();

  // A name from byte 11 on, cut at its first zero.
  std::vector<char> name(bytes.begin() + (size > 11 ? 11 : static_cast<std::ptrdiff_t>(size)), bytes.end());
  name.push_back('\0');
  char path[128];
  std::memset(path, 'x', sizeof path);
  cw::Screen::makeScreenPath(path, sizeof path, name.data());
  if (std::memchr(path, '\0', sizeof path) == nullptr) std::abort();

  // The record copy with hostile sizes and ids, and a chain of up to
  // twelve records, some linking back.
  auto* records = new HostileMember[12];
  const int links = size > 12 ? bytes[12] % 13 : 0;
  for (int i = 0; i < 12; ++i) {
    records[i].mSize = readU32(bytes, 13 + 4 * static_cast<std::size_t>(i)) % 2048;
    records[i].mOwner = readU32(bytes, 61 + static_cast<std::size_t>(i));
    records[i].mMember = readU32(bytes, 73 + static_cast<std::size_t>(i));
  }
  for (int i = 1; i < links; ++i) {
    if (!records[0].addSubMember(&records[i])) break;
  }
  if (links > 2 && (bytes.size() > 90 && bytes[90] % 2 == 0)) records[links - 1].mSubMember = &records[1];
  records[0].getSubMember(records[0].mOwner, records[1].mMember);
  records[0].addSubMember(&records[11]);
  auto* command = new Screen::MgrCommand();
  for (int i = 0; i < 12; ++i) {
    records[i].mSize = records[i].mSize < sizeof(HostileMember) ? records[i].mSize : sizeof(HostileMember);
    if (records[i].mSize < sizeof(cw::Screen::DispMemberBase)) records[i].mSize = sizeof(cw::Screen::DispMemberBase);
    if (i % 3 == 0) records[i].mSize += readU32(bytes, 91) % 1024;  // past the copy limit at times
    command->set(Screen::MgrCommand::kSet, nullptr, &records[i]);
    command->clear();
    records[i].mSize = records[i].mSize < sizeof(HostileMember) ? records[i].mSize : sizeof(HostileMember);
  }
  auto* scene = new cw::newScreen::Ground();
  records[2].mOwner = bytes.size() > 95 && bytes[95] % 2 == 0 ? cw::Screen::kOwnerCW : records[2].mOwner;
  records[2].mMember = bytes.size() > 96 && bytes[96] % 2 == 0 ? cw::Screen::makeId("OUND") : records[2].mMember;
  for (int i = 0; i < 12; ++i) scene->setDispMember(&records[i]);
  QKRDelete(scene);
  QKRDelete(command);
  delete[] records;
  return 0;
}
