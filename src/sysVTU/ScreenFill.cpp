// Full-screen fills for the system screens.
#include "ScreenFill.h"

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace SysScreen {

// Covers the whole frame buffer with one colour, using an orthographic view as wide as the frame
// buffer and as high as the EFB. Red goes in the top byte and alpha in the lowest.
void fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const float width = mode->fb_width;
  const float height = mode->efb_height;
  Q2DOrthoGraph graph(0.0f, 0.0f, width, height, -1.0f, 1.0f);
  graph.setPort();
  graph.setColor(std::uint32_t{r} << 24 | std::uint32_t{g} << 16 | std::uint32_t{b} << 8 | a);
  graph.fillBox(Q2DBox{0.0f, 0.0f, width, height});
}

}  // namespace SysScreen
