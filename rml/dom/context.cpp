// The context: documents of one window, linked-sheet loading and the update.
#include "rml/context.h"

#include <algorithm>

#include <skellan/log/log.h>

#include <chrono>

#include "layout/layout.h"
#include "motion/motion.h"
#include "rml/markup.h"
#include "rml/tween.h"
#include "rml/style_sheet.h"
#include "style/cascade.h"

namespace qstl::rml {
namespace {

constexpr skellan::log::Logger kLog{"rml"};

}  // namespace

Context::Context(std::string name, int width, int height)
    : name_(std::move(name)), width_(std::max(width, 0)), height_(std::max(height, 0)) {}

Context::~Context() = default;

// Negative sizes are clamped before the comparison, so asking for -5 when the side is already 0
// counts as no change and costs no layout.
void Context::SetDimensions(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // vw and vh change with the size.
  for (auto& d : documents_) d->mark_style_dirty();
  layout_dirty_ = true;
  full_layout_ = true;
}

// Written as a negated comparison so that NaN is refused along with zero and negative ratios.
void Context::SetDensityIndependentPixelRatio(float ratio) {
  if (!(ratio > 0.0f) || ratio == dp_ratio_) return;
  dp_ratio_ = ratio;
  for (auto& d : documents_) d->mark_style_dirty();
  layout_dirty_ = true;
  full_layout_ = true;
}

// A sizer, when set, has the last word, even if it finds nothing. Without one the whole image is
// loaded just to learn its size.
std::optional<ImageSize> Context::image_size(const std::string& source) const {
  if (image_sizer_) return image_sizer_(source);
  if (auto pixels = load_image(source)) return ImageSize{pixels->width, pixels->height};
  return std::nullopt;
}

// The byte count must match exactly at four bytes per pixel: a 2x3 image needs 24, and 28 is
// refused as well as 20. Sizes are widened before multiplying to avoid int overflow.
std::optional<Context::ImagePixels> Context::load_image(const std::string& source) const {
  if (!image_loader_) return std::nullopt;
  auto pixels = image_loader_(source);
  // A loader that hands over fewer bytes than its size needs gives nothing.
  if (!pixels || pixels->width <= 0 || pixels->height <= 0 ||
      pixels->rgba.size() != static_cast<size_t>(pixels->width) * static_cast<size_t>(pixels->height) * 4) {
    return std::nullopt;
  }
  return pixels;
}

// Sheets are shared between documents by path, and a cached path isn't read again.
std::shared_ptr<const StyleSheet> Context::load_style_sheet(const std::string& path) {
  if (auto it = sheet_cache_.find(path); it != sheet_cache_.end()) return it->second;
  std::optional<std::string> text;
  if (file_reader_) text = file_reader_(path);
  if (!text) {
    kLog.warning("style sheet '{}' could not be read", path);
    return nullptr;
  }
  std::string error;
  std::shared_ptr<const StyleSheet> sheet = StyleSheet::Parse(*text, path, &error);
  if (!sheet) kLog.warning("style sheet refused: {}", error);
  // A refused sheet is cached too, as null, so its warning isn't repeated at every load. A file
  // that couldn't be read isn't cached and is tried again next time.
  sheet_cache_[path] = sheet;
  return sheet;
}

// Adds sheets in a fixed order: defaults, linked sheets, then style blocks, wherever the blocks
// stood in the markup. The context owns the document; the returned pointer is valid until it is
// unloaded.
ElementDocument* Context::LoadDocumentFromMemory(const std::string& rml, const std::string& source_url) {
  auto document = std::make_unique<ElementDocument>(this);
  document->set_source_url(source_url);
  DocumentHead head;
  parse_rml(rml, *document, &head);
  document->set_title(head.title);
  for (const std::string& path : default_sheets_) document->add_style_sheet(load_style_sheet(path));
  for (const std::string& path : head.style_links) document->add_style_sheet(load_style_sheet(path));
  for (const std::string& block : head.style_blocks) {
    std::string error;
    auto sheet = StyleSheet::Parse(block, source_url.empty() ? "<style>" : source_url, &error);
    if (!sheet) kLog.warning("style block refused: {}", error);
    document->add_style_sheet(std::move(sheet));
  }
  ElementDocument* raw = document.get();
  documents_.push_back(std::move(document));
  layout_dirty_ = true;
  full_layout_ = true;
  return raw;
}

// Destroys the document, so pointers to it or its elements must not be used afterwards. A pointer
// that isn't in the list removes nothing.
void Context::UnloadDocument(ElementDocument* document) {
  std::erase_if(documents_, [&](const std::unique_ptr<ElementDocument>& d) { return d.get() == document; });
  layout_dirty_ = true;
  full_layout_ = true;
}

ElementDocument* Context::GetDocument(int index) const {
  if (index < 0 || index >= GetNumDocuments()) return nullptr;
  return documents_[static_cast<size_t>(index)].get();
}

// Seconds from the set time source or from a clock that never runs backwards. Glide starts and
// Update both use it, so their difference is meaningful.
double Context::now() const {
  if (time_source_) return time_source_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Replaces a running glide of the same scroller, starting from where it stands now, so a new
// target causes no jump. The old glide is removed before the position check; otherwise it would go
// on moving a scroller already at its target.
void Context::glide_scroll(Element& scroller, float left, float top) {
  std::erase_if(glides_, [&](const Glide& g) { return g.element.get() == &scroller || !g.element; });
  if (left == scroller.GetScrollLeft() && top == scroller.GetScrollTop()) return;
  glides_.push_back({scroller.GetObserverPtr(), scroller.GetScrollLeft(), scroller.GetScrollTop(), left, top, now()});
}

// The order matters: scroll positions, styles, motion over those styles, layout, then the focus,
// which is judged by the fresh values. One time reading serves the whole pass.
void Context::Update() {
  double time = now();
  // Scroll glides: 0.25 s, cubic-out.
  for (auto it = glides_.begin(); it != glides_.end();) {
    Element* e = it->element.get();
    // Progress over 0.25 s: 0.125 s after the start t is 0.5. From 1 on the eased value is exactly
    // 1, so the last step lands on the target before the glide is removed.
    double t = (time - it->start) / 0.25;
    if (e == nullptr) {
      it = glides_.erase(it);
      continue;
    }
    float eased = t >= 1.0 ? 1.0f : Tween{Tween::Type::cubic, Tween::Direction::out}(static_cast<float>(t));
    e->SetScrollLeft(it->from_left + (it->to_left - it->from_left) * eased);
    e->SetScrollTop(it->from_top + (it->to_top - it->from_top) * eased);
    it = t >= 1.0 ? glides_.erase(it) : it + 1;
  }
  style::ViewInfo view{dp_ratio_, static_cast<float>(width_), static_cast<float>(height_), time};
  motion::Frame frame{time, dp_ratio_, view.width, view.height};
  for (auto& d : documents_) {
    style::update_styles(*d, view);
    // Motion over the new values; inherited changes re-style children.
    if (motion::update(*d, frame)) style::update_styles(*d, view);
  }
  if (layout_dirty_) {
    // Both flags are cleared before the engines run, so a request raised during layout survives
    // until the next Update.
    layout_dirty_ = false;
    const bool full = full_layout_;
    full_layout_ = false;
    boxes_laid_out_ = 0;
    for (auto& d : documents_) {
      layout::LayoutEngine engine(*this);
      engine.update_document(*d, full);
    }
  }
  // A focused element that becomes disabled or is no longer shown gives it
  // up; one focused on purpose while disabled keeps it while it is shown.
  if (Element* f = focus_.get(); f != nullptr && !f->IsFocusable()) {
    const bool kept = focus_given_disabled_ && f->IsDisabled() && f->GetComputedValues().display != Display::none &&
                      f->IsVisible();
    if (!kept) set_focus(nullptr, false);
  }
}

// Tells whether another frame is needed for movement. Animations in documents that aren't shown
// don't count.
bool Context::in_motion() const {
  if (!glides_.empty()) return true;
  for (const auto& d : documents_) {
    if (d->IsShown() && !d->animated.empty()) return true;
  }
  return false;
}

}  // namespace qstl::rml
