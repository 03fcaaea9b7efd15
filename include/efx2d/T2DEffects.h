// File: efx2d/T2DEffects.h
//
// The screens' 2D effects by name: the cursor, count sparkle, cave and
// versus names, sensors and sprays of the HUD (common file, slot 0), the
// file-select effects and the world map's effects (the screen's own file,
// slot 1), with the adjustments their creates make. Game thread only.
#pragma once

#include "efx2d/efx2dBase.h"

namespace efx2d {

// Slot 1: the screen's own particle file.
template <typename T>
T& onScreenFile(T& effect, std::uint8_t group = 0) {
  effect.mResourceSlot = 1;
  effect.mGroup = group;
  return effect;
}

// Follows its own position; id 1 instead of 0 at 60 frames per second.
class T2DCursor : public TChasePos {
 public:
  T2DCursor() : TChasePos(&mCursorPosition, 0) {}
  bool create(Arg* arg) override;
  Vector2f mCursorPosition;
  float mScale = 1.0f;
};

class T2DCountKira : public TForever {
 public:
  T2DCountKira() : TForever(8) { mGroup = 4; }
  bool create(Arg* arg) override;
  float mScale = 1.0f;
};

struct T2DChangesmoke : TSimple1 { T2DChangesmoke() : TSimple1(7) {} };
struct T2DExtractUp : TSimple1 { T2DExtractUp() : TSimple1(9) {} };
struct T2DChalDive : TForever { T2DChalDive() : TForever(5) {} };
struct T2DChalDiveEnd : TSimple1 { T2DChalDiveEnd() : TSimple1(6) {} };
struct T2DCavecomp : TSimple2 { T2DCavecomp() : TSimple2(10, 11) {} };
struct T2DCavecompLoop : TForever { T2DCavecompLoop() : TForever(12) {} };
struct T2DGoChal : TSimple2 { T2DGoChal() : TSimple2(16, 17) {} };
struct T2DGoBatl : TSimple3 { T2DGoBatl() : TSimple3(13, 14, 15) {} };
struct T2DBattleDive : TSimple3 { T2DBattleDive() : TSimple3(2, 3, 4) {} };
struct T2DSensorAct : TSimple2 { T2DSensorAct() : TSimple2(24, 25) {} };
struct T2DSensorComp : TSimple2 { T2DSensorComp() : TSimple2(36, 37) {} };
struct T2DSensorGet : TSimple3 { T2DSensorGet() : TSimple3(26, 27, 28) {} };
struct T2DSprayset : TSimple2 { T2DSprayset() : TSimple2(34, 35) {} };
struct T2DCvnameCave : TForeverN<3> { T2DCvnameCave() : TForeverN<3>(18, 19, 20) {} };
struct T2DCvnameVs : TForeverN<2> { T2DCvnameVs() : TForeverN<2>(22, 23) {} };
struct T2DCvnameChal : TForever { T2DCvnameChal() : TForever(21) {} };
struct T2DOtakantei : TForeverN<5> { T2DOtakantei() : TForeverN<5>(29, 30, 31, 32, 33) {} };

// Scaled by the argument's scale ("ArgScale").
class T2DSensorGet_forVS : public TSimple2 {
 public:
  T2DSensorGet_forVS() : TSimple2(26, 27) {}
  bool create(Arg* arg) override;
};

// Scaled, with primary and environment colours ("ArgScaleColorColor").
class T2DSprayset_forVS : public TSimple2 {
 public:
  T2DSprayset_forVS() : TSimple2(34, 35) {}
  bool create(Arg* arg) override;
};

namespace FileSelect {

struct ArgFilecopy : Arg {
  ArgFilecopy(float x, float y, float x2, float y2, Colour colour) : Arg(x, y), mPosition2{x2, y2}, mColor(colour) {}
  const char* getName() override { return "ArgFilecopy"; }
  Vector2f mPosition2;
  Colour mColor;
};

// Stretched from the first point to the second: turned onto the line
// between them, scale = distance / 200.
class T2DFilecopyBase : public TForever {
 public:
  explicit T2DFilecopyBase(std::uint16_t id) : TForever(id) { mResourceSlot = 1; }
  bool create(Arg* arg) override;
};
struct T2DFilecopy : T2DFilecopyBase { T2DFilecopy() : T2DFilecopyBase(0) {} };
struct T2DFilecopyM : T2DFilecopyBase { T2DFilecopyM() : T2DFilecopyBase(1) {} };

struct T2DFiledecide : TSimple2 { T2DFiledecide() : TSimple2(2, 3) { mResourceSlot = 1; } };

// Tinted with the argument's colour ("ArgColor").
class T2DFileColour : public TSimple1 {
 public:
  explicit T2DFileColour(std::uint16_t id) : TSimple1(id) { mResourceSlot = 1; }
  bool create(Arg* arg) override;
};
struct T2DFiledelete : T2DFileColour { T2DFiledelete() : T2DFileColour(4) {} };
struct T2DFiledeleteM : T2DFileColour { T2DFiledeleteM() : T2DFileColour(5) {} };
struct T2DFilecopied : T2DFileColour { T2DFilecopied() : T2DFileColour(9) {} };

struct T2DFilesel : TChasePos {
  explicit T2DFilesel(const Vector2f* p = nullptr) : TChasePos(p, 6) { mResourceSlot = 1; }
};
struct T2DFileselM : TChasePos {
  explicit T2DFileselM(const Vector2f* p = nullptr) : TChasePos(p, 7) { mResourceSlot = 1; }
};
struct T2DFiledeleting : TForever { T2DFiledeleting() : TForever(10) { mResourceSlot = 1; } };
struct T2DFiledeletingM : TForever { T2DFiledeletingM() : TForever(11) { mResourceSlot = 1; } };

}  // namespace FileSelect

namespace WorldMap {

struct ArgDirScale : Arg {
  ArgDirScale(float x, float y, float dx, float dy, float scale) : Arg(x, y), mDir{dx, dy}, mScale(scale) {}
  const char* getName() override { return "ArgDirScale"; }
  Vector2f mDir;
  float mScale;
};

// Remembers the emitter's local scale; setScale scales it and the
// particles.
class TChaseScaled : public TChasePosDir {
 public:
  TChaseScaled(const Vector2f* p, const Vector2f* d, std::uint16_t id) : TChasePosDir(p, d, id) {
    mResourceSlot = 1;
    mGroup = 3;
  }
  bool create(Arg* arg) override;
  void setScale(float scale);
  float mLocalScale[3] = {1.0f, 1.0f, 1.0f};
};
struct T2DOnyonKira : TChaseScaled {
  T2DOnyonKira(const Vector2f* p = nullptr, const Vector2f* d = nullptr) : TChaseScaled(p, d, 0) {}
};
struct T2DRocketB : TChaseScaled {
  T2DRocketB(const Vector2f* p = nullptr, const Vector2f* d = nullptr) : TChaseScaled(p, d, 2) {}
};

class T2DRocketGlow : public TChasePosDir {
 public:
  T2DRocketGlow(const Vector2f* p = nullptr, const Vector2f* d = nullptr) : TChasePosDir(p, d, 3) {
    mResourceSlot = 1;
    mGroup = 2;
  }
  void setScale(float scale);
};

class TSimple_ArgDirScale : public TSimple1 {
 public:
  explicit TSimple_ArgDirScale(std::uint16_t id) : TSimple1(id) {
    mResourceSlot = 1;
    mGroup = 3;
  }
  bool create(Arg* arg) override;
};
struct T2DRocketA : TSimple_ArgDirScale { T2DRocketA() : TSimple_ArgDirScale(1) {} };

struct T2DMapFlare : TChasePos {
  explicit T2DMapFlare(const Vector2f* p = nullptr) : TChasePos(p, 4) {
    mResourceSlot = 1;
    mGroup = 2;
  }
};
struct T2DShstar1 : TChasePos {
  explicit T2DShstar1(const Vector2f* p = nullptr) : TChasePos(p, 7) {
    mResourceSlot = 1;
    mGroup = 2;
  }
};

// Scaled by the argument's scale ("ArgScale").
class T2DNewmap : public TSimple2 {
 public:
  T2DNewmap() : TSimple2(5, 6) {
    mResourceSlot = 1;
    mGroup = 2;
  }
  bool create(Arg* arg) override;
};
class T2DShstar2 : public TSimple1 {
 public:
  T2DShstar2() : TSimple1(8) {
    mResourceSlot = 1;
    mGroup = 2;
  }
  bool create(Arg* arg) override;
};

}  // namespace WorldMap

}  // namespace efx2d
