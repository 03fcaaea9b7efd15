// The ground HUD's hurry-up banner and day-end countdown.
#include "Delvane/HurryUp2D.h"

#include "cw/DispMembers.h"
#include "cw/ScreenAnimators.h"

namespace Delvane {

namespace {
constexpr float kShownSeconds = 3.0f;
}  // namespace

THurryUp2D::THurryUp2D() : TTimedBanner("HurryUp2D", cw::Screen::DispMemberHurryUp::kMember) {}
TDayEndCount::TDayEndCount() : TTimedBanner("DayEndCount", cw::Screen::DispMemberDayEndCount::kMember) {}

bool TTimedBanner::onStart(const ::Screen::StartSceneArg*) {
  ++mStarts;
  mTime = 0.0f;
  return true;
}

bool TTimedBanner::updateMain() {
  if (cw::Screen::DispMemberBase* member = getDispMember()) {
    cw::Screen::DispMemberBase* sub = member->getSubMember(cw::Screen::makeId("DLDL"), mMember);
    if (sub != nullptr && mMember == cw::Screen::DispMemberHurryUp::kMember) {
      const auto* r = static_cast<const cw::Screen::DispMemberHurryUp*>(sub);
      mCurrent = r->mCurrent;
      mStartRatio = r->mRatio;
    } else if (sub != nullptr) {
      const auto* r = static_cast<const cw::Screen::DispMemberDayEndCount*>(sub);
      mCurrent = r->mCurrent;
      mStartRatio = r->mStart;
    }
  }
  mTime += cw::Screen::frameTime();
  return mTime >= kShownSeconds;
}

}  // namespace Delvane
