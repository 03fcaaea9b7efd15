// The first versions of the win/lose and reason screens' timing:
// each answers through its record (or scene) after its time.
#include "hd/DispMembers.h"
#include "hd/ResultScenes.h"

namespace hd::Screen {

bool ObjTimedAnswer::updateMain() {
  ++mFrames;
  if (mFrames == mAnswerFrame && mAnswer != nullptr) mAnswer(mScene, getDispMember());
  return mFinishing || mFrames >= mAnswerFrame + kLinger;
}

::Screen::TableObj* SceneWinLose::makeObject() {
  return new ObjTimedAnswer(mEntry.mObjectName, *this, kAnswerFrames, [](::Screen::TableScene&, cw::Screen::DispMemberBase* member) {
    if (member != nullptr && member->isId(kOwnerHD, DispWinLose::kMember)) static_cast<DispWinLose*>(member)->mState = 3;
  });
}

::Screen::TableObj* SceneWinLoseReason::makeObject() {
  return new ObjTimedAnswer(mEntry.mObjectName, *this, kAnswerFrames, [](::Screen::TableScene& scene, cw::Screen::DispMemberBase*) {
    auto& reason = static_cast<SceneWinLoseReason&>(scene);
    reason.mDecided = true;
    reason.mDecidedResult = 1;
  });
}

}  // namespace hd::Screen
