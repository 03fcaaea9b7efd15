// File: TSSystem/TSGame.h
//
// The game's part of the sound layer's common services: the effect
// manager (message sounds), the archive managers of the conductor and key
// archives, the sound categories with their distance curves, the listener
// cameras' volumes, the scene information a section fills and the scene
// choice that turns it into a sound scene with its music. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSCommon.h"
#include "TSSystem/TextData.h"
#include "vesper/mtx/mtx.h"

class QAISound;
class QKRArchive;
namespace QAInter {
class ObjectBase;
}

namespace TSGame {

// A repeat guard: after a start through it, further starts are refused
// for a wait drawn between the base and base + range frames.
struct RepeatGuard {
  // One frame: the guard frees itself once the wait has passed.
  void frame();
  bool isFree() const { return mLastId == -1; }
  void record(std::uint32_t id);

  std::uint16_t mSincePlay = 0;
  std::uint16_t mBase = 0;
  std::uint16_t mRange = 0;
  std::uint16_t mWait = 0;
  std::int32_t mLastId = -1;
  QAISound* mHandles[2] = {};
  std::uint8_t mNextHandle = 0;
};

// The effect manager: the message sounds of typing and page waits with
// their random variants, and the eight repeat guards the sound step runs.
class SeMgr : public QKRHeapObject {
 public:
  static constexpr std::uint32_t kFirstCharacter = 6214;
  static constexpr std::uint32_t kNextCharacter = 6224;
  static constexpr std::uint32_t kWaitBegin = 6239;
  static constexpr int kGuards = 8;

  SeMgr();
  virtual ~SeMgr();
  // Starts a variant of the message sound (6214: 10 variants; 6239: 15;
  // 6224: 15 without the first, always when `strong`, else with chance
  // 0.5; other ids nothing) and keeps its handle.
  virtual void playMessageSe(std::uint32_t id, bool strong);
  // Stops the message sound at once; nothing when there is none.
  virtual void stopMessageSe();
  // Every guard's frame (the sound step).
  void frameWork();
  // A start on the object through guard `guard`; null while the guard
  // holds a start.
  QAISound* startWithGuard(int guard, std::uint32_t id, QAInter::ObjectBase* object, std::uint32_t extra);
  // A system sound through the guard, into its two handles in turn.
  QAISound* startSystemWithGuard(int guard, std::uint32_t id, std::uint32_t info);
  // A variant of id among n (first-variant chance c; -1 uniform).
  std::uint32_t chooseVariant(std::uint32_t id, int n, float c);

  RepeatGuard mGuards[kGuards];
  float mFirstVariantChance = -1.0f;
  std::uint32_t mLastMessageSe = 0;
  QAISound* mMessageSe = nullptr;

  static SeMgr* sInstance;
};

struct BASARC {};

}  // namespace TSGame

namespace TSAutoBgm {
struct CONDUCTORARC {};
}

namespace TSSystem {

// An archive of sound data mounted once at start-up.
template <typename Tag>
class ArcMgr : public QKRHeapObject {
 public:
  // A second manager stops the game; the first stays the one.
  ArcMgr() {
    TS_ASSERT(kCommonFile, sInstance == nullptr);
    if (sInstance == nullptr) sInstance = this;
  }
  virtual ~ArcMgr() {
    if (sInstance == this) sInstance = nullptr;
  }
  // Mounts the archive in `mode` (1 whole in memory, 3 read from disc when
  // needed) on the heap, from its head.
  bool mount(const char* path, int mode, QKRHeap* heap);
  QKRArchive* getArchive() const { return mArchive; }

  QKRArchive* mArchive = nullptr;
  static inline ArcMgr* sInstance = nullptr;
};

}  // namespace TSSystem

namespace TSAutoBgm {
using ConductorArcMgr = TSSystem::ArcMgr<CONDUCTORARC>;
}

namespace TSGame {

using KeyArcMgr = TSSystem::ArcMgr<BASARC>;

namespace SoundTable {

class DistanceCurve : public QKRHeapObject {
 public:
  void set(float volume, float nearDistance, float nearVolume, float farDistance, float mode7Near);
  // The volume at distance `d` for the mode (0-7; above 7 is fatal).
  float getVolume(float d, std::uint8_t mode) const;

  float mVolume = 1.0f;
  float mNearDistance = 0.0f;
  float mNearVolume = 0.0f;
  float mFarDistance = 0.0f;
  float mMode7Near = 200.0f;
  std::uint8_t mInUse = 0;
  std::uint8_t mDisabled = 0;
};

class CategoryMgr : public QKRHeapObject, public TSSystem::SingletonBase<CategoryMgr> {
 public:
  static constexpr int kCategories = 6;
  CategoryMgr();
  ~CategoryMgr() override { unregisterInstance(this); }
  void initCategory(int index);
  // The curve of category i (0-5; a missing one is fatal).
  DistanceCurve* getCurve(int index) const;
  float getVolume(int index) const;

  DistanceCurve* mCurves[kCategories] = {};
};

}  // namespace SoundTable

// The listener cameras' distance volumes and music dimming (two cameras).
class CameraMgr : public QKRDisposer {
 public:
  CameraMgr();
  void update(std::uint32_t camera, float distance);
  float calcDistVol(float distance) const;
  float getDistVol(std::uint32_t camera) const;
  float getBgmVolFactor(std::uint32_t camera) const;
  void setDimmed(std::uint32_t camera, bool dimmed);

  float mDistances[4] = {61.66f, 131.25f, 215.04f, 330.18f};
  float mVolumes[4] = {1.0f, 0.8f, 0.71f, 0.62f};
  float mDimmedFactor = 0.45f;
  float mDistVol[2] = {131.25f, 131.25f};
  float mSecondFactor[2] = {1.0f, 1.0f};
  std::uint8_t mDimmed[2] = {0, 0};
};

// What a section tells the scene choice.
class SceneInfo : public QKRHeapObject {
 public:
  static constexpr std::uint16_t kTwoPlayer = 1;  // the bit number

  SceneInfo() = default;
  virtual ~SceneInfo() = default;
  virtual bool isCaveFloor() const { return false; }
  virtual SceneInfo* clone() const;

  void setFlag(int value, int bit);
  bool getFlag(int bit) const { return ((mFlags >> bit) & 1) != 0; }
  // Listener i = (position, second vector, matrix) for i below the count.
  void applyListeners() const;

  std::uint16_t mFlags = 0;
  std::uint8_t mKind = 0;
  std::uint8_t mListenerCount = 0;
  const Vec* mPositions[2] = {};
  const Vec* mSeconds[2] = {};
  const float (*mMatrices[2])[4] = {};
  float mMapBox[6] = {-1000.0f, -1000.0f, -1000.0f, 1000.0f, 1000.0f, 1000.0f};
};

class CaveFloorInfo : public SceneInfo {
 public:
  enum FloorMusic : std::int32_t { kNormal = 0, kConcentration = 1, kRelax = 2 };
  bool isCaveFloor() const override { return true; }
  virtual bool isConcentrationFloor() const { return mFloorMusic == kConcentration; }
  virtual bool isRelaxFloor() const { return mFloorMusic == kRelax; }
  SceneInfo* clone() const override;
  // The cave id's first character minus '1'; "test" is row 0.
  int getCaveRow() const;
  int getChallengeStage() const { return mChallenge & 0xFF; }

  std::int32_t mFloorValue = 0;
  std::int32_t mFloorMusic = kNormal;
  std::uint8_t mFloorIndex = 0;
  std::uint32_t mCaveId = 0;
  std::int16_t mChallenge = -1;
};

// A conductor list: rows of conductor file names.
class ConductorList : public TSSystem::TextDataBase, public TSSystem::SingletonBase<ConductorList> {
 public:
  struct Entry {
    const char* conductor;
    const char* sequence;
    std::uint8_t waveScene;
  };
  static constexpr int kNameLength = 32;

  ConductorList() { registerInstance(this); }
  ~ConductorList() override;
  bool read(RamStream& stream) override;
  const char* getName(int row, int column) const;
  Entry getEntry(int row, int column) const;
  // The sequence file and wave scene of a conductor name (fatal when no
  // mapping exists).
  static Entry mapName(const char* name);

  std::uint8_t mRowCount = 255;
  struct Row {
    std::uint8_t count;
    char (*names)[kNameLength];
  };
  Row* mRows = nullptr;
};

class TufSceneMgr : public TSSystem::SceneMgr {
 public:
  TufSceneMgr();
  virtual TSSystem::Scene* newScene(const SceneInfo& info);
  virtual void newGlobalScene();
  virtual TSSystem::DirectedBgm* newMainBgm(const char* name, const TSSystem::SeqInfo& info) = 0;
  virtual TSSystem::DirectedBgm* newBossBgm(const char* name, const TSSystem::SeqInfo& info) = 0;
  virtual TSSystem::DirectedBgm* newAutoBgm(const char* conductor, const char* name, const TSSystem::SeqInfo& info,
                                            std::uint8_t param, const SceneInfo* sceneInfo, void* parentDirectors) = 0;
  virtual bool isBigBoss() { return false; }
  virtual TSSystem::Scene* newSceneObj(std::uint8_t waveScene, SceneInfo* info) = 0;

  // The heap adaptive-music objects are made in (the section's heap at the
  // last scene choice).
  QKRHeap* mAutoBgmHeap = nullptr;

 private:
  TSSystem::SeqBase* chooseMainMusic(const SceneInfo& info, std::uint8_t* waveScene);
  static TSSystem::BgmSeq* newInitialisedBgm(const char* name, const TSSystem::SeqInfo& info);
};

// The current scene's main music when it is directed (types 2, 3, 4), else
// null (also without a current scene); the checked form asserts both.
TSSystem::DirectedBgm* getMainDirectedBgm();
TSSystem::DirectedBgm* getMainDirectedBgmChecked();
// The swing of the main directed music's root track.
void setMainBgmSwing(bool on);
// The steered captain (0 or 1) on the current scene's main music, whatever
// its kind; nothing without a scene or music.
void setMainBgmActiveNavi(std::uint8_t index);
// The scene's boss music: its sequence 1 when that is "m_boss.bms" or
// "l_boss.bms" of type 4.
TSSystem::JumpBgmSeq* getBossBgm(TSSystem::Scene* scene);

// The launcher page the port shows (2, 3, 4 or other), for scene kind 18.
int launcherSoundPage();
void setLauncherSoundPage(int page);

}  // namespace TSGame
