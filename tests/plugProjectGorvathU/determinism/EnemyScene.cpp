// The enemy-services scene (see EnemyScene.h).
#include "plugProjectGorvathU/determinism/EnemyScene.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"

#include <cstdio>
#include <cstring>

#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/GenObjects.h"
#include "Game/Generator.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/ParticleMgr.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Quarto/QPA/QPAResource.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "support/qpa_writer.h"
#include "support/scene_run.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"

namespace enemy_scene {

namespace {

// One tick is a sixtieth of a second of enemy simulation, so the 600 ticks the test asks for are
// ten seconds.
constexpr float kFrame = 1.0f / 60.0f;

// The panic hook is a plain function with no context argument, so its count has to live at file
// scope. run() zeroes it before installing the hook and copies it into the result after teardown.
int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

using floor_world::drawsBetween;
using floor_world::Hash;

using floor_world::FloorMap;

const char* kGenerators =
    "{v0.1} 0 0 0 180.0 1\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "200.0 0.0 150.0 0.0 0.0 0.0 {teki} {0005} 1 5 1 45.0 1 0.0 0.0 0 0 1 1 1 1.0 {????} {_eof}\r\n";

// The game's particle manager over an in-memory particle file of the
// general enemy effects and the plant creatures' strike spark (the scene
// runs without a disc).
void startEffects() {
  std::vector<test_support::QpaResource> resources;
  // An effect id in the trace is read from a live emitter's resource, so the ids come from this
  // list.
  for (std::uint16_t id : {74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 328, 687, 688}) {
    test_support::QpaEmitter e;
    e.lifetime = 20;
    e.max_frame = 6;
    resources.push_back({id, {test_support::qpa_emitter(e), test_support::qpa_base_shape()}});
  }
  const test_support::QpaBytes file = test_support::qpa_container(resources);
  ParticleMgr::createInstance();
  ParticleMgr* fx = ParticleMgr::sInstance;
  fx->createHeap(0x80000);
  // The effect heap is current while the managers are built, so allocations that name no heap land
  // there too. The previous heap must be put back before returning, or the world's own allocations
  // would follow into this one.
  QKRHeap* previous = QKRHeap::makeCurrent(fx->mEffectHeap);
  // The container is a local that is gone when this function returns, while the resource manager
  // is handed a raw pointer. The copy in the effect heap outlives the call.
  auto* image = new (fx->mEffectHeap, 32) std::uint8_t[file.size()];
  std::memcpy(image, file.data(), file.size());
  fx->mResourceManager =
      new (fx->mEffectHeap, 4) QPAResourceManager(image, static_cast<std::uint32_t>(file.size()), fx->mEffectHeap);
  fx->mEmitterManager = new (fx->mEffectHeap, 4)
      QPAEmitterManager(400, 32, fx->mEffectHeap, ParticleMgr::kGroupCount, ParticleMgr::kSlotCount);
  fx->mEmitterManager->registerResourceManager(fx->mResourceManager, 0);
  QKRHeap::makeCurrent(previous);
}

// The live emitters by draw group: their count and resource ids in list
// order, into the digest; the ids made so far are remembered.
void mixEffects(Hash& h, std::vector<int>& seen) {
  // Each group gives its ids and then its count, even when empty, so the counts mark the group
  // borders. Emitters 78 and 79 both in the first of two groups mix as 78, 79, 2, 0; one in each
  // mixes as 78, 1, 79, 1. An emitter that changes group therefore changes the digest.
  QPAEmitterManager* m = ParticleMgr::sInstance->mEmitterManager;
  for (int g = 0; g < ParticleMgr::kGroupCount; ++g) {
    std::int32_t count = 0;
    for (QSUPtrLink* l = m->mGroups[g].getFirst(); l != nullptr; l = l->getNext()) {
      const auto id = static_cast<std::int32_t>(static_cast<QPAEmitter*>(l->getObject())->mResource->mId);
      h.mix(id);
      ++count;
      bool known = false;
      // Ids stay in the order they were first met, which is the order of the trace's "effects"
      // line. An emitter that comes and goes within one tick is never seen here.
      for (int s : seen) known = known || s == id;
      if (!known) seen.push_back(id);
    }
    h.mix(count);
  }
}

SysShape::KeyEvent keyEvent(int type) {
  SysShape::KeyEvent event;
  event.mType = type;
  return event;
}

}  // namespace

// A viewport whose camera looks down the z axis at the probe's field.
struct EffectView {
  EffectView() {
    // The matrix starts zeroed, so only the diagonal and the shift along z need setting. A point
    // at z 150 lands at -450 in view space.
    view.mMatrix[0][0] = view.mMatrix[1][1] = view.mMatrix[2][2] = 1.0f;
    view.mMatrix[2][3] = -600.0f;
    // The camera points at this object's own matrix and the viewport is given this object's
    // camera, so an EffectView must stay where it was built; a copy would still refer to the old
    // one.
    camera.mViewMatrix = &view;
    camera.mAspect = 4.0f / 3.0f;
    camera.update();
    viewport.setBounds(0.0f, 0.0f, 640.0f, 480.0f);
    viewport.update();
    viewport.setCamera(&camera);
  }
  void draw() {
    for (const std::uint8_t group : ParticleMgr::kDrawOrder) ParticleMgr::sInstance->draw(&viewport, group);
  }
  Matrix34 view{};
  Camera camera;
  Viewport viewport;
};

// Builds the whole scene from a fixed seed, steps it, and takes it down again, so calls in one
// process can be compared tick by tick. Each tick acts on the probe, advances enemies and then
// effects, optionally draws, handles death, logs state changes and pushes one digest. Globals are
// set and reset here, so two runs must not overlap.
Result run(int ticks, bool drawEffects) {
  Result result;
  gPanics = 0;
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  // Seeded before anything is built, so random draws made during setup repeat as well.
  qstl::rng::srand(8080);
  startEffects();
  std::vector<int> effectIds;

  floor_world::SceneWorld world({{0, "number1"}, {1, "Kovodizo"}});
  world.placeCreatures(5, Vector3f(-400.0f, 0.0f, -400.0f), Vector3f(-100.0f, 0.0f, -80.0f));
  world.readGenerators(kGenerators);
  // The first idle tuff strikes the probe now and then with its own
  // strike action; the scene runs no tuff motions, so it plays the strike
  // motion's key events itself (the hit window, the spark, the window's
  // end), the tuff standing beside the probe for the strike only (it
  // would draw the probe's search otherwise).
  tuff_test::MotionList motions;
  Game::Tuff* striker = &world.tuffs->mArray[0];
  const Vector3f strikerPlace = striker->getPosition();
  {
    Game::TuffInitArg born(-1, nullptr);
    striker->init(&born);
  }
  // Puts the tuff back at its noted place, whatever position init() gave it.
  striker->setPosition(strikerPlace, false);
  TuffAI::ActStickAttack strike(striker);
  Game::GeneratorMgr* generators = world.generators;
  Game::Navi* captain = world.captain;
  Game::PelletMgr* pellets = world.pellets;
  // The configuration is shared by the process, so it is reset before use and again at the end,
  // and it is set before the probe is born.
  Probe::config() = Probe::Config();
  Probe::config().mLogCalls = false;
  Probe::config().mNoCulling = true;
  Probe::install<1>();
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  // The order matters: the generators register what they use, the enemy manager allocates, and
  // only then does generate() bring the probe out for getEnemy(0) to find.
  generators->registerUse();
  enemies->allocateEnemys(0, -1);
  Game::EnemyMgrBase* probes = enemies->getEnemyMgr(1);
  generators->generate();
  Game::EnemyBase* probe = probes != nullptr ? probes->getEnemy(0) : nullptr;
  if (probe != nullptr) {
    Game::EnemyParmsBase::Parms& g = probe->parms()->mGeneral;
    g.mLife.mValue = 60.0f;
    g.mTurnRate.mValue = 0.2f;      // fp08
    g.mMaxTurnAngle.mValue = 12.0f;  // fp28
    g.mSpeed.mValue = 90.0f;
    g.mAttackHitRange.mValue = 40.0f;
    g.mAttackHitAngle.mValue = 30.0f;
    g.mAttackDamage.mValue = 5.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
    // The probe is already born when its parameters change, so its current and maximum life are
    // set by hand to match.
    probe->mLife = probe->mMaxLife = 60.0f;
  }

  // -2 differs from the -1 logged when no probe is in use, so the first tick writes a state line
  // even then.
  int lastLife = -2;
  int lastFamily = -2;
  bool lastCarried = false;
  int bites = 0;
  int punches = 0;
  int strikes = 0;
  bool noticed = false;
  EffectView effectView;
  for (int tick = 0; tick < ticks; ++tick) {
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    // Read once per tick, so a probe killed further down is still logged and mixed in that same
    // tick, which is how "dies 336" and the carcass line share a tick.
    const bool inUse = probe != nullptr && probe->isEvent(Game::EnemyFlagA::kInUse);
    if (inUse && tick == 10) {
      Game::InteractEarthquake quake(captain, 0.0f);
      probe->stimulate(quake);
    }
    // Taken before this tick's actions. A probe that turns Living during tick 39 is first acted on
    // at tick 40, and one whose life runs out during a tick still reaches the death check below.
    const bool living = inUse && probe->getLifecycleStateID() == Game::EnemyLifecycle::kLiving && probe->isAlive();
    if (living) {
      Game::EnemyParmsBase::Parms& g = probe->parms()->mGeneral;
      Game::Creature* target = Game::EnemyFunc::getNearestTuffOrNavi(probe, 180.0f, 1000.0f);
      if (target != nullptr) {
        if (!noticed) result.trace.push_back("notice " + std::to_string(tick) + " " + target->getCreatureName());
        noticed = true;
        probe->walkToTarget(target, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
      }
      if (tick % 20 == 0) {
        const int hit = Game::EnemyFunc::attackNavi(probe, g.mAttackHitRange(), g.mAttackHitAngle(), g.mAttackDamage(), nullptr);
        if (hit > 0 && bites == 0) result.trace.push_back("bite " + std::to_string(tick));
        bites += hit;
      }
      // The captain punches what is within reach, twice in one tick (the
      // second is refused).
      const Vector3f d = probe->getPosition() - captain->getPosition();
      // Flat distance, compared squared: 50 units is 2500, and height is ignored.
      if (tick % 6 == 0 && d.x * d.x + d.z * d.z < 50.0f * 50.0f) {
        for (int i = 0; i < 2; ++i) {
          Game::InteractAttack punch(captain, 7.0f, nullptr);
          punches += probe->stimulate(punch) ? 1 : 0;
        }
      }
    }
    // This falls on ticks 15, 105, 195, 285, 375 and so on. With the probe living from 40 to 336
    // that leaves three strikes, as the trace expects.
    if (living && tick % 90 == 15) {
      striker->setPosition(probe->getPosition() + Vector3f(0.0f, 0.0f, -20.0f), false);
      // The tuff was moved by hand, so its joints are brought along before the strike runs.
      striker->updateJointPositions();
      TuffAI::StickAttackActionArg arg(striker->getAttackDamage(), probe, -1, 0);
      strike.init(&arg);
      strike.onKeyEvent(keyEvent(2));
      strike.exec();
      // Read after exec() has run inside the hit window and before the closing events and
      // cleanup().
      strikes += strike.mHitAccepted ? 1 : 0;
      strike.onKeyEvent(keyEvent(100));
      strike.onKeyEvent(keyEvent(3));
      strike.cleanup();
      striker->setPosition(strikerPlace, false);
    }
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);
    // Effects advance after the enemies and before any drawing, so an emitter made this tick is
    // already in the digest. Drawing comes before the digest too, so a change it made to emitters
    // or random numbers would show.
    ParticleMgr::sInstance->update();
    if (drawEffects) effectView.draw();
    if (living && probe->mLife <= 0.0f) {
      result.trace.push_back("dies " + std::to_string(tick));
      probe->deathProcedure();
      probe->kill(nullptr);
    }
    const int life = inUse ? probe->getLifecycleStateID() : -1;
    const int family = inUse ? probe->getCurrStateID() : -1;
    const bool carried = inUse && probe->isCarried();
    if (life != lastLife || family != lastFamily || carried != lastCarried) {
      const char* lifeName =
          inUse && probe->getLifecycle()->mCurrent != nullptr ? probe->getLifecycle()->mCurrent->mName : "none";
      char line[96];
      std::snprintf(line, sizeof line, "state %04d %s %s%s", tick, lifeName,
                    inUse && probe->mCurrentState != nullptr ? probe->mCurrentState->mName : "-",
                    inUse && probe->isCarried() ? " carcass" : "");
      result.trace.push_back(line);
      lastLife = life;
      lastFamily = family;
      lastCarried = carried;
    }
    if (inUse) {
      h.mix(probe->mPosition);
      h.mix(probe->mVelocity);
      h.mix(probe->mFaceDir);
      h.mix(probe->mLife);
      h.mix(static_cast<std::int32_t>(life));
      h.mix(static_cast<std::int32_t>(family));
      h.mix(probe->mStuckCount);
      h.mix(static_cast<std::int32_t>(probe->mDeathEffects + probe->mDownEffects + probe->mAppearSmokes));
    }
    mixEffects(h, effectIds);
    // The number of random draws is mixed in, so a stray draw shows on its own tick, before it has
    // moved anything.
    h.mix(static_cast<std::int32_t>(drawsBetween(before, qstl::rng::get_sim_state())));
    h.mix(static_cast<std::int32_t>(pellets->getLiveCount()));
    h.mix(static_cast<std::int32_t>(bites));
    h.mix(static_cast<std::int32_t>(punches));
    h.mix(static_cast<std::int32_t>(strikes));
    result.digests.push_back(h.value);
  }
  int numbers = 0;
  int carcasses = 0;
  pellets->forEach([&](Game::Pellet& p) {
    numbers += p.mListKind == 0 ? 1 : 0;
    carcasses += p.mListKind == 1 ? 1 : 0;
  });
  result.trace.push_back("pellets number " + std::to_string(numbers) + " carcass " + std::to_string(carcasses));
  result.trace.push_back("hits " + std::to_string(bites) + " punches " + std::to_string(punches) + " strikes " +
                         std::to_string(strikes));
  std::string effects = "effects";
  for (int id : effectIds) effects += " " + std::to_string(id);
  result.trace.push_back(effects);

  // Teardown runs roughly backwards: enemies first, then the world, with the particle manager,
  // made before both, last.
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  world.end();
  Game::GeneralEnemyMgr::clearCreators();
  Probe::config() = Probe::Config();
  ParticleMgr::deleteInstance();
  // Read after teardown and before the old hook returns, so panics raised while taking the scene
  // down count too.
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace enemy_scene
