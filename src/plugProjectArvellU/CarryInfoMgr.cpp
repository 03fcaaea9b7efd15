// The carry numbers and money pop-ups: the pool, the springs and fades,
// and the camera-facing digits.
#include <cinttypes>
#include <cstring>

#include "Game/CarryInfoMgr.h"

#include "Game/GameTextureArchive.h"
#include "Game/MoviePlayer.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/dvd/dvd.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace Game {

// Shows numbers above carried things and money pop-ups from a fixed pool of displays. An owner
// gets a display through attachDisplay(); update() asks the owner for fresh parameters, steps the
// display's spring and fade, and returns it to the pool once hidden. Money pop-ups have no lasting
// owner, so showMoney() lends a pooled record for that role, and update() closes it after a time.
// draw() loads the digit texture and draws each active display facing the camera.
CarryInfoMgr* carryNumberMgr = nullptr;

namespace {

constexpr const char* kFile = "carryInfoMgr";

// Adds a half and cuts the fraction, which rounds correctly for values from 0 up: 244.8 gives 245.
int roundPositive(float v) { return static_cast<int>(v + 0.5f); }

// Colours A and B by colour index.
constexpr std::uint8_t kColourA[7][3] = {{30, 30, 255},   {255, 0, 0},     {234, 234, 0}, {255, 255, 255},
                                         {255, 255, 255}, {102, 153, 153}, {102, 211, 211}};
constexpr std::uint8_t kColourB[7][3] = {{30, 30, 255},   {255, 0, 0},     {234, 234, 0}, {255, 255, 255},
                                         {255, 255, 255}, {102, 153, 153}, {112, 216, 216}};

// The camera-facing matrix at (x, y, z) with the scale, times the view:
// the transposed rotation of the view, scaled, placed, then the view.
void billboard(const Matrix34& view, const Vector3f& at, float scale, bool flipY, float out[3][4]) {
  float m[3][4];
  for (int r = 0; r < 3; ++r) {
    // The indices are swapped to transpose the view's rotation, which inverts it. Multiplied by
    // the view below, the rotations cancel and the glyph faces the camera, with just the scale
    // left.
    for (int c = 0; c < 3; ++c) m[r][c] = view.mMatrix[c][r] * scale;
  }
  if (flipY) {
    for (int r = 0; r < 3; ++r) m[r][1] = -m[r][1];
  }
  // Set after scaling, so the scale changes the size of the display and not its place in the
  // world.
  m[0][3] = at.x;
  m[1][3] = at.y;
  m[2][3] = at.z;
  vesper::mtx::concat(view.mMatrix, m, out);
}

}  // namespace

// ---- Number layout and drawing ----

namespace CarryInfoDraw {

// Splits a number into digits, highest first, and returns how many there are: 305 gives 3, 0, 5.
// The loop body runs before its test, so 0 still yields one digit.
int digitsOf(int value, int out[4]) {
  // Beyond four digits the number shows as 9999; below 0 as 0.
  if (value < 0) value = 0;
  if (value > 9999) value = 9999;
  int n = 0;
  int tmp[4];
  do {
    tmp[n++] = value % 10;
    value /= 10;
  } while (value > 0 && n < 4);
  for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return n;
}

// Centres the digits around 0: two digits at k = 1 sit at -5.6 and 5.6. The default case writes
// four entries, so out needs room for four.
int digitOffsets(int digits, float k, float out[4]) {
  switch (digits) {
    case 1: out[0] = 0.0f; return 1;
    case 2:
      out[0] = -5.6f * k;
      out[1] = 5.6f * k;
      return 2;
    case 3:
      out[0] = -12.6f * k;
      out[1] = 0.0f;
      out[2] = 12.6f * k;
      return 3;
    default:
      out[0] = -16.8f * k;
      out[1] = -5.6f * k;
      out[2] = 5.6f * k;
      out[3] = 16.8f * k;
      return 4;
  }
}

// The distance between the first and last digit centres plus 7k. Three digits at k = 1 give 7 +
// 25.2 = 32.2. Keep it in step with digitOffsets().
float numberWidth(int digits, float k) {
  switch (digits) {
    case 1: return 7.0f * k;
    case 2: return 7.0f * k + 11.2f * k;
    case 3: return 7.0f * k + 25.2f * k;
    default: return 7.0f * k + 33.6f * k;
  }
}

void drawGlyph(int glyph, float x, float y, float k, const std::uint8_t colour[4]) {
  if (glyph < 0 || glyph > 11) return;
  // The texture is one row of twelve equal cells: digits in 0 to 9, then the two signs draw() uses
  // as 10 and 11. Glyph 3 spans u from 0.25 to about 0.333.
  const float u0 = static_cast<float>(glyph) / 12.0f;
  const float u1 = static_cast<float>(glyph + 1) / 12.0f;
  const float h = 7.0f * k;
  namespace vx = vesper::vx;
  // The count must match the four vertices below, and each vertex must send position, colour and
  // texture coordinate as setDrawState() declares them.
  VXBegin(VX_TRIANGLESTRIP, 0, 4);
  vx::position3f32(x - h, y + h, 0.0f);
  vx::color4u8(colour[0], colour[1], colour[2], colour[3]);
  vx::tex_coord2f32(u0, 0.0f);
  vx::position3f32(x + h, y + h, 0.0f);
  vx::color4u8(colour[0], colour[1], colour[2], colour[3]);
  vx::tex_coord2f32(u1, 0.0f);
  vx::position3f32(x - h, y - h, 0.0f);
  vx::color4u8(colour[0], colour[1], colour[2], colour[3]);
  vx::tex_coord2f32(u0, 1.0f);
  vx::position3f32(x + h, y - h, 0.0f);
  vx::color4u8(colour[0], colour[1], colour[2], colour[3]);
  vx::tex_coord2f32(u1, 1.0f);
  VXEnd();
}

// Draws the digits centred on x and returns the width, which the money display uses to place its
// sign.
float drawNumber(int value, float x, float y, float k, const std::uint8_t colour[4]) {
  int digits[4];
  const int n = digitsOf(value, digits);
  float offsets[4];
  digitOffsets(n, k, offsets);
  for (int i = 0; i < n; ++i) drawGlyph(digits[i], x + offsets[i], y, k, colour);
  return numberWidth(n, k);
}

void setDrawState() {
  namespace vx = vesper::vx;
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  vx::set_num_chans(1);
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, VX_DF_NONE, VX_AF_NONE);
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, 1, 4, 60, false, 125);
  // Loaded at 60, the number given to set_tex_coord_gen2 above, so the glyph coordinates pass
  // through unchanged.
  float identity[3][4];
  vesper::mtx::identity(identity);
  vx::load_tex_mtx_imm(identity, 60, 1);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0, 0, VX_COLOR0A0);
  vx::set_tev_op(0, 0);
  vx::set_blend_mode(1, 4, 5, 15);
  vx::set_z_mode(false, 7, false);
  // Every fragment passes: the particles drawn just before leave their own
  // alpha test behind, which would drop the glyphs and segments.
  vx::set_alpha_compare(7, 0, 0, 7, 0);
}

}  // namespace CarryInfoDraw

// ---- One display ----

void CarryInfoList::update() {
  CarryNumberState& s = mState;
  if (s.mState == CarryNumberState::kHidden) return;
  const float rise = mParam.mRise;
  if (mParam.mUseType == CarryInfoParam::kMoney) {
    ++s.mCounter;
    // The pull works just below the target, so a money pop-up that overshoots coasts to rest
    // instead of falling back. With a rise of 25 the first update gives velocity 1 and height 1,
    // and the second adds 0.96 to the damped 0.9.
    if (s.mHeight < rise) s.mVelocity += (rise - s.mHeight) * 0.04f;
    s.mHeight += s.mVelocity;
    s.mVelocity *= 0.9f;
    const float ratio = rise > 0.0f ? s.mHeight / rise : 1.0f;
    s.mScale = ratio < 1.0f ? ratio : 1.0f;
    if (s.mState == CarryNumberState::kClosing) {
      // The test keeps the unsigned alpha from wrapping below 0. From 255, 31 updates bring it to
      // 7 and the next one hides the display.
      if (s.mAlpha > 8) {
        s.mAlpha = static_cast<std::uint8_t>(s.mAlpha - 8);
      } else {
        s.mVelocity = 0.0f;
        s.mHeight = 0.0f;
        s.mScale = 0.0f;
        s.mState = CarryNumberState::kHidden;
        s.mAlpha = 0;
      }
    } else {
      s.mAlpha = static_cast<std::uint8_t>(roundPositive(s.mScale * 255.0f));
    }
    return;
  }
  if (mParam.mUseType != CarryInfoParam::kCarry) return;
  if (s.mState == CarryNumberState::kShowing) {
    // Unlike money, this spring also pulls downward above the target, so the number swings about
    // its height until the damping settles it.
    s.mVelocity += (rise - s.mHeight) * 0.04f;
    s.mHeight += s.mVelocity;
    s.mScale = rise != 0.0f ? s.mHeight / rise : 0.0f;
  } else {
    // Closing springs toward height 0 and ends once the height passes below it. From height 25 at
    // rest, the first update gives velocity -1, height 24 and alpha 245.
    s.mVelocity += -0.04f * s.mHeight;
    s.mHeight += s.mVelocity;
    if (s.mHeight < 0.0f) {
      s.mHeight = 0.0f;
      s.mScale = 0.0f;
      s.mState = CarryNumberState::kHidden;
      s.mVelocity = 0.0f;
    } else {
      s.mScale = rise != 0.0f ? s.mHeight / rise : 0.0f;
    }
  }
  // The scale can pass 1 while the spring overshoots. Without this limit the alpha would leave the
  // range of a byte.
  const float scale = s.mScale < 1.0f ? (s.mScale > 0.0f ? s.mScale : 0.0f) : 1.0f;
  s.mAlpha = static_cast<std::uint8_t>(roundPositive(scale * 255.0f));
  s.mVelocity *= 0.88f;
}

void CarryInfoList::draw(const Matrix34& view) {
  if (mState.mState == CarryNumberState::kHidden) return;
  const Vector3f at(mParam.mPosition.x, mParam.mPosition.y + mState.mHeight, mParam.mPosition.z);
  float m[3][4];
  billboard(view, at, mState.mScale, false, m);
  vesper::vx::load_pos_mtx_imm(m, 0);
  vesper::vx::set_current_mtx(0);
  const std::uint8_t alpha = mState.mAlpha;
  switch (mParam.mUseType) {
    case CarryInfoParam::kMoney: {
      const std::uint8_t gold[4] = {255, 138, 21, alpha};
      const float width = CarryInfoDraw::drawNumber(mParam.mValue, 7.0f, 0.0f, 1.0f, gold);
      // A pulse between 0 and 1 that repeats every 32 updates: a counter of 8 gives 1 and the sign
      // colour 255, 155, 59; 24 gives 0 and 127, 11, 0.
      const float f = (1.0f + sinByTable(2.0f * 3.1415927f * static_cast<float>(mState.mCounter % 32) / 32.0f)) * 0.5f;
      auto clamp = [](float v) { return static_cast<std::uint8_t>(v < 0.0f ? 0 : (v > 255.0f ? 255 : static_cast<int>(v))); };
      const std::uint8_t sign[4] = {clamp(127.0f + 128.0f * f), clamp(11.0f + 144.0f * f), clamp(59.0f * f), alpha};
      // The number is centred at x = 7, so the sign goes left of it by half its width: a width of
      // 32.2 puts the sign at -19.1.
      CarryInfoDraw::drawGlyph(11, -3.0f - width * 0.5f, 0.0f, 1.0f, sign);
      break;
    }
    case CarryInfoParam::kCarry: {
      // An index past the table uses its last row instead of reading beyond it.
      const int index = mParam.mColour < 7 ? mParam.mColour : 6;
      const std::uint8_t a[4] = {kColourA[index][0], kColourA[index][1], kColourA[index][2], alpha};
      const std::uint8_t b[4] = {kColourB[index][0], kColourB[index][1], kColourB[index][2], alpha};
      CarryInfoDraw::drawGlyph(10, 0.0f, 0.0f, 1.0f, a);
      // The emphasis chooses which number is large: the current one above the sign, or the
      // required one below. The offsets change with the size.
      if (mParam.mEmphasis != 0) {
        CarryInfoDraw::drawNumber(mParam.mCurrent, 0.0f, 10.15f, 1.1f, a);
        CarryInfoDraw::drawNumber(mParam.mRequired, 0.0f, -7.7f, 0.75f, b);
      } else {
        CarryInfoDraw::drawNumber(mParam.mCurrent, 0.0f, 7.7f, 0.75f, a);
        CarryInfoDraw::drawNumber(mParam.mRequired, 0.0f, -10.15f, 1.1f, b);
      }
      break;
    }
    default: Sys::panic(kFile, __LINE__, "Illegal useType %d\n", mParam.mUseType); break;
  }
}

void PokoInfoOwner::getDisplayParam(CarryInfoParam& param) {
  param.mUseType = CarryInfoParam::kMoney;
  param.mPosition = mPosition;
  param.mRise = 25.0f;
  param.mColour = 4;
  param.mValue = mValue;
}

// ---- The manager ----

CarryInfoMgr::CarryInfoMgr(int count) : mCount(count > 0 ? count : 0) {
  // The displays are allocated once and chained into the free list. No more are made later, so at
  // most mCount can be active together.
  if (mCount > 0) mDisplays = new CarryInfoList[mCount];
  if (mDisplays == nullptr) mCount = 0;
  for (int i = 0; i < mCount; ++i) {
    mDisplays[i].mNext = i + 1 < mCount ? &mDisplays[i + 1] : nullptr;
    mDisplays[i].mPrev = i > 0 ? &mDisplays[i - 1] : nullptr;
  }
  mFree = mCount > 0 ? &mDisplays[0] : nullptr;
  for (int i = 0; i < kMoneyRecords; ++i) mMoney[i].mNextRecord = i + 1 < kMoneyRecords ? &mMoney[i + 1] : nullptr;
  mFreeMoney = &mMoney[0];
  loadResource();
}

CarryInfoMgr::~CarryInfoMgr() {
  delete[] mDisplays;
  if (mTexture != nullptr) QKRDelete(mTexture);
  // Cleared only when it points here, so destroying one manager does not drop another that has
  // taken its place.
  if (carryNumberMgr == this) carryNumberMgr = nullptr;
}

void CarryInfoMgr::loadResource() {
  if (mTexture == nullptr) mTexture = loadGameTexture(kDigits);
}

namespace {
// The head is passed by reference so it can move on when the first entry leaves. The display must
// be in the list given, or the wrong head would be kept.
void unlink(CarryInfoList*& head, CarryInfoList* d) {
  if (d->mPrev != nullptr) d->mPrev->mNext = d->mNext;
  if (d->mNext != nullptr) d->mNext->mPrev = d->mPrev;
  if (head == d) head = d->mNext;
  d->mPrev = d->mNext = nullptr;
}
void pushFront(CarryInfoList*& head, CarryInfoList* d) {
  d->mPrev = nullptr;
  d->mNext = head;
  if (head != nullptr) head->mPrev = d;
  head = d;
}
}  // namespace

CarryInfoList* CarryInfoMgr::attachDisplay(CarryInfoOwner* owner) {
  if (owner == nullptr) return nullptr;
  for (CarryInfoList* d = mActive; d != nullptr; d = d->mNext) {
    // An owner holds at most one display; asking again returns it with its motion untouched.
    // showFor() restarts it instead.
    if (d->mOwner == owner) return d;
  }
  CarryInfoList* d = mFree;
  if (d == nullptr) return nullptr;
  unlink(mFree, d);
  d->mOwner = owner;
  // A pooled display still has the state of its last use, so it is reset before it joins the
  // active list.
  d->mState = CarryNumberState();
  pushFront(mActive, d);
  return d;
}

CarryInfoList* CarryInfoMgr::showFor(CarryInfoOwner* owner) {
  CarryInfoList* d = attachDisplay(owner);
  if (d != nullptr) d->restart();
  return d;
}

void CarryInfoMgr::freeDisplay(CarryInfoList* display) {
  unlink(mActive, display);
  display->mOwner = nullptr;
  display->mState.mState = CarryNumberState::kHidden;
  pushFront(mFree, display);
}

// Removes the display at once, without a fade. An owner must do this before it is destroyed,
// because update() keeps calling it through mOwner.
void CarryInfoMgr::detachDisplay(CarryInfoOwner* owner) {
  for (CarryInfoList* d = mActive; d != nullptr; d = d->mNext) {
    if (d->mOwner == owner) {
      freeDisplay(d);
      return;
    }
  }
}

void CarryInfoMgr::showMoney(const Vector3f& position, int value) {
  PokoInfoOwner* record = mFreeMoney;
  CarryInfoList* d = record != nullptr ? attachDisplay(record) : nullptr;
  // The tick trace tells each money pop-up: its value, its place and
  // whether a display was free for it.
  if (qstl::harness::tick_trace()) {
    qstl::os::report("money tick %" PRIu32 " %d at %.1f %.1f %.1f shown %d\n", qstl::harness::current_tick(), value,
                     static_cast<double>(position.x), static_cast<double>(position.y),
                     static_cast<double>(position.z), d != nullptr ? 1 : 0);
  }
  // With no free record or display the pop-up is dropped. The record has not left the free list
  // yet, so nothing needs undoing.
  if (d == nullptr) return;
  // Must come before the next line, which overwrites the link to the rest of the free list.
  mFreeMoney = record->mNextRecord;
  record->mNextRecord = mActiveMoney;
  mActiveMoney = record;
  record->mDisplay = d;
  record->mPosition = position;
  record->mValue = value;
  record->mTimer = 0.0f;
  d->restart();
}

void CarryInfoMgr::update() {
  const float dt = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  // Points at the link that leads to the current record, so a record can be taken out of the list
  // without tracking the one before it.
  PokoInfoOwner** link = &mActiveMoney;
  while (*link != nullptr) {
    PokoInfoOwner* record = *link;
    CarryInfoList* d = record->mDisplay;
    // The owner is checked because a finished display returns to the pool in the loop below and
    // may serve another owner before this record is looked at again.
    if (d != nullptr && !d->isFinished() && d->mOwner == record) {
      record->mTimer += dt;
      if (record->mTimer > kMoneyTime) close(d);
      link = &record->mNextRecord;
      continue;
    }
    *link = record->mNextRecord;
    record->mDisplay = nullptr;
    record->mNextRecord = mFreeMoney;
    mFreeMoney = record;
  }
  CarryInfoList* d = mActive;
  while (d != nullptr) {
    // Saved first, because freeDisplay() relinks d into the free list and the walk would continue
    // there.
    CarryInfoList* next = d->mNext;
    // Comes before the step, which needs the current use type and rise.
    if (d->mOwner != nullptr) d->mOwner->getDisplayParam(d->mParam);
    d->update();
    if (d->isFinished()) freeDisplay(d);
    d = next;
  }
}

void CarryInfoMgr::draw(Graphics& graphics) {
  // Displays are not drawn while a movie plays, but update() does not stop for it.
  if (moviePlayer != nullptr && moviePlayer->isPlaying()) return;
  Viewport* viewport = graphics.mCurrentViewport;
  if (viewport == nullptr || viewport->mCamera == nullptr) return;
  Matrix34* view = viewport->getMatrix(false);
  if (view != nullptr) drawWith(*view);
}

void CarryInfoMgr::drawWith(const Matrix34& view) {
  // The displays are glyphs of the digit texture alone: without it (a disc
  // lacking "item_0_9.bti") there is nothing to draw them with.
  if (mActive == nullptr || mTexture == nullptr) return;
  CarryInfoDraw::setDrawState();
  mTexture->load(0);
  for (CarryInfoList* d = mActive; d != nullptr; d = d->mNext) d->draw(view);
}

int CarryInfoMgr::getActiveCount() const {
  int n = 0;
  for (CarryInfoList* d = mActive; d != nullptr; d = d->mNext) ++n;
  return n;
}

// Counts records still lent out, including those whose pop-up is fading; a record leaves at the
// update after its display has ended.
int CarryInfoMgr::getActiveMoneyCount() const {
  int n = 0;
  for (PokoInfoOwner* r = mActiveMoney; r != nullptr; r = r->mNextRecord) ++n;
  return n;
}

}  // namespace Game
