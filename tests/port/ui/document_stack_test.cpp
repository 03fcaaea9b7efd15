// Documents and stacks on a headless context: push, suspend and resume,
// closing at the end of the frame, pop_to_or_push, the gamepad bridge table,
// the input-kind flags, pass-through overlays and the menu toggle.
#include <gtest/gtest.h>

#include "qstl/ui/component.h"
#include "port/ui/ui_fixture.h"

namespace qstl::ui::test {
namespace {

// Pushes small two-button documents on the stack and checks which of them is open, takes input,
// holds the focus or still exists after each step. Probe records the keys and navigation commands
// that reach it, so a test can send a key, a gamepad button or a mouse click and see where it
// ended up. Closing takes two steps: a closed document stops taking input at once but stays on the
// stack until the frame ends. The last tests cover the sounds, the menu scale and the parsing of
// style text.
const char* kMarkup =
    "<rml><head><style>button { width: 200dp; height: 40dp; }</style></head>"
    "<body><button id=\"first\">First</button><button id=\"second\">Second</button></body></rml>";

// A document with two buttons that records what reached it.
class Probe : public Document {
 public:
  explicit Probe(std::string name, bool pass_through = false, DocumentScope scope = kScopeWindow)
      : Document(kMarkup, pass_through, scope), name(std::move(name)) {
    listen(document(), Rml::EventId::Keydown, [this](Rml::Event& e) {
      // Notes the key code as the document receives it, before it is turned into a command; a
      // missing parameter is recorded as 0.
      keys.push_back(e.GetParameter("key_identifier", 0));
    }, true);
  }
  // Counted in a static member because the probe itself is gone by the time a test wants to know.
  ~Probe() override { ++destroyed; }
  bool focus_default() override { return get("first")->Focus(true); }
  // Records every command offered, handled or not. Down is answered here by focusing the second
  // button, which gives the tests a visible effect; the rest goes to the base class.
  bool handle_nav_command(Rml::Event& e, NavCommand c) override {
    commands.push_back(c);
    if (c == NavCommand::down) return get("second")->Focus(true);
    return Document::handle_nav_command(e, c);
  }
  bool blocks_below() const override { return blocks; }

  std::string name;
  std::vector<int> keys;
  std::vector<NavCommand> commands;
  // Set by a test to make this document hold back the menu command for the stack.
  bool blocks = false;
  static inline int destroyed = 0;
};

class DocumentStack : public HeadlessUi {};

TEST_F(DocumentStack, PushSuspendResumeAndCloseAtFrameEnd) {
  // The counter is shared by all probes of the process, so earlier tests may have raised it.
  Probe::destroyed = 0;
  auto* a = static_cast<Probe*>(push_document(std::make_unique<Probe>("a"), true));
  EXPECT_TRUE(a->is_open());
  EXPECT_EQ(focused(), a->get("first"));  // show gives the default focus
  EXPECT_TRUE(any_document_captures_input());

  auto* b = static_cast<Probe*>(push_document(std::make_unique<Probe>("b"), true));
  // Pushing b did not suspend a, so the test does it by hand; resuming later depends on a having
  // been open at this point.
  a->suspend();
  EXPECT_FALSE(a->is_open());
  EXPECT_TRUE(a->is_interactive());  // suspended, not closed
  EXPECT_EQ(top_interactive_document(), b);

  // With true the document is closed and not just hidden, so it drops out of the search for the
  // top interactive document right away.
  b->hide(true);
  EXPECT_TRUE(b->is_closed());
  EXPECT_EQ(stack_size(), 2);  // still there until the frame ends
  EXPECT_EQ(top_interactive_document(), a);
  apply_top_document_state();  // resumes a: it was open at suspend
  EXPECT_TRUE(a->is_open());
  frame();
  EXPECT_EQ(stack_size(), 1);
  EXPECT_EQ(Probe::destroyed, 1);

  int seen = 0;
  for_each_open_document([&](Document&) { ++seen; });
  EXPECT_EQ(seen, 1);
  // Hiding for input takes the document out of both the top search and the walk over open
  // documents, though it stays on the stack.
  a->set_hidden_for_input(true);
  EXPECT_EQ(top_interactive_document(), nullptr);
  seen = 0;
  for_each_open_document([&](Document&) { ++seen; });
  EXPECT_EQ(seen, 0);
}

TEST_F(DocumentStack, ResumeWithoutSuspendGivesTheDefaultFocus) {
  auto* a = static_cast<Probe*>(push_document(std::make_unique<Probe>("a"), false));
  EXPECT_FALSE(a->is_open());
  // Resuming doesn't open a document that was pushed without being shown.
  a->resume();
  EXPECT_FALSE(a->is_open());
  a->show();
  // Takes the focus away, so that only the resume below can bring it back to the first button.
  context_->set_focus(nullptr, false);
  a->resume();
  EXPECT_EQ(focused(), a->get("first"));
}

TEST_F(DocumentStack, PopToOrPushReusesTheOpenDocumentOfItsType) {
  // A type of its own, so the search by type can tell this document from the plain probes around
  // it.
  struct Other : Probe {
    Other() : Probe("other") {}
  };
  auto* start = static_cast<Probe*>(push_document(std::make_unique<Probe>("start", false, kScopeStartMenu), true));
  int made = 0;
  auto factory = [&] {
    ++made;
    return std::make_unique<Other>();
  };
  // No Other is on the stack yet, so the factory runs once, and the callback then receives the new
  // document.
  Other* first = pop_to_or_push<Other>(factory, [](Other& o) { o.name = "called"; });
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(start->is_open());  // the start menu is suspended
  EXPECT_EQ(first->name, "called");
  EXPECT_EQ(focused(), first->get("first"));

  auto* above = static_cast<Probe*>(push_document(std::make_unique<Probe>("above"), true));
  // The existing Other lies below "above": it is shown again and "above" is hidden, without a
  // second call to the factory. An empty callback is allowed.
  Other* again = pop_to_or_push<Other>(factory, {});
  EXPECT_EQ(made, 1);
  EXPECT_EQ(again, first);
  EXPECT_FALSE(above->is_open());
  EXPECT_TRUE(first->is_open());
  // The top search goes by what is closed or kept from input, not by what is visible, so the
  // hidden document still comes first.
  EXPECT_EQ(top_interactive_document(), above);  // hidden, not closed
}

TEST_F(DocumentStack, GamepadButtonsBecomeNavigationKeys) {
  auto* a = static_cast<Probe*>(push_document(std::make_unique<Probe>("a"), true));
  struct Row {
    SDL_GamepadButton button;
    int key;
  };
  using namespace Rml::Input;
  const Row rows[] = {
      {SDL_GAMEPAD_BUTTON_SOUTH, KI_RETURN},         {SDL_GAMEPAD_BUTTON_EAST, KI_ESCAPE},
      {SDL_GAMEPAD_BUTTON_NORTH, KI_F13},            {SDL_GAMEPAD_BUTTON_BACK, KI_F1},
      {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, KI_PRIOR},  {SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, KI_NEXT},
      {SDL_GAMEPAD_BUTTON_DPAD_UP, KI_UP},           {SDL_GAMEPAD_BUTTON_DPAD_DOWN, KI_DOWN},
      {SDL_GAMEPAD_BUTTON_DPAD_LEFT, KI_LEFT},       {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, KI_RIGHT},
  };
  for (const Row& row : rows) {
    a->keys.clear();
    pad(row.button);
    // One press gives exactly one key, so neither the release nor a repeat adds a second.
    ASSERT_EQ(a->keys.size(), 1u) << row.button;
    EXPECT_EQ(a->keys[0], row.key) << row.button;
    if (!a->is_open()) a->show();  // Back toggled it
  }
  a->keys.clear();
  // This button has no entry in the bridge, so no key arrives at all.
  pad(SDL_GAMEPAD_BUTTON_WEST);
  EXPECT_TRUE(a->keys.empty());
}

TEST_F(DocumentStack, KeysMapToNavigationCommands) {
  using namespace Rml::Input;
  EXPECT_EQ(nav_command_of_key(KI_UP, 0), NavCommand::up);
  EXPECT_EQ(nav_command_of_key(KI_NEXT, 0), NavCommand::next_tab);
  EXPECT_EQ(nav_command_of_key(KI_PRIOR, 0), NavCommand::previous_tab);
  EXPECT_EQ(nav_command_of_key(KI_NUMPADENTER, 0), NavCommand::confirm);
  EXPECT_EQ(nav_command_of_key(KI_ESCAPE, 0), NavCommand::close);
  EXPECT_EQ(nav_command_of_key(KI_F1, 0), NavCommand::menu);
  // A modifier makes it a different key press: Shift with F1 is no menu command.
  EXPECT_EQ(nav_command_of_key(KI_F1, KM_SHIFT), NavCommand::none);
  // F13 is what the north button sends, but it reaches documents as a plain key and not as a
  // command.
  EXPECT_EQ(nav_command_of_key(KI_F13, 0), NavCommand::none);
}

TEST_F(DocumentStack, InputKindFollowsTheLastInput) {
  push_document(std::make_unique<Probe>("a"), true);
  pad(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
  EXPECT_TRUE(input::using_gamepad());
  EXPECT_FALSE(input::using_mouse());
  mouse_button(true);
  EXPECT_FALSE(input::using_gamepad());
  EXPECT_TRUE(input::using_mouse());
  // A key press clears both flags; the keyboard is the state in which neither is set.
  key(SDLK_DOWN);
  EXPECT_FALSE(input::using_gamepad());
  EXPECT_FALSE(input::using_mouse());
  SDL_Event weak{};
  weak.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
  // A small deflection, such as a resting stick may give, doesn't count as using the gamepad.
  weak.gaxis.value = 4000;
  send(weak);
  EXPECT_FALSE(input::using_gamepad());
  SDL_Event strong = weak;
  // The size of the deflection counts and not its sign, so -30000 switches the flag on.
  strong.gaxis.value = -30000;
  send(strong);
  EXPECT_TRUE(input::using_gamepad());
}

TEST_F(DocumentStack, PassThroughOverlayHandsNavigationToTheTopDocument) {
  auto* window = static_cast<Probe*>(push_document(std::make_unique<Probe>("window"), true));
  auto* overlay = static_cast<Probe*>(push_document(std::make_unique<Probe>("overlay", true, kScopeOverlay), true, true));
  overlay->get("first")->Focus(true);  // keys now start in the overlay
  key(SDLK_DOWN);
  // The key starts in the overlay, but the overlay's own handler isn't asked; the command goes to
  // the window below and moves the focus there.
  EXPECT_TRUE(overlay->commands.empty());
  ASSERT_EQ(window->commands.size(), 1u);
  EXPECT_EQ(window->commands[0], NavCommand::down);
  EXPECT_EQ(focused(), window->get("second"));
}

TEST_F(DocumentStack, MenuCommandTogglesUnlessBlockedBelow) {
  auto* below = static_cast<Probe*>(push_document(std::make_unique<Probe>("below"), false));
  auto* menu = static_cast<Probe*>(push_document(std::make_unique<Probe>("menu"), false));
  key(SDLK_F1);  // nothing shown: offered to the stack from the top
  EXPECT_TRUE(menu->is_open());
  EXPECT_FALSE(below->is_open());
  // Opening plays cue 4 and closing plays cue 5. The upper document took the command, so the one
  // below was left alone.
  EXPECT_EQ(cues_, std::vector<int>{4});
  key(SDLK_F1);
  EXPECT_FALSE(menu->is_open());
  EXPECT_EQ(cues_, (std::vector<int>{4, 5}));
  // The blocking document is hidden and lies under the menu, and still it keeps the menu from
  // opening.
  below->blocks = true;
  key(SDLK_F1);
  EXPECT_FALSE(menu->is_open());
  key(SDLK_F1, SDL_KMOD_SHIFT);
  EXPECT_FALSE(menu->is_open());
}

TEST_F(DocumentStack, SoundsNeedTheSettingAndAValidCue) {
  play_sound(9);
  play_sound(0);
  // 0 and 14 lie just outside the accepted cues and are dropped without a sound.
  play_sound(14);
  qstl::settings().audio.menuSounds.set(false);
  play_sound(1);
  EXPECT_EQ(cues_, std::vector<int>{9});
}

TEST_F(DocumentStack, MenuScaleFollowsTheWindowAndTheSetting) {
  EXPECT_FLOAT_EQ(context_->GetDensityIndependentPixelRatio(), 1.5f);
  // The window allows 133%, since 1.5 times 1.33 is about 2.0. A setting of 200 would give 3.0 and
  // is cut to 2.0, while 80 gives 1.5 times 0.8, which is 1.2.
  EXPECT_EQ(max_ui_scale_percent(), 133);
  qstl::settings().interface.uiScale.set(200);
  apply_ui_scale();
  EXPECT_FLOAT_EQ(ui_scale(), 2.0f);  // limited to what the window holds
  qstl::settings().interface.uiScale.set(80);
  apply_ui_scale();
  EXPECT_FLOAT_EQ(ui_scale(), 1.2f);
  qstl::settings().interface.uiScale.set(0);
  // With the setting at 0 and a window without a size there is nothing to fit to, and the
  // display's factor of 2.0 is used as it stands.
  set_window_size(0, 0, 2.0f);
  apply_ui_scale();
  EXPECT_FLOAT_EQ(ui_scale(), 2.0f);
}

TEST_F(DocumentStack, StyleTextIsRefusedWhenItDoesNotParse) {
  auto* a = push_document(std::make_unique<Probe>("a"), true);
  EXPECT_TRUE(a->add_style_text("button { height: 10px; }"));
  // The rule ends in the middle of a declaration, and the caller learns of it from the returned
  // false.
  EXPECT_FALSE(a->add_style_text("button { height: "));
}

}  // namespace
}  // namespace qstl::ui::test
