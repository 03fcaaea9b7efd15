// The lobby room: the code pill and its copy button, the seat rows with
// their markers, badges and presses, the watchers, the host's steppers,
// a guest's info rows and the Start button.
#include <gtest/gtest.h>

#include "port/ui/online/online_fixture.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/overlay.h"

namespace qstl::ui::test {
namespace {

class OnlineRoomTest : public OnlineUi {
 protected:
  // A lobby of two seats: the host on seat 0 and Ana on seat 1; `me` picks
  // the local one (0 the host, 1 Ana, 2 a watcher Cy).
  OnlineWindow* room(int me, std::uint8_t mode = 0) {
    // The whole snapshot is replaced, so edits from an earlier call, such as an erased member, do
    // not carry over.
    session_.state = online::Snapshot{};
    session_.state.phase = 2;
    session_.state.local_role = me == 0 ? 1 : 2;
    session_.state.mode = mode;
    session_.state.seats = mode == 1 ? 4 : 2;
    session_.state.code = "ABCD-EFGH";
    online::Member host = member(1, "Hosty", 0, true, me == 0);
    host.latency_ms = 12;
    host.link = 1;
    online::Member ana = member(7, "Ana", 1, false, me == 1);
    ana.latency_ms = 48;
    ana.link = 3;
    // A watcher has seat -1 and the spectator flag, so Cy appears in the watching line and not in
    // a seat row.
    online::Member cy = member(9, "Cy", -1, false, me == 2);
    cy.spectator = true;
    session_.state.members = {host, ana, cy};
    // A window that is already open is reused, which lets a test call `room()` again to change the
    // mode under the same window.
    OnlineWindow* w = OnlineWindow::current() != nullptr ? OnlineWindow::current() : open_window();
    step();
    return w;
  }
  // This is simply the second member, so it means Ana only until the list is reordered or she is
  // erased.
  online::Member& ana() { return session_.state.members[1]; }
  Rml::Element* seat(int i) const { return control_element(fmt::format("seat{}", i)); }
  std::string seat_part(int i, const std::string& selector) const {
    Rml::Element* e = seat(i) != nullptr ? seat(i)->QuerySelector(selector) : nullptr;
    return e == nullptr ? "<none>" : text_of(e);
  }
  std::string value_of(const std::string& name) const {
    Rml::Element* row = control_element(name);
    return row == nullptr ? "" : text_of(row->QuerySelector("value"));
  }
};

// Copying has three outcomes: no code yet gives the error cue and leaves the clipboard alone,
// success gives cue 1 and a toast, and a refusing clipboard gives the error cue without a second
// toast.
TEST_F(OnlineRoomTest, CopyNeedsACodeAndQueuesAToast) {
  Overlay* overlay = install_overlay();
  OnlineWindow* w = room(1);
  ASSERT_NE(w, nullptr);
  session_.state.code.clear();
  step();
  Rml::Element* pill = w->content()->QuerySelector("code-pill");
  EXPECT_EQ(text_of(pill), "\u2026");
  press_key("copy");
  EXPECT_EQ(count_cue(13), 1);
  EXPECT_EQ(clipboard_, "");
  session_.state.code = "<b>Q</b>&-2345";
  step();
  // The pill element found earlier is read again, so a new code must change its text without
  // replacing it.
  EXPECT_EQ(text_of(pill), "<b>Q</b>&-2345");
  press_key("copy");
  step();
  EXPECT_EQ(clipboard_, "<b>Q</b>&-2345");
  EXPECT_EQ(count_cue(1), 1);
  ASSERT_EQ(overlay->toast_elements().size(), 1u);
  const std::string toast = text_of(overlay->toast_elements().front());
  EXPECT_NE(toast.find("Code copied"), std::string::npos);
  EXPECT_NE(toast.find("<b>Q</b>&-2345"), std::string::npos) << "shown literally";
  // A clipboard that refuses gives the error cue only.
  clipboard_ok_ = false;
  press_key("copy");
  step();
  EXPECT_EQ(count_cue(13), 2);
  EXPECT_EQ(overlay->toast_elements().size(), 1u);
}

// Mode 1 has four seats and the other two modes have two. The order 0, 1, 2 makes the same window
// grow to four rows and shrink back.
TEST_F(OnlineRoomTest, SeatRowsFollowTheSeatCountWithAlternatingTeams) {
  for (std::uint8_t mode : {0, 1, 2}) {
    OnlineWindow* w = room(0, mode);
    ASSERT_NE(w, nullptr);
    const int seats = mode == 1 ? 4 : 2;
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(fmt::format("mode {} seat {}", mode, i));
      // Rows beyond the seat count must be gone, not hidden. After mode 1 this catches rows left
      // over from the larger room.
      if (i >= seats) {
        EXPECT_EQ(seat(i), nullptr);
        continue;
      }
      ASSERT_NE(seat(i), nullptr);
      EXPECT_EQ(seat_part(i, "seat-num"), fmt::format("P{}", i + 1));
      Rml::Element* marker = seat(i)->QuerySelector("team-marker");
      ASSERT_NE(marker, nullptr);
      // Even indexes are red and odd ones blue, so P1 and P3 play against P2 and P4.
      EXPECT_TRUE(marker->IsClassSet(i % 2 == 0 ? "red" : "blue"));
      EXPECT_EQ(marker->QuerySelector("team-fill") != nullptr, i % 2 == 1);
    }
  }
}

TEST_F(OnlineRoomTest, HostRowGuestRowAndWatchers) {
  OnlineWindow* w = room(1);
  ASSERT_NE(w, nullptr);
  // The host: crown, no ping or link.
  EXPECT_EQ(seat_part(0, "seat-crown"), "\ue8d0");
  // The snapshot does give the host a latency of 12 and link kind 1, so the badges are missing
  // because the row is the host's and not for lack of data.
  EXPECT_EQ(seat_part(0, "ping-badge"), "<none>");
  EXPECT_EQ(seat_part(0, "link-icon"), "<none>");
  // Ana (the local player) on a relay.
  EXPECT_EQ(seat_part(1, "you-tag"), "You");
  EXPECT_EQ(seat_part(1, "ping-badge"), "48 ms");
  EXPECT_EQ(seat_part(1, "link-icon"), "\ue328");
  EXPECT_TRUE(seat(1)->QuerySelector("link-icon")->IsClassSet("relay"));
  EXPECT_EQ(seat_part(1, "ready-pill"), "Not ready");
  Rml::Element* watching = w->content()->QuerySelector("watching");
  EXPECT_EQ(text_of(watching), "Watching: Cy");
  // Nobody watching hides the line.
  session_.state.members.pop_back();
  step();
  EXPECT_EQ(text_of(watching), "");
  // RmlUi works out styles during the context update, so visibility is read after one.
  context_->Update();
  EXPECT_FALSE(watching->IsVisible());
}

// What a press does depends on whose row it is: your own toggles ready, the host's is refused for
// a guest, and an open one is requested by a watcher.
TEST_F(OnlineRoomTest, SeatPresses) {
  // Ana presses her own row: ready cue 11, then 12 once ready.
  OnlineWindow* w = room(1);
  ASSERT_NE(w, nullptr);
  press_key("seat1");
  EXPECT_EQ(last_call(), "set_ready(1)");
  EXPECT_EQ(count_cue(11), 1);
  // The session only recorded the request, so the test sets the flag itself. The next press then
  // asks for the opposite, `set_ready(0)`.
  ana().ready = true;
  step();
  EXPECT_EQ(seat_part(1, "ready-pill"), "Ready");
  press_key("seat1");
  EXPECT_EQ(last_call(), "set_ready(0)");
  EXPECT_EQ(count_cue(12), 1);
  // Mismatched content refuses and shows the note.
  ana().content_ok = false;
  ana().mismatch = "Mods <differ> & more";
  step();
  // With the list cleared, an empty list after the press proves that no request was sent.
  session_.calls.clear();
  press_key("seat1");
  EXPECT_TRUE(session_.calls.empty());
  EXPECT_EQ(count_cue(13), 1);
  EXPECT_TRUE(seat(1)->IsClassSet("mismatch"));
  EXPECT_EQ(seat_part(1, "seat-note note-text"), "Mods <differ> & more");
  // A guest pressing the host's row is refused.
  press_key("seat0");
  EXPECT_EQ(count_cue(13), 2);
  EXPECT_TRUE(session_.calls.empty());
  // The guest's window is closed first, so `room(2)` opens a new one for the watcher.
  w->hide(true);
  step();

  // The watcher sees "Take seat" on an open row and requests it.
  room(2);
  // Erasing Ana frees seat 1. From here on the second member is Cy, so `ana()` must not be used
  // any more.
  session_.state.members.erase(session_.state.members.begin() + 1);
  step();
  EXPECT_EQ(seat_part(1, "take-seat"), "Take seat");
  EXPECT_EQ(seat_part(1, "seat-name"), "Open seat");
  press_key("seat1");
  EXPECT_EQ(last_call(), "take_slot(1)");
  EXPECT_EQ(count_cue(10), 1);
}

// The request carries the member's id, 7 for Ana, and not her seat number 1. Enter on the first
// modal hits Cancel, so the row is pressed again to reach the action.
TEST_F(OnlineRoomTest, HostRemovesAGuestAfterAsking) {
  room(0);
  press_key("seat1");
  Modal* modal = top_modal();
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(modal_title(modal), "Remove Ana?");
  EXPECT_EQ(modal_body(modal), "They go back to their start menu.");
  EXPECT_TRUE(modal->window_element()->IsClassSet("danger"));
  // Cancel first: nothing.
  key(SDLK_RETURN);
  step();
  EXPECT_TRUE(session_.calls.empty());
  press_key("seat1");
  key(SDLK_RIGHT);
  key(SDLK_RETURN);
  step();
  EXPECT_EQ(last_call(), "kick(7)");
}

// The arguments of `set_config` are mode, stage index, red handicap and blue handicap. Each step
// sends the full set, with the other values taken from the snapshot.
TEST_F(OnlineRoomTest, HostStepsTheMatchSettings) {
  OnlineWindow* w = room(0);
  ASSERT_NE(w, nullptr);
  // Index 9 is the last Battle stage, so the right chevron is marked as the end. The right key and
  // the chevron stop there, while confirm goes on to index 0.
  session_.state.stage = 9;
  step();
  EXPECT_EQ(value_of("r-stage"), "Stage 10");
  Rml::Element* right = control_element("r-stage")->QuerySelector("step-chev.r");
  ASSERT_NE(right, nullptr);
  EXPECT_TRUE(right->IsClassSet("end"));
  press_key("r-stage", SDLK_RIGHT);
  EXPECT_TRUE(session_.calls.empty()) << "no wrap on the right key";
  click(right);
  step();
  EXPECT_TRUE(session_.calls.empty()) << "no wrap on the right chevron";
  press_key("r-stage");
  EXPECT_EQ(last_call(), "set_config(0,0,0,0)") << "confirm wraps to Stage 1";
  // Challenge at course 25 to Battle sends stage index 9.
  session_.calls.clear();
  session_.state.mode = 2;
  session_.state.stage = 24;
  step();
  press_key("r-mode", SDLK_LEFT);
  // Mode 2 allows index 24, but mode 1 ends at 9, so the stage is clamped in the same request that
  // changes the mode.
  EXPECT_EQ(last_call(), "set_config(1,9,0,0)");
  // Handicaps exist in Battle only, with their team markers.
  session_.state.mode = 0;
  step();
  ASSERT_NE(control_element("r-hcap1"), nullptr);
  EXPECT_NE(control_element("r-hcap1")->QuerySelector("key team-marker.blue"), nullptr);
  press_key("r-hcap1", SDLK_RIGHT);
  // The snapshot still holds stage 24, and a handicap step passes it on as it is: only the blue
  // value goes from 0 to 1.
  EXPECT_EQ(last_call(), "set_config(0,24,0,1)");
  session_.state.mode = 1;
  step();
  EXPECT_EQ(control_element("r-hcap0"), nullptr);
}

// A guest gets three disabled rows in place of the steppers. The row pointers are kept across the
// frame, so new host values must appear in the same elements.
TEST_F(OnlineRoomTest, GuestSeesInfoRowsThatFollowTheHost) {
  OnlineWindow* w = room(1);
  ASSERT_NE(w, nullptr);
  std::vector<Rml::Element*> rows;
  w->content()->QuerySelectorAll(rows, ".info-row");
  ASSERT_EQ(rows.size(), 3u);
  for (Rml::Element* row : rows) EXPECT_TRUE(row->IsDisabled());
  auto value = [&](int i) { return text_of(rows[static_cast<size_t>(i)]->QuerySelector("value")); };
  EXPECT_EQ(value(0), "Battle");
  EXPECT_EQ(value(1), "Stage 1");
  EXPECT_EQ(value(2), "Red Normal \u00b7 Blue Normal");
  session_.state.stage = 5;
  session_.state.handicap_blue = 3;
  step();
  EXPECT_EQ(value(1), "Stage 6");
  EXPECT_EQ(value(2), "Red Normal \u00b7 Blue 3");
  EXPECT_EQ(control_element("r-stage"), nullptr);
}

// The button follows `can_start` alone. While that is false a click plays the error cue and sends
// nothing, and afterwards the same element is enabled and sends a single "start".
TEST_F(OnlineRoomTest, StartWaitsForCanStart) {
  room(0);
  Rml::Element* start = control_element("start");
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->IsDisabled());
  click(start);
  step();
  EXPECT_EQ(count_cue(13), 1);
  EXPECT_TRUE(session_.calls.empty());
  session_.state.can_start = true;
  session_.state.status_text = "Everyone is <ready>.";
  step();
  EXPECT_FALSE(start->IsDisabled());
  std::vector<Rml::Element*> notes;
  OnlineWindow::current()->content()->QuerySelectorAll(notes, "help-note.ready note-text");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(text_of(notes.front()), "Everyone is <ready>.");
  click(start);
  step();
  EXPECT_EQ(count_cue(2), 1);
  EXPECT_EQ(session_.calls, (std::vector<std::string>{"start"}));
}

}  // namespace
}  // namespace qstl::ui::test
