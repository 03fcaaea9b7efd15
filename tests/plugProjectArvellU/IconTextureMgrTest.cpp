// The numbered icon textures: the count's bounds on both sides.
#include "Game/IconTextureMgr.h"

#include <gtest/gtest.h>

#include "plugProjectArvellU/WorldFixture.h"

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
  icons.setImage(3, nullptr);
  EXPECT_EQ(panics_.only(), "illegal index [3] [0..3)\n");
  panics_.messages().clear();
  Game::IconTexture::Mgr none;
  none.create(0);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(none.getTexture(0), nullptr);
}

}  // namespace
