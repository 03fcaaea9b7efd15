// File: Game/CarryInfoMgr.h
//
// The carry numbers: above a carried object, facing the camera, how many
// tufflets carry it against how many it needs (3 over 5), and the money
// pop-up when a nest takes a treasure in. A pool of displays (48 in the
// story mode, 64 in the others) made with each day's or floor's float
// memory; each owner fills a `CarryInfoParam` every frame and its display
// springs up, stays and sinks or fades. Digits come from "item_0_9.bti":
// 0 to 9, the separator (10) and the money sign (11). Null outside a day
// or floor. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

class Graphics;
class QUTTexture;

namespace Game {

struct CarryInfoParam {
  enum UseType : std::int32_t { kCarry = 0, kMoney = 1 };
  std::int32_t mUseType = kCarry;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mRise = 50.0f;
  std::uint8_t mFlag = 0;
  std::uint8_t mColour = 6;
  std::uint16_t mCurrent = 0;
  std::uint16_t mRequired = 0;
  std::int32_t mEmphasis = 0;
  std::int32_t mValue = 0;
};

class CarryInfoOwner {
 public:
  virtual ~CarryInfoOwner() = default;
  virtual void getDisplayParam(CarryInfoParam& param) = 0;
};

struct CarryNumberState {
  enum State : std::uint8_t { kShowing = 0, kClosing = 1, kHidden = 2 };
  float mVelocity = 0.0f;
  float mHeight = 0.0f;
  float mScale = 0.0f;
  std::uint8_t mState = kHidden;
  std::uint8_t mAlpha = 0;
  std::uint8_t mCounter = 0;
};

// One display; the pool holds them in one array made with the manager.
class CarryInfoList : public QKRHeapObject {
 public:
  CarryInfoList* mPrev = nullptr;
  CarryInfoList* mNext = nullptr;
  CarryInfoOwner* mOwner = nullptr;
  CarryInfoParam mParam;
  CarryNumberState mState;

  void restart() {
    mState.mState = CarryNumberState::kShowing;
    mState.mCounter = 0;
  }
  // One frame of the spring, the fade or the sink.
  void update();
  void draw(const Matrix34& view);
  bool isFinished() const { return mState.mState == CarryNumberState::kHidden; }
};

// A money pop-up's owner.
class PokoInfoOwner : public CarryInfoOwner, public CNode {
 public:
  void getDisplayParam(CarryInfoParam& param) override;
  CarryInfoList* mDisplay = nullptr;
  float mTimer = 0.0f;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  std::int32_t mValue = 0;
  PokoInfoOwner* mNextRecord = nullptr;
};

class CarryInfoMgr : public QKRHeapObject {
 public:
  static constexpr int kMoneyRecords = 5;
  static constexpr float kMoneyTime = 1.5f;
  static constexpr const char* kDigits = "item_0_9.bti";

  explicit CarryInfoMgr(int count);
  ~CarryInfoMgr();

  // The digit texture (nothing when the archive or the image is missing).
  void loadResource();
  CarryInfoList* attachDisplay(CarryInfoOwner* owner);
  void detachDisplay(CarryInfoOwner* owner);
  // attachDisplay, then the display starts again.
  CarryInfoList* showFor(CarryInfoOwner* owner);
  void close(CarryInfoList* display) {
    if (display != nullptr) display->mState.mState = CarryNumberState::kClosing;
  }
  void showMoney(const Vector3f& position, int value);
  void update();
  void draw(Graphics& graphics);
  // The drawing of the displays with a view matrix (the camera's).
  void drawWith(const Matrix34& view);
  int getActiveCount() const;
  int getActiveMoneyCount() const;

  // The display count of the pool.
  int mCount;
  CarryInfoList* mDisplays = nullptr;
  CarryInfoList* mActive = nullptr;
  CarryInfoList* mFree = nullptr;
  PokoInfoOwner mMoney[kMoneyRecords];
  PokoInfoOwner* mActiveMoney = nullptr;
  PokoInfoOwner* mFreeMoney = nullptr;
  QUTTexture* mTexture = nullptr;

 private:
  void freeDisplay(CarryInfoList* display);
};

// The drawing of numbers and glyphs (shared by the displays and tests):
// a glyph is a quad of side 14k with its twelfth of the digit strip.
namespace CarryInfoDraw {
// The x offsets of the digit slots of a number with `digits` digits (1 to
// 4) at scale k; the count written.
int digitOffsets(int digits, float k, float out[4]);
// The number's digits, most significant first; values outside 0..9999
// are clamped into it. The count (1 to 4).
int digitsOf(int value, int out[4]);
void drawGlyph(int glyph, float x, float y, float k, const std::uint8_t colour[4]);
// Centred on x; the width value (7k plus the spread of the digits).
float drawNumber(int value, float x, float y, float k, const std::uint8_t colour[4]);
float numberWidth(int digits, float k);
void setDrawState();
}  // namespace CarryInfoDraw

extern CarryInfoMgr* carryNumberMgr;

}  // namespace Game
