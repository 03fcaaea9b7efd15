// File: Game/PelletList.h
//
// The pellet configurations: five lists, one per pellet kind (number
// pellets, carcasses, fruit, treasures, equipment items), read once at boot
// from "/user/Tresh/Pellet/us/pelletlist_us.szs" and kept for the run. Each
// config is a named tagged-parameter block. Game thread, and the disc
// thread during the resident load.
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
    StringTagParm mBmd;
    PrimTagParm<std::uint16_t> mDictionary;
    PrimTagParm<int> mMoney;
    // Carriers needed to lift it ("min"); 128 marks one that cannot be
    // carried.
    PrimTagParm<int> mMin;
    // "yes" for a treasure that counts once per course.
    StringTagParm mUnique;
    PrimTagParm<float> mHeight;
    // The seeds a nest gives for it (the own colour, or the pod: max).
    PrimTagParm<int> mTuffCountMin;
    PrimTagParm<int> mTuffCountMax;
  };
  bool isUnique() const { return mParms.mUnique.mData != nullptr && std::strcmp(mParms.mUnique.mData, "yes") == 0; }
  bool isNamed(const char* name) const {
    return mParms.mName.mData != nullptr && std::strcmp(mParms.mName.mData, name) == 0;
  }

  PelletConfig() : CNode("PelletConfig") {}
  ~PelletConfig() override;

  TParms mParms;
  std::int16_t mIndex = -1;
};

struct PelletConfigList : public CNode {
  PelletConfigList() : CNode("PelletConfigList") {}
  ~PelletConfigList() override;

  // The count, then that many blocks; every config gets its list index.
  void read(Stream& stream);
  // The first config whose name begins with `name`; null when none.
  PelletConfig* getPelletConfig(const char* name);
  // Null outside 0..count-1.
  PelletConfig* getConfig(int index);

  int mCount = 0;
  PelletConfig* mConfigs = nullptr;
};

namespace PelletList {

enum Kind { kNumber = 0, kCarcass, kFruit, kOtakara, kItem, kKindCount };

class Mgr : public QKRHeapObject {
 public:
  static const char* const kConfigFiles[kKindCount];
  static constexpr const char* kArchivePath = "/user/Tresh/Pellet/us/pelletlist_us.szs";

  // Loads the five lists and registers their names for `find`; a missing
  // archive or list stops the game.
  Mgr();
  virtual ~Mgr();
  void load();

  PelletConfigList mLists[kKindCount];

  static Mgr* sInstance;
};

// Creates the manager (and loads the lists) the first time.
Mgr* globalInstance();
// The list of a kind (0 to 4); a kind above 4 stops the game.
PelletConfigList* getConfigList(int kind);
int getConfigCount(int kind);
// Names are looked up with `find` (Game/Pellet.h): the loader registers
// every config it reads there.

// The picture book's numbers: treasure configs, then item configs.
int getDictionaryNum();
// The treasure config whose "dictionary" is n + 1, else the item config;
// null when neither list has it. n outside 0 .. getDictionaryNum() - 1
// stops the game ("T2Assert", null).
PelletConfig* getConfigByDictionaryNo(int n);
// The list (3 or 4) of what `getConfigByDictionaryNo` found (-1: none).
int getKindByDictionaryNo(int n);
// The picture-book position of dictionary number n: the treasure
// config's list index, else the treasure count plus the item config's
// index; neither stops the game with "dictNo:%d \n" (-1).
int getDictionaryIndex(int n);

}  // namespace PelletList
}  // namespace Game
