// File: vesper/card/card_vti_folder.h
//
// A memory card kept as a folder with one VTI file per save: the save's
// 64-byte directory entry (big-endian) followed by its data. The directory
// is the list of valid VTI files found at load; a deleted save keeps its
// index as an empty slot and its file moves to "_deleted". Every write
// replaces a file as a whole, so a failed write leaves the old file.
//
// One thread at a time; no locks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vesper/card/icard.h"

namespace vesper::card {

// "{company}-{game code}-{name}.vti" with unsafe bytes turned into "_";
// empty unless the code has 4 bytes, the company 2 and the name at most 32,
// none holding a zero byte.
std::string make_vti_name(std::string_view game_code, std::string_view company,
                          std::string_view name);
bool is_canonical_vti_name(std::string_view file_name);
// 0 nothing there, -7 something there, -5 cannot tell.
int32_t path_occupancy(const std::filesystem::path& path);

class CardVtiFolder final : public ICard {
 public:
  struct Entry {
    DirEntry dir{};
    uint64_t file_size = 0;
    std::string file_name;
    bool open = false;
    bool deleted = false;
    bool dirty = false;
  };

  CardVtiFolder() = default;
  ~CardVtiFolder() override;

  void init(std::string_view game_code, std::string_view company) override;
  int32_t fast_open(int32_t index, OpenFile& out) override;
  int32_t open(std::string_view name, OpenFile& out) override;
  int32_t create(std::string_view name, uint32_t size, OpenFile& out) override;
  int32_t close(OpenFile& file) override;
  int32_t delete_index(int32_t index) override;
  int32_t delete_name(std::string_view name) override;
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

  const std::vector<Entry>& entries() const { return entries_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  bool live(int32_t index) const;
  // Ready when the file is open and [offset, offset + length) lies inside
  // its save data; the result code that refuses it otherwise.
  int32_t check_data_range(const OpenFile& file, int32_t length) const;
  bool find_name(std::string_view name, int32_t& index) const;
  std::filesystem::path file_path(const Entry& e) const { return folder_ / e.file_name; }

  std::vector<Entry> entries_;
  std::filesystem::path folder_;
  int32_t state_ = kResultNoCard;
  uint16_t encoding_ = 0;
  std::string game_code_;
  std::string company_;
};

}  // namespace vesper::card
