// File: Game/BaseGameSection.h
//
// The common base of the game sections in which the world runs (story,
// versus and challenge). It builds the world in two memory phases: the
// section-long "fix" memory (particles, the update manager, the captain
// and pellet managers, the water and frame-buffer textures), made once on
// the disc thread while the screen shows empty frames; and the per-day or
// per-floor "float" memory (cameras, rumble, items, enemies, the map, the
// cell managers, lights) in a heap made of all the free memory of the
// section heap and destroyed as a whole at the end of the day or floor.
// It runs one tick of the world in a fixed order over the game system's
// object managers (`doUpdate`) and draws its frame (`doDraw`) through two
// sets of ten draw buffers, and gives the game states their screen
// services: the view modes and the split, the faders, the frame-buffer
// texture and the day change. Game thread, except the set-up steps that
// run on the disc thread while the game thread waits.
#pragma once

#include <cstdint>

#include "sysCommonU/Vector3.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/DvdThread.h"
#include "sysVTU/StandInSections.h"
#include "sysVTU/Wipe.h"

class Graphics;
class QKRExpHeap;
class QUTTexture;
class Viewport;
class BlendCamera;
class HorizonalSplitter;
struct Rectf;
namespace cw::Screen {
class DispMemberKantei;
}
namespace TreasureLight {
class Mgr;
}
namespace Sys {
class DrawBuffers;
}
namespace TSSystem {
class Scene;
}
namespace TSGame {
class SceneInfo;
}

namespace Game {

class CellPyramid;
struct CourseInfo;
class Creature;
struct GameMessage;
class GameLightMgr;
class MoviePlayer;
class PlayCamera;
class PlayCommonData;
namespace Cave {
struct CaveInfo;
}

// The start of captain 0 or 1: in versus at the onyons of colours 1 and
// 0, else by the map's start matrix or start position.
Vector3f captainStart(int index);
// The captains of the day: none yet, both are born at their starts with
// their cameras and pads; two, they get them; one alone is fatal.
// True when both captains were born and the second is up: the extra
// captains of a larger versus game then follow.
bool placeCaptains(PlayCamera* const cameras[2], Controller* const pads[2]);

class BaseGameSection : public BaseHIOSection {
 public:
  static constexpr int kDrawBufferCount = 10;
  static constexpr int kGeneratorMgrCount = 5;
  static constexpr int kPlayerModeWord = 2;
  // The box the map widens; untouched it is inverted.
  static constexpr float kUntouchedBoxExtent = 12800000.0f;
  enum ViewMode : std::int32_t { kViewFirst = 0, kViewSecond = 1, kViewSplit = 2 };

  // What the section reaches outside its own objects: the disc thread and
  // a trace of its steps. Tests replace them; the defaults queue on the
  // system's disc thread and trace nothing.
  struct Hooks {
    void (*runOnDiscThread)(DvdThreadRequest* request, IDelegate* delegate) = nullptr;
    void (*trace)(const char* step) = nullptr;
    // Empty frames a disc step may take before the wait gives up with a
    // panic; 0 waits for ever (the program), tests set a limit.
    int waitFrameLimit = 0;

    static Hooks& get();
    static void restoreDefaults();
  };

  // With make-display the section's own display manager and fader are made
  // (frame rate 1); tests make sections without one.
  explicit BaseGameSection(QKRHeap* heap, bool makeDisplay = true);
  ~BaseGameSection() override;

  // Section.
  void init() override;
  // The section's screens end with it.
  void onExit() override;
  bool doUpdate() override;
  void doDraw(Graphics& graphics) override;
  void drawInit(Graphics& graphics, int phase) override;
  bool forceReset() override {
    mIsResetRequested = 1;
    return true;
  }

  // The section's answers and hooks for the game states (the story and
  // versus sections override them).
  virtual bool requestFinish();
  virtual bool sendMessage(GameMessage* /*message*/) { return false; }
  virtual void drawAfterMovieLayer(Graphics&) {}
  virtual int getCurrFloor() { return -1; }
  // The current cave's four-character id (0 outside a cave).
  virtual std::uint32_t getCaveID() { return 0; }
  virtual bool isVersusSection() { return true; }
  virtual void addToTally(int) {}
  virtual void onStartPlay() {}
  // The scene's music, asked for by the start and final-floor banners
  // when they are done.
  virtual void startSceneSound() {}
  virtual void onFadeOut() {}
  virtual std::uint32_t getCourseCode();
  virtual void* getCourseInfo() { return nullptr; }
  // Whether a cave floor leaves out the pellet plants of its cave info
  // (their weights are zeroed when true; versus and challenge keep them).
  virtual bool dropsPelletPlants() { return true; }
  virtual const char* getCaveFilename() { return "caveinfo.txt"; }
  virtual const char* getEditFilename() { return "random"; }
  // The fixed versus layout of the edit file to use: -1 a random layout,
  // below -1 one by the file's chance.
  virtual int getEditNumber() { return -2; }
  virtual int getReservedValue() { return 0; }
  virtual int getTimerId() { return 0; }
  // A captain's life ran out (the story and versus sections tell their
  // current state).
  virtual void onNaviDown(int /*naviIndex*/) {}
  // The story section's one event timer; the other sections keep none.
  virtual void enableTimer(float /*seconds*/, int /*id*/) {}
  virtual void disableTimer(int /*id*/) {}
  virtual void onMovieStart(void* /*config*/, std::uint32_t, std::uint32_t) {}
  virtual void onMovieDone(void* /*config*/, std::uint32_t, std::uint32_t) {}
  virtual void onMovieCommand(int command);
  virtual void onViewModeChanged(int /*mode*/) {}
  virtual void onPlayerViewToggled() {}
  virtual void onInit() {}
  virtual void onParticleStepDone() {}
  virtual void initDrawBuffers();
  virtual void initViewports(Graphics& graphics);
  virtual void initResources();
  // The five generator managers of the day or floor; above ground the
  // course's generator files by the day, with the generator cache's
  // restore around them.
  virtual void initGenerators();
  virtual void initLights();
  virtual void draw3D(Graphics& graphics);
  virtual void draw2D(Graphics& graphics);
  virtual void drawParticle(Graphics& graphics, int viewport);
  // The 2D screens through the manager; with the HUD hidden a play scene
  // draws only its own steps.
  virtual void draw2DScreens(Graphics& graphics);
  // The 2D screen manager's overlay: the appraisal text over the close-up.
  void draw2DOverlay(Graphics& graphics);
  // The play scenes whose HUD the HUD-hidden switch takes away.
  static bool isHudScene(std::uint32_t type);
  virtual void onSetupFloatMap() {}
  // The section's spare query goes to the map's.
  virtual void queryMapManager();
  // The objects of a built cave floor: the room map manager places what
  // its rooms' layouts hold (the versus section adds its marbles first).
  virtual void createMapObjects();
  virtual void onSetupFloatMemoryEnd() {}
  // The last step of the fix memory, in the section's own heap.
  virtual void onSetupFixMemoryEnd() {}
  virtual void onSetupFloatMemoryStart() {}
  virtual void onClearFloatMap() {}

  // The faders: each starts its fader with the duration and makes it the
  // current one, which the section's frame draws at its end; the black
  // fader runs 999 s, forward (opaque) or backward.
  virtual void startWipeOutFader(float duration);
  virtual void startWipeInFader(float duration);
  virtual void startWipeOutInFader(float duration);
  virtual void setBlackFaderOpaque(float duration);
  virtual void setBlackFaderTransparent(float duration);
  // The black wipe of the story's menus, loads and results: the black
  // fader made current and started with the duration, its direction kept.
  void startBlackWipe(float duration);

  // Selects buffer `index` of the opaque and translucent sets for the next
  // model entries (the kit's current buffers); above 9 stops with
  // "T2Assert".
  virtual void setDrawBuffer(int index);

  // The memory phases.
  // Draws empty frames until the disc step of the load request is done
  // (the last frame stays open for the caller); without noPause the game
  // system is paused ("waitSyncLoad", 3) meanwhile.
  void waitSyncLoad(bool noPause);
  void runOnDiscThreadAndWait(IDelegate* delegate, bool noPause);
  void startFixMemorySetup();
  void setupFixMemory();
  void createFloatHeap();
  void setupFloatMemory();
  void clearFloatMemory();

  // Cut scenes: whether the current fader already covers the screen, the
  // appraisal display, and the index of the current course (-1: none).
  virtual bool isFaderDark() const { return mCurrentFader != nullptr && mCurrentFader->isCovered(); }
  // The cut scene's special actor asks for the appraisal display.
  virtual void openAppraisal() { openAppraisalDisplay(); }
  virtual int getCurrentCourseIndex() const { return -1; }
  // Whether the section shows the ship's own cut scenes (what a pellet
  // brought to the ship plays): the story section does, the versus and
  // challenge section has no ship.
  virtual bool hasShipView() const { return false; }
  // Before the party leaves a floor: every geyser's sprays fade, and every
  // sprout still planted counts as a lost tufflet (in the challenge modes
  // each is also reported to the section).
  void prepareFloorExit();

  // Services to the game states.
  void setSplit(bool split);
  // Pads off both captains; the split and the camera manager's change to
  // the mode (in modes 0 and 1 the shown camera first takes the other's
  // view and becomes the current and the lights' viewport).
  void setPlayerViewMode(int mode);
  void applyPlayerViewMode();
  // The camera manager's call once a mode change has settled: the mode is
  // applied, and the story's first switch to the second captain plays
  // his scene ("tobin null" without him).
  void onCameraModeChanged(int mode);
  // Births and places both captains, or gives the two that exist their
  // pads and cameras.
  void placeCaptains();
  void readCourseGenerators(CourseInfo* course);
  // The pellet kinds' pools and files, once per floor, after the floor's
  // layout or generator files marked the configs they place.
  void setupPelletResources();
  void togglePlayerView();
  // Fixed near and far planes (or the cameras' own again when off) for
  // both play cameras and every further captain's camera.
  void setCameraFixNearFar(int on, float nearZ, float farZ);
  void updateSplit();
  void blendSplitCameras();
  void useSpecificFBTexture(QUTTexture* texture);
  void restoreFBTexture();
  void advanceDay();
  // The cut scenes' gatherings into the active captain's formation, of
  // every tufflet but the Vodizo-born ones and those held in a mouth:
  // each placed 50 from the centre by one draw, on the ground, and every
  // sprout still planted counted as lost first when asked. The other
  // fades the geysers' sprays, counts the sprouts and scatters them
  // within 50 of the centre. Every tufflet enters the scene as an extra.
  // Both first let the 2D scene on show forget the record it was last
  // handed (without a scene the game stops).
  void gatherTuffsToActiveNavi(const Vector3f& centre, bool withPlanted);
  void gatherTuffsAndPlucked(const Vector3f& centre);
  // The listeners of a sound scene record: both play cameras' sound
  // viewpoints and matrices (without both cameras the game stops), and the
  // map's box (inverted at +-32768 until the map widens it).
  void fillCameraInfo(TSGame::SceneInfo& info);
  // The day end of a course: its cached generators, their creatures and
  // the planted tuff heads into the generator cache ("T2Assert" without a
  // course).
  void saveGeneratorCache(CourseInfo* course);
  // The 3D pass of one visible viewport: view set-up, the draw buffers in
  // their order with the light and fog changes, the direct step and the
  // shadows, the frame capture.
  void drawViewport3D(Graphics& graphics, Viewport* viewport);
  // The direct steps of the 3D pass: the viewport and its camera set, the
  // primitive state with the camera's view, then the texture casters
  // (direct) or the life gauges and carry numbers (post).
  void doDirectDraw(Graphics& graphics, Viewport* viewport);
  void doDirectDrawPost(Graphics& graphics, Viewport* viewport);
  // Every object manager's simple draw for the viewport.
  void doSimpleDraw(Viewport* viewport);

  // The cave floor of step 12 of the float memory (the versus section's
  // scripted layout); false when no map was made.
  virtual bool setupCaveFloor();
  // A cell manager over the map's box (one cell at the origin while the
  // map has widened nothing).
  CellPyramid* makeCellMgr(const char* name, float cellSize);

  // The program-wide count of load waits.
  static int sLoadWaits;

  // The section's members.
  float mSplitBlend = 0.0f;
  bool mIsSplitBlending = false;
  bool mPelletResourcesReady = false;
  DvdThreadRequest mLoadRequest;
  std::int32_t mPlayerViewMode = kViewFirst;
  float mSplitFactor = 1.0f;
  float mSplitRate = 0.0f;
  bool mSplitSide = false;
  QUTTexture* mWaterTexture = nullptr;
  QKRExpHeap* mFloatHeap = nullptr;
  // The pads of ports 0 and 1 and the captains' play cameras, made with
  // the float memory, and the camera that blends the two.
  Controller* mControllers[2] = {nullptr, nullptr};
  PlayCamera* mPlayCameras[2] = {nullptr, nullptr};
  BlendCamera* mBlendCamera = nullptr;
  QKRHeap* mHeapBeforeFloat = nullptr;
  HorizonalSplitter* mSplitter = nullptr;
  bool mIsInitDone = false;
  GameLightMgr* mLightMgr = nullptr;
  // The light set treasures are lit with (the section's).
  TreasureLight::Mgr* mTreasureLightMgr = nullptr;
  Sys::DrawBuffers* mOpaBuffers = nullptr;
  Sys::DrawBuffers* mXluBuffers = nullptr;
  // ---- The appraisal zoom view (BaseGameSectionZoom.cpp) ----
  // The zoom subject is `mAppraisalCreature`, its state `mAppraisalState`.
  static constexpr std::int32_t kZoomOff = 0;
  static constexpr std::int32_t kZoomGrowing = 1;
  static constexpr std::int32_t kZoomShown = 2;
  static constexpr std::int32_t kZoomReleased = 4;
  class ZoomCamera;
  // The treasure or item a goal cut scene shows (null: none).
  void setZoomSubject(Creature* subject) { mAppraisalCreature = subject; }
  // The appraisal screen for the subject (a treasure or an item pellet):
  // its value, the new totals, its message and picture-book place.
  void openAppraisalDisplay();
  // The screen's draw delegate: the zoom view starts inside its window.
  void openZoomView(Rectf& window);
  void startZoomView();
  // After the 3D passes while a subject is set.
  void drawZoomView(Graphics& graphics);
  // The end of a cut scene ends the zoom view: a set subject is killed, the
  // appraisal screen closes and the zoom is off.
  void finishZoomView();
  virtual void doDrawZoom(Graphics& graphics);
  // The zoom camera, viewport, delegate and record go with the section.
  void destroyZoomView();
  // The subject's displayed scale: the square of the zoom scale.
  float getZoomDisplayScale() const { return mZoomScale * mZoomScale; }
  std::int32_t mAppraisalState = 0;
  Creature* mAppraisalCreature = nullptr;
  float mZoomScale = 0.0f;
  ZoomCamera* mZoomCamera = nullptr;
  Viewport* mZoomViewport = nullptr;
  Delegate1<BaseGameSection, Rectf&>* mZoomDelegate = nullptr;
  cw::Screen::DispMemberKantei* mKanteiRecord = nullptr;
  QUTTexture* mFbTexture = nullptr;
  QUTTexture* mSavedFbTexture = nullptr;
  std::int32_t mFbCapturePos[2] = {0, 0};
  std::uint8_t mCaptureFlags = 0;
  QUTTexture* mExtraCaptureTexture = nullptr;
  std::int32_t mExtraCapturePos[2] = {0, 0};

  // The four screen faders and the one started last (none at first).
  BlackFader mBlackFader;
  WipeInFader mWipeInFader;
  WipeOutFader mWipeOutFader;
  WipeOutInFader mWipeOutInFader;
  WipeBase* mCurrentFader = nullptr;
  // What the section's frame draws at its end: the current fader, updated
  // once a frame. It counts as running while it draws something (a black
  // fader made transparent runs on but shows nothing).
  class FaderDraw : public SectionFadeObject {
   public:
    explicit FaderDraw(BaseGameSection* section) : mSection(section) {}
    void draw(Graphics& graphics) override;
    bool isRunning() const override;

   private:
    BaseGameSection* mSection;
  };
  FaderDraw mFaderDraw{this};
  std::int32_t mDrawBufferIndex = 0;
  // The money the nests took in today above ground.
  std::int32_t mMoneyCount = 0;
  // Read by the cave floor's set-up into the float heap (goes with it).
  Cave::CaveInfo* mCaveInfo = nullptr;
  // The sound scene of the day or floor when the section made one.
  TSSystem::Scene* mSoundScene = nullptr;
  // The movie player when this section made it.
  MoviePlayer* mOwnMoviePlayer = nullptr;
  // The disc-thread steps (members, so no waits leave holes in the heap).
  Delegate<BaseGameSection> mCreateSystemStep{this, &BaseGameSection::createGameSystem};
  Delegate<BaseGameSection> mFixMemoryStep{this, &BaseGameSection::setupFixMemory};
  Delegate<BaseGameSection> mFloatMemoryStep{this, &BaseGameSection::setupFloatMemory};
  Delegate1<BaseGameSection, int> mCameraModeDelegate{this, &BaseGameSection::onCameraModeChanged};

  // One viewport's view update: its view into the 3D system, then the
  // objects', particles' and generators' view and view calculation (also
  // run by a frame drawn between ticks).
  void viewCalcViewport(Viewport* viewport);

 protected:
  void trace(const char* step) const;
  // One empty frame: begin frame, begin render, the kit's 3D state, the
  // full viewport and the scissor, [the orthographic port,] end render.
  void emptyFrame(bool ortho);

 private:
  void createGameSystem();
  // The viewport becomes the graphics' current one and the lights'.
  void showViewport(int index);
  void doAnimationPhase();
  void doEntryPhase();
  // The generator managers' steps, unless the picture-book scene runs.
  bool generatorsRun() const;
  void clearGeneratorMgrs();
  // Every sprout still planted counts as a lost tufflet (in the challenge
  // modes each is also reported to the section).
  void countPlantedSprouts();
  // The 2D scene on show goes back to its default record.
  void clearSceneDispMember();
  // The enemy heap and the managers of the counted enemy types, once per
  // day or floor.
  void allocateEnemies();
};

// State that outlives a section (the HUD switch, the day-speed factor and
// the world's manager pointers) back to its start values; every check of
// the world's determinism starts from it.
void reset_world_globals();

// Set by the settings bindings: the HUD is not drawn while the 2D screen
// manager shows a play scene.
extern bool hudHidden;

}  // namespace Game
