// The settings window: its tabs and pages, the focus and scroll kept across
// rebuilds, the pointer-idle mode, the reset key, its navigation, the disc
// path the picker posts, and the shared services of its rows (the default
// test, the product name, the chosen disc's probe).
#include "qstl/ui/settings_window.h"

#include <memory>
#include <mutex>
#include <string>

#include "qstl/settings/config_file.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/settings_rows.h"

namespace qstl {

const char* product_name() { return "Quistal"; }

}  // namespace qstl

namespace qstl::ui {
namespace {

template <typename T>
bool typed_differs(const skellan::config::VarBase& var, bool& known) {
  const Var<T>* typed = skellan::config::var_cast<T>(var);
  if (typed == nullptr) return false;
  known = true;
  return !(typed->get() == typed->default_value());
}

// Tries the types in turn; the cast gives null for a type that isn't the variable's own, and the
// short circuit ends the tests at the first difference. A variable whose type isn't in the pack
// gives false.
template <typename... T>
bool differs_any(const skellan::config::VarBase& var) {
  bool known = false;
  bool differs = false;
  ((differs = differs || typed_differs<T>(var, known)), ...);
  (void)known;
  return differs;
}

struct ChosenDisc {
  std::string path;
  disc::ProbeResult probe;
};

ChosenDisc& chosen_disc() {
  static ChosenDisc* kept = new ChosenDisc();  // lives for the whole run
  return *kept;
}

// The mutex lets post_disc_path be called from a thread other than the one running update. An
// empty optional means that nothing is waiting.
struct PendingDisc {
  std::mutex mutex;
  std::optional<std::string> path;
};

PendingDisc& pending_disc() {
  static PendingDisc* slot = new PendingDisc();  // lives for the whole run
  return *slot;
}

bool element_visible(const Rml::Element* element) { return element != nullptr && element->IsVisible(); }

void scroll_nearest(Rml::Element* element, bool smooth) {
  Rml::ScrollIntoViewOptions options;
  options.vertical = Rml::ScrollAlignment::nearest;
  options.horizontal = Rml::ScrollAlignment::nearest;
  options.behavior = smooth ? Rml::ScrollBehavior::smooth : Rml::ScrollBehavior::instant;
  // Keeps the scroll to the closest scrolling ancestor, so the window around the list doesn't
  // shift with it.
  options.parent_only = true;
  element->ScrollIntoView(options);
}

}  // namespace

// ---- Construction

SettingsWindow::SettingsWindow(bool from_start_menu)
    : Window(Window::Props{true, {"res/rml/settings.rcss"}}), from_start_menu(from_start_menu) {
  Rml::Element* frame = window_element();
  if (frame != nullptr) frame->SetClass("settings", true);
  (void)next_launch_changed(qstl::settings().interface.liveBackground);  // records the launch values
  // While the pointer is idle, the first listener keeps hover events from the rows, so a page that
  // opens under a resting pointer doesn't react to it.
  if (frame != nullptr) {
    listen(
        frame, Rml::EventId::Mouseover,
        [this](Rml::Event& event) {
          if (!pointer_moved(event)) event.StopImmediatePropagation();
        },
        true);
    listen(
        frame, Rml::EventId::Mousemove,
        [this](Rml::Event& event) {
          // The pointer may leave the idle mode inside the row it rests on,
          // which then takes the hover look: its help comes with it, as
          // though the pointer had just entered it.
          const bool was_idle = pointer_idle_;
          if (!pointer_moved(event) || !was_idle) return;
          if (Rml::Element* target = event.GetTargetElement(); target != nullptr) {
            target->DispatchEvent(Rml::EventId::Mouseover, event.GetParameters());
          }
        },
        true);
  }
  set_pointer_idle(true);
  if (from_start_menu) add_tab("Prelaunch", &SettingsWindow::build_prelaunch);
  add_tab("Video", &SettingsWindow::build_video);
  add_tab("Input", &SettingsWindow::build_input);
  add_tab("Audio", &SettingsWindow::build_audio);
  add_tab("Gameplay", &SettingsWindow::build_gameplay);
  add_tab("Cheats", &SettingsWindow::build_cheats);
  add_tab("Interface", &SettingsWindow::build_interface);
  add_tab("Online", &SettingsWindow::build_online);
  add_tab("Tools", &SettingsWindow::build_tools);
  build_restart_banner();
  if (document() != nullptr) {
    listen(document(), Rml::EventId::Keydown, [this](Rml::Event& event) { on_key_down(event); });
  }
  // The change may come from a control on this page whose callback is still running, so the
  // rebuild that destroys the control waits for the next update.
  connections_.push_back(
      qstl::settings().interface.advancedSettings.on_change([this](const bool&) { rebuild_requested = true; }));
}

SettingsWindow::~SettingsWindow() {
  // Comes first, so that a change of the setting can't call back into a window that is half torn
  // down.
  connections_.clear();
  content_focus_.reset();
  reveal_target_.reset();
  last_focus_.reset();
  banner_buttons_.clear();
  // The rows point to components the page owns: drop them first.
  pending_focus_row = nullptr;
  page.rows.clear();
}

// tab_names_ grows in step with the base class's tabs, so an index in one is the index in the
// other; select_tab and restore_position depend on that.
void SettingsWindow::add_tab(const std::string& label, Builder builder) {
  tab_names_.push_back(label);
  Window::add_tab(label, [this, label, builder](Rml::Element* page_element) { build_page(label, builder, page_element); });
}

void SettingsWindow::build_page(const std::string& label, Builder builder, Rml::Element* page_element) {
  // Drops the old page's row records before the builder adds new ones; Row pointers kept from the
  // old page dangle from here on.
  page = PageState{};
  // A rebuild of the same tab leaves the pointer mode as it is; a switch to another tab makes
  // hover wait for real movement again.
  if (label != current_tab_) set_pointer_idle(true);
  current_tab_ = label;
  (this->*builder)(page_element);
}

// The order is relied on: handle_nav_command takes component 0 as the list and component 1 as the
// help, and the scroll code works on the first component.
SettingsWindow::PagePanes SettingsWindow::make_panes(Rml::Element* page_element) {
  Pane* list = add_pane(page_element, Pane::Type::list);
  list->focus_disabled = true;
  Pane* help = add_pane(page_element, Pane::Type::plain);
  return {list, help};
}

// The window is handed over to the document stack; the returned pointer is borrowed and lasts no
// longer than the window does there.
SettingsWindow* open_settings_window(bool from_start_menu, Document* parent) {
  auto made = std::make_unique<SettingsWindow>(from_start_menu);
  SettingsWindow* window = made.get();
  push_document(std::move(made), true, false);
  if (parent != nullptr) parent->suspend();
  window->focus_default();
  update_input_capture();
  return window;
}

bool SettingsWindow::select_tab(const std::string& label) {
  for (size_t i = 0; i < tab_names_.size(); ++i) {
    if (tab_names_[i] != label) continue;
    if (!Window::select_tab(static_cast<int>(i))) return false;
    if (Component* first = first_component(); first != nullptr) first->focus();
    return true;
  }
  return false;
}

// ---- Showing, hiding, focus

void SettingsWindow::hide(bool close) {
  // Runs for a plain hide as well as for a close, so a window that is only put aside saves its
  // changes too.
  qstl::save_settings_if_loaded();
  Window::hide(close);
}

void SettingsWindow::suspend() {
  open_at_suspend_ = is_open();
  Window::suspend();
}

// A window that was open when suspended is shown again. Otherwise the focus returns to the last
// focused element if that is still visible, else to the default.
void SettingsWindow::resume() {
  if (open_at_suspend_) {
    open_at_suspend_ = false;
    show();
    return;
  }
  if (Rml::Element* last = last_focus_.get(); element_visible(last) && last->Focus(true)) return;
  focus_default();
}

bool SettingsWindow::focus_visible(Rml::Element* element) {
  return element_visible(element) && element->Focus(true);
}

bool SettingsWindow::in_this_document(const Rml::Element* element) const {
  return element != nullptr && document() != nullptr && element->GetOwnerDocument() == document();
}

// Three tries in order: the content element focused last, the first component, the window's
// default. After a rebuild the stored element may be gone or hidden, and focus_visible then turns
// it down.
void SettingsWindow::focus_content() {
  if (Rml::Element* target = content_focus_.get(); focus_visible(target)) {
    scroll_nearest(target, true);
    return;
  }
  if (Component* first = first_component(); first != nullptr && first->focus()) return;
  focus_default();
}

SettingsWindow::Row* SettingsWindow::row_at(const Rml::Element* element) const {
  if (element == nullptr) return nullptr;
  for (const auto& row : page.rows) {
    if (row->control != nullptr && row->control->contains(element)) return row.get();
  }
  return nullptr;
}

Button* SettingsWindow::banner_button(int index) const {
  return index >= 0 && index < static_cast<int>(banner_buttons_.size()) ? banner_buttons_[static_cast<size_t>(index)].get()
                                                                         : nullptr;
}

bool SettingsWindow::banner_shown() const { return restart_banner_ != nullptr && restart_banner_->HasAttribute("visible"); }

// ---- Per-frame update

void SettingsWindow::rebuild_keeping_focus() {
  // Cleared before the work, so a request raised during the rebuild is kept for the next update.
  rebuild_requested = false;
  Rml::Context* ctx = context();
  Rml::Element* focus = ctx != nullptr ? ctx->GetFocusElement() : nullptr;
  std::string key;
  for (const auto& row : page.rows) {
    // The label is kept and not the Row, since rebuild_page replaces the records.
    if (focus != nullptr && row->control != nullptr && row->control->contains(focus)) key = row->spec.label;
  }
  if (Component* first = first_component(); first != nullptr && first->element() != nullptr) {
    saved_scroll_ = first->element()->GetScrollTop();
  }
  rebuild_page();
  pending_focus_row = nullptr;
  bool focused = false;
  if (!key.empty()) {
    for (const auto& row : page.rows) {
      if (row->spec.label == key && row->control != nullptr) focused = row->control->focus();
    }
  }
  // The focused row was found again, or there was none: the old scroll is held for two frames.
  if (key.empty() || focused) {
    scroll_frames_ = 2;
    return;
  }
  if (first_component() == nullptr) return;
  // The focused row is gone, as after pressing Show Advanced Settings, a row added only while
  // advanced settings are hidden. The focus goes to the first changed advanced row, else to the
  // first advanced row, else to the first component, and is then scrolled into view.
  Row* target = nullptr;
  for (const auto& row : page.rows) {
    if (row->spec.level != RowSpec::Level::Basic && row->var != nullptr && differs_from_default(*row->var)) {
      target = row.get();
      break;
    }
  }
  if (target == nullptr) {
    for (const auto& row : page.rows) {
      if (row->spec.level != RowSpec::Level::Basic) {
        target = row.get();
        break;
      }
    }
  }
  const bool ok = target != nullptr ? target->control->focus() : first_component()->focus();
  if (ok && ctx != nullptr && ctx->GetFocusElement() != nullptr) {
    reveal_target_ = ctx->GetFocusElement()->GetObserverPtr();
    reveal_frames_ = 2;
  }
}

// There is one slot, so a second path posted before the next update replaces the first.
void post_disc_path(std::string path) {
  PendingDisc& slot = pending_disc();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.path = std::move(path);
}

std::optional<std::string> take_pending_disc_path() {
  PendingDisc& slot = pending_disc();
  std::lock_guard<std::mutex> lock(slot.mutex);
  std::optional<std::string> taken = std::move(slot.path);
  // Moving out of an optional leaves it engaged, so without the reset the next call would return
  // the moved-from string as a new path.
  slot.path.reset();
  return taken;
}

void SettingsWindow::take_pending_disc_path() {
  std::optional<std::string> path = ui::take_pending_disc_path();
  if (!path) return;
  auto& backend = qstl::settings().backend;
  if (backend.discPath.is_locked() || *path == backend.discPath.get()) return;
  backend.discPath.set(*path, false);
  // These two results belong to the disc at the old path, so they go back to their defaults with
  // the change.
  backend.discVerification.reset();
  backend.discFingerprint.reset();
  play_sound(10);
}

void SettingsWindow::update() {
  // A closed window only waits to leave the stack.
  if (is_closed()) return;
  if (rebuild_requested) rebuild_keeping_focus();
  if (Row* row = pending_focus_row; row != nullptr) {
    pending_focus_row = nullptr;
    // Only a row of the page on display: a rebuilt page has new rows.
    for (const auto& shown : page.rows) {
      // The address is compared first and row is dereferenced only after a match, as it may point
      // to a record that a rebuild destroyed.
      if (shown.get() == row && row->control != nullptr && row->control->focus() && row->pane != nullptr) {
        row->pane->select(-1);
      }
    }
  }
  take_pending_disc_path();
  Window::update();
  Rml::Context* ctx = context();
  if (Rml::Element* focus = ctx != nullptr ? ctx->GetFocusElement() : nullptr;
      focus != nullptr && focus != document() && in_this_document(focus)) {
    last_focus_ = focus->GetObserverPtr();
    // content_focus_ follows the focus only inside the content, so it still names the row left
    // behind while the focus is in the banner.
    if (focus->Closest("content") != nullptr) content_focus_ = focus->GetObserverPtr();
  }
  if (scroll_frames_ > 0) {
    if (Component* first = first_component(); first != nullptr) {
      --scroll_frames_;
      Rml::Element* pane = first->element();
      pane->SetScrollTop(saved_scroll_);
      // The focus a rebuild gives back glides its row into view from the
      // new page's top: the hold replaces that glide, so the list stays.
      if (Rml::Context* c = context()) c->glide_scroll(*pane, pane->GetScrollLeft(), saved_scroll_);
    }
  }
  if (reveal_frames_ > 0) {
    --reveal_frames_;
    if (Rml::Element* target = reveal_target_.get(); target != nullptr) {
      Rml::ScrollIntoViewOptions options;
      options.vertical = reveal_nearest_ ? Rml::ScrollAlignment::nearest : Rml::ScrollAlignment::center;
      options.horizontal = Rml::ScrollAlignment::nearest;
      options.behavior = Rml::ScrollBehavior::instant;
      options.parent_only = true;
      target->ScrollIntoView(options);
    }
    if (reveal_frames_ == 0) reveal_nearest_ = false;
  }
  if (resume_frames_ > 0) {
    --resume_frames_;
    if (resume_frames_ == 0) finish_restore();
  }
  update_badges();
  update_restart_banner();
  // The footer's count was fixed when the page was built. If a hidden setting changes by another
  // route, say from 0 changed to 1, the page is rebuilt at the next update so that the note
  // appears.
  if (!rebuild_requested && !page.hidden_vars.empty()) {
    int changed = 0;
    for (skellan::config::VarBase* var : page.hidden_vars) {
      if (var != nullptr && differs_from_default(*var)) ++changed;
    }
    if (changed != page.hidden_changed) rebuild_requested = true;
  }
}

// ---- Pointer idle and the reset key

void SettingsWindow::set_pointer_idle(bool on) {
  pointer_idle_ = on;
  if (on) pointer_origin_set_ = false;
  if (window_element() != nullptr) window_element()->SetClass("pointer-idle", on);
}

// Ends the idle mode once the pointer is 24 units from the origin, compared as squares: 24 * 24 =
// 576. The first event sets the origin and so gives 0. From (100, 100), a move to (116, 116) gives
// 512 and stays idle; (117, 117) gives 578 and ends it. The distance is from the origin and not
// from the previous event, so slow movement adds up.
bool SettingsWindow::pointer_moved(Rml::Event& event) {
  if (!pointer_idle_) return true;
  const float x = event.GetParameter("mouse_x", 0.0f);
  const float y = event.GetParameter("mouse_y", 0.0f);
  if (!pointer_origin_set_) {
    pointer_origin_x_ = x;
    pointer_origin_y_ = y;
    pointer_origin_set_ = true;
  }
  const float dx = x - pointer_origin_x_, dy = y - pointer_origin_y_;
  if (dx * dx + dy * dy < 576.0f) return false;
  set_pointer_idle(false);
  return true;
}

void SettingsWindow::on_key_down(Rml::Event& event) {
  if (event.GetParameter("key_identifier", 0) != Rml::Input::KI_F13) return;
  if (event.GetParameter("ctrl_key", 0) != 0 || event.GetParameter("alt_key", 0) != 0 ||
      event.GetParameter("meta_key", 0) != 0) {
    return;
  }
  if (!is_open() || !is_interactive()) return;
  // The key is consumed only when a row was reset; otherwise it travels on.
  if (reset_row_at(event.GetTargetElement())) event.StopPropagation();
}

bool SettingsWindow::reset_row_at(Rml::Element* element) {
  // An input element keeps the key for its own editing.
  if (element == nullptr || element->GetTagName() == "input") return false;
  Row* row = row_at(element);
  if (row == nullptr || row->var == nullptr || row->var->is_locked() || !differs_from_default(*row->var)) return false;
  if (row->spec.disabled && row->spec.disabled()) return false;
  row->var->reset();
  play_sound(10);
  return true;
}

// ---- Navigation

bool SettingsWindow::handle_nav_command(Rml::Event& event, NavCommand command) {
  Rml::Element* target = event.GetTargetElement();
  Pane* list = nullptr;
  Pane* help = nullptr;
  // With fewer than two components both pointers stay null, which switches off the list and help
  // rules below.
  if (page_components().size() >= 2) {
    list = dynamic_cast<Pane*>(page_components()[0].get());
    help = dynamic_cast<Pane*>(page_components()[1].get());
  }
  const bool in_banner = target != nullptr && target->Closest("restart-banner") != nullptr;
  if (in_banner) {
    switch (command) {
      case NavCommand::up:
        // Goes back to the row the player came from, or to the last one in the list that takes the
        // focus if that row is gone.
        if (Rml::Element* back = content_focus_.get(); focus_visible(back)) {
          scroll_nearest(back, true);
          play_sound(9);
        } else if (list != nullptr && list->focus_last()) {
          play_sound(9);
        }
        return true;
      case NavCommand::left:
      case NavCommand::right: {
        Button* button = banner_button(command == NavCommand::left ? 0 : 1);
        // On the button at that side already, nothing moves and no sound plays, but the command is
        // still consumed.
        if (button != nullptr && !button->contains(target) && button->focus()) play_sound(9);
        return true;
      }
      case NavCommand::down: return true;
      default: break;
    }
  } else if (command == NavCommand::down && banner_shown() && target != nullptr && target->Closest("content") != nullptr) {
    if (Button* restart = banner_button(1); restart != nullptr && restart->focus()) {
      // Remembers the row for the way back, which the up command in the banner takes.
      content_focus_ = target->GetObserverPtr();
      play_sound(9);
      return true;
    }
  }
  if (list != nullptr && help != nullptr && target != nullptr && !in_banner) {
    if (list->contains(target)) {
      if (command == NavCommand::left || command == NavCommand::confirm) return true;
      if (command == NavCommand::right) {
        for (const auto& row : page.rows) {
          if (row->control == nullptr || !row->control->contains(target)) continue;
          // The help is rebuilt for this row before it gets the focus, since it may still show
          // another row's text.
          help->clear();
          RowBuilder::build_help(*help, *row);
        }
        if (help->focus()) {
          play_sound(9);
        } else {
          list->select(-1);
        }
        return true;
      }
    } else if (help->contains(target)) {
      if (command == NavCommand::up || command == NavCommand::down || command == NavCommand::right ||
          command == NavCommand::confirm) {
        return true;
      }
      // Close steps back to the list here and isn't passed on, so the window stays open.
      if (command == NavCommand::left || command == NavCommand::close) {
        if (list->focus()) {
          list->select(-1);
          play_sound(9);
        }
        return true;
      }
    }
  }
  return Window::handle_nav_command(event, command);
}

// ---- Shared services of the rows

bool differs_from_default(const skellan::config::VarBase& var) {
  // A setting whose type is absent from this list reads as unchanged: the reset key ignores it and
  // the footer doesn't count it. A new setting type has to be added here.
  return differs_any<bool, int, std::string, DiscVerification, CardFileType, AspectRatio, Resampler, FpsCounter,
                     SoundOutput, TitleSeason, GlassEffects, SceneArea, SceneTime, SceneMusic, LaunchAnimation,
                     HudLayout, HudMaxAspect, LogLevel>(var);
}

void probe_chosen_disc(const std::string& path) {
  ChosenDisc& kept = chosen_disc();
  // The image is probed only when the path differs from the one kept, so callers may ask as often
  // as they like.
  if (path == kept.path) return;
  kept.path = path;
  kept.probe = disc::probe_image(path);
}

const disc::ProbeResult& chosen_disc_probe() { return chosen_disc().probe; }

// Brings the probe up to date with the current setting first; chosen_disc_probe alone gives
// whatever was probed last.
bool chosen_disc_usable() {
  probe_chosen_disc(qstl::settings().backend.discPath.get());
  return chosen_disc_probe().status == disc::kProbeReady;
}

}  // namespace qstl::ui

namespace qstl::launcher::live {

// Gives the last open window the walk meets, or null; a closed one still waiting to leave the
// stack is passed over.
qstl::ui::SettingsWindow* find_settings_window() {
  qstl::ui::SettingsWindow* found = nullptr;
  qstl::ui::for_each_document([&](qstl::ui::Document& document) {
    if (auto* window = dynamic_cast<qstl::ui::SettingsWindow*>(&document); window != nullptr && !window->is_closed()) {
      found = window;
    }
  });
  return found;
}

}  // namespace qstl::launcher::live
