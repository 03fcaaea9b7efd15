// Screen, picture, message and choice widgets: message panes in hidden
// trees and changed ids, half-range plays of the treasure pictures, the
// choice cursor's glide, and the balloon's colour types.
#include <gtest/gtest.h>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "cw/ScreenWidgets.h"
#include "plugProjectCorwentU/HudFixture.h"
#include "sysVTU/Graphics.h"

namespace {

using namespace cw::Screen;
using test_support::HudNode;

// Tests build pane trees from HudNode lists, set a widget up on panes found by tag, drive it with
// direct calls and read its fields. A test that loads a screen deletes it at the end of its body.
class Widgets : public hud_test::HudTest {
 protected:
  void drawOnce(T2DScreen::Mgr* screen) {
    Q2DOrthoGraph ortho(0, 0, 640, 480, -1, 1);
    screen->Q2DScreen::draw(0.0f, 0.0f, &ortho);
  }
};

TEST_F(Widgets, MessagePanesDrawOnlyInVisibleTreesAndFollowTheirIds) {
  T2DScreen::Mgr* screen = loadNodes({{"Nwin", 0, 0, 200, 100}, {"Tmsg", 10, 10, 100, 20, -1, 1}});
  Q2DPane* parent = screen->findByTag(Q2DTag("Nwin"));
  Q2DPane* text = screen->findByTag(Q2DTag("Tmsg"));
  text->setUserInfo(Q2DTag("8390_01"));
  auto* message = new CallBack_Message();
  screen->addCallBack(Q2DTag("Tmsg"), message);
  Graphics graphics;
  Q2DOrthoGraph ortho(0, 0, 640, 480, -1, 1);
  parent->hide();
  // Called straight on the widget, not through the screen. The text pane is itself visible, so the
  // hidden parent has to be found by going up the tree.
  message->draw(graphics, ortho);
  EXPECT_EQ(message->mDraws, 0) << "a visible pane under a hidden parent";
  EXPECT_EQ(message->mGroup, 0u) << "nothing computed either";
  parent->show();
  message->draw(graphics, ortho);
  EXPECT_EQ(message->mDraws, 1);
  EXPECT_EQ(message->mGroup, 8390u);
  EXPECT_EQ(message->mIndex, 1u);
  // Leading zeros are decimal padding: 0120 must give 120, where an octal reading would give 80.
  text->setUserInfo(Q2DTag("0120_07"));
  EXPECT_EQ(message->mGroup, 8390u) << "until the next draw";
  message->draw(graphics, ortho);
  EXPECT_EQ(message->mGroup, 120u);
  EXPECT_EQ(message->mIndex, 7u);
  EXPECT_TRUE(isVisibleInTree(text));
  text->hide();
  EXPECT_FALSE(isVisibleInTree(text));
  QKRDelete(screen);
}

TEST_F(Widgets, TreasureHalvesSwitchExactlyAtTheirEnds) {
  CallBack_Picture picture(nullptr, 0);
  picture.mAnim = new AnimGroup(1);
  auto* player = new AnimScreen();
  // Forty frames split into 0 to 20 and 21 to 40: the second half starts one frame after 40 / 2,
  // so the halves share no frame.
  player->mLastFrame = 40.0f;
  picture.mAnim->add(player);
  TreasurePicture treasure;
  treasure.init(&picture);
  treasure.playFirstHalf();
  EXPECT_EQ(player->mRangeStart, 0.0f);
  EXPECT_EQ(player->mRangeEnd, 20.0f);
  while (picture.mAnim->getFrame() < 10) picture.mAnim->update();
  // Asked for at frame 10, the second half waits for the running one to end. The state already
  // names the new half while the player still has the old range.
  treasure.playSecondHalf();
  EXPECT_EQ(treasure.mRangeState, TreasurePicture::kSecondHalf);
  int frames = 0;
  // A range start other than 0 marks the switch. One frame per update from 10 to 20 makes 10
  // updates; the limit of 40 ends the loop if no switch comes.
  while (player->mRangeStart == 0.0f && frames < 40) {
    EXPECT_LE(player->mFrame, 20.0f) << "still the first half";
    picture.mAnim->update();
    ++frames;
  }
  EXPECT_EQ(frames, 10) << "on the update that reached frame 20";
  EXPECT_EQ(player->mRangeStart, 21.0f);
  EXPECT_EQ(player->mRangeEnd, 40.0f);
  treasure.playSecondHalf();
  EXPECT_FALSE(picture.mAnim->mSwitchPending) << "the same half again does nothing";
  // This switch also waits for the end of the half being played, now frame 40 and not 20. The new
  // range ends on the last frame too, so both fields read 40.
  treasure.playWhole();
  EXPECT_EQ(picture.mAnim->mSwitchFrame, 40.0f) << "from the second half at its end";
  EXPECT_EQ(picture.mAnim->mSwitchEnd, 40.0f);
  QKRDelete(picture.mAnim);
}

TEST_F(Widgets, ChoiceCursorGlidesToTheSelectedAnchors) {
  std::vector<HudNode> nodes = {{"Nmenu", 0, 0, 640, 480}};
  for (int i = 0; i < 3; ++i) {
    const float y = 100.0f + 60.0f * static_cast<float>(i);
    const std::string n = "0" + std::to_string(i);
    nodes.push_back({"Pch" + n, 200, y, 200, 40, test_support::kWhite, 1});
    nodes.push_back({"Pl" + n, 180, y + 10, 20, 20, test_support::kRed, 1});
    // The cursor goes to anchor centres. Left ones lie at y + 20, so 120, 180 and 240 for choices
    // 0 to 2; right ones also step 10 in x, so choice 2's is at 420 + 10 = 430.
    nodes.push_back({"Pr" + n, 400 + 10.0f * i, y + 10, 20, 20, test_support::kRed, 1});
  }
  T2DScreen::Mgr* screen = loadNodes(nodes);
  drawOnce(screen);
  ChoiceCursor cursor;
  cursor.init();
  cursor.setupNumberedWithAnchors(screen, 3, Q2DTag("Pch00"), 0, 0, Q2DTag("Pl00"), Q2DTag("Pr00"));
  EXPECT_FALSE(screen->findByTag(Q2DTag("Pl01"))->isVisible()) << "anchors are hidden";
  cursor.show(0.0f);
  cursor.updateCursor();
  EXPECT_FLOAT_EQ(cursor.mPos[0][1], 120.0f) << "choice 0's left anchor";
  cursor.select(2);
  // A glide takes 0.2 s, which is 12 updates at 60 a second: 120 units in steps of 10, so y is 180
  // at frame 6.
  for (int frame = 1; frame <= 12; ++frame) {
    cursor.updateCursor();
    if (frame == 6) {
      EXPECT_NEAR(cursor.mPos[0][1], 120.0f + 120.0f * 0.5f, 0.01f) << "halfway after 0.1 s";
      EXPECT_TRUE(cursor.mMoving);
    }
  }
  EXPECT_FLOAT_EQ(cursor.mPos[0][1], 240.0f) << "choice 2's left anchor after 0.2 s";
  EXPECT_FLOAT_EQ(cursor.mPos[1][0], 430.0f) << "and its right anchor";
  EXPECT_FALSE(cursor.mMoving);
  // A re-select mid-move glides from the previous choice's anchors.
  cursor.select(1);
  for (int frame = 0; frame < 3; ++frame) cursor.updateCursor();
  // Three updates towards choice 1 have brought y to 240 - 3 * 5 = 225. The new glide still starts
  // at choice 1's 180, so its first step gives 175; from 225 it would give 216.25.
  cursor.select(0);
  cursor.updateCursor();
  EXPECT_NEAR(cursor.mPos[0][1], 180.0f - 60.0f / 12.0f, 0.01f) << "from choice 1, not from where it was";
  EXPECT_EQ(cursor.mPrevious, 1);
  // The count itself is no choice.
  cursor.select(3);
  EXPECT_EQ(cursor.mSelected, 0);
  EXPECT_EQ(cursor.mPrevious, 1);
  EXPECT_EQ(cursor.mScales[0].mState, ScaleMgr::kGrow) << "a selected choice pops";
  cursor.hide();
  EXPECT_EQ(cursor.mCursors[0].mEmitter, nullptr);
  QKRDelete(screen);
}

TEST_F(Widgets, BalloonColourTypesOutsideTheTableStop) {
  T2DScreen::Mgr* sub = loadNodes({{"joint", 0, 0, 100, 40},
                                   {"msg_body", 0, 0, 100, 20, -1, 1},
                                   {"msg_back", 0, 20, 100, 20, -1, 1}});
  const struct {
    int type;
    const char* panic;
  } cases[] = {{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, "ColorType ERR!!\n"}, {-1, "ColorType ERR!!\n"}};
  for (const auto& c : cases) {
    AnimText_Screen balloon(sub, c.type);
    balloon.mAnim = new AnimScreen();
    balloon.update();
    EXPECT_EQ(panics_.only(), c.panic) << c.type;
    // Types 4 and -1 both panic, so without this the last case would find two messages.
    panics_.messages().clear();
    QKRDelete(balloon.mAnim);
  }
  QKRDelete(sub);
}

TEST_F(Widgets, BalloonTypesTakeThePauseMenuPalette) {
  auto text = [](const char* tag, float y) {
    HudNode node{tag, 0, y, 100, 20};
    // The text makes the loaded pane a text box, which the casts below rely on.
    node.text = "x";
    return node;
  };
  T2DScreen::Mgr* sub = loadNodes({{"joint", 0, 0, 100, 40}, text("msg_body", 0), text("msg_back", 20)});
  auto* body = static_cast<Q2DTextBox*>(sub->findByTag(Q2DTag("msg_body")));
  auto* back = static_cast<Q2DTextBox*>(sub->findByTag(Q2DTag("msg_back")));
  ASSERT_EQ(body->getTypeId(), Q2DTextBox::kTypeId);
  // Text colours, back colours (0xRRGGBBAA) and the alpha both panes get.
  const struct {
    int type;
    std::uint32_t text0, text1, back0, back1;
    // Pane alpha is separate from a colour's alpha byte: type 1's first text colour ends in 0x31,
    // which is 49, yet its panes get 255.
    int alpha;
  } cases[] = {{1, 0xFFFFFF31, 0xFDFFFF00, 0x004980C8, 0xAFAFFF00, 255},
               {2, 0x0000FF40, 0xFFFFBB00, 0x4C4A00FF, 0xFFFFFF00, 64},
               {3, 0x0000FFFF, 0xFFFFFF00, 0xFFFFFFFF, 0x00FFFF00, 255}};
  for (const auto& c : cases) {
    AnimText_Screen balloon(sub, c.type);
    balloon.mAnim = new AnimScreen();
    balloon.update();
    EXPECT_EQ(body->getCharColor(), c.text0) << c.type;
    EXPECT_EQ(body->getGradColor(), c.text1) << c.type;
    EXPECT_EQ(back->getCharColor(), c.back0) << c.type;
    EXPECT_EQ(back->getGradColor(), c.back1) << c.type;
    EXPECT_EQ(body->getAlpha(), c.alpha) << c.type;
    EXPECT_EQ(back->getAlpha(), c.alpha) << c.type;
    QKRDelete(balloon.mAnim);
  }
  // A blink settles on its two colours once the base colour has faded out:
  // phase a quarter period in holds colour B, three quarters colour A.
  auto near = [](std::uint32_t got, std::uint32_t want) {
    for (int shift = 0; shift < 32; shift += 8) {
      // The shift binds tighter than the mask, so one 8-bit channel is taken per pass. The ints
      // matter: for a wanted 0, w - 3 must be -3 and not wrap to a huge unsigned value.
      const int g = static_cast<int>(got >> shift & 0xFF), w = static_cast<int>(want >> shift & 0xFF);
      if (g < w - 3 || g > w + 3) return false;
    }
    return true;
  };
  const struct {
    float phase;
    std::uint32_t colour;
  } blinks[] = {{250.0f, 0xFF6B00FF}, {750.0f, 0xFD911527}};
  for (const auto& b : blinks) {
    AnimText_Screen balloon(sub, 1);
    balloon.mAnim = new AnimScreen();
    balloon.setBlink(1000.0f, b.phase);
    for (int frame = 0; frame < 12; ++frame) balloon.update();
    EXPECT_TRUE(near(body->getCharColor(), b.colour)) << std::hex << body->getCharColor() << " for " << b.colour;
    // A stopped blink fades back to type 1's first text colour.
    balloon.setBlink(0.0f, 0.0f);
    for (int frame = 0; frame < 25; ++frame) balloon.update();
    // Compared exactly, unlike the blink: 25 updates must end the fade on the base colour, not
    // just near it.
    EXPECT_EQ(body->getCharColor(), 0xFFFFFF31u);
    QKRDelete(balloon.mAnim);
  }
  QKRDelete(sub);
}

}  // namespace
