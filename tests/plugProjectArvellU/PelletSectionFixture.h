// File: tests/plugProjectArvellU/PelletSectionFixture.h
//
// A game section for the pellet tests, on a heap of its own: whether it
// shows the ship's cut scenes, and each draw buffer it selects with the
// number of models entered until then. Going, it leaves the test's
// program-wide managers alone (a real section takes them along).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/ParticleMgr.h"
#include "Game/PelletMgr.h"
#include "Game/Radar.h"
#include "Game/TuffMgr.h"
#include "Game/UpdateMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "qstl/present.h"

namespace pellet_test {

struct PelletSection : public Game::BaseGameSection {
  explicit PelletSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  bool hasShipView() const override { return mShipView; }
  void setDrawBuffer(int index) override {
    std::size_t entered = 0;
    qstl::present::entered_models(&entered);
    mBuffers.emplace_back(index, entered);
    BaseGameSection::setDrawBuffer(index);
  }

  bool mShipView = true;
  // (buffer, models entered before it was selected).
  std::vector<std::pair<int, std::size_t>> mBuffers;
};

// The section as the game system's, for the holder's lifetime.
class SectionHolder {
 public:
  SectionHolder() {
    QKRHeap* previous = QKRHeap::getCurrentHeap();
    mHeap = QKRExpHeap::create(1u << 20, previous, false);
    mSection = new PelletSection(mHeap);
    QKRHeap::makeCurrent(previous);
    if (Game::gameSystem != nullptr) Game::gameSystem->mSection = mSection;
  }
  ~SectionHolder() {
    if (Game::gameSystem != nullptr && Game::gameSystem->mSection == mSection) Game::gameSystem->mSection = nullptr;
    auto* particles = ParticleMgr::sInstance;
    auto* tuffs = Game::tuffMgr;
    auto* navis = Game::naviMgr;
    auto* pellets = Game::pelletMgr;
    auto* radar = Game::Radar::mgr;
    auto* updates = Game::updateMgr;
    ParticleMgr::sInstance = nullptr;
    Game::tuffMgr = nullptr;
    Game::naviMgr = nullptr;
    Game::pelletMgr = nullptr;
    Game::Radar::mgr = nullptr;
    Game::updateMgr = nullptr;
    delete mSection;
    ParticleMgr::sInstance = particles;
    Game::tuffMgr = tuffs;
    Game::naviMgr = navis;
    Game::pelletMgr = pellets;
    Game::Radar::mgr = radar;
    Game::updateMgr = updates;
    mHeap->destroy();
  }
  SectionHolder(const SectionHolder&) = delete;
  SectionHolder& operator=(const SectionHolder&) = delete;

  PelletSection* operator->() const { return mSection; }
  PelletSection* get() const { return mSection; }

 private:
  QKRExpHeap* mHeap = nullptr;
  PelletSection* mSection = nullptr;
};

// Models entered while it lives are noted (as a captured tick's are).
class EntryCapture {
 public:
  EntryCapture() {
    qstl::present::clear_entered_models();
    qstl::present::set_capture(1, false);
    qstl::present::set_tick_rendered(true);
  }
  ~EntryCapture() {
    qstl::present::set_capture(0, false);
    qstl::present::set_tick_rendered(false);
    qstl::present::clear_entered_models();
  }
  EntryCapture(const EntryCapture&) = delete;
  EntryCapture& operator=(const EntryCapture&) = delete;

  std::vector<const void*> models() const {
    std::size_t count = 0;
    const void* const* list = qstl::present::entered_models(&count);
    return std::vector<const void*>(list, list + count);
  }
};

}  // namespace pellet_test
