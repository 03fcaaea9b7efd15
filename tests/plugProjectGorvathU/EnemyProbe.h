// File: tests/plugProjectGorvathU/EnemyProbe.h
//
// "Probe", a test-only enemy family over the enemy framework: objects
// that log their calls, a family machine of three states "a" (0), "b" (1)
// and "c" (2) that log their init, exec and cleanup, and a manager whose
// objects answer one of two kinds (so one manager holds two types), whose
// parameter block adds a one-entry "ProbeParms" block after the shared
// ones and whose model is a stand-in without geometry. `Probe::install<T>`
// registers a probe manager for type T with the factory; the kinds of a
// type and the script are set in `Probe::config()` before the factory
// creates the manager. It needs only the game library, so the
// determinism programs use it too.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "Game/EnemyMgr.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "sysCommonU/Stream.h"

namespace Probe {

struct Config {
  // The kinds of a manager type's objects: even objects answer the first,
  // odd ones the second (both the manager's type when not given).
  std::map<int, std::array<int, 2>> mKinds;
  // Frames each state runs before its exec moves on ("a" to "b", "b" to
  // "c", "c" kills the enemy); 0 stays in the state.
  int mStepFrames = 0;
  // Whether loadModelData takes the base's archive path.
  bool mLoadModel = false;
  bool mLogCalls = true;
  // Clears the culling bit after onInit (nothing is visible without
  // viewports), and bits set after onInit (the static bit, ...).
  bool mNoCulling = false;
  std::uint32_t mFlagsASet = 0;
  // The model stand-in's joints by name (a name not here has none).
  std::map<std::string, Matrix34> mJoints;
};

inline Config& config() {
  static Config c;
  return c;
}

inline std::vector<std::string>& log() {
  static std::vector<std::string> entries;
  return entries;
}

inline void note(int id, const char* what) {
  if (config().mLogCalls) log().push_back(std::to_string(id) + ":" + what);
}

class Obj;

class State : public Game::EnemyFSMState {
 public:
  State(int id, const char* name) : Game::EnemyFSMState(id, name) {}
  void init(Game::EnemyBase* enemy, void*) override;
  void exec(Game::EnemyBase* enemy) override;
  void cleanup(Game::EnemyBase* enemy) override;
  int mFrames = 0;
};

class FSM : public Game::EnemyStateMachine {
 public:
  void init(Game::EnemyBase*) override {
    create(3);
    registerState(new State(0, "a"));
    registerState(new State(1, "b"));
    registerState(new State(2, "c"));
  }
};

class Obj : public Game::EnemyBase {
 public:
  Obj() {
    mFSM = new FSM();
    if (mFSM != nullptr) mFSM->init(this);
    mCurrentState = nullptr;
  }
  int getEnemyTypeID() override { return mKind; }
  void onInit(Game::CreatureInitArg* arg) override {
    Game::EnemyBase::onInit(arg);
    if (config().mNoCulling) mFlagsA &= ~Game::EnemyFlagA::kCulling;
    mFlagsA |= config().mFlagsASet;
    note(mCreatureID, "onInit");
    if (mFSM != nullptr) mFSM->start(this, 0, nullptr);
  }
  void doUpdate() override {
    note(mCreatureID, "doUpdate");
    if (mFSM != nullptr && mCurrentState != nullptr) mFSM->exec(this);
  }
  void update() override {
    note(mCreatureID, "update");
    Game::EnemyBase::update();
  }
  void doAnimation() override {
    note(mCreatureID, "doAnimation");
    Game::EnemyBase::doAnimation();
  }
  void doEntry() override {
    note(mCreatureID, "doEntry");
    Game::EnemyBase::doEntry();
  }
  void doSetView(int viewportNo) override {
    note(mCreatureID, "doSetView");
    Game::EnemyBase::doSetView(viewportNo);
  }
  void doViewCalc() override {
    note(mCreatureID, "doViewCalc");
    Game::EnemyBase::doViewCalc();
  }
  void doSimulation(float frameTime) override {
    note(mCreatureID, "doSimulation");
    Game::EnemyBase::doSimulation(frameTime);
  }
  void doDirectDraw(Graphics& graphics) override {
    note(mCreatureID, "doDirectDraw");
    Game::EnemyBase::doDirectDraw(graphics);
  }
  void inWaterCallback(Game::WaterBox* water) override {
    note(mCreatureID, "inWater");
    Game::EnemyBase::inWaterCallback(water);
  }
  void outWaterCallback() override {
    note(mCreatureID, "outWater");
    Game::EnemyBase::outWaterCallback();
  }
  void wallCallback(MoveInfo&) override { note(mCreatureID, "wall"); }
  void bounceCallback(Sys::Triangle*) override { note(mCreatureID, "bounce"); }
  Game::MouthSlots* getMouthSlots() override { return mMouths; }
  const Matrix34* getJointMatrix(const char* name) override {
    const auto joint = config().mJoints.find(name != nullptr ? name : "");
    return joint != config().mJoints.end() ? &joint->second : nullptr;
  }
  void collisionCallback(Game::CollEvent& event) override {
    note(mCreatureID, "collisionCallback");
    Game::EnemyBase::collisionCallback(event);
  }

  int mKind = 1;
  FSM* mFSM = nullptr;
  // Mouth slots a test gives the probe (none by default).
  Game::MouthSlots* mMouths = nullptr;
};

inline void State::init(Game::EnemyBase* enemy, void*) {
  mFrames = 0;
  note(enemy->mCreatureID, (std::string(mName) + ".init").c_str());
}

inline void State::exec(Game::EnemyBase* enemy) {
  note(enemy->mCreatureID, (std::string(mName) + ".exec").c_str());
  const int step = config().mStepFrames;
  if (step <= 0 || ++mFrames < step) return;
  if (mId < 2) {
    transit(enemy, mId + 1, nullptr);
  } else {
    enemy->kill(nullptr);
  }
}

inline void State::cleanup(Game::EnemyBase* enemy) {
  note(enemy->mCreatureID, (std::string(mName) + ".cleanup").c_str());
}

struct Parms : public Game::EnemyParmsBase {
  struct ProbeParms : public Parameters {
    ProbeParms() : Parameters("ProbeParms"), mValue(this, makeFourCharId("fp01"), "probe value", 7.0f, 0.0f, 100.0f) {}
    Parm<float> mValue;
  };
  void read(Stream& stream) override {
    Game::EnemyParmsBase::read(stream);
    mProbe.read(stream);
  }
  ProbeParms mProbe;
};

class Mgr : public Game::EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType, int type) : Game::EnemyMgrBase(objects, modelType), mType(type) {
    setName("プローブマネージャ");
  }
  void doAlloc(int count) override {
    mObjs = new Obj[count > 0 ? count : 1];
    const auto kinds = config().mKinds.find(mType);
    for (int i = 0; i < count; ++i) mObjs[i].mKind = kinds != config().mKinds.end() ? kinds->second[i % 2] : mType;
  }
  Game::EnemyBase* doGetEnemy(int index) override { return &mObjs[index]; }
  int getEnemyTypeID() override { return mType; }
  void doSimpleDraw(Viewport*) override { note(mType, "mgr.doSimpleDraw"); }
  void createParms() override {
    mProbeParms = new Parms();
    init(mProbeParms);
  }
  using Game::EnemyMgrBase::loadModelData;
  void loadModelData() override {
    if (config().mLoadModel) Game::EnemyMgrBase::loadModelData();
  }
  int mType;
  Obj* mObjs = nullptr;
  Parms* mProbeParms = nullptr;
};

template <int Type>
Game::EnemyMgrBase* create(int objects, std::uint8_t modelType) {
  return new Mgr(objects, modelType, Type);
}

// Registers a probe manager with the factory for the type.
template <int Type>
void install() {
  Game::GeneralEnemyMgr::setCreator(Type, &create<Type>);
}

}  // namespace Probe
