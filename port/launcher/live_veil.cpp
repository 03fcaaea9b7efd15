// The full-window fade the live mode covers a relaunch with.
#include "qstl/launcher/live.h"
#include "qstl/video/video.h"

namespace qstl::launcher::live {

Veil::Veil() : Document(qstl::video::fade_document_markup(), false, qstl::ui::kScopeVeil) {
  veil_ = document();
}

Veil::~Veil() = default;

void Veil::show() { Document::show(); }

bool Veil::handle_nav_command(Rml::Event&, qstl::ui::NavCommand) { return true; }

void Veil::set_class(const char* name, bool on) {
  if (veil_ != nullptr) veil_->SetClass(name, on);
}

}  // namespace qstl::launcher::live
