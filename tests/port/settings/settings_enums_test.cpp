// Tests of the setting enumerations: their names in value order, and that
// each one's variable reads and writes those names.
#include "qstl/settings_enums.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "skellan/config/store.h"

namespace qstl {
namespace {

using skellan::config::InvalidValueError;
using skellan::config::Store;
using skellan::config::Var;

// Checks the names of E, then that a variable of E takes each name as text
// and as JSON, writes it back, and refuses the value count as a number.
template <typename E>
void expect_names(const std::vector<std::string_view>& expected) {
  std::span<const std::string_view> names = enum_names(E{});
  ASSERT_EQ(std::vector<std::string_view>(names.begin(), names.end()), expected);

  Store store;
  Var<E> var(&store, "enum.under.test", E{});
  for (size_t i = 0; i < expected.size(); ++i) {
    var.set_text(expected[i]);
    EXPECT_EQ(static_cast<size_t>(var.get()), i);
    EXPECT_EQ(var.text(), expected[i]);
    nlohmann::json out;
    var.to_json(out);
    EXPECT_EQ(out, nlohmann::json(std::string(expected[i])));
    var.set_json(nlohmann::json(0));
    var.set_json(out);
    EXPECT_EQ(static_cast<size_t>(var.get()), i);
  }
  try {
    var.set_text(std::to_string(expected.size()));
    ADD_FAILURE() << "value count accepted";
  } catch (const InvalidValueError& error) {
    EXPECT_STREQ(error.what(), "enum value is out of range");
  }
}

TEST(SettingEnums, NamesInValueOrder) {
  expect_names<DiscVerification>({"unknown", "verified", "mismatch-accepted"});
  expect_names<CardFileType>({"vti-folder", "card-image"});
  expect_names<AspectRatio>({"auto", "original", "16:10", "16:9", "21:9", "stretch"});
  expect_names<Resampler>({"bilinear", "area"});
  expect_names<FpsCounter>({"off", "top-left", "top-right", "bottom-left", "bottom-right"});
  expect_names<SoundOutput>({"stereo", "mono"});
  expect_names<TitleSeason>({"original", "spring", "summer", "autumn", "winter"});
  expect_names<GlassEffects>({"off", "blur", "full"});
  expect_names<SceneArea>({"forest", "tutorial", "yakushima", "last", "season"});
  expect_names<SceneTime>({"morning", "day", "evening", "night", "clock"});
  expect_names<SceneMusic>({"tuffopedia", "worldmap", "challenge", "hiscore", "off"});
  expect_names<LaunchAnimation>({"auto", "full", "short", "off"});
  expect_names<HudLayout>({"centered", "edges", "stretched"});
  expect_names<HudMaxAspect>({"16:9", "21:9", "unlimited"});
  expect_names<LogLevel>({"debug", "info", "warning", "error"});
}

TEST(SettingEnums, EachTypeHasItsOwnTagAndByte) {
  static_assert(sizeof(DiscVerification) == 1 && sizeof(LogLevel) == 1);
  EXPECT_NE(skellan::config::type_tag<SceneMusic>(), skellan::config::type_tag<SceneTime>());
  Store store;
  Var<FpsCounter> fps(&store, "video.fpsCounter", FpsCounter::off);
  EXPECT_EQ(skellan::config::var_cast<SceneArea>(fps), nullptr);
  EXPECT_THROW(fps.set_text("TOP-LEFT"), InvalidValueError);  // names are exact
  EXPECT_EQ(fps.get(), FpsCounter::off);
}

}  // namespace
}  // namespace qstl
