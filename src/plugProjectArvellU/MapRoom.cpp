// The rooms of a cave floor: their models and animators, the objects they
// place, the sinking walls, and the per-frame hooks of the room map.
#include "Game/RoomMapMgr.h"

#include <initializer_list>

#include "Game/BaseItem.h"
#include "Game/BlackMan.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/PlayData.h"
#include "Game/Pellet.h"
#include "Game/SeaMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"

namespace Game {

namespace {
// Builds the rooms of a cave floor, fills them with the objects of their layouts and runs them
// through the frame. setUnit() makes the model and its texture animators; prepareEnemies() and
// preparePellets() announce what will be needed to the managers, and placeObjects() then births
// it. RoomMapMgr passes the frame's hooks on to its rooms, the water and the sky box. doEntry()
// decides whether a room is submitted at all, and doSetView() adjusts it for one viewport.
constexpr const char* kFile = "mapRoom";
}  // namespace

// Frees what the room holds itself. The unit is left alone: the room just points to it.
MapRoom::~MapRoom() {
  delete[] mAnimators;
  QKRHeap::freeFromAnyHeap(mDoors);
  delete mModel;
}

void MapRoom::setUnit(MapUnit* unit, const Matrix34& matrix) {
  mUnit = unit;
  mMatrix = matrix;
  if (vesper::mtx::inverse(mMatrix.mMatrix, mInverse.mMatrix) == 0) mInverse = matrix;
  mModel = new SysShape::Model(unit->mModelData, 0x20000, 2);
  if (mModel == nullptr || mModel->mModel == nullptr) return;
  Q3DModel& model = *mModel->mModel;
  model.allocDiffDisplayLists(512);
  for (int r = 0; r < 3; ++r) {
    // The base matrix has to be in place before calc(). The room's per-frame hooks do not call
    // calc() again, so this placement stays.
    for (int c = 0; c < 4; ++c) model.mBaseMtx[r][c] = matrix.mMatrix[r][c];
  }
  model.calc();
  model.makeMaterialDisplayLists();
  model.lockMaterialPackets();
  if (unit->mTexAnimCount > 0) {
    mAnimators = new Sys::MatLoopAnimator[unit->mTexAnimCount];
    if (mAnimators != nullptr) {
      // The count is set only once the array exists, so the loop in doEntry() runs zero times for
      // a room without animators.
      mAnimatorCount = unit->mTexAnimCount;
      for (int i = 0; i < mAnimatorCount; ++i) mAnimators[i].start(&unit->mTexAnims[i]);
    }
  }
}

// Announces the layout's enemies and the treasures they carry to their managers, without creating
// any of them. placeObjects() does the births from the same nodes.
void MapRoom::prepareEnemies() {
  if (mLayout == nullptr) return;
  for (int i = 0; i < mLayout->getCount(Cave::kEnemy); ++i) {
    Cave::ObjectLayoutNode* node = mLayout->getNode(Cave::kEnemy, i);
    if (node == nullptr) continue;
    if (pelletMgr != nullptr) {
      PelletInitArg arg;
      // The extra code is the one placeObjects() later hands to the enemy as its treasure code.
      // The treasure is buffered only if the code resolves and setUse() accepts it.
      if (pelletMgr->setupInitArgFromCode(arg, static_cast<std::uint16_t>(node->getExtraCode())) &&
          pelletMgr->setUse(arg)) {
        PelletBirthBuffer::addBuffer(arg);
      }
    }
    if (generalEnemyMgr != nullptr) generalEnemyMgr->addEnemyNum(node->getObjectId(), static_cast<std::uint8_t>(node->getBirthCount()), nullptr);
  }
}

void MapRoom::preparePellets() {
  if (pelletMgr == nullptr) return;
  if (mLayout != nullptr) {
    for (int i = 0; i < mLayout->getCount(Cave::kPellet); ++i) {
      Cave::ObjectLayoutNode* node = mLayout->getNode(Cave::kPellet, i);
      if (node == nullptr) continue;
      // The layout keeps the pellet's 16-bit code (kind << 8 | index).
      const int code = node->getObjectId();
      // A code of 0x0305 splits into kind 3 and index 5. placeObjects() splits it the same way, so
      // the pellet prepared is the pellet born.
      PelletIndexInitArg arg(makeIndexCode(code >> 8, code & 0xFF));
      pelletMgr->setUse(arg);
    }
  }
  if (gameSystem != nullptr && gameSystem->isVersusMode()) {
    int list = 0;
    // findName() fills in the list kind as well as returning the index; a negative index means
    // there is no such pellet and nothing is prepared.
    const int config = PelletList::findName("flower_red", list);
    if (config >= 0) {
      PelletInitArg arg;
      arg.mListKind = list;
      arg.mConfigIndex = config;
      pelletMgr->setUse(arg);
    }
  }
}

// Walks each object type, its nodes and each node's birth count. Inside the switch a break gives
// up one birth only, so a missing manager or a failed birth does not stop the rest of the layout.
void MapRoom::placeObjects(Cave::FloorInfo* floor) {
  if (mLayout == nullptr) return;
  auto* map = static_cast<RoomMapMgr*>(mapMgr);
  const bool challenge = gameSystem != nullptr && gameSystem->isChallengeMode();
  const bool versus = gameSystem != nullptr && gameSystem->isVersusMode();
  for (int type = 0; type < Cave::kObjectTypeCount; ++type) {
    for (int i = 0; i < mLayout->getCount(type); ++i) {
      Cave::ObjectLayoutNode* node = mLayout->getNode(type, i);
      if (node == nullptr) continue;
      for (int k = 0; k < node->getBirthCount(); ++k) {
        float x = 0.0f, z = 0.0f;
        node->getBirthPosition(x, z);
        // The height starts at 0. The enemy, pellet and hole cases replace it, the gate takes its
        // way point's position, and the pod, geyser and Onyon cases keep 0.
        Vector3f position(x, 0.0f, z);
        switch (type) {
          case Cave::kEnemy: {
            const int enemyType = node->getObjectId();
            // This enemy needs play data that marks it as alive; without play data it is not
            // placed either.
            if (enemyType == BlackMan::kEnemyType && (playData == nullptr || playData->mCaveSaveData.mBlackmanAlive == 0)) break;
            if (generalEnemyMgr == nullptr) break;
            position.y = map != nullptr ? map->getHeight(position) : 0.0f;
            EnemyBirthArg arg;
            arg.mPosition = position;
            arg.mFaceDir = node->getDirection();
            arg.mBirthType = static_cast<std::uint8_t>(node->getObjectType());
            arg.mTreasureCode = static_cast<std::uint16_t>(node->getExtraCode());
            EnemyBase* enemy = generalEnemyMgr->birth(enemyType, arg);
            if (enemy == nullptr) break;
            enemy->init(nullptr);
            if (enemyType == BlackMan::kEnemyType) {
              static_cast<BlackMan::Obj*>(enemy)->setTimer(floor != nullptr ? floor->mParms.mBlackManTimer() : 0.0f);
              // The map manager remembers this enemy, so it can be reached later without a search.
              if (map != nullptr) map->mBlackMan = enemy;
            }
            break;
          }
          case Cave::kPellet: {
            if (pelletMgr == nullptr) break;
            const int code = node->getObjectId();
            PelletIndexInitArg arg(makeIndexCode(code >> 8, code & 0xFF));
            Pellet* pellet = pelletMgr->birth(arg);
            if (pellet == nullptr) break;
            // Raised by half its height so that the pellet stands on the ground: a height of 20
            // over ground at 100 gives y = 110.
            position.y = (map != nullptr ? map->getHeight(position) : 0.0f) + pellet->getPelletHeight() / 2.0f;
            pellet->setPosition(position, false);
            Matrix34 rotation;
            rotation.makeRT(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, node->getDirection(), 0.0f));
            pellet->setOrientation(rotation);
            if (pellet->isTreasureOrItem()) pellet->setupTextureCaster();
            break;
          }
          case Cave::kGate: {
            const int doorIndex = node->getDoorIndex();
            // An index of -1 means the node has no door and is passed over quietly. Other indices
            // outside the room's doors, or a door without a way point, are data errors and panic.
            if (doorIndex == -1 || itemGateMgr == nullptr) break;
            if (doorIndex < 0 || doorIndex >= mDoorCount || mDoors[doorIndex].mWayPoint == nullptr) {
              Sys::panic(kFile, __LINE__, "T2Assert");
              break;
            }
            const DoorRecord& door = mDoors[doorIndex];
            // The door's direction becomes a turn about the y axis: a direction of x = 1, z = 0
            // gives pi/2.
            ItemGateInitArg arg(atan2ByTable(door.mDirection.x, door.mDirection.z));
            ItemGate* gate = itemGateMgr->birth();
            if (gate == nullptr) break;
            gate->init(&arg);
            // Life and maximum are set together after init(), so the gate starts undamaged at the
            // layout's value.
            gate->mLife = node->getGateLife();
            gate->mMaxLife = node->getGateLife();
            gate->setPosition(door.mWayPoint->mPosition, false);
            break;
          }
          case Cave::kHole: {
            if (ItemHole::mgr == nullptr) break;
            TriangleProbe probe;
            probe.mPosition = position;
            probe.mWantLowest = 0;
            probe.mMaxHeight = -128000.0f;
            if (map != nullptr) map->getGroundInfo(probe);
            position.y = probe.mMaxHeight;
            ItemHole::Item* hole = ItemHole::mgr->birth();
            if (hole == nullptr) break;
            ItemHole::InitArg arg(2);
            hole->init(challenge ? &arg : nullptr);
            hole->setFaceDir(node->getDirection());
            hole->setPosition(position, false);
            // The barrel goes to the hole's own position, so it covers the hole on floors that
            // hide their stairs.
            if (floor != nullptr && floor->hidesStairsUnderRock() && ItemBarrel::mgr != nullptr) {
              ItemBarrel::Item* barrel = ItemBarrel::mgr->birth();
              if (barrel != nullptr) {
                barrel->init(nullptr);
                barrel->setPosition(position, false);
              }
            }
            break;
          }
          case Cave::kPod: {
            // Versus mode gets no pod.
            if (versus || ItemOnyon::mgr == nullptr) break;
            Onyon* pod = ItemOnyon::mgr->birth(1, 0);
            if (pod == nullptr) break;
            pod->init(nullptr);
            pod->setFaceDir(node->getDirection());
            pod->setPosition(position, false);
            break;
          }
          case Cave::kGeyser: {
            if (ItemBigFountain::mgr == nullptr) break;
            ItemBigFountain::Item* geyser = ItemBigFountain::mgr->birth();
            if (geyser == nullptr) break;
            ItemBigFountain::InitArg arg(3);
            geyser->init(challenge ? &arg : nullptr);
            geyser->setFaceDir(node->getDirection());
            geyser->setPosition(position, false);
            break;
          }
          case Cave::kOnyonBlue:
          case Cave::kOnyonRed: {
            if (ItemOnyon::mgr == nullptr) break;
            // The second argument picks the colour: 0 for blue and 1 for red.
            Onyon* onyon = ItemOnyon::mgr->birth(0, type == Cave::kOnyonBlue ? 0 : 1);
            if (onyon == nullptr) break;
            onyon->init(nullptr);
            onyon->setFaceDir(node->getDirection());
            onyon->setPosition(position, false);
            break;
          }
          default:
            break;
        }
      }
    }
  }
}

// The sinking walls come after the rooms and are placed once per floor, since they belong to the
// route rather than to a room.
void RoomMapMgr::placeObjects() {
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) (*it)->placeObjects(mFloorInfo);
  placeSinkingWalls();
}

// Puts two walls on two different way points drawn at random, on floors that ask for them.
void RoomMapMgr::placeSinkingWalls() {
  if (mRouteMgr == nullptr || mFloorInfo == nullptr || !mFloorInfo->hasSinkingWalls()) return;
  const int n = mRouteMgr->getCount();
  // Two different way points need a route of two (the draw would repeat
  // for ever on a shorter one).
  if (n < 2) return;
  int a = 0, b = 0;
  do {
    // Scales the random number to 0 up to n - 1: with n = 10, a draw of 16384 becomes 16384 /
    // 32768 * 10 = 5.
    a = static_cast<int>(static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f) * static_cast<float>(n));
    b = static_cast<int>(static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f) * static_cast<float>(n));
  } while (a == b);
  for (const int index : {a, b}) {
    WayPoint* w = mRouteMgr->getWayPoint(static_cast<std::int16_t>(index));
    // A missing way point or a failed birth costs that wall alone; the other is still tried.
    if (w == nullptr || ItemDownFloor::mgr == nullptr) continue;
    ItemDownFloor::Item* wall = ItemDownFloor::mgr->birth();
    if (wall == nullptr) continue;
    wall->setup(1, 20, 1, 1, makeFourCharId("0000"));
    wall->init(nullptr);
    wall->setFaceDir(0.0f);
    wall->setPosition(w->mPosition, false);
  }
}

// Tests the room's drawing sphere against the viewport's camera. A number out of range, a hidden
// viewport or one without a camera counts as not visible.
bool MapRoom::isVisible(int viewportNo) {
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  if (graphics == nullptr || viewportNo < 0 || viewportNo >= graphics->mViewportCount) return false;
  Viewport* viewport = graphics->getViewport(viewportNo);
  return viewport != nullptr && viewport->isVisible() && viewport->mCamera != nullptr &&
         viewport->mCamera->isVisible(mDrawSphere);
}

void MapRoom::doAnimation() {
  if (mModel != nullptr) mModel->updateVisibility(mBoxSphere);
}

// Submits the room once per frame for all viewports together. A room that no viewport sees is
// skipped, except in multiplayer mode, where it is still entered with its shapes hidden. mEntered
// records the outcome and is cleared first, so that the early returns leave it at 0.
void MapRoom::doEntry() {
  mEntered = 0;
  if (mModel == nullptr) return;
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  bool visible = false;
  // Stops at the first viewport that sees the room, since one is enough.
  for (int i = 0; graphics != nullptr && i < graphics->mViewportCount && !visible; ++i) visible = isVisible(i);
  if (visible) {
    // A soft pause freezes the texture animation but keeps the room drawn. Rooms out of sight do
    // not animate either.
    if (gameSystem == nullptr || !gameSystem->isPausedSoft()) {
      for (int i = 0; i < mAnimatorCount; ++i) mAnimators[i].animate(30.0f);
    }
    mModel->showAll();
  } else if (gameSystem != nullptr && gameSystem->isMultiplayerMode()) {
    mModel->hideAll();
  } else {
    return;
  }
  mEntered = 1;
  if (mModel->mModel != nullptr) {
    mModel->mModel->entry();
    mModel->mModel->calcMaterial();
    mModel->mModel->diffMaterials();
  }
}

// Entry is shared by the viewports, so a room entered for one of them may be out of sight in
// another. The shape packet flag is therefore set or cleared anew for each viewport.
void MapRoom::doSetView(int viewportNo) {
  if (mModel == nullptr) return;
  mModel->setCurrentViewNo(static_cast<std::uint32_t>(viewportNo));
  if (isVisible(viewportNo)) {
    mModel->clearShapePacketFlag();
  } else {
    mModel->setShapePacketFlag();
  }
}

void MapRoom::doViewCalc() {
  if (mModel != nullptr) mModel->viewCalc();
}

void RoomMapMgr::doAnimation() {
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) (*it)->doAnimation();
  if (mSeaMgr != nullptr) mSeaMgr->doAnimation();
}

void RoomMapMgr::doEntry() {
  // The draw buffers are chosen through the game system, so nothing is entered without it.
  if (gameSystem == nullptr) return;
  gameSystem->setDrawBuffer(2);
  // The water's boxes enter their models into buffer 4, drawn after the
  // frame copy they show; the rooms go back into buffer 2, drawn before
  // it, so that the copy holds the floor below the water.
  if (mSeaMgr != nullptr) {
    mSeaMgr->doEntry();
    gameSystem->setDrawBuffer(2);
  }
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) (*it)->doEntry();
  if (mSkyBox != nullptr && mSkyBox->mModel != nullptr) {
    // The sky box goes into a buffer of its own, apart from the rooms and the water.
    gameSystem->setDrawBuffer(6);
    mSkyBox->mModel->entry();
  }
  // Back to buffer 0, so that later entries do not land in the sky's buffer.
  gameSystem->setDrawBuffer(0);
}

void RoomMapMgr::doSetView(int viewportNo) {
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) (*it)->doSetView(viewportNo);
  if (mSeaMgr != nullptr) mSeaMgr->doSetView(viewportNo);
  if (mSkyBox != nullptr) mSkyBox->setCurrentViewNo(static_cast<std::uint32_t>(viewportNo));
}

void RoomMapMgr::doViewCalc() {
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) (*it)->doViewCalc();
  if (mSeaMgr != nullptr) mSeaMgr->doViewCalc();
  if (mSkyBox != nullptr) mSkyBox->viewCalc();
}

void RoomMapMgr::doDirectDraw(Graphics& graphics) {
  // Primitive drawing is set up once here for all the rooms that follow.
  graphics.initPrimDraw(nullptr);
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) (*it)->doDirectDraw(graphics);
}

}  // namespace Game
