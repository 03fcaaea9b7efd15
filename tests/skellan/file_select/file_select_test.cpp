// File dialogs: refusals, main-thread delivery and the export's copy.
#include "skellan/file_select/file_select.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "support/scratch_dir.h"

namespace {

namespace fsel = skellan::file_select;
using fsel::Outcome;

// Tests file selection and export against a real scratch folder, with SDL on its dummy video
// driver. Requests hand over a callback that stores its Result in an optional, and wait_for pumps
// SDL events until that slot is filled, because results are delivered later on the main thread.
// The copy functions, copy_file and export_copy, return their Result directly and need no pumping.
// After a refused or failed request the tests also check is_open, since a flag left set would
// still report a dialog.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const std::filesystem::path& path, std::string_view text) {
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before the caller goes on.
  std::ofstream(path, std::ios::binary) << text;
}

class FileSelectTest : public ::testing::Test {
 protected:
  // SDL knows its main thread once video is up; the dummy driver needs no
  // display.
  static void SetUpTestSuite() {
    // SDL picks its video driver during SDL_Init, so the hint has to come first.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) << SDL_GetError();
  }

  // Pumps SDL's main-thread queue until the callback has run.
  static std::optional<fsel::Result> wait_for(std::optional<fsel::Result>& slot) {
    // The count is bounded so that a callback that never comes ends in a failed assertion in the
    // test and not in a hang.
    for (int i = 0; i < 10000 && !slot; ++i) SDL_PumpEvents();
    return slot;
  }

  test_support::ScratchDir dir_{"skellan-file-select"};
};

TEST_F(FileSelectTest, RefusalsArriveThroughTheCallbackNotInsideTheCall) {
  std::optional<fsel::Result> got;
  auto store = [&](fsel::Result r) { got = std::move(r); };

  fsel::ExportOptions unsafe{nullptr, (dir_ / "src").string(), "../x.bin", {}};
  // The source exists by the time of the call, which leaves the suggested name "../x.bin" as the
  // reason for the refusal.
  write_text(dir_ / "src", "data");
  fsel::export_file(unsafe, store);
  ASSERT_TRUE(wait_for(got));
  EXPECT_EQ(got->outcome, Outcome::failed);
  EXPECT_EQ(got->message, "Suggested name must be a safe file name");

  // A result left in the slot would make the next wait_for return at once with the previous
  // answer.
  got.reset();
  fsel::export_file({nullptr, (dir_ / "missing").string(), "x.bin", {}}, store);
  ASSERT_TRUE(wait_for(got));
  EXPECT_EQ(got->message, "Export source is unavailable");

  got.reset();
  // The request is made off the main thread, but its refusal still arrives while the main thread
  // pumps. Joining first makes sure that the request has been made.
  std::thread worker([&] { fsel::open({}, store); });
  worker.join();
  ASSERT_TRUE(wait_for(got));
  EXPECT_EQ(got->outcome, Outcome::failed);
  EXPECT_EQ(got->message, "File selection must be started on SDL's main thread");
  EXPECT_FALSE(fsel::is_open());

  fsel::open({}, {});  // an empty callback does nothing at all
  EXPECT_FALSE(fsel::is_open());
}

TEST_F(FileSelectTest, ADialogThatCannotShowReportsFailureAndFreesTheFlag) {
  // A dialog driver that does not exist stands for a desktop with neither
  // zenity nor a portal: SDL reports at once that it has none.
  SDL_SetHint(SDL_HINT_FILE_DIALOG_DRIVER, "none");
  std::optional<fsel::Result> got;
  fsel::open({nullptr, {{"Disc Images", "iso;gcm"}, {"All Files", "*"}}, "", false},
             [&](fsel::Result r) { got = std::move(r); });
  ASSERT_TRUE(wait_for(got));
  EXPECT_EQ(got->outcome, Outcome::failed);
  EXPECT_FALSE(got->message.empty());
  EXPECT_TRUE(got->paths.empty());
  EXPECT_FALSE(fsel::is_open());
  // Hints hold for the whole process, so this one is put back for whatever runs later in it.
  SDL_ResetHint(SDL_HINT_FILE_DIALOG_DRIVER);
}

TEST_F(FileSelectTest, CopyFileCopiesWholeFilesAndNamesMissingSources) {
  std::string big(200000, 'x');
  // The single odd byte lets the comparison notice data copied to the wrong offset, which a
  // uniform file would hide.
  big[123456] = 'y';
  write_text(dir_ / "src", big);
  const fsel::Result ok = fsel::copy_file((dir_ / "src").string(), (dir_ / "dst").string());
  EXPECT_EQ(ok.outcome, Outcome::ok);
  EXPECT_EQ(ok.paths, std::vector<std::string>{(dir_ / "dst").string()});
  EXPECT_EQ(read_text(dir_ / "dst"), big);
  const fsel::Result missing = fsel::copy_file((dir_ / "nope").string(), (dir_ / "dst").string());
  EXPECT_EQ(missing.outcome, Outcome::failed);
  EXPECT_FALSE(missing.message.empty());
}

TEST_F(FileSelectTest, StagedExportReplacesTheDestinationInOneStep) {
  write_text(dir_ / "save.bin", "new save");
  write_text(dir_ / "out.bin", "old");
  const fsel::Result r =
      fsel::export_copy((dir_ / "save.bin").string(), (dir_ / "out.bin").string(), true);
  EXPECT_EQ(r.outcome, Outcome::ok) << r.message;
  EXPECT_EQ(read_text(dir_ / "out.bin"), "new save");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    (void)entry;
    ++files;
  }
  // The two are save.bin and out.bin; the source is copied, not moved.
  EXPECT_EQ(files, 2u) << "no staging file is left behind";

  // Source and destination are the same file here, which must succeed without emptying it.
  const fsel::Result same =
      fsel::export_copy((dir_ / "save.bin").string(), (dir_ / "save.bin").string(), true);
  EXPECT_EQ(same.outcome, Outcome::ok);
  EXPECT_EQ(read_text(dir_ / "save.bin"), "new save");
}

TEST_F(FileSelectTest, ExportFailsWhenNoStagingNameIsFree) {
  write_text(dir_ / "save.bin", "data");
  write_text(dir_ / "notes.txt", "keep");
  // Every test runs in a process of its own, so the staging counter starts
  // near 0 here; take all the names it could try.
  for (int n = 0; n < 256; ++n) {
    // The pattern is a dot, the destination's file name and a counter. With 0 to 255 taken, no
    // attempt can create its staging file, and the last error is what comes back.
    write_text(dir_ / (".notes.txt.skellan-export-" + std::to_string(n) + ".tmp"), "");
  }
  const fsel::Result r =
      fsel::export_copy((dir_ / "save.bin").string(), (dir_ / "notes.txt").string(), true);
  EXPECT_EQ(r.outcome, Outcome::failed);
  EXPECT_EQ(r.message, "Child already exists");
  EXPECT_EQ(read_text(dir_ / "notes.txt"), "keep");

  // The staging file is placed next to the destination, so a missing folder makes the export fail
  // too.
  const fsel::Result nowhere = fsel::export_copy(
      (dir_ / "save.bin").string(), (dir_ / "no-such-folder" / "x.bin").string(), true);
  EXPECT_EQ(nowhere.outcome, Outcome::failed);
}

}  // namespace
