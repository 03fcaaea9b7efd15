// The UI picture of the coming frame against the one last drawn, so that a
// loop showing only the UI can leave an unchanged picture on screen instead
// of drawing it again. The list built to compare is the one the frame then
// draws, as long as nothing touched the documents in between.
#include "qstl/ui/ui.h"

#include <utility>

#include "rml/draw_list.h"
#include "rml/freetype_font_engine.h"
#include "ui/foundation/ui_state.h"

namespace qstl::ui {
namespace {

struct Picture {
  Rml::DrawList drawn;  // the list last handed to the back end
  bool drawn_once = false;
  Rml::DrawList probe;  // built by picture_changed
  bool probe_current = false;
  const Rml::Context* probe_context = nullptr;
  int probe_width = 0, probe_height = 0;
  float probe_ratio = 0.0f;
};

Picture& picture() {
  static Picture* p = new Picture();  // lives for the whole run
  return *p;
}

Rml::FreeTypeFontEngine* glyphs_of(Rml::Context& context) {
  return dynamic_cast<Rml::FreeTypeFontEngine*>(context.font_engine());
}

}  // namespace

bool picture_changed() {
  Rml::Context* context = detail::state().context;
  if (context == nullptr) return true;
  Picture& p = picture();
  Rml::build_draw_list(*context, glyphs_of(*context), p.probe);
  const bool changed = !p.drawn_once || !(p.probe == p.drawn);
  // An unchanged list serves no frame: the picture on screen stands.
  p.probe_current = changed;
  p.probe_context = context;
  p.probe_width = context->GetWidth();
  p.probe_height = context->GetHeight();
  p.probe_ratio = context->GetDensityIndependentPixelRatio();
  return changed;
}

bool picture_in_motion() {
  const Rml::Context* context = detail::state().context;
  return context != nullptr && context->in_motion();
}

void forget_picture_probe() { picture().probe_current = false; }

const Rml::DrawList& draw_list_for_frame(Rml::Context& context) {
  Picture& p = picture();
  const bool probe_serves = p.probe_current && p.probe_context == &context &&
                            p.probe_width == context.GetWidth() && p.probe_height == context.GetHeight() &&
                            p.probe_ratio == context.GetDensityIndependentPixelRatio();
  if (probe_serves) {
    std::swap(p.drawn, p.probe);
  } else {
    Rml::build_draw_list(context, glyphs_of(context), p.drawn);
  }
  p.probe_current = false;
  p.drawn_once = true;
  return p.drawn;
}

void forget_drawn_picture() {
  Picture& p = picture();
  p.drawn_once = false;
  p.probe_current = false;
  p.drawn = {};
  p.probe = {};
}

}  // namespace qstl::ui
