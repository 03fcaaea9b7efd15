// The cave-entry, cave-exit and go-deeper prompts.
#include "cw/AnaDemo.h"

#include <algorithm>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "cw/CaveNames.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenGauges.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace cw::newScreen {

namespace {
constexpr const char* kFile = "ObjAnaDemo";
constexpr std::uint32_t kLoadOptions = 0x1040000;
// Up and down each hold two bits and are tested for any overlap, so either input counts. The last
// mask spans five buttons, A and B among them.
constexpr std::uint32_t kUp = 0x08000008, kDown = 0x04000004, kA = 0x100, kB = 0x200, kAnyButton = 0x1F00;

// Question / yes / no of the exit, go-deeper and challenge-exit prompts,
// without warning and with some tufflets left behind.
constexpr const char* kTexts[3][2][3] = {
    {{"8364_00", "8365_00", "8366_00"}, {"8606_00", "8607_00", "8608_00"}},
    {{"8367_00", "8368_00", "8369_00"}, {"8601_00", "8602_00", "8603_00"}},
    {{"8383_00", "8384_00", "8385_00"}, {"8606_00", "8607_00", "8608_00"}},
};

void setMessage(T2DScreen::Mgr* screen, const char* tag, const char* id) {
  // A layout without the pane is passed over silently, which lets the same code serve several
  // layouts.
  if (Q2DPane* pane = cw::Screen::tagSearch(screen, Q2DTag(tag))) pane->setUserInfo(Q2DTag(id));
}

void hidePane(T2DScreen::Mgr* screen, const char* tag) {
  if (Q2DPane* pane = screen->findByTag(Q2DTag(tag))) pane->hide();
}

std::uint32_t pressed(const ::Screen::ObjBase& object) {
  const Controller* pad = object.getGamePad();
  // Without a pad no button counts as pressed, so the prompt keeps running but can't be answered.
  return pad != nullptr ? pad->mButton.mTrigger : 0;
}
}  // namespace

// Gives 0 for no warning, 1 when some were left behind and 2 when all were. The second case wins
// if both flags are set, and the entry prompt is never given a warning.
int ObjAnaDemo::warningFor(int kind, const cw::Screen::AnaDemoRecord& record) {
  if (kind == kEntry) return 0;
  return record.mAllLeftBehind != 0 ? 2 : record.mSomeLeftBehind != 0 ? 1 : 0;
}

void ObjAnaDemo::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  // Without an owner the prompt falls back to the entry kind.
  const std::uint32_t type = mOwner != nullptr ? mOwner->getSceneType() : 10015;
  using cw::Screen::kOwnerCW;
  if (member == nullptr || member->isId(kOwnerCW, cw::Screen::DispMemberDummy::kMember)) {
    // With no display data, or just the dummy, the prompt runs on a record of its own and needs no
    // caller.
    mRecord = &mOwnRecord;
  } else if (member->isId(kOwnerCW, cw::Screen::DispMemberAnaDemo::kMember) ||
             member->isId(kOwnerCW, cw::Screen::DispMemberKanketuMenu::kMember) ||
             member->isId(kOwnerCW, cw::Screen::DispMemberCaveMore::kMember)) {
    // The cast relies on the id checks above: each of the three accepted kinds must have
    // AnaDemoRecord as a base.
    mRecord = static_cast<cw::Screen::AnaDemoRecord*>(member);
  } else {
    Sys::panic(kFile, __LINE__, "ERR! in ObjAnaDemo Create失敗！\n");
    return;
  }
  switch (type) {
    // The challenge flag changes the texts of the exit prompt; layout and warnings work as for a
    // normal exit.
    case 10016: mKind = mRecord->mChallengeMode != 0 ? kExitChallenge : kExit; break;
    case 10017: mKind = kDown; break;
    default: mKind = kEntry; break;
  }
  mWarning = warningFor(mKind, *mRecord);

  // The warning has to be known before the layout is loaded, because a warned exit or descent uses
  // a different screen file.
  const char* layout = mKind == kEntry ? "ana_demo.blo" : mWarning == 0 ? "info_window.blo" : "warning_me_tuff.blo";
  mScreen = new (4) T2DScreen::Mgr_tuning();
  if (mScreen == nullptr || !mScreen->set(layout, kLoadOptions, archive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    // A null screen makes frameWork and onDraw skip their work after a failed load.
    mScreen = nullptr;
    return;
  }
  if (mKind != kEntry) {
    hidePane(mScreen, "Nmenu01");
    hidePane(mScreen, "Nmenu02");
    if (mWarning != 0) hidePane(mScreen, "Nerror");
  }
  cw::Screen::setInheritAlphaAll(mScreen);
  cw::Screen::CallBack_Furiko::createAll(mScreen);

  if (mKind != kEntry) {
    // Selects the first index of kTexts, the warning being the second. Going deeper with some left
    // behind reads kTexts[1][1], whose question is 8601_00.
    const int row = mKind == kExitChallenge ? 2 : mKind == kDown ? 1 : 0;
    // Also keeps the index in bounds, as the table has entries for warnings 0 and 1 alone.
    if (mWarning < 2) {
      const char* const* ids = kTexts[row][mWarning];
      setMessage(mScreen, "Tm00q", ids[0]);
      setMessage(mScreen, "Tm00y", ids[1]);
      setMessage(mScreen, "Tm00n", ids[2]);
    } else {
      setMessage(mScreen, "Tm00q", "9999_00");
      setMessage(mScreen, "Tm00y", "9999_00");
      setMessage(mScreen, "Tm00n", "9999_00");
      // With everyone left behind there is nothing to choose. The menu is hidden, a title is set
      // and the error pane hidden further up is shown again.
      hidePane(mScreen, "Nmenu00");
      setMessage(mScreen, "T_title1", mKind == kDown ? "8600_00" : "8605_00");
      if (Q2DPane* error = mScreen->findByTag(Q2DTag("Nerror"))) error->show();
    }
  }
  cw::Screen::setCallBackMessage(mScreen);
  if (mKind == kEntry) {
    setupEntry(archive);
  } else if (mWarning < 2) {
    mTexts[0] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("Tm00q"), 3);
    mTexts[1] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("Tm00y"), 1);
    mTexts[2] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("Tm00n"), 1);
  }
  // Staggers the question, yes and no texts by a tenth of a second each.
  const float delays[3] = {0.5f, 0.6f, 0.7f};
  for (int i = 0; i < 3; ++i) {
    if (mTexts[i] == nullptr) continue;
    // The record can ask for the texts to stand at once without their opening animation.
    if (mRecord->mSkipTextAnim != 0) {
      mTexts[i]->resetAnim();
    } else {
      mTexts[i]->open(delays[i]);
    }
  }
  if (mWarning != 2) {
    // With some left behind the cursor starts on no, so that a hasty press of A doesn't confirm.
    // Otherwise it starts on yes.
    mChoice = mWarning == 1 ? 1 : 0;
    if (mKind == kEntry) {
      mCursor.setupNumberedWithAnchors(mScreen, 2, Q2DTag("nu_00"), Q2DTag("h_00"), Q2DTag("s_00"), Q2DTag("il00"),
                                       Q2DTag("ir00"));
    } else {
      // The other layouts name their panes by answer and not by number, so the cursor gets them as
      // two groups: pane, text, left and right anchor.
      const std::uint64_t yes[4] = {Q2DTag("Nm00y"), Q2DTag("Tm00y"), Q2DTag("Pm00y_il"), Q2DTag("Pm00y_ir")};
      const std::uint64_t no[4] = {Q2DTag("Nm00n"), Q2DTag("Tm00n"), Q2DTag("Pm00n_il"), Q2DTag("Pm00n_ir")};
      mCursor.setupPair(mScreen, yes, no);
    }
    mCursor.setSelectedNow(mChoice);
    highlight();
  }
  if (mKind == kEntry) {
    mAnims = new cw::Screen::AnimGroup(3);
    if (mAnims != nullptr) {
      for (const char* name : {"ana_demo.btk", "ana_demo_02.btk", "ana_demo_03.btk"}) {
        mAnims->addScreenAnim(archive, mScreen, name, 1.0f);
      }
    }
    // A negative treasure count means there are no figures to show. The tufflet counters are then
    // left out as well.
    if (mRecord->mTreasuresGot >= 0 && mRecord->mTreasuresAll >= 0) {
      // The counters read unsigned values through a pointer, and C++ allows viewing a signed
      // integer as its unsigned counterpart. They keep the address, so the record must outlive the
      // screen.
      auto watch = [](const std::int32_t& field) { return reinterpret_cast<const std::uint32_t*>(&field); };
      cw::Screen::CallBack_CounterRV* got = cw::Screen::setCallBackCounterByTag(
          mScreen, Q2DTag("item_01"), watch(mRecord->mTreasuresGot), 3, false, true, archive);
      cw::Screen::CallBack_CounterRV* all = cw::Screen::setCallBackCounterByTag(
          mScreen, Q2DTag("Titem01"), watch(mRecord->mTreasuresAll), 3, false, true, archive);
      cw::Screen::setCallBackCounterByTag(mScreen, Q2DTag("Ptuff01"), watch(mRecord->mTuffletsWith), 3, false, true,
                                          archive);
      cw::Screen::CallBack_CounterRV* tuffs = cw::Screen::setCallBackCounterByTag(
          mScreen, Q2DTag("Patuff01"), watch(mRecord->mTuffletsAll), 3, false, true, archive);
      if (all != nullptr) all->setAlignment(2);
      if (tuffs != nullptr) tuffs->setAlignment(2);
      // The total is revealed once the cave is complete or all its treasures are found. With 8 of
      // 8 both numbers show; with 3 of 8 the total and the sura pane are hidden and the found
      // count is moved to the right.
      if (mRecord->mCaveComplete != 0 || mRecord->mTreasuresGot == mRecord->mTreasuresAll) {
        if (all != nullptr) all->show();
      } else {
        if (got != nullptr) {
          got->setAlignment(1);
          if (Q2DPane* mother = got->getMotherPane()) mother->moveTo(47.0f, 0.0f);
        }
        if (all != nullptr) all->hide();
        hidePane(mScreen, "sura");
      }
    }
  }
  mPromptState = kCreated;
  cw::Screen::screenSound.caveEntryOpen();
}

void ObjAnaDemo::setupEntry(QKRArchive* archive) {
  const cw::Screen::CaveInfo cave = cw::Screen::getCaveInfo(mRecord->mCaveId);
  setMessage(mScreen, "ana_name", cave.mName);
  // The order is not numeric: the second cave flag drives Picon02 and the third Picon01. Flags
  // that are off dim the icon to 32 and don't hide it.
  const char* icons[4] = {"Picon00", "Picon02", "Picon01", "Picon03"};
  for (int i = 0; i < 4; ++i) {
    if (Q2DPane* icon = cw::Screen::tagSearch(mScreen, Q2DTag(icons[i]))) icon->setAlpha(cave.mIcons[i] != 0 ? 255 : 32);
  }
  setMessage(mScreen, "h_title", "8361_00");
  mErrorPane = cw::Screen::tagSearch(mScreen, Q2DTag("Nerror"));
  if (mErrorPane != nullptr) {
    // The layout's own alpha is kept as the target for the later fade-in, and the pane then starts
    // invisible.
    mErrorAlpha = mErrorPane->getAlpha();
    mErrorPane->setAlpha(0);
  }
  // Uses the same slots as the other prompts: question first, then yes, then no. highlight and
  // updateMain rely on that order.
  mTexts[0] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("h_title"), 3);
  mTexts[1] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("h_00"), 1);
  mTexts[2] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("h_01"), 1);
}

// Choice 0 belongs to text 1 and choice 1 to text 2. The chosen one blinks and the other is
// stopped, so call this after every change of mChoice.
void ObjAnaDemo::highlight() {
  if (mTexts[1] != nullptr) mTexts[1]->setBlink(mChoice == 0 ? 0.6f : 0.0f, 0.0f);
  if (mTexts[2] != nullptr) mTexts[2]->setBlink(mChoice == 1 ? 0.6f : 0.0f, 0.0f);
}

bool ObjAnaDemo::onStart(const ::Screen::StartSceneArg*) {
  // Starts the screen a full slide distance to the side; updateFadeIn then brings it to rest.
  mSlideOffset = kSlideDistance;
  mSlideTime = 0.0f;
  return true;
}

// The per-frame work shared by all phases. Each phase calls it before changing the slide, so a new
// offset shows one frame later.
void ObjAnaDemo::frameWork() {
  mCursor.updateCursor();
  if (mAnims != nullptr) mAnims->update();
  if (mScreen != nullptr) {
    mScreen->mTuneOffsetX = -15.2f + mSlideOffset;
    mScreen->mTuneOffsetY = -15.2f;
    mScreen->update();
  }
}

bool ObjAnaDemo::updateFadeIn() {
  frameWork();
  mSlideTime += frameTime();
  // The offset shrinks from the full distance to zero as the easing rises from 0 to 1.
  mSlideOffset = (1.0f - cw::Screen::easeOutEnd(mSlideTime, kSlideSeconds)) * kSlideDistance;
  return mSlideTime >= kSlideSeconds;
}

bool ObjAnaDemo::updateFadeOut() {
  frameWork();
  // Done at once, because the slide out has already run in the closing state of updateMain.
  return true;
}

void ObjAnaDemo::startClosing() {
  // The timer was used up by the slide in, so it has to be reset or the closing slide would end
  // immediately.
  mSlideTime = 0.0f;
  mPromptState = kClosing;
}

// Runs the prompt as a state machine and returns true when it is finished. The usual path is
// created, waiting, choosing, closing and idle; an entry without tufflets takes a detour through
// the error state.
bool ObjAnaDemo::updateMain() {
  frameWork();
  if (mRecord == nullptr) return true;
  const float dt = frameTime();
  const std::uint32_t buttons = pressed(*this);
  switch (mPromptState) {
    case kCreated:
      mPromptState = kWaiting;
      mInputDelay = 1.0f;
      mSoundDelay = 0.3f;
      break;
    case kWaiting: {
      if (mSoundDelay >= 0.0f) {
        mSoundDelay -= dt;
        // The sound plays once, on the frame where the delay drops below zero. Without a warning
        // there is none.
        if (mSoundDelay < 0.0f) {
          if (mWarning == 2) cw::Screen::screenSound.decide();
          if (mWarning == 1) cw::Screen::screenSound.menuTimer();
        }
      }
      // Input is ignored for the first second, so a button press carried over from the scene
      // before can't answer the prompt.
      mInputDelay -= dt;
      if (mInputDelay < 0.0f) {
        mCursor.show(0.0f);
        mPromptState = mWarning == 2 ? kAcknowledge : kChoosing;
      }
      break;
    }
    case kChoosing:
      // Moving towards the end already selected does nothing and makes no sound, and the choice
      // doesn't wrap. A direction that takes effect outranks A in the same frame.
      if ((buttons & kUp) != 0 && mChoice == 1) {
        mChoice = 0;
        mCursor.selectWithSound(mChoice);
        highlight();
      } else if ((buttons & kDown) != 0 && mChoice == 0) {
        mChoice = 1;
        mCursor.selectWithSound(mChoice);
        highlight();
      } else if ((buttons & kA) != 0) {
        mCursor.hide();
        if (mChoice == 1) {
          mRecord->mAnswerYes = 0;
        } else {
          mRecord->mAnswerYes = 1;
          if (mTexts[1] != nullptr) mTexts[1]->close();
          if (mTexts[2] != nullptr) mTexts[2]->close();
          // A cave can't be entered with nobody along. The yes stored just before is taken back
          // when the error message is dismissed.
          if (mKind == kEntry && mRecord->mTuffletsWith == 0) {
            mPromptState = kError;
            mErrorDelay = 0.5f;
            if (mTexts[0] != nullptr) mTexts[0]->mAlphaFactor = 0.5f;
            cw::Screen::screenSound.decide();
            if (mErrorPane != nullptr) mErrorPane->setAlpha(0);
            break;
          }
        }
        cw::Screen::screenSound.cursor();
        startClosing();
      } else if ((buttons & kB) != 0) {
        // B counts as no wherever the cursor stands.
        mCursor.hide();
        mRecord->mAnswerYes = 0;
        startClosing();
        cw::Screen::screenSound.windowClose();
      }
      break;
    case kClosing:
      mSlideTime += dt;
      // Negative, so the screen leaves on the side opposite to the one it came from.
      mSlideOffset = -kSlideDistance * cw::Screen::easeOutEnd(mSlideTime, kSlideSeconds);
      if (mSlideTime >= kSlideSeconds) {
        // Tells the holder of the record that the answer is final; the idle state then stops the
        // drawing.
        mRecord->mOpen = 0;
        mPromptState = kIdle;
        return true;
      }
      break;
    case kError:
      // The message waits half a second and then fades in over a third of a second: at 60 frames a
      // second each frame adds 0.05. Buttons are not read before that is over.
      if (mErrorDelay > 0.0f) {
        mErrorDelay -= dt;
        break;
      }
      if (mErrorFade < 1.0f) {
        if (mErrorPane != nullptr) mErrorPane->setAlpha(static_cast<std::uint8_t>(mErrorFade * mErrorAlpha));
        mErrorFade = std::min(mErrorFade + 3.0f * dt, 1.0f);
        break;
      }
      [[fallthrough]];
    case kAcknowledge:
      if ((buttons & kAnyButton) != 0) {
        startClosing();
        // Leaving a warning or an error counts as no, whatever was stored earlier.
        mRecord->mAnswerYes = 0;
        cw::Screen::screenSound.windowClose();
      }
      break;
    default: break;
  }
  return false;
}

void ObjAnaDemo::finishFadeOut() {
  // Yes ends the scene. After no, or without a record, the child scene is set and started; if it
  // can't be set nothing more happens, but a failed start is a panic.
  if (mRecord != nullptr && mRecord->mAnswerYes != 0) {
    mOwner->endScene(nullptr);
    return;
  }
  if (mOwner->setChildScene()) {
    if (!mOwner->startScene(nullptr)) Sys::panic(kFile, __LINE__, "だめです\n");
  }
}

void ObjAnaDemo::onDraw(Graphics& graphics) {
  // Once the closing slide is over the prompt must not appear again, even if draw calls still come
  // in.
  if (mPromptState == kIdle || mScreen == nullptr) return;
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  mScreen->draw(graphics, ortho);
}

AnaDemo::AnaDemo(std::uint32_t type)
    : TableScene(*::Screen::findSceneEntry(type >= 10015 && type <= 10017 ? type : 10015)) {
  // The base class needs a valid entry before this body can run, so a wrong type is first replaced
  // by 10015 and reported here.
  if (type < 10015 || type > 10017) Sys::panic(kFile, __LINE__, "洞窟メニューではありません！\n");
}

void AnaDemo::doCreateObj(QKRArchive* archive) {
  addObject(new ObjAnaDemo(mEntry.mObjectName), archive);
  // Lays a half-transparent black behind the prompt, with an alpha of 150 out of 255.
  setColorBG(0, 0, 0, 150);
}

}  // namespace cw::newScreen
