// The file table's state: the flat table, the entry map, the current
// directory, the overlay records and the path-number map, all under one
// table mutex, and the data partition the table is built from.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "vesper/dvd/file_table.h"

struct NodHandle;

namespace vesper::dvd::impl {

struct OverlayRecord {
  std::string path;
  uint64_t user_value;
  uint32_t size;
  int32_t entry;        // -1 until a merge assigns one
  uint64_t item_index;  // position in the registration call
};

// Numbers for paths that only overlays add. Keys are normalised (ASCII
// lower case, "\" as "/", single separators, no trailing "/"), so two
// spellings of one path share a number.
struct PathNumberMap {
  std::unordered_map<std::string, int32_t> numbers;
  uint32_t base = 0;
  int32_t next = 0;
};

struct TableState {
  std::mutex mutex;
  NodHandle* partition = nullptr;         // guarded by mutex
  std::vector<FileTableEntry> table;      // guarded by mutex
  std::vector<int32_t> entry_map;         // guarded by mutex; entry number -> index or -1
  int32_t current_index = 0;              // guarded by mutex
  std::string current_path = "/";         // guarded by mutex
  std::vector<OverlayRecord> overlays;    // guarded by mutex
  PathNumberMap path_numbers;             // guarded by mutex
  // Read without the lock.
  std::atomic<uint32_t> disc_entry_count{0};
  std::atomic<const FileTableEntry*> first_entry{nullptr};
};

TableState& table_state();

// Clears the table, the entry map and the entry count and makes the root
// current. Caller holds the mutex.
void clear_table_locked(TableState& state);
// Makes the root the current directory. Caller holds the mutex.
void make_root_current_locked(TableState& state);
// The table index of an entry number, or -1. Caller holds the mutex.
int32_t index_of_entry_locked(const TableState& state, int32_t entry);
// The registered overlay callbacks, null before registration.
const VesperDvdOverlayCallbacks* overlay_callbacks();
// A node of the tree that a rebuild makes before flattening it. Nodes live
// in one vector and name their children by index, so a deep tree neither
// recurses nor frees itself recursively.
struct IterateNode {
  std::string name;
  bool is_directory = false;
  int32_t entry_number = -1;
  uint32_t size = 0;  // a file's length; while walking, one past a directory's end
  uint64_t user_value = 0;
  bool overlay = false;
  std::vector<uint32_t> children;
};

struct Tree {
  std::vector<IterateNode> nodes;  // node 0 is the root
};

// Merges every overlay record into the tree, in registration order, and
// records the entry numbers they receive (overlay.cpp).
void merge_overlays_locked(TableState& state, Tree& tree);

}  // namespace vesper::dvd::impl
