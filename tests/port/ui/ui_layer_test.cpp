// The UI layer around its documents: the gallery request from the
// environment, start-up with and without a context, the order of the
// per-frame update, hiding every document (persistent ones stay), what
// captures the game's input, the focus test and when a key reaches a
// document's navigation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "port/ui/ui_fixture.h"
#include "qstl/runtime/display_timing.h"

namespace qstl::ui::test {
namespace {

// Drives the UI layer through its public calls and checks the stacks, focus and input flags that
// result. Most tests push small documents that record their updates and the navigation commands
// reaching them, then run a frame and compare. Showing, hiding and closing act on a document at
// once, whereas leaving a stack, following a new window size and opening the gallery are checked
// after an update. Settings, environment variables and callbacks outlive a single test, so the
// tests and their fixture set them anew or clear them.
const char* kMarkup = "<rml><body><button id=\"b\">B</button></body></rml>";

// Records its updates into a shared log and what navigation reached it.
class Logged : public Document {
 public:
  Logged(std::vector<std::string>* log, std::string name, bool pass_through = false,
         DocumentScope scope = kScopeWindow)
      : Document(kMarkup, pass_through, scope), log_(log), name_(std::move(name)) {}
  void update() override {
    // A null log is allowed, for tests that do not look at the update order.
    if (log_ != nullptr) log_->push_back(name_);
  }
  bool focus_default() override { return get("b")->Focus(true); }
  bool is_persistent() const override { return persistent; }
  // The command is recorded before the base class handles it, so the count shows that dispatch got
  // here, whatever the base returns.
  bool handle_nav_command(Rml::Event& e, NavCommand c) override {
    commands.push_back(c);
    return Document::handle_nav_command(e, c);
  }
  bool persistent = false;
  std::vector<NavCommand> commands;

 private:
  // Not owned: the log has to outlive every update of this document.
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(UiLayer, GalleryIsRequestedByAnyValueButEmptyAndZero) {
  struct Case {
    const char* value;  // null: unset
    bool requested;
  };
  // Only the exact text "0" counts as a refusal: "00" and "0 " with a trailing blank both request
  // the gallery, which a numeric reading would turn down.
  const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true},
                        {"00", true},     {"0 ", true}, {"false", true}};
  for (const Case& c : cases) {
    if (c.value == nullptr) {
      unsetenv("QSTL_UI_GALLERY");
    } else {
      setenv("QSTL_UI_GALLERY", c.value, 1);
    }
    EXPECT_EQ(gallery_requested(), c.requested) << (c.value ? c.value : "(unset)");
  }
  // The environment belongs to the whole process, so a value left here would reach later tests.
  unsetenv("QSTL_UI_GALLERY");
}

TEST(UiLayer, WithoutAContextNothingStartsAndUpdatesDoNothing) {
  // This test has no fixture, so it first drops whatever state the process may still hold.
  shutdown();
  set_context(nullptr);
  EXPECT_FALSE(context_available());
  EXPECT_FALSE(init());
  update();  // returns at once
  handle_sdl_event(nullptr);
  EXPECT_EQ(push_document(nullptr, true), nullptr);
  EXPECT_EQ(stack_size(), 0);
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the tests that need a running UI
// have a suite of their own.
class UiLayerUp : public HeadlessUi {};

TEST_F(UiLayerUp, InitRunsOnceAndAPendingGalleryOpensOnTheNextUpdateOnly) {
  EXPECT_TRUE(context_available());
  int opened = 0;
  set_gallery_opener([&] { ++opened; });
  // Set after the fixture's own init(), so the second init() below returns true without taking
  // note of it.
  setenv("QSTL_UI_GALLERY", "1", 1);
  EXPECT_TRUE(init()) << "already ran: true at once";
  frame();
  EXPECT_EQ(opened, 0) << "the request is noted when init first runs";

  shutdown();
  // shutdown() also lets go of the context, and init() fails without one.
  set_context(context_.get());
  ASSERT_TRUE(init());
  // Removed between init() and the update: if the gallery still opens, the request was stored by
  // init() and not read from the environment later.
  unsetenv("QSTL_UI_GALLERY");
  frame();
  // The second frame shows that the request is used up by the first; opened stays at 1.
  frame();
  EXPECT_EQ(opened, 1);
  // The opener refers to a local variable, so it must be gone before the test returns.
  set_gallery_opener({});
}

TEST_F(UiLayerUp, UpdatesRunMainThenOverlayAndClosedDocumentsLeaveBothStacks) {
  std::vector<std::string> log;
  // The overlay is pushed first yet expected last in the log, so the order comes from the stacks
  // and not from the pushes. The last argument selects the overlay stack.
  auto* overlay = push_document(std::make_unique<Logged>(&log, "overlay", true, kScopeOverlay), true, true);
  push_document(std::make_unique<Logged>(&log, "main1"), true);
  auto* closed = push_document(std::make_unique<Logged>(&log, "closed"), true);
  push_document(std::make_unique<Logged>(&log, "main2"), true);
  // hide(true) closes the document for good. It never appears in the log, so it gets no update in
  // the frame that removes it.
  closed->hide(true);
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"main1", "main2", "overlay"}));
  EXPECT_EQ(stack_size(false), 2);
  EXPECT_EQ(stack_size(true), 1);

  overlay->hide(true);
  frame();
  EXPECT_EQ(stack_size(true), 0);

  // With nothing focused, the update gives the top open document its
  // default focus.
  context_->set_focus(nullptr, false);
  frame();
  ASSERT_NE(top_interactive_document(), nullptr);
  EXPECT_TRUE(top_interactive_document()->has_focus());
}

TEST_F(UiLayerUp, HidingEverythingClosesAllButPersistentDocuments) {
  auto* start = static_cast<Logged*>(push_document(std::make_unique<Logged>(nullptr, "start", false, kScopeStartMenu), true));
  auto* kept = static_cast<Logged*>(push_document(std::make_unique<Logged>(nullptr, "kept"), true));
  // Set after the push, as the flag is asked for when the documents are hidden.
  kept->persistent = true;
  auto* window = push_document(std::make_unique<Logged>(nullptr, "window"), true);
  EXPECT_TRUE(any_prelaunch_interactive());
  EXPECT_TRUE(any_document_captures_input());
  EXPECT_TRUE(qstl::ui_captures_input()) << "the input layer sees it";

  hide_all_documents();
  EXPECT_TRUE(start->is_closed());
  EXPECT_TRUE(window->is_closed());
  EXPECT_FALSE(kept->is_closed());
  // A persistent document is hidden like the others but not closed, so it can be shown again.
  EXPECT_FALSE(kept->is_open());
  EXPECT_FALSE(any_prelaunch_interactive());
  EXPECT_FALSE(any_document_captures_input());
  // No frame has run since the hiding, so hide_all_documents() itself must pass the new state to
  // the input layer.
  EXPECT_FALSE(qstl::ui_captures_input());
  frame();
  // The frame drops the two closed documents of the three and leaves the persistent one.
  EXPECT_EQ(stack_size(), 1);
}

TEST_F(UiLayerUp, PassThroughAndHiddenDocumentsDoNotCaptureInput) {
  push_document(std::make_unique<Logged>(nullptr, "overlay", true, kScopeOverlay), true);
  EXPECT_FALSE(any_document_captures_input()) << "a pass-through document";
  auto* window = push_document(std::make_unique<Logged>(nullptr, "window"), false);
  EXPECT_FALSE(any_document_captures_input()) << "pushed without showing";
  window->show();
  // Passes the state on to the input layer without running a frame.
  update_input_capture();
  EXPECT_TRUE(qstl::ui_captures_input());
  // The document stays shown here; this flag alone ends its capture of input.
  window->set_hidden_for_input(true);
  EXPECT_FALSE(any_document_captures_input());
}

TEST_F(UiLayerUp, FocusTestAndNavigationDispatchFollowOpenAndInteractive) {
  auto* a = static_cast<Logged*>(push_document(std::make_unique<Logged>(nullptr, "a"), true));
  auto* b = static_cast<Logged*>(push_document(std::make_unique<Logged>(nullptr, "b"), true));
  EXPECT_TRUE(b->has_focus());
  EXPECT_FALSE(a->has_focus());

  // The three keys stand for a plain command, the menu command and a key that maps to no command.
  Rml::Event down(Rml::EventId::Keydown, "keydown", nullptr, {{"key_identifier", int(Rml::Input::KI_DOWN)}}, true);
  Rml::Event menu(Rml::EventId::Keydown, "keydown", nullptr, {{"key_identifier", int(Rml::Input::KI_F1)}}, true);
  Rml::Event other(Rml::EventId::Keydown, "keydown", nullptr, {{"key_identifier", int(Rml::Input::KI_A)}}, true);
  struct Case {
    const char* name;
    bool open, hidden_for_input;
    Rml::Event* event;
    bool reaches;
  };
  // A document closed to view still gets the menu command, but no other. Being hidden for input
  // stops that one as well, as the last row shows against the one before it.
  const Case cases[] = {
      {"open, a command", true, false, &down, true},
      {"open, no command", true, false, &other, false},
      {"closed to view, a command", false, false, &down, false},
      {"closed to view, the menu command", false, false, &menu, true},
      {"hidden for input, the menu command", false, true, &menu, false},
  };
  for (const Case& c : cases) {
    // hide(false) does not close the document, so the same one can be shown again in a later row.
    c.open ? a->show() : a->hide(false);
    a->set_hidden_for_input(c.hidden_for_input);
    // Commands pile up across rows; without this the expected count of 0 or 1 would fail after the
    // first row.
    a->commands.clear();
    a->dispatch_nav_event(*c.event);
    EXPECT_EQ(a->commands.size(), c.reaches ? 1u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace qstl::ui::test

namespace qstl::ui::test {
namespace {

// The window takes typed text while a text or password field has the focus,
// and not while a button, a checkbox or nothing has it.
TEST_F(UiLayerUp, TypedTextIsTakenWhileATextFieldHasTheFocus) {
  class Fields : public Document {
   public:
    Fields()
        : Document("<rml><body><button id=\"b\">B</button><input id=\"t\" type=\"text\"/>"
                   "<input id=\"p\" type=\"password\"/><input id=\"c\" type=\"checkbox\"/>"
                   "<input id=\"n\"/></body></rml>",
                   false, kScopeWindow) {}
    bool focus_default() override { return get("b")->Focus(true); }
  };
  auto* doc = static_cast<Fields*>(push_document(std::make_unique<Fields>(), true));
  ASSERT_NE(doc, nullptr);
  const struct {
    const char* id;
    // The expected answer flips from row to row, so a value left over from the previous field
    // fails the check. The input without a type counts as a text field.
    bool takes;
  } cases[] = {{"t", true}, {"b", false}, {"p", true}, {"c", false}, {"n", true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(doc->get(c.id)->Focus(true)) << c.id;
    // The answer is read after an update, once the focus has moved.
    update();
    EXPECT_EQ(input::takes_text(), c.takes) << c.id;
  }
  // The last row left a text field focused, so the answer has to change from true to false here.
  doc->hide(false);
  update();
  EXPECT_FALSE(input::takes_text()) << "nothing of it has the focus";
}

TEST_F(UiLayerUp, ExtraStyleTextAppliesReplacesOrClearsAndABadOneChangesNothing) {
  auto* doc = push_document(std::make_unique<Logged>(nullptr, "a"), true);
  Rml::Element* b = doc->get("b");
  // Runs the layout before each reading; otherwise the box could still hold the height from the
  // earlier style.
  const auto height = [&] {
    context_->Update();
    return b->GetBox().height;
  };
  const float plain = height();
  ASSERT_TRUE(doc->add_style_text("button { display: block; height: 100px; }"));
  EXPECT_FLOAT_EQ(height(), 100.0f);
  // The closing brace is missing, so the call reports failure and the 100px rule stays in force.
  EXPECT_FALSE(doc->add_style_text("button { height: 20px; "));
  EXPECT_FLOAT_EQ(height(), 100.0f) << "a sheet that does not parse changes nothing";
  ASSERT_TRUE(doc->add_style_text("button { display: block; height: 30px; }"));
  EXPECT_FLOAT_EQ(height(), 30.0f) << "the new text replaces the old";
  ASSERT_TRUE(doc->add_style_text(""));
  EXPECT_FLOAT_EQ(height(), plain) << "an empty text clears it";
}

TEST_F(UiLayerUp, TheUpdateFollowsAChangedWindowSize) {
  // The ratio grows with the window: 1080 / 720 = 1.5 here, 720 / 720 = 1 for the next size and
  // 2160 / 720 = 3 for the last, before the user's scale.
  EXPECT_FLOAT_EQ(context_->GetDensityIndependentPixelRatio(), 1.5f);
  set_window_size(1280, 720, 1.0f);
  frame();
  EXPECT_FLOAT_EQ(context_->GetDensityIndependentPixelRatio(), 1.0f);
  EXPECT_EQ(context_->GetWidth(), 1280);
  set_window_size(3840, 2160, 2.0f);
  // The scale is a global setting; the fixture puts it back to 100 when the next test starts.
  qstl::settings().interface.uiScale.set(150);
  frame();
  EXPECT_FLOAT_EQ(context_->GetDensityIndependentPixelRatio(), 4.0f) << "3 x 1.5, limited to what 4K holds";
}

}  // namespace
}  // namespace qstl::ui::test

namespace qstl::ui::test {
namespace {

TEST_F(UiLayerUp, InputKindTableOverEveryKindOfEvent) {
  struct Case {
    const char* name;
    SDL_EventType type;
    // Used by the stick rows alone.
    int axis_value;
    bool gamepad, mouse;  // the flags after the event, from gamepad input before
  };
  // Both stick rows start from the gamepad and so expect the same flags. That a strong stick
  // really switches the kind is checked after the loop.
  const Case cases[] = {
      {"wheel", SDL_EVENT_MOUSE_WHEEL, 0, false, true},
      {"mouse button", SDL_EVENT_MOUSE_BUTTON_DOWN, 0, false, true},
      {"mouse motion keeps the kind", SDL_EVENT_MOUSE_MOTION, 0, true, false},
      {"key", SDL_EVENT_KEY_DOWN, 0, false, false},
      {"weak stick keeps the kind", SDL_EVENT_GAMEPAD_AXIS_MOTION, 16383, true, false},
      {"strong stick", SDL_EVENT_GAMEPAD_AXIS_MOTION, -16384, true, false},
  };
  for (const Case& c : cases) {
    // Brings each row back to gamepad input, whatever the row before it left.
    pad(SDL_GAMEPAD_BUTTON_DPAD_UP);
    ASSERT_TRUE(input::using_gamepad());
    SDL_Event e{};
    e.type = c.type;
    // SDL_Event is a union, so only the member that matches the type is filled in.
    if (c.type == SDL_EVENT_GAMEPAD_AXIS_MOTION) e.gaxis.value = static_cast<Sint16>(c.axis_value);
    if (c.type == SDL_EVENT_KEY_DOWN) e.key.key = SDLK_LSHIFT;
    send(e);
    EXPECT_EQ(input::using_gamepad(), c.gamepad) << c.name;
    EXPECT_EQ(input::using_mouse(), c.mouse) << c.name;
  }
  // From the mouse, a weak stick changes nothing and a strong one switches.
  mouse_button(true);
  SDL_Event stick{};
  stick.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
  // 16000 lies below the 16383 called weak in the table, and 20000 further down lies above the
  // 16384 called strong.
  stick.gaxis.value = 16000;
  send(stick);
  EXPECT_TRUE(input::using_mouse());
  stick.gaxis.value = 20000;
  send(stick);
  EXPECT_TRUE(input::using_gamepad());
  EXPECT_FALSE(input::using_mouse());
}

TEST_F(UiLayerUp, OpenDocumentsAreVisitedBottomFirstAndShutdownClosesThemAll) {
  Document* a = push_document(std::make_unique<Logged>(nullptr, "a"), true);
  // Pushed between the two visible ones, so leaving it out must not disturb their order.
  push_document(std::make_unique<Logged>(nullptr, "hidden"), false);
  Document* b = push_document(std::make_unique<Logged>(nullptr, "b"), true);
  push_document(std::make_unique<Logged>(nullptr, "overlay", true, kScopeOverlay), true, true);
  std::vector<Document*> order;
  // The overlay is open too but is missing from the expected list: the visit covers the main stack
  // alone.
  for_each_open_document([&](Document& d) { order.push_back(&d); });
  EXPECT_EQ(order, (std::vector<Document*>{a, b})) << "bottom first, the hidden one left out";
  // TearDown calls shutdown() again, so a second call has to be harmless.
  shutdown();
  EXPECT_EQ(stack_size(false), 0);
  EXPECT_EQ(stack_size(true), 0);
  EXPECT_FALSE(context_available());
  // The fixture owns the context, so it can still be asked after the shutdown, and no document may
  // be left in it.
  EXPECT_EQ(context_->GetNumDocuments(), 0);
}

}  // namespace
}  // namespace qstl::ui::test
