// The online window's host and join forms: the code field's display,
// checks and notes, the mode's clamping of the stage, the handicap rows,
// the password's bullets and its absence from logs, and failures that keep
// what was typed.
#include <gtest/gtest.h>

#include "port/ui/online/online_fixture.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/settings_window.h"

namespace qstl::ui::test {
namespace {

// Works the host and join forms by control name, with keys and clicks as a player would, and
// compares three things: what a row shows, what the window holds, and what the fake session was
// asked. fresh() gives each case a new window on one home item, and type_into() edits a text row.
// A create or join that succeeds moves the fake session out of its idle state, so a test that
// wants the forms again must reset session_.state and take a step.
class OnlineFormsTest : public OnlineUi {
 protected:
  // A fresh window on the given home item.
  OnlineWindow* fresh(const std::string& item) {
    // The old window is closed and a frame passes before the next one opens, so typed values don't
    // carry over between cases.
    if (OnlineWindow* old = OnlineWindow::current()) {
      old->hide(true);
      step();
    }
    OnlineWindow* w = open_window();
    // Focusing the home item and taking a step brings up its form. The window is returned even if
    // the item can't be focused.
    if (w != nullptr && w->focus_key(item)) step();
    return w;
  }
  // Types into a text row: confirm opens its field, Return ends editing.
  void type_into(const std::string& name, const char* text) {
    press_key(name);
    type_text(text);
    key(SDLK_RETURN);
    step();
  }
  std::string value_of(const std::string& name) const {
    Rml::Element* row = control_element(name);
    // A missing row reads as an empty string, just like an empty value.
    return row == nullptr ? "" : text_of(row->QuerySelector("value"));
  }
  // The texts of the detail pane's notes.
  std::string notes() const {
    std::vector<Rml::Element*> texts;
    OnlineWindow::current()->content()->QuerySelectorAll(texts, "pane.detail help-notes note-text");
    std::string out;
    // The notes are joined without a separator, so a match with one sentence also proves that
    // there is no second note.
    for (Rml::Element* t : texts) out += text_of(t);
    return out;
  }
  void click_control(const std::string& name) {
    // Unlike press_key(), this needs no focus, so it can also try a disabled button.
    click(control_element(name));
    step();
  }
};

TEST_F(OnlineFormsTest, CodeFieldShowsChecksAndGuardsJoin) {
  const char* kNote = "A code has 8 letters and numbers, like ABCD-EFGH.";
  struct Case {
    const char* typed;
    const char* shown;
    bool valid;
  };
  const Case cases[] = {
      {"abcd efgh", "ABCD-EFGH", true},
      {"ABCDEFG", "ABCDEFG", false},      // 7 symbols
      {"ABCDEFGHJ", "ABCDEFGHJ", false},  // 9 symbols
      {"ABCDEFGU", "ABCDEFGU", false},    // a U
      {"KOIL-WXYZ", "K011-WXYZ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OnlineWindow* w = fresh("join");
    ASSERT_NE(w, nullptr);
    type_into("code", c.typed);
    // The window keeps the text as typed and tidies only the display. The join request below
    // therefore carries "abcd efgh", blank included.
    EXPECT_EQ(w->join_code(), c.typed);
    EXPECT_EQ(value_of("code"), c.shown);
    EXPECT_EQ(control_element("code")->IsClassSet("invalid"), !c.valid);
    EXPECT_EQ(notes(), c.valid ? "" : kNote);
    EXPECT_EQ(control_element("join-button")->IsDisabled(), !c.valid);
    session_.calls.clear();
    // Cues add up over the cases, so each click is measured against the count before it: a blocked
    // click adds one cue and no request.
    const int refusals = count_cue(13);
    click_control("join-button");
    EXPECT_EQ(count_cue(13), refusals + (c.valid ? 0 : 1));
    EXPECT_EQ(session_.calls.size(), c.valid ? 1u : 0u);
    if (c.valid) {
      EXPECT_EQ(last_call(), fmt::format("join({},0,'')", c.typed));
      // The accepted join put the session in phase 1. It goes back to idle so that the next case
      // finds the form.
      session_.state = online::Snapshot{};
      step();
    }
  }
  // An empty code: no note, Join blocked.
  fresh("join");
  EXPECT_EQ(notes(), "");
  EXPECT_FALSE(control_element("code")->IsClassSet("invalid"));
  EXPECT_EQ(value_of("code"), "ABCD-EFGH") << "the placeholder";
  EXPECT_TRUE(control_element("join-button")->IsDisabled());
}

TEST_F(OnlineFormsTest, FailuresKeepTypedValuesAndEditingClearsTheJoinError) {
  OnlineWindow* w = fresh("join");
  ASSERT_NE(w, nullptr);
  session_.join_ok = false;
  // The angle brackets would be taken for a tag if the message were inserted as markup.
  session_.join_error = "Leave <the> current game first.";
  type_into("code", "ABCD-EFGH");
  press_key("join-button");
  EXPECT_EQ(w->join_error(), "Leave <the> current game first.");
  EXPECT_EQ(notes(), "Leave <the> current game first.") << "shown literally";
  EXPECT_EQ(w->join_code(), "ABCD-EFGH");
  // Editing alone clears the error, without another attempt to join. The note about the code's
  // form takes its place.
  type_into("code", "J");
  EXPECT_EQ(w->join_error(), "");
  EXPECT_EQ(notes(), "A code has 8 letters and numbers, like ABCD-EFGH.") << "the error is gone";

  w = fresh("host");
  session_.create_ok = false;
  // With no reason given, the window must supply its own sentence.
  session_.create_error = "";
  press_key("mode", SDLK_LEFT);  // already first: nothing changes
  type_into("password", "hunter2");
  press_key("create");
  EXPECT_EQ(w->host_error(), "The lobby couldn't be created.");
  EXPECT_EQ(notes(), "The lobby couldn't be created.");
  EXPECT_EQ(w->host_password(), "hunter2");
  // The leading zero shows that the left key at the first mode changed nothing; the typed password
  // went out with the refused request.
  EXPECT_EQ(last_call(), "create(0,0,0,0,'hunter2')");
}

TEST_F(OnlineFormsTest, ModeClampsTheStageAndOwnsTheHandicapRows) {
  OnlineWindow* w = fresh("host");
  ASSERT_NE(w, nullptr);
  EXPECT_NE(control_element("hcap0"), nullptr);
  EXPECT_NE(control_element("hcap1"), nullptr);
  // Battle 2 vs 2 and Challenge have no handicap rows.
  press_key("hcap1", SDLK_RIGHT);
  // Set to 1 first, so that the reset to 0 after the change of mode can be seen.
  EXPECT_EQ(w->host_config().handicap_blue, 1);
  press_key("mode", SDLK_RIGHT);
  step();
  EXPECT_EQ(control_element("hcap0"), nullptr);
  // Removing the rows isn't enough: a value left behind would still be part of the config, with no
  // row to show or change it.
  EXPECT_EQ(w->host_config().handicap_blue, 0);
  press_key("mode", SDLK_RIGHT);
  step();
  EXPECT_EQ(control_element("hcap0"), nullptr);
  EXPECT_EQ(text_of(control_element("stage")->QuerySelector("key")), "Course");
  // The index starts at 0, so 24 steps reach index 24, shown as Course 25.
  for (int i = 0; i < 24; ++i) {
    ASSERT_TRUE(w->focus_key("stage"));
    key(SDLK_RIGHT);
  }
  step();
  EXPECT_EQ(value_of("stage"), "Course 25");
  // Challenge at Course 25 to Battle: Stage 10.
  press_key("mode", SDLK_RIGHT);  // at the last mode: nothing
  // The arrow stops at the last mode, while confirm goes round from mode 2 to mode 0.
  press_key("mode", SDLK_RETURN);  // confirm wraps to Battle
  step();
  EXPECT_EQ(w->host_config().mode, 0);
  // Index 24 is beyond Battle's last stage and is clamped to 9, shown as Stage 10.
  EXPECT_EQ(w->host_config().stage, 9);
  EXPECT_EQ(value_of("stage"), "Stage 10");
  EXPECT_NE(control_element("hcap0"), nullptr);
  // Battle at Stage 4 to Challenge keeps the index: Course 4.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(w->focus_key("stage"));
    key(SDLK_LEFT);
  }
  step();
  EXPECT_EQ(value_of("stage"), "Stage 4");
  // Two presses lead from mode 0 through 1 to 2. Index 3 is valid in each, so nothing is clamped
  // on the way.
  press_key("mode", SDLK_RIGHT);
  press_key("mode", SDLK_RIGHT);
  EXPECT_EQ(w->host_config().mode, 2);
  step();
  EXPECT_EQ(value_of("stage"), "Course 4");
}

TEST_F(OnlineFormsTest, PasswordShowsBulletsAndNeverLeaks) {
  const std::string secret = "Sw0rdfishSw0rdfish12";  // 20 characters
  ::testing::internal::CaptureStderr();
  OnlineWindow* w = fresh("host");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(value_of("password"), "None");
  press_key("password");
  Rml::Element* input = control_element("password")->QuerySelector("input");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->GetAttribute("type"), "password") << "masked while typed";
  type_text(secret.c_str());
  key(SDLK_RETURN);
  step();
  std::string bullets;
  // Twelve bullets stand for twenty characters, so the row doesn't give away the real length.
  for (int i = 0; i < 12; ++i) bullets += "\u2022";
  EXPECT_EQ(value_of("password"), bullets);
  press_key("create");
  step();
  // Taken while the lobby exists; the state after it has ended is checked separately at the end.
  const std::string nav = w->nav_state();
  session_.state = online::Snapshot{};
  step();
  // Ends the capture, so it has to follow the last step whose output should be searched.
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The session does receive the full password, so the searches below look for text that really
  // passed through the window.
  EXPECT_EQ(session_.calls.front(), "create(0,0,0,0,'" + secret + "')");
  EXPECT_EQ(log.find(secret), std::string::npos);
  EXPECT_EQ(nav.find(secret), std::string::npos);
  EXPECT_EQ(w->nav_state().find(secret), std::string::npos);

  // An empty password is sent empty.
  w = fresh("host");
  // The earlier request is dropped from the log. The empty password below also shows that the new
  // window didn't inherit the old one.
  session_.calls.clear();
  press_key("create");
  EXPECT_EQ(last_call(), "create(0,0,0,0,'')");
}

TEST_F(OnlineFormsTest, NoServerLeadsToTheSettingsOnlineTab) {
  // Undoes the address set in SetUp, before the window is built.
  qstl::settings().online.serverUrl.set("");
  OnlineWindow* w = fresh("host");
  ASSERT_NE(w, nullptr);
  EXPECT_NE(text_of(w->content()).find("No lobby server is set. Choose one in Settings \u203a Online."),
            std::string::npos);
  ASSERT_NE(control_element("open-settings-host"), nullptr);
  // Each form has its own settings button, so the join form is checked as well as the host form.
  w->focus_key("join");
  step();
  ASSERT_NE(control_element("open-settings-join"), nullptr);
  press_key("open-settings-join");
  SettingsWindow* window = nullptr;
  // The settings window opens as a separate document, so it is searched for by type among the open
  // ones.
  for_each_open_document([&](Document& d) {
    if (auto* s = dynamic_cast<SettingsWindow*>(&d)) window = s;
  });
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->current_tab(), "Online");
  // A server chosen there brings the forms back.
  qstl::settings().online.serverUrl.set("https://lobby.test");
  window->hide(true);
  // With the settings window hidden, the top document is worked out anew before the steps let the
  // online window bring its forms back.
  apply_top_document_state();
  step();
  step();
  EXPECT_NE(control_element("code"), nullptr);
  // The focus ends on the home item of the join form, not on the settings button that was pressed.
  EXPECT_EQ(w->focused_key(), "join");
}

}  // namespace
}  // namespace qstl::ui::test
