// The world scene of the determinism check, printed one digest a tick:
// generators place tuffs (scattered by the random source) and a captain
// each day, dynamic creatures fall and roll over a floor with a step, the
// captain's camera follows him through its levels, zoom and turns while
// probing the map, and a rumble channel mixes built-in rumbles. Each
// tick's line is the hash of every position, velocity, matrix and motor
// command of that tick; two runs, in two processes or in builds of other
// optimisation, must print the same lines. A "teki" generator places a
// probe enemy through the enemy factory: it waits for an earthquake,
// appears, runs its states "a", "b" and "c" and is killed, and comes back
// with the generator's new days; each change of its lifecycle or family
// state prints an "enemy" line, and its fields join the digest.
//   world_digest [ticks]   (default 600)
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/CameraMgr.h"
#include "Game/DynCreature.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyMgr.h"
#include "Game/GenObjects.h"
#include "Game/Generator.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/RumbleMgr.h"
#include "Game/TimeMgr.h"
#include "Game/TuffMgr.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "Quarto/math/QMath.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/TriDivider.h"
#include "sysVTU/Controller.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "vesper/os/memory.h"

namespace {

std::uint64_t gHash = 0;
std::vector<std::uint32_t> gMotor;

void mix(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    gHash ^= bytes[i];
    gHash *= 0x100000001B3ull;
  }
}
void mix(float v) { mix(&v, sizeof v); }
void mix(const Vector3f& v) {
  mix(v.x);
  mix(v.y);
  mix(v.z);
}

int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }
void recordMotor(std::int32_t port, std::uint32_t command) { gMotor.push_back(static_cast<std::uint32_t>(port) * 16 + command); }

// Floor y = 0, and a step 60 high for x above 400.
struct StepMap : public Game::MapMgr {
  static float floorAt(float x) { return x > 400.0f ? 60.0f : 0.0f; }
  void getBoundBox2d(float rect[4]) override {
    rect[0] = rect[1] = -1000.0f;
    rect[2] = rect[3] = 1000.0f;
  }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float) override {
    const Vector3f& c = info.mMoveSphere->mPosition;
    const float floor = floorAt(c.x);
    if (c.y - info.mMoveSphere->mRadius >= floor) return;
    Vector3f point(c.x, floor, c.z);
    Vector3f normal(0.0f, 1.0f, 0.0f);
    info.mCallback->invoke(point, normal);
  }
  float getHeight(const Vector3f& p) override { return floorAt(p.x); }
  void getGroundInfo(TriangleProbe& probe) override {
    probe.mMinHeight = probe.mMaxHeight = floorAt(probe.mPosition.x);
    probe.mTriangle = &mTriangle;
    probe.mFound = 1;
  }
  void gatherTriangles(TriangleGather&) override {}
  Sys::Triangle mTriangle;
};

struct Ball : public Game::DynCreature {
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = getPosition();
    sphere.mRadius = 10.0f;
  }
  float getFaceDir() override { return 0.0f; }
};

const char* kGenerators =
    "{v0.1} 0 0 0 180.0 4\r\n"
    "{v0.3} 7 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "100.0 0.0 50.0 0.0 0.0 0.0 {tuff} {0001} {p000} 4 1 {p001} 4 6 {p002} 4 1 {_eof}\r\n"
    "{v0.3} 7 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-200.0 0.0 80.0 3.0 0.0 -3.0 {tuff} {0001} {p000} 4 2 {p001} 4 4 {p002} 4 1 {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0.0 0.0 0.0 0.0 0.0 0.0 {navi} {0000} {p000} 4 90.0 {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "150.0 0.0 -60.0 0.0 0.0 0.0 {teki} {0005} 1 5 1 45.0 1 0.0 0.0 0 3 1 1 8 0.0 {????} {_eof}\r\n";

// The probe's lifecycle and family states, printed when they change.
void traceEnemy(int tick, Game::EnemyBase* enemy) {
  static int lastLife = -2;
  static int lastFamily = -2;
  static Game::EnemyBase* last = nullptr;
  const int life = enemy != nullptr ? enemy->getLifecycleStateID() : -1;
  const int family = enemy != nullptr ? enemy->getCurrStateID() : -1;
  if (enemy == last && life == lastLife && family == lastFamily) return;
  const char* lifeName = enemy != nullptr && enemy->getLifecycle()->mCurrent != nullptr
                             ? enemy->getLifecycle()->mCurrent->mName
                             : "-";
  const char* familyName = enemy != nullptr && enemy->mCurrentState != nullptr ? enemy->mCurrentState->mName : "-";
  std::printf("enemy %04d %s %s\n", tick, enemy != nullptr ? lifeName : "none", enemy != nullptr ? familyName : "-");
  last = enemy;
  lastLife = life;
  lastFamily = family;
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 600;
  static std::vector<std::uint64_t> arena((32u << 20) / 8);
  vesper::os::set_arena_lo(reinterpret_cast<char*>(arena.data()));
  vesper::os::set_arena_hi(reinterpret_cast<char*>(arena.data()) + (32u << 20));
  QKRHeap* root = QKRExpHeap::createRoot(1, false);
  QKRHeap::makeCurrent(root);
  QMath::buildTables();
  Sys::setPanicHook(&countPanic);
  QUTGamePad::sMotorSink = &recordMotor;
  qstl::rng::srand(600);

  // The dynamics parameters and the particle pool publish themselves.
  new DynamicsParms();
  new Game::DynParticleMgr();
  auto* map = new StepMap();
  Game::mapMgr = map;
  auto* time = new Game::TimeMgr();
  Game::timeMgr = time;
  // The walking motions every tuff starts at its birth.
  new tuff_test::MotionList();
  auto* tuffs = new Game::TuffMgr();
  tuffs->allocTuffs(Game::TuffMgr::kCapacity);
  Game::tuffMgr = tuffs;
  auto* navis = new Game::NaviMgr();
  Game::PlayData play;
  Game::playData = &play;
  Game::GenObjectFactory::createInstance();
  Game::GenObjectFactory::registerStandardKinds();
  auto* generators = new Game::GeneratorMgr();
  {
    std::vector<char> text(kGenerators, kGenerators + std::strlen(kGenerators));
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    generators->read(stream);
  }
  // The enemies: the generators' counts, the heap and the probe's manager.
  Probe::config().mLogCalls = false;
  Probe::config().mNoCulling = true;
  Probe::config().mStepFrames = 60;
  Probe::install<1>();
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  generators->registerUse();
  enemies->allocateEnemys(0, -1);
  Game::EnemyMgrBase* probes = enemies->getEnemyMgr(1);
  generators->generate();
  Game::Navi* captain = navis->getAt(0);
  auto* pad = new Controller(-1);
  if (captain != nullptr) captain->mController = pad;

  auto* cameraParms = new Game::CameraParms();
  auto* vibrationParms = new Game::VibrationParms();
  auto* camera = new Game::PlayCamera(captain);
  camera->setParms(cameraParms);
  camera->setVibrationParms(vibrationParms);
  camera->init();

  auto* rumble = new Game::RumbleChannel(0);
  auto* rumbleData = new Game::RumbleDataMgr();
  rumble->reset(rumbleData);
  rumble->setEnabled(true, 0);

  Ball balls[8];
  for (int i = 0; i < 8; ++i) {
    balls[i].allocParticles(4);
    for (int k = 0; k < 4; ++k) {
      Game::DynParticle* p = balls[i].getParticleAt(k);
      p->mLocalPosition = Vector3f(k % 2 == 0 ? 4.0f : -4.0f, -3.0f, k < 2 ? 4.0f : -4.0f);
      p->mRadius = 3.0f;
    }
    balls[i].mRigid.initPosition(Vector3f(360.0f + 10.0f * i, 40.0f + 15.0f * i, -20.0f * i));
    balls[i].mRigid.mStates[0].mVelocity = Vector3f(20.0f + i, 0.0f, 5.0f * i);
  }

  const float dt = 1.0f / 60.0f;
  for (int tick = 0; tick < ticks; ++tick) {
    gHash = 0xCBF29CE484222325ull;
    gMotor.clear();
    if (tick > 0 && tick % 150 == 0) {
      ++time->mDayCount;
      generators->generate();
    }
    // The captain walks a circle; the pad presses R, Z and L, holds R and
    // turns with the trigger in turn.
    if (captain != nullptr) {
      const float a = static_cast<float>(tick) * 0.02f;
      captain->mPosition = Vector3f(300.0f * cosByTable(a), 0.0f, 300.0f * sinByTable(a));
      captain->mCursorPosition = captain->mPosition + Vector3f(30.0f * sinByTable(a), 0.0f, 30.0f * cosByTable(a));
      captain->setFaceDir(a);
    }
    const int phase = tick % 200;
    pad->mButton.mTrigger = phase == 10 ? 0x20u : (phase == 40 ? 0x10u : (phase == 70 ? 0x40u : 0u));
    pad->mButton.mButton = phase >= 100 && phase < 180 ? 0x20u : 0u;
    pad->mButton.mAnalogL = phase >= 20 && phase < 60 ? 120 : 0;
    pad->mMainStick.mX = phase < 40 ? 1.0f : -0.5f;
    if (tick % 97 == 0) camera->startVibration(tick % 30, 0.75f);
    camera->doUpdate();
    camera->updateMatrix();
    for (const auto& row : camera->mLookAtMatrix.mMatrix) {
      for (float v : row) mix(v);
    }
    mix(camera->mElevation);
    mix(camera->mYaw);

    for (Ball& ball : balls) {
      ball.mRigid.mStates[0].mForce = Vector3f(0.0f, -980.0f, 0.0f);
      ball.simulate(dt);
      ball.applyFriction(0.5f);
      mix(ball.mRigid.mStates[0].mPosition);
      mix(ball.mRigid.mStates[0].mVelocity);
    }

    if (tick % 45 == 0) rumble->start(8 + tick % 9, 1.0f);
    rumble->update(dt);
    mix(gMotor.data(), gMotor.size() * sizeof(std::uint32_t));
    tuffs->forEachObject([](Game::Tuff* t) { mix(t->mPosition); });

    // An earthquake at tick 20 of each day brings the waiting probe out.
    Game::EnemyBase* probe = probes != nullptr ? probes->getEnemy(0) : nullptr;
    if (probe != nullptr && !probe->isEvent(Game::EnemyFlagA::kInUse)) probe = nullptr;
    if (probe != nullptr && tick % 150 == 20) probe->appearByEarthquake();
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(dt);
    if (probe != nullptr && !probe->isEvent(Game::EnemyFlagA::kInUse)) probe = nullptr;
    traceEnemy(tick, probe);
    if (probe != nullptr) {
      const std::int32_t fields[] = {probe->getEnemyTypeID(), probe->getLifecycleStateID(), probe->getCurrStateID()};
      mix(fields, sizeof fields);
      mix(probe->mPosition);
      mix(probe->mLife);
    }
    std::printf("%04d %016" PRIx64 "\n", tick, gHash);
  }
  std::printf("panics %d\n", gPanics);
  // The kit objects live in the arena: none outlives main.
  delete pad;
  std::fflush(stdout);
  std::_Exit(0);
}
