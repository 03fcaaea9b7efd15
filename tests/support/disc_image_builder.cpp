// Synthetic disc images of the console, and a reference junk generator.
#include "support/disc_image_builder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {
namespace {

constexpr uint64_t kBi2Offset = 0x440;
constexpr uint64_t kApploaderOffset = 0x2440;
constexpr uint32_t kApploaderBody = 0x120;
// Serves both as the length after which the junk stream is reseeded and as the default alignment
// of the file area and the image end.
constexpr uint64_t kJunkBlock = 0x8000;

// Rounds up by division, so the alignment need not be a power of two: 0x2580 aligned to 0x100
// gives 0x2600. An alignment of 0 or 1 returns the value as it is, which also avoids dividing by
// zero.
uint64_t align_up(uint64_t value, uint64_t alignment) {
  return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

// Overwrites four bytes in place and never grows the vector, so offset + 4 must lie within out.
void put_be32(std::vector<uint8_t>& out, uint64_t offset, uint32_t value) {
  out[offset] = static_cast<uint8_t>(value >> 24);
  out[offset + 1] = static_cast<uint8_t>(value >> 16);
  out[offset + 2] = static_cast<uint8_t>(value >> 8);
  out[offset + 3] = static_cast<uint8_t>(value);
}

// A DOL with one 0x100-byte text section right after its header.
std::vector<uint8_t> minimal_dol() {
  std::vector<uint8_t> dol(0x200);
  put_be32(dol, 0x00, 0x100);       // text 0 file offset
  put_be32(dol, 0x48, 0x80003100);  // text 0 load address
  put_be32(dol, 0x90, 0x100);       // text 0 size
  put_be32(dol, 0xE0, 0x80003100);  // entry point
  // 7 is odd, so the 256 section bytes all differ and a misplaced or shifted copy shows up in a
  // comparison.
  for (size_t i = 0x100; i < dol.size(); ++i) dol[i] = static_cast<uint8_t>(i * 7);
  return dol;
}

// Empty parts are dropped, so "/a//b/" gives "a" and "b", and "/" gives no parts, which stands for
// the root. The views point into the caller's path and must not outlive it.
std::vector<std::string_view> split_path(std::string_view path) {
  if (path.empty() || path[0] != '/') throw std::invalid_argument("disc path must start with /");
  std::vector<std::string_view> parts;
  size_t pos = 1;
  while (pos <= path.size()) {
    const size_t end = std::min(path.find('/', pos), path.size());
    if (end > pos) parts.push_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

// Advances state by a fixed step and returns a scrambled copy of it, so repeated calls on one
// state give a repeatable series of words.
uint64_t splitmix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The 521 words give 2084 output bytes before refresh() must run again. They start uninitialized;
// junk_bytes fills them.
struct JunkState {
  uint32_t w[521];

  // Advances all words in place. The first loop reads words 489 to 520 before they change, while
  // the second reads words already updated: w[0] takes the old w[489], then w[32] takes the new
  // w[0]. Swapping the loops would change the stream.
  void refresh() {
    for (int i = 0; i < 32; ++i) w[i] ^= w[i + 489];
    for (int i = 32; i < 521; ++i) w[i] ^= w[i - 32];
  }
  uint8_t byte_at(size_t k) const {  // k in [0, 2084)
    const uint32_t word = w[k / 4];
    // The second byte comes from bits 18 to 25, so it shares two bits with the first, and bits 16
    // and 17 reach no output byte. The word 0x03040000 gives 0x03, 0xC1, 0x00, 0x00.
    static constexpr int kShift[4] = {24, 18, 8, 0};
    return static_cast<uint8_t>(word >> kShift[k % 4]);
  }
};

// Working state of build(): entries and names grow separately and are joined in the image. Each
// Pending points at bytes owned by the builder's tree and keeps the entry number whose offset is
// still to be filled in.
struct Flattened {
  std::vector<uint8_t> entries;
  std::vector<uint8_t> names;
  struct Pending {
    const std::vector<uint8_t>* bytes;
    uint32_t index;
    std::string path;
  };
  std::vector<Pending> files;
  std::vector<DiscLayout::Directory> directories;
};

}  // namespace

DiscImageBuilder::DiscImageBuilder() {
  std::memcpy(id_.data(), "ZTKE99", 6);
  title_ = "Tufflet 2";
  root_.directory = true;
  dol_ = minimal_dol();
}

// Clears all six bytes first so that a shorter id leaves nothing of the previous one. A longer id
// is cut at six, which keeps the disc number and version intact.
DiscImageBuilder& DiscImageBuilder::game_code(std::string_view id) {
  std::fill(id_.begin(), id_.begin() + 6, 0);
  std::memcpy(id_.data(), id.data(), std::min<size_t>(id.size(), 6));
  return *this;
}

// Copies all ten bytes, replacing what game_code(), disc_number() and version() set before; a
// later call to one of those changes its own bytes again.
DiscImageBuilder& DiscImageBuilder::set_header_id(const char (&id)[10]) {
  std::memcpy(id_.data(), id, 10);
  return *this;
}

DiscImageBuilder& DiscImageBuilder::disc_number(uint8_t number) {
  id_[6] = number;
  return *this;
}

DiscImageBuilder& DiscImageBuilder::version(uint8_t version) {
  id_[7] = version;
  return *this;
}

DiscImageBuilder& DiscImageBuilder::title(std::string_view title) {
  // The title field starts at 0x20, so 0x3DF bytes end at 0x3FE and the byte at 0x3FF stays zero
  // as a terminator.
  title_ = std::string(title.substr(0, 0x3DF));
  return *this;
}

DiscImageBuilder& DiscImageBuilder::platform(DiscPlatform platform) {
  platform_ = platform;
  return *this;
}

// Walks down from the root and creates each missing part as a directory. The returned reference
// points into the parent's children vector, so adding a sibling to that parent can invalidate it.
DiscImageBuilder::Node& DiscImageBuilder::directory_node(std::string_view path) {
  Node* node = &root_;
  for (std::string_view part : split_path(path)) {
    auto it = std::find_if(node->children.begin(), node->children.end(),
                           [&](const Node& n) { return n.name == part; });
    if (it == node->children.end()) {
      node->children.push_back(Node{std::string(part), true, {}, {}});
      node = &node->children.back();
    } else {
      if (!it->directory) throw std::invalid_argument("disc path runs through a file");
      node = &*it;
    }
  }
  return *node;
}

// The part up to the last slash goes to directory_node(), which rejects relative paths and creates
// missing parents. The name check covers directories too, so a file cannot take the name of an
// existing folder.
DiscImageBuilder& DiscImageBuilder::add_file(std::string_view path, std::vector<uint8_t> bytes) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash + 1 == path.size()) {
    throw std::invalid_argument("disc file path needs a name");
  }
  Node& parent = directory_node(path.substr(0, slash + 1));
  const std::string name(path.substr(slash + 1));
  for (const Node& n : parent.children) {
    if (n.name == name) throw std::invalid_argument("disc path added twice");
  }
  parent.children.push_back(Node{name, false, std::move(bytes), {}});
  return *this;
}

DiscImageBuilder& DiscImageBuilder::add_directory(std::string_view path) {
  directory_node(path);
  return *this;
}

DiscImageBuilder& DiscImageBuilder::file_area_start(uint64_t offset) {
  file_area_start_ = offset;
  return *this;
}

DiscImageBuilder& DiscImageBuilder::file_alignment(uint32_t alignment) {
  // An alignment of 0 is stored as 1, which packs files back to back apart from the gap.
  file_alignment_ = std::max<uint32_t>(alignment, 1);
  return *this;
}

DiscImageBuilder& DiscImageBuilder::file_gap(uint32_t bytes) {
  file_gap_ = bytes;
  return *this;
}

DiscImageBuilder& DiscImageBuilder::image_size(uint64_t size) {
  image_size_ = size;
  return *this;
}

DiscImageBuilder& DiscImageBuilder::junk(bool fill) {
  junk_ = fill;
  return *this;
}

DiscImageBuilder& DiscImageBuilder::dol(std::vector<uint8_t> dol) {
  dol_ = std::move(dol);
  return *this;
}

// Flattens the tree first, because the table's size decides where files may start, then assigns
// file offsets and patches them into the table, and writes the image last. The builder is not
// changed, so it can build again. Throws std::invalid_argument when the set offsets or size do not
// fit.
std::vector<uint8_t> DiscImageBuilder::build(DiscLayout* layout_out) const {
  DiscLayout layout;

  // File-system table, depth first; file offsets are patched in below.
  Flattened flat;
  // Appends one 12-byte entry: the kind, a 24-bit name offset and two words. For a directory the
  // words are the parent's index and the index after its last descendant; for a file, its offset
  // and size.
  auto add_entry = [&](uint8_t kind, uint32_t name_offset, uint32_t a, uint32_t b) {
    const size_t at = flat.entries.size();
    flat.entries.resize(at + 12);
    flat.entries[at] = kind;
    flat.entries[at + 1] = static_cast<uint8_t>(name_offset >> 16);
    flat.entries[at + 2] = static_cast<uint8_t>(name_offset >> 8);
    flat.entries[at + 3] = static_cast<uint8_t>(name_offset);
    put_be32(flat.entries, at + 4, a);
    put_be32(flat.entries, at + 8, b);
    return static_cast<uint32_t>(at / 12);
  };
  auto add_name = [&](const std::string& name) {
    const auto offset = static_cast<uint32_t>(flat.names.size());
    flat.names.insert(flat.names.end(), name.begin(), name.end());
    flat.names.push_back(0);
    return offset;
  };
  // The lambda receives itself as self because it cannot refer to its own name while being
  // defined.
  auto walk = [&](auto& self, const Node& dir, uint32_t dir_index, const std::string& dir_path) -> void {
    for (const Node& child : dir.children) {
      const std::string path = dir_path + "/" + child.name;
      const uint32_t name = add_name(child.name);
      if (child.directory) {
        const uint32_t index = add_entry(1, name, dir_index, 0);
        layout.directories.push_back({path, index, 0});
        // Remembers a position instead of a reference, since the recursive call may grow
        // layout.directories and move its elements.
        const size_t slot = layout.directories.size() - 1;
        self(self, child, index, path);
        // Known only once the whole subtree is in the table. With "/d/x" and "/y" the entries are
        // root 0, d 1, x 2 and y 3, so d gets 3 and the root gets 4.
        const auto next = static_cast<uint32_t>(flat.entries.size() / 12);
        put_be32(flat.entries, index * 12 + 8, next);
        layout.directories[slot].next = next;
      } else {
        const uint32_t index = add_entry(0, name, 0, static_cast<uint32_t>(child.bytes.size()));
        flat.files.push_back({&child.bytes, index, path});
      }
    }
  };
  add_entry(1, add_name(""), 0, 0);
  layout.directories.push_back({"/", 0, 0});
  walk(walk, root_, 0, "");
  layout.entry_count = static_cast<uint32_t>(flat.entries.size() / 12);
  put_be32(flat.entries, 8, layout.entry_count);
  layout.directories[0].next = layout.entry_count;

  layout.apploader_size = 0x20 + kApploaderBody;
  // With the default DOL, the apploader ends at 0x2580, the DOL lies at 0x2600 to 0x2800, and the
  // table starts at 0x2800.
  layout.dol_offset = align_up(kApploaderOffset + layout.apploader_size, 0x100);
  layout.dol_size = dol_.size();
  layout.fst_offset = align_up(layout.dol_offset + layout.dol_size, 0x20);
  layout.fst_size = flat.entries.size() + flat.names.size();

  uint64_t position = file_area_start_ != 0 ? file_area_start_
                                            : align_up(layout.fst_offset + layout.fst_size, kJunkBlock);
  if (position < layout.fst_offset + layout.fst_size) {
    throw std::invalid_argument("file area overlaps the file-system table");
  }
  bool first = true;
  for (const Flattened::Pending& file : flat.files) {
    // The gap is added before aligning, so the real distance can be larger: after a file ending at
    // 0x8010, a gap of 0x10 and alignment 0x40 put the next at 0x8040. The first file gets no gap.
    if (!first) position += file_gap_;
    first = false;
    position = align_up(position, file_alignment_);
    put_be32(flat.entries, file.index * 12 + 4, static_cast<uint32_t>(position));
    layout.files.push_back({file.path, file.index, position, file.bytes->size()});
    position += file.bytes->size();
  }
  // A size given by the caller is used unrounded. Since position is never below the table's end,
  // the check also guarantees room for the header, DOL and table written below.
  const uint64_t size = image_size_ != 0 ? image_size_ : align_up(position, kJunkBlock);
  if (size < position) throw std::invalid_argument("image size is smaller than its contents");

  std::vector<uint8_t> image(size);
  // Must come before the junk, as fill_junk() reads the game id and disc number back from the
  // image.
  std::memcpy(image.data(), id_.data(), id_.size());
  if (platform_ == DiscPlatform::console) put_be32(image, 0x1C, 0xC2339F3D);
  if (platform_ == DiscPlatform::other_console) put_be32(image, 0x18, 0x5D1C9EA3);
  std::memcpy(image.data() + 0x20, title_.data(), title_.size());
  put_be32(image, 0x420, static_cast<uint32_t>(layout.dol_offset));
  put_be32(image, 0x424, static_cast<uint32_t>(layout.fst_offset));
  put_be32(image, 0x428, static_cast<uint32_t>(layout.fst_size));
  put_be32(image, 0x42C, static_cast<uint32_t>(layout.fst_size));

  // bi2.bin: simulated memory size 24 MiB, country code 1 (the Americas).
  put_be32(image, kBi2Offset + 0x04, 0x01800000);
  put_be32(image, kBi2Offset + 0x18, 1);

  std::memcpy(image.data() + kApploaderOffset, "2004/03/15", 10);
  put_be32(image, kApploaderOffset + 0x10, 0x81200000);
  put_be32(image, kApploaderOffset + 0x14, kApploaderBody);
  for (uint32_t i = 0; i < kApploaderBody; ++i) {
    image[kApploaderOffset + 0x20 + i] = static_cast<uint8_t>(0xA5 ^ i);
  }
  std::copy(dol_.begin(), dol_.end(), image.begin() + static_cast<ptrdiff_t>(layout.dol_offset));
  std::copy(flat.entries.begin(), flat.entries.end(),
            image.begin() + static_cast<ptrdiff_t>(layout.fst_offset));
  std::copy(flat.names.begin(), flat.names.end(),
            image.begin() + static_cast<ptrdiff_t>(layout.fst_offset + flat.entries.size()));

  // Junk everywhere past the file-system table that no file covers.
  if (junk_) {
    // The cursor starts after the table, so padding between the apploader, DOL and table stays
    // zero even with junk on.
    uint64_t cursor = layout.fst_offset + layout.fst_size;
    for (const DiscLayout::File& file : layout.files) {
      if (file.offset > cursor) fill_junk(image, cursor, file.offset - cursor);
      cursor = std::max(cursor, file.offset + file.size);
    }
    if (size > cursor) fill_junk(image, cursor, size - cursor);
  }
  // flat.files and layout.files were filled in the same loop order, so index i names the same file
  // in both.
  for (size_t i = 0; i < flat.files.size(); ++i) {
    const std::vector<uint8_t>& bytes = *flat.files[i].bytes;
    std::copy(bytes.begin(), bytes.end(),
              image.begin() + static_cast<ptrdiff_t>(layout.files[i].offset));
  }
  // Assigned last, so the caller's layout is left untouched when build() throws.
  if (layout_out != nullptr) *layout_out = std::move(layout);
  return image;
}

void junk_bytes(const JunkSeed& seed, uint64_t position, std::span<uint8_t> out) {
  JunkState state;
  for (int i = 0; i < 17; ++i) {
    state.w[i] = static_cast<uint32_t>(seed[i * 4]) << 24 | static_cast<uint32_t>(seed[i * 4 + 1]) << 16 |
                 static_cast<uint32_t>(seed[i * 4 + 2]) << 8 | seed[i * 4 + 3];
  }
  // Stretches the 17 seed words to the full 521; each new word depends on three earlier ones, so
  // the loop must run upward.
  for (int i = 17; i < 521; ++i) {
    state.w[i] = (state.w[i - 17] << 23) ^ (state.w[i - 16] >> 9) ^ state.w[i - 1];
  }
  // These four rounds are part of the stream's definition: position 0 is the first byte after
  // them.
  for (int i = 0; i < 4; ++i) state.refresh();
  // Whole buffers are skipped without producing bytes. Position 5000 takes two refreshes and
  // starts at byte 832. The cost grows with position, but fill_junk() stays below 0x8000, which
  // needs at most 15.
  for (uint64_t i = 0; i < position / 2084; ++i) state.refresh();
  size_t k = position % 2084;
  for (uint8_t& byte : out) {
    // Refreshes only when another byte is wanted, so an output ending exactly on the buffer's end
    // costs no extra round.
    if (k == 2084) {
      state.refresh();
      k = 0;
    }
    byte = state.byte_at(k++);
  }
}

JunkSeed builder_junk_seed(std::span<const uint8_t> id, uint64_t block_index) {
  uint64_t state = block_index * 0x100000001B3ull;
  // Stops after seven bytes, so the version and streaming bytes do not affect the junk.
  for (size_t i = 0; i < std::min<size_t>(id.size(), 7); ++i) state = (state ^ id[i]) * 0x100000001B3ull;
  JunkSeed seed{};
  for (size_t i = 0; i < seed.size(); i += 4) {
    const auto word = static_cast<uint32_t>(splitmix(state));
    seed[i] = static_cast<uint8_t>(word >> 24);
    seed[i + 1] = static_cast<uint8_t>(word >> 16);
    seed[i + 2] = static_cast<uint8_t>(word >> 8);
    seed[i + 3] = static_cast<uint8_t>(word);
  }
  return seed;
}

// Restarts the stream at every block boundary, so a byte depends on its offset and the disc id,
// not on how the range was split. From 0x7F00 for 0x200 bytes, block 0 supplies 0x100 from
// position 0x7F00 and block 1 supplies 0x100 from position 0. Ranges past the image are clipped;
// the image must hold at least seven bytes.
void fill_junk(std::vector<uint8_t>& image, uint64_t offset, uint64_t length) {
  const uint64_t end = std::min<uint64_t>(offset + length, image.size());
  const std::span<const uint8_t> id(image.data(), 7);
  while (offset < end) {
    const uint64_t block = offset / kJunkBlock;
    const uint64_t stop = std::min(end, (block + 1) * kJunkBlock);
    junk_bytes(builder_junk_seed(id, block), offset % kJunkBlock,
               std::span<uint8_t>(image.data() + offset, stop - offset));
    offset = stop;
  }
}

bool write_file(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The flush makes write errors show up before the result is read; a failed open also leaves the
  // stream in a failed state and gives false.
  return static_cast<bool>(out.flush());
}

// A file that cannot be opened and an empty file give the same result.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test_support
