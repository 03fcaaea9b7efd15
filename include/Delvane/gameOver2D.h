// File: Delvane/gameOver2D.h
//
// The game-over pictures (game over, first and second captain down,
// president down, all tufflets down): a layout that fades in over the
// field through the frame buffer's destination alpha, so its effect panes
// appear gradually over 150 frames (or faster), on the whole picture or
// on its upper or lower half. They never end by themselves and vanish on
// the frame their scene ends them. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/dvCounter.h"
#include "Delvane/dvUtil.h"

namespace Delvane {

// A game-over layout with its animations and the graphics-state pane.
class TGameOverLayout : public QKRHeapObject {
 public:
  TGameOverLayout(QKRArchive* archive, int animCapacity) : mArchive(archive), mAnimCapacity(animCapacity) {}
  ~TGameOverLayout();
  TGameOverLayout(const TGameOverLayout&) = delete;
  TGameOverLayout& operator=(const TGameOverLayout&) = delete;

  // The layout with "back", "efect_00", "efect_01" and "capusel" moved to
  // the end of the root in that order, after the graphics-state pane
  // (each missing one, or the layout, stops the game with "T2Assert").
  bool load(const char* file, std::uint32_t flags);
  void addAnim(const char* file);
  void update();
  void setEffectAlpha(std::uint8_t alpha);
  void shiftY(float y);

  QKRArchive* mArchive = nullptr;
  T2DScreen::Mgr_tuning* mLayout = nullptr;
  cw::Screen::AnimScreen** mAnims = nullptr;
  TVXSetPane* mVxSetPane = nullptr;
  int mAnimCapacity = 0;
  int mAnimCount = 0;
};

class TGameOverBase : public TTestBase {
 public:
  enum Letterbox : int { kWhole = 0, kUpperHalf = 1, kLowerHalf = 2 };

  // A kind's layout, its animations in order and their count.
  struct Kind {
    const char* layout;
    const char* anims[3];
    int animCount;
  };

  TGameOverBase(const char* name, const Kind& kind) : TTestBase(name), mKind(kind) {}
  ~TGameOverBase() override;

  cw::Screen::DispMemberBase* getDispMemberRecord() override { return nullptr; }

  TGameOverLayout* mLayoutSet = nullptr;
  std::uint8_t mOverAlpha = 0;
  std::int16_t mFadeFrame = 0;
  std::int32_t mLetterbox = kWhole;
  std::int16_t mFadeStep = 1;
  std::int16_t mFadeFrames = 150;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateMain() override;
  // The picture goes on the frame its scene ends it, in every mode.
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  const Kind& mKind;
};

class TGameOver2D : public TGameOverBase {
 public:
  explicit TGameOver2D(const char* name);
};
class TVeskDown2D : public TGameOverBase {
 public:
  explicit TVeskDown2D(const char* name);
};
class TVornDown2D : public TGameOverBase {
 public:
  explicit TVornDown2D(const char* name);
};
class TPresidentDown2D : public TGameOverBase {
 public:
  explicit TPresidentDown2D(const char* name);
};
class TTuffletDown2D : public TGameOverBase {
 public:
  explicit TTuffletDown2D(const char* name);
};

}  // namespace Delvane
