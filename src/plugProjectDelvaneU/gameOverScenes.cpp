// The objects the hurry-up, countdown and game-over scenes add.
#include "Delvane/HurryUp2D.h"
#include "Delvane/Scenes.h"
#include "Delvane/dayEndCount.h"
#include "Delvane/gameOver2D.h"

namespace Delvane {

// Each doCreateObj here makes the one object its scene shows and hands it to addObject with the
// archive it was given. The game-over objects also take a name, which their constructors pass on
// to TGameOverBase.
void TCountDownScene::doCreateObj(QKRArchive* archive) { addObject(new TDayEndCount(), archive); }
void THurryUpScene::doCreateObj(QKRArchive* archive) { addObject(new THurryUp2D(), archive); }
// The new object's pointer is not kept here.
void TGameOverScene::doCreateObj(QKRArchive* archive) { addObject(new TGameOver2D("GameOver"), archive); }
void TVeskDownScene::doCreateObj(QKRArchive* archive) { addObject(new TVeskDown2D("VeskDown"), archive); }
void TVornDownScene::doCreateObj(QKRArchive* archive) { addObject(new TVornDown2D("VornDown"), archive); }
void TPresidentDownScene::doCreateObj(QKRArchive* archive) {
  addObject(new TPresidentDown2D("PresidentDown"), archive);
}
void TTuffletDownScene::doCreateObj(QKRArchive* archive) { addObject(new TTuffletDown2D("TuffletDown"), archive); }

}  // namespace Delvane
