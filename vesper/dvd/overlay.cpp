// Overlay files: the mods' callbacks, the overlay set, and merging it into
// the tree of a rebuild, with stable numbers for paths the disc lacks.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dvd/dvd_log.h"
#include "dvd/file_table_state.h"
#include "vesper/dvd/file_table.h"

namespace vesper::dvd::impl {
namespace {

// Written once, before the flag is set; read after checking the flag.
VesperDvdOverlayCallbacks g_callbacks{};
// The release store pairs with the acquire load in overlay_callbacks, so a thread that sees true
// also sees the filled g_callbacks.
std::atomic<bool> g_callbacks_registered{false};

// Folds ASCII capitals, turns backslashes into slashes, merges runs of slashes and drops a
// trailing one, so \Audio\\BGM/ becomes /audio/bgm. A lone "/" is kept, and bytes outside A-Z keep
// their case form.
std::string normalize_path(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') {
      c = '/';
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c == '/' && !out.empty() && out.back() == '/') {
      continue;
    }
    out += c;
  }
  if (out.size() > 1 && out.back() == '/') {
    out.pop_back();
  }
  return out;
}

// A path seen before gets its old number back and map.next is left alone, so a file keeps its
// number across rebuilds that use the same map.
int32_t number_for_path(PathNumberMap& map, std::string_view path) {
  auto [it, inserted] = map.numbers.try_emplace(normalize_path(path), map.next);
  if (inserted) {
    ++map.next;
  }
  return it->second;
}

// Splits "/a/b/c" into "a", "b", "c". False for a path that names no file:
// an empty, "." or ".." component, or a trailing "/" (runs of "/" count as
// one separator, as in lookups).
bool split_overlay_path(std::string_view path, std::vector<std::string_view>& components) {
  // The components are views into path, so its storage must outlive them.
  components.clear();
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') {
      ++i;
    }
    if (i == path.size()) {
      break;
    }
    const size_t end = std::min(path.find('/', i), path.size());
    const std::string_view component = path.substr(i, end - i);
    if (component == "." || component == "..") {
      return false;
    }
    components.push_back(component);
    i = end;
  }
  // The emptiness test comes first because back() may not be called on an empty path.
  return !components.empty() && path.back() != '/';
}

int32_t find_child(const Tree& tree, uint32_t node, std::string_view name) {
  for (uint32_t child : tree.nodes[node].children) {
    if (tree.nodes[child].name == name) {
      return static_cast<int32_t>(child);
    }
  }
  return -1;
}

// Hands back an index because push_back can move the whole node array, which would invalidate
// references and pointers to nodes.
uint32_t add_node(Tree& tree, uint32_t parent, IterateNode node) {
  const uint32_t index = static_cast<uint32_t>(tree.nodes.size());
  tree.nodes.push_back(std::move(node));
  tree.nodes[parent].children.push_back(index);
  return index;
}

// Walks down from the root at node 0, creating absent directories, then replaces or adds the file.
// A rejected path leaves the tree unchanged: below a newly created directory nothing exists yet,
// so no conflict can come up after the first insertion.
void merge_one(TableState& state, Tree& tree, OverlayRecord& record) {
  std::vector<std::string_view> components;
  if (!split_overlay_path(record.path, components)) {
    kLog.error("Overlay path {} does not name a file", record.path);
    return;
  }
  uint32_t node = 0;
  std::string dir_path;
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    dir_path += '/';
    dir_path += components[i];
    const int32_t found = find_child(tree, node, components[i]);
    if (found < 0) {
      IterateNode dir;
      dir.name = std::string(components[i]);
      dir.is_directory = true;
      dir.entry_number = number_for_path(state.path_numbers, dir_path);
      node = add_node(tree, node, std::move(dir));
    } else if (!tree.nodes[found].is_directory) {
      kLog.error("Overlay file {} needs directory that's already a file!", record.path);
      return;
    } else {
      node = static_cast<uint32_t>(found);
    }
  }
  const std::string_view name = components.back();
  const int32_t found = find_child(tree, node, name);
  if (found >= 0 && tree.nodes[found].is_directory) {
    kLog.error("Overlay file {} overlaps directory with same name!", record.path);
    return;
  }
  if (found >= 0) {
    // Replaces the disc file (or an earlier overlay) under its number.
    IterateNode& file = tree.nodes[found];
    file.size = record.size;
    file.user_value = record.user_value;
    file.overlay = true;
    file.children.clear();
    // The disc file's number carries over, so lookups by that number now reach the overlay.
    record.entry = file.entry_number;
    return;
  }
  IterateNode file;
  file.name = std::string(name);
  file.entry_number = number_for_path(state.path_numbers, dir_path + "/" + std::string(name));
  file.size = record.size;
  file.user_value = record.user_value;
  file.overlay = true;
  record.entry = file.entry_number;
  add_node(tree, node, std::move(file));
}

}  // namespace

const VesperDvdOverlayCallbacks* overlay_callbacks() {
  return g_callbacks_registered.load(std::memory_order_acquire) ? &g_callbacks : nullptr;
}

// Records are merged in order, so of two overlays for the same file the later one wins. Resetting
// entry first leaves -1 on a record that merge_one rejects.
void merge_overlays_locked(TableState& state, Tree& tree) {
  for (OverlayRecord& record : state.overlays) {
    record.entry = -1;
    merge_one(state, tree, record);
  }
}

}  // namespace vesper::dvd::impl

extern "C" void vesper_dvd_overlay_callbacks(const VesperDvdOverlayCallbacks* callbacks) {
  using namespace vesper::dvd::impl;
  if (callbacks == nullptr || g_callbacks_registered.load()) {
    return;  // the first registration stays for the life of the process
  }
  // The copy must be complete before the flag is set, since readers use g_callbacks as soon as
  // they see it.
  g_callbacks = *callbacks;
  g_callbacks_registered.store(true, std::memory_order_release);
}

extern "C" bool vesper_dvd_overlay_files(const VesperDvdOverlayFile* files, uint64_t count,
                                         int32_t* entries) {
  using namespace vesper::dvd::impl;
  if (!g_callbacks_registered.load()) {
    kLog.fatal("vesper_dvd_overlay_callbacks not called before vesper_dvd_overlay_files!");
  }
  // A null array acts as an empty list: the old overlays are dropped and the table is rebuilt
  // without them.
  if (files == nullptr) {
    count = 0;
  }
  TableState& state = table_state();
  {
    std::lock_guard lock(state.mutex);
    // Each call replaces the whole set instead of adding to it.
    state.overlays.clear();
    for (uint64_t i = 0; i < count; ++i) {
      if (entries != nullptr) {
        entries[i] = -1;
      }
      // A null path becomes an empty string, whose first character is the terminator, so the check
      // below rejects it.
      const char* path = files[i].path != nullptr ? files[i].path : "";
      if (path[0] != '/') {
        kLog.error("Overlay path {} does not start with /", path);
        continue;
      }
      // Sizes are kept in 32 bits; 0xFFFFFFFF is the largest accepted, so the cast below loses
      // nothing.
      if (files[i].size >= (uint64_t{1} << 32)) {
        kLog.error("Overlay file sizes above 4 GiB are not supported: {}", path);
        continue;
      }
      // The caller's index i is stored because skipped items shift positions: if item 0 is
      // rejected, item 1 becomes record 0 but must still report to entries[1].
      state.overlays.push_back(OverlayRecord{path, files[i].user_value,
                                             static_cast<uint32_t>(files[i].size), -1, i});
    }
  }
  // The rebuild takes the table mutex itself; nothing else changes the
  // overlay set in between but another call of this function.
  const bool rebuilt = vesper::dvd::rebuild_file_table();
  // Numbers exist only after the merge, hence this second pass under the lock. Items that were
  // rejected, here or in the merge, keep the -1 written earlier.
  if (entries != nullptr) {
    std::lock_guard lock(state.mutex);
    for (const OverlayRecord& record : state.overlays) {
      if (record.entry >= 0) {
        entries[record.item_index] = record.entry;
      }
    }
  }
  return rebuilt;
}
