// Sections and their four-phase frame loop; menu sections.
#include "sysVTU/Section.h"

#include <cmath>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTFader.h"
#include "Quarto/QUtility/QUTFrameBuffers.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "Quarto/framework/QFWDisplay.h"
#include "qstl/game_hooks.h"
#include "qstl/os/rng.h"
#include "qstl/runtime/frame.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/GameFlow.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/SectionHooks.h"
#include "sysVTU/SysTimers.h"
#include "sysVTU/System.h"

namespace {

// Takes a section through loading, fade-in, main loop and fade-out, one frame at a time through
// the SectionHooks functions. Each section works in a heap of its own, made in the constructor and
// destroyed with it. MenuSection replaces run() with a loop that creates a child section, drives
// it through init, run and exit, and deletes it. While a disc error stands, sections neither draw
// nor update, and the timed fades hold their place.
constexpr const char* kFile = "src\\sysVTU\\section";
constexpr float kFrameSeconds = 1.0f / 60.0f;

// A loading pass: a span of frames the lockstep session does not simulate.
struct NonSimSpan {
  NonSimSpan() { qstl::game_hooks::section_nonsim_enter(); }
  ~NonSimSpan() {
    // The pads are read while the span is still open, so it ends with fresh input when the session
    // asks for that.
    if (qstl::game_hooks::section_nonsim_leave_reads_pads()) QUTGamePad::read();
    qstl::game_hooks::section_nonsim_leave();
  }
  // A copy would call the leave hook a second time for one enter.
  NonSimSpan(const NonSimSpan&) = delete;
  NonSimSpan& operator=(const NonSimSpan&) = delete;
};

}  // namespace

SectionFadeObject::~SectionFadeObject() = default;
ISection::~ISection() = default;
ISectionMgr::~ISectionMgr() = default;

Section::Section(QFWDisplay* display, QKRHeap* parentHeap, bool makeDisplay) {
  QKRHeap* parent = parentHeap != nullptr ? parentHeap : QKRHeap::getRootHeap();
  // Remembered before the heap exists: a heap made in the root heap while
  // the root is current becomes current itself.
  mPreviousHeap = QKRHeap::getCurrentHeap();
  mHeap = QKRExpHeap::create(0xFFFFFFFFu, parent, true);
  QKRHeap::makeCurrent(mHeap);
  if (makeDisplay) {
    if (display != nullptr) {
      // A display passed in stays the caller's: mOwnsDisplay is not set here, so the destructor
      // leaves it alone.
      mDisplay = display;
      mFader = display->mFader;
    } else {
      const vesper::vi::VideoMode* mode = System::getRenderModeObj();
      // The frame buffer keeps destination alpha: the shadow volumes count in
      // it and the screens' masks cut by it; without it every alpha copy
      // reads opaque and the shadow pass darkens the whole view.
      mDisplay = QFWDisplay::createManager(nullptr, mHeap, 2, 1);
      const QUTFader::Color black{0, 0, 0, 0};
      mFader = new (mHeap, 4) QUTFader(0.0f, 0.0f, mode->fb_width, mode->efb_height, black);
      mDisplay->mFader = mFader;
      mOwnsDisplay = 1;
      sys->setDisplay(mDisplay);
      sys->setFrameRate(1);
    }
  }
  mGraphics = new Graphics();
  if (sys != nullptr) sys->mCurrentGraphics = mGraphics;
}

Section::~Section() {
  // The fader and the display were made in mHeap, so they must go before the heap is emptied and
  // destroyed.
  if (mOwnsDisplay && mDisplay != nullptr) {
    if (mFader != nullptr) {
      QKRDelete(mFader);
      mFader = nullptr;
      mDisplay->mFader = nullptr;
    }
    if (QUTFrameBuffers* buffers = QUTFrameBuffers::getManager()) {
      buffers->mDrawing = -1;
      buffers->mDrawn = -1;
    }
    QFWDisplay::destroyManager();
    sys->clearDisplay(mDisplay);
    mDisplay = nullptr;
  }
  if (mHeap != nullptr) {
    mHeap->freeAll();
    mHeap->destroy();
    mHeap = nullptr;
  }
  if (sys != nullptr) sys->mCurrentGraphics = nullptr;
}

// A fade of 0.5 seconds gives 30 frames. Rounding matters because 1/60 is not exact in a float,
// and truncation could lose a frame.
int Section::fadeFrames() const {
  return static_cast<int>(std::round(mFadeTime / kFrameSeconds));
}

void Section::endRenderStep() {
  // Drawn after the section's own picture, so it lies on top, and before the render step closes.
  if (mFadeObject != nullptr) mFadeObject->draw(*mGraphics);
  SectionHooks::get().endRender();
}

void Section::idleFrame() {
  frame(0, [] { return true; });
}

// Runs one full frame, with drawing and updating chosen by the flags. The check is asked after the
// update and before endFrame(), so a loop on its answer runs at least one frame.
template <typename Check>
bool Section::frame(unsigned flags, Check check) {
  SectionHooks& hooks = SectionHooks::get();
  hooks.beginFrame();
  hooks.beginRender();
  if (flags & kDraw) draw(*mGraphics);
  endRenderStep();
  if (flags & kUpdate) update();
  const bool answer = check();
  hooks.endFrame();
  return answer;
}

void Section::run() {
  if (mDisplay == nullptr) {
    Sys::panic(kFile, __LINE__, "no Display manager.\n");
    return;
  }
  SectionHooks& hooks = SectionHooks::get();
  hooks.waitFrames(1);

  // Loading.
  {
    NonSimSpan span;
    startLoading();
    // Goes on while the section is loading or a disc error stands.
    while (frame(0, [this] { return isLoading() || sys->dvdErrorOccurred(); })) {
    }
  }

  // Fade-in.
  {
    NonSimSpan span;
    drawInit(*mGraphics, 0);
    if (mFader != nullptr) mFader->startFadeIn(fadeFrames());
    float elapsed = 0.0f;
    // Only frames without a disc error count, so an error stretches the phase. A fade time of 0
    // draws no frame here.
    while (elapsed < mFadeTime) {
      frame(kDraw, [] { return true; });
      if (!sys->dvdErrorOccurred()) elapsed += kFrameSeconds;
    }
  }

  // Main.
  drawInit(*mGraphics, 1);
  for (;;) {
    sys->mTimers->newFrame();
    hooks.beginFrame();
    qstl::frame::set_pacing_active(true);
    // Armed before rendering, this lets the update run ahead of its usual place in the frame.
    // take_ran_early() below then reports it, and the second update is skipped.
    qstl::game_hooks::arm_early_update(this);
    hooks.beginRender();
    sys->mTimers->startTimer("draw", 0);
    draw(*mGraphics);
    sys->mTimers->stopTimer("draw");
    endRenderStep();
    sys->mTimers->startTimer("update", 0);
    if (!qstl::game_hooks::take_ran_early()) update();
    sys->mTimers->stopTimer("update");
    hooks.endFrame();
    // Tested at the end, so the main phase lasts at least one frame. A reset and a normal end
    // leave by the same fade-out.
    if (mIsResetRequested || !mIsMainActive) break;
  }
  const int frames = fadeFrames();
  // Sound and picture get the same number of frames, so they fade out together.
  hooks.stopScene(frames);
  if (mFader != nullptr) mFader->startFadeOut(frames);

  // Fade-out.
  drawInit(*mGraphics, 2);
  {
    float elapsed = 0.0f;
    while (elapsed < mFadeTime) {
      // Unlike the fade-in, the fade-out keeps updating, so the scene still moves while it
      // darkens.
      frame(kDraw | kUpdate, [] { return true; });
      if (!sys->dvdErrorOccurred()) elapsed += kFrameSeconds;
    }
  }
  {
    NonSimSpan span;
    while (frame(0, [this] { return !canExit() || sys->dvdErrorOccurred(); })) {
    }
  }

  // A reset waits until every disc job is done.
  if (mIsResetRequested == 1) {
    NonSimSpan span;
    while (frame(0, [&hooks] {
      return sys->countPendingDvdRequests() != 0 || hooks.movieReading();
    })) {
    }
  }
}

bool Section::update() {
  if (!sys->dvdErrorOccurred()) return doUpdate();
  // During a disc error only the card manager goes on working, and the section's own state stands
  // still.
  SectionHooks::get().updateCardManager();
  return false;
}

void Section::draw(Graphics& graphics) {
  // Returning before the scope is entered keeps the enter and leave calls paired.
  if (sys->dvdErrorOccurred()) return;
  qstl::rng::draw_scope_enter();
  doDraw(graphics);
  qstl::rng::draw_scope_leave();
}

// onExit() runs before the heap that was current ahead of construction is put back. This has to
// happen before the section is deleted, since its destructor destroys mHeap.
void Section::exit() {
  onExit();
  QKRHeap::makeCurrent(mPreviousHeap);
  sys->onSectionExit();
}

MenuSection::MenuSection(QFWDisplay* display, QKRHeap* heap, bool makeDisplay)
    : Section(display, heap, makeDisplay) {}

MenuSection::~MenuSection() = default;

// Children follow one another until something sets mIsFinished to 1 while a child runs; the flag
// is looked at only between children.
void MenuSection::run() {
  mIsFinished = 0;
  while (mIsFinished != 1) {
    mIsMainActive = 1;
    runChildSection();
  }
}

void MenuSection::runChildSection() {
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  // The child's heap lies inside this section's heap and outlives the child: the section is
  // deleted first, then the heap destroyed. If no child is created, the heap is simply given back.
  QKRExpHeap* childHeap = QKRExpHeap::create(0xFFFFFFFFu, mHeap, true);
  QKRHeap::makeCurrent(childHeap);
  mCurrentSection = createChildSection(childHeap);
  if (mCurrentSection != nullptr) {
    sys->heapStatusBegin("ChildSection::init");
    mCurrentSection->init();
    sys->heapStatusEnd("ChildSection::init");
    // The frame rate counts sixtieths of a second: 1 gives 1/60 and 2 gives 1/30. It is read after
    // init(), so a rate set there takes effect.
    sys->mDeltaTime = sys->mFrameRate / 60.0f;
    mCurrentSection->run();
    mCurrentSection->exit();
    delete mCurrentSection;
    mCurrentSection = nullptr;
  }
  childHeap->destroy();
  QKRHeap::makeCurrent(previous);
}

// Needs no display of its own, because MenuSection::run() does not go through the frame loop that
// requires one.
RootMenuSection::RootMenuSection(QKRHeap* heap) : MenuSection(nullptr, heap, false) {}

RootMenuSection::~RootMenuSection() = default;

Section* RootMenuSection::createChildSection(QKRHeap* heap) { return GameFlow::createSection(heap); }
