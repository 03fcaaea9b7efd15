// The day-end result records, the list pages' common base and the title
// page.
#include "hd/DayEndResult.h"

#include <initializer_list>

#include "Game/BirthMgr.h"
#include "Game/PlayData.h"
#include "Game/ResultTexMgr.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DAnmLoader.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Screen/screenScene.h"
#include "bos/bosCardAccess.h"
#include "bos/bosSaveMgr.h"
#include "cw/ScreenSound.h"
#include "hd/ScreenUtil.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/pixel.h"

namespace hd::Screen {

namespace {
constexpr const char* kFile = "hdDayEndResult";
using vesper::input::kButtonA;
}  // namespace

// ---- Records ----

DispDayEndResultItem::DispDayEndResultItem(Game::Result::TNode* resultList, std::int32_t pelletCount,
                                           std::int32_t pokoTotal, std::uint8_t debtRepaid)
    : mResultList(resultList), mPelletCount(pelletCount), mPokoTotal(pokoTotal), mDebtRepaid(debtRepaid) {
  // A null list is accepted and leaves the row count and both sums at their initial values.
  // Otherwise one pass over the direct children fills them; the cast below requires each child to
  // be a Result::TNode.
  if (resultList == nullptr) return;
  for (Game::DNode* n = resultList->mChild; n != nullptr; n = n->mNext) {
    auto* row = static_cast<Game::Result::TNode*>(n);
    ++mRowCount;
    mCountSum += row->mCount;
    mPokoSum += row->mTotal;
  }
}

// Rebuilds the chain of page records from nothing. The head and each record's own link are cleared
// before the record is added, so links left from an earlier chain cannot carry over into the new
// one.
void DispDayEndResult::onClearSubMember() {
  mSubMember = nullptr;
  cw::Screen::DispMemberBase* subs[4] = {&mTitl, &mItem, &mIncP, &mMail};
  for (cw::Screen::DispMemberBase* sub : subs) {
    sub->mSubMember = nullptr;
    addSubMember(sub);
  }
}

// Takes the day's numbers out of the play data and death tallies, and also changes those tallies,
// so it is more than a read. Without play data the record stays in its freshly reset state and no
// tally is touched.
void IncPData::collect() {
  *this = IncPData();
  Game::PlayData* data = Game::playData;
  if (data == nullptr) return;
  for (int i = 0; i < kColours; ++i) {
    // Rows 0 to 4 are translated from display order to a colour index through kRowColour; from row
    // 5 on, index 5 is read, which the increase page shows as its total.
    const int colour = i < 5 ? kRowColour[i] : 5;
    mBefore[i] = data->getDayEndPrevious(colour);
    mAfter[i] = data->getDayEndCurrent(colour);
  }
  // The order matters here: the day's losses are read before they are merged, and the totals after
  // it, so each total already includes today's losses.
  for (int c = 0; c < kCauses; ++c) mLossToday[c] = Game::DeathMgr::getDay(c);
  Game::DeathMgr::mergeDayIntoTotal();
  for (int c = 0; c < kCauses; ++c) mLossTotal[c] = Game::DeathMgr::getTotal(c);
  for (int k = 0; k < 5; ++k) {
    // The bit number is the display row k, not the colour index, so readers of the mask must test
    // it by row.
    if (data->hasContainer(kRowColour[k])) mContainers = static_cast<std::uint8_t>(mContainers | 1 << k);
  }
  // This has to stay after the loop that reads the previous and current counts, because it shifts
  // those tallies on.
  data->shiftDayEndTallies();
}

// Picks the mail by the first limit the total stays below: 7999 gives 51, while 8000 gives 52. The
// clear flags count only from 10000 up, and there bit 2 wins over bit 4, so 10000 with flags 6
// gives 55 and with flags 4 gives 54.
std::int32_t dayEndMailKind(std::int32_t pokoTotal, std::uint8_t clearFlags) {
  if (pokoTotal < 3000) return 49;
  if (pokoTotal < 5000) return 50;
  if (pokoTotal < 8000) return 51;
  if (pokoTotal < 10000) return 52;
  if ((clearFlags & 2) != 0) return 55;
  if ((clearFlags & 4) != 0) return 54;
  return 53;
}

// ---- Resources ----

bool hdFrameAnm::load(QKRArchive* archive, const char* name) {
  // A null archive, a missing resource and a resource of size 0 all end the same way: mAnm is
  // null, the panic names the resource and the result is false.
  void* data = archive != nullptr ? archive->loadByName(0, name) : nullptr;
  const std::int32_t size = data != nullptr ? archive->dataSize(data) : 0;
  mAnm = size > 0 ? Q2DAnmLoader::load(data, static_cast<std::uint32_t>(size)) : nullptr;
  mFrame = 0.0f;
  if (mAnm == nullptr) Sys::panic(kFile, __LINE__, "no name resource (%s) \n", name);
  return mAnm != nullptr;
}

void hdFrameAnm::bind(Q2DPane* pane) {
  if (pane != nullptr && mAnm != nullptr) pane->setAnimation(mAnm);
}

// Never returns less than 1, so advance() always has a valid wrap point, even with no animation
// loaded.
int hdFrameAnm::length() const {
  const int frames = mAnm != nullptr ? mAnm->getFrameMax() : 0;
  return frames > 0 ? frames : 1;
}

void hdFrameAnm::apply(Q2DPane* pane) const { applyAt(mFrame, pane); }

// Sets the frame and then animates the target: a whole screen through animateAll(), any other pane
// through animatePane(). With a null pane just the frame is set, which lets a caller set several
// animations first and then animate the screen once.
void hdFrameAnm::applyAt(float frame, Q2DPane* pane) const {
  if (mAnm == nullptr) return;
  mAnm->setFrame(frame);
  if (pane == nullptr) return;
  if (pane->getTypeId() == Q2DScreen::kTypeId) {
    static_cast<Q2DScreen*>(pane)->animateAll();
  } else {
    pane->animatePane(nullptr);
  }
}

// Wraps to 0 as soon as the length is reached: with 30 frames, 29 is followed by 0.
void hdFrameAnm::advance() {
  mFrame += 1.0f;
  if (mFrame >= static_cast<float>(length())) mFrame = 0.0f;
}

// Returns either a screen whose layout was set or null. A screen that fails to load is deleted
// here, so callers need no more than a null check.
T2DScreen::Mgr_tuning* loadTunedScreen(QKRArchive* archive, const char* name, std::uint32_t flags) {
  auto* screen = new (4) T2DScreen::Mgr_tuning();
  if (screen == nullptr) return nullptr;
  if (archive == nullptr || !screen->set(name, flags, archive)) {
    Sys::panic(kFile, __LINE__, "no name resource (%s) \n", name);
    QKRDelete(screen);
    return nullptr;
  }
  return screen;
}

bos::Save::TMgr* makeSavePrompt(Controller* pad, bool noContinueQuestion) {
  bos::Save::TMgr* save = bos::Save::TMgr::createInstance();
  if (save == nullptr) return nullptr;
  save->loadResources();
  // The question and the card dialogs answer the same pad.
  save->mController = pad;
  save->mMenu.mController = pad;
  save->mCardErrorMgr.mScreen.mController = pad;
  if (noContinueQuestion) save->mNoContinueQuestion = 1;
  return save;
}

// Gives -1 both while the prompt is still running and when there is none, so -1 must be read as
// "no answer yet".
int updateSavePrompt(bos::Save::TMgr* save) {
  if (save == nullptr) return -1;
  save->update();
  return save->isFinish() ? save->mResult : -1;
}

// Results 0 and 2 move the caller's state to 1, while result 1 clears openBit in the flags and
// leaves the state alone. Until there is an answer neither is changed, so this can be called on
// each update.
void runEndingSavePrompt(bos::Save::TMgr* save, std::uint8_t& flags, std::uint8_t openBit, std::int32_t& state) {
  switch (updateSavePrompt(save)) {
    case 0:
    case 2: state = 1; break;
    case 1: flags = static_cast<std::uint8_t>(flags & ~openBit); break;
    default: break;
  }
}

// The width is taken from the frame buffer and the height from the embedded frame buffer; 640 by
// 480 stands in when no render mode is set.
void renderFrameSize(float& width, float& height) {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  width = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
  height = mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f;
}

void showPane(T2DScreen::Mgr* screen, const char* tag, bool show) {
  if (screen == nullptr) return;
  if (Q2DPane* p = screen->findByTag(Q2DTag(tag))) p->setVisible(show);
}

void setCounterValue(cw::Screen::CallBack_CounterRV* counter, std::uint32_t value) {
  if (counter == nullptr) return;
  // Both values are set together, so the counter holds no difference between the previous and the
  // current value when it is laid out.
  counter->mValue = counter->mPrevious = value;
  counter->layout(false, false);
}

void drawShade(Graphics& graphics, std::uint8_t alpha) {
  if (alpha == 0) return;
  Q2DOrthoGraph& ortho = graphics.mOrthoGraph;
  ortho.setPort();
  // The alpha fills the lowest byte of the colour and the other three stay 0: an alpha of 128
  // gives 0x00000080.
  ortho.setColor(static_cast<std::uint32_t>(alpha));
  float width = 0.0f, height = 0.0f;
  renderFrameSize(width, height);
  ortho.fillBox(Q2DBox{0.0f, 0.0f, width, height});
}

// The id check is what makes the downcast at the end valid. The caller passes its own file and
// line, so a panic points to the page that asked and not to this helper.
DispDayEndResult* dayEndRecord(const ::Screen::ObjBase* object, const char* file, int line) {
  cw::Screen::DispMemberBase* record = object->getDispMember();
  if (record == nullptr || !record->isId(kOwnerHD, DispDayEndResult::kMember)) {
    Sys::panic(file, line, "disp member err");
    return nullptr;
  }
  return static_cast<DispDayEndResult*>(record);
}

// ---- The list pages' base ----

void ObjDayEndResultBase::onCreate(QKRArchive* archive) {
  // makePage() loads from this stored archive, so a page must run this method before it calls
  // makePage().
  mArchive = archive;
  mTitleBand = loadTunedScreen(archive, "result_title.blo", 0x1040000);
  if (mTitleBand == nullptr) return;
  if (mTitleBandBck.load(archive, "result_title.bck")) mTitleBandBck.bind(mTitleBand);
  if (mTitleBandBpk.load(archive, "result_title.bpk")) mTitleBandBpk.bind(mTitleBand);
  mButtonPrompt = makeFadePane(mTitleBand, Q2DTag("Nbtn2"), 8);
  if (mButtonPrompt != nullptr) {
    // The prompt starts out fully transparent; a page fades it in once its content can be left.
    mButtonPrompt->fadeOut();
    mButtonPrompt->setAlpha(0);
  }
}

// Loads the page and its constellation layer. Either may fail, and the method then returns early
// with the later members unset, which is why the other methods test these pointers before use.
void ObjDayEndResultBase::makePage(const char* layout, std::uint32_t flags, const char* bck, const char* btk,
                                   const char* brk, const char* constellation, const char* constellationBpk) {
  mPage = loadTunedScreen(mArchive, layout, flags);
  if (mPage == nullptr) return;
  mWindowPane = mPage->findByTag(Q2DTag("NitemW"));
  mTitlePane = mPage->findByTag(Q2DTag("Ntitle"));
  // The same animation is loaded twice because each hdFrameAnm keeps its own frame: the window
  // follows the page fade, while the title runs on by itself.
  if (mWindowAnm.load(mArchive, bck)) mWindowAnm.bind(mWindowPane);
  if (mTitleAnm.load(mArchive, bck)) mTitleAnm.bind(mTitlePane);
  if (mScrollAnm.load(mArchive, btk)) mScrollAnm.bind(mPage);
  if (mColourAnm.load(mArchive, brk)) mColourAnm.bind(mPage);
  mConstellation = loadTunedScreen(mArchive, constellation, 0x40000);
  if (mConstellation == nullptr) return;
  // The layer sits 8 further to the left than the other screens.
  mConstellation->mTuneOffsetX = -23.2f;
  if (mConstellationAnm.load(mArchive, constellationBpk)) mConstellationAnm.bind(mConstellation);
  mConstellationAll = mConstellation->findByTag(Q2DTag("Nall"));
}

// Chooses the frame range of the entrance by the direction of travel. A missing argument counts as
// coming back, just like one with mForward at 0.
bool ObjDayEndResultBase::onStart(const ::Screen::StartSceneArg* arg) {
  const auto* page = static_cast<const SArgDayEndResultBase*>(arg);
  if (page != nullptr && page->mForward != 0) {
    mPageFlags &= ~kEnteredBack;
  } else {
    mPageFlags |= kEnteredBack;
  }
  const bool back = has(kEnteredBack);
  mLimitStart = static_cast<float>(back ? mFrames.mBackEntranceStart : mFrames.mEntranceStart);
  mLimitEnd = static_cast<float>(back ? mFrames.mBackEntranceEnd : mFrames.mEntranceEnd);
  mFadeFrame = mLimitStart;
  // Fades set the alpha on this one pane, so the panes below it have to inherit it.
  if (mConstellationAll != nullptr) setInheritAlphaTree(mConstellationAll);
  cw::Screen::screenSound.play(6161);
  return true;
}

// Plays one frame of the window animation and returns true once the end is reached. The frame is
// applied before it is advanced, but the alpha uses the advanced one: for a range of 0 to 10 the
// first call shows frame 0 with alpha 25 fading in or 229 fading out, and the tenth call finishes.
// The end must lie after the start, as their distance is the divisor.
bool ObjDayEndResultBase::stepPageFade(bool in) {
  mWindowAnm.applyAt(mFadeFrame, mWindowPane);
  mFadeFrame += 1.0f;
  const float share = (mFadeFrame - mLimitStart) / (mLimitEnd - mLimitStart);
  const float alpha = (in ? share : 1.0f - share) * 255.0f;
  const int a = static_cast<int>(alpha);
  if (mConstellationAll != nullptr) {
    // The clamp comes before the narrowing to a byte, where a value past either end would wrap.
    mConstellationAll->setAlpha(static_cast<std::uint8_t>(a < 0 ? 0 : a > 255 ? 255 : a));
  }
  return mFadeFrame >= mLimitEnd;
}

bool ObjDayEndResultBase::updateFadeIn() {
  updateAnimations();
  return stepPageFade(true);
}

// Prepares the range for the exit. kLeavingBack must be set by then, as it selects between the
// backward and forward frames.
void ObjDayEndResultBase::finishMain() {
  const bool back = has(kLeavingBack);
  mLimitStart = static_cast<float>(back ? mFrames.mBackExitStart : mFrames.mExitStart);
  mLimitEnd = static_cast<float>(back ? mFrames.mBackExitEnd : mFrames.mExitEnd);
  mFadeFrame = mLimitStart;
  if (mButtonPrompt != nullptr) mButtonPrompt->fadeOut();
  cw::Screen::screenSound.play(6173);
}

bool ObjDayEndResultBase::updateFadeOut() {
  updateAnimations();
  return stepPageFade(false);
}

void ObjDayEndResultBase::onDraw(Graphics& graphics) {
  Q2DGrafContext& port = graphics.mPerspGraph;
  port.setPort();
  if (mTitleBand != nullptr) mTitleBand->draw(graphics, port);
  if (mConstellation != nullptr) mConstellation->draw(graphics, port);
  if (mPage != nullptr) {
    // The offsets are set here although the page is not drawn here: a page calls drawPage() after
    // this method, which places it over the title band and the constellation.
    mPage->mTuneOffsetX = -15.2f;
    mPage->mTuneOffsetY = -15.2f;
  }
}

void ObjDayEndResultBase::drawPage(Graphics& graphics) {
  if (mPage != nullptr) mPage->draw(graphics, graphics.mPerspGraph);
}

// The looping animations first get their frames, and then one animateAll() applies them to the
// screen. The title is stepped after the page's animateAll(), so its own frame is applied last.
void ObjDayEndResultBase::updateAnimations() {
  auto step = [](hdFrameAnm& anm, Q2DPane* target) {
    anm.apply(target);
    anm.advance();
  };
  if (mTitleBand != nullptr) {
    step(mTitleBandBck, nullptr);
    step(mTitleBandBpk, nullptr);
    mTitleBand->animateAll();
  }
  if (mPage != nullptr) {
    step(mScrollAnm, nullptr);
    step(mColourAnm, nullptr);
    mPage->animateAll();
    step(mTitleAnm, mTitlePane);
  }
  if (mConstellation != nullptr) step(mConstellationAnm, mConstellation);
  if (mTitleBand != nullptr) mTitleBand->update();
}

bool ObjDayEndResultBase::goToPage(std::uint32_t sceneType, bool forward) {
  DispDayEndResult* record = dayEndRecord(this, kFile, __LINE__);
  if (record == nullptr || mOwner == nullptr) return false;
  ::Screen::SetSceneArg set(sceneType, record, false, true);
  // The scene is started only after it has been accepted; a refusal returns false and leaves the
  // current page in place.
  if (!mOwner->setScene(&set)) return false;
  switch (sceneType) {
    case 20003: {
      SArgDayEndResultItem item(forward);
      return mOwner->startScene(&item);
    }
    case 20004: {
      SArgDayEndResultIncP incP(forward);
      return mOwner->startScene(&incP);
    }
    // Each type other than 20003 and 20004 is started with the mail page's argument; the increase
    // page relies on this with 20005.
    default: {
      SArgDayEndResultMail mail(forward);
      return mOwner->startScene(&mail);
    }
  }
}

// ---- The title page ----

void ObjDayEndResultTitl::onCreate(QKRArchive* archive) {
  mScreen = loadTunedScreen(archive, "result_title_new.blo", 0x1040000);
  if (mScreen == nullptr) return;
  if (mBck.load(archive, "result_title_new.bck")) mBck.bind(mScreen);
  if (mBtk.load(archive, "result_title_new.btk")) mBtk.bind(mScreen);
  setInheritAlphaTree(mScreen);
  // These panes are cut out by the destination alpha the draw writes.
  for (const char* tag : {"nuki_tex", "efect_00", "efect_01"}) {
    // A tag that is missing or is not a picture is passed over, since the cast below holds only
    // for Q2DPicture.
    Q2DPane* pane = mScreen->findByTag(Q2DTag(tag));
    if (pane == nullptr || pane->getTypeId() != Q2DPicture::kTypeId) continue;
    Q2DMaterial* material = static_cast<Q2DPicture*>(pane)->getMaterial();
    if (material == nullptr) continue;
    material->mPixelBlock.mBlend[0] = 1;
    material->mPixelBlock.mBlend[1] = 7;
    material->mPixelBlock.mBlend[2] = 6;
  }
}

// Both animations get a null pane so that they set just their frames; the single animateAll() then
// applies them together.
void ObjDayEndResultTitl::step() {
  if (mScreen == nullptr) return;
  mBck.apply(nullptr);
  mBtk.apply(nullptr);
  mScreen->animateAll();
  mBck.advance();
  mBtk.advance();
}

bool ObjDayEndResultTitl::updateFadeIn() {
  step();
  if (mScreen != nullptr) mScreen->setAlpha(mAlpha);
  // The sum is computed as an int, so it can exceed 255 without wrapping: 224 goes on to 240, and
  // 240 + 16 = 256 ends the fade at 255.
  if (mAlpha + 16 > 255) {
    mAlpha = 255;
    return true;
  }
  mAlpha = static_cast<std::uint8_t>(mAlpha + 16);
  return false;
}

bool ObjDayEndResultTitl::updateMain() {
  step();
  ++mFrameCount;
  Controller* pad = getGamePad();
  const bool pressedA = pad != nullptr && (pad->mButton.mTrigger & kButtonA) != 0;
  // The page ends by itself after kHoldFrames updates, so a missing controller cannot hold it up.
  return mFrameCount >= kHoldFrames || pressedA;
}

bool ObjDayEndResultTitl::updateFadeOut() {
  step();
  if (mScreen != nullptr) mScreen->setAlpha(mAlpha);
  // Testing before subtracting keeps the byte from wrapping below 0: from 255 the steps run down
  // to 15, and the next call sets 0 and finishes.
  if (mAlpha < 16) {
    mAlpha = 0;
    return true;
  }
  mAlpha = static_cast<std::uint8_t>(mAlpha - 16);
  return false;
}

void ObjDayEndResultTitl::finishFadeOut() {
  DispDayEndResult* record = dayEndRecord(this, kFile, __LINE__);
  if (record == nullptr || mOwner == nullptr) return;
  ::Screen::SetSceneArg set(20003, record, false, true);
  if (mOwner->setScene(&set)) {
    SArgDayEndResultItem start(true);
    mOwner->startScene(&start);
    return;
  }
  // Without a following page the results are over: the result state
  // reads the mail's result and closes them.
  mRefused = true;
  record->mMail.mResultCode = 1;
}

void ObjDayEndResultTitl::onDraw(Graphics& graphics) {
  Q2DOrthoGraph& port = graphics.mOrthoGraph;
  port.setPort();
  port.setColor(0xFFFFFFFF);
  // Destination alpha 255 everywhere; the cut-out panes blend with it.
  vesper::vx::set_color_update(false);
  vesper::vx::set_alpha_update(true);
  float width = 0.0f, height = 0.0f;
  renderFrameSize(width, height);
  port.fillBox(Q2DBox{0.0f, 0.0f, width, height});
  vesper::vx::set_color_update(true);
  port.setPort();
  if (mScreen != nullptr) mScreen->draw(graphics, port);
}

}  // namespace hd::Screen
