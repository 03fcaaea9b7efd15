// The first versions of the boot, title, demo and game sections.
#include "sysVTU/StandInSections.h"

#include "sysVTU/AramMgr.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/GameFlow.h"
#include "sysVTU/System.h"

BootSection::BootSection(QKRHeap* heap) : Section(nullptr, heap, true) {}

BootSection::~BootSection() = default;

void BootSection::startLoading() {
  sys->requestResidentSound();
  mLoadStep = 1;
}

bool BootSection::isLoading() {
  // The sound system first, then the resident data, then the preload: one
  // job at a time, each queued once the one before it is done.
  switch (mLoadStep) {
    case 1:
      if (!sys->isDvdRequestDone(&sys->mResidentRequest)) return true;
      sys->requestResidentData();
      mLoadStep = 2;
      return true;
    case 2:
      if (!sys->isDvdRequestDone(&sys->mResidentRequest)) return true;
      mLoadStep = 3;
      if (Tufflet2ARAM::gMgr != nullptr) {
        sys->runOnDvdThread(&mRequest, new Delegate<Tufflet2ARAM::Mgr>(Tufflet2ARAM::gMgr,
                                                                       &Tufflet2ARAM::Mgr::load));
      }
      return true;
    case 3:
      return Tufflet2ARAM::gMgr != nullptr && !sys->isDvdRequestDone(&mRequest);
    default:
      return false;
  }
}

bool BootSection::doUpdate() {
  // The boot section permits resets once the options are loaded; with no
  // save data yet that is at once. One main frame, then the root menu.
  if (mFrames++ == 0) sys->allowReset();
  mIsMainActive = 0;
  return false;
}

namespace Title {

Section::Section(QKRHeap* heap) : ::Section(nullptr, heap, true) {}

Section::~Section() = default;

}  // namespace Title

namespace Demo {

Section::Section(QKRHeap* heap) : ::Section(nullptr, heap, true) {}

Section::~Section() = default;

bool Section::doUpdate() {
  mIsMainActive = 0;
  return false;
}

}  // namespace Demo

namespace Game {

BaseHIOSection::BaseHIOSection(QFWDisplay* display, QKRHeap* heap, bool makeDisplay)
    : ::Section(display, heap, makeDisplay) {}

BaseHIOSection::~BaseHIOSection() = default;

SingleGameSection::SingleGameSection(QKRHeap* heap) : BaseHIOSection(nullptr, heap, true) {}

SingleGameSection::~SingleGameSection() = default;

bool SingleGameSection::doUpdate() {
  mIsMainActive = 0;
  return false;
}

VsGameSection::VsGameSection(QKRHeap* heap, bool isVersus)
    : BaseHIOSection(nullptr, heap, true), mIsVersus(isVersus) {}

VsGameSection::~VsGameSection() = default;

bool VsGameSection::doUpdate() {
  mIsMainActive = 0;
  return false;
}

}  // namespace Game

namespace LauncherSwitch {

::Section* (*sectionFactory)(QKRHeap* heap) = nullptr;

bool isOn() { return false; }

}  // namespace LauncherSwitch
