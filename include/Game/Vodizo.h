// File: Game/Vodizo.h
//
// The three Vodizo kinds over the family base: red (`Game::Vodizo`, type
// 2), blue (`Game::BlueVodizo`, 42: it wakes only when prey comes near)
// and yellow (`Game::YellowVodizo`, 43: its fur effect follows its
// motions and falls off below half life). They share one loaded model and
// animation set and differ in type id, manager name and two body
// textures, which each object puts on the shared model before it is
// drawn. Game thread only.
#pragma once

#include <cstdint>

#include "Game/VodizoBase.h"

class CNode;

namespace Game {

namespace VodizoBase {

// The loaded image of a texture file in auxiliary memory, or null.
void* loadTexture(const char* path);
// Whether a kind's texture file holds a 32-byte image header and the whole
// image and palette it addresses: what a swap onto a texture-table entry
// needs of it.
bool isSkinFile(const void* file, std::uint64_t size);
// Copies a 32-byte image header over a texture-table entry and rebases
// its image-data (byte 28) and palette (byte 12) offsets to the loaded
// image.
void patchTextureEntry(std::uint8_t* entry, const std::uint8_t* image);
// The object's materials record their differences (the textures of the
// patched table among them) into its own packets' difference lists.
void recordKindTextures(EnemyBase* enemy);
// Puts the manager's two images on the shared model's texture table and
// records them into the object's packets.
void applyKindTextures(EnemyBase* enemy, void* moyou, void* swallow);

// A kind's manager: the object array, the parameters and the two texture
// images loaded from auxiliary memory only.
template <class T>
class KindMgr : public Mgr {
 public:
  KindMgr(int objects, std::uint8_t modelType, const char* name, const char* moyou, const char* swallow)
      : Mgr(objects, modelType), mMoyouPath(moyou), mSwallowPath(swallow) {
    setName(name);
  }
  int getEnemyTypeID() override { return T::kType; }
  void doAlloc(int count) override { mObjs = new T[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjs[index]; }
  void createParms() override { init(new Parms()); }
  void loadTexData() override {
    mMoyou = loadTexture(mMoyouPath);
    mSwallow = loadTexture(mSwallowPath);
  }
  void* getMoyouTexture() override { return mMoyou; }
  void* getSwallowTexture() override { return mSwallow; }

  const char* mMoyouPath;
  const char* mSwallowPath;
  void* mMoyou = nullptr;
  void* mSwallow = nullptr;
  T* mObjs = nullptr;
};

}  // namespace VodizoBase

namespace Vodizo {
class Obj : public VodizoBase::Obj {
 public:
  static constexpr int kType = 2;
  int getEnemyTypeID() override { return kType; }
  void changeMaterial() override;
};
class Mgr : public VodizoBase::KindMgr<Obj> {
 public:
  Mgr(int objects, std::uint8_t modelType)
      : KindMgr(objects, modelType, "赤チャッピーマネージャ", "/enemy/data/Vodizo/moyou_565.1.bti",
                "/enemy/data/Vodizo/swallow_565.1.bti") {}
};
}  // namespace Vodizo

namespace BlueVodizo {
class Obj : public VodizoBase::Obj {
 public:
  static constexpr int kType = 42;
  int getEnemyTypeID() override { return kType; }
  void changeMaterial() override;
};
class Mgr : public VodizoBase::KindMgr<Obj> {
 public:
  Mgr(int objects, std::uint8_t modelType)
      : KindMgr(objects, modelType, "青チャッピーマネージャ", "/enemy/data/BlueVodizo/moyou_565.3.bti",
                "/enemy/data/BlueVodizo/swallow_565.3.bti") {}
};
}  // namespace BlueVodizo

namespace YellowVodizo {
class Obj : public VodizoBase::Obj {
 public:
  static constexpr int kType = 43;
  Obj();
  int getEnemyTypeID() override { return kType; }
  void changeMaterial() override;
  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doUpdateCommon() override;
  void createEffect() override;
  void setupEffect() override;
  void startWaitingBirthTypeDrop() override;
  void finishWaitingBirthTypeDrop() override;
  void doEffectsSuspend() override;
  void doEffectsResume() override {}
  // The fur's alpha step of one frame.
  void updateFur();

  efx::TKevodizoTest mFurBody;
  efx::TKevodizoTest* mFur = nullptr;
  efx::TKevodizoOff mFurOff;
  std::uint8_t mFurAlpha = 255;
  std::uint8_t mFurFull = 1;
  CNode*** mEffectTable = nullptr;
  // Fur-off effects started (counted beside the effect).
  int mFurOffs = 0;
};
class Mgr : public VodizoBase::KindMgr<Obj> {
 public:
  Mgr(int objects, std::uint8_t modelType)
      : KindMgr(objects, modelType, "黄チャッピーマネージャ", "/enemy/data/YellowVodizo/moyou_565.2.bti",
                "/enemy/data/YellowVodizo/swallow_565.2.bti") {}
  void loadAnimData() override;
  CNode** mEffectTable = nullptr;
};
}  // namespace YellowVodizo

}  // namespace Game
