// The treasure lights' placement and the picture book's settings: the
// defaults, "setting.ini" with short and long enemy lists, the colour
// blend by period and the position index of a treasure.
#include "Game/IllustratedBookParms.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/TreasureLight.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/SystemFixture.h"

namespace {

using Game::IllustratedBook::Colour;
using Game::IllustratedBook::Parms;

class PictureBook : public system_test::SystemTest {};

TEST_F(PictureBook, TheTreasureLightStandsOnItsSphereAndLooksAtTheCentre) {
  TreasureLight::Mgr lights;
  lights.updateLights();
  // The point lies 3000 from the origin, since 2250² + 1500² + 1299² is about 3000². The direction
  // is the same vector reversed and brought to length 1: -(-2250) / 3000 = 0.75.
  const Vector3f p = lights.mMainLight.mPosition;
  const Vector3f d = lights.mMainLight.mDirection;
  // The table sine and cosine (2048 steps a turn): within 3000 x 2 x the
  // largest step of a table value.
  const float tableError = 3000.0f * 2.0f * 0.00307f;
  EXPECT_NEAR(p.x, -2250.0f, tableError);
  EXPECT_NEAR(p.y, 1500.0f, tableError);
  EXPECT_NEAR(p.z, 1299.0f, tableError);
  EXPECT_NEAR(d.x, 0.75f, 2e-3f);
  EXPECT_NEAR(d.y, -0.5f, 2e-3f);
  EXPECT_NEAR(d.z, -0.433f, 2e-3f);
  EXPECT_FLOAT_EQ(lights.mSpecLight.mPosition.x, p.x);
  EXPECT_FLOAT_EQ(lights.mMainLight.mRefBrightness, 0.85f);
  EXPECT_EQ(lights.mMainLight.mLightId, 2);
  EXPECT_EQ(lights.mSpecLight.mType, 128);
  EXPECT_FLOAT_EQ(lights.mSpecLight.mShininess, 40.0f);
  EXPECT_EQ(lights.mAmbient.mColour, 0xFF323232u);
}

// Handed to Parms as a callback from treasure number to name. It does no range check, so a test
// may ask for at most three treasures.
const char* treasureName(int j) {
  static const char* const names[] = {"bottle_cap", "mirror", "key"};
  return names[j];
}

// Writes 12 colours of four components, each number one above the last, so a component's value
// tells where in the text it stood: base + 4 * colour + component.
std::string colours(int base) {
  std::string out;
  for (int i = 0; i < 12; ++i) {
    for (int c = 0; c < 4; ++c) out += std::to_string(base + 4 * i + c) + " ";
  }
  return out + "\n";
}

// Ten named positions, each closed by its own end mark. Position i carries 10 * i, so position 9
// reads back 90.
std::string positions() {
  std::string out;
  for (int i = 0; i < 10; ++i) out += "place" + std::to_string(i) + "\n{f000} 4 " + std::to_string(10 * i) + "\n{_eof}\n";
  return out;
}

// The position index comes first, then the enemy's own block with its size and a count of 7, then
// its camera's block with a radius of 400. The order matters, as the reader takes them one after
// another.
std::string enemy(float size) {
  return "3\n{f001} 4 " + std::to_string(size) + "\n{i000} 4 7\n{_eof}\n{f000} 4 400\n{_eof}\n";
}

// The stream works on the string's own bytes, so the text has to outlive the read; text mode must
// be set before the parameters are read.
void read(Parms& parms, const std::string& text) {
  RamStream stream(const_cast<char*>(text.data()), static_cast<int>(text.size()));
  stream.setTextMode();
  parms.read(stream);
}

TEST_F(PictureBook, AShortEnemyListKeepsTheRestAtTheirDefaults) {
  Parms parms(3, &treasureName);
  EXPECT_STREQ(parms.mItems->mItems[1].CNode::getName(), "mirror");
  // The list states 2 entries and gives just those, so index 2 is the first enemy the text does
  // not touch.
  std::string text = colours(0) + positions() + "2\n" + enemy(20.0f) + enemy(30.0f);
  // Treasure j gets j as its Y offset and position 4, except the last, whose 12 lies past the ten
  // positions.
  for (int j = 0; j < 3; ++j) text += std::to_string(j == 2 ? 12 : 4) + "\n{f001} 4 " + std::to_string(j) + "\n{_eof}\n{_eof}\n";
  read(parms, text);
  // Colours 0 to 7 are pairs of first and second by period, and the third colours follow. Period
  // 1's pair is colours 2 and 3, so its first red is 4 * 2 = 8 and its second green 4 * 3 + 1 =
  // 13; the last third colour is number 11, whose alpha is 4 * 11 + 3 = 47.
  EXPECT_EQ(parms.mColors.mFirst[1].r, 8) << "pairs in period order";
  EXPECT_EQ(parms.mColors.mSecond[1].g, 13);
  EXPECT_EQ(parms.mColors.mThird[3].a, 47);
  EXPECT_STREQ(parms.mPositions.mPositions[9].mName, "place9");
  EXPECT_FLOAT_EQ(parms.mPositions.mPositions[9].mX(), 90.0f);
  EXPECT_FLOAT_EQ(parms.mEnemies.mEnemies[1].mSize(), 30.0f);
  EXPECT_EQ(parms.mEnemies.mEnemies[1].mPositionIndex, 3);
  EXPECT_EQ(parms.mEnemies.mEnemies[1].mCount(), 7);
  EXPECT_FLOAT_EQ(parms.mEnemies.mEnemies[1].mCamera.mRadius(), 400.0f);
  const auto& rest = parms.mEnemies.mEnemies[2];
  EXPECT_FLOAT_EQ(rest.mSize(), 10.0f);
  EXPECT_FLOAT_EQ(rest.mRange(), 0.0f);
  EXPECT_EQ(rest.mCount(), 1);
  EXPECT_FLOAT_EQ(rest.mCamera.mRadius(), 350.0f);
  EXPECT_FLOAT_EQ(rest.mCamera.mFovMin(), 0.1f);
  EXPECT_FLOAT_EQ(parms.mItems->mItems[1].mOffsetY(), 1.0f);
  EXPECT_EQ(parms.mItems->mItems[1].getPositionIndex(), 4);
  EXPECT_EQ(parms.mItems->mItems[2].getPositionIndex(), 0) << "10 or more is position 0";
}

TEST_F(PictureBook, AnEnemyListLongerThanTheTableIsReadOverAndDropped) {
  Parms parms(1, &treasureName);
  std::string text = colours(0) + positions() + "104\n";
  // Enemy i has size i + 1, so index 101 must hold 102. The entries past the table still have to
  // be consumed: otherwise the treasure would start reading at an enemy's 3 instead of its own 6.
  for (int i = 0; i < 104; ++i) text += enemy(static_cast<float>(i + 1));
  text += "6\n{f002} 4 5\n{_eof}\n{_eof}\n";
  read(parms, text);
  EXPECT_FLOAT_EQ(parms.mEnemies.mEnemies[101].mSize(), 102.0f);
  EXPECT_FLOAT_EQ(parms.mItems->mItems[0].mOffsetZ(), 5.0f) << "the treasures after the extra entries";
  EXPECT_EQ(parms.mItems->mItems[0].mPositionIndex, 6);
}

TEST_F(PictureBook, TheColourSetsBlendByPeriod) {
  Game::IllustratedBook::ColorSetting set;
  // Period 1 runs from night to morning in its first half and on towards day in its second. At t =
  // 0.25 it is halfway through the first: (88 + 166) / 2 = 127, and (91 + 232) / 2 = 161.5 is cut
  // to 161, not rounded up.
  const struct {
    int period;
    float t;
    Colour first;
  } cases[] = {
      {1, 0.0f, {88, 91, 153, 255}},     // night's set
      {1, 0.5f, {166, 232, 253, 255}},   // exactly the morning's
      {1, 0.999f, {166, 232, 253, 255}}, // towards the day's (equal here)
      {1, 0.25f, {127, 161, 203, 255}},  // halfway from night
      {3, 0.75f, {171, 141, 140, 255}},  // evening halfway to night
      {0, 0.7f, {88, 91, 153, 255}},     {2, 0.1f, {166, 232, 253, 255}},
  };
  for (const auto& c : cases) {
    set.blend(c.period, c.t);
    EXPECT_EQ(set.mOutput[0].r, c.first.r) << c.period << " " << c.t;
    EXPECT_EQ(set.mOutput[0].g, c.first.g) << c.period << " " << c.t;
    EXPECT_EQ(set.mOutput[0].b, c.first.b) << c.period << " " << c.t;
  }
  set.blend(1, 0.5f);
  EXPECT_EQ(set.mOutput[2].r, 8) << "the third colour too";
  EXPECT_EQ(set.mOutput[1].b, 255);
  // An unknown period is reported and then blended all the same, giving night's red of 88.
  set.blend(7, 0.3f);
  EXPECT_EQ(panics_.only(), "Illegal slot.\n");
  EXPECT_EQ(set.mOutput[0].r, 88) << "taken as period 0";
}

}  // namespace
