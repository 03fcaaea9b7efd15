// The versus section's first version: fix memory, one floor, the tick.
#include "Game/VsGameSection.h"

#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "qstl/harness.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/SectionHooks.h"

namespace Game {

bool GameMessageVsAddEnemy::actVs(VsGameSection& section) {
  if (section.mReservedCount < VsGameSection::kMaxReserved) {
    section.mReserved[section.mReservedCount][0] = mTypeId;
    section.mReserved[section.mReservedCount][1] = mCount;
    ++section.mReservedCount;
  }
  if (generalEnemyMgr != nullptr) generalEnemyMgr->addEnemyNum(mTypeId, static_cast<std::uint8_t>(mCount), nullptr);
  return true;
}

VsGameSection::VsGameSection(QKRHeap* heap, bool isVersus, bool makeDisplay)
    : BaseGameSection(heap, makeDisplay), mIsVersus(isVersus) {}

VsGameSection::~VsGameSection() = default;

bool VsGameSection::sendMessage(GameMessage* message) { return message != nullptr && message->actVs(*this); }

void VsGameSection::onInit() {
  if (gameSystem != nullptr) {
    gameSystem->mMode = mIsVersus ? kModeVersus : kModeChallenge1P;
    // Every versus and challenge floor is a cave floor.
    gameSystem->mIsInCave = 1;
  }
  startFixMemorySetup();
  emptyFrame(false);
  runOnDiscThreadAndWait(&mFloatMemoryStep, false);
  SectionHooks::get().endFrame();
  // A harness run with a stage counts its ticks from here.
  qstl::harness::start_session();
}

}  // namespace Game
