// The game screen manager: the scene factory and the background fill.
#include "Screen/newScreenMgr.h"

#include "Delvane/Scenes.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Screen/screenScene.h"
#include "cw/HudScenes.h"
#include "hd/ResultScenes.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/pixel.h"

namespace newScreen {

namespace {
constexpr const char* kFile = "newScreenMgr";
}  // namespace

Mgr* Mgr::sInstance = nullptr;

// Registers this object as the shared instance before anything else runs. Building a second
// manager moves sInstance to the newer one, and the destructor allows for that.
Mgr::Mgr() {
  sInstance = this;
  // A heap made in the current heap may become current itself.
  QKRHeap* current = QKRHeap::getCurrentHeap();
  createHeap();
  // Puts the caller's heap back, so that whatever is allocated after construction does not land in
  // the scene heap. The check below runs after this, so the heap is restored even when the scene
  // heap was not made.
  QKRHeap::makeCurrent(current);
  if (getSceneHeap() == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
}

Mgr::~Mgr() {
  // The instance is cleared only while it still points here. If a newer manager has registered
  // itself in the meantime, destroying the older one leaves that registration alone.
  if (sInstance == this) sInstance = nullptr;
}

// The base class goes first and may refuse. In that case false is returned and none of the fields
// below have changed.
bool Mgr::reset() {
  if (!Screen::Mgr::reset()) return false;
  mIsGameSection = 0;
  mIsCaveMode = 0;
  mIsMoviePlaying = 0;
  // Only the alpha of the request is cleared. With both alphas at 0, drawBG draws nothing until
  // setColorBG asks for a new alpha, and a fill in progress is cut off at once instead of fading
  // out.
  mRequestedColour[3] = 0;
  mFillAlpha = 0;
  mBGMode = kWhole;
  return true;
}

// Stores a request and draws nothing. drawBG moves the visible alpha towards element 3 a step at a
// time, so a new alpha takes several draws to arrive.
void Mgr::setColorBG(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  mRequestedColour[0] = r;
  mRequestedColour[1] = g;
  mRequestedColour[2] = b;
  mRequestedColour[3] = a;
}

// Asks the three factories in turn and takes the first scene that is not null. Their ranges do not
// overlap (10000 to 10027, 10029 to 10041, 20000 to 20010), so the order does not change the
// result. A number in none of them, such as 10028, gives null.
Screen::SceneBase* Mgr::createScene(std::uint32_t sceneType) {
  if (Screen::SceneBase* scene = createHudScene(sceneType)) return scene;
  if (Screen::SceneBase* scene = createDelvaneScene(sceneType)) return scene;
  return createResultScene(sceneType);
}

Screen::SceneBase* Mgr::createHudScene(std::uint32_t type) {
  using namespace cw::newScreen;
  switch (type) {
    case 10000: return new Ground();
    case 10001: return new Cave();
    case 10002: return new Vs();
    case 10003: return new Floor();
    case 10004:
    case 10005:
    case 10006:
    case 10007:
    // Five numbers share one class, so the number itself is passed on to tell the variants apart.
    // AnaDemo below does the same for its three.
    case 10008: return new Contena(type);
    case 10009: return new UfoMenu();
    case 10010: return new SMenuPause();
    case 10011: return new SMenuPauseDoukutu();
    case 10012: return new SMenuItem();
    case 10013: return new SMenuMap();
    case 10014: return new CourseName();
    case 10015:
    case 10016:
    case 10017: return new AnaDemo(type);
    case 10018: return new KanteiDemo();
    case 10019: return new SpecialItem();
    case 10020: return new Challenge2P();
    case 10021: return new Save();
    case 10022: return new FinalMsg();
    case 10023: return new Challenge1P();
    case 10024: return new SMenuPauseVS();
    case 10025: return new WorldMapInfoWindow0();
    case 10026: return new WorldMapInfoWindow1();
    case 10027: return new SMenuCont();
    default: return nullptr;
  }
}

Screen::SceneBase* Mgr::createDelvaneScene(std::uint32_t type) {
  using namespace Delvane;
  switch (type) {
    case 10029: return new TCountDownScene();
    case 10030: return new THurryUpScene();
    case 10031: return new TGameOverScene();
    case 10032: return new TVeskDownScene();
    case 10033: return new TVornDownScene();
    case 10034: return new TPresidentDownScene();
    case 10035: return new TTuffletDownScene();
    case 10036: return new TDEnemyScene();
    case 10037: return new TDItemScene();
    case 10038: return new THiScoreScene();
    case 10039: return new TChallengeSelectScene();
    case 10040: return new TChallengeResultScene();
    case 10041: return new TVsSelectScene();
    default: return nullptr;
  }
}

Screen::SceneBase* Mgr::createResultScene(std::uint32_t type) {
  using namespace hd::Screen;
  switch (type) {
    case 20000: return new SceneCaveResult();
    case 20001: return new SceneReadyGo();
    case 20002: return new SceneFinalFloor();
    case 20003: return new SceneDayEndResultItem();
    case 20004: return new SceneDayEndResultIncP();
    case 20005: return new SceneDayEndResultMail();
    case 20006: return new SceneFinalResult();
    case 20007: return new ScenePayDept();
    case 20008: return new SceneWinLose();
    case 20009: return new SceneWinLoseReason();
    case 20010: return new SceneDayEndResultTitl();
    default: return nullptr;
  }
}

// Moves a quarter of the remaining gap, plus one. From 0 towards 200 the values run 0, 51, 89. The
// step is never larger than the gap (a gap of 1 gives 0 + 1), so the result cannot pass the target
// or wrap around a byte.
std::uint8_t Mgr::approachAlpha(std::uint8_t fill, std::uint8_t target) {
  // The +1 makes every approach end on the target.
  if (target > fill) return static_cast<std::uint8_t>(fill + (target - fill) / 4 + 1);
  if (target < fill) return static_cast<std::uint8_t>(fill - (fill - target) / 4 - 1);
  return fill;
}

// Any mode other than the two halves gets the whole screen. With h = 480 the upper box spans y 0
// to 240 and the lower one 240 to 720.
Q2DBox Mgr::getFillBox(int mode, float w, float h) {
  switch (mode) {
    case kUpper: return Q2DBox{0.0f, 0.0f, w, h / 2.0f};
    // The lower half's box runs past the bottom edge.
    case kLower: return Q2DBox{0.0f, h / 2.0f, w, h + h / 2.0f};
    default: return Q2DBox{0.0f, 0.0f, w, h};
  }
}

void Mgr::drawBG(Graphics& graphics) {
  // The alpha advances once per call, so the length of a fade is counted in draws and not in time.
  mFillAlpha = approachAlpha(mFillAlpha, mRequestedColour[3]);
  // Leaves before the port or any pixel state is touched, so a cleared background has no effect on
  // later drawing.
  if (mFillAlpha == 0) return;
  graphics.mPerspGraph.setPort();
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const float w = static_cast<float>(mode->fb_width);
  const float h = static_cast<float>(mode->efb_height);
  graphics.mPerspGraph.setColor(mFillAlpha);
  // Alpha writes are switched off before the box is drawn, so the fill changes the colours on
  // screen but not the stored alpha.
  vesper::vx::set_alpha_update(false);
  graphics.mPerspGraph.fillBox(getFillBox(mBGMode, w, h));
}

}  // namespace newScreen
