// The ready-go and final-floor banners.
#include "hd/Banners.h"

#include "Game/BaseGameSection.h"
#include "Game/GameSystem.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/QAI/QAISound.h"
#include "Screen/Game2DMgr.h"
#include "Screen/newScreenMgr.h"
#include "Screen/screenScene.h"
#include "TSM/SceneMgr.h"
#include "TSM/SoundScene.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"
#include "efx2d/T2DEffects.h"
#include "hd/DispMembers.h"
#include "hd/ResultScenes.h"
#include "hd/ScreenUtil.h"
#include "sysCommonU/SysPanic.h"

namespace hd::Screen {

namespace {
// Plays the ready-go and final-floor banners, with one screen for a single player and two for two
// players. Creation checks the display record, loads the layouts with their animations and starts
// the jingle. Each main update then poses the banners, advances their frame counters and reports
// when one has run out. Fading out hands control on: ready-go leads either to the final-floor
// scene or back to the HUD, and final-floor leads to the HUD. The section's sound is started by
// ready-go when no final floor follows, otherwise at the end of the final-floor fade.
constexpr const char* kFile = "hdBanners";
constexpr float kReadyGoStep = 0.7f;
constexpr float kFinalFloorStep = 0.8f;

template <typename Record>
Record* bannerRecord(const ::Screen::ObjBase* object) {
  cw::Screen::DispMemberBase* member = object->getDispMember();
  // Owner and member id are compared before the downcast, which has no check of its own. Callers
  // have to handle the null that follows a mismatch.
  if (member == nullptr || !member->isId(kOwnerHD, Record::kMember)) {
    Sys::panic(kFile, __LINE__, "disp member err");
    return nullptr;
  }
  return static_cast<Record*>(member);
}

void startSectionSound() {
  if (Game::gameSystem != nullptr && Game::gameSystem->mSection != nullptr) {
    Game::gameSystem->mSection->startSceneSound();
  }
}

// Back to the saved HUD, started with `arg`.
void returnToHud(::Screen::SceneBase* scene, ::Screen::StartSceneArg* arg) {
  // The scene is started only if setChildScene succeeded.
  if (scene != nullptr && scene->setChildScene()) scene->startScene(arg);
}
}  // namespace

// ---- ObjBanners ----

bool ObjBanners::loadBanners(QKRArchive* archive, bool twoPlayer, const char* const layouts[2],
                             const char* const bcks[2], const char* const bpks[2]) {
  // Without two players the count and the offsets keep the values they already had.
  if (twoPlayer) {
    mBannerCount = 2;
    mOffsets[0] = -120.0f;
    mOffsets[1] = 120.0f;
  }
  for (int i = 0; i < mBannerCount; ++i) {
    mScreens[i] = loadTunedScreen(archive, layouts[i], kLoadOptions);
    // A missing layout stops the loading, while a missing animation merely stays unbound. The
    // callers ignore the result, so the later steps test each screen for null.
    if (mScreens[i] == nullptr) return false;
    if (mBck[i].load(archive, bcks[i])) mBck[i].bind(mScreens[i]);
    if (mBpk[i].load(archive, bpks[i])) mBpk[i].bind(mScreens[i]);
  }
  return true;
}

void ObjBanners::animate(int i) {
  if (mScreens[i] == nullptr) return;
  // The frames have to be set before animateAll, which poses the panes from them.
  if (mBck[i].mAnm != nullptr) mBck[i].mAnm->setFrame(mBckFrame[i]);
  if (mBpk[i].mAnm != nullptr) mBpk[i].mAnm->setFrame(mBpkFrame[i]);
  mScreens[i]->animateAll();
}

void ObjBanners::onDraw(Graphics& graphics) {
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  for (int i = 0; i < mBannerCount; ++i) {
    if (mScreens[i] == nullptr) continue;
    Q2DPane* root = mScreens[i]->findByTag(Q2DTag("ROOT"));
    if (root == nullptr) root = mScreens[i];
    // moveBy is relative, so the current translation is subtracted: with y at 30 and an offset of
    // -120 it moves by -150 and lands on -120. Repeated draws therefore do not add up.
    root->moveBy(-root->getTranslateX(), mOffsets[i] - root->getTranslateY());
    mScreens[i]->draw(graphics, ortho);
  }
}

// ---- ObjReadyGo ----

void ObjReadyGo::onCreate(QKRArchive* archive) {
  DispReadyGo* record = bannerRecord<DispReadyGo>(this);
  if (record == nullptr) return;
  // The second banner uses the reversed layout and animations.
  const char* const layouts[2] = {"ready_go.blo", "ready_go_reverse.blo"};
  const char* const bcks[2] = {"ready_go.bck", "ready_go_reverse.bck"};
  const char* const bpks[2] = {"ready_go.bpk", "ready_go_reverse.bpk"};
  loadBanners(archive, record->mTwoPlayer == 1, layouts, bcks, bpks);
  // Darkens the background for as long as the banner is up; updateFadeOut sets it back to zero.
  if (mOwner != nullptr) mOwner->setColorBG(0, 0, 0, 160);
  TSM::startGlobalJingle(record->mMode == 0 ? 0xC0011022 : 0xC0011023);
}

bool ObjReadyGo::updateFadeIn() {
  cw::Screen::DispMemberBase* member = getDispMember();
  const bool own = member != nullptr && member->isId(kOwnerHD, DispReadyGo::kMember);
  const auto* record = own ? static_cast<DispReadyGo*>(member) : nullptr;
  // A missing or foreign record is treated like mode 0 here, without another panic.
  const bool battle = record == nullptr || record->mMode == 0;
  TSSystem::playSystemSe(battle ? 0x1826 : 0x1827);
  return true;
}

bool ObjReadyGo::updateMain() {
  // A wrong record was reported when the banner was made.
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr || !member->isId(kOwnerHD, DispReadyGo::kMember)) return true;
  auto* record = static_cast<DispReadyGo*>(member);
  bool finished = false;
  for (int i = 0; i < mBannerCount; ++i) {
    animate(i);
    mBckFrame[i] += kReadyGoStep;
    mBpkFrame[i] += kReadyGoStep;
    // The banner ends two frames before the animation's length, and one banner reaching that point
    // finishes both.
    if (mBckFrame[i] >= static_cast<float>(mBck[i].length() - 2) ||
        mBpkFrame[i] >= static_cast<float>(mBpk[i].length() - 2)) {
      finished = true;
    }
    // mEmitted keeps this to one effect per banner. Counting from frame 0 at 0.7 per update, the
    // threshold is first passed after 86 steps, at about 60.2.
    if (mBckFrame[i] > 60.0f && !mEmitted[i]) {
      mEmitted[i] = true;
      Q2DPane* centre = mScreens[i] != nullptr ? mScreens[i]->findByTag(Q2DTag("NALL")) : nullptr;
      const float x = centre != nullptr ? paneCentreX(centre) : 0.0f;
      const float y = centre != nullptr ? paneCentreY(centre) : 0.0f;
      efx2d::Arg arg(x - 12.0f, y - 22.0f);
      if (record->mMode == 0) {
        efx2d::T2DGoBatl effect;
        effect.create(&arg);
      } else {
        efx2d::T2DGoChal effect;
        effect.create(&arg);
      }
    }
    if (mBckFrame[i] >= 78.0f) {
      // Raised before the animation has ended, so the sound and whoever reads mState can go ahead
      // while the banner is still leaving.
      mDone = true;
      record->mState = 1;
    }
  }
  // With a final floor to come the sound is left to ObjFinalFloor::finishFadeOut. mMusicStarted
  // prevents a second start on the following updates.
  if (mDone && !mMusicStarted && record->mFinalFloor == 0) {
    startSectionSound();
    mMusicStarted = true;
  }
  return finished;
}

bool ObjReadyGo::updateFadeOut() {
  DispReadyGo* record = bannerRecord<DispReadyGo>(this);
  if (record == nullptr) return true;
  // The next scene must be set before it can be started, and the player count travels on in the
  // new record.
  if (record->mFinalFloor == 1) {
    DispFinalFloor floor(record->mTwoPlayer);
    ::Screen::SetSceneArg arg(20002, &floor, false, false);
    if (mOwner->setScene(&arg)) mOwner->startScene(nullptr);
  } else {
    returnToHud(mOwner, nullptr);
  }
  mOwner->setColorBG(0, 0, 0, 0);
  return true;
}

// ---- ObjFinalFloor ----

void ObjFinalFloor::startSound() {
  TSM::startGlobalJingle(0xC0011025);
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  // The cast gives null for a missing scene manager as well as for a scene of another type. The
  // jingle is already playing by then.
  auto* game = dynamic_cast<TSM::Scene_Game*>(scenes != nullptr ? scenes->getCurrentScene() : nullptr);
  if (game == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  game->startObjects();
}

void ObjFinalFloor::onCreate(QKRArchive* archive) {
  DispFinalFloor* record = bannerRecord<DispFinalFloor>(this);
  if (record == nullptr) return;
  const char* const layouts[2] = {"final_floor.blo", "final_floor.blo"};
  const char* const bcks[2] = {"final_floor.bck", "final_floor.bck"};
  const char* const bpks[2] = {"final_floor.bpk", "final_floor.bpk"};
  loadBanners(archive, record->mTwoPlayer == 1, layouts, bcks, bpks);
  startSound();
}

bool ObjFinalFloor::updateFadeIn() {
  // The handle is kept so that onMovieStart can stop this sound.
  mSound = TSSystem::playSystemSe(0x1824);
  return true;
}

bool ObjFinalFloor::updateMain() {
  const bool movie = newScreen::Mgr::sInstance != nullptr && newScreen::Mgr::sInstance->mIsMoviePlaying != 0;
  bool finished = false;
  for (int i = 0; i < mBannerCount; ++i) {
    animate(i);
    const int bckFrames = mBck[i].length(), bpkFrames = mBpk[i].length();
    if (mScreens[i] != nullptr) mScreens[i]->setVisible(!movie);
    if (movie) {
      // A movie either ends the banner or rewinds it. With 100 frames, frame 80 is past 75 and
      // jumps to the end, so this update finishes; frame 40 goes back to 0 and the banner plays
      // anew after the movie.
      if (mBckFrame[i] > static_cast<float>(bckFrames * 3 / 4)) {
        mBckFrame[i] = static_cast<float>(bckFrames);
        mBpkFrame[i] = static_cast<float>(bpkFrames);
      } else {
        mBckFrame[i] = mBpkFrame[i] = 0.0f;
      }
    }
    mBckFrame[i] += kFinalFloorStep;
    mBpkFrame[i] += kFinalFloorStep;
    if (mBckFrame[i] >= static_cast<float>(bckFrames) || mBpkFrame[i] >= static_cast<float>(bpkFrames)) finished = true;
  }
  return finished;
}

bool ObjFinalFloor::updateFadeOut() {
  const bool challenge = Game::gameSystem != nullptr && Game::gameSystem->isChallengeMode();
  DispFinalFloor* record = bannerRecord<DispFinalFloor>(this);
  if (record == nullptr) return true;
  if (challenge) {
    if (record->mTwoPlayer == 1) {
      cw::newScreen::SArgChallenge2P arg;
      // The argument lives on the stack, so it is handed over and used for the start within this
      // block.
      arg.mValue = 1.5f;
      returnToHud(mOwner, &arg);
    } else {
      cw::newScreen::SArgChallenge1P arg;
      arg.mValue = 1.5f;
      returnToHud(mOwner, &arg);
    }
  } else {
    returnToHud(mOwner, nullptr);
  }
  return true;
}

void ObjFinalFloor::finishFadeOut() { startSectionSound(); }

void ObjFinalFloor::onMovieStart() {
  if (mSound != nullptr) mSound->stop(0);
  TSM::stopGlobalJingle(30);
}

void ObjFinalFloor::onMovieEnd() {
  // Uses the same three-quarter mark as updateMain, so the sounds return just when the banner was
  // rewound and will be seen again.
  if (mBckFrame[0] <= static_cast<float>(mBck[0].length() * 3 / 4)) {
    mSound = TSSystem::playSystemSe(0x1824);
    startSound();
  }
}

// ---- Scenes ----

void SceneReadyGo::doCreateObj(QKRArchive* archive) { addObject(new ObjReadyGo(mEntry.mObjectName), archive); }

void SceneFinalFloor::doCreateObj(QKRArchive* archive) {
  // The pointer is kept in the scene besides being added as an object.
  mFinalFloor = new ObjFinalFloor(mEntry.mObjectName);
  if (mFinalFloor != nullptr) addObject(mFinalFloor, archive);
}

}  // namespace hd::Screen
