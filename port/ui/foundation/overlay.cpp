// The overlay: queued toasts open on the update after they are built (so
// their opening transition runs), close after their time and leave after
// the closing transition; the frame-rate badge follows "video.fpsCounter".
#include "qstl/ui/overlay.h"

#include <cmath>

#include "qstl/settings/settings.h"
#include "qstl/ui/elements.h"

namespace qstl::ui {
namespace {

// Shows timed toasts and a frame-rate badge in a pass-through document on the overlay stack.
// push_toast just queues; each Overlay::update drains the queue, moves the shown toasts through
// opening, closing and removal, then refreshes the badge. The queue lives outside the overlay, so
// toasts pushed before one exists wait for its first update. g_overlay is a plain pointer to the
// overlay built last, which the stack owns when install_overlay made it.
constexpr const char* kTemplate =
    "<rml><head><link type=\"text/rcss\" href=\"res/rml/theme.rcss\"/>"
    "<link type=\"text/rcss\" href=\"res/rml/overlay.rcss\"/></head>"
    "<body class=\"overlay\"><toasts id=\"toasts\"/><fps id=\"fps\"/></body></rml>";

std::deque<Toast>& queue() {
  static std::deque<Toast> q;
  return q;
}

std::function<float()>& fps_source() {
  static std::function<float()> source;
  return source;
}

Overlay* g_overlay = nullptr;

std::string icon_name_of(const std::string& kind) {
  if (kind == "success") return "check_circle";
  // These two kinds are icon names as well; an unknown or empty kind falls back to "info".
  if (kind == "warning" || kind == "error") return kind;
  return "info";
}

}  // namespace

void push_toast(Toast toast) { queue().push_back(std::move(toast)); }

int64_t toast_duration_ns(const Toast& toast) {
  if (toast.duration_ns > 0) return toast.duration_ns;
  // A duration of zero or less selects the default: 6 seconds for errors and warnings, 4 for the
  // rest.
  return toast.kind == "error" || toast.kind == "warning" ? 6'000'000'000 : 4'000'000'000;
}

void set_fps_source(std::function<float()> source) { fps_source() = std::move(source); }

Overlay::Overlay() : Document(kTemplate, true, kScopeOverlay) {
  toasts_ = get("toasts");
  fps_ = get("fps");
  g_overlay = this;
}

Overlay::~Overlay() {
  // Compared first, so that destroying an older overlay does not clear the pointer to a newer one.
  if (g_overlay == this) g_overlay = nullptr;
}

Overlay* Overlay::instance() { return g_overlay; }

void Overlay::show_toast(const Toast& toast, int64_t now) {
  Rml::Element* element = append_element(toasts_, "toast");
  if (element == nullptr) return;
  if (!toast.kind.empty()) element->SetClass(toast.kind, true);
  Rml::Element* heading = append_element(element, "heading");
  // Title and body are parsed as markup, while the icon glyph is added as plain text.
  append_element(heading, "toast-title")->SetInnerRML(toast.title);
  Rml::Element* icon = append_element_with_text(heading, "icon", icon_glyph(icon_name_of(toast.kind)));
  if (!toast.kind.empty()) icon->SetClass(toast.kind, true);
  if (!toast.body.empty()) append_element(append_element(element, "message"), "toast-message-text")->SetInnerRML(toast.body);
  shown_.push_back(Shown{element, now + toast_duration_ns(toast)});
}

void Overlay::update() {
  const int64_t now = static_cast<int64_t>(now_ns());
  while (!queue().empty()) {
    show_toast(queue().front(), now);
    queue().pop_front();
  }
  for (auto it = shown_.begin(); it != shown_.end();) {
    Shown& s = *it;
    // Testing for exactly 2 sets the attribute once, and a toast already closing is not opened
    // again.
    if (++s.updates == 2 && !s.closing) s.element->SetAttribute("open", "");
    if (!s.closing && now >= s.close_at) {
      s.closing = true;
      s.element->RemoveAttribute("open");
    }
    // A default toast shown at 10 s starts to close at 14 s and is removed kCloseNs later. If
    // updates pause past both times, a single update does both steps.
    if (s.closing && now >= s.close_at + kCloseNs) {
      // s refers into shown_, so the element is taken out before its record is erased.
      toasts_->RemoveChild(s.element);
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
  update_fps();
}

void Overlay::update_fps() {
  static constexpr const char* kCorners[] = {"", "tl", "tr", "bl", "br"};
  if (fps_ == nullptr) return;
  const int corner = static_cast<int>(qstl::settings().video.fpsCounter.get());
  // Without a source the rate is -1, which the test below treats as nothing to show.
  const float fps = fps_source() ? fps_source()() : -1.0f;
  // Corners 1 to 4 index kCorners; 0 or any other value hides the badge.
  const bool shown = corner >= 1 && corner <= 4 && fps >= 0.0f;
  if (!shown) {
    if (fps_->HasAttribute("open")) fps_->RemoveAttribute("open");
    return;
  }
  if (fps_->GetAttribute("corner") != kCorners[corner]) fps_->SetAttribute("corner", kCorners[corner]);
  if (!fps_->HasAttribute("open")) fps_->SetAttribute("open", "");
  std::string text = std::to_string(static_cast<int>(std::lround(fps))) + " FPS";
  // Rates are compared after rounding, so going from 59.6 to 60.2 keeps "60 FPS" and leaves the
  // element alone.
  if (text != fps_text_) {
    fps_text_ = text;
    set_text(fps_, text);
  }
}

std::vector<Rml::Element*> Overlay::toast_elements() const {
  std::vector<Rml::Element*> out;
  for (const Shown& s : shown_) out.push_back(s.element);
  return out;
}

Overlay* install_overlay() {
  if (g_overlay != nullptr) return g_overlay;
  // Without a context the overlay would have no document, so none is made and a later call can try
  // again.
  if (context() == nullptr) return nullptr;
  return static_cast<Overlay*>(push_document(std::make_unique<Overlay>(), true, true));
}

}  // namespace qstl::ui
