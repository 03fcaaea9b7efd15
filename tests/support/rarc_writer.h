// Writes whole RARC archives in their disc form (big-endian) for the kit's
// archive tests, fuzz corpus and benchmarks: directories follow from the
// file paths, every directory lists its files, then its subdirectories,
// then "." and ".."; names are stored as given (their hashes over the bytes
// as signed chars, h = h * 3 + c), data is 32-byte aligned.
//
//   test_support::RarcWriter w("root");
//   w.add("dir/file.bin", bytes);
//   w.add("packed.szs", yaz0_bytes, test_support::kRarcYaz0);
//   std::vector<uint8_t> archive = w.build();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Flags beyond the file flag (0x01) that an entry may carry.
inline constexpr uint8_t kRarcYay0 = 0x04;
inline constexpr uint8_t kRarcYaz0 = 0x84;
inline constexpr uint8_t kRarcMainRam = 0x10;
inline constexpr uint8_t kRarcAram = 0x20;
inline constexpr uint8_t kRarcDisc = 0x40;

uint16_t rarc_name_hash(std::string_view name);

class RarcWriter {
 public:
  explicit RarcWriter(std::string root_name);
  // A file at `path` ("a/b/c.bin"); ids count up from 0 in the order added
  // unless `id` is given.
  RarcWriter& add(std::string path, std::vector<uint8_t> data, uint8_t flags = 0x10,
                  int id = -1);
  // An empty directory.
  RarcWriter& add_directory(std::string path);
  std::vector<uint8_t> build() const;

 private:
  struct File {
    std::string path;
    std::vector<uint8_t> data;
    uint8_t flags;
    int id;
  };
  std::string root_;
  std::vector<File> files_;
  std::vector<std::string> directories_;
};

}  // namespace test_support
