// The picture preset chooser in both forms, its once-per-run first-run
// offer, and the start menu holding back presses until a preset is chosen.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "port/settings/settings_fixture.h"
#include "port/ui/start_menu_fixture.h"
#include "qstl/settings/config_file.h"
#include "qstl/ui/preset_window.h"
#include "qstl/ui/widgets.h"

namespace qstl::ui::test {
namespace {

// The values seeded here are markers. The presets must leave daySpeed at 250 and msaa at 4, and
// checkForUpdates starts true so that pressing the toggle shows as a change to false.
class Presets : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    auto& s = qstl::settings();
    s.interface.presetChosen.set(false);
    s.interface.checkForUpdates.set(true);
    s.cheat.daySpeed.set(250);
    s.video.msaa.set(4);
  }
  void TearDown() override {
    auto& s = qstl::settings();
    // The settings object is shared by the tests, so this list covers the seeded values plus the
    // five picture settings a preset writes. If a preset starts writing another setting, add it
    // here and in FirstRunMenu::TearDown, or its value carries over into later tests. The element
    // type is spelled out because pointers to settings of different value types need their common
    // base to share one list.
    for (skellan::config::VarBase* var : std::initializer_list<skellan::config::VarBase*>{
             &s.interface.presetChosen, &s.interface.checkForUpdates, &s.cheat.daySpeed, &s.video.msaa,
             &s.video.aspectRatio, &s.video.internalResolution, &s.video.anisotropy, &s.video.frameRate,
             &s.video.smoothMotion}) {
      var->reset();
    }
    HeadlessUi::TearDown();
  }
};

TEST_F(Presets, ChoosingAppliesThePictureSettingsAndCloses) {
  struct Case {
    bool first_run;
    Preset preset;
    AspectRatio aspect;
    int resolution, anisotropy;
    const char* frame_rate;
    bool smooth;
  };
  // Both forms are tried with both presets, and the presets alternate. From the second round on,
  // all five picture values must change: going from Modern to Original takes anisotropy from 16 to
  // 1 and resolution from 0 to 1. A preset that skipped one would leave the previous round's value
  // and fail.
  for (const Case& c : {Case{true, Preset::modern, AspectRatio::automatic, 0, 16, "display", true},
                        Case{false, Preset::original, AspectRatio::original, 1, 1, "original", false},
                        Case{false, Preset::modern, AspectRatio::automatic, 0, 16, "display", true},
                        Case{true, Preset::original, AspectRatio::original, 1, 1, "original", false}}) {
    SCOPED_TRACE(::testing::Message() << "first run " << c.first_run << ", preset " << static_cast<int>(c.preset));
    // A first-run round leaves this true, which would break the next round's expectation that the
    // other form leaves it false.
    qstl::settings().interface.presetChosen.set(false);
    // Cleared before the window is pushed, so the cues expected below are the whole sequence from
    // opening through the click.
    cues_.clear();
    auto* w = static_cast<PresetWindow*>(push_document(std::make_unique<PresetWindow>(c.first_run), true));
    w->focus_default();
    frame();
    Rml::Element* root = w->window_element();
    EXPECT_TRUE(root->IsClassSet("open"));
    EXPECT_EQ(root->IsClassSet("first-run"), c.first_run);
    EXPECT_EQ(root->QuerySelector(".bool-button") != nullptr, c.first_run) << "the update-check toggle";
    EXPECT_EQ(w->choice(Preset::modern)->label(), "Modern");
    EXPECT_EQ(w->choice(Preset::original)->label(), "Original");
    // Modern gets the focus even in the third round, when Original's values are in force.
    EXPECT_EQ(focused(), w->choice(Preset::modern)->element());

    click(w->choice(c.preset)->element());
    EXPECT_EQ(cues_, (std::vector<int>{6, 1}));
    EXPECT_TRUE(w->is_closed());
    const auto& video = qstl::settings().video;
    EXPECT_EQ(video.aspectRatio.get(), c.aspect);
    EXPECT_EQ(video.internalResolution.get(), c.resolution);
    EXPECT_EQ(video.anisotropy.get(), c.anisotropy);
    EXPECT_EQ(video.frameRate.get(), c.frame_rate);
    EXPECT_EQ(video.smoothMotion.get(), c.smooth);
    EXPECT_EQ(video.msaa.get(), 4) << "a setting that needs a restart is left alone";
    EXPECT_EQ(qstl::settings().cheat.daySpeed.get(), 250) << "cheats stay as they are";
    // The choice is recorded as made in the first-run form alone; the other form applies the same
    // values and leaves the flag as it was.
    EXPECT_EQ(qstl::settings().interface.presetChosen.get(), c.first_run);
    frame();
  }
}

TEST_F(Presets, KeysMoveBetweenChoicesAndTheToggleAndBackLeavesTheSettings) {
  auto* w = static_cast<PresetWindow*>(push_document(std::make_unique<PresetWindow>(true), true));
  w->focus_default();
  frame();
  key(SDLK_RIGHT);
  EXPECT_EQ(focused(), w->choice(Preset::original)->element());
  key(SDLK_RIGHT);  // no choice after the last
  EXPECT_EQ(focused(), w->choice(Preset::original)->element());
  key(SDLK_DOWN);
  Rml::Element* toggle = w->window_element()->QuerySelector(".bool-button");
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->Contains(focused()));
  key(SDLK_RETURN);
  EXPECT_FALSE(qstl::settings().interface.checkForUpdates.get());
  EXPECT_FALSE(w->is_closed()) << "the toggle does not choose";
  // Down was pressed from Original, yet two Ups from the toggle end on Modern. The stop in between
  // is not checked.
  key(SDLK_UP);
  key(SDLK_UP);
  EXPECT_EQ(focused(), w->choice(Preset::modern)->element());
  cues_.clear();
  key(SDLK_ESCAPE);
  EXPECT_EQ(cues_, (std::vector<int>{7}));
  EXPECT_TRUE(w->is_closed());
  EXPECT_FALSE(qstl::settings().interface.presetChosen.get());
  // It takes both checks to show that neither preset was applied: automatic rules out Original but
  // is also Modern's value, while an anisotropy of 1 rules out Modern, which sets 16.
  EXPECT_EQ(qstl::settings().video.aspectRatio.get(), AspectRatio::automatic) << "nothing applied";
  EXPECT_EQ(qstl::settings().video.anisotropy.get(), 1);
  frame();
}

TEST_F(Presets, TheFirstRunChoiceIsSavedAtOnce) {
  qstl::testing_support::ScratchSettingsFile settings_file("qstl-presets");
  const std::string& path = settings_file.path();
  settings_file.load();  // a missing file points the store there
  auto* w = static_cast<PresetWindow*>(push_document(std::make_unique<PresetWindow>(true), true));
  frame();
  w->choose(Preset::original);
  // The file is read before another frame runs, so choose() itself must have written it. The
  // searches match the saved text exactly, including the space after the colon.
  std::ifstream file(path);
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("\"interface.presetChosen\": true"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"video.aspectRatio\": \"original\""), std::string::npos) << saved;
  frame();
}

TEST_F(Presets, TheOfferOpensOncePerRunAndOnlyWhileNoPresetIsChosen) {
  auto count = [] {
    int n = 0;
    for_each_open_document([&](Document& d) { n += dynamic_cast<PresetWindow*>(&d) != nullptr ? 1 : 0; });
    return n;
  };
  // An offer made while a preset is already chosen opens nothing and must not use up the run's one
  // offer, because the next call still has to open the chooser. The test therefore also needs that
  // offer unspent when it starts.
  qstl::settings().interface.presetChosen.set(true);
  offer_preset_window();
  frame();
  EXPECT_EQ(count(), 0);
  qstl::settings().interface.presetChosen.set(false);
  offer_preset_window();
  frame();
  ASSERT_EQ(count(), 1);
  auto* w = dynamic_cast<PresetWindow*>(top_interactive_document());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->first_run());
  EXPECT_EQ(focused(), w->choice(Preset::modern)->element()) << "the offer gives the chooser the focus";
  key(SDLK_ESCAPE);
  frame();
  // Escape left presetChosen false, so the flag alone would allow another chooser; what stops it
  // is the offer already made.
  offer_preset_window();  // not a second time in this run
  frame();
  EXPECT_EQ(count(), 0);
}

// The start menu with no preset chosen yet. The flag is cleared after the base SetUp, which is
// still in time because the offer comes when the intro ends.
class FirstRunMenu : public StartMenu {
 protected:
  void SetUp() override {
    StartMenu::SetUp();
    qstl::settings().interface.presetChosen.set(false);
  }
  void TearDown() override {
    qstl::settings().interface.presetChosen.reset();
    for (skellan::config::VarBase* var : std::initializer_list<skellan::config::VarBase*>{
             &qstl::settings().video.aspectRatio, &qstl::settings().video.internalResolution,
             &qstl::settings().video.anisotropy, &qstl::settings().video.frameRate,
             &qstl::settings().video.smoothMotion}) {
      var->reset();
    }
    StartMenu::TearDown();
  }
};

TEST_F(FirstRunMenu, PressesWaitForTheChooserThatFollowsTheIntro) {
  item(2)->Focus(true);
  key(SDLK_RETURN);  // during the intro: only ends it
  EXPECT_TRUE(menu_->intro_done());
  EXPECT_EQ(mods_pressed_, 0);
  frame();
  auto* w = dynamic_cast<PresetWindow*>(top_interactive_document());
  ASSERT_NE(w, nullptr) << "the chooser opens on the next update";
  EXPECT_EQ(focused(), w->choice(Preset::modern)->element());
  // This click must neither run the entry nor keep the focus: the Return below relies on Modern
  // being focused again to make the choice.
  click(item(2));  // the menu below only hands the focus back
  EXPECT_EQ(mods_pressed_, 0);
  EXPECT_EQ(focused(), w->choice(Preset::modern)->element());
  key(SDLK_RETURN);
  EXPECT_TRUE(qstl::settings().interface.presetChosen.get());
  frame();
  EXPECT_EQ(top_interactive_document(), menu_);
  // The same click that was held back above now counts, taking mods_pressed_ from 0 to 1.
  click(item(2));
  EXPECT_EQ(mods_pressed_, 1);
}

TEST_F(FirstRunMenu, AChooserClosedWithoutAChoiceIsNotOfferedAgain) {
  settle();
  auto* w = dynamic_cast<PresetWindow*>(top_interactive_document());
  ASSERT_NE(w, nullptr) << "the intro's end offers the chooser";
  key(SDLK_ESCAPE);
  frame();
  EXPECT_EQ(top_interactive_document(), menu_);
  click(item(2));  // the offer is spent: presses go through
  EXPECT_EQ(mods_pressed_, 1);
  // The flag is still false although the click went through, so an unmade choice does not by
  // itself hold presses back once the chooser has been closed.
  EXPECT_FALSE(qstl::settings().interface.presetChosen.get());
}

}  // namespace
}  // namespace qstl::ui::test
