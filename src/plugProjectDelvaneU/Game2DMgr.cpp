// The game 2D manager: opening, feeding, polling and closing the game's
// 2D screens.
#include "Screen/Game2DMgr.h"

#include "Delvane/Scenes.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "TSM/SoundScene.h"
#include "TSSystem/SysIF.h"
#include "cw/HudScenes.h"
#include "hd/ResultScenes.h"
#include "sysCommonU/SysPanic.h"

namespace Screen {

namespace {
constexpr const char* kFile = "Game2DMgr";
constexpr std::uint32_t kCW = cw::Screen::kOwnerCW;
constexpr std::uint32_t kMenuOpenSe = 0x1803;

// Bit 0 of the clear flags carries the answer; without play data the debt counts as unpaid.
bool isDebtRepaid() { return Game::playData != nullptr && (Game::playData->mClearFlags & 1) != 0; }
}  // namespace

Game2DMgr* Game2DMgr::sInstance = nullptr;
bool Game2DMgr::sHurryUpStarted = false;

// There is one instance at a time. A second call raises the panic and hands back the existing
// manager instead of replacing it.
Game2DMgr* Game2DMgr::create() {
  if (sInstance != nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return sInstance;
  }
  sInstance = new Game2DMgr();
  return sInstance;
}

Game2DMgr::Game2DMgr() {
  mScreenMgr = new newScreen::Mgr();
  cw::Lib2D::create();
}

Game2DMgr::~Game2DMgr() {
  // The test keeps the destruction of some other instance from clearing the registered one.
  if (sInstance == this) sInstance = nullptr;
}

void Game2DMgr::update() { mScreenMgr->update(); }

void Game2DMgr::draw(Graphics& graphics) { mScreenMgr->draw(graphics); }

void Game2DMgr::setGamePad(Controller* controller) { mScreenMgr->setGamePad(controller); }

bool Game2DMgr::updateDispMember(cw::Screen::DispMemberBase* member) {
  return mScreenMgr != nullptr && mScreenMgr->setDispMember(member);
}

void Game2DMgr::clearColorBG() {
  if (SceneBase* scene = mScreenMgr->getCurrentScene()) scene->setColorBG(0, 0, 0, 0);
}

bool Game2DMgr::reset() {
  mExitShown = false;
  return mScreenMgr->reset();
}

// A scene still being loaded is dropped first, so the reset does not start with a load under way.
bool Game2DMgr::closeWithSection() {
  mScreenMgr->dropLoadingScene();
  return reset();
}

// Setting and starting are two steps. Set hands over a scene and its record; start then begins it.
// This lets the openers below set a HUD and an extra screen on top of it before a single start.
bool Game2DMgr::set(std::uint32_t type, cw::Screen::DispMemberBase* member, bool force) {
  SetSceneArg arg(type, member, force, true);
  return mScreenMgr->setScene(&arg);
}

bool Game2DMgr::start(StartSceneArg* arg) { return mScreenMgr->startScene(arg); }

bool Game2DMgr::setScene(std::uint32_t type, cw::Screen::DispMemberBase* member, bool force) {
  // A refused set skips the start, so true means that both steps were accepted.
  return set(type, member, force) && start();
}

bool Game2DMgr::isFinished(std::uint32_t type) const {
  return isCurrent(type) && mScreenMgr->isSceneFinished();
}

// ---- HUDs ----

int Game2DMgr::openGround(cw::Screen::DispMemberGround& member) {
  // The record is completed from the play data before it is handed over. When the debt is unpaid,
  // the captain kind stays as the caller filled it.
  if (isDebtRepaid()) member.mSecondCaptainKind = 1;
  if (Game::playData != nullptr) member.mCounters.mPokos = Game::playData->mMoney;
  setScene(10000, &member);
  return 0;
}

// Being current is not enough: the scene must also have finished loading before the HUD counts as
// ready.
bool Game2DMgr::isGroundHudReady() const { return isCurrent(10000) && !mScreenMgr->isSceneLoading(); }

int Game2DMgr::openCave(cw::Screen::DispMemberCave& member, std::uint32_t flags) {
  if (isDebtRepaid()) member.mSecondCaptainKind = 1;
  // In a cave the counter starts from the cave's own money, where openGround uses the overall
  // amount.
  if (Game::playData != nullptr) member.mCounters.mPokos = Game::playData->mCaveMoney;
  // Flags 0 opens the plain HUD, and a value with bit 2 set adds the final floor screen. Flags 1
  // meets neither test and opens nothing.
  if (flags == 0) {
    setScene(10001, &member);
  } else if ((flags & 2) != 0) {
    hd::Screen::DispFinalFloor floor(0);
    // Start is reached only if both sets were accepted, so the HUD is not started alone when the
    // second screen is refused.
    if (set(10001, &member) && set(20002, &floor)) start();
  }
  return 0;
}

bool Game2DMgr::isCaveHudReady() const { return isCurrent(10001) && !mScreenMgr->isSceneLoading(); }

bool Game2DMgr::openVs(cw::Screen::DispMemberVs& member, std::uint32_t flags) {
  mExitShown = false;
  if (flags == 0) {
    // The same scheme as openCave, but here bit 1 of the flags asks for the extra screen, the
    // ready-go one.
    setScene(10002, &member);
  } else if ((flags & 1) != 0) {
    hd::Screen::DispReadyGo readyGo(1, 0, 0);
    if (set(10002, &member) && set(20001, &readyGo)) start();
  }
  return true;
}

// Without a versus record the answer is 3, and larger states are cut to 3 as well, so a stored 7
// also reads as 3. Callers cannot tell these cases apart.
int Game2DMgr::getVsHudState() const {
  cw::Screen::DispMemberBase* record = current();
  if (record == nullptr || !record->isId(kCW, cw::Screen::DispMemberVs::kMember)) return 3;
  const std::uint32_t state = static_cast<cw::Screen::DispMemberVs*>(record)->mFinishState;
  return state > 3 ? 3 : static_cast<int>(state);
}

void Game2DMgr::openChallenge2P(cw::Screen::DispMemberChallenge2P& member, std::uint32_t flags) {
  mExitShown = false;
  if (flags == 0) {
    cw::newScreen::SArgChallenge2P arg;
    if (set(10020, &member)) start(&arg);
    return;
  }
  // Bit 1 is tested first and wins; bit 2 then merely changes the second value given to the
  // ready-go screen. Flags 3 therefore gives ready-go with 1, while flags 2 alone gives the final
  // floor screen.
  if ((flags & 1) != 0) {
    hd::Screen::DispReadyGo readyGo(1, (flags & 2) != 0 ? 1 : 0, 1);
    if (set(10020, &member) && set(20001, &readyGo)) start();
  } else if ((flags & 2) != 0) {
    hd::Screen::DispFinalFloor floor(1);
    if (set(10020, &member) && set(20002, &floor)) start();
  }
}

void Game2DMgr::openChallenge1P(cw::Screen::DispMemberChallenge1P& member, std::uint32_t flags) {
  mExitShown = false;
  if (flags == 0) {
    cw::newScreen::SArgChallenge1P arg;
    if (set(10023, &member)) start(&arg);
  } else if ((flags & 3) == 3) {
    hd::Screen::DispReadyGo readyGo(0, 1, 1);
    if (set(10023, &member) && set(20001, &readyGo)) start();
  } else if (flags == 2) {
    hd::Screen::DispFinalFloor floor(0);
    if (set(10023, &member) && set(20002, &floor)) start();
  } else if (flags == 1) {
    hd::Screen::DispReadyGo readyGo(0, 0, 1);
    if (set(10023, &member) && set(20001, &readyGo)) start();
  }
}

// ---- Pause menus and world-map windows ----

bool Game2DMgr::openPauseMenu(cw::Screen::DispMemberSMenuAll& member) {
  // A scene change already under way refuses the menu, so two requests do not overlap.
  if (mScreenMgr->isSetOrStartPending()) return false;
  // The menu opens over the five play HUDs only: ground, cave, versus and the two challenge ones.
  switch (getSceneType()) {
    case 10000:
    case 10001:
    case 10002:
    case 10020:
    case 10023: break;
    default: return false;
  }
  if (Game::naviMgr == nullptr || Game::naviMgr->getActiveNavi() == nullptr) return false;
  // Set only on this path, so the record shows whether the menu was opened from play or by a
  // direct call to openPauseMenuPage.
  member.mFromPlay = 1;
  return openPauseMenuPage(member);
}

bool Game2DMgr::openPauseMenuPage(cw::Screen::DispMemberSMenuAll& member) {
  member.mFirstPage = member.mRequestedPage;
  // Page numbers start at 10000; a smaller request means no particular page.
  if (member.mRequestedPage < 10000) member.mNoPage = 1;
  member.mInCave = mScreenMgr->mIsCaveMode;
  member.mMap.mInCave = mScreenMgr->mIsCaveMode;
  member.mMap.mRadarAvailable = 1;
  member.mCave.mMoneyPaid = member.mPause.mMoneyPaid;
  // The cave page holds the opposite sense of the paid test: 1 while the debt is still open.
  member.mCave.mDebtUnpaid = cw::Screen::isMoneyPaid(member.mPause.mMoneyPaid) ? 0 : 1;
  TSSystem::playSystemSe(kMenuOpenSe);
  // The sound scene is paused here and resumed by checkPauseMenu once the menu gives a final
  // answer.
  TSM::pauseSceneForScreen();
  std::uint32_t type = 0;
  // Mode 0 has its own scene, while modes 1 and 2 share the other one.
  switch (member.mMenuMode) {
    case 0: type = 10013; break;
    case 1:
    case 2: type = 10024; break;
    default: Sys::panic(kFile, __LINE__, "SMENU MODE ERR!"); return false;
  }
  return setScene(type, &member);
}

// Polled while the menu is open: -1 means that no menu scene is current, 0 that it is still
// running, and 1 to 5 are the answers.
int Game2DMgr::checkPauseMenu() {
  switch (getSceneType()) {
    case 10010:
    case 10011:
    case 10012:
    case 10013:
    case 10024:
    case 10027: break;
    default: return -1;
  }
  if (!mScreenMgr->isSceneFinished()) return 0;
  const int state = mScreenMgr->getSceneResult();
  int result;
  // Scene results 2 and 5 both become answer 1; 3, 4, 6 and 7 become 2, 3, 4 and 5. Result 1 still
  // counts as running even though the scene has finished.
  switch (state) {
    case 1: return 0;
    case 2:
    case 5: result = 1; break;
    case 3: result = 2; break;
    case 4: result = 3; break;
    case 6: result = 4; break;
    case 7: result = 5; break;
    default: Sys::panic(kFile, __LINE__, "SMENU FinishStateError %d \n", state); return -1;
  }
  // Reached only with a final answer, so the running and error returns above leave the sound scene
  // paused.
  TSM::resumeSceneAfterScreen();
  return result;
}

bool Game2DMgr::openWorldMapInfoWindow0(cw::Screen::DispMemberWorldMapInfoWin0& member) {
  return setScene(10025, &member);
}

bool Game2DMgr::openWorldMapInfoWindow1(cw::Screen::DispMemberWorldMapInfoWin1& member) {
  return setScene(10026, &member);
}

// Returns 0 or 1 as the window's answer, 2 when the window is not current and 3 while there is no
// usable answer yet.
int Game2DMgr::checkInfoWindow(std::uint32_t type) const {
  if (!isCurrent(type)) return 2;
  if (!mScreenMgr->isSceneFinished()) return 3;
  const int state = mScreenMgr->getSceneResult();
  return state == 0 || state == 1 ? state : 3;
}

// ---- Event screens ----

void Game2DMgr::openKantei(cw::Screen::DispMemberKantei& member) {
  member.mInCave = mScreenMgr->mIsCaveMode;
  // One limit sets both the value style and the window: a total of 9999 uses the small form, 10000
  // the large one.
  const bool large = member.mTotal >= 10000;
  member.mLargeValue = large ? 1 : 0;
  member.mWindowType = large ? 1 : 0;
  // The sound scene is paused only once the screen has opened, since closeEvent, which resumes it,
  // needs that screen to be current.
  if (setScene(10018, &member)) {
    TSM::pauseSceneForScreen();
  } else {
    Sys::panic(kFile, __LINE__, "fail to open Kantei!\n");
  }
}

void Game2DMgr::closeEvent(std::uint32_t type) {
  if (!isCurrent(type)) return;
  // The scene underneath is set again and then started. The sound resumes only when there is such
  // a scene to return to.
  if (mScreenMgr->setChildScene()) {
    start();
    TSM::resumeSceneAfterScreen();
  } else {
    Sys::panic(kFile, __LINE__, "call to CW san");
  }
}

// False needs a Kantei record that says it has finished. With no record, or another scene's
// record, the answer is still true, so a caller waiting for the end keeps waiting.
bool Game2DMgr::isKanteiRunning() const {
  cw::Screen::DispMemberBase* record = current();
  if (record != nullptr && record->isId(kCW, cw::Screen::DispMemberKantei::kMember)) {
    return static_cast<cw::Screen::DispMemberKantei*>(record)->mFinished == 0;
  }
  return true;
}

// The result tells whether the Kantei scene is current, not whether something was drawn: it is
// true even while the scene has no Kantei object.
bool Game2DMgr::drawKanteiModel(Graphics& graphics) {
  if (!isCurrent(10018)) return false;
  // The cast relies on the scene type checked just above.
  auto* scene = static_cast<cw::newScreen::KanteiDemo*>(mScreenMgr->getCurrentScene());
  if (cw::newScreen::ObjKantei* kantei = scene->getKantei()) kantei->drawMessage(graphics);
  return true;
}

void Game2DMgr::openSpecialItem(cw::Screen::DispMemberSpecialItem& member) {
  setScene(10019, &member);
  TSM::pauseSceneForScreen();
}

void Game2DMgr::openFloor(cw::Screen::DispMemberFloor& member) { setScene(10003, &member, true); }

// The type test keeps a late call from ending a scene that has since replaced the floor screen.
void Game2DMgr::endFloor() {
  if (!isCurrent(10003)) return;
  EndSceneArg arg(true);
  mScreenMgr->endScene(&arg);
}

namespace {
template <typename Record>
Record* currentRecord(newScreen::Mgr* mgr) {
  // The record's own owner id is passed back to the test, so the member id is what decides here. A
  // null result covers both a missing record and one of another kind.
  cw::Screen::DispMemberBase* record = mgr->getDispMember();
  return record != nullptr && record->isId(record->getOwnerID(), Record::kMember) ? static_cast<Record*>(record)
                                                                                  : nullptr;
}
}  // namespace

// openPauseMenuPage and openKantei copy this mode into their records, so it must be set before
// they are called.
void Game2DMgr::setCaveMode() { mScreenMgr->mIsCaveMode = 1; }

void Game2DMgr::setFloorLoaded() {
  if (!isCurrent(10003)) return;
  if (auto* floor = currentRecord<cw::Screen::DispMemberFloor>(mScreenMgr)) {
    floor->mLoaded = 1;
    // The changed record is handed back to the screen manager here, while the close and reveal
    // requests below are just written into the current record.
    updateDispMember(floor);
  }
}

void Game2DMgr::requestFloorClose() {
  if (!isCurrent(10003)) return;
  // Leaves a request in the record for the screen to act on; the scene is not ended here, as
  // endFloor does.
  if (auto* floor = currentRecord<cw::Screen::DispMemberFloor>(mScreenMgr)) floor->mCloseRequest = 1;
}

void Game2DMgr::revealFloor() {
  if (!isCurrent(10003)) return;
  if (auto* floor = currentRecord<cw::Screen::DispMemberFloor>(mScreenMgr)) floor->mRevealRequest = 1;
}

void Game2DMgr::openCourseName(cw::Screen::DispMemberCourseName& member) { setScene(10014, &member, true); }

void Game2DMgr::endCourseName() {
  if (!isCurrent(10014)) return;
  EndSceneArg arg(true);
  mScreenMgr->endScene(&arg);
}

void Game2DMgr::holdCourseName() {
  if (!isCurrent(10014)) return;
  // The same field name as in revealFloor, but in the course name's record, which the type and
  // member checks make sure of.
  if (auto* name = currentRecord<cw::Screen::DispMemberCourseName>(mScreenMgr)) name->mRevealRequest = 1;
}

void Game2DMgr::closeCourseName() {
  if (!isCurrent(10014)) return;
  if (auto* name = currentRecord<cw::Screen::DispMemberCourseName>(mScreenMgr)) name->mCloseRequest = 1;
}

void Game2DMgr::openGameOver(int kind) {
  static constexpr std::uint32_t kTypes[5] = {10031, 10032, 10033, 10034, 10035};
  // Kinds 0 to 4 index the table directly, so kind 2 opens 10033. Other values are ignored before
  // they can read outside it.
  if (kind < 0 || kind > 4) return;
  setScene(kTypes[kind], nullptr);
}

// The three middle kinds go back to the scene underneath when there is one and otherwise end.
// Scene 10031 simply ends, and 10035 is left alone.
void Game2DMgr::closeGameOver() {
  switch (getSceneType()) {
    case 10032:
    case 10033:
    case 10034:
      if (mScreenMgr->setChildScene()) {
        start();
      } else {
        mScreenMgr->endScene(nullptr);
      }
      break;
    case 10031: mScreenMgr->endScene(nullptr); break;
    default: break;
  }
}

// Pauses the sound scene only when the prompt really opened; checkPrompt resumes it after the
// answer.
bool Game2DMgr::openPrompt(std::uint32_t type, cw::Screen::DispMemberBase& member) {
  if (!setScene(type, &member)) return false;
  TSM::pauseSceneForScreen();
  return true;
}

bool Game2DMgr::openCaveEntry(cw::Screen::DispMemberAnaDemo& member) {
  // Each prompt opener names the HUDs it may cover. This one needs the ground HUD and no scene
  // change in progress.
  if (mScreenMgr->isSetOrStartPending() || !isCurrent(10000)) return false;
  return openPrompt(10015, member);
}

bool Game2DMgr::openKanketuMenu(cw::Screen::DispMemberKanketuMenu& member) {
  if (mScreenMgr->isSetOrStartPending() || !isCurrent(10001)) return false;
  return openPrompt(10016, member);
}

bool Game2DMgr::openKanketuMenuChallenge(cw::Screen::DispMemberKanketuMenu& member) {
  if (mScreenMgr->isSetOrStartPending() || !(isCurrent(10023) || isCurrent(10020))) return false;
  // Marks the shared menu record as opened from a challenge; openKanketuMenu uses the same scene
  // without setting it.
  member.mChallengeMode = 1;
  return openPrompt(10016, member);
}

bool Game2DMgr::openCaveMoreMenu(cw::Screen::DispMemberCaveMore& member) {
  if (mScreenMgr->isSetOrStartPending() || !(isCurrent(10001) || isCurrent(10023) || isCurrent(10020))) {
    return false;
  }
  return openPrompt(10017, member);
}

// Returns -2 without a record, -1 for a record of another kind, 0 while the prompt is open, then 1
// for yes and 2 for no.
int Game2DMgr::checkPrompt(std::uint32_t memberId) {
  cw::Screen::DispMemberBase* record = current();
  if (record == nullptr) return -2;
  if (!record->isId(kCW, memberId)) return -1;
  // The three prompt records share their answer fields.
  auto* prompt = static_cast<cw::Screen::AnaDemoRecord*>(record);
  // The answer is read only after the prompt has closed, which is also when the sound scene may go
  // on.
  if (prompt->mOpen != 0) return 0;
  TSM::resumeSceneAfterScreen();
  return prompt->mAnswerYes != 0 ? 1 : 2;
}

// ---- Results, saves and messages ----

namespace {
int resultState(newScreen::Mgr* mgr) {
  cw::Screen::DispMemberBase* record = mgr->getDispMember();
  if (record == nullptr || !record->isId(hd::Screen::kOwnerHD, hd::Screen::DispCaveResult::kMember)) {
    Sys::panic(kFile, __LINE__, "disp member err");
    return -1;
  }
  return static_cast<hd::Screen::HdState*>(record)->mState;
}
}  // namespace

bool Game2DMgr::openCaveResult(hd::Screen::DispCaveResult& member) { return setScene(20000, &member); }

// The scene type is tested first, so polling while another screen is current gives -1 without
// raising the panic in resultState.
int Game2DMgr::getCaveResultState() { return isCurrent(20000) ? resultState(mScreenMgr) : -1; }

bool Game2DMgr::openFinalResult(hd::Screen::DispFinalResult& member) { return setScene(20006, &member, true); }

int Game2DMgr::getFinalResultState() { return isCurrent(20006) ? resultState(mScreenMgr) : -1; }

bool Game2DMgr::openDayEndResult(hd::Screen::DispDayEndResult& member) {
  return setScene(20010, &member, true);
}

// Covers the title scene 20010 and the three page scenes with one poll, as they use the same kind
// of record.
int Game2DMgr::getDayEndResultState() {
  const bool page = isCurrent(20003) || isCurrent(20004) || isCurrent(20005);
  // The title page ends the results itself when the items page is refused.
  if (!page && !isCurrent(20010)) return -1;
  cw::Screen::DispMemberBase* record = mScreenMgr->getDispMember();
  if (record == nullptr || !record->isId(hd::Screen::kOwnerHD, hd::Screen::DispDayEndResult::kMember)) {
    Sys::panic(kFile, __LINE__, "disp member err");
    return -1;
  }
  const std::int32_t code = static_cast<hd::Screen::DispDayEndResult*>(record)->mMail.mResultCode;
  // On a page the code is returned as it is, 0 included. On the title a code of 0 means no result
  // yet and becomes -1, while a code of 2 is passed on as 2.
  return page || code != 0 ? code : -1;
}

bool Game2DMgr::openPayDept(hd::Screen::DispPayDept& member) { return setScene(20007, &member); }

bool Game2DMgr::openSave(cw::Screen::DispMemberSave& member) { return setScene(10021, &member); }

bool Game2DMgr::openFinalMsg(cw::Screen::DispMemberFinalMessage& member) { return setScene(10022, &member); }

// Here -10 means that the final message is not the current scene; any other value is the scene's
// own result.
int Game2DMgr::getFinalMsgState() const { return isCurrent(10022) ? mScreenMgr->getSceneResult() : -10; }

bool Game2DMgr::openWinLose(hd::Screen::DispWinLose& member) { return setScene(20008, &member); }

// The scene type and the record's ids must both match before the state is read; otherwise the
// answer is -1.
int Game2DMgr::getWinLoseState() const {
  if (!isCurrent(20008)) return -1;
  cw::Screen::DispMemberBase* record = current();
  if (record == nullptr || !record->isId(hd::Screen::kOwnerHD, hd::Screen::DispWinLose::kMember)) return -1;
  return static_cast<hd::Screen::DispWinLose*>(record)->mState;
}

bool Game2DMgr::openTimeUp1P() {
  hd::Screen::DispWinLose record(4, 1);
  return setScene(20008, &record);
}

bool Game2DMgr::openTimeUp2P() {
  hd::Screen::DispWinLose record(5, 1);
  return setScene(20008, &record);
}

bool Game2DMgr::openWinLoseReason(hd::Screen::DispWinLoseReason& member) { return setScene(20009, &member); }

int Game2DMgr::getWinLoseReasonState() const {
  if (!isCurrent(20009)) return 0;
  auto* scene = static_cast<hd::Screen::SceneWinLoseReason*>(mScreenMgr->getCurrentScene());
  // The second entry counts only after the first is set. Until then the answer is 0, the same as
  // when the scene is not current.
  return scene->mDone[0] ? scene->mDone[1] : 0;
}

int Game2DMgr::getReadyGoState() const {
  if (!isCurrent(20001)) return -1;
  cw::Screen::DispMemberBase* record = current();
  if (record == nullptr || !record->isId(hd::Screen::kOwnerHD, hd::Screen::DispReadyGo::kMember)) return -1;
  return static_cast<hd::Screen::DispReadyGo*>(record)->mState;
}

void Game2DMgr::onMovieStart() {
  // Movies can start while other screens are up, so the call is passed on only when the final
  // floor scene is current.
  if (!isCurrent(20002)) return;
  auto* scene = static_cast<hd::Screen::SceneFinalFloor*>(mScreenMgr->getCurrentScene());
  if (scene->getFinalFloor() == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  scene->getFinalFloor()->onMovieStart();
}

void Game2DMgr::onMovieEnd() {
  if (!isCurrent(20002)) return;
  auto* scene = static_cast<hd::Screen::SceneFinalFloor*>(mScreenMgr->getCurrentScene());
  if (scene->getFinalFloor() == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  scene->getFinalFloor()->onMovieEnd();
}

// ---- Ship, container and selection screens ----

bool Game2DMgr::isDayNearlyOver(float share) {
  if (Game::gameSystem == nullptr || Game::timeMgr == nullptr) return false;
  const Game::TimeMgr& time = *Game::timeMgr;
  const float start = time.mParms.mStartHour();
  const float length = time.mParms.mEndHour() - start;
  // Written as a negated test so that zero, negative and NaN lengths all stop here, before the
  // divisions by the length.
  if (!(length > 0.0f)) return false;
  const float t = (time.mHour - start) / length;
  const float c = (time.mParms.mCountdown() - start) / length;
  // A countdown at or after the day's end would make the divisor below zero or negative.
  if (!(c < 1.0f)) return false;
  // Compares the time left with the countdown's whole span. For a day from 7 to 19 with the
  // countdown at 17, hour 18.9 leaves 0.1 of 2 hours, or 0.05, so a share of 0.08 gives true; hour
  // 18 gives 0.5 and false.
  return share > (1.0f - t) / (1.0f - c);
}

bool Game2DMgr::openContena(cw::Screen::DispMemberContena& member) {
  if (mScreenMgr->isSetOrStartPending() || isDayNearlyOver(0.08f)) return false;
  // Indexed by colour, and not in plain order: colour 3 opens 10008 and colour 4 opens 10007.
  static constexpr std::uint32_t kTypes[5] = {10004, 10005, 10006, 10008, 10007};
  if (member.mColour < 0 || member.mColour > 4) return false;
  if (!setScene(kTypes[member.mColour], &member)) return false;
  // Only colours 0 to 2 pause the sound scene here.
  if (member.mColour <= 2) TSM::pauseSceneForScreen();
  return true;
}

// Gives -1 when no container screen or record is current and 0 while it is in use. States 3 and 4
// become 1 and 2, and both resume the sound scene.
int Game2DMgr::checkContena() {
  const std::uint32_t type = getSceneType();
  if (type < 10004 || type > 10008) return -1;
  cw::Screen::DispMemberBase* record = current();
  if (record == nullptr || !record->isId(kCW, cw::Screen::DispMemberContena::kMember)) return -1;
  switch (static_cast<cw::Screen::DispMemberContena*>(record)->mState) {
    case 3: TSM::resumeSceneAfterScreen(); return 1;
    case 4: TSM::resumeSceneAfterScreen(); return 2;
    default: return 0;
  }
}

// Asking outside the five container scenes is treated as a caller's error and raises the panic,
// whereas a record of another kind just gives 0.
int Game2DMgr::getContenaMoved() {
  const std::uint32_t type = getSceneType();
  if (type < 10004 || type > 10008) {
    Sys::panic(kFile, __LINE__, "Illegal call.\n");
    return 0;
  }
  cw::Screen::DispMemberBase* record = current();
  if (record == nullptr || !record->isId(kCW, cw::Screen::DispMemberContena::kMember)) return 0;
  return static_cast<cw::Screen::DispMemberContena*>(record)->mMoved;
}

bool Game2DMgr::openUfoMenu(cw::Screen::DispMemberUfoGroup& group) {
  if (mScreenMgr->isSetOrStartPending() || isDayNearlyOver(0.08f)) return false;
  const bool first = group.mAvailable0 != 0;
  const bool second = group.mAvailable1 != 0;
  // With both containers available the player gets the choosing menu, and both records are marked
  // as reached from it. checkUfoMenu uses that mark to tell going back from leaving.
  if (first && second) {
    group.mContainer0.mFromShipMenu = 1;
    group.mContainer1.mFromShipMenu = 1;
    if (!setScene(10009, &group)) return false;
    TSM::pauseSceneForScreen();
    TSSystem::playSystemSe(kMenuOpenSe);
    return true;
  }
  if (!first && !second) return false;
  if (first) {
    group.mContainer1.mFromShipMenu = 0;
    group.mMenu.mChoice = 1;
  } else {
    group.mContainer0.mFromShipMenu = 0;
    group.mMenu.mChoice = 2;
  }
  // With one container there is nothing to choose, so its screen opens directly: 10007 for the
  // first and 10008 for the second, the same pairing checkUfoMenu reads.
  if (!setScene(first ? 10007 : 10008, &group)) return false;
  TSM::pauseSceneForScreen();
  return true;
}

int Game2DMgr::checkUfoMenu() {
  // The group record's ids are checked before it is read: another scene's
  // record is never taken for a group.
  cw::Screen::DispMemberBase* record = current();
  if (record == nullptr || !record->isId(kCW, cw::Screen::DispMemberUfoGroup::kMember)) return 0;
  auto* group = static_cast<cw::Screen::DispMemberUfoGroup*>(record);
  // State 4 gives 2. State 3 gives 1 for a container opened directly, but 0 for one reached from
  // the ship menu, so the poll goes on in that case.
  auto container = [](const cw::Screen::DispMemberContena& c) {
    if (c.mState == 4) return 2;
    if (c.mState == 3) return c.mFromShipMenu == 0 ? 1 : 0;
    return 0;
  };
  int result = 0;
  switch (getSceneType()) {
    case 10007: result = container(group->mContainer0); break;
    case 10008: result = container(group->mContainer1); break;
    // On the choosing menu itself, choice 0 is the one that ends the poll with 1.
    case 10009: result = group->mMenu.mChoice == 0 ? 1 : 0; break;
    default: return 0;
  }
  // The sound scene stays paused while the result is 0, which includes moving between the menu and
  // a container.
  if (result == 1 || result == 2) TSM::resumeSceneAfterScreen();
  return result;
}

// The outputs are written only in scenes 10007 and 10008. Anywhere else they keep their old
// values, so the caller must set them beforehand.
void Game2DMgr::getUfoMenuMoved(int* first, int* second) const {
  cw::Screen::DispMemberBase* record = current();
  if (record == nullptr || !record->isId(kCW, cw::Screen::DispMemberUfoGroup::kMember)) return;
  auto* group = static_cast<cw::Screen::DispMemberUfoGroup*>(record);
  if (isCurrent(10007)) {
    *first = group->mContainer0.mMoved;
    *second = 0;
  } else if (isCurrent(10008)) {
    *first = 0;
    *second = group->mContainer1.mMoved;
  }
}

bool Game2DMgr::openZukanEnemy(Delvane::DispMemberZukanEnemy& member) { return setScene(10036, &member); }

bool Game2DMgr::openZukanItem(Delvane::DispMemberZukanItem& member) { return setScene(10037, &member); }

namespace {
Delvane::TZukanScene* zukanScene(newScreen::Mgr* mgr) {
  const std::uint32_t type = mgr->getSceneType();
  // The cast is made only for the two scene types that openZukanEnemy and openZukanItem open; any
  // other scene gives null, which the callers test.
  return type == 10036 || type == 10037 ? static_cast<Delvane::TZukanScene*>(mgr->getCurrentScene()) : nullptr;
}
}  // namespace

// Gives 0 both when that scene is not current and when it has no book yet. In these cases the
// index is not written.
int Game2DMgr::getZukanRequest(std::uint32_t type, int* index) {
  if (!isCurrent(type)) return 0;
  Delvane::TZukanBase* book = static_cast<Delvane::TZukanScene*>(mScreenMgr->getCurrentScene())->getZukan();
  return book != nullptr ? book->getRequest(index) : 0;
}

int Game2DMgr::getZukanSelected(std::uint32_t type) {
  if (!isCurrent(type)) return -1;
  auto* scene = static_cast<Delvane::TZukanScene*>(mScreenMgr->getCurrentScene());
  // Unlike getZukanRequest, this treats a current scene without its book as an error and raises
  // the panic before returning -1.
  if (scene->getZukan() == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return -1;
  }
  return scene->getZukan()->getShownObjectId();
}

void Game2DMgr::setZukanModelReady() {
  if (Delvane::TZukanScene* scene = zukanScene(mScreenMgr)) {
    // The book may still be missing while its scene is current, so both are tested before the
    // call.
    if (scene->getZukan() != nullptr) scene->getZukan()->setModelReady();
  }
}

void Game2DMgr::clearZukanModelReady() {
  if (Delvane::TZukanScene* scene = zukanScene(mScreenMgr)) {
    if (scene->getZukan() != nullptr) scene->getZukan()->forceModelRequest();
  }
}

bool Game2DMgr::isZukanBusy() const {
  Delvane::TZukanScene* scene = zukanScene(mScreenMgr);
  return scene != nullptr && scene->getZukan() != nullptr && scene->getZukan()->isBusy();
}

bool Game2DMgr::isZukanMessageOpen() const {
  Delvane::TZukanScene* scene = zukanScene(mScreenMgr);
  return scene != nullptr && scene->getZukan() != nullptr && scene->getZukan()->isWindowOpen();
}

bool Game2DMgr::isZukanWindowOpen() const {
  Delvane::TZukanScene* scene = zukanScene(mScreenMgr);
  // This window is asked of the scene itself, while the message window above belongs to the book,
  // so no book is needed here.
  return scene != nullptr && scene->isEndWindowOpen();
}

bool Game2DMgr::openChallengeSelect(Delvane::DispMemberChallengeSelect& member) { return setScene(10039, &member); }

namespace {
// The record of the selection screen of that type, read only while that
// screen is current with a record of its ids (the two selection screens
// share their member id).
template <typename Record>
Record* dlRecord(newScreen::Mgr* mgr, std::uint32_t type) {
  cw::Screen::DispMemberBase* record = mgr->getDispMember();
  return mgr->getSceneType() == type && record != nullptr && record->isId(Delvane::kOwnerDL, Record::kMember)
             ? static_cast<Record*>(record)
             : nullptr;
}
}  // namespace

int Game2DMgr::getChallengeSelectResult(int* first, int* second) {
  *first = -1;
  *second = 0;
  auto* record = dlRecord<Delvane::DispMemberChallengeSelect>(mScreenMgr, 10039);
  if (record == nullptr) return 0;
  // The course and play type are handed out only in state 3. In other states the caller gets the
  // state together with the defaults -1 and 0 set above.
  if (record->mState == 3) {
    *first = record->mCourse;
    *second = record->mPlayType;
  }
  return record->mState;
}

bool Game2DMgr::openChallengeResult(Delvane::DispMemberChallengeResult& member) {
  return setScene(10040, &member);
}

bool Game2DMgr::isChallengeResultDone() {
  auto* record = dlRecord<Delvane::DispMemberChallengeResult>(mScreenMgr, 10040);
  // A missing record counts as not done, so a poll made before the screen is current simply goes
  // on.
  return record != nullptr && record->mState == 2;
}

bool Game2DMgr::openVsSelect(Delvane::DispMemberVsSelect& member) { return setScene(10041, &member); }

// The first output is reset to -1 on every call, but the second and third are written only in
// state 3. Callers should read them only when 3 is returned.
int Game2DMgr::getVsSelectResult(int* first, int* second, int* third) {
  *first = -1;
  auto* record = dlRecord<Delvane::DispMemberVsSelect>(mScreenMgr, 10041);
  if (record == nullptr) return 0;
  if (record->mState == 3) {
    *first = record->mStage;
    *second = record->mHandicap[0];
    *third = record->mHandicap[1];
  }
  return record->mState;
}

bool Game2DMgr::openHighScore(Delvane::DispMemberHiScore& member) { return setScene(10038, &member); }

// Reading the flag also clears it, so one setting gives true once and the next call gives false
// until the flag is set again.
bool Game2DMgr::takeHighScoreFlag() {
  if (!isCurrent(10038)) return false;
  auto* record = dlRecord<Delvane::DispMemberHiScore>(mScreenMgr, 10038);
  if (record == nullptr) return false;
  const bool flag = record->mFlag != 0;
  record->mFlag = 0;
  return flag;
}

}  // namespace Screen
