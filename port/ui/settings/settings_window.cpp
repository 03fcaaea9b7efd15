// The settings window's records, its focus hand-back, the default test and
// the chosen disc's probe.
#include "qstl/ui/settings_window.h"

#include <memory>
#include <string>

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

}  // namespace

SettingsWindow::SettingsWindow(bool from_start_menu)
    : Window(Window::Props{true, {"res/rml/settings.rcss"}}), from_start_menu(from_start_menu) {
  if (window_element() != nullptr) window_element()->SetClass("settings", true);
}

SettingsWindow::~SettingsWindow() {
  // The rows point to components the page owns: drop them first.
  pending_focus_row = nullptr;
  page.rows.clear();
}

void SettingsWindow::update() {
  if (Row* row = pending_focus_row; row != nullptr) {
    pending_focus_row = nullptr;
    // Only a row of the page on display: a rebuilt page has new rows.
    for (const auto& shown : page.rows) {
      if (shown.get() == row && row->control != nullptr) row->control->focus();
    }
  }
  Window::update();
}

bool differs_from_default(const skellan::config::VarBase& var) {
  return differs_any<bool, int, std::string, DiscVerification, CardFileType, AspectRatio, Resampler, FpsCounter,
                     SoundOutput, TitleSeason, GlassEffects, SceneArea, SceneTime, SceneMusic, LaunchAnimation,
                     HudLayout, HudMaxAspect, LogLevel>(var);
}

void probe_chosen_disc(const std::string& path) {
  ChosenDisc& kept = chosen_disc();
  if (path == kept.path) return;
  kept.path = path;
  kept.probe = disc::probe_image(path);
}

const disc::ProbeResult& chosen_disc_probe() { return chosen_disc().probe; }

bool chosen_disc_usable() {
  probe_chosen_disc(qstl::settings().backend.discPath.get());
  return chosen_disc_probe().status == disc::kProbeReady;
}

}  // namespace qstl::ui
