// Rebinding by capture: the release wait, the keys and buttons a capture
// never takes, swaps and unbinding, the cancels, the stick rules and the
// texts of the binding rows.
#include <functional>

#include "port/ui/controller/controller_fixture.h"

namespace qstl::ui::test {
namespace {

// Runs the rebinding window from a row's confirmation to the stored binding. A capture first waits
// for the confirming input to be let go, then arms, then takes the next allowed key, mouse button,
// pad button or stick movement. Taking it stores the binding, resolves a conflict with the input
// that already had it, and starts another release wait, so the held key can't also work the
// interface. Input state is polled per frame: tests change it with hold, pad_button or pad_axis
// and call frame before they look.
constexpr ControllerConfigWindow::Input kA{0, 0x0100};
constexpr ControllerConfigWindow::Input kL{0, 0x0040};
constexpr ControllerConfigWindow::Input kStickUp{1, 2};

class ControllerCapture : public ControllerUi {
 protected:
  // Presses Enter on a row of the page: the capture waits for Enter's
  // release, then arms.
  void start(SelectButton* r) {
    // A fatal assertion leaves just this helper, so the calling test goes on after a failure here.
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->focus());
    frame();
    hold(SDL_SCANCODE_RETURN);
    frame();
    ASSERT_TRUE(window_->capturing());
    EXPECT_FALSE(window_->armed());
    EXPECT_EQ(value(r), "Release to start\u2026");
    // Half a second with Enter still down changes nothing: the wait ends on the release, not on a
    // timer.
    frame(500);
    EXPECT_EQ(value(r), "Release to start\u2026");
    hold(SDL_SCANCODE_RETURN, false);
    frame();
    ASSERT_TRUE(window_->armed());
    // Moving the focus and starting the capture may have left cues and saves behind, so the counts
    // start afresh and cover the capture alone.
    cues_.clear();
    saves_ = 0;
  }
  SelectButton* key_row(const char* label, const char* hint) { return row(label, hint); }
};

TEST_F(ControllerCapture, KeyboardCapturesFollowTheirTable) {
  // a_after and stick_up_after are the binding names expected for kA and kStickUp. The cue is 3
  // for a stored change, 5 for a cancel and 0 when neither may sound.
  struct Case {
    const char* name;
    bool a_unbound_first;
    std::vector<SDL_Scancode> keys;
    uint32_t mouse;
    bool still_capturing;
    const char* a_after;
    const char* stick_up_after;
    const char* notice;
    bool saved;
    int cue;
  };
  // A starts on Space and Control Stick Up on W. Taking W for A hands Space to the stick
  // direction; if A was unbound there is nothing to hand over, and the direction ends up as "Not
  // bound".
  const Case cases[] = {
      {"a used key swaps", false, {SDL_SCANCODE_W}, 0, false, "W", "Space",
       "Swapped with Control Stick Up (Move your captain).", true, 3},
      {"an unbound input takes the key and leaves the other unbound", true, {SDL_SCANCODE_W}, 0, false, "W",
       "Not bound", "Control Stick Up is now unbound.", true, 3},
      {"the same key changes nothing", false, {SDL_SCANCODE_SPACE}, 0, false, "Space", "W", "", false, 0},
      {"Delete clears", false, {SDL_SCANCODE_DELETE}, 0, false, "Not bound", "W", "", true, 3},
      {"Backspace clears", false, {SDL_SCANCODE_BACKSPACE}, 0, false, "Not bound", "W", "", true, 3},
      {"Delete on an unbound input saves nothing", true, {SDL_SCANCODE_DELETE}, 0, false, "Not bound", "W", "", false,
       0},
      {"Esc cancels", false, {SDL_SCANCODE_ESCAPE}, 0, false, "Space", "W", "", false, 5},
      {"F1 is never taken", false, {SDL_SCANCODE_F1}, 0, true, "Space", "W", "", false, 0},
      {"F11 is never taken", false, {SDL_SCANCODE_F11}, 0, true, "Space", "W", "", false, 0},
      {"the left button is never taken", false, {}, SDL_BUTTON_LMASK, true, "Space", "W", "", false, 0},
      {"the middle button is taken", false, {}, SDL_BUTTON_MMASK, false, "Middle click", "W", "", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one window and one port, so the default keys have to be put back before each
    // case; otherwise a swap would carry over into the next one.
    vesper::input::ensure_keyboard_port(0, true);
    if (c.a_unbound_first) {
      ASSERT_TRUE(ControllerConfigWindow::set_binding(0, Device::keyboard, kA, {}));
    }
    if (window_ == nullptr) open();
    go("Keys");
    start(key_row("A", "Throw, pluck, punch"));
    // Keys and mouse state are set together and seen by a single frame, as the capture reads them
    // when the frame runs.
    for (SDL_Scancode sc : c.keys) hold(sc);
    mouse_ = c.mouse;
    frame();
    EXPECT_EQ(window_->capturing(), c.still_capturing);
    EXPECT_EQ(ControllerConfigWindow::binding_name(0, Device::keyboard, kA), c.a_after);
    EXPECT_EQ(ControllerConfigWindow::binding_name(0, Device::keyboard, kStickUp), c.stick_up_after);
    EXPECT_EQ(notice(), c.notice);
    EXPECT_EQ(saves_ > 0, c.saved);
    EXPECT_EQ(count_cue(3), c.cue == 3 ? 1 : 0);
    EXPECT_EQ(count_cue(5), c.cue == 5 ? 1 : 0);
    // Whatever ended the capture is held: nothing acts until it is let go.
    for (SDL_Scancode sc : c.keys) hold(sc, false);
    mouse_ = 0;
    frame();
    // Reached by the inputs that are never taken, F1, F11 and the left button, which leave the
    // capture running until its timeout.
    if (window_->capturing()) {
      // The five seconds run out: cue 5, nothing changed.
      cues_.clear();
      frame(5000);
      EXPECT_FALSE(window_->capturing());
      EXPECT_EQ(cues_, std::vector<int>{5});
      EXPECT_EQ(ControllerConfigWindow::binding_name(0, Device::keyboard, kA), "Space");
    }
    frame();
    EXPECT_FALSE(window_->awaiting_release());
    // A fresh notice for the next case.
    frame(4100);
  }
}

TEST_F(ControllerCapture, KeysHeldWhileCapturingNeverReachTheInterface) {
  open();
  go("Keys");
  start(key_row("B", "Whistle"));
  Rml::Element* before = focused();
  hold(SDL_SCANCODE_DOWN);
  frame();
  // Down was taken as the key, not as a move of the focus.
  EXPECT_EQ(ControllerConfigWindow::binding_name(0, Device::keyboard, {0, 0x0200}), "Down");
  // The binding is stored already, but the window keeps waiting because Down is still held.
  // Without that wait the key could move the focus as well.
  EXPECT_TRUE(window_->awaiting_release());
  hold(SDL_SCANCODE_DOWN, false);
  frame();
  EXPECT_EQ(focused(), before);
}

TEST_F(ControllerCapture, AGamepadButtonForAStickDirectionUnbindsTheConsoleButtonThatHadIt) {
  const uint32_t pad = plug(0);
  open();
  go("Sticks");
  SelectButton* up = row("Up", "Move your captain");
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(value(up), "Left Stick up");
  // Makes sure that the south button really belongs to A at the start; otherwise the unbinding
  // checked below would prove nothing.
  ASSERT_EQ(ControllerConfigWindow::get_binding(0, Device::controller, kA).button, SDL_GAMEPAD_BUTTON_SOUTH);
  start(up);
  EXPECT_EQ(value(up), "Move a stick or press\u2026");
  pad_button(pad, SDL_GAMEPAD_BUTTON_SOUTH, true);
  frame();
  // The fields are key, axis, axis direction and button, with -1 for an unused one, so this
  // binding is a button alone.
  EXPECT_EQ(ControllerConfigWindow::get_binding(0, Device::controller, kStickUp),
            (HostBinding{-1, -1, 1, SDL_GAMEPAD_BUTTON_SOUTH}));
  // Unlike the keyboard swap, A does not receive the left stick that the direction gave up; it is
  // left unbound.
  EXPECT_EQ(ControllerConfigWindow::get_binding(0, Device::controller, kA), HostBinding{});
  EXPECT_EQ(notice(), "A is now unbound.");
  EXPECT_EQ(count_cue(3), 1);
  // The pad's button holds the release wait.
  frame();
  EXPECT_TRUE(window_->awaiting_release());
  pad_button(pad, SDL_GAMEPAD_BUTTON_SOUTH, false);
  frame();
  EXPECT_FALSE(window_->awaiting_release());
}

TEST_F(ControllerCapture, SticksAreTakenPastHalfTravelAndTheLowerAxisWinsATie) {
  const uint32_t pad = plug(0);
  open();
  go("Sticks");
  start(row("Up", "Move your captain"));
  // 16383 is just below half of the full 32767, so the capture goes on.
  pad_axis(pad, SDL_GAMEPAD_AXIS_RIGHTX, 16383);
  frame();
  EXPECT_TRUE(window_->capturing());
  // Both axes move by 20000 before the next frame, so they tie. Left Y has the lower SDL axis
  // number and wins, although the right stick was moved first.
  pad_axis(pad, SDL_GAMEPAD_AXIS_RIGHTX, -20000);
  pad_axis(pad, SDL_GAMEPAD_AXIS_LEFTY, 20000);
  frame();
  EXPECT_FALSE(window_->capturing());
  EXPECT_EQ(ControllerConfigWindow::get_binding(0, Device::controller, kStickUp),
            (HostBinding{-1, SDL_GAMEPAD_AXIS_LEFTY, 1, -1}));
  EXPECT_EQ(ControllerConfigWindow::binding_name(0, Device::controller, kStickUp), "Left Stick down");
}

TEST_F(ControllerCapture, AnUnboundLReadsAsItsTriggerPressWhileTriggerClicksAreOn) {
  plug(0);
  // The binding for L is cleared before the window opens, so the text checked below can't come
  // from a stored button.
  ASSERT_TRUE(ControllerConfigWindow::set_binding(0, Device::controller, kL, {}));
  open();
  go("Buttons");
  SelectButton* l = row("L", "Put the camera behind your captain");
  EXPECT_EQ(value(l), "LT press");
  EXPECT_FALSE(l->value_element()->IsClassSet("unbound"));
  vesper::input::get_analog_settings(0)->digital_triggers = 0;
  frame();
  EXPECT_EQ(value(l), "Not bound");
  EXPECT_TRUE(l->value_element()->IsClassSet("unbound"));
}

TEST_F(ControllerCapture, AKeyOtherThanTheDefaultIsModifiedAndTheNoteNamesTheDefault) {
  open();
  // Changes the binding behind the open window, so the row has to take its text and its modified
  // mark from the current state.
  ASSERT_TRUE(ControllerConfigWindow::set_binding(0, Device::keyboard, kA, {SDL_SCANCODE_G, -1, 1, -1}));
  go("Keys");
  SelectButton* a = row("A", "Throw, pluck, punch");
  SelectButton* b = row("B", "Whistle");
  EXPECT_TRUE(a->value_element()->IsClassSet("modified"));
  EXPECT_FALSE(b->value_element()->IsClassSet("modified"));
  ASSERT_TRUE(a->focus());
  frame();
  EXPECT_EQ(info("info-title"), "A");
  EXPECT_EQ(info("info-note"), "Default: Space. Confirm, then press the new input.");
}

TEST_F(ControllerCapture, ClosingDuringACaptureCancelsItFirst) {
  open();
  go("Keys");
  start(key_row("A", "Throw, pluck, punch"));
  // The first request is spent on the cancel, with cue 5, and leaves the window open. A second
  // one, a frame later, closes it.
  window_->request_close();
  EXPECT_FALSE(window_->capturing());
  EXPECT_TRUE(window_->is_open());
  EXPECT_EQ(cues_, std::vector<int>{5});
  frame();
  window_->request_close();
  EXPECT_FALSE(window_->is_open());
}

TEST_F(ControllerCapture, ThePadAloneGivesItselfToPlayerTwoAndBindsItsEastButtonToA) {
  // Not named pad as in the tests above, because that would hide the fixture's pad(), which this
  // test calls.
  const uint32_t pad_id = plug(0);
  open();
  // Menu input from the pad goes through the UI as keys; the capture reads
  // the pad itself.
  for (SDL_GamepadButton b : {SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, SDL_GAMEPAD_BUTTON_DPAD_DOWN,
                              SDL_GAMEPAD_BUTTON_DPAD_RIGHT, SDL_GAMEPAD_BUTTON_DPAD_DOWN, SDL_GAMEPAD_BUTTON_SOUTH}) {
    pad(b);
    frame();
  }
  EXPECT_EQ(window_->current_port(), 1);
  // Index 0 is the plugged-in pad, now serving port 1; -1 means that port 0 has no controller.
  EXPECT_EQ(vesper::input::controller_index_for_port(1), 0);
  EXPECT_EQ(vesper::input::controller_index_for_port(0), -1);
  for (SDL_GamepadButton b : {SDL_GAMEPAD_BUTTON_DPAD_LEFT, SDL_GAMEPAD_BUTTON_DPAD_DOWN, SDL_GAMEPAD_BUTTON_DPAD_DOWN,
                              SDL_GAMEPAD_BUTTON_DPAD_RIGHT}) {
    pad(b);
    frame();
  }
  EXPECT_EQ(window_->current_page(), Page::buttons);
  ASSERT_NE(row("A", "Throw, pluck, punch"), nullptr);
  EXPECT_TRUE(row("A", "Throw, pluck, punch")->contains(focused()));
  // Giving the pad to the other port may have saved too, so the count is cleared and the single
  // save below belongs to the binding.
  saves_ = 0;
  pad(SDL_GAMEPAD_BUTTON_SOUTH);
  frame();
  ASSERT_TRUE(window_->capturing());
  // The confirming press was a short one through the UI, so nothing is held on the pad and one
  // more frame is enough to arm.
  frame();
  ASSERT_TRUE(window_->armed());
  // Sets the state of the pad itself, which the capture reads, and holds it until the release
  // below.
  pad_button(pad_id, SDL_GAMEPAD_BUTTON_EAST, true);
  frame();
  EXPECT_EQ(ControllerConfigWindow::get_binding(1, Device::controller, kA).button, SDL_GAMEPAD_BUTTON_EAST);
  EXPECT_EQ(saves_, 1);
  pad_button(pad_id, SDL_GAMEPAD_BUTTON_EAST, false);
  frame();
  EXPECT_FALSE(window_->awaiting_release());
}

}  // namespace
}  // namespace qstl::ui::test
