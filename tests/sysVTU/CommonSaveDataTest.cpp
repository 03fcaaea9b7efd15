// The common save data: defaults and option body, the options applied to
// the sound output, the volumes and the render mode's filter, and the
// port's settings winning once bound.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Game/RumbleMgr.h"
#include "TSSystem/SysIF.h"
#include "qstl/bindings/game_options.h"
#include "support/game_boot_files.h"
#include "qstl/runtime/game_video.h"
#include "qstl/sdk/sdk.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/settings.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/SystemFixture.h"
#include "vesper/vi/vi.h"

namespace {

// Gives each test the game's save data with a working sound system behind it, since the volume
// setters store nothing without one. The sound mode, the progressive flag, the port's settings and
// the render mode's filter live outside the fixture, so TearDown puts them back by hand; a new
// test that changes other shared state has to extend that list.
class CommonSaveDataTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    // Drops any receiver bound earlier, so that applySettings works from the stored bytes alone
    // until a test binds one itself.
    qstl::game_options::testing::reset();
    kit().insertDisc(test_support::game_boot_files());
    // The sound system is built with the system heap current; the root heap is made current again
    // before the test body runs.
    QKRHeap::makeCurrent(sys->mSystemHeap);
    sys->createSoundSystem();
    QKRHeap::makeCurrent(QKRHeap::getRootHeap());
    sound_ = TSSystem::SysIF::sInstance;
  }
  void TearDown() override {
    qstl::game_options::testing::reset();
    qstl::settings().audio.musicVolume.reset();
    qstl::settings().audio.outputMode.reset();
    qstl::settings().input.rumble.reset();
    qstl::set_progressive_mode(0);
    qstl::sdk::set_sound_mode(0);
    // The render mode's filter as the table holds it.
    std::uint8_t original[7] = {7, 7, 12, 12, 12, 7, 7};
    // setDeflicker changes this record in place, so without the copy the next test would start
    // with whichever filter was set last.
    std::memcpy(System::getRenderModeRecord()->v_filter, original, 7);
    SystemTest::TearDown();
  }
  CommonSaveData& data() { return *sys->mCommonSaveData; }
  TSSystem::SysIF* sound_ = nullptr;
};

TEST_F(CommonSaveDataTest, DefaultsAndTheOptionBody) {
  // Language 6 is set before reset() and expected after it: reset() clears the player's options
  // and counters but keeps the language. The other fields get values unlike their defaults, so
  // that a field reset() missed would show.
  sys->mLanguage = 6;
  CommonSaveData& d = data();
  d.mSaveCounter = 3;
  d.mCurrentPlayer = 1;
  d.mSoundMode = 2;
  d.recordSerial(42);
  d.mChanged = 1;
  d.reset();
  EXPECT_EQ(d.mSaveCounter, 0u);
  EXPECT_EQ(d.mPlayMinutes, 0u);
  EXPECT_EQ(d.mCurrentPlayer, 255);
  EXPECT_EQ(d.mOptionCounter, 0u);
  EXPECT_EQ(d.mCardSerial, 0u);
  EXPECT_EQ(d.mSoundMode, 0);
  EXPECT_EQ(d.mMusicVolume, 255);
  EXPECT_EQ(d.mEffectVolume, 255);
  EXPECT_EQ(d.mRumble, 1);
  EXPECT_EQ(d.mRubySwitch, 1);
  EXPECT_EQ(d.mDeflicker, 1);
  EXPECT_EQ(d.mLanguage, 6);
  EXPECT_EQ(d.mFlags, 0);
  EXPECT_EQ(d.mChanged, 0);

  // The 0xAA fill differs from all the expected bytes, so a byte the writer skipped cannot pass
  // for a written one.
  std::vector<std::uint8_t> body(2048, 0xAA);
  RamStream out(body.data(), static_cast<int>(body.size()));
  d.writeOptionBody(out);
  // In order: sound mode, music volume, effect volume, rumble, ruby switch, deflicker, language.
  // The last five bytes already belong to the play common data that follows directly, without
  // padding.
  const std::uint8_t expected[] = {0x00, 0xFF, 0xFF, 0x01, 0x01, 0x01, 6, 0, 0, 0, 2, 0};
  EXPECT_EQ(std::memcmp(body.data(), expected, sizeof(expected)), 0);
  // Seven option bytes, then the play common data's 1,170.
  EXPECT_EQ(out.mPosition, 7 + 1170);

  // And back, every byte in its place.
  const std::uint8_t stored[] = {2, 10, 20, 0, 0, 1, 4, 0, 0, 0, 2, 0};
  // RamStream takes a mutable pointer even for reading, hence the cast.
  RamStream in(const_cast<std::uint8_t*>(stored), sizeof(stored));
  d.readOptionBody(in);
  EXPECT_EQ(d.mSoundMode, 2);
  EXPECT_EQ(d.mMusicVolume, 10);
  EXPECT_EQ(d.mEffectVolume, 20);
  EXPECT_EQ(d.mRumble, 0);
  EXPECT_EQ(d.mRubySwitch, 0);
  EXPECT_EQ(d.mDeflicker, 1);
  EXPECT_EQ(d.mLanguage, 4);
}

TEST_F(CommonSaveDataTest, TheSerialIsRecordedAndForgotten) {
  // Forgetting fills the serial with 0xCD bytes, whereas reset() leaves it 0. Bit 0x80 is raised
  // in between to show that the other flags survive.
  data().recordSerial(0x1122334455667788ull);
  EXPECT_TRUE(data().isSerialRecorded());
  data().mFlags |= 0x80;
  data().forgetSerial();
  EXPECT_EQ(data().mCardSerial, 0xCDCDCDCDCDCDCDCDull);
  EXPECT_EQ(data().mFlags, 0x80) << "only bit 0 is cleared";
}

TEST_F(CommonSaveDataTest, ApplySettingsMapsTheSoundModeByThePortsFlag) {
  // With the port's flag at 1, a stored 0 is raised to 1, while 1 and 2 stay. With the flag at 0,
  // a stored 2 drops to 0. An unknown mode such as 7 is reported on stdout and left as it is. In
  // each case the port's flag itself keeps its value.
  const struct {
    std::int32_t portFlag;
    std::uint8_t stored, after;
    std::int32_t portAfter;
    const char* report;
  } cases[] = {
      {1, 0, 1, 1, ""}, {1, 1, 1, 1, ""}, {1, 2, 2, 1, ""},
      {1, 7, 7, 1, "Unknown sound mode:7 \n"},
      {0, 2, 0, 0, ""},
  };
  // No receiver for the port's settings: the stored bytes alone act.
  for (const auto& c : cases) {
    qstl::sdk::set_sound_mode(c.portFlag);
    data().mSoundMode = c.stored;
    testing::internal::CaptureStdout();
    data().applySettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.report) << int(c.stored);
    EXPECT_EQ(data().mSoundMode, c.after) << int(c.stored);
    EXPECT_EQ(qstl::sdk::get_sound_mode(), c.portAfter) << int(c.stored);
  }
}

TEST_F(CommonSaveDataTest, VolumesAreStoredOnlyWithASoundSystem) {
  data().setMusicVolume(0.0f);
  EXPECT_EQ(data().mMusicVolume, 0) << "0.0 is inside the range";
  data().setMusicVolume(1.0f);
  EXPECT_EQ(data().mMusicVolume, 255) << "and 1.0";
  data().setMusicVolume(0.5f);
  // The byte is the volume times 255, rounded to nearest: 0.5 gives 127.5 and is stored as 128,
  // and 0.25 gives 63.75 and is stored as 64.
  EXPECT_EQ(data().mMusicVolume, 128);
  EXPECT_EQ(sound_->getBgmVolume(), 0.5f);
  data().setEffectVolume(1.0f);
  EXPECT_EQ(data().mEffectVolume, 255);
  data().setEffectVolume(0.0f);
  EXPECT_EQ(data().mEffectVolume, 0);
  EXPECT_TRUE(panics_.messages().empty());
  data().setMusicVolume(1.5f);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(data().mMusicVolume, 128) << "an asserted volume changes nothing";
  // Below the range as above it, for the effects as for the music.
  panics_.clear();
  // only() expects a single message, so the panics are cleared before each further call that
  // should assert.
  data().setMusicVolume(-0.25f);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(data().mMusicVolume, 128);
  // A valid volume first, so that byte 64 is the value both rejected calls below must leave alone.
  data().setEffectVolume(0.25f);
  panics_.clear();
  data().setEffectVolume(1.5f);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.clear();
  data().setEffectVolume(-0.25f);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(data().mEffectVolume, 64) << "an asserted effect volume changes nothing";

  TSSystem::SysIF::sInstance = nullptr;
  data().setMusicVolume(0.25f);
  EXPECT_EQ(data().mMusicVolume, 128) << "nothing stored without a sound system";
}

TEST_F(CommonSaveDataTest, DeflickerSetsTheRenderModeFilter) {
  // In progressive mode the filter is the same whether deflicker is on or off; only with
  // progressive off does the switch pick between two filters. The weights of each filter add up to
  // 64, for example 21 + 22 + 21 or 16 + 48.
  const struct {
    int progressive;
    bool on;
    std::uint8_t filter[7];
  } cases[] = {
      {1, true, {0, 0, 21, 22, 21, 0, 0}},
      {1, false, {0, 0, 21, 22, 21, 0, 0}},
      {0, true, {7, 7, 12, 12, 12, 7, 7}},
      {0, false, {16, 0, 0, 48, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    qstl::set_progressive_mode(c.progressive);
    data().setDeflicker(c.on);
    EXPECT_EQ(std::memcmp(System::getRenderModeRecord()->v_filter, c.filter, 7), 0)
        << c.progressive << " " << c.on;
    // The choice is stored even in progressive mode, where it does not change the filter, so it
    // can take effect after a later mode change.
    EXPECT_EQ(data().mDeflicker, c.on ? 1 : 0);
  }
  // A render-mode change re-applies the stored setting.
  qstl::set_progressive_mode(0);
  // The field is written directly, without setDeflicker, so that applyDeflicker has to work from
  // the stored byte.
  data().mDeflicker = 0;
  SystemHooks::restoreDefaults();
  SystemHooks::get().applyDeflicker();
  EXPECT_EQ(System::getRenderModeRecord()->v_filter[0], 16);
}

TEST_F(CommonSaveDataTest, ThePortsSettingsOverwriteTheStoredBytesOnceBound) {
  Game::RumbleMgr rumble;
  Game::rumbleMgr = &rumble;
  qstl::settings().audio.musicVolume.set(40);
  qstl::settings().audio.outputMode.set(qstl::SoundOutput::mono);
  qstl::settings().input.rumble.set(false);
  qstl::sdk::set_sound_mode(1);
  // The stored bytes all disagree with the settings above (stereo against mono, 200 against 102,
  // rumble on against off), so each check below proves an overwrite.
  data().mSoundMode = 1;
  data().mMusicVolume = 200;
  data().mRumble = 1;
  qstl::game_options::set_receiver(&CommonSaveData::applyPortSettings);
  data().applySettings();
  EXPECT_TRUE(qstl::game_options::attached());
  EXPECT_EQ(data().mMusicVolume, 102) << "40 / 100 of 255";
  EXPECT_EQ(data().mSoundMode, 0);
  EXPECT_EQ(qstl::sdk::get_sound_mode(), 0);
  EXPECT_EQ(data().mRumble, 0);
  EXPECT_EQ(rumble.mEnabled, 0);
  // A later change of the setting reaches the game at once.
  qstl::settings().audio.musicVolume.set(100);
  // No second applySettings is needed: once the receiver is bound, changing the setting calls it.
  EXPECT_EQ(data().mMusicVolume, 255);
  // The manager is a local of this test, so the global pointer must be cleared before it goes out
  // of scope.
  Game::rumbleMgr = nullptr;
}

}  // namespace

// ---- The options screen and the port's settings in step

namespace {
namespace game_options_test {

int g_applies = 0;
// Counts the calls and passes them on unchanged, so the save data still receives what the settings
// send.
void counting_receiver(bool stereo, float music, float effects, bool rumble) {
  ++g_applies;
  CommonSaveData::applyPortSettings(stereo, music, effects, rumble);
}

}  // namespace game_options_test

// Adds a bound receiver and two counters to the base fixture, to follow a choice both ways: from
// the save data into the settings, and from the settings back into the save data. The counters
// show that this round trip ends after one apply instead of feeding itself.
class GameOptionsSync : public CommonSaveDataTest {
 protected:
  void SetUp() override {
    CommonSaveDataTest::SetUp();
    Game::rumbleMgr = &rumble_;
    qstl::sdk::set_sound_mode(1);
    qstl::settings().audio.effectsVolume.reset();
    data().applySettings();
    qstl::game_options::set_receiver(&game_options_test::counting_receiver);
    auto& s = qstl::settings();
    for (skellan::config::VarBase* var : std::initializer_list<skellan::config::VarBase*>{
             &s.audio.outputMode, &s.audio.musicVolume, &s.audio.effectsVolume, &s.input.rumble}) {
      // The callback captures the fixture, so the connections are kept in a member and dropped
      // first in TearDown, before the settings are reset.
      connections_.push_back(var->on_change([this] { ++setting_writes_; }));
    }
  }
  void TearDown() override {
    connections_.clear();
    // The locked rumble sits on the environment layer; left there, it would go on overriding the
    // setting in later tests.
    qstl::environment_layer().release(qstl::settings().input.rumble);
    qstl::settings().audio.effectsVolume.reset();
    Game::rumbleMgr = nullptr;
    CommonSaveDataTest::TearDown();
  }
  // The options screen stores the player's choice, then reports it.
  void choose(std::uint8_t mode, int music_step, int effect_step, bool rumble) {
    // Both counters start from zero here, so they cover this one choice and not the settings a
    // test wrote beforehand.
    game_options_test::g_applies = 0;
    setting_writes_ = 0;
    data().mSoundMode = mode;
    data().setMusicVolume(static_cast<float>(music_step) / 10.0f);
    data().setEffectVolume(static_cast<float>(effect_step) / 10.0f);
    data().mRumble = rumble ? 1 : 0;
    // Up to this call only the save data has changed; this is what carries the choice into the
    // settings and triggers the apply back.
    data().optionsChosen();
  }
  Game::RumbleMgr rumble_;
  std::vector<skellan::config::Connection> connections_;
  int setting_writes_ = 0;
};

TEST_F(GameOptionsSync, TheSettingsWinWhenTheSaveDataIsLoaded) {
  qstl::settings().audio.musicVolume.set(100);
  data().mMusicVolume = 128;
  data().mEffectVolume = 40;
  data().applySettings();
  EXPECT_EQ(data().mMusicVolume, 255) << "volume 1.0";
  // The effects setting was reset in SetUp and stands for full volume, so it replaces the stored
  // 40 as well. Loading goes one way: the music setting is still 100 afterwards.
  EXPECT_EQ(data().mEffectVolume, 255);
  EXPECT_EQ(qstl::settings().audio.musicVolume.get(), 100);
}

TEST_F(GameOptionsSync, ElevenVolumeStepsBecomePercentsAndComeBackUnchanged) {
  for (int step = 0; step <= 10; ++step) {
    // Music and effects on different steps, so a crossed pair shows.
    const int other = 10 - step;
    choose(1, step, other, true);
    const std::uint8_t music_byte = data().mMusicVolume, effect_byte = data().mEffectVolume;
    EXPECT_EQ(qstl::settings().audio.musicVolume.get(), step * 10) << step;
    EXPECT_EQ(qstl::settings().audio.effectsVolume.get(), other * 10) << step;
    // Step 3 gives 76.5 + 0.5 = 77, the same byte that 30 percent gives on the way back, which is
    // why the round trip is stable.
    EXPECT_EQ(music_byte, static_cast<std::uint8_t>(step * 25.5f + 0.5f));
    EXPECT_EQ(game_options_test::g_applies, 1) << "one apply per choice";
    EXPECT_LE(setting_writes_, 2) << "each setting written at most once";
    // The settings going back to the game leave its bytes where they were.
    choose(1, step, other, true);
    EXPECT_EQ(data().mMusicVolume, music_byte);
    EXPECT_EQ(data().mEffectVolume, effect_byte);
    EXPECT_EQ(setting_writes_, 0) << "the same choice again writes nothing";
  }
}

TEST_F(GameOptionsSync, AStepThatMatchesTheSettingKeepsItsFinerPercent) {
  auto& music = qstl::settings().audio.musicVolume;
  // The percent drops to the step below before it becomes a byte: 85 counts as step 8, and 8 x
  // 25.5 = 204, while 4 counts as step 0.
  EXPECT_EQ(qstl::game_options::volume_to_byte(85), 204);
  EXPECT_EQ(qstl::game_options::volume_to_byte(100), 255);
  EXPECT_EQ(qstl::game_options::volume_to_byte(4), 0);
  music.set(85);
  choose(1, 8, 10, true);
  EXPECT_EQ(music.get(), 85) << "byte 204 is what 85 gives on the game's steps";
  // The choice stored 204, but the apply back uses the full 85 percent: 216.75, rounded to 217.
  EXPECT_EQ(data().mMusicVolume, 217) << "the game plays the finer volume";
  music.set(50);
  choose(1, 8, 10, true);
  // 50 percent is step 5, byte 128, which differs from the chosen 204, so this time the setting is
  // overwritten with 80.
  EXPECT_EQ(music.get(), 80);
  EXPECT_EQ(setting_writes_, 1);
}

TEST_F(GameOptionsSync, SoundModesAndALockedRumble) {
  // Mono comes up again before the third mode, so the output setting really has to change to
  // stereo there.
  const struct {
    std::uint8_t game_mode;
    qstl::SoundOutput output;
    std::uint8_t game_mode_after;
  } modes[] = {{0, qstl::SoundOutput::mono, 0},
               {1, qstl::SoundOutput::stereo, 1},
               {0, qstl::SoundOutput::mono, 0},
               // The third mode counts as stereo; the apply back keeps the
               // game's surround (the settings know only mono and stereo).
               {2, qstl::SoundOutput::stereo, 2}};
  for (const auto& m : modes) {
    choose(m.game_mode, 10, 10, true);
    EXPECT_EQ(qstl::settings().audio.outputMode.get(), m.output) << int(m.game_mode);
    EXPECT_EQ(data().mSoundMode, m.game_mode_after) << int(m.game_mode);
  }
  choose(1, 10, 10, false);
  EXPECT_FALSE(qstl::settings().input.rumble.get());
  EXPECT_EQ(rumble_.mEnabled, 0);
  choose(1, 10, 10, true);
  EXPECT_TRUE(qstl::settings().input.rumble.get());
  EXPECT_EQ(rumble_.mEnabled, 1);

  // Locked by an environment override: the choice does not reach the
  // setting, and the apply that follows puts the locked value back.
  qstl::settings().input.rumble.set_on_layer(qstl::environment_layer(), true);
  // The setting is already true when it is locked. The choice first stores 0 in mRumble, so the 1
  // found below can only come from the apply.
  choose(1, 10, 10, false);
  EXPECT_TRUE(qstl::settings().input.rumble.get());
  EXPECT_EQ(data().mRumble, 1);
  EXPECT_EQ(rumble_.mEnabled, 1);
}

}  // namespace
