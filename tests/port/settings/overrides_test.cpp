// Overrides of the settings: "--cvar", QSTL_* variables and host values.
#include "qstl/settings/overrides.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "port/settings/settings_fixture.h"
#include "qstl/settings/services.h"

namespace {

using qstl::settings;
using qstl::testing_support::SettingsTest;

// Sets a variable for the length of a scope and leaves it unset afterwards. Only the pointer to
// the name is kept, so the name must outlive the guard; the tests pass string literals.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~EnvGuard() { unsetenv(name_); }

 private:
  const char* name_;
};

TEST_F(SettingsTest, CvarsReportBadItemsAndYieldToTheUser) {
  // Eight items, of which five are refused and three applied. A refused item does not stop the
  // ones after it: masterVolume fails with "loud" and is then set by "=35". The flag words are
  // matched by case, so "True" is refused.
  const std::vector<std::string> cvars = {"video.vsync",          "=1",
                                          "no.such=1",            "video.vsync=True",
                                          "audio.masterVolume=loud", "video.gameplay60=true",
                                          "video.frameRate=",     "audio.masterVolume=35"};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qstl::apply_cvars(cvars), 3);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: --cvar 'video.vsync': expected key=value\n"
            "qstl: --cvar: unknown setting ''\n"
            "qstl: --cvar: unknown setting 'no.such'\n"
            "qstl: --cvar video.vsync=True: expected true, false, 1, 0, on, off, yes or no\n"
            "qstl: --cvar audio.masterVolume=loud: expected an integer\n");
  auto& s = settings();
  EXPECT_TRUE(s.video.smoothMotion.get()) << "found through its alias";
  // The empty value in "video.frameRate=" is accepted as an item and then sanitised to "original",
  // so it counts among the three.
  EXPECT_EQ(s.video.frameRate.get(), "original");
  EXPECT_EQ(s.audio.masterVolume.get(), 35);
  EXPECT_FALSE(s.audio.masterVolume.is_locked()) << "the command line never locks";

  ASSERT_EQ(skellan::config::save().code, 0);
  // The file need not exist when nothing was changed by the user. The && keeps a missing file from
  // being parsed, which would throw.
  EXPECT_FALSE(std::filesystem::exists(path_) &&
               nlohmann::json::parse(std::ifstream(path_)).contains("audio.masterVolume"))
      << "command-line values are never written";
  s.audio.masterVolume.set(60);
  EXPECT_EQ(s.audio.masterVolume.get(), 60) << "a user change wins over the command line";
  // The user's change has to remove the entry from the layer as well; a leftover would cover the
  // new value again.
  EXPECT_FALSE(qstl::command_line_layer().contains(s.audio.masterVolume));
}

TEST_F(SettingsTest, EnvironmentOverridesLockTheirSettings) {
  EnvGuard vsync("QSTL_VSYNC", "0");
  // One variable feeds two settings. Both halves are valid numbers but below the smallest window,
  // so each is raised to 320.
  EnvGuard window("QSTL_WINDOW", "100x100");
  // The variable is a factor and the setting a percentage: 1.5 becomes 150.
  EnvGuard scale("QSTL_TIME_SCALE", "1.5");
  // An empty variable must pass without a message, as the empty capture below checks.
  EnvGuard empty("QSTL_SERVER_URL", "");
  ::testing::internal::CaptureStderr();
  qstl::apply_env_overrides();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  auto& s = settings();
  EXPECT_FALSE(s.video.vsync.get());
  EXPECT_TRUE(s.video.vsync.is_locked());
  EXPECT_EQ(s.video.windowWidth.get(), 320);
  EXPECT_EQ(s.video.windowHeight.get(), 320);
  EXPECT_EQ(s.cheat.daySpeed.get(), 150);
  EXPECT_STREQ(qstl::env_var_forcing(&s.video.vsync), "QSTL_VSYNC");
  EXPECT_EQ(qstl::env_var_forcing(&s.video.fullscreen), nullptr);
  // Unlike a command-line value, the environment locks its setting, so this change has no visible
  // effect while the override stands.
  s.video.vsync.set(true);
  EXPECT_FALSE(s.video.vsync.get()) << "the environment does not yield to the user";
}

TEST_F(SettingsTest, EnvironmentWinsOverTheCommandLineAndBadValuesAreReported) {
  EnvGuard scale("QSTL_TIME_SCALE", "2");
  // A space does not separate the two sizes. The variable is translated once for the width and
  // once for the height, hence the same message twice.
  EnvGuard window("QSTL_WINDOW", "1920 1080");
  EnvGuard audio("QSTL_FRAME_RATE", "fast");
  // Applied first, so the check for 200 shows that the environment covers an existing command-line
  // value of 50.
  qstl::apply_cvars(std::vector<std::string>{"cheat.daySpeed=50"});
  ::testing::internal::CaptureStderr();
  qstl::apply_env_overrides();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: ignoring QSTL_WINDOW=1920 1080 (not a valid value)\n"
            "qstl: ignoring QSTL_WINDOW=1920 1080 (not a valid value)\n");
  EXPECT_EQ(settings().cheat.daySpeed.get(), 200);
  EXPECT_TRUE(settings().cheat.daySpeed.is_locked());
  // "fast" is a text that translates without error, so no message appears; the sanitiser turns it
  // into the default.
  EXPECT_EQ(settings().video.frameRate.get(), "original") << "sanitised like any value";
}

TEST_F(SettingsTest, TimeScaleRefusalsNameTheirReason) {
  struct Case {
    const char* text;
    const char* message;  // null: accepted
  };
  // Refusals come from two stages. "-1" and "1e400" fail in the translation and get the general
  // message. "1e10" and "1e300" translate to decimal texts, 1000000000000 for the first, which the
  // integer setting then refuses with its own reason.
  const Case cases[] = {
      {"-1", "qstl: ignoring QSTL_TIME_SCALE=-1 (not a valid value)\n"},
      {"0x1p3", nullptr},  // decimal only: this reads as 0
      {"1e10", "qstl: ignoring QSTL_TIME_SCALE=1e10: integer is out of range\n"},
      {"1e300", "qstl: ignoring QSTL_TIME_SCALE=1e300: expected an integer\n"},
      {"1e400", "qstl: ignoring QSTL_TIME_SCALE=1e400 (not a valid value)\n"},  // not finite
  };
  for (const Case& c : cases) {
    // The guard lives for one turn of the loop, so the variable is unset before the next text is
    // tried.
    EnvGuard scale("QSTL_TIME_SCALE", c.text);
    ::testing::internal::CaptureStderr();
    qstl::apply_env_overrides();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message ? c.message : "") << c.text;
  }
  // This also shows that the three refused values tried after "0x1p3" left the last accepted one
  // in place.
  EXPECT_EQ(settings().cheat.daySpeed.get(), 0) << "0x1p3 is the factor 0";
}

TEST_F(SettingsTest, HostValuesPinSyncedAndForcedSettingsUntilReleased) {
  auto& s = settings();
  // User values that differ from both the defaults and the forced values, so that pinning and
  // release are each visible.
  s.cheat.daySpeed.set(300);
  s.game.pauseInMenu.set(true);
  // An empty object is a valid set of host values: synced settings the host does not mention are
  // pinned at their defaults, not left at the user's values.
  ASSERT_TRUE(qstl::apply_host_settings(nlohmann::json::object()));
  EXPECT_TRUE(qstl::host_settings_active());
  EXPECT_EQ(s.cheat.daySpeed.get(), 100) << "pinned at the default";
  EXPECT_TRUE(s.cheat.daySpeed.is_locked());
  EXPECT_FALSE(s.game.pauseInMenu.get()) << "forced to false";
  // Six synced settings plus four forced ones.
  EXPECT_EQ(qstl::netplay_layer().vars().size(), 10u);

  // A value may arrive as text or as a number. Applying again while host values are active
  // replaces them, with no release in between.
  ASSERT_TRUE(qstl::apply_host_settings(nlohmann::json::parse(R"({"cheat.daySpeed":"150"})")));
  EXPECT_EQ(s.cheat.daySpeed.get(), 150);
  ASSERT_TRUE(qstl::apply_host_settings(nlohmann::json::parse(R"({"cheat.daySpeed":175})")));
  EXPECT_EQ(s.cheat.daySpeed.get(), 175);

  // Removes the host's layer. The user's values were covered and not overwritten, so they show
  // again without having been saved anywhere.
  qstl::clear_host_settings();
  EXPECT_FALSE(qstl::host_settings_active());
  EXPECT_EQ(s.cheat.daySpeed.get(), 300) << "the user's value is back";
  EXPECT_FALSE(s.cheat.daySpeed.is_locked());
  EXPECT_TRUE(s.game.pauseInMenu.get());
}

TEST_F(SettingsTest, HostValuesAreCheckedBeforeAnythingChanges) {
  struct Case {
    const char* json;
    const char* message;
  };
  // One case for each kind of refusal: not an object, a real setting that is not synced, and a
  // synced setting with a value of the wrong type.
  const Case cases[] = {
      {"[1]", "qstl: net: settings: the host's values are not an object\n"},
      {R"({"video.vsync":true})", "qstl: net: settings: 'video.vsync' is not a synced setting\n"},
      {R"({"cheat.daySpeed":1.5})", "qstl: net: settings: cheat.daySpeed=1.5: expected an integer\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(qstl::apply_host_settings(nlohmann::json::parse(c.json)));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    // A refusal must leave no half-applied state: no layer is active and daySpeed is not locked.
    EXPECT_FALSE(qstl::host_settings_active());
    EXPECT_FALSE(settings().cheat.daySpeed.is_locked());
  }
}

TEST_F(SettingsTest, SyncedSettingsHashOfTheDefaults) {
  const nlohmann::json defaults = qstl::host_settings_json();
  // The JSON library keeps object keys sorted by default, so the text does not depend on the order
  // in which the settings were registered.
  EXPECT_EQ(defaults.dump(),
            R"({"cheat.daySpeed":100,"cheat.infiniteSprays":false,"cheat.invincibleCaptains":false,)"
            R"("cheat.sunsetOnDayOne":false,"cheat.tuffletLimit":100,"cheat.unlockChallenge":false})");
  // Works out the 32-bit FNV-1a hash independently of the code under test. The input is one
  // "key=value" line per setting, in key order, with the newline included. A change to any of
  // these would make peers with equal settings disagree.
  uint32_t expected = 0x811c9dc5u;
  for (const char* line :
       {"cheat.daySpeed=100\n", "cheat.infiniteSprays=false\n", "cheat.invincibleCaptains=false\n",
        "cheat.sunsetOnDayOne=false\n", "cheat.tuffletLimit=100\n", "cheat.unlockChallenge=false\n"}) {
    for (const char* c = line; *c != '\0'; ++c) {
      // The cast keeps a byte above 0x7F from being sign-extended into the upper bits; the
      // multiplication wraps modulo 2^32 by the rules of unsigned arithmetic.
      expected ^= static_cast<unsigned char>(*c);
      expected *= 0x01000193u;
    }
  }
  EXPECT_EQ(qstl::synced_settings_hash(defaults), expected);
}

}  // namespace

#include "qstl/ui/online_ui.h"

namespace {

TEST_F(SettingsTest, HostSettingsTextRoundTrips) {
  settings().cheat.tuffletLimit.set(150);
  const std::string text = qstl::ui::online_ui::host_settings_text();
  EXPECT_NE(text.find("\"cheat.tuffletLimit\":150"), std::string::npos) << text;
  // Moves the local value away from the one in the text, so the 150 seen later can only come from
  // the host's layer.
  settings().cheat.tuffletLimit.set(100);

  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(qstl::ui::online_ui::apply_host_settings_text(text.c_str()));
  // Broken text and a null pointer are both answered with false and a message, and neither
  // disturbs the host values already active.
  EXPECT_FALSE(qstl::ui::online_ui::apply_host_settings_text("{oops"));
  EXPECT_FALSE(qstl::ui::online_ui::apply_host_settings_text(nullptr));
  // A synced value nested 100,000 deep would overflow the stack when its
  // text is taken; it is refused as it arrives.
  const std::string deep = "{\"cheat.daySpeed\":" + std::string(100'000, '[') +
                           std::string(100'000, ']') + "}";
  EXPECT_FALSE(qstl::ui::online_ui::apply_host_settings_text(deep.c_str()));
  // One line for the accepted text and one for each of the three refused ones.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: net: settings locked by the host (4 forced, 6 synced)\n"
            "qstl: net: settings: the host's values are not JSON\n"
            "qstl: net: settings: the host's values are not JSON\n"
            "qstl: net: settings: the host's values are not JSON\n");
  EXPECT_EQ(settings().cheat.tuffletLimit.get(), 150) << "still the host's value";
  qstl::ui::online_ui::release_host_settings();
  // The 100 is the user's own value set before the host's text was applied, visible again after
  // the release.
  EXPECT_EQ(settings().cheat.tuffletLimit.get(), 100);
  EXPECT_FALSE(qstl::host_settings_active());
}

}  // namespace
