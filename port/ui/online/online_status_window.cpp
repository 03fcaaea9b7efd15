// The online status window and its member rows.
#include "qstl/ui/online_status_window.h"

#include <fmt/format.h>

#include "qstl/ui/elements.h"
#include "qstl/ui/menu_bar.h"
#include "qstl/ui/online_ui.h"
#include "qstl/ui/settings_rows.h"
#include "ui/online/online_parts.h"

namespace qstl::ui {
namespace {

// Lists the members of the online game with their connection values, notes on the current wait and
// a button to leave. OnlineStatusWindow::update() closes the window in phases 0 and 5 and rebuilds
// the content when the phase, seat count or member list changes. Smaller changes are left to the
// rows: each MemberRow finds its member by id in a fresh snapshot and redraws when its key
// differs. A member is marked as lagging when the match waits and their seat is among those waited
// for, so a watcher, whose seat is negative, never is.
bool lagging(const online::Member& m, const online::WaitInfo& wait) {
  if (!wait.waiting || m.seat < 0) return false;
  for (std::int32_t seat : wait.seats) {
    if (seat == m.seat) return true;
  }
  return false;
}

}  // namespace

// One member of the status window; rebuilt when what it shows changed.
class MemberRow : public Component {
 public:
  // Keeps the member's id and not a pointer, since each refresh() works on a new snapshot.
  MemberRow(Rml::Element* parent, std::uint32_t member_id)
      : Component(append_element(parent, "member-row")), member_id_(member_id) {
    element_->SetClass("seat-row", true);
  }
  ~MemberRow() override = default;

  bool focus() override { return false; }

  void refresh() override {
    // This local copy must live to the end of the call because found points into its member list.
    const online::Snapshot s = online::snapshot();
    const online::WaitInfo wait = online::wait_info();
    const online::Member* found = nullptr;
    for (const online::Member& m : s.members) {
      if (m.member == member_id_) {
        found = &m;
        break;
      }
    }
    // A member who is no longer listed leaves the row as it last looked. The window's structure
    // key changes in that case, and its update() builds new rows.
    if (found != nullptr) {
      const online::Member& m = *found;
      const bool lag = lagging(m, wait);
      // Each value that build() draws belongs in this key. A player in seat 2 with 45 ms, a delay
      // of 3 and link 1 gives "Ann|2|0|0|45|3|1|0|1" when verified and not lagging. row_key_
      // starts empty, so the first refresh() builds the row.
      std::string key = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", m.name, m.seat, m.is_host ? 1 : 0, m.is_me ? 1 : 0,
                                    m.latency_ms, m.delay, m.link, lag ? 1 : 0, m.verified ? 1 : 0);
      if (key != row_key_) {
        row_key_ = std::move(key);
        build(m, lag);
      }
    }
    Component::refresh();
  }

 private:
  void build(const online::Member& m, bool lag) {
    remove_children(element_);
    Rml::Element* line = append_element(element_, "seat-line");
    // Watchers pass -1, which gets the marker without a team. Otherwise the lowest bit of the seat
    // is the team, so seat 3 is team 1 and reads "P4".
    online_ui::add_team_marker(line, m.seat < 0 ? -1 : m.seat & 1);
    append_element_with_text(line, "seat-num", m.seat < 0 ? std::string("Watching") : fmt::format("P{}", m.seat + 1));
    append_element_with_text(line, "seat-name", m.name);
    if (m.is_host) append_element_with_text(line, "seat-crown", "\ue8d0");
    if (m.is_me) append_element_with_text(line, "you-tag", "You");
    append_element(line, "seat-gap");
    if (lag) append_element_with_text(line, "lag-tag", "Lagging");
    // An unverified member counts as dropped here, whereas the lobby room shows the same flag as
    // still connecting.
    if (!m.verified) append_element_with_text(line, "ready-pill", "Dropped")->SetClass("waiting", true);
    Rml::Element* stats = append_element(element_, "member-stats");
    if (!m.is_host && m.latency_ms >= 0) {
      append_element_with_text(stats, "ping-badge", online_ui::ping_text(m.latency_ms));
    }
    if (m.delay > 0) {
      // A delay of 1 reads "Delay 1 tick" and 3 reads "Delay 3 ticks"; zero shows no badge.
      append_element_with_text(stats, "delay-badge", fmt::format("Delay {} tick{}", m.delay, m.delay == 1 ? "" : "s"));
    }
    if (!m.is_host && m.link != 0) {
      append_element_with_text(stats, "link-icon", online_ui::link_kind_icon(m.link))->SetClass("relay", m.link == 3);
      append_element_with_text(stats, "link-label", online_ui::link_kind_name(m.link));
    }
    // The stats line is created before it is known whether anything goes in it, so an empty one is
    // taken out again.
    if (stats->GetNumChildren() == 0) element_->RemoveChild(stats);
  }

  std::uint32_t member_id_;
  std::string row_key_;
};

// Opens the window inside the menu bar if that is open, otherwise as a document of its own.
// Returns whether the new window could take the focus.
bool OnlineStatusWindow::open() {
  auto window = std::make_unique<OnlineStatusWindow>();
  // The raw pointer is taken before the move empties the unique_ptr, because the focus call at the
  // end still needs the window.
  OnlineStatusWindow* made = window.get();
  MenuBar* bar = MenuBar::instance();
  if (bar != nullptr && bar->is_open()) {
    bar->open_window(std::move(window));
  } else if (Document* top = top_interactive_document()) {
    push_document(std::move(window), true, false);
    top->suspend();
  } else {
    push_document(std::move(window), true, false);
  }
  return made->focus_default();
}

// Covers only what decides which rows exist. Phase 3 with 4 seats and members 7 and 9 gives
// "3|4|7,9,". Names, seats and pings are left out because the rows follow those without a rebuild.
std::string OnlineStatusWindow::structure_key(const online::Snapshot& snapshot) {
  std::string key = fmt::format("{}|{}|", snapshot.phase, snapshot.seats);
  for (const online::Member& m : snapshot.members) key += fmt::format("{},", m.member);
  return key;
}

OnlineStatusWindow::OnlineStatusWindow() : Window(Props{false, {"res/rml/online.rcss"}}) {
  if (window_element() != nullptr) {
    window_element()->SetClass("online", true);
    window_element()->SetClass("online-status", true);
  }
  // Storing the key now keeps the first update() from rebuilding the content when nothing has
  // changed since.
  structure_key_ = structure_key(online::snapshot());
  set_content_builder([this](Rml::Element* content) { build_content(content); });
  if (window_element() != nullptr) {
    // The prompts hang on the window element and not on the content that build_content() fills, so
    // they are made once here and update() refreshes them itself.
    prompts_ = std::make_unique<Prompts>(append_element(window_element(), "button-prompts"), "online-prompts");
    prompts_->add("Enter", "A", "Select");
    prompts_->add("Esc", "B", "Back");
    prompts_->refresh();
  }
}

// Prompts hold pointers to elements in this window, so they are released before the Window base is
// destroyed.
OnlineStatusWindow::~OnlineStatusWindow() { prompts_.reset(); }

// The code, summary, match text and server line are read once and stay until the next rebuild.
// Only the rows and the notes read the online state again.
void OnlineStatusWindow::build_content(Rml::Element* content) {
  const online::Snapshot s = online::snapshot();
  Pane* seats = add_pane(content, Pane::Type::plain);
  seats->element()->SetClass("seats", true);
  Pane* detail = add_pane(content, Pane::Type::plain);
  detail->element()->SetClass("detail", true);

  Rml::Element* header = append_element(seats->element(), "room-header");
  Rml::Element* title_row = append_element(header, "room-title-row");
  append_element_with_text(title_row, "heading", "Online");
  if (!s.code.empty()) append_element_with_text(title_row, "code-pill", s.code);
  append_element_with_text(header, "small", online_ui::match_summary(online_ui::config_of(s)));
  add_section_heading(*seats, "Players");
  for (const online::Member& m : s.members) seats->add<MemberRow>(m.member)->refresh();

  add_section_heading(*detail, "Match");
  append_element_with_text(detail->element(), "p",
                           online::match_active() ? "The game is still running. Online games never pause."
                                                  : "The match hasn't started yet.")
      ->SetClass("status-body", true);
  // The producer returns markup, so the name and the status text are escaped before they go in. It
  // takes its own snapshot because the local one is gone by the time it runs again.
  detail->add<LiveRml>("help-notes", [] {
    std::string notes;
    const online::Snapshot snap = online::snapshot();
    const online::WaitInfo wait = online::wait_info();
    if (wait.waiting) {
      const std::string text = wait.names.empty() ? std::string("Waiting for the host.")
                                                  : fmt::format("Waiting for {}.", escape_rml(wait.names.front()));
      notes += help_note("warning", "\ue002", text);
    }
    if (!snap.status_text.empty()) notes += help_note("info", "\ue88e", escape_rml(snap.status_text));
    return notes;
  });
  append_element_with_text(detail->element(), "small",
                           fmt::format("Lobby server: {} {} code {}", online_ui::server_display(s.server), "\u00b7",
                                       s.code.empty() ? std::string("-") : s.code));
  Button* leave = detail->add_button("Leave game");
  leave->element()->SetClass("danger", true);
  leave->on_pressed([] {
    online_ui::confirm("Leave the game?", "Your captain will stand still for the rest of the match.", "Leave",
                       [] { online_ui::back_to_start_menu(); }, true, nullptr);
  });
}

void OnlineStatusWindow::update() {
  const online::Snapshot s = online::snapshot();
  // The is_closed() check keeps the hide from being repeated if update() still runs after closing.
  if (s.phase == 0 || s.phase == 5) {
    if (!is_closed()) {
      hide(true);
      apply_top_document_state();
    }
  } else if (std::string key = structure_key(s); key != structure_key_) {
    // The focus is checked before the rebuild replaces the elements. It is given back only if the
    // window had it, so a rebuild doesn't take it from another document.
    const bool had_focus = has_focus();
    structure_key_ = std::move(key);
    rebuild_content();
    if (had_focus) focus_default();
  }
  if (prompts_) prompts_->refresh();
  Window::update();
}

}  // namespace qstl::ui
