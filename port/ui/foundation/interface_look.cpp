// The interface settings that change the live UI: "interface.uiScale"
// sets the menu scale again when it changes, and the look settings give
// every document's body a class the style sheets read ("reduce-motion",
// "high-contrast", "glass-off", "glass-blur", "glass-full").
#include "qstl/settings/settings.h"
#include "qstl/ui/ui.h"
#include "ui/foundation/ui_state.h"

namespace qstl::ui {
namespace {

void mark_body(Document& document, bool reduce_motion, bool high_contrast, GlassEffects glass) {
  Rml::ElementDocument* body = document.document();
  if (body == nullptr) return;
  body->SetClass("reduce-motion", reduce_motion);
  body->SetClass("high-contrast", high_contrast);
  body->SetClass("glass-off", glass == GlassEffects::off);
  body->SetClass("glass-blur", glass == GlassEffects::blur);
  body->SetClass("glass-full", glass == GlassEffects::full);
}

}  // namespace

void apply_interface_look() {
  auto& s = detail::state();
  const auto& ui = qstl::settings().interface;
  static int applied_scale = -1;
  if (ui.uiScale.get() != applied_scale) {
    applied_scale = ui.uiScale.get();
    apply_ui_scale();
  }
  const bool reduce_motion = ui.reduceMotion.get();
  const bool high_contrast = ui.highContrast.get();
  const GlassEffects glass = ui.glassEffects.get();
  for (auto& document : s.main_stack) mark_body(*document, reduce_motion, high_contrast, glass);
  for (auto& document : s.overlay_stack) mark_body(*document, reduce_motion, high_contrast, glass);
}

}  // namespace qstl::ui
