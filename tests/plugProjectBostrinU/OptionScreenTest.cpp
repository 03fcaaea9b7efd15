// The options flow driven by a scripted pad over the test disc's option
// archive and the in-memory card: the rows and their limits, the values
// applied at once, the cancel confirmation restoring what was in force,
// the save to the card read back by a second manager, the no-card close,
// the save flow's results and the port's settings taking the choice.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plugProjectBostrinU/MenuSounds.h"
#include "Game/RumbleMgr.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Screen/Game2DMgr.h"
#include "Screen/TableScene.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"
#include "bos/bosOptionMgr.h"
#include "bos/bosSaveMgr.h"
#include "cw/InfoWindows.h"
#include "qstl/bindings/game_options.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/settings.h"
#include "qstl/sdk/sdk.h"
#include "support/front_end_files.h"
#include "support/game_boot_files.h"
#include "support/pause_menu_files.h"
#include "support/rarc_writer.h"
#include "sysVTU/ResourceMgr.h"
#include "sysVTU/Controller.h"
#include "sysVTU/SaveFixture.h"

namespace {

using bos::Option::TMgr;
using bos::Screen::TOption;

using menu_test::gSounds;

struct Pad {
  std::uint32_t held = 0;
  std::uint32_t pressed = 0;
};
constexpr std::uint32_t kLeft = 0x0001, kRight = 0x0002, kDown = 0x0004, kUp = 0x0008;
constexpr std::uint32_t kA = 0x0100, kB = 0x0200;

class OptionScreenTest : public card_test::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    auto files = test_support::game_boot_files();
    files.emplace_back("/new_screen/eng/res_world_map_info_window0.szs",
                       test_support::pause_menu_archive("res_world_map_info_window0.szs"));
    kit().insertDisc(files);
    menu_test::startSystemSounds();
    qstl::sdk::set_sound_mode(1);
    qstl::game_options::set_receiver(&CommonSaveData::applyPortSettings);
    previousCard_ = sys->mCardMgr;
    sys->mCardMgr = mgr_;
    if (Screen::Game2DMgr::sInstance == nullptr) Screen::Game2DMgr::create();
    pad_ = new Controller(0);
    Screen::Game2DMgr::sInstance->setGamePad(pad_);
    option_ = new TMgr();
    option_->loadResource();
    option_->setController(pad_);
    ASSERT_EQ(common_test::PanicCapture::only(), "");
  }
  void TearDown() override {
    TSSystem::setSoundObserver(nullptr);
    delete option_;
    delete bos::Save::TMgr::sInstance;
    if (Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance) {
      newScreen::Mgr* scenes = screens->getScreenMgr();
      scenes->reset();
      QKRDelete(screens);
      QKRDelete(scenes);
    }
    QKRDelete(cw::Lib2D::sInstance);
    delete pad_;
    sys->mCardMgr = previousCard_;
    qstl::environment_layer().release(qstl::settings().input.rumble);
    for (auto* var : std::initializer_list<skellan::config::VarBase*>{
             &qstl::settings().audio.outputMode, &qstl::settings().audio.musicVolume,
             &qstl::settings().audio.effectsVolume, &qstl::settings().input.rumble}) {
      var->reset();
    }
    qstl::sdk::set_sound_mode(0);
    SaveTest::TearDown();
  }

  // One frame with the pad; the card's queued commands run after it (the
  // card task's share of the frame). A trace line for every change of the
  // state, row, result, values and input flag, and one for each sound.
  void frame(const Pad& pad = {}) {
    pad_->mButton.mButton = pad.held;
    pad_->mButton.mTrigger = pad.pressed;
    option_->update();
    drain();
    const bos::Option::TValues& v = option_->mValues;
    std::ostringstream line;
    line << "state " << option_->getStateId() << " row " << option_->mRow << " result " << option_->mResult
         << " values " << int(v.mRumble) << v.mSoundMode << "/" << v.mBgmVolume << "/" << v.mSeVolume << "/"
         << int(v.mDeflicker) << " input " << int(option_->mInputEnabled);
    if (line.str() != last_) trace_.push_back(std::to_string(frame_) + ": " + line.str());
    last_ = line.str();
    for (std::uint32_t id : gSounds) {
      char text[32];
      std::snprintf(text, sizeof text, "%d: sound %#x", frame_, id);
      trace_.push_back(text);
    }
    gSounds.clear();
    ++frame_;
  }
  void frames(int n, const Pad& pad = {}) {
    for (int i = 0; i < n; ++i) frame(pad);
  }
  void tap(std::uint32_t button) {
    frame({button, button});
    frame();
  }
  // Started and run until the screen waits for input.
  int openScreen() {
    option_->start();
    int n = 0;
    while (option_->getStateId() != TMgr::kScreenWait && n < 200) {
      frame();
      ++n;
    }
    return n;
  }
  // The option values in memory written to the card, so the screen's
  // option read finds them.
  void storeOnCard() {
    ASSERT_TRUE(mgr_->requestWriteOptions());
    drain();
    ASSERT_EQ(mgr_->getCardStatus(), 2);
  }
  // Waits until the row cursor rests.
  void settle() {
    for (int i = 0; i < 20 && option_->mRowWindow.mFramesLeft != 0; ++i) frame();
  }
  // The yes/no window, once it takes A, answering: it opens on the first
  // row, the second is one step down.
  void answer(int choice) {
    cw::newScreen::ObjSMenuPauseVS* window = nullptr;
    for (int i = 0; i < 120; ++i) {
      Screen::SceneBase* current = Screen::Game2DMgr::sInstance->getScreenMgr()->getCurrentScene();
      if (current != nullptr && current->getState() == Screen::SceneBase::kLoading) {
        Resource::gResMgr2D->sync(&current->mCommand, true);
      }
      window = current != nullptr && current->getSceneType() == 10025u
                   ? static_cast<cw::newScreen::ObjSMenuPauseVS*>(current->searchObj("WorldMapInfoWindow0 screen"))
                   : nullptr;
      if (window != nullptr && window->getState() == Screen::ObjBase::kMain && window->mInputReady) break;
      frame();
    }
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->mInputReady);
    if (choice == 1) frame({kDown, kDown});
    frame({kA, kA});
  }
  // Waits for the save flow's card message to take input, then answers
  // yes (left, then A) or dismisses / answers the cursor's choice with A.
  void answerCardMessage(bool yes) {
    const bos::Screen::TScreenMemoryCard& screen = option_->mSaveMgr->mCardErrorMgr.mScreen;
    for (int i = 0; i < 400; ++i) {
      const bool shown = screen.mState == bos::Screen::TScreenMemoryCard::kQuestion ||
                         screen.mState == bos::Screen::TScreenMemoryCard::kMessage;
      if (shown && screen.mInputWaitTimer == 0 && screen.mInputEnabled == 1) break;
      frame();
    }
    if (yes) frame({kLeft, 0});
    frame({kA, kA});
  }
  int runUntilState(int state, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
      if (option_->getStateId() == state) return i;
      frame();
    }
    return limit;
  }

  Controller* pad_ = nullptr;
  TMgr* option_ = nullptr;
  Game::MemoryCard::Mgr* previousCard_ = nullptr;
  std::vector<std::string> trace_;
  std::string last_;
  int frame_ = 0;
};

// The trace's values: rumble and sound mode, music, effects, deflicker
// (the port's stereo output makes the fresh card's mode 1).
// Down held from row 1 passes 2 to 6 (one row at once, the next after
// 0.66 s, then every 0.15 s) and stops at 6; up held comes back and stops
// at 1: row 0 is never reached.
TEST_F(OptionScreenTest, RowsRunFromOneToSixAndNeverReachZero) {
  createFile();
  openScreen();
  trace_.clear();
  frame_ = 0;
  frames(90, {kDown, 0});
  frames(1);
  frames(90, {kUp, 0});
  const std::vector<std::string> expected = {
      "0: state 3 row 2 result 0 values 11/10/10/1 input 1",
      "0: sound 0x1802",
      // 0.66 s = 39 frames.
      "39: state 3 row 3 result 0 values 11/10/10/1 input 1",
      "39: sound 0x1802",
      // 0.15 s = 8 frames.
      "48: state 3 row 4 result 0 values 11/10/10/1 input 1",
      "48: sound 0x1802",
      "57: state 3 row 5 result 0 values 11/10/10/1 input 1",
      "57: sound 0x1802",
      "66: state 3 row 6 result 0 values 11/10/10/1 input 1",
      "66: sound 0x1802",
      "91: state 3 row 5 result 0 values 11/10/10/1 input 1",
      "91: sound 0x1802",
      "130: state 3 row 4 result 0 values 11/10/10/1 input 1",
      "130: sound 0x1802",
      "139: state 3 row 3 result 0 values 11/10/10/1 input 1",
      "139: sound 0x1802",
      "148: state 3 row 2 result 0 values 11/10/10/1 input 1",
      "148: sound 0x1802",
      "157: state 3 row 1 result 0 values 11/10/10/1 input 1",
      "157: sound 0x1802",
  };
  EXPECT_EQ(trace_, expected);
  EXPECT_EQ(option_->mPreviousRow, 2);
  EXPECT_EQ(option_->mRowWindow.mSecondPane, option_->mGroups[1]);
  EXPECT_EQ(option_->mRowWindow.mToBox.mTop, test_support::option_anchor_y(1)) << "the cursor on row 1's anchor";
}

// Music from 3 to 0: every bar goes, the alpha blinker is unbound, and the
// sound system has the new volume in the frame the screen shows it.
TEST_F(OptionScreenTest, MusicDownToZeroTurnsTheBarsOffAndIsHeardAtOnce) {
  createFile();
  // The settings win when the card's options are read: 30 % is byte 77,
  // 77 x 10 / 255 = step 3.
  qstl::settings().audio.musicVolume.set(30);
  openScreen();
  ASSERT_EQ(option_->mValues.mBgmVolume, 3);
  tap(kDown);
  tap(kDown);
  settle();
  ASSERT_EQ(option_->mRow, 3);
  frame();
  EXPECT_EQ(option_->mAlphaBlinker.mPane, option_->mBgmBars[2]) << "the top lit bar blinks";
  EXPECT_EQ(option_->mColorBlinker.mPane, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(option_->mBgmBars[i]->isVisible(), i < 3) << i;
  TSSystem::SysIF* sound = TSSystem::SysIF::sInstance;
  for (int step : {2, 1, 0}) {
    SCOPED_TRACE(step);
    gSounds.clear();
    pad_->mButton.mButton = pad_->mButton.mTrigger = kLeft;
    option_->update();
    EXPECT_EQ(option_->mResult, TOption::kBgmChanged);
    EXPECT_EQ(option_->mValues.mBgmVolume, step);
    EXPECT_EQ(gSounds, (std::vector<std::uint32_t>{0x180E}));
    pad_->mButton.mButton = pad_->mButton.mTrigger = 0;
    option_->update();  // the manager applies, the screen shows it
    EXPECT_FLOAT_EQ(sound->getBgmVolume(), step / 10.0f);
    EXPECT_EQ(data().mMusicVolume, static_cast<std::uint8_t>(step * 25.5f + 0.5f));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(option_->mBgmBars[i]->isVisible(), i < step) << i;
  }
  EXPECT_EQ(option_->mAlphaBlinker.mPane, nullptr) << "no bar to blink at 0";
  for (int i = 0; i < 20; ++i) frame({kLeft, 0});
  EXPECT_EQ(option_->mValues.mBgmVolume, 0) << "0 is the floor";
}

// Every row changes its value; cancel with yes puts back all six values of
// the moment the screen opened, the volumes already applied included; a
// cancel answered no goes back to the screen with input.
TEST_F(OptionScreenTest, CancelAndYesRestoresEverySixValues) {
  createFile();
  data().mRubySwitch = 0;
  data().mRumble = 1;
  data().mSoundMode = 1;
  data().setDeflicker(true);
  storeOnCard();
  // The settings win for the volumes: 50 % is byte 128, step 5.
  qstl::settings().audio.effectsVolume.set(50);
  openScreen();
  const bos::Option::TValues opened = option_->mValues;
  ASSERT_EQ(opened.mSeVolume, 5);
  frame({kRight, kRight});  // rumble off
  settle();
  tap(kDown);
  settle();
  frame({kLeft, kLeft});  // mono
  frame();
  tap(kDown);
  settle();
  frame({kLeft, kLeft});  // music 9
  frame();
  tap(kDown);
  settle();
  frame({kRight, kRight});  // effects 6
  frame();
  tap(kDown);
  settle();
  frame({kRight, kRight});  // deflicker off
  frame();
  EXPECT_EQ(option_->mValues.mRumble, 0);
  EXPECT_EQ(option_->mValues.mSoundMode, 0);
  EXPECT_EQ(option_->mValues.mBgmVolume, 9);
  EXPECT_EQ(option_->mValues.mSeVolume, 6);
  EXPECT_EQ(option_->mValues.mDeflicker, 0);
  EXPECT_EQ(data().mMusicVolume, 230) << "applied as chosen";
  EXPECT_EQ(data().mEffectVolume, 153);
  EXPECT_EQ(data().mSoundMode, 0);
  EXPECT_EQ(data().mDeflicker, 0);
  EXPECT_EQ(option_->mExplanation[0]->getUserInfo(), Q2DTag("8336_00"));
  EXPECT_FALSE(option_->mGroups[1]->isVisible()) << "row 5 hides rows 0 to 4";

  // B, then no: back to the screen.
  gSounds.clear();
  frame({kB, kB});
  frame();
  ASSERT_EQ(option_->getStateId(), TMgr::kWorldMapInfoWindow);
  EXPECT_EQ(option_->mInputEnabled, 0);
  EXPECT_EQ(option_->mConfirm.mMessageId1, Q2DTag("4710_00"));
  EXPECT_EQ(option_->mConfirm.mMessageId2, Q2DTag("6017_00"));
  EXPECT_EQ(option_->mConfirm.mValue, 436);
  frames(5);
  answer(0);
  ASSERT_LT(runUntilState(TMgr::kScreenWait), 60);
  frame();
  EXPECT_EQ(option_->mInputEnabled, 1);
  EXPECT_EQ(data().mMusicVolume, 230) << "no keeps the changes";

  // B, then yes: everything as it was, and the screen closes.
  frame({kB, kB});
  frames(3);
  ASSERT_EQ(option_->getStateId(), TMgr::kWorldMapInfoWindow);
  frames(3);
  answer(1);
  ASSERT_LT(runUntilState(TMgr::kScreenClose), 60);
  EXPECT_EQ(data().mRubySwitch, 0) << "the row-0 flag carried through";
  EXPECT_EQ(data().mRumble, 1);
  EXPECT_EQ(data().mSoundMode, 1);
  EXPECT_EQ(data().mMusicVolume, 255);
  EXPECT_EQ(data().mEffectVolume, 128);
  EXPECT_EQ(data().mDeflicker, 1);
  EXPECT_FLOAT_EQ(TSSystem::SysIF::sInstance->getBgmVolume(), 1.0f);
  EXPECT_TRUE(option_->isClosing());
  ASSERT_LT(runUntilState(TMgr::kStandby), 60);
  EXPECT_TRUE(option_->isFinished());
  EXPECT_TRUE(option_->isClosed());
  EXPECT_EQ(common_test::PanicCapture::only(), "");
}

// A and B together on the save row save; the option block on the card,
// read by a fresh manager from the same card, holds the choice (music
// step 8 stored as 204); the port's setting took it.
TEST_F(OptionScreenTest, AAndBOnTheSaveRowSaveTheBlockToTheCard) {
  createFile();
  qstl::settings().audio.musicVolume.set(50);
  data().applySettings();
  storeOnCard();
  openScreen();
  ASSERT_EQ(option_->mValues.mBgmVolume, 5);
  tap(kDown);
  settle();
  tap(kDown);
  settle();
  for (int i = 0; i < 3; ++i) tap(kRight);  // music 5 -> 8
  ASSERT_EQ(option_->mValues.mBgmVolume, 8);
  EXPECT_EQ(qstl::settings().audio.musicVolume.get(), 80);
  for (int i = 0; i < 3; ++i) {
    tap(kDown);
    settle();
  }
  ASSERT_EQ(option_->mRow, 6);
  EXPECT_TRUE(option_->mButtonBlinker.mEnabled) << "the button prompt blinks on the save row";
  gSounds.clear();
  trace_.clear();
  frame({kA | kB, kA | kB});
  EXPECT_EQ(option_->mResult, TOption::kSaveRequested) << "the row's action wins over the cancel";
  frame();
  EXPECT_EQ(option_->getStateId(), TMgr::kSaveMgr);
  EXPECT_EQ(option_->mInputEnabled, 0);
  ASSERT_LT(runUntilState(TMgr::kScreenClose, 400), 400);
  EXPECT_EQ(option_->mSaveMgr->mResult, bos::Save::TMgr::kSaved);
  bool savedSound = false;
  for (const std::string& line : trace_) savedSound |= line.find("sound 0x180c") != std::string::npos;
  EXPECT_TRUE(savedSound) << "the saved message's sound";
  ASSERT_LT(runUntilState(TMgr::kStandby), 60);

  // A second manager reads the card's newer option copy into fresh data.
  data().mMusicVolume = 1;
  data().mRumble = 0;
  auto* reader = new Game::MemoryCard::Mgr();
  reader->init();
  ASSERT_TRUE(reader->requestReadOptions());
  for (int i = 0; i < 16 && reader->runQueuedCommand(); ++i) {
  }
  EXPECT_EQ(reader->getCardStatus(), 2);
  delete reader;
  EXPECT_EQ(data().mMusicVolume, 204);
  EXPECT_EQ(data().mRumble, 1);
}

// No card: the screen opens at once with the values in memory; the save
// row closes the screen after one second with the saved sound.
TEST_F(OptionScreenTest, WithoutACardTheScreenOpensAtOnceAndTheSaveRowCloses) {
  card_.present = false;
  mgr_->update();
  drain();
  ASSERT_EQ(mgr_->getCardStatus(), 0);
  data().mMusicVolume = 51;  // step 2
  option_->start();
  frame();
  EXPECT_EQ(option_->getStateId(), TMgr::kScreenOpen) << "no option read asked for";
  EXPECT_EQ(option_->mValues.mBgmVolume, 2);
  runUntilState(TMgr::kScreenWait);
  for (int i = 0; i < 5; ++i) {
    tap(kDown);
    settle();
  }
  trace_.clear();
  frame_ = 0;
  frame({kA, kA});
  ASSERT_LT(runUntilState(TMgr::kScreenClose, 120), 120);
  const std::vector<std::string> expected = {
      "0: state 3 row 6 result 7 values 10/2/10/1 input 1",
      "0: sound 0x1800",
      "1: state 6 row 6 result 0 values 10/2/10/1 input 0",
      // One second: 59 frames of 1/60 s.
      "60: state 4 row 6 result 0 values 10/2/10/1 input 0",
      "60: sound 0x180c",
  };
  EXPECT_EQ(trace_, expected);
}

// A save the flow gives up on returns to the screen with input; the save
// row answers again. A card holding a game swapped for another one of the
// same contents: the serial check stops the save with the serial message
// (the card-error flow gives up, result 4) and the card is not written.
TEST_F(OptionScreenTest, ASaveThatGivesUpReturnsWithInput) {
  createFile();
  plantSave(1, 0, 5);
  openScreen();
  for (int i = 0; i < 5; ++i) {
    tap(kDown);
    settle();
  }
  card_.serial ^= 0xFF;
  const std::vector<std::uint8_t> before = card_.file;
  tap(kA);
  answerCardMessage(false);
  ASSERT_LT(runUntilState(TMgr::kScreenWait, 200), 200);

  EXPECT_EQ(option_->mSaveMgr->mResult, bos::Save::TMgr::kGaveUp);
  EXPECT_EQ(option_->mSaveMgr->mCardErrorKind, 14);
  EXPECT_TRUE(card_.file == before) << "not one byte written to the other card";
  frame();
  EXPECT_EQ(option_->mInputEnabled, 1);
  EXPECT_EQ(option_->mRow, 6);
  tap(kA);
  EXPECT_EQ(option_->getStateId(), TMgr::kSaveMgr) << "the save row answers again";
}

// Reading the stored values: volumes as truncated steps, a sound mode
// above 2 keeps what the copy held, booleans as nonzero tests.
TEST_F(OptionScreenTest, ReadingTakesStepsAndRefusesASoundModeAboveTwo) {
  const struct {
    std::uint8_t mode, music, effects, rumble;
    std::int32_t modeRead, musicRead, effectsRead;
    std::uint8_t rumbleRead;
  } cases[] = {{2, 255, 0, 7, 2, 10, 0, 1},
               {3, 254, 26, 0, 1, 9, 1, 0},
               {0, 25, 128, 1, 0, 0, 5, 1},
               {2, 26, 255, 0, 2, 1, 10, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    bos::Option::TValues values;
    values.mSoundMode = 1;
    data().mSoundMode = c.mode;
    data().mMusicVolume = c.music;
    data().mEffectVolume = c.effects;
    data().mRumble = c.rumble;
    values.read();
    EXPECT_EQ(values.mSoundMode, c.modeRead);
    EXPECT_EQ(values.mBgmVolume, c.musicRead);
    EXPECT_EQ(values.mSeVolume, c.effectsRead);
    EXPECT_EQ(values.mRumble, c.rumbleRead);
  }
}

// The screen's values reach the port's settings through the real store:
// one write per change, and applying the same values again writes none.
TEST_F(OptionScreenTest, AppliedValuesReachTheSettingsOnce) {
  Game::RumbleMgr rumble;
  Game::rumbleMgr = &rumble;
  data().applySettings();
  int writes = 0;
  std::vector<skellan::config::Connection> connections;
  auto& s = qstl::settings();
  for (auto* var : std::initializer_list<skellan::config::VarBase*>{&s.audio.outputMode, &s.audio.musicVolume,
                                                                     &s.audio.effectsVolume, &s.input.rumble}) {
    connections.push_back(var->on_change([&] { ++writes; }));
  }
  const struct {
    int musicBefore;
    std::int32_t mode, music;
    std::uint8_t rumble;
    int musicAfter;
    qstl::SoundOutput output;
    int writes;
  } cases[] = {
      {50, 1, 8, 1, 80, qstl::SoundOutput::stereo, 1},
      {85, 1, 8, 1, 85, qstl::SoundOutput::stereo, 0},
      {85, 2, 8, 1, 85, qstl::SoundOutput::stereo, 0},
      {85, 0, 8, 1, 85, qstl::SoundOutput::mono, 1},
      {85, 1, 8, 0, 85, qstl::SoundOutput::stereo, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode * 100 + c.rumble);
    s.audio.musicVolume.set(c.musicBefore);
    s.audio.outputMode.set(qstl::SoundOutput::stereo);
    s.input.rumble.set(true);
    s.audio.effectsVolume.set(100);
    writes = 0;
    bos::Option::TValues values;
    values.mSoundMode = c.mode;
    values.mBgmVolume = c.music;
    values.mSeVolume = 10;
    values.mRumble = c.rumble;
    values.apply();
    EXPECT_EQ(s.audio.musicVolume.get(), c.musicAfter);
    EXPECT_EQ(s.audio.outputMode.get(), c.output);
    EXPECT_EQ(s.input.rumble.get(), c.rumble != 0);
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(data().mSoundMode, c.mode) << "the game keeps the chosen mode";
    EXPECT_EQ(rumble.mEnabled, c.rumble);
  }
  // Rumble locked by an environment override: the choice leaves the
  // setting, and the apply that follows puts it back in the game.
  s.input.rumble.set_on_layer(qstl::environment_layer(), true);
  bos::Option::TValues off;
  off.mRumble = 0;
  off.apply();
  EXPECT_TRUE(s.input.rumble.get());
  EXPECT_EQ(data().mRumble, 1);
  EXPECT_EQ(rumble.mEnabled, 1);
  connections.clear();
  Game::rumbleMgr = nullptr;
}

}  // namespace

namespace {

// A card without the save file: the card-error flow asks to create it,
// yes creates it and tells so, the save tries again and writes the option
// block into the new file; the flow ends saved.
TEST_F(OptionScreenTest, ACardWithoutTheSaveFileGetsOneForTheOptions) {
  ASSERT_FALSE(card_.fileExists);
  openScreen();
  for (int i = 0; i < 5; ++i) {
    tap(kDown);
    settle();
  }
  tap(kA);
  answerCardMessage(true);   // Q03: create the save file
  answerCardMessage(false);  // W09: the file was created
  ASSERT_LT(runUntilState(TMgr::kStandby, 600), 600);
  EXPECT_EQ(option_->mSaveMgr->mResult, bos::Save::TMgr::kSaved);
  ASSERT_TRUE(card_.fileExists);
  EXPECT_EQ(option(0)[0], 'a') << "an option copy in the new file";
  EXPECT_EQ(mgr_->getCardStatus(), 2);
}

}  // namespace
