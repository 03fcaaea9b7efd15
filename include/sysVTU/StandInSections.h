// File: sysVTU/StandInSections.h
//
// The first versions of the game sections the game flow makes: the
// single-player and versus game sections (each ends after its first frame
// until the game world exists), and the debug host-I/O section base. The
// launcher-scene switch is the port's, off until the launcher scene runs
// the game's models. Game thread.
#pragma once

#include "sysVTU/DvdThread.h"
#include "sysVTU/Section.h"

class QKRHeap;

namespace Game {

// The debug host-I/O section base of the game sections.
class BaseHIOSection : public ::Section {
 public:
  BaseHIOSection(QFWDisplay* display, QKRHeap* heap, bool makeDisplay);
  ~BaseHIOSection() override;
  virtual void initHIO() {}
  virtual void refreshHIO() {}
};

class SingleGameSection : public BaseHIOSection {
 public:
  explicit SingleGameSection(QKRHeap* heap);
  ~SingleGameSection() override;

  bool doUpdate() override;
  void doDraw(Graphics&) override {}
  bool forceReset() override {
    mIsResetRequested = 1;
    return true;
  }
};

class VsGameSection : public BaseHIOSection {
 public:
  VsGameSection(QKRHeap* heap, bool isVersus);
  ~VsGameSection() override;

  bool doUpdate() override;
  void doDraw(Graphics&) override {}
  bool forceReset() override {
    mIsResetRequested = 1;
    return true;
  }

  bool mIsVersus;
};

}  // namespace Game

namespace LauncherSwitch {
// The port's launcher-scene section, made in place of the flag's child
// when the switch is on; null until the launcher scene runs in the game.
extern ::Section* (*sectionFactory)(QKRHeap* heap);
bool isOn();
}  // namespace LauncherSwitch
