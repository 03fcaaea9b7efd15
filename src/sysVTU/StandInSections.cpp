// The first versions of the boot, title, demo and game sections.
#include "sysVTU/StandInSections.h"

#include "sysVTU/AramMgr.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/GameFlow.h"
#include "sysVTU/System.h"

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
