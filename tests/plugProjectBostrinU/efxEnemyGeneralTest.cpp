// The general enemy effects, by table: which emitters each kind makes for a
// type and scale, and the ripple's depth window.
#include "efx/efxEnemyGeneral.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "plugProjectBostrinU/EffectFixture.h"

namespace {

using efx_test::EffectTest;
using efx_test::Res;

const Vector3f kAt(3.0f, 4.0f, 5.0f);

// Lists every resource the table below expects. With all of them present, a refused create comes
// from the enemy type and not from an absent id.
std::vector<Res> enemyIds() {
  std::vector<Res> list;
  for (std::uint16_t id : {82, 657, 89, 90, 74, 75, 76, 77, 78, 79, 80, 81, 687, 688, 87, 88}) list.push_back({id});
  return list;
}

// The emitters alive in group 2 by resource id, with their global scale x
// and particle scale x.
struct Made {
  std::uint16_t id;
  float scale, particle;
};

// Walks the manager's linked list and returns copies, so the results remain usable after the
// emitters are killed. The order is that of the list, and the comparison below depends on it,
// since it matches by index.
std::vector<Made> made() {
  std::vector<Made> out;
  QPAEmitterManager* m = ParticleMgr::sInstance->mEmitterManager;
  for (QSUPtrLink* l = m->mGroups[2].getFirst(); l != nullptr; l = l->getNext()) {
    auto* e = static_cast<QPAEmitter*>(l->getObject());
    out.push_back({static_cast<std::uint16_t>(e->mResource->mId), e->mGlobalScale[0], e->mGlobalParticleScale[0]});
  }
  return out;
}

// Runs each effect with one type and scale and compares the emitters it left. The type chooses
// both ids and size: a small bomb makes 78 to 81 at 0.9, a middle one 74 to 77 at the given 1.5.
TEST_F(EffectTest, EnemyEffectsSizeThemselvesByType) {
  start(enemyIds(), 32);
  // The chasing effects take this by address and the lambdas capture it by reference, so it is
  // declared before them and outlives every effect in the loop.
  Vector3f chased = kAt;
  struct Case {
    const char* what;
    std::function<std::unique_ptr<efx::TBase>()> make;
    int type;
    float scale;
    bool ok;
    // Empty wherever ok is false, so a refused type must also leave no emitter behind. The global
    // and particle scales are listed apart because they can differ: Frog's piyo at 3 expects 3 for
    // the one and 2 for the other.
    std::vector<Made> expected;
  } cases[] = {
      {"dead, BluePom unlisted", [] { return std::make_unique<efx::TEnemyDead>(); }, 3, 1.0f, false, {}},
      {"dead, ShijimiChou", [] { return std::make_unique<efx::TEnemyDead>(); }, 77, 1.0f, true, {{82, 0.55f, 0.55f}}},
      {"dead, DangoMushi at 2", [] { return std::make_unique<efx::TEnemyDead>(); }, 94, 2.0f, true, {{82, 5.0f, 5.0f}}},
      {"piyo, Frog: t x s 1", [&] { return std::make_unique<efx::TEnemyPiyo>(&chased); }, 17, 1.0f, true,
       {{657, 1.0f, 1.0f}}},
      {"piyo, Frog at 3", [&] { return std::make_unique<efx::TEnemyPiyo>(&chased); }, 17, 3.0f, true,
       {{657, 3.0f, 2.0f}}},
      {"walk smoke small, Fuefuki", [] { return std::make_unique<efx::TEnemyWalkSmoke>(); }, 41, 2.0f, true,
       {{89, 3.0f, 3.0f}}},
      {"walk smoke middle, BlackMan", [] { return std::make_unique<efx::TEnemyWalkSmoke>(); }, 99, 0.5f, true,
       {{90, 0.5f, 0.5f}}},
      {"walk smoke, Frog unlisted", [] { return std::make_unique<efx::TEnemyWalkSmoke>(); }, 17, 1.0f, false, {}},
      {"bomb small, ShijimiChou", [] { return std::make_unique<efx::TEnemyBomb>(); }, 77, 1.0f, true,
       {{78, 0.9f, 0.9f}, {79, 0.9f, 0.9f}, {80, 0.9f, 0.9f}, {81, 0.9f, 0.9f}}},
      {"bomb middle, RedPom", [] { return std::make_unique<efx::TEnemyBomb>(); }, 4, 1.5f, true,
       {{74, 1.5f, 1.5f}, {75, 1.5f, 1.5f}, {76, 1.5f, 1.5f}, {77, 1.5f, 1.5f}}},
      {"bomb, Rock has no size", [] { return std::make_unique<efx::TEnemyBomb>(); }, 19, 1.0f, false, {}},
      {"bomb, type 100 outside the table", [] { return std::make_unique<efx::TEnemyBomb>(); }, 100, 1.0f, false, {}},
      {"appearance small, Egg", [] { return std::make_unique<efx::TEnemyApsmoke>(); }, 37, 1.0f, true,
       {{688, 1.5f, 1.5f}}},
      {"appearance middle, KingVodizo", [] { return std::make_unique<efx::TEnemyApsmoke>(); }, 53, 2.0f, true,
       {{687, 2.5f, 2.5f}}},
      {"ripples, LeafVodizo at 0.75: the first only", [&] { return std::make_unique<efx::TEnemyHamonChasePos>(&chased); },
       67, 1.0f, true, {{87, 0.75f, 0.75f}}},
      {"ripples, Frog: both", [&] { return std::make_unique<efx::TEnemyHamonChasePos>(&chased); }, 17, 1.0f, true,
       {{87, 1.0f, 1.0f}, {88, 1.0f, 1.0f}}},
      {"ripples, Rock unlisted", [&] { return std::make_unique<efx::TEnemyHamonChasePos>(&chased); }, 19, 1.0f, false,
       {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<efx::TBase> effect = c.make();
    efx::ArgEnemyType arg(kAt, c.type, c.scale);
    EXPECT_EQ(effect->create(&arg), c.ok) << c.what;
    const std::vector<Made> got = made();
    // Asserted, not merely expected, because the loop below uses the index of one list to read the
    // other.
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].id, c.expected[i].id) << c.what;
      EXPECT_FLOAT_EQ(got[i].scale, c.expected[i].scale) << c.what;
      EXPECT_FLOAT_EQ(got[i].particle, c.expected[i].particle) << c.what;
    }
    effect->forceKill();
    // forceKill() does not end the emitters of simple effects, so the manager clears the pool as
    // well. Leftovers would be counted in the next case.
    mgr()->killAll();
  }
  EXPECT_TRUE(panics_.messages().empty()) << "an unlisted type is no error";
  efx::TEnemyDead dead;
  // An unlisted type is refused quietly, but an argument of the wrong kind is a programming error
  // and must raise a panic. This comes after the check for no messages, which would otherwise see
  // it.
  efx::ArgScale wrong(kAt, 1.0f);
  EXPECT_FALSE(dead.create(&wrong));
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(EffectTest, RippleShowsFromTheSurfaceDownToTheTypesLimit) {
  start(enemyIds());
  EXPECT_FLOAT_EQ(efx::EnemyTables::hamonLimit(24), 34.0f);
  // These types, 0 and 120 among them, get 10000 in place of a tight limit, so the lookup has an
  // answer for each of them.
  for (int type : {97, 98, 99, 0, 120}) EXPECT_FLOAT_EQ(efx::EnemyTables::hamonLimit(type), 10000.0f) << type;
  const float surface = 50.0f;
  efx::TEnemyHamon ripple;
  // The ripple reads the surface through a pointer, so the variable must outlive it, and it is set
  // before the first update needs a depth.
  ripple.mSurfaceHeight = &surface;
  efx::ArgEnemyType arg(kAt, 24, 0.5f);  // Tank: limit 34 x 0.5 = 17
  ASSERT_TRUE(ripple.create(&arg));
  EXPECT_EQ(allEmitters(), 0u) << "create only arms it";
  struct Step {
    float y;
    bool shown;
  } steps[] = {{50.0f, true}, {34.0f, true}, {33.0f, false}, {51.0f, false}, {40.0f, true}};
  for (const Step& s : steps) {
    ripple.update(Vector3f(7.0f, s.y, 8.0f));
    EXPECT_EQ(ripple.mHamon.mHamonM.mEmitter != nullptr, s.shown) << "depth " << surface - s.y;
    if (s.shown) {
      // The ripple takes x and z from the creature's movement, but its height has to be the
      // surface's.
      EXPECT_FLOAT_EQ(ripple.mPosition.y, surface);
    }
  }
  ripple.fade();
  EXPECT_FALSE(ripple.mActive);
  // A depth of 5 would show the ripple if it were still active, so a null emitter here can only
  // come from the fade.
  ripple.update(Vector3f(7.0f, 45.0f, 8.0f));
  EXPECT_EQ(ripple.mHamon.mHamonM.mEmitter, nullptr) << "inactive after fade";
}

}  // namespace
