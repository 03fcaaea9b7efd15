// The disc verification window on a fake clock with a fake worker: the
// running page and its time left, cancelling, the outcome pages and what
// they remember; and the real worker joined when a running window goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "port/ui/ui_fixture.h"
#include "qstl/launcher/integration.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/settings_rows.h"
#include "qstl/ui/verify_disc_window.h"
#include "qstl/verify/verification.h"
#include "support/disc_image_builder.h"
#include "support/scratch_dir.h"

namespace qstl::ui::test {
namespace {

// Drives the disc verification window frame by frame with a fake worker whose progress and ending
// the tests set by hand. SetUp installs a job starter, so opening the window makes a FakeJob and
// leaves its FakeState in the fixture. A test writes the byte counts, the outcome or the finished
// flag there, runs a frame, and then reads the texts, buttons, cues and settings that result. The
// state is shared by pointer and can still be read after the window has destroyed the job. Two
// later tests run the real worker thread on a built image instead.
struct FakeState {
  std::string path;
  uint64_t done = 0, total = 0;
  bool finished = false, cancel = false;
  uint32_t outcome = disc::kVerifyRunning;
  bool destroyed = false;
};

class FakeJob : public VerificationJob {
 public:
  explicit FakeJob(std::shared_ptr<FakeState> state) : state_(std::move(state)) {}
  // Tells the test that the window let go of its job; the flag outlives the job because the
  // fixture holds the state too.
  ~FakeJob() override { state_->destroyed = true; }
  const std::string& path() const override { return state_->path; }
  uint64_t bytes_done() const override { return state_->done; }
  uint64_t bytes_total() const override { return state_->total; }
  bool done() const override { return state_->finished; }
  uint32_t outcome() const override { return state_->outcome; }
  // Only notes the request. The job goes on as running until the test calls finish(), which leaves
  // room to check the window while it is stopping.
  void request_cancel() override { state_->cancel = true; }
  bool cancel_requested() const override { return state_->cancel; }

 private:
  std::shared_ptr<FakeState> state_;
};

class VerifyDisc : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    // Each start replaces state_, so it belongs to the newest job. The lambda captures the
    // fixture, which is why TearDown has to take it out again before the fixture goes.
    verify_testing::set_job_starter([this](std::string path) {
      state_ = std::make_shared<FakeState>();
      state_->path = std::move(path);
      ++started_;
      return std::make_unique<FakeJob>(state_);
    });
    disc_ = scratch_ / "Tufflet 2.iso";
    // The directory has to exist before the stream below can create the file in it.
    std::filesystem::create_directories(scratch_.path());
    std::ofstream(disc_) << "disc";
    // Opening the window with an empty path takes the disc from this setting.
    qstl::settings().backend.discPath.set(disc_.string());
    // A verification result lives in the settings, so one left by an earlier test would show up in
    // the checks of what is remembered.
    disc::clear_verification();
  }
  void TearDown() override {
    verify_testing::set_job_starter({});
    HeadlessUi::TearDown();
    qstl::settings().backend.discPath.reset();
    disc::clear_verification();
  }
  // Null when no document is on top or the top one is of another type, so the tests also use it to
  // ask whether the window is open. The text helpers below dereference it unchecked and need an
  // open window.
  VerifyDiscWindow* window() const { return dynamic_cast<VerifyDiscWindow*>(top_interactive_document()); }
  std::string eta() const { return text_of(window()->eta_text()); }
  std::string progress() const { return text_of(window()->progress_text()); }
  std::string title() const { return text_of(window()->title_element()); }
  // The title as laid out for drawing, not as the document holds it.
  std::string drawn_title() const {
    // The fragments come from layout, so a title changed since the last update has to be laid out
    // before they are read.
    context_->Update();
    std::string text;
    Rml::Element* title = window()->title_element();
    for (int i = 0; i < title->GetNumChildren(); ++i) {
      // Only direct text children count; a child of another type gives null and is skipped.
      if (auto* node = dynamic_cast<Rml::ElementText*>(title->GetChild(i))) {
        for (const auto& fragment : node->fragments()) text += fragment.text;
      }
    }
    return text;
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& button : window()->buttons()) out.push_back(button->label());
    return out;
  }
  // Ends the fake worker with an outcome.
  void finish(uint32_t outcome) {
    // The outcome is in place before the job counts as finished, so the frame that sees the end
    // also sees the right result.
    state_->outcome = outcome;
    state_->finished = true;
    frame();
  }

  test_support::ScratchDir scratch_{"verify"};
  std::filesystem::path disc_;
  std::shared_ptr<FakeState> state_;
  // Counts the jobs made by the fake starter, which shows whether a refused opening still started
  // a worker.
  int started_ = 0;
};

TEST_F(VerifyDisc, OpensOnTheChosenDiscAndWaitsForTheImage) {
  std::vector<uint32_t> outcomes;
  ASSERT_TRUE(open_verify_disc_window({}, [&](uint32_t outcome) { outcomes.push_back(outcome); }));
  frame();
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(state_->path, disc_.string());
  EXPECT_EQ(cues_.at(0), 6);
  EXPECT_EQ(title(), "Verifying disc");
  EXPECT_TRUE(window()->icon_element()->IsClassSet("running"));
  EXPECT_EQ(window()->icon_element()->GetAttribute("aria-hidden"), "true");
  EXPECT_EQ(progress(), "Opening the disc image...");
  // A line with nothing to say holds a non-breaking space, not an empty string.
  EXPECT_EQ(eta(), "\u00a0");
  EXPECT_EQ(labels(), std::vector<std::string>{"Cancel"});
  EXPECT_EQ(focused_text(), "Cancel");
  std::vector<Rml::Element*> names;
  window()->document()->GetElementsByTagName(names, "file-path");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(text_of(names[0]), "Tufflet 2.iso");
  // The name, the bar and the progress text stand on lines of their own.
  context_->Update();
  const float name_bottom = names[0]->GetBox().y + names[0]->GetBox().height;
  EXPECT_GE(window()->progress_element()->GetBox().y, name_bottom);
  EXPECT_GT(window()->progress_text()->GetBox().y, window()->progress_element()->GetBox().y);

  EXPECT_FALSE(open_verify_disc_window("/other.iso", {})) << "one window at a time";
  // The refused call made no second job, so state_ still belongs to the first window.
  EXPECT_EQ(started_, 1);

  state_->total = 1459978240;
  // The total divides evenly by 4, so this is 1094983680 bytes: 1.02 GiB after rounding, and
  // exactly 0.75 for the bar.
  state_->done = 1459978240 / 4 * 3;
  frame();
  EXPECT_EQ(progress(), "1.02 GiB of 1.36 GiB  \u00b7  75%");
  EXPECT_EQ(window()->progress_element()->GetAttribute("value"), "0.75");
}

TEST_F(VerifyDisc, TheTimeLeftShowsOnceEnoughIsRead) {
  struct Case {
    double seconds;
    uint64_t done;  // of 1000
    const char* eta;
  };
  // The expected texts fit elapsed time times bytes left over bytes read. 100 s for 500 of 1000
  // leaves 100 s, shown as 2 minutes; 81 s for 900 leaves 9 s, shown as almost done. The first row
  // has read only 2% and the last has run only 1.5 s, so both stay blank: enough time and enough
  // data are both needed.
  const std::vector<Case> cases = {{60, 20, "\u00a0"},
                                   {100, 500, "About 2 minutes left"},
                                   {30, 500, "About 30 seconds left"},
                                   {81, 900, "Almost done"},
                                   {1.5, 500, "\u00a0"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(open_verify_disc_window({}, {}));
    frame(0);
    // The fake clock counts nanoseconds. It moves between two frames, so the window sees its start
    // and the later moment as separate readings.
    now_ += static_cast<uint64_t>(c.seconds * 1e9);
    state_->total = 1000;
    state_->done = c.done;
    frame(0);
    EXPECT_EQ(eta(), c.eta) << c.seconds << " s, " << c.done;
    // A cancelled job closes the window, which the next case needs because a second window would
    // be refused.
    finish(disc::kVerifyCancelled);
    EXPECT_EQ(window(), nullptr);
  }
}

TEST_F(VerifyDisc, BackCancelsAndTheWindowClosesWhenTheWorkerAnswers) {
  std::vector<uint32_t> outcomes;
  ASSERT_TRUE(open_verify_disc_window({}, [&](uint32_t outcome) { outcomes.push_back(outcome); }));
  state_->total = 1000;
  state_->done = 100;
  frame();
  // Escape only asks the worker to stop. The window stays, with its single button disabled, until
  // the job reports that it has ended.
  key(SDLK_ESCAPE);
  frame();
  EXPECT_TRUE(state_->cancel);
  EXPECT_EQ(labels(), std::vector<std::string>{"Canceling..."});
  EXPECT_TRUE(window()->buttons()[0]->is_disabled());
  EXPECT_EQ(progress(), "Stopping...");
  EXPECT_EQ(eta(), "\u00a0");
  state_->done = 500;  // the texts stay while it stops
  frame();
  EXPECT_EQ(progress(), "Stopping...");
  // Drops the cues of opening and cancelling, so the check below sees the closing cue alone.
  cues_.clear();
  finish(disc::kVerifyCancelled);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(cues_, std::vector<int>{7});
  EXPECT_EQ(outcomes, std::vector<uint32_t>{disc::kVerifyCancelled});
  EXPECT_TRUE(state_->destroyed);
  // A cancelled run leaves the default value, as if the disc had not been checked.
  EXPECT_EQ(qstl::settings().backend.discVerification.get(), DiscVerification{});
  EXPECT_TRUE(open_verify_disc_window({}, {})) << "the flag went with the window";
}

TEST_F(VerifyDisc, EachOutcomeHasItsPageAndOnlyAcceptedOnesAreRemembered) {
  struct Case {
    uint32_t outcome;
    const char* title;
    const char* state;
    int cue;
    std::vector<std::string> buttons;
    DiscVerification remembered;
  };
  // Only a good disc is stored as soon as the page appears. A mismatch stores nothing yet, since
  // that waits for the choice of "Continue anyway", and the two failures store nothing either.
  const std::vector<Case> cases = {
      {disc::kVerifyGood, "Disc verified", "verified", 11, {"Done"}, static_cast<DiscVerification>(1)},
      {disc::kVerifyMismatch, "Disc doesn't match", "mismatch", 13, {"Close", "Continue anyway"}, DiscVerification{}},
      {disc::kVerifyNotSupported, "Couldn't verify disc", "failed", 13, {"OK"}, DiscVerification{}},
      {disc::kVerifyFailed, "Couldn't verify disc", "failed", 13, {"OK"}, DiscVerification{}},
  };
  for (const Case& c : cases) {
    // The good case leaves a stored result behind, which would otherwise still be there in the
    // cases after it.
    disc::clear_verification();
    ASSERT_TRUE(open_verify_disc_window({}, {}));
    frame();
    cues_.clear();
    finish(c.outcome);
    ASSERT_NE(window(), nullptr) << c.title;
    EXPECT_EQ(title(), c.title);
    EXPECT_EQ(drawn_title(), c.title);
    EXPECT_TRUE(window()->icon_element()->IsClassSet(c.state)) << c.title;
    EXPECT_FALSE(window()->icon_element()->IsClassSet("running")) << c.title;
    EXPECT_EQ(text_of(window()->body()->GetChild(0)), disc::verification_message(c.outcome));
    EXPECT_EQ(cues_.at(0), c.cue) << c.title;
    EXPECT_EQ(labels(), c.buttons) << c.title;
    // The focus starts on the first button, which on the mismatch page is "Close", the choice that
    // stores nothing.
    EXPECT_EQ(focused_text(), c.buttons[0]) << c.title;
    EXPECT_EQ(qstl::settings().backend.discVerification.get(), c.remembered) << c.title;
    // "Close", "Done" and "OK" store nothing more.
    window()->buttons()[0]->press();
    frame();
    EXPECT_EQ(window(), nullptr) << c.title;
    EXPECT_EQ(qstl::settings().backend.discVerification.get(), c.remembered) << c.title;
  }
}

TEST_F(VerifyDisc, ContinueAnywayRemembersTheMismatchWithTheFilesFingerprint) {
  ASSERT_TRUE(open_verify_disc_window({}, {}));
  frame();
  finish(disc::kVerifyMismatch);
  // Button 1 is "Continue anyway", after "Close" at 0.
  window()->buttons()[1]->press();
  frame();
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(qstl::settings().backend.discVerification.get(), static_cast<DiscVerification>(2));
  EXPECT_EQ(qstl::settings().backend.discFingerprint.get(), disc::fingerprint(disc_.string()));
  // Without this, the comparison above would also pass if both fingerprints were empty.
  EXPECT_FALSE(qstl::settings().backend.discFingerprint.get().empty());
}

TEST_F(VerifyDisc, LeftAndRightStopAtTheEndsOfTheButtons) {
  ASSERT_TRUE(open_verify_disc_window({}, {}));
  frame();
  finish(disc::kVerifyMismatch);
  cues_.clear();
  key(SDLK_LEFT);
  EXPECT_EQ(focused_text(), "Close");
  key(SDLK_RIGHT);
  EXPECT_EQ(focused_text(), "Continue anyway");
  key(SDLK_RIGHT);
  EXPECT_EQ(focused_text(), "Continue anyway");
  // Three key presses give one cue: only the first Right moves the focus, while Left on "Close"
  // and the second Right stay where they are, silently.
  EXPECT_EQ(cues_, std::vector<int>{9});
}

TEST_F(VerifyDisc, NothingOpensWithoutADisc) {
  qstl::settings().backend.discPath.set("");
  EXPECT_FALSE(open_verify_disc_window({}, {}));
  // The refusal comes before any job is made.
  EXPECT_EQ(started_, 0);
  // The settings action is registered first, so that running its entry takes the same path as the
  // settings row.
  qstl::launcher::integration::register_settings_actions();
  settings_action_entry(SettingsAction::VerifyDisc).run();
  EXPECT_EQ(window(), nullptr);
}

// Whether a descriptor of this process refers to `file`.
bool open_in_this_process(const std::filesystem::path& file) {
  std::error_code error;
  // With an error code passed, a directory that can't be opened gives an empty loop and the answer
  // false.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code link_error;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), link_error);
    // Compares the files themselves, not their names. link_error is tested again at the end
    // because equivalent() writes to it as well.
    if (!link_error && std::filesystem::equivalent(target, file, link_error) && !link_error) return true;
  }
  return false;
}

TEST_F(VerifyDisc, DestroyingARunningWindowJoinsTheRealWorker) {
  test_support::DiscImageBuilder builder;
  // 64 MiB gives the worker enough to read that the loop below can catch it with the image open.
  builder.game_code("ZTKE99").title("Tufflet 2").image_size(64ull << 20);
  const std::vector<uint8_t> image = builder.build();
  const std::filesystem::path path = scratch_ / "big.iso";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                              static_cast<std::streamsize>(image.size()));
  // The window is built directly and not pushed on the document stack, so frames don't reach it
  // and the loop has to call update() itself.
  auto running = std::make_unique<VerifyDiscWindow>(start_verification_job(path.string()), nullptr);
  EXPECT_TRUE(running->running());
  // The worker reads the image through its own descriptor; once the
  // window is gone the worker has ended, and with it the image is closed.
  while (!open_in_this_process(path) && running->running()) {
    running->update();
    std::this_thread::yield();
  }
  // The loop also ends when the worker finishes first; going on then would prove nothing about
  // joining a running one.
  ASSERT_TRUE(running->running()) << "the worker ended before it was seen reading";
  running.reset();
  EXPECT_FALSE(open_in_this_process(path)) << "the worker still reads the image";
  EXPECT_FALSE(verify_disc_window_exists());
}

TEST_F(VerifyDisc, TheRealWorkerEndsOnTheOutcomePage) {
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  const std::vector<uint8_t> image = builder.build();
  std::ofstream(disc_, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                               static_cast<std::streamsize>(image.size()));
  // Removes the fake starter that SetUp installed, so the window opened next gets the real worker.
  verify_testing::set_job_starter({});
  ASSERT_TRUE(open_verify_disc_window({}, {}));
  // The worker's own thread: wait for it without a clock, then one frame.
  for (int i = 0; i < 2000 && window() != nullptr && window()->running(); ++i) {
    std::this_thread::yield();
    frame();
  }
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(title(), "Disc doesn't match");
}

TEST(SizeText, BinaryUnitsWithTheCallersDecimals) {
  struct Case {
    uint64_t bytes;
    int gib, mib;
    const char* text;
  };
  // The two numbers are the decimals for GiB and MiB; bytes and KiB have none, so 41024 is "40
  // KiB" even with 1 and 1. A unit starts at its full size: 1023 stays in bytes and 1024 becomes
  // "1 KiB". 1459978240 is about 1.3597 GiB, giving 1.36 or 1.4.
  const std::vector<Case> cases = {
      {0, 2, 0, "0 B"},         {512, 2, 0, "512 B"},          {1023, 2, 0, "1023 B"},
      {1024, 2, 0, "1 KiB"},    {41024, 1, 1, "40 KiB"},       {5242880, 2, 0, "5 MiB"},
      {5242880, 1, 1, "5.0 MiB"}, {734003200, 2, 0, "700 MiB"}, {1459978240, 2, 0, "1.36 GiB"},
      {1459978240, 1, 1, "1.4 GiB"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_size(c.bytes, c.gib, c.mib), c.text) << c.bytes;
}

}  // namespace
}  // namespace qstl::ui::test
