// The fog manager.
#include "sysVTU/FogMgr.h"

#include <cstring>

#include "qstl/sdk/sdk.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/pixel.h"

namespace {

// Holds the fog's type, range and colour and loads them into the graphics layer, with near, far
// and projection taken from the current viewport's camera.
VXColor colorOf(const std::uint8_t c[4]) { return VXColor{c[0], c[1], c[2], c[3]}; }

}  // namespace

FogMgr::FogMgr() : CNode("フォグマネージャ") {}

FogMgr::~FogMgr() = default;

void FogMgr::set(Graphics& graphics) {
  Viewport* viewport = graphics.mCurrentViewport;
  Camera* camera = viewport != nullptr ? viewport->mCamera : nullptr;
  // Without a viewport or camera the fog already loaded stays in force.
  if (camera == nullptr) return;
  set(camera->getNear(), camera->getFar(), camera->mProjectionMatrix);
}

void FogMgr::set(float nearZ, float farZ, const float projection[4][4]) {
  vesper::vx::set_fog(mType, mStartZ, mEndZ, nearZ, farZ, colorOf(mColor));
  const std::uint16_t width = System::getRenderModeObj()->fb_width;
  std::uint16_t table[10] = {};
  qstl::sdk::init_fog_adj_table(table, width, projection);
  // The adjustment is centred on the frame: a width of 640 gives 320.
  vesper::vx::set_fog_range_adj(true, static_cast<std::uint16_t>(width / 2), table);
}

// Loads type 0 but keeps the stored settings, so the next set brings the fog back.
void FogMgr::off() { vesper::vx::set_fog(0, 0.0f, 0.0f, 0.0f, 0.0f, colorOf(mColor)); }

// Only stores the four bytes; they take effect at the next set or off.
void FogMgr::setColor(const std::uint8_t color[4]) { std::memcpy(mColor, color, 4); }

void FogMgr::getColor(std::uint8_t color[4]) const { std::memcpy(color, mColor, 4); }
