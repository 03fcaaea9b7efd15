// The challenge HUDs for one and two players.
#include "cw/ChallengeScenes.h"

#include "Delvane/dayEndCount.h"
#include "Game/GameSystem.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "cw/ScreenTags.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace cw::newScreen {

namespace {

constexpr const char* kFile = "challengeHud";
constexpr float kPi = 3.1415927f;
constexpr const char* kPokoLayout = "2P_challenge_poko.blo";

// Makes a screen and hands it to the list. When addScreen returns a negative result the screen is
// deleted here and null returned, so callers must test the pointer before setup.
template <typename Screen>
Screen* addTo(cw::Screen::HudScreenList& list, const char* layout, QKRArchive* archive) {
  auto* screen = new (4) Screen();
  if (screen == nullptr) return nullptr;
  if (list.addScreen(layout, screen, cw::Screen::HudScreenList::kLoadOptions, archive) < 0) {
    QKRDelete(screen);
    return nullptr;
  }
  return screen;
}

// The record the scene carries, the object's own defaults for the dummy,
// or null (after the stop) for a record of another kind.
template <typename Record>
Record* takeRecord(cw::Screen::DispMemberBase* member, Record& own, const char* error) {
  // The id test comes before the cast, because Record's fields may only be read from a record of
  // that kind.
  if (member != nullptr && member->isId(cw::Screen::kOwnerCW, Record::kMember)) return static_cast<Record*>(member);
  if (member == nullptr || member->isId(cw::Screen::DispMemberDummy::kOwner, cw::Screen::DispMemberDummy::kMember)) {
    return &own;
  }
  Sys::panic(kFile, __LINE__, error);
  return nullptr;
}

// A fade step: the time runs to its duration, the ratio follows.
bool fadeStep(float& time, float& ratio, float duration, bool in) {
  time += frameTime();
  bool done = false;
  // Clamping the time makes the last ratio exactly 1 going in or 0 going out, so the HUD comes to
  // rest in its end position.
  if (time > duration) {
    time = duration;
    done = true;
  }
  ratio = in ? time / duration : 1.0f - time / duration;
  return done;
}

// The list turned about the render area's middle and zoomed while it
// opens: 1.4 at ratio 0 down to 1.0 at ratio 1.
void updateList(cw::Screen::HudScreenList& list, float ratio) {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const float cx = mode != nullptr ? mode->fb_width * 0.5f : 304.0f;
  const float cy = mode != nullptr ? mode->efb_height * 0.5f : 224.0f;
  list.setRotation(cx, cy, 'z', 0.0f);
  // At ratio 0.5 the cosine is about -0.71, which gives a scale near 1.12.
  list.setScale((cosByTable((ratio + 1.0f) * kPi / 2.0f) + 1.0f) * 0.4f + 1.0f);
  list.update();
}

// The poko panel slides in from the right as the HUD opens.
float slideIn(float ratio) { return 300.0f * (cosByTable(kPi * ratio) + 1.0f) / 2.0f; }

}  // namespace

// --- The poko panel ---

void ChallengePokoPanel::setup(T2DScreen::Mgr_tuning* screen, QKRArchive* archive, const std::int32_t* pokos,
                               const std::int32_t* dead, const std::uint32_t* seconds) {
  mScreen = screen;
  if (screen == nullptr) return;
  auto asWatched = [](const std::int32_t* v) { return reinterpret_cast<const std::uint32_t*>(v); };
  // The counters are given the addresses of the record's fields, so the record has to stay in
  // place while the screen is in use.
  if (cw::Screen::CallBack_CounterRV* c =
          cw::Screen::setCallBackCounterByTag(screen, Q2DTag("Ppoko1"), asWatched(pokos), 6, true, true, archive)) {
    c->mSeUp = 6164;
  }
  cw::Screen::setCallBackCounterByTag(screen, Q2DTag("Pdead1P"), asWatched(dead), 6, true, true, archive);
  // Kept because bindTimeCounter later takes the warning digit from this counter.
  mTime = cw::Screen::setCallBackCounterByTag(screen, Q2DTag("Ptime1"), seconds, 6, true, true, archive);
  if (mTime != nullptr) mTime->setAlignment(1);
  const char* const tags[3] = {"Nmenu00", "Nmenu01", "Nmenu02"};
  for (int i = 0; i < 3; ++i) {
    mMenu[i] = cw::Screen::tagSearch(screen, Q2DTag(tags[i]));
    // A missing pane gets no home position here, so users test mMenu before moving one.
    if (mMenu[i] == nullptr) continue;
    // Later moves start from these stored positions instead of the current ones, so repeating a
    // move each frame does not add up.
    mMenuHomeX[i] = mMenu[i]->getTranslateX();
    mMenuHomeY[i] = mMenu[i]->getTranslateY();
  }
}

// --- One player ---

void ObjChallenge1P::onCreate(QKRArchive* archive) {
  mMember = takeRecord(getDispMember(), mOwnMember, "ERR! in ObjChallenge1P Create失敗！\n");
  if (mMember == nullptr) return;
  mDoping = addTo<cw::Screen::DopingScreen>(mList, "doping.blo", archive);
  mGauges[0] = addTo<cw::Screen::NaviLifeGauge>(mList, "vesk.blo", archive);
  mGauges[1] = addTo<cw::Screen::NaviLifeGauge>(mList, "vesk.blo", archive);
  mCounter = addTo<cw::Screen::TuffletCounterChallenge1P>(mList, "cave_tufflet.blo", archive);
  auto* poko = addTo<T2DScreen::Mgr_tuning>(mList, kPokoLayout, archive);
  // All five screens must exist before any setup. mPoko.setup, which fills mPoko.mScreen, runs
  // after this test, and so updateHud's check of that pointer also covers mDoping, which it uses
  // without a test.
  if (mDoping == nullptr || mGauges[0] == nullptr || mGauges[1] == nullptr || mCounter == nullptr || poko == nullptr) {
    return;
  }
  mDoping->setup(archive);
  mDoping->setSprayShown(true, true);
  mGauges[0]->setup(&mMember->mNavi[0], 0);
  mGauges[1]->setup(&mMember->mNavi[1], 1);
  mCounter->setupCounters(archive);
  // Seeds the number before the counter is given its address.
  mShownSeconds = static_cast<std::uint32_t>(static_cast<std::int32_t>(mTime));
  mPoko.setup(poko, archive, &mMember->mPokosCollected, &mMember->mDeadTufflets, &mShownSeconds);
  if (mPoko.mMenu[0] != nullptr) mPoko.mMenu[0]->moveTo(mPoko.mMenuHomeX[0] - 293.0f, mPoko.mMenuHomeY[0] - 165.0f);
  if (mPoko.mMenu[2] != nullptr) mPoko.mMenu[2]->moveTo(mPoko.mMenuHomeX[2] - 160.0f, mPoko.mMenuHomeY[2] - 200.0f);
  setBonusEnabled(mMember->mCounters.mFloor);
  // Has to follow mPoko.setup, which supplies mTime.
  bindTimeCounter(archive, mPoko.mTime);
}

void ObjChallenge1P::updateHud() {
  if (mMember == nullptr || mCounter == nullptr || mPoko.mScreen == nullptr) return;
  const cw::Screen::DispMemberChallenge1P& m = *mMember;
  // Writes mShownSeconds, so it goes ahead of updateList, which updates the screens that show it.
  updateTimeDisplay(m.mTimeLeft, m.mTimeBonus);
  mDoping->setNaviStatus(m.mNavi[0]);
  mCounter->setStatus(m.mCounters, m.mNavi[0].mActive != 0 ? m.mNavi[0] : m.mNavi[1]);
  // slideIn runs from 300 at ratio 0 through 150 at 0.5 to 0 at 1, so the panel's offset goes from
  // 284.8 to -15.2.
  mPoko.mScreen->mTuneOffsetX = -15.2f + slideIn(mFadeRatio);
  mPoko.mScreen->mTuneOffsetY = -15.2f;
  if (Q2DPane* menu = mPoko.mMenu[1]) {
    // The shift is divided by the panel's scale because the pane lies inside the scaled screen: an
    // anchor offset of 30 at scale 1.5 moves it 20 units, which is 30 on the screen. A zero scale
    // is replaced by 1 to avoid dividing by zero.
    const float scale = mPoko.mScreen->mTuneScaleX != 0.0f ? mPoko.mScreen->mTuneScaleX : 1.0f;
    menu->moveTo(mPoko.mMenuHomeX[1] + qstl::widescreen::right_anchor_offset() / scale, mPoko.mMenuHomeY[1]);
  }
  updateList(mList, mFadeRatio);
}

bool ObjChallenge1P::updateFadeIn() {
  // The ratio advances first, so the HUD is laid out with this frame's value and the final frame
  // shows the finished position.
  const bool done = fadeStep(mFadeTime, mFadeRatio, 0.3f, true);
  updateHud();
  return done;
}

bool ObjChallenge1P::updateMain() {
  updateHud();
  return false;
}

bool ObjChallenge1P::updateFadeOut() {
  const bool done = fadeStep(mFadeTime, mFadeRatio, 0.1f, false);
  updateHud();
  return done;
}

void ObjChallenge1P::onDraw(Graphics& graphics) { mList.draw(graphics); }

// --- Two players ---

void ObjChallenge2P::onCreate(QKRArchive* archive) {
  mMember = takeRecord(getDispMember(), mOwnMember, "ERR! in ObjChallenge2P Create失敗！\n");
  if (mMember == nullptr) return;
  const char* const panels[2] = {"challenge_1P.blo", "challenge_2P.blo"};
  for (int p = 0; p < 2; ++p) {
    auto* screen = addTo<T2DScreen::Mgr_tuning>(mList, panels[p], archive);
    // The poko panel is set up last, so its screen pointer, tested in updateHud, also vouches for
    // both captains' panels.
    if (screen == nullptr) return;
    // Both panels get the address of the same field count, but each its own captain's record.
    mPanels[p].setup(screen, &mMember->mNavi[p], &mMember->mCounters.mFieldCount, archive);
  }
  auto* poko = addTo<T2DScreen::Mgr_tuning>(mList, kPokoLayout, archive);
  if (poko == nullptr) return;
  mShownSeconds = static_cast<std::uint32_t>(static_cast<std::int32_t>(mMember->mTimeLeft));
  mPoko.setup(poko, archive, &mMember->mPokosCollected, &mMember->mDeadTufflets, &mShownSeconds);
  setBonusEnabled(mMember->mCounters.mFloor);
  bindTimeCounter(archive, mPoko.mTime);
}

void ObjChallenge2P::updateHud() {
  if (mMember == nullptr || mPoko.mScreen == nullptr) return;
  for (int p = 0; p < 2; ++p) mPanels[p].update(mMember->mNavi[p]);
  // The captains' panels in from the top and the bottom, the poko panel
  // from the right.
  const float a = slideIn(mFadeRatio);
  mPanels[0].mScreen->mTuneOffsetX = -15.2f;
  // With a going from 300 to 0, the first panel moves from -315.2 and the second from 284.8, and
  // both end at -15.2.
  mPanels[0].mScreen->mTuneOffsetY = -15.2f - a;
  mPanels[1].mScreen->mTuneOffsetX = -15.2f;
  mPanels[1].mScreen->mTuneOffsetY = a - 15.2f;
  mPoko.mScreen->mTuneOffsetX = -15.2f + a;
  mPoko.mScreen->mTuneOffsetY = -15.2f;
  updateTimeDisplay(mMember->mTimeLeft, mMember->mTimeBonus);
  mList.update();
}

bool ObjChallenge2P::updateFadeIn() {
  const bool done = fadeStep(mFadeTime, mFadeRatio, 0.6f, true);
  updateHud();
  return done;
}

bool ObjChallenge2P::updateMain() {
  updateHud();
  return false;
}

bool ObjChallenge2P::updateFadeOut() {
  const bool done = fadeStep(mFadeTime, mFadeRatio, 0.2f, false);
  updateHud();
  return done;
}

void ObjChallenge2P::onDraw(Graphics& graphics) {
  // The band between the two players' views darkens with the fade.
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  // At ratio 1 the alpha is 200 and at 0.5 it is 100. Only the low byte of the colour is filled,
  // which leaves the box black.
  const auto alpha = static_cast<std::uint32_t>(200.0f * mFadeRatio);
  ortho.setColor(alpha & 0xFF);
  // Drawn before the list, so the HUD lies over the three-unit band.
  ortho.fillBox(Q2DBox{0.0f, 223.0f, 640.0f, 226.0f});
  mList.draw(graphics);
}

// --- The scenes ---

void Challenge1P::doCreateObj(QKRArchive* archive) {
  addObject(new ObjChallenge1P(), archive);
  addObject(new Delvane::TChallengeEndCount(), archive);
  setColorBG(0, 0, 0, 0);
}

bool Challenge1P::doStart(const ::Screen::StartSceneArg* arg) {
  // A HUD that cannot be found is skipped and the scene still reports a successful start. The text
  // has to equal the name the object is known by.
  if (::Screen::ObjBase* hud = searchObj("challenge1P screen")) hud->start(arg);
  return true;
}

void Challenge1P::doUpdate() {
  if (Game::gameSystem == nullptr) return;
  auto* member = static_cast<cw::Screen::DispMemberChallenge1P*>(getDispMember());
  // The id test guards the fields read below; another kind of record ends the update here.
  if (member == nullptr || !member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberChallenge1P::kMember)) return;
  // The two values make a round trip through a local. Above 11 seconds checkEndCount leaves them
  // alone, and the same numbers go back into the record.
  ChallengeCountdown countdown{member->mDayEndCount.mCurrent, member->mDayEndCount.mStart};
  checkEndCount(member->mTimeLeft, &countdown);
  member->mDayEndCount.mCurrent = countdown.mProgress;
  member->mDayEndCount.mStart = countdown.mSecond;
}

// Reached from checkEndCount when the countdown begins; the count object was added in doCreateObj
// and is started here.
void Challenge1P::openEndCount() {
  ChallengeBase::openEndCount();
  if (::Screen::ObjBase* count = searchObj("challengeEndCount")) count->start(nullptr);
}

void Challenge2P::doCreateObj(QKRArchive* archive) {
  addObject(new ObjChallenge2P(), archive);
  addObject(new Delvane::TChallengeEndCount1p(), archive);
  addObject(new Delvane::TChallengeEndCount2p(), archive);
  setColorBG(0, 0, 0, 0);
}

bool Challenge2P::doStart(const ::Screen::StartSceneArg* arg) {
  if (::Screen::ObjBase* hud = searchObj("challenge2P screen")) hud->start(arg);
  return true;
}

void Challenge2P::doUpdate() {
  if (Game::gameSystem == nullptr) return;
  auto* member = static_cast<cw::Screen::DispMemberChallenge2P*>(getDispMember());
  if (member == nullptr || !member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberChallenge2P::kMember)) return;
  ChallengeCountdown countdown{member->mDayEndCount.mCurrent, member->mDayEndCount.mStart};
  checkEndCount(member->mTimeLeft, &countdown);
  member->mDayEndCount.mCurrent = countdown.mProgress;
  member->mDayEndCount.mStart = countdown.mSecond;
}

void Challenge2P::openEndCount() {
  ChallengeBase::openEndCount();
  // Each count is looked up separately, so a missing one does not keep the other from starting.
  for (const char* name : {"challengeEndCount1p", "challengeEndCount2p"}) {
    if (::Screen::ObjBase* count = searchObj(name)) count->start(nullptr);
  }
}

}  // namespace cw::newScreen
