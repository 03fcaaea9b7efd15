// The icon archive's loader and the numbered icon textures: the count's
// bounds on both sides.
#include "Game/IconTextureMgr.h"

#include <gtest/gtest.h>

#include "Quarto/QKernel/QKRArchive.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/rarc_writer.h"
#include "sysVTU/LoadResource.h"

namespace {

class IconTextureMgrTest : public world_test::WorldTest {};

TEST_F(IconTextureMgrTest, IndicesOutsideTheCountAreRefused) {
  Game::IconTexture::Mgr icons;
  icons.create(3);
  ASSERT_EQ(icons.getCount(), 3);
  EXPECT_NE(icons.getTexture(0), nullptr);
  EXPECT_NE(icons.getTexture(2), nullptr);
  EXPECT_EQ(icons.getTexture(3), nullptr);
  EXPECT_EQ(icons.getTexture(-1), nullptr);
  EXPECT_EQ(panics_.only(), "");
  // The lookups of 3 and -1 above gave null without a report, while a write to the same index
  // reports the index and the half-open range.
  icons.setImage(3, nullptr);
  EXPECT_EQ(panics_.only(), "illegal index [3] [0..3)\n");
  // The report is taken off first, or the next comparison would still find the index message.
  panics_.messages().clear();
  Game::IconTexture::Mgr none;
  // An empty table is refused with an assertion, but the run goes on under the test's panic
  // record, and index 0 is then outside a count of 0.
  none.create(0);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(none.getTexture(0), nullptr);
}

// The loader mounts the archive and answers its resources by name; a
// missing archive stops the game with its path.
TEST_F(IconTextureMgrTest, TheLoaderMountsItsArchiveOrStopsWithThePath) {
  // Two files of different length and fill byte: offset 95 exists only in the 96-byte one, so a
  // mix-up of the two would show.
  test_support::RarcWriter writer("icons");
  writer.add("timg/icon_03.bti", std::vector<uint8_t>(64, 0x33));
  writer.add("timg/icon_07.bti", std::vector<uint8_t>(96, 0x77));
  kit().insertDisc({{"/user/Arvell/icons.szs", writer.build()}});
  {
    Game::IconTexture::Loader loader;
    loader.load("/user/Arvell/icons.szs");
    ASSERT_NE(loader.mResource, nullptr);
    ASSERT_NE(loader.mArchive, nullptr);
    EXPECT_EQ(loader.mArchive, loader.mResource->mArchive);
    const auto* seven = static_cast<const std::uint8_t*>(loader.getResource("timg/icon_07.bti"));
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven[95], 0x77);
    EXPECT_EQ(static_cast<const std::uint8_t*>(loader.getResource("timg/icon_03.bti"))[0], 0x33);
    // A name the archive does not hold gives null and no report, as the check after the block
    // confirms.
    EXPECT_EQ(loader.getResource("timg/icon_05.bti"), nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
  Game::IconTexture::Loader missing;
  missing.load("/user/Arvell/none.szs");
  EXPECT_EQ(panics_.only(), "failed to open [/user/Arvell/none.szs]\n");
  panics_.messages().clear();
  EXPECT_EQ(missing.mArchive, nullptr);
  EXPECT_EQ(missing.getResource("timg/icon_03.bti"), nullptr);
}

}  // namespace
