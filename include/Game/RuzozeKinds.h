// File: Game/RuzozeKinds.h
//
// The Ruzoze family's three kinds on its one shared model: the
// Ruzozemushi (type 9), the Wealthy (type 10), which sparkles and drops
// 5-pellets, and the Fart (type 11), whose every run starts with a fart
// that gasses the spot behind it for 2.5 seconds. Each wears its own body
// colour and texture and drops its own rewards by the number of hits it
// took in this appearance; the third hit sends it in. A body texture that
// does not load, or whose header points outside its file, stops the game
// at the kind's manager. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Ruzoze.h"
#include "efx/efxEnemyFamily.h"

namespace Game {

namespace Ruzoze {

// A kind's manager: its objects and the body texture its kind loads.
template <class KindObj, int Type>
class KindMgr : public Mgr {
 public:
  using Mgr::Mgr;
  int getEnemyTypeID() override { return Type; }
  void doAlloc(int count) override { mObjs = new KindObj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjs[index]; }
  void createParms() override { init(new Parms()); }
  void* getBodyTexture() override { return mBodyTexture; }

  KindObj* mObjs = nullptr;
  void* mBodyTexture = nullptr;
};

}  // namespace Ruzoze

namespace Ruzozemushi {

constexpr int kType = 9;
inline constexpr const char* kTexturePath = "/enemy/data/Ruzoze/ruzoze_s3tc.bti";
constexpr std::uint32_t kPressSe = 0x5873;

class Obj : public Ruzoze::Obj {
 public:
  int getEnemyTypeID() override { return kType; }
  // The kind's colour and texture on the shared body.
  void changeMaterial() override;
  // The first hit: one 1-pellet (a yellow drop in a cave); the second two
  // yellow drops; the third the red drop once its demo is seen, else
  // three yellow ones.
  void createHitItems() override;
  void onPressStart() override;
};

class Mgr : public Ruzoze::KindMgr<Obj, kType> {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void loadTexData() override;
};

}  // namespace Ruzozemushi

namespace Wealthy {

constexpr int kType = 10;
inline constexpr const char* kTexturePath = "/enemy/data/Wealthy/oogane_s3tc.bti";
constexpr std::uint32_t kPressSe = 0x5880;

class Obj : public Ruzoze::Obj {
 public:
  int getEnemyTypeID() override { return kType; }
  void changeMaterial() override;
  // The first hit: three 5-pellets (three yellow drops in a cave); later
  // ones the red drop once its demo is seen, else three yellow ones.
  void createHitItems() override;
  // The sparkle on its body while it is out.
  void onAppearFinished() override;
  void onVanish() override;
  void kindEndMovie() override;
  void kindStartMovie() override;
  void onPressStart() override;

  // Lives in the object (the enemy heap runs no destructors).
  efx::TOoganeKira mSparkle;
};

class Mgr : public Ruzoze::KindMgr<Obj, kType> {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void loadTexData() override;
};

}  // namespace Wealthy

namespace Fart {

constexpr int kType = 11;
inline constexpr const char* kTexturePath = "/enemy/data/Fart/babaruzoze_s3tc.bti";
// How long a fart's gas lasts, in seconds (also: no gas).
constexpr float kGasTime = 2.5f;
constexpr std::uint32_t kFartSe = 0x5960;
constexpr std::uint32_t kPressKeySe = 0x5961;
constexpr std::uint32_t kGasSe = 0x5164;
constexpr std::uint32_t kOutSe = 0x5162;

class Obj : public Ruzoze::Obj {
 public:
  Obj() { mGasTimer = kGasTime; }
  int getEnemyTypeID() override { return kType; }
  void changeMaterial() override;
  // Three yellow drops; later hits the dark drop once its demo is seen.
  void createHitItems() override;
  // No gas; the origin at the Fart.
  void initKind() override;
  // Its cloud about it while it is out.
  void onAppearFinished() override;
  void onVanish() override;
  // The fart: gas for 2.5 seconds fp40 x fp20 behind its body.
  void onMoveStart() override;
  void kindEndMovie() override;
  void kindStartMovie() override;
  void onPressKey() override;
  // The base's, the gas, then its sound while out of the ground.
  void doUpdateCommon() override;
  // While the gas lasts: every captain and tuff within fp22 of the origin
  // (horizontally and strictly vertically) is gassed.
  void updateGas();

  float mGasTimer;
  Vector3f mGasOrigin{0.0f, 0.0f, 0.0f};
  // Lives in the object (the enemy heap runs no destructors).
  efx::TBabaFly_ver01 mCloud;
};

class Mgr : public Ruzoze::KindMgr<Obj, kType> {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void loadTexData() override;
};

}  // namespace Fart

namespace Ruzoze {

// The kind's body texture at the path, checked against its file; the
// game stops at the file's line without it. Null then.
void* loadKindTexture(const char* path, const char* file);
// The kind's colour on the material "karada" and its texture on the
// shared model's first texture, recorded for the object.
void applyKindBody(Obj* obj, std::uint8_t grey);

}  // namespace Ruzoze

}  // namespace Game
