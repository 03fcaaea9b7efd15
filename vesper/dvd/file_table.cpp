// Rebuilding the flat file table from the partition's file-system table,
// path and entry-number conversion, the current directory and directory
// cursors.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dvd/disc_context.h"
#include "dvd/dvd_log.h"
#include "dvd/file_table_state.h"
#include "vesper/dvd/file_table.h"
#include "vesper/dvd/nod.h"
#include "skellan/text/ascii.h"

namespace vesper::dvd {
namespace impl {
namespace {

// End index for the root's stack entry: the largest uint32_t, since the root encloses all other
// entries.
constexpr uint32_t kNoEnd = 0xFFFFFFFF;

// The FST walk: nod reports entries in table order after the root; each
// directory's value is one past its last descendant, which tells when to
// climb back out of it.
struct Walk {
  Tree* tree;
  std::vector<std::pair<uint32_t, uint32_t>> stack;  // (directory node, end index)
};

// Adds one reported entry to the tree under the innermost directory still open. Example: directory
// 1 has value 4, so entries 2 and 3 become its children; at index 4 the test 4 >= 4 pops it and
// entry 4 goes to the root.
uint32_t walk_entry(uint32_t index, uint32_t kind, const char* name, uint32_t value,
                    void* user_data) {
  auto* walk = static_cast<Walk*>(user_data);
  // A loop, because several nested directories can end at the same index. The root at the bottom
  // is never popped, so back() below always exists.
  while (walk->stack.size() > 1 && index >= walk->stack.back().second) {
    walk->stack.pop_back();
  }
  const uint32_t node = static_cast<uint32_t>(walk->tree->nodes.size());
  // This reference is valid only until nodes grows again; nothing below adds a node.
  IterateNode& created = walk->tree->nodes.emplace_back();
  created.name = name != nullptr ? name : "";
  created.is_directory = kind == 1;
  created.entry_number = static_cast<int32_t>(index);
  // For a directory this is the end index in nod's order, not a length. flatten_locked ignores it
  // and works out a new end for the sorted table.
  created.size = value;
  walk->tree->nodes[walk->stack.back().first].children.push_back(node);
  if (kind == 1) {
    walk->stack.emplace_back(node, value);
  }
  return index + 1;
}

// Appends the tree to the table depth first, children sorted by name. A
// node whose entry number is taken already is left out with its subtree.
void flatten_locked(TableState& state, Tree& tree) {
  struct Frame {
    uint32_t node;
    int32_t table_index;
    size_t next_child;
  };
  std::vector<Frame> stack;
  // Adds one node to the table and, for a directory, pushes a frame so the loop below visits its
  // children. Sorting makes table indexes differ from entry numbers: if disc entry 1 is "b" and
  // entry 2 is "a", "a" lands at index 1 and entry_map[2] is 1.
  auto visit = [&](uint32_t node_index, int32_t parent) {
    IterateNode& node = tree.nodes[node_index];
    if (node.entry_number >= 0) {
      const size_t number = static_cast<size_t>(node.entry_number);
      if (state.entry_map.size() <= number) {
        // New slots are filled with -1, so numbers skipped on the way read as absent.
        state.entry_map.resize(number + 1, -1);
      }
      if (state.entry_map[number] != -1) {
        kLog.error("File {} with entry num {} already exists in map!", node.name,
                  node.entry_number);
        return;
      }
      state.entry_map[number] = static_cast<int32_t>(state.table.size());
    }
    const int32_t index = static_cast<int32_t>(state.table.size());
    // A directory gets 0 as a placeholder; its real end is known only once its whole subtree has
    // been added.
    state.table.push_back(FileTableEntry{node.name, node.is_directory, parent,
                                         node.is_directory ? 0 : node.size, node.user_value,
                                         node.overlay, node.entry_number});
    if (node.is_directory) {
      // Names compare byte by byte, so "B" sorts before "a". Being stable, the sort keeps children
      // of equal name in tree order, and the earlier one is the one a lookup finds.
      std::stable_sort(node.children.begin(), node.children.end(),
                       [&](uint32_t a, uint32_t b) { return tree.nodes[a].name < tree.nodes[b].name; });
      stack.push_back(Frame{node_index, index, 0});
    }
  };
  // The root is made its own parent, which is why ".." at the root stays at the root.
  visit(0, 0);
  while (!stack.empty()) {
    Frame& top = stack.back();
    const IterateNode& node = tree.nodes[top.node];
    if (top.next_child < node.children.size()) {
      // The cursor advances before the visit, because a push inside it may reallocate the stack
      // and leave top dangling. After the visit the loop starts over and fetches top again.
      const uint32_t child = node.children[top.next_child++];
      visit(child, top.table_index);  // may grow the stack
      continue;
    }
    // With all descendants added, the table size is one past the last of them. A directory at
    // index 3 with files at 4 and 5 gets 6; an empty one at 3 gets 4.
    state.table[top.table_index].size_or_next = static_cast<uint32_t>(state.table.size());
    stack.pop_back();
  }
}

bool is_directory_index_locked(const TableState& state, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < state.table.size() &&
         state.table[index].is_directory;
}

// The child of a directory with exactly this name; failing that, the first
// whose name differs only in ASCII letter case (the game names one folder
// both "/user/gorvath/" and "/user/Gorvath/"); else -1. Skips whole
// subdirectories by their next index.
int32_t find_child_locked(const TableState& state, int32_t dir, std::string_view name) {
  // The caller must pass a valid directory index; for a file, size_or_next would be a length.
  const size_t end = std::min<size_t>(state.table[dir].size_or_next, state.table.size());
  int32_t folded = -1;
  size_t i = static_cast<size_t>(dir) + 1;
  while (i < end) {
    const FileTableEntry& entry = state.table[i];
    if (entry.name == name) {
      return static_cast<int32_t>(i);
    }
    // Only remembered, because an exact match may still follow. With "Data" and "data" both
    // present, "data" finds the second, while "DATA" falls back to "Data", which sorts first.
    if (folded < 0 && skellan::text::equals_ascii_nocase(entry.name, name)) {
      folded = static_cast<int32_t>(i);
    }
    // The max makes every step move forward, even if a directory's stored end were not beyond its
    // own index.
    i = entry.is_directory ? std::max<size_t>(i + 1, entry.size_or_next) : i + 1;
  }
  return folded;
}

// Walks the path one component at a time and returns an entry number, not a table index. "/" gives
// the root's number and an empty path gives the current directory's.
int32_t path_to_entry_locked(const TableState& state, const char* path) {
  if (path == nullptr || !disc_context().ready.load() || state.table.empty()) {
    return -1;
  }
  int32_t index = state.current_index;
  const char* p = path;
  if (*p == '/') {
    index = 0;
    ++p;
  }
  for (;;) {
    // Skipping runs of separators makes "/a//b/" equal to "/a/b"; a trailing slash is accepted
    // even after a file name.
    while (*p == '/') {
      ++p;
    }
    if (*p == '\0') {
      break;
    }
    // Reached only when another component follows, so anything below a file fails, including
    // "file/.." and "file/.".
    if (!is_directory_index_locked(state, index)) {
      return -1;
    }
    const char* end = std::strchr(p, '/');
    const std::string_view component(p, end != nullptr ? static_cast<size_t>(end - p)
                                                       : std::strlen(p));
    p += component.size();
    if (component == "..") {
      index = state.table[index].parent;
    } else if (component != ".") {
      index = find_child_locked(state, index, component);
      if (index < 0) {
        return -1;
      }
    }
  }
  if (index < 0 || static_cast<size_t>(index) >= state.table.size()) {
    return -1;
  }
  return state.table[index].entry_number;
}

// "/" for the root or an invalid index; else "/a/b", with a trailing "/"
// for a directory.
std::string path_of_index_locked(const TableState& state, int32_t index) {
  if (index <= 0 || static_cast<size_t>(index) >= state.table.size()) {
    return "/";
  }
  // Filled from the leaf upwards and then read backwards: file "b" in directory "a" collects "b",
  // "a" and yields "/a/b". The pointers refer to table strings, so the mutex must stay held.
  std::vector<const std::string*> names;
  // Parents always precede their children, so the walk ends; the bound
  // guards against a corrupt parent link all the same.
  for (int32_t i = index; i > 0 && names.size() < state.table.size();
       i = state.table[i].parent) {
    names.push_back(&state.table[i].name);
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    path += '/';
    path += **it;
  }
  if (state.table[index].is_directory) {
    path += '/';
  }
  return path;
}

// Size must be at least 1, since size - 1 would wrap at 0; both callers check this first. With
// size 4, "/abc/" is cut to "/ab" plus the terminator.
void copy_cut(const std::string& text, char* buffer, uint32_t size) {
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

TableState& table_state() {
  static TableState* state = new TableState();  // lives until exit
  return *state;
}

// The index and the path describe the same directory and must change together.
void make_root_current_locked(TableState& state) {
  state.current_index = 0;
  state.current_path.assign(1, '/');
}

// Overlay records and path numbers are kept, so a later rebuild can merge the same overlays again.
void clear_table_locked(TableState& state) {
  // Withdrawn before the entries are destroyed, because get_file_table reads this pointer without
  // the mutex.
  state.first_entry.store(nullptr);
  state.table.clear();
  state.entry_map.clear();
  state.disc_entry_count.store(0);
  make_root_current_locked(state);
}

// Accepts any number, including the -1 of a failed path lookup. A number inside the map may also
// give -1 if no entry uses it.
int32_t index_of_entry_locked(const TableState& state, int32_t entry) {
  if (entry < 0 || static_cast<size_t>(entry) >= state.entry_map.size()) {
    return -1;
  }
  return state.entry_map[entry];
}

}  // namespace impl

// Builds a tree from the disc, merges the overlays, flattens the result and then finds the current
// directory again. Without a partition it returns false and leaves the old table as it was.
bool rebuild_file_table() {
  impl::TableState& state = impl::table_state();
  std::lock_guard lock(state.mutex);
  if (state.partition == nullptr) {
    return false;
  }
  const std::string remembered_path = state.current_path;
  // The directory is remembered by entry number because its index can move: an overlay directory
  // "a" sorted in before "b" shifts "b" from 1 to 2, while its number stays the same.
  const int32_t remembered_entry =
      impl::is_directory_index_locked(state, state.current_index)
          ? state.table[state.current_index].entry_number
          : -1;
  state.first_entry.store(nullptr);
  state.table.clear();
  state.entry_map.clear();

  impl::Tree tree;
  // nod does not report the root, so it is created here as node 0, where the walk and
  // flatten_locked expect it.
  impl::IterateNode& root = tree.nodes.emplace_back();
  root.is_directory = true;
  root.entry_number = 0;
  impl::Walk walk{&tree, {{0, impl::kNoEnd}}};
  nod_partition_iterate_fst(state.partition, impl::walk_entry, &walk);
  // Taken before the overlays are merged, so it counts the root and the disc's own entries only. A
  // root with five entries gives 6, and overlay path numbers then start at 6.
  const uint32_t disc_count = static_cast<uint32_t>(tree.nodes.size());
  state.disc_entry_count.store(disc_count);
  // With an unchanged count the map is kept, so overlay paths can keep their numbers across
  // rebuilds. With a different count the old numbers could clash with disc entries, so numbering
  // starts afresh.
  if (state.path_numbers.base != disc_count) {
    state.path_numbers.numbers.clear();
    state.path_numbers.base = disc_count;
    state.path_numbers.next = static_cast<int32_t>(disc_count);
  }
  impl::merge_overlays_locked(state, tree);
  impl::flatten_locked(state, tree);
  // Published only after flattening, since the vector may move its storage while it grows.
  state.first_entry.store(state.table.empty() ? nullptr : state.table.data());

  const int32_t restored = impl::index_of_entry_locked(state, remembered_entry);
  if (remembered_entry == -1) {
    impl::make_root_current_locked(state);
  } else if (impl::is_directory_index_locked(state, restored)) {
    state.current_index = restored;
    state.current_path = remembered_path;
  } else {
    impl::kLog.warn(
        "Current DVD directory {} with entryNum {} was lost during FST rebuild; resetting to "
        "root",
        remembered_path, remembered_entry);
    impl::make_root_current_locked(state);
  }
  return true;
}

int32_t convert_path_to_entry(const char* path) {
  impl::TableState& state = impl::table_state();
  std::lock_guard lock(state.mutex);
  return impl::path_to_entry_locked(state, path);
}

// Returns true only if the path fits with its terminator: "/a/b" needs a size of 5. If it does not
// fit, the buffer holds the cut path and the result is false.
bool convert_entry_to_path(int32_t entry, char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) {
    return false;
  }
  // Set first, so the failures below leave an empty string in the buffer.
  buffer[0] = '\0';
  impl::TableState& state = impl::table_state();
  std::lock_guard lock(state.mutex);
  const int32_t index = impl::index_of_entry_locked(state, entry);
  if (!impl::disc_context().ready.load() || index < 0) {
    return false;
  }
  const std::string path = impl::path_of_index_locked(state, index);
  impl::copy_cut(path, buffer, size);
  return path.size() < size;
}

// A path too long for the buffer is cut and the call still returns 1.
int32_t get_current_dir(char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) {
    return 0;
  }
  impl::TableState& state = impl::table_state();
  std::lock_guard lock(state.mutex);
  impl::copy_cut(state.current_path, buffer, size);
  return 1;
}

bool change_dir(const char* path) {
  // Must run before the lock below, because the conversion takes the same mutex. A failed
  // conversion gives -1, which ends in false with the current directory unchanged.
  const int32_t entry = convert_path_to_entry(path);
  impl::TableState& state = impl::table_state();
  std::lock_guard lock(state.mutex);
  const int32_t index = impl::index_of_entry_locked(state, entry);
  if (!impl::is_directory_index_locked(state, index)) {
    return false;
  }
  state.current_index = index;
  // Rebuilt from the table instead of copied from the argument, so "..", relative parts and
  // different letter case end up as the table's own spelling with a trailing "/".
  state.current_path = impl::path_of_index_locked(state, index);
  return true;
}

bool fast_open_dir(int32_t entry, Dir* dir) {
  if (dir == nullptr) {
    return false;
  }
  impl::TableState& state = impl::table_state();
  std::lock_guard lock(state.mutex);
  const int32_t index = impl::index_of_entry_locked(state, entry);
  if (!impl::is_directory_index_locked(state, index)) {
    return false;
  }
  dir->entry_number = static_cast<uint32_t>(entry);
  // The cursor runs over table indexes from the first child up to the directory's end. For an
  // empty directory both are equal, so the first read_dir returns false.
  dir->location = static_cast<uint32_t>(index) + 1;
  dir->next = state.table[index].size_or_next;
  return true;
}

bool open_dir(const char* path, Dir* dir) {
  const int32_t entry = convert_path_to_entry(path);
  return entry >= 0 && fast_open_dir(entry, dir);
}

// Returns the entry at the cursor and moves to its next sibling. In a directory at 2 that ends at
// 8, with a file at 3, a subdirectory from 4 up to 7 and a file at 7, the cursor goes 3, 4, 7, 8.
bool read_dir(Dir* dir, DirEntry* out) {
  if (dir == nullptr || out == nullptr) {
    return false;
  }
  impl::TableState& state = impl::table_state();
  std::lock_guard lock(state.mutex);
  if (dir->location >= dir->next || dir->location >= state.table.size()) {
    return false;
  }
  const FileTableEntry& entry = state.table[dir->location];
  out->entry_number = static_cast<uint32_t>(entry.entry_number);
  out->is_directory = entry.is_directory ? 1 : 0;
  // Points into the table's own string, so the name must be used or copied before the table is
  // cleared or rebuilt.
  out->name = entry.name.empty() ? nullptr : entry.name.c_str();
  dir->location = entry.is_directory ? std::max(dir->location + 1, entry.size_or_next)
                                     : dir->location + 1;
  return true;
}

void rewind_dir(Dir* dir) {
  if (dir == nullptr) {
    return;
  }
  impl::TableState& state = impl::table_state();
  std::lock_guard lock(state.mutex);
  // The index is looked up again by entry number; if the number is no longer known, the cursor
  // stays where it is.
  const int32_t index = impl::index_of_entry_locked(state, static_cast<int32_t>(dir->entry_number));
  if (index >= 0) {
    dir->location = static_cast<uint32_t>(index) + 1;
  }
}

// A cursor owns no resources, so there is nothing to release.
int32_t close_dir(Dir*) {
  return 1;
}

uint32_t get_entry_count() {
  return impl::table_state().disc_entry_count.load();
}

// Null while no table is built. The pointer refers to the live table and ends with the next clear
// or rebuild.
const FileTableEntry* get_file_table() {
  return impl::table_state().first_entry.load();
}

}  // namespace vesper::dvd
