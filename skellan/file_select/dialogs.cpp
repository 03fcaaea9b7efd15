// The dialogs over SDL, one at a time, with their results delivered on the
// main thread.
#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_init.h>

#include <atomic>
#include <memory>

#include "skellan/file_select/file_select.h"
#include "skellan/fs/fs.h"

namespace skellan::file_select {
namespace {

// Set while a dialog of this layer is open (from showing it until just
// before its result is delivered).
std::atomic<bool> g_open{false};

// Carries one callback and its result through SDL's void* argument. It lives on the heap because
// the queued call can run after deliver has returned.
struct Delivery {
  Callback callback;
  Result result;
};

// Takes ownership of the Delivery first, so it is freed exactly once, after the callback returns.
void SDLCALL run_delivery(void* data) {
  std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
  delivery->callback(std::move(delivery->result));
}

// Hands the result to the callback on SDL's main thread (at once when SDL
// cannot queue it).
void deliver(Callback callback, Result result) {
  auto* delivery = new Delivery{std::move(callback), std::move(result)};
  // The false means "do not wait". SDL runs the function immediately when already on the main
  // thread, so a refusal made there reaches the callback before open, open_folder or export_file
  // returns.
  if (!SDL_RunOnMainThread(run_delivery, delivery, false)) run_delivery(delivery);
}

// Moves the callback away, so the caller must return without touching it again. It never changes
// g_open: a refused dialog has not taken the flag.
void refuse(Callback callback, Outcome outcome, const char* message) {
  deliver(std::move(callback), Result{outcome, {}, message});
}

// Test and set in one atomic step, so of two callers at the same moment only one gets true. On
// failure the exchange writes the current value into its first argument, which is why that is a
// local.
bool take_flag() {
  bool expected = false;
  return g_open.compare_exchange_strong(expected, true);
}

// The checks every dialog makes before it may be shown: SDL's main thread
// and platform support. Refuses through the callback and answers false.
bool may_start(Callback& callback, bool supported, const char* unsupported_message) {
  if (!SDL_IsMainThread()) {
    refuse(std::move(callback), Outcome::failed, "File selection must be started on SDL's main thread");
    return false;
  }
  if (!supported) {
    refuse(std::move(callback), Outcome::unsupported, unsupported_message);
    return false;
  }
  return true;
}

// Takes the one-dialog flag, or refuses as busy and answers false.
bool claim(Callback& callback) {
  if (take_flag()) return true;
  refuse(std::move(callback), Outcome::busy, "Another file dialog is already open");
  return false;
}

// What SDL's report means when no export follows.
Result dialog_result(const char* const* list) {
  // SDL reports in three ways: a null list is an error, a list whose first entry is null is a
  // cancel, and otherwise the paths run up to a null entry. {"/a", "/b", null} gives two paths.
  if (list == nullptr) {
    const char* error = SDL_GetError();
    return Result{Outcome::failed, {}, error != nullptr && error[0] != '\0' ? error : "File dialog failed"};
  }
  if (list[0] == nullptr) return Result{Outcome::cancelled, {}, {}};
  Result result;
  for (const char* const* p = list; *p != nullptr; ++p) result.paths.emplace_back(*p);
  return result;
}

// Everything that must outlive the call that shows the dialog. SDL keeps using the filter array
// and its strings until it reports, so they live here and on_report frees them together.
struct Request {
  Callback callback;
  std::vector<fs::DialogFilter> filters;
  // Points into the strings of filters, which must not change once this is filled.
  std::vector<SDL_DialogFileFilter> sdl_filters;
  std::string default_location;
  // Export only.
  bool is_export = false;
  std::string source;
};

// SDL may call this from a thread other than the main one, hence the atomic flag and the detour
// through deliver.
void SDLCALL on_report(void* data, const char* const* list, int) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  Result result = dialog_result(list);
  // An ok result holds at least one path, since an empty list was already turned into cancelled,
  // so front() is valid. The copy runs while g_open is still set, so no other dialog can start
  // until it ends.
  if (request->is_export && result.outcome == Outcome::ok) {
    result = export_copy(request->source, result.paths.front(), true);
  }
  // Cleared before delivery so that the callback itself may open the next dialog. The other order
  // would refuse it as busy.
  g_open.store(false);
  deliver(std::move(request->callback), std::move(result));
}

std::unique_ptr<Request> make_request(Callback callback, std::vector<fs::DialogFilter> filters,
                                      std::string default_location) {
  auto request = std::make_unique<Request>();
  request->callback = std::move(callback);
  request->filters = std::move(filters);
  request->default_location = std::move(default_location);
  // Runs after filters has moved to its final place, so the c_str() pointers refer to the strings
  // the request keeps.
  for (const auto& [name, pattern] : request->filters) {
    request->sdl_filters.push_back(SDL_DialogFileFilter{name.c_str(), pattern.c_str()});
  }
  return request;
}

// Null goes with a count of 0 when there are no filters.
const SDL_DialogFileFilter* filter_array(const Request& request) {
  return request.sdl_filters.empty() ? nullptr : request.sdl_filters.data();
}

const char* location_or_null(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

Capabilities capabilities() { return Capabilities{}; }

bool is_open() { return g_open.load(); }

void open(fs::DialogOptions options, Callback callback) {
  // The order matters: an empty callback has nobody to tell, so the call ends silently, and claim
  // comes last so that no earlier refusal leaves the flag set.
  if (!callback ||
      !may_start(callback, capabilities().open_file, "File selection is not supported on this platform") ||
      !claim(callback)) {
    return;
  }
  auto request = make_request(std::move(callback), std::move(options.filters),
                              std::move(options.default_location));
  // Ownership passes to SDL's user data here, and on_report takes it back. The request must not be
  // used after the show call, which may already have reported.
  Request* raw = request.release();
  SDL_ShowOpenFileDialog(on_report, raw, options.parent, filter_array(*raw),
                         static_cast<int>(raw->sdl_filters.size()),
                         location_or_null(raw->default_location), options.allow_many);
}

void open_folder(FolderOptions options, Callback callback) {
  if (!callback ||
      !may_start(callback, capabilities().open_folder, "Folder selection is not supported on this platform") ||
      !claim(callback)) {
    return;
  }
  auto request = make_request(std::move(callback), {}, std::move(options.default_location));
  Request* raw = request.release();
  // The last argument limits the choice to one folder.
  SDL_ShowOpenFolderDialog(on_report, raw, options.parent, location_or_null(raw->default_location), false);
}

void export_file(ExportOptions options, Callback callback) {
  if (!callback ||
      !may_start(callback, capabilities().export_file, "File export is not supported on this platform")) {
    return;
  }
  if (!fs::is_safe_file_name(options.suggested_name)) {
    return refuse(std::move(callback), Outcome::failed, "Suggested name must be a safe file name");
  }
  // Any state but none is refused, so bookmarks and locations with a scheme end here as well as
  // missing files.
  if (fs::location_state(options.source) != fs::ErrorKind::none) {
    return refuse(std::move(callback), Outcome::failed, "Export source is unavailable");
  }
  // Claimed only after the name and source checks, since their refusals do not release the flag.
  if (!claim(callback)) return;
  // The suggested name travels as the default location of the save dialog.
  auto request = make_request(std::move(callback), std::move(options.filters),
                              std::move(options.suggested_name));
  request->is_export = true;
  request->source = std::move(options.source);
  Request* raw = request.release();
  SDL_ShowSaveFileDialog(on_report, raw, options.parent, filter_array(*raw),
                         static_cast<int>(raw->sdl_filters.size()),
                         location_or_null(raw->default_location));
}

}  // namespace skellan::file_select
