// File: vesper/card/icard.h
//
// The abstract memory card behind one card slot, with the records every
// card back end shares: result codes, the 64-byte directory entry (host
// order in memory, big-endian on disk), the status record computed from an
// entry, the open-file record and the card time stamp.
//
// A back end takes no lock; one thread at a time per back end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesper::card {

// Results of every card operation and card entry point.
inline constexpr int32_t kResultReady = 0;
inline constexpr int32_t kResultNoCard = -3;
inline constexpr int32_t kResultNoFile = -4;
inline constexpr int32_t kResultIoError = -5;
inline constexpr int32_t kResultBroken = -6;
inline constexpr int32_t kResultExist = -7;
inline constexpr int32_t kResultNoEntry = -8;
inline constexpr int32_t kResultInsSpace = -9;
inline constexpr int32_t kResultLimit = -11;

// A file position after a seek: positions wrap like the console's 32-bit
// arithmetic.
inline int32_t wrap_position(int64_t position) {
  return static_cast<int32_t>(static_cast<uint32_t>(position));
}
inline constexpr int32_t kResultNameTooLong = -12;
inline constexpr int32_t kResultFatal = -128;

inline constexpr uint32_t kBlockSize = 8192;
inline constexpr int32_t kMaxFiles = 127;
inline constexpr size_t kNameSize = 32;
inline constexpr uint32_t kNoAddress = 0xFFFFFFFF;

// One directory entry in host byte order. The field layout is the on-disk
// one (64 bytes); convert with entry_from_disk / entry_to_disk.
struct DirEntry {
  char game_code[4];
  char company[2];
  uint8_t reserved0;
  uint8_t banner_format;
  char name[kNameSize];
  uint32_t time;
  uint32_t icon_address;
  uint16_t icon_formats;
  uint16_t icon_speeds;
  uint8_t permissions;
  uint8_t copy_counter;
  uint16_t first_block;
  uint16_t block_count;
  uint16_t reserved1;
  uint32_t comment_address;
};
static_assert(sizeof(DirEntry) == 64);

// Reads 64 big-endian bytes into host order, and back.
DirEntry entry_from_disk(const uint8_t* bytes);
void entry_to_disk(const DirEntry& entry, uint8_t* bytes);

// The status record of one file, laid out as the card interface's caller
// expects it.
struct FileStatus {
  char file_name[kNameSize];
  uint32_t length;
  uint32_t time;
  char game_code[4];
  char company[2];
  uint8_t banner_format;
  uint32_t icon_address;
  uint16_t icon_formats;
  uint16_t icon_speeds;
  uint32_t comment_address;
  uint32_t offset_banner;
  uint32_t offset_banner_tlut;
  uint32_t offset_icon[8];
  uint32_t offset_icon_tlut;
  uint32_t offset_data;
};

// The status record of an entry, with the image offsets laid out after the
// icon address (banner, banner palette, eight icons, icon palette, data).
FileStatus status_from_entry(const DirEntry& entry);

// An open file as the back ends see it: directory index (-1 for none) and
// byte position within the file.
struct OpenFile {
  int32_t file_no = -1;
  int32_t offset = 0;
};

// Seconds since 2000-01-01 00:00:00 local wall-clock time for the Unix time
// t (seconds). timestamp_now uses the current time.
int64_t timestamp_from_unix(int64_t unix_seconds);
int64_t timestamp_now();

// True when the 32 name bytes equal the name under bounded string
// comparison (stops after the first NUL). Names longer than 32 bytes never
// match.
bool name_matches(const char (&stored)[kNameSize], std::string_view name);

// "Attempted to access null file" and a line end, straight to standard
// error.
void report_null_file();

class ICard {
 public:
  virtual ~ICard();

  // Stores the identity used by name lookups: the game code only when
  // exactly 4 characters, the company only when exactly 2.
  virtual void init(std::string_view game_code, std::string_view company) = 0;
  virtual int32_t fast_open(int32_t index, OpenFile& out) = 0;
  virtual int32_t open(std::string_view name, OpenFile& out) = 0;
  // Size must be a positive multiple of 8192 (else -128); a name of more
  // than 32 bytes is -12.
  virtual int32_t create(std::string_view name, uint32_t size, OpenFile& out) = 0;
  virtual int32_t close(OpenFile& file) = 0;
  virtual int32_t delete_index(int32_t index) = 0;
  virtual int32_t delete_name(std::string_view name) = 0;
  virtual int32_t delete_open(const OpenFile& file) = 0;
  virtual int32_t rename(std::string_view old_name, std::string_view new_name) = 0;
  // Writes / reads at the record's position.
  virtual int32_t write(OpenFile& file, const void* data, int32_t length) = 0;
  virtual int32_t read(OpenFile& file, void* buffer, int32_t length) = 0;
  // Origin 0 sets the position, 1 adds to it, 2 sets it to the file's length
  // minus the offset. No bounds check.
  virtual void seek(OpenFile& file, int32_t offset, int32_t origin) = 0;
  virtual int32_t get_status(int32_t index, FileStatus& out) = 0;
  virtual int32_t get_status_open(const OpenFile& file, FileStatus& out) = 0;
  // Takes banner format, icon address, icon formats, icon speeds and
  // comment address from the record.
  virtual int32_t set_status(int32_t index, const FileStatus& status) = 0;
  virtual int32_t set_status_open(const OpenFile& file, const FileStatus& status) = 0;
  // An empty text clears; other lengths than 4 (2) are ignored.
  virtual void set_game_code(std::string_view code) = 0;
  virtual std::optional<std::string> game_code() const = 0;
  virtual void set_company(std::string_view company) = 0;
  virtual std::optional<std::string> company() const = 0;
  virtual void serial_no(uint64_t& out) const = 0;
  virtual void checksums(uint16_t& sum, uint16_t& inverse) const = 0;
  virtual int32_t free_blocks(int32_t& free_bytes, int32_t& free_entries) const = 0;
  virtual uint16_t encoding(uint16_t& out) const = 0;
  virtual int32_t format(int32_t slot, uint16_t size_mbit, uint16_t encoding) = 0;
  // 0, or -5 when the change could not be written.
  virtual int32_t flush() = 0;
  virtual bool load(const std::filesystem::path& path) = 0;
  virtual void unload() = 0;
  virtual std::filesystem::path path() const = 0;
  virtual int32_t check() = 0;
  // 0 present (size in Mbit, sector size 8192) or -3 absent (0, 0).
  virtual int32_t probe(const std::filesystem::path& path, int32_t& size_mbit,
                        int32_t& sector_size) = 0;
};

}  // namespace vesper::card
