// The UI's render back end as the runtime starts it: the document context
// at the framebuffer size and the window's dp ratio, handed to the UI
// layer, and each frame's draw list drawn by the WebGPU render interface
// into the UI layer. Input reaches the context through the start-menu
// loop's event routing, not here. Main thread.
#include <memory>

#include "qstl/ui/ui.h"
#include "rml/draw_list.h"
#include "vesper/ui/rml.h"
#include "vesper/ui/rml_render.h"

namespace qstl::ui {
namespace {

class RenderBackend final : public vesper::rmlui::Backend {
 public:
  explicit RenderBackend(const VesperWindowSize& size) : size_(size) {}
  ~RenderBackend() override {
    if (context_ != nullptr && qstl::ui::context() == context_.get()) set_context(nullptr);
  }

  bool create_context() override {
    context_ = std::make_unique<Rml::Context>("main", std::max(size_.framebuffer_width, 1),
                                              std::max(size_.framebuffer_height, 1));
    context_->SetDensityIndependentPixelRatio(size_.scale > 0 ? size_.scale : 1.0f);
    set_context(context_.get());
    return true;
  }

  vesper::rmlui::Layer render_layer(uint32_t width, uint32_t height,
                                    const vesper::rmlui::Viewport& letterbox) override {
    if (context_ == nullptr) return {};
    if (context_->GetWidth() != static_cast<int>(width) || context_->GetHeight() != static_cast<int>(height)) {
      context_->SetDimensions(static_cast<int>(width), static_cast<int>(height));
    }
    const Rml::DrawList& list = draw_list_for_frame(*context_);
    return renderer_.render(list, width, height, letterbox,
                            list.has_backdrop() ? vesper::gpu::resolved_target() : vesper::gpu::RenderTargetRef{});
  }

  void process_event(const void*) override {}

  void resize(const VesperWindowSize& size) override {
    size_ = size;
    if (context_ != nullptr && size.framebuffer_width > 0 && size.framebuffer_height > 0) {
      context_->SetDimensions(size.framebuffer_width, size.framebuffer_height);
    }
    if (context_ != nullptr && size.scale > 0) context_->SetDensityIndependentPixelRatio(size.scale);
    if (size.width > 0 && size.height > 0) set_window_size(size.width, size.height, size.scale);
  }

 private:
  VesperWindowSize size_;
  // Members destroy in reverse: the context goes before the renderer.
  vesper::rmlui::WebGPURenderInterface renderer_;
  std::unique_ptr<Rml::Context> context_;
};

std::unique_ptr<vesper::rmlui::Backend> create_backend(const VesperWindowSize& size) {
  return std::make_unique<RenderBackend>(size);
}

}  // namespace

void install_render_backend() { vesper::rmlui::set_backend_factory(&create_backend); }

}  // namespace qstl::ui
