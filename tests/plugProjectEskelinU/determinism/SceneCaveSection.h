// A scene's or a fixture's game section that reports the cave its floor lies in, made on a
// small heap of its own and let go without the program-wide managers its
// destructor would take along (those are the scene's or the fixture's).
#pragma once

#include <cstdint>

#include "Game/BaseGameSection.h"
#include "Game/GameSystem.h"
#include "Game/CarryInfoMgr.h"
#include "Game/Navi.h"
#include "Game/ParticleMgr.h"
#include "Game/PelletMgr.h"
#include "Game/Radar.h"
#include "Game/RumbleMgr.h"
#include "Game/TuffMgr.h"
#include "Game/UpdateMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "sysCommonU/Parameters.h"

namespace scene_cave {

struct Section : public Game::BaseGameSection {
  Section(QKRHeap* heap, std::uint32_t cave) : BaseGameSection(heap, false), mCave(cave) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  std::uint32_t getCaveID() override { return mCave; }
  std::uint32_t mCave;
};

// The section the game system reports (when there is one), in the cave
// `id`.
inline Section* enter(Game::GameSystem* game, const char (&id)[5], QKRExpHeap*& heap) {
  // The section's constructor lets the rumbles and carry numbers go: the
  // scene keeps its own.
  Game::RumbleMgr* rumbles = Game::rumbleMgr;
  Game::CarryInfoMgr* carries = Game::carryNumberMgr;
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  heap = QKRExpHeap::create(1u << 16, previous, false);
  auto* section = new Section(heap, makeFourCharId(id));
  QKRHeap::makeCurrent(previous);
  Game::rumbleMgr = rumbles;
  Game::carryNumberMgr = carries;
  if (game != nullptr) game->mSection = section;
  return section;
}

inline void leave(Game::GameSystem* game, Section* section, QKRExpHeap* heap) {
  if (game != nullptr && game->mSection == section) game->mSection = nullptr;
  ::ParticleMgr* particles = ::ParticleMgr::sInstance;
  Game::TuffMgr* tuffs = Game::tuffMgr;
  Game::NaviMgr* navis = Game::naviMgr;
  Game::PelletMgr* pellets = Game::pelletMgr;
  Game::Radar::Mgr* radar = Game::Radar::mgr;
  Game::UpdateMgr* updates = Game::updateMgr;
  ::ParticleMgr::sInstance = nullptr;
  Game::tuffMgr = nullptr;
  Game::naviMgr = nullptr;
  Game::pelletMgr = nullptr;
  Game::Radar::mgr = nullptr;
  Game::updateMgr = nullptr;
  delete section;
  ::ParticleMgr::sInstance = particles;
  Game::tuffMgr = tuffs;
  Game::naviMgr = navis;
  Game::pelletMgr = pellets;
  Game::Radar::mgr = radar;
  Game::updateMgr = updates;
  heap->destroy();
}

}  // namespace scene_cave
