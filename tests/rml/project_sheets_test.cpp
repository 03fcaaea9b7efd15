// The program's own style sheets read cleanly: every .rcss file of the
// program's source trees parses, names no property the engine
// does not know (those would be dropped with a warning at run time), and
// every declaration takes effect: its custom properties are set, its value
// is one the engine applies, its property is not one the engine only keeps,
// and what the painter and the motion stage read of it they read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "motion/motion.h"
#include "paint/geometry.h"
#include "rml/rml.h"
#include "style/cascade.h"
#include "style/properties.h"

namespace {

struct ProjectSheet {
  std::string path;
  std::string error;
  std::shared_ptr<Rml::StyleSheet> sheet;
};

std::vector<ProjectSheet> project_sheets() {
  namespace fs = std::filesystem;
  const fs::path root = QUISTAL_SOURCE_DIR;
  std::vector<ProjectSheet> out;
  // Every sheet of the program's own trees, wherever it lies in them.
  for (const char* top : {"port", "src", "vesper", "rml"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".rcss") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      ProjectSheet s;
      s.path = entry.path().string();
      s.sheet = Rml::StyleSheet::Parse(text.str(), s.path, &s.error);
      out.push_back(std::move(s));
    }
  }
  return out;
}

TEST(ProjectSheets, ParseWithoutErrorsOrUnknownProperties) {
  int sheets = 0;
  for (const ProjectSheet& s : project_sheets()) {
    ASSERT_TRUE(s.sheet) << s.error;
    EXPECT_TRUE(s.sheet->unknown_properties().empty())
        << s.path << ": unknown property " << s.sheet->unknown_properties().front();
    ++sheets;
  }
  EXPECT_GE(sheets, 5);  // global, theme, overlay, window, prelaunch at least
  RecordProperty("sheets", sheets);
}

// The properties the painter reads from their text, and its readers.
const std::map<std::string, bool (*)(const std::string&)> kPainted = {
    {"transform", Rml::paint::reads_transform},   {"decorator", Rml::paint::reads_decorator},
    {"box-shadow", Rml::paint::reads_box_shadow}, {"filter", Rml::paint::reads_filter},
    {"backdrop-filter", Rml::paint::reads_backdrop_filter},
};

TEST(ProjectSheets, EveryDeclarationTakesEffect) {
  const std::vector<ProjectSheet> sheets = project_sheets();
  // The custom properties the sheets set, as the documents that load them
  // all see them.
  std::map<std::string, std::string, std::less<>> custom;
  std::vector<std::pair<std::string, const Rml::Declaration*>> declarations;
  for (const ProjectSheet& s : sheets) {
    ASSERT_TRUE(s.sheet) << s.error;
    for (const Rml::Rule& rule : s.sheet->rules()) {
      for (const Rml::Declaration& d : *rule.declarations) declarations.emplace_back(s.path, &d);
    }
    for (const auto& [name, frames] : s.sheet->keyframes()) {
      for (const Rml::KeyframeBlock& block : frames.blocks) {
        for (const Rml::Declaration& d : block.declarations) declarations.emplace_back(s.path, &d);
      }
    }
  }
  for (const auto& [path, d] : declarations) {
    if (d->name.rfind("--", 0) == 0) custom[d->name] = d->value;
  }
  const auto lookup = [&](std::string_view name) -> const std::string* {
    auto it = custom.find(name);
    return it == custom.end() ? nullptr : &it->second;
  };
  for (const auto& [path, d] : declarations) {
    if (d->name.rfind("--", 0) == 0) continue;
    const std::string where = path + ": " + d->name + ": " + d->value;
    const std::optional<std::string> value =
        d->has_var ? Rml::style::substitute_vars(d->value, lookup) : std::optional<std::string>(d->value);
    ASSERT_TRUE(value) << where << " names a custom property no sheet sets";
    std::vector<Rml::Declaration> longhands;
    ASSERT_TRUE(Rml::style::expand_declaration(d->name, *value, false, longhands)) << where;
    for (const Rml::Declaration& x : longhands) {
      const auto id = Rml::style::find_property(x.name);
      ASSERT_TRUE(id) << where;
      EXPECT_TRUE(Rml::style::has_effect(*id)) << where << ": read without effect";
      Rml::ComputedValues cv;
      EXPECT_TRUE(Rml::style::apply_property(*id, x.value, nullptr, Rml::style::UnitContext{}, cv))
          << where << ": the value is not applied";
      if (x.name == "transition") {
        EXPECT_EQ(Rml::motion::unmoved_transition_properties(x.value), std::vector<std::string>{})
            << where << ": lists properties no transition moves";
      }
      if (auto reader = kPainted.find(x.name); reader != kPainted.end()) {
        EXPECT_TRUE(reader->second(x.value)) << where << ": the painter leaves some of it out";
      }
    }
  }
}

// The checks above catch what they are there for.
TEST(ProjectSheets, ChecksRefuseWhatTheEngineWouldIgnore) {
  EXPECT_FALSE(Rml::style::has_effect(*Rml::style::find_property("cursor")));
  EXPECT_TRUE(Rml::style::has_effect(*Rml::style::find_property("opacity")));
  EXPECT_EQ(Rml::motion::unmoved_transition_properties("opacity transfrom 0.2s cubic-out, display 1s"),
            (std::vector<std::string>{"transfrom", "display"}));
  EXPECT_EQ(Rml::motion::unmoved_transition_properties("opacity transform border-radius 0.3s, all 1s"),
            std::vector<std::string>{});
  const struct {
    bool (*reads)(const std::string&);
    const char* value;
    bool want;
  } cases[] = {
      {Rml::paint::reads_transform, "translateX(40dp) scale(0.5) rotate(10deg)", true},
      {Rml::paint::reads_transform, "none", true},
      {Rml::paint::reads_transform, "skew(10deg)", false},
      {Rml::paint::reads_transform, "translateX(x)", false},
      {Rml::paint::reads_decorator, "vertical-gradient(#1a1446 #3b2a6b)", true},
      {Rml::paint::reads_decorator, "image(star.png)", false},
      {Rml::paint::reads_box_shadow, "0 8dp 24dp 0 rgba(0, 0, 0, 40%), 0 0 2dp #fff inset", true},
      {Rml::paint::reads_box_shadow, "0 8dp 24dp 0 rgba(0, 0, 0, 40%), glow", false},
      {Rml::paint::reads_filter, "blur(4dp) opacity(50%) drop-shadow(2dp 2dp #000)", true},
      {Rml::paint::reads_filter, "blur(0) sepia()", true},
      {Rml::paint::reads_filter, "blur(4dp) url(#x)", false},
      {Rml::paint::reads_filter, "grayscale(-1)", false},
      {Rml::paint::reads_backdrop_filter, "blur(8dp)", true},
      {Rml::paint::reads_backdrop_filter, "blur(8dp) opacity(50%)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.reads(c.value), c.want) << c.value;
}

}  // namespace
