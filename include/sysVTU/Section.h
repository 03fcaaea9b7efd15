// File: sysVTU/Section.h
//
// The base of every game section and its four-phase frame loop (loading,
// fade-in, main, fade-out), the menu section that runs child sections one
// after another, and the root menu that the game flow runs for ever. Each
// section owns a heap that dies with it. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class Graphics;
class QFWDisplay;
class QKRExpHeap;
class QUTFader;

// An object drawn at the end of every frame of a section (a wipe or fader).
class SectionFadeObject {
 public:
  virtual ~SectionFadeObject();
  virtual void draw(Graphics& graphics) = 0;
  // Whether it still changes the picture (frames between ticks do not
  // draw it, so none is presented meanwhile).
  virtual bool isRunning() const { return false; }
};

class ISection : public QKRDisposer {
 public:
  ~ISection() override;
};

class ISectionMgr {
 public:
  virtual ~ISectionMgr();
  virtual void run() = 0;
  virtual class Section* getCurrentSection() { return nullptr; }
};

class Section : public ISection {
 public:
  // With make-display: uses `display` when given, else creates the display
  // manager and fader on the own heap. The own heap takes the largest free
  // block of `parentHeap` (the root heap when none) and becomes current.
  Section(QFWDisplay* display, QKRHeap* parentHeap, bool makeDisplay);
  ~Section() override;

  virtual void run();
  virtual bool update();
  virtual void draw(Graphics& graphics);
  virtual void init() {}
  virtual void drawInit(Graphics& graphics, int phase) { drawInitDefault(graphics, phase); }
  virtual void drawInitDefault(Graphics&, int) {}
  virtual void onExit() {}
  virtual bool forceReset() { return false; }
  virtual bool isPlaySection() { return true; }
  virtual Section* getCurrentSection() { return this; }
  virtual void startLoading() {}
  virtual bool isLoading() { return false; }
  virtual bool doUpdate() = 0;
  virtual void doDraw(Graphics& graphics) = 0;
  virtual bool canExit() { return true; }

  // Calls onExit, makes the previous heap current and tells System.
  void exit();

  // Frames of a fade: fade time × 60 rounded half away from zero.
  int fadeFrames() const;

  SectionFadeObject* mFadeObject = nullptr;
  QKRExpHeap* mHeap = nullptr;
  QKRHeap* mPreviousHeap = nullptr;
  QFWDisplay* mDisplay = nullptr;
  QUTFader* mFader = nullptr;
  Graphics* mGraphics = nullptr;
  float mFadeTime = 0.5f;
  std::uint8_t mIsMainActive = 1;
  std::uint8_t mOwnsDisplay = 0;
  std::uint8_t mSpare = 0;
  std::uint8_t mIsResetRequested = 0;
  std::uint8_t mSpare2 = 0;

 protected:
  // One frame: begin-frame, begin-render, [draw], the end-render helper,
  // [update], end-frame. `check` runs after the end-render helper and
  // before end-frame; its answer is returned.
  enum FrameFlags : unsigned { kDraw = 1, kUpdate = 2 };
  template <typename Check>
  bool frame(unsigned flags, Check check);
  void endRenderStep();
  // A frame that only waits: begin-frame, begin-render, the end-render
  // helper, end-frame.
  void idleFrame();
};

class MenuSection : public Section {
 public:
  MenuSection(QFWDisplay* display, QKRHeap* heap, bool makeDisplay);
  ~MenuSection() override;

  void run() override;
  Section* getCurrentSection() override { return mCurrentSection; }
  virtual Section* createChildSection(QKRHeap* heap) = 0;
  void runChildSection();

  std::uint8_t mIsFinished = 0;
  Section* mCurrentSection = nullptr;
};

class RootMenuSection : public MenuSection {
 public:
  explicit RootMenuSection(QKRHeap* heap);
  ~RootMenuSection() override;

  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  void drawInitDefault(Graphics&, int) override {}
  Section* createChildSection(QKRHeap* heap) override;
};
