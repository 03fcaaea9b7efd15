// The online overlay: the wait row over the game and its one action.
#include "qstl/ui/online_overlay.h"

#include <fmt/format.h>

#include <cmath>

#include "qstl/ui/elements.h"
#include "qstl/ui/menu_bar.h"
#include "qstl/ui/online_ui.h"

namespace qstl::ui {
namespace {

// Shows who the match is waiting for and offers at most one button, which drops a seat or leaves
// the game. Each update() reads the wait info, rewrites the texts that changed, picks the action
// through set_action() and then decides whether the button may hold the focus. That decision lives
// in focus_claimed_, which also drives is_open() and is_interactive(), so the overlay counts as
// open only while it claims the focus. press() asks for confirmation before it acts on the current
// action.
OnlineOverlay* g_overlay = nullptr;

constexpr const char* kEllipsis = "\u2026";

const char* overlay_markup() {
  return "<rml><head>"
         "<link type=\"text/rcss\" href=\"res/rml/theme.rcss\"/>"
         "<link type=\"text/rcss\" href=\"res/rml/controls.rcss\"/>"
         "<link type=\"text/rcss\" href=\"res/rml/online.rcss\"/>"
         "</head><body class=\"online-overlay\"><wait-row><online-wait id=\"wait\">"
         "<icon class=\"spinner\"/><wait-label><wait-text id=\"wait-text\"/>"
         "<wait-seconds id=\"wait-seconds\"/></wait-label></online-wait></wait-row></body></rml>";
}

}  // namespace

void open_online_overlay() {
  // The constructor sets g_overlay, so a second call finds it and pushes nothing.
  if (g_overlay != nullptr) return;
  push_document(std::make_unique<OnlineOverlay>(), true, false);
}

// Cuts a trailing seat tag, so "Ann (P2)" becomes "Ann". A label without " (P" or without a
// closing ")" comes back unchanged, and the size check keeps back() from running on an empty
// string.
std::string strip_seat_tag(const std::string& label) {
  if (label.size() < 3) return label;
  const size_t tag = label.find(" (P");
  if (tag == std::string::npos || label.back() != ')') return label;
  return label.substr(0, tag);
}

// A single name keeps its seat tag, while several lose theirs: "Ann (P1)", "Bob (P2)" and "Cy
// (P3)" give "Ann, Bob and Cy".
std::string join_names(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  if (names.size() == 1) return names.front();
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += strip_seat_tag(names[i]);
  }
  return out;
}

std::string compose_wait_text(const online::WaitInfo& wait) {
  if (wait.at_barrier) {
    return wait.names.empty() ? fmt::format("Waiting for players to load{}", kEllipsis)
                              : fmt::format("Waiting for {} to load{}", join_names(wait.names), kEllipsis);
  }
  return wait.names.empty() ? fmt::format("Waiting for the host{}", kEllipsis)
                            : fmt::format("Waiting for {}{}", join_names(wait.names), kEllipsis);
}

// Registers itself even when the document fails to load. The element pointers and button_ are then
// not set up, which is why update() and the focus methods check before using them.
OnlineOverlay::OnlineOverlay() : Document(overlay_markup(), false, kScopeOverlay) {
  g_overlay = this;
  if (document() == nullptr) return;
  wait_ = get("wait");
  wait_text_ = get("wait-text");
  wait_seconds_ = get("wait-seconds");
  button_ = make_button(wait_, "");
  button_->element()->SetClass("compact", true);
  button_->element()->SetClass("danger", true);
  button_->on_pressed([this] { press(); });
  set_displayed(button_->element(), false);
}

OnlineOverlay::~OnlineOverlay() {
  button_.reset();
  // Clears the pointer only if it still names this overlay, so another instance that has
  // registered since stays reachable.
  if (g_overlay == this) g_overlay = nullptr;
}

OnlineOverlay* OnlineOverlay::instance() { return g_overlay; }

// A plain hide is ignored and the wait row stays up; only a closing hide reaches Document.
void OnlineOverlay::hide(bool close) {
  if (close) Document::hide(true);
}

bool OnlineOverlay::is_open() const { return focus_claimed_; }

bool OnlineOverlay::is_interactive() const { return Document::is_interactive() && focus_claimed_; }

bool OnlineOverlay::focus_default() {
  if (!focus_claimed_ || !button_) return false;
  return button_->element()->Focus(true);
}

void OnlineOverlay::blur_button() {
  if (button_) button_->element()->Blur();
}

// The overlay skips itself in the walk, otherwise its own presence would stop it from ever
// claiming the focus.
bool OnlineOverlay::others_visible() const {
  bool any = false;
  for_each_open_document([&](Document& d) {
    if (&d != this) any = true;
  });
  return any;
}

void OnlineOverlay::update() {
  if (document() == nullptr || wait_ == nullptr) return;
  if (!document()->IsVisible()) document()->Show();
  // Outside a match a default WaitInfo is used, so nothing left in the online state can open the
  // row.
  const online::WaitInfo wait = online::match_active() ? online::wait_info() : online::WaitInfo{};
  if (wait.waiting != wait_open_) {
    wait_open_ = wait.waiting;
    if (wait_open_) {
      wait_->SetAttribute("open", "");
    } else {
      wait_->RemoveAttribute("open");
    }
  }
  Action wanted = Action::none;
  std::string label;
  if (wait.waiting) {
    const std::string text = compose_wait_text(wait);
    if (text != shown_wait_text_) {
      shown_wait_text_ = text;
      set_text(wait_text_, text);
    }
    // Seconds appear from 3.0 on and are rounded down: 2.9 gives an empty text, 3.7 gives "3 s".
    const std::string seconds =
        wait.seconds >= 3.0 ? fmt::format("{} s", static_cast<long long>(std::floor(wait.seconds))) : std::string();
    if (seconds != shown_seconds_text_) {
      shown_seconds_text_ = seconds;
      set_text(wait_seconds_, seconds);
      wait_seconds_->SetClass("shown", !seconds.empty());
    }
    // Dropping is preferred over leaving. Both lists must be non-empty because front() is taken
    // from each, and the first seat is treated as belonging to the first name.
    if (wait.can_drop && !wait.seats.empty() && !wait.names.empty()) {
      drop_seat_ = wait.seats.front();
      drop_name_ = strip_seat_tag(wait.names.front());
      wanted = Action::drop;
      label = fmt::format("Drop {}", drop_name_);
    } else if (wait.can_leave) {
      wanted = Action::leave;
      label = "Leave game";
    }
  }
  set_action(wanted, label);

  MenuBar* bar = MenuBar::instance();
  const bool bar_open = bar != nullptr && bar->is_open();
  if (bar_open != bar_open_) {
    bar_open_ = bar_open;
    document()->SetClass("bar-open", bar_open);
  }

  // With no action, or after the player dismissed it, the claim is given up. The blur runs only if
  // the overlay has the focus.
  if (action_ == Action::none || dismissed_) {
    if (focus_claimed_) {
      focus_claimed_ = false;
      if (has_focus()) blur_button();
    }
  } else {
    // Any other open document ends the claim, and it returns by itself in a later update once the
    // overlay is alone again.
    const bool claim = !others_visible();
    if (claim != focus_claimed_) {
      focus_claimed_ = claim;
      if (!claim && has_focus()) blur_button();
    }
  }
  if (focus_claimed_ && !has_focus()) focus_default();
  button_->refresh();
}

// An unchanged action and label return early, which keeps a dismissal in force from one update to
// the next. A change, such as "Drop Ann" to "Drop Bob", clears dismissed_ and offers the button
// again.
void OnlineOverlay::set_action(Action action, const std::string& label) {
  if (action == action_ && label == action_label_) return;
  action_ = action;
  action_label_ = label;
  dismissed_ = false;
  if (action == Action::none) {
    set_displayed(button_->element(), false);
  } else {
    button_->set_label(label);
    set_displayed(button_->element(), true);
  }
}

void OnlineOverlay::press() {
  switch (action_) {
    case Action::drop: {
      // The seat is copied into the callback because update() may change drop_seat_ while the
      // dialog is open.
      const std::int32_t seat = drop_seat_;
      online_ui::confirm(fmt::format("Drop {}?", drop_name_), "Their captain will stand still for the rest of the match.",
                         "Drop", [seat] { online::drop_slot(seat); }, true, nullptr);
      break;
    }
    case Action::leave:
      online_ui::confirm("Leave the game?", "Your captain will stand still for the rest of the match.", "Leave",
                         [] { online_ui::back_to_start_menu(); }, true, nullptr);
      break;
    case Action::none: break;
  }
}

bool OnlineOverlay::handle_nav_command(Rml::Event& event, NavCommand command) {
  switch (command) {
    case NavCommand::menu: {
      MenuBar* bar = MenuBar::instance();
      if (bar == nullptr) return false;
      // The claim is released before the menu bar gets the event. dismissed_ stays as it was, so
      // update() can claim the focus again later.
      focus_claimed_ = false;
      blur_button();
      return bar->dispatch_nav_event(event);
    }
    case NavCommand::close:
      focus_claimed_ = false;
      // Without this flag the next update() would claim the focus straight back.
      dismissed_ = true;
      blur_button();
      play_sound(7);
      return true;
    case NavCommand::confirm:
      play_sound(1);
      press();
      return true;
    default: return true;
  }
}

}  // namespace qstl::ui
