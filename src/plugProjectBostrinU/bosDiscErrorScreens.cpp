// The file select's and the save flow's pause and restart around a disc
// error.
#include "bos/bosDiscErrorScreens.h"

#include "bos/bosFileSelectMgr.h"
#include "bos/bosSaveMgr.h"
#include "sysVTU/DvdStatus.h"

namespace bos {
namespace {

void pauseForDiscError() {
  if (FileSelect::TMgr::sInstance != nullptr) FileSelect::TMgr::sInstance->onDvdErrorBegin();
  if (Save::TMgr::sInstance != nullptr) Save::TMgr::sInstance->onDvdErrorBegin();
}

void resumeAfterDiscError() {
  if (FileSelect::TMgr::sInstance != nullptr) FileSelect::TMgr::sInstance->onDvdErrorEnd();
  if (Save::TMgr::sInstance != nullptr) Save::TMgr::sInstance->onDvdErrorEnd();
}

}  // namespace

void installDiscErrorScreens() {
  DvdStatus::sPauseScreens = &pauseForDiscError;
  DvdStatus::sResumeScreens = &resumeAfterDiscError;
}

}  // namespace bos
