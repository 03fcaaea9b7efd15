// File: port/update/update.cpp
#include "qstl/update/update.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_misc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include <fmt/format.h>

#include "qstl/settings/settings.h"

namespace qstl::update {
namespace {

// Runs one release check at a time and turns its outcome into a state, a version and a page for
// the rest of the program to read. start_check either launches the task or applies a mocked
// outcome, and poll has to be called repeatedly afterwards, because it alone collects the finished
// task. Real and mocked results meet in apply_result, which updates the shared Glue record that
// the accessors, status_text and open_release_page read.
constexpr std::string_view kGithubOwner = "quistal";
constexpr std::string_view kGithubRepo = "quistal";
constexpr std::string_view kDefaultPage = "https://github.com/quistal/quistal/releases/latest";
// Release pages come from the network: only pages on GitHub's web host are
// handed to the system opener.
constexpr std::string_view kTrustedPagePrefix = "https://github.com/";

struct Glue {
  skellan::Task<skellan::update::Result> pending;
  bool done_this_run = false;
  State state = State::idle;
  // Grows by one per real state transition, so a caller can compare it with a remembered count
  // instead of comparing states.
  uint32_t changes = 0;
  std::string latest;
  std::string page;
};

Glue& glue() {
  static Glue instance;
  return instance;
}

std::function<bool(const std::string&)>& page_opener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

void set_state(State next) {
  Glue& g = glue();
  if (g.state == next) return;
  g.state = next;
  ++g.changes;
}

bool is_trusted_page(const std::string& url) {
  // The slash at the end of the prefix closes the host name, so a longer host that merely begins
  // with the same letters does not match. An empty url fails here too.
  if (url.compare(0, kTrustedPagePrefix.size(), kTrustedPagePrefix) != 0) return false;
  // Reading the bytes as unsigned keeps values from 0x80 up out of the control-character range; as
  // negative signed chars they would pass the <= 0x20 test and be refused.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

skellan::update::Result mocked(skellan::update::Status status, std::string message) {
  skellan::update::Result result;
  result.status = status;
  result.message = std::move(message);
  return result;
}

}  // namespace

std::string display_version(const std::string& text) {
  // Strips a single leading letter: "v1.2.0" becomes "1.2.0", while "1.2.0" stays as it is.
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) return text.substr(1);
  return text;
}

bool is_not_found(const std::string& message) { return message.find("HTTP 404") != std::string::npos; }

void apply_result(const skellan::update::Result& result) {
  using skellan::update::Status;
  switch (result.status) {
    case Status::none:
      set_state(State::not_found);
      break;
    case Status::up_to_date:
      set_state(State::up_to_date);
      break;
    case Status::update_available:
      // Version and page are stored before the state changes, so State::available goes with the
      // values of this result.
      glue().latest = display_version(result.release.tagName);
      glue().page = result.release.htmlUrl;
      set_state(State::available);
      break;
    case Status::failed:
      // A failure is told apart only by its text, so the 404 wording has to reach this point
      // intact, including from exceptions that poll converts.
      if (is_not_found(result.message)) {
        set_state(State::not_found);
      } else {
        std::fprintf(stderr, "qstl: update check: %s\n", result.message.c_str());
        set_state(State::failed);
      }
      break;
  }
}

void apply_mock(const std::string& value) {
  using skellan::update::Status;
  if (value == "checking") {
    set_state(State::checking);
  } else if (value == "uptodate") {
    apply_result(mocked(Status::up_to_date, "Up to date"));
  } else if (value.compare(0, 9, "available") == 0) {
    auto result = mocked(Status::update_available, "Update available");
    // Position 9 is skipped as a separator: "available:v1.2" yields "v1.2", which is later shown
    // as 1.2. With ten characters or fewer there is no version text, so v0.4.0 is used.
    result.release.tagName = value.size() >= 11 ? value.substr(10) : std::string("v0.4.0");
    result.release.htmlUrl = std::string(kDefaultPage);
    apply_result(result);
  } else if (value == "404") {
    apply_result(mocked(Status::failed, "GitHub returned HTTP 404"));
  } else {
    apply_result(mocked(Status::failed, "mocked failure"));
  }
}

void start_check(bool force) {
  Glue& g = glue();
  // Even a forced check does not replace a task that poll has not collected yet.
  if (!g.pending.empty()) return;
  if (!force) {
    const auto& s = qstl::settings();
    if (g.done_this_run || !s.interface.checkForUpdates.get() || !s.interface.presetChosen.get()) return;
  }
  // Set for forced and mocked checks as well, so either of them also uses up this run's automatic
  // check.
  g.done_this_run = true;
  g.latest.clear();
  g.page.clear();
  const char* mock = std::getenv("QSTL_UPDATE_MOCK");
  if (mock != nullptr && *mock != '\0') {
    apply_mock(mock);
    return;
  }
  const skellan::AppInfo app{"", "Quistal", kGithubOwner, kGithubRepo};
  skellan::update::Options options;
  options.currentVersion = kCurrentVersion;
  options.includePrereleases = false;
  options.timeout = 10000;
  g.pending = skellan::update::check_latest_github_release(app, options);
  set_state(State::checking);
}

void poll() {
  Glue& g = glue();
  if (g.pending.empty() || g.pending.pending()) return;
  std::optional<skellan::update::Result> result;
  try {
    result = g.pending.take();
  } catch (const std::exception& error) {
    result = mocked(skellan::update::Status::failed, error.what());
  } catch (...) {
    result = mocked(skellan::update::Status::failed, "unknown error");
  }
  // Emptying the slot lets start_check launch again; it happens after take has succeeded or
  // thrown.
  g.pending = {};
  if (result) {
    apply_result(*result);
  } else {
    set_state(State::failed);
  }
}

State state() { return glue().state; }

uint32_t change_count() { return glue().changes; }

// The reference points into the shared record, and the next check that starts clears the string,
// so copy it to keep it.
const std::string& latest_version() { return glue().latest; }

std::string release_page_url() {
  const std::string& page = glue().page;
  // Before any release is found the page is empty, which fails the test and selects the default
  // page.
  return is_trusted_page(page) ? page : std::string(kDefaultPage);
}

bool open_release_page() {
  const std::string url = release_page_url();
  if (page_opener()) return page_opener()(url);
  if (!SDL_OpenURL(url.c_str())) {
    std::fprintf(stderr, "qstl: could not open %s: %s\n", url.c_str(), SDL_GetError());
    return false;
  }
  return true;
}

std::string status_text() {
  switch (glue().state) {
    case State::idle:
      return {};
    case State::checking:
      return "Checking for updates...";
    case State::up_to_date:
      return fmt::format("You're up to date (v{}).", display_version(kCurrentVersion));
    case State::available:
      // The stored version has already lost its leading v, so the one written here is not doubled.
      return fmt::format("Quistal v{} is available.", glue().latest);
    case State::failed:
    case State::not_found:
      return "Couldn't reach GitHub. Try again later.";
  }
  return {};
}

// The page opener lives in its own static and survives this reset; the change count goes back to
// 0.
void reset_for_testing() { glue() = Glue{}; }

void set_page_opener_for_testing(std::function<bool(const std::string&)> opener) {
  page_opener() = std::move(opener);
}

}  // namespace qstl::update
