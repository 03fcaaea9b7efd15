// The objects the hurry-up, countdown and game-over scenes add, and the
// versus win/lose-reason scene's half-screen game-over picture.
#include "Delvane/HurryUp2D.h"
#include "Delvane/Scenes.h"
#include "Delvane/dayEndCount.h"
#include "Delvane/gameOver2D.h"
#include "hd/DispMembers.h"
#include "hd/ResultScenes.h"

namespace Delvane {

void TCountDownScene::doCreateObj(QKRArchive* archive) { addObject(new TDayEndCount(), archive); }
void THurryUpScene::doCreateObj(QKRArchive* archive) { addObject(new THurryUp2D(), archive); }
void TGameOverScene::doCreateObj(QKRArchive* archive) { addObject(new TGameOver2D("GameOver"), archive); }
void TVeskDownScene::doCreateObj(QKRArchive* archive) { addObject(new TVeskDown2D("VeskDown"), archive); }
void TVornDownScene::doCreateObj(QKRArchive* archive) { addObject(new TVornDown2D("VornDown"), archive); }
void TPresidentDownScene::doCreateObj(QKRArchive* archive) {
  addObject(new TPresidentDown2D("PresidentDown"), archive);
}
void TTuffletDownScene::doCreateObj(QKRArchive* archive) { addObject(new TTuffletDown2D("TuffletDown"), archive); }

}  // namespace Delvane

namespace hd::Screen {

void SceneWinLoseReason::doCreateObj(QKRArchive* archive) {
  TableScene::doCreateObj(archive);
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr || !member->isId(kOwnerHD, DispWinLoseReason::kMember)) return;
  Delvane::TGameOverBase* picture = nullptr;
  switch (static_cast<DispWinLoseReason*>(member)->mReason[0]) {
    case 1: picture = new Delvane::TVeskDown2D("VeskDown"); break;
    case 2: picture = new Delvane::TTuffletDown2D("TuffletDown"); break;
    default: return;
  }
  addObject(picture, archive);
  if (picture->mLayoutSet != nullptr) picture->mLayoutSet->shiftY(-120.0f);
  picture->mLetterbox = Delvane::TGameOverBase::kUpperHalf;
  picture->mFadeStep = 2;
}

}  // namespace hd::Screen
