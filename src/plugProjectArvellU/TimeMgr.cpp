// The day clock of the running game section: its parameters, periods and
// sun gauge.
#include "Game/TimeMgr.h"

#include <cmath>

#include "Quarto/QKernel/QKRDvdFile.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/System.h"

namespace Game {

// The destructor clears this when it points at the dying clock, so it is not left dangling.
TimeMgr* timeMgr = nullptr;
// A factor shared by every clock on top of each one's own mSpeed: at 2 the day runs twice as fast.
float TimeMgr::daySpeedFactor = 1.0f;

namespace {

// part / length, 0 for a span of no length (coinciding hours in the file).
float ratioOf(float part, float length) { return length > 0.0f ? part / length : 0.0f; }

// Infinities and NaN go to the fallback before the limits are applied. NaN fails both comparisons
// below, so without the first test it would pass through unchanged.
void bound(Parm<float>& parm, float fallback) {
  if (!std::isfinite(parm.mValue)) parm.mValue = fallback;
  if (parm.mValue < parm.mMin) parm.mValue = parm.mMin;
  if (parm.mValue > parm.mMax) parm.mValue = parm.mMax;
}

}  // namespace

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

// Brings each parameter back inside its own limits, taking the constructor's defaults as
// fallbacks. The two tables are paired by index, so they must name the same parameters in the same
// order.
void TimeMgr::Parms::sanitise() {
  const Parms defaults;
  Parm<float>* const mine[] = {&mStartHour,      &mEndHour,       &mDaySeconds,   &mMorningStart,
                               &mMorningMiddle,  &mMorningEnd,    &mEveningStart, &mEveningMidStart,
                               &mEveningMidEnd,  &mEveningEnd,    &mNightWarning, &mCountdown};
  const Parm<float>* const theirs[] = {
      &defaults.mStartHour,     &defaults.mEndHour,       &defaults.mDaySeconds,
      &defaults.mMorningStart,  &defaults.mMorningMiddle, &defaults.mMorningEnd,
      &defaults.mEveningStart,  &defaults.mEveningMidStart, &defaults.mEveningMidEnd,
      &defaults.mEveningEnd,    &defaults.mNightWarning,  &defaults.mCountdown};
  for (std::size_t i = 0; i < sizeof mine / sizeof mine[0]; ++i) bound(*mine[i], theirs[i]->mValue);
  // Zero is within the limits of mDaySeconds and so passes bound(), but with a day of no length
  // update() would hold the hour at 0. The default takes its place.
  if (!(mDaySeconds.mValue > 0.0f)) mDaySeconds.mValue = defaults.mDaySeconds.mValue;
}

TimeMgr::TimeMgr() : CNode("タイムマネージャ") { resetDerived(); }

TimeMgr::~TimeMgr() {
  if (timeMgr == this) timeMgr = nullptr;
}

// With no file the parameters stay as they are. On both paths resetDerived() runs, so loading also
// restarts the day count and moves the clock to the start hour.
void TimeMgr::loadSettings(const char* path) {
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (file == nullptr) {
    resetDerived();
    return;
  }
  readSettings(file, static_cast<int>(size));
  QKRHeap::freeFromAnyHeap(file);
}

void TimeMgr::readSettings(const void* bytes, int size) {
  RamStream stream(const_cast<void*>(bytes), size);
  stream.setTextMode();
  mParms.read(stream);
  mParms.sanitise();
  resetDerived();
}

// Has to run after any change of the parameters, since the period ratios divide by these lengths.
// With the defaults the night lasts 24 - 19 + 5.25 = 10.25 hours, and play and rest last 12 each.
void TimeMgr::resetDerived() {
  const Parms& p = mParms;
  mNightLength = 24.0f - p.mEveningEnd() + p.mMorningStart();
  mMorningFirstHalf = p.mMorningMiddle() - p.mMorningStart();
  mMorningSecondHalf = p.mMorningEnd() - p.mMorningMiddle();
  mDayLength = p.mEveningStart() - p.mMorningEnd();
  mEveningFirstHalf = p.mEveningMidStart() - p.mEveningStart();
  mEveningSecondHalf = p.mEveningEnd() - p.mEveningMidEnd();
  mPlayLength = p.mEndHour() - p.mStartHour();
  mRestLength = 24.0f - mPlayLength;
  mDayCount = 0;
  // Comes last because setTime() calls updatePeriod(), which reads the lengths set above.
  setTime(p.mStartHour());
}

// Keeps hour and seconds in step: hour 7 of a 1560 second day is second 455. The hour is not
// wrapped, so callers pass 0 to 24.
void TimeMgr::setTime(float hour) {
  mHour = hour;
  mSeconds = hour / 24.0f * mParms.mDaySeconds();
  updatePeriod();
}

void TimeMgr::update() {
  if (isStopped()) return;
  mSeconds += mSpeed * sys->mDeltaTime * daySpeedFactor;
  const float day = mParms.mDaySeconds();
  // The excess is carried into the next day: second 1561 of 1560 becomes second 1. The day count
  // is left alone here.
  if (mSeconds > day) mSeconds -= day;
  mHour = ratioOf(mSeconds, day) * 24.0f;
  updatePeriod();
}

void TimeMgr::updatePeriod() {
  const Parms& p = mParms;
  const float h = mHour;
  // Night is tested first because it is the one period that crosses midnight. Hours after midnight
  // gain 24 to be measured from the evening's end: with the defaults, hour 2 gives (26 - 19) /
  // 10.25, about 0.68.
  if (h < p.mMorningStart() || h >= p.mEveningEnd()) {
    mPeriod = kNight;
    mPeriodRatio = ratioOf((h < p.mMorningStart() ? h + 24.0f : h) - p.mEveningEnd(), mNightLength);
  } else if (h < p.mMorningEnd()) {
    mPeriod = kMorning;
    // Each part of the morning covers half of the ratio, however long it is. With the defaults,
    // 6.125 gives 0.25, 7 gives 0.5 and 7.5 gives 0.75.
    mPeriodRatio = h < p.mMorningMiddle()
                       ? ratioOf((h - p.mMorningStart()) * 0.5f, mMorningFirstHalf)
                       : ratioOf((h - p.mMorningMiddle()) * 0.5f, mMorningSecondHalf) + 0.5f;
  } else if (h < p.mEveningStart()) {
    mPeriod = kDay;
    mPeriodRatio = ratioOf(h - p.mMorningEnd(), mDayLength);
  } else {
    mPeriod = kEvening;
    if (h < p.mEveningMidStart()) {
      mPeriodRatio = ratioOf((h - p.mEveningStart()) * 0.5f, mEveningFirstHalf);
    } else if (h < p.mEveningMidEnd()) {
      // The ratio rests at one half between the two middle hours, then climbs again: with the
      // defaults it stays 0.5 from 15.5 to 18.5 and reaches 0.75 at 18.75.
      mPeriodRatio = 0.5f;
    } else {
      mPeriodRatio = ratioOf((h - p.mEveningMidEnd()) * 0.5f, mEveningSecondHalf) + 0.5f;
    }
  }
}

// Climbs from 0 to 1 over the play hours, then falls back to 0 over the rest. With the defaults,
// hour 13 gives 6 / 12 = 0.5, and hour 1 counts as 25 and gives 1 - 6 / 12 = 0.5.
float TimeMgr::getSunGaugeRatio() const {
  const float start = mParms.mStartHour();
  const float end = mParms.mEndHour();
  if (start <= mHour && mHour < end) return ratioOf(mHour - start, mPlayLength);
  return 1.0f - ratioOf((mHour < start ? mHour + 24.0f : mHour) - end, mRestLength);
}

}  // namespace Game
