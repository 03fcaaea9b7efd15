// File: Game/Kovodizo.h
//
// The three Kovodizo kinds over the family base: red (`Game::Kovodizo`,
// type 1), blue (`Game::BlueKovodizo`, 44) and yellow
// (`Game::YellowKovodizo`, 45). They share one loaded model and animation
// set and differ only in type id, manager name and body texture, which
// each object puts on the shared model before it is drawn. Game thread
// only.
#pragma once

#include <cstdint>

#include "Game/KovodizoBase.h"

namespace Game {

namespace KovodizoBase {

// A kind's manager: the object array, the parameters and the body texture
// image loaded from auxiliary memory only.
template <class T>
class KindMgr : public Mgr {
 public:
  KindMgr(int objects, std::uint8_t modelType, const char* name, const char* body)
      : Mgr(objects, modelType), mBodyPath(body) {
    setName(name);
  }
  int getEnemyTypeID() override { return T::kType; }
  void doAlloc(int count) override { mObjs = new T[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjs[index]; }
  void createParms() override { init(new Parms()); }
  void loadTexData() override;
  void* getBodyTexture() override { return mBody; }

  const char* mBodyPath;
  void* mBody = nullptr;
  T* mObjs = nullptr;
};

// Puts the kind's body image on entry 0 of the shared model's texture
// table and records it into the object's packets.
void applyBodyTexture(EnemyBase* enemy);
void* loadBodyTexture(const char* path);

template <class T>
void KindMgr<T>::loadTexData() {
  mBody = loadBodyTexture(mBodyPath);
}

template <int Type>
class KindObj : public Obj {
 public:
  static constexpr int kType = Type;
  int getEnemyTypeID() override { return kType; }
  void changeMaterial() override { applyBodyTexture(this); }
};

}  // namespace KovodizoBase

namespace Kovodizo {
class Obj : public KovodizoBase::KindObj<1> {};
class Mgr : public KovodizoBase::KindMgr<Obj> {
 public:
  Mgr(int objects, std::uint8_t modelType)
      : KindMgr(objects, modelType, "赤コチャッピーマネージャ", "/enemy/data/Kovodizo/kovodizo_body_s3tc.1.bti") {}
};
}  // namespace Kovodizo

namespace BlueKovodizo {
class Obj : public KovodizoBase::KindObj<44> {};
class Mgr : public KovodizoBase::KindMgr<Obj> {
 public:
  Mgr(int objects, std::uint8_t modelType)
      : KindMgr(objects, modelType, "青コチャッピーマネージャ", "/enemy/data/BlueKovodizo/kovodizo_body_s3tc.3.bti") {}
};
}  // namespace BlueKovodizo

namespace YellowKovodizo {
class Obj : public KovodizoBase::KindObj<45> {};
class Mgr : public KovodizoBase::KindMgr<Obj> {
 public:
  Mgr(int objects, std::uint8_t modelType)
      : KindMgr(objects, modelType, "黄コチャッピーマネージャ",
                "/enemy/data/YellowKovodizo/kovodizo_body_s3tc.2.bti") {}
};
}  // namespace YellowKovodizo

}  // namespace Game
