// File: tests/plugProjectGorvathU/EnemyProbe.h
//
// "Probe", a test-only enemy family over the enemy framework: objects
// that log their calls, a family machine of three states "a" (0), "b" (1)
// and "c" (2) that log their init, exec and cleanup, and a manager whose
// objects answer one of two kinds (so one manager holds two types), whose
// parameter block adds a one-entry "ProbeParms" block after the shared
// ones and whose model is a stand-in without geometry. The manager type,
// the kinds and the script are set in `Probe::config()` before the
// factory creates the manager (`Probe::install`). It needs only the game
// library, so the determinism programs use it too.
#pragma once

#include <string>
#include <vector>

#include "Game/EnemyMgr.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "sysCommonU/Stream.h"

namespace Probe {

struct Config {
  // The type the manager answers and registers under.
  int mManagerType = 1;
  // Even objects answer kind 0, odd ones kind 1.
  int mKinds[2] = {1, 1};
  // Frames each state runs before its exec moves on ("a" to "b", "b" to
  // "c", "c" kills the enemy); 0 stays in the state.
  int mStepFrames = 0;
  // Whether loadModelData takes the base's archive path.
  bool mLoadModel = false;
  bool mLogCalls = true;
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
    // The probe is never culled: without viewports nothing is visible.
    mFlagsA &= ~Game::EnemyFlagA::kCulling;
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
  void collisionCallback(Game::CollEvent& event) override {
    note(mCreatureID, "collisionCallback");
    Game::EnemyBase::collisionCallback(event);
  }

  int mKind = 1;
  FSM* mFSM = nullptr;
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
  Mgr(int objects, std::uint8_t modelType) : Game::EnemyMgrBase(objects, modelType) { setName("プローブマネージャ"); }
  void doAlloc(int count) override {
    mObjs = new Obj[count > 0 ? count : 1];
    for (int i = 0; i < count; ++i) mObjs[i].mKind = config().mKinds[i % 2];
  }
  Game::EnemyBase* doGetEnemy(int index) override { return &mObjs[index]; }
  int getEnemyTypeID() override { return config().mManagerType; }
  void createParms() override {
    mProbeParms = new Parms();
    init(mProbeParms);
  }
  void loadModelData() override {
    if (config().mLoadModel) Game::EnemyMgrBase::loadModelData();
  }
  Obj* mObjs = nullptr;
  Parms* mProbeParms = nullptr;
};

inline Game::EnemyMgrBase* create(int objects, std::uint8_t modelType) { return new Mgr(objects, modelType); }

// Registers the probe's manager with the factory under the configured type.
inline void install() { Game::GeneralEnemyMgr::setCreator(config().mManagerType, &create); }

}  // namespace Probe
