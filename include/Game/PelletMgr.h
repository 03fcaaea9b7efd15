// File: Game/PelletMgr.h
//
// The pellet managers. Pellets live in five fixed pools, one per kind
// (number pellets, carcasses, fruit, treasures, equipment items), each
// owned by a kind manager: a `FixedSizePelletMgr<T>` over the kind's
// object class, with the kind's config list and the use flags of the
// configs a floor places. An object's pool state is 1 free, 0 in use, 100
// reserved (dead, kept out of use) or 101 parked (dead, kept for a later
// birth of the same config); only objects in use are visited.
// `PelletMgr` ("ペレットマネージャ") joins the five, births pellets from
// init arguments and codes (refusing unique treasures already collected),
// and forwards the section's per-frame calls. `PelletBirthBuffer` keeps
// the treasures and items a floor's enemies will drop, so they are born
// and parked while the floor loads. `PelletIterator` walks every pellet in
// use. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Pellet.h"
#include "sysCommonU/ObjectMgr.h"

class ModelMgr;
class Q3DModelData;
class QKRArchive;

namespace Game {

class CollPartMgr;
struct CollPartFactory;

// The face every kind manager shows; the frame hooks of the base do
// nothing (the pools' do).
class BasePelletMgr : public GenericObjectMgr {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/pelletMgr";
  static constexpr int kCapacity = 8;
  // Takes the kind's config list (none while the pellet lists are not
  // loaded) and clears every use flag.
  BasePelletMgr(const char* name, std::uint8_t id) : BasePelletMgr(name, id, true) {}
  ~BasePelletMgr() override;
  BasePelletMgr(const BasePelletMgr&) = delete;
  BasePelletMgr& operator=(const BasePelletMgr&) = delete;

  void doAnimation() override {}
  void doEntry() override {}
  void doSetView(int) override {}
  void doViewCalc() override {}
  void doSimulation(float) override {}
  void doDirectDraw(Graphics&) override {}
  // Every config's use flag cleared and its model data, animation list
  // and collision file forgotten, with the model pool (they lived on the
  // floor's heap).
  virtual void resetMgrAndResources();

  // The pool: a free object now in use (null when none); freeing,
  // reserving, parking and the state of an object (-1 for null).
  virtual Pellet* birth() { return nullptr; }
  virtual void kill(Pellet*) {}
  virtual void setupResources() {}
  virtual Pellet* getParkedObject(PelletConfig* config);
  virtual void setInUse(Pellet*) {}
  virtual void setInUseIndex(int) {}
  virtual const char* getMgrName() { return mName; }
  virtual std::uint8_t getMgrID() { return mId; }
  virtual void setReserved(Pellet*) {}
  virtual void setParked(Pellet*) {}
  virtual int getObjectState(Pellet*) { return -1; }
  // The objects by index: `getNext` the next index in use after `index`
  // (or `getEnd`), `getStart` the first.
  virtual Pellet* getObject(int) { return nullptr; }
  virtual int getNext(int) { return 0; }
  int getStart() { return getNext(-1); }
  virtual int getEnd() { return 0; }

  virtual std::uint32_t generatorLocalVersion() { return makeFourCharId("0000"); }
  // A kind's part of a pellet generator record; the base (carcasses and
  // fruit) writes and reads nothing and gives birth to nothing.
  virtual void generatorWrite(Stream& stream, PelletGenParm* parm);
  virtual void generatorRead(Stream& stream, PelletGenParm* parm, std::uint32_t localVersion);
  virtual PelletGenParm* createGenParm() { return new PelletGenParm(); }
  // A pellet of the kind and configuration from the pellet manager, placed
  // and turned (radians); null when none.
  virtual Pellet* generatorBirth(const Vector3f& position, const Vector3f& rotation, PelletGenParm* parm);

  // The use flags; an index outside the kind's configs is a fatal
  // assertion.
  void setUse(int configIndex);
  bool isUse(int configIndex);
  void setAllUse(bool on);
  // The kind's list (null while the pellet lists are not loaded) and its
  // config at an index (null outside the list).
  PelletConfigList* getConfigList();
  PelletConfig* getConfig(int index);
  // A manager made on its own under the id (tools and tests), else the
  // pellet manager's kind.
  static BasePelletMgr* getMgrByID(int id);

  // ---- The configs' files (PelletResources.cpp) ----
  // Every config of the list from its own files in the pellet folder: its
  // archive mounted, its model found in the mounted archives ("meck ** %s
  // : is not foun !\n" when none has it), its animation list and
  // collision file read from the folder.
  void loadResources();
  // Only the configs in use, their animation lists and collision files
  // from the kind's texts archive in the pellet folder, mounted for the
  // first used config that names such a file ("%s: not found !\n" when it
  // does not mount); a named model needs the config's archive
  // ("archive not found\n") and must be in a mounted archive ("%s : is not
  // foun !\n"). A config without a model ("bmd" unset or "null") has none.
  void loadUsedResources(const char* textsName);
  // One config's files: its archive (null: none mounted), its model found
  // in the mounted archives, its animation list and collision file from
  // the texts archive under "<name>/<file>". A model that is there but does
  // not read stops the game with the model's name.
  void loadUsedConfig(int index, QKRArchive* archive, QKRArchive* texts);
  // The model pool: `count` models of the configs' model data, each in a
  // heap of its own, prepared by `onCreatePoolModel`.
  void createModelMgr(int count, std::uint32_t modelFlags);
  // The config's model for the object: the pool's model of the object's
  // slot, else a new model of the config's data. Null for a config without
  // a model; a config that names a model that was not loaded stops the
  // game ("bpmgr:no modelData!%d\n").
  virtual SysShape::Model* createModel(int configIndex, int objectIndex);
  // The pool's preparation of each new model (nothing in the base).
  virtual void onCreatePoolModel(SysShape::Model*) {}
  // The pellet folder: "/user/Tresh/Pellet/<region>/" ("us" 0, "pal" 1, 2,
  // 4 and 6, "jpn" 5, none for 3), or "user/Arvell/pellet/" with the
  // configuration's "pelletMultiLang" off.
  static void makeFolder(int region, char* out, int capacity);
  Q3DModelData* getModelData(int index) const;
  SysShape::AnimMgr* getAnimMgr(int index) const;
  CollPartFactory* getCollFactory(int index) const;
  // The matrix calculation mode of the section's models: 1 with one
  // viewport, else 2.
  static std::uint32_t viewportCount();

  const char* mName;
  std::uint8_t mId;
  PelletConfigList* mConfigList = nullptr;
  int mConfigCount = 0;
  std::uint8_t mUsed[PelletConfigList::kMaxConfigs] = {};
  // Per config: what its files gave (null when none).
  Q3DModelData* mModelData[PelletConfigList::kMaxConfigs] = {};
  SysShape::AnimMgr* mAnimMgrs[PelletConfigList::kMaxConfigs] = {};
  CollPartFactory* mCollFactories[PelletConfigList::kMaxConfigs] = {};
  ModelMgr* mModelMgr = nullptr;
  // The parts of the pellets' collision trees (the kind's setup makes it:
  // 256 for treasures, 128 for the others; null before).
  CollPartMgr* mCollPartMgr = nullptr;
  void createCollPartMgr(int count);
  // Every part of the pool free; a pellet's tree forgets its parts (its
  // next birth makes new ones).
  void resetCollParts();
  static void forgetCollParts(Pellet& pellet);

 protected:
  // The pellet manager's kinds are found through it, not by registering.
  BasePelletMgr(const char* name, std::uint8_t id, bool registers);

 private:
  static BasePelletMgr* sMgrs[kCapacity];
};

// A kind manager over a fixed array of T.
template <typename T>
class FixedSizePelletMgr : public BasePelletMgr {
 public:
  static constexpr std::uint8_t kFree = 1;
  static constexpr std::uint8_t kInUse = 0;
  static constexpr std::uint8_t kReserved = 100;
  static constexpr std::uint8_t kParked = 101;

  FixedSizePelletMgr(const char* name, std::uint8_t id, int objects)
      : BasePelletMgr(name, id, false), mObjectCount(objects) {}

  void doAnimation() override { mMonoObjectMgr.doAnimation(); }
  void doEntry() override { mMonoObjectMgr.doEntry(); }
  void doSetView(int viewportNo) override { mMonoObjectMgr.doSetView(viewportNo); }
  void doViewCalc() override { mMonoObjectMgr.doViewCalc(); }
  void doSimulation(float frameTime) override { mMonoObjectMgr.doSimulation(frameTime); }
  void doDirectDraw(Graphics& graphics) override { mMonoObjectMgr.doDirectDraw(graphics); }
  // Every object free and every collision part with it: the objects'
  // trees forget theirs (a birth makes new ones).
  void resetMgr() override {
    mMonoObjectMgr.resetMgr();
    for (int i = 0; i < mMonoObjectMgr.mMax; ++i) forgetCollParts(mMonoObjectMgr.mArray[i]);
    resetCollParts();
  }
  // The kind's pool of objects, each given its index and owner and then
  // its second construction step.
  void setupResources() override { alloc(mObjectCount); }
  void alloc(int n) {
    mMonoObjectMgr.alloc(n);
    for (int i = 0; i < mMonoObjectMgr.mMax; ++i) {
      T& object = mMonoObjectMgr.mArray[i];
      object.mObjectIndex = i;
      object.mPelletMgr = this;
      object.postConstruct();
    }
  }
  // The pool lived on a heap freed whole: the manager only drops it.
  void forgetObjects() {
    mCollPartMgr = nullptr;
    mMonoObjectMgr.mArray = nullptr;
    mMonoObjectMgr.mOpenIds = nullptr;
    mMonoObjectMgr.mMax = 0;
    mMonoObjectMgr.mActiveCount = 0;
  }

  Pellet* birth() override {
    for (int i = 0; i < mMonoObjectMgr.mMax; ++i) {
      if (mMonoObjectMgr.mOpenIds[i] == kFree) {
        setState(i, kInUse);
        return &mMonoObjectMgr.mArray[i];
      }
    }
    return nullptr;
  }
  void kill(Pellet* pellet) override {
    const int i = indexOf(pellet);
    if (i >= 0) setState(i, kFree);
  }
  Pellet* getParkedObject(PelletConfig* config) override {
    for (int i = 0; i < mMonoObjectMgr.mMax; ++i) {
      if (mMonoObjectMgr.mOpenIds[i] == kParked && mMonoObjectMgr.mArray[i].mConfig == config) {
        return &mMonoObjectMgr.mArray[i];
      }
    }
    return nullptr;
  }
  void setInUse(Pellet* pellet) override { setInUseIndex(indexOf(pellet)); }
  void setInUseIndex(int index) override {
    if (index >= 0 && index < mMonoObjectMgr.mMax) setState(index, kInUse);
  }
  void setReserved(Pellet* pellet) override {
    const int i = indexOf(pellet);
    if (i >= 0) setState(i, kReserved);
  }
  void setParked(Pellet* pellet) override {
    const int i = indexOf(pellet);
    if (i >= 0) setState(i, kParked);
  }
  int getObjectState(Pellet* pellet) override {
    const int i = indexOf(pellet);
    return i >= 0 ? mMonoObjectMgr.mOpenIds[i] : -1;
  }
  Pellet* getObject(int index) override { return mMonoObjectMgr.getAt(index); }
  int getNext(int index) override {
    int i = index + 1;
    while (i < mMonoObjectMgr.mMax && mMonoObjectMgr.mOpenIds[i] != kInUse) ++i;
    return i;
  }
  int getEnd() override { return mMonoObjectMgr.mMax; }
  // Objects in use.
  int getLiveCount() const { return mMonoObjectMgr.mActiveCount; }

  int mObjectCount;
  MonoObjectMgr<T> mMonoObjectMgr;

 private:
  int indexOf(Pellet* pellet) const {
    if (pellet == nullptr || mMonoObjectMgr.mArray == nullptr) return -1;
    for (int i = 0; i < mMonoObjectMgr.mMax; ++i) {
      if (static_cast<Pellet*>(&mMonoObjectMgr.mArray[i]) == pellet) return i;
    }
    return -1;
  }
  // The live count follows the objects in use.
  void setState(int i, std::uint8_t state) {
    std::uint8_t& slot = mMonoObjectMgr.mOpenIds[i];
    if (slot == kInUse && state != kInUse) --mMonoObjectMgr.mActiveCount;
    if (slot != kInUse && state == kInUse) ++mMonoObjectMgr.mActiveCount;
    slot = state;
  }
};

}  // namespace Game

// The five kinds' objects and managers, with their pool sizes.
#include "Game/PelletKinds.h"

namespace Game {

class PelletMgr : public NodeObjectMgr<GenericObjectMgr>, public QKRHeapObject {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/pelletMgr";
  // Makes the five kind managers (their pools come with `setupResources`).
  PelletMgr();
  ~PelletMgr() override;
  PelletMgr(const PelletMgr&) = delete;
  PelletMgr& operator=(const PelletMgr&) = delete;
  const char* getName() { return "ペレットマネージャ"; }

  void createKindMgrs();
  // The kind's manager, and the pellet of an init argument: a null
  // argument, an unset kind or a kind without manager is fatal; a
  // collected unique treasure (story and challenge modes, unless the
  // argument keeps it) or a full pool answers null. The pellet is
  // initialised with the argument.
  Pellet* birth(PelletInitArg* arg);
  Pellet* birth(PelletInitArg& arg) { return birth(&arg); }
  // Marks the argument's config used; false for a collected unique
  // treasure outside the picture book.
  bool setUse(PelletInitArg* arg);
  bool setUse(PelletInitArg& arg) { return setUse(&arg); }
  // Code 0 counts as used; a code of another kind than 3 or 4, or beyond
  // its list, stops the game.
  bool isUsedCode(std::uint16_t code);
  // False for a used code; else the argument names its config.
  bool setupInitArgFromCode(PelletInitArg& arg, std::uint16_t code);
  // The treasure, else the item, whose name begins with `name` ("no config
  // found(%s)\n" when neither).
  bool makePelletInitArg(PelletInitArg& arg, const char* name);
  // kind << 8 | index of the first config (kinds in order) whose name
  // begins with `name`; 0 when none.
  static void makeOtakaraItemCode(const char* name, std::uint16_t& code);
  static void readOtakaraItemCode(std::uint16_t& code, Stream& stream);
  static void writeOtakaraItemCode(std::uint16_t code, Stream& stream);
  BasePelletMgr* getMgrByKind(int kind);
  // The config name of an index code (kind << 24 | index; fatal when
  // unknown), and the index code of the first config whose name begins
  // with `name` (-1 when none).
  const char* getNameFromCode(int code);
  int getCodeFromName(const char* name);
  // Numbers, carcasses and fruit free; treasures and items also forget
  // their resources.
  void resetMgrs();
  void resetMgr() override { resetMgrs(); }
  void setupResources();
  // The pools lived on a heap freed whole: every kind drops its pool.
  void forgetObjects();
  void setAllUse(bool on);
  // The treasure or item in use nearest to `position`, strictly closer
  // than `distance`; null when none.
  Pellet* getNearestTreasureOrItem(const Vector3f& position, float distance);
  void setDrawAll(bool on) { mMovieHidden = !on; }
  // Every pellet in use, kinds in order.
  template <typename F>
  void forEach(F&& f);
  int getLiveCount();

  // The draw-all switch turned round: while a cut scene hides the pellets.
  bool mMovieHidden = false;
  BasePelletMgr* mKinds[PelletList::kKindCount] = {};
};
extern PelletMgr* pelletMgr;

// The treasures and items a floor's enemies will drop, born and parked
// while the floor loads.
namespace PelletBirthBuffer {
constexpr int kCapacity = 128;
void clear();
// Treasures and items only; the 129th stops the game ("too many
// birthbuffer\n").
void addBuffer(PelletInitArg& arg);
// Births each, kills it at once and parks it; the count goes back to 0.
void birthAll();
extern int sCount;
extern PelletInitArg sArgs[kCapacity];
}  // namespace PelletBirthBuffer

class PelletIterator {
 public:
  // A condition is not supported ("manda!\n").
  explicit PelletIterator(Condition<Pellet>* condition = nullptr) : mCondition(condition) {}
  void first();
  void next();
  bool isDone() const { return mMgr == nullptr; }
  Pellet* operator*();

  Condition<Pellet>* mCondition;
  BasePelletMgr* mMgr = nullptr;
  int mKind = 0;
  int mIndex = 0;

 private:
  void settle();
};

template <typename F>
void PelletMgr::forEach(F&& f) {
  for (BasePelletMgr* kind : mKinds) {
    if (kind == nullptr) continue;
    for (int i = kind->getStart(); i < kind->getEnd(); i = kind->getNext(i)) f(*kind->getObject(i));
  }
}

}  // namespace Game
