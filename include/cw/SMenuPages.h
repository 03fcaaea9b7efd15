// File: cw/SMenuPages.h
//
// The pages of the pause-menu ring and their scenes: the above-ground
// pause page (continue and two confirmed endings), the cave pause page
// (continue or give up, with its warning), the item page (the captain's
// equipment and the sprays), the radar map page and the controller page.
// Each page finds its sub-record in the scene's shared record, or uses
// the placeholder record it builds. Game thread.
#pragma once

#include <cstdint>

#include "cw/SMenuBase.h"
#include "cw/ScreenWidgets.h"

class QUTTexture;

namespace cw::Screen {
class CallBack_CounterRV;
class MapCounter;
}  // namespace cw::Screen

namespace cw::newScreen {

// One choice list of a pause page: its cursor, its row and the clock that
// lets A in once the list has been active for a second.
struct SMenuChoiceList {
  static constexpr float kReadySeconds = 1.0f;
  // Advances the cursor and the clock.
  void step();
  bool ready() const { return mClock >= kReadySeconds; }
  void restartClock() { mClock = 0.0f; }

  cw::Screen::ChoiceCursor mCursor;
  int mRow = 0;
  int mRows = 2;
  float mClock = 0.0f;
};

class ObjSMenuPause : public ObjSMenuBase {
 public:
  enum ActiveList : int { kMain = 1, kFirstConfirm = 3, kSecondConfirm = 4 };
  explicit ObjSMenuPause(const char* name) : ObjSMenuBase(name) {}

  cw::Screen::DispMemberSMenuAll mDefaults;
  cw::Screen::DispMemberSMenuPause* mRecord = nullptr;
  int mActive = kMain;
  // Main list, first confirmation, second confirmation.
  SMenuChoiceList mLists[3];
  cw::Screen::AnimText_Screen* mTexts[9] = {};  // 'h_00' ... 'h_08'
  cw::Screen::AnimGroup* mAnims = nullptr;

  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateMain() override;
  void finishMain() override;
  void finishFadeOut() override;
  void onCancel() override;
  void goToLeftPage() override;
  void goToRightPage() override;
  void updateScreens() override;
  void onDraw(Graphics& graphics) override;

 private:
  bool stepMain(std::uint32_t pressed);
  bool stepConfirm(int which, std::uint32_t pressed);
  void highlight();
  void openConfirm(int which);
  void backToMain();
  void hideCursors();
};

class ObjSMenuPauseDoukutu : public ObjSMenuBase {
 public:
  enum ActiveList : int { kMain = 1, kConfirm = 6 };
  static constexpr float kWarningSeconds = 0.5f;
  explicit ObjSMenuPauseDoukutu(const char* name) : ObjSMenuBase(name) {}

  cw::Screen::DispMemberSMenuPauseDoukutu mDefaultRecord;
  cw::Screen::DispMemberSMenuPauseDoukutu* mRecord = nullptr;
  int mActive = kMain;
  SMenuChoiceList mLists[2];
  // 'h_00', 'h_01', 'h_03', 'h_04', 'h_05'.
  cw::Screen::AnimText_Screen* mTexts[5] = {};
  cw::Screen::AnimGroup* mAnims = nullptr;
  std::int32_t mTotalMoney = 0;
  float mWarningClock = 0.0f;

  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateMain() override;
  void finishMain() override;
  void finishFadeOut() override;
  void onCancel() override;
  void goToLeftPage() override;
  void goToRightPage() override;
  void updateScreens() override;
  void onDraw(Graphics& graphics) override;

 private:
  bool stepMain(std::uint32_t pressed);
  bool stepConfirm(std::uint32_t pressed);
  void highlight();
  void backToMain();
  void hideCursors();
};

class ObjSMenuItem : public ObjSMenuBase {
 public:
  static constexpr int kSlots = 12;
  explicit ObjSMenuItem(const char* name) : ObjSMenuBase(name) {}

  cw::Screen::DispMemberSMenuAll mDefaults;
  cw::Screen::DispMemberSMenuItem* mRecord = nullptr;
  cw::Screen::AnimGroup* mAnims = nullptr;
  cw::Screen::AnimGroup* mSprayAnims = nullptr;
  Q2DPane* mPageSpray[2] = {};    // 'Nspray00', 'Nspray01' of the page
  Q2DPane* mScreenSpray[2] = {};  // the same of the spray screen
  T2DScreen::Mgr_tuning* mScreen = nullptr;
  T2DScreen::Mgr* mIconScreen = nullptr;
  T2DScreen::Mgr* mSprayScreen = nullptr;

  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateMain() override;
  void goToLeftPage() override;
  void goToRightPage() override;
  void updateScreens() override;
  void onDraw(Graphics& graphics) override;

 private:
  void fillSlots();
  void arrangeSprayWindows();
};

class ObjSMenuCont : public ObjSMenuBase {
 public:
  explicit ObjSMenuCont(const char* name) : ObjSMenuBase(name) {}

  cw::Screen::DispMemberSMenuAll mDefaults;
  cw::Screen::DispMemberSMenuCont* mRecord = nullptr;
  T2DScreen::Mgr_tuning* mScreen = nullptr;
  cw::Screen::AnimGroup* mAnims = nullptr;

  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateMain() override;
  void goToLeftPage() override;
  void goToRightPage() override;
  void updateScreens() override;
  void onDraw(Graphics& graphics) override;
};

class ObjSMenuMap : public ObjSMenuBase {
 public:
  static constexpr int kMaxIcons = 200;
  static constexpr int kMaxLabels = 5;
  static constexpr float kLabelFontSize = 24.0f;
  static constexpr int kKinds = 22;
  static constexpr float kInitialZoom = 1.8f, kMinZoom = 0.5f, kMaxZoom = 8.0f;
  // `mapImages`: the area's painted maps (may be null).
  ObjSMenuMap(const char* name, QKRArchive* mapImages) : ObjSMenuBase(name), mMapImages(mapImages) {}

  QKRArchive* mMapImages = nullptr;
  cw::Screen::DispMemberSMenuAll mDefaults;
  cw::Screen::DispMemberSMenuMap* mRecord = nullptr;
  cw::Screen::MapCounter* mScreen = nullptr;
  cw::Screen::AnimGroup* mAnims = nullptr;
  Q2DPane* mWindow = nullptr;   // 'map_cent'
  Q2DPane* mCompass = nullptr;  // 'Ncompas'
  // Icon screen A holds the map and its icons under 'ROOT'; B the compass.
  T2DScreen::Mgr_tuning* mIconScreenA = nullptr;
  T2DScreen::Mgr_tuning* mIconScreenB = nullptr;
  Q2DPane* mRoot = nullptr;
  Q2DPane* mMap = nullptr;  // 'new_map'
  // In a cave: the floor's radar image, taken again at the next draw
  // while the refresh flag is set.
  QUTTexture* mCaveTexture = nullptr;
  std::uint8_t mRefreshMap = 0;
  Q2DPane* mIcons[kMaxIcons] = {};
  int mIconCount = 0;
  // The captains' cursors and edges: index 0 the first captain.
  Q2DPane* mCursors[2] = {};
  Q2DPane* mEdges[2] = {};
  float mOffsetX = 0.0f, mOffsetY = 0.0f;
  float mZoom = kInitialZoom;
  float mZoomRef = kInitialZoom;
  float mAngle = 0.0f;
  float mTextureW = 0.0f, mTextureH = 0.0f;
  float mWindowW = 0.0f, mWindowH = 0.0f;
  int mLabelAlpha = 255;
  Q2DPane* mLabels[kMaxLabels] = {};
  int mLabelCount = 0;
  float mBlinkClock = 0.0f;

  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateMain() override;
  void goToLeftPage() override;
  void goToRightPage() override;
  void updateScreens() override;
  void onDraw(Graphics& graphics) override;

  // A cave floor's map shows; else the area's painted map.
  bool caveMap() const { return mRecord->mInCave != 0 && mRecord->mRadarAvailable != 0; }
  // The map point of a world position (x, z).
  void project(float x, float z, float* u, float* v) const;
  // Writes the depth that keeps the map and its icons inside the window.
  void maskWindow() const;
  // The area's painted map from the map images onto 'new_map'; false (the
  // layout's picture stays) when the archive lacks it or its header names
  // more than the file holds.
  bool takeAreaMap();
  // The cave floor's radar image onto 'new_map' ("SMenuMap : randMapMgr is
  // not found!!!\n" without a generated floor).
  void takeCaveMap();
  // Icons for the radar points from `first` on (at most 200).
  void buildIcons(const void* first);
  // One frame of scrolling by the input vector (x right, y up).
  void scrollBy(float x, float y);
  // One frame of zooming by the C stick's vertical value.
  void zoomBy(float stickY);
  // The map, icons, labels, cursors and compass for this frame.
  void transform();

 private:
  void setupPanels();
  void setupMap(QKRArchive* archive);
  void addLabel(Q2DPane* icon, std::uint32_t caveId);
  void placeCaptain(int index, float u, float v);
  void showCaveTexture(QUTTexture* texture);
};

#define CW_SMENU_SCENE(Name, Type, Page)                                     \
  class Name : public SceneSMenuBase {                                       \
   public:                                                                   \
    Name() : SceneSMenuBase(Type) {}                                         \
                                                                             \
   protected:                                                                \
    ::Screen::ObjBase* makePage() override { return new Page(mEntry.mObjectName); } \
  };

CW_SMENU_SCENE(SMenuPause, 10010, ObjSMenuPause)
CW_SMENU_SCENE(SMenuItem, 10012, ObjSMenuItem)
CW_SMENU_SCENE(SMenuCont, 10027, ObjSMenuCont)

#undef CW_SMENU_SCENE

// Its result: the finish code once a page set one, else the cave
// sub-record's result.
class SMenuPauseDoukutu : public SceneSMenuBase {
 public:
  SMenuPauseDoukutu() : SceneSMenuBase(10011) {}
  int getResult() override;

 protected:
  ::Screen::ObjBase* makePage() override { return new ObjSMenuPauseDoukutu(mEntry.mObjectName); }
};

// Darkens the game behind the ring (black at alpha 220). Its record must
// be the shared record ("DispMember ERR! (%s)\n").
// On the loading thread, once its archive is in, it mounts the area's map
// images ("node is NULL!!\n" when they cannot be loaded, "arc is NULL!!\n"
// when they are no archive); they go with the scene.
class SMenuMap : public SceneSMenuBase {
 public:
  SMenuMap() : SceneSMenuBase(10013) {}
  // The map images of an area: 1 the forest, 2 Yakushima, 3 the last
  // area, any other the tutorial's.
  static const char* getMapImagePath(int area);
  void prepareLoad() override;
  void onArchiveLoaded() override;
  void doCreateObj(QKRArchive* archive) override;

  QKRArchive* mMapImages = nullptr;

 protected:
  ::Screen::ObjBase* makePage() override { return new ObjSMenuMap(mEntry.mObjectName, mMapImages); }
};

}  // namespace cw::newScreen
