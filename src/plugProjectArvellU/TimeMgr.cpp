// The day clock of the running game section.
#include "Game/TimeMgr.h"

#include "Quarto/QKernel/QKRDvdFile.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/System.h"

namespace Game {

TimeMgr* timeMgr = nullptr;
float TimeMgr::daySpeedFactor = 1.0f;

TimeMgr::Parms::Parms()
    : Parameters("TimeMgrParms"),
      mStartHour(this, makeFourCharId("fp00"), "ゲーム開始時刻", 7.0f, 0.0f, 24.0f),
      mEndHour(this, makeFourCharId("fp01"), "ゲーム終了時刻", 19.0f, 0.0f, 24.0f),
      mDaySeconds(this, makeFourCharId("fp02"), "1日の時間<秒）", 1560.0f, 0.0f, 3600.0f),
      mMorningStart(this, makeFourCharId("fp03"), "朝開始時刻", 5.25f, 0.0f, 24.0f),
      mMorningMiddle(this, makeFourCharId("fp04"), "朝中間時刻", 7.0f, 0.0f, 24.0f),
      mMorningEnd(this, makeFourCharId("fp05"), "朝終了時刻", 8.0f, 0.0f, 24.0f),
      mEveningStart(this, makeFourCharId("fp06"), "夕方開始時刻", 15.0f, 0.0f, 24.0f),
      mEveningMidStart(this, makeFourCharId("fp07"), "夕方中間開始時刻", 15.5f, 0.0f, 24.0f),
      mEveningMidEnd(this, makeFourCharId("fp11"), "夕方中間終了時刻", 18.5f, 0.0f, 24.0f),
      mEveningEnd(this, makeFourCharId("fp08"), "夕方終了時刻", 19.0f, 0.0f, 24.0f),
      mNightWarning(this, makeFourCharId("fp09"), "夜警告時刻", 18.0f, 0.0f, 24.0f),
      mCountdown(this, makeFourCharId("fp10"), "カウントダウン", 18.5f, 0.0f, 24.0f) {}

TimeMgr::TimeMgr() : CNode("タイムマネージャ") { resetDerived(); }

TimeMgr::~TimeMgr() {
  if (timeMgr == this) timeMgr = nullptr;
}

void TimeMgr::loadSettings(const char* path) {
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (file != nullptr) {
    RamStream stream(file, static_cast<int>(size));
    stream.setTextMode();
    mParms.read(stream);
    QKRHeap::freeFromAnyHeap(file);
  }
  resetDerived();
}

void TimeMgr::resetDerived() {
  mPlayLength = mParms.mEndHour() - mParms.mStartHour();
  mRestLength = 24.0f - mPlayLength;
  mDayCount = 0;
  setTime(mParms.mStartHour());
}

void TimeMgr::setTime(float hour) {
  mHour = hour;
  mSeconds = hour / 24.0f * mParms.mDaySeconds();
}

void TimeMgr::update() {
  if (isStopped()) return;
  mSeconds += mSpeed * sys->mDeltaTime * daySpeedFactor;
  const float day = mParms.mDaySeconds();
  if (mSeconds > day) mSeconds -= day;
  mHour = day > 0.0f ? mSeconds / day * 24.0f : 0.0f;
}

}  // namespace Game
