// The scrim under the in-game menus and the installation of the in-game
// documents.
#include "qstl/ui/menu_bar.h"
#include "qstl/ui/overlay.h"

namespace qstl::ui {
namespace {

constexpr const char* kScrimTemplate =
    "<rml><head><link type=\"text/rcss\" href=\"res/rml/theme.rcss\"/>"
    "<link type=\"text/rcss\" href=\"res/rml/ingame.rcss\"/></head>"
    "<body class=\"in-game-scrim\"><scrim id=\"scrim\"/></body></rml>";

Scrim* g_scrim = nullptr;

}  // namespace

Scrim::Scrim() : Document(kScrimTemplate, true, kScopeVeil) {
  scrim_ = get("scrim");
  g_scrim = this;
}

Scrim::~Scrim() {
  if (g_scrim == this) g_scrim = nullptr;
}

Scrim* Scrim::instance() { return g_scrim; }

void Scrim::update() {
  if (scrim_ == nullptr) return;
  // The start menu draws its own backdrop over the whole window.
  const bool on = any_document_captures_input() && !any_prelaunch_interactive();
  if (on != scrim_->HasAttribute("open")) {
    if (on) {
      scrim_->SetAttribute("open", "");
    } else {
      scrim_->RemoveAttribute("open");
    }
  }
}

void install_in_game_ui() {
  if (context() == nullptr) return;
  if (MenuBar::instance() == nullptr) push_document(std::make_unique<MenuBar>(), false, false);
  install_overlay();
  if (Scrim::instance() == nullptr) push_document(std::make_unique<Scrim>(), true, true);
}

}  // namespace qstl::ui
