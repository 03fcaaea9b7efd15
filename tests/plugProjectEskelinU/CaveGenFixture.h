// File: tests/plugProjectEskelinU/CaveGenFixture.h
//
// A kit heap for the cave generator's records, panics collected, and the
// generator's draws taken from a script: queued values are handed out in
// order, and a test that scripts its draws fails when one is left over or
// one more is asked for. Without a script the draws come from a seeded
// generator of the game's own kind (a free run).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>

#include "Game/Cave/RandMapContext.h"
#include "Game/Cave/RandMapUnits.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/cave_units.h"
#include "sysCommonU/PanicCapture.h"

namespace cave_gen_test {

class CaveGenTest : public kit_test::KitHeapTest {
 protected:
  CaveGenTest() : KitHeapTest(12u << 20) {}
  void SetUp() override {
    KitHeapTest::SetUp();
    QKRHeap::makeCurrent(heap_);
    Game::Cave::setDrawSource(&next, this);
    Game::Cave::resetDrawCount();
  }
  void TearDown() override {
    Game::Cave::setDrawSource(nullptr, nullptr);
    if (scripted_) {
      EXPECT_TRUE(queue_.empty()) << queue_.size() << " queued draws left";
      EXPECT_EQ(extra_, 0) << "draws past the script";
    }
    // The heap's disposers (the radar images' buffers) go with it.
    QKRHeap::makeCurrent(QKRHeap::getRootHeap());
    heap_->destroy();
    KitHeapTest::TearDown();
  }

  // Scripts the next draws (values 0 to 32767).
  void script(std::initializer_list<int> values) {
    scripted_ = true;
    for (const int v : values) queue_.push_back(v);
  }
  // n draws of the same value.
  void scriptRepeat(int n, int value) {
    scripted_ = true;
    for (int i = 0; i < n; ++i) queue_.push_back(value);
  }
  // A draw value whose fraction is f.
  static int frac(float f) { return static_cast<int>(f * 32768.0f); }
  // The next draws, then a free run from the seed.
  void scriptThenFree(std::initializer_list<int> values, std::uint32_t s) {
    seed(s);
    for (const int v : values) queue_.push_back(v);
  }
  // A free run from a seed.
  void seed(std::uint32_t s) {
    scripted_ = false;
    queue_.clear();
    state_ = s;
  }
  std::size_t queued() const { return queue_.size(); }

  Game::Cave::RandMapContext* context(const std::vector<cave_units::UnitDef>& defs, Game::Cave::FloorInfo* floor,
                                      int mode = 0, bool last = false, Game::Cave::EditMapSet* edit = nullptr) {
    units_ = cave_units::build(defs);
    return new Game::Cave::RandMapContext(units_, static_cast<int>(defs.size()), floor, last, edit, mode);
  }
  // The context's first node of all units with that name and turn.
  static Game::Cave::RotatedUnit* unit(Game::Cave::RandMapContext& c, const char* name, int rotation) {
    for (Game::Cave::MapNode* n = c.mAllUnits.first(); n != nullptr; n = n->next()) {
      if (std::string(n->unitName()) == name && n->rotation() == rotation) return n->mUnit;
    }
    ADD_FAILURE() << "no unit " << name;
    return nullptr;
  }

  Game::MapUnitInterface* units_ = nullptr;
  common_test::PanicCapture panics_;

 private:
  static int next(void* self) {
    auto* test = static_cast<CaveGenTest*>(self);
    if (!test->scripted_ && !test->queue_.empty()) {
      const int v = test->queue_.front();
      test->queue_.pop_front();
      return v;
    }
    if (!test->scripted_) {
      test->state_ = test->state_ * 1103515245u + 12345u;
      return static_cast<int>((test->state_ >> 16) & 0x7FFF);
    }
    if (test->queue_.empty()) {
      ++test->extra_;
      return 0;
    }
    const int v = test->queue_.front();
    test->queue_.pop_front();
    return v;
  }

  std::deque<int> queue_;
  bool scripted_ = false;
  int extra_ = 0;
  std::uint32_t state_ = 1;
};

}  // namespace cave_gen_test
