// The squad scene of the determinism check and the benchmark.
#include "plugProjectArvellU/determinism/SquadScene.h"

#include <cmath>

#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/Interaction.h"
#include "Game/PlayData.h"
#include "Game/Route.h"
#include "Game/SeaMgr.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/TimeMgr.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Game/UpdateMgr.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "plugProjectArvellU/determinism/FlatWorld.h"
#include "qstl/os/rng.h"
#include "support/fnv1a.h"
#include "support/scene_run.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/Triangle.h"
#include "sysVTU/Controller.h"
#include "sysVTU/ShapeModel.h"

namespace squad_scene {

namespace {

// Runs a scripted squad of captains and tuffs one fixed step at a time and folds the result into a
// digest per tick. The constructor builds the world, sets the game's globals and records which
// tuff slots are live; the destructor undoes this. Each tick writes the pad words, applies the
// raider's act and the pond, steps both managers around the collision pass, counts deaths and then
// hashes the state. The invariants check reads what a finished tick left and changes nothing.
// Repeatability rests on the fixed seed, the fixed step and an unchanging order of calls.
constexpr float kDt = 1.0f / 60.0f;

// Infinity fails here as well as NaN, so the "NaN" answers of the invariants cover both.
bool finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A shallow pond (surface at 8) over x -20..-5, z 240..260.
struct Pond : public Game::WaterBox {
  // Tests only the centre of the sphere, not its radius, and all bounds are strict: a centre at x
  // -20 or at height 8 is outside.
  bool inWater(const Sys::Sphere& s) override {
    const Vector3f& p = s.mPosition;
    return p.x > -20.0f && p.x < -5.0f && p.z > 240.0f && p.z < 260.0f && p.y < 8.0f;
  }
  float getSeaLevel() override { return 8.0f; }
};

// The enemy stand-in: it stands still where it is put.
struct Raider : public world_test::TestCreature {
  Raider() {
    mObjectTypeID = 2;
    mPos = Vector3f(100.0f, 0.0f, 150.0f);
    mRadius = 20.0f;
    setAlive(true);
  }
};

}  // namespace

// Depends on nothing but its arguments, so a tick's input can be worked out alone. The caller
// passes the buttons of the tick before, from which the press and release edges are made.
void Scene::script(int t, Controller& pad, std::uint32_t previous) {
  std::uint32_t held = 0;
  float x = 0.0f;
  float y = 0.0f;
  float cx = 0.0f;
  float cy = 0.0f;
  if (t < 60) y = 1.0f;
  if (t >= 60 && t < 75) held |= Game::Navi::kButtonB;
  if (t >= 75 && t <= 150) y = -1.0f;
  // A held until the nearest tuff has walked to the hand and hangs there.
  if (t >= 151 && t < 181) held |= Game::Navi::kButtonA;
  if (t == 200) held |= Game::Navi::kButtonX;
  if (t >= 240 && t < 255) held |= Game::Navi::kButtonB;
  // The angle runs from 0 at tick 300 to 8 radians at tick 400, about one and a quarter turns,
  // with the stick held at 0.9 of its reach. It starts at x 0, y 0.9.
  if (t >= 300 && t <= 400) {
    const float a = static_cast<float>(t - 300) * 0.08f;
    cx = sinByTable(a) * 0.9f;
    cy = cosByTable(a) * 0.9f;
  }
  if (t == 450) held |= Game::Navi::kButtonY;
  pad.mButton.mButton = held;
  // Edges last one tick. At tick 60 B is held and was not before, so it is in the trigger word; at
  // 61 it is only held; at 75 it is gone from the held word and shows in the release word.
  pad.mButton.mTrigger = held & ~previous;
  pad.mButton.mRelease = previous & ~held;
  pad.mMainStick.mX = x;
  pad.mMainStick.mY = y;
  pad.mSubStick.mX = cx;
  pad.mSubStick.mY = cy;
}

// The order matters: counts and generator are reset before anything can count or draw, and the
// world sets the map, cell and update globals before captains and tuffs are made. Without a game
// system the pointer stays null, which the later steps test for.
Scene::Scene(int tuffs, bool withGameSystem) {
  // The alive counts outlive a scene, and the invariants compare them with this scene's live
  // tuffs, so leftovers from an earlier run would break that check.
  Game::GameStat::clear();
  qstl::rng::srand(20261);
  qstl::rng::set_session(true);
  if (withGameSystem) {
    mGameSystem = new Game::GameSystem(nullptr);
    mGameSystem->init();
    Game::gameSystem = mGameSystem;
    mGameSystem->setFlag(Game::GameSystem::kPlayStarted);
    // A later day: the first day's whistle split does not apply.
    if (mGameSystem->mTimeMgr != nullptr) mGameSystem->mTimeMgr->mDayCount = 1;
  }
  // Past the day the second captain joined: mouths, flicks and attacks
  // reach the captains.
  mPlayData = new Game::PlayData();
  Game::playData = mPlayData;
  mPlayData->setDemoFlag(39);
  if (mGameSystem != nullptr) mGameSystem->setFlag(Game::GameSystem::kPlayActive);
  mRaider = new Raider();
  mPond = new Pond();
  mWorld = new flat_world::World();
  // A square of four way points, 400 apart, linked both ways round it.
  mRoute = flat_world::attachRoute(*mWorld,
                                   "4\n"
                                   "{ 0 2 1 3 -200 0 -200 40 }\n"
                                   "{ 1 2 0 2 200 0 -200 40 }\n"
                                   "{ 2 2 1 3 200 0 200 40 }\n"
                                   "{ 3 2 2 0 -200 0 200 40 }\n");
  mNavis = new Game::NaviMgr();
  Game::naviMgr = mNavis;
  mPad = new Controller(-1);
  for (int k = 0; k < 2; ++k) {
    Game::Navi* navi = mNavis->birth(k);
    navi->init(nullptr);
    navi->setPosition(Vector3f(k == 0 ? 0.0f : 200.0f, 0.0f, k == 0 ? 0.0f : 50.0f), false);
    navi->mController = k == 0 ? mPad : nullptr;
  }
  mTuffs = flat_world::makeTuffs(mModels);
  for (int i = 0; i < tuffs; ++i) {
    Game::Tuff* tuff = flat_world::birthWalking(*mTuffs);
    if (tuff == nullptr) break;
    // Colour changes with each tuff and stage with each three, so nine tuffs cover all pairs: tuff
    // 7 gets colour 1 and stage 2, and tuff 9 starts again at 0 and 0.
    tuff->changeShape(i % 3);
    tuff->changeHappa((i / 3) % 3);
    // Half of them start in the first captain's formation behind him; the
    // rest wait free ahead, where the first whistle calls them.
    const bool follows = i % 2 == 0;
    // Rows of five, 12 apart. Tuff 6 follows, at x -12, z -52; tuff 7 waits at x 0, z 237. Tuff 11
    // lands at x -12, z 249, inside the pond's x and z bounds, and is the only one of the default
    // twenty to do so. Changing the spacing or the pond can lose the drowning part of the script.
    tuff->setPosition(Vector3f(static_cast<float>(i % 5) * 12.0f - 24.0f, 0.0f,
                               follows ? -40.0f - static_cast<float>(i / 5) * 12.0f
                                       : 225.0f + static_cast<float>(i / 5) * 12.0f),
                      false);
    if (follows) {
      tuff->mNavi = mNavis->getAt(0);
      TuffAI::ActFormationInitArg formation(mNavis->getAt(0), 0, 0);
      tuff->mBrain->start(0, &formation);
    }
  }
  // The starting picture for the death count in the tick. Births are counted from the live slots,
  // not from the number asked for, so the sum still holds when the manager fills up early.
  mLive.assign(static_cast<std::size_t>(mTuffs->mMax), false);
  for (int i = 0; i < mTuffs->mMax; ++i) {
    mLive[static_cast<std::size_t>(i)] = mTuffs->isLive(i);
    if (mTuffs->isLive(i)) ++mBorn;
  }
}

// Takes the tick number after it was raised, so it runs from 1, while the pad script of the same
// tick sees one less. Ticks without a case do nothing.
void Scene::raid(int t) {
  // Groups go by slot index, not by birth or place: modulus 5 and rest 1 picks slots 1, 6, 11 and
  // 16. Slots whose tuff has died are passed over, so a group shrinks as the script goes on.
  auto group = [&](int modulus, int rest, auto&& act) {
    for (int i = 0; i < mTuffs->mMax; ++i) {
      if (mTuffs->isLive(i) && i % modulus == rest) act(mTuffs->mArray[i]);
    }
  };
  Game::Navi* second = mNavis->getAt(1);
  switch (t) {
    case 470:
      group(5, 1, [&](Game::Tuff& tuff) {
        Game::InteractFire fire(mRaider, 5.0f);
        tuff.stimulate(fire);
      });
      break;
    case 490:
      group(5, 2, [&](Game::Tuff& tuff) {
        Game::InteractBubble water(mRaider, 5.0f);
        tuff.stimulate(water);
      });
      break;
    case 510:
      group(5, 3, [&](Game::Tuff& tuff) {
        Game::InteractGas gas(mRaider);
        tuff.stimulate(gas);
      });
      break;
    // Falls between the fire and the water despite its place in the switch. The tuffs stuck here
    // are the ones tick 560 has to shake off.
    case 480:
      group(5, 0, [&](Game::Tuff& tuff) { tuff.startStick(mRaider, nullptr); });
      break;
    case 530: {
      Game::InteractFlick flick(mRaider, 150.0f, 8.0f, -1000.0f);
      second->stimulate(flick);
      group(5, 4, [&](Game::Tuff& tuff) {
        Game::InteractFlick each(mRaider, 120.0f, 0.0f, 1.0f);
        tuff.stimulate(each);
      });
      break;
    }
    case 560: {
      // The raider shakes its stickers off.
      Game::Stickers stickers(mRaider);
      for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
        Game::Creature* creature = stickers.get(at);
        if (creature == nullptr) continue;
        Game::InteractFlick off(mRaider, 100.0f, 0.0f, 2.0f);
        creature->stimulate(off);
      }
      break;
    }
    case 590: {
      Game::InteractBomb bomb(mRaider, 10.0f, Vector3f(0.0f, 300.0f, 0.0f));
      second->stimulate(bomb);
      group(7, 0, [&](Game::Tuff& tuff) { tuff.stimulate(bomb); });
      break;
    }
    default:
      break;
  }
}

// The test for no water box makes the callback run on entry only, not on every tick a tuff stays
// in the pond.
void Scene::flood() {
  for (int i = 0; i < mTuffs->mMax; ++i) {
    if (!mTuffs->isLive(i)) continue;
    Game::Tuff& tuff = mTuffs->mArray[i];
    Sys::Sphere sphere;
    tuff.getBoundingSphere(sphere);
    if (tuff.mWaterBox == nullptr && mPond->inWater(sphere)) {
      tuff.mWaterBox = mPond;
      tuff.inWaterCallback(mPond);
    }
  }
}

// Live tuffs let go first, while the raider they may be stuck to still exists. The tuffs go before
// the models they point to, and the captains before their pad.
Scene::~Scene() {
  for (int i = 0; i < mTuffs->mMax; ++i) {
    if (mTuffs->isLive(i)) mTuffs->mArray[i].endStick();
  }
  delete mTuffs;
  for (SysShape::Model* model : mModels) delete model;
  delete mNavis;
  delete mPad;
  // The scene owns the route, so the map lets go of it before the route is deleted and before the
  // world deletes the map.
  mWorld->mMap->mRouteMgr = nullptr;
  delete mRoute;
  delete mWorld;
  delete mPond;
  delete mRaider;
  delete mPlayData;
  Game::playData = nullptr;
  delete mGameSystem;
  Game::gameSystem = nullptr;
  Game::tuffMgr = nullptr;
  Game::naviMgr = nullptr;
  qstl::rng::set_session(false);
}

void Scene::tick() {
  // Must be read before the script overwrites the pad, or no press or release would ever show.
  const std::uint32_t previous = mPad->mButton.mButton;
  script(mTick, *mPad, previous);
  ++mTick;
  if (mGameSystem != nullptr) ++mGameSystem->mFrameCounter;
  mWorld->mUpdateMgr->update();
  // Draws are counted from here to the end of the simulation, so those of the raider's acts are
  // included and those of the update manager are not.
  qstl::rng::Counters before;
  qstl::rng::get_counters(&before);
  raid(mTick);
  flood();
  mNavis->doAnimation();
  mTuffs->doAnimation();
  mNavis->doEntry();
  mTuffs->doEntry();
  mWorld->mPyramid->collisionPass();
  mNavis->doSimulation(kDt);
  mTuffs->doSimulation(kDt);
  qstl::rng::Counters after;
  qstl::rng::get_counters(&after);
  mDraws = after.sim - before.sim;
  for (int i = 0; i < mTuffs->mMax; ++i) {
    const bool live = mTuffs->isLive(i);
    // A death is a slot that was live after the last tick and is not now. Storing the new state at
    // once makes it count a single time. This relies on no births after the start, since a slot
    // refilled within the tick would look unchanged.
    if (mLive[static_cast<std::size_t>(i)] && !live) ++mDead;
    mLive[static_cast<std::size_t>(i)] = live;
  }

  // Values are hashed as raw bytes in a fixed order, so a difference in the last bit of a position
  // changes the digest. Adding, dropping or moving a field changes every digest and with it the
  // golden line in the test.
  std::uint64_t hash = test_support::kFnv1a64Basis;
  hash = flat_world::mix(hash, mTick);
  for (int k = 0; k < 2; ++k) {
    Game::Navi* navi = mNavis->getAt(k);
    hash = flat_world::mix(hash, navi->mNaviIndex);
    hash = flat_world::mix(hash, navi->mPosition);
    hash = flat_world::mix(hash, navi->mLife);
    hash = flat_world::mix(hash, navi->Creature::isAlive());
    hash = flat_world::mix(hash, navi->getStateID());
    hash = flat_world::mix(hash, navi->mSprays);
    hash = flat_world::mix(hash, navi->mInvincibleTicks);
    Game::WPSearchArg near(navi->mPosition, nullptr, false, 0.0f);
    Game::WayPoint* wayPoint = mRoute->getNearestWayPoint(near);
    hash = flat_world::mix(hash, wayPoint != nullptr ? static_cast<int>(wayPoint->mIndex) : -1);
  }
  hash = flat_world::mixTuffs(hash, *mTuffs);
  hash = flat_world::mix(hash, mDraws);
  hash = flat_world::mix(hash, qstl::rng::get_sim_state());
  mDigest = hash;
}

// Call it after a tick, when the death count is up to date. The checks run in order and the first
// failure is returned, so later ones may also be broken.
std::string Scene::invariants() const {
  int alive = 0;
  for (int i = 0; i < mTuffs->mMax; ++i) alive += mTuffs->isLive(i) ? 1 : 0;
  // Nothing is born in the scene after its start.
  if (alive + mDead != mBorn) return "alive + dead != born";
  int field = 0;
  for (int c = 0; c < Game::Tuff::kColourCount; ++c) field += Game::GameStat::aliveTuffs(c);
  if (field != alive) return "the field count is not the live tuffs";
  // Each leg of a tuff or captain is counted once in the top layer.
  int legs = 0;
  auto countLegs = [&](Game::CellObject& object) {
    for (const Game::CellLeg& leg : object.mLegs) legs += leg.mCell != nullptr ? 1 : 0;
  };
  for (int k = 0; k < 2; ++k) countLegs(*mNavis->getAt(k));
  for (int i = 0; i < mTuffs->mMax; ++i) {
    if (mTuffs->isLive(i)) countLegs(mTuffs->mArray[i]);
  }
  Game::CellPyramid* pyramid = mWorld->mPyramid;
  const int top = pyramid->mLayerCount - 1;
  Game::CellRect whole;
  whole.mX0 = 0;
  whole.mZ0 = 0;
  // The rectangle includes its last cell, hence the minus one.
  whole.mX1 = pyramid->mLayers[top].mWidth - 1;
  whole.mZ1 = pyramid->mLayers[top].mHeight - 1;
  if (pyramid->countWalkers(top, whole) != legs) return "top-layer walkers are not the legs of tuffs and captains";
  for (int k = 0; k < 2; ++k) {
    Game::Navi* navi = mNavis->getAt(k);
    // Has to come before the height check: a comparison with NaN is false, so a NaN height would
    // pass that one.
    if (!finite(navi->mPosition) || !finite(navi->mVelocity)) return "captain NaN";
    if (navi->mPosition.y < -300.0f) return "captain below -300";
    if (navi->getStateID() < 0 || navi->getStateID() >= Game::NSID_StateCount) return "captain state id";
    Game::CPlate* plate = navi->mPlate;
    for (int s = 0; s < plate->mCapacity; ++s) {
      // With three used, slots 0 to 2 must hold a tuff and all later ones must be empty; a gap or
      // a leftover pointer fails.
      const bool used = s < plate->mUsedCount;
      if (used != (plate->mSlots[s].mTuff != nullptr)) return "plate slots not contiguous";
    }
  }
  for (int i = 0; i < mTuffs->mMax; ++i) {
    if (!mTuffs->isLive(i)) continue;
    Game::Tuff& tuff = mTuffs->mArray[i];
    if (!finite(tuff.mPosition) || !finite(tuff.mVelocity)) return "tuff NaN";
    if (tuff.mPosition.y < -300.0f) return "tuff below -300";
    const int state = tuff.getStateID();
    if (state < 0 || state >= Game::TUFF_StateCount || state == 29) return "tuff state id";
    if (tuff.getCurrActionID() == 0) {
      // The cast relies on action 0 being the formation action, as it is started in the
      // constructor. A negative slot id means no place in the plate and is not checked further;
      // otherwise the id is validated before it is used as an index.
      auto* formation = static_cast<TuffAI::ActFormation*>(tuff.getCurrAction());
      if (formation->mSlotID >= 0) {
        if (formation->mPlate == nullptr || !formation->mPlate->isValidSlot(formation->mSlotID)) return "slot invalid";
        if (formation->mPlate->mSlots[formation->mSlotID].mTuff != &tuff) return "slot does not point back";
      }
    }
  }
  return "";
}

std::vector<std::uint64_t> run(int ticks, std::vector<std::uint64_t>* draws) {
  return test_support::runScene<Scene>(ticks, draws);
}

}  // namespace squad_scene
