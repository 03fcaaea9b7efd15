// File: tests/plugProjectGorvathU/EnemyServiceFixture.h
//
// The enemy tests' world with what the enemy services reach: a pellet
// manager and a honey manager with bounded pools, the play data (its
// enemy statistics), the carcass and item configurations, a counter
// of the random draws made since a mark (the generator's sequence
// replayed from the marked state), and `scriptNextDraw`, which sets the
// value the next draw gives.
#pragma once

#include <cstdint>
#include <memory>

#include "Game/ItemHoney.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/ParticleMgr.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "plugProjectBostrinU/EffectFixture.h"
#include "plugProjectGorvathU/EnemyFixture.h"
#include "qstl/os/rng.h"
#include "support/rng_script.h"

namespace enemy_test {

// scriptNextDraw(r): the next draw of the game's generator gives r (0 to
// 32767); drawAt(f): the draw whose fraction r / 32768 is just at f.
using test_support::drawAt;
using test_support::scriptNextDraw;

class EnemyServiceTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    Game::PelletList::clear();
    Game::PelletList::add(0, "number1");
    Game::PelletList::add(0, "number5");
    Game::PelletList::add(1, "Kovodizo");
    Game::PelletList::add(3, "bell");
    Game::PelletList::add(4, "spray");
    Game::pelletMgr = new Game::PelletMgr();
    Game::pelletMgr->setupResources();
    Game::ItemHoney::mgr = new Game::ItemHoney::Mgr();
    Game::ItemHoney::mgr->alloc(Game::ItemHoney::Mgr::kItemCount);
    Game::playData = new Game::PlayData();
    // Past the first-day story: mouths take tuffs rather than flicking them.
    Game::playData->setDemoFlag(39);
    motions_ = std::make_unique<tuff_test::MotionList>();
    markDraws();
  }
  void TearDown() override {
    // The enemies go before the particle manager, as a section lets them
    // go: a killed enemy fades the emitters it still holds.
    if (Game::generalEnemyMgr != nullptr) Game::generalEnemyMgr->killAllEnemies();
    if (ParticleMgr::sInstance != nullptr) ParticleMgr::deleteInstance();
    delete Game::pelletMgr;
    Game::pelletMgr = nullptr;
    delete Game::ItemHoney::mgr;
    Game::ItemHoney::mgr = nullptr;
    delete Game::playData;
    Game::playData = nullptr;
    motions_.reset();
    Game::PelletList::clear();
    EnemyTest::TearDown();
  }

  void markDraws() { mark_ = qstl::rng::get_sim_state(); }
  // The tuffs' motions, for the states the enemies' acts send them into.
  std::unique_ptr<tuff_test::MotionList> motions_;
  // The draws since the mark (at most 100,000).
  int draws() const {
    std::uint32_t state = mark_;
    const std::uint32_t now = qstl::rng::get_sim_state();
    for (int n = 0; n < 100000; ++n) {
      if (state == now) return n;
      state = state * 1103515245u + 12345u;
    }
    return -1;
  }
  // Pellets of a list kind the manager holds, in birth order.
  std::vector<Game::Pellet*> pellets(int listKind) {
    std::vector<Game::Pellet*> out;
    Game::pelletMgr->forEach([&](Game::Pellet& p) {
      if (p.mListKind == listKind) out.push_back(&p);
    });
    return out;
  }
  std::vector<Game::ItemHoney::Item*> honey() {
    std::vector<Game::ItemHoney::Item*> out;
    Game::ItemHoney::mgr->forEachObject([&](Game::ItemHoney::Item* h) { out.push_back(h); });
    return out;
  }
  Game::TekiStat::TekiInfo& stat(int type) { return *Game::playData->mTekiStat.getTekiInfo(type); }

  // A particle manager whose game file holds these resources.
  void startEffects(std::initializer_list<std::uint16_t> ids) {
    std::vector<efx_test::Res> resources;
    for (std::uint16_t id : ids) resources.push_back({id});
    static constexpr const char* kPath = "user/Bostrin/effect/game.qpc";
    kit().insertDisc({{std::string("/") + kPath, efx_test::particleFile(resources)}});
    ParticleMgr::createInstance();
    ParticleMgr::sInstance->createHeap(0x80000);
    ParticleMgr::sInstance->createMgr(kPath, 400, 64);
  }
  // Live emitters of a resource id in every group.
  static int emitters(std::uint16_t id) {
    if (ParticleMgr::sInstance == nullptr || ParticleMgr::sInstance->mEmitterManager == nullptr) return 0;
    QPAEmitterManager* m = ParticleMgr::sInstance->mEmitterManager;
    int n = 0;
    for (int g = 0; g < ParticleMgr::kGroupCount; ++g) {
      for (QSUPtrLink* l = m->mGroups[g].getFirst(); l != nullptr; l = l->getNext()) {
        n += static_cast<QPAEmitter*>(l->getObject())->mResource->mId == id ? 1 : 0;
      }
    }
    return n;
  }

  std::uint32_t mark_ = 0;
};

}  // namespace enemy_test
