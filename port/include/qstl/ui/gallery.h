// The design gallery's entry from outside: the opener the UI update runs
// when QSTL_UI_GALLERY asks for the gallery.
#pragma once

namespace qstl::ui {

// Installs the opener that pushes the gallery on the main document stack.
void install_gallery_opener();

}  // namespace qstl::ui
