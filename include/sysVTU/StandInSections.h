// File: sysVTU/StandInSections.h
//
// The debug host-I/O section base of the game sections. The
// launcher-scene switch is the port's, off until the launcher scene runs
// the game's models. Game thread.
#pragma once

#include "sysCommonU/CNode.h"
#include "sysVTU/DvdThread.h"
#include "sysVTU/Section.h"

class Controller;
class QKRHeap;

namespace Game {

class BaseHIOSection;

// The root of a section's debug tree, named "system".
class HIORootNode : public CNode, public QKRHeapObject {
 public:
  explicit HIORootNode(BaseHIOSection* section) : CNode("system"), mSection(section) {}
  BaseHIOSection* mSection;
};

// The debug host-I/O section base of the game sections and the boot
// section: the debug tree under which a section hangs its managers, and a
// debug pad on port 3. Its own heap must be one free block when it is made
// ("fragmentation occurred : after sound\n" otherwise).
class BaseHIOSection : public ::Section {
 public:
  BaseHIOSection(QFWDisplay* display, QKRHeap* heap, bool makeDisplay);
  ~BaseHIOSection() override;
  bool doUpdate() override { return true; }

  // Makes the node (a new root for this section when null) the root of the
  // debug tree, and switches off the kit's frame-time and memory bars.
  virtual void initHIO(CNode* node);
  virtual void refreshHIO() {}
  // Attaches a display to a section made without one: a full-screen fader
  // for it and the section, the system's current display and frame rate;
  // the kit's frame-time and memory bars switched off. A missing display,
  // or one already set, stops the game.
  void setDisplay(QFWDisplay* display, int frameRate);
  // Appends the node under the root (nothing without a root).
  void addToDebugTree(CNode* node);

  CNode* mRootNode = nullptr;
  Controller* mDebugPad = nullptr;
};

}  // namespace Game

namespace LauncherSwitch {
// The port's launcher-scene section, made in place of the flag's child
// when the switch is on; null until the launcher scene runs in the game.
extern ::Section* (*sectionFactory)(QKRHeap* heap);
bool isOn();
}  // namespace LauncherSwitch
