// The RARC archive writer of the kit tests.
#include "support/rarc_writer.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace test_support {
namespace {

// Turns the paths and bytes collected by add and add_directory into one big-endian archive image,
// with all layout work left to build. It grows a tree of directory nodes, places the file data,
// flattens the tree into entries with interned names, and last writes header and tables. Nodes,
// files and entries refer to each other by index, so growing a vector never breaks a link. The
// order matters: entries need the finished tree and the data offsets, and table positions need the
// final string size.
struct Node {
  std::string name;
  std::string path;  // "" for the root
  std::vector<size_t> files;
  std::vector<size_t> children;
  size_t parent = 0;
};

// Overwrites four bytes in place without growing `out`, so the buffer must already reach at + 4;
// build sizes the whole image before the first call.
void be32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v >> 24);
  out[at + 1] = static_cast<uint8_t>(v >> 16);
  out[at + 2] = static_cast<uint8_t>(v >> 8);
  out[at + 3] = static_cast<uint8_t>(v);
}
void be16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}
// Rounds up to a multiple of 32: 33 becomes 64, while 0 and 32 stay as they are.
size_t align32(size_t n) { return (n + 31) & ~size_t{31}; }

// Packs the first four characters, upper-cased and padded with spaces, into one word: "ab" gives
// 0x41422020. The root gets its fixed tag whatever its name.
uint32_t type_of(const std::string& name, bool root) {
  if (root) return 0x524F4F54;  // "ROOT"
  std::string t = name.substr(0, 4);
  t.resize(4, ' ');
  uint32_t v = 0;
  for (char c : t) v = v << 8 | static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)));
  return v;
}

}  // namespace

// The sum wraps at 32 bits and only the low 16 are kept; "ab" gives 97 * 3 + 98 = 389. The cast
// through signed char makes bytes from 0x80 up count as negative on every platform, even where
// char is unsigned.
uint16_t rarc_name_hash(std::string_view name) {
  uint32_t h = 0;
  for (char c : name) h = h * 3 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  return static_cast<uint16_t>(h);
}

RarcWriter::RarcWriter(std::string root_name) : root_(std::move(root_name)) {}

// Stores the file without looking at its path, so adding the same path twice yields two entries. A
// negative `id` is replaced in build by the file's index.
RarcWriter& RarcWriter::add(std::string path, std::vector<uint8_t> data, uint8_t flags, int id) {
  files_.push_back({std::move(path), std::move(data), flags, id});
  return *this;
}

RarcWriter& RarcWriter::add_directory(std::string path) {
  directories_.push_back(std::move(path));
  return *this;
}

std::vector<uint8_t> RarcWriter::build() const {
  std::vector<Node> nodes(1);
  nodes[0].name = root_;
  // The empty path maps to node 0, so a file without a slash lands in the root.
  std::map<std::string, size_t> by_path{{"", 0}};
  // Returns the node index for a directory path, creating each missing level on the way: "a/b"
  // makes "a", then "a/b" with "a" as its parent. Levels already known are reused.
  auto node_of = [&](const std::string& dir) {
    size_t current = 0;
    std::string walked;
    size_t start = 0;
    while (start < dir.size()) {
      size_t slash = dir.find('/', start);
      if (slash == std::string::npos) slash = dir.size();
      const std::string part = dir.substr(start, slash - start);
      walked += (walked.empty() ? "" : "/") + part;
      auto it = by_path.find(walked);
      if (it == by_path.end()) {
        nodes.push_back({part, walked, {}, {}, current});
        nodes[current].children.push_back(nodes.size() - 1);
        it = by_path.emplace(walked, nodes.size() - 1).first;
      }
      current = it->second;
      start = slash + 1;
    }
    return current;
  };
  // Explicit directories go first, so they take lower node numbers than those that only file paths
  // imply.
  for (const std::string& dir : directories_) node_of(dir);
  for (size_t i = 0; i < files_.size(); ++i) {
    const std::string& path = files_[i].path;
    const size_t slash = path.rfind('/');
    const size_t node = node_of(slash == std::string::npos ? "" : path.substr(0, slash));
    nodes[node].files.push_back(i);
  }

  // Strings: "." and ".." first, then every name.
  std::string strings(".\0..\0", 5);
  // The seed takes five bytes including both terminators, so the first new name lands at offset 5.
  std::map<std::string, uint32_t> string_at{{".", 0}, {"..", 2}};
  // Stores each distinct string once; a file and a directory of the same name share an offset.
  auto intern = [&](const std::string& s) {
    auto it = string_at.find(s);
    if (it != string_at.end()) return it->second;
    const auto at = static_cast<uint32_t>(strings.size());
    strings += s;
    strings.push_back('\0');
    string_at.emplace(s, at);
    return at;
  };
  auto base_name = [](const std::string& p) {
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
  };

  struct Entry {
    uint16_t id, hash;
    uint8_t flags;
    uint32_t name, offset, size;
  };
  // The data area holds the main-memory files (flag 0x10, or none of the
  // placement flags) first, then the ARAM part (0x20), then the disc part
  // (0x40), each file 32-byte aligned.
  std::vector<uint8_t> data;
  std::vector<uint32_t> offsets(files_.size());
  uint32_t part_sizes[3] = {};
  // One pass over the whole tree per part keeps each part contiguous, with its files in node
  // order.
  for (int part = 0; part < 3; ++part) {
    const size_t part_start = data.size();
    for (size_t n = 0; n < nodes.size(); ++n) {
      for (size_t f : nodes[n].files) {
        const uint8_t flags = files_[f].flags;
        // 0x20 is tested first, so a file with both 0x20 and 0x40 goes to the ARAM part.
        const int file_part = (flags & 0x20) != 0 ? 1 : (flags & 0x40) != 0 ? 2 : 0;
        if (file_part != part) continue;
        data.resize(align32(data.size()));
        offsets[f] = static_cast<uint32_t>(data.size());
        data.insert(data.end(), files_[f].data.begin(), files_[f].data.end());
      }
    }
    // The part's size includes this tail padding: files of 5 and 40 bytes sit at 0 and 32, end at
    // 72, and make a part of 96.
    data.resize(align32(data.size()));
    part_sizes[part] = static_cast<uint32_t>(data.size() - part_start);
  }
  std::vector<Entry> entries;
  std::vector<uint32_t> first(nodes.size()), count(nodes.size());
  for (size_t n = 0; n < nodes.size(); ++n) {
    // A node finds its entries by first index and count alone, so they must all be pushed in one
    // run.
    first[n] = static_cast<uint32_t>(entries.size());
    for (size_t f : nodes[n].files) {
      const File& file = files_[f];
      const std::string name = base_name(file.path);
      const uint32_t offset = offsets[f];
      entries.push_back({static_cast<uint16_t>(file.id >= 0 ? file.id : static_cast<int>(f)),
                         rarc_name_hash(name), static_cast<uint8_t>(0x01 | file.flags), intern(name),
                         offset, static_cast<uint32_t>(file.data.size())});
    }
    for (size_t c : nodes[n].children) {
      // For a directory entry the offset field holds a node index instead of a data position.
      entries.push_back({0xFFFF, rarc_name_hash(nodes[c].name), 0x02, intern(nodes[c].name),
                         static_cast<uint32_t>(c), 0x10});
    }
    entries.push_back({0xFFFF, rarc_name_hash("."), 0x02, 0, static_cast<uint32_t>(n), 0x10});
    // The root has no parent and stores all ones; name offset 2 is the seeded "..".
    entries.push_back({0xFFFF, rarc_name_hash(".."), 0x02, 2,
                       n == 0 ? 0xFFFF'FFFFu : static_cast<uint32_t>(nodes[n].parent), 0x10});
    // The count includes "." and "..", so an empty directory has 2.
    count[n] = static_cast<uint32_t>(entries.size()) - first[n];
  }
  std::vector<uint32_t> node_names;
  // Node names must be interned before the string table is padded, as its size fixes the layout
  // below.
  for (const Node& node : nodes) node_names.push_back(intern(node.name));
  data.resize(align32(data.size()));
  strings.resize(align32(strings.size()), '\0');

  // Table positions count from the info block, not from the file start; `info` is added when
  // writing. Three nodes end at 0x20 + 48 = 80, so the entries start at 96.
  const size_t node_table = 0x20;
  const size_t entry_table = align32(node_table + nodes.size() * 16);
  const size_t string_table = align32(entry_table + entries.size() * 20);
  const size_t info_size = align32(string_table + strings.size());
  // Zero filling covers the gaps between tables and the last four bytes of each 20-byte entry,
  // which are not written below.
  std::vector<uint8_t> out(0x20 + info_size + data.size(), 0);
  std::copy_n("RARC", 4, out.begin());
  be32(out, 4, static_cast<uint32_t>(out.size()));
  be32(out, 8, 0x20);
  be32(out, 12, static_cast<uint32_t>(info_size));
  be32(out, 16, static_cast<uint32_t>(data.size()));
  be32(out, 20, part_sizes[0]);
  be32(out, 24, part_sizes[1]);
  const size_t info = 0x20;
  be32(out, info + 0, static_cast<uint32_t>(nodes.size()));
  be32(out, info + 4, static_cast<uint32_t>(node_table));
  be32(out, info + 8, static_cast<uint32_t>(entries.size()));
  be32(out, info + 12, static_cast<uint32_t>(entry_table));
  be32(out, info + 16, static_cast<uint32_t>(strings.size()));
  be32(out, info + 20, static_cast<uint32_t>(string_table));
  be16(out, info + 24, static_cast<uint16_t>(entries.size()));
  for (size_t n = 0; n < nodes.size(); ++n) {
    const size_t at = info + node_table + n * 16;
    be32(out, at, type_of(nodes[n].name, n == 0));
    be32(out, at + 4, node_names[n]);
    be16(out, at + 8, rarc_name_hash(nodes[n].name));
    be16(out, at + 10, static_cast<uint16_t>(count[n]));
    be32(out, at + 12, first[n]);
  }
  for (size_t e = 0; e < entries.size(); ++e) {
    const size_t at = info + entry_table + e * 20;
    be16(out, at, entries[e].id);
    be16(out, at + 2, entries[e].hash);
    // Flags share a word with a 24-bit name offset: flags 0x11 and offset 5 give 0x11000005.
    be32(out, at + 4, static_cast<uint32_t>(entries[e].flags) << 24 | entries[e].name);
    be32(out, at + 8, entries[e].offset);
    be32(out, at + 12, entries[e].size);
  }
  std::copy(strings.begin(), strings.end(), out.begin() + static_cast<long>(info + string_table));
  std::copy(data.begin(), data.end(), out.begin() + static_cast<long>(0x20 + info_size));
  return out;
}

}  // namespace test_support
