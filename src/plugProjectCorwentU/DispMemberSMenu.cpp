// The pause menu's shared record.
#include "cw/DispMemberSMenu.h"

namespace cw::Screen {

void DispMemberSMenuAll::onClearSubMember() {
  mSubMember = nullptr;
  DispMemberBase* pages[6] = {&mPause, &mCave, &mItem, &mMap, &mVersus, &mController};
  for (DispMemberBase* page : pages) addSubMember(page);
}

}  // namespace cw::Screen
