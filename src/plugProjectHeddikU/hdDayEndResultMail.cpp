// The day-end mail page and its scene: the day's mail chosen from the
// mail table, the recent mails leafed with L and R, the icon's spring and
// animation, and the save prompt that ends the results.
#include <cstdio>
#include <cstring>

#include "Game/PlayData.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Screen/screenScene.h"
#include "bos/bosSaveMgr.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenSound.h"
#include "hd/DayEndResult.h"
#include "hd/ResultScenes.h"
#include "hd/ScreenUtil.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"

namespace hd::Screen {

namespace {
constexpr const char* kFile = "hdDayEndResult";
using vesper::input::kButtonA;
using vesper::input::kButtonB;
// Both masks are tested against the held buttons, not the new presses, so keeping one down leafs
// on from mail to mail after each slide ends.
constexpr std::uint32_t kHeldL = 0x40;
constexpr std::uint32_t kHeldR = 0x20;

void play(std::uint32_t id) { cw::Screen::screenSound.play(id); }
}  // namespace

// ---- The scene ----

SceneDayEndResultMail::SceneDayEndResultMail() : TableScene(*::Screen::findSceneEntry(20005)) {
  // Filling with 0xFF bytes makes each signed byte -1, the mark for a position without a mail. The
  // other special value, -2, stands for a day without mail.
  std::memset(mRecent, -1, sizeof mRecent);
}

SceneDayEndResultMail::~SceneDayEndResultMail() {
  if (mTableArchive != nullptr) mTableArchive->dismount();
}

// Takes one of two routes. On the first visit it chooses the day's mail, records it in the save
// data and opens the icon archive; if the choice was already made, or there is no mail heap, it
// just copies the recent list. An early return leaves mStopped set, and doCreateObj() then makes
// no page.
void SceneDayEndResultMail::prepareLoad() {
  // Every stop below is fatal; should the game go on, nothing is made.
  mStopped = true;
  mTableArchive = QKRArchive::mount("/user/Fessar/mail_table.szs", QKRArchive::kMountMem, nullptr, 1);
  void* data = mTableArchive != nullptr ? mTableArchive->loadByName(0, "mail_table.bin") : nullptr;
  if (data == nullptr) {
    Sys::panic(kFile, __LINE__, "failed");
    return;
  }
  if (!mTable.read(data, static_cast<std::uint32_t>(mTableArchive->dataSize(data)))) return;
  Game::MailSaveData* saved = Game::playData != nullptr ? &Game::playData->mMail : nullptr;
  // Sixteen bytes give 128 bits, one for each possible mail. The work is done on a copy, and the
  // save data is written only after a mail has been chosen, so a stop before that leaves it
  // unchanged.
  std::uint8_t readSet[16] = {};
  if (saved != nullptr) std::memcpy(readSet, saved->mFirst, sizeof readSet);
  // The read marks must be in the table before choose() runs further down.
  mTable.applyReadSet(readSet);
  cw::Screen::DispMemberBase* member = getDispMember();
  // The id is checked before the cast below, which itself checks nothing.
  if (member == nullptr || !member->isId(kOwnerHD, DispDayEndResult::kMember)) {
    Sys::panic(kFile, __LINE__, "disp member err");
    return;
  }
  DispDayEndResultMail& mail = static_cast<DispDayEndResult*>(member)->mMail;
  // A set mIconHeap means that an earlier visit already chose the mail. Choosing again would push
  // a second mail onto the recent list for the same day.
  if (mail.mHeap == nullptr || mail.mIconHeap != nullptr) {
    if (saved != nullptr) std::memcpy(mRecent, saved->mSecond, sizeof mRecent);
    mLoadPage = true;
    mStopped = false;
    return;
  }
  // A heap made in the root heap would become current.
  QKRHeap* current = QKRHeap::getCurrentHeap();
  QKRSolidHeap* icons = QKRSolidHeap::create(mail.mHeap->getFreeSize(), mail.mHeap, false);
  QKRHeap::makeCurrent(current);
  // If the solid heap cannot be made, the mail heap is stored instead. The pointer is thus
  // non-null either way and also serves as the mark tested above.
  mail.mIconHeap = icons != nullptr ? static_cast<QKRHeap*>(icons) : mail.mHeap;
  const int chosen = mTable.choose(mail.mMailKind);
  if (chosen < 0) {
    Sys::panic(kFile, __LINE__, "error");
    return;
  }
  mail.mChosenMail = chosen;
  // The table holds at most 128 mails, so every number fits the read set.
  if (chosen <= 127) MailTable::markRead(readSet, chosen);
  // With save data the push is made in the saved list and mRecent is a copy of the result. Without
  // it, the push goes into mRecent itself, which still holds -1 throughout.
  if (saved != nullptr) {
    std::memcpy(saved->mFirst, readSet, sizeof readSet);
    auto* recent = reinterpret_cast<std::int8_t*>(saved->mSecond);
    pushRecentMail(recent, chosen);
    std::memcpy(mRecent, recent, sizeof mRecent);
  } else {
    pushRecentMail(mRecent, chosen);
  }
  mIconArchive = QKRArchive::mount("/user/Fessar/mail_icon.szs", QKRArchive::kMountMem,
                                   icons != nullptr ? static_cast<QKRHeap*>(icons) : mail.mHeap, 1);
  if (mIconArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "no exist");
    return;
  }
  mLoadPage = true;
  mStopped = false;
}

void SceneDayEndResultMail::doCreateObj(QKRArchive* archive) {
  if (mStopped) return;
  if (archive == nullptr) {
    Sys::panic(kFile, __LINE__, "failed");
    return;
  }
  if (auto* page = new ObjDayEndResultMail()) addObject(page, archive);
}

// ---- The page ----

SceneDayEndResultMail* ObjDayEndResultMail::scene() const { return static_cast<SceneDayEndResultMail*>(mOwner); }

// Position 0 is the mail the page opens on, and higher positions are older. A position outside the
// list gives -1, the same answer as an unused entry, so callers need one test for both.
int ObjDayEndResultMail::mailAt(int position) const {
  if (position < 0 || position >= MailTable::kRecent || scene() == nullptr) return -1;
  return scene()->mRecent[position];
}

void ObjDayEndResultMail::onCreate(QKRArchive* archive) {
  ObjDayEndResultBase::onCreate(archive);
  makePage("result_mail.blo", 0x1040000, "result_mail.bck", "result_mail.btk", "result_mail.brk",
           "result_mail_constellation.blo", "result_mail_constellation.bpk");
  if (mPage == nullptr) return;
  // Binds one animation to the six panes Nsetp00 to Nsetp05. The eight characters of the tag
  // include the closing zero.
  for (int k = 0; k <= 5; ++k) {
    const char tag[8] = {'N', 's', 'e', 't', 'p', '0', static_cast<char>('0' + k), 0};
    mWindowAnm.bind(mPage->findByTag(Q2DTag(tag)));
  }
  mSlidePanes[0] = mPage->findByTag(Q2DTag("NitemW1"));
  mSlidePanes[1] = mPage->findByTag(Q2DTag("Nicon"));
  // Loaded apart from the page's own animation so that the slide can run on its own frame,
  // mSlideFrame, while the page animation goes on.
  if (mSlideAnm.load(archive, "result_mail.bck")) {
    mSlideAnm.bind(mSlidePanes[0]);
    mSlideAnm.bind(mSlidePanes[1]);
  }
  mIconPane = mPage->findByTag(Q2DTag("Pset_p"));
  mIconBack = mPage->findByTag(Q2DTag("Picon_b"));
  mIconHolder = mPage->findByTag(Q2DTag("NitemW0"));
  if (mIconPaneAnm.load(archive, "result_mail.bck")) mIconPaneAnm.bind(mIconPane);
  mBigIcon = loadTunedScreen(archive, "result_maile_big_icon.blo", 0x1040000);
  if (mBigIcon != nullptr) {
    mBigIconPane = mBigIcon->findByTag(Q2DTag("NitemW"));
    if (mBigIconAnm.load(archive, "result_maile_big_icon.bck")) mBigIconAnm.bind(mBigIconPane);
  }
  mRecord = dayEndRecord(this, kFile, __LINE__);
  if (mRecord == nullptr) return;
  mSave = makeSavePrompt(getGamePad(), false);
  // Leafing changes mShownDay alone; mToday stays as the upper limit and as the test for whether
  // the shown mail is today's.
  mToday = mShownDay = mRecord->mMail.mDay;
  mDayCounter = cw::Screen::setCallBackCounterDay(mPage, Q2DTag("Pday2_1"), Q2DTag("Pday2_2"), Q2DTag("Pday1"),
                                                  reinterpret_cast<const std::uint32_t*>(&mShownDay), 3, archive);
  if (mDayCounter != nullptr) mDayCounter->setScaleUpMode(true);
  // Must come before the search below, which looks among the callbacks already hung on the page.
  cw::Screen::setCallBackMessage(mPage);
  // The text's own callback when the layout gave it a message, else one
  // of its own.
  if (Q2DPane* text = mPage->findByTag(Q2DTag("Ttext"))) {
    for (CNode* n = mPage->mNodes.getChild(); n != nullptr && mText == nullptr; n = n->getNext()) {
      auto* message = dynamic_cast<cw::Screen::CallBack_Message*>(static_cast<T2DScreen::CallBackNode*>(n));
      if (message != nullptr && message->mPane == text) mText = message;
    }
    if (mText == nullptr) {
      mText = new cw::Screen::CallBack_Message();
      mPage->addCallBackPane(text, mText);
    }
  }
  if (mRecord->mMail.mHeap != nullptr) {
    SceneDayEndResultMail* owner = scene();
    // Collects the icon frames of each remembered mail. An entry of -1 ends the list, while -2 or
    // a number outside the table skips just that position, whose set stays empty.
    for (int p = 0; p < MailTable::kRecent; ++p) {
      const int mail = mailAt(p);
      if (mail == -1) break;
      if (mail < 0 || owner == nullptr || mail >= owner->mTable.getCount()) continue;
      const char* base = owner->mTable.get(mail).iconName();
      if (base == nullptr) continue;
      const void* found[kMaxIconFrames];
      int n = 0;
      char name[80];
      // Frames are numbered from 000 without gaps: if base000.bti and base001.bti exist and
      // base002.bti does not, the icon has two frames. The pointers wait on the stack because the
      // count is known only after the loop.
      for (; n < kMaxIconFrames; ++n) {
        std::snprintf(name, sizeof name, "%s%03d.bti", base, n);
        found[n] = QKRFileLoader::findResource(name, owner->mIconArchive);
        if (found[n] == nullptr) break;
      }
      if (n == 0) continue;
      auto* textures = static_cast<const void**>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(void*) * n), 4, nullptr));
      if (textures == nullptr) continue;
      std::memcpy(textures, found, sizeof(void*) * n);
      mIconSets[p] = {textures, n};
    }
    showIcon(0);
  }
  if (mText != nullptr) {
    const int mail = mailAt(0);
    // The number may come from the save data, so it is checked against the table's count before
    // use.
    if (mail >= 0 && scene() != nullptr && mail < scene()->mTable.getCount()) {
      mText->mPane->setUserInfo(scene()->mTable.get(mail).mMessageId);
    }
  }
  mArrowOlder = makeFadePane(mPage, Q2DTag("Nyaji_l"), 32);
  mArrowNewer = makeFadePane(mPage, Q2DTag("Nyaji_r"), 32);
  // Day 1 has no older day to leaf to, so the arrow starts out invisible.
  if (mArrowOlder != nullptr && mToday == 1) {
    mArrowOlder->fadeOut();
    mArrowOlder->setAlpha(0);
  }
  if (mArrowNewer != nullptr) {
    mArrowNewer->fadeOut();
    mArrowNewer->setAlpha(0);
  }
  if (mBigIcon != nullptr) {
    // With inherited alpha, the panes below the window follow the one alpha value that spring()
    // sets on it.
    if (Q2DPane* window = mBigIcon->findByTag(Q2DTag("NitemW"))) setInheritAlphaTree(window);
    if (mBigIconPane != nullptr) mBigIconPane->setAlpha(static_cast<std::uint8_t>(255 - mBigIconFade));
  }
  // On a return to the page the announcement is left out: the state goes straight to input, the
  // big icon is fully faded, and the small icon has its final scale, as if the springs had run.
  if (mRecord->mMail.mAnnounced != 0) {
    mState = kInput;
    mBigIconFade = 255;
    if (mBigIconPane != nullptr) mBigIconPane->setAlpha(0);
    if (mButtonPrompt != nullptr) mButtonPrompt->fadeIn();
    mIconScale[0] = mIconScale[1] = 1.0f;
  }
}

bool ObjDayEndResultMail::onStart(const ::Screen::StartSceneArg* arg) {
  const bool accepted = ObjDayEndResultBase::onStart(arg);
  // The opening sound goes with the announcement, so it is left out once that has been made.
  if (mRecord == nullptr || mRecord->mMail.mAnnounced == 0) play(6269);
  return accepted;
}

void ObjDayEndResultMail::showIcon(int index) {
  const int p = position();
  if (p < 0 || p >= MailTable::kRecent) return;
  const IconSet& set = mIconSets[p];
  // An empty set or an index past its end changes nothing, so the pane keeps the picture it has.
  if (set.mCount == 0 || index >= set.mCount || mIconPane == nullptr) return;
  if (mIconPane->getTypeId() == Q2DPicture::kTypeId) {
    static_cast<Q2DPicture*>(mIconPane)->replaceTexture(set.mTextures[index], 0);
  }
}

// Shared by both fades. The icon pane's own animation is applied on the way in only, before the
// frame advances; the big icon is posed after it.
bool ObjDayEndResultMail::fade(bool in) {
  if (in) mIconPaneAnm.applyAt(mFadeFrame, mIconPane);
  updateAnimations();
  const bool done = stepPageFade(in);
  // The big icon follows the fade frame once it has advanced.
  mBigIconAnm.applyAt(mFadeFrame, mBigIconPane);
  if (mIconHolder != nullptr) mIconHolder->setScale(mIconScale[0], mIconScale[1]);
  if (mPage != nullptr) mPage->update();
  return done;
}

bool ObjDayEndResultMail::updateFadeIn() { return fade(true); }
bool ObjDayEndResultMail::updateFadeOut() { return fade(false); }

void ObjDayEndResultMail::updateAnimations() {
  ObjDayEndResultBase::updateAnimations();
  mSlideAnm.applyAt(mSlideFrame, mSlidePanes[0]);
  mSlideAnm.applyAt(mSlideFrame, mSlidePanes[1]);
}

// Must be called after mShownDay has changed. It brings icon, text and colours in line with the
// shown day and restarts the icon's animation.
void ObjDayEndResultMail::refresh() {
  mIconFrame = 0;
  showIcon(0);
  const int mail = mailAt(position());
  if (mText != nullptr && mail >= 0 && scene() != nullptr && mail < scene()->mTable.getCount()) {
    mText->mPane->setUserInfo(scene()->mTable.get(mail).mMessageId);
  }
  const bool today = mShownDay == mToday;
  const float older[4] = {0.899f, 0.889f, 0.336f, 0.433f};
  for (int i = 0; mText != nullptr && i < 4; ++i) mText->mFactors[i] = today ? 1.0f : older[i];
  std::uint32_t corner = 0xFFFFFFFF;
  if (!today) {
    corner = 0;
    // Packs the four factors into bytes, the first one highest: 229, 226, 85 and 110 give
    // 0xE5E2556E. Icon and text of an older mail thus get the same tint.
    for (int i = 0; i < 4; ++i) corner = corner << 8 | static_cast<std::uint32_t>(static_cast<int>(older[i] * 255.0f));
  }
  for (Q2DPane* pane : {mIconPane, mIconBack}) {
    if (pane != nullptr && pane->getTypeId() == Q2DPicture::kTypeId) {
      static_cast<Q2DPicture*>(pane)->setCornerColors(corner, corner, corner, corner);
    }
  }
}

// Each picture stands for four frames. With two pictures, frames 0 to 3 show the first and 4 to 7
// the second, and the count of 8 starts over. A count of zero also lands on index 0, which
// showIcon() ignores.
void ObjDayEndResultMail::iconStep() {
  const int p = position();
  const int count = p >= 0 && p < MailTable::kRecent ? mIconSets[p].mCount : 0;
  ++mIconFrame;
  int index = mIconFrame / 4;
  if (index >= count) {
    mIconFrame = 0;
    index = 0;
  }
  showIcon(index);
}

void ObjDayEndResultMail::spring() {
  // Capped at 255 because the alpha below is 255 minus this value: 256 would give -1, which as a
  // byte is full opacity. From 0 the fade is complete on the eighth call.
  mBigIconFade = mBigIconFade + 32 > 255 ? 255 : mBigIconFade + 32;
  if (mBigIconPane != nullptr) mBigIconPane->setAlpha(static_cast<std::uint8_t>(255 - mBigIconFade));
}

bool ObjDayEndResultMail::updateMain() {
  // While the save prompt is open it takes over the frame: no input, slide or icon step runs.
  // Answer 1 closes it and returns to the page, while the others store a result code in the
  // record.
  if (has(kSavePromptOpen)) {
    switch (updateSavePrompt(mSave)) {
      case 1: mPageFlags &= ~kSavePromptOpen; break;
      case 3: mRecord->mMail.mResultCode = 2; break;
      case 0:
      case 2: mRecord->mMail.mResultCode = 1; break;
      default: break;
    }
    if (mPage != nullptr) mPage->update();
    return false;
  }
  Controller* pad = getGamePad();
  const std::uint32_t held = pad != nullptr ? pad->mButton.mButton : 0;
  const std::uint32_t pressed = pad != nullptr ? pad->mButton.mTrigger : 0;
  const int p = position();
  switch (mState) {
    // A is tested before B, and B before the leafing buttons. L needs an older day and a further
    // position. It is also refused at the last position but one if the final entry is -2, since
    // stepping over that gap would leave the list.
    case kInput:
      if ((pressed & kButtonA) != 0) {
        mPageFlags |= kSavePromptOpen;
        if (mSave != nullptr) mSave->start();
      } else if ((pressed & kButtonB) != 0) {
        mPageFlags |= kLeavingBack;
        goToPage(20004, false);
      } else if ((held & kHeldL) != 0 && mShownDay >= 2 && p + 1 < MailTable::kRecent &&
                 !(p == MailTable::kRecent - 2 && mailAt(MailTable::kRecent - 1) == -2)) {
        play(6161);
        if (mArrowNewer != nullptr) mArrowNewer->fadeIn();
        // A slide has two halves with the mail swapped between them. Towards older mail the frame
        // runs from 399 to 404, jumps to 344 and runs to 349; towards newer mail it goes 349 to
        // 344, then 404 to 399.
        mSlideFrame = 399.0f;
        mState = kToOlder;
      } else if ((held & kHeldR) != 0 && mShownDay < mToday) {
        play(6161);
        if (mArrowOlder != nullptr) mArrowOlder->fadeIn();
        mSlideFrame = 349.0f;
        mState = kToNewer;
      }
      break;
    case kToNewer:
      if (mSlideFrame > 344.0f) {
        mSlideFrame -= 1.0f;
        break;
      }
      ++mShownDay;
      // A day without mail is stepped over: with mail on days 5 and 7 and -2 for day 6, leafing
      // goes straight from 5 to 7.
      if (mailAt(position()) == -2) ++mShownDay;
      if (mShownDay >= mToday && mArrowNewer != nullptr) mArrowNewer->fadeOut();
      refresh();
      mSlideFrame = 404.0f;
      mState = kToNewerEnd;
      break;
    case kToNewerEnd:
      if (mSlideFrame > 399.0f) {
        mSlideFrame -= 1.0f;
      } else {
        mState = kInput;
      }
      break;
    case kToOlder:
      if (mSlideFrame < 404.0f) {
        mSlideFrame += 1.0f;
        break;
      }
      --mShownDay;
      if (mailAt(position()) == -2) --mShownDay;
      // The arrow goes at day 1 and also at the oldest remembered position, whichever is reached
      // first.
      if ((mShownDay < 2 || position() == MailTable::kRecent - 1) && mArrowOlder != nullptr) mArrowOlder->fadeOut();
      refresh();
      mSlideFrame = 344.0f;
      mState = kToOlderEnd;
      break;
    case kToOlderEnd:
      if (mSlideFrame < 349.0f) {
        mSlideFrame += 1.0f;
      } else {
        mState = kInput;
      }
      break;
    case kAnnounce: {
      // Noted before the springs start, so leaving the page while they run does not bring the
      // announcement back.
      mRecord->mMail.mAnnounced = 1;
      const int chosen = mRecord->mMail.mChosenMail;
      const int voice = scene() != nullptr && chosen >= 0 && chosen < scene()->mTable.getCount()
                            ? scene()->mTable.get(chosen).mVoice
                            : 6;
      // Voices below 6 follow on from 6262, so voice 2 plays 6264. The fallback value 6, like
      // larger ones, plays 6268.
      play(voice < 6 ? 6262 + static_cast<std::uint32_t>(voice) : 6268);
      mState = kSpringX;
      break;
    }
    case kSpringX:
      // A damped spring towards 1: the speed keeps 0.68 of itself and gains a tenth of the
      // distance left. At scale 0.5 and speed 0 the speed becomes 0.05 and the scale 0.55.
      // Meanwhile the height is drawn towards 0.02, so the icon widens as a thin strip first.
      mIconSpeed[0] = 0.68f * mIconSpeed[0] + 0.1f * (1.0f - mIconScale[0]);
      mIconScale[1] += 0.1f * (0.02f - mIconScale[1]);
      mIconScale[0] += mIconSpeed[0];
      // The width must have overshot and be shrinking again, and be below 1.1, before it snaps to
      // 1. The height then starts with a push of 0.4.
      if (mIconSpeed[0] < 0.0f && mIconScale[0] - 1.0f < 0.1f) {
        mIconScale[0] = 1.0f;
        mIconSpeed[1] = 0.4f;
        mState = kSpringY;
      }
      spring();
      break;
    case kSpringY:
      mIconSpeed[1] = 0.1f * (1.0f - mIconScale[1]) + 0.68f * mIconSpeed[1];
      mIconScale[1] += mIconSpeed[1];
      // Ends by the same rule as the width. Input opens only now, together with the button prompt.
      if (mIconSpeed[1] < 0.0f && mIconScale[1] - 1.0f < 0.1f) {
        mIconScale[1] = 1.0f;
        if (mButtonPrompt != nullptr) mButtonPrompt->fadeIn();
        mState = kInput;
      }
      spring();
      break;
    default: break;
  }
  // The steps from here on follow the switch, so the slide frame, scale and icon set in this frame
  // are the ones the page is updated with.
  iconStep();
  updateAnimations();
  if (mIconHolder != nullptr) mIconHolder->setScale(mIconScale[0], mIconScale[1]);
  if (mPage != nullptr) mPage->update();
  return false;
}

// Later draws cover earlier ones: the page first, the big icon over it, and an open save prompt on
// top.
void ObjDayEndResultMail::onDraw(Graphics& graphics) {
  ObjDayEndResultBase::onDraw(graphics);
  drawPage(graphics);
  if (mBigIcon != nullptr) mBigIcon->draw(graphics, graphics.mPerspGraph);
  if (has(kSavePromptOpen) && mSave != nullptr) {
    graphics.mPerspGraph.setPort();
    mSave->draw();
  }
}

}  // namespace hd::Screen
