// Fuzz target: the first-time event rows over a world the input lays out:
// pellets of any list kind, configuration index, hold timer and treasure
// form, honey drops of any kind, exit holes, geysers, rocks and nests of
// the three colours at any place and size, a found-item table of any
// length, the world live or not, then a few frames of the check for a
// captain of any index at any place. Items outside the found-item table
// and unknown kinds are refused; nothing is indexed past a table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Game/BaseItem.h"
#include "Game/GameSystem.h"
#include "Game/ItemHoney.h"
#include "Game/MoviePlayer.h"
#include "Game/NaviDemoCheck.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/game_input_heap.h"

namespace {

template <typename T>
T* place(T* item, const Vector3f& at, float radius) {
  if (item == nullptr) return nullptr;
  item->init(nullptr);
  item->setAlive(true);
  item->setPosition(at, false);
  item->mBoundingRadius = radius;
  return item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap heap(6u << 20);
  {
    fuzz_support::Input in{data, size};
    auto* system = new Game::GameSystem(nullptr);
    Game::gameSystem = system;
    system->mMode = Game::kModeStory;
    if ((in.take<std::uint8_t>() & 1) != 0) system->setFlag(Game::GameSystem::kPlayActive);
    auto* play = new Game::PlayData();
    Game::playData = play;
    std::uint8_t* ownFlags = play->mFoundItemFlags.mData;
    std::uint8_t foundBytes[8] = {};
    play->mFoundItemFlags.create(static_cast<std::uint16_t>(in.take<std::uint8_t>() % 64), foundBytes);
    auto* movies = new Game::MoviePlayer();
    Game::moviePlayer = movies;
    auto* pellets = new Game::PelletMgr();
    Game::pelletMgr = pellets;
    pellets->setupResources();
    Game::ItemHoney::mgr = new Game::ItemHoney::Mgr();
    Game::ItemHoney::mgr->alloc(Game::ItemHoney::Mgr::kItemCount);
    Game::ItemHole::mgr = new Game::ItemHole::Mgr();
    Game::ItemBigFountain::mgr = new Game::ItemBigFountain::Mgr();
    Game::ItemRock::mgr = new Game::ItemRock::Mgr();
    Game::ItemOnyon::mgr = new Game::ItemOnyon::Mgr();

    const int count = in.take<std::uint8_t>() % 48;
    for (int i = 0; i < count; ++i) {
      const std::uint8_t kind = in.take<std::uint8_t>();
      const Vector3f at(static_cast<float>(in.take<std::int8_t>()) * 4.0f, 0.0f,
                        static_cast<float>(in.take<std::int8_t>()) * 4.0f);
      const float radius = static_cast<float>(in.take<std::uint8_t>());
      switch (kind % 6) {
        case 0: {
          Game::Pellet* pellet = place(pellets->getMgrByKind(0)->birth(), at, radius);
          if (pellet == nullptr) break;
          pellet->mListKind = in.take<std::int8_t>();
          pellet->mConfigIndex = in.take<std::int16_t>();
          pellet->mCarryWait = in.take<std::int8_t>();
          pellet->mVsKind = in.take<std::uint8_t>();
          break;
        }
        case 1:
          if (auto* honey = place(Game::ItemHoney::mgr->birth(), at, radius)) {
            honey->mHoneyKind = in.take<std::uint8_t>();
            honey->mFsm->transit(honey, in.take<std::uint8_t>() % Game::ItemHoney::kStateCount, nullptr);
          }
          break;
        case 2: place(Game::ItemHole::mgr->birth(), at, radius); break;
        case 3: place(Game::ItemBigFountain::mgr->birth(), at, radius); break;
        case 4: place(Game::ItemRock::mgr->birth(), at, radius); break;
        default:
          if (Game::Onyon* onyon = Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, in.take<std::uint8_t>() % 3)) {
            onyon->init(nullptr);
            onyon->setPosition(at, false);
          }
          break;
      }
    }
    for (int frame = 0; frame < 4; ++frame) {
      const int captain = in.take<std::int8_t>();
      const Vector3f at(static_cast<float>(in.take<std::int8_t>()) * 4.0f, 0.0f,
                        static_cast<float>(in.take<std::int8_t>()) * 4.0f);
      Game::checkDemoAt(captain, at);
    }

    delete Game::ItemOnyon::mgr;
    delete Game::ItemRock::mgr;
    delete Game::ItemBigFountain::mgr;
    delete Game::ItemHole::mgr;
    delete Game::ItemHoney::mgr;
    Game::ItemOnyon::mgr = nullptr;
    Game::ItemRock::mgr = nullptr;
    Game::ItemBigFountain::mgr = nullptr;
    Game::ItemHole::mgr = nullptr;
    Game::ItemHoney::mgr = nullptr;
    delete pellets;
    Game::pelletMgr = nullptr;
    delete movies;
    Game::moviePlayer = nullptr;
    play->mFoundItemFlags.mData = ownFlags;
    delete play;
    Game::playData = nullptr;
    delete system;
    Game::gameSystem = nullptr;
  }
  return 0;
}
