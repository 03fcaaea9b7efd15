// The settings table: its rows, the file values it accepts and how a change
// is applied.
#include "qstl/settings/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "qstl/settings/restart.h"
#include "port/settings/settings_fixture.h"
#include "skellan/config/store.h"

namespace {

using qstl::settings;
using qstl::testing_support::SettingsTest;

// Exercises the process-wide settings table and the path of a value from the file to a variable
// and back. The table tests look rows up by variable and ask how a change is applied. The tests on
// SettingsTest get a private folder whose missing file has already been loaded, so a save lands
// there and read_text brings back the raw bytes for JSON checks. The restart test compares current
// values with a recorded baseline, so the baseline has to be taken before anything is changed.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SettingsTable, HasSeventyOneRowsInMemberOrder) {
  EXPECT_EQ(&settings(), &settings());
  const auto table = qstl::settings_env_overrides();
  ASSERT_EQ(table.size(), 71u);
  EXPECT_EQ(table.front().var, &settings().backend.discPath);
  EXPECT_EQ(table[6].var, &settings().video.fullscreen);
  EXPECT_EQ(table.back().var, &settings().online.playerName);
  // A duplicate key would collapse in the set and leave fewer than 71 entries.
  std::set<std::string> keys;
  for (const auto& row : table) keys.insert(row.var->key());
  EXPECT_EQ(keys.size(), 71u);
  EXPECT_EQ(qstl::count_settings_with_net(2), 4u);
  EXPECT_EQ(qstl::count_settings_with_net(1), 6u);
}

TEST(SettingsTable, ApplyClassesAndModes) {
  auto mode = [](const skellan::config::VarBase& var, bool started) {
    // The binding is dereferenced unchecked, so a variable passed here must have a row in the
    // table.
    return std::string(qstl::setting_apply_mode(*qstl::find_setting_binding(&var), started));
  };
  const auto& s = settings();
  EXPECT_EQ(mode(s.video.msaa, true), "live");  // restart class 1, but live in the launcher
  EXPECT_EQ(mode(s.interface.sceneArea, true), "live");
  // The same setting changes class with the second argument: discPath needs nothing while it is
  // false and a relaunch once it is true.
  EXPECT_EQ(mode(s.backend.discPath, false), "nothing");
  EXPECT_EQ(mode(s.backend.discPath, true), "relaunch");
  EXPECT_EQ(mode(s.backend.graphicsBackend, false), "relaunch");
  EXPECT_EQ(mode(s.video.windowWidth, true), "nothing");
  EXPECT_EQ(mode(s.video.vsync, false), "live");
}

TEST_F(SettingsTest, FileValuesAreSanitisedAndWrongTypesKept) {
  {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before load_settings reads it.
    std::ofstream(path_) << R"({
      "video.frameRate": " 144 ", "interface.uiScale": 77, "video.msaa": 2,
      "video.anisotropy": 12, "video.windowWidth": 100, "interface.launchAnimation": "short",
      "online.playerName": "  abcdefghijklmnopqrstuvwxyz  ",
      "video.vsync": "sometimes",
      "online.server_url": "  wss://lobby.example/ \n"
    })";
  }
  ASSERT_EQ(qstl::load_settings(path_).code, 0);
  const auto& s = settings();
  EXPECT_EQ(s.video.frameRate.get(), "144");
  // Numbers outside the accepted set are moved to an accepted one, not refused: 77 becomes 75,
  // msaa 2 becomes 1, anisotropy 12 becomes 8 and width 100 becomes 320.
  EXPECT_EQ(s.interface.uiScale.get(), 75);
  EXPECT_EQ(s.video.msaa.get(), 1);
  EXPECT_EQ(s.video.anisotropy.get(), 8);
  EXPECT_EQ(s.video.windowWidth.get(), 320);
  EXPECT_EQ(s.interface.launchAnimation.get(), qstl::LaunchAnimation::full);
  // The 24 characters are counted before the blanks are trimmed.
  EXPECT_EQ(s.online.playerName.get(), "abcdefghijklmnopqrstuv");
  // The file used the key online.server_url. Its value reaches serverUrl with the blanks and the
  // newline trimmed, and the save below writes it under online.serverUrl alone.
  EXPECT_EQ(s.online.serverUrl.get(), "wss://lobby.example/");
  EXPECT_TRUE(s.video.vsync.get()) << "a refused value leaves the default";

  ASSERT_EQ(skellan::config::save().code, 0);
  const auto saved = nlohmann::json::parse(read_text(path_));
  EXPECT_EQ(saved["video.vsync"], "sometimes") << "the refused text stays as it was";
  EXPECT_EQ(saved["video.frameRate"], "144");
  EXPECT_EQ(saved["online.serverUrl"], "wss://lobby.example/");
  EXPECT_FALSE(saved.contains("online.server_url"));
}

TEST_F(SettingsTest, DumpPathIsNeverSaved) {
  // The dump path is set next to an ordinary setting, so the missing key can't be explained by a
  // save that wrote nothing.
  settings().tools.audioDumpPath.set("/tmp/audio.raw");
  settings().audio.masterVolume.set(30);
  ASSERT_EQ(skellan::config::save().code, 0);
  const auto saved = nlohmann::json::parse(read_text(path_));
  EXPECT_FALSE(saved.contains("tools.audioDumpPath"));
  EXPECT_EQ(saved["audio.masterVolume"], 30);
  EXPECT_EQ(saved["$version"], 0);
}

TEST_F(SettingsTest, RestartTrackingListsChangedRestartSettings) {
  qstl::record_restart_baseline();
  EXPECT_TRUE(qstl::restart_required_vars(true).empty());
  settings().backend.discPath.set("/discs/t2.iso");
  settings().video.vsync.set(false);  // takes effect at once: never listed
  // A changed discPath is listed for true but not for false, which matches its apply modes above.
  EXPECT_TRUE(qstl::restart_required_vars(false).empty());
  ASSERT_EQ(qstl::restart_required_vars(true).size(), 1u);
  settings().video.allowCpuAdapter.set(true);
  EXPECT_EQ(qstl::restart_required_vars(false).size(), 1u);
  // The current value, true, becomes the new baseline for this one variable. Setting it to false
  // afterwards is therefore a change again, although false is where it began.
  qstl::rebaseline_restart_var(&settings().video.allowCpuAdapter);
  EXPECT_TRUE(qstl::restart_required_vars(false).empty());
  settings().video.allowCpuAdapter.set(false);
  EXPECT_EQ(qstl::restart_required_vars(false).size(), 1u);
}

}  // namespace
