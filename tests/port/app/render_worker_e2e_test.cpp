// The program on the test display with the real renderer: it boots a
// synthetic disc, exits 0, reports no mapping failure, and while it runs
// its render worker thread is listed as "Vesper render w" (Linux keeps 15
// bytes of a thread name).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

TEST(RenderWorkerProgram, BootsASyntheticDiscWithTheRealRendererAndNamesItsWorker) {
  test_support::ScratchDir scratch{"quistal-render-e2e"};
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  test_support::add_game_boot_files(builder);
  builder.add_file("/user/Kando/title.szs", std::vector<uint8_t>(1000, 0x22));
  const std::string image = (scratch.path() / "tufflet2.iso").string();
  test_support::write_file(image, builder.build());

  test_support::ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"}, {"XDG_DATA_HOME", scratch.path().string()}};
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER"};
  std::set<std::string> names;
  const test_support::ProcessResult r =
      test_support::run_process_listing_threads({QUISTAL_EXE, image, "--exit-after-ticks=30"}, options,
                                                 names);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.err.find("Buffer mapping failed"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
  EXPECT_EQ(names.count("Vesper render w"), 1u) << [&] {
    std::ostringstream all;
    for (const auto& n : names) all << n << "|";
    return all.str();
  }();
}

}  // namespace
