// Helpers of the tests that draw 2D layouts through the renderer and probe
// the pixels read back.
#pragma once

#include <cstdlib>
#include <string>

#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "support/xvfb_server.h"

namespace test_support {

// The test layouts' materials name their texture but carry no blend
// stages: setting each picture's colours again gives it the kit's stages
// for its texture, as a game layout's materials hold them.
inline void give_layout_stages(Q2DPane* pane) {
  if (pane == nullptr) return;
  if (pane->getTypeId() == Q2DPicture::kTypeId) {
    auto* picture = static_cast<Q2DPicture*>(pane);
    picture->setBlackWhiteColors(picture->getBlackColor(), picture->getWhiteColor());
  }
  for (Q2DPane* child = pane->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    give_layout_stages(child);
  }
}

// Whether two colours differ by at most `tolerance` in every channel.
inline bool colours_near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// "r,g,b", for failure messages.
inline std::string colour_text(Rgb c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

}  // namespace test_support
