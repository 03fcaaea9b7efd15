// Events driven by synthetic SDL events: capture, target and bubble order,
// stop and stop-immediate, the hover chain, clicks and drags, focus and
// focus-visible, a disabled element losing the focus, key parameters,
// wheel scrolling, and the text field (maxlength, password masking,
// selection, clipboard) with progress values.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rml/rml.h"

namespace {

// Feeds hand-made SDL events through ProcessSdlEvent into a small document and checks what its
// listeners, focus, scrolling and fields did. A Recorder adds one "name:type:phase" line per call
// to a log it holds by reference and then runs its optional action, so the order of lines is the
// order of dispatch. The fixture owns the log and the recorders, and elements are placed at fixed
// positions so that coordinates hit known targets.
class Recorder : public Rml::EventListener {
 public:
  Recorder(std::vector<std::string>& log, std::string name, std::function<void(Rml::Event&)> action = {})
      : log_(log), name_(std::move(name)), action_(std::move(action)) {}
  void ProcessEvent(Rml::Event& event) override {
    // Indexed by the number of the phase. Bubble is 4, not 3, so slot 3 is only a filler.
    static const char* kPhase[] = {"none", "capture", "target", "", "bubble"};
    log_.push_back(name_ + ":" + event.GetType() + ":" + kPhase[static_cast<int>(event.GetPhase())]);
    // Runs after the line is logged, so a call is recorded even when its action stops the event or
    // removes the element.
    if (action_) action_(event);
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
  std::function<void(Rml::Event&)> action_;
};

class EventsTest : public ::testing::Test {
 protected:
  // Across, #b spans x 20 to 180 and #c 40 to 160, so x 50 hits #c and x 25 hits #b alone. The
  // three 60px rows make #list 180px tall inside a 100px box, which leaves 80px to scroll.
  void SetUp() override {
    doc_ = context_.LoadDocumentFromMemory(
        "<rml><head><style>"
        "body { display: block; } div { display: block; }"
        "#a { position: absolute; left: 0; top: 0; width: 200px; height: 200px; }"
        "#b { margin: 20px; height: 100px; } #c { margin: 20px; height: 40px; }"
        "#list { position: absolute; left: 300px; top: 0; width: 100px; height: 100px; overflow: auto; }"
        "#list div { height: 60px; }"
        "#field { display: inline-block; position: absolute; left: 0; top: 300px; width: 100px; height: 20px; }"
        "</style></head><body>"
        "<div id=\"a\"><div id=\"b\"><div id=\"c\"/></div></div>"
        "<div id=\"list\"><div/><div/><div/></div>"
        "<input id=\"field\" type=\"text\" maxlength=\"5\" placeholder=\"Name\"/>"
        "<input id=\"secret\" type=\"password\"/>"
        "<progress id=\"bar\" value=\"0.6\"/>"
        "</body></rml>");
    doc_->Show();
    // The clipboard is the fixture's own string, so tests can read and preset it without touching
    // the system's.
    context_.SetClipboard([this] { return clipboard_; }, [this](const std::string& t) { clipboard_ = t; });
    context_.Update();
  }
  void mouse_move(float x, float y) {
    SDL_Event ev{};
    ev.type = SDL_EVENT_MOUSE_MOTION;
    ev.motion.x = x;
    ev.motion.y = y;
    Rml::ProcessSdlEvent(context_, &ev);
  }
  void mouse_button(bool down, float x, float y) {
    SDL_Event ev{};
    ev.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = x;
    ev.button.y = y;
    Rml::ProcessSdlEvent(context_, &ev);
  }
  // Press and release at the same point, so it cannot turn into a drag.
  void click(float x, float y) {
    mouse_button(true, x, y);
    mouse_button(false, x, y);
  }
  // Hands back the result of ProcessSdlEvent, so a test can check whether the key was used up.
  bool key(SDL_Keycode code, SDL_Keymod mod = SDL_KMOD_NONE) {
    SDL_Event ev{};
    ev.type = SDL_EVENT_KEY_DOWN;
    ev.key.key = code;
    ev.key.mod = mod;
    return Rml::ProcessSdlEvent(context_, &ev);
  }
  void type(const char* text) {
    SDL_Event ev{};
    ev.type = SDL_EVENT_TEXT_INPUT;
    ev.text.text = text;
    Rml::ProcessSdlEvent(context_, &ev);
  }
  // Looks the element up anew on each call, so it gives nullptr once the element has been removed.
  Rml::Element* id(const char* name) { return doc_->GetElementById(name); }

  template <typename... Args>
  Recorder& make(Args&&... args) {
    // Elements hold the plain address of a listener. Each recorder is allocated on its own so that
    // the address stays the same when the vector grows.
    recorders_.push_back(std::make_unique<Recorder>(std::forward<Args>(args)...));
    return *recorders_.back();
  }

  // Listeners outlive the elements they listen on: declared before the
  // context, they are destroyed after it.
  std::vector<std::string> log_;
  std::vector<std::unique_ptr<Recorder>> recorders_;
  Rml::Context context_{"events", 640, 480};
  Rml::ElementDocument* doc_ = nullptr;
  std::string clipboard_;
};

TEST_F(EventsTest, CaptureTargetBubbleOrderAndStopping) {
  // Recorders on the same element share a name; the phase in the log line tells them apart.
  Recorder& a_cap = make(log_, "a");
  Recorder& a_bub = make(log_, "a");
  Recorder& b_cap = make(log_, "b");
  Recorder& c_tgt = make(log_, "c");
  Recorder& b_bub = make(log_, "b");
  // The last argument chooses the capture phase. Listeners are added in a different order from the
  // one expected, so the log shows the order of the phases and not of registration.
  id("a")->AddEventListener(Rml::EventId::Mousedown, &a_cap, true);
  id("a")->AddEventListener(Rml::EventId::Mousedown, &a_bub, false);
  id("b")->AddEventListener("mousedown", &b_cap, true);
  id("b")->AddEventListener(Rml::EventId::Mousedown, &b_bub, false);
  id("c")->AddEventListener(Rml::EventId::Mousedown, &c_tgt, false);
  mouse_button(true, 50, 50);
  mouse_button(false, 50, 50);
  EXPECT_EQ(log_, (std::vector<std::string>{"a:mousedown:capture", "b:mousedown:capture", "c:mousedown:target",
                                            "b:mousedown:bubble", "a:mousedown:bubble"}));
  // StopPropagation lets the element's other listeners run; the immediate
  // form stops at once.
  log_.clear();
  // The click's target is #c, so #b hears it while bubbling. Its second listener still runs, but
  // #a is never reached.
  Recorder& stop = make(log_, "b-stop", [](Rml::Event& e) { e.StopPropagation(); });
  id("b")->AddEventListener(Rml::EventId::Click, &stop);
  Recorder& second = make(log_, "b-second");
  id("b")->AddEventListener(Rml::EventId::Click, &second);
  Recorder& a_click = make(log_, "a");
  id("a")->AddEventListener(Rml::EventId::Click, &a_click);
  click(50, 50);
  EXPECT_EQ(log_, (std::vector<std::string>{"a:mousedown:capture", "b:mousedown:capture", "c:mousedown:target",
                                            "b:mousedown:bubble", "a:mousedown:bubble", "b-stop:click:bubble",
                                            "b-second:click:bubble"}));
  log_.clear();
  id("b")->RemoveEventListener(Rml::EventId::Click, &stop);
  id("b")->RemoveEventListener(Rml::EventId::Click, &second);
  Recorder& stop_now = make(log_, "b-now", [](Rml::Event& e) { e.StopImmediatePropagation(); });
  id("b")->AddEventListener(Rml::EventId::Click, &stop_now);
  // Removed above and added again so that it comes after stop_now. In its old place it would run
  // first and be logged.
  id("b")->AddEventListener(Rml::EventId::Click, &second);
  // Click() sends the click without a mouse press, so no mousedown lines appear in the log.
  id("c")->Click();
  EXPECT_EQ(log_, (std::vector<std::string>{"b-now:click:bubble"}));
  // Event ids keep RmlUi's numbers.
  EXPECT_EQ(static_cast<int>(Rml::EventId::Mousedown), 1);
  EXPECT_EQ(static_cast<int>(Rml::EventId::Mouseover), 3);
  EXPECT_EQ(static_cast<int>(Rml::EventId::Focus), 5);
  EXPECT_EQ(static_cast<int>(Rml::EventId::Keydown), 7);
  EXPECT_EQ(static_cast<int>(Rml::EventId::Click), 11);
}

TEST_F(EventsTest, HoverChainMouseParametersAndDrag) {
  Recorder& over = make(log_, "over");
  Recorder& out = make(log_, "out");
  doc_->AddEventListener(Rml::EventId::Mouseover, &over);
  doc_->AddEventListener(Rml::EventId::Mouseout, &out);
  // -1 is a value the listener cannot leave behind here, so 50 proves that it ran and got the
  // parameter.
  int mouse_x = -1;
  Recorder& move = make(log_, "move", [&](Rml::Event& e) { mouse_x = e.GetParameter("mouse_x", 0); });
  id("c")->AddEventListener(Rml::EventId::Mousemove, &move);
  mouse_move(50, 50);
  EXPECT_TRUE(id("a")->IsPseudoClassSet("hover"));
  EXPECT_TRUE(id("b")->IsPseudoClassSet("hover"));
  EXPECT_TRUE(id("c")->IsPseudoClassSet("hover"));
  EXPECT_EQ(context_.GetHoverElement(), id("c"));
  EXPECT_EQ(mouse_x, 50);
  mouse_move(25, 25);  // b only
  EXPECT_FALSE(id("c")->IsPseudoClassSet("hover"));
  EXPECT_TRUE(id("b")->IsPseudoClassSet("hover"));
  // The first move enters #c and is heard by it. The second leaves #c for #b, which gives an out
  // and an over at the document but no move line, since #c is no longer under the mouse.
  EXPECT_EQ(log_, (std::vector<std::string>{"over:mouseover:bubble", "move:mousemove:target", "out:mouseout:bubble",
                                            "over:mouseover:bubble"}));
  SDL_Event leave{};
  // Leaving the window clears the hover state although no further position arrives.
  leave.type = SDL_EVENT_WINDOW_MOUSE_LEAVE;
  Rml::ProcessSdlEvent(context_, &leave);
  EXPECT_FALSE(id("a")->IsPseudoClassSet("hover"));
  // A press that moves becomes a drag and sends no click.
  log_.clear();
  Recorder& drag = make(log_, "c");
  Recorder& clicked = make(log_, "c");
  for (const char* type : {"dragstart", "drag", "dragend"}) id("c")->AddEventListener(type, &drag);
  id("c")->AddEventListener(Rml::EventId::Click, &clicked);
  mouse_button(true, 50, 50);
  EXPECT_TRUE(id("c")->IsPseudoClassSet("active"));
  mouse_move(52, 50);
  mouse_move(60, 52);
  mouse_move(70, 52);
  mouse_button(false, 70, 52);
  EXPECT_FALSE(id("c")->IsPseudoClassSet("active"));
  // The over, out and move recorders write to the same log, so only drag and click lines are kept.
  // Three moves must give one dragstart and two drags, and the release a dragend without a click.
  std::vector<std::string> drags;
  for (const std::string& l : log_) {
    if (l.find("drag") != std::string::npos || l.find("click") != std::string::npos) drags.push_back(l);
  }
  EXPECT_EQ(drags, (std::vector<std::string>{"c:dragstart:target", "c:drag:target", "c:drag:target",
                                             "c:dragend:target"}));
}

TEST_F(EventsTest, FocusFocusVisibleDisabledAndKeys) {
  Recorder& focus = make(log_, "focus");
  Recorder& blur = make(log_, "blur");
  id("c")->AddEventListener(Rml::EventId::Focus, &focus);
  id("c")->AddEventListener(Rml::EventId::Blur, &blur);
  click(50, 50);
  EXPECT_EQ(context_.GetFocusElement(), id("c"));
  EXPECT_TRUE(id("c")->IsPseudoClassSet("focus"));
  EXPECT_FALSE(id("c")->IsPseudoClassSet("focus-visible"));
  // Passing true asks for the visible focus mark, which the focus gained by a click does not set.
  EXPECT_TRUE(id("b")->Focus(true));
  EXPECT_TRUE(id("b")->IsPseudoClassSet("focus-visible"));
  EXPECT_FALSE(id("c")->IsPseudoClassSet("focus"));
  // Both lines come from #c, which gained the focus and then lost it; #b has no listener.
  EXPECT_EQ(log_, (std::vector<std::string>{"focus:focus:target", "blur:blur:target"}));
  // Keys go to the focused element with their parameters.
  int key_id = 0, ctrl = -1, shift = -1;
  Recorder& keys = make(log_, "keys", [&](Rml::Event& e) {
    key_id = e.GetParameter("key_identifier", 0);
    ctrl = e.GetParameter("ctrl_key", 0);
    shift = e.GetParameter("shift_key", 0);
  });
  // Listens in the capture phase at the document, so it sees the key on its way to whichever
  // element has the focus.
  doc_->AddEventListener(Rml::EventId::Keydown, &keys, true);
  EXPECT_TRUE(key(SDLK_F13, SDL_KMOD_LCTRL));
  EXPECT_EQ(key_id, Rml::Input::KI_F13);
  EXPECT_EQ(ctrl, 1);
  EXPECT_EQ(shift, 0);
  key(SDLK_PAGEDOWN);
  // Page Down is reported under the name KI_NEXT, and the keypad's Enter below has an identifier
  // of its own.
  EXPECT_EQ(key_id, Rml::Input::KI_NEXT);
  key(SDLK_KP_ENTER);
  EXPECT_EQ(key_id, Rml::Input::KI_NUMPADENTER);
  // A disabled element gives up the focus at the next update.
  id("b")->SetAttribute("disabled", "");
  context_.Update();
  EXPECT_EQ(context_.GetFocusElement(), nullptr);
  EXPECT_FALSE(id("b")->IsPseudoClassSet("focus"));
  // A plain Focus() call is refused while the element is disabled, unlike the forced set_focus
  // below.
  EXPECT_FALSE(id("b")->Focus());
  // Given the focus on purpose while disabled, it keeps it until hidden.
  EXPECT_TRUE(context_.set_focus(id("b"), true));
  context_.Update();
  EXPECT_EQ(context_.GetFocusElement(), id("b"));
  id("b")->SetProperty("display", "none");
  context_.Update();
  EXPECT_EQ(context_.GetFocusElement(), nullptr);
  // The focus property can rule an element out even when it is visible and enabled.
  id("a")->SetProperty("focus", "none");
  EXPECT_FALSE(id("a")->Focus());
  // A hidden document's elements cannot take the focus.
  doc_->Hide();
  EXPECT_FALSE(id("c")->Focus());
}

TEST_F(EventsTest, WheelScrollsTheClosestScrollableAncestor) {
  mouse_move(350, 50);
  SDL_Event wheel{};
  wheel.type = SDL_EVENT_MOUSE_WHEEL;
  wheel.wheel.y = -1;  // towards the user: down
  wheel.wheel.mouse_x = 350;
  wheel.wheel.mouse_y = 50;
  // False means that the event was used up, here by the list; the key press that nobody stopped
  // returned true.
  EXPECT_FALSE(Rml::ProcessSdlEvent(context_, &wheel));
  EXPECT_FLOAT_EQ(id("list")->GetScrollTop(), 40.0f);
  Rml::ProcessSdlEvent(context_, &wheel);
  Rml::ProcessSdlEvent(context_, &wheel);
  // One notch scrolls 40px, so three would reach 120, but the list stops at 80.
  EXPECT_FLOAT_EQ(id("list")->GetScrollTop(), 80.0f);  // clamped to 180 - 100
  // A listener that stops the wheel keeps the list still.
  Recorder& stop = make(log_, "stop", [](Rml::Event& e) { e.StopPropagation(); });
  // Captured at the list itself, before it scrolls. Without the stop, this notch upwards would
  // bring it back to 40.
  id("list")->AddEventListener(Rml::EventId::Mousescroll, &stop, true);
  wheel.wheel.y = 1;
  Rml::ProcessSdlEvent(context_, &wheel);
  EXPECT_FLOAT_EQ(id("list")->GetScrollTop(), 80.0f);
}

TEST_F(EventsTest, TextFieldMaxlengthSelectionClipboardAndMasking) {
  auto* field = static_cast<Rml::ElementFormControlInput*>(id("field"));
  // The value is empty, so the placeholder is what shows; it is never part of the value.
  EXPECT_EQ(field->shown_text(), "Name");
  EXPECT_TRUE(field->IsPseudoClassSet("placeholder-shown"));
  std::vector<std::string> changes;
  Recorder& change = make(log_, "change", [&](Rml::Event& e) { changes.push_back(e.GetParameter("value", "")); });
  field->AddEventListener(Rml::EventId::Change, &change);
  click(10, 310);
  ASSERT_EQ(context_.GetFocusElement(), field);
  // Text longer than the limit is cut rather than refused: five of the seven characters go in.
  type("abcdefg");
  EXPECT_EQ(field->GetValue(), "abcde");
  EXPECT_EQ(field->shown_text(), "abcde");
  type("z");  // full
  EXPECT_EQ(field->GetValue(), "abcde");
  // The caret moves from 5 to 3, so Backspace removes the "c" before it and leaves the caret at 2.
  key(SDLK_LEFT);
  key(SDLK_LEFT);
  key(SDLK_BACKSPACE);
  EXPECT_EQ(field->GetValue(), "abde");
  EXPECT_EQ(field->GetCaret(), 2);
  key(SDLK_HOME);
  // Shift extends the selection from the start over two characters, "ab". Copying keeps them in
  // the field; the cut that follows takes them out.
  key(SDLK_RIGHT, SDL_KMOD_LSHIFT);
  key(SDLK_RIGHT, SDL_KMOD_LSHIFT);
  key(SDLK_C, SDL_KMOD_LCTRL);
  EXPECT_EQ(clipboard_, "ab");
  key(SDLK_X, SDL_KMOD_LCTRL);
  EXPECT_EQ(field->GetValue(), "de");
  key(SDLK_END);
  clipboard_ = "\xC3\xA9\xC3\xA9xyz";  // two-byte characters count once
  // "de" leaves room for three characters, so two accented letters and the "x" go in. The result
  // is five characters but seven bytes; a limit counted in bytes would have cut it sooner.
  key(SDLK_V, SDL_KMOD_LCTRL);
  EXPECT_EQ(field->GetValue(), "de\xC3\xA9\xC3\xA9x");
  key(SDLK_A, SDL_KMOD_LCTRL);
  key(SDLK_DELETE);
  EXPECT_EQ(field->GetValue(), "");
  EXPECT_EQ(field->shown_text(), "Name");
  EXPECT_FALSE(changes.empty());
  // Deleting everything is reported as a change too, with an empty value.
  EXPECT_EQ(changes.back(), "");
  // Code that empties the field's children does not break it.
  field->RemoveAllChildren();
  field->SetInnerRML("<b>x</b>");
  type("k");
  EXPECT_EQ(field->GetValue(), "k");
  EXPECT_EQ(field->shown_text(), "k");
  // Disabled fields take no typing.
  field->SetValue("abc");
  field->SetAttribute("disabled", "");
  // No update runs after the attribute is set, so typing has to be refused at once.
  type("q");
  EXPECT_EQ(field->GetValue(), "abc");

  auto* secret = static_cast<Rml::ElementFormControlInput*>(id("secret"));
  EXPECT_TRUE(secret->Focus(true));
  type("hunter2");
  EXPECT_EQ(secret->GetValue(), "hunter2");
  // Seven bullets of three bytes each, one for every character typed. This field has no maxlength,
  // so all seven went in.
  EXPECT_EQ(secret->shown_text(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  clipboard_ = "kept";
  key(SDLK_A, SDL_KMOD_LCTRL);
  key(SDLK_C, SDL_KMOD_LCTRL);
  EXPECT_EQ(clipboard_, "kept");  // a masked field never copies
  // Inner markup leaves the shown text out.
  std::string rml = doc_->GetInnerRML();
  EXPECT_NE(rml.find("<input id=\"secret\" type=\"password\" value=\"hunter2\"/>"), std::string::npos) << rml;
  EXPECT_EQ(rml.find("\xE2\x80\xA2"), std::string::npos);
  auto* bar = static_cast<Rml::ElementProgress*>(id("bar"));
  EXPECT_FLOAT_EQ(bar->GetFraction(), 0.6f);
  bar->SetAttribute("max", "2");
  // The fraction is value divided by max: 0.6 / 2 gives 0.3, and with max not set it was 0.6 / 1.
  EXPECT_FLOAT_EQ(bar->GetFraction(), 0.3f);
  bar->SetAttribute("value", "junk");
  // A value that is not a number counts as 0.
  EXPECT_FLOAT_EQ(bar->GetFraction(), 0.0f);
}

TEST_F(EventsTest, ListenersOutliveNoElement) {
  struct Detach : Rml::EventListener {
    int detached = 0;
    void ProcessEvent(Rml::Event&) override {}
    void OnDetach(Rml::Element*) override { ++detached; }
  } listener;
  // This listener lives on the stack, so it has to be detached before the test returns. Removing
  // #b below takes #c with it and does that.
  id("c")->AddEventListener(Rml::EventId::Click, &listener);
  // A listener that removes the element it runs on ends the dispatch safely.
  Recorder& remover = make(log_, "remove", [&](Rml::Event&) {
    Rml::Element* b = id("b");
    // Cuts out the parent of the element whose listener is running, so the target leaves the tree
    // in the middle of its own dispatch.
    if (b != nullptr) b->GetParentNode()->RemoveChild(b);
  });
  id("c")->AddEventListener(Rml::EventId::Mousedown, &remover);
  Recorder& after = make(log_, "a");
  id("a")->AddEventListener(Rml::EventId::Mousedown, &after);
  click(50, 50);
  EXPECT_EQ(listener.detached, 1);
  EXPECT_EQ(id("b"), nullptr);
  // #a still gets the event in the bubble phase although the target is gone. The release that
  // follows finds #c removed, so nothing more is logged.
  EXPECT_EQ(log_, (std::vector<std::string>{"remove:mousedown:target", "a:mousedown:bubble"}));
}

}  // namespace
