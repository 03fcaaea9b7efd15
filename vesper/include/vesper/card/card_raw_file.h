// File: vesper/card/card_raw_file.h
//
// A memory card kept as one card image file of 8192-byte blocks: block 0
// the header, 1 and 2 the directory copies, 3 and 4 the block-allocation
// table copies, the rest file data; everything big-endian. The metadata is
// read once into memory, changed there and written back in one atomic
// replacement of the image; file data is written the same way, so an image
// is never left half-written.
//
// The metadata blocks are kept in memory in their on-disk (big-endian)
// form. One thread at a time; no locks.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vesper/card/file_handle.h"
#include "vesper/card/icard.h"

namespace vesper {
class AtomicFileWriter;
}

namespace vesper::card {

using CardBlock = std::array<uint8_t, kBlockSize>;

class CardRawFile final : public ICard {
 public:
  CardRawFile();
  // Unloads, which writes pending metadata.
  ~CardRawFile() override;
  CardRawFile(const CardRawFile&) = delete;
  CardRawFile& operator=(const CardRawFile&) = delete;

  void init(std::string_view game_code, std::string_view company) override;
  int32_t fast_open(int32_t index, OpenFile& out) override;
  int32_t open(std::string_view name, OpenFile& out) override;
  int32_t create(std::string_view name, uint32_t size, OpenFile& out) override;
  int32_t close(OpenFile& file) override;
  int32_t delete_index(int32_t index) override;
  int32_t delete_name(std::string_view name) override;
  // Always 0; does nothing for a number outside 0 to 126.
  int32_t delete_open(const OpenFile& file) override;
  int32_t rename(std::string_view old_name, std::string_view new_name) override;
  int32_t write(OpenFile& file, const void* data, int32_t length) override;
  int32_t read(OpenFile& file, void* buffer, int32_t length) override;
  void seek(OpenFile& file, int32_t offset, int32_t origin) override;
  int32_t get_status(int32_t index, FileStatus& out) override;
  int32_t get_status_open(const OpenFile& file, FileStatus& out) override;
  int32_t set_status(int32_t index, const FileStatus& status) override;
  int32_t set_status_open(const OpenFile& file, const FileStatus& status) override;
  void set_game_code(std::string_view code) override;
  std::optional<std::string> game_code() const override;
  void set_company(std::string_view company) override;
  std::optional<std::string> company() const override;
  // These four read the metadata as it is in memory; check() first.
  void serial_no(uint64_t& out) const override;
  void checksums(uint16_t& sum, uint16_t& inverse) const override;
  int32_t free_blocks(int32_t& free_bytes, int32_t& free_entries) const override;
  uint16_t encoding(uint16_t& out) const override;
  int32_t format(int32_t slot, uint16_t size_mbit, uint16_t encoding) override;
  int32_t flush() override;
  bool load(const std::filesystem::path& path) override;
  void unload() override;
  std::filesystem::path path() const override;
  int32_t check() override;
  int32_t probe(const std::filesystem::path& path, int32_t& size_mbit,
                int32_t& sector_size) override;

  // A save as its big-endian directory entry followed by all its data, for
  // copying out of the card. Returns the size that needs (blocks x 8192 +
  // 64) and copies only when the buffer holds that much; 0 when the save is
  // missing or its entry is implausible for this card, or the read fails.
  size_t export_file(std::string_view name, uint8_t* buffer, size_t capacity);
  // Takes in a save in the exported form. The card must be loaded and pass
  // check(). An existing save of that name is replaced only with replace
  // set. The card's identity becomes the save's. False on any refusal or
  // failure; a failed write leaves the image file as it was.
  bool import_file(const uint8_t* bytes, size_t size, bool replace);
  // The first used entry at or after start (below 127) that matches the
  // identity that is set; its index and name. False when there is none.
  bool next_identity_entry(int32_t start, int32_t& index, std::string& name);

  // Loads and repairs the metadata on first use: 0, or -3 without a usable
  // image.
  int32_t ensure_loaded();
  // Which directory and table copy (0 or 1) is current.
  int current_directory() const { return current_dir_; }
  int current_table() const { return current_bat_; }
  uint16_t block_count() const { return block_count_; }
  bool dirty() const { return dirty_; }

 private:
  bool find_name(std::string_view name, int32_t& index) const;
  void commit(const CardBlock& directory, const CardBlock& table);
  bool write_metadata(AtomicFileWriter& writer);
  int32_t free_entry(int32_t index);
  void repair_legacy_image();
  // Why the image's length does not fit its header, or empty.
  std::string length_fault() const;
  // Why the current directory and table cannot describe a valid card
  // (an entry past the card, a chain that loops or leaves it), or empty.
  std::string table_fault() const;

  CardBlock header_{};
  std::filesystem::path path_;
  FileHandle file_;
  std::array<CardBlock, 2> dirs_{};
  std::array<CardBlock, 2> bats_{};
  uint8_t current_dir_ = 0;
  uint8_t current_bat_ = 0;
  uint16_t block_count_ = 2048;
  std::string game_code_;
  std::string company_;
  bool dirty_ = false;
  bool loaded_ = false;
  std::string reported_fault_;  // the last table fault put in the log
};

}  // namespace vesper::card
