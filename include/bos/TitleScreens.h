// File: bos/TitleScreens.h
//
// The title section's screens as the title sees them: the title screens'
// manager (bos/bosMainTitleMgr.h), the options flow (bos/bosOptionMgr.h)
// and the extras menu (bos/bosScreenOmake.h). Owned by the title section.
// Game thread.
#pragma once

#include <cstdint>

#include "bos/bosMainTitleMgr.h"
#include "bos/bosOptionMgr.h"
#include "bos/bosScreenOmake.h"

namespace bos {
namespace Screen {

class TOmakeGame {
 public:
  static const char* getName() { return "TOmakeGame"; }
};
class TOmakeTessel {
 public:
  static const char* getName() { return "TOmakeTessel"; }
};

}  // namespace Screen

}  // namespace bos
