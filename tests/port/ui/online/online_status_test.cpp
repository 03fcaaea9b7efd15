// The online status window and the online overlay: member rows with their
// markers, badges and links, the wait notes, closing with the session and
// leaving after asking; the overlay's wait row by how long it lasted, its
// drop and leave offers, back and the menu command.
#include <gtest/gtest.h>

#include "port/ui/online/online_fixture.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/menu_bar.h"
#include "qstl/ui/online_status_window.h"

namespace qstl::ui::test {
namespace {

// Two views of one running match are tested here: the status window with its member rows, and the
// overlay with its wait row. `match()` fills `session_.state` without running a frame, so a
// `step()` has to follow, while `wait_for()` fills `session_.wait` and steps by itself. Both views
// read these two structures on each frame, and the tests compare their text, focus and offers.
// Leaving and dropping go through a confirmation, so requests are looked for after Right and
// Enter.
class OnlineStatusTest : public OnlineUi {
 protected:
  // The four members differ on purpose: the local host, Ana on a relay with ping and delay, Ben on
  // a direct link for whom neither is set, and Cy without a seat. The row test relies on these
  // gaps.
  void match() {
    session_.state = online::Snapshot{};
    session_.state.phase = 4;
    session_.state.local_role = 1;
    session_.state.code = "ABCD-EFGH";
    session_.state.server = "https://lobby.test";
    online::Member host = member(1, "Hosty", 0, true, true);
    host.delay = 1;
    online::Member ana = member(7, "Ana", 1);
    ana.latency_ms = 40;
    ana.delay = 3;
    ana.link = 3;
    online::Member ben = member(8, "Ben", 2);
    ben.link = 1;
    online::Member cy = member(9, "Cy", -1);
    cy.latency_ms = -1;
    session_.state.seats = 4;
    session_.state.members = {host, ana, ben, cy};
  }
  // Closed windows that are still listed are skipped, so null means that no status window is open.
  OnlineStatusWindow* status_window() const {
    OnlineStatusWindow* found = nullptr;
    for_each_document([&](Document& d) {
      if (auto* s = dynamic_cast<OnlineStatusWindow*>(&d); s != nullptr && !d.is_closed()) found = s;
    });
    return found;
  }
  // The window must be open, since it is used without a null check. An index past the last row
  // gives null.
  Rml::Element* row(int index) const {
    std::vector<Rml::Element*> rows;
    status_window()->content()->QuerySelectorAll(rows, "member-row");
    return index < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(index)] : nullptr;
  }
  static std::string part(Rml::Element* row, const std::string& selector) {
    Rml::Element* e = row != nullptr ? row->QuerySelector(selector) : nullptr;
    return e == nullptr ? "<none>" : text_of(e);
  }
  // Each note is followed by a bar, so one string comparison checks the text, the number and the
  // order of the notes. An empty string means there are none.
  std::string notes() const {
    std::vector<Rml::Element*> texts;
    status_window()->content()->QuerySelectorAll(texts, "help-notes note-text");
    std::string out;
    for (Rml::Element* t : texts) out += text_of(t) + "|";
    return out;
  }
  OnlineOverlay* overlay() const { return OnlineOverlay::instance(); }
  std::string wait_text() const { return text_of(overlay()->get("wait-text")); }
  std::string seconds_text() const { return text_of(overlay()->get("wait-seconds")); }
  // This imitates the session's wait report. Below 0.3 seconds there is no wait at all, and the
  // names and seats are ignored. A drop is possible from 5 seconds, or from 10 while loading, and
  // only if a seat is listed: 4.0 gives none, 5.0 does.
  void wait_for(double seconds, std::vector<std::string> names, std::vector<std::int32_t> seats, bool loading = false) {
    session_.wait = online::WaitInfo{};
    session_.wait.waiting = seconds >= 0.3;
    session_.wait.at_barrier = loading;
    session_.wait.seconds = session_.wait.waiting ? seconds : 0;
    if (session_.wait.waiting) {
      session_.wait.names = std::move(names);
      session_.wait.seats = std::move(seats);
      session_.wait.can_drop = !session_.wait.seats.empty() && seconds >= (loading ? 10.0 : 5.0);
    }
    step();
  }
};

TEST_F(OnlineStatusTest, MemberRows) {
  match();
  step();
  ASSERT_TRUE(OnlineStatusWindow::open());
  step();
  ASSERT_NE(status_window(), nullptr);
  struct Case {
    const char* num;
    const char* marker;
    const char* ping;
    const char* delay;
    const char* link_label;
    bool relay;
    bool stats;
  };
  // Delay 1 reads "tick" and delay 3 reads "ticks". The watcher has "Watching" in place of a
  // number, a marker without a team and no stats block.
  const Case cases[] = {
      {"P1", "red", "<none>", "Delay 1 tick", "<none>", false, true},  // the host: no ping or link
      {"P2", "blue", "40 ms", "Delay 3 ticks", "Relay", true, true},
      {"P3", "red", "<none>", "<none>", "Direct", false, true},
      {"Watching", "none", "<none>", "<none>", "<none>", false, false},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    Rml::Element* r = row(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(part(r, "seat-num"), c.num);
    EXPECT_TRUE(r->QuerySelector("team-marker")->IsClassSet(c.marker));
    EXPECT_EQ(part(r, "ping-badge"), c.ping);
    EXPECT_EQ(part(r, "delay-badge"), c.delay);
    EXPECT_EQ(part(r, "link-label"), c.link_label);
    Rml::Element* icon = r->QuerySelector("link-icon");
    // The icon may be missing altogether, as in the host's row, so null counts as not being a
    // relay.
    EXPECT_EQ(icon != nullptr && icon->IsClassSet("relay"), c.relay);
    EXPECT_EQ(r->QuerySelector("member-stats") != nullptr, c.stats);
  }
  EXPECT_EQ(part(row(0), "seat-crown"), "\ue8d0");
  EXPECT_EQ(part(row(0), "you-tag"), "You");
  const std::string text = text_of(status_window()->content());
  EXPECT_NE(text.find("Lobby server: lobby.test \u00b7 code ABCD-EFGH"), std::string::npos);
  EXPECT_NE(text.find("The game is still running. Online games never pause."), std::string::npos);
}

// The note names just the first player waited for, while each listed seat gets its own tag: seats
// 1 and 2 mark the rows of P2 and P3.
TEST_F(OnlineStatusTest, NotesNameTheFirstWaitAndRowsShowLagging) {
  match();
  step();
  OnlineStatusWindow::open();
  step();
  EXPECT_EQ(notes(), "");
  wait_for(1.0, {"Ana (P2)", "Ben (P3)"}, {1, 2});
  EXPECT_EQ(notes(), "Waiting for Ana (P2).|");
  EXPECT_EQ(part(row(1), "lag-tag"), "Lagging");
  EXPECT_EQ(part(row(2), "lag-tag"), "Lagging");
  EXPECT_EQ(part(row(0), "lag-tag"), "<none>");
  // A wait without names is put down to the host. The session's status text then follows as a
  // second note.
  wait_for(1.0, {}, {});
  session_.state.status_text = "All <good>.";
  step();
  EXPECT_EQ(notes(), "Waiting for the host.|All <good>.|");
}

TEST_F(OnlineStatusTest, RebuildsOnMembersAndClosesWithTheSession) {
  match();
  // The key ends with the member ids in order and holds no ping. A new latency therefore keeps the
  // rows, while a member who leaves changes the key and rebuilds them.
  EXPECT_EQ(OnlineStatusWindow::structure_key(session_.state), "4|4|1,7,8,9,");
  step();
  OnlineStatusWindow::open();
  step();
  Rml::Element* first = row(0);
  session_.state.members[1].latency_ms = 99;
  step();
  EXPECT_EQ(row(0), first) << "a ping changes one row only";
  EXPECT_EQ(part(row(1), "ping-badge"), "99 ms");
  session_.state.members.pop_back();
  step();
  // After the rebuild the old pointer serves only as an address to compare and must not be
  // dereferenced.
  EXPECT_NE(row(0), first);
  EXPECT_EQ(row(3), nullptr);
  EXPECT_TRUE(status_window()->has_focus()) << "the focus stays";
  // Both ways a match can stop are covered, back to idle and ended. `match()` restores the full
  // member list and phase 4 before each round.
  for (std::uint8_t phase : {0, 5}) {
    match();
    session_.state.phase = 4;
    step();
    OnlineStatusWindow::open();
    step();
    ASSERT_NE(status_window(), nullptr);
    session_.state.phase = phase;
    step();
    EXPECT_EQ(status_window(), nullptr) << int(phase);
    session_.state = online::Snapshot{};
    step();
  }
}

// The button only opens a confirmation, so no call may be recorded until it is accepted. With
// `booted_` set, accepting leaves, waits for the session to close and restarts.
TEST_F(OnlineStatusTest, LeaveGameAsksFirst) {
  match();
  step();
  OnlineStatusWindow::open();
  step();
  std::vector<Rml::Element*> buttons;
  status_window()->content()->QuerySelectorAll(buttons, "button.danger");
  ASSERT_EQ(buttons.size(), 1u);
  click(buttons.front());
  step();
  Modal* m = top_modal();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(modal_title(m), "Leave the game?");
  EXPECT_EQ(modal_body(m), "Your captain will stand still for the rest of the match.");
  EXPECT_TRUE(session_.calls.empty());
  booted_ = true;
  key(SDLK_RIGHT);
  key(SDLK_RETURN);
  step();
  EXPECT_EQ(session_.calls, (std::vector<std::string>{"leave", "wait_closed(300)"}));
  EXPECT_EQ(restarts_, 1);
}

// The row opens once the session reports a wait, and the seconds show up later: none at 1.0, "3 s"
// at 3.0. The count is cut and not rounded, so 7.9 reads "7 s".
TEST_F(OnlineStatusTest, OverlayWaitRow) {
  match();
  step();
  ASSERT_NE(overlay(), nullptr);
  Rml::Element* wait = overlay()->get("wait");
  struct Case {
    double seconds;
    std::vector<std::string> names;
    bool loading;
    bool open;
    const char* text;
    const char* seconds_text;
  };
  // A single name keeps its seat tag, while two or more lose theirs to keep the line short.
  // Without names the text blames loading at the barrier and the host otherwise.
  const Case cases[] = {
      {0.2, {"Ana (P3)"}, false, false, "", ""},
      {0.4, {"Ana (P3)"}, false, true, "Waiting for Ana (P3)\u2026", ""},
      {3.0, {"Ana (P3)"}, false, true, "Waiting for Ana (P3)\u2026", "3 s"},
      {7.9, {"Ana (P3)", "Ben (P4)"}, false, true, "Waiting for Ana and Ben\u2026", "7 s"},
      {1.0, {"Ana (P3)", "Ben", "Cy (P2)"}, false, true, "Waiting for Ana, Ben and Cy\u2026", ""},
      {1.0, {}, true, true, "Waiting for players to load\u2026", ""},
      {1.0, {"Ana (P3)"}, true, true, "Waiting for Ana (P3) to load\u2026", ""},
      {1.0, {}, false, true, "Waiting for the host\u2026", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::int32_t> seats;
    // Seats start at index 2 to agree with the first name's tag, "(P3)".
    for (size_t i = 0; i < c.names.size(); ++i) seats.push_back(static_cast<std::int32_t>(i) + 2);
    wait_for(c.seconds, c.names, seats, c.loading);
    EXPECT_EQ(wait->HasAttribute("open"), c.open);
    if (!c.open) continue;
    EXPECT_EQ(wait_text(), c.text);
    EXPECT_EQ(seconds_text(), c.seconds_text);
    EXPECT_EQ(overlay()->get("wait-seconds")->IsClassSet("shown"), std::string(c.seconds_text) != "");
  }
  EXPECT_EQ(strip_seat_tag("Ana (P3)"), "Ana");
  // A tag is removed only when it has the form of a P with a seat number. "(X)" stays, a bare tag
  // leaves an empty name, and text shorter than a tag is returned as it is.
  EXPECT_EQ(strip_seat_tag("Ana (X)"), "Ana (X)");
  EXPECT_EQ(strip_seat_tag(" (P1)"), "");
  EXPECT_EQ(strip_seat_tag("ab"), "ab");
}

// The offer concerns the first player in the list and takes the focus when it appears. Back gives
// the focus up but leaves the button usable by mouse.
TEST_F(OnlineStatusTest, OverlayOffersADropAfterAsking) {
  match();
  step();
  wait_for(4.0, {"Ana (P3)"}, {2});
  EXPECT_EQ(overlay()->action(), OnlineOverlay::Action::none);
  EXPECT_FALSE(overlay()->focus_claimed());
  wait_for(5.0, {"Ana (P3)", "Ben (P4)"}, {2, 3});
  EXPECT_EQ(overlay()->action(), OnlineOverlay::Action::drop);
  EXPECT_EQ(overlay()->button()->label(), "Drop Ana");
  EXPECT_TRUE(overlay()->focus_claimed());
  EXPECT_TRUE(overlay()->has_focus());
  // Back hides the focus only; a new offer takes it again.
  key(SDLK_ESCAPE);
  step();
  EXPECT_TRUE(overlay()->dismissed());
  EXPECT_FALSE(overlay()->has_focus());
  EXPECT_TRUE(overlay()->button()->element()->IsVisible());
  // Seat 3 instead of seat 2 makes this a new offer, so the earlier dismissal no longer counts and
  // the overlay takes the focus again.
  wait_for(6.0, {"Ben (P4)"}, {3});
  EXPECT_EQ(overlay()->button()->label(), "Drop Ben");
  EXPECT_TRUE(overlay()->has_focus());
  wait_for(6.0, {"Ana (P3)"}, {2});
  key(SDLK_RETURN);
  step();
  Modal* m = top_modal();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(modal_title(m), "Drop Ana?");
  // The overlay has to let go while the confirmation is open, or the keys meant for the modal
  // would reach the drop button.
  EXPECT_FALSE(overlay()->focus_claimed()) << "another document opened";
  key(SDLK_RIGHT);
  key(SDLK_RETURN);
  step();
  // The request names the seat by its zero-based index, so "(P3)" becomes 2.
  EXPECT_EQ(last_call(), "drop_slot(2)");
  // One more frame lets the overlay notice that the modal has gone and claim the focus back.
  step();
  EXPECT_TRUE(overlay()->has_focus()) << "back once the modal went";
}

TEST_F(OnlineStatusTest, OverlayOffersAGuestToLeaveAndOpensTheMenuBar) {
  install_in_game_ui();
  match();
  session_.state.local_role = 2;
  step();
  wait_for(10.0, {"Hosty (P1)"}, {0});
  // `wait_for` turns the drop on for ten seconds with a listed seat. A guest is to be offered
  // leaving instead, so both flags are set by hand and another frame is run.
  session_.wait.can_drop = false;
  session_.wait.can_leave = true;
  step();
  EXPECT_EQ(overlay()->action(), OnlineOverlay::Action::leave);
  EXPECT_EQ(overlay()->button()->label(), "Leave game");
  ASSERT_TRUE(overlay()->has_focus());
  // The menu key has to work while the overlay holds the focus. The overlay's document then gets
  // the "bar-open" class, which lets its style react to the open bar.
  key(SDLK_F1);
  step();
  ASSERT_NE(MenuBar::instance(), nullptr);
  EXPECT_TRUE(MenuBar::instance()->is_open());
  EXPECT_TRUE(overlay()->get("wait")->GetOwnerDocument()->IsClassSet("bar-open"));
}

}  // namespace
}  // namespace qstl::ui::test
