// The online interface outside its windows: the shared confirmation and
// end-of-session modals, the way back to the start menu, and the per-frame
// follower of the session that turns its notices into toasts, answers the
// end of a match and logs each phase change.
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "qstl/launcher.h"
#include "qstl/runtime/restart.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/online_overlay.h"
#include "qstl/ui/online_ui.h"
#include "qstl/ui/online_window.h"
#include "qstl/ui/overlay.h"
#include "qstl/ui/window.h"

namespace qstl::ui::online_ui {
namespace {

// Follows the session by polling: update() reads the phase on each call and compares it with what
// this state remembers, since the phase alone doesn't tell whether a match was under way. in_match
// is set in phases 3 and 4 and survives into phase 5, where it decides between the end-of-match
// modal and quietly leaving. end_shown makes that answer happen once, although phase 5 can last
// many frames. The modal's button leads through back_to_start_menu() to a restart. Until init()
// has run, update() does nothing. The two functions replace the launcher's own restart and boot
// check when set.
struct State {
  bool initialised = false;
  bool in_match = false;
  bool end_shown = false;
  std::uint8_t last_phase = 0;
  std::function<void()> restart;
  std::function<bool()> booted;
};

State& state() {
  static State s;
  return s;
}

// set_defaults takes both values together, so a change to either setting sends the pair again.
void apply_online_settings() {
  online::set_defaults(qstl::settings().online.serverUrl.get(), qstl::settings().online.playerName.get());
}

// A modal whose Back does nothing: only its button dismisses it.
class BoundModal : public Modal {
 public:
  explicit BoundModal(Props props) : Modal(std::move(props)) {}
  // The empty override is what makes Back harmless; the modal's button still runs its own action.
  void cancel() override {}
};

// The confirm button (the last one) of a danger confirmation carries
// "danger" too.
class DangerModal : public Modal {
 public:
  // The buttons are looked up after the base constructor has run, as it is the one given the props
  // they come from. confirm() adds Cancel first, so the last match is the confirming button.
  explicit DangerModal(Props props) : Modal(std::move(props)) {
    std::vector<Rml::Element*> buttons;
    if (document() != nullptr) document()->QuerySelectorAll(buttons, "modal-actions button");
    if (!buttons.empty()) buttons.back()->SetClass("danger", true);
  }
  ~DangerModal() override = default;
};

// Hides the modal first, so that the state of the top document is applied with this modal already
// on its way out.
void dismiss(Modal& modal) {
  modal.hide(true);
  apply_top_document_state();
}

std::string end_title(std::uint32_t reason) {
  switch (reason) {
    case 2: return "The host left the game";
    case 3: return "Removed from the game";
    case 4: return "The games stopped matching";
    case 5: return "Connection lost";
    case 6: return "Couldn't join";
    case 7: return "Couldn't reach the lobby server";
    default: return "The online game ended";
  }
}

// Kinds without a text of their own, 6 and 7 among them, use the session's message. Kind 7 with an
// empty message gives "The session is over."
std::string end_body(const online::Snapshot& snapshot, bool in_match) {
  switch (snapshot.end_kind) {
    case 2: return in_match ? "The match can't go on without the host." : "The host closed the lobby.";
    case 3: return in_match ? "The host removed you from the game." : "The host removed you from the lobby.";
    case 4:
      if (!snapshot.report_path.empty()) {
        return fmt::format("Desync at tick {}. The match was stopped on every machine. A report was saved to {}.",
                           snapshot.end_tick, snapshot.report_path);
      }
      return fmt::format("Desync at tick {}. The match was stopped on every machine.", snapshot.end_tick);
    case 5: return in_match ? "You were disconnected from the game." : "You were disconnected from the lobby.";
    default: return snapshot.end_message.empty() ? std::string("The session is over.") : snapshot.end_message;
  }
}

}  // namespace

void init() {
  State& s = state();
  // A second call must not register the change handlers again, or each change would be applied
  // twice.
  if (!s.initialised) {
    s.initialised = true;
    // Held for the life of the program.
    static auto* connections = new std::vector<skellan::config::Connection>();
    connections->push_back(qstl::settings().online.serverUrl.on_change([] { apply_online_settings(); }));
    connections->push_back(qstl::settings().online.playerName.on_change([] { apply_online_settings(); }));
    // Hands over the current values right away, without waiting for the player to change one.
    apply_online_settings();
  }
}

void update() {
  State& s = state();
  if (!s.initialised) return;
  // Titles and texts go through span_rml before they reach the toast. An empty text stays an empty
  // string, not an empty span.
  for (const online::Notice& notice : online::take_notices()) {
    push_toast(Toast{notice_class(notice.level), span_rml(notice.title),
                     notice.text.empty() ? std::string() : span_rml(notice.text), 0, {}});
  }
  const std::uint8_t phase = online::snapshot().phase;
  // The overlay comes with the first session: until then nothing of it
  // sits on the main stack beside the start menu and its windows.
  if (phase != 0) open_online_overlay();
  // A run of phases 2, 3, 5 reaches the end with in_match set, while 2, 5 does not. Within this
  // function only phase 0 clears the flag.
  if (phase == 3 || phase == 4) {
    s.in_match = true;
    s.end_shown = false;
  } else if (phase != 5) {
    s.end_shown = false;
    if (phase == 0) s.in_match = false;
  } else if (!s.end_shown) {
    if (s.in_match) {
      s.end_shown = true;
      show_end_message(online::snapshot(), true, {});
    } else if (!online_window_visible()) {
      s.end_shown = true;
      online::leave();
    }
  }
  if (phase != s.last_phase) {
    std::fprintf(stderr, "qstl: launcher: online phase %d -> %d\n", s.last_phase, phase);
    s.last_phase = phase;
  }
}

void confirm(const std::string& title, const std::string& body, const std::string& confirm_label,
             std::function<void()> action, bool danger, Document* parent) {
  Modal::Props props;
  props.title = title;
  props.message = body;
  props.actions.push_back({"Cancel", [](Modal& modal) {
                             play_sound(7);
                             dismiss(modal);
                           },
                           {}, {}});
  props.actions.push_back({confirm_label, [action](Modal& modal) {
                             play_sound(1);
                             // The modal is dismissed before the action runs, so a window the
                             // action opens isn't stacked on a live confirmation. The check
                             // matters because calling an empty std::function throws.
                             dismiss(modal);
                             if (action) action();
                           },
                           {}, {}});
  // Back plays its cue 7 itself before this runs.
  props.on_cancel = [](Modal& modal) { dismiss(modal); };
  props.extra_class = danger ? "danger" : "";
  props.icon = danger ? "warning" : "info";
  std::unique_ptr<Modal> modal;
  if (danger) {
    modal = std::make_unique<DangerModal>(std::move(props));
  } else {
    modal = std::make_unique<Modal>(std::move(props));
  }
  present_modal(std::move(modal), parent);
}

void show_end_message(const online::Snapshot& snapshot, bool back_to_menu, std::function<void()> done) {
  Modal::Props props;
  props.title = end_title(snapshot.end_kind);
  props.message = end_body(snapshot, state().in_match);
  const std::uint32_t reason = snapshot.end_kind;
  props.icon = (reason == 4 || reason == 5 || reason == 7) ? "error" : "info";
  // Runs long after this function has returned, so it copies the flag and the callback and holds
  // no reference to the snapshot. With back_to_menu set, done is not called.
  auto press = [back_to_menu, done](Modal& modal) {
    play_sound(1);
    dismiss(modal);
    if (back_to_menu) {
      back_to_start_menu();
      return;
    }
    online::leave();
    if (done) done();
  };
  props.actions.push_back({back_to_menu ? "Back to start menu" : "OK", press, {}, {}});
  std::unique_ptr<Modal> modal;
  if (back_to_menu) {
    // After a match, Back must not close the message and strand the player in an ended session. In
    // the other case Back does the same as OK.
    modal = std::make_unique<BoundModal>(std::move(props));
  } else {
    props.on_cancel = press;
    modal = std::make_unique<Modal>(std::move(props));
  }
  present_modal(std::move(modal), nullptr);
  play_sound(13);
}

void present_modal(std::unique_ptr<Document> modal, Document* parent) {
  Document* pushed = push_document(std::move(modal), true, false);
  // The parent is suspended after the push, and the focus moves last, once the modal is on the
  // stack.
  if (parent != nullptr) parent->suspend();
  if (pushed != nullptr) pushed->focus_default();
}

void back_to_start_menu() {
  online::leave();
  const bool booted = state().booted ? state().booted() : qstl::launcher::prelaunch_done();
  // If the game hasn't booted, leaving the session is enough and nothing is restarted.
  if (!booted) return;
  // The session gets a bounded time to close before the restart, which would otherwise cut it
  // short.
  online::wait_closed(300);
  if (state().restart) {
    state().restart();
    return;
  }
  qstl::restart(0);
}

namespace testing {

void set_restart(std::function<void()> restart) { state().restart = std::move(restart); }
void set_game_booted(std::function<bool()> booted) { state().booted = std::move(booted); }

// Forgets the session but keeps initialised and both replacement functions, so init() doesn't
// register its handlers a second time.
void reset_state() {
  State& s = state();
  s.in_match = false;
  s.end_shown = false;
  s.last_phase = 0;
}

}  // namespace testing

}  // namespace qstl::ui::online_ui
