// File: cw/HudScreens.h
//
// The tuned screens of the field HUD and of the menus that show counts:
// the plant-creature counter (above ground, in caves and in the one-player
// challenge), the spray display with its count watch, the radar map's
// tallies and the nest container's counts, and the list that loads, scales
// and draws the screens of one HUD together. Game thread.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "Quarto/QKernel/QKRHeap.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenGauges.h"
#include "efx2d/T2DEffects.h"

class Graphics;
class QKRArchive;

namespace cw::Screen {

class DispMemberSMenuMap;
class DispMemberContena;

// The counters' block of the ground and cave records.
struct CounterStatus {
  float mDayTime = 0.0f;
  std::int32_t mDay = 0;
  std::int32_t mOwnedTotal = 1234;
  std::int32_t mFloor = 0;
  std::int32_t mFieldCount = 50;
  std::uint8_t mCounterFlag = 0;
  std::int32_t mPokos = 0;
};

class HudScreenList : public QKRHeapObject {
 public:
  static constexpr std::uint32_t kLoadOptions = 0x1040000;

  explicit HudScreenList(int capacity);
  ~HudScreenList();
  HudScreenList(const HudScreenList&) = delete;
  HudScreenList& operator=(const HudScreenList&) = delete;

  // Loads the layout into the screen and appends it; -1 when full. The
  // screen takes the port's widescreen anchoring for the layout's name.
  int addScreen(const char* layout, T2DScreen::Mgr_tuning* screen, std::uint32_t options, QKRArchive* archive);
  void setScale(float s);
  void setRotation(float cx, float cy, char axis, float angle);
  void update();
  // Every screen in list order with a fresh orthographic context.
  void draw(Graphics& graphics);

  int mCapacity = 0;
  int mCount = 0;
  T2DScreen::Mgr_tuning** mScreens = nullptr;
  int* mSlots = nullptr;
};

class TuffletCounter : public T2DScreen::Mgr_tuning {
 public:
  void setStatus(const CounterStatus& counters, const NaviStatus& navi);
  virtual void setupCounters(QKRArchive* archive);
  void setDayIconOut(bool out) { mDayIconOut = out; }
  void update() override;

  // The counters watch these copies (as unsigned values).
  CounterStatus mCounters;
  NaviStatus mNavi;
  CallBack_CatchTuff* mCatchTuff = nullptr;
  bool mDayIconOut = false;
  Q2DPane* mDayIcon = nullptr;
  float mDayIconHomeX = 0.0f, mDayIconHomeY = 0.0f;
  float mDayIconX = 0.0f;
  ScaleMgr mDayIconScale;

 protected:
  void setupCommon(QKRArchive* archive, bool dayIconOut);
  void findDayIcon();
  const std::uint32_t* watch(const std::int32_t& field) const {
    return reinterpret_cast<const std::uint32_t*>(&field);
  }
};

class TuffletCounterCave : public TuffletCounter {
 public:
  void setupCounters(QKRArchive* archive) override;
};

class TuffletCounterChallenge1P : public TuffletCounter {
 public:
  void setupCounters(QKRArchive* archive) override;
};

// The spray counts and their rises.
struct SprayWatch {
  Q2DPane* mCountPanes[2] = {};  // "toyo_13", "toyo_12"
  NaviStatus mNavi;
  std::int32_t mPrevious[2] = {10, 10};
  efx2d::T2DExtractUp mCountUp;
  ScaleMgr* mWobbles[2] = {};
  float mEffectOffsetX = 20.0f;
  bool mFirst = true;

  void update();
};

class DopingScreen : public T2DScreen::Mgr_tuning {
 public:
  void setup(QKRArchive* archive);
  void setNaviStatus(const NaviStatus& navi);
  // A shown spray is at full size at once.
  void setSprayShown(bool shown0, bool shown1);
  void appearSpray0();
  void appearSpray1();
  void appearKey() { mKeyAppearing = true; }
  void setOffset(float x, float y) {
    mOffsetX = x;
    mOffsetY = y;
  }
  void update() override;

  SprayWatch mWatch;
  Q2DPane* mAll = nullptr;
  Q2DPane* mSpray[2] = {};  // "Nspray0", "Nspray1"
  Q2DPane* mKey = nullptr;  // "Njujikey"
  Q2DPane* mBar[2] = {};    // "jb_r", "jb_y"
  float mHomeX = 0.0f, mHomeY = 0.0f;
  float mOffsetX = 0.0f, mOffsetY = 0.0f;
  bool mShown[2] = {};
  bool mAppearing[2] = {};
  bool mKeyAppearing = false;
  float mGrow[3] = {};
  ScaleMgr mScales[3];
  efx2d::T2DSprayset mSprayset;
};

class MapCounter : public T2DScreen::Mgr_tuning {
 public:
  static constexpr int kCounters = 11;
  // `values` are the record's 32-bit values after its equipment flags.
  explicit MapCounter(const std::uint32_t* values) : mValues(values) {}
  void setup(QKRArchive* archive);
  void setVisibleRed(bool on) { pair(0, on); }
  void setVisibleYellow(bool on) { pair(1, on); }
  void setVisibleBlue(bool on) { pair(2, on); }
  void setVisibleWhite(bool on) { pair(3, on); }
  void setVisibleBlack(bool on) { pair(4, on); }
  void setVisibleFree(bool on) {
    if (mMothers[10] != nullptr) mMothers[10]->setVisible(on);
  }

  const std::uint32_t* mValues;
  Q2DPane* mMothers[kCounters] = {};

 private:
  void pair(int colour, bool on) {
    for (int i : {colour, colour + 5}) {
      if (mMothers[i] != nullptr) mMothers[i]->setVisible(on);
    }
  }
};

class ContenaCounter : public T2DScreen::Mgr_tuning {
 public:
  // The four values: in the nest, moved (a magnitude), of the colour in
  // the party, in the area against the limit.
  ContenaCounter(const std::uint32_t* a, const std::uint32_t* b, const std::uint32_t* c, const std::uint32_t* d)
      : mValues{a, b, c, d} {}
  void setup(const char* layout, QKRArchive* archive);

  const std::uint32_t* mValues[4];
  CallBack_CounterRV* mCounters[4] = {};
};

}  // namespace cw::Screen
