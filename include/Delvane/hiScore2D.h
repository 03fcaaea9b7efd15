// File: Delvane/hiScore2D.h
//
// The high-score screen opened from the title menu (scene 10038): a list
// of sixteen courses scrolled with Up and Down under a picture of the
// chosen course and its six best results, three ranks of each of the two
// score tables; the last course shows its results as minutes and seconds.
// B leaves; the record's finished flag is set once the screen has faded
// out. The list is clipped to its frame by scissor panes; the cursor row
// is framed by four pulsing selection marks when the layout has them; the
// 3D arrow on "ota3dl" shows whether the list is at its top, its bottom or
// in between. The resting cursor row's name takes the highlighted text
// style, pulsing toward the normal one now and then. With the common
// flag 2 the rows carry the courses' pictures instead, further apart.
// Game thread.
#pragma once

#include <cstdint>

#include "Delvane/DispMembers.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Delvane/scrollList.h"
#include "Screen/TableScene.h"
#include "cw/ScreenWidgets.h"

class Q2DPane;

namespace Delvane {

class TScissorPane;

// The list layout, clipped to its frame: a scissor callback on "Nlist1"
// and a scissor pane under "Pmap_l" start the clipping to the frame's box
// (0.95 of "Nlist1" widened by 5 up and right), a full-screen scissor pane
// under "Nlist1" and a full-screen scissor callback on "Tmenu04" end it.
class THiScoreListScreen : public TScreenBase {
 public:
  using TScreenBase::TScreenBase;
  void create(const char* fileName, std::uint32_t flags) override;
  // Only the screen's panes.
  void update() override;

  float mListBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  TCallbackScissor* mListClip = nullptr;
  TScissorPane* mClipStart = nullptr;
  TScissorPane* mClipEnd = nullptr;
};

class THiScore : public TScrollList {
 public:
  static constexpr int kEntries = 16;
  static constexpr int kRows = 5;
  static constexpr int kResults = 6;
  static constexpr int kBumpFrames = 30;
  // The row name message and score stage of each entry.
  static const char* const kEntryMessages[kEntries];
  static const std::int32_t kScoreStages[kEntries];

  THiScore();
  ~THiScore() override;

  cw::Screen::DispMemberBase* getDispMemberRecord() override;
  void setupList() override;
  void refreshSelection() override;
  int getEntryCount() override { return kEntries; }
  std::uint64_t getEntryMsgId(int index) override;
  void onRowShifted(int row) override;
  // The row's text style: highlighted while it rests in the cursor band.
  void onRowMoved(int row) override;

  // Result kind 0-5 (ranks 1-3 of table 0, then of table 1) of an entry;
  // -1 for none or while the results are not open.
  std::int32_t result(int kind, int entry) const;
  // The entry under the cursor.
  int currentEntry() const;

  DispMemberHiScore* mRecord = nullptr;
  bool mPictureRows = false;
  bool mInputEnabled = false;
  TScreenBase* mMainScreen = nullptr;
  THiScoreListScreen* mListScreen = nullptr;
  const void* mPictures[kEntries] = {};
  Q2DPane* mPicture = nullptr;
  Q2DPane* mIndicator = nullptr;
  // The scroll-direction arrow on "ota3dl" and its three states: the top
  // half of its animation at the first entry, the bottom half at the last,
  // the whole loop in between.
  cw::Screen::CallBack_Picture* mArrow = nullptr;
  cw::Screen::TreasurePicture mArrowState;
  Q2DPane* mTimeHeadings[2] = {};  // "Nheten", "Notten"
  Q2DPane* mTreasure = nullptr;    // "Notakara"
  TScaleUpCounter* mNumbers[kResults] = {};
  TScaleUpCounter* mMinutes[kResults] = {};
  TScaleUpCounter* mSeconds[kResults] = {};
  std::uint32_t mNumberValues[kResults] = {};
  std::uint32_t mMinuteValues[kResults] = {};
  std::uint32_t mSecondValues[kResults] = {};
  cw::Screen::ScaleMgr mRowScales[kRows];
  // 0 inside, 1 at the first entry, 2 at the last.
  int mListEnd = 0;
  int mBumpTimer = 0;
  float mPanelFade = 1.0f;
  float mDoublePitch = 0.0f;
  // "Nselicon" and its marks "Psel_lu", "Psel_ru", "Psel_ll", "Psel_rl"
  // (all null when the layout has no "Nselicon").
  Q2DPane* mSelIcon = nullptr;
  Q2DPane* mSelMarks[4] = {};
  float mSelPhase = 0.0f;
  float mSelAmplitude = 0.02f;
  float mSelScale = 0.85f;
  // The two text styles, taken at set-up from the top row's name (the
  // highlighted one) and the bottom row's: the name's colour block and
  // its first child's TEV colours 0 and 1.
  struct TextStyle {
    Q2DColorBlock mColour;
    Q2DRegisterColor mRegisters[2] = {};
  };
  TextStyle mHighlighted;
  TextStyle mNormal;
  bool mHasStyles = false;
  float mPulsePhase = 0.0f;
  // "Nlist1" and "Nselicon" and their layout positions.
  Q2DPane* mListFrame = nullptr;
  float mListFrameX = 0.0f, mListFrameY = 0.0f;
  float mSelIconX = 0.0f, mSelIconY = 0.0f;

 protected:
  void onCreate(QKRArchive* archive) override;
  void finishFadeIn() override;
  bool updateMain() override;
  void finishFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  void loadPictures(QKRArchive* archive);
  void showPicture(int entry);
  void setPanelAlpha();
  void placeSelectionMarks();
  void buildPictureRows();
  void showRowPicture(TScrollRow* row, int entry);
};

class THiScoreScene : public ::Screen::TableScene {
 public:
  THiScoreScene() : TableScene(*::Screen::findSceneEntry(10038)) {}
  void doCreateObj(QKRArchive* archive) override;
};

}  // namespace Delvane
