// The ground and cave HUDs.
#include "cw/FieldHud.h"

#include "Delvane/HurryUp2D.h"
#include "Game/GameSystem.h"
#include "Game/TimeMgr.h"
#include "Screen/Game2DMgr.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SceneMgr.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace cw::newScreen {

namespace {
// Runs the in-game displays for the ground and for caves. A shared base turns elapsed time into a
// 0 to 1 ratio and calls updateHud in every phase; each display's updateHud copies its record into
// the widgets, then calls updateList, which zooms the whole list by that ratio. onCreate has to
// bind the record and build the widgets first. The ground scene also works out how much of the day
// has passed and uses it to start the countdown, the hurry-up banner and the music changes.
constexpr const char* kFile = "fieldHud";
constexpr float kPi = 3.1415927f;

// Gives null when there is no manager, no current scene, or a scene of another type, so callers
// test the result before use.
TSM::Scene_Game* gameSoundScene() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* scene = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
  return dynamic_cast<TSM::Scene_Game*>(scene);
}

template <typename Screen>
Screen* addTo(cw::Screen::HudScreenList& list, const char* layout, QKRArchive* archive) {
  auto* screen = new (4) Screen();
  if (screen == nullptr) return nullptr;
  // A negative result means the list did not take the screen, so it is deleted here. A non-null
  // return is therefore a screen the list has accepted.
  if (list.addScreen(layout, screen, cw::Screen::HudScreenList::kLoadOptions, archive) < 0) {
    QKRDelete(screen);
    return nullptr;
  }
  return screen;
}
}  // namespace

// --- The shared fade and zoom ---

bool ObjFieldHud::onStart(const ::Screen::StartSceneArg*) {
  mFadeTime = 0.0f;
  mRatio = 0.0f;
  return true;
}

bool ObjFieldHud::onEnd(const ::Screen::EndSceneArg*) {
  mFadeTime = 0.0f;
  return true;
}

bool ObjFieldHud::updateFadeIn() {
  mFadeTime += frameTime();
  bool done = false;
  // The limit is passed, not just reached, before the fade reports done, and the ratio is then set
  // to exactly 1. It is set before updateHud because updateList reads it for the zoom.
  if (mFadeTime > 0.3f) {
    mFadeTime = 0.3f;
    mRatio = 1.0f;
    done = true;
  } else {
    mRatio = mFadeTime / 0.3f;
  }
  updateHud();
  return done;
}

bool ObjFieldHud::updateMain() {
  // The main phase never ends by itself, as this returns false each time.
  updateHud();
  return false;
}

bool ObjFieldHud::updateFadeOut() {
  mFadeTime += frameTime();
  bool done = false;
  if (mFadeTime > 0.1f) {
    mFadeTime = 0.1f;
    done = true;
  }
  // Computed after the clamp, so the last update gives exactly 0 and never a negative ratio.
  // Halfway, at 0.05, it is 0.5.
  mRatio = 1.0f - mFadeTime / 0.1f;
  updateHud();
  return done;
}

void ObjFieldHud::updateList() {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const float cx = mode != nullptr ? mode->fb_width * 0.5f : 304.0f;
  const float cy = mode != nullptr ? mode->efb_height * 0.5f : 224.0f;
  // The angle is zero; what the call supplies is the centre, half the render mode's size, or 304
  // by 224 when there is no mode.
  mList.setRotation(cx, cy, 'z', 0.0f);
  // Ratio 0 takes the cosine of a quarter turn, 0, and gives scale 1.4; ratio 1 takes that of a
  // half turn, -1, and gives 1.0. Fading in therefore shrinks the display to its normal size and
  // fading out enlarges it again.
  const float s = (cosByTable((mRatio + 1.0f) * kPi / 2.0f) + 1.0f) * 0.4f + 1.0f;
  mList.setScale(s);
  mList.update();
}

void ObjFieldHud::setupSensor(T2DScreen::Mgr_tuning* screen, int state) {
  if (screen == nullptr) return;
  mSensor.setup(screen->findByTag(Q2DTag("Nhari")), screen->findByTag(Q2DTag("Nsensor")), state);
}

// --- Ground ---

void ObjGround::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member != nullptr && member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberGround::kMember)) {
    mMember = static_cast<cw::Screen::DispMemberGround*>(member);
  } else if (member == nullptr ||
             member->isId(cw::Screen::DispMemberDummy::kOwner, cw::Screen::DispMemberDummy::kMember)) {
    mMember = &mOwnMember;
  } else {
    Sys::panic(kFile, __LINE__, "ERR! in ObjGround Create失敗！\n");
    return;
  }
  mSunMeter = addTo<cw::Screen::SunMeter>(mList, "sun_meter.blo", archive);
  mDoping = addTo<cw::Screen::DopingScreen>(mList, "doping.blo", archive);
  mGauges[0] = addTo<cw::Screen::NaviLifeGauge>(mList, "vesk.blo", archive);
  mGauges[1] = addTo<cw::Screen::NaviLifeGauge>(mList, "vesk.blo", archive);
  mCounter = addTo<cw::Screen::TuffletCounter>(mList, "gr_tufflet.blo", archive);
  mSensorScreen = addTo<T2DScreen::Mgr_tuning>(mList, "sensor.blo", archive);
  if (mSunMeter == nullptr || mDoping == nullptr || mGauges[0] == nullptr || mGauges[1] == nullptr ||
      mCounter == nullptr || mSensorScreen == nullptr) {
    return;
  }
  mSunMeter->setup();
  mDoping->setup(archive);
  // The gauges get the addresses of the record's entries here; updateHud later passes them no
  // status, only a face type for the second.
  mGauges[0]->setup(&mMember->mNavi[0], 0);
  mGauges[1]->setup(&mMember->mNavi[1], mMember->mSecondCaptainKind + 1);
  mCounter->setupCounters(archive);
  setupSensor(mSensorScreen, mMember->mSensorState);
  mDoping->setSprayShown(mMember->mSpray0Known != 0, mMember->mSpray1Known != 0);
}

void ObjGround::updateHud() {
  if (mMember == nullptr || mCounter == nullptr) return;
  const cw::Screen::DispMemberGround& m = *mMember;
  // While a movie plays, the widgets keep the last values they were given, but the list and the
  // sensor below still update.
  if (!cw::Screen::isMoviePlaying()) {
    mSunMeter->mDayTime = m.mCounters.mDayTime;
    // The second captain's status is used whenever the first is not active, without checking that
    // the second is.
    const cw::Screen::NaviStatus& active = m.mNavi[0].mActive != 0 ? m.mNavi[0] : m.mNavi[1];
    mDoping->setNaviStatus(active);
    mCounter->setStatus(m.mCounters, active);
    mGauges[1]->setFaceType(m.mSecondCaptainKind + 1);
  }
  updateList();
  mSensor.setState(m.mTreasureDistance, m.mSensorState, m.mSensorLamp != 0, m.mSensorFirst != 0);
  mSensor.startLamp();
  if (m.mSensorOwned != 0) {
    mSensor.show();
    mSensor.setPosition(10.0f, -40.0f);
    mSensor.setScale(0.9f);
    mSensor.setEffectOffsets(0.0f, -15.0f, 0.0f, -32.0f);
    mSensor.update();
  } else {
    mSensor.hide();
  }
  // The record is read-only here, so the flag is not cleared; while it stays set these calls
  // repeat on each update.
  if (m.mSpray0Appears != 0) {
    mDoping->appearSpray0();
    mDoping->appearKey();
  }
  if (m.mSpray1Appears != 0) {
    mDoping->appearSpray1();
    mDoping->appearKey();
  }
  mDoping->setOffset(0.0f, -30.0f);
}

void ObjGround::onDraw(Graphics& graphics) {
  if (mMember == nullptr || mSunMeter == nullptr) return;
  mSunMeter->setVisible(mMember->mSunMeterShown != 0);
  mList.draw(graphics);
}

void Ground::doCreateObj(QKRArchive* archive) {
  addObject(new ObjGround(), archive);
  addObject(new Delvane::THurryUp2D(), archive);
  addObject(new Delvane::TDayEndCount(), archive);
}

bool Ground::doStart(const ::Screen::StartSceneArg* arg) {
  // Only the display starts with the scene. The countdown and the banner, also created above, wait
  // until doUpdate finds that their time has come.
  if (::Screen::ObjBase* hud = searchObj("ground screen")) hud->start(arg);
  return true;
}

void Ground::doUpdate() {
  Game::GameSystem* game = Game::gameSystem;
  Game::TimeMgr* clock = game != nullptr ? game->mTimeMgr : nullptr;
  if (clock == nullptr) return;
  const float b = clock->mParms.mStartHour(), c = clock->mParms.mEndHour();
  // A day of zero length would make the divisions below divide by zero.
  if (c == b) return;
  // Times become fractions of the day: with a day from 7 to 19, hour 13 gives (13 - 7) / 12 = 0.5.
  // The countdown and warning hours are scaled the same way, so they can be compared directly.
  const float a = (clock->mHour - b) / (c - b);
  const float d = (clock->mParms.mCountdown() - b) / (c - b);
  const float h = (clock->mParms.mNightWarning() - b) / (c - b);
  auto* member = static_cast<cw::Screen::DispMemberGround*>(getDispMember());
  if (member != nullptr && member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberGround::kMember)) {
    member->mDayEndCount.mCurrent = a;
    member->mDayEndCount.mStart = d;
    member->mHurryUp.mCurrent = a;
    member->mHurryUp.mRatio = h;
  }
  TSM::Scene_Game* sound = gameSoundScene();
  if (a >= d) {
    // The flag limits the start to once per crossing. It clears when the time is before the
    // countdown again, so a later crossing starts it anew.
    if (!mDayEndCountStarted) {
      mDayEndCountStarted = true;
      if (::Screen::ObjBase* count = searchObj("DayEndCount")) count->start(nullptr);
    }
    // Silences the sound for the last tenth of the countdown: with a countdown from 0.9, that
    // begins at 0.99. Testing d below 1 first keeps the divisor above zero.
    if (!mDayEndFadeDone && d < 1.0f && (a - d) / (1.0f - d) >= 0.9f) {
      mDayEndFadeDone = true;
      if (sound != nullptr) sound->setBgmAndEnvVolume(0.0f, 0, 1);
    }
  } else {
    mDayEndCountStarted = false;
  }
  if (a >= h) {
    if (!mHurryUpStarted) {
      mHurryUpStarted = true;
      if (::Screen::ObjBase* banner = searchObj("HurryUp2D")) banner->start(nullptr);
      // This flag is static, unlike the scene's own one, so a new scene can show the banner again
      // without restarting the hurry-up sound.
      if (!::Screen::Game2DMgr::sHurryUpStarted) {
        ::Screen::Game2DMgr::sHurryUpStarted = true;
        if (sound != nullptr) sound->startHurryUp(1);
      }
    }
  } else {
    mHurryUpStarted = false;
  }
  const float realDay = clock->getRealDayTime();
  // One frame's share of the day. With a frame of 1/30 and a real day of 600, 150 frames come to
  // about 0.0083.
  const float f = realDay > 0.0f ? frameTime() / realDay : 0.0f;
  // Fades down just ahead of the warning and back up the same distance after it: with a warning at
  // 0.8 and the share above, from about 0.7917 and 0.8083. If the real day is not positive the
  // window is empty and no fade-down happens. Neither flag is reset here.
  if (!mFadeDownDone && h - 150.0f * f < a && a < h) {
    mFadeDownDone = true;
    if (sound != nullptr) sound->setBgmAndEnvVolume(0.0f, 150, 0);
  }
  if (!mFadeUpDone && a > h + 150.0f * f) {
    mFadeUpDone = true;
    if (sound != nullptr) sound->setBgmAndEnvVolume(1.0f, 150, 0);
  }
}

// --- Cave ---

void ObjCave::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member != nullptr && member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberCave::kMember)) {
    mMember = static_cast<cw::Screen::DispMemberCave*>(member);
  } else if (member == nullptr ||
             member->isId(cw::Screen::DispMemberDummy::kOwner, cw::Screen::DispMemberDummy::kMember)) {
    mMember = &mOwnMember;
  } else {
    Sys::panic(kFile, __LINE__, "ERR! in ObjCave Create失敗！\n");
    return;
  }
  mDoping = addTo<cw::Screen::DopingScreen>(mList, "doping.blo", archive);
  mGauges[0] = addTo<cw::Screen::NaviLifeGauge>(mList, "vesk.blo", archive);
  mGauges[1] = addTo<cw::Screen::NaviLifeGauge>(mList, "vesk.blo", archive);
  mCounter = addTo<cw::Screen::TuffletCounterCave>(mList, "cave_tufflet.blo", archive);
  mPoko = addTo<cw::Screen::TotalPokoScreen>(mList, "grand_cave_poko.blo", archive);
  mSensorScreen = addTo<T2DScreen::Mgr_tuning>(mList, "sensor.blo", archive);
  if (mDoping == nullptr || mGauges[0] == nullptr || mGauges[1] == nullptr || mCounter == nullptr ||
      mPoko == nullptr || mSensorScreen == nullptr) {
    return;
  }
  cw::Screen::DispMemberCave& m = *mMember;
  mDoping->setup(archive);
  mGauges[0]->setup(&m.mNavi[0], 0);
  // Any non-zero kind gives face 2.
  mGauges[1]->setup(&m.mNavi[1], m.mSecondCaptainKind != 0 ? 2 : 1);
  mCounter->setupCounters(archive);
  mPoko->setup(archive, -50.0f, 0.0f, 1.0f, 1.0f);
  mFloorLabel = cw::Screen::tagSearch(mCounter, Q2DTag("Pchika"));
  mFinalLabel = cw::Screen::tagSearch(mCounter, Q2DTag("Nfinal"));
  if (mFloorLabel != nullptr) mFloorLabel->setVisible(m.mFinalFloor == 0);
  if (mFinalLabel != nullptr) mFinalLabel->setVisible(m.mFinalFloor != 0);
  // Starting from the current amount keeps the first update from treating money already held as a
  // gain and showing the counter.
  mLastPokos = m.mCounters.mPokos;
  mPoko->setValue(mLastPokos);
  mPokoTimer = 0.0f;
  mCounter->setDayIconOut(false);
  mPoko->hide();
  mPoko->makeInvisible();
  setupSensor(mSensorScreen, m.mSensorState);
  mSensorIntroPending = true;
  mSensor.setFlyIn(0.2f, 0.25f);
  mDoping->setSprayShown(m.mSpray0Shown != 0, m.mSpray1Shown != 0);
}

void ObjCave::updateHud() {
  if (mMember == nullptr || mCounter == nullptr) return;
  const cw::Screen::DispMemberCave& m = *mMember;
  if (mFloorLabel != nullptr) mFloorLabel->setVisible(m.mFinalFloor == 0);
  if (mFinalLabel != nullptr) mFinalLabel->setVisible(m.mFinalFloor != 0);
  if (!cw::Screen::isMoviePlaying()) {
    mDoping->setNaviStatus(m.mNavi[0]);
    mCounter->setStatus(m.mCounters, m.mNavi[0].mActive != 0 ? m.mNavi[0] : m.mNavi[1]);
  }
  const std::int32_t money = m.mCounters.mPokos;
  if (mPokoShowing) {
    mPokoTimer += frameTime();
    if (mPokoTimer > 2.0f) mPokoShowing = false;
  } else if (money != mLastPokos) {
    mPokoShowing = true;
  }
  if (money != mLastPokos) {
    mLastPokos = money;
    mPoko->setValue(money);
    // If the counter is still showing, this gives it another full 2 seconds.
    mPokoTimer = 0.0f;
  }
  // The day icon and the money counter take turns: one is put out while the other is shown.
  if (mPokoShowing) {
    mCounter->setDayIconOut(true);
    mPoko->appear();
  } else {
    mCounter->setDayIconOut(false);
    mPoko->hide();
  }
  mGauges[1]->setFaceType(m.mSecondCaptainKind != 0 ? 2 : 1);
  updateList();
  // The fly-in plays at most once after onCreate, and only when the sensor is both owned and newly
  // obtained.
  if (m.mSensorOwned != 0 && mSensorIntroPending && m.mSensorJustGot != 0) {
    mSensor.startFlyIn();
    mSensorIntroPending = false;
  }
  mSensor.setState(m.mTreasureDistance, m.mSensorState, m.mSensorLamp != 0, m.mSensorFirst != 0);
  mSensor.startLamp();
  if (m.mSensorOwned != 0) {
    mSensor.show();
    mSensor.setPosition(0.0f, 2.0f);
    mSensor.setScale(0.9f);
    mSensor.setEffectOffsets(0.0f, -15.0f, 0.0f, -32.0f);
    mSensor.update();
  } else {
    mSensor.hide();
  }
  // Read again on each update, whereas the ground display sets this once in onCreate and then
  // relies on the appear calls.
  mDoping->setSprayShown(m.mSpray0Shown != 0, m.mSpray1Shown != 0);
  mDoping->setOffset(0.0f, -30.0f);
}

void ObjCave::onDraw(Graphics& graphics) { mList.draw(graphics); }

void Cave::doCreateObj(QKRArchive* archive) { addObject(new ObjCave(), archive); }

}  // namespace cw::newScreen
