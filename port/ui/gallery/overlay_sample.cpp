// The gallery's overlay samples: toasts with an FPS badge, and the pop-up
// menu bar, each open from its second update until 6 s after it was made,
// then closing for 0.4 s before it leaves.
#include <memory>
#include <vector>

#include "ui/gallery/gallery.h"

namespace qstl::ui {
namespace {

// Nanoseconds, held in 64 bits because 6'000'000'000 is beyond the range of a 32-bit integer.
constexpr int64_t kShownNs = 6'000'000'000;
constexpr int64_t kClosingNs = 400'000'000;

// Both arguments go in as they are: style_sheet must be a file name under res/rml, and body is
// markup, so escaping it would show its tags as text. The sample's own sheet is linked last, so
// its rules win over the shared ones on equal specificity.
std::string sample_markup(const std::string& style_sheet, const std::string& body) {
  return "<rml><head><link type=\"text/rcss\" href=\"res/rml/theme.rcss\"/>"
         "<link type=\"text/rcss\" href=\"res/rml/controls.rcss\"/>"
         "<link type=\"text/rcss\" href=\"res/rml/tabbing.rcss\"/>"
         "<link type=\"text/rcss\" href=\"res/rml/" +
         style_sheet + "\"/></head><body class=\"overlay\">" + body + "</body></rml>";
}

constexpr const char* kToastsBody =
    "<toast class=\"info\"><heading><toast-title>Disc verified</toast-title><icon class=\"success\"/></heading>"
    "<message><toast-message-text>ZTKE99 matches the reference dump.</toast-message-text></message>"
    "<progress value=\"0.6\"/></toast>"
    "<toast class=\"warning\" style=\"top: 150dp;\"><heading><toast-title>Controller disconnected</toast-title>"
    "<icon class=\"warning\"/></heading>"
    "<message><toast-message-text>Reconnect it or pick another device.</toast-message-text></message></toast>"
    "<toast class=\"menu-notification\"><message><row><span>Press</span><b>F1</b><span>(or Back) for the menu</span>"
    "</row></message></toast>"
    "<fps corner=\"bl\">60 FPS</fps>";

constexpr const char* kMenuBarBody =
    "<popup style=\"margin-top: 96dp;\"><mark class=\"orb\"><leaf class=\"l\"/><leaf class=\"r\"/></mark>"
    "<tab-bar><tab class=\"sel\">Resume</tab><tab>Settings</tab><tab>Controllers</tab><tab>Start Menu</tab>"
    "<tab>Quit</tab></tab-bar><divider/><bar-status><span>60 FPS</span><span>21:04</span></bar-status></popup>";

}  // namespace

// The clock starts here, not at the first update. A sample made at 10 s begins to close at the
// first update from 16 s on and leaves at the first one from 16.4 s on.
OverlaySample::OverlaySample(const std::string& style_sheet, const std::string& body)
    : Document(sample_markup(style_sheet, body), true, kScopeOverlay),
      close_at_(static_cast<int64_t>(now_ns()) + kShownNs) {}

OverlaySample::~OverlaySample() = default;

void OverlaySample::set_open(bool open) {
  if (document() == nullptr) return;
  std::vector<Rml::Element*> found;
  // In the toast sample this finds three toasts and the FPS badge, in the menu-bar sample the one
  // popup.
  document()->QuerySelectorAll(found, "toast, popup, fps");
  for (Rml::Element* element : found) {
    if (open) {
      element->SetAttribute("open", "");
    } else {
      element->RemoveAttribute("open");
    }
  }
}

void OverlaySample::update() {
  // A sample whose closing began before its second update stays closed.
  if (++update_count_ == 2 && !closing_) set_open(true);
  const int64_t now = static_cast<int64_t>(now_ns());
  // closing_ makes this step run once. The check for leaving follows in the same update, so if a
  // stall delays the next update until 7 s after creation, the sample closes and hides in that one
  // call.
  if (now >= close_at_ && !closing_) {
    closing_ = true;
    set_open(false);
  }
  if (closing_ && now >= close_at_ + kClosingNs) hide(true);
}

void show_overlay_samples() {
  // Each sample is a document of its own with its own close time, so neither waits for the other.
  push_document(std::make_unique<OverlaySample>("overlay.rcss", kToastsBody), true, true);
  push_document(std::make_unique<OverlaySample>("popup.rcss", kMenuBarBody), true, true);
}

}  // namespace qstl::ui
