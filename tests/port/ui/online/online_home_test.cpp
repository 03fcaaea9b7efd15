// The online window with a stand-in session: it rebuilds only when its
// navigation state changes, keeps the focus by key, hands over to the game
// once, answers an ended session once, asks for a password on a refusal,
// opens once and shows its prompts for the input device in use.
#include <gtest/gtest.h>

#include "port/ui/online/online_fixture.h"
#include "qstl/ui/elements.h"

namespace qstl::ui::test {
namespace {

class OnlineWindowTest : public OnlineUi {
 protected:
  void enter_room(bool seated) {
    session_.state = online::Snapshot{};
    session_.state.phase = 2;
    session_.state.local_role = 2;
    session_.state.code = "ABCD-EFGH";
    session_.state.members = {member(1, "Host", 0, true), member(7, "Me", seated ? 1 : -1, false, true)};
    step();
  }
};

TEST_F(OnlineWindowTest, RebuildsOnlyWhenTheNavigationStateChanges) {
  OnlineWindow* w = open_window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->nav_state(), "home|https://lobby.test|0|0");
  Rml::Element* before = control_element("host");
  // What the page shows without changing its controls leaves it alone.
  session_.state.status_text = "something";
  step();
  EXPECT_EQ(control_element("host"), before);
  qstl::settings().online.serverUrl.set("https://other.test:9000/x");
  step();
  EXPECT_EQ(w->nav_state(), "home|https://other.test:9000/x|0|0");
  EXPECT_NE(control_element("host"), before) << "a server change rebuilds home";
  EXPECT_NE(text_of(w->content()).find("Lobby server: other.test:9000"), std::string::npos);
}

TEST_F(OnlineWindowTest, FocusFollowsKeysAcrossRebuilds) {
  OnlineWindow* w = open_window();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->focus_key("stage"));
  step();
  Rml::Element* old_stage = control_element("stage");
  qstl::settings().online.serverUrl.set("https://lobby2.test");
  step();
  EXPECT_NE(control_element("stage"), old_stage);
  EXPECT_EQ(w->focused_key(), "stage") << "the kept key names the new row";

  // A mode change rebuilds and puts the focus back on the mode row.
  press_key("mode", SDLK_RIGHT);
  step();
  EXPECT_EQ(w->host_config().mode, 1);
  EXPECT_EQ(w->nav_state(), "home|https://lobby2.test|1|0");
  EXPECT_EQ(w->focused_key(), "mode");

  // Create lobby: the connecting page with the focus on Cancel; cancelling
  // returns home with the focus on the chosen item.
  press_key("create");
  step();
  EXPECT_EQ(w->nav_state(), "connecting");
  EXPECT_EQ(w->focused_key(), "cancel");
  press_key("cancel");
  step();
  EXPECT_EQ(last_call(), "leave");
  EXPECT_EQ(w->focused_key(), "host");
}

TEST_F(OnlineWindowTest, UpAndDownWalkTheColumns) {
  OnlineWindow* w = open_window();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->focus_key("mode"));
  for (const char* next : {"stage", "hcap0", "hcap1", "password", "create"}) {
    key(SDLK_DOWN);
    step();
    EXPECT_EQ(w->focused_key(), next);
  }
  key(SDLK_UP);
  step();
  EXPECT_EQ(w->focused_key(), "password");
  // In the room the seats column walks down to the leave button.
  enter_room(true);
  ASSERT_TRUE(w->focus_key("copy"));
  for (const char* next : {"seat0", "seat1", "leave"}) {
    key(SDLK_DOWN);
    step();
    EXPECT_EQ(w->focused_key(), next);
  }
}

TEST_F(OnlineWindowTest, EnteringTheRoomFocusesReadyWhenSeatedElseTheFirstSeat) {
  for (bool seated : {true, false}) {
    session_.state = online::Snapshot{};
    OnlineWindow* w = open_window();
    ASSERT_NE(w, nullptr);
    enter_room(seated);
    step();
    EXPECT_EQ(w->focused_key(), seated ? "ready" : "seat0") << seated;
    w->hide(true);
    step();
  }
}

TEST_F(OnlineWindowTest, StartingMatchClosesTheWindowOnceAndForGood) {
  OnlineWindow* w = open_window();
  ASSERT_NE(w, nullptr);
  enter_room(true);
  const int closes = count_cue(7);
  session_.state.phase = 3;
  step();
  // Closed for good: it left the stack at the end of the frame.
  EXPECT_EQ(OnlineWindow::current(), nullptr);
  EXPECT_EQ(count_cue(7), closes + 1);
  EXPECT_FALSE(online_window_visible());
  // The window leaves the stack; the phase falling back brings nothing back.
  session_.state.phase = 2;
  step();
  step();
  EXPECT_EQ(OnlineWindow::current(), nullptr);
  EXPECT_EQ(count_cue(7), closes + 1);
}

TEST_F(OnlineWindowTest, AnEndedSessionIsAnsweredOnce) {
  OnlineWindow* w = open_window();
  ASSERT_NE(w, nullptr);
  enter_room(true);
  session_.state.phase = 5;
  session_.state.end_kind = 2;
  for (int i = 0; i < 4; ++i) step();
  EXPECT_EQ(modal_count(), 1);
  EXPECT_EQ(modal_title(top_modal()), "The host left the game");
  EXPECT_EQ(modal_body(top_modal()), "The host closed the lobby.");
  EXPECT_EQ(count_cue(13), 1);
  // OK leaves and brings the window home with the focus on the used item.
  key(SDLK_RETURN);
  step();
  step();
  EXPECT_EQ(last_call(), "leave");
  EXPECT_EQ(w->focused_key(), "join");
}

TEST_F(OnlineWindowTest, PasswordRefusalAsksForThePasswordThenShowsTheMessage) {
  OnlineWindow* w = open_window();
  ASSERT_NE(w, nullptr);
  for (int attempt = 0; attempt < 2; ++attempt) {
    session_.state = online::Snapshot{};
    session_.state.phase = 5;
    session_.state.local_role = 2;
    session_.state.end_kind = 6;
    session_.state.end_message = "Wrong Password for this lobby.";
    step();
    step();
    EXPECT_EQ(modal_count(), 0) << attempt;
    EXPECT_TRUE(w->join_needs_password());
    EXPECT_EQ(w->home_choice(), "join");
    EXPECT_EQ(w->focused_key(), "joinpw") << attempt;
    EXPECT_EQ(w->join_error(), attempt == 0 ? "" : "Wrong Password for this lobby.");
  }
  EXPECT_NE(text_of(w->content()).find("Wrong Password for this lobby."), std::string::npos);
  EXPECT_NE(text_of(w->content()).find("This lobby has a password."), std::string::npos);
}

TEST_F(OnlineWindowTest, ASecondOpenFocusesTheOpenWindow) {
  OnlineWindow* w = open_window();
  ASSERT_NE(w, nullptr);
  const int documents = stack_size();
  context_->GetFocusElement()->Blur();
  EXPECT_TRUE(open_online_window());
  step();
  EXPECT_EQ(stack_size(), documents);
  EXPECT_EQ(OnlineWindow::current(), w);
  EXPECT_TRUE(w->has_focus());
}

TEST_F(OnlineWindowTest, PromptsFollowTheInputDevice) {
  OnlineWindow* w = open_window();
  ASSERT_NE(w, nullptr);
  Rml::Element* row = w->document()->QuerySelector("button-prompts");
  ASSERT_NE(row, nullptr);
  auto glyphs = [&] {
    std::vector<Rml::Element*> g;
    row->GetElementsByTagName(g, "glyph");
    std::vector<std::string> out;
    for (Rml::Element* e : g) out.push_back(text_of(e) + (e->IsClassSet("key") ? "+key" : ""));
    return out;
  };
  key(SDLK_DOWN);
  step();
  EXPECT_EQ(glyphs(), (std::vector<std::string>{"Enter+key", "Esc+key"}));
  EXPECT_NE(text_of(row).find("Select"), std::string::npos);
  EXPECT_NE(text_of(row).find("Back"), std::string::npos);
  pad(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
  step();
  EXPECT_EQ(glyphs(), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(row->IsClassSet("hidden"));
  mouse_move(5, 5);
  mouse_button(true);
  mouse_button(false);
  step();
  EXPECT_TRUE(row->IsClassSet("hidden"));
}

}  // namespace
}  // namespace qstl::ui::test
