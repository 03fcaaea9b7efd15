// File: Game/GenObjects.h
//
// The generator objects of the registered kinds: items ("item"), pellets
// ("pelt"), tuffs ("tuff"), the captains' start ("navi") and enemies
// ("teki"). Each reads and writes its settings in a generator record and
// births its creature through the kind's manager. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Generator.h"

namespace Game {

class BaseGenItemMgr;
class BasePelletMgr;
struct GenItemParm;
struct PelletGenParm;

class GenItem : public GenObject {
 public:
  GenItem();
  ~GenItem() override;
  static GenObject* create() { return new GenItem(); }

  void writeBody(Stream& stream) override;
  void readBody(Stream& stream) override;
  void parmChanged(void* value) override;
  int managerQuery() override;
  void registerUse(Generator* generator, bool flag) override;
  Creature* generate(Generator* generator) override;
  Creature* birth(GenArg& arg) override;

  int mMgrIndex = -1;
  Vector3f mRotation{0.0f, 0.0f, 0.0f};  // degrees
  BaseGenItemMgr* mMgr = nullptr;
  GenItemParm* mParm = nullptr;
};

class GenPellet : public GenObject {
 public:
  GenPellet();
  ~GenPellet() override;
  static GenObject* create() { return new GenPellet(); }

  void writeBody(Stream& stream) override;
  void readBody(Stream& stream) override;
  void parmChanged(void* value) override;
  int managerQuery() override;
  void registerUse(Generator* generator, bool flag) override;
  Creature* generate(Generator* generator) override;
  Creature* birth(GenArg& arg) override;
  void debugText(char* buffer) override;

  std::uint8_t mMgrID = 255;
  Vector3f mRotation{0.0f, 0.0f, 0.0f};  // degrees
  BasePelletMgr* mMgr = nullptr;
  PelletGenParm* mParm = nullptr;
};

class GenObjectTuff : public GenObject {
 public:
  GenObjectTuff();
  static GenObject* create() { return new GenObjectTuff(); }

  // Compact form: the colour as one byte.
  void writeCompactParms(Stream& stream) override;
  void readCompactParms(Stream& stream) override;
  // Births count tuffs scattered within radius 10 (all at the point for a
  // self-sustaining colour-2 generator); the last one is the result.
  Creature* generate(Generator* generator) override;
  Creature* birth(GenArg& arg) override;

  Parm<int> mColour;          // p000
  Parm<int> mCount;           // p001
  Parm<int> mSelfSustaining;  // p002
};

class GenObjectNavi : public GenObject {
 public:
  GenObjectNavi();
  static GenObject* create() { return new GenObjectNavi(); }
  Creature* generate(Generator* generator) override;
  Creature* birth(GenArg& arg) override;

  Parm<float> mStartDirection;  // p000, degrees
};

// The enemy generator object: births an enemy of its type facing its
// direction through the general enemy manager.
class GenObjectEnemy : public GenObject {
 public:
  GenObjectEnemy();
  static GenObject* create() { return new GenObjectEnemy(); }
  Creature* generate(Generator* generator) override;
  Creature* birth(GenArg& arg) override;

  Parm<int> mEnemyType;    // p000
  Parm<float> mDirection;  // p001, degrees
};

}  // namespace Game
