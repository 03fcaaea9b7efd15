// The base game section: construction and init, the fix and float memory
// phases, the tick and frame order, the draw buffers and the services the
// game states call.
#include "Game/BaseGameSection.h"
#include "Game/Radar.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "Game/AIConstants.h"
#include "Game/CameraMgr.h"
#include "Game/CutSceneRequest.h"
#include "Game/CarryInfoMgr.h"
#include "Game/Farm.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapContext.h"
#include "Game/Cave/RandMapMgr.h"
#include "Game/CellPyramid.h"
#include "Game/BirthMgr.h"
#include "Game/Creature.h"
#include "Game/PlatMgr.h"
#include "Game/EnemyMgr.h"
#include "Game/GameLightMgr.h"
#include "Game/GameSystem.h"
#include "Game/Generator.h"
#include "Game/GeneratorCache.h"
#include "Game/ItemBigFountain.h"
#include "Game/ItemMgr.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Particle2dMgr.h"
#include "Game/Onyon.h"
#include "Game/ParticleMgr.h"
#include "bos/TTitleMgr.h"
#include "Game/Pathfinder.h"
#include "Game/PresentableSection.h"
#include "Game/Pellet.h"
#include "Game/PlatMgr.h"
#include "Game/PlayData.h"
#include "Game/TreasureLight.h"
#include "Game/TuffConditions.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Game/RoomMapMgr.h"
#include "Game/Route.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/TexCaster.h"
#include "Game/TickHooks.h"
#include "Game/TimeMgr.h"
#include "Game/VsGameSection.h"
#include "Game/UpdateMgr.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Screen/Game2DMgr.h"
#include "Screen/newScreenMgr.h"
#include "Screen/screenScene.h"
#include "TSM/BossBgmFader.h"
#include "TSM/Navi.h"
#include "TSM/ObjCalc.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSGame.h"
#include "efx/TTfEffectMgr.h"
#include "qstl/game/navi_rules.h"
#include "qstl/os/rng.h"
#include "qstl/game_hooks.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "Game/NPlayerLink.h"
#include "qstl/game/nplayer.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ModelEffect.h"
#include "sysVTU/SectionHooks.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "sysVTU/TickTrace.h"
#include "sysVTU/Viewport.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/transform.h"

namespace Game {

bool hudHidden = false;
int BaseGameSection::sLoadWaits = 0;

namespace {

constexpr const char* kFile = "baseGameSection";
constexpr const char* kWaterTexture = "user/Arvell/mizu.bti";
constexpr const char* kEditFolder = "user/Tresh/vs/%s";
constexpr const char* kCaveInfoFolder = "user/Jossi/mapunits/caveinfo/%s";
// The tufflets' landing cry as a cut scene takes them in.
constexpr int kSoundTuffsLand = 10295;
// How far from its centre a gathering puts the tufflets.
constexpr float kGatherRadius = 50.0f;

void defaultRunOnDiscThread(DvdThreadRequest* request, IDelegate* delegate) {
  if (sys != nullptr) sys->runOnDvdThread(request, delegate);
}

BaseGameSection::Hooks gHooks;

struct DrawBufferRow {
  const char* opaqueName;
  const char* translucentName;
  int size;
  std::uint32_t opaqueSort;
};

constexpr DrawBufferRow kDrawBuffers[BaseGameSection::kDrawBufferCount] = {
    {"normal", "normal", 128, 0},      {"normal-fogoff", "normal", 1, 0}, {"map", "map", 1, 5},
    {"tuff", "tuff", 1, 0},            {"post", "post", 1, 0},            {"2d", "2d", 1, 0},
    {"first", "first", 1, 0},          {"postshadow", "postshadow", 1, 0},
    {"objectlast", "objectlast", 1, 0}, {"farm", "farm", 1, 0},
};

// The versus floor's enemies, as the section is told them.
// The matrix-calculation mode of the enemies' models.
constexpr int kEnemyModelType = 0;
// The tuff models keep matrices for both game viewports.
constexpr int kTuffViews = 2;
constexpr int kVersusEnemies[][2] = {{55, 4}, {23, 4}, {19, 12}, {93, 2}, {24, 4}, {25, 4}, {14, 20}};

// The map's box as the cell managers are made over it: the map widens an
// inverted sentinel box; a box it never widened is a single cell at the
// origin, not a pyramid over 25.6 million units.
void mapRect(float rect[4], float cellSize) {
  rect[0] = BaseGameSection::kUntouchedBoxExtent;
  rect[1] = BaseGameSection::kUntouchedBoxExtent;
  rect[2] = -BaseGameSection::kUntouchedBoxExtent;
  rect[3] = -BaseGameSection::kUntouchedBoxExtent;
  if (mapMgr != nullptr) {
    BoundBox box;
    box.mMin = Vector3f(rect[0], rect[0], rect[1]);
    box.mMax = Vector3f(rect[2], rect[2], rect[3]);
    mapMgr->getBoundBox(box);
    rect[0] = box.mMin.x;
    rect[1] = box.mMin.z;
    rect[2] = box.mMax.x;
    rect[3] = box.mMax.z;
  }
  if (!(rect[0] <= rect[2]) || !(rect[1] <= rect[3])) {
    rect[0] = 0.0f;
    rect[1] = 0.0f;
    rect[2] = cellSize;
    rect[3] = cellSize;
  }
}


}  // namespace

BaseGameSection::Hooks& BaseGameSection::Hooks::get() { return gHooks; }

void BaseGameSection::Hooks::restoreDefaults() {
  gHooks = Hooks();
  gHooks.runOnDiscThread = &defaultRunOnDiscThread;
}

void reset_world_globals() {
  hudHidden = false;
  TimeMgr::daySpeedFactor = 1.0f;
  gameSystem = nullptr;
  timeMgr = nullptr;
  updateMgr = nullptr;
  mapMgr = nullptr;
  cellMgr = nullptr;
  platCellMgr = nullptr;
  mapRoomCellMgr = nullptr;
  pathfinder = nullptr;
  pelletMgr = nullptr;
  Radar::mgr = nullptr;
  generalEnemyMgr = nullptr;
  naviMgr = nullptr;
  tuffMgr = nullptr;
  TuffMgr::sBirthMode = 0;
  FakeTuff::sAnimMgr = nullptr;
  efx::tfEffectMgr = nullptr;
  rumbleMgr = nullptr;
  carryNumberMgr = nullptr;
  lifeGaugeMgr = nullptr;
  Farm::farmMgr = nullptr;
  cameraMgr = nullptr;
  shadowMgr = nullptr;
  platMgr = nullptr;
  moviePlayer = nullptr;
  platMgr = nullptr;
  defaultGenMgr = nullptr;
  initGenMgr = nullptr;
  limitGenMgr = nullptr;
  plantsGenMgr = nullptr;
  dayGenMgr = nullptr;
  TexCaster::mgr = nullptr;
  itemMgr = nullptr;
  ItemMgr::clearManagerPointers();
  VsGame::tallies = VsGame::Tallies();
  BaseGameSection::sLoadWaits = 0;
  // The cell pass's first-pass switch, the partner of a pair test and the
  // platform settings.
  CellPyramid::resetPassMethod();
  CellPyramid::sUpdating = nullptr;
  Creature::resetCollisionGlobals();
  PlatMgr::resetSettings();
  // The ships' shared pass sound is armed again, as at boot.
  Onyon::sShipPassSoundArmed = 1;
}

BaseGameSection::BaseGameSection(QKRHeap* heap, bool makeDisplay) : BaseHIOSection(nullptr, heap, makeDisplay) {
  if (gHooks.runOnDiscThread == nullptr) gHooks.runOnDiscThread = &defaultRunOnDiscThread;
  installNPlayerLink();
  rumbleMgr = nullptr;
  carryNumberMgr = nullptr;
  mFadeObject = &mFaderDraw;
  TickTrace::sCurrentFader = &mCurrentFader;
  // Frames between ticks draw the play sections only, and only while they play.
  usePresentableSection();
}

BaseGameSection::~BaseGameSection() {
  if (TickTrace::sCurrentFader == &mCurrentFader) TickTrace::sCurrentFader = nullptr;
  // A section left during a day or floor lets its float memory go first,
  // so no program-wide pointer outlives it.
  if (mFloatHeap != nullptr) clearFloatMemory();
  destroyZoomView();
  // What the section published goes with its heap.
  if (gameSystem != nullptr && gameSystem->mSection == this) {
    delete gameSystem;
    gameSystem = nullptr;
  }
  if (ParticleMgr::sInstance != nullptr) {
    ParticleMgr::sInstance->deleteTuffEffectMgr();
    ParticleMgr::deleteInstance();
  }
  if (tuffMgr != nullptr) {
    if (gameSystem != nullptr) gameSystem->removeObjectMgr(tuffMgr);
    delete tuffMgr;
    tuffMgr = nullptr;
  }
  delete naviMgr;
  naviMgr = nullptr;
  // The pools lived on the float (or a scene's) heap, freed whole before.
  if (pelletMgr != nullptr) pelletMgr->forgetObjects();
  delete pelletMgr;
  pelletMgr = nullptr;
  delete Radar::mgr;
  Radar::mgr = nullptr;
  delete updateMgr;
  updateMgr = nullptr;
  // The section's own frame-buffer texture, even when a state swapped it.
  if (QUTTexture* own = mSavedFbTexture != nullptr ? mSavedFbTexture : mFbTexture) {
    own->releaseOwned();
    QKRDelete(own);
  }
  if (mWaterTexture != nullptr) QKRDelete(mWaterTexture);
  delete mTreasureLightMgr;
  mTreasureLightMgr = nullptr;
  delete mOpaBuffers;
  delete mXluBuffers;
  delete mCaveInfo;
  if (mOwnMoviePlayer != nullptr) {
    if (moviePlayer == mOwnMoviePlayer) moviePlayer = nullptr;
    delete mOwnMoviePlayer;
  }
}

void BaseGameSection::trace(const char* step) const {
  if (gHooks.trace != nullptr) gHooks.trace(step);
}

CellPyramid* BaseGameSection::makeCellMgr(const char* name, float cellSize) {
  if (gHooks.trace != nullptr) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %d", name, static_cast<int>(cellSize));
    gHooks.trace(line);
  }
  float rect[4];
  mapRect(rect, cellSize);
  auto* pyramid = new CellPyramid();
  if (pyramid != nullptr) pyramid->create(rect, cellSize);
  return pyramid;
}

bool BaseGameSection::requestFinish() {
  mIsMainActive = 0;
  return true;
}

std::uint32_t BaseGameSection::getCourseCode() { return makeFourCharId("none"); }

// Construction and init.

void BaseGameSection::createGameSystem() {
  auto* system = new GameSystem(this);
  gameSystem = system;
  if (system != nullptr) system->init();
}

void BaseGameSection::emptyFrame(bool ortho) {
  SectionHooks& hooks = SectionHooks::get();
  hooks.beginFrame();
  hooks.beginRender();
  q3dSys.initDrawState();
  vesper::vx::set_viewport(0.0f, 0.0f, 608.0f, 480.0f, 0.0f, 1.0f);
  vesper::vx::set_scissor(0, 16, 608, 448);
  if (ortho && mGraphics != nullptr) mGraphics->setOrtho2D();
  hooks.endRender();
}

void BaseGameSection::onExit() {
  // The screens' archives live in the program-wide 2D resource manager,
  // past this section's heap: the last scene's goes now, while everything
  // its objects reach still stands.
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens != nullptr && !screens->closeWithSection()) Sys::panic(kFile, __LINE__, "T2Assert");
}

void BaseGameSection::init() {
  mCaptureFlags = 0;
  mAppraisalCreature = nullptr;
  if (sys != nullptr && sys->mDvdStatus != nullptr) sys->mDvdStatus->mDisplayValue = 480;
  trace("init");
  qstl::game_hooks::section_nonsim_enter();
  emptyFrame(true);
  gHooks.runOnDiscThread(&mLoadRequest, &mCreateSystemStep);
  waitSyncLoad(true);
  SectionHooks::get().endFrame();
  qstl::game_hooks::section_nonsim_leave();
  initHIO(nullptr);
  mTreasureLightMgr = new TreasureLight::Mgr();
  if (moviePlayer == nullptr) {
    mOwnMoviePlayer = new MoviePlayer();
    moviePlayer = mOwnMoviePlayer;
  }
  if (mDisplay != nullptr) {
    sys->setFrameRate(2);
  } else {
    sys->mFrameRate = 2.0f;
    sys->mDeltaTime = 2.0f / 60.0f;
  }
  initDrawBuffers();
  mIsInitDone = true;
  mapMgr = nullptr;
  cw::Lib2D::create();
  // The screens of a game section know they run in one.
  if (Screen::Game2DMgr* screens = Screen::Game2DMgr::create()) screens->getScreenMgr()->mIsGameSection = 1;
  mFbCapturePos[0] = 0;
  mFbCapturePos[1] = 0;
  onInit();
  mAppraisalState = 0;
}

void BaseGameSection::drawInit(Graphics&, int phase) {
  if (phase == 2) onFadeOut();
}

void BaseGameSection::initDrawBuffers() {
  trace("initDrawBuffers");
  mOpaBuffers = new Sys::DrawBuffers();
  mXluBuffers = new Sys::DrawBuffers();
  if (mOpaBuffers == nullptr || mXluBuffers == nullptr) return;
  mOpaBuffers->setName("OPA");
  mXluBuffers->setName("XLU");
  mOpaBuffers->allocate(kDrawBufferCount);
  mXluBuffers->allocate(kDrawBufferCount);
  for (int i = 0; i < kDrawBufferCount; ++i) {
    const DrawBufferRow& row = kDrawBuffers[i];
    Sys::DrawBuffer::CreateArg opaque;
    opaque.mSize = row.size;
    opaque.mName = row.opaqueName;
    opaque.mSortType = row.opaqueSort;
    if (Sys::DrawBuffer* buffer = mOpaBuffers->get(i)) buffer->create(opaque);
    Sys::DrawBuffer::CreateArg translucent;
    translucent.mSize = row.size;
    translucent.mName = row.translucentName;
    translucent.mFlags = Sys::DrawBuffer::kTranslucent;
    if (Sys::DrawBuffer* buffer = mXluBuffers->get(i)) buffer->create(translucent);
  }
  addToDebugTree(mOpaBuffers);
  addToDebugTree(mXluBuffers);
  setDrawBuffer(0);
}

void BaseGameSection::setDrawBuffer(int index) {
  if (index < 0 || index >= kDrawBufferCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mDrawBufferIndex = index;
  if (mOpaBuffers != nullptr && mXluBuffers != nullptr && mOpaBuffers->mCount == kDrawBufferCount &&
      mXluBuffers->mCount == kDrawBufferCount) {
    q3dSys.mDrawBuffer[0] = mOpaBuffers->get(index)->mBuffer;
    q3dSys.mDrawBuffer[1] = mXluBuffers->get(index)->mBuffer;
  }
}

// The disc-thread waits.

void BaseGameSection::waitSyncLoad(bool noPause) {
  ++sLoadWaits;
  qstl::game_hooks::section_nonsim_enter();
  SectionHooks& hooks = SectionHooks::get();
  hooks.endFrame();
  if (!noPause && gameSystem != nullptr) gameSystem->setPause(true, "waitSyncLoad", 3);
  for (int frames = 0;; ++frames) {
    hooks.beginFrame();
    hooks.beginRender();
    q3dSys.initDrawState();
    vesper::vx::set_viewport(0.0f, 0.0f, 608.0f, 480.0f, 0.0f, 1.0f);
    vesper::vx::set_scissor(0, 16, 608, 448);
    hooks.endRender();
    if (mLoadRequest.mState == DvdThreadRequest::kDone) break;
    if (gHooks.waitFrameLimit > 0 && frames >= gHooks.waitFrameLimit) {
      // A step that never finishes would hold the game here for ever.
      Sys::panic(kFile, __LINE__, "waitSyncLoad: the disc step did not finish\n");
      break;
    }
    hooks.endFrame();
  }
  if (!noPause && gameSystem != nullptr) gameSystem->setPause(false, "waitSyncLoad", 3);
  qstl::game_hooks::section_nonsim_leave();
}

void BaseGameSection::runOnDiscThreadAndWait(IDelegate* delegate, bool noPause) {
  gHooks.runOnDiscThread(&mLoadRequest, delegate);
  waitSyncLoad(noPause);
}

void BaseGameSection::startFixMemorySetup() {
  trace("startFixMemorySetup");
  qstl::game_hooks::section_nonsim_enter();
  emptyFrame(false);
  gHooks.runOnDiscThread(&mLoadRequest, &mFixMemoryStep);
  waitSyncLoad(false);
  SectionHooks::get().endFrame();
  qstl::game_hooks::section_nonsim_leave();
}

// Fix memory: runs on the disc thread.
void BaseGameSection::setupFixMemory() {
  trace("fix water texture");
  {
    std::uint32_t size = 0;
    void* image = QKRDvdRipper::loadToMainRam(kWaterTexture, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
    if (image != nullptr) {
      mWaterTexture = new (4) QUTTexture();
      if (mWaterTexture != nullptr) mWaterTexture->storeImage(image, 0, size);
    }
  }

  trace("fix frame-buffer texture");
  {
    const vesper::vi::VideoMode* mode = System::getRenderModeObj();
    mFbTexture = new (4) QUTTexture();
    // In the section's heap beside the models: a model whose texture entry
    // is pointed at the copy (the water, the glass treasures) reaches its
    // image by an offset from that entry.
    if (mFbTexture != nullptr && mode != nullptr) {
      mFbTexture->createBuffer(static_cast<std::uint16_t>(mode->fb_width / 2),
                               static_cast<std::uint16_t>(mode->efb_height / 2), 4, QKRHeap::getCurrentHeap());
    }
    if (gameSystem != nullptr) gameSystem->mFrameBufferTexture = mFbTexture;
  }

  trace("fix particles");
  if (ParticleMgr::sInstance == nullptr) {
    createParticleMgr();
    if (ParticleMgr* particles = ParticleMgr::sInstance) {
      particles->createHeap(ParticleMgr::kEffectHeapSize);
      particles->createMgr("user/Bostrin/effect/game.qpc", 2000, 300);
      // The nests' landing spots are made from data kept in the effect heap.
      particles->beginUseHeap();
      if (auto* spots = new efx::OnyonSpotData()) spots->registerData();
      particles->endUseHeap();
      particles->createTuffEffectMgr();
    }
  }
  TParticle2dMgr::createHeap(256000);
  TParticle2dMgr::createMgr("user/Bostrin/effect/eff2d_game2d.qpc", 468, 40);

  trace("fix update manager");
  updateMgr = new UpdateMgr();
  if (updateMgr != nullptr) updateMgr->create(3);

  trace("fix captains");
  if (naviMgr == nullptr) {
    naviMgr = new NaviMgr(t2_vs_players());
    if (naviMgr != nullptr) {
      naviMgr->loadResources();
      if (gameSystem != nullptr) gameSystem->addObjectMgr(naviMgr);
    }
  }

  trace("fix tuffs");
  if (tuffMgr == nullptr) {
    tuffMgr = new TuffMgr();
    if (tuffMgr != nullptr) {
      if (gameSystem != nullptr) gameSystem->addObjectMgr(tuffMgr);
      tuffMgr->loadResources(kTuffViews);
    }
  }

  trace("fix pellets");
  if (pelletMgr == nullptr) pelletMgr = new PelletMgr();
  if (pelletMgr != nullptr && gameSystem != nullptr) gameSystem->addObjectMgr(pelletMgr);
  // The radar points of the section's objects.
  if (Radar::mgr == nullptr) Radar::mgr = new Radar::Mgr();
  onSetupFixMemoryEnd();
}

// Float memory.

void BaseGameSection::allocateEnemies() {
  if (generalEnemyMgr == nullptr || generalEnemyMgr->mHeap != nullptr) return;
  generalEnemyMgr->allocateEnemys(kEnemyModelType, -1);
  generalEnemyMgr->setupAnimSounds();
  t2_trace_enemy_heap();
}

void BaseGameSection::createFloatHeap() {
  QKRHeap* current = QKRHeap::getCurrentHeap();
  mHeapBeforeFloat = current;
  mFloatHeap = QKRExpHeap::create(0xFFFFFFFFu, current, false);
  if (mFloatHeap == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  QKRHeap::makeCurrent(mFloatHeap);
  onSetupFloatMemoryStart();
}

void BaseGameSection::setupFloatMemory() {
  trace("float flags");
  if (gameSystem != nullptr) gameSystem->resetFlag(GameSystem::kFloorReady);
  // No radar point outlives the floor it was placed on.
  if (Radar::mgr != nullptr) Radar::mgr->clear();

  trace("float sound objects");
  if (TSM::ObjMgr::sInstance != nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
  } else {
    new TSM::ObjMgr();
  }
  if (TSM::BossBgmFader::Mgr::getInstance() != nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
  } else {
    new TSM::BossBgmFader::Mgr();
  }

  trace("float heap");
  createFloatHeap();
  if (mFloatHeap == nullptr) return;

  trace("float captain model");
  if (naviMgr != nullptr) naviMgr->loadSecondModel();

  trace("float gauges");
  const bool story = gameSystem != nullptr && gameSystem->isMode(kModeStory);
  carryNumberMgr = new CarryInfoMgr(story ? 48 : 64);
  lifeGaugeMgr = new LifeGaugeMgr();
  platMgr = new PlatMgr();
  shadowMgr = new ShadowMgr(2);
  addToDebugTree(shadowMgr);

  trace("float lights");
  initLights();

  trace("float captains");
  // The captains outlive the day; their sound holders come with its
  // sound-object list.
  if (naviMgr != nullptr) naviMgr->createSoundHolders();
  mControllers[0] = new Controller(Controller::kPort1);
  mControllers[1] = new Controller(Controller::kPort2);
  for (int i = 0; i < 2; ++i) mPlayCameras[i] = new PlayCamera(naviMgr != nullptr ? naviMgr->getAt(i) : nullptr);
  {
    void* const pads[2] = {mControllers[0], mControllers[1]};
    void* const cameras[2] = {mPlayCameras[0], mPlayCameras[1]};
    qstl::nplayer::setup_controllers(this, pads, cameras);
  }

  trace("float cameras");
  cameraMgr = new CameraMgr();
  if (cameraMgr != nullptr) {
    cameraMgr->init();
    addToDebugTree(cameraMgr);
  }
  {
    Camera* cameras[2] = {mPlayCameras[0], mPlayCameras[1]};
    mBlendCamera = new BlendCamera(2, cameras);
  }
  mIsSplitBlending = false;
  rumbleMgr = new RumbleMgr();
  if (rumbleMgr != nullptr) {
    rumbleMgr->init();
    addToDebugTree(rumbleMgr);
  }

  trace("float items");
  itemMgr = new ItemMgr();
  if (itemMgr != nullptr) {
    // Versus and challenge stages have every family; else the place's.
    const bool cave = gameSystem != nullptr && gameSystem->mIsInCave != 0;
    const int place = isVersusSection() ? ItemMgr::kUnderground | ItemMgr::kAboveGround
                                        : (cave ? ItemMgr::kUnderground : ItemMgr::kAboveGround);
    ItemMgr::createManagers(itemMgr, place);
    if (gameSystem != nullptr) gameSystem->addObjectMgr(itemMgr);
  }

  trace("float tuffs");
  if (tuffMgr != nullptr) tuffMgr->allocTuffs(TuffMgr::kCapacity);

  trace("float enemies");
  generalEnemyMgr = new GeneralEnemyMgr();
  if (generalEnemyMgr != nullptr && gameSystem != nullptr) gameSystem->addObjectMgr(generalEnemyMgr);

  trace("float map");
  onSetupFloatMap();
  // The pellets' pools and files come on the float heap once the floor has
  // marked the configs it uses: a cave floor in its build, above ground
  // once the course's generator files are read.
  mPelletResourcesReady = false;
  const bool caveFloor = mapMgr == nullptr;
  if (caveFloor) setupCaveFloor();
  TexCaster::Mgr::create();
  // The floor's way points were laid out room by room, its doors' at
  // height 0: they come onto the merged ground and learn its water.
  if (caveFloor && mapMgr != nullptr && mapMgr->mRouteMgr != nullptr) mapMgr->mRouteMgr->refreshFlags();

  trace("float path finder");
  pathfinder = nullptr;
  if (mapMgr != nullptr && mapMgr->mRouteMgr != nullptr) {
    pathfinder = new Pathfinder();
    if (pathfinder != nullptr) pathfinder->setup(100, mapMgr->mRouteMgr);
  }

  trace("float cells");
  cellMgr = makeCellMgr("CellMgr", 108.0f);
  const bool inCave = gameSystem != nullptr && gameSystem->mIsInCave != 0;
  if (!inCave && platCellMgr == nullptr) platCellMgr = makeCellMgr("PlatCellMgr", 128.0f);
  if (inCave) {
    if (auto* rooms = dynamic_cast<RoomMapMgr*>(mapMgr)) rooms->registerRooms();
  }

  trace("float viewports");
  if (mGraphics != nullptr) initViewports(*mGraphics);
  qstl::nplayer::setup_viewports();

  trace("float generators");
  initGenerators();
  // A floor without generator files.
  setupPelletResources();
  // Every item is placed (cave floor and generators) with the map, cells
  // and object managers in place: the items find what they depend on (a
  // barrel over a hole or entrance, a seesaw's partner, a story geyser
  // erupting).
  if (itemMgr != nullptr) itemMgr->resolveDependencies();
  // Every count is in (generators, cave floor, versus stage): the enemy
  // heap and the managers of the counted types (above ground the
  // generators made them before generating).
  allocateEnemies();

  trace("float start angle");
  // The play cameras follow the captains: without them (a world with no
  // creatures yet) the cameras stay as made.
  const bool captains = naviMgr != nullptr && naviMgr->getAt(0) != nullptr && naviMgr->getAt(1) != nullptr;
  if (cameraMgr != nullptr && cameraMgr->getCamera(0) != nullptr && captains) {
    cameraMgr->initCameras(CameraMgr::kModeFirst);
    const float mapAngle = mapMgr != nullptr ? mapMgr->getStartAngle() * (180.0f / 3.1415927f) : 0.0f;
    const float angle = gameSystem != nullptr && gameSystem->mAIConstants != nullptr
                            ? gameSystem->mAIConstants->startCameraAngle(mapAngle)
                            : mapAngle * (3.1415927f / 180.0f);
    cameraMgr->setCameraAngle(wrapAngle(angle), CameraMgr::kSelectAll);
    cameraMgr->controllerLock(CameraMgr::kSelectAll);
  }

  trace("float finish");
  // The treasures and items the floor's enemies will drop are born and
  // parked.
  if (itemMgr != nullptr) itemMgr->setupDone();
  PelletBirthBuffer::birthAll();
  onSetupFloatMemoryEnd();

  trace("float done");
  if (gameSystem != nullptr) gameSystem->setFlag(GameSystem::kFloorReady);
  std::printf("<float> Done\n");
}

bool BaseGameSection::setupCaveFloor() {
  if (gameSystem != nullptr) gameSystem->mIsInCave = 1;
  const bool versus = gameSystem != nullptr && gameSystem->isVersusMode();
  Cave::EditMapSet* editMap = nullptr;
  if (versus && std::strcmp(getEditFilename(), "random") != 0) {
    char path[128];
    std::snprintf(path, sizeof path, kEditFolder, getEditFilename());
    trace("read edit file");
    trace(path);
    editMap = new Cave::EditMapSet();
    if (editMap != nullptr && editMap->read(path)) editMap->select(getEditNumber());
  }
  if (mCaveInfo == nullptr) {
    char path[256];
    std::snprintf(path, sizeof path, kCaveInfoFolder, getCaveFilename());
    trace("read cave info");
    mCaveInfo = Cave::CaveInfo::load(path);
    if (mCaveInfo != nullptr && dropsPelletPlants()) mCaveInfo->zeroPelletPlantWeights();
  }
  bool built = false;
  // The floor's random builder, unless one was put in place already; it
  // goes with the float heap.
  if (mCaveInfo != nullptr && Cave::randMapMgr == nullptr) Cave::randMapMgr = new Cave::GeneratedRandMapMgr();
  if (mCaveInfo != nullptr && Cave::randMapMgr != nullptr) {
    auto* map = new RoomMapMgr(mCaveInfo);
    if (map != nullptr) {
      mapMgr = map;
      map->createRandomMap(getCurrFloor() < 0 ? 0 : getCurrFloor(), editMap);
      if (gameSystem != nullptr) gameSystem->addObjectMgr(map);
      built = true;
    }
  }
  if (versus) {
    for (const auto& enemy : kVersusEnemies) {
      GameMessageVsAddEnemy message(enemy[0], enemy[1]);
      sendMessage(&message);
    }
  }
  platCellMgr = makeCellMgr("PlatCellMgr", 128.0f);
  mapRoomCellMgr = makeCellMgr("MapRoomCellMgr", 170.0f);
  if (auto* rooms = dynamic_cast<RoomMapMgr*>(mapMgr)) {
    rooms->registerRooms();
    rooms->createGlobalCollision();
  }
  // The layout has marked the pellets it places: their files load before
  // any is born.
  setupPelletResources();
  // Every count of the floor is in: the enemies, then the floor's objects
  // (the captains are placed at the nests afterwards).
  allocateEnemies();
  createMapObjects();
  if (getCurrFloor() == 0 && playData != nullptr) playData->mCaveSaveData.mBlackmanAlive = 1;
  return built;
}

void BaseGameSection::setupPelletResources() {
  if (mPelletResourcesReady) return;
  mPelletResourcesReady = true;
  if (pelletMgr != nullptr) pelletMgr->setupResources();
}

void BaseGameSection::createMapObjects() {
  if (auto* rooms = dynamic_cast<RoomMapMgr*>(mapMgr)) rooms->placeObjects();
}

void BaseGameSection::clearFloatMemory() {
  trace("clear texture casters");
  TexCaster::Mgr::destroy();
  trace("clear sound scene");
  if (mSoundScene != nullptr && TSSystem::SceneMgr::sInstance != nullptr) {
    TSSystem::SceneMgr::sInstance->deleteScene(mSoundScene);
  }
  mSoundScene = nullptr;
  // The captains' sound holders are in the float heap and in the list.
  if (naviMgr != nullptr) naviMgr->releaseSoundHolders();
  if (TSM::ObjMgr::sInstance != nullptr) QKRDelete(TSM::ObjMgr::sInstance);
  if (TSM::BossBgmFader::Mgr* fader = TSM::BossBgmFader::Mgr::getInstance()) QKRDelete(fader);
  if (ParticleMgr::sInstance != nullptr) {
    ParticleMgr::sInstance->killAll();
    ParticleMgr::sInstance->clearScene();
  }
  trace("clear pointers");
  // The appraisal's camera, viewport and record were made in the float
  // heap, and its subject lived there.
  destroyZoomView();
  mAppraisalCreature = nullptr;
  mAppraisalState = kZoomOff;
  platCellMgr = nullptr;
  cellMgr = nullptr;
  mapRoomCellMgr = nullptr;
  if (mOpaBuffers != nullptr) mOpaBuffers->frameInitAll();
  if (mXluBuffers != nullptr) mXluBuffers->frameInitAll();
  // The kind table was made in the float heap.
  GenObjectFactory::sFactory = nullptr;
  trace("clear debug tree");
  if (rumbleMgr != nullptr) rumbleMgr->remove();
  if (cameraMgr != nullptr) cameraMgr->remove();
  if (shadowMgr != nullptr) shadowMgr->remove();
  clearGeneratorMgrs();
  trace("clear managers");
  // The captains die with the float heap; their manager forgets them.
  if (naviMgr != nullptr) naviMgr->forgetAll();
  // The floor's pellets die with the float heap; their manager forgets them.
  if (pelletMgr != nullptr) pelletMgr->forgetObjects();
  // The tuffs are taken down while the float heap that holds them stands.
  if (tuffMgr != nullptr) tuffMgr->releaseTuffs();
  // The enemy heap goes in one piece, its enemies killed first.
  if (generalEnemyMgr != nullptr) generalEnemyMgr->releaseHeap();
  if (gameSystem != nullptr) {
    if (generalEnemyMgr != nullptr) gameSystem->removeObjectMgr(generalEnemyMgr);
    if (mapMgr != nullptr) gameSystem->removeObjectMgr(mapMgr);
    if (itemMgr != nullptr) gameSystem->removeObjectMgr(itemMgr);
  }
  // The item families and the cave info lived in the float heap.
  ItemMgr::clearManagerPointers();
  itemMgr = nullptr;
  mCaveInfo = nullptr;
  mapMgr = nullptr;
  onClearFloatMap();
  mapMgr = nullptr;
  carryNumberMgr = nullptr;
  lifeGaugeMgr = nullptr;
  platMgr = nullptr;
  // The lights die with the float heap.
  if (ParticleMgr::sInstance != nullptr && ParticleMgr::sInstance->mLightMgr == mLightMgr) {
    ParticleMgr::sInstance->mLightMgr = nullptr;
  }
  if (shadowMgr != nullptr) shadowMgr->setShadowColourSource(nullptr);
  mLightMgr = nullptr;
  // Captains 2 and 3's pads and cameras: nothing points at them once the
  // float heap goes.
  qstl::nplayer::teardown();
  // The camera manager keeps its parameter blocks outside the float heap.
  delete cameraMgr;
  cameraMgr = nullptr;
  shadowMgr = nullptr;
  mBlendCamera = nullptr;
  mPlayCameras[0] = nullptr;
  mPlayCameras[1] = nullptr;
  // The pads are in the kit's pad list: they leave it before their heap goes.
  for (Controller*& pad : mControllers) {
    delete pad;
    pad = nullptr;
  }
  rumbleMgr = nullptr;
  generalEnemyMgr = nullptr;
  pathfinder = nullptr;
  mSplitter = nullptr;
  if (mGraphics != nullptr) mGraphics->clearViewports();
  trace("clear float heap");
  if (mFloatHeap != nullptr) {
    mFloatHeap->destroy();
    mFloatHeap = nullptr;
  }
  QKRHeap::makeCurrent(mHeapBeforeFloat);
}

void BaseGameSection::initResources() {
  startFixMemorySetup();
  setupFloatMemory();
}

void BaseGameSection::initLights() {
  mLightMgr = new GameLightMgr();
  if (mLightMgr == nullptr) return;
  if (gameSystem != nullptr) mLightMgr->mTimeMgr = gameSystem->mTimeMgr;
  if (shadowMgr != nullptr) shadowMgr->setShadowColourSource(&mLightMgr->mShadowColor);
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->mLightMgr = mLightMgr;
}

void BaseGameSection::initViewports(Graphics& graphics) {
  mSplitter = new (4) HorizonalSplitter(&graphics);
  setSplit(false);
  for (int i = 0; i < 2; ++i) {
    Viewport* viewport = graphics.getViewport(i);
    if (viewport == nullptr) continue;
    viewport->setCamera(mPlayCameras[i]);
    if (mPlayCameras[i] != nullptr) viewport->updateCameraAspect();
    if (shadowMgr != nullptr) shadowMgr->setViewport(viewport, i);
    if (cameraMgr != nullptr) cameraMgr->setViewport(viewport, i);
  }
  if (ParticleMgr::sInstance != nullptr) {
    ParticleMgr::sInstance->setViewports(graphics);
    ParticleMgr::sInstance->startTuffEffects();
  }
}

// The tick.

bool BaseGameSection::generatorsRun() const {
  return defaultGenMgr != nullptr && (gameSystem == nullptr || !gameSystem->isMode(kModePictureBook));
}

void BaseGameSection::clearGeneratorMgrs() {
  for (GeneratorMgr*& mgr : {std::ref(defaultGenMgr), std::ref(initGenMgr), std::ref(limitGenMgr),
                             std::ref(plantsGenMgr), std::ref(dayGenMgr)}) {
    if (mgr != nullptr) mgr->remove();
    mgr = nullptr;
  }
  // The file generators die with the float heap: the cache lets them go.
  if (generatorCache != nullptr) generatorCache->clearGenerators();
}

void BaseGameSection::doAnimationPhase() {
  trace("doAnim");
  if (generatorsRun() && naviMgr != nullptr && naviMgr->getAt(0) != nullptr) {
    const Vector3f position = naviMgr->getAt(0)->getPosition();
    defaultGenMgr->setRefPosition(position);
    initGenMgr->setRefPosition(position);
    limitGenMgr->setRefPosition(position);
    plantsGenMgr->setRefPosition(position);
    dayGenMgr->setRefPosition(position);
  }
  if (pathfinder != nullptr) pathfinder->update();
  trace("gameSys-da");
  if (gameSystem != nullptr) gameSystem->doAnimation();
  if (ParticleMgr::sInstance != nullptr && (gameSystem == nullptr || gameSystem->mIsMenuFreeze == 0)) {
    trace("particle anim");
    ParticleMgr::sInstance->doAnimation();
  }
  if (gameSystem == nullptr || !gameSystem->isMode(kModePictureBook)) {
    trace("generators anim");
    if (generatorsRun()) {
      defaultGenMgr->update();
      initGenMgr->update();
      limitGenMgr->update();
      plantsGenMgr->update();
      dayGenMgr->update();
    }
    trace("updateSplit");
    updateSplit();
  }
}

void BaseGameSection::doEntryPhase() {
  trace("ENT-A");
  setDrawBuffer(0);
  trace("ENT-GSYS");
  if (gameSystem != nullptr) gameSystem->doEntry();
  trace("ENT-REST");
  if (ParticleMgr::sInstance != nullptr) {
    setDrawBuffer(1);
    ParticleMgr::sInstance->doEntry();
  }
}

void BaseGameSection::viewCalcViewport(Viewport* viewport) {
  if (viewport->mCamera != nullptr) {
    if (Matrix34* matrix = viewport->getMatrix(false)) {
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) q3dSys.mViewMtx[r][c] = matrix->mMatrix[r][c];
      }
    }
  }
  const int n = viewport->mIndex;
  trace("view");
  if (gameSystem != nullptr) gameSystem->doSetView(n);
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->doSetView(n);
  const bool generators = generatorsRun();
  if (generators) {
    for (GeneratorMgr* mgr : {defaultGenMgr, initGenMgr, limitGenMgr, plantsGenMgr, dayGenMgr}) mgr->setView(n);
  }
  if (gameSystem != nullptr) gameSystem->doViewCalc();
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->doViewCalc();
  if (generators) {
    for (GeneratorMgr* mgr : {defaultGenMgr, initGenMgr, limitGenMgr, plantsGenMgr, dayGenMgr}) mgr->viewCalc();
  }
}

bool BaseGameSection::doUpdate() {
  trace("t2_tick_begin");
  t2_tick_begin();
  trace("tick begin");
  if (gameSystem != nullptr) gameSystem->startFrame();
  // The cameras were updated by the tick's start hook (with the soft
  // pause's input lock lifted around it), in the tick, not in the frame's
  // draw: the order of tick and draw then cannot change what they read.
  trace("2d update");
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->update();
  if (mIsSplitBlending) {
    trace("split blend");
    blendSplitCameras();
  }
  if (mapMgr != nullptr) {
    trace("map anim");
    mapMgr->update();
  }
  doAnimationPhase();
  doEntryPhase();
  trace("per-frame updates");
  if (rumbleMgr != nullptr) rumbleMgr->update();
  if (shadowMgr != nullptr) shadowMgr->update();
  if (mLightMgr != nullptr) {
    mLightMgr->mCamera = mPlayCameras[0];
    mLightMgr->update();
  }
  if (carryNumberMgr != nullptr) carryNumberMgr->update();
  if (lifeGaugeMgr != nullptr) lifeGaugeMgr->update();
  SysShape::Model::setViewCalcModeImm();
  trace("t2_view_captain");
  t2_view_captain();
  if (mGraphics != nullptr) {
    for (int i = 0; i < mGraphics->mViewportCount; ++i) {
      Viewport* viewport = mGraphics->getViewport(i);
      if (viewport != nullptr && viewport->isVisible()) viewCalcViewport(viewport);
    }
  }
  trace("plat reset");
  if (platMgr != nullptr) platMgr->clearHitCounters();
  const bool softPaused = gameSystem != nullptr && gameSystem->isPausedSoft();
  if (!softPaused) {
    trace("doSim");
    if (gameSystem == nullptr || !gameSystem->isFlag(GameSystem::kNoCollision)) {
      trace("coll");
      if (cellMgr != nullptr) cellMgr->collisionPass();
    }
    if (gameSystem != nullptr) gameSystem->doSimulation(sys->mDeltaTime);
  }
  const bool frozen = gameSystem != nullptr && gameSystem->mIsMenuFreeze != 0;
  if (ParticleMgr::sInstance != nullptr && !frozen && !softPaused) {
    trace("particle");
    ParticleMgr::sInstance->update();
  }
  if (TParticle2dMgr::sInstance != nullptr) {
    trace("particle 2d");
    TParticle2dMgr::sInstance->update();
  }
  trace("onParticleStepDone");
  onParticleStepDone();
  if (gameSystem == nullptr || gameSystem->mIsMoviePause == 0) {
    trace("movie update");
    const bool twoPlayers = gameSystem != nullptr && gameSystem->isMultiplayerMode();
    if (moviePlayer != nullptr) moviePlayer->update(mControllers[0], twoPlayers ? mControllers[1] : nullptr);
  }
  trace("tick end");
  if (gameSystem != nullptr) gameSystem->endFrame();
  trace("t2_tick_checksum");
  t2_tick_checksum();
  return mIsMainActive != 0;
}

// The frame.

void BaseGameSection::doDraw(Graphics& graphics) {
  t2_view_captain();
  // The camera manager's input lock is simulation state: the draw pass
  // leaves it alone (a soft-paused tick renews it), so neither the tick
  // order nor the presentation can change what the next tick reads.
  trace("_draw3D_");
  draw3D(graphics);
  // The cut-scene player's layers: its loading screen over the world, its
  // messages over everything.
  const bool movieLayers = moviePlayer != nullptr && (gameSystem == nullptr || gameSystem->mIsMoviePause == 0);
  if (movieLayers) {
    trace("movie screen layer");
    moviePlayer->drawLoadScreen(graphics);
  }
  drawAfterMovieLayer(graphics);
  draw2D(graphics);
  // The treasure close-up over the screens (the appraisal screen has handed
  // it its area in this frame's draw), then the appraisal text over it.
  drawZoomView(graphics);
  draw2DOverlay(graphics);
  t2_draw_overlay(graphics);
  if (movieLayers) {
    trace("movie 2d layer");
    moviePlayer->drawMessage(graphics);
  }
}

void BaseGameSection::draw2D(Graphics& graphics) {
  q3dSys.reinitGraphics();
  graphics.setOrtho2D();
  draw2DScreens(graphics);
  if (mExtraCaptureTexture != nullptr) {
    mExtraCaptureTexture->capture(mExtraCapturePos[0], mExtraCapturePos[1], 4, false, false);
  } else if ((mCaptureFlags & 2) != 0) {
    if (mFbTexture != nullptr) mFbTexture->capture(mFbCapturePos[0], mFbCapturePos[1], 4, true, false);
    mCaptureFlags = static_cast<std::uint8_t>((mCaptureFlags & ~7u) | 5u);
  }
  graphics.setOrtho2D();
}

void BaseGameSection::draw2DOverlay(Graphics& graphics) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr || screens->getScreenMgr() == nullptr) return;
  trace("2d overlay");
  // The appraisal screen's text (in its text step only).
  screens->drawKanteiModel(graphics);
}

bool BaseGameSection::isHudScene(std::uint32_t type) {
  return type == 10000 || type == 10001 || type == 10002 || type == 10020 || type == 10023;
}

void BaseGameSection::draw2DScreens(Graphics& graphics) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr || screens->getScreenMgr() == nullptr) return;
  trace("2ddraw");
  // With the HUD hidden a play scene draws only its own steps, and nothing
  // while a cut scene plays.
  if (hudHidden && isHudScene(screens->getSceneType())) {
    if (moviePlayer != nullptr && moviePlayer->isPlaying()) return;
    if (Screen::SceneBase* scene = screens->getScreenMgr()->getCurrentScene()) {
      trace("2ddraw scene only");
      scene->setPort(graphics);
      scene->draw(graphics);
    }
    return;
  }
  screens->draw(graphics);
}

// Services to the game states.

void BaseGameSection::onMovieCommand(int command) {
  if (tuffMgr == nullptr) return;
  if (command == 3) {
    // The first day's opening takes the tufflets away.
    const bool firstDay = gameSystem != nullptr && gameSystem->isMode(kModeStory) && gameSystem->mTimeMgr != nullptr &&
                          gameSystem->mTimeMgr->mDayCount == 0;
    if (firstDay) tuffMgr->killAll();
  } else if (command == 2) {
    if (moviePlayer == nullptr || moviePlayer->isSkipping()) return;
    for (int i = 0; i < tuffMgr->mMax; ++i) {
      if (!tuffMgr->isLive(i)) continue;
      Tuff& tuff = tuffMgr->mArray[i];
      tuff.movie_begin(false);
      tuff.playSound(kSoundTuffsLand, false);
    }
  }
}

void BaseGameSection::startWipeOutFader(float duration) {
  mCurrentFader = &mWipeOutFader;
  mWipeOutFader.start(duration);
}

void BaseGameSection::startWipeInFader(float duration) {
  mCurrentFader = &mWipeInFader;
  mWipeInFader.start(duration);
}

void BaseGameSection::startWipeOutInFader(float duration) {
  mCurrentFader = &mWipeOutInFader;
  mWipeOutInFader.start(duration);
}

void BaseGameSection::setBlackFaderOpaque(float duration) {
  mCurrentFader = &mBlackFader;
  mBlackFader.mCovered = true;
  mBlackFader.start(duration);
}

void BaseGameSection::setBlackFaderTransparent(float duration) {
  mCurrentFader = &mBlackFader;
  mBlackFader.mCovered = false;
  mBlackFader.start(duration);
}

void BaseGameSection::startBlackWipe(float duration) {
  mCurrentFader = &mBlackFader;
  mBlackFader.start(duration);
}

void BaseGameSection::FaderDraw::draw(Graphics&) {
  if (mSection->mCurrentFader != nullptr) mSection->mCurrentFader->update();
}

bool BaseGameSection::FaderDraw::isRunning() const {
  const WipeBase* fader = mSection->mCurrentFader;
  if (fader == nullptr || !fader->isActive()) return false;
  return fader != &mSection->mBlackFader || mSection->mBlackFader.mCovered;
}

void BaseGameSection::setSplit(bool split) {
  mSplitFactor = split ? 0.5f : 1.0f;
  mSplitSide = split;
  mSplitRate = 0.0f;
  if (mSplitter != nullptr) mSplitter->split(mSplitFactor);
}

namespace {
void givePad(int captain, Controller* pad) {
  if (naviMgr == nullptr) return;
  if (Navi* navi = naviMgr->getAt(captain)) navi->mController = pad;
}

void giveCamera(int captain, PlayCamera* camera) {
  if (naviMgr == nullptr) return;
  if (Navi* navi = naviMgr->getAt(captain)) navi->mCamera = camera;
}

// The captain (none: kept), viewport and camera a cut scene starts from.
void setMovieView(Graphics* graphics, int captain, int viewport, PlayCamera* camera) {
  if (moviePlayer == nullptr) return;
  if (captain >= 0) moviePlayer->mDefaultActor = naviMgr != nullptr ? naviMgr->getAt(captain) : nullptr;
  moviePlayer->mDefaultCamera = camera;
  if (viewport >= 0 && graphics != nullptr) moviePlayer->mViewport = graphics->getViewport(viewport);
}

// The shown camera takes over the other's view (its previous view is the
// other's) and steps once.
void takeOverView(PlayCamera* shown, PlayCamera* other) {
  if (shown == nullptr || other == nullptr) return;
  if (shown->mViewMatrix != nullptr && other->mViewMatrix != nullptr) *shown->mViewMatrix = *other->mViewMatrix;
  shown->update();
}

// Which captain's camera the one-listener scenes hear from.
void setSoundPlayer(int index) {
  if (TSM::ObjCalcBase::getInstance() != nullptr) TSM::setListenerCamera(static_cast<std::uint8_t>(index));
}

// The listener and the music both follow the one captain the player steers.
void setSoundPlayerAndMusic(int index) {
  setSoundPlayer(index);
  TSGame::setMainBgmActiveNavi(static_cast<std::uint8_t>(index));
}
}  // namespace

void BaseGameSection::setPlayerViewMode(int mode) {
  givePad(0, nullptr);
  givePad(1, nullptr);
  switch (mode) {
    case kViewSplit:
      mSplitFactor = 0.5f;
      mSplitRate = 0.0f;
      if (mSplitter != nullptr) mSplitter->split(0.5f);
      if (cameraMgr != nullptr) cameraMgr->changePlayerMode(CameraMgr::kModeSplit, &mCameraModeDelegate);
      break;
    case kViewSecond:
      mSplitFactor = 0.0f;
      mSplitRate = 0.0f;
      if (mSplitter != nullptr) mSplitter->split(0.0f);
      takeOverView(mPlayCameras[1], mPlayCameras[0]);
      if (cameraMgr != nullptr) cameraMgr->changePlayerMode(CameraMgr::kModeSecond, &mCameraModeDelegate);
      showViewport(1);
      break;
    case kViewFirst:
      mSplitFactor = 1.0f;
      mSplitRate = 0.0f;
      if (mSplitter != nullptr) mSplitter->split(1.0f);
      takeOverView(mPlayCameras[0], mPlayCameras[1]);
      if (cameraMgr != nullptr) cameraMgr->changePlayerMode(CameraMgr::kModeFirst, &mCameraModeDelegate);
      showViewport(0);
      break;
    default:
      break;
  }
  mPlayerViewMode = mode;
}

void BaseGameSection::showViewport(int index) {
  if (mGraphics == nullptr || mGraphics->mViewportCount <= index) return;
  Viewport* viewport = mGraphics->getViewport(index);
  mGraphics->mCurrentViewport = viewport;
  if (mLightMgr != nullptr) mLightMgr->setViewport(viewport);
}

void BaseGameSection::onCameraModeChanged(int /*mode*/) {
  applyPlayerViewMode();
  if (gameSystem == nullptr || !gameSystem->isMode(kModeStory) || playData == nullptr) return;
  if (!playData->isDemoFlag(37) || playData->isDemoFlag(38)) return;
  Navi* second = naviMgr != nullptr ? naviMgr->getAt(1) : nullptr;
  if (second == nullptr) {
    Sys::panic(kFile, __LINE__, "tobin null");
    return;
  }
  requestCutScene("x05_tobinstart", second->getPosition(), second->getFaceDir(), second, nullptr);
  playData->setDemoFlag(38);
}

void BaseGameSection::applyPlayerViewMode() {
  const bool story = gameSystem != nullptr && gameSystem->isMode(kModeStory);
  const bool twoPlayer = gameSystem != nullptr && gameSystem->isMultiplayerMode();
  switch (mPlayerViewMode) {
    case kViewSplit:
      giveCamera(0, mPlayCameras[0]);
      givePad(0, mControllers[0]);
      giveCamera(1, mPlayCameras[1]);
      givePad(1, mControllers[1]);
      setMovieView(mGraphics, 0, -1, mPlayCameras[0]);
      if (story) setSoundPlayer(0);
      break;
    case kViewSecond:
      givePad(0, nullptr);
      giveCamera(1, mPlayCameras[1]);
      givePad(1, mControllers[0]);
      setMovieView(mGraphics, 1, 1, mPlayCameras[1]);
      if (!twoPlayer) setSoundPlayerAndMusic(1);
      break;
    case kViewFirst:
      giveCamera(0, mPlayCameras[0]);
      givePad(0, mControllers[0]);
      givePad(1, nullptr);
      setMovieView(mGraphics, 0, 0, mPlayCameras[0]);
      if (!twoPlayer) setSoundPlayerAndMusic(0);
      break;
    default:
      break;
  }
  // Captains 2 and up follow: their own pads in the split mode, none else.
  qstl::nplayer::apply_player_mode(mPlayerViewMode);
  onViewModeChanged(mPlayerViewMode);
}

void BaseGameSection::togglePlayerView() {
  if (mPlayerViewMode == kViewFirst) {
    setPlayerViewMode(kViewSecond);
    setMovieView(mGraphics, -1, 1, mPlayCameras[1]);
  } else if (mPlayerViewMode == kViewSecond) {
    setPlayerViewMode(kViewFirst);
    setMovieView(mGraphics, -1, 0, mPlayCameras[0]);
  }
  onPlayerViewToggled();
}

void BaseGameSection::setCameraFixNearFar(int on, float nearZ, float farZ) {
  for (PlayCamera* camera : mPlayCameras) {
    if (camera != nullptr) camera->setFixNearFar(on != 0, nearZ, farZ);
  }
  for (int i = 2; i < 4; ++i) {
    if (auto* camera = static_cast<PlayCamera*>(qstl::nplayer::t2_camera(i))) camera->setFixNearFar(on != 0, nearZ, farZ);
  }
}

void BaseGameSection::updateSplit() {
  const bool moviePlays = moviePlayer != nullptr && moviePlayer->isPlaying();
  const bool running = gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive);
  if (mSplitRate == 0.0f && !moviePlays && running) return;
  mSplitFactor += mSplitRate * sys->mDeltaTime;
  if (mPlayerViewMode == kViewSplit && mSplitFactor <= 0.5f) {
    mSplitFactor = 0.5f;
    mSplitRate = 0.0f;
    mSplitSide = true;
    applyPlayerViewMode();
  } else if (mPlayerViewMode == kViewFirst && mSplitFactor >= 1.0f) {
    mSplitFactor = 1.0f;
    mSplitRate = 0.0f;
    mSplitSide = false;
    applyPlayerViewMode();
  } else if (mPlayerViewMode == kViewSecond && mSplitFactor <= 0.0f) {
    mSplitFactor = 0.0f;
    mSplitRate = 0.0f;
    applyPlayerViewMode();
  }
  if (mSplitter != nullptr) mSplitter->split(mSplitFactor);
}

void BaseGameSection::blendSplitCameras() {
  const float step = sys->mDeltaTime / 0.2f;
  bool ended = false;
  if (mPlayerViewMode == kViewSecond || mPlayerViewMode == kViewSplit) {
    mSplitBlend += step;
    if (mSplitBlend > 1.0f) {
      mSplitBlend = 1.0f;
      ended = true;
      if (mSplitter != nullptr) mSplitter->split(0.0f);
    }
  } else if (mPlayerViewMode == kViewFirst) {
    mSplitBlend -= step;
    if (mSplitBlend < 0.0f) {
      mSplitBlend = 0.0f;
      ended = true;
      if (mSplitter != nullptr) mSplitter->split(1.0f);
    }
  }
  if (mBlendCamera != nullptr) {
    mBlendCamera->setBlendPosition(mSplitBlend);
    mBlendCamera->update();
  }
  if (ended) {
    mIsSplitBlending = false;
    // The views go back to their own play cameras.
    if (mGraphics != nullptr) {
      for (int i = 0; i < 2; ++i) {
        Viewport* viewport = mGraphics->getViewport(i);
        if (viewport == nullptr) continue;
        viewport->setCamera(mPlayCameras[i]);
        viewport->updateCameraAspect();
      }
    }
    applyPlayerViewMode();
  }
}

void BaseGameSection::useSpecificFBTexture(QUTTexture* texture) {
  if (mSavedFbTexture != nullptr) {
    Sys::panic(kFile, __LINE__, "２回は無理ｗ\n");
    return;
  }
  mSavedFbTexture = mFbTexture;
  mFbTexture = texture;
  if (gameSystem != nullptr) gameSystem->mFrameBufferTexture = texture;
}

void BaseGameSection::restoreFBTexture() {
  if (mSavedFbTexture == nullptr) {
    Sys::panic(kFile, __LINE__, "useSpecificFBTexture してないｗ\n");
    return;
  }
  mFbTexture = mSavedFbTexture;
  mSavedFbTexture = nullptr;
  if (gameSystem != nullptr) gameSystem->mFrameBufferTexture = mFbTexture;
}

void BaseGameSection::advanceDay() {
  if (gameSystem == nullptr || gameSystem->mTimeMgr == nullptr) return;
  const std::uint32_t day = gameSystem->mTimeMgr->mDayCount + 1;
  if (day % 30 == 0 && playData != nullptr) playData->clearLoopGeneratorFlags();
  gameSystem->mTimeMgr->mDayCount = day;
}

void BaseGameSection::prepareFloorExit() {
  if (ItemBigFountain::mgr != nullptr) ItemBigFountain::mgr->onFloorExit();
  countPlantedSprouts();
}

namespace {
// A tufflet put to a captain: no sticking, walking with no action, in the
// captain's formation (placed first when a place is given).
void joinCaptain(Tuff& tuff, Navi* captain, const Vector3f* at) {
  tuff.endStick();
  if (tuff.mFsm != nullptr) tuff.mFsm->transit(&tuff, 0, nullptr);
  tuff.clearCurrAction();
  tuff.mNavi = captain;
  if (at != nullptr) tuff.setPosition(*at, false);
  if (captain != nullptr && tuff.mBrain != nullptr) {
    TuffAI::ActFormationInitArg arg(captain, 0, 0);
    tuff.mBrain->start(0, &arg);
  }
}
}  // namespace

void BaseGameSection::countPlantedSprouts() {
  if (ItemTuffhead::mgr == nullptr) return;
  const bool challenge = gameSystem != nullptr && gameSystem->isChallengeMode();
  ItemTuffhead::mgr->forEach([&](ItemTuffhead::Item& sprout) {
    if (!sprout.isAlive()) return;
    DeathMgr::inc(0);
    DeathMgr::inc(DeathMgr::kAll);
    if (challenge) {
      GameMessageVsTuffletDead message;
      sendMessage(&message);
    }
  });
}

void BaseGameSection::clearSceneDispMember() {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  Screen::SceneBase* scene = screens != nullptr ? screens->getScreenMgr()->getCurrentScene() : nullptr;
  if (scene == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  scene->setDefaultDispMember();
}

void BaseGameSection::gatherTuffsToActiveNavi(const Vector3f& centre, bool withPlanted) {
  clearSceneDispMember();
  Navi* captain = naviMgr != nullptr ? naviMgr->getAliveOrder(0) : nullptr;
  if (withPlanted) countPlantedSprouts();
  if (tuffMgr != nullptr) {
    TuffCond_ExceptVodizoTufflet notVodizo;
    for (int i = 0; i < tuffMgr->mMax; ++i) {
      if (!tuffMgr->isLive(i)) continue;
      Tuff& tuff = tuffMgr->mArray[i];
      if (tuff.isStickToMouth() || !notVodizo.satisfy(&tuff)) continue;
      const float angle = static_cast<float>(qstl::rng::rand()) / 32768.0f * kTwoPi;
      Vector3f at(centre.x + kGatherRadius * sinByTable(angle), centre.y, centre.z + kGatherRadius * cosByTable(angle));
      if (mapMgr != nullptr) at.y = mapMgr->getHeight(at);
      joinCaptain(tuff, captain, &at);
      tuff.movie_begin(false);
    }
  }
  if (captain != nullptr) captain->holdSquad();
}

void BaseGameSection::gatherTuffsAndPlucked(const Vector3f& centre) {
  if (ItemBigFountain::mgr != nullptr) ItemBigFountain::mgr->onFloorExit();
  clearSceneDispMember();
  countPlantedSprouts();
  Navi* captain = naviMgr != nullptr ? naviMgr->getAliveOrder(0) : nullptr;
  if (tuffMgr == nullptr) return;
  TuffCond_ExceptVodizoTufflet notVodizo;
  tuffMgr->scatterAround(centre, kGatherRadius, &notVodizo);
  for (int i = 0; i < tuffMgr->mMax; ++i) {
    if (!tuffMgr->isLive(i)) continue;
    Tuff& tuff = tuffMgr->mArray[i];
    if (notVodizo.satisfy(&tuff)) joinCaptain(tuff, captain, nullptr);
    tuff.movie_begin(false);
  }
  if (captain != nullptr) captain->holdSquad();
}

void BaseGameSection::queryMapManager() {
  if (mapMgr != nullptr) mapMgr->reservedQuery();
}

void BaseGameSection::fillCameraInfo(TSGame::SceneInfo& info) {
  if (mPlayCameras[0] == nullptr || mPlayCameras[1] == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  info.mListenerCount = 2;
  for (int i = 0; i < 2; ++i) {
    PlayCamera& camera = *mPlayCameras[i];
    info.mPositions[i] = reinterpret_cast<const Vec*>(camera.getAuxViewpoint());
    info.mSeconds[i] = nullptr;
    info.mMatrices[i] = camera.getAuxViewMatrix()->mMatrix;
  }
  constexpr float kOpenBox = 32768.0f;
  BoundBox box = {Vector3f(kOpenBox, kOpenBox, kOpenBox), Vector3f(-kOpenBox, -kOpenBox, -kOpenBox)};
  if (mapMgr != nullptr) mapMgr->getBoundBox(box);
  const float corners[6] = {box.mMin.x, box.mMin.y, box.mMin.z, box.mMax.x, box.mMax.y, box.mMax.z};
  for (int i = 0; i < 6; ++i) info.mMapBox[i] = corners[i];
}

}  // namespace Game
