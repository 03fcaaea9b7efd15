// Petrification: an object's flags through growth, fit and crumble, the
// pool of 256 pieces, the staggered growth and its effects, the cut-scene
// of the first petrification, and the layout reader.
#include <gtest/gtest.h>

#include <string>

#include "Game/EnemyStone.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "TSM/EnemyBase.h"
#include "plugProjectGorvathU/EnemyServiceFixture.h"
#include "sysCommonU/StreamFixtures.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::EnemyServiceTest;
using Game::EnemyStone::Obj;
using Game::EnemyStone::StoneInfo;
namespace Piece = Game::EnemyStone::State;

// Drives petrification objects by calling update frame by frame and checks their flags, pieces,
// effects and sounds. A layout text is read into a StoneInfo, an object is made from an enemy and
// that layout, and start borrows one piece per entry from the shared pool. Updates then lead from
// growth to fit, where the object waits until startShake lets it crumble. Release, or reaching the
// end, gives the pieces back, which the tests follow through the pool's free count.
constexpr float kFrame = 1.0f / 60.0f;

// A layout of n pieces, kinds as given, on joints "j0", "j1", ...
std::string layout(const std::vector<int>& kinds) {
  // The text is a count, then one line per piece: joint name, kind, position 1 2 3, rotation 90 0
  // 180 in degrees, and scale 2 2 2.
  std::string text = std::to_string(kinds.size()) + "\n";
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    text += "j" + std::to_string(i) + " " + std::to_string(kinds[i]) + " 1 2 3 90 0 180 2 2 2\n";
  }
  return text;
}

class EnemyStoneTest : public EnemyServiceTest {
 protected:
  void SetUp() override {
    EnemyServiceTest::SetUp();
    // The stone's update takes no time argument; its timers advance by this value, so frame counts
    // below can be turned into seconds.
    sys->mDeltaTime = kFrame;
    makeProbes(4);
  }
  void read(StoneInfo& info, const std::string& text) {
    common_test::TextReader reader(text);
    // A failed assertion here returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(info.read(reader.stream(), "enemyStoneInfo.txt")) << text;
  }
  Game::EnemyStone::Mgr& pool() { return *Game::EnemyStone::stoneMgr; }
};

TEST_F(EnemyStoneTest, WithoutPiecesAStoneGrowsFitsAndCrumblesOneUpdateEach) {
  Game::EnemyBase* enemy = bear();
  Obj& stone = *enemy->mStoneObj;
  ASSERT_TRUE(stone.start());
  EXPECT_EQ(stone.mFlags, Obj::kRegistered | Obj::kStarted);
  // With no pieces, the test that all pieces have reached a state holds at once, so each update
  // completes one stage.
  stone.update();
  EXPECT_TRUE(stone.isFlag(Obj::kExpanded));
  EXPECT_FALSE(stone.isFlag(Obj::kFitted));
  stone.update();
  EXPECT_TRUE(stone.isFlag(Obj::kFitted));
  stone.update();
  EXPECT_FALSE(stone.isFlag(Obj::kFinished)) << "fitted until told to shake";
  stone.startShake();
  // Asking twice must change nothing: the sound is still missing right after the calls, and the
  // next update plays it once.
  stone.startShake();
  EXPECT_EQ(enemy->mSoundObj->countOf(22707), 0);
  stone.update();
  EXPECT_TRUE(stone.isFlag(Obj::kFinished));
  EXPECT_FALSE(stone.isFlag(Obj::kRegistered));
  EXPECT_EQ(enemy->mSoundObj->countOf(22707), 1);
  EXPECT_EQ(enemy->mSoundObj->countOf(20656), 1) << "the growing sound, while not expanded";
  // The next start clears every flag.
  ASSERT_TRUE(stone.start());
  EXPECT_EQ(stone.mFlags, Obj::kRegistered | Obj::kStarted);
  pool().release(&stone);
  // A second release of the same object has to do nothing, which the panic check below confirms.
  pool().release(&stone);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyStoneTest, ThePoolLendsAtMost256PiecesAndAnExactFitEmptiesIt) {
  StoneInfo big;
  StoneInfo one;
  // 255 pieces of kind 1 leave exactly one free in the pool of 256, which is what the one-piece
  // layout needs.
  read(big, layout(std::vector<int>(255, 1)));
  read(one, layout({0}));
  Game::EnemyBase* a = bear();
  Game::EnemyBase* b = bear();
  Game::EnemyBase* c = bear();
  Obj first(a, &big);
  Obj second(b, &one);
  Obj third(c, &one);
  EXPECT_EQ(pool().freeCount(), 256);
  ASSERT_TRUE(first.start());
  EXPECT_EQ(pool().freeCount(), 1);
  ASSERT_TRUE(second.start()) << "exactly as many free as needed";
  EXPECT_EQ(pool().freeCount(), 0);
  EXPECT_FALSE(third.start());
  EXPECT_EQ(third.mFlags, 0) << "a failed start holds nothing";
  EXPECT_EQ(first.mSmallPieces.getChildCount(), 255);
  EXPECT_EQ(second.mLargePieces.getChildCount(), 1);
  // This gives back the single piece of the second object, and the third, refused above, can now
  // start with it.
  pool().release(&second);
  EXPECT_EQ(pool().freeCount(), 1);
  EXPECT_TRUE(third.start());
  pool().release(&first);
  pool().release(&third);
  EXPECT_EQ(pool().freeCount(), 256);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyStoneTest, PiecesGrowOneAfterAnotherWithTheirEffectAndAMissingJointStillCounts) {
  startEffects({427, 428, 429, 430});
  // Each matrix is a pure translation, so a piece placed at x 1 on j0, which stands at x 5, is
  // expected at 6.
  Probe::config().mJoints["j0"] = Matrix34{{{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}}};
  Probe::config().mJoints["j1"] = Matrix34{{{1, 0, 0, 8}, {0, 1, 0, 9}, {0, 0, 1, 10}}};
  StoneInfo info;
  read(info, layout({0, 1, 0}));  // "j2" is no joint of the model
  Game::EnemyBase* enemy = bear();
  Obj stone(enemy, &info);
  ASSERT_TRUE(stone.start());
  std::vector<Game::EnemyStone::DrawInfo*> pieces;
  // The two lists are walked in this order to match the stagger, which runs through the large
  // pieces before the small ones.
  for (CNode* list : {&stone.mLargePieces, &stone.mSmallPieces}) {
    for (CNode* n = list->getChild(); n != nullptr; n = n->getNext()) {
      pieces.push_back(static_cast<Game::EnemyStone::DrawInfo*>(n));
    }
  }
  ASSERT_EQ(pieces.size(), 3u);
  // Large pieces first (j0, j2), then the small one (j1).
  EXPECT_FLOAT_EQ(pieces[0]->mTimer, 0.0f);
  // A piece starts behind by its place divided by the piece count: with three pieces the timers
  // are 0, -1/3 and -2/3, so the starts are spread within one second.
  EXPECT_FLOAT_EQ(pieces[1]->mTimer, -1.0f / 3.0f);
  EXPECT_FLOAT_EQ(pieces[2]->mTimer, -2.0f / 3.0f);
  EXPECT_EQ(pieces[1]->mJointMatrix, nullptr);
  Vector3f at;
  float scale = 0.0f;
  ASSERT_TRUE(pieces[0]->getPositionAndScale(at, scale));
  EXPECT_NEAR(at.x, 6.0f, 1e-4f) << "joint x placement";
  EXPECT_NEAR(scale, 2.0f, 1e-4f);

  // Frame by frame: each piece's effect comes the first frame its timer
  // is above 0; the piece without a joint makes none.
  int largeAt = -1, smallAt = -1;
  // The loop ends when the stone is fully grown. The cap of 60 frames only keeps a stone that
  // never gets there from hanging the test.
  for (int f = 1; f <= 60 && !stone.isFlag(Obj::kExpanded); ++f) {
    stone.update();
    if (largeAt < 0 && emitters(428) > 0) largeAt = f;
    if (smallAt < 0 && emitters(430) > 0) smallAt = f;
  }
  // The frame in which a timer started at -2/3 first passes 0.
  int expectedSmall = 0;
  // Repeats the additions the timer goes through instead of dividing. Exact arithmetic would reach
  // 0 at frame 40, so float rounding decides whether 40 or 41 is the first frame above it.
  for (float t = -2.0f / 3.0f; !(t > 0.0f); t += kFrame) ++expectedSmall;
  EXPECT_EQ(largeAt, 1);
  EXPECT_EQ(smallAt, expectedSmall);
  // One and a half frames of tolerance admit either result of that rounding.
  EXPECT_NEAR(smallAt * kFrame, 2.0f / 3.0f, 1.5f * kFrame);
  EXPECT_EQ(emitters(428), 1) << "once a piece; none for the missing joint";
  EXPECT_TRUE(stone.isFlag(Obj::kExpanded)) << "the jointless piece counts in the state test";
  EXPECT_TRUE(stone.isAllState(Piece::kFit));
  // Ends the stone at once without a shake. The last effects still come, one for each piece that
  // has a joint, and all the pieces return to the pool.
  stone.forceDead();
  EXPECT_TRUE(stone.isFlag(Obj::kFinished));
  EXPECT_EQ(emitters(427), 1);
  EXPECT_EQ(emitters(429), 1);
  EXPECT_EQ(pool().freeCount(), 256);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyStoneTest, AFullCrumbleShakesSevenSecondsAfterItsStagger) {
  StoneInfo info;
  read(info, layout({0, 1}));
  Game::EnemyBase* enemy = bear();
  Obj stone(enemy, &info);
  ASSERT_TRUE(stone.start());
  while (!stone.isFlag(Obj::kFitted)) stone.update();
  stone.startShake();
  int frames = 0;
  // The 2000 frames, about 33 seconds, are only a guard against a stone that never finishes.
  while (!stone.isFlag(Obj::kFinished) && frames < 2000) {
    stone.update();
    ++frames;
  }
  // Seven seconds of phases, the last piece half a second late, and at
  // most a frame lost at each of the five phase ends.
  EXPECT_GE(frames * kFrame, 7.5f) << "the last piece starts half a second late";
  // In frames the two bounds are 450 and 456: seven seconds plus the half-second stagger of the
  // second of two pieces, with six frames to spare.
  EXPECT_LE(frames * kFrame, 7.5f + 6 * kFrame);
  EXPECT_GT(enemy->mSoundObj->countOf(22705), 0);
  EXPECT_GT(enemy->mSoundObj->countOf(22706), 0);
  EXPECT_EQ(enemy->mSoundObj->lastSound(), 22707u);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyStoneTest, TheFirstPetrificationCutSceneIsOncePerSaveInTheStoryDayOnly) {
  Game::MoviePlayer movie;
  // The global points at a local object, so it is set back to null at the end of the test.
  Game::moviePlayer = &movie;
  Game::GameSystem* game = makeGameSystem();
  const struct {
    const char* what;
    Game::GameMode mode;
    bool day;
    bool flagAfter;
  } cases[] = {
      {"versus", Game::kModeVersus, true, false},
      {"story, day not running", Game::kModeStory, false, false},
      {"challenge", Game::kModeChallenge1P, true, false},
      {"two-player challenge", Game::kModeChallenge2P, true, false},
      {"picture book", Game::kModePictureBook, true, false},
      {"story day", Game::kModeStory, true, true},
  };
  // The play data is kept across the cases and the demo flag stays set once it is, so the one case
  // that sets it has to come last.
  for (const auto& c : cases) {
    game->mMode = c.mode;
    if (c.day) {
      game->setFlag(Game::GameSystem::kPlayActive);
    } else {
      game->resetFlag(Game::GameSystem::kPlayActive);
    }
    Game::EnemyBase* enemy = bear();
    Obj& stone = *enemy->mStoneObj;
    ASSERT_TRUE(stone.start());
    stone.update();
    // The second update is the one that reaches the fit, so the flag is read only after it.
    stone.update();
    ASSERT_TRUE(stone.isFlag(Obj::kFitted));
    EXPECT_EQ(Game::playData->isDemoFlag(11), c.flagAfter) << c.what;
    pool().release(&stone);
    // Four probes were made for six cases, so each enemy is killed to free its place for a later
    // one.
    general()->getEnemyMgr(1)->kill(enemy);
  }
  Game::moviePlayer = nullptr;
}

TEST_F(EnemyStoneTest, TheLayoutReaderTurnsDegreesIntoRadiansAndRefusesAnUnknownKind) {
  StoneInfo info;
  read(info, layout({1}));
  ASSERT_EQ(info.mCount, 1);
  EXPECT_STREQ(info.mPieces[0].mJointName, "j0");
  Matrix34 expected;
  // The same placement built by hand, with 90 and 180 degrees given as half of pi and pi, so a
  // reader that kept degrees would fail here.
  expected.makeSRT(Vector3f(2, 2, 2), Vector3f(90.0f / 180.0f * 3.1415927f, 0.0f, 3.1415927f), Vector3f(1, 2, 3));
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 4; ++col) {
      EXPECT_FLOAT_EQ(info.mPieces[0].mLocalMatrix.mMatrix[r][col], expected.mMatrix[r][col]) << r << col;
    }
  }
  common_test::TextReader bad(layout({0, 2}));
  EXPECT_FALSE(info.read(bad.stream(), "Probe/enemyStoneInfo.txt"));
  EXPECT_EQ(panics_.only(), "Probe/enemyStoneInfo.txt: piece 1 has kind 2 (0 or 1 expected)\n");
  // The earlier good read left one piece in this object, so 0 shows that a refused layout also
  // drops what was there before.
  EXPECT_EQ(info.mCount, 0) << "no pieces after a refused layout";
  panics_.messages().clear();
  common_test::TextReader below(layout({-1}));
  EXPECT_FALSE(info.read(below.stream(), "below.txt"));
  EXPECT_EQ(panics_.only(), "below.txt: piece 0 has kind -1 (0 or 1 expected)\n");
  panics_.messages().clear();
  // Two pieces are promised, but the first ends after its position, with no rotation or scale.
  common_test::TextReader cut("2\nj0 0 1 2 3\n");
  EXPECT_FALSE(info.read(cut.stream(), "cut.txt"));
  // The message wanted is the last one, as others may come before it; this check keeps back() from
  // being called on an empty list.
  ASSERT_FALSE(panics_.messages().empty());
  EXPECT_EQ(panics_.messages().back(), "cut.txt: piece 0 is cut short\n");
}

}  // namespace
