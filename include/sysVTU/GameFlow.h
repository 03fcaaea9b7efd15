// File: sysVTU/GameFlow.h
//
// The game's endless run of sections: the boot section once, then the root
// menu for ever, whose child factory makes the section the section flag
// names (the title by default). Owned by System; game thread only.
#pragma once

#include <cstdint>

#include "sysVTU/Section.h"

class QKRHeap;

namespace SectionFlag {
enum : std::int32_t {
  kRootMenu = 0,
  kSingleGame = 2,
  kChallengeGame = 3,
  kBoot = 21,
  kMainTitle = 22,
  kDemo = 23,
  kVsGame = 30,
};
}

struct SectionInfo {
  const char* mName;
  std::uint8_t mIsTest;
  std::uint8_t mIsMenu;
  std::int32_t mId;
};

class GameFlow : public ISectionMgr, public QKRHeapObject {
 public:
  static constexpr int kSectionInfoCount = 35;

  GameFlow();
  ~GameFlow() override;

  [[noreturn]] void run() override;
  Section* getCurrentSection() override;

  // One pass of the loop: flow heap, the section the flag names, its init,
  // run and exit, then the heap destroyed. run repeats it for ever.
  void runOnce();
  // Makes the boot section (flag 21) or the root menu (flag 0); any other
  // flag stops the game.
  void setSection();
  // The root menu's child factory.
  static Section* createSection(QKRHeap* heap);
  // The row of a section id, none without one; an id above 34 stops the
  // game.
  static const SectionInfo* getSectionInfo(int id);

  static std::int32_t mActiveSectionFlag;
  static const SectionInfo sSectionInfo[kSectionInfoCount];

  Section* mSection = nullptr;
};
