// The online glue: the end-of-session messages by end reason, the way back
// to the start menu, the shared confirmation, the per-frame follower's
// notices and phase log, the host's settings over a match, the shared
// labels and markers, literal display of what other players send, and the
// short form of the lobby server.
#include <gtest/gtest.h>

#include "port/ui/online/online_fixture.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/online_status_window.h"
#include "qstl/ui/overlay.h"

namespace qstl::ui::test {
namespace {

class OnlineGlueTest : public OnlineUi {
 protected:
  // Two routes lead to the same modal. After a match, a frame in phase 4 is followed by phase 5,
  // and the follower itself shows the message on the next frame. Without a match the message is
  // asked for directly.
  void end_session(std::uint32_t reason, const std::string& error, bool after_match) {
    session_.state = online::Snapshot{};
    if (after_match) {
      session_.state.phase = 4;
      step();
    }
    session_.state.phase = 5;
    session_.state.end_kind = reason;
    session_.state.end_message = error;
    if (after_match) {
      step();
    } else {
      // With neither a match nor an online window the follower just leaves the session and opens
      // no modal, so the lobby wording has to be requested by this call.
      online_ui::show_end_message(session_.state, false, {});
      step();
    }
  }
  std::string button_label(Modal* m) const {
    // A missing modal or an empty button list gives an empty label, so the caller's comparison
    // fails instead of dereferencing null.
    return m == nullptr || m->action_buttons().empty() ? "" : m->action_buttons().front()->label();
  }
};

// Title and icon depend on the end kind. Kinds 2, 3 and 5 have fixed bodies that differ between
// match and lobby, while the other kinds here show the session's message, or "The session is
// over." when it is empty.
TEST_F(OnlineGlueTest, EndMessagesByReason) {
  struct Case {
    std::uint32_t reason;
    bool in_match;
    const char* error;
    const char* title;
    const char* body;
    const char* icon;
  };
  // Kind 42 stands for a value the glue has no entry for: it gets the same generic title as 0 and
  // 1. Kind 6 appears twice to show the fallback body and then the session's own text.
  const Case cases[] = {
      {2, true, "", "The host left the game", "The match can't go on without the host.", "info"},
      {2, false, "", "The host left the game", "The host closed the lobby.", "info"},
      {3, true, "", "Removed from the game", "The host removed you from the game.", "info"},
      {3, false, "", "Removed from the game", "The host removed you from the lobby.", "info"},
      {5, true, "", "Connection lost", "You were disconnected from the game.", "error"},
      {5, false, "", "Connection lost", "You were disconnected from the lobby.", "error"},
      {6, false, "", "Couldn't join", "The session is over.", "info"},
      {6, false, "The lobby is full.", "Couldn't join", "The lobby is full.", "info"},
      {7, true, "Lost the connection to the lobby server.", "Couldn't reach the lobby server",
       "Lost the connection to the lobby server.", "error"},
      {0, true, "", "The online game ended", "The session is over.", "info"},
      {1, false, "Bye.", "The online game ended", "Bye.", "info"},
      {42, true, "", "The online game ended", "The session is over.", "info"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("reason {} in match {}", c.reason, c.in_match));
    online_ui::testing::reset_state();
    // Earlier cases have already played cue 13, so each case compares against its own starting
    // count. The cue is expected for the info endings too, not just for those with the error icon.
    const int errors = count_cue(13);
    end_session(c.reason, c.error, c.in_match);
    Modal* m = top_modal();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(modal_title(m), c.title);
    EXPECT_EQ(modal_body(m), c.body);
    EXPECT_EQ(modal_icon_class(m), c.icon);
    EXPECT_EQ(button_label(m), c.in_match ? "Back to start menu" : "OK");
    EXPECT_EQ(count_cue(13), errors + 1);
    // Closing the modal and stepping once with an empty snapshot takes the follower back to phase
    // 0, so the next case starts from a fresh phase change.
    m->hide(true);
    session_.state = online::Snapshot{};
    step();
  }
}

// Kind 4 builds its body from `end_tick` and `report_path`. With tick 1234 and an empty path the
// sentence about the report is dropped and the rest stays the same.
TEST_F(OnlineGlueTest, DesyncTellsTheTickAndTheReport) {
  for (bool report : {true, false}) {
    online_ui::testing::reset_state();
    session_.state = online::Snapshot{};
    session_.state.phase = 4;
    step();
    session_.state.phase = 5;
    session_.state.end_kind = 4;
    session_.state.end_tick = 1234;
    session_.state.report_path = report ? "/data/net/reports/desync-1.txt" : "";
    step();
    Modal* m = top_modal();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(modal_title(m), "The games stopped matching");
    EXPECT_EQ(modal_body(m), report ? "Desync at tick 1234. The match was stopped on every machine. A report was saved "
                                      "to /data/net/reports/desync-1.txt."
                                    : "Desync at tick 1234. The match was stopped on every machine.");
    EXPECT_EQ(modal_icon_class(m), "error");
    m->hide(true);
    session_.state = online::Snapshot{};
    step();
  }
}

// The modal's button leaves the session, waits for it to close and then restarts, in that order.
// Escape must not dismiss the modal, since the button is the way out of a match that has ended.
TEST_F(OnlineGlueTest, BackToStartMenuLeavesWaitsAndRestarts) {
  booted_ = true;
  end_session(2, "", true);
  Modal* m = top_modal();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(modal_count(), 1);
  // The phase is still 5 on this frame, so a follower that looked at the phase alone, and not at
  // the change, would stack a second modal.
  step();
  EXPECT_EQ(modal_count(), 1) << "shown once";
  key(SDLK_ESCAPE);
  step();
  EXPECT_EQ(top_modal(), m) << "Back does not dismiss it";
  // The list is compared whole below, so calls made before the key press have to be cleared first.
  session_.calls.clear();
  key(SDLK_RETURN);
  step();
  EXPECT_EQ(session_.calls, (std::vector<std::string>{"leave", "wait_closed(300)"}));
  EXPECT_EQ(restarts_, 1);
  EXPECT_GE(count_cue(1), 1);
  // Still in the start menu: leaving is all.
  booted_ = false;
  // With `booted_` false the same function stops after "leave": there is no wait, and the restart
  // count stays at 1 from the first half.
  session_.calls.clear();
  online_ui::back_to_start_menu();
  EXPECT_EQ(session_.calls, (std::vector<std::string>{"leave"}));
  EXPECT_EQ(restarts_, 1);
}

// Going from phase 2 to 5 with no online window open shows nothing, yet the session must still be
// left.
TEST_F(OnlineGlueTest, AnEndWithoutMatchOrWindowIsLeftSilently) {
  session_.state.phase = 2;
  step();
  session_.state.phase = 5;
  session_.state.end_kind = 2;
  step();
  EXPECT_EQ(modal_count(), 0);
  EXPECT_EQ(last_call(), "leave");
}

// Cancel comes first and holds the focus, so a hasty Enter never runs the action. The danger flag
// changes the icon and marks the window and the action button, but not Cancel.
TEST_F(OnlineGlueTest, ConfirmWithAndWithoutDanger) {
  for (bool danger : {false, true}) {
    SCOPED_TRACE(danger);
    int runs = 0;
    online_ui::confirm("Title", "Body", "Do it", [&runs] { ++runs; }, danger, nullptr);
    step();
    Modal* m = top_modal();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->action_buttons().size(), 2u);
    EXPECT_EQ(m->action_buttons()[0]->label(), "Cancel");
    EXPECT_EQ(m->action_buttons()[1]->label(), "Do it");
    EXPECT_EQ(modal_icon_class(m), danger ? "warning" : "info");
    EXPECT_EQ(m->window_element()->IsClassSet("danger"), danger);
    EXPECT_EQ(m->action_buttons()[1]->element()->IsClassSet("danger"), danger);
    EXPECT_FALSE(m->action_buttons()[0]->element()->IsClassSet("danger"));
    const int backs = count_cue(7);
    key(SDLK_RETURN);  // the focus starts on Cancel
    step();
    EXPECT_EQ(count_cue(7), backs + 1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(modal_count(), 0);
    // The first modal closed with Cancel, so a second one is opened to reach the action: Right
    // moves the focus from Cancel to "Do it" and Enter runs it once.
    online_ui::confirm("Title", "Body", "Do it", [&runs] { ++runs; }, danger, nullptr);
    step();
    const int accepts = count_cue(1);
    key(SDLK_RIGHT);
    key(SDLK_RETURN);
    step();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(count_cue(1), accepts + 1);
  }
}

TEST_F(OnlineGlueTest, LabelsAndMarkers) {
  // Place indexes start at zero and labels at one: index 0 in mode 2 is "Course 1", and index 9 in
  // mode 0 is "Stage 10".
  EXPECT_EQ(online_ui::place_label(2, 0), "Course 1");
  EXPECT_EQ(online_ui::place_label(0, 9), "Stage 10");
  // Mode 7 has no name of its own and falls back to "Battle".
  EXPECT_EQ(online_ui::mode_name(7), "Battle");
  EXPECT_EQ(online_ui::mode_name(1), "Battle 2 vs 2");
  EXPECT_EQ(online_ui::match_summary(online::Config{2, 11, 0, 0}), "Challenge \u00b7 Course 12");
  EXPECT_EQ(online_ui::handicap_label(0), "Normal");
  EXPECT_EQ(online_ui::handicap_label(7), "7");
  // A negative ping means there is no measurement and shows as a dash, not as a number.
  EXPECT_EQ(online_ui::ping_text(-1), "\u2013");
  EXPECT_EQ(online_ui::ping_text(35), "35 ms");
  // Kinds 1 and 2 have different names but share an icon. Kind 0 has neither, so both strings are
  // empty.
  for (std::uint8_t link : {0, 1, 2, 3}) {
    const char* names[] = {"", "Direct", "Direct (ICE)", "Relay"};
    const char* icons[] = {"", "\ue157", "\ue157", "\ue328"};
    EXPECT_EQ(online_ui::link_kind_name(link), names[link]);
    EXPECT_EQ(online_ui::link_kind_icon(link), icons[link]);
  }
  Window window(Window::Props{});
  for (int team : {0, 1, -1}) {
    Rml::Element* marker = online_ui::add_team_marker(window.content(), team);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->IsClassSet(team == 0 ? "red" : team == 1 ? "blue" : "none"));
    std::vector<Rml::Element*> fills;
    marker->GetElementsByTagName(fills, "team-fill");
    // Just the blue marker has the inner fill element, so the teams differ in shape as well as in
    // colour.
    EXPECT_EQ(fills.size(), team == 1 ? 1u : 0u);
  }
  // A null parent gives null back instead of a marker without an owner.
  EXPECT_EQ(online_ui::add_team_marker(nullptr, 0), nullptr);
}

// The host's values replace the guest's own and lock them until release, which brings the guest's
// value back. Here the guest has true, the host sends false, and release returns true.
TEST_F(OnlineGlueTest, HostSettingsLockAGuestForTheMatch) {
  auto& invincible = qstl::settings().cheat.invincibleCaptains;
  invincible.set(true);
  ASSERT_TRUE(online_ui::apply_host_settings_text("{\"cheat.invincibleCaptains\":false}"));
  EXPECT_FALSE(invincible.get());
  EXPECT_TRUE(invincible.is_locked());
  EXPECT_FALSE(qstl::settings().game.pauseInMenu.get());
  // A text that is not JSON changes nothing.
  ::testing::internal::CaptureStderr();
  // The refused text must leave the earlier host values in force: the setting still reads false
  // and is still locked afterwards.
  EXPECT_FALSE(online_ui::apply_host_settings_text("{not json"));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("qstl: net: settings: the host's values are not JSON\n"), std::string::npos);
  EXPECT_FALSE(invincible.get());
  EXPECT_TRUE(invincible.is_locked());
  online_ui::release_host_settings();
  EXPECT_TRUE(invincible.get());
  EXPECT_FALSE(invincible.is_locked());
  // The true set at the start is taken back, because the settings object is reached through a
  // global accessor and not owned by this test.
  invincible.set(false);
}

// Notice kind 1 becomes a success toast and kind 3 an error toast. The overlay has to be installed
// before the frames that deliver them.
TEST_F(OnlineGlueTest, NoticesBecomeToastsAndPhasesAreLogged) {
  Overlay* overlay = install_overlay();
  session_.notices = {{1, "Ana <joined>", ""}, {3, "Oops & more", "It <broke>."}};
  ::testing::internal::CaptureStderr();
  session_.state.phase = 2;
  step();
  session_.state.phase = 5;
  step();
  session_.state = online::Snapshot{};
  step();
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The captured text is compared whole, so each phase change logs exactly one line and nothing
  // else may reach stderr during these frames.
  EXPECT_EQ(log,
            "qstl: launcher: online phase 0 -> 2\nqstl: launcher: online phase 2 -> 5\n"
            "qstl: launcher: online phase 5 -> 0\n");
  const auto toasts = overlay->toast_elements();
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_TRUE(toasts[0]->IsClassSet("success"));
  EXPECT_TRUE(toasts[1]->IsClassSet("error"));
  EXPECT_NE(text_of(toasts[0]).find("Ana <joined>"), std::string::npos);
  EXPECT_NE(text_of(toasts[1]).find("It <broke>."), std::string::npos);
}

// Names, codes and messages contain tags on purpose. Parsed as markup they would turn into
// elements, so finding the raw string in the page text shows that they were escaped.
TEST_F(OnlineGlueTest, WhatOthersSendShowsLiterally) {
  const std::string name = "<b>x</b>&";
  online::Member other = member(5, name, 1);
  other.content_ok = false;
  other.mismatch = "<i>mods</i>";
  online::Member me = member(2, "Me", 0, true, true);
  session_.state.phase = 2;
  session_.state.local_role = 1;
  session_.state.code = "<code>";
  session_.state.status_text = "<u>status</u>";
  session_.state.members = {me, other};
  OnlineWindow* w = open_window();
  ASSERT_NE(w, nullptr);
  const std::string room = text_of(w->content());
  for (const std::string& text : {name, std::string("<i>mods</i>"), std::string("<code>"), std::string("<u>status</u>")}) {
    EXPECT_NE(room.find(text), std::string::npos) << text;
  }
  w->hide(true);
  session_.state.phase = 4;
  session_.wait = online::WaitInfo{};
  session_.wait.waiting = true;
  session_.wait.seconds = 1.0;
  // Seat indexes start at zero, so seat 1 belongs to the tag "(P2)".
  session_.wait.names = {name + " (P2)"};
  session_.wait.seats = {1};
  step();
  step();
  ASSERT_NE(OnlineOverlay::instance(), nullptr);
  EXPECT_EQ(text_of(OnlineOverlay::instance()->document()->QuerySelector("#wait-text")),
            "Waiting for " + name + " (P2)\u2026");
  OnlineStatusWindow::open();
  step();
  std::string status;
  // The status window is picked out of the open documents by its type. If it is not there,
  // `status` stays empty and the searches below fail.
  for_each_open_document([&](Document& d) {
    if (dynamic_cast<OnlineStatusWindow*>(&d) != nullptr) status = text_of(d.document()->QuerySelector("content"));
  });
  EXPECT_NE(status.find(name), std::string::npos);
  EXPECT_NE(status.find("Waiting for " + name + " (P2)."), std::string::npos);
  // An end message with such a text.
  online_ui::testing::reset_state();
  online::Snapshot ended;
  ended.phase = 5;
  ended.end_kind = 6;
  // Kind 6 uses the session's message as its body, which makes it a way for foreign text to reach
  // a modal.
  ended.end_message = name;
  online_ui::show_end_message(ended, false, {});
  step();
  EXPECT_EQ(modal_body(top_modal()), name);
}

// The display form drops the scheme, the user part, the path, the query and the fragment, and
// keeps host and port. With two @ signs everything up to the last one goes, and an address without
// a scheme works too.
TEST_F(OnlineGlueTest, ServerDisplayDropsEverythingButTheHost) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://user:pw@lobby.test:8443/a?b#c", "lobby.test:8443"},
      {"wss://lobby.test", "lobby.test"},
      {"lobby.test:99?x", "lobby.test:99"},
      {"https://a@b@lobby.test#frag", "lobby.test"},
      {"", ""},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(online_ui::server_display(url), shown) << url;
  // The user part shows nowhere and goes to no log.
  qstl::settings().online.serverUrl.set("https://user:pw@lobby.test:8443/a?b#c");
  ::testing::internal::CaptureStderr();
  // The window opens while stderr is being captured, so the log check covers the home page as well
  // as the connecting page.
  OnlineWindow* w = open_window();
  ASSERT_NE(w, nullptr);
  const std::string home = text_of(w->content());
  session_.state.phase = 1;
  session_.state.local_role = 1;
  // The connecting page is given its address through the snapshot, while the home page reads the
  // setting, so both sources are exercised.
  session_.state.server = "https://user:pw@lobby.test:8443/a?b#c";
  step();
  const std::string connecting = text_of(w->content());
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(home.find("Lobby server: lobby.test:8443"), std::string::npos);
  EXPECT_NE(connecting.find("Opening a lobby on lobby.test:8443."), std::string::npos);
  for (const std::string& seen : {home, connecting, log}) EXPECT_EQ(seen.find("user"), std::string::npos);
}

}  // namespace
}  // namespace qstl::ui::test
