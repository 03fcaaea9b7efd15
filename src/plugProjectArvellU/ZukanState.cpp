// The picture book: its books, the stage it builds for the chosen entry,
// the camera over it and the switching between entries and books.
#include "Game/ZukanState.h"

#include <cstdio>
#include <cstring>

#include "Delvane/DispMembers.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyInfo.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyMgrBase.h"
#include "Game/GameSystem.h"
#include "Game/IllustratedBookParms.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/ParticleMgr.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Screen/Game2DMgr.h"
#include "TSM/StateScene.h"
#include "TSSystem/SysIF.h"
#include "qstl/os/rng.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace Game {

namespace {
constexpr const char* kFile = "singleGS_Zukan";
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
// The tuff state the thrown and the prey tuffs start in.
constexpr int kCarrotState = 32;

float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

float mapHeight(const Vector3f& at) { return mapMgr != nullptr ? mapMgr->getHeight(at) : at.y; }

const char* treasureName(int index) {
  const int treasures = PelletList::countOf(3);
  return index < treasures ? PelletList::nameOf(3, index) : PelletList::nameOf(4, index - treasures);
}

// Every enemy of every enemy manager gets the spray.
void sprayEveryEnemy() {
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
  if (dummy == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mTextures.alloc(kCount);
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
int ZukanBooks::getAnswer(bool creatureBook) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return 0;
  int index = -1;
  return creatureBook ? screens->getZukanEnemyRequest(&index) : screens->getZukanItemRequest(&index);
}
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

ZukanBooks& ZukanState::books() { return *mSection->zukanBooks(); }

void ZukanState::queue(Delegate<ZukanState>& job) {
  mRequest.mState = DvdThreadRequest::kQueued;
  BaseGameSection::Hooks::get().runOnDiscThread(&mRequest, &job);
}

int ZukanState::treasureCount() const { return PelletList::countOf(3) + PelletList::countOf(4); }

void ZukanState::init(SingleGameSection& section, void* arg) {
  mSection = &section;
  mParentHeap = QKRHeap::getCurrentHeap();
  qstl::widescreen::hold(true);
  if (gameSystem != nullptr) {
    gameSystem->setFlag(GameSystem::kPlayActive);
    gameSystem->setPause(false, "zukan", 3);
    gameSystem->setMoviePause(false, "zukan");
  }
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
  mEnemyIndex = -1;
  mTreasureIndex = -1;
  mLoadedEnemy = -1;
  mLoadedTreasure = -1;
  mEnemy = nullptr;
  mPellet = nullptr;
  mReady = 0;
  if (gameSystem != nullptr) gameSystem->mMode = kModePictureBook;
  mArea = zukan->mArea >= 0 && zukan->mArea < 4 ? zukan->mArea : 0;
  mMode = zukan->mCreatureBook != 0 ? kOpenCreatureWhenLoaded : kOpenTreasureWhenLoaded;
  if (gameSystem != nullptr && gameSystem->mTimeMgr != nullptr) gameSystem->mTimeMgr->resetFlag(TimeMgr::kStopped);
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->setGamePad(mPad);
  queue(mCourseJob);
}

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
  mViewRect[2] = 4.0f * static_cast<float>(static_cast<int>(0.1875f * width + 0.5f));
  mViewRect[3] = 4.0f * static_cast<float>(static_cast<int>(0.1125f * width + 0.5f));

  mCamera = new IllustratedBook::Camera(mPad);
  TSM::createStateScene(TSM::StateScene::kZukan);
  TSM::startStateScene();

  void* course = archive->loadByPath("/course.txt");
  if (course == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  const std::int32_t size = archive->dataSize(course);
  RamStream stream(course, size > 0 ? size : 0);
  stream.setTextMode();
  mCourse.read(stream);
  MapMgr* map = mSection->makeGroundMap();
  if (map != nullptr) {
    map->mCourseInfo = &mCourse;
    mapMgr = map;
    if (gameSystem != nullptr) gameSystem->addObjectMgr(map);
  }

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
  if (slot < 0 || slot > 9) slot = 0;
  if (parms == nullptr) return Vector3f(0.0f, 0.0f, 0.0f);
  const IllustratedBook::PositionParms& p = parms->mPositions.mPositions[slot];
  return Vector3f(p.mX(), p.mY(), p.mZ());
}

void ZukanState::placeSpawnOffsets(int count, float range, float size, const Vector3f& stage, Vector3f* offsets) {
  if (count <= 0) return;
  offsets[0] = Vector3f(0.0f, 0.0f, 0.0f);
  for (int i = 1; i < count; ++i) {
    const float angle = kTwoPi * random01();
    const float distance = random01() * range;
    offsets[i] = Vector3f(distance * sinByTable(angle), 0.0f, distance * cosByTable(angle));
  }
  const float separation = size == 0.0f ? 35.0f : size;
  Vector3f pushes[128];
  const int n = count < 128 ? count : 128;
  for (int pass = 0; pass < 5; ++pass) {
    for (int i = 0; i < n; ++i) pushes[i] = Vector3f(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        Vector3f between = offsets[j] - offsets[i];
        const float distance = length(between);
        if (distance >= separation) continue;
        normalise(between);
        const Vector3f push = between * ((separation - distance) * 0.5f);
        pushes[j] += push;
        pushes[i] -= push;
      }
    }
    for (int i = 0; i < n; ++i) {
      offsets[i] += pushes[i];
      offsets[i].y = mapHeight(stage + offsets[i]) - stage.y;
    }
  }
}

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
  mCamera->mFieldOfView = mCamera->mFovTarget = camera->mFov();
  mCamera->mFovMin = camera->mFovMin();
  mCamera->mFovMax = camera->mFovMax();
  mCamera->mYaw = camera->mRotation() * kDegreesToRadians;
}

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
      if (rest == nullptr && pellet.isAlive()) rest = &pellet;
    });
    if (rest == nullptr) break;
    rest->kill(nullptr);
  }
  if (mEnemyScene && tuffMgr != nullptr) tuffMgr->killAll();
  if (mEnemyScene && generalEnemyMgr != nullptr) {
    generalEnemyMgr->killAllEnemies();
    if (gameSystem != nullptr) gameSystem->removeObjectMgr(generalEnemyMgr);
  }
  mEnemy = nullptr;
  mPellet = nullptr;
  // The scene's pellets die with its heap: the manager forgets them.
  if (pelletMgr != nullptr) pelletMgr->resetMgr();
  if (pelletMgr != nullptr && mObjectHeap != nullptr) pelletMgr->forgetObjects();
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->killAll();
  if (mObjectHeap != nullptr) {
    mObjectHeap->freeAll();
    mObjectHeap->destroy();
    mObjectHeap = nullptr;
  }
  if (mSceneHeap != nullptr) QKRHeap::makeCurrent(mSceneHeap);
}

void ZukanState::enemyLoad() {
  unloadEntry();
  mObjectHeap = mSceneHeap != nullptr ? QKRExpHeap::create(0xFFFFFFFFu, mSceneHeap, false) : nullptr;
  if (mObjectHeap != nullptr) QKRHeap::makeCurrent(mObjectHeap);
  // The pellets' pools live on the scene's object heap.
  if (mObjectHeap != nullptr && pelletMgr != nullptr) pelletMgr->setupResources();
  mEnemyScene = true;
  mLoadedEnemy = mEnemyIndex;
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
  Vector3f offsets[64];
  placeSpawnOffsets(count, record.mRange(), record.mSize(), stage, offsets);
  for (int i = 0; i < count; ++i) {
    EnemyBirthArg birth;
    birth.mPosition = stage + offsets[i];
    birth.mPosition.y = mapHeight(birth.mPosition);
    birth.mFaceDir = i == 0 ? 0.0f : kTwoPi * random01();
    EnemyBase* enemy = mSection->birthZukanEnemy(mEnemyIndex, birth);
    if (enemy == nullptr) {
      Sys::panic(kFile, __LINE__, "** BIRTH FAILED !! ID:%d \n", mEnemyIndex);
      return;
    }
    if (i == 0) mEnemy = enemy;
  }
  if (mCamera != nullptr) mCamera->setTarget(mEnemy);
  applyCamera(mEnemyIndex, true);
  // The eaters get ten tuffs as prey, dropped around the camera's target.
  const bool eater = mEnemyIndex == 12 || mEnemyIndex == 13 || mEnemyIndex == 14 || mEnemyIndex == 34 || mEnemyIndex == 70;
  if (!eater || tuffMgr == nullptr || mCamera == nullptr) return;
  const Vector3f target = mCamera->mSmoothedTarget;
  for (int i = 0; i < 10; ++i) {
    Tuff* prey = tuffMgr->birth();
    if (prey == nullptr) continue;
    TuffInitArg init(kCarrotState, nullptr);
    prey->init(&init);
    prey->changeShape(6);
    const float angle = kTwoPi * random01();
    const float radius = 100.0f * random01();
    prey->setPosition(target + Vector3f(radius * sinByTable(angle), 200.0f, radius * cosByTable(angle)), false);
    prey->mFaceDir = kTwoPi * random01();
  }
}

void ZukanState::treasureLoad() {
  unloadEntry();
  mObjectHeap = mSceneHeap != nullptr ? QKRExpHeap::create(0xFFFFFFFFu, mSceneHeap, false) : nullptr;
  if (mObjectHeap != nullptr) QKRHeap::makeCurrent(mObjectHeap);
  // The pellets' pools live on the scene's object heap.
  if (mObjectHeap != nullptr && pelletMgr != nullptr) pelletMgr->setupResources();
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
    arg.mListKind = mTreasureIndex < treasures ? 3 : 4;
    arg.mConfigIndex = mTreasureIndex < treasures ? mTreasureIndex : mTreasureIndex - treasures;
    mPellet = pelletMgr != nullptr ? pelletMgr->birth(arg) : nullptr;
    if (mPellet != nullptr) {
      const IllustratedBook::ItemParms* item =
          mParms != nullptr && mParms->mItems != nullptr && mTreasureIndex < mParms->mItems->mCount
              ? &mParms->mItems->mItems[mTreasureIndex]
              : nullptr;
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

void ZukanState::openCreatureBook(bool force) {
  if (!force && books().isCreatureBook()) return;
  mMode = kCreatureOpening;
  Delvane::DispMemberZukanEnemy record;
  record.mHeap = m2DHeap;
  record.mItemTextures = mTreasureTextures;
  record.mEnemyTextures = mEnemyTextures;
  record.mRememberedEntry = &mEnemyCursor;
  books().openCreatureBook(record);
  mSubPhase = 0;
  mTime = 0.0f;
  mDuration = 0.0f;
}

void ZukanState::openTreasureBook(bool force) {
  if (!force && books().isTreasureBook()) return;
  mMode = kTreasureOpening;
  Delvane::DispMemberZukanItem record;
  record.mHeap = m2DHeap;
  record.mItemTextures = mTreasureTextures;
  record.mEnemyTextures = mEnemyTextures;
  record.mRememberedEntry = &mTreasureCursor;
  books().openTreasureBook(record);
  mSubPhase = 0;
  mTime = 0.0f;
  mDuration = 0.0f;
}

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
  velocity.y = (target.y - eye.y) * mDebug.mThrowScale + random01() * mDebug.mThrowHeightRange + mDebug.mThrowHeight;
  Vector3f direction = velocity;
  normalise(direction);
  Vector3f start = eye + Vector3f(-direction.z, 0.0f, direction.x) * mDebug.mThrowSideOffset;
  start.y += mDebug.mThrowDrop;
  const float floor = mapHeight(start) + 10.0f;
  if (start.y < floor) start.y = floor;
  tuff->setPosition(start, false);
  tuff->setVelocity(velocity);
  tuff->mFaceDir = kTwoPi * random01();
  books().playSystemSe(14424);
}

void ZukanState::leave() {
  unloadEntry();
  transit(*mSection, kSelectState, nullptr);
}

void ZukanState::exec(SingleGameSection& section) {
  ZukanBooks& book = books();
  TimeMgr* time = gameSystem != nullptr ? gameSystem->mTimeMgr : nullptr;
  if (time != nullptr) time->mSpeed = time->isDayTime() ? 3.0f : 9.0f;

  const bool alwaysReady = (mDebug.mFlags & IllustratedBook::DebugParms::kAlwaysReady) != 0;
  const bool creatureShown = mMode == kCreatureBrowsing && mEnemyIndex >= 0 && mLoadedEnemy == mEnemyIndex &&
                             mEnemyIndex == book.getCursor(true);
  const bool treasureShown = mMode == kTreasureBrowsing && mTreasureIndex >= 0 && mLoadedTreasure == mTreasureIndex &&
                             mTreasureIndex == book.getCursor(false);
  book.setPreviewReady(alwaysReady || creatureShown || treasureShown);

  if (!book.isBusy() && !book.isDetailOpen() && !book.isMessagePending() && mPad != nullptr &&
      (mPad->mButton.mTrigger & (kButtonL | kButtonR)) != 0) {
    bool switched = false;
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

  if (mReady == 0) {
    if (time != nullptr) time->setFlag(TimeMgr::kStopped);
    if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->update();
    if (discBusy()) return;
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

  switch (mMode) {
    case kCreatureOpening:
    case kTreasureOpening:
      if (mSubPhase == 0) {
        if (mTime >= mDuration && !discBusy()) mSubPhase = 1;
      } else if (mSubPhase == 1) {
        if (mMode == kCreatureOpening) {
          mEnemyIndex = -1;
          if (TSM::StateScene* scene = TSM::getStateScene()) scene->mObjectsRunning = false;
          queue(mEnemyJob);
        } else {
          mTreasureIndex = -1;
          queue(mTreasureJob);
        }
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
          return;
        }
        if (creature && mPad != nullptr && !book.isBusy()) {
          if ((mPad->mButton.mTrigger & kButtonA) != 0 && book.getCursor(true) >= 0) throwTuff();
          if ((mPad->mButton.mTrigger & kButtonZ) != 0 && generalEnemyMgr != nullptr) sprayEveryEnemy();
        }
        const int cursor = book.getCursor(creature);
        const int shown = creature ? mEnemyIndex : mTreasureIndex;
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
        mSubPhase = 2;
      } else if (mTime > mDuration) {
        mMode = kCreatureBrowsing;
      }
      break;
    case kSwitchingTreasure:
      if (mSubPhase == 0) {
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
  if (mMode == kCreatureOpening || mMode == kSwitchingEnemy || mMode == kTreasureOpening ||
      mMode == kSwitchingTreasure) {
    mTime += sys->mDeltaTime;
    section.updateWorld();
  }
  if (mParms != nullptr && time != nullptr) mParms->mColors.blend(*time);
}

void ZukanState::draw(SingleGameSection& section, Graphics& graphics) {
  if (mReady != 0 && mCamera != nullptr) mCamera->update();
  section.draw2DScreens(graphics);
}

void ZukanState::cleanup(SingleGameSection&) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->reset();
  qstl::widescreen::hold(false);
  if (gameSystem != nullptr) {
    gameSystem->resetFlag(GameSystem::kPlayActive);
    gameSystem->mMode = kModeStory;
    if (gameSystem->mTimeMgr != nullptr) gameSystem->mTimeMgr->mSpeed = 1.0f;
  }
  if (TSM::getStateScene() != nullptr) TSM::releaseStateScene();
  if (mapMgr != nullptr && mapMgr->mCourseInfo == &mCourse) {
    if (gameSystem != nullptr) gameSystem->removeObjectMgr(mapMgr);
    mapMgr = nullptr;
  }
  mCamera = nullptr;
  mParms = nullptr;
  mTreasureTextures = nullptr;
  mEnemyTextures = nullptr;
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
  if (mParentHeap != nullptr) QKRHeap::makeCurrent(mParentHeap);
  const std::uint32_t free = mParentHeap != nullptr ? mParentHeap->getFreeSize() : 0;
  if (free != mParentFree) Sys::panic(kFile, __LINE__, "damek\n");
}

}  // namespace SingleGame
}  // namespace Game
