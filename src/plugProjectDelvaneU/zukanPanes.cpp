// What the picture books' screen files share.
#include "zukanPanes.h"

#include "Game/PlayCommonData.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "T2DScreen/T2DScreen.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/System.h"

namespace Delvane::zukan {

// A null screen and an unknown tag both come back from optional as null, so the one test here
// stops on either.
Q2DPane* required(T2DScreen::Mgr* screen, const char* tag, int line) {
  Q2DPane* pane = optional(screen, tag);
  if (pane == nullptr) Sys::panic(kFile, line, "T2Assert");
  return pane;
}

Q2DPane* optional(T2DScreen::Mgr* screen, const char* tag) {
  return screen != nullptr ? screen->findByTag(Q2DTag(tag)) : nullptr;
}

// Both the system object and its save data may be absent, and callers then see no completion bit
// set.
std::uint8_t commonFlags() {
  const Game::PlayCommonData* data = sys != nullptr ? sys->getCommonSaveData() : nullptr;
  return data != nullptr ? data->mCompletionFlags : 0;
}

}  // namespace Delvane::zukan
