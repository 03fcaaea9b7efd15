// File: Game/GenObjects.h
//
// The generator objects of the registered kinds: items ("item"), pellets
// ("pelt"), tuffs ("tuff"), the captains' start ("navi") and enemies
// ("teki"). Each reads and writes its settings in a generator record and
// births its creature through the kind's manager. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyMgrBase.h"
#include "Game/Generator.h"

class Q3DModelData;

namespace Game {

class BaseItemMgr;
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
  BaseItemMgr* mMgr = nullptr;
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

// The most enemies one "teki" record places in a generation. A record
// registers the low 8 bits of its count, so a count from the file keeps
// those where it is read (4101 is read as 5): a record never places more
// than it registered, and a damaged count costs no more than a full pool
// (the draws and the spacing passes run over the count kept). A count
// below 0, which births nothing, is read as 0 (nothing registered).
constexpr int kMaxEnemyRecordMembers = 255;
inline std::int16_t boundEnemyRecordMembers(int count) {
  return static_cast<std::int16_t>(count < 0 ? 0 : (count & kMaxEnemyRecordMembers));
}

// The enemy generator object ("teki"): the type, how many, how they are
// scattered, the treasure they carry, the pellets they drop and a per-type
// settings object. It registers its count with the general enemy manager
// before allocation and births its enemies through it. Bodies of versions
// "0000" to "0005" are read; a non-finite radius or enemy size refuses
// the body.
class GenObjectEnemy : public GenObject {
 public:
  GenObjectEnemy();
  ~GenObjectEnemy() override;
  static GenObject* create() { return new GenObjectEnemy(); }

  void writeBody(Stream& stream) override;
  void readBody(Stream& stream) override;
  void draw(Graphics& graphics, Generator* generator) override;
  void registerUse(Generator* generator, bool flag) override { registerCount(generator); }
  void registerCount(Generator* generator);
  // Births this generation's enemies; returns null.
  Creature* generate(Generator* generator) override;
  Creature* birth(GenArg& arg) override;
  Q3DModelData* getModelData();
  // A settings object for the current type (the old one is dropped).
  void makeSettings();

  std::int32_t mType = 0;
  std::uint8_t mShape = 1;
  std::uint8_t mBirthType = 0;
  std::int16_t mNum = 1;
  float mRadius = 100.0f;
  float mFaceDir = 0.0f;  // degrees
  float mEnemySize = 0.0f;
  std::uint16_t mTreasureCode = 0;
  EnemyPelletInfo mPelletInfo;
  EnemyGeneratorBase* mSettings = nullptr;
  std::uint8_t mDrawFlags = 1;

 private:
  void readSettings(Stream& stream);
  void treasureCheck();
  // False (the body refused) for a non-finite value.
  bool checkFloats();
};

namespace Pelplant {
// The pellet plant's generator settings ("0001": pellet type, pellet
// size, size).
class Generator : public EnemyGeneratorBase {
 public:
  Generator() : EnemyGeneratorBase("ペレット草") { mVersion.setID(makeFourCharId("0001")); }
  void write(Stream& stream) override;
  void read(Stream& stream) override;
  std::uint32_t getVersion() override { return makeFourCharId("0001"); }
  void* getInitialSetting() override { return &mPelletType; }

  std::uint8_t mPelletType = 0;
  std::uint8_t mPelletSize = 1;
  std::uint8_t mSize = 0;
};
}  // namespace Pelplant

}  // namespace Game
