// File: Delvane/dvUtil.h
//
// What the Delvane 2D screens share: the screen-object base that fades
// every screen in and out over half a second while its main update keeps
// running, a small layout holder with its animation players, the
// indirect-warp quad, the pop-up digit counter with its two set-up
// functions, the builder of numbered message ids and the untextured draw
// state of the masking panes. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Screen/screenObj.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenAnims.h"
#include "cw/ScreenCounters.h"
#include "sysCommonU/CNode.h"

class Graphics;
class Q2DGrafContext;
class QKRArchive;
class QUTTexture;

namespace cw::Screen {
class DispMemberBase;
}

namespace Delvane {

// Arrays on the current kit heap: each element constructed in place and
// destructed again before its block goes back.
template <typename T>
T* newHeapArray(int n) {
  if (n <= 0) n = 1;
  auto* a = static_cast<T*>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(T) * static_cast<std::size_t>(n)), 8, nullptr));
  if (a == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) new (static_cast<void*>(&a[i])) T();
  return a;
}
template <typename T>
void deleteHeapArray(T* a, int n) {
  if (a == nullptr) return;
  if (n <= 0) n = 1;
  for (int i = 0; i < n; ++i) a[i].~T();
  QKRHeap::freeFromAnyHeap(a);
}

// The base of every Delvane screen object: fades of `mFadeDuration`
// seconds in and out, the main update run on every fade frame too.
class TTestBase : public ::Screen::ObjBase {
 public:
  static constexpr int kNameSize = 50;

  explicit TTestBase(const char* name);

  // The display member the screen works with (null when none).
  virtual cw::Screen::DispMemberBase* getDispMemberRecord() = 0;

  float mFadeTime = 0.0f;
  float mFadeDuration = 0.5f;
  float mFadeRatio = 0.0f;
  std::uint8_t mFadeAlpha = 0;
  bool mFadeInDone = false;
  char mNameBuffer[kNameSize] = {};
  QKRArchive* mArchive = nullptr;

 protected:
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool onEnd(const ::Screen::EndSceneArg* arg) override;
  bool updateFadeIn() override;
  void finishFadeIn() override { mFadeInDone = true; }
  void finishMain() override { mFadeTime = 0.0f; }
  bool updateFadeOut() override;

 private:
  // One frame of fade time; the ratio rises (`in`) or falls.
  bool stepFade(bool in);
};

// A screen animation player of the Delvane screens.
class TTestAnimScreen : public cw::Screen::AnimScreen {};

// A layout with a fixed table of screen animations; owned by a screen
// object.
class TScreenBase : public QKRHeapObject {
 public:
  TScreenBase(QKRArchive* archive, int maxAnims);
  virtual ~TScreenBase();
  TScreenBase(const TScreenBase&) = delete;
  TScreenBase& operator=(const TScreenBase&) = delete;

  // Loads the layout (a missing one stops the game with "T2Assert"),
  // binds message panes and makes every pane inherit its parent's alpha.
  virtual void create(const char* fileName, std::uint32_t flags);
  virtual void update();
  virtual void draw(Graphics& graphics, Q2DGrafContext& graph);
  // At most `mMaxAnims` players, each at half a frame per tick.
  void addAnim(const char* fileName);

  TTestAnimScreen** mAnims = nullptr;
  T2DScreen::Mgr_tuning* mScreen = nullptr;
  QKRArchive* mArchive = nullptr;
  int mMaxAnims = 0;
  int mAnimCount = 0;
};

// A quad drawn with its texture warped by an indirect texture.
class TIndPane : public CNode {
 public:
  // The textures are found by name among the mounted archives.
  TIndPane(const char* textureName, float width, float height);
  ~TIndPane() override;

  void setIndTexture(const char* name);
  void createCaptureTexture(std::uint8_t format);
  // Needs both textures ("T2Assert" otherwise).
  virtual void draw();

  QUTTexture* mTexture = nullptr;
  QUTTexture* mIndTexture = nullptr;
  QUTTexture* mCaptureTexture = nullptr;
  float mLeft = 0.0f, mTop = 0.0f, mRight = 0.0f, mBottom = 0.0f;
  float mIndScaleS = 0.02f, mIndScaleT = 0.02f;
  std::int8_t mScaleExp = 0;
  float mAngle = 0.0f;
  bool mUseScale = true;
};

// A digit counter that pops its digits only when asked to.
class TScaleUpCounter : public cw::Screen::CallBack_CounterRV {
 public:
  using CallBack_CounterRV::CallBack_CounterRV;

  void setup(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2, std::uint64_t tagLast,
             const std::uint32_t* source, bool ownPanes) override;
  void layout(bool up, bool down) override;

  // `pop`: the next lay-out pops the changed digits, else it resets their
  // scale. A blank counter only switches centre scaling off.
  void requestScaleUp(bool pop);
  void setDigitScale(float sx, float sy);

  bool mNoScaleUp = false;
  bool mScaleUpPending = false;
  bool mScaleUpPop = false;
  float mBaseSpacing = 0.0f;
};

// The digit panes are `tag` with its last character "1", "2", "3" ...
// "A"; "1" and "2" must exist ("T2Assert"), the others found are hidden
// and set the minimum digit count.
TScaleUpCounter* attachScaleUpCounter(T2DScreen::Mgr* screen, std::uint64_t tag, const std::uint32_t* value,
                                      int capacity, QKRArchive* archive);
TScaleUpCounter* attachScaleUpCounterPair(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2,
                                          const std::uint32_t* value, int capacity, QKRArchive* archive);

// Message ids of numbers: the id of N is the base plus, per decimal place,
// its digit times that place's step.
class TNumberMsgId : public QKRHeapObject {
 public:
  // Steps from the ids of digit 1 in each place (place 0 the units).
  TNumberMsgId(const std::uint64_t* digitIds, std::uint64_t baseId, int n);
  // Over arrays the caller keeps.
  TNumberMsgId(const std::uint64_t* digitIds, std::uint64_t baseId, int n, std::uint64_t* steps,
               std::int32_t* digits);
  ~TNumberMsgId();
  TNumberMsgId(const TNumberMsgId&) = delete;
  TNumberMsgId& operator=(const TNumberMsgId&) = delete;

  // The id of the number index + 1; more digits than places stop the
  // game with "T2Assert" (and give the base id).
  std::uint64_t getMsgId(int index);

  std::uint64_t mBaseId = 0;
  int mCount = 0;
  std::uint64_t* mSteps = nullptr;
  std::int32_t* mDigits = nullptr;

 private:
  bool mOwned = false;
};

// Vertex format 0 of direct f32 positions, one unlit colour channel from
// the registers and one untextured stage passing it through.
void setMaskDrawState();

// The material blend of a picture of the newer kind (type 1).
void setPaneBlend(Q2DPane* pane, std::uint8_t source, std::uint8_t destination);

// A pane of the layout, or the game stops with "T2Assert" at `line` of
// `file`.
Q2DPane* needPane(Q2DPane* screen, std::uint64_t tag, const char* file, int line);

// Plays a screen sound; without a sound system the game stops with
// "T2Assert" at `line` of `file`.
void playScreenSe(std::uint32_t id, const char* file, int line);

}  // namespace Delvane
