// The game bindings of the settings: each applies its value at once and
// again on every change.
#include "qstl/bindings/game_config.h"

#include <gtest/gtest.h>

#include "os/os_state.h"
#include "port/settings/settings_fixture.h"
#include "qstl/audio/output.h"
#include "qstl/settings/restart.h"

namespace {

using qstl::game_config;
using qstl::settings;

// Writes settings and reads the outcome in game_config(), the audio layer and the OS state.
// bind_game_config() first applies the current values, then each later set() reaches its target
// before it returns, so the tests check straight after setting. Targets in the audio layer and OS
// state are shared by the process. The settings fixture is the base for both tests and also
// supplies the directory used for the dump file.
class GameConfigTest : public qstl::testing_support::SettingsTest {};

TEST_F(GameConfigTest, SeventeenBindingsFollowTheirSettings) {
  qstl::Settings& s = settings();
  // This is set before binding, so the 2.5 can only come from bind_game_config() applying the
  // value that was already there.
  s.cheat.daySpeed.set(250);  // applied at once when bound
  qstl::bind_game_config();
  EXPECT_FLOAT_EQ(game_config().time_scale, 2.5f);

  s.cheat.daySpeed.set(50);
  s.cheat.sunsetOnDayOne.set(true);
  s.cheat.unlockChallenge.set(true);
  s.cheat.invincibleCaptains.set(true);
  s.cheat.infiniteSprays.set(true);
  s.game.idleDemo.set(false);
  s.game.skipBootLogos.set(false);
  s.game.titleSeason.set(qstl::TitleSeason::winter);
  s.interface.hideHud.set(true);
  s.backend.cardFileType.set(qstl::CardFileType::card_image);
  s.audio.enabled.set(false);
  s.tools.panicScreen.set(true);
  s.audio.masterVolume.set(50);
  s.tools.audioDebug.set(true);
  s.tools.audioVoiceLog.set(true);
  s.tools.audioDumpPath.set("");
  s.tools.schedDebug.set(true);

  // A reference, not a copy, so the title season checked at the end of the test is the updated
  // one.
  const qstl::GameConfig& g = game_config();
  EXPECT_FLOAT_EQ(g.time_scale, 0.5f);
  EXPECT_TRUE(g.sunset_on_day_one);
  EXPECT_TRUE(g.unlock_challenge);
  EXPECT_TRUE(g.invincible_captains);
  EXPECT_TRUE(g.infinite_sprays);
  EXPECT_FALSE(g.idle_demo);
  EXPECT_FALSE(g.skip_boot_logos);
  EXPECT_EQ(g.title_season, 3) << "the season minus 1";
  EXPECT_TRUE(g.hide_hud);
  EXPECT_FALSE(g.use_vti_folder);
  EXPECT_FALSE(g.audio_enabled);
  EXPECT_TRUE(g.panic_screen);
  EXPECT_FLOAT_EQ(qstl::audio::master_volume(), 0.25f) << "(50 / 100) squared";
  EXPECT_TRUE(qstl::audio::stats_enabled());
  EXPECT_TRUE(qstl::audio::voice_log_enabled());
  EXPECT_TRUE(qstl::os::os_state().audio_debug.load()) << "the interrupt trace follows";
  EXPECT_TRUE(qstl::os::os_state().sched_debug.load());

  // One body serves both audio switches: either change re-applies the pair.
  s.tools.audioDebug.set(false);
  EXPECT_FALSE(qstl::audio::stats_enabled());
  EXPECT_TRUE(qstl::audio::voice_log_enabled());
  s.tools.audioVoiceLog.set(false);
  EXPECT_FALSE(qstl::audio::voice_log_enabled());
  s.tools.schedDebug.set(false);
  s.game.titleSeason.set(qstl::TitleSeason::original);
  // The same "minus 1" rule turns the value for the original season into -1, next to spring as 0
  // and winter as 3.
  EXPECT_EQ(g.title_season, -1);
  EXPECT_FALSE(qstl::os::os_state().sched_debug.load());
}

TEST_F(GameConfigTest, ValueConversions) {
  qstl::Settings& s = settings();
  qstl::bind_game_config();
  const qstl::GameConfig& g = game_config();
  for (const auto& [percent, scale] : {std::pair{100, 1.0f}, {0, 0.0f}, {10000, 100.0f}, {250, 2.5f}}) {
    s.cheat.daySpeed.set(percent);
    // An exact comparison works because these scales are all exactly representable as floats.
    EXPECT_EQ(g.time_scale, scale) << percent << " % (0 stops the day clock)";
  }
  // The gain is the square of the fraction: 20 % gives 0.2 * 0.2 = 0.04. That is not exact in
  // binary, hence the tolerant comparison.
  for (const auto& [percent, gain] : {std::pair{50, 0.25f}, {100, 1.0f}, {0, 0.0f}, {20, 0.04f}}) {
    s.audio.masterVolume.set(percent);
    EXPECT_FLOAT_EQ(qstl::audio::master_volume(), gain) << percent;
  }
  const std::pair<qstl::TitleSeason, int32_t> seasons[] = {
      {qstl::TitleSeason::winter, 3}, {qstl::TitleSeason::spring, 0}, {qstl::TitleSeason::original, -1}};
  for (const auto& [season, value] : seasons) {
    s.game.titleSeason.set(season);
    EXPECT_EQ(g.title_season, value);
  }
  s.backend.cardFileType.set(qstl::CardFileType::card_image);
  EXPECT_FALSE(g.use_vti_folder);
  s.backend.cardFileType.set(qstl::CardFileType::vti_folder);
  EXPECT_TRUE(g.use_vti_folder);

  // A change of the voice log alone also re-applies the current debug switch.
  s.tools.audioDebug.set(true);
  // Clears both flags in the audio layer without touching the settings. If stats are on
  // afterwards, the voice-log change must have applied the debug switch as well.
  qstl::audio::set_debug_flags(false, false);
  s.tools.audioVoiceLog.set(true);
  EXPECT_TRUE(qstl::audio::stats_enabled());
  EXPECT_TRUE(qstl::audio::voice_log_enabled());

  // The dump path reaches the audio layer; the audio layer's first answer
  // on whether audio runs is kept for the process.
  s.tools.audioDumpPath.set((dir_ / "dump.wav").string());
  std::FILE* dump = qstl::audio::open_dump_file();
  ASSERT_NE(dump, nullptr);
  // The caller owns the opened file, so the test closes it.
  std::fclose(dump);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "dump.wav"));
  s.tools.audioDumpPath.set("");
  const bool first = qstl::audio::is_enabled();
  // The setting is flipped against whatever was answered first, so the check holds whichever way
  // the audio layer decided earlier in the process.
  s.audio.enabled.set(!first);
  EXPECT_EQ(g.audio_enabled, !first);
  EXPECT_EQ(qstl::audio::is_enabled(), first) << "until the next start";
}

}  // namespace
