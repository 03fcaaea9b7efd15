// The program's update glue: gating, the mock table, the state and its
// texts, and opening the release page through the system opener.
#include "qstl/update/update.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "qstl/launcher/integration.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/settings_rows.h"
#include "skellan/task/task.h"
#include "support/scratch_dir.h"

namespace qstl::update {
namespace {

// Every test of this program that opens the start menu starts its
// automatic update check; the mock keeps those checks off the network.
constexpr const char* kSuiteMock = "uptodate";
// The initializer runs while the program's globals are set up, before any test body, so a start
// menu opened by the first test already finds the mock.
const bool kSuiteMocked = [] { return setenv("QSTL_UPDATE_MOCK", kSuiteMock, 1) == 0; }();

class UpdateGlue : public ::testing::Test {
 protected:
  // Both settings belong to the whole process, so their old values are saved before being forced
  // on. With both on, an unforced start_check passes its gate. The variable is removed last, so a
  // test must set it before calling start_check, or a real check begins.
  void SetUp() override {
    reset_for_testing();
    unsetenv("QSTL_UPDATE_MOCK");
    auto& s = qstl::settings().interface;
    check_ = s.checkForUpdates.get();
    chosen_ = s.presetChosen.get();
    s.checkForUpdates.set(true);
    s.presetChosen.set(true);
  }
  void TearDown() override {
    // The suite's mock comes back here because SetUp removed it; tests that run later in this
    // process rely on it.
    setenv("QSTL_UPDATE_MOCK", kSuiteMock, 1);
    qstl::settings().interface.checkForUpdates.set(check_);
    qstl::settings().interface.presetChosen.set(chosen_);
    reset_for_testing();
  }

  bool check_ = true;
  bool chosen_ = false;
};

// Runs each mock value through start_check. Both '=' and ':' introduce a tag, one leading v or V
// is dropped ("v1.2.3" gives "1.2.3"), and other text passes unchanged. Words match exactly, so
// "uptodat" and "Checking" end as failures.
TEST_F(UpdateGlue, MockTable) {
  struct Case {
    const char* value;
    State state;
    const char* latest;
    bool logged;
  };
  const Case cases[] = {
      {"checking", State::checking, "", false},
      {"uptodate", State::up_to_date, "", false},
      {"available", State::available, "0.4.0", false},
      {"available!", State::available, "0.4.0", false},
      {"available=v1.2.3", State::available, "1.2.3", false},
      {"available:V2.0.0", State::available, "2.0.0", false},
      {"available:not a tag", State::available, "not a tag", false},
      {"404", State::not_found, "", false},
      {"uptodat", State::failed, "", true},
      {"Checking", State::failed, "", true},
      {"fail", State::failed, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // An unforced check runs once per run, and the counter must start at 0; without this reset the
    // second row would still show the first row's state.
    reset_for_testing();
    setenv("QSTL_UPDATE_MOCK", c.value, 1);
    testing::internal::CaptureStderr();
    start_check(false);
    poll();  // nothing is held: no change
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(state(), c.state);
    EXPECT_EQ(latest_version(), c.latest);
    EXPECT_EQ(err, c.logged ? "qstl: update check: mocked failure\n" : "");
    // The single change is the step from idle to the row's state, and the poll adds none.
    EXPECT_EQ(change_count(), 1u);
  }
}

// Either setting alone holds back an unforced check. A refused call does not use up the one check
// per run, so the third call still goes through.
TEST_F(UpdateGlue, GatingAndTheCounter) {
  setenv("QSTL_UPDATE_MOCK", "uptodate", 1);
  qstl::settings().interface.presetChosen.set(false);
  start_check(false);
  EXPECT_EQ(state(), State::idle);
  qstl::settings().interface.presetChosen.set(true);
  qstl::settings().interface.checkForUpdates.set(false);
  start_check(false);
  EXPECT_EQ(state(), State::idle);
  qstl::settings().interface.checkForUpdates.set(true);
  start_check(false);
  EXPECT_EQ(state(), State::up_to_date);
  EXPECT_EQ(change_count(), 1u);

  setenv("QSTL_UPDATE_MOCK", "available", 1);
  start_check(false);  // once per run
  EXPECT_EQ(state(), State::up_to_date);
  start_check(true);  // the settings window's action
  EXPECT_EQ(state(), State::available);
  EXPECT_EQ(change_count(), 2u);
  start_check(true);  // the same state again: no change counted
  // The counter follows changes of state, not calls: idle to up_to_date makes 1, up_to_date to
  // available makes 2, and available again leaves it at 2.
  EXPECT_EQ(change_count(), 2u);

  // Empty counts as unset: a real check is held, here against a local port
  // nothing listens on.
  skellan::update::detail::set_api_base_for_testing("https://127.0.0.1:1");
  setenv("QSTL_UPDATE_MOCK", "", 1);
  // This gate is shut again to show that the forced check below ignores it.
  qstl::settings().interface.presetChosen.set(false);
  start_check(true);
  EXPECT_EQ(state(), State::checking);
  // The mocked "available" had left 0.4.0 here; starting a new check clears it.
  EXPECT_EQ(latest_version(), "");
  setenv("QSTL_UPDATE_MOCK", "uptodate", 1);
  start_check(true);  // a held check blocks even a forced one
  EXPECT_EQ(state(), State::checking);
  testing::internal::CaptureStderr();
  // The loop keeps polling until the held check finishes. It is bounded at 1000 rounds of 10 ms,
  // about ten seconds, so a check that never ends fails the expectations below instead of hanging.
  for (int i = 0; i < 1000 && state() == State::checking; ++i) {
    poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "qstl: update check: WinHTTP request failed (12029)\n");
  EXPECT_EQ(state(), State::failed);
  skellan::update::detail::set_api_base_for_testing("");
  // No task worker outlives the test (a later death test forks).
  skellan::task::stop();
}

// Feeds results straight to apply_result, without a check. The up-to-date text names the running
// version, not the release's tag v0.0.1. A failure that mentions HTTP 404 becomes not_found and
// logs nothing, while a timeout is logged; the user reads the same sentence for both.
TEST_F(UpdateGlue, ResultsAndStatusTexts) {
  using skellan::update::Status;
  EXPECT_EQ(status_text(), "");
  struct Case {
    Status status;
    const char* message;
    const char* tag;
    State state;
    const char* text;
    const char* logged;
  };
  const Case cases[] = {
      {Status::up_to_date, "Up to date", "v0.0.1", State::up_to_date, "You're up to date (v0.1.0-rc.1).", ""},
      {Status::update_available, "Update available", "v0.4.0", State::available, "Quistal v0.4.0 is available.", ""},
      {Status::none, "", "", State::not_found, "Couldn't reach GitHub. Try again later.", ""},
      {Status::failed, "GitHub returned HTTP 404", "", State::not_found, "Couldn't reach GitHub. Try again later.", ""},
      {Status::failed, "Request timed out", "", State::failed, "Couldn't reach GitHub. Try again later.",
       "qstl: update check: Request timed out\n"},
  };
  for (const auto& c : cases) {
    skellan::update::Result result;
    result.status = c.status;
    result.message = c.message;
    result.release.tagName = c.tag;
    testing::internal::CaptureStderr();
    // There is no reset between rows, so each result must fully replace the one before it.
    apply_result(result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.logged);
    EXPECT_EQ(state(), c.state);
    EXPECT_EQ(status_text(), c.text);
  }
  apply_mock("checking");
  EXPECT_EQ(status_text(), "Checking for updates...");
}

TEST_F(UpdateGlue, TheSettingsActionForcesACheck) {
  qstl::settings().interface.checkForUpdates.set(false);
  qstl::settings().interface.presetChosen.set(false);
  setenv("QSTL_UPDATE_MOCK", "available=v3.1.4", 1);
  qstl::launcher::integration::register_settings_actions();
  const auto& entry = qstl::ui::settings_action_entry(qstl::ui::SettingsAction::CheckForUpdates);
  // Stops the test before the calls below if registration left either callback empty.
  ASSERT_TRUE(entry.run && entry.value);
  EXPECT_EQ(entry.value(), "");
  entry.run();
  EXPECT_EQ(entry.value(), "Quistal v3.1.4 is available.");
  // A second forced run replaces the first result, so the action can be used repeatedly in one
  // run.
  setenv("QSTL_UPDATE_MOCK", "404", 1);
  entry.run();
  EXPECT_EQ(entry.value(), "Couldn't reach GitHub. Try again later.");
  EXPECT_EQ(state(), State::not_found);
}

// The opener is a separate process, so its file may appear after open_release_page has returned.
// The wait lasts about five seconds at most; if no file appears, the stream fails to open and the
// empty string makes the caller's comparison fail.
std::string wait_for_file(const std::filesystem::path& path) {
  for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(UpdateGlue, OpensOnlyGithubPages) {
  test_support::ScratchDir dir("qstl-update-open");
  const auto bin = dir / "bin";
  std::filesystem::create_directories(bin);
  const auto record = dir / "opened.txt";
  {
    // The stub writes its argument to one file and then renames it, so the awaited name never
    // shows a half-written URL. printf '%s' adds no newline, which lets the test compare the text
    // exactly.
    std::ofstream stub(bin / "xdg-open");
    stub << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (dir / "partial").string() << "'\nmv '"
         << (dir / "partial").string() << "' '" << record.string() << "'\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  // Copied into a string because a later setenv may invalidate the pointer getenv returned.
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The stub's directory goes first so it is found before a real opener; the old entries stay
  // because the script itself needs mv.
  setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);

  struct Case {
    const char* html_url;
    const char* opened;
  };
  // An empty URL, another scheme, or a host that merely begins with github.com falls back to the
  // latest-release page. Only the last row's URL is opened as given.
  const Case cases[] = {
      {"", "https://github.com/quistal/quistal/releases/latest"},
      {"file:///etc/passwd", "https://github.com/quistal/quistal/releases/latest"},
      {"https://github.com.evil.test/x", "https://github.com/quistal/quistal/releases/latest"},
      {"https://github.com/quistal/quistal/releases/tag/v0.4.0", "https://github.com/quistal/quistal/releases/tag/v0.4.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html_url);
    skellan::update::Result result;
    result.status = skellan::update::Status::update_available;
    result.release.tagName = "v0.4.0";
    result.release.htmlUrl = c.html_url;
    apply_result(result);
    // Without this removal the second row would read the first row's record, which holds the same
    // URL, and pass even if nothing had been opened.
    std::filesystem::remove(record);
    EXPECT_TRUE(open_release_page());
    EXPECT_EQ(wait_for_file(record), c.opened);
  }

  // This directory is never created, so no opener can be found. The last row's result is still
  // held, which is why the message names its tag page.
  setenv("PATH", (dir / "empty").string().c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(open_release_page());
  const std::string err = testing::internal::GetCapturedStderr();
  setenv("PATH", old_path.c_str(), 1);
  // rfind from position 0 can only match at the very start, so this checks the prefix and leaves
  // the reason after it open.
  EXPECT_EQ(err.rfind("qstl: could not open https://github.com/quistal/quistal/releases/tag/v0.4.0: ", 0), 0u) << err;
}

}  // namespace
}  // namespace qstl::update
