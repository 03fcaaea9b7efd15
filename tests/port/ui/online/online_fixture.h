// The online windows' tests: a stand-in session behind the online calls
// (the state each frame reads, set by the test, and a log of every request
// it receives), the online glue with a recording restart and clipboard,
// and readers of the online documents.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "port/ui/ui_fixture.h"
#include "qstl/online.h"
#include "qstl/online_testing.h"
#include "qstl/ui/online_overlay.h"
#include "qstl/ui/online_ui.h"
#include "qstl/ui/online_window.h"
#include "qstl/ui/window.h"

namespace qstl::ui::test {

class FakeSession : public online::testing::Backend {
 public:
  bool create(const online::Config& c, const std::string& password, std::string& error) override {
    // Logged before the outcome is decided, so a refused request counts too. The quotes make an
    // empty password visible as ''.
    calls.push_back(fmt::format("create({},{},{},{},'{}')", c.mode, c.stage, c.handicap_red, c.handicap_blue, password));
    if (!create_ok) {
      error = create_error;
      return false;
    }
    // Starts from an empty snapshot, so nothing of an earlier session remains. The config is only
    // logged, not copied into the state.
    state = online::Snapshot{};
    state.phase = 1;
    state.local_role = 1;
    state.server = "https://lobby.test";
    return true;
  }
  bool join(const std::string& code, bool spectator, const std::string& password, std::string& error) override {
    calls.push_back(fmt::format("join({},{},'{}')", code, spectator ? 1 : 0, password));
    if (!join_ok) {
      error = join_error;
      return false;
    }
    state = online::Snapshot{};
    state.phase = 1;
    state.local_role = 2;
    // Kept exactly as it was sent, with no change of case or blanks.
    state.code = code;
    return true;
  }
  void leave() override {
    calls.push_back("leave");
    // The same idle state that tests assign by hand to end a session.
    state = online::Snapshot{};
  }
  // Returns at once; the time is only recorded.
  void wait_closed(int ms) override { calls.push_back(fmt::format("wait_closed({})", ms)); }
  void set_ready(bool ready) override { calls.push_back(fmt::format("set_ready({})", ready ? 1 : 0)); }
  void take_slot(std::int32_t seat) override { calls.push_back(fmt::format("take_slot({})", seat)); }
  void set_config(const online::Config& c) override {
    calls.push_back(fmt::format("set_config({},{},{},{})", c.mode, c.stage, c.handicap_red, c.handicap_blue));
  }
  void start() override { calls.push_back("start"); }
  void kick(std::uint32_t member) override { calls.push_back(fmt::format("kick({})", member)); }
  void drop_slot(std::int32_t seat) override { calls.push_back(fmt::format("drop_slot({})", seat)); }
  online::Snapshot snapshot() override { return state; }
  online::WaitInfo wait_info() override { return wait; }
  // Empties the list, so each notice is delivered once.
  std::vector<online::Notice> take_notices() override { return std::exchange(notices, {}); }

  online::Snapshot state;
  online::WaitInfo wait;
  std::vector<online::Notice> notices;
  std::vector<std::string> calls;
  bool create_ok = true;
  // May stay empty on a failure, to test the text the window puts in its place.
  std::string create_error;
  bool join_ok = true;
  std::string join_error;
};

// The defaults describe a guest who is verified and has matching content. For other cases a test
// changes the returned member.
inline online::Member member(std::uint32_t id, const std::string& name, int seat, bool host = false, bool me = false) {
  online::Member m;
  m.member = id;
  m.name = name;
  m.seat = seat;
  m.is_host = host;
  m.is_me = me;
  m.verified = true;
  m.content_ok = true;
  return m;
}

class OnlineUi : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    online::testing::install(&session_);
    online_ui::testing::reset_state();
    online_ui::testing::set_restart([this] { ++restarts_; });
    online_ui::testing::set_game_booted([this] { return booted_; });
    online_ui::testing::set_clipboard([this](const std::string& text) {
      clipboard_ = text;
      return clipboard_ok_;
    });
    // Without a server the window offers a way to the settings in place of its forms.
    qstl::settings().online.serverUrl.set("https://lobby.test");
    online_ui::init();
    step();
  }
  void TearDown() override {
    online::testing::install(nullptr);
    online_ui::testing::set_restart({});
    online_ui::testing::set_game_booted({});
    online_ui::testing::set_clipboard({});
    qstl::settings().online.serverUrl.set("");
    HeadlessUi::TearDown();
  }

  // One UI frame with the online glue after it, as the launcher runs it.
  void step(uint64_t ms = 16) {
    frame(ms);
    online_ui::update();
  }
  OnlineWindow* open_window() {
    open_online_window();
    step();
    return OnlineWindow::current();
  }
  void press_key(const std::string& name, SDL_Keycode keycode = SDLK_RETURN) {
    OnlineWindow* w = OnlineWindow::current();
    ASSERT_NE(w, nullptr);
    // A missing or unfocusable control ends only this helper. The test itself goes on, with the
    // failure recorded.
    ASSERT_TRUE(w->focus_key(name)) << name;
    key(keycode);
    step();
  }
  // Null if there is no window or no such control, which tests also use to check that a row is
  // gone.
  Rml::Element* control_element(const std::string& name) const {
    OnlineWindow* w = OnlineWindow::current();
    Component* c = w != nullptr ? w->control(name) : nullptr;
    return c != nullptr ? c->element() : nullptr;
  }
  // The topmost open modal of the main stack, or null.
  Modal* top_modal() const {
    // Runs through all open documents and keeps the last modal met, so it depends on the walk
    // going from bottom to top.
    Modal* found = nullptr;
    for_each_open_document([&](Document& d) {
      if (auto* m = dynamic_cast<Modal*>(&d)) found = m;
    });
    return found;
  }
  int modal_count() const {
    int n = 0;
    for_each_document([&](Document& d) {
      // This walk also covers documents that aren't open, so closed ones are left out by hand.
      if (dynamic_cast<Modal*>(&d) != nullptr && !d.is_closed()) ++n;
    });
    return n;
  }
  static std::string modal_title(Modal* m) { return m == nullptr ? "" : text_of(m->document()->QuerySelector("modal-title")); }
  static std::string modal_body(Modal* m) { return m == nullptr ? "" : text_of(m->document()->QuerySelector("modal-body")); }
  static std::string modal_icon_class(Modal* m) {
    if (m == nullptr) return "";
    Rml::Element* icon = m->document()->QuerySelector("modal-header icon");
    if (icon == nullptr) return "";
    // The first class found in this order wins; an icon with none of them gives an empty string.
    for (const char* c : {"info", "warning", "error"}) {
      if (icon->IsClassSet(c)) return c;
    }
    return "";
  }
  std::string last_call() const { return session_.calls.empty() ? "" : session_.calls.back(); }
  int count_cue(int cue) const { return static_cast<int>(std::count(cues_.begin(), cues_.end(), cue)); }
  // Installed by address, so it must be uninstalled before the fixture is destroyed.
  FakeSession session_;
  int restarts_ = 0;
  bool booted_ = false;
  std::string clipboard_;
  // When false, copying reports failure, though the text is still stored in clipboard_.
  bool clipboard_ok_ = true;
};

}  // namespace qstl::ui::test
