// The lobby room page of the online window: the code with its copy
// button, the match summary, one row per seat, the watchers and the button
// that leaves or closes the lobby.
#include <SDL3/SDL_clipboard.h>
#include <fmt/format.h>

#include "qstl/ui/elements.h"
#include "qstl/ui/online_ui.h"
#include "qstl/ui/online_window.h"
#include "qstl/ui/overlay.h"
#include "ui/online/online_parts.h"

namespace qstl::ui {
namespace {

// Builds the lobby room page and keeps it in step with the window's snapshot. build_room() creates
// the header, a row per seat, the watcher line and the leave button; after that the header and the
// seat rows compare what they would show with what they last showed and rewrite their elements
// only on a difference. A press changes nothing on screen directly: it calls into online::, and
// the rows follow when the snapshot does. Removing a player and leaving ask for confirmation
// first. Copied text goes through the writer held here, if one is set.
std::function<bool(const std::string&)>& clipboard_writer() {
  static std::function<bool(const std::string&)> writer;
  return writer;
}

bool write_clipboard(const std::string& text) {
  // An empty std::function tests false, so SDL's clipboard is used until a writer is set.
  if (clipboard_writer()) return clipboard_writer()(text);
  return SDL_SetClipboardText(text.c_str());
}

}  // namespace

namespace online_ui::testing {
// Passing an empty function brings the SDL clipboard back.
void set_clipboard(std::function<bool(const std::string&)> writer) { clipboard_writer() = std::move(writer); }
}  // namespace online_ui::testing

// The room's header: the code pill with its copy button and the summary.
class RoomHeader : public Component {
 public:
  // Keeps a reference to the window, which must therefore outlive the header. The copy button's
  // callback captures this header in the same way.
  RoomHeader(Rml::Element* parent, const OnlineWindow& window)
      : Component(append_element(parent, "room-header")), window_(window) {
    Rml::Element* title_row = append_element(element_, "room-title-row");
    append_element_with_text(title_row, "heading", "Lobby");
    pill_ = append_element(title_row, "code-pill");
    IconButton::Props props;
    props.icon = "content_copy";
    props.label = "Copy code";
    props.pressed = [this] { copy(); };
    adopt(std::make_unique<IconButton>(title_row, std::move(props)));
    summary_ = append_element(element_, "small");
  }

  void refresh() override {
    const online::Snapshot& s = window_.snapshot();
    // An ellipsis stands in the pill while there is no code. copy() reads the snapshot and not the
    // pill, so the ellipsis never reaches the clipboard.
    std::string code = s.code.empty() ? std::string("\u2026") : s.code;
    if (code != code_) {
      code_ = code;
      set_text(pill_, code_);
    }
    std::string summary = online_ui::match_summary(online_ui::config_of(s));
    if (summary != summary_text_) {
      summary_text_ = summary;
      set_text(summary_, summary_text_);
    }
    Component::refresh();
  }

  // Gives the focus to the first child that accepts it and reports false if none does.
  bool focus() override {
    for (const auto& child : children()) {
      if (child->focus()) return true;
    }
    return false;
  }

 private:
  void copy() {
    const std::string& code = window_.snapshot().code;
    // The empty check comes first, so a missing code doesn't overwrite what the clipboard holds. A
    // failed write ends the same way, with a sound and no toast.
    if (code.empty() || !write_clipboard(code)) {
      play_sound(13);
      return;
    }
    play_sound(1);
    push_toast(Toast{"success", "Code copied", online_ui::span_rml(code), 0, {}});
  }

  const OnlineWindow& window_;
  Rml::Element* pill_ = nullptr;
  Rml::Element* summary_ = nullptr;
  std::string code_;
  std::string summary_text_;
};

// One seat of the room; rebuilt only when what it shows changed.
class SeatRow : public FluentComponent<SeatRow> {
 public:
  // The signature starts as a control character. Real signatures begin with the seat number, so
  // the first refresh() always differs and builds the row.
  SeatRow(Rml::Element* parent, OnlineWindow& window, int seat)
      : FluentComponent(append_element(parent, "select-button")), window_(window), seat_(seat), signature_(1, '\x01') {
    element_->SetClass("seat-row", true);
    on_nav_command([this](Rml::Event&, NavCommand command) {
      if (command != NavCommand::confirm) return false;
      press();
      return true;
    });
  }

  void refresh() override {
    const online::Snapshot& s = window_.snapshot();
    const online::Member* occupant = window_.member_in_seat(seat_);
    const online::Member* me = window_.self_member();
    // A seat can be taken only when it is empty, the player is a known member and the phase is 2.
    // press() tests the same conditions again before it acts.
    const bool can_take = occupant == nullptr && me != nullptr && s.phase == 2;
    // Everything build() draws has to be part of this string, or a change to it would not show.
    // For seat 1, an open seat that can be taken gives "1|1", and an occupied one starts with
    // "1|0|" followed by the member's values.
    std::string signature = fmt::format("{}|{}", seat_, can_take ? 1 : 0);
    if (occupant != nullptr) {
      const online::Member& m = *occupant;
      signature += fmt::format("|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", m.member, m.name, m.is_host ? 1 : 0, m.is_me ? 1 : 0,
                               m.ready ? 1 : 0, m.verified ? 1 : 0, m.content_ok ? 1 : 0, m.mismatch, m.latency_ms,
                               m.link);
    }
    if (signature != signature_) {
      signature_ = std::move(signature);
      build(occupant, can_take);
    }
    Component::refresh();
  }

 private:
  void build(const online::Member* occupant, bool can_take) {
    // The row element itself survives a rebuild, so its children are cleared and each class below
    // is set or removed explicitly.
    remove_children(element_);
    element_->SetClass("open-seat", occupant == nullptr);
    element_->SetClass("self", occupant != nullptr && occupant->is_me);
    element_->SetClass("mismatch", occupant != nullptr && !occupant->content_ok);
    Rml::Element* line = append_element(element_, "seat-line");
    // The lowest bit of the seat picks the team: seats 0 and 2 are team 0, seats 1 and 3 are team
    // 1. Labels count from one, so seat 2 reads "P3".
    online_ui::add_team_marker(line, seat_ & 1);
    append_element_with_text(line, "seat-num", fmt::format("P{}", seat_ + 1));
    append_element_with_text(line, "seat-name", occupant != nullptr ? occupant->name : std::string("Open seat"));
    if (occupant == nullptr) {
      append_element(line, "seat-gap");
      if (can_take) append_element_with_text(line, "take-seat", "Take seat");
      return;
    }
    const online::Member& m = *occupant;
    if (m.is_host) append_element_with_text(line, "seat-crown", "\ue8d0");
    if (m.is_me) append_element_with_text(line, "you-tag", "You");
    append_element(line, "seat-gap");
    // The host's row has no ping or link. For others a negative latency or a link of 0 leaves out
    // that badge.
    if (!m.is_host) {
      if (m.latency_ms >= 0) append_element_with_text(line, "ping-badge", online_ui::ping_text(m.latency_ms));
      if (m.link != 0) {
        Rml::Element* icon = append_element_with_text(line, "link-icon", online_ui::link_kind_icon(m.link));
        icon->SetClass("relay", m.link == 3);
      }
    }
    // The ready state is shown only for a verified member; until then the pill reads as
    // connecting.
    if (m.verified) {
      Rml::Element* pill = append_element_with_text(line, "ready-pill", m.ready ? "Ready" : "Not ready");
      pill->SetClass("on", m.ready);
    } else {
      Rml::Element* pill = append_element_with_text(line, "ready-pill", fmt::format("Connecting{}", "\u2026"));
      pill->SetClass("waiting", true);
    }
    if (!m.content_ok) {
      Rml::Element* note = append_element(element_, "seat-note");
      append_element_with_text(note, "note-icon", "\ue002");
      append_element_with_text(note, "note-text",
                               m.mismatch.empty() ? std::string("Their game content differs from the host's.")
                                                  : m.mismatch);
    }
  }

  // The checks run from general to specific: not in the lobby phase, empty seat, own seat, then
  // another player's seat, where only the host can do something.
  void press() {
    const online::Snapshot& s = window_.snapshot();
    const online::Member* me = window_.self_member();
    const online::Member* occupant = window_.member_in_seat(seat_);
    if (me == nullptr || s.phase != 2) {
      play_sound(13);
    } else if (occupant == nullptr) {
      play_sound(10);
      online::take_slot(seat_);
    } else if (occupant->is_me) {
      // Differing game content blocks the ready toggle in both directions.
      if (!occupant->content_ok) {
        play_sound(13);
        return;
      }
      play_sound(occupant->ready ? 12 : 11);
      online::set_ready(!occupant->ready);
    } else if (s.local_role == 1) {
      // The id is copied because the occupant pointer may not last until the dialog is answered.
      // Kicking by member id also means that someone who takes the seat in the meantime isn't the
      // one removed.
      const std::uint32_t id = occupant->member;
      online_ui::confirm(fmt::format("Remove {}?", occupant->name), "They go back to their start menu.", "Remove",
                         [id] { online::kick(id); }, true, nullptr);
    } else {
      play_sound(13);
    }
  }

  OnlineWindow& window_;
  int seat_;
  std::string signature_;
};

// The number of seat rows and the host's wording are fixed when this runs. A changed seat count or
// role needs a new build, while the parts themselves refresh in between.
void OnlineWindow::build_room(Rml::Element* content) {
  Pane* left = add_pane(content, Pane::Type::plain);
  left->element()->SetClass("seats", true);
  Pane* right = add_pane(content, Pane::Type::plain);
  right->element()->SetClass("detail", true);
  const bool host = snapshot_.local_role == 1;
  right->focus_disabled = host;

  RoomHeader* header = left->add<RoomHeader>(*this);
  header->refresh();
  track("copy", header);
  add_section_heading(*left, "Players");
  for (int seat = 0; seat < snapshot_.seats; ++seat) {
    SeatRow* row = left->add<SeatRow>(*this, seat);
    row->refresh();
    track(fmt::format("seat{}", seat), row);
  }
  // A negative seat marks a watcher. With no watchers the text is empty, which hides the line.
  left->add<LiveText>("watching", [this] {
    std::string names;
    for (const online::Member& m : snapshot_.members) {
      if (m.seat >= 0) continue;
      if (!names.empty()) names += ", ";
      names += m.name;
    }
    return names.empty() ? std::string() : "Watching: " + names;
  });
  Button* leave = left->add_button(host ? "Close lobby" : "Leave lobby");
  leave->element()->SetClass("danger", true);
  leave->element()->SetClass("leave-button", true);
  leave->on_pressed([this] { ask_leave(); });
  track("leave", leave);
  build_room_right(*right);
}

// Both branches end in online::leave() and differ only in wording. The role is read at the time of
// the press, not when the button was built.
void OnlineWindow::ask_leave() {
  if (snapshot_.local_role == 1) {
    online_ui::confirm("Close the lobby?", "Everyone in it will be sent back.", "Close lobby", [] { online::leave(); },
                       true, nullptr);
  } else {
    online_ui::confirm("Leave the lobby?", "You can join again with the code while the lobby is open.", "Leave",
                       [] { online::leave(); }, true, nullptr);
  }
}

}  // namespace qstl::ui
