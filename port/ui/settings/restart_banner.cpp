// The settings window's restart side: row badges, the restart banner, the
// prompt before the in-game form closes, the restart itself, and the
// position a quick relaunch carries into the new process.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "qstl/launcher.h"
#include "qstl/launcher/live.h"
#include "qstl/runtime/restart.h"
#include "qstl/settings/restart.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/settings_window.h"

namespace qstl::ui {
namespace {

// One badge a row can show. update_badges ORs the bits into one mask per row, so each entry needs
// a bit of its own.
struct Badge {
  int bit;
  const char* class_name;
  const char* icon;
  const char* label;
};

// In the order they are written; Material Symbols code points.
constexpr Badge kBadges[] = {
    {1, "lock", "\xEE\xA2\x97", "Locked"},                   // U+E897
    {16, "applying", "\xEE\xA1\xA3", "Applying\xE2\x80\xA6"},  // U+E863
    {2, "restart", "\xEF\x81\x93", "Restart required"},      // U+F053
    {4, "next-launch", "\xEE\xA2\xB5", "Next launch"},       // U+E8B5
    {8, "experimental", "\xEE\xA9\x8B", "Experimental"},     // U+EA4B
};

std::map<const skellan::config::VarBase*, nlohmann::json>& launch_values() {
  static auto* record = new std::map<const skellan::config::VarBase*, nlohmann::json>();  // lives until exit
  return *record;
}

// Takes its snapshot on the first call and does nothing on later ones, so each comparison is
// against the same values. The SettingsWindow constructor gets here through next_launch_changed,
// before a row of that window can change a setting.
void record_next_launch_values() {
  static bool recorded = false;
  if (recorded) return;
  recorded = true;
  for (const SettingBinding& binding : settings_env_overrides()) {
    if (binding.restart != 2) continue;
    nlohmann::json value;
    binding.var->to_json(value);
    launch_values()[binding.var] = std::move(value);
  }
}

// NaN is unequal even to itself, so a plain comparison would report such a setting as changed on
// every update. A NaN on either side therefore counts as no change: NaN against 1.5 gives false,
// 1.0 against 1.5 gives true.
bool json_unequal(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.is_number_float() && std::isnan(a.get<double>())) return false;
  if (b.is_number_float() && std::isnan(b.get<double>())) return false;
  return a != b;
}

// Names a row across processes, where pointers mean nothing: save_position writes it and
// restore_position looks for it. A row without a variable falls back on its label, so the label
// Quit gives row:Quit, and two such rows with one label share a key.
std::string row_key(const SettingsWindow::Row& row) {
  return row.var != nullptr ? row.var->key() : "row:" + row.spec.label;
}

// Cancelling runs the same callback as the Later button, and that callback has to close the modal
// itself, as both callers here do.
Modal* open_restart_modal(std::function<void(Modal&)> later) {
  Modal::Props props;
  props.title = fmt::format("Restart {}?", product_name());
  props.message = fmt::format("Some changes take effect after {} restarts. Progress since your last save will be lost.",
                              product_name());
  props.actions.push_back(ModalAction{"Later", later, {}, {}});
  props.actions.push_back(ModalAction{"Restart Now", [](Modal&) { qstl::restart(2); }, {}, {}});
  props.on_cancel = later;
  props.icon = "warning";
  Document* pushed = push_document(std::make_unique<Modal>(std::move(props)), true, false);
  if (Document* top = top_interactive_document(); top != nullptr) top->focus_default();
  return static_cast<Modal*>(pushed);
}

}  // namespace

bool next_launch_changed(const skellan::config::VarBase& var) {
  record_next_launch_values();
  const auto& record = launch_values();
  const auto found = record.find(&var);
  if (found == record.end()) return false;
  nlohmann::json now;
  var.to_json(now);
  return json_unequal(now, found->second);
}

void SettingsWindow::build_restart_banner() {
  Rml::Element* frame = window_element();
  if (frame == nullptr) return;
  restart_banner_ = append_element(frame, "restart-banner");
  append_element_with_text(restart_banner_, "banner-icon", "\xEF\x81\x93");
  banner_text_ = append_element_with_text(restart_banner_, "banner-text",
                                          fmt::format("Some changes take effect after {} restarts.", product_name()));
  auto later = std::make_unique<Button>(restart_banner_, "Later");
  later->element()->SetClass("compact", true);
  later->on_pressed([this] {
    play_sound(1);
    banner_dismissed_ = true;
    focus_content();
  });
  auto restart = std::make_unique<Button>(restart_banner_, "Restart Now");
  restart->element()->SetClass("compact", true);
  restart->element()->SetClass("confirm", true);
  restart->on_pressed([this] {
    play_sound(1);
    restart_now();
  });
  // The order matters: handle_nav_command takes index 0 as the left button and index 1 as the
  // right one, through banner_button.
  banner_buttons_.push_back(std::move(later));
  banner_buttons_.push_back(std::move(restart));
  set_displayed(restart_banner_, 0);
}

// Recomputes the masks on every update but rewrites a row's markup only when its mask changed. A
// locked experimental row has 1 | 8 = 9, and the walk over kBadges emits Locked, then
// Experimental.
void SettingsWindow::update_badges() {
  const std::vector<skellan::config::VarBase*> needing = restart_required_vars(launcher::prelaunch_done());
  for (const auto& row : page.rows) {
    int bits = 0;
    if (skellan::config::VarBase* var = row->var; var != nullptr) {
      if (var->is_locked()) bits |= 1;
      if (from_start_menu) {
        if (launcher::live::is_pending_var(*var)) bits |= 16;
      } else {
        if (std::find(needing.begin(), needing.end(), var) != needing.end()) bits |= 2;
        if (row->setting != nullptr && row->setting->restart == 2 && next_launch_changed(*var)) bits |= 4;
      }
    }
    if (row->spec.level == RowSpec::Level::Experimental) bits |= 8;
    if (bits == row->badge_bits) continue;
    row->badge_bits = bits;
    if (row->badges == nullptr) continue;
    std::string rml;
    for (const Badge& badge : kBadges) {
      if ((bits & badge.bit) == 0) continue;
      rml += fmt::format("<row-badge class=\"{}\"><badge-icon>{}</badge-icon><badge-text>{}</badge-text></row-badge>",
                         badge.class_name, badge.icon, badge.label);
    }
    row->badges->SetInnerRML(rml);
  }
}

// Shows the banner while settings wait for a restart, unless the player dismissed it. A rise in
// the count cancels the dismissal: after Later at count 1, a second setting makes 1 < 2 and the
// banner returns. At 0 it hides, and the next change counts as a rise again.
void SettingsWindow::update_restart_banner() {
  if (restart_banner_ == nullptr) return;
  bool show = false;
  if (from_start_menu) {
    restart_count_ = 0;
  } else {
    const int count = static_cast<int>(restart_required_vars(launcher::prelaunch_done()).size());
    if (restart_count_ < count) {
      banner_dismissed_ = false;
      show = true;
    } else {
      show = !banner_dismissed_;
    }
    restart_count_ = count;
    if (count == 0) show = false;
  }
  if (show != banner_shown()) {
    Rml::Context* ctx = context();
    Rml::Element* focus = ctx != nullptr ? ctx->GetFocusElement() : nullptr;
    if (show) {
      restart_banner_->SetAttribute("visible", "");
      set_displayed(restart_banner_, 5);
      // The banner may take room from the list, so a focused row is scrolled back into view.
      // SettingsWindow::update runs its reveal step before this method, so the two frames start
      // with the next update.
      if (in_this_document(focus) && focus->Closest("content") != nullptr) {
        reveal_target_ = focus->GetObserverPtr();
        reveal_frames_ = 2;
        reveal_nearest_ = true;
      }
    } else {
      // The focus has to leave the buttons before the banner is hidden, or it would stay on an
      // element the player can't see.
      for (const auto& button : banner_buttons_) {
        if (focus != nullptr && button->contains(focus)) {
          focus_content();
          break;
        }
      }
      restart_banner_->RemoveAttribute("visible");
      set_displayed(restart_banner_, 0);
    }
  }
  for (const auto& button : banner_buttons_) button->refresh();
}

void SettingsWindow::restart_now() {
  open_restart_modal([](Modal& modal) {
    play_sound(7);
    modal.close_and_resume();
  });
}

// Returns true when the restart prompt has taken the close over. A dismissed banner counts as an
// answer already given, so the close then goes ahead without asking.
bool SettingsWindow::consume_close_request() {
  if (from_start_menu || close_prompted_ || banner_dismissed_) return false;
  if (restart_required_vars(launcher::prelaunch_done()).empty()) return false;
  // Set before the modal opens: Later calls request_close again, and this flag lets a second
  // request through instead of opening another prompt.
  close_prompted_ = true;
  open_restart_modal([this](Modal& modal) {
    play_sound(7);
    modal.close_and_resume();
    request_close();
  });
  return true;
}

SettingsWindow::Position SettingsWindow::save_position() const {
  Position position;
  position.tab = current_tab_;
  if (Component* first = first_component(); first != nullptr && first->element() != nullptr) {
    position.scroll = first->element()->GetScrollTop();
  }
  const Rml::Element* focus = last_focus_.get();
  Rml::Context* ctx = context();
  if (Rml::Element* now = ctx != nullptr ? ctx->GetFocusElement() : nullptr; in_this_document(now)) focus = now;
  if (focus == nullptr) return position;
  for (const auto& row : page.rows) {
    if (row->control != nullptr && row->control->contains(focus)) position.key = row_key(*row);
  }
  return position;
}

void SettingsWindow::restore_position(const std::string& tab, const std::string& key, float scroll) {
  if (window_element() != nullptr) window_element()->SetClass("resume", true);
  // One more than scroll_frames_ below: update holds the scroll on the first three updates and
  // calls finish_restore on the fourth, which takes the resume class off again.
  resume_frames_ = 4;
  if (tab != current_tab_) {
    for (size_t i = 0; i < tab_names_.size(); ++i) {
      if (tab_names_[i] == tab) {
        // Goes to the base class directly, since SettingsWindow::select_tab would also move the
        // focus to the first component.
        Window::select_tab(static_cast<int>(i));
        break;
      }
    }
  }
  bool focused = false;
  if (!key.empty()) {
    for (const auto& row : page.rows) {
      if (row_key(*row) != key || row->control == nullptr) continue;
      if (row->control->focus()) {
        focused = true;
        break;
      }
    }
  }
  Rml::Context* ctx = context();
  if (Rml::Element* now = ctx != nullptr ? ctx->GetFocusElement() : nullptr; in_this_document(now)) {
    last_focus_ = now->GetObserverPtr();
    now->SetPseudoClass("focus-visible", true);
  }
  set_pointer_idle(true);
  saved_scroll_ = scroll;
  scroll_frames_ = 3;
  std::fprintf(stderr, "qstl: settings: restored tab=%s key=%s focused=%d\n", current_tab_.c_str(), key.c_str(),
               focused ? 1 : 0);
}

// Gives the focus back in case something took it during the held frames, and marks it
// focus-visible again. If the element was destroyed in between, the observer gives null and
// nothing is focused.
void SettingsWindow::finish_restore() {
  if (window_element() != nullptr) window_element()->SetClass("resume", false);
  Rml::Element* last = last_focus_.get();
  if (last == nullptr || !last->IsVisible()) return;
  Rml::Context* ctx = context();
  if (ctx == nullptr || ctx->GetFocusElement() != last) last->Focus(true);
  last->SetPseudoClass("focus-visible", true);
}

}  // namespace qstl::ui
