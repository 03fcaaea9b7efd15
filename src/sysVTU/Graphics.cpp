// The drawing context's 2D set-up.
#include "sysVTU/Graphics.h"

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

Graphics::Graphics() = default;

Graphics::~Graphics() = default;

void Graphics::setOrtho2D() {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  Q2DOrthoGraph graph(0.0f, 0.0f, mode->fb_width, mode->efb_height, -1.0f, 1.0f);
  graph.setPort();
}
