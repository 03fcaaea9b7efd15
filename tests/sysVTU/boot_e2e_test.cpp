// The game's own main inside the real program: on a synthetic disc a
// headless harness run boots, runs the boot section and the title, and
// ends by itself at its tick limit.
#include <gtest/gtest.h>

#include <string>

#include "support/disc_image_builder.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessResult;

class GameBoot : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    disc_ = (scratch_ / "tufflet2.iso").string();
    test_support::write_file(disc_, builder.build());
  }
  ProcessResult run(std::vector<std::string> args) {
    args.insert(args.begin(), QUISTAL_EXE);
    std::map<std::string, std::string> env;
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = scratch_.path().string();
    return test_support::run_process(args, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"});
  }
  test_support::ScratchDir scratch_{"game-boot-e2e"};
  std::string disc_;
};

TEST_F(GameBoot, HeadlessRunBootsAndEndsAtItsTickLimit) {
  const ProcessResult r = run({disc_, "--headless-ticks", "--exit-after-ticks=300"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.out.rfind("bootup -----------------------\n", 0), 0u) << r.out;
  std::printf("OUT:\n%s\nERR:\n%s\n", r.out.c_str(), r.err.c_str());
}

}  // namespace
