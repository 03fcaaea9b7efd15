// File: Delvane/zukan2D.h
//
// What the two picture books share: the display record the picture-book
// state hands to a book's scene, the message pane callback whose text
// scrolls line by line with the stick, and the detail window that opens
// over the list with its scrolling text, its bobbing icon and its clip.
// Game thread.
#pragma once

#include <cstdint>

#include "Delvane/DispMembers.h"
#include "Delvane/dvUtil.h"
#include "Delvane/scrollList.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenAnims.h"

class Q2DPane;
struct ResTIMG;

namespace T2QME::IllustratedBook {
class TControl;
}

namespace Delvane {

// The scene's record when it is the book's own (owner "DLDL", the book's
// member id); otherwise the game stops with "set DebugHeapParent. mail to
// delvun.\n" (at the book's line) and null is returned.
DispMemberZukanBase* zukanMemberOf(cw::Screen::DispMemberBase* record, std::uint32_t member, int line);

// A message pane whose text is one long page that scrolls with the stick,
// snapping to whole lines when let go. The line height and spacing are
// shared by every instance: each construction puts them back to 48 and 15
// and every reset applies them as they stand.
class TCallbackScrollMsg : public cw::Screen::CallBack_Message {
 public:
  static float sLineHeight;
  static float sLineSpacing;
  static float sScrollSpeed;
  static float sFollowRate;

  TCallbackScrollMsg();
  ~TCallbackScrollMsg() override;
  TCallbackScrollMsg(const TCallbackScrollMsg&) = delete;
  TCallbackScrollMsg& operator=(const TCallbackScrollMsg&) = delete;

  // The control starts again on the bound pane's message with the shared
  // sizes; unbound, only the control is reset.
  void reset();
  // Stick input (0 settles on the line the text is heading for).
  void scroll(float amount);
  // 0 at the top of the text, 1 at its end (1 for a text that fits).
  float scrollFraction() const;

  // The pane must be a text box (the game stops otherwise).
  void init() override;
  void update() override;
  void draw(Graphics& graphics, Q2DGrafContext& graph) override;

  T2QME::IllustratedBook::TControl* mControl = nullptr;
};

// The detail window: closed, opening (12 frames of its first animation at
// half speed), open, closing.
class TZukanWindow : public TScreenBase {
 public:
  enum State : int { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  static constexpr float kOpenFrame = 12.0f;

  explicit TZukanWindow(QKRArchive* archive);
  ~TZukanWindow() override;

  // The layout, its callbacks on "mg_demo" (clip, text, clip undone), its
  // animations and panes; a missing required pane stops the game.
  void create(const char* fileName, std::uint32_t flags) override;
  void update() override;
  // Only while not closed.
  void draw(Graphics& graphics, Q2DGrafContext& graph) override;

  void open();
  void close();
  void scrollText(float amount);
  // What is left of the text below the window: 1 at the top, 0 at the end.
  float scrollRemainder() const;
  void setScrollArrow(float amount);
  void setFrameColour(const std::int16_t colour[4]);
  void setIconColours(const std::int16_t c0[4], const std::int16_t c1[4]);
  // Icon pane 0 or 1 shown, the other hidden (above 1 stops the game).
  void showIcon(int index);
  void setIconTexture(int index, const ResTIMG* texture);

  float currentFrame() const;

  float mIconOffsetX = 0.0f;
  int mState = kClosed;
  cw::Screen::AnimPane* mNameScrollAnim = nullptr;
  cw::Screen::AnimPane* mIconAnim = nullptr;
  TCallbackScrollMsg* mTextCallback = nullptr;
  cw::Screen::ScaleMgr mIconWobble;
  TCallbackScissor* mTextClip = nullptr;
  Q2DPane* mFramePane = nullptr;
  Q2DPane* mIconPane = nullptr;
  Q2DPane* mMapPane = nullptr;
  Q2DPane* mIconFramePane = nullptr;
  Q2DPane* mIconPanes[2] = {nullptr, nullptr};
  float mScrollVelocity = 0.0f;
  float mIconPhase = 0.0f;
};

}  // namespace Delvane
