// The home page's forms of the online window: hosting a lobby, joining one
// with a code, and the page shown while no lobby server is set.
#include <fmt/format.h>

#include <algorithm>

#include "qstl/ui/elements.h"
#include "qstl/ui/online_ui.h"
#include "qstl/ui/online_window.h"
#include "qstl/ui/prelaunch.h"
#include "qstl/ui/settings_rows.h"
#include "qstl/ui/settings_window.h"
#include "ui/online/online_parts.h"

namespace qstl::ui {
namespace {

// Turns what the player enters into online::create and online::join calls. Each build function
// lays out its rows once and binds them through lambdas to the window's own fields, so typed
// values outlast a rebuild of the page. The form's button then reads those fields, and a failed
// call leaves its message in host_error_ or join_error_, which the help note under the form picks
// up. With an empty server address, both forms hand over to the same replacement page instead.
// Rows are registered through track() under short keys, and pending_focus_ uses such keys.
constexpr const char* kIconInfo = "\ue88e";
constexpr const char* kIconError = "\ue000";
constexpr const char* kNoServer = "No lobby server is set. Choose one in Settings \u203a Online.";

// Asks normalize_code for its verdict alone and drops the normalized text. The field's error mark,
// the help note and the Join button's guard share this test, so they can't disagree about a code.
bool code_valid(const std::string& text) {
  std::string code;
  return online::normalize_code(text, code);
}

// "ABCD-EFGH" for a valid code, else the text as typed.
std::string code_display(const std::string& text) {
  std::string code;
  // The length check keeps the split below meaningful: a normalized "ABCDEFGH" becomes "ABCD" +
  // "-" + "EFGH". Half-typed text comes back unchanged, so the display doesn't alter it.
  if (!online::normalize_code(text, code) || code.size() != 8) return text;
  return code.substr(0, 4) + "-" + code.substr(4);
}

}  // namespace

void OnlineWindow::build_host_form(Pane& pane) {
  if (online_ui::server_url().empty()) {
    build_no_server(pane, true);
    return;
  }
  add_form_header(pane, "Host a game", "Pick the match. The others join with the code you get.");

  StepperButton::Props mode;
  mode.label = "Mode";
  mode.values = {0, 1, 2};
  mode.format = [](int v) { return online_ui::mode_name(static_cast<std::uint8_t>(v)); };
  mode.get = [this] { return static_cast<int>(host_config_.mode); };
  mode.set = [this](int v) {
    host_config_.mode = static_cast<std::uint8_t>(v);
    // Stages count from 0, so the last one is stage_count - 1. With stage 7 selected, a switch to
    // a mode of 5 stages gives min(7, 4) = 4; a stage that exists in both modes is kept.
    host_config_.stage = std::min(host_config_.stage, stage_count(host_config_.mode) - 1);
    host_error_.clear();
    pending_focus_ = "mode";
    // The stage row's label and range and the presence of the handicap rows are fixed when the
    // form is built, so a new mode needs a rebuild. The focus key set above is the one this row is
    // tracked under.
    rebuild_requested_ = true;
  };
  track("mode", &add_stepper(pane, std::move(mode)));

  StepperButton::Props stage;
  stage.label = host_config_.mode == 2 ? "Course" : "Stage";
  stage.values = value_range(stage_count(host_config_.mode) - 1);
  stage.format = [this](int v) { return online_ui::place_label(host_config_.mode, v); };
  stage.get = [this] { return host_config_.stage; };
  stage.set = [this](int v) { host_config_.stage = v; };
  track("stage", &add_stepper(pane, std::move(stage)));

  if (host_config_.mode != 0) {
    // Other modes show no handicap rows, so values picked earlier in mode 0 would otherwise go
    // unseen into create(). Returning to mode 0 therefore starts from 0 again.
    host_config_.handicap_red = 0;
    host_config_.handicap_blue = 0;
  } else {
    add_section_heading(pane, "Handicaps");
    for (int team = 0; team < 2; ++team) {
      // Points into host_config_, a member of the window, and the lambdas copy the pointer. They
      // stay valid after the loop ends, for as long as the window lives.
      std::int32_t* value = team == 0 ? &host_config_.handicap_red : &host_config_.handicap_blue;
      StepperButton::Props row;
      row.label = team == 0 ? "Red team" : "Blue team";
      row.values = value_range(10);
      row.format = [](int v) { return online_ui::handicap_label(v); };
      row.get = [value] { return *value; };
      row.set = [value](int v) { *value = v; };
      StepperButton& stepper = add_stepper(pane, std::move(row));
      online_ui::add_team_marker(stepper.element()->GetFirstChild(), team);
      track(team == 0 ? "hcap0" : "hcap1", &stepper);
    }
  }

  add_section_heading(pane, "Lobby");
  TextField::Props password;
  password.label = "Password";
  password.get = [this] { return host_password_; };
  password.set = [this](const std::string& text) { host_password_ = text; };
  password.placeholder = "None";
  password.max_length = 32;
  password.password = true;
  track("password", pane.add<FormField>(std::move(password),
                                        FormField::Extra{[this] { return host_password_; }, password_bullets, {}}));
  append_element_with_text(pane.element(), "small", "Optional. Players need it to join.");
  // create_lobby sets host_error_ without asking for a rebuild, so the note reads it through a
  // lambda. The message is escaped because it is inserted as markup.
  pane.add<LiveRml>("help-notes", [this] {
    return host_error_.empty() ? std::string() : help_note("error", kIconError, escape_rml(host_error_));
  });
  Button* create = pane.add_button("Create lobby");
  create->element()->SetClass("primary", true);
  create->on_pressed([this] { create_lobby(); });
  track("create", create);
}

void OnlineWindow::create_lobby() {
  std::string error;
  if (online::create(host_config_, host_password_, error)) {
    play_sound(1);
    host_error_.clear();
    pending_focus_ = "cancel";
    return;
  }
  play_sound(13);
  // The message must not stay empty, since the help note takes an empty host_error_ to mean that
  // nothing went wrong.
  host_error_ = error.empty() ? std::string("The lobby couldn't be created.") : error;
}

void OnlineWindow::build_join_form(Pane& pane) {
  if (online_ui::server_url().empty()) {
    build_no_server(pane, false);
    return;
  }
  add_form_header(pane, "Join with a code", "Ask the host for the code of their lobby.");

  TextField::Props code;
  code.label = "Code";
  code.get = [this] { return join_code_; };
  code.set = [this](const std::string& text) {
    // Compared before the assignment, so that an error from the last attempt goes away once the
    // code really changes but survives a commit of the same text.
    if (text != join_code_) join_error_.clear();
    join_code_ = text;
  };
  code.placeholder = "ABCD-EFGH";
  // The nine characters of "ABCD-EFGH" fit with three to spare.
  code.max_length = 12;
  code.commit_while_typing = true;
  // Stores the text as typed and shows it through code_display. An empty field isn't marked as
  // wrong, so the form doesn't open with an error.
  FormField* field = pane.add<FormField>(
      std::move(code), FormField::Extra{[this] { return join_code_; }, code_display,
                                        [this] { return !join_code_.empty() && !code_valid(join_code_); }});
  field->element()->SetClass("code-field", true);
  track("code", field);

  pane.add<LiveRml>("help-notes", [this] {
    // A malformed code takes precedence over the last join error, so one note at most is shown.
    if (!join_code_.empty() && !code_valid(join_code_)) {
      return help_note("error", kIconError, "A code has 8 letters and numbers, like ABCD-EFGH.");
    }
    return join_error_.empty() ? std::string() : help_note("error", kIconError, escape_rml(join_error_));
  });

  BoolButton::Props spectate;
  spectate.label = "Watch as a spectator";
  spectate.get = [this] { return join_spectate_; };
  spectate.set = [this](bool on) { join_spectate_ = on; };
  track("spectate", pane.add_bool(std::move(spectate)));

  // Read once while building: the password row appears or goes with a rebuild, not at the moment
  // the flag changes.
  if (join_needs_password_) {
    TextField::Props password;
    password.label = "Password";
    password.get = [this] { return join_password_; };
    password.set = [this](const std::string& text) { join_password_ = text; };
    password.placeholder = "Type it here";
    password.max_length = 32;
    password.password = true;
    track("joinpw", pane.add<FormField>(std::move(password),
                                        FormField::Extra{[this] { return join_password_; }, password_bullets, {}}));
    Rml::Element* notes = append_element(pane.element(), "div");
    notes->SetClass("online-notes", true);
    notes->SetInnerRML(help_note("info", kIconInfo, "This lobby has a password."));
  }

  ControlledButton& join = add_guarded_button(
      pane, "Join", [this] { return !code_valid(join_code_); }, [this] { join_lobby(); });
  join.element()->SetClass("primary", true);
  track("join-button", &join);
}

void OnlineWindow::join_lobby() {
  // A password typed earlier stays in join_password_, but it is passed on only while the lobby is
  // known to need one.
  const std::string password = join_needs_password_ ? join_password_ : std::string();
  std::string error;
  if (online::join(join_code_, join_spectate_, password, error)) {
    play_sound(1);
    join_error_.clear();
    pending_focus_ = "cancel";
    return;
  }
  play_sound(13);
  join_error_ = error.empty() ? std::string("Couldn't join that lobby.") : error;
}

// The host flag picks the heading and the focus key. Separate keys keep the two buttons apart when
// both forms show this page.
void OnlineWindow::build_no_server(Pane& pane, bool host) {
  add_form_header(pane, host ? "Host a game" : "Join with a code", "");
  Rml::Element* notes = append_element(pane.element(), "div");
  notes->SetClass("online-notes", true);
  notes->SetInnerRML(help_note("info", kIconInfo, kNoServer));
  Button* open = pane.add_button("Open Settings");
  open->on_pressed([this] {
    play_sound(1);
    // Tells the settings window whether a start menu exists and passes this window along. The
    // result may be null, in which case no tab is selected.
    SettingsWindow* settings = open_settings_window(Prelaunch::instance() != nullptr, this);
    if (settings != nullptr) settings->select_tab("Online");
  });
  track(host ? "open-settings-host" : "open-settings-join", open);
}

}  // namespace qstl::ui
