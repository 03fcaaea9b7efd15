// The installed renderer back end; the GPU renderer by default.
#include "gfx/renderer.h"


namespace vesper::gfx {
namespace detail {
Renderer& gpu_renderer();
}  // namespace detail
namespace {

Renderer*& installed() {
  static Renderer* r = nullptr;
  return r;
}

}  // namespace

Renderer::~Renderer() = default;

Renderer& renderer() {
  Renderer* r = installed();
  return r != nullptr ? *r : detail::gpu_renderer();
}

void set_renderer(Renderer* renderer) { installed() = renderer; }

}  // namespace vesper::gfx
