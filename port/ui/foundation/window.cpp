// The large window and the small dialog window: templates, showing and
// hiding with the "open" mark, tabs and pages, panes, and navigation.
// Pages are cleared by moving their components and elements aside until
// the next update, so that a page may rebuild itself from one of its own
// events.
#include "qstl/ui/window.h"

#include "qstl/ui/elements.h"

namespace qstl::ui {
namespace {

// window.rcss is linked first and the caller's sheets follow in the order given, so on equal
// specificity a later sheet's rule wins over the base one. Paths are escaped because they end up
// inside a quoted attribute.
std::string sheet_links(const std::vector<std::string>& sheets) {
  std::string links = "<link type=\"text/rcss\" href=\"res/rml/window.rcss\"/>";
  for (const std::string& sheet : sheets) {
    links += "<link type=\"text/rcss\" href=\"" + escape_rml(sheet) + "\"/>";
  }
  return links;
}

// The ids here are the ones the constructor looks up with get(), so the two must change together.
// An untabbed window gets no tab-bar element at all.
std::string window_markup(const Window::Props& props) {
  return "<rml><head>" + sheet_links(props.style_sheets) +
         "</head><body class=\"window-body\"><window id=\"window\"><window-header>"
         "<window-title id=\"window-title\"/>" +
         std::string(props.tabbed ? "<tab-bar id=\"tab-bar\"/>" : "") +
         "</window-header><content id=\"content\"/></window></body></rml>";
}

std::string small_markup(const std::string& window_class, const std::vector<std::string>& sheets) {
  return "<rml><head>" + sheet_links(sheets) + "</head><body class=\"small-body\"><window id=\"window\" class=\"small " +
         escape_rml(window_class) + "\"><modal-dialog id=\"dialog\"/></window></body></rml>";
}

bool focus_in(const Rml::Element* element) {
  if (element == nullptr) return false;
  Rml::Context* context = element->GetContext();
  return context != nullptr && element->Contains(context->GetFocusElement());
}

// Components and elements of a cleared page, kept until the next update.
struct Graveyard {
  std::vector<std::unique_ptr<Component>> components;
  std::vector<Rml::ElementPtr> elements;
  // Moves ownership without destroying anything: the loop leaves null pointers behind, so
  // from.clear() runs no component destructor. Elements are detached from the parent last child
  // first. With a null parent the components are still buried.
  void bury(std::vector<std::unique_ptr<Component>>& from, Rml::Element* parent) {
    for (auto& c : from) components.push_back(std::move(c));
    from.clear();
    if (parent == nullptr) return;
    while (parent->GetNumChildren() > 0) elements.push_back(parent->RemoveChild(parent->GetLastChild()));
  }
  // Components go before the elements, so a component being destroyed does not refer to a buried
  // element that is already freed.
  void clear() {
    components.clear();
    elements.clear();
  }
};

// One instance serves all windows, so the first Window to update frees what any of them buried.
Graveyard& graveyard() {
  static Graveyard g;
  return g;
}

}  // namespace

// ---- Window

Window::Window(Props props) : Document(window_markup(props), false, kScopeWindow), props_(std::move(props)) {
  window_ = get("window");
  title_ = get("window-title");
  tab_bar_ = get("tab-bar");
  content_ = get("content");
  if (window_ == nullptr) return;
  // A tabbed window gets no close control, so close_ stays null there and the code that uses it
  // tests it first.
  if (!props_.tabbed) {
    Rml::Element* header = title_ != nullptr ? title_->GetParentNode() : window_;
    close_ = std::make_unique<IconButton>(header, IconButton::Props{"close", "", {}, [this] { request_close(); }});
    close_->element()->SetClass("close", true);
  }
}

Window::~Window() {
  // Releases the components in a fixed order while the Document base still exists. Page components
  // are destroyed directly here, not through the graveyard.
  page_.clear();
  tabs_.clear();
  close_.reset();
}

void Window::show() {
  if (window_ != nullptr) window_->SetAttribute("open", "");
  // The sound belongs to the first show; hiding the window and showing it again stays silent.
  if (!shown_once_) {
    shown_once_ = true;
    play_sound(6);
  }
  Document::show();
}

void Window::hide(bool close) {
  if (window_ != nullptr) window_->RemoveAttribute("open");
  Document::hide(close);
}

bool Window::is_open() const { return window_ != nullptr && window_->HasAttribute("open") && Document::is_open(); }

void Window::update() {
  graveyard().clear();
  for (Tab& tab : tabs_) tab.button->refresh();
  // Indexing rereads size() on each pass, so the loop stays valid if a refresh callback rebuilds
  // page_; the iterators of a range-for would not.
  for (size_t i = 0; i < page_.size(); ++i) page_[i]->refresh();
  if (close_) close_->refresh();
}

bool Window::focus_default() {
  if (selected_ >= 0 && tabs_[static_cast<size_t>(selected_)].button->focus()) return true;
  if (focus_first_component()) return true;
  return close_ && close_->focus();
}

bool Window::focus_first_component() {
  for (auto& component : page_) {
    if (component->focus()) return true;
  }
  return false;
}

bool Window::focus_on_tab_bar() const { return focus_in(tab_bar_); }

bool Window::move_to_neighbour_pane(int direction) {
  std::vector<Pane*> panes;
  int at = -1;
  for (auto& component : page_) {
    if (auto* pane = dynamic_cast<Pane*>(component.get())) {
      if (focus_in(pane->element())) at = static_cast<int>(panes.size());
      panes.push_back(pane);
    }
  }
  if (at < 0) return false;
  // Starts beside the focused pane and skips panes that refuse focus, without wrapping. With panes
  // 0 and 1 and focus in 0, direction 1 tries pane 1, and -1 ends the loop at once. direction must
  // not be 0, or the loop could stay on one pane.
  for (int i = at + direction; i >= 0 && i < static_cast<int>(panes.size()); i += direction) {
    if (panes[static_cast<size_t>(i)]->focus()) {
      play_sound(9);
      return true;
    }
  }
  return false;
}

// select_tab rejects an index off either end, so stepping never wraps: with eight tabs and the
// last one, index 7, selected, +1 gives 8 and is refused without a sound.
bool Window::step_tab(int direction) {
  const int index = selected_ + direction;
  if (!select_tab(index)) return false;
  play_sound(9);
  return true;
}

bool Window::handle_nav_command(Rml::Event& event, NavCommand command) {
  const bool in_content = focus_in(content_);
  switch (command) {
    case NavCommand::close: request_close(); return true;
    case NavCommand::next_tab: return step_tab(1);
    case NavCommand::previous_tab: return step_tab(-1);
    case NavCommand::left:
    case NavCommand::right: {
      const int direction = command == NavCommand::right ? 1 : -1;
      // Inside the page, left and right never change tabs, even when there is no neighbouring pane
      // to enter.
      if (in_content) return move_to_neighbour_pane(direction);
      if (focus_on_tab_bar()) return step_tab(direction);
      return false;
    }
    case NavCommand::down:
    case NavCommand::confirm:
      if (in_content) return false;
      if (focus_first_component()) {
        play_sound(9);
        return true;
      }
      return false;
    case NavCommand::up:
      // Above the page's first row lie the tabs (or the close control).
      if (!in_content) return false;
      if (selected_ >= 0 ? tabs_[static_cast<size_t>(selected_)].button->focus() : close_ && close_->focus()) {
        play_sound(9);
        return true;
      }
      return false;
    default: return Document::handle_nav_command(event, command);
  }
}

// Asked before the window closes; true makes request_close stop without a sound and without
// hiding.
bool Window::consume_close_request() { return false; }

void Window::set_title(const std::string& title) { set_text(title_, title); }

void Window::add_tab(const std::string& title, PageBuilder builder) {
  if (tab_bar_ == nullptr) return;
  const int index = static_cast<int>(tabs_.size());
  Tab tab{title, std::make_unique<Button>(tab_bar_, title, "tab"), std::move(builder)};
  tab.button->on_pressed([this, index] {
    // Pressing the tab that is already selected enters its page, as down
    // does.
    if (select_tab(index) || (index == selected_ && focus_first_component())) play_sound(9);
  });
  tabs_.push_back(std::move(tab));
  // The first tab is selected and its page built right here, without asking for focus. Its builder
  // must therefore be ready to run inside a constructor that calls add_tab.
  if (index == 0) {
    selected_ = 0;
    tabs_.front().button->set_selected(true);
    build_page(tabs_.front().builder);
  }
}

Button* Window::tab_button(int index) const {
  return index >= 0 && index < tab_count() ? tabs_[static_cast<size_t>(index)].button.get() : nullptr;
}

bool Window::select_tab(int index) {
  if (index < 0 || index >= tab_count() || index == selected_) return false;
  // Focus comes first: if the button refuses it, the old selection and page stay as they were.
  if (!tabs_[static_cast<size_t>(index)].button->focus()) return false;
  selected_ = index;
  for (int i = 0; i < tab_count(); ++i) tabs_[static_cast<size_t>(i)].button->set_selected(i == index);
  build_page(tabs_[static_cast<size_t>(index)].builder);
  return true;
}

void Window::rebuild_page() {
  if (selected_ >= 0) build_page(tabs_[static_cast<size_t>(selected_)].builder);
}

void Window::set_content_builder(PageBuilder builder) {
  content_builder_ = std::move(builder);
  rebuild_content();
}

void Window::rebuild_content() { build_page(content_builder_); }

void Window::clear_page() { graveyard().bury(page_, content_); }

// The builder is a reference into its owner, so while it runs it must not add tabs or replace the
// content builder. An empty builder just leaves the page cleared.
void Window::build_page(const PageBuilder& builder) {
  clear_page();
  if (builder && content_ != nullptr) builder(content_);
}

void Window::request_close() {
  if (consume_close_request()) return;
  play_sound(7);
  hide(true);
  apply_top_document_state();
}

Pane* Window::add_pane(Rml::Element* page, Pane::Type type) {
  return static_cast<Pane*>(own(std::make_unique<Pane>(page != nullptr ? page : content_, type)));
}

// The raw pointer stays valid while page_ grows, as the component itself does not move. After
// clear_page it lasts until the graveyard is next cleared.
Component* Window::own(std::unique_ptr<Component> component) {
  page_.push_back(std::move(component));
  return page_.back().get();
}

// ---- WindowSmall

WindowSmall::WindowSmall(const std::string& window_class, const std::vector<std::string>& style_sheets)
    : Document(small_markup(window_class, style_sheets), false, kScopeWindow) {
  window_ = get("window");
  dialog_ = get("dialog");
}

WindowSmall::~WindowSmall() { components_.clear(); }

void WindowSmall::show() {
  // The mark here is a class, not the attribute that Window uses; is_open() tests the same class,
  // so they must change together.
  if (window_ != nullptr) window_->SetClass("open", true);
  Document::show();
}

void WindowSmall::hide(bool close) {
  if (window_ != nullptr) window_->SetClass("open", false);
  Document::hide(close);
}

bool WindowSmall::is_open() const { return window_ != nullptr && window_->IsClassSet("open") && Document::is_open(); }

void WindowSmall::update() {
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->refresh();
}

bool WindowSmall::focus_default() {
  for (auto& component : components_) {
    if (component->focus()) return true;
  }
  return false;
}

bool WindowSmall::handle_nav_command(Rml::Event& event, NavCommand command) {
  if (command == NavCommand::close) {
    cancel();
    return true;
  }
  return Document::handle_nav_command(event, command);
}

void WindowSmall::cancel() {
  play_sound(7);
  close_and_resume();
}

// Closes without a sound; cancel() is the variant that plays one.
void WindowSmall::close_and_resume() {
  hide(true);
  apply_top_document_state();
}

Component* WindowSmall::own(std::unique_ptr<Component> component) {
  components_.push_back(std::move(component));
  return components_.back().get();
}

}  // namespace qstl::ui
