// File: Game/TuffMgr.h
//
// The tuff manager: a fixed array of 100 tuffs, the parameter block every
// tuff shares ("user/Tresh/tuff/tuffParms.txt": the creature block, the
// walking thresholds and the tuff block), the colour and leaf models from
// "/user/Arvell/tuff/tuffs.szs" with a model manager of one slot per tuff,
// and a 10-slot update manager that spreads the tuffs' periodic work. It
// holds the limit of 100 tuffs (the planted sprouts count too), births and
// kills tuffs, runs their per-tick hooks, draws the leaves on their heads
// and stores tuffs into the play data's containers. One instance while a
// game section runs (`Game::tuffMgr`). Game thread only (the resources load
// on the disc thread before the first tick).
#pragma once

#include <cstdint>

#include "Game/FakeTuff.h"
#include "Game/Tuff.h"
#include "sysCommonU/ObjectMgr.h"

class ModelMgr;
class Q3DModelData;
class QKRArchive;
class Viewport;

namespace SysShape {
class Model;
}

namespace Game {

struct TuffContainer;
class UpdateMgr;

struct TuffParms : public FakeTuffParms {
  TuffParms();
  void read(Stream& stream) override;

  struct Parms : public Parameters {
    Parms();
    Parm<float> mp000;  // walking speed (lowest speed of getSpeed)
    Parm<float> mp001;  // running speed (leaf)
    Parm<float> mp054;  // flower speed
    Parm<float> mp065;  // bud speed
    Parm<float> mp038;  // display scale
    Parm<float> mp003;  // standard life
    Parm<float> mp010;  // tall life
    Parm<float> mp011;  // fat life
    Parm<float> mp004;  // blue attack (also colours 5, 6)
    Parm<float> mp012;  // red attack (every colour in versus mode)
    Parm<float> mp013;  // yellow attack
    Parm<float> mP003;  // black attack
    Parm<float> mP004;  // white attack
    Parm<int> mp005;  // energy needed for a bud
    Parm<int> mp006;  // energy needed for a flower
    Parm<float> mp007;  // normal scale
    Parm<float> mp008;  // tall scale
    Parm<float> mp009;  // fat scale
    Parm<float> mp014;  // total time squashed
    Parm<float> mp015;  // time flattened
    Parm<float> mp016;  // wave time
    Parm<float> mp037;  // wave attack range
    Parm<float> mp017;  // stepping start speed
    Parm<float> mp018;  // walk start speed
    Parm<float> mp019;  // run start speed
    Parm<float> mp020;  // dash start speed
    Parm<float> mp021;  // walk frame rate (min)
    Parm<float> mp022;  // walk frame rate (max)
    Parm<float> mp023;  // run frame rate (min)
    Parm<float> mp024;  // run frame rate (max)
    Parm<float> mp025;  // dash frame rate (min)
    Parm<float> mp026;  // dash frame rate (max)
    Parm<float> mp027;  // hit size (min)
    Parm<float> mp034;  // hit size (max)
    Parm<float> mp028;  // inverse weight
    Parm<float> mp039;  // ground hit size
    Parm<float> mp029;  // white distance
    Parm<float> mp030;  // gray distance
    Parm<float> mp031;  // lost time
    Parm<float> mp032;  // white distance (free)
    Parm<float> mp033;  // gray distance (free)
    Parm<float> mp035;  // time before pushing a wall (dynamic)
    Parm<float> mp036;  // time before pushing a wall (static)
    Parm<float> mp040;  // time until free
    Parm<float> mp041;  // enemy search area
    Parm<float> mp042;  // pellet search area
    Parm<float> mP010;  // farm rock search area
    Parm<float> mP011;  // farm rock search area (second)
    Parm<float> mP012;  // bridge search area
    Parm<float> mP013;  // breakable rock search area
    Parm<float> mP014;  // buried treasure search area
    Parm<float> mP015;  // farm plant search area
    Parm<float> mp043;  // longest time to get up after a flick
    Parm<float> mp074;  // shortest time to get up after a flick
    Parm<float> mp044;  // seconds from leaf to bud
    Parm<float> mp045;  // seconds from bud to flower
    Parm<float> mp046;  // seconds from flower to seed
    Parm<float> mp047;  // seconds from seed to leaf
    Parm<float> mp048;  // flower gravity rate
    Parm<float> mp049;  // seed-up time (s)
    Parm<float> mp050;  // sprouting time (s)
    Parm<float> mp051;  // grow-up time (s)
    Parm<float> mp052;  // wilting time (s)
    Parm<float> mp053;  // rebirth time (s)
    Parm<float> mp055;  // time until death in fire
    Parm<float> mp056;  // chance that a flower is reborn as a seed
    Parm<float> mp057;  // time until explosion
    Parm<float> mp058;  // bomb range
    Parm<float> mp059;  // bomb damage to gates
    Parm<float> mp075;  // bomb damage to captains
    Parm<float> mp076;  // bomb damage to enemies
    Parm<float> mp077;  // bomb damage to tuffs
    Parm<float> mp060;  // sunset survival range
    Parm<float> mp061;  // formation start distance
    Parm<int> mp062;  // drowning frames
    Parm<int> mp063;  // drowning frames (variation)
    Parm<float> mp064;  // time before giving up pushing a wall
    Parm<float> mp066;  // bomb search distance
    Parm<float> mp067;  // bomb throw (min)
    Parm<float> mp068;  // bomb throw (max)
    Parm<float> mp069;  // bomb set-and-run time
    Parm<float> mp070;  // bomb throw speed
    Parm<float> mp071;  // bomb warning range
    Parm<float> mp072;  // bomb interval time
    Parm<float> mp073;  // bomb setting distance
    Parm<float> mP000;  // scale of the new colours
    Parm<float> mP001;  // white speed factor
    Parm<float> mP002;  // black speed factor
    Parm<float> mP005;  // black carrying power
    Parm<float> mP006;  // white carrying power
    Parm<float> mP020;  // bud carrying bonus
    Parm<float> mP021;  // flower carrying bonus
    Parm<float> mP018;  // carrying max factor
    Parm<float> mP019;  // carrying max factor (second)
    Parm<float> mP007;  // doping duration (s)
    Parm<float> mP008;  // doped attack
    Parm<float> mP009;  // doped speed
    Parm<float> mP016;  // jellyfish digestion time
    Parm<float> mP017;  // thud radius
    Parm<float> mP022;  // black hip-attack damage
  };
  Parms mTuffParms;
};

class TuffMgr : public MonoObjectMgr<Tuff>, public QKRHeapObject {
 public:
  static constexpr int kCapacity = 100;
  static constexpr int kColourModels = 7;
  static constexpr int kLeafModels = 5;
  static constexpr int kUpdateSlots = 10;
  static constexpr const char* kParmsPath = "user/Tresh/tuff/tuffParms.txt";
  static constexpr const char* kArchivePath = "/user/Arvell/tuff/tuffs.szs";

  // The birth mode every tuff birth reads (0 with the limit of 100,
  // 1 without it, 2 making room by removing a tuff that follows an enemy);
  // 0 except around the calls that set it.
  static int sBirthMode;

  // The parameter block with its three replaced creature defaults and the
  // update manager; no array yet (`alloc` builds it).
  TuffMgr();
  ~TuffMgr() override;

  // Builds the array of n tuffs, each knowing its index.
  void allocTuffs(int n);
  // The tuffs go with the section's per-day memory: each leaves the update
  // manager, then the array is taken down while that memory still stands.
  void releaseTuffs();
  // The parameters, the archive (fatal "tuffs.szs not found !\n" without
  // it), the colour and leaf models and the model manager.
  void loadResources(int viewCount);
  // The model manager over the colour models (memory label
  // "tufflet-ModelMgr"): 7 kinds, 100 slots, each made model locked.
  void createModelMgr(int viewCount);
  const char* getMgrName() { return "TuffMgr"; }
  void resetIndices();

  Tuff* birth();
  // Frees the tuff's slot.
  void kill(Tuff* tuff) { MonoObjectMgr<Tuff>::kill(tuff); }
  // The model of the tuff's colour in the tuff's memory slot.
  void setupModel(Tuff* tuff);
  void setMovieDraw(bool show);
  void setTeamHidden(int which, bool visible);
  // 10 for black, 1 for other colours up to 6 ("T2Assert" above 6).
  int getColourWeight(int colour);
  void scatterAround(const Vector3f& centre, float radius, Condition<Tuff>* condition);
  // Every live tufflet stands on the map under it, at rest (the end of a
  // course-in).
  void landAll();
  void killAllTuffs(int mode);
  void killLeftBehind(TuffContainer& lost);
  void killAll();
  void caveSaveFormationTufflets(bool kill);
  void saveToCaveContainer(bool kill, bool onlyNotColour5);
  void saveAllTufflets(TuffContainer& container);

  // The world's hooks.
  void doAnimation() override;
  void doEntry() override;
  void doSetView(int viewportNo) override;
  void doViewCalc() override;
  void doSimulation(float dt) override;
  void doDirectDraw(Graphics& graphics) override;
  void doViewportDraw(Viewport* viewport) override { doSimpleDraw(viewport); }
  void doSimpleDraw(Viewport* viewport);
  void resetMgr() override;

  // The leaf model a tuff shows (-1 for none: doped).
  static int getLeafKind(Tuff& tuff);

  std::int32_t mDopedCount = 0;
  std::uint8_t mTeamHideFlags = 0;
  std::uint8_t mMovieStopFlags = 0;
  Q3DModelData* mColourModels[kColourModels] = {};
  Q3DModelData* mLeafModels[kLeafModels] = {};
  TuffParms* mParms = nullptr;
  ModelMgr* mModelMgr = nullptr;
  UpdateMgr* mUpdateMgr = nullptr;
  QKRArchive* mArchive = nullptr;
  // Whether this manager mounted the archive (a resident mount stays).
  bool mOwnsArchive = false;

 private:
  Tuff* plainBirth() { return MonoObjectMgr<Tuff>::birth(); }
  // The live tuffs the test accepts, at most kCapacity, in index order.
  template <typename F>
  int collect(Tuff** out, F&& accept);
  void store(TuffContainer& container, Tuff& tuff);
};

extern TuffMgr* tuffMgr;

}  // namespace Game
