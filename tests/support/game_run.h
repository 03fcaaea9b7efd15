// Runs of the real program on a synthetic disc, for the end-to-end tests of
// the game: headless, with no display and no audio device, the data folder
// in the test's own scratch folder, and the per-tick world digests read back
// from what the program prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"
#include "support/scratch_dir.h"

namespace test_support {

// The digest lines ("world tick N ...") of a run's standard output.
std::vector<std::string> world_lines(const std::string& out);

// The last 3,000 characters of a text, for failure messages.
std::string text_tail(const std::string& text);

// The lines of a run's standard error that tell of a fault: the log's
// "[warning]" and "[error]" lines and panics. A normal run has none.
std::vector<std::string> problem_lines(const std::string& err);

// Runs `exe disc args...` the way the game's end-to-end tests do.
ProcessResult run_game(const std::string& exe, const std::string& disc, std::vector<std::string> args,
                       const std::filesystem::path& data_home);

// A fixture holding the disc a test writes into disc_ and running the
// program on it (QUISTAL_EXE is the program the e2e suite is built with).
class GameRunTest : public testing::Test {
 protected:
  explicit GameRunTest(std::string_view scratch_name) : scratch_(scratch_name) {}

#ifdef QUISTAL_EXE
  ProcessResult run(std::vector<std::string> args) {
    return run_game(QUISTAL_EXE, disc_, std::move(args), scratch_.path());
  }
#endif
  static std::vector<std::string> worldLines(const std::string& out) { return world_lines(out); }
  static std::string tail(const std::string& text) { return text_tail(text); }

  ScratchDir scratch_;
  std::string disc_;
};

}  // namespace test_support
