// The installed renderer back end; the null one by default.
#include "gfx/renderer.h"

#include "gfx/null/recording_renderer.h"

namespace vesper::gfx {
namespace {

Renderer*& installed() {
  static Renderer* r = nullptr;
  return r;
}

Renderer& null_renderer() {
  static auto* r = new null::RecordingRenderer;  // used until exit
  return *r;
}

}  // namespace

Renderer::~Renderer() = default;

Renderer& renderer() {
  Renderer* r = installed();
  return r != nullptr ? *r : null_renderer();
}

void set_renderer(Renderer* renderer) { installed() = renderer; }

}  // namespace vesper::gfx
