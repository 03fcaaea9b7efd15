// The picture book: its books, the stage it builds for the chosen entry,
// the camera over it and the switching between entries and books.
#include "Game/ZukanState.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "Delvane/DispMembers.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyInfo.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyMgrBase.h"
#include "Game/CameraMgr.h"
#include "Game/CellPyramid.h"
#include "Game/Farm.h"
#include "Game/GameSystem.h"
#include "Game/IllustratedBookParms.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/ParticleMgr.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/ShijimiChou.h"
#include "Game/PlayData.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Quarto/math/QMath.h"
#include "Screen/Game2DMgr.h"
#include "TSM/StateScene.h"
#include "TSSystem/SysIF.h"
#include "qstl/os/rng.h"
#include "qstl/present.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace Game {

namespace {
// Runs the picture book as a state of the single game. The set-up makes nested heaps (book, scene,
// entry) and queues its loads for the disc thread, while exec waits for the disc and steps mMode
// and mSubPhase from opening a book through browsing to switching entries. Each load first takes
// down the shown entry, then builds the next on a fresh entry heap. Drawing renders the stage into
// a corner of the frame and captures it in a texture that the 2D books show. Since the global
// managers point into these heaps, they must forget their objects before a heap goes.
constexpr const char* kFile = "singleGS_Zukan";
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
// The tuff state the thrown and the prey tuffs start in.
constexpr int kCarrotState = 32;
// The book's enemies take the second model type.
constexpr int kEnemyModelType = 1;

// A draw of 8192 gives 0.25. Callers scale the result by kTwoPi for an angle or by a range for a
// distance.
float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// The graphics layer's depth compares, blend factors, TEV operations and
// channel sources the preview's passes use.
constexpr std::uint32_t kCompareLess = 1;
constexpr std::uint32_t kCompareAlways = 7;
constexpr std::uint32_t kBlendOne = 1;
constexpr std::uint32_t kBlendSrcAlpha = 4;
constexpr std::uint32_t kBlendInvSrcAlpha = 5;
constexpr std::uint32_t kTevModulate = 0;
constexpr std::uint32_t kTevPassColour = 4;
constexpr std::uint32_t kNull = 0xFF;
constexpr std::uint32_t kSourceRegister = 0;
constexpr std::uint32_t kSourceVertex = 1;

// The trace hook is optional; with none set the step name is dropped.
void traceStep(const char* step) {
  if (auto trace = BaseGameSection::Hooks::get().trace) trace(step);
}

// A rectangle of the frame in one colour, the depth left alone (under the
// 2D port the caller set).
void fillRect(const Rectf& rect, const IllustratedBook::Colour& colour) {
  namespace vx = vesper::vx;
  vx::invalidate_vtx_cache();
  // Negative values are raised to 0 first, because converting a negative float to an unsigned
  // integer is undefined in C++.
  vx::set_scissor(static_cast<std::uint32_t>(rect.x0 < 0.0f ? 0.0f : rect.x0),
                  static_cast<std::uint32_t>(rect.y0 < 0.0f ? 0.0f : rect.y0),
                  static_cast<std::uint32_t>(rect.getWidth() < 0.0f ? 0.0f : rect.getWidth()),
                  static_cast<std::uint32_t>(rect.getHeight() < 0.0f ? 0.0f : rect.getHeight()));
  vx::set_num_chans(1);
  // Lighting is off and the material colour comes from the vertices, so the quad shows exactly the
  // colour sent with each corner.
  vx::set_chan_ctrl(VX_COLOR0A0, false, kSourceRegister, kSourceVertex, 0, VX_DF_NONE, VX_AF_NONE);
  vx::set_num_tex_gens(0);
  vx::set_num_ind_stages(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, kNull, kNull, VX_COLOR0A0);
  vx::set_tev_op(0, kTevPassColour);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  vx::set_cull_mode(VX_CULL_NONE);
  vx::set_z_mode(false, kCompareAlways, false);
  vx::set_blend_mode(VX_BM_NONE, 1, 0, 0);
  float identity[3][4];
  vesper::mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
  vx::set_current_mtx(0);
  const float corners[4][2] = {{rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1}};
  VXBegin(VX_QUADS, 0, 4);
  for (const auto& c : corners) {
    vx::position3f32(c[0], c[1], 0.0f);
    // The alpha is written as 255 whatever colour.a holds; blending is off for this quad.
    vx::color4u8(colour.r, colour.g, colour.b, 255);
  }
  VXEnd();
  // Depth testing and writing are switched on again, since this function had turned both off for
  // the quad.
  vx::set_z_mode(true, kCompareLess, true);
}

// Without a map the point's own height is returned, so callers that subtract a base height still
// get a usable number.
float mapHeight(const Vector3f& at) { return mapMgr != nullptr ? mapMgr->getHeight(at) : at.y; }

// One running index covers two lists, list 3 first and list 4 after it. With 200 entries in list
// 3, index 205 is entry 5 of list 4. treasureCount and treasureLoad count in the same order, so
// the three must change together.
const char* treasureName(int index) {
  const int treasures = PelletList::countOf(3);
  return index < treasures ? PelletList::nameOf(3, index) : PelletList::nameOf(4, index - treasures);
}

// Every enemy of every enemy manager gets the spray.
void sprayEveryEnemy() {
  // The manager is used unchecked here; exec tests it before the call. A node without a manager
  // ends the inner loop at once and the walk goes on to the next node.
  for (CNode* n = generalEnemyMgr->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    EnemyMgrBase* mgr = static_cast<EnemyMgrNode*>(n)->mMgr;
    for (int i = 0; mgr != nullptr && i < mgr->getMaxObjects(); ++i) {
      EnemyBase* enemy = mgr->getEnemy(i);
      if (enemy == nullptr || !enemy->isAlive()) continue;
      InteractDope spray(nullptr, 1);
      enemy->stimulate(spray);
    }
  }
}

// The pellets of the scene, at most `limit` kept for the kill.
int collectPellets(Pellet** out, int limit, int& total) {
  int n = 0;
  total = 0;
  if (pelletMgr == nullptr) return 0;
  pelletMgr->forEach([&](Pellet& pellet) {
    ++total;
    // The total goes on counting after the list is full: with a limit of 5 and 7 pellets, 5 are
    // kept and total is 7. unloadEntry tells from the difference that some were left out.
    if (n < limit) out[n++] = &pellet;
  });
  return n;
}
}  // namespace

namespace IllustratedBook {

void EnemyTexMgr::create(QKRHeap* heap) {
  LoadResource::Request request(kArchive);
  request.mHeap = heap;
  LoadResource::Node* node =
      LoadResource::gLoadResourceMgr != nullptr ? LoadResource::gLoadResourceMgr->mountArchive(request) : nullptr;
  QKRArchive* archive = node != nullptr ? node->mArchive : nullptr;
  void* dummy = archive != nullptr ? archive->loadByPath("/ZZDummy/texture.bti") : nullptr;
  // The dummy picture is required, because it fills the slot of each enemy that has none of its
  // own. It is therefore checked before the texture array is allocated.
  if (dummy == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mTextures.alloc(kCount);
  // The slot number is the enemy id, so an id without info or picture still gets its slot filled
  // and the later ones keep their places.
  for (int i = 0; i < mTextures.mCount; ++i) {
    const EnemyInfo* info = EnemyInfoFunc::findInfoById(i);
    void* image = nullptr;
    if (info != nullptr && info->mName != nullptr) {
      char path[96];
      std::snprintf(path, sizeof path, "/%s/texture.bti", info->mName);
      image = archive->loadByPath(path);
    }
    mTextures.mTextures[i].storeImage(image != nullptr ? image : dummy, 0);
  }
}

}  // namespace IllustratedBook

namespace SingleGame {

// Indexed by mArea, which init keeps within 0 to 3, and used as a folder name in the path of the
// stage's archive. The order is therefore part of the data layout.
const char* const ZukanState::kAreaNames[4] = {"tutorial", "forest", "yakushima", "last"};

// ---- The book screens through the 2D screen manager ----

void ZukanBooks::openCreatureBook(Delvane::DispMemberZukanEnemy& record) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->openZukanEnemy(record);
}
void ZukanBooks::openTreasureBook(Delvane::DispMemberZukanItem& record) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->openZukanItem(record);
}
bool ZukanBooks::isCreatureBook() {
  return Screen::Game2DMgr::sInstance != nullptr && Screen::Game2DMgr::sInstance->isZukanEnemy();
}
bool ZukanBooks::isTreasureBook() {
  return Screen::Game2DMgr::sInstance != nullptr && Screen::Game2DMgr::sInstance->isZukanItem();
}
// The entry index the screens report is dropped here; exec asks for the entry through getCursor.
// Without a screen manager the answer is 0.
int ZukanBooks::getAnswer(bool creatureBook) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return 0;
  int index = -1;
  return creatureBook ? screens->getZukanEnemyRequest(&index) : screens->getZukanItemRequest(&index);
}
// The value -1 stands for no entry, as it does in mEnemyIndex and mTreasureIndex.
int ZukanBooks::getCursor(bool creatureBook) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return -1;
  return creatureBook ? screens->getZukanEnemySelected() : screens->getZukanItemSelected();
}
bool ZukanBooks::isBusy() { return Screen::Game2DMgr::sInstance != nullptr && Screen::Game2DMgr::sInstance->isZukanBusy(); }
bool ZukanBooks::isDetailOpen() {
  return Screen::Game2DMgr::sInstance != nullptr && Screen::Game2DMgr::sInstance->isZukanWindowOpen();
}
bool ZukanBooks::isMessagePending() {
  return Screen::Game2DMgr::sInstance != nullptr && Screen::Game2DMgr::sInstance->isZukanMessageOpen();
}
bool ZukanBooks::isCameraControl() { return !isBusy() && !isDetailOpen(); }
void ZukanBooks::setPreviewReady(bool ready) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return;
  if (ready) {
    screens->setZukanModelReady();
  } else {
    screens->clearZukanModelReady();
  }
}
void ZukanBooks::playSystemSe(std::uint32_t id) { TSSystem::playSystemSe(id); }

// ---- The state ----

ZukanState::ZukanState() : State(kZukanState) { mPad = new Controller(Controller::kPort1); }

ZukanState::~ZukanState() { delete mPad; }

// Goes through mSection without a test, so it can be used once init has stored the section.
ZukanBooks& ZukanState::books() { return *mSection->zukanBooks(); }

void ZukanState::queue(Delegate<ZukanState>& job) {
  // Marked as queued before the hand-over: if this came second it could overwrite a state set by a
  // job that had already started. All jobs share this one request.
  mRequest.mState = DvdThreadRequest::kQueued;
  BaseGameSection::Hooks::get().runOnDiscThread(&mRequest, &job);
}

int ZukanState::treasureCount() const { return PelletList::countOf(3) + PelletList::countOf(4); }

// Prepares the heaps and the fields that exec reads, then leaves the stage itself to a queued job.
// exec stays in its waiting branch until the disc is free, because mReady starts at 0.
void ZukanState::init(SingleGameSection& section, void* arg) {
  mSection = &section;
  mParentHeap = QKRHeap::getCurrentHeap();
  qstl::widescreen::hold(true);
  if (gameSystem != nullptr) {
    gameSystem->setFlag(GameSystem::kPlayActive);
    gameSystem->setPause(false, "zukan", 3);
    gameSystem->setMoviePause(false, "zukan");
  }
  // The free size is taken before the first heap is made. cleanup compares against it for an exact
  // match, so a parent allocation that should outlast the book must not fall between the two.
  mParentFree = mParentHeap != nullptr ? mParentHeap->getFreeSize() : 0;
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  const auto* zukan = static_cast<ZukanArg*>(arg);
  // The 2D heap first, then the book heap over what is left.
  m2DHeap = QKRExpHeap::create(k2DHeapSize, mParentHeap, false);
  if (m2DHeap == nullptr) std::printf("ExtraHeapFor2D null\n");
  QKRHeap::makeCurrent(mParentHeap);
  mBookHeap = QKRExpHeap::create(0xFFFFFFFFu, mParentHeap, false);
  if (mBookHeap != nullptr) QKRHeap::makeCurrent(mBookHeap);
  mDebug = IllustratedBook::DebugParms();
  section.startWipeInFader(1.0f);
  // An index of -1 means that nothing is chosen or loaded; exec then reports no entry as ready.
  mEnemyIndex = -1;
  mTreasureIndex = -1;
  mLoadedEnemy = -1;
  mLoadedTreasure = -1;
  mEnemy = nullptr;
  mPellet = nullptr;
  mReady = 0;
  if (gameSystem != nullptr) gameSystem->mMode = kModePictureBook;
  // An area outside 0 to 3 falls back to 0, so both -1 and 4 give the first name in kAreaNames.
  mArea = zukan->mArea >= 0 && zukan->mArea < 4 ? zukan->mArea : 0;
  // This mode is a request: exec turns it into the opening of the matching book once the disc is
  // idle.
  mMode = zukan->mCreatureBook != 0 ? kOpenCreatureWhenLoaded : kOpenTreasureWhenLoaded;
  if (gameSystem != nullptr && gameSystem->mTimeMgr != nullptr) gameSystem->mTimeMgr->resetFlag(TimeMgr::kStopped);
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->setGamePad(mPad);
  // Queued last, because the job may start on another thread at once and the heaps, the area and
  // the mode have to be settled by then.
  queue(mCourseJob);
}

// Builds what stays for the whole visit: the parameters, the view and its captures, the camera,
// the shadows, the map, the cells and the textures. They go on the scene heap, while each entry
// gets a heap of its own inside it, so entries can change without touching the stage. A missing
// archive or course file panics and leaves the rest unbuilt.
void ZukanState::courseSetup() {
  mSceneHeap = mBookHeap != nullptr ? QKRExpHeap::create(0xFFFFFFFFu, mBookHeap, false) : nullptr;
  if (mSceneHeap != nullptr) QKRHeap::makeCurrent(mSceneHeap);
  char path[96];
  std::snprintf(path, sizeof path, "user/Gorvath/zukan/%s/%s/arc.szs", "us", kAreaNames[mArea]);
  LoadResource::Request request(path);
  request.mHeap = mSceneHeap;
  LoadResource::Node* node =
      LoadResource::gLoadResourceMgr != nullptr ? LoadResource::gLoadResourceMgr->mountArchive(request) : nullptr;
  QKRArchive* archive = node != nullptr ? node->mArchive : nullptr;
  if (archive == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mParms = new IllustratedBook::Parms(treasureCount(), &treasureName);
  if (mParms != nullptr) mParms->load(archive);

  // The view: a quarter of the width wide, in steps of four pixels.
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const float width = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
  mViewRect[0] = 0.0f;
  mViewRect[1] = 0.0f;
  // For a frame 640 wide, 0.1875 gives 120 and the view is 480 pixels wide. Rounding before the
  // factor of 4 keeps the size a multiple of 4.
  mViewRect[2] = 4.0f * static_cast<float>(static_cast<int>(0.1875f * width + 0.5f));
  // The height also comes from the frame's width: 640 gives 72 and so 288 pixels, which holds the
  // view at about 5 to 3 for other widths too.
  mViewRect[3] = 4.0f * static_cast<float>(static_cast<int>(0.1125f * width + 0.5f));

  // The view's captures: the section's own frame capture goes to the
  // half-size one, from the view's corner.
  const int viewWidth = static_cast<int>(mViewRect[2]);
  const int viewHeight = static_cast<int>(mViewRect[3]);
  mFullTexture = new (4) QUTTexture();
  mHalfTexture = new (4) QUTTexture();
  if (mFullTexture != nullptr) {
    mFullTexture->createBuffer(static_cast<std::uint16_t>(viewWidth), static_cast<std::uint16_t>(viewHeight), 4,
                               mSceneHeap);
  }
  if (mHalfTexture != nullptr) {
    mHalfTexture->createBuffer(static_cast<std::uint16_t>(viewWidth / 2), static_cast<std::uint16_t>(viewHeight / 2),
                               4, mSceneHeap);
    // From here the section's frame capture fills this texture. cleanup hands the old one back
    // only if this one is still in place.
    mSection->useSpecificFBTexture(mHalfTexture);
  }
  // The section's capture corner is kept so that cleanup can restore it after the book has used 0,
  // 0.
  mSavedCapturePos[0] = mSection->mFbCapturePos[0];
  mSavedCapturePos[1] = mSection->mFbCapturePos[1];
  mSection->mFbCapturePos[0] = 0;
  mSection->mFbCapturePos[1] = 0;

  // The camera, the shakes' camera of its manager and of both viewports;
  // the first viewport is the view.
  mCamera = new IllustratedBook::Camera(mPad);
  // Noted before the manager is made, since afterwards the pointer no longer tells who made it.
  // cleanup deletes a manager made here and merely takes the book camera out of one that was there
  // before.
  mOwnCameraMgr = cameraMgr == nullptr;
  if (mOwnCameraMgr) cameraMgr = new CameraMgr();
  if (cameraMgr != nullptr && mCamera != nullptr) cameraMgr->setZukanCamera(mCamera);
  if (mSection->mGraphics != nullptr) {
    Graphics& graphics = *mSection->mGraphics;
    mSplitter = new (4) HorizonalSplitter(&graphics);
    for (int i = 0; i < graphics.mViewportCount; ++i) {
      if (Viewport* viewport = graphics.getViewport(i)) viewport->setCamera(mCamera);
    }
    if (Viewport* view = graphics.getViewport(0)) view->setBounds(mViewRect[0], mViewRect[1], mViewRect[2], mViewRect[3]);
    // The second viewport would draw the scene over the lower half of
    // the frame, across the view the capture reads.
    if (Viewport* other = graphics.getViewport(1)) other->mFlags |= Viewport::kDisabled;
  }
  if (ParticleMgr::sInstance != nullptr && mSection->mGraphics != nullptr) {
    ParticleMgr::sInstance->setViewports(*mSection->mGraphics);
  }
  shadowMgr = new ShadowMgr(2);
  if (shadowMgr != nullptr && mSection->mGraphics != nullptr) {
    // The bound of 2 matches the two viewports the shadow manager was made for, even if the
    // graphics hold more.
    for (int i = 0; i < mSection->mGraphics->mViewportCount && i < 2; ++i) {
      shadowMgr->setViewport(mSection->mGraphics->getViewport(i), i);
    }
  }
  // The same ownership mark as for the camera manager; cleanup clears the global pointer only when
  // the rumble manager was made here.
  mOwnRumble = rumbleMgr == nullptr;
  if (mOwnRumble) {
    rumbleMgr = new RumbleMgr();
    if (rumbleMgr != nullptr) rumbleMgr->init();
  }
  TSM::createStateScene(TSM::StateScene::kZukan);
  TSM::startStateScene();

  void* course = archive->loadByPath("/course.txt");
  if (course == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  const std::int32_t size = archive->dataSize(course);
  // A negative size is read as 0, so the stream starts empty and does not run past the file.
  RamStream stream(course, size > 0 ? size : 0);
  stream.setTextMode();
  mCourse.read(stream);
  // The stage's map from its course, the cells over it.
  MapMgr* map = mSection->makeGroundMap();
  if (map != nullptr) {
    mapMgr = map;
    map->load(&mCourse);
    // Besides giving the map its course, this pointer is how cleanup recognises the map as the
    // book's own before deleting it.
    map->mCourseInfo = &mCourse;
    if (gameSystem != nullptr) gameSystem->addObjectMgr(map);
  }
  cellMgr = mSection->makeCellMgr("CellMgr", 64.0f);

  if (PelletList::Mgr::sInstance != nullptr) {
    mTreasureTextures = new ResultTexMgr::Mgr();
    ResultTexMgr::Arg arg;
    arg.mListA = PelletList::getConfigList(3);
    arg.mListB = PelletList::getConfigList(4);
    arg.mHeap = mSceneHeap;
    arg.mRegion = ResultTexMgr::Arg::kSystemLanguage;
    if (mTreasureTextures != nullptr) mTreasureTextures->create(arg);
  }
  if (mSection->hasEnemyTextures()) {
    mEnemyTextures = new IllustratedBook::EnemyTexMgr();
    if (mEnemyTextures != nullptr) mEnemyTextures->create(mSceneHeap);
  }
}

Vector3f ZukanState::stagePositionOf(IllustratedBook::Parms* parms, int slot) {
  // A slot outside 0 to 9 falls back to the first position, so a wrong index in the data still
  // gives a place on the stage.
  if (slot < 0 || slot > 9) slot = 0;
  if (parms == nullptr) return Vector3f(0.0f, 0.0f, 0.0f);
  const IllustratedBook::PositionParms& p = parms->mPositions.mPositions[slot];
  return Vector3f(p.mX(), p.mY(), p.mZ());
}

// Scatters the creatures around the stage point and then pushes close ones apart in five passes.
// The offsets are relative to the stage, and the array must hold count entries. The first one
// starts at the centre but can be pushed away from it like the others.
void ZukanState::placeSpawnOffsets(int count, float range, float size, const Vector3f& stage, Vector3f* offsets) {
  if (count <= 0) return;
  offsets[0] = Vector3f(0.0f, 0.0f, 0.0f);
  for (int i = 1; i < count; ++i) {
    const float angle = kTwoPi * random01();
    // The distance is drawn evenly along the radius, so the points lie denser near the centre than
    // near the edge.
    const float distance = random01() * range;
    offsets[i] = Vector3f(distance * sinByTable(angle), 0.0f, distance * cosByTable(angle));
  }
  // A size of exactly 0 in the record means the default spacing of 35.
  const float separation = size == 0.0f ? 35.0f : size;
  Vector3f pushes[128];
  // The push array holds 128 entries; creatures beyond that would keep their random place and
  // height.
  const int n = count < 128 ? count : 128;
  for (int pass = 0; pass < 5; ++pass) {
    for (int i = 0; i < n; ++i) pushes[i] = Vector3f(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        Vector3f between = offsets[j] - offsets[i];
        const float distance = length(between);
        if (distance >= separation) continue;
        normalise(between);
        // Each of the two takes half of the missing distance. With a spacing of 35 and 25 between
        // them, both move 5 and end up 35 apart.
        const Vector3f push = between * ((separation - distance) * 0.5f);
        pushes[j] += push;
        pushes[i] -= push;
      }
    }
    // The pushes are applied after all pairs have been measured, so every pair in a pass works
    // from the same positions.
    for (int i = 0; i < n; ++i) {
      offsets[i] += pushes[i];
      // The height is stored relative to the stage: ground at 14 under a stage at 10 gives 4. The
      // next pass measures its distances with this height included.
      offsets[i].y = mapHeight(stage + offsets[i]) - stage.y;
    }
  }
}

// Copies the camera record of an entry into the live camera. An index out of range, including the
// -1 of an empty stage, takes record 0, so the loads can pass their index as it is. Without items
// no record is found and the camera keeps its values.
void ZukanState::applyCamera(int slot, bool enemy) {
  if (mCamera == nullptr || mParms == nullptr) return;
  const IllustratedBook::CameraParms* camera = nullptr;
  Vector3f offset(0.0f, 0.0f, 0.0f);
  if (enemy) {
    const int index = slot >= 0 && slot < IllustratedBook::EnemyModeParms::kCount ? slot : 0;
    camera = &mParms->mEnemies.mEnemies[index].mCamera;
    offset = Vector3f(camera->mOffsetX(), camera->mOffsetY(), camera->mOffsetZ());
  } else if (mParms->mItems != nullptr && mParms->mItems->mCount > 0) {
    const int index = slot >= 0 && slot < mParms->mItems->mCount ? slot : 0;
    camera = &mParms->mItems->mItems[index].mCamera;
    offset = Vector3f(camera->mOffsetX(), camera->mOffsetY(), camera->mOffsetZ());
  }
  if (camera == nullptr) return;
  mCamera->setTargetOffset(offset);
  mCamera->mDistance = camera->mRadius();
  mCamera->mHeight = camera->mHeight();
  mCamera->mHeightMin = camera->mHeightMin();
  mCamera->mHeightMax = camera->mHeightMax();
  // The current field of view and its target get the same value, so the new entry starts without a
  // difference left over from the last one.
  mCamera->mFieldOfView = mCamera->mFovTarget = camera->mFov();
  mCamera->mFovMin = camera->mFovMin();
  mCamera->mFovMax = camera->mFovMax();
  // The record holds degrees and the camera takes radians: 90 becomes about 1.57.
  mCamera->mYaw = camera->mRotation() * kDegreesToRadians;
}

// Takes the shown entry apart and ends with the scene heap current. The order carries the meaning:
// objects are killed while their heap stands, then the managers drop their pointers, then the heap
// is freed. Both loads, leave and cleanup call it, and the null tests let it run when nothing is
// loaded.
void ZukanState::unloadEntry() {
  Pellet* pellets[kMaxPellets];
  int total = 0;
  const int kept = collectPellets(pellets, kMaxPellets, total);
  if (total > kMaxPellets) std::printf("too many pellet\n");
  for (int i = 0; i < kept; ++i) pellets[i]->kill(nullptr);
  // Those beyond the list go too: nothing of the scene outlives its heap.
  for (int guard = 0; pelletMgr != nullptr && guard < 100000; ++guard) {
    Pellet* rest = nullptr;
    pelletMgr->forEach([&](Pellet& pellet) {
      // The walk just picks the first living pellet; the kill comes after forEach, so the list is
      // not changed while it is being walked.
      if (rest == nullptr && pellet.isAlive()) rest = &pellet;
    });
    if (rest == nullptr) break;
    rest->kill(nullptr);
  }
  if (mEnemyScene && tuffMgr != nullptr) tuffMgr->killAll();
  // The shadows forget the scene's creatures before any of their heaps go:
  // an enemy's shadow node is made on the enemy heap.
  if (shadowMgr != nullptr) shadowMgr->forgetAll();
  // The scene's enemy manager goes: its enemies killed, its heap (in the
  // entry's) let go whole.
  if (mEnemyScene && generalEnemyMgr != nullptr) {
    if (gameSystem != nullptr) gameSystem->removeObjectMgr(generalEnemyMgr);
    generalEnemyMgr->releaseHeap();
    delete generalEnemyMgr;
    generalEnemyMgr = nullptr;
  }
  // The scene's tuffs leave their manager while their heap stands.
  if (mOwnTuffs && tuffMgr != nullptr) tuffMgr->releaseTuffs();
  // Cleared so that a second call releases nothing. enemyLoad sets it again when it has allocated
  // the tuffs itself.
  mOwnTuffs = false;
  // Both pointers lead into the entry heap that is freed below, so they are dropped first.
  mEnemy = nullptr;
  mPellet = nullptr;
  // The scene's pellets die with its heap: the manager forgets them.
  if (pelletMgr != nullptr) pelletMgr->resetMgr();
  if (pelletMgr != nullptr && mObjectHeap != nullptr) pelletMgr->forgetObjects();
  // The cells forget the scene's creatures before their heap goes.
  if (cellMgr != nullptr) cellMgr->clear();
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->killAll();
  if (rumbleMgr != nullptr) rumbleMgr->reset();
  if (mObjectHeap != nullptr) {
    mObjectHeap->freeAll();
    mObjectHeap->destroy();
    mObjectHeap = nullptr;
  }
  // The entry heap had been made current by the load and is gone now, so allocations need a
  // standing heap again.
  if (mSceneHeap != nullptr) QKRHeap::makeCurrent(mSceneHeap);
}

bool ZukanState::hasButterflies(int type) {
  // Just these three kinds can bring butterflies; the others return before the play data is read.
  if (type != 2 && type != 42 && type != 43) return false;
  TekiStat::TekiInfo* stats = playData != nullptr ? playData->mTekiStat.getTekiInfo(type) : nullptr;
  // The count must be above the limit: exactly kButterflyDefeats defeats still give none, and
  // neither does a missing record.
  return stats != nullptr && stats->mDefeatCount > kButterflyDefeats;
}

// Replaces the shown entry with the enemy in mEnemyIndex, or with the bare stage when that is -1.
// It makes the entry heap current, gives the pellets and tuffs their pools, reserves the enemies,
// then births them and aims the camera at the first.
void ZukanState::enemyLoad() {
  unloadEntry();
  mObjectHeap = mSceneHeap != nullptr ? QKRExpHeap::create(0xFFFFFFFFu, mSceneHeap, false) : nullptr;
  if (mObjectHeap != nullptr) QKRHeap::makeCurrent(mObjectHeap);
  // The pellets' pools (the numbers' resources among them) and the scene's
  // hundred tuffs live on the entry's heap.
  if (mObjectHeap != nullptr && pelletMgr != nullptr) pelletMgr->setupResources();
  // Tuffs are allocated when the manager has none. If it already has a pool, that pool is used and
  // mOwnTuffs stays false, so unloadEntry does not release it.
  if (mObjectHeap != nullptr && tuffMgr != nullptr && tuffMgr->mMax == 0) {
    tuffMgr->allocTuffs(TuffMgr::kCapacity);
    mOwnTuffs = true;
  }
  mEnemyScene = true;
  // exec compares this with mEnemyIndex and the book's cursor before it reports the preview as
  // ready.
  mLoadedEnemy = mEnemyIndex;
  // The scene's own enemy manager; the section's went with its day.
  if (generalEnemyMgr != nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  generalEnemyMgr = new GeneralEnemyMgr();
  if (generalEnemyMgr != nullptr && gameSystem != nullptr) gameSystem->addObjectMgr(generalEnemyMgr);
  // This is the case while a book opens: the camera is given the first stage position and camera
  // record 0.
  if (mEnemyIndex < 0) {
    if (mCamera != nullptr) mCamera->setTargetPoint(stagePosition(0));
    applyCamera(0, true);
    return;
  }
  if (mEnemyIndex >= IllustratedBook::EnemyModeParms::kCount || mParms == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  const IllustratedBook::EnemyParms& record = mParms->mEnemies.mEnemies[mEnemyIndex];
  const Vector3f stage = stagePosition(record.mPositionIndex);
  const int count = spawnCountOf(record.mCount());
  // Room for the entry's kind (and the butterflies that follow a Vodizo
  // met often), the managers on an enemy heap of the book's size.
  const bool butterflies = hasButterflies(mEnemyIndex);
  if (generalEnemyMgr != nullptr) {
    // The numbers of both kinds are registered before allocateEnemys makes the room for them, so a
    // kind added later would have no share in it.
    if (butterflies) generalEnemyMgr->addEnemyNum(ShijimiChou::kType, kButterflies, nullptr);
    generalEnemyMgr->addEnemyNum(mEnemyIndex, static_cast<std::uint8_t>(count), nullptr);
    generalEnemyMgr->allocateEnemys(kEnemyModelType, GeneralEnemyMgr::kHeapPictureBook);
  }
  // A card can list a creature whose family this program does not make:
  // its entry shows the stage without it, as the empty entry does. A kind
  // that has its manager and still fails to be born stops below.
  if (generalEnemyMgr == nullptr ||
      generalEnemyMgr->getEnemyMgr(EnemyInfoFunc::getManagerType(mEnemyIndex)) == nullptr) {
    if (mCamera != nullptr) mCamera->setTargetPoint(stage);
    applyCamera(mEnemyIndex, true);
    return;
  }
  Vector3f offsets[64];
  placeSpawnOffsets(count, record.mRange(), record.mSize(), stage, offsets);
  for (int i = 0; i < count; ++i) {
    EnemyBirthArg birth;
    birth.mPosition = stage + offsets[i];
    birth.mPosition.y = mapHeight(birth.mPosition);
    // The first enemy faces angle 0 on each load, so the camera's rotation from the record shows
    // it from the same side; the others turn at random.
    birth.mFaceDir = i == 0 ? 0.0f : kTwoPi * random01();
    EnemyBase* enemy = mSection->birthZukanEnemy(mEnemyIndex, birth);
    if (enemy == nullptr) {
      Sys::panic(kFile, __LINE__, "** BIRTH FAILED !! ID:%d \n", mEnemyIndex);
      return;
    }
    enemy->init(nullptr);
    // The first one born is the entry's subject: the camera follows it and the butterflies take it
    // as partner.
    if (i == 0) mEnemy = enemy;
  }
  // The butterflies as a group about the shown enemy, a little above it.
  auto* butterflyMgr = butterflies && generalEnemyMgr != nullptr
                           ? static_cast<ShijimiChou::Mgr*>(generalEnemyMgr->getEnemyMgr(ShijimiChou::kType))
                           : nullptr;
  if (butterflyMgr != nullptr) {
    EnemyBirthArg group;
    group.mPosition = mEnemy->getPosition() + Vector3f(0.0f, 45.0f, 0.0f);
    group.mFaceDir = kTwoPi * random01();
    butterflyMgr->birthGroupWithPartner(group, mEnemy, kButterflies, false);
  }
  if (mCamera != nullptr) mCamera->setTarget(mEnemy);
  applyCamera(mEnemyIndex, true);
  // The eaters get ten tuffs as prey, dropped around the camera's target.
  const bool eater = mEnemyIndex == 12 || mEnemyIndex == 13 || mEnemyIndex == 14 || mEnemyIndex == 34 || mEnemyIndex == 70;
  if (!eater || tuffMgr == nullptr || mCamera == nullptr) return;
  const Vector3f target = mCamera->mSmoothedTarget;
  for (int i = 0; i < 10; ++i) {
    Tuff* prey = tuffMgr->birth();
    // A failed birth skips this one tuff and the loop tries the rest, so there may be fewer than
    // ten.
    if (prey == nullptr) continue;
    TuffInitArg init(kCarrotState, nullptr);
    prey->init(&init);
    prey->changeShape(6);
    const float angle = kTwoPi * random01();
    const float radius = 100.0f * random01();
    // The prey start 200 above the target and at most 100 away from it on the level.
    prey->setPosition(target + Vector3f(radius * sinByTable(angle), 200.0f, radius * cosByTable(angle)), false);
    prey->mFaceDir = kTwoPi * random01();
  }
}

// The treasure counterpart of enemyLoad, on the same kind of entry heap but without an enemy
// manager. With mTreasureIndex at -1 it shows the stage alone.
void ZukanState::treasureLoad() {
  unloadEntry();
  mObjectHeap = mSceneHeap != nullptr ? QKRExpHeap::create(0xFFFFFFFFu, mSceneHeap, false) : nullptr;
  if (mObjectHeap != nullptr) QKRHeap::makeCurrent(mObjectHeap);
  // The pellets' pools live on the scene's object heap.
  if (mObjectHeap != nullptr && pelletMgr != nullptr) pelletMgr->setupResources();
  // Set after unloadEntry has run, because that call reads the flag to learn whether the old scene
  // held enemies and tuffs to remove.
  mEnemyScene = false;
  mLoadedTreasure = mTreasureIndex;
  int slot = 0;
  if (mParms != nullptr && mParms->mItems != nullptr && mTreasureIndex >= 0 && mTreasureIndex < mParms->mItems->mCount) {
    slot = mParms->mItems->mItems[mTreasureIndex].getPositionIndex();
  }
  Vector3f at = stagePosition(slot);
  if (mTreasureIndex >= 0) {
    PelletInitArg arg;
    const int treasures = PelletList::countOf(3);
    // The running index is split the way treasureName splits it: below the size of list 3 it is
    // used as it is, and above that the size is taken off for list 4.
    arg.mListKind = mTreasureIndex < treasures ? 3 : 4;
    arg.mConfigIndex = mTreasureIndex < treasures ? mTreasureIndex : mTreasureIndex - treasures;
    mPellet = pelletMgr != nullptr ? pelletMgr->birth(arg) : nullptr;
    if (mPellet != nullptr) {
      const IllustratedBook::ItemParms* item =
          mParms != nullptr && mParms->mItems != nullptr && mTreasureIndex < mParms->mItems->mCount
              ? &mParms->mItems->mItems[mTreasureIndex]
              : nullptr;
      // The pellet is raised by half its height, so one 40 high is placed 20 above the ground. The
      // record's own offset is added on top of that.
      Vector3f place(at.x, mapHeight(at) + mPellet->getPelletHeight() * 0.5f, at.z);
      if (item != nullptr) place += Vector3f(item->mOffsetX(), item->mOffsetY(), item->mOffsetZ());
      mPellet->setPosition(place, false);
      if (mCamera != nullptr) mCamera->setTarget(mPellet);
    }
  } else if (mCamera != nullptr) {
    mCamera->setTargetPoint(at);
  }
  applyCamera(mTreasureIndex, false);
}

// Opens the creature book and starts the opening mode. The screen is given the capture texture and
// a pointer to the creature cursor, which is separate from the treasure one, so each book has a
// remembered entry of its own. Without force, a book that is already showing is left alone.
void ZukanState::openCreatureBook(bool force) {
  if (!force && books().isCreatureBook()) return;
  mMode = kCreatureOpening;
  Delvane::DispMemberZukanEnemy record;
  record.mHeap = m2DHeap;
  // The screen takes the header of the live capture texture, so cleanup resets the screens before
  // it releases the texture.
  record.mModelTexture = mFullTexture != nullptr ? reinterpret_cast<const ResTIMG*>(mFullTexture->getHeader()) : nullptr;
  record.mItemTextures = mTreasureTextures;
  record.mEnemyTextures = mEnemyTextures;
  record.mRememberedEntry = &mEnemyCursor;
  books().openCreatureBook(record);
  mSubPhase = 0;
  mTime = 0.0f;
  // A duration of 0 lets the opening's waits pass as soon as the disc is free.
  mDuration = 0.0f;
}

// Works as openCreatureBook does, with the treasure cursor and the treasure opening mode.
void ZukanState::openTreasureBook(bool force) {
  if (!force && books().isTreasureBook()) return;
  mMode = kTreasureOpening;
  Delvane::DispMemberZukanItem record;
  record.mHeap = m2DHeap;
  record.mModelTexture = mFullTexture != nullptr ? reinterpret_cast<const ResTIMG*>(mFullTexture->getHeader()) : nullptr;
  record.mItemTextures = mTreasureTextures;
  record.mEnemyTextures = mEnemyTextures;
  record.mRememberedEntry = &mTreasureCursor;
  books().openTreasureBook(record);
  mSubPhase = 0;
  mTime = 0.0f;
  mDuration = 0.0f;
}

// Throws a tuff from beside the camera to a random point within 100 of where it looks. The
// velocity is the way to that point times mThrowScale, so a farther target gives a faster throw.
void ZukanState::throwTuff() {
  if (tuffMgr == nullptr || mCamera == nullptr) return;
  Tuff* tuff = tuffMgr->birth();
  if (tuff == nullptr) return;
  TuffInitArg init(kCarrotState, nullptr);
  tuff->init(&init);
  tuff->changeShape(6);
  const Vector3f target = mCamera->mLookAt;
  const Vector3f eye = mCamera->mPosition;
  const float angle = kTwoPi * random01();
  const float radius = 100.0f * random01();
  const Vector3f point(target.x + radius * sinByTable(angle), target.y, target.z + radius * cosByTable(angle));
  Vector3f velocity = (point - eye) * mDebug.mThrowScale;
  // The height part is set anew here: the scaled climb to the target plus a fixed lift and a
  // random share of the height range.
  velocity.y = (target.y - eye.y) * mDebug.mThrowScale + random01() * mDebug.mThrowHeightRange + mDebug.mThrowHeight;
  Vector3f direction = velocity;
  normalise(direction);
  // Turning the direction by a right angle on the level gives the sideways shift: a throw along
  // (0, 0, 1) is moved along (-1, 0, 0).
  Vector3f start = eye + Vector3f(-direction.z, 0.0f, direction.x) * mDebug.mThrowSideOffset;
  start.y += mDebug.mThrowDrop;
  // The start is kept at least 10 above the ground, since the side shift and the drop can carry it
  // below the map.
  const float floor = mapHeight(start) + 10.0f;
  if (start.y < floor) start.y = floor;
  tuff->setPosition(start, false);
  tuff->setVelocity(velocity);
  tuff->mFaceDir = kTwoPi * random01();
  books().playSystemSe(14424);
}

void ZukanState::leave() {
  // The entry goes before the change of state. mObjectHeap is null afterwards, so cleanup does not
  // unload a second time.
  unloadEntry();
  transit(*mSection, kSelectState, nullptr);
}

// One tick of the book. It reports whether the preview is ready, handles the change between books,
// and then either waits for a load (mReady is 0) or steps the current mode. An opening runs
// through both: sub-phase 1 queues the load and clears mReady, the waiting branch sets it again
// once the disc is idle, and sub-phase 2 goes on to browsing.
void ZukanState::exec(SingleGameSection& section) {
  ZukanBooks& book = books();
  TimeMgr* time = gameSystem != nullptr ? gameSystem->mTimeMgr : nullptr;
  // The clock runs at 3 by day and 9 otherwise while the book is up; cleanup puts the speed back
  // to 1.
  if (time != nullptr) time->mSpeed = time->isDayTime() ? 3.0f : 9.0f;

  const bool alwaysReady = (mDebug.mFlags & IllustratedBook::DebugParms::kAlwaysReady) != 0;
  // Chosen, loaded and pointed-at entry must agree. If the cursor moves to 8 while 5 is loaded,
  // the preview counts as not ready until 8 has been loaded.
  const bool creatureShown = mMode == kCreatureBrowsing && mEnemyIndex >= 0 && mLoadedEnemy == mEnemyIndex &&
                             mEnemyIndex == book.getCursor(true);
  const bool treasureShown = mMode == kTreasureBrowsing && mTreasureIndex >= 0 && mLoadedTreasure == mTreasureIndex &&
                             mTreasureIndex == book.getCursor(false);
  book.setPreviewReady(alwaysReady || creatureShown || treasureShown);

  if (!book.isBusy() && !book.isDetailOpen() && !book.isMessagePending() && mPad != nullptr &&
      (mPad->mButton.mTrigger & (kButtonL | kButtonR)) != 0) {
    bool switched = false;
    // A switch between entries does not block the change of book, but an opening does: the press
    // then gets the other sound and nothing opens.
    if (mMode == kTreasureBrowsing || mMode == kSwitchingTreasure) {
      openCreatureBook(true);
      switched = true;
    } else if (mMode == kCreatureBrowsing || mMode == kSwitchingEnemy) {
      openTreasureBook(true);
      switched = true;
    }
    book.playSystemSe(switched ? 6175 : 6151);
  }

  if (mCamera != nullptr) {
    mCamera->mBookBusy = book.isBusy();
    mCamera->mBookCameraControl = book.isCameraControl();
  }

  // While loading, the clock stands still and the tick returns early, so the world is not updated.
  // That is also why the 2D screens are updated here by hand.
  if (mReady == 0) {
    if (time != nullptr) time->setFlag(TimeMgr::kStopped);
    if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->update();
    if (discBusy()) return;
    // The first idle tick after the set-up opens the book and leaves mReady at 0. The mode is then
    // an opening one, so the next idle tick takes the last branch and sets mReady to 1.
    if (mMode == kOpenCreatureWhenLoaded) {
      openCreatureBook(true);
    } else if (mMode == kOpenTreasureWhenLoaded) {
      openTreasureBook(true);
    } else {
      if (TSM::StateScene* scene = TSM::getStateScene()) scene->mObjectsRunning = true;
      mReady = 1;
      if (time != nullptr) time->resetFlag(TimeMgr::kStopped);
    }
    return;
  }

  // The frame update of the opening and switching modes goes by the mode
  // the step ran in: a browsing step that starts a switch has updated the
  // world already, and a second update would enter the scene's models
  // twice in one frame.
  const std::int32_t stepMode = mMode;
  switch (mMode) {
    case kCreatureOpening:
    case kTreasureOpening:
      if (mSubPhase == 0) {
        if (mTime >= mDuration && !discBusy()) mSubPhase = 1;
      } else if (mSubPhase == 1) {
        if (mMode == kCreatureOpening) {
          // The index is cleared before the job is queued, so an opening book loads the bare stage
          // first and its entry follows through a normal switch.
          mEnemyIndex = -1;
          if (TSM::StateScene* scene = TSM::getStateScene()) scene->mObjectsRunning = false;
          queue(mEnemyJob);
        } else {
          mTreasureIndex = -1;
          queue(mTreasureJob);
        }
        // Sends the following ticks back to the waiting branch until the load is through;
        // sub-phase 2 is reached after that.
        mReady = 0;
        mTime = 0.0f;
        mSubPhase = 2;
      } else if (mTime >= mDuration && !discBusy()) {
        mMode = mMode == kCreatureOpening ? kCreatureBrowsing : kTreasureBrowsing;
      }
      break;
    case kCreatureBrowsing:
    case kTreasureBrowsing: {
      const bool creature = mMode == kCreatureBrowsing;
      if (!discBusy()) {
        const int answer = book.getAnswer(creature);
        if (answer == ZukanBooks::kAnswerClose) {
          leave();
          // Returns at once, because the entry is already unloaded and the world must not be
          // updated after it.
          return;
        }
        if (creature && mPad != nullptr && !book.isBusy()) {
          // Throwing needs an entry under the cursor; the spray on the next line needs just an
          // enemy manager.
          if ((mPad->mButton.mTrigger & kButtonA) != 0 && book.getCursor(true) >= 0) throwTuff();
          if ((mPad->mButton.mTrigger & kButtonZ) != 0 && generalEnemyMgr != nullptr) sprayEveryEnemy();
        }
        const int cursor = book.getCursor(creature);
        const int shown = creature ? mEnemyIndex : mTreasureIndex;
        // The entry changes when the book reports a change and the cursor differs from the shown
        // one, so returning to the same entry loads nothing. With the always-ready flag set,
        // switching is off.
        if (answer == ZukanBooks::kAnswerChanged && cursor != shown && !alwaysReady) {
          if (creature) {
            mEnemyIndex = cursor;
            mMode = kSwitchingEnemy;
          } else {
            mTreasureIndex = cursor;
            mMode = kSwitchingTreasure;
          }
          mSubPhase = 0;
          mTime = 0.0f;
        }
      }
      section.updateWorld();
      break;
    }
    case kSwitchingEnemy:
      if (mSubPhase == 0) {
        mTime = 0.0f;
        mSubPhase = 1;
      } else if (mSubPhase == 1) {
        queue(mEnemyJob);
        mTime = 0.0f;
        // The timer restarts at the queueing, so the wait in the next sub-phase counts from there.
        mSubPhase = 2;
      } else if (mTime > mDuration) {
        mMode = kCreatureBrowsing;
      }
      break;
    case kSwitchingTreasure:
      if (mSubPhase == 0) {
        // Unlike the enemy switch this waits first. With mDuration at 0 and mTime at 0 the strict
        // test fails on the first tick and passes on the second, once the time has moved on.
        if (mTime > mDuration) mSubPhase = 1;
      } else if (mSubPhase == 1) {
        queue(mTreasureJob);
        mTime = 0.0f;
        mSubPhase = 2;
      } else if (mTime > mDuration) {
        mMode = kTreasureBrowsing;
      }
      break;
    default:
      Sys::panic(kFile, __LINE__, "Unknown mode : %d \n", mMode);
      return;
  }
  if (stepMode == kCreatureOpening || stepMode == kSwitchingEnemy || stepMode == kTreasureOpening ||
      stepMode == kSwitchingTreasure) {
    // The timer runs in the opening and switching modes; browsing leaves it alone and sets it to 0
    // when a switch starts.
    mTime += sys->mDeltaTime;
    section.updateWorld();
  }
  // Blends the stage colours for the hour. drawPreview clears the view with output 0 and hazePass
  // tints with output 1.
  if (mParms != nullptr && time != nullptr) mParms->mColors.blend(*time);
}

// Draws the preview first, into the corner of the frame, and captures it. The frame is then
// blacked out and the 2D books go on top, showing the view through the captured texture.
void ZukanState::draw(SingleGameSection& section, Graphics& graphics) {
  if (mReady != 0 && mCamera != nullptr) {
    drawPreview(section, graphics);
  } else if (qstl::present::is_replaying() == 0) {
    // A tick whose frame shows no preview (the entry's load under way)
    // entered the scene's models all the same: they go now, or the next
    // tick would enter the same packets again into lists still holding
    // them, linking each to itself.
    if (section.mOpaBuffers != nullptr) section.mOpaBuffers->frameInitAll();
    if (section.mXluBuffers != nullptr) section.mXluBuffers->frameInitAll();
  }
  // The books over a black screen; they show the captured view.
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const Rectf screen{0.0f, 0.0f, mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f,
                     mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f};
  // The graphics state is set up afresh, since the 3D drawing before it leaves its own settings
  // behind.
  q3dSys.reinitGraphics();
  graphics.setOrtho2D();
  fillRect(screen, IllustratedBook::Colour{0, 0, 0, 255});
  graphics.clearDepth(screen);
  // The books show the full capture from their first frame: until the
  // preview fills it, it holds the black view.
  if (!mFullCaptured && mFullTexture != nullptr) {
    mFullTexture->capture(static_cast<int>(mViewRect[0]), static_cast<int>(mViewRect[1]), 4, false, false);
    // Set once per visit, so this black capture does not later replace a real preview.
    mFullCaptured = true;
  }
  graphics.setOrtho2D();
  section.draw2DScreens(graphics);
}

void ZukanState::drawPreview(SingleGameSection& section, Graphics& graphics) {
  traceStep("zukan camera");
  // The camera moves here and not in exec, so it stands still in frames that show no preview.
  mCamera->update();
  // The view cleared in the stage's sky colour of the hour.
  const Rectf view{mViewRect[0], mViewRect[1], mViewRect[2], mViewRect[3]};
  q3dSys.reinitGraphics();
  graphics.setOrtho2D();
  fillRect(view, mParms != nullptr ? mParms->mColors.mOutput[0] : IllustratedBook::Colour{0, 0, 0, 255});
  graphics.clearDepth(view);
  traceStep("zukan 3d");
  section.draw3D(graphics);
  q3dSys.reinitGraphics();
  graphics.setOrtho2D();
  // The haze comes first because its capture of the plain view is also the source of softPass's
  // first layer. hazePass takes it before its own early return, so it is fresh even without haze.
  hazePass(graphics);
  softPass(graphics);
  traceStep("zukan capture");
  if (mFullTexture != nullptr) {
    // Taken after both passes, so the frame that softPass blends in next time is the finished
    // picture and the trail fades over several frames.
    mFullTexture->capture(static_cast<int>(mViewRect[0]), static_cast<int>(mViewRect[1]), 4, false, false);
    mFullCaptured = true;
  }
  q3dSys.reinitGraphics();
}

float ZukanState::hazeTarget(const Vector3f& direction) const {
  // The kit's table values for 15, 20 and 10 degrees.
  const float sin15 = QMath::sinCosTable[85][0];
  const float sin20 = QMath::sinCosTable[113][0];
  const float sin10 = QMath::sinCosTable[56][0];
  // Haze grows as the view nears the horizon. For an enemy, direction.y of -0.2 gives about (-0.2
  // + 0.26) / 0.17, or 0.34; a level view comes out above 1 and is cut to 1. Treasures allow a
  // steeper view and begin at 0.1.
  float target = mMode == kTreasureBrowsing ? (direction.y + sin20) / sin10 + 0.1f : (direction.y + sin15) / sin10;
  if (target < 0.0f) target = 0.0f;
  if (target > 1.0f) target = 1.0f;
  return target;
}

void ZukanState::hazePass(Graphics& graphics) {
  traceStep("zukan haze");
  if (mHalfTexture == nullptr || mCamera == nullptr) return;
  mHalfTexture->capture(0, 0, 4, true, false);
  Vector3f direction = mCamera->mTarget - mCamera->mPosition;
  normalise(direction);
  // Each drawn preview closes a fixed share of the gap: with a smoothing of 0.1 and a target of 1,
  // the haze goes from 0 to 0.1 and then to 0.19.
  mHaze += (hazeTarget(direction) - mHaze) * mDebug.mHazeSmoothing;
  // The negated test also stops on a NaN, which a plain test for zero or less would let through.
  if (!(mHaze > 0.0f)) return;
  const IllustratedBook::Colour haze =
      mParms != nullptr ? mParms->mColors.mOutput[1] : IllustratedBook::Colour{255, 255, 255, 255};
  graphics.setOrtho2D();
  for (int i = 0; i < 4; ++i) {
    // The layers come in one after another. At a haze of 0.5 layer 0 reaches 2 and is cut to 1,
    // layer 1 gets 0.25 / 0.5 = 0.5, and layers 2 and 3 come to 0 or less and are skipped.
    float alpha = (mHaze - 0.25f * static_cast<float>(i)) / (0.25f * static_cast<float>(i + 1));
    if (alpha > 1.0f) alpha = 1.0f;
    alpha *= static_cast<float>(haze.a) / 255.0f;
    if (!(alpha > 0.0f)) continue;
    IllustratedBook::Colour layer = haze;
    layer.a = static_cast<std::uint8_t>(alpha * 255.0f);
    // Each layer adds the captured view with a slightly wider texture range, 0.005 up to 0.02, so
    // bright parts spread into a glow.
    drawOverView(*mHalfTexture, 0.0f, 0.0f, 0.005f * static_cast<float>(i + 1), layer, true);
  }
}

void ZukanState::softPass(Graphics& graphics) {
  traceStep("zukan soft");
  if (mHalfTexture == nullptr) return;
  static constexpr float kOffsets[4][2] = {{3.0f, 3.0f}, {-3.0f, 3.0f}, {3.0f, -3.0f}, {-3.0f, -3.0f}};
  static constexpr std::uint8_t kAlphas[4] = {127, 111, 95, 79};
  graphics.setOrtho2D();
  // Each round lays the half-size view over itself 3 pixels off along a diagonal and captures the
  // result, so the next round blurs what is already blurred. The falling alphas keep the later
  // layers from covering the earlier ones.
  for (int i = 0; i < 4; ++i) {
    drawOverView(*mHalfTexture, kOffsets[i][0], kOffsets[i][1], 0.0f, IllustratedBook::Colour{255, 255, 255, kAlphas[i]},
                 false);
    mHalfTexture->capture(0, 0, 4, true, false);
  }
  // The last frame over the view, as strong as the camera moves.
  if (mFullTexture == nullptr || !mFullCaptured || mCamera == nullptr) return;
  const float motion = mCamera->getBlurAmount();
  if (!(motion > 0.0f)) return;
  // The camera's motion becomes the alpha of the last frame: 0.5 gives 127, about half strength.
  drawOverView(*mFullTexture, 0.0f, 0.0f, 0.0f,
               IllustratedBook::Colour{255, 255, 255, static_cast<std::uint8_t>(motion * 255.0f)}, false);
}

void ZukanState::drawOverView(QUTTexture& texture, float dx, float dy, float grow,
                              const IllustratedBook::Colour& colour, bool additive) {
  namespace vx = vesper::vx;
  vx::invalidate_vtx_cache();
  // The scissor holds the shifted quads of softPass inside the view, so the offsets do not spill
  // into the rest of the frame.
  vx::set_scissor(static_cast<std::uint32_t>(mViewRect[0]), static_cast<std::uint32_t>(mViewRect[1]),
                  static_cast<std::uint32_t>(mViewRect[2] - mViewRect[0]),
                  static_cast<std::uint32_t>(mViewRect[3] - mViewRect[1]));
  texture.load(0);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, 1, VX_TG_TEX0, VX_IDENTITY, false, VX_PTIDENTITY);
  vx::set_num_chans(1);
  vx::set_chan_ctrl(VX_COLOR0A0, false, kSourceRegister, kSourceVertex, 0, VX_DF_NONE, VX_AF_NONE);
  vx::set_num_ind_stages(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0, 0, VX_COLOR0A0);
  // The texture is multiplied by the vertex colour, which lets one call set both the tint and the
  // strength.
  vx::set_tev_op(0, kTevModulate);
  vx::set_cull_mode(VX_CULL_NONE);
  vx::set_z_mode(false, kCompareAlways, false);
  // Both blends weigh the new picture by its alpha. The additive one keeps all of the frame below
  // and can only brighten it; the other reduces the frame by the same share.
  vx::set_blend_mode(VX_BM_BLEND, kBlendSrcAlpha, additive ? kBlendOne : kBlendInvSrcAlpha, 0);
  float identity[3][4];
  vesper::mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
  vx::set_current_mtx(0);
  const float x0 = mViewRect[0] + dx, y0 = mViewRect[1] + dy, x1 = mViewRect[2] + dx, y1 = mViewRect[3] + dy;
  // With grow at 0.01 the quad spans -0.01 to 1.01 of the texture, so the picture appears slightly
  // smaller than the view.
  const float u0 = -grow, v0 = -grow, u1 = 1.0f + grow, v1 = 1.0f + grow;
  const float corners[4][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
  VXBegin(VX_QUADS, 0, 4);
  for (const auto& c : corners) {
    vx::position3f32(c[0], c[1], 0.0f);
    vx::color4u8(colour.r, colour.g, colour.b, colour.a);
    vx::tex_coord2f32(c[2], c[3]);
  }
  VXEnd();
  // Blending goes off and the depth test back on, as fillRect leaves them, so later drawing does
  // not inherit the overlay's settings.
  vx::set_blend_mode(VX_BM_NONE, 1, 0, 0);
  vx::set_z_mode(true, kCompareLess, true);
}

// Undoes init and the course set-up. The outside holders of pointers (screens, managers, the
// section) let go first, the heaps follow, and last the parent heap's free size is checked.
void ZukanState::cleanup(SingleGameSection&) {
  // The screens go first, because the open book still holds the capture and entry textures that
  // are released below.
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->reset();
  qstl::widescreen::hold(false);
  if (gameSystem != nullptr) {
    gameSystem->resetFlag(GameSystem::kPlayActive);
    gameSystem->mMode = kModeStory;
    if (gameSystem->mTimeMgr != nullptr) gameSystem->mTimeMgr->mSpeed = 1.0f;
  }
  // A book left another way than its close takes the shown entry down
  // first (its enemy manager and tuffs live on the entry's heap).
  if (mObjectHeap != nullptr) unloadEntry();
  if (TSM::getStateScene() != nullptr) TSM::releaseStateScene();
  // The stage's map goes with the book, its archive let go.
  if (mapMgr != nullptr && mapMgr->mCourseInfo == &mCourse) {
    if (gameSystem != nullptr) gameSystem->removeObjectMgr(mapMgr);
    delete mapMgr;
    mapMgr = nullptr;
  }
  // What the course set-up made in the book's heap goes with it: the
  // stage's farms and cells, the camera's manager, the viewports, the
  // shadows and the rumble (when the book made it), the view's captures.
  if (Farm::farmMgr != nullptr) {
    if (gameSystem != nullptr) gameSystem->removeObjectMgr(Farm::farmMgr);
    // The pointer is dropped without a delete; its memory goes with the book's heap.
    Farm::farmMgr = nullptr;
  }
  if (cellMgr != nullptr) {
    cellMgr->clear();
    cellMgr = nullptr;
  }
  if (cameraMgr != nullptr && mOwnCameraMgr) {
    delete cameraMgr;
    cameraMgr = nullptr;
  } else if (cameraMgr != nullptr && cameraMgr->mZukanCamera == mCamera) {
    cameraMgr->mZukanCamera = nullptr;
  }
  mOwnCameraMgr = false;
  // The splitter doubles as the sign that the set-up reached the viewports, so a set-up that
  // stopped early leaves the section's own ones alone.
  if (mSplitter != nullptr && mSection != nullptr && mSection->mGraphics != nullptr) {
    mSection->mGraphics->clearViewports();
    // The particles forget the viewports that went.
    if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->setViewports(*mSection->mGraphics);
  }
  mSplitter = nullptr;
  if (shadowMgr != nullptr) {
    shadowMgr->forgetAll();
    shadowMgr = nullptr;
  }
  if (mOwnRumble) rumbleMgr = nullptr;
  mOwnRumble = false;
  // The old capture is restored only if the half-size one is still in use, so a capture set by
  // other code meanwhile is kept.
  if (mSection != nullptr && mHalfTexture != nullptr && mSection->mFbTexture == mHalfTexture) {
    mSection->restoreFBTexture();
    mSection->mFbCapturePos[0] = mSavedCapturePos[0];
    mSection->mFbCapturePos[1] = mSavedCapturePos[1];
  }
  // The list holds references to the two members, so the assignment of null clears the members
  // themselves and not copies.
  for (QUTTexture*& texture : {std::ref(mHalfTexture), std::ref(mFullTexture)}) {
    if (texture != nullptr) texture->releaseOwned();
    texture = nullptr;
  }
  mHaze = 0.0f;
  // Cleared with the haze, so the next visit starts without haze and makes its own black capture.
  mFullCaptured = false;
  mCamera = nullptr;
  mParms = nullptr;
  mTreasureTextures = nullptr;
  mEnemyTextures = nullptr;
  // The entry and scene heaps lie inside the book heap, so clearing the pointers is enough; the
  // release of the book heap takes them along.
  mObjectHeap = nullptr;
  mSceneHeap = nullptr;
  if (mBookHeap != nullptr) {
    mBookHeap->freeAll();
    mBookHeap->destroy();
    mBookHeap = nullptr;
  }
  if (m2DHeap != nullptr) {
    m2DHeap->destroy();
    m2DHeap = nullptr;
  }
  // The book's heaps are gone, so the heap that was current at init takes over again.
  if (mParentHeap != nullptr) QKRHeap::makeCurrent(mParentHeap);
  const std::uint32_t free = mParentHeap != nullptr ? mParentHeap->getFreeSize() : 0;
  // Any difference stops the game, whether memory was left in the parent heap or too much was
  // freed.
  if (free != mParentFree) Sys::panic(kFile, __LINE__, "damek\n");
}

}  // namespace SingleGame
}  // namespace Game
