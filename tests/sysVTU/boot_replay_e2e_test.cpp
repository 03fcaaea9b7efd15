// The boot's tick trace does not depend on how the disc reaches the game:
// the same synthetic disc as a plain image, a CISO and an RVZ file, a disc
// whose every command is slowed down, and a recorded run played back from
// its replay log all print the same per-tick lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/disc_container_writers.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessResult;

constexpr int kTicks = 200;

class BootTrace : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    test_support::add_game_boot_files(builder, {});
    image_ = builder.build();
    iso_ = write("tufflet2.iso", image_);
  }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (scratch_.path() / name).string();
    test_support::write_file(path, bytes);
    return path;
  }
  ProcessResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), QUISTAL_EXE);
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = scratch_.path().string();
    return test_support::run_process(args, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY", "QSTL_DISC_DELAY_US"});
  }
  // The trace lines of a headless run on `disc` with seed 5, of kTicks ticks
  // unless `limited` is false.
  // Its standard error goes to `err` when given.
  std::string trace(const std::string& disc, std::vector<std::string> extra = {},
                    std::map<std::string, std::string> env = {}, bool limited = true, std::string* err = nullptr) {
    std::vector<std::string> args = {disc, "--headless-ticks", "--seed=5", "--tick-trace"};
    if (limited) args.push_back("--exit-after-ticks=" + std::to_string(kTicks));
    args.insert(args.end(), extra.begin(), extra.end());
    const ProcessResult r = run(args, std::move(env));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    if (err != nullptr) *err = r.err;
    std::istringstream in(r.out);
    std::string lines;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("tick ", 0) == 0) lines += line + "\n";
    }
    return lines;
  }
  static std::string last_line(const std::string& lines) {
    const size_t end = lines.find_last_of('\n', lines.size() - 2);
    return end == std::string::npos ? lines : lines.substr(end + 1);
  }

  test_support::ScratchDir scratch_{"boot-trace-e2e"};
  std::vector<uint8_t> image_;
  std::string iso_;
};

TEST_F(BootTrace, EveryContainerOfTheDiscBootsTickForTick) {
  const std::string reference = trace(iso_);
  ASSERT_NE(reference.find("tick " + std::to_string(kTicks) + " flag 22 "), std::string::npos) << reference;
  test_support::WiaOptions rvz;
  rvz.rvz = true;
  rvz.compression = test_support::WiaCompression::zstd;
  rvz.chunk_size = 128 << 10;
  rvz.pack_junk = true;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } containers[] = {
      {"tufflet2.ciso", test_support::write_ciso(image_)},
      {"tufflet2.rvz", test_support::write_wia(image_, rvz)},
  };
  for (const auto& c : containers) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trace(write(c.name, c.bytes)), reference);
  }
}

// With the harness on, the game waits for each disc job, so a disc that
// answers every command 50 ms late still loads at the same ticks.
TEST_F(BootTrace, ASlowDiscChangesNoTick) {
  std::string fast_err;
  const std::string fast = trace(iso_, {}, {}, true, &fast_err);
  std::string slow_err;
  const std::string slow = trace(iso_, {}, {{"QSTL_DISC_DELAY_US", "50000"}}, true, &slow_err);
  EXPECT_EQ(slow, fast);
  // The delay took effect: the run counts the boot's couple of dozen disc
  // commands that waited, and a run without it reports none.
  const std::regex waited(R"(qstl: test aid: ([0-9]+) disc commands waited 50000 us each)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(slow_err, m, waited)) << slow_err;
  EXPECT_GE(std::stoi(m[1].str()), 10) << slow_err;
  EXPECT_EQ(fast_err.find("test aid"), std::string::npos) << fast_err;
}

// A recorded run played back from its log, with no tick limit of its own,
// prints the same trace and ends at the same tick.
TEST_F(BootTrace, AReplayOfARecordedRunPrintsTheSameTrace) {
  const std::string log = (scratch_.path() / "boot.qsnl").string();
  const std::string recorded = trace(iso_, {"--record=" + log});
  const std::string replayed = trace(iso_, {"--replay=" + log}, {}, false);
  EXPECT_EQ(replayed, recorded);
  EXPECT_EQ(last_line(replayed), last_line(recorded));
}

}  // namespace
