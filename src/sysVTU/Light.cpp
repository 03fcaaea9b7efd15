// Lights and the light manager.
#include "sysVTU/Light.h"

#include "qstl/sdk/sdk.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/enums.h"

namespace {

// Turns light settings into hardware lights and draws their debug shapes. Each frame's data starts
// in a LightMgr, which sends its ambient colour and then walks its light list, and each LightObj
// builds a VXLightObj in eye space from the view matrix and loads it under its own id. Debug
// drawing takes the same walk but ends in Graphics primitives, drawn only for lights with the
// debug flag set. The functions that look up a matrix do nothing when there is none.
std::uint8_t scaled(std::uint8_t c, float intensity) {
  const float v = static_cast<float>(c) * intensity;
  // Written as a negated test so that a NaN also gives 255; the cast below then only sees values
  // above 0 and below 255.
  if (!(v < 255.0f)) return 255;
  return v > 0.0f ? static_cast<std::uint8_t>(v) : 0;
}

Vec toVec(const Vector3f& v) { return Vec{v.x, v.y, v.z}; }

}  // namespace

// The colour is packed with red in the top byte: 0xFF804020 gives r 255, g 128, b 64 and a 32.
LightObj::LightObj(const char* name, std::uint8_t lightId, std::uint8_t type, std::uint32_t colour)
    : CNode(name), mLightId(lightId), mType(type) {
  mColour.r = static_cast<std::uint8_t>(colour >> 24);
  mColour.g = static_cast<std::uint8_t>(colour >> 16);
  mColour.b = static_cast<std::uint8_t>(colour >> 8);
  mColour.a = static_cast<std::uint8_t>(colour);
}

LightObj::~LightObj() = default;

void LightObj::build(VXLightObj& light, const Matrix34& viewMatrix) const {
  namespace vx = vesper::vx;
  // Starting from a cleared object matters for types the switch doesn't handle: they are loaded
  // with a colour and otherwise zero fields.
  light = VXLightObj{};
  const VXColor colour{scaled(mColour.r, mIntensity), scaled(mColour.g, mIntensity),
                       scaled(mColour.b, mIntensity), scaled(mColour.a, mIntensity)};
  const Vec position = toVec(mPosition);
  const Vec direction = toVec(mDirection);
  Vec eyePosition;
  Vec eyeDirection;
  switch (mType) {
    case kSpecular:
      // Directions go through the variant that leaves out the matrix's translation; positions need
      // the full transform.
      vesper::mtx::mult_vec_sr(viewMatrix.mMatrix, &direction, &eyeDirection);
      vx::init_specular_dir(&light, eyeDirection.x, eyeDirection.y, eyeDirection.z);
      // The last three coefficients add up to 1 for any shininess: 32 gives 16, 0 and -15.
      vx::init_light_attn(&light, 0.0f, 0.0f, 1.0f, mShininess / 2.0f, 0.0f,
                          1.0f - mShininess / 2.0f);
      break;
    case kSpot:
      vesper::mtx::mult_vec(viewMatrix.mMatrix, &position, &eyePosition);
      vesper::mtx::mult_vec_sr(viewMatrix.mMatrix, &direction, &eyeDirection);
      vx::init_light_pos(&light, eyePosition.x, eyePosition.y, eyePosition.z);
      vx::init_light_dir(&light, eyeDirection.x, eyeDirection.y, eyeDirection.z);
      vx::init_light_spot(&light, mCutoffAngle, mSpotFunction);
      vx::init_light_dist_attn(&light, mRefDistance, mRefBrightness, mDistanceFunction);
      break;
    case kPositional:
      vesper::mtx::mult_vec(viewMatrix.mMatrix, &position, &eyePosition);
      vx::init_light_pos(&light, eyePosition.x, eyePosition.y, eyePosition.z);
      break;
    default:
      break;
  }
  vx::init_light_color(&light, colour);
}

void LightObj::set(const Matrix34& viewMatrix) {
  VXLightObj light;
  build(light, viewMatrix);
  vesper::vx::load_light_obj_imm(&light, mLightId);
}

void LightObj::drawDebug(Camera& camera) {
  camera.setProjection();
  Matrix34* view = camera.getViewMatrix(false);
  // The projection has already been set by this point, even when there is no view matrix and
  // nothing is drawn.
  if (view == nullptr) return;
  // The section's context draws it.
  if (sys != nullptr && sys->mCurrentGraphics != nullptr) {
    drawDebugWith(*sys->mCurrentGraphics, *view);
  }
}

void LightObj::drawDebugWith(Graphics& graphics, const Matrix34& matrix) {
  if ((mFlags & kDrawDebug) == 0) return;
  graphics.initPrimDraw(&matrix);
  graphics.setPrimColor(mColour.r, mColour.g, mColour.b, mColour.a);
  // With mDebugLength 5 the outer sphere or the cone reaches 50 units, around a fixed marker
  // sphere of radius 10.
  const float reach = 10.0f * mDebugLength;
  switch (mType) {
    case kPositional:
      graphics.drawSphere(mPosition, 10.0f);
      graphics.drawSphere(mPosition, reach);
      break;
    case kSpot:
      graphics.drawSphere(mPosition, 10.0f);
      graphics.drawCone(mPosition, mPosition + mDirection * reach, mCutoffAngle, 16);
      break;
    case kSpecular:
      graphics.drawLine(mPosition, mPosition + mDirection * (mDebugLength * 10.0f));
      graphics.drawSphere(mPosition, 10.0f);
      break;
    default:
      break;
  }
}

void LightObj::drawDebugIn(Graphics& graphics) {
  Viewport* viewport = graphics.mCurrentViewport;
  Matrix34* matrix = viewport != nullptr ? viewport->getMatrix(false) : nullptr;
  if (matrix != nullptr) drawDebugWith(graphics, *matrix);
}

LightMgr::LightMgr(const char* name) : CNode(name) {
  // The ambient light is a sibling of the light list, not a child of it, so the walks below never
  // cast it to LightObj.
  add(&mAmbient);
  add(&mLightList);
}

LightMgr::~LightMgr() = default;

// Lights must enter through here for mLightCount to follow the list.
void LightMgr::addLight(LightObj* light) {
  mLightList.add(light);
  ++mLightCount;
}

void LightMgr::set(const Matrix34& viewMatrix) {
  qstl::sdk::set_chan_amb_color(VX_COLOR0A0, mAmbient.mColour);
  for (CNode* node = mLightList.getChild(); node != nullptr; node = node->getNext()) {
    // The cast is unchecked, so whatever is put under mLightList has to be a LightObj.
    static_cast<LightObj*>(node)->set(viewMatrix);
  }
}

// Asks the viewport for its matrix with true, where the debug path asks with false.
void LightMgr::setFor(Graphics& graphics) {
  Viewport* viewport = graphics.mCurrentViewport;
  Matrix34* matrix = viewport != nullptr ? viewport->getMatrix(true) : nullptr;
  if (matrix != nullptr) set(*matrix);
}

void LightMgr::drawDebug(Graphics& graphics) {
  for (CNode* node = mLightList.getChild(); node != nullptr; node = node->getNext()) {
    static_cast<LightObj*>(node)->drawDebugIn(graphics);
  }
}
