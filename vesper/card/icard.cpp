// File: vesper/card/icard.cpp
//
// What both card back ends share: directory entry byte order, the status
// record with its image offsets, name comparison and the card time stamp.
#include "vesper/card/icard.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace vesper::card {

// Converts directory entries between their big-endian disk form and host order, and derives from
// them what games ask for. Both card back ends are meant to share these helpers, which keep no
// state of their own.
ICard::~ICard() = default;

namespace {

uint16_t load_be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t load_be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
void store_be16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void store_be32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

}  // namespace

// The copy brings over names and single bytes as they are; the multi-byte numbers are then
// replaced, so bytes 00 05 at offset 54 become first_block 5.
DirEntry entry_from_disk(const uint8_t* bytes) {
  DirEntry e;
  std::memcpy(&e, bytes, sizeof(e));
  e.time = load_be32(bytes + 40);
  e.icon_address = load_be32(bytes + 44);
  e.icon_formats = load_be16(bytes + 48);
  e.icon_speeds = load_be16(bytes + 50);
  e.first_block = load_be16(bytes + 54);
  e.block_count = load_be16(bytes + 56);
  e.reserved1 = load_be16(bytes + 58);
  e.comment_address = load_be32(bytes + 60);
  return e;
}

// The raw copy must come first, because it lays down host-order numbers that the stores then
// overwrite.
void entry_to_disk(const DirEntry& e, uint8_t* bytes) {
  std::memcpy(bytes, &e, sizeof(e));
  store_be32(bytes + 40, e.time);
  store_be32(bytes + 44, e.icon_address);
  store_be16(bytes + 48, e.icon_formats);
  store_be16(bytes + 50, e.icon_speeds);
  store_be16(bytes + 54, e.first_block);
  store_be16(bytes + 56, e.block_count);
  store_be16(bytes + 58, e.reserved1);
  store_be32(bytes + 60, e.comment_address);
}

// The image parts lie back to back from icon_address. With address 64, banner format 1 and a
// single icon of format 1, the banner is at 64, its palette at 3136, icon 0 at 3648, the icon
// palette at 4672 and the data at 5184.
FileStatus status_from_entry(const DirEntry& e) {
  FileStatus s{};
  std::memcpy(s.file_name, e.name, kNameSize);
  s.length = static_cast<uint32_t>(e.block_count) * kBlockSize;
  s.time = e.time;
  std::memcpy(s.game_code, e.game_code, 4);
  std::memcpy(s.company, e.company, 2);
  s.banner_format = e.banner_format;
  s.icon_address = e.icon_address;
  s.icon_formats = e.icon_formats;
  s.icon_speeds = e.icon_speeds;
  s.comment_address = e.comment_address;
  // Without images there is nothing to walk, and the data starts 64 bytes after the comment
  // address.
  if (e.icon_address == kNoAddress) {
    s.offset_banner = kNoAddress;
    s.offset_banner_tlut = kNoAddress;
    for (uint32_t& o : s.offset_icon) o = kNoAddress;
    s.offset_icon_tlut = kNoAddress;
    s.offset_data = e.comment_address + 64;
    return s;
  }
  // Offsets wrap like the console's 32-bit arithmetic.
  uint32_t cursor = e.icon_address;
  s.offset_banner = cursor;
  const uint32_t banner = e.banner_format & 3u;
  cursor += banner == 2 ? 6144u : banner == 1 ? 3072u : 0u;
  s.offset_banner_tlut = cursor;
  if (banner == 1) cursor += 512;
  bool shared_palette = false;
  for (int i = 0; i < 8; ++i) {
    s.offset_icon[i] = cursor;
    // Two bits per icon, lowest first: 0x0009 gives icon 0 format 1 and icon 1 format 2. An icon
    // of another format takes no room, so its offset equals the next one's.
    const uint32_t fmt = (e.icon_formats >> (2 * i)) & 3u;
    cursor += fmt == 2 ? 2048u : fmt == 1 ? 1024u : 0u;
    if (fmt == 1) shared_palette = true;
  }
  // Icons of format 1 share one 512-byte palette placed after the last icon, however many there
  // are.
  if (shared_palette) {
    s.offset_icon_tlut = cursor;
    s.offset_data = cursor + 512;
  } else {
    s.offset_icon_tlut = kNoAddress;
    s.offset_data = cursor;
  }
  return s;
}

// A stored name that fills the whole field has no terminator, so the loop is bounded by kNameSize.
// For shorter names the bytes after the first zero are ignored.
bool name_matches(const char (&stored)[kNameSize], std::string_view name) {
  if (name.size() > kNameSize) return false;
  for (size_t i = 0; i < kNameSize; ++i) {
    const char want = i < name.size() ? name[i] : '\0';
    if (stored[i] != want) return false;
    if (want == '\0') return true;
  }
  return true;
}

int64_t timestamp_from_unix(int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm utc{};
  std::tm local{};
  gmtime_r(&t, &utc);
  localtime_r(&t, &local);
  // The UTC broken-down time read back as local standard time.
  utc.tm_isdst = 0;
  // mktime reads the UTC fields as local time, which exposes the zone offset. One hour east of
  // UTC, 0 reads back as -3600, so offset becomes 3600.
  const int64_t as_local = static_cast<int64_t>(std::mktime(&utc));
  int64_t offset = unix_seconds - as_local;
  if (local.tm_isdst > 0) offset += 3600;
  // 946684800 is the number of seconds from 1970 to the start of 2000, so the result counts local
  // seconds from 2000.
  return unix_seconds + offset - 946684800;
}

int64_t timestamp_now() { return timestamp_from_unix(static_cast<int64_t>(std::time(nullptr))); }

void report_null_file() { std::fputs("Attempted to access null file\n", stderr); }

}  // namespace vesper::card
