// File: skellan/file_select/file_select.h
//
// Native file dialogs through SDL: open a file, open a folder, and export a
// file to a place the user chooses. One dialog at a time in the whole
// process; each is started on SDL's main thread and reports exactly one
// Result to its callback, always on the main thread and never inside the
// call that started it. An export copies through a staged temporary file
// and one rename, so a half-written export never takes the destination's
// name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;

namespace skellan::fs {

// A filter: a display name and patterns separated by ";" ("*" for all).
using DialogFilter = std::pair<std::string, std::string>;

// The request of an open-file dialog.
struct DialogOptions {
  SDL_Window* parent = nullptr;
  std::vector<DialogFilter> filters;
  std::string default_location;  // empty for none
  bool allow_many = false;
};

}  // namespace skellan::fs

namespace skellan::file_select {

enum class Outcome : int32_t { ok = 0, cancelled = 1, unsupported = 2, busy = 3, failed = 4 };

struct Result {
  Outcome outcome = Outcome::ok;
  std::vector<std::string> paths;  // only with ok; an export's destination
  std::string message;             // only with unsupported, busy or failed
};

using Callback = std::function<void(Result)>;

struct FolderOptions {
  SDL_Window* parent = nullptr;
  std::string default_location;
};

struct ExportOptions {
  SDL_Window* parent = nullptr;
  std::string source;          // the file to export (a location)
  std::string suggested_name;  // must be a safe file name
  std::vector<fs::DialogFilter> filters;
};

struct Capabilities {
  bool open_file = true;
  bool open_folder = true;
  bool export_file = true;
};

Capabilities capabilities();

// Each returns at once; an empty callback does nothing at all.
void open(fs::DialogOptions options, Callback callback);
void open_folder(FolderOptions options, Callback callback);
void export_file(ExportOptions options, Callback callback);
// Whether a dialog of this layer is open.
bool is_open();

// The export's copy: staged through ".<name>.skellan-export-<n>.tmp" beside
// the destination and one rename, or a plain copy when not staged.
Result export_copy(const std::string& source, const std::string& destination, bool staged);
// A plain stream copy.
Result copy_file(const std::string& source, const std::string& destination);

}  // namespace skellan::file_select
