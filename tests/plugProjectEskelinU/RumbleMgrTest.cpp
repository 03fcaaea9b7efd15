// The rumble manager: its files, positional and player requests, the
// built-in rumbles and curves, the channel limits, the option and the
// player modes, seen through the motor commands it sends.
#include "Game/RumbleMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace {

using world_test::WorldTest;

// The motor sink is a plain function pointer without a context, so the commands gather in one list
// shared by the tests. SetUp and ready() empty it.
std::vector<std::pair<int, std::uint32_t>>& motor() {
  static std::vector<std::pair<int, std::uint32_t>> commands;
  return commands;
}
// Keeps port and command in order of sending. The commands seen here are 0 for off, 1 for on and 2
// for the hard stop.
void recordMotor(std::int32_t port, std::uint32_t command) { motor().emplace_back(port, command); }

std::vector<std::uint8_t> bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// Entry 0: a rise to 1 over 0.5 s and a fall to 0.6 by 1 s; entry 1 has no
// points.
const char* kData = "2\r\n3 0.0 0.5 1.0 0.0 1.0 0.6\r\n0\r\n";

// The usual course is ready(), then requests, then update(), after which commandsOn() tells what
// reached a pad. Tests that build their own manager use insertFiles() alone.
class RumbleMgrTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The sink is global, so the one in place is kept for TearDown to put back.
    previousSink_ = QUTGamePad::sMotorSink;
    QUTGamePad::sMotorSink = &recordMotor;
    motor().clear();
    // Half a second a frame: short rumbles finish in one update. A test that needs finer steps
    // changes it after this.
    sys->mDeltaTime = 0.5f;
  }
  void TearDown() override {
    // Tests that never call ready() leave these pointers null, and deleting null does nothing. The
    // manager goes first because it points to the captains, and they to the pads.
    delete rumble_;
    delete navis_;
    delete pads_[0];
    delete pads_[1];
    QUTGamePad::sMotorSink = previousSink_;
    WorldTest::TearDown();
  }
  // Both files go onto the disc together. A manager reads them in init, so this has to come before
  // it.
  void insertFiles(const std::string& parms, const std::string& data) {
    kit().insertDisc({{"/user/Eskelin/Rumble/rumbleParms.txt", bytes(parms)},
                      {"/user/Eskelin/Rumble/rumbleData.txt", bytes(data)}});
  }
  // A game system in the mode, the two captains (at x 0 and x 800, on
  // pads 2 and 3, captain 0 in control) and a ready manager.
  Game::RumbleMgr& ready(Game::GameMode mode = Game::kModeStory) {
    // A parameter file with just its end mark changes nothing, so the maximum distance stays at
    // its default of 750.
    insertFiles("{_eof}\r\n", kData);
    // The mode is set before the manager is made, because reset chooses by mode whether it takes
    // the captains.
    makeGameSystem()->mMode = mode;
    navis_ = new Game::NaviMgr();
    for (int i = 0; i < 2; ++i) {
      Game::Navi* navi = navis_->birth(i);
      navi->mPosition = Vector3f(800.0f * static_cast<float>(i), 5.0f, -20.0f);
      pads_[i] = new Controller(-1);
      // Ports 2 and 3 differ from the channel numbers 0 and 1, so a command sent to the channel's
      // number instead of the pad's port would show.
      pads_[i]->mPortNum = static_cast<std::int16_t>(2 + i);
      navi->mController = pads_[i];
    }
    rumble_ = new Game::RumbleMgr();
    rumble_->init();
    // Comes after the births, as reset is where the manager picks up the captains.
    rumble_->reset();
    // Drops whatever was sent while getting ready, so that a test sees the commands of its own
    // frames.
    motor().clear();
    return *rumble_;
  }
  static std::vector<std::uint32_t> commandsOn(int port) {
    std::vector<std::uint32_t> out;
    for (const auto& c : motor()) {
      if (c.first == port) out.push_back(c.second);
    }
    return out;
  }
  // Null when the channel runs nothing, so callers first check the count or the pointer. The
  // manager keeps ownership of the node.
  static Game::RumbleNode* firstRunning(Game::RumbleChannel& channel) {
    return static_cast<Game::RumbleNode*>(channel.mRunning.getChild());
  }

  QUTGamePad::MotorSink previousSink_ = nullptr;
  Game::NaviMgr* navis_ = nullptr;
  Controller* pads_[2] = {};
  Game::RumbleMgr* rumble_ = nullptr;
};

TEST_F(RumbleMgrTest, InitReadsBothFilesAndStopsWhenEitherIsMissing) {
  insertFiles("{rrdm} 4 600\r\n{_eof}\r\n", kData);
  Game::RumbleMgr mgr;
  // The constructor itself makes the object the global manager.
  EXPECT_EQ(Game::rumbleMgr, &mgr);
  EXPECT_STREQ(mgr.getName(), "RumbleMgr");
  EXPECT_FLOAT_EQ(mgr.mParms.mMaxDistance(), 750.0f);
  mgr.init();
  // The file's entry replaces the default of 750 once init has run, not before.
  EXPECT_FLOAT_EQ(mgr.mParms.mMaxDistance(), 600.0f);
  ASSERT_NE(mgr.mData, nullptr);
  ASSERT_EQ(mgr.mData->mCount, 2);
  EXPECT_EQ(mgr.mData->mCurves[0].mPointCount, 3);
  EXPECT_FLOAT_EQ(mgr.mData->mCurves[0].mTimes[2], 1.0f);
  EXPECT_FLOAT_EQ(mgr.mData->mCurves[0].mValues[2], 0.6f);
  // A curve without points is valid data and still counts as an entry.
  EXPECT_EQ(mgr.mData->mCurves[1].mPointCount, 0);
  ASSERT_NE(mgr.mChannels[1], nullptr);
  EXPECT_EQ(mgr.mChannels[1]->mPort, 1);
  EXPECT_EQ(panics_.only(), "");

  const struct {
    const char* parmsPath;
    const char* dataPath;
    const char* message;
  } missing[] = {{"/other.txt", "/user/Eskelin/Rumble/rumbleData.txt", "rumble parameter none\n"},
                 {"/user/Eskelin/Rumble/rumbleParms.txt", "/other.txt", "rumble data none\n"}};
  for (const auto& row : missing) {
    // Each row puts one of the two files under another path, so that exactly one is missing and
    // its own message is the only one.
    kit().insertDisc({{row.parmsPath, bytes("{_eof}\r\n")}, {row.dataPath, bytes(kData)}});
    Game::RumbleMgr other;
    other.init();
    EXPECT_EQ(panics_.only(), row.message);
    panics_.messages().clear();
  }
}

TEST_F(RumbleMgrTest, DataTablesThatClaimMoreThanTheTextHoldsAreRefused) {
  // In turn: too many curves, too many points, a negative curve count and a negative point count.
  // The big counts must be refused by comparing them with the text left, not by running off its
  // end.
  const char* cases[] = {"100000 1 0 1\r\n", "1 100000 0 1\r\n", "-1\r\n", "1 -3\r\n"};
  for (const char* text : cases) {
    // The stream reads from this buffer, so it has to be writable and outlive the stream.
    std::string copy = text;
    RamStream stream(copy.data(), static_cast<int>(copy.size()));
    stream.setTextMode();
    Game::RumbleDataMgr data;
    EXPECT_FALSE(data.read(stream)) << text;
    // Even where the count of curves was fine and the points were not, no half-read table is left:
    // the count is 0 and one message is logged.
    EXPECT_EQ(data.mCount, 0) << text;
    EXPECT_EQ(panics_.messages().size(), 1u) << text;
    panics_.messages().clear();
  }
}

TEST_F(RumbleMgrTest, APositionalRumbleIsFeltByDistanceOnlyWithinMaxDistance) {
  Game::RumbleMgr& mgr = ready();
  // 375 from captain 0 (at x 0), 425 from captain 1 (at x 800).
  const Vector3f at(375.0f, 5.0f, -20.0f);
  mgr.startRumble(16, &at, Game::RumbleMgr::kSelectFirst);
  ASSERT_EQ(mgr.mChannels[0]->getRunningCount(), 1);
  // The strength falls in a straight line, 1 - distance / 750: 375 away gives 0.5.
  EXPECT_FLOAT_EQ(firstRunning(*mgr.mChannels[0])->mFactor, 0.5f);
  EXPECT_EQ(mgr.mChannels[1]->getRunningCount(), 0) << "selector 0";
  mgr.stopAllRumble(Game::RumbleMgr::kSelectBoth);
  // Captain 1 as far as 800 with selector 2: only the first player feels it.
  navis_->mNavis[1]->mPosition = Vector3f(375.0f, 5.0f, 780.0f);
  mgr.startRumble(16, &at, Game::RumbleMgr::kSelectBoth);
  EXPECT_EQ(mgr.mChannels[0]->getRunningCount(), 1);
  EXPECT_FLOAT_EQ(firstRunning(*mgr.mChannels[0])->mFactor, 0.5f);
  EXPECT_EQ(mgr.mChannels[1]->getRunningCount(), 0);
  // Exactly 750 away it is not felt; 600 away it is felt at a fifth.
  navis_->mNavis[1]->mPosition = Vector3f(375.0f, 5.0f, 730.0f);
  mgr.startRumble(16, &at, Game::RumbleMgr::kSelectSecond);
  EXPECT_EQ(mgr.mChannels[1]->getRunningCount(), 0) << "exactly at the max distance";
  navis_->mNavis[1]->mPosition = Vector3f(375.0f, 5.0f, 580.0f);
  mgr.startRumble(16, &at, Game::RumbleMgr::kSelectSecond);
  ASSERT_EQ(mgr.mChannels[1]->getRunningCount(), 1);
  // 1 - 600 / 750 = 0.2.
  EXPECT_FLOAT_EQ(firstRunning(*mgr.mChannels[1])->mFactor, 0.2f);
  mgr.stopAllRumble(Game::RumbleMgr::kSelectSecond);
  // Selector 7 reaches nobody; the player form gives strength 1.
  mgr.startRumble(16, 7);
  mgr.startRumble(16, Game::RumbleMgr::kSelectSecond);
  // Still the positional rumble from before: the last stop was for the second player alone, and
  // selector 7 added nothing.
  EXPECT_EQ(mgr.mChannels[0]->getRunningCount(), 1);
  ASSERT_EQ(mgr.mChannels[1]->getRunningCount(), 1);
  EXPECT_FLOAT_EQ(firstRunning(*mgr.mChannels[1])->mFactor, 1.0f);
}

TEST_F(RumbleMgrTest, BuiltInRumbleNineLasts035SecondsAtStrength04AndPulsesTheMotor) {
  Game::RumbleMgr& mgr = ready();
  // Set after ready() to step the 0.35 s in tenths; at half a second the rumble would be over in a
  // single frame.
  sys->mDeltaTime = 0.1f;
  mgr.startRumble(9, Game::RumbleMgr::kSelectFirst);
  Game::RumbleNode* node = firstRunning(*mgr.mChannels[0]);
  ASSERT_NE(node, nullptr);
  // (9 - 8) / 3 = 0 picks the strength 0.4, and (9 - 8) % 3 = 1 the length 0.35 s.
  EXPECT_FLOAT_EQ(node->mFactor, 0.4f);
  EXPECT_FLOAT_EQ(node->mEndTime, 0.35f);
  // Strength adds up from frame to frame and the motor turns on when the sum reaches 1, which is
  // then taken off: 1.2 leaves 0.2, and the next frame makes 0.6. The fifth update finds nothing
  // running.
  for (int frame = 0; frame < 5; ++frame) mgr.update();
  // 0.4, 0.8, 1.2 (on), 0.6; finished at 0.4 s, then a hard stop. The
  // captain in control rumbles on his pad's port (2).
  EXPECT_EQ(commandsOn(2), (std::vector<std::uint32_t>{0, 0, 1, 0, 2}));
  EXPECT_EQ(mgr.mChannels[0]->getRunningCount(), 0);
  // Every built-in number: strength by (n - 8) / 3, length by (n - 8) % 3.
  const float strength[3] = {0.4f, 0.55f, 1.0f};
  const float length[3] = {0.2f, 0.35f, 0.5f};
  for (int number = 8; number <= 16; ++number) {
    // A new channel for each number, so that neither its nodes nor its running time carry over.
    Game::RumbleChannel channel(0);
    channel.reset(mgr.mData);
    ASSERT_TRUE(channel.start(number, 2.0f)) << number;
    // The requested strength multiplies the built-in one. Number 12, for example: 4 / 3 = 1 and 4
    // % 3 = 1, so 2 x 0.55 for 0.35 s.
    EXPECT_FLOAT_EQ(firstRunning(channel)->mFactor, 2.0f * strength[(number - 8) / 3]) << number;
    EXPECT_FLOAT_EQ(firstRunning(channel)->mEndTime, length[(number - 8) % 3]) << number;
  }
  Game::RumbleChannel channel(0);
  channel.reset(mgr.mData);
  // The data has curves 0 and 1 only, and the built-in numbers run from 8 to 16, so 7 belongs to
  // neither.
  EXPECT_FALSE(channel.start(7, 1.0f)) << "no curve and no built-in form";
  EXPECT_FALSE(channel.start(-1, 1.0f));
  EXPECT_FALSE(channel.start(17, 1.0f));
}

TEST_F(RumbleMgrTest, CurvesInterpolateBetweenTheirPointsAndEndAtTheLastTime) {
  Game::RumbleMgr& mgr = ready();
  Game::RumbleNode node;
  node.mCurve = mgr.mData->getCurve(0);
  node.mFactor = 2.0f;
  const struct {
    float elapsed;
    float output;
    bool finished;
  } table[] = {{0.0f, 0.0f, false}, {0.25f, 1.0f, false}, {0.5f, 2.0f, false}, {0.75f, 1.6f, true}, {1.0f, 0.0f, true}};
  for (const auto& row : table) {
    // Set anew in each row, so the rows do not depend on the steps before them.
    node.mElapsed = row.elapsed;
    EXPECT_EQ(node.update(0.25f), row.finished) << row.elapsed;
    EXPECT_NEAR(node.mOutput, row.output, 1e-5f) << row.elapsed;
  }
  // A curve without points ends at once.
  node.mCurve = mgr.mData->getCurve(1);
  node.mElapsed = 0.0f;
  EXPECT_TRUE(node.update(0.25f));
}

TEST_F(RumbleMgrTest, TheNinthRequestIsDroppedAndThirtySecondsOfRumbleNeedMoreThanThreeQuiet) {
  Game::RumbleMgr& mgr = ready();
  Game::RumbleChannel& channel = *mgr.mChannels[0];
  // A channel has eight nodes. No update runs in between, so none is given back.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(channel.start(16, 1.0f)) << i;
  EXPECT_FALSE(channel.start(16, 1.0f)) << "no ninth node";
  // Frees the eight nodes. They were never updated, so they have added nothing to the running time
  // counted next.
  channel.stopAll();
  // 0.5 s frames: rumble 16 lasts one frame; 60 frames give 30 s.
  for (int frame = 0; frame < 60; ++frame) {
    // The rumble of the frame before has ended in its update, so a single node is in use at a time
    // and the limit of eight plays no part.
    ASSERT_TRUE(channel.start(16, 1.0f)) << frame;
    mgr.update();
  }
  EXPECT_FLOAT_EQ(channel.mRunTime, 30.0f);
  EXPECT_FALSE(channel.start(16, 1.0f));
  // 6 x 0.5 s = 3 s. The request refused just above started nothing, so these frames count as
  // quiet.
  for (int frame = 0; frame < 6; ++frame) mgr.update();
  EXPECT_FALSE(channel.start(16, 1.0f)) << "exactly 3 s quiet";
  // One more frame makes 3.5 s, past the 3 s, and requests are taken again.
  mgr.update();
  EXPECT_TRUE(channel.start(16, 1.0f)) << "3.5 s quiet";
}

TEST_F(RumbleMgrTest, WithTheOptionOffOnlyHardStopsAreSent) {
  auto* save = new CommonSaveData();
  save->mRumble = 0;
  // In place before ready(), because the manager takes the option over from the save data while it
  // is set up.
  sys->mCommonSaveData = save;
  Game::RumbleMgr& mgr = ready();
  EXPECT_EQ(mgr.mEnabled, 0);
  const Vector3f at(10.0f, 5.0f, -20.0f);
  mgr.startRumble(16, &at, Game::RumbleMgr::kSelectBoth);
  mgr.startRumble(16, Game::RumbleMgr::kSelectBoth);
  for (int frame = 0; frame < 4; ++frame) mgr.update();
  // Without this an empty list would let the loop below pass with nothing checked.
  ASSERT_FALSE(motor().empty());
  for (const auto& c : motor()) EXPECT_EQ(c.second, Game::RumbleChannel::kHardStop) << c.first;
  EXPECT_EQ(commandsOn(3).size(), 4u) << "every port, every frame";
  // The pointer is cleared before the data is deleted, so the system is not left with a dangling
  // one at TearDown.
  sys->mCommonSaveData = nullptr;
  delete save;
  // With the option on, a menu freeze and a soft pause send hard stops too;
  // a pause still counting down rumbles.
  mgr.mEnabled = 1;
  const struct {
    const char* what;
    std::uint8_t freeze, paused, delay;
    bool stops;
  } holds[] = {{"menu freeze", 1, 0, 0, true}, {"soft pause", 0, 1, 0, true}, {"pause counting down", 0, 1, 3, false}};
  for (const auto& h : holds) {
    Game::gameSystem->mIsMenuFreeze = h.freeze;
    Game::gameSystem->mIsPaused = h.paused;
    Game::gameSystem->mPauseDelay = h.delay;
    // Rumble 16 has strength 1, so one frame is enough to turn the motor on. A missing command 1
    // below is therefore due to the hold and not to a sum still building up.
    mgr.startRumble(16, Game::RumbleMgr::kSelectFirst);
    motor().clear();
    mgr.update();
    EXPECT_EQ(commandsOn(2), h.stops ? std::vector<std::uint32_t>{Game::RumbleChannel::kHardStop}
                                     : std::vector<std::uint32_t>{1})
        << h.what;
    // Clears the node, which a held frame may leave running, before the next row starts its own.
    mgr.stopAllRumble(Game::RumbleMgr::kSelectBoth);
  }
  Game::gameSystem->mIsMenuFreeze = 0;
  Game::gameSystem->mIsPaused = 0;
  Game::gameSystem->mPauseDelay = 0;
}

TEST_F(RumbleMgrTest, OnePlayerModesRumbleTheControlledCaptainsPadAndTwoPlayerModesBoth) {
  const struct {
    Game::GameMode mode;
    int active;
    bool on2;
    bool on3;
  } table[] = {{Game::kModeStory, 0, true, false},        {Game::kModeStory, 1, false, true},
               {Game::kModeStory, -1, false, false},      {Game::kModeChallenge1P, 1, false, true},
               {Game::kModeVersus, 0, true, true},        {Game::kModeChallenge2P, -1, true, true}};
  for (const auto& row : table) {
    // Builds system, captains, pads and manager afresh for each row, which is why the end of the
    // row takes all of them down again.
    Game::RumbleMgr& mgr = ready(row.mode);
    // In one-player modes only the captain in control holds its pad.
    const bool twoPlayer = row.mode == Game::kModeVersus || row.mode == Game::kModeChallenge2P;
    for (int i = 0; i < 2 && !twoPlayer; ++i) {
      // ready() gives both captains a pad, so the others lose theirs here. With active at -1 both
      // do, and no pad rumbles.
      if (i != row.active) navis_->getAt(i)->mController = nullptr;
    }
    mgr.startRumble(16, Game::RumbleMgr::kSelectBoth);
    mgr.update();
    // Compared with exactly one on command, so an off, a hard stop or silence all count as not
    // rumbling.
    EXPECT_EQ(commandsOn(2) == std::vector<std::uint32_t>{1}, row.on2) << row.mode << " " << row.active;
    EXPECT_EQ(commandsOn(3) == std::vector<std::uint32_t>{1}, row.on3) << row.mode << " " << row.active;
    delete rumble_;
    // Set to null after each delete, because TearDown deletes the same members and must not free
    // them twice after the last row.
    rumble_ = nullptr;
    delete navis_;
    navis_ = nullptr;
    delete pads_[0];
    delete pads_[1];
    pads_[0] = pads_[1] = nullptr;
    delete Game::gameSystem;
  }
}

TEST_F(RumbleMgrTest, ThePictureBookTargetIsOnlyForThatModeAndFeltWithin1000) {
  Game::RumbleMgr& mgr = ready();
  const Vector3f target(0.0f, 0.0f, 0.0f);
  // In story mode the call is refused with a message, and the target stays unset.
  mgr.setZukanTarget(pads_[0], &target);
  EXPECT_EQ(panics_.only(), "not zukan mode\n");
  panics_.messages().clear();
  EXPECT_EQ(mgr.mZukanPosition, nullptr);
  Game::gameSystem->mMode = Game::kModePictureBook;
  // The mode is looked at in reset, so changing it alone would leave the captains in the manager.
  mgr.reset();
  EXPECT_EQ(mgr.mNavis[0], nullptr) << "no captains in the picture book";
  mgr.setZukanTarget(pads_[1], &target);
  const Vector3f near(0.0f, 0.0f, 750.0f), far(0.0f, 0.0f, 1000.0f);
  // Exactly 1000 away is already too far, as with the captains' 750.
  mgr.startRumble(16, &far, Game::RumbleMgr::kSelectBoth);
  EXPECT_EQ(mgr.mChannels[0]->getRunningCount(), 0);
  // The selector does not matter here: a request for the second player runs on channel 0, and
  // channel 1 stays empty.
  mgr.startRumble(16, &near, Game::RumbleMgr::kSelectSecond);
  ASSERT_EQ(mgr.mChannels[0]->getRunningCount(), 1);
  // Not the captains' scale, by which 750 away would give nothing.
  EXPECT_FLOAT_EQ(firstRunning(*mgr.mChannels[0])->mFactor, 0.5f);
  EXPECT_EQ(mgr.mChannels[1]->getRunningCount(), 0);
  motor().clear();
  mgr.update();
  // A strength of 0.5 stays below 1 in the first frame, so the command is off; what counts is that
  // it goes to port 3, the port of the pad given with the target.
  EXPECT_EQ(commandsOn(3), (std::vector<std::uint32_t>{0})) << "channel 0 on the picture book's pad";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
