// The full-window fade the live mode covers a relaunch with.
#include "qstl/launcher/live.h"

namespace qstl::launcher::live {
namespace {

constexpr const char* kVeilTemplate =
    "<rml><head><style>"
    "body { width: 100%; height: 100%; }"
    "relaunch-veil { display: block; position: absolute; left: 0; top: 0; right: 0; bottom: 0;"
    " background-color: #000000; opacity: 0; transition: opacity 0.17s linear-in-out; }"
    "relaunch-veil.on { opacity: 1; }"
    "relaunch-veil.opening { transition: opacity 0.23s cubic-out; }"
    "relaunch-veil.instant { transition: none; }"
    "</style></head><body><relaunch-veil id=\"veil\"/></body></rml>";

}  // namespace

Veil::Veil() : Document(kVeilTemplate, false, qstl::ui::kScopeVeil) { veil_ = get("veil"); }

Veil::~Veil() = default;

void Veil::show() { Document::show(); }

bool Veil::handle_nav_command(Rml::Event&, qstl::ui::NavCommand) { return true; }

void Veil::set_class(const char* name, bool on) {
  if (veil_ != nullptr) veil_->SetClass(name, on);
}

}  // namespace qstl::launcher::live
