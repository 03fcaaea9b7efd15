// The lobby room's right column: the match settings (steppers for the
// host, info rows for a guest), the help notes, the Ready toggle and the
// host's Start button.
#include <fmt/format.h>

#include <algorithm>

#include "qstl/ui/elements.h"
#include "qstl/ui/online_ui.h"
#include "qstl/ui/online_window.h"
#include "qstl/ui/settings_rows.h"
#include "ui/online/online_parts.h"

namespace qstl::ui {

// Shows the session's match settings and sends the host's changes back to it. The row lambdas read
// snapshot_ when called, so values follow the session without a rebuild, whereas the set of rows
// is fixed here from the local role, the mode and the seat. No setter writes to snapshot_: each
// one hands its change to the online session, and the new value shows once a later snapshot
// carries it. Notes, Ready and Start depend on the same snapshot, so they move together.
void OnlineWindow::build_room_right(Pane& pane) {
  add_section_heading(pane, "Match");
  const bool host = snapshot_.local_role == 1;
  const std::uint8_t mode = snapshot_.mode;
  // Evaluated on each call, so the host's rows lock as soon as the phase is no longer 2.
  auto locked = [this] { return snapshot_.phase != 2; };
  // Each setter starts from the full current settings and changes its own part, because set_config
  // takes a whole Config. A stage change thus keeps the mode and the handicaps.
  auto config = [this] { return online_ui::config_of(snapshot_); };
  const char* place = mode == 2 ? "Course" : "Stage";

  if (host) {
    StepperButton::Props mode_row;
    mode_row.label = "Mode";
    mode_row.values = {0, 1, 2};
    mode_row.format = [](int v) { return online_ui::mode_name(static_cast<std::uint8_t>(v)); };
    mode_row.get = [this] { return static_cast<int>(snapshot_.mode); };
    mode_row.set = [config](int v) {
      online::Config c = config();
      c.mode = static_cast<std::uint8_t>(v);
      // Keeps the stage inside the new mode's range: stage 9 in a mode of 6 stages becomes 5. It
      // has to follow the mode assignment, as the limit comes from c.mode.
      c.stage = std::min(c.stage, stage_count(c.mode) - 1);
      // Handicaps can be edited in mode 0 alone, so other modes must not carry values that no row
      // shows.
      if (v != 0) {
        c.handicap_red = 0;
        c.handicap_blue = 0;
      }
      online::set_config(c);
    };
    mode_row.disabled = locked;
    track("r-mode", &add_stepper(pane, std::move(mode_row)));

    StepperButton::Props stage_row;
    stage_row.label = place;
    stage_row.values = value_range(stage_count(mode) - 1);
    stage_row.format = [this](int v) { return online_ui::place_label(snapshot_.mode, v); };
    stage_row.get = [this] { return snapshot_.stage; };
    stage_row.set = [config](int v) {
      online::Config c = config();
      c.stage = v;
      online::set_config(c);
    };
    stage_row.disabled = locked;
    track("r-stage", &add_stepper(pane, std::move(stage_row)));

    if (mode == 0) {
      for (int team = 0; team < 2; ++team) {
        StepperButton::Props row;
        row.label = team == 0 ? "Red handicap" : "Blue handicap";
        row.values = value_range(10);
        row.format = [](int v) { return online_ui::handicap_label(v); };
        row.get = [this, team] { return team == 0 ? snapshot_.handicap_red : snapshot_.handicap_blue; };
        // Captures team by value, since the loop variable is gone by the time the row is used. The
        // conditional below yields a reference to one of the two fields, so the assignment lands
        // in c.
        row.set = [config, team](int v) {
          online::Config c = config();
          (team == 0 ? c.handicap_red : c.handicap_blue) = v;
          online::set_config(c);
        };
        row.disabled = locked;
        StepperButton& stepper = add_stepper(pane, std::move(row));
        online_ui::add_team_marker(stepper.element()->GetFirstChild(), team);
        track(team == 0 ? "r-hcap0" : "r-hcap1", &stepper);
      }
    }
  } else {
    auto info_row = [&pane](const std::string& label, std::function<std::string()> value) {
      ControlledSelectButton::Props props;
      props.label = label;
      props.value_text = std::move(value);
      // A permanently disabled button serves as a read-only row, with the same look-up of live
      // values as the host's steppers.
      props.disabled = [] { return true; };
      pane.add<ControlledSelectButton>(std::move(props))->element()->SetClass("info-row", true);
    };
    info_row("Mode", [this] { return online_ui::mode_name(snapshot_.mode); });
    info_row(place, [this] { return online_ui::place_label(snapshot_.mode, snapshot_.stage); });
    if (mode == 0) {
      info_row("Handicaps", [this] {
        return fmt::format("Red {} {} Blue {}", online_ui::handicap_label(snapshot_.handicap_red), "\u00b7",
                           online_ui::handicap_label(snapshot_.handicap_blue));
      });
    }
  }

  pane.add<LiveRml>("help-notes", [this] {
    std::string notes;
    const online::Member* me = self_member();
    if (me != nullptr && !me->content_ok) {
      // Uses the member's own mismatch text when there is one. Only that part is escaped below;
      // the added sentence is fixed text.
      const std::string note = me->mismatch.empty() ? std::string("Your game content differs from the host's.")
                                                    : me->mismatch;
      notes += help_note("warning", "\ue002", escape_rml(note) + " You can't get ready until it matches.");
    }
    // Held back while the player's content differs, so that the warning stands alone. Without a
    // member entry for the player, the status is still shown.
    if (!snapshot_.status_text.empty() && (me == nullptr || me->content_ok)) {
      notes += snapshot_.can_start ? help_note("ready", "\ue5ca", escape_rml(snapshot_.status_text))
                                   : help_note("info", "\ue88e", escape_rml(snapshot_.status_text));
    }
    return notes;
  });

  const online::Member* me = self_member();
  // Decides at build time between the toggle and the hint about seats; a negative seat means none
  // is taken.
  if (me != nullptr && me->seat >= 0) {
    BoolButton::Props ready;
    ready.label = "Ready";
    ready.get = [this] {
      // Looks the member up again instead of keeping the pointer from the build, because the
      // snapshot may have been replaced since. A player no longer listed reads as not ready.
      const online::Member* m = self_member();
      return m != nullptr && m->ready;
    };
    ready.set = [](bool on) { online::set_ready(on); };
    ready.disabled = [this] {
      const online::Member* m = self_member();
      // Repeats the seat test because the toggle can outlast the seat until the next rebuild.
      // Differing content blocks it too, as the note above says.
      return m == nullptr || snapshot_.phase != 2 || m->seat < 0 || !m->content_ok;
    };
    BoolButton* toggle = pane.add_bool(std::move(ready));
    toggle->element()->SetClass("ready-toggle", true);
    track("ready", toggle);
  } else {
    append_element_with_text(pane.element(), "small",
                             me != nullptr && me->spectator
                                 ? "You're watching this match. Take an open seat to play instead."
                                 : "Take an open seat to play.");
  }

  if (host) {
    // The guard needs both conditions: can_start on its own doesn't enable the button outside
    // phase 2. Guests don't get the button at all.
    ControlledButton& start = add_guarded_button(
        pane, "Start game", [this] { return !(snapshot_.can_start && snapshot_.phase == 2); },
        [] {
          play_sound(2);
          online::start();
        });
    start.element()->SetClass("primary", true);
    start.element()->SetClass("start-button", true);
    track("start", &start);
  }
}

}  // namespace qstl::ui
