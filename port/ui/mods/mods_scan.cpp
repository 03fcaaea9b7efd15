// The mods window's scan: one worker thread at a time reads the folder and
// hands back an immutable result through a promise; the UI thread collects
// it once per frame. Also what the running game loaded, and whether the
// folder changed since.
#include <exception>
#include <future>
#include <thread>
#include <utility>

#include "qstl/launcher.h"
#include "qstl/mods/control.h"
#include "qstl/mods/digest.h"
#include "qstl/mods/loader.h"
#include "qstl/ui/mods_testing.h"
#include "qstl/ui/mods_window.h"

namespace qstl::ui {
namespace {

using Scanner = std::function<qstl::mods::ScanResult(const qstl::mods::ScanRequest&)>;

// Belongs to the UI thread; the worker gets copies and answers through the promise. A valid
// "pending" is what counts as a scan running.
struct ScanState {
  std::future<ModsScanPtr> pending;
  ModsScanPtr latest;
  bool after_edit = false;
  ModsDigest latest_mods_digest{};
  bool has_latest_mods_digest = false;
  Scanner scanner;
  std::function<LoadedMods()> loaded;
};

ScanState& scans() {
  static ScanState* state = new ScanState();  // lives for the whole run: a detached scan may outlive main
  return *state;
}

// Everything is taken by value because the thread is detached and shares no state with its
// starter. "running" is the content digest of the loaded mods, passed along with the result.
void scan_worker(std::promise<ModsScanPtr> promise, Scanner scanner, qstl::mods::ScanRequest request, bool loaded,
                 ModsDigest running) {
  try {
    auto result = std::make_shared<ModsScanResult>();
    try {
      result->scan = scanner ? scanner(request) : qstl::mods::scan_for_window(request);
    } catch (const std::exception&) {
      // A scanner that throws still produces a result: an empty list with one error, so the window
      // has something to show. Failures outside it go to the outer handler and reach poll_scan()
      // through the future.
      result->scan = {};
      qstl::mods::push_issue(result->scan.issues, qstl::mods::Severity::error, {}, "The mods folder couldn't be read.");
    }
    result->content_digest = qstl::mods::content_digest_of(result->scan);
    if (loaded) {
      result->running_digest = running;
      result->has_running_digest = true;
    }
    promise.set_value(std::move(result));
  } catch (...) {
    promise.set_exception(std::current_exception());
  }
}

}  // namespace

namespace mods_testing {
void set_scanner(Scanner scanner) { scans().scanner = std::move(scanner); }
void set_loaded(std::function<LoadedMods()> loaded) { scans().loaded = std::move(loaded); }
void reset_scans() {
  // A running scan is waited for first; otherwise its result would arrive after the reset. The
  // replaced scanner and loaded functions stay in place.
  poll_scan(true);
  ScanState& s = scans();
  s.latest.reset();
  s.after_edit = false;
  s.has_latest_mods_digest = false;
  s.latest_mods_digest = {};
}
}  // namespace mods_testing

LoadedMods loaded_mods() {
  if (scans().loaded) return scans().loaded();
  LoadedMods out;
  // Filled in even when no mods were loaded; callers test "started" and "loaded" separately.
  out.started = qstl::launcher::prelaunch_done();
  const qstl::mods::LoadState& state = qstl::mods::state();
  out.loaded = state.loaded != 0;
  if (out.loaded) {
    out.count = qstl::mods::on_count();
    out.mods_digest = state.digest_at_scan;
    out.content_digest = qstl::mods::content_digest();
    out.mods = state.list.mods;
  }
  return out;
}

// Collects a finished scan first, so that it does not block the new one. If a scan is still
// running, the call changes nothing.
void start_scan(bool after_edit) {
  poll_scan(false);
  ScanState& s = scans();
  if (s.pending.valid()) return;
  s.after_edit = after_edit;
  const qstl::mods::ScanRequest request = qstl::mods::scan_request();
  const LoadedMods loaded = loaded_mods();
  std::promise<ModsScanPtr> promise;
  // The future must be taken before the promise is moved into the thread.
  s.pending = promise.get_future();
  std::thread(scan_worker, std::move(promise), s.scanner, request, loaded.loaded, loaded.content_digest).detach();
}

void poll_scan(bool wait) {
  ScanState& s = scans();
  if (!s.pending.valid()) return;
  if (!wait && s.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  // Moved out before get(), which may throw: either way scan_running() is false afterwards and a
  // new scan can start.
  std::future<ModsScanPtr> done = std::move(s.pending);
  s.pending = {};
  try {
    ModsScanPtr value = done.get();
    if (!value) return;
    s.latest = std::move(value);
    s.latest_mods_digest = s.latest->scan.digest;
    s.has_latest_mods_digest = true;
  } catch (...) {
    // The worker failed outside the scan: the shown result stays.
  }
}

bool scan_running() { return scans().pending.valid(); }

ModsScanPtr latest_scan() { return scans().latest; }

bool folder_changed_since_start() {
  const ScanState& s = scans();
  const LoadedMods loaded = loaded_mods();
  // Without a finished scan to compare, the answer is no, not unknown.
  return loaded.started && loaded.loaded && s.has_latest_mods_digest && s.latest_mods_digest != loaded.mods_digest;
}

bool mods_restart_needed() {
  const LoadedMods loaded = loaded_mods();
  if (!loaded.started || !loaded.loaded) return false;
  // Waits just for a scan that follows an edit, since answering early would miss the change made a
  // moment ago. Any other scan is collected if ready and not waited for.
  poll_scan(scans().after_edit);
  return folder_changed_since_start();
}

namespace {

bool same_issues(const std::vector<qstl::mods::Issue>& a, const std::vector<qstl::mods::Issue>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].severity != b[i].severity || a[i].path != b[i].path || a[i].message != b[i].message) return false;
  }
  return true;
}

}  // namespace

// Compares what the pages show, in order, so the same mods in another order count as different.
// The content and running digests are left out; the pages read those live through hash_text().
bool same_scan(const ModsScanResult& x, const ModsScanResult& y) {
  const qstl::mods::ScanResult& a = x.scan;
  const qstl::mods::ScanResult& b = y.scan;
  if (a.folder != b.folder || a.mods_off != b.mods_off || a.folder_is_dir != b.folder_is_dir ||
      a.on_count != b.on_count || a.digest != b.digest || a.mods.size() != b.mods.size() ||
      a.conflicts.size() != b.conflicts.size() || !same_issues(a.issues, b.issues)) {
    return false;
  }
  for (size_t i = 0; i < a.mods.size(); ++i) {
    const qstl::mods::ModEntry& m = a.mods[i];
    const qstl::mods::ModEntry& n = b.mods[i];
    if (m.id != n.id || m.name != n.name || m.version != n.version || m.author != n.author ||
        m.description != n.description || m.listed != n.listed || m.enabled != n.enabled || m.present != n.present ||
        m.loadable != n.loadable || m.file_count != n.file_count || m.total_bytes != n.total_bytes ||
        m.folder != n.folder || !same_issues(m.issues, n.issues)) {
      return false;
    }
  }
  for (size_t i = 0; i < a.conflicts.size(); ++i) {
    const qstl::mods::Conflict& c = a.conflicts[i];
    const qstl::mods::Conflict& d = b.conflicts[i];
    if (c.key != d.key || c.winner != d.winner || c.losers != d.losers || c.whole_archive_by != d.whole_archive_by) {
      return false;
    }
  }
  return true;
}

}  // namespace qstl::ui
