// The first versions of the boot, title, demo and game sections.
#include "sysVTU/StandInSections.h"

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTFader.h"
#include "Quarto/QUtility/QUTFrameTimeBar.h"
#include "Quarto/framework/QFWDisplay.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/GameFlow.h"
#include "sysVTU/System.h"

namespace Game {

namespace {
// Holds the base for sections that carry a debug pad and may own a display. Construction checks
// the current heap and makes the pad, initHIO installs the root node, and setDisplay adds a fader
// and passes the display and frame rate on to the global sys. The destructor gives back the node
// and the pad.
constexpr const char* kHioFile = "baseHIOSection";

// The kit's frame-time bar and its memory bar are debug overlays the
// display draws over every frame: a game section switches both off.
void hideTimeBars() {
  if (QUTFrameTimeBar* bar = QUTFrameTimeBar::get()) {
    bar->mVisible = false;
    bar->mMemoryBarVisible = false;
  }
}
}  // namespace

BaseHIOSection::BaseHIOSection(QFWDisplay* display, QKRHeap* heap, bool makeDisplay)
    : ::Section(display, heap, makeDisplay) {
  QKRHeap* current = QKRHeap::getCurrentHeap();
  // The two sizes differ once free space is split into more than one block, so equality means
  // nothing has left a hole in the heap.
  if (current != nullptr && current->getFreeSize() != current->getTotalFreeSize()) {
    Sys::panic(kHioFile, __LINE__, "fragmentation occurred : after sound\n");
  }
  mDebugPad = new Controller(Controller::kPort4);
}

BaseHIOSection::~BaseHIOSection() {
  // The section owns the node, whether initHIO was given it or made it. It leaves its tree before
  // it is deleted, so no parent keeps a dead child.
  if (mRootNode != nullptr) {
    mRootNode->remove();
    delete mRootNode;
    mRootNode = nullptr;
  }
  delete mDebugPad;
  mDebugPad = nullptr;
}

void BaseHIOSection::initHIO(CNode* node) {
  mRootNode = node != nullptr ? node : new HIORootNode(this);
  hideTimeBars();
}

void BaseHIOSection::setDisplay(QFWDisplay* display, int frameRate) {
  // A section takes one display only; a second call leaves the first display and its fader in
  // place.
  if (display == nullptr || mDisplay != nullptr) {
    Sys::panic(kHioFile, __LINE__, "T2Assert");
    return;
  }
  mDisplay = display;
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const QUTFader::Color black{0, 0, 0, 0};
  mFader = new (mHeap, 4) QUTFader(0.0f, 0.0f, mode->fb_width, mode->efb_height, black);
  mDisplay->mFader = mFader;
  mOwnsDisplay = 1;
  // The display must reach sys first, because setFrameRate panics while sys has none.
  sys->setDisplay(mDisplay);
  sys->setFrameRate(frameRate);
  hideTimeBars();
}

void BaseHIOSection::addToDebugTree(CNode* node) {
  if (mRootNode != nullptr && node != nullptr) mRootNode->add(node);
}

}  // namespace Game

namespace LauncherSwitch {

::Section* (*sectionFactory)(QKRHeap* heap) = nullptr;

bool isOn() { return false; }

}  // namespace LauncherSwitch
