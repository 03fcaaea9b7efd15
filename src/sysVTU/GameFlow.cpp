// The game's run of sections and the section-info table.
#include "sysVTU/GameFlow.h"

#include "Game/SingleGameSection.h"
#include "Game/VsGameSection.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/BootSection.h"
#include "sysVTU/StandInSections.h"
#include "sysVTU/TitleSection.h"
#include "sysVTU/System.h"

namespace {

// Runs the game as an endless chain of sections, each in a heap of its own that is destroyed
// afterwards. runOnce makes the heap, lets setSection choose the outer section from
// mActiveSectionFlag, and calls init, run and exit in that order. createSection chooses from the
// same static flag, but builds the game, demo and title sections in a heap given by its caller.
// Both move the flag on once a section is built, so a section that wants a different successor
// must set the flag afterwards.
constexpr const char* kFile = "src\\sysVTU\\gameflow";

}  // namespace

std::int32_t GameFlow::mActiveSectionFlag = SectionFlag::kBoot;

// Stored in this order (not by id); lookups scan it in this order.
const SectionInfo GameFlow::sSectionInfo[kSectionInfoCount] = {
    {"Root Menu", 0, 0, 0},
    {"Object Editor", 0, 1, 1},
    {"Single Game", 0, 1, 2},
    {"Challenge Game", 0, 1, 3},
    {"Test Challenge", 1, 1, 4},
    {"Teki Test", 0, 1, 5},
    {"Anim Editor", 0, 1, 6},
    {"Map Parts Editor", 0, 1, 7},
    {"Tex Viewer", 0, 1, 8},
    {"Corwent", 0, 1, 9},
    {"Corwent Screen Test", 0, 1, 28},
    {"Faldrin", 0, 1, 10},
    {"Gorvath", 0, 1, 11},
    {"Eskelin", 0, 1, 12},
    {"Eskelin2", 0, 1, 13},
    {"Delvane", 0, 1, 14},
    {"2D Debug", 1, 1, 26},
    {"Pardeck", 0, 1, 27},
    {"Bostrin", 0, 1, 15},
    {"Cave Editor", 0, 1, 16},
    {"QStudio CameraEditor", 0, 1, 17},
    {"Movie Test", 0, 1, 18},
    {"QStudio Arvell Test", 0, 1, 19},
    {"Pellet Test", 0, 1, 20},
    {"Boot", 0, 0, 21},
    {"Main Title", 0, 1, 22},
    {"Demo", 0, 1, 23},
    {"Message Previewer", 1, 1, 24},
    {"Bos Main Title", 0, 1, 25},
    {"E3 Thanks Section", 0, 1, 29},
    {"VS Game", 0, 1, 30},
    {"Bosmun Effect", 0, 1, 31},
    {"2D Debug2", 1, 1, 32},
    {"EXP_C", 0, 0, 33},
    {"EXP_S", 0, 0, 34},
};

// The flag is static, so a new GameFlow sends the sequence back to boot.
GameFlow::GameFlow() { mActiveSectionFlag = SectionFlag::kBoot; }

GameFlow::~GameFlow() = default;

void GameFlow::run() {
  for (;;) runOnce();
}

void GameFlow::runOnce() {
  QKRHeap* heap = QKRHeap::getCurrentHeap();
  {
    QKRHeap::State state(heap, 0xFFFFFFFFu, true);
    QKRExpHeap* flowHeap = QKRExpHeap::create(0xFFFFFFFFu, heap, true);
    // Made current before setSection, which allocates the section from the current heap; that is
    // what ties the section's life to flowHeap.
    QKRHeap::makeCurrent(flowHeap);
    setSection();
    if (mSection != nullptr) {
      mSection->init();
      mSection->run();
      mSection->exit();
    }
    // Destroying the heap runs the section's destructor: it is one of the
    // heap's disposers.
    mSection = nullptr;
    if (flowHeap != nullptr) flowHeap->destroy();
    // The caller's heap must be current again, since the one just used is gone.
    QKRHeap::makeCurrent(heap);
  }
}

// Builds only the boot and root menu sections. Boot is followed by the root menu: the first
// runOnce sees kBoot and leaves kRootMenu for the second.
void GameFlow::setSection() {
  switch (mActiveSectionFlag) {
    case SectionFlag::kRootMenu:
      mSection = new RootMenuSection(QKRHeap::getCurrentHeap());
      mActiveSectionFlag = SectionFlag::kMainTitle;
      break;
    case SectionFlag::kBoot:
      mSection = new BootSection(QKRHeap::getCurrentHeap());
      mActiveSectionFlag = SectionFlag::kRootMenu;
      break;
    default:
      Sys::panic(kFile, __LINE__, "Unknown SectionFlag. %d \n", mActiveSectionFlag);
      // With a null section, runOnce skips the three calls and only tears down the heap.
      mSection = nullptr;
      break;
  }
}

Section* GameFlow::createSection(QKRHeap* heap) {
  Section* section = nullptr;
  if (LauncherSwitch::sectionFactory != nullptr && LauncherSwitch::isOn()) {
    // Set before the factory runs, so a flag chosen by the factory is kept.
    mActiveSectionFlag = SectionFlag::kMainTitle;
    return LauncherSwitch::sectionFactory(heap);
  }
  switch (mActiveSectionFlag) {
    case SectionFlag::kSingleGame: section = new Game::SingleGameSection(heap); break;
    case SectionFlag::kChallengeGame: section = new Game::VsGameSection(heap, false); break;
    case SectionFlag::kDemo: section = new Demo::Section(heap); break;
    case SectionFlag::kVsGame: section = new Game::VsGameSection(heap, true); break;
    // Any flag without a case of its own leads to the title.
    default: section = new Title::Section(heap); break;
  }
  // The title becomes the default successor. This happens after construction, so a section's
  // constructor still sees the flag that selected it.
  mActiveSectionFlag = SectionFlag::kMainTitle;
  return section;
}

// Finds an entry by id, not by position: id 10 is "Faldrin" at index 11, while index 10 holds id
// 28. An id above 34 panics; a negative one matches nothing and returns null.
const SectionInfo* GameFlow::getSectionInfo(int id) {
  if (id > 34) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  for (const SectionInfo& info : sSectionInfo) {
    if (info.mId == id) return &info;
  }
  return nullptr;
}

// Returns the section inside the outer one, or null between sections.
Section* GameFlow::getCurrentSection() {
  return mSection != nullptr ? mSection->getCurrentSection() : nullptr;
}
