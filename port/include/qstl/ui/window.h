// Window documents: the large window with a title, a tab bar or a close
// control and its "content"; the small dialog window; the modal built from
// a title, a body and actions. A window owns the components of its page and
// rebuilds the page whenever its tab is selected. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qstl/ui/controls.h"
#include "qstl/ui/pane.h"

namespace qstl::ui {

class Window : public Document {
 public:
  struct Props {
    bool tabbed = false;
    std::vector<std::string> style_sheets;
  };
  using PageBuilder = std::function<void(Rml::Element*)>;

  explicit Window(Props props);
  ~Window() override;

  void show() override;
  void hide(bool close) override;
  void update() override;
  bool focus_default() override;
  bool is_open() const override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;
  // Asked when the user closes the window or goes back; true keeps it open.
  virtual bool consume_close_request();

  void set_title(const std::string& title);
  // Appends a tab; the first one is selected at once and its page built.
  void add_tab(const std::string& title, PageBuilder builder);
  // False when out of range, already selected or the tab refuses the focus.
  bool select_tab(int index);
  int selected_tab() const { return selected_; }
  int tab_count() const { return static_cast<int>(tabs_.size()); }
  Button* tab_button(int index) const;
  void rebuild_page();
  // The page of an untabbed window: stored and built at once.
  void set_content_builder(PageBuilder builder);
  void rebuild_content();
  void request_close();
  // A pane in the page element, owned until the page is rebuilt.
  Pane* add_pane(Rml::Element* page, Pane::Type type);
  // Any other component the page owns until it is rebuilt.
  Component* own(std::unique_ptr<Component> component);

  // The components the page owns, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& page_components() const { return page_; }
  Component* first_component() const { return page_.empty() ? nullptr : page_.front().get(); }

  Rml::Element* window_element() const { return window_; }
  Rml::Element* content() const { return content_; }
  Button* close_button() const { return close_.get(); }

 private:
  struct Tab {
    std::string title;
    std::unique_ptr<Button> button;
    PageBuilder builder;
  };
  void clear_page();
  void build_page(const PageBuilder& builder);
  bool focus_first_component();
  bool move_to_neighbour_pane(int direction);
  bool step_tab(int direction);
  bool focus_on_tab_bar() const;

  Props props_;
  Rml::Element* window_ = nullptr;
  Rml::Element* title_ = nullptr;
  Rml::Element* tab_bar_ = nullptr;
  Rml::Element* content_ = nullptr;
  std::unique_ptr<IconButton> close_;
  std::vector<Tab> tabs_;
  int selected_ = -1;
  PageBuilder content_builder_;
  std::vector<std::unique_ptr<Component>> page_;
  bool shown_once_ = false;
};

// The small dialog: a "window" element of the given class with the
// "modal-dialog" (id "dialog") the content goes into; "open" is a class
// here. Back and close play cue 7 and close it.
class WindowSmall : public Document {
 public:
  explicit WindowSmall(const std::string& window_class, const std::vector<std::string>& style_sheets = {});
  ~WindowSmall() override;

  void show() override;
  void hide(bool close) override;
  void update() override;
  bool focus_default() override;
  bool is_open() const override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;
  // What back and close do; the base closes the dialog.
  virtual void cancel();

  Rml::Element* window_element() const { return window_; }
  Rml::Element* dialog() const { return dialog_; }
  Component* own(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Hides with the close flag and resumes the document below.
  void close_and_resume();

 private:
  Rml::Element* window_ = nullptr;
  Rml::Element* dialog_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

class Modal;

struct ModalAction {
  std::string label;
  std::function<void(Modal&)> on_pressed;
  std::function<bool()> disabled;
  std::string icon;  // a class name
};

// A titled message with actions ("modal-btn" buttons in "modal-actions");
// cue 6 when built. Back and close play cue 7 and run `on_cancel`, or
// without one close the modal.
class Modal : public WindowSmall {
 public:
  struct Props {
    std::string title;
    std::string message;  // plain text; when empty, `body` is markup
    std::string body;
    std::vector<ModalAction> actions;
    std::function<void(Modal&)> on_cancel;
    std::string extra_class;
    std::string icon;  // "info", "warning" or "error"
    bool vertical_actions = false;
  };
  explicit Modal(Props props);
  ~Modal() override;

  void cancel() override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;
  const std::vector<ControlledButton*>& action_buttons() const { return buttons_; }

 private:
  Props props_;
  std::vector<ControlledButton*> buttons_;
};

}  // namespace qstl::ui
