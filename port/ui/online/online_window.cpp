// The online window as a whole: opening and closing, the per-frame update
// with its navigation state, focus kept by key across rebuilds, the home
// page, the connecting page and the end of a session; and the small
// components the online windows share.
#include "qstl/ui/online_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "qstl/ui/elements.h"
#include "qstl/ui/online_ui.h"
#include "qstl/ui/prelaunch.h"
#include "qstl/ui/settings_rows.h"
#include "ui/online/online_parts.h"

namespace qstl::ui {
namespace {

// Not an owner: open_online_window moves the window into push_document, while the constructor sets
// this pointer and the destructor clears it. It can still point at a closed window, so users check
// is_closed() as well.
OnlineWindow* g_window = nullptr;

// A state without a '|', such as "connecting", is its own page name: find gives npos and substr
// then returns the whole string. "home|...|2|0" gives "home".
std::string page_of(const std::string& nav_state) { return nav_state.substr(0, nav_state.find('|')); }

}  // namespace

// ---- Shared components

LiveText::LiveText(Rml::Element* parent, const std::string& tag, std::function<std::string()> producer)
    : Component(append_element(parent, tag)), producer_(std::move(producer)), last_(1, '\x01') {
  // last_ starts as a control character rather than empty, so this first refresh sees a change
  // even when the producer returns "". That is what hides an element that begins with no text.
  refresh();
}

// Touches the element only when the produced text differs from the last one, so calling it each
// frame is cheap. Empty text also takes the element out of the layout.
void LiveText::refresh() {
  if (element_ != nullptr && producer_) {
    std::string text = producer_();
    if (text != last_) {
      set_text(element_, text);
      set_displayed(element_, !text.empty());
      last_ = std::move(text);
    }
  }
  Component::refresh();
}

Prompts::Prompts(Rml::Element* element, const std::string& row_class) : Component(element) {
  if (element_ != nullptr) element_->SetClass(row_class, true);
}

// Both glyph names are kept with the glyph element so that refresh can swap them when the input
// device changes. Nothing is recorded if the prompt element could not be made.
void Prompts::add(const std::string& key_glyph, const std::string& pad_glyph, const std::string& label) {
  Rml::Element* prompt = append_element(element_, "prompt");
  if (prompt == nullptr) return;
  Rml::Element* glyph = append_element_with_text(prompt, "glyph", key_glyph);
  append_element_with_text(prompt, "label", label);
  entries_.push_back(Entry{glyph, key_glyph, pad_glyph});
}

// The prompts hide while the mouse is in use and swap glyphs between keyboard and gamepad. hidden_
// and device_ remember what is shown, so classes and texts are written only on a change.
void Prompts::refresh() {
  if (element_ == nullptr) return;
  const int hidden = input::using_mouse() ? 1 : 0;
  if (hidden != hidden_) {
    hidden_ = hidden;
    element_->SetClass("hidden", hidden != 0);
  }
  const int device = input::using_gamepad() ? 1 : 0;
  if (device != device_) {
    device_ = device;
    for (const Entry& entry : entries_) {
      set_text(entry.glyph, device == 1 ? entry.pad_glyph : entry.key_glyph);
      entry.glyph->SetClass("key", device == 0);
    }
  }
}

StepperButton& add_stepper(Pane& pane, StepperButton::Props props) { return *pane.add<StepperButton>(std::move(props)); }

FormField::FormField(Rml::Element* parent, TextField::Props props, Extra extra)
    : TextField(parent, std::move(props)), extra_(std::move(extra)) {
  // extra_ is filled only after the TextField base has been built, so this is the first refresh
  // that can read the invalid callback.
  refresh();
}

void FormField::refresh() {
  TextField::refresh();
  const int invalid = extra_.invalid && extra_.invalid() ? 1 : 0;
  if (invalid != invalid_shown_) {
    invalid_shown_ = invalid;
    element_->SetClass("invalid", invalid != 0);
  }
}

// Passes a non-empty value through the display callback, for example to show a password as
// bullets. An empty value, or a field without that callback, falls back to the plain TextField
// text.
std::string FormField::value_text() const {
  const std::string value = extra_.get ? extra_.get() : std::string();
  if (!value.empty() && extra_.display) return extra_.display(value);
  return TextField::value_text();
}

// One bullet per byte, capped at 12: "abc" gives three bullets, and a 20-byte password gives 12,
// so the field does not tell how long a long one is.
std::string password_bullets(const std::string& password) {
  std::string out;
  for (size_t i = 0; i < password.size() && i < 12; ++i) out += "\u2022";
  return out;
}

// ---- Free functions

int stage_count(std::uint8_t mode) { return mode == 2 ? 30 : 10; }

// Both ends are included: n = 3 gives 0, 1, 2, 3. A negative n gives an empty list.
std::vector<int> value_range(int n) {
  std::vector<int> values;
  for (int i = 0; i <= n; ++i) values.push_back(i);
  return values;
}

// Adds a button that answers a press with a refusal sound while blocked() is true. The same test
// feeds the disabled property, so the button locks and unlocks as the state behind it changes.
ControlledButton& add_guarded_button(Pane& pane, const std::string& label, std::function<bool()> blocked,
                                     std::function<void()> action) {
  ControlledButton::Props props;
  props.label = label;
  // Copied, not moved, because blocked is called again below.
  props.disabled = blocked;
  ControlledButton* button = pane.add<ControlledButton>(std::move(props));
  button->on_pressed(std::move(action));
  // Sets the lock at once, so the button is right before its first refresh. An empty blocked
  // function means it starts unlocked.
  button->set_disabled(blocked && blocked());
  // Confirm on a locked button would otherwise be silent. Stopping the event keeps it from
  // reaching handlers further up, and other keys pass through so navigation still works from a
  // locked button.
  button->listen(nullptr, Rml::EventId::Keydown, [button](Rml::Event& event) {
    if (button->is_disabled() && nav_command_of(event) == NavCommand::confirm) {
      play_sound(13);
      event.StopPropagation();
    }
  });
  button->listen(nullptr, Rml::EventId::Click, [button](Rml::Event& event) {
    if (button->is_disabled()) {
      play_sound(13);
      event.StopPropagation();
    }
  });
  return *button;
}

void add_form_header(Pane& pane, const std::string& heading, const std::string& small) {
  Rml::Element* header = append_element(pane.element(), "form-header");
  append_element_with_text(header, "heading", heading);
  if (!small.empty()) append_element_with_text(header, "small", small);
}

bool open_online_window() {
  // One window at a time: a second request only moves the focus to the one already open. A closed
  // window that still lingers does not count, and a new one is made.
  if (g_window != nullptr && !g_window->is_closed()) return g_window->focus_default();
  auto window = std::make_unique<OnlineWindow>();
  // The document to suspend has to be found before the push, since afterwards the new window could
  // itself be the top interactive document. An interactive start menu is preferred over whatever
  // is on top.
  Document* below = nullptr;
  if (Prelaunch* menu = Prelaunch::instance(); menu != nullptr && menu->is_interactive()) {
    below = menu;
  } else {
    below = top_interactive_document();
  }
  Document* pushed = push_document(std::move(window), true, false);
  // Guards against suspending the window that was just pushed.
  if (below != nullptr && below != pushed) below->suspend();
  return pushed != nullptr && pushed->focus_default();
}

bool online_window_visible() {
  return g_window != nullptr && !g_window->is_closed() && !g_window->is_hidden_for_input() && g_window->is_open();
}

// ---- The window

OnlineWindow::OnlineWindow() : Window(Props{false, {"res/rml/online.rcss"}}) {
  g_window = this;
  if (window_element() != nullptr) window_element()->SetClass("online", true);
  // The snapshot and the navigation state must be in place before the content builder is set,
  // because build_content picks the page from snapshot_.phase. It also lets the first update()
  // compare against the state the page was built for.
  snapshot_ = online::snapshot();
  nav_state_ = make_nav_state();
  set_content_builder([this](Rml::Element* content) { build_content(content); });
  if (window_element() != nullptr) {
    prompts_ = std::make_unique<Prompts>(append_element(window_element(), "button-prompts"), "online-prompts");
    prompts_->add("Enter", "A", "Select");
    prompts_->add("Esc", "B", "Back");
    prompts_->refresh();
  }
}

OnlineWindow::~OnlineWindow() {
  prompts_.reset();
  // A newer window may have registered itself before this one is destroyed; its pointer must then
  // stay.
  if (g_window == this) g_window = nullptr;
}

OnlineWindow* OnlineWindow::current() { return g_window; }

// Builds a string of everything the page layout depends on; update() rebuilds the page when it
// changes. The part before the first '|' names the page. A seated member with content_ok who is no
// spectator ends the room string in "|1|1|0". Anything that changes which controls exist belongs
// in here, while changing texts do not.
std::string OnlineWindow::make_nav_state() const {
  const std::uint8_t phase = snapshot_.phase;
  if (phase == 2 || phase == 3) {
    const online::Member* me = self_member();
    return fmt::format("room|{}|{}|{}|{}|{}|{}", snapshot_.local_role, snapshot_.seats, snapshot_.mode,
                       me != nullptr && me->seat >= 0 ? 1 : 0, me != nullptr && me->content_ok ? 1 : 0,
                       me != nullptr && me->spectator ? 1 : 0);
  }
  if (phase == 1) return "connecting";
  return fmt::format("home|{}|{}|{}", online_ui::server_url(), host_config_.mode, join_needs_password_ ? 1 : 0);
}

void OnlineWindow::build_content(Rml::Element* content) {
  // The old controls are about to be replaced, so the raw pointers to them must go before the new
  // page tracks its own.
  controls_.clear();
  if (snapshot_.phase == 2 || snapshot_.phase == 3) {
    build_room(content);
  } else {
    build_home(content);
  }
}

// Takes one snapshot per frame that all the rest of the window reads, so the page, the focus and
// the handlers agree within a frame. Pointers from self_member() and member_in_seat() end with it.
void OnlineWindow::update() {
  snapshot_ = online::snapshot();
  // Leaving phase 5 arms the end handling again, so the end of a later session is reported too.
  if (snapshot_.phase != 5) end_handled_ = false;
  if (!handed_over_) {
    // In phase 3 the window hides itself once. From then on handed_over_ stops both the end
    // handling and the rebuilds here.
    if (snapshot_.phase == 3 && !is_closed()) {
      handed_over_ = true;
      play_sound(7);
      hide(true);
      apply_top_document_state();
    }
    if (snapshot_.phase == 5 && !handed_over_) handle_ended();
  }
  // Computed after handle_ended(), which can change join_needs_password_ and pending_focus_, so a
  // refused join rebuilds to the password form in the same frame.
  const std::string next = make_nav_state();
  if (!handed_over_ && (next != nav_state_ || rebuild_requested_)) {
    // Must be read before rebuild_content(), which drops the controls that focused_key() searches.
    // A focus asked for by key wins over the one held now.
    const std::string keep = !pending_focus_.empty() ? pending_focus_ : focused_key();
    const bool same_page = page_of(nav_state_) == page_of(next);
    // A modal opened above the window this frame (an end message) keeps
    // its focus.
    const bool covered = top_interactive_document() != this && !has_focus();
    // Focus moves if the window had it, if the page changed, or if a key was asked for. A rebuild
    // of the same page without any of these leaves the focus alone.
    const bool move = !covered && (has_focus() || !same_page || !pending_focus_.empty());
    nav_state_ = next;
    rebuild_requested_ = false;
    pending_focus_.clear();
    rebuild_content();
    // The kept control may not exist on the new page, for example "cancel" after going from
    // connecting back to home; the page's default key then takes over.
    const std::string target = controls_.count(keep) != 0 ? keep : default_focus_key();
    if (move && !focus_key(target)) focus_default();
  }
  if (has_focus()) {
    // An empty key, when the focus is on something untracked, does not overwrite the last known
    // one, which resume() relies on.
    if (std::string key = focused_key(); !key.empty()) last_focus_ = std::move(key);
  }
  if (prompts_) prompts_->refresh();
  Window::update();
}

// Tries the control focused last, then leaves the focus alone if it is already on a tracked
// control, then tries the page's default key, and at last the window's own default.
void OnlineWindow::resume() {
  Window::resume();
  if (focus_key(last_focus_)) return;
  if (focused_key().empty() && !focus_key(default_focus_key())) focus_default();
}

// Returns true when the request has been dealt with here and the window should stay. Phase 2 asks
// before leaving, while phase 1 drops the attempt at once without a question; any other phase lets
// the window close.
bool OnlineWindow::consume_close_request() {
  if (snapshot_.phase == 2) {
    ask_leave();
    return true;
  }
  if (snapshot_.phase == 1) {
    play_sound(7);
    online::leave();
    return true;
  }
  return false;
}

bool OnlineWindow::handle_nav_command(Rml::Event& event, NavCommand command) {
  // The sound plays only if the focus really moved. At the end of a column the command goes on to
  // the base window.
  if ((command == NavCommand::up || command == NavCommand::down) && step_in_column(command == NavCommand::down ? 1 : -1)) {
    play_sound(9);
    return true;
  }
  return Window::handle_nav_command(event, command);
}

// Moves the focus by one row within the plain pane that holds it, skipping rows that refuse it:
// from row 1 going down, with row 2 refusing, it lands on row 3. It does not wrap, and returns
// false at the ends or when the focus is in a list pane, so the caller can try other ways.
bool OnlineWindow::step_in_column(int direction) {
  Rml::Context* context = document() != nullptr ? document()->GetContext() : nullptr;
  const Rml::Element* focus = context != nullptr ? context->GetFocusElement() : nullptr;
  if (focus == nullptr) return false;
  for (const auto& component : page_components()) {
    auto* pane = dynamic_cast<Pane*>(component.get());
    if (pane == nullptr || pane->type() != Pane::Type::plain || !pane->contains(focus)) continue;
    const auto& rows = pane->children();
    int at = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i]->contains(focus)) at = static_cast<int>(i);
    }
    if (at < 0) return false;
    for (int i = at + direction; i >= 0 && i < static_cast<int>(rows.size()); i += direction) {
      Component& row = *rows[static_cast<size_t>(i)];
      if (row.focus()) return true;
      // A locked row of a column that shows them can still be read.
      Rml::Element* element = row.element();
      if (pane->focus_disabled && row.is_disabled() && element != nullptr && element->IsVisible() &&
          context->set_focus(element, true)) {
        return true;
      }
    }
    return false;
  }
  return false;
}

// Stores a pointer without owning it, so each rebuild that destroys controls must first remove
// their keys. Tracking a key again replaces the old entry.
void OnlineWindow::track(const std::string& key, Component* control) { controls_[key] = control; }

Component* OnlineWindow::control(const std::string& key) const {
  auto it = controls_.find(key);
  return it == controls_.end() ? nullptr : it->second;
}

// Finds the tracked control that contains the focused element, since the focus may be on a child
// of the control. Empty when nothing tracked has it.
std::string OnlineWindow::focused_key() const {
  const Rml::Element* focus = document() != nullptr && document()->GetContext() != nullptr
                                  ? document()->GetContext()->GetFocusElement()
                                  : nullptr;
  if (focus == nullptr) return {};
  for (const auto& [key, control] : controls_) {
    if (control != nullptr && control->contains(focus)) return key;
  }
  return {};
}

// A control that refuses focus(), such as a locked one, still gets it through its element, so a
// kept focus survives when its control becomes locked.
bool OnlineWindow::focus_key(const std::string& key) {
  Component* c = control(key);
  if (c == nullptr) return false;
  if (c->focus()) return true;
  return c->element() != nullptr && c->element()->Focus(true);
}

// The key may not be tracked on the page as built; focus_key() then returns false and callers fall
// back to focus_default().
std::string OnlineWindow::default_focus_key() const {
  if (snapshot_.phase == 2 || snapshot_.phase == 3) return controls_.count("ready") != 0 ? "ready" : "seat0";
  if (snapshot_.phase == 1) return "cancel";
  return home_choice_;
}

// Used when only the detail pane is rebuilt: the two list buttons survive and keep their keys,
// while the rest would point at destroyed controls. erase() returns the next iterator, so the loop
// advances only when it keeps an entry.
void OnlineWindow::forget_detail_controls() {
  for (auto it = controls_.begin(); it != controls_.end();) {
    if (it->first != "host" && it->first != "join") {
      it = controls_.erase(it);
    } else {
      ++it;
    }
  }
}

// The result points into snapshot_.members, so it must not be kept past the next update(). Null
// when no member is marked as the local one.
const online::Member* OnlineWindow::self_member() const {
  for (const online::Member& m : snapshot_.members) {
    if (m.is_me) return &m;
  }
  return nullptr;
}

const online::Member* OnlineWindow::member_in_seat(int seat) const {
  for (const online::Member& m : snapshot_.members) {
    if (m.seat == seat) return &m;
  }
  return nullptr;
}

void OnlineWindow::build_home(Rml::Element* content) {
  Pane* list = add_pane(content, Pane::Type::list);
  list->element()->SetClass("list", true);
  Pane* detail = add_pane(content, Pane::Type::plain);
  detail->element()->SetClass("detail", true);
  // Lets step_in_column() stop on locked rows here, so their text can be reached without a mouse.
  detail->focus_disabled = true;
  add_section_heading(*list, "Online");
  for (const char* key : {"host", "join"}) {
    // A string copy for the lambdas below, which outlive the loop and compare it by value with
    // home_choice_.
    const std::string item = key;
    GroupButton::Props props;
    props.label = item == "host" ? "Host a game" : "Join with a code";
    props.selected = [this, item] { return home_choice_ == item; };
    props.disabled = [this] { return snapshot_.phase == 1; };
    GroupButton* button = list->add<GroupButton>(std::move(props));
    track(item, button);
    Pane::register_control(*list, button, *detail, [this, item](Pane& pane) {
      // The detail pane is being refilled, so the old form's keys go before the new form tracks
      // its own.
      forget_detail_controls();
      // The sound and the new choice apply only on a real change; showing the same form again
      // stays silent.
      if (item != home_choice_) {
        home_choice_ = item;
        play_sound(10);
      }
      if (item == "host") {
        build_host_form(pane);
      } else {
        build_join_form(pane);
      }
    });
  }
  const std::string shown = online_ui::server_display(online_ui::server_url());
  append_element_with_text(list->element(), "list-note",
                           shown.empty() ? std::string("No lobby server is set. Choose one in Settings \u203a Online.")
                                         : fmt::format("Lobby server: {}", shown));
  // A pending connection replaces the form, whichever side was chosen; the list buttons are
  // disabled for the same time.
  if (snapshot_.phase == 1) {
    build_connecting(*detail);
  } else if (home_choice_ == "join") {
    build_join_form(*detail);
  } else {
    build_host_form(*detail);
  }
}

void OnlineWindow::build_connecting(Pane& pane) {
  add_form_header(pane, fmt::format("Connecting{}", "\u2026"),
                  snapshot_.local_role == 1
                      ? fmt::format("Opening a lobby on {}.", online_ui::server_display(snapshot_.server))
                      : fmt::format("Joining {}.", snapshot_.code));
  Rml::Element* loader = append_element(pane.element(), "loader");
  loader->SetClass("connecting", true);
  for (int i = 0; i < 3; ++i) append_element(loader, "bead");
  Button* cancel = pane.add_button("Cancel");
  cancel->on_pressed([] {
    play_sound(7);
    online::leave();
  });
  // default_focus_key() returns this key in phase 1, so the focus lands on the way out.
  track("cancel", cancel);
}

void OnlineWindow::handle_ended() {
  // Phase 5 can last many frames; this lets one end be handled once, until update() sees another
  // phase.
  if (end_handled_) return;
  end_handled_ = true;
  std::string lower = snapshot_.end_message;
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes of
  // UTF-8 text can be where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // A guest turned away over a password is sent back to the join form instead of getting an end
  // message.
  if (snapshot_.end_kind == 6 && snapshot_.local_role != 1 && lower.size() >= 8 &&
      lower.find("password") != std::string::npos) {
    // The first refusal only reveals the password field and shows no error, as the player had not
    // been asked yet. A second refusal, with the field already there, shows the message.
    join_error_ = join_needs_password_ ? snapshot_.end_message : std::string();
    join_needs_password_ = true;
    home_choice_ = "join";
    pending_focus_ = "joinpw";
    play_sound(13);
    online::leave();
    return;
  }
  // Copied now because the answer comes later, when snapshot_ may describe something else.
  const bool hosted = snapshot_.local_role == 1;
  online_ui::show_end_message(snapshot_, false, [this, hosted] {
    // The window may be gone by the time the message is answered.
    // The page stays home, so the focus needs a rebuild of its own.
    if (g_window != this) return;
    pending_focus_ = hosted ? "host" : "join";
    rebuild_requested_ = true;
  });
}

}  // namespace qstl::ui
