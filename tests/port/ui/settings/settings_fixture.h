// Shared pieces of the settings-row tests: a variable that counts writes
// and can be locked, and a document whose pane holds rows and refreshes
// them each frame as a window does.
#pragma once

#include <optional>
#include <string>

#include "port/ui/ui_fixture.h"
#include "qstl/ui/component.h"

namespace qstl::ui::test {

template <typename T>
struct FakeVar {
  struct Options {
    std::optional<T> min, max;
  };
  T value{};
  T fallback{};
  bool locked = false;
  int writes = 0;
  Options bounds{};

  const T& get() const { return value; }
  const T& default_value() const { return fallback; }
  const Options& options() const { return bounds; }
  bool is_locked() const { return locked; }
  void set(T v, bool) {
    value = std::move(v);
    ++writes;
  }
};

// A document with one "pane" whose rows refresh on every update.
class RowPage : public Document {
 public:
  RowPage()
      : Document("<rml><head><link type=\"text/rcss\" href=\"res/rml/window.rcss\"/>"
                 "<link type=\"text/rcss\" href=\"res/rml/settings.rcss\"/>"
                 "<style>pane { width: 900dp; }</style></head><body><pane id=\"pane\"/></body></rml>",
                 false, kScopeWindow),
        root(get("pane")) {}
  void update() override { root.refresh(); }
  Component root;
};

}  // namespace qstl::ui::test

#include <cstdint>
#include <vector>

#include "qstl/online_testing.h"
#include "qstl/settings/restart.h"
#include "qstl/ui/settings_rows.h"
#include "qstl/ui/settings_testing.h"

namespace qstl::ui::test {

// The online session held in one phase (3 the match is starting, 4 it
// runs) for the object's life; every request does nothing.
class OnlineInPhase : public online::testing::Backend {
 public:
  explicit OnlineInPhase(std::uint8_t phase) {
    state_.phase = phase;
    online::testing::install(this);
  }
  ~OnlineInPhase() override { online::testing::install(nullptr); }
  OnlineInPhase(const OnlineInPhase&) = delete;
  OnlineInPhase& operator=(const OnlineInPhase&) = delete;
  bool create(const online::Config&, const std::string&, std::string&) override { return false; }
  bool join(const std::string&, bool, const std::string&, std::string&) override { return false; }
  void leave() override {}
  void wait_closed(int) override {}
  void set_ready(bool) override {}
  void take_slot(std::int32_t) override {}
  void set_config(const online::Config&) override {}
  void start() override {}
  void kick(std::uint32_t) override {}
  void drop_slot(std::int32_t) override {}
  online::Snapshot snapshot() override { return state_; }
  online::WaitInfo wait_info() override { return {}; }
  std::vector<online::Notice> take_notices() override { return {}; }

 private:
  online::Snapshot state_;
};

// A settings window on a headless UI with one tab whose page the test's
// builder fills through a RowBuilder; TearDown puts the settings back.
class SettingsPage : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    // No restart-needing change is pending when a test begins.
    record_restart_baseline();
  }
  void TearDown() override {
    window_ = nullptr;
    for (skellan::config::VarBase* var : touched_) var->reset();
    qstl::settings().interface.advancedSettings.reset();
    HeadlessUi::TearDown();
  }
  // Opens the window with the page; `touched` are reset afterwards.
  void open(std::function<void(RowBuilder&)> builder, std::vector<skellan::config::VarBase*> touched = {},
            bool from_start_menu = false) {
    touched_ = std::move(touched);
    builder_ = std::move(builder);
    auto window = std::make_unique<SettingsWindow>(from_start_menu);
    window_ = window.get();
    push_document(std::move(window), true);
    // A tab of the test's own after the window's pages, selected at once.
    window_->Window::add_tab("Page", [this](Rml::Element* page) {
      window_->page = {};
      list_ = window_->add_pane(page, Pane::Type::list);
      list_->focus_disabled = true;
      help_ = window_->add_pane(page, Pane::Type::plain);
      RowBuilder rows(*window_, *list_, *help_);
      builder_(rows);
    });
    ASSERT_TRUE(window_->Window::select_tab(window_->tab_count() - 1));
    frame();
  }
  // The tags and texts of the list pane's children, one "tag:text" each.
  std::vector<std::string> list_outline() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_->element()->GetNumChildren(); ++i) {
      Rml::Element* child = list_->element()->GetChild(i);
      std::string text = child->GetTagName() == "select-button" ? text_of(child->GetChild(0)) : text_of(child);
      if (child->GetTagName() == "div") text = child->GetInnerRML();
      out.push_back(child->GetTagName() + ":" + text);
    }
    return out;
  }
  SettingsWindow::Row& row(size_t i) { return *window_->page.rows.at(i); }
  // Focuses a row so that its help fills the help pane; a disabled row
  // explains itself under the pointer.
  void show_help(size_t i) {
    Component* control = row(i).control;
    if (control->is_disabled()) {
      context_->Update();
      mouse_move(0, 0);
      const auto& box = control->element()->GetBox();
      // The window ignores a resting pointer: come from 40 px above.
      mouse_move(box.x + box.width / 2, box.y - 40);
      mouse_move(box.x + box.width / 2, box.y + box.height / 2);
    } else {
      ASSERT_TRUE(control->focus());
    }
    frame();
  }
  Rml::Element* help_child(const std::string& tag) const {
    std::vector<Rml::Element*> found;
    help_->element()->GetElementsByTagName(found, tag);
    return found.empty() ? nullptr : found.front();
  }

  SettingsWindow* window_ = nullptr;
  Pane* list_ = nullptr;
  Pane* help_ = nullptr;
  std::function<void(RowBuilder&)> builder_;
  std::vector<skellan::config::VarBase*> touched_;
};

// The program's own settings window on a headless UI, opened on one of its
// tabs, with a look at its rows.
class SettingsTabs : public HeadlessUi {
 protected:
  // No action registered and "Check Now" never pressed, as in a new
  // process before start-up registers them: the pages show what other
  // tests of the run registered otherwise.
  static void forget_actions() {
    for (int action = 0; action <= static_cast<int>(SettingsAction::CheckForUpdates); ++action) {
      register_settings_action(static_cast<SettingsAction>(action), {}, {});
    }
    testing::forget_update_check_request();
  }
  SettingsWindow* open(bool start_menu, const char* tab) {
    window_ = open_settings_window(start_menu, nullptr);
    if (window_->current_tab() != tab) {
      EXPECT_TRUE(window_->select_tab(tab));
    }
    frame();
    return window_;
  }
  void close() {
    window_->request_close();
    frame();
    window_ = nullptr;
  }
  SettingsWindow::Row* row(const std::string& label) const {
    for (const auto& r : window_->page.rows) {
      if (r->spec.label == label) return r.get();
    }
    return nullptr;
  }
  std::string value(const std::string& label) const {
    SettingsWindow::Row* r = row(label);
    if (r == nullptr) return "<no row>";
    auto* button = dynamic_cast<BaseControlledSelectButton*>(r->control);
    return button != nullptr ? button->value_text() : "<no value>";
  }
  bool disabled(const std::string& label) const { return row(label)->control->is_disabled(); }
  // One line per row: label | value | disabled | modified | classes.
  std::vector<std::string> dump() const {
    std::vector<std::string> out;
    for (const auto& r : window_->page.rows) {
      auto* button = dynamic_cast<BaseControlledSelectButton*>(r->control);
      std::string classes;
      for (const std::string& c : r->control->element()->GetClassList()) {
        if (c != "modified" && c != "disabled") classes += (classes.empty() ? "" : " ") + c;
      }
      out.push_back(r->spec.label + " | " + (button ? button->value_text() : "") + " | " +
                    (r->control->is_disabled() ? "disabled" : "enabled") + " | " +
                    (button && button->is_modified() ? "modified" : "default") + " | " + classes);
    }
    return out;
  }
  // The help pane's markup for a row, as its focus or hover builds it.
  std::string help_of(const std::string& label) {
    Pane* help = dynamic_cast<Pane*>(window_->page_components().at(1).get());
    help->clear();
    RowBuilder::build_help(*help, *row(label));
    frame();
    return help->element()->GetInnerRML();
  }

  SettingsWindow* window_ = nullptr;
};

}  // namespace qstl::ui::test
