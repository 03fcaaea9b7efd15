// File: Game/PelletList.h
//
// The pellet configurations: five lists, one per pellet kind (0 number
// pellets, 1 carcasses, 2 fruit, 3 treasures, 4 equipment items), read once
// at boot from the region's "/user/Tresh/Pellet/%s/pelletlist_%s.szs" and
// kept for the run. Each config is a named tagged-parameter block; its
// strings are copied onto the kit heap the lists were read on. Game thread,
// and the disc thread during the resident load.
#pragma once

#include <cstdint>
#include <cstring>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/TagParameters.h"

class Stream;

namespace Game {

struct PelletConfig : public CNode, public QKRHeapObject {
  struct TParms : public TagParameters {
    TParms();
    StringTagParm mName;
    StringTagParm mArchive;
    StringTagParm mTxtArchive;
    StringTagParm mBmd;
    StringTagParm mAnimMgr;
    StringTagParm mCollTree;
    PrimTagParm<float> mRadius;
    PrimTagParm<float> mPRadius;
    PrimTagParm<float> mHeight;
    PrimTagParm<float> mInertiaScaling;
    StringTagParm mParticleType;
    PrimTagParm<int> mNumParticles;
    PrimTagParm<float> mParticleSize;
    PrimTagParm<float> mFriction;
    PrimTagParm<int> mMin;
    PrimTagParm<int> mMax;
    // The seeds a nest gives for it (colours matching: max, else min).
    PrimTagParm<int> mTuffCountMax;
    PrimTagParm<int> mTuffCountMin;
    StringTagParm mDynamics;
    PrimTagParm<int> mMoney;
    // "yes" for a treasure the story lets be collected once ("no" unset).
    StringTagParm mUnique;
    StringTagParm mIndirect;
    PrimTagParm<int> mNumPMotions;
    PrimTagParm<float> mDepth;
    PrimTagParm<float> mDepthMax;
    PrimTagParm<float> mDepthA;
    PrimTagParm<float> mDepthB;
    PrimTagParm<float> mDepthC;
    PrimTagParm<float> mDepthD;
    PrimTagParm<Vector3f> mOffset;
    // The first eight characters of the value, as raw bytes.
    PrimTagParm<std::uint64_t> mMessage;
    // Bit 0: shadow only while carried; bit 1: the material-change model load.
    PrimTagParm<std::uint16_t> mCode;
    // Picture-book number counted from 1; 0 none.
    PrimTagParm<std::uint16_t> mDictionary;
  };

  PelletConfig() : CNode("PelletConfig") {}
  ~PelletConfig() override;

  // A string key's value, or the word an unset key stands for.
  static const char* valueOr(const StringTagParm& parm, const char* unset) {
    return parm.mData != nullptr ? parm.mData : unset;
  }
  const char* getUnique() const { return valueOr(mParms.mUnique, "no"); }
  const char* getIndirect() const { return valueOr(mParms.mIndirect, "no"); }
  bool isUnique() const { return std::strcmp(getUnique(), "yes") == 0; }
  bool isNamed(const char* name) const {
    return mParms.mName.mData != nullptr && std::strcmp(mParms.mName.mData, name) == 0;
  }
  // Whether the name begins with `prefix` (only the prefix's length counts).
  bool matchesPrefix(const char* prefix) const {
    return mParms.mName.mData != nullptr && std::strncmp(mParms.mName.mData, prefix, std::strlen(prefix)) == 0;
  }

  TParms mParms;
  std::int16_t mIndex = -1;
  // "use" 1, "yes" 2, any other word 0.
  std::uint8_t mIndirectMode = 0;
};

struct PelletConfigList : public CNode {
  // The most configs one list holds (the codes keep the index in a byte).
  static constexpr int kMaxConfigs = 256;

  PelletConfigList() : CNode("PelletConfigList") {}
  ~PelletConfigList() override;

  // The count, then that many blocks; every config gets its list index and
  // indirect mode. A count that is negative, above kMaxConfigs or above the
  // blocks the text holds is refused ("bad pellet config count %d\n") before
  // anything is allocated, and the list stays empty.
  void read(Stream& stream);
  // The first config whose name begins with `name` (so "number1" finds a
  // "number10" listed before it); null when none.
  PelletConfig* getPelletConfig(const char* name);
  // Outside 0..count-1 a fatal assertion.
  PelletConfig* getPelletConfigAt(int index);
  // Null outside 0..count-1.
  PelletConfig* getConfig(int index);
  // The first config whose dictionary number is n + 1; null when none.
  PelletConfig* getPelletConfigByDictionaryNo(int n);
  // A config of that name, every other key at its default, after the
  // others (which keep only their names and indices): lists built in code.
  void append(const char* name);

  int mCount = 0;
  PelletConfig* mConfigs = nullptr;
};

namespace PelletList {

enum Kind { kNumber = 0, kCarcass, kFruit, kOtakara, kItem, kKindCount };

class Mgr : public QKRHeapObject {
 public:
  static const char* const kConfigFiles[kKindCount];

  // Loads the five lists; a missing archive or list stops the game.
  Mgr();
  virtual ~Mgr();
  // The manager with five empty lists, without loading (once).
  static Mgr* createEmpty();
  void load();
  // The archive's path for a region: "us" 0, "jpn" 5, any other region an
  // empty path (which no mount finds).
  static void makeArchivePath(int region, char* out, int capacity);

  PelletConfigList mLists[kKindCount];

  static Mgr* sInstance;

 private:
  struct EmptyTag {};
  explicit Mgr(EmptyTag);
};

// Creates the manager (and loads the lists) the first time.
Mgr* globalInstance();
// The list of a kind (0 to 4); any other kind stops the game.
PelletConfigList* getConfigList(int kind);
int getConfigCount(int kind);
// The first config, lists 0 to 4 in turn, whose name begins with `name`;
// `kind` gets the list the search stopped in (4 when none has it).
PelletConfig* find(const char* name, int& kind);
// Treasure configs plus item configs.
int getDictionaryNum();
// n within 0..getDictionaryNum()-1 (fatal otherwise): the treasure, else
// the item, whose dictionary number is n + 1; null when neither has it.
PelletConfig* getConfigByDictionaryNo(int n);
// The picture-book position of dictionary number n: the treasure's list
// index, else the treasure count plus the item's index; "dictNo:%d \n"
// when neither has it (-1 under a test's panic hook).
int getDictionaryIndex(int n);

// The list (3 or 4) of what `getConfigByDictionaryNo` found (-1: none,
// or n outside the numbers).
int getKindByDictionaryNo(int n);

}  // namespace PelletList
}  // namespace Game
