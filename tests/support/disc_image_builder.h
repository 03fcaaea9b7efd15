// Builds small synthetic disc images of the console in code: the disc
// header (boot.bin), bi2.bin, a minimal apploader and main executable, a
// file-system table with nested directories, the files' contents, and
// pseudo-random junk in the gaps. Tests encode the result with the container
// writers (disc_container_writers.h) or write it out as a raw image.
//
//   test_support::DiscImageBuilder b;
//   b.game_code("ZTKE99").title("Tufflet 2");
//   b.add_file("/dir/a.bin", bytes);
//   std::vector<uint8_t> iso = b.build();
//   test_support::write_file(path, iso);
//
// Layout: boot.bin 0x0, bi2.bin 0x440, apploader 0x2440, the DOL after it
// (0x100-aligned), the FST after the DOL (0x20-aligned), then the files in
// table order from file_area_start(), each at file_alignment() plus
// file_gap() bytes of junk after the previous one. The image ends at
// image_size() or at the last file rounded up to 32 KiB.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

enum class DiscPlatform {
  console,        // C2 33 9F 3D at 0x1C
  other_console,  // 5D 1C 9E A3 at 0x18
  none,           // neither magic
};

// Where build() put things.
struct DiscLayout {
  struct File {
    std::string path;    // as given to add_file
    uint32_t index = 0;  // file-table index (= entry number)
    uint64_t offset = 0;
    uint64_t size = 0;
  };
  struct Directory {
    std::string path;  // "/" for the root
    uint32_t index = 0;
    uint32_t next = 0;  // one past its last descendant
  };
  uint64_t apploader_size = 0;
  uint64_t dol_offset = 0, dol_size = 0;
  uint64_t fst_offset = 0, fst_size = 0;
  uint32_t entry_count = 0;        // file-table entries, root included
  std::vector<File> files;         // in table order
  std::vector<Directory> directories;  // root first, in table order
};

class DiscImageBuilder {
 public:
  DiscImageBuilder();

  // Header bytes 0-5, e.g. "ZTKE99" (shorter ids are zero-padded).
  DiscImageBuilder& game_code(std::string_view id);
  // Header bytes 0-9 at once: game id, disc number, version, streaming
  // flag, stream buffer size.
  DiscImageBuilder& set_header_id(const char (&id)[10]);
  DiscImageBuilder& disc_number(uint8_t number);
  DiscImageBuilder& version(uint8_t version);
  DiscImageBuilder& title(std::string_view title);  // at most 0x3DF bytes
  DiscImageBuilder& platform(DiscPlatform platform);

  // Adds a file at an absolute path ("/a/b.bin"); missing directories are
  // created. Path bytes pass into the table unchanged, so names may hold
  // Shift-JIS. Children stay in the order they were first added, so a
  // table whose names need sorting is easy to make.
  DiscImageBuilder& add_file(std::string_view path, std::vector<uint8_t> bytes);
  // Adds an (empty) directory and any missing parents.
  DiscImageBuilder& add_directory(std::string_view path);

  DiscImageBuilder& file_area_start(uint64_t offset);  // 0: right after the FST, 32 KiB-aligned
  DiscImageBuilder& file_alignment(uint32_t alignment);  // default 0x40
  DiscImageBuilder& file_gap(uint32_t bytes);            // default 0
  DiscImageBuilder& image_size(uint64_t size);           // 0: last file end, 32 KiB-aligned
  DiscImageBuilder& junk(bool fill);  // junk in gaps (default) or zeros
  DiscImageBuilder& dol(std::vector<uint8_t> dol);  // default: a minimal one-section DOL

  std::vector<uint8_t> build(DiscLayout* layout = nullptr) const;
  std::vector<uint8_t> build_iso(DiscLayout* layout = nullptr) const { return build(layout); }

 private:
  struct Node {
    std::string name;
    bool directory = false;
    std::vector<uint8_t> bytes;
    std::vector<Node> children;
  };
  Node& directory_node(std::string_view path);

  std::array<uint8_t, 10> id_{};
  std::string title_;
  DiscPlatform platform_ = DiscPlatform::console;
  Node root_;
  uint64_t file_area_start_ = 0;
  uint32_t file_alignment_ = 0x40;
  uint32_t file_gap_ = 0;
  uint64_t image_size_ = 0;
  bool junk_ = true;
  std::vector<uint8_t> dol_;
};

// The junk generator of the console's discs (a lagged Fibonacci generator),
// written independently of the layer's so that tests check one against the
// other. Seeds are 17 big-endian words (68 bytes).
using JunkSeed = std::array<uint8_t, 68>;

// Writes out.size() bytes of the stream defined by seed, starting at byte
// position of that stream.
void junk_bytes(const JunkSeed& seed, uint64_t position, std::span<uint8_t> out);

// The seed this builder uses for the 32 KiB block at block_index of a disc
// with header bytes id (0-5 game id, 6 disc number). Real discs derive it
// differently; readers never need to know how.
JunkSeed builder_junk_seed(std::span<const uint8_t> id, uint64_t block_index);

// Fills image[offset, offset + length) with the builder's junk for the disc
// whose header is at the start of image.
void fill_junk(std::vector<uint8_t>& image, uint64_t offset, uint64_t length);

// Writes bytes to path, replacing the file. False on failure.
bool write_file(const std::string& path, std::span<const uint8_t> bytes);

// Reads a whole file; empty on failure.
std::vector<uint8_t> read_file(const std::string& path);

}  // namespace test_support
