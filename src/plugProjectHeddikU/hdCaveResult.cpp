// The cave result screen: its record.
#include "Game/ResultTexMgr.h"
#include "hd/DispMembers.h"

namespace hd::Screen {

DispCaveResult::DispCaveResult(Game::Result::TNode* resultList, std::int32_t caveLosses, std::int32_t collected,
                               std::int32_t treasureTotal, std::int32_t pokoTotal, std::uint8_t debtRepaid,
                               QKRHeap* heap, std::uint8_t newlyComplete)
    : mHeap(heap),
      mResultList(resultList),
      mCollected(collected),
      mTreasureTotal(treasureTotal),
      mPokoTotal(pokoTotal),
      mCaveLosses(caveLosses),
      mDebtRepaid(debtRepaid),
      mNewlyComplete(newlyComplete) {
  if (resultList == nullptr) return;
  for (Game::DNode* n = resultList->mChild; n != nullptr; n = n->mNext) {
    const auto* row = static_cast<Game::Result::TNode*>(n);
    ++mRowCount;
    if (row->mUnit > 0 || row->mExtra != 0) ++mMarkedRowCount;
    mLostSum += row->mExtra;
    if (row->mUnit > 0 || row->mExtra == 0) mPokoSum += row->mTotal;
  }
}

}  // namespace hd::Screen
