// The row help panel and its live parts: LiveRml rewrites only on change,
// the reset button's visibility, greying and key hint, the lock notes of
// each layer, the restart notes as a value leaves and regains its start
// value, the experimental note last, and a title shown as written.
#include <gtest/gtest.h>

#include "port/ui/settings/settings_fixture.h"
#include "qstl/launcher.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/restart.h"
#include "qstl/session/game_thread.h"
#include "rml/draw_list.h"
#include "rml/freetype_font_engine.h"
#include "support/artifacts.h"
#include "ui/settings/row_controls.h"
#include "vesper/input/bindings.h"

namespace qstl::ui::test {
namespace {

using Level = RowSpec::Level;

// Sets just the label and the level, so the other fields keep the defaults of RowSpec. A test that
// needs help text sets it on the returned copy before moving that into the builder.
RowSpec spec(const char* label, Level level = Level::Basic) {
  RowSpec s;
  s.label = label;
  s.level = level;
  return s;
}

// Puts single controls on a bare RowPage, without a settings window. The page refreshes its root
// on every update, so a change made by a test shows after the next frame(). There is no TearDown
// here that resets settings: a test that changes one must put it back itself.
class RowParts : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    // The document stack takes the ownership and page_ only borrows. The cast holds because the
    // document pushed is the RowPage made on this line.
    page_ = static_cast<RowPage*>(push_document(std::make_unique<RowPage>(), true));
  }
  RowPage* page_ = nullptr;
};

TEST_F(RowParts, LiveRmlWritesOnlyWhenItsMarkupChanges) {
  std::string markup;
  // The lambda reads the local string by reference, so assigning to `markup` is all a step below
  // has to do; the refresh in the next frame asks for it again.
  auto* live = page_->root.add<LiveRml>("help-notes", [&] { return markup; });
  frame();
  EXPECT_FALSE(live->element()->IsVisible());
  EXPECT_FALSE(live->focus());
  markup = "<b>one</b>";
  frame();
  // Fatal on failure, because the steps below dereference child 0.
  ASSERT_EQ(live->element()->GetNumChildren(), 1);
  EXPECT_TRUE(live->element()->IsVisible());
  // The spy: the child the markup made survives every refresh with the
  // same answer and goes when the markup is written again.
  Rml::ObserverPtr<Rml::Element> spy = live->element()->GetChild(0)->GetObserverPtr();
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_NE(spy.get(), nullptr);
  markup = "<b>two</b>";
  frame();
  // An observer pointer reads null once its element is destroyed, so null here shows that the old
  // child was replaced and not edited in place.
  EXPECT_EQ(spy.get(), nullptr);
  EXPECT_EQ(text_of(live->element()->GetChild(0)), "two");
  markup.clear();
  frame();
  EXPECT_FALSE(live->element()->IsVisible());
  // The same markup as before the clearing. It has to count as a change from the empty string; a
  // control that compared it with the last text it had shown would stay hidden.
  markup = "<b>two</b>";
  frame();
  EXPECT_TRUE(live->element()->IsVisible());
}

TEST_F(RowParts, ResetButtonShowsWhileChangedGreysWhileLockedAndHintsTheKey) {
  auto& vsync = qstl::settings().video.vsync;
  // A copy, not a reference: the table is shared by the whole process, is overwritten twice below
  // and is put back from this copy at the end.
  const vesper::input::KeyboardPortBindings saved = vesper::input::keyboard_table(0);
  vesper::input::keyboard_table(0) = vesper::input::unbound_keyboard_table();
  // Built while port 0 has no keys, so it gets no key hint. The order matters: the default keys
  // applied afterwards give a hint to `keyed`, but the button that already exists stays without
  // one.
  auto* pad_only = page_->root.add<ResetButton>(vsync, [](const skellan::config::VarBase& v) {
    return differs_from_default(v);
  });
  vesper::input::apply_default_keys(0);
  vesper::input::set_keyboard_enabled(0, true);
  auto* keyed = page_->root.add<ResetButton>(vsync, [](const skellan::config::VarBase& v) {
    return differs_from_default(v);
  });
  frame();
  EXPECT_EQ(pad_only->key_hint(), nullptr);
  ASSERT_NE(keyed->key_hint(), nullptr);
  EXPECT_FALSE(text_of(keyed->key_hint()).empty());
  EXPECT_EQ(text_of(keyed->pad_hint()), "Y");
  // At the default: hidden and refusing the focus.
  EXPECT_FALSE(keyed->element()->IsVisible());
  EXPECT_FALSE(keyed->focus());
  // The default of vsync is on, so false is what makes the button appear.
  vsync.set(false, false);
  frame();
  EXPECT_TRUE(keyed->element()->IsVisible());
  EXPECT_TRUE(keyed->focus());
  struct Input {
    bool gamepad;
    bool key_shown;
  };
  // Keyboard, gamepad, keyboard: the hint has to swap in both directions. `pad_only` has no key
  // hint to swap to and so keeps its gamepad hint in all three rounds.
  for (const Input input : {Input{false, true}, Input{true, false}, Input{false, true}}) {
    if (input.gamepad) {
      pad(SDL_GAMEPAD_BUTTON_DPAD_UP);
    } else {
      key(SDLK_UP);
    }
    frame();
    EXPECT_EQ(keyed->key_hint()->IsVisible(), input.key_shown) << input.gamepad;
    EXPECT_EQ(keyed->pad_hint()->IsVisible(), !input.key_shown) << input.gamepad;
    EXPECT_TRUE(pad_only->pad_hint()->IsVisible()) << input.gamepad;
  }
  // The layer holds the same false that was set above, so between the two frames only the lock
  // changes and not the value.
  vsync.set_on_layer(environment_layer(), false);
  frame();
  EXPECT_TRUE(keyed->element()->HasAttribute("disabled"));
  // The lock goes first, then the value, then the key table, so that later tests find the shared
  // settings and bindings as they were.
  environment_layer().release(vsync);
  vsync.reset();
  vesper::input::keyboard_table(0) = saved;
}

// A match runs while installed.
class RunningMatch : public qstl::session::GameThread {
 public:
  bool match_started() override { return true; }
  bool ended() override { return false; }
  bool exists() override { return true; }
};

TEST_F(SettingsPage, LockNotesNameTheirLayer) {
  auto& s = qstl::settings();
  // The first argument is the name that the generic note prints, as in "Set by command line."
  skellan::config::Layer forced("command line", 150, false);
  // The lock functions below capture these locals by reference, and install() is handed a plain
  // pointer. Each round therefore uninstalls the match again, well before it goes out of scope.
  RunningMatch match;
  // Emplacing constructs the fake session, which installs itself; resetting destroys it, which
  // uninstalls it. An empty optional thus means that no fake online game is there.
  std::optional<OnlineInPhase> online;
  struct Case {
    const char* what;
    std::function<void()> lock;
    std::string note;
  };
  const Case cases[] = {
      {"environment", [&] { s.video.vsync.set_on_layer(environment_layer(), false); },
       "Set by the environment variable <b>QSTL_VSYNC</b>. Remove it to change this here."},
      {"command line", [&] { s.video.vsync.set_on_layer(forced, false); }, "Set by command line."},
      {"netplay, no match", [&] { s.video.vsync.set_on_layer(netplay_layer(), false); },
       "Locked while a replay or harness session runs."},
      // A replay runs the game's session with no online game behind it.
      {"netplay, a replay",
       [&] {
         qstl::session::install(&match);
         s.video.vsync.set_on_layer(netplay_layer(), false);
       },
       "Locked while a replay or harness session runs."},
      {"netplay, the online match starting",
       [&] {
         online.emplace(3);
         s.video.vsync.set_on_layer(netplay_layer(), false);
       },
       "Set by the host of this online game."},
      {"netplay, the online match running",
       [&] {
         online.emplace(4);
         s.video.vsync.set_on_layer(netplay_layer(), false);
       },
       "Set by the host of this online game."},
  };
  for (const Case& c : cases) {
    // The lock is in place before the page is built, so the first help shown already has to carry
    // the note.
    c.lock();
    open([&](RowBuilder& rows) { rows.toggle(s.video.vsync, spec("VSync")); }, {&s.video.vsync});
    show_help(0);
    Rml::Element* notes = help_child("help-notes");
    ASSERT_NE(notes, nullptr) << c.what;
    // Compares the whole markup and not a part of it, so a second note beside the lock note would
    // fail too. The last four cases lock through the same layer and differ only in the session
    // behind it.
    EXPECT_EQ(notes->GetInnerRML(),
              help_note("lock", "\xEE\xA2\x97", c.note))
        << c.what;
    // Greyed, modified and still showing its help under the pointer.
    EXPECT_TRUE(row(0).control->is_disabled()) << c.what;
    window_->request_close();
    frame();
    // Each case uses one layer, but all three are released so that the loop need not know which.
    // Together with the two lines below, this starts the next case without a lock, a match or an
    // online game.
    for (skellan::config::Layer* layer : {&environment_layer(), &forced, &netplay_layer()}) layer->release(s.video.vsync);
    qstl::session::install(nullptr);
    online.reset();
  }
}

TEST_F(SettingsPage, RestartNoteAlternatesAsTheValueLeavesAndRegainsItsStartValue) {
  auto& s = qstl::settings();
  // Without this the experimental row would be left out of the page, and row(1) further down would
  // be out of range.
  s.interface.advancedSettings.set(true, false);
  // Taken while msaa is still at its default of 1. The notes compare with this record: 4 is then
  // pending, and going back to 1 is not.
  record_restart_baseline();
  open(
      [&](RowBuilder& rows) {
        rows.choice(s.video.msaa, std::vector<Choice<int>>{{1, "Off", true}, {4, "4x", true}}, spec("Anti-aliasing"));
        rows.toggle(s.video.allowCpuAdapter, spec("Software rendering", Level::Experimental));
      },
      {&s.video.msaa, &s.video.allowCpuAdapter});
  show_help(0);
  Rml::Element* notes = help_child("help-notes");
  ASSERT_NE(notes, nullptr);
  const std::string restart = help_note("restart", "\xEF\x81\x93", "Changes take effect after a restart.");
  const std::string pending = help_note("restart pending", "\xEF\x81\x93", "Takes effect after Quistal restarts.");
  EXPECT_EQ(notes->GetInnerRML(), restart);
  EXPECT_FALSE(help_child("help-default")->IsVisible());
  // Leaves the start value, regains it and leaves it again. The start value is also the default
  // here, so the default line appears and goes in step with the pending note. The loop has to end
  // on 4, since the reset press below needs a changed value.
  for (const int value : {4, 1, 4}) {
    s.video.msaa.set(value, false);
    frame();
    EXPECT_EQ(notes->GetInnerRML(), value == 1 ? restart : pending) << value;
    EXPECT_EQ(help_child("help-default")->IsVisible(), value != 1) << value;
  }
  EXPECT_EQ(help_child("help-default")->GetInnerRML(), "Default: Off");
  // The reset press: the default, cue 10, and the focus back on the row.
  auto* reset = dynamic_cast<ResetButton*>(help_->children().back().get());
  ASSERT_NE(reset, nullptr);
  // Drops the cues of the steps before, so that the comparison below sees only the sound of the
  // press.
  cues_.clear();
  reset->press();
  EXPECT_EQ(s.video.msaa.get(), 1);
  EXPECT_EQ(cues_, std::vector<int>{10});
  // The press only records which row is to get the focus. The next frame moves the focus there and
  // clears the request, which is why both are checked again after frame().
  EXPECT_EQ(window_->pending_focus_row, &row(0));
  frame();
  EXPECT_EQ(focused(), row(0).control->element());
  EXPECT_EQ(window_->pending_focus_row, nullptr);

  // A locked experimental restart row: lock first, experimental last.
  s.video.allowCpuAdapter.set_on_layer(environment_layer(), true);
  show_help(1);
  const std::string experimental =
      help_note("experimental", "\xEE\xA9\x8B", "Experimental: this may not work properly yet.");
  // Looked up anew, because show_help(1) fills the pane for another row and `notes` came from the
  // help of row 0.
  const std::string all = help_child("help-notes")->GetInnerRML();
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  EXPECT_EQ(all.rfind(help_note("lock", "\xEE\xA2\x97",
                                "Set by the environment variable <b>QSTL_ALLOW_CPU_ADAPTER</b>. Remove it to change "
                                "this here."),
                      0),
            0u)
      << all;
  EXPECT_NE(all.find(pending), std::string::npos) << all;
  // Guards the subtraction below: the sizes are unsigned, so a shorter text would wrap round to a
  // huge offset and substr would throw.
  ASSERT_GE(all.size(), experimental.size());
  EXPECT_EQ(all.substr(all.size() - experimental.size()), experimental) << all;
  // TearDown resets values but releases no layer, so the lock has to be undone here. It goes
  // before the new baseline, which would otherwise record the locked value as the start value.
  environment_layer().release(s.video.allowCpuAdapter);
  record_restart_baseline();
}

// With no start menu taking input the game counts as launched, as it does
// once the start menu has handed over.
TEST_F(SettingsPage, TheStartMenuWindowNotesQuickRestartsAndNextLaunches) {
  auto& s = qstl::settings();
  ASSERT_TRUE(qstl::launcher::prelaunch_done());
  const std::string quick =
      help_note("restart", "\xEF\x81\x93", "Quistal restarts for a moment to apply this. You come straight back here.");
  const std::string each = help_note("next-launch", "\xEE\xA2\xB5", "Used each time Quistal starts.");
  // The trailing true opens the start menu's form of the window, which words its notes differently
  // from the in-game form. The list of touched settings is empty because this test changes none.
  open(
      [&](RowBuilder& rows) {
        rows.toggle(s.video.allowCpuAdapter, spec("Software Rendering"));
        rows.toggle(s.audio.enabled, spec("Enable Audio"));
        rows.text(s.backend.discPath, "(none)", -1, "", spec("Disc Image"));
        rows.toggle(s.game.skipBootLogos, spec("Skip Boot Logos"));
        rows.toggle(s.interface.liveBackground, spec("Live Background"));
        rows.toggle(s.video.fullscreen, spec("Fullscreen"));
      },
      {}, true);
  // Runs parallel to the rows above, by index: the first three restart at once, Skip Boot Logos
  // waits for the next launch, and the last two have no note. For those the help-notes element
  // must still exist, only empty, since the loop dereferences it.
  const std::string want[] = {quick, quick, quick, each, "", ""};
  for (size_t i = 0; i < std::size(want); ++i) {
    show_help(i);
    EXPECT_EQ(help_child("help-notes")->GetInnerRML(), want[i]) << row(i).spec.label;
  }
}

TEST_F(SettingsPage, HelpShowsTheTitleAsWrittenAndOnlyRowsWithADefaultGetAResetButton) {
  auto& s = qstl::settings();
  open([&](RowBuilder& rows) {
    // A label that would open a bold element if it were parsed as markup. The help text below is
    // the opposite case: its line break has to survive as markup.
    RowSpec odd = spec("<b>&\"");
    odd.help = "Line one<br/>line two";
    rows.toggle(s.input.rumble, std::move(odd));
    rows.info(spec("Version"), "0.1.0");
  });
  show_help(0);
  Rml::Element* title = help_child("help-title");
  ASSERT_NE(title, nullptr);
  // One child is the text itself.
  EXPECT_EQ(title->GetNumChildren(), 1);
  EXPECT_EQ(text_of(title), "<b>&\"");
  std::vector<Rml::Element*> bodies;
  help_->element()->QuerySelectorAll(bodies, "div.help-body");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]->GetInnerRML(), "Line one<br/>line two");
  // Checks that the line exists, not that it shows: rumble is at its default, where the line stays
  // hidden.
  EXPECT_NE(help_child("help-default"), nullptr);
  show_help(1);
  // An info row has no variable behind it, hence nothing to compare with a default and nothing to
  // reset.
  EXPECT_EQ(help_child("help-default"), nullptr);
  EXPECT_EQ(help_child("button"), nullptr);
}

}  // namespace
}  // namespace qstl::ui::test

namespace qstl::ui::test {
namespace {

// A settings page through the engine's reference rasterizer, saved for a
// person to look at (build/test-artifacts/settings_rows_reference.png):
// a locked row, a changed restart row with its help, default line and
// reset button, a stepper and an advanced-options footer.
TEST_F(SettingsPage, ReferenceRasterShowsRowsAndHelp) {
  auto& s = qstl::settings();
  // Recorded before the changes below, so that msaa at 4 counts as waiting for a restart.
  record_restart_baseline();
  s.video.vsync.set_on_layer(environment_layer(), false);
  s.video.msaa.set(4, false);
  // Its row is advanced and therefore left out; being changed, it is what makes the footer appear.
  s.tools.perfOverlay.set(true, false);
  open(
      [&](RowBuilder& rows) {
        rows.section = "Display";
        rows.toggle(s.video.vsync, spec("VSync"));
        RowSpec aa = spec("Anti-aliasing");
        aa.help = "Smooths jagged edges.";
        rows.choice(s.video.msaa, std::vector<Choice<int>>{{1, "Off", true}, {4, "4x", true}}, std::move(aa));
        rows.stepper(s.cheat.daySpeed, {0, 25, 50, 100, 200}, [](int v) { return std::to_string(v) + "%"; },
                     spec("Day Speed"));
        rows.toggle(s.tools.perfOverlay, spec("Performance overlay", Level::Advanced));
      },
      {&s.video.vsync, &s.video.msaa, &s.tools.perfOverlay, &s.cheat.daySpeed});
  show_help(1);
  for (int i = 0; i < 3; ++i) frame(200);
  context_->Update();
  // build_draw_list is given the concrete FreeType engine, while the context hands out a general
  // one.
  auto* fonts = dynamic_cast<Rml::FreeTypeFontEngine*>(context_->font_engine());
  ASSERT_NE(fonts, nullptr);
  Rml::DrawList list;
  Rml::build_draw_list(*context_, fonts, list);
  const Rml::Image image = Rml::rasterize(list, 1920, 1080);
  EXPECT_TRUE(Rml::write_png(image, test_support::artifact_path("settings_rows_reference.png").string()));
  // The reset button is drawn where layout put it, lighter than the panel.
  Rml::Element* reset = help_child("button");
  ASSERT_NE(reset, nullptr);
  ASSERT_TRUE(reset->IsVisible());
  const Rml::LayoutBox& box = reset->GetBox();
  // Layout boxes serve directly as pixel positions. With a box at x 100, y 50, 80 wide and 20
  // high, this reads the pixel (104, 60) inside the button and the next line reads (220, 60) on
  // the panel to its right.
  const Rml::Colour inside = image.pixel(static_cast<int>(box.x + 4), static_cast<int>(box.y + box.height / 2));
  const Rml::Colour panel = image.pixel(static_cast<int>(box.x + box.width + 40), static_cast<int>(box.y + box.height / 2));
  // The sum of the three channels stands for brightness, so the check does not depend on exact
  // theme colours.
  EXPECT_GT(inside.red + inside.green + inside.blue, panel.red + panel.green + panel.blue);
  environment_layer().release(s.video.vsync);
  record_restart_baseline();
}

}  // namespace
}  // namespace qstl::ui::test
