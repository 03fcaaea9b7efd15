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

class GameConfigTest : public qstl::testing_support::SettingsTest {};

TEST_F(GameConfigTest, SeventeenBindingsFollowTheirSettings) {
  qstl::Settings& s = settings();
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
  EXPECT_EQ(g.title_season, -1);
  EXPECT_FALSE(qstl::os::os_state().sched_debug.load());
}

}  // namespace
