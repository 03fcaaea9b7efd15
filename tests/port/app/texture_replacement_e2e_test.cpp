// A normal program run leaves texture replacement idle: it boots a
// synthetic disc and exits 0, no "Vesper texture worker" thread is ever
// listed (Linux shows the name cut to "Vesper texture "), and no
// "texture_dumps" folder appears in its data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

TEST(TextureReplacementProgram, NormalRunStartsNoTextureWorkerAndWritesNoDumps) {
  test_support::ScratchDir scratch{"quistal-texture-replacement-e2e"};
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  test_support::add_game_boot_files(builder);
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
  EXPECT_FALSE(names.empty());
  EXPECT_EQ(names.count("Vesper texture "), 0u);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
    EXPECT_NE(entry.path().filename(), "texture_dumps") << entry.path();
  }
}

}  // namespace
