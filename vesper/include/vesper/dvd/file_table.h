// The disc's file table: the data partition's file-system table flattened
// into depth-first order, with the overlay files that mods register merged
// in; path and entry-number conversion, the current directory and the
// directory cursor.
//
// Entry numbers below get_entry_count() belong to the disc; numbers for
// paths that only overlays add start there and stay the same across
// rebuilds of the same disc. Names compare byte for byte, case-sensitively.
//
// Threads: any thread. One table mutex guards everything here, except
// get_entry_count() and get_file_table(), which read one value without it.
#pragma once

#include <cstdint>
#include <string>

namespace vesper::dvd {

// One entry of the flat table. Inside each directory, children follow it in
// ascending byte order of their names, up to its next index.
struct FileTableEntry {
  std::string name;       // one path component; empty for the root
  bool is_directory;
  int32_t parent;         // table index; the root's parent is 0
  uint32_t size_or_next;  // file length, or one past a directory's last descendant
  uint64_t user_value;    // identifies an overlay file to its callbacks; 0 on the disc
  bool overlay;
  int32_t entry_number;
};

// The console's directory cursor.
struct Dir {
  uint32_t entry_number;
  uint32_t location;  // the next table index to return
  uint32_t next;      // the directory's next index
};

struct DirEntry {
  uint32_t entry_number;
  uint32_t is_directory;  // 0 or 1
  const char* name;       // null for an empty name; valid until the next rebuild
};

// Rebuilds the table from the open partition and merges the overlays; false
// only when no disc partition is open.
bool rebuild_file_table();
// Absolute paths start at the root, others at the current directory; "."
// and ".." work, runs of "/" count as one, and a trailing "/" after a file
// name is accepted. -1 when nothing matches or no disc is ready.
int32_t convert_path_to_entry(const char* path);
// Writes the entry's path ("/" + names, with a trailing "/" for a
// directory), cut to size - 1 bytes and terminated. With a non-null buffer
// and non-zero size the buffer is emptied first. True only when the whole
// path fitted.
bool convert_entry_to_path(int32_t entry, char* buffer, uint32_t size);
// Copies the current directory's path, cut and terminated; 1 (also when
// cut), 0 for a null buffer or size 0.
int32_t get_current_dir(char* buffer, uint32_t size);
// False unless the path names a directory.
bool change_dir(const char* path);
bool fast_open_dir(int32_t entry, Dir* dir);
bool open_dir(const char* path, Dir* dir);
// The directory's next child, files and subdirectories alike, without
// descending; false at the end.
bool read_dir(Dir* dir, DirEntry* entry);
void rewind_dir(Dir* dir);
int32_t close_dir(Dir* dir);  // 1
uint32_t get_entry_count();
// The first table entry; null when the table is empty. Valid until the
// next rebuild.
const FileTableEntry* get_file_table();

// Names the kit and the game use.
inline int32_t path_to_entry(const char* path) { return convert_path_to_entry(path); }
inline bool entry_to_path(int32_t entry, char* buffer, uint32_t size) {
  return convert_entry_to_path(entry, buffer, size);
}
inline uint32_t file_entry_count() { return get_entry_count(); }

}  // namespace vesper::dvd

extern "C" {

// How the disc reads an overlay file: the mods subsystem opens a read
// cursor for a user value (null on failure) and reads, seeks (whence 0
// start, 1 current, 2 end; returns the new position or negative) and
// closes it. Reads return the byte count, 0 at the end, negative on error.
struct VesperDvdOverlayCallbacks {
  void* (*open)(uint64_t user_value, uint32_t length);
  void (*close)(void* handle);
  int64_t (*read)(void* handle, void* buffer, uint32_t length);
  int64_t (*seek)(void* handle, int64_t offset, int32_t whence);
};

struct VesperDvdOverlayFile {
  const char* path;  // UTF-8, absolute ("/dir/file.bin")
  uint64_t user_value;
  uint64_t size;     // below 4 GiB
};

// Stores the callbacks for every later overlay; once per process, before
// vesper_dvd_overlay_files. A null record is ignored.
void vesper_dvd_overlay_callbacks(const VesperDvdOverlayCallbacks* callbacks);
// Replaces the whole overlay set and rebuilds the table. A file at the path
// of a disc file replaces it under its entry number; other paths get new
// numbers, their missing directories too. entries (may be null) receives
// each item's entry number, -1 for an item that was refused (logged).
// (null, 0, null) removes all overlays. Returns the rebuild's result, false
// while no disc is open (the overlays are merged at the next open). Fatal
// when the callbacks were never registered.
bool vesper_dvd_overlay_files(const VesperDvdOverlayFile* files, uint64_t count,
                              int32_t* entries);

}  // extern "C"
