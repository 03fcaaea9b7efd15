// File: Delvane/HurryUp2D.h
//
// The hurry-up banner and the day-end countdown of the ground HUD's
// scene: screen objects named "HurryUp2D" and "DayEndCount" that the
// scene starts when the day clock reaches their ratios, each reading its
// record inside the ground record. This first version runs for the
// banner's time (3 s) and counts its starts; the screens' pictures come
// with the Delvane screens. Game thread.
#pragma once

#include <cstdint>

#include "Screen/screenObj.h"

namespace Delvane {

class TTimedBanner : public ::Screen::ObjBase {
 public:
  TTimedBanner(const char* name, std::uint32_t member) : mMember(member) { setName(name); }

  int mStarts = 0;
  float mTime = 0.0f;
  // The day ratios of its record when it last ran.
  float mCurrent = 0.0f, mStartRatio = 0.0f;

 protected:
  bool onStart(const ::Screen::StartSceneArg*) override;
  bool updateMain() override;
  void onDraw(Graphics&) override {}

 private:
  std::uint32_t mMember;
};

class THurryUp2D : public TTimedBanner {
 public:
  THurryUp2D();
};

class TDayEndCount : public TTimedBanner {
 public:
  TDayEndCount();
};

}  // namespace Delvane
