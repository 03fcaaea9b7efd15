// The cave floor's map: the build from map units and the generator's
// layout, the joined route and the merged collision.
#include "Game/RoomMapMgr.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <cstring>

#include "Game/BaseItem.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapMgr.h"
#include "Game/GameLightMgr.h"
#include "Game/GameSystem.h"
#include "Game/Pellet.h"
#include "Game/SeaMgr.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/dvd/dvd.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace {

constexpr const char* kFile = "roomMapMgr";
// The %s takes a name from the floor's parameters or from a map unit. The paths are built with
// snprintf into fixed buffers, so a name that is too long gives a cut path and not an overrun.
constexpr const char* kUnitListFolder = "user/Jossi/mapunits/units/%s";
constexpr const char* kUnitFolder = "user/Jossi/mapunits/arc/%s";
constexpr const char* kLightFolder = "user/Tresh/cave/%s";
constexpr const char* kSkyBoxPath = "user/Arvell/map/vrbox/%s.szs";

// The door directions 0 to 3 in unit space.
const Vector3f kDoorDirections[4] = {Vector3f(0.0f, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f),
                                     Vector3f(0.0f, 0.0f, -1.0f), Vector3f(-1.0f, 0.0f, 0.0f)};

float minf(float a, float b) { return a < b ? a : b; }
float maxf(float a, float b) { return a > b ? a : b; }

}  // namespace

// Sets the hidden triangle up as the plane y = 0 facing up, with its edge planes set the same way.
// traceMove and getGroundInfo hand out its address as the floor triangle, so it has to live as
// long as the manager.
RoomMapMgr::RoomMapMgr(Cave::CaveInfo* caveInfo) : mCaveInfo(caveInfo) {
  mHiddenTriangle.mTrianglePlane.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  mHiddenTriangle.mTrianglePlane.mOffset = 0.0f;
  for (Plane& plane : mHiddenTriangle.mEdgePlanes) {
    plane.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
    plane.mOffset = 0.0f;
  }
  mUnitMgr = new MapUnitMgr();
}

// Tears down users before what they use: the rooms point at units and unit entries, and the unit
// manager was filled by useUnit from the entries in mUnits.
RoomMapMgr::~RoomMapMgr() {
  mRooms.alloc(0);
  delete mUnitMgr;
  delete[] mUnits;
  delete mSkyBox;
  if (mCollision != nullptr) {
    Sys::TriDivider* divider = mCollision->mDivider;
    if (divider != nullptr) {
      // Both table pointers are read before mCollision is deleted, because the divider is not
      // touched after that. The tables are then taken apart by hand, first the object array, then
      // the destructor, then the memory of the table itself.
      Sys::VertexTable* vertices = divider->mVertexTable;
      Sys::TriangleTable* triangles = divider->mTriangleTable;
      delete mCollision;
      if (vertices != nullptr) {
        QKRHeap::freeFromAnyHeap(vertices->mObjects);
        vertices->~VertexTable();
        QKRHeap::freeFromAnyHeap(vertices);
      }
      if (triangles != nullptr) {
        QKRHeap::freeFromAnyHeap(triangles->mObjects);
        triangles->~TriangleTable();
        QKRHeap::freeFromAnyHeap(triangles);
      }
    } else {
      delete mCollision;
    }
  }
  QKRHeap::freeFromAnyHeap(mTriangleRooms);
  QKRHeap::freeFromAnyHeap(mRoomList);
}

// Builds the floor in a fixed order: unit list, light and sky, spawn lists, generator, units,
// route, rooms. makeRoom turns down a unit without model data and joins no way points without a
// route manager, so loadUnits and the new EditorRouteMgr both have to come before the rooms.
void RoomMapMgr::createRandomMap(int floorIndex, void* argument) {
  mFloorInfo = mCaveInfo != nullptr ? mCaveInfo->getFloorInfo(floorIndex) : nullptr;
  mFloorIndex = floorIndex;
  if (mFloorInfo == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  char path[256];
  std::snprintf(path, sizeof path, kUnitListFolder, mFloorInfo->mParms.mUnitFile.mValue);
  std::uint32_t size = 0;
  void* list = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (list == nullptr) {
    Sys::panic(kFile, __LINE__, "%s not found !\n", path);
    return;
  }
  {
    // The stream works on the loaded list, so it is confined to this block and is gone before the
    // list is freed below.
    RamStream stream(list, static_cast<int>(size));
    stream.setTextMode();
    mUnits = readUnitList(stream, mUnitCount);
  }
  loadLightFile();
  loadSkyBox();
  // Fills mBaseGen of the entries before mUnits is handed to the generator.
  readSpawnLists();
  PelletBirthBuffer::clear();
  // Floor indices start at 0: in a cave of 5 floors the last one has index 4, and 4 + 1 equals the
  // maximum.
  const bool isLastFloor = mCaveInfo->getFloorMax() == floorIndex + 1;
  Cave::RandMapMgr* generator = Cave::randMapMgr;
  if (generator == nullptr) {
    QKRHeap::freeFromAnyHeap(list);
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  generator->loadResource(mUnits, mUnitCount, mFloorInfo, isLastFloor, argument);
  generator->create();
  // Several rooms may use the same unit. useUnit ignores a name it already has, so loadUnits then
  // loads each unit once.
  for (int i = 0; i < generator->getNumRooms(); ++i) useUnit(generator->getUseUnitName(i));
  QKRHeap::freeFromAnyHeap(list);
  loadUnits();
  mRouteMgr = new EditorRouteMgr();
  generator->setRoomData(*this);
  if (mRouteMgr != nullptr) mRouteMgr->computeIncoming();

  // Rooms of kind 1 are counted first so that the list can be allocated at its exact size, then a
  // second pass fills it in the same order. Kinds 0, 1, 2, 1 give a list of two.
  mRoomCount = 0;
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) mRoomCount += (*it)->mKind == 1;
  mRoomList = mRoomCount > 0 ? static_cast<MapRoom**>(QKRHeap::alloc(
                                   static_cast<std::uint32_t>(sizeof(MapRoom*) * mRoomCount), 4, nullptr))
                             : nullptr;
  if (mRoomList != nullptr) {
    int k = 0;
    for (it.first(); !it.isDone(); it.next()) {
      if ((*it)->mKind == 1) mRoomList[k++] = *it;
    }
  } else {
    // A count above zero must imply a list, so a failed allocation sets the count back to zero.
    mRoomCount = 0;
  }
  if (mSkyBox != nullptr && mSkyBox->mModel != nullptr) {
    // Moves the sky box to the middle of the map in x and z and leaves its height at 0. With x
    // from -500 to 1500 it stands at x = 500. The model has to be calculated again afterwards for
    // the new base matrix to count.
    const float m[3][4] = {{1, 0, 0, (mBoundBox.mMin.x + mBoundBox.mMax.x) / 2.0f},
                           {0, 1, 0, 0},
                           {0, 0, 1, (mBoundBox.mMin.z + mBoundBox.mMax.z) / 2.0f}};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) mSkyBox->mModel->mBaseMtx[r][c] = m[r][c];
    }
    mSkyBox->mModel->calc();
  }
  // Widens the map by 320 units on each side in x and z, so -500 becomes -820; y stays as it is.
  // constrain and getBoundBox2d work with this wider box.
  mBoundBox.mMin.x -= 320.0f;
  mBoundBox.mMin.z -= 320.0f;
  mBoundBox.mMax.x += 320.0f;
  mBoundBox.mMax.z += 320.0f;
  for (it.first(); !it.isDone(); it.next()) {
    // These tables serve only to join the rooms' way points. Once they are gone, makeRoom can no
    // longer connect a new room to the door of an existing one, because it needs the neighbour's
    // table.
    QKRHeap::freeFromAnyHeap((*it)->mWayPointIndices);
    (*it)->mWayPointIndices = nullptr;
  }
}

// A floor whose light file has no disc entry is accepted and keeps the lights as they are. An
// entry that exists but fails to load is a panic. Needs mFloorInfo, which createRandomMap sets
// first.
void RoomMapMgr::loadLightFile() {
  char path[256];
  std::snprintf(path, sizeof path, kLightFolder, mFloorInfo->mParms.mLightFile.mValue);
  if (qstl::dvd::path_to_entry(path) < 0) return;
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (file == nullptr) {
    Sys::panic(kFile, __LINE__, "no light file (%s)\n", path);
    return;
  }
  GameLightMgr* lights = gameSystem != nullptr ? gameSystem->getLightMgr() : nullptr;
  if (lights != nullptr) {
    RamStream stream(file, static_cast<int>(size));
    stream.setTextMode();
    lights->read(stream);
  }
  QKRHeap::freeFromAnyHeap(file);
}

// Leaves mSkyBox null when the floor has no sky archive, and createRandomMap tests for that before
// it centres the model.
void RoomMapMgr::loadSkyBox() {
  char path[256];
  std::snprintf(path, sizeof path, kSkyBoxPath, mFloorInfo->mParms.mVrBox.mValue);
  if (qstl::dvd::path_to_entry(path) < 0) return;
  QKRArchive* archive = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
  if (archive == nullptr) return;
  void* model = QKRFileLoader::findResource("model.bmd", archive);
  if (model == nullptr) {
    Sys::panic(kFile, __LINE__, "no model.bmd in %s\n", path);
    return;
  }
  const std::int32_t size = archive->dataSize(model);
  // The size is signed, so it is checked before the cast: a negative value would turn into a huge
  // unsigned one.
  Q3DModelData* data =
      size > 0 ? Q3DModelLoader::loadModel(model, static_cast<std::uint32_t>(size), 0x20000000u) : nullptr;
  if (data == nullptr) {
    Sys::panic(kFile, __LINE__, "no model.bmd in %s\n", path);
    return;
  }
  data->allocSharedDisplayLists(0x40000u);
  data->makeSharedDisplayLists();
  mSkyBox = new SysShape::Model(data, 0, 2);
  if (mSkyBox == nullptr || mSkyBox->mModel == nullptr) return;
  // The identity is only a starting position. createRandomMap overwrites the base matrix once the
  // extent of the map is known.
  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) mSkyBox->mModel->mBaseMtx[r][c] = identity[r][c];
  }
  mSkyBox->mModel->calc();
  mSkyBox->mModel->makeMaterialDisplayLists();
  mSkyBox->mModel->lockMaterialPackets();
}

// Reads the spawn layout of each entry in the unit list, whether or not the generator will use it.
// An entry without its text archive panics and is skipped, while an archive without layout.txt is
// accepted and leaves mBaseGen unread.
void RoomMapMgr::readSpawnLists() {
  for (int i = 0; i < mUnitCount; ++i) {
    // The path buffer is larger than the folder's so that the file name always fits: at most 255
    // characters plus the 10 of "/texts.szs" and the terminator make 266.
    char folder[256], path[288];
    std::snprintf(folder, sizeof folder, kUnitFolder, mUnits[i].mUnitName != nullptr ? mUnits[i].mUnitName : "");
    std::snprintf(path, sizeof path, "%s/texts.szs", folder);
    QKRArchive* texts = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 2);
    if (texts == nullptr) {
      Sys::panic(kFile, __LINE__, "no textARc !\n");
      continue;
    }
    if (void* layout = QKRFileLoader::findResource("layout.txt", texts)) {
      // The stream reads straight from the archive's memory, so the dismount has to wait until the
      // layout has been read.
      RamStream stream(layout, texts->dataSize(layout));
      stream.setTextMode();
      mUnits[i].mBaseGen.read(stream);
    }
    texts->dismount();
  }
}

// Adds a unit to the manager by name, once. A null name or one already added is ignored, and a
// name missing from the unit list panics.
void RoomMapMgr::useUnit(const char* name) {
  if (name == nullptr || mUnitMgr->findUnit(name) != nullptr) return;
  MapUnitInterface* entry = nullptr;
  // The search does not stop at a match, so the last of several entries with the same name is
  // taken.
  for (int i = 0; i < mUnitCount; ++i) {
    if (mUnits[i].mUnitName != nullptr && std::strcmp(mUnits[i].mUnitName, name) == 0) entry = &mUnits[i];
  }
  if (entry == nullptr || entry->mMapUnit == nullptr) {
    Sys::panic(kFile, __LINE__, "no such unit %s\n", name);
    return;
  }
  mUnitMgr->add(entry->mMapUnit);
}

// Loads the units that useUnit has collected; entries of the list that no room uses are not in the
// manager and cost nothing here.
void RoomMapMgr::loadUnits() {
  mUnitMgr->forEach([](MapUnit& unit) {
    char folder[256];
    std::snprintf(folder, sizeof folder, kUnitFolder, unit.mName != nullptr ? unit.mName : "");
    unit.load(folder);
  });
}

// Sets the size of the pool that makeRoom draws from, so it has to run before the first makeRoom.
void RoomMapMgr::allocateRooms(int count) { mRooms.alloc(count); }

// Searches by the index given to makeRoom, not by position in the pool. A null result tells
// makeRoom that the neighbour has not been built yet.
MapRoom* RoomMapMgr::findRoom(int index) {
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) {
    if ((*it)->mIndex == index) return *it;
  }
  return nullptr;
}

// Matches by name, since a MapUnit is not asked for its entry. The first match wins, and a null
// unit or name gives null.
MapUnitInterface* RoomMapMgr::findUnitEntry(MapUnit* unit) {
  if (unit == nullptr || unit->mName == nullptr) return nullptr;
  for (int i = 0; i < mUnitCount; ++i) {
    if (mUnits[i].mUnitName != nullptr && std::strcmp(mUnits[i].mUnitName, unit->mName) == 0) return &mUnits[i];
  }
  return nullptr;
}

QUTTexture* RoomMapMgr::getUnitTexture(const char* name) {
  MapUnit* unit = mUnitMgr->findUnit(name);
  return unit != nullptr ? unit->mTexture : nullptr;
}

// Works in two passes: the textures are made once per unit, then each generated room is given the
// texture of its unit. A unit without a texture resource passes on whatever mTexture holds.
void RoomMapMgr::createUnitTextures() {
  mUnitMgr->forEach([](MapUnit& unit) {
    if (unit.mTextureResource == nullptr) return;
    unit.mTexture = new (QKRHeap::getCurrentHeap(), 0) QUTTexture();
    if (unit.mTexture == nullptr) return;
    unit.mTexture->storeImage(unit.mTextureResource, 0, unit.mTextureResourceSize);
    // Clears all flags but the bit of value 2: flags of 3 become 2, and flags of 5 become 0.
    unit.mTexture->setFlags(unit.mTexture->getFlags() & 2);
  });
  Cave::RandMapMgr* generator = Cave::randMapMgr;
  if (generator == nullptr) return;
  for (int i = 0; i < generator->getNumRooms(); ++i) {
    generator->setUnitTexture(i, getUnitTexture(generator->getUseUnitName(i)));
  }
}

// Places one unit as a room: position and spheres first, then doors, then the way points. x and z
// are in cells, and direction counts quarter turns. Room order matters at the doors, because the
// second room of a linked pair reuses the way point that the first one made.
void RoomMapMgr::makeRoom(const char* unitName, float x, float z, int direction, int index, CNode* links,
                          Cave::ObjectLayout* layout) {
  const float angle = static_cast<float>(direction) * -90.0f;
  // Degrees to radians, as 1/180 times pi. Direction 1 gives -90 degrees, or about -1.5708, so the
  // cosine is 0 and the sine -1, and the unit's +z axis ends up along -x.
  const float theta = angle * 0.0055555557f * 3.1415927f;
  MapRoom* room = mRooms.birth();
  if (room == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  room->mIndex = static_cast<std::int16_t>(index);
  room->mLinks = links;
  room->mLayout = layout;
  room->prepareEnemies();
  room->preparePellets();
  const Vector3f t(x * kCellSize, 0.0f, z * kCellSize);
  const float c = cosByTable(theta);
  const float s = sinByTable(theta);
  const Matrix34 m = {{{c, 0.0f, s, t.x}, {0.0f, 1.0f, 0.0f, 0.0f}, {-s, 0.0f, c, t.z}}};
  MapUnit* unit = mUnitMgr->findUnit(unitName);
  if (unit == nullptr || unit->mModelData == nullptr) {
    Sys::panic(kFile, __LINE__, "no such unit %s\n", unitName != nullptr ? unitName : "");
    // The room came from the pool before its unit was looked up, so it has to be given back here,
    // or an unplaced room would stay in the list.
    mRooms.kill(room);
    return;
  }
  room->setUnit(unit, m);

  // A copy is transformed, because the unit's own box must stay in unit space: other rooms share
  // it, and findRoomIndex tests against it.
  BoundBox box = unit->mBoundBox;
  box.transform(m);
  mBoundBox.mMin = Vector3f(minf(mBoundBox.mMin.x, box.mMin.x), minf(mBoundBox.mMin.y, box.mMin.y),
                            minf(mBoundBox.mMin.z, box.mMin.z));
  mBoundBox.mMax = Vector3f(maxf(mBoundBox.mMax.x, box.mMax.x), maxf(mBoundBox.mMax.y, box.mMax.y),
                            maxf(mBoundBox.mMax.z, box.mMax.z));
  box.getBoundingSphere(room->mBoxSphere);
  // The box is flattened to y = 0 for a second sphere that covers only the ground plan. Height
  // then plays no part in the radius that the ground, gathering and cell lookups use.
  BoundBox flat = box;
  flat.mMin.y = 0.0f;
  flat.mMax.y = 0.0f;
  flat.getBoundingSphere(room->mFlatSphere);

  Vector3f centre;
  room->mModel->getRoughCenter(centre);
  room->mDrawSphere.mPosition = centre + t;
  // Takes the largest single joint radius, not a sum: joints of 100, 250 and 80 give 250.
  float radius = 0.0f;
  const Q3DJointTree& joints = unit->mModelData->getJointTree();
  for (std::uint16_t j = 0; j < joints.getJointNum(); ++j) {
    const Q3DJoint* joint = joints.getJointNodePointer(j);
    if (joint != nullptr && joint->mRadius > radius) radius = joint->mRadius;
  }
  // This one unit is given a larger draw sphere, for example 280 in place of 250.
  if (std::strcmp(unit->mName, "cap_conc") == 0) radius += 30.0f;
  room->mDrawSphere.mRadius = radius;

  // The unit's water boxes are in unit space, so the room's matrix goes along with them.
  if (unit->mSeaMgr != nullptr && mSeaMgr != nullptr) mSeaMgr->addWaterBoxes(*unit->mSeaMgr, m);

  MapUnitInterface* entry = findUnitEntry(unit);
  room->mUnitInfo = entry;
  if (entry != nullptr) {
    room->mKind = entry->mKind;
    // Joins two bytes with the first as the high one: 1 and 2 give 258.
    room->mExtra = static_cast<std::int16_t>((entry->mExtra[0] << 8) | entry->mExtra[1]);
    room->mDoorCount = entry->mDoorCount;
    // On the kit heap: the floor's heap goes without running destructors.
    if (room->mDoorCount > 0) {
      auto* doors = static_cast<DoorRecord*>(
          QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(DoorRecord) * room->mDoorCount), 4, nullptr));
      if (doors != nullptr) {
        // The memory is raw, so each record is constructed in place before use.
        for (int d = 0; d < room->mDoorCount; ++d) new (&doors[d]) DoorRecord();
      }
      room->mDoors = doors;
    }
    // Keeps the rule that a door count above zero means a door table exists; the way point loop
    // below indexes the table on that ground.
    if (room->mDoors == nullptr) room->mDoorCount = 0;
  }

  // Door marks.
  EditorRouteMgr& local = unit->mRoute;
  // The marks go into the unit's own route, which all rooms of that unit share. Repeating this for
  // each room writes the same values again. The count comes from the entry, so the marks do not
  // depend on the door table having been allocated.
  const int doorCount = entry != nullptr ? entry->mDoorCount : 0;
  for (int i = 0; i < doorCount; ++i) {
    Door* door = entry->getDoor(i);
    WayPoint* w = door != nullptr ? local.getWayPoint(static_cast<std::int16_t>(door->mWayPointIndex)) : nullptr;
    if (w != nullptr) {
      w->mIsDoor = 1;
      w->mDoorNumber = static_cast<std::int16_t>(i);
    }
  }

  const int n = local.getCount();
  // Maps a way point index of the unit to its index in the joined route. Entries start at -1,
  // meaning not mapped, and stay so for points that the loop below skips.
  room->mWayPointIndices =
      n > 0 ? static_cast<int*>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(int) * n), -4, nullptr)) : nullptr;
  for (int i = 0; i < n && room->mWayPointIndices != nullptr; ++i) room->mWayPointIndices[i] = -1;
  if (mRouteMgr == nullptr || (n > 0 && room->mWayPointIndices == nullptr)) return;

  auto* route = static_cast<EditorRouteMgr*>(mRouteMgr);
  int nextDoor = 0;
  for (void* iter = local.first(); iter != local.end(); iter = local.next(iter)) {
    WayPoint* w = local.get(iter);
    if (w->mIndex < 0 || w->mIndex >= n) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      continue;
    }
    WayPoint* global = nullptr;
    if (w->mIsDoor != 0) {
      RoomLink* link = nullptr;
      // Finds the link for this door number. A door without a link panics and stays unmapped.
      for (CNode* l = links != nullptr ? links->getChild() : nullptr; l != nullptr; l = l->getNext()) {
        if (static_cast<RoomLink*>(l)->mDoorID == w->mDoorNumber) {
          link = static_cast<RoomLink*>(l);
          break;
        }
      }
      if (link == nullptr) {
        Sys::panic(kFile, __LINE__, "T2Assert");
        continue;
      }
      MapRoom* other = findRoom(link->mOtherRoomIndex);
      // If the linked room already stands, both rooms share its way point at the door. Say room 0
      // is built first and makes point 7 for its door: when room 1 follows, its own door maps to 7
      // as well. A room not yet built, or a link back to this room, gets a new point instead.
      if (other != nullptr && other != room) {
        WayPoint* otherW = other->mUnit->mRoute.getWayPoint(link->mOtherDoorID);
        const int otherN = other->mUnit->mRoute.getCount();
        if (other->mWayPointIndices == nullptr || otherW == nullptr || otherW->mIndex < 0 ||
            otherW->mIndex >= otherN) {
          Sys::panic(kFile, __LINE__, "T2Assert");
          continue;
        }
        global = route->getWayPoint(static_cast<std::int16_t>(other->mWayPointIndices[otherW->mIndex]));
        if (global == nullptr) {
          Sys::panic(kFile, __LINE__, "T2Assert");
          continue;
        }
      } else {
        global = new WayPoint();
        if (global == nullptr) continue;
        route->addWayPoint(global);
        global->mRadius = w->mRadius;
        global->mPosition = m.mtxMult(w->mPosition);
        // Door points are put at height 0, whichever of the two rooms makes them, while inner
        // points take the ground height below.
        global->mPosition.y = 0.0f;
      }
      // mIndex is read only after the point has been added to the route, as linkWayPoints looks
      // the point up by this number.
      room->mWayPointIndices[w->mIndex] = global->mIndex;
      // Records are filled in the order in which doors turn up in the unit's route. The bound also
      // keeps a missing table from being written, since its count is 0.
      if (nextDoor < room->mDoorCount) {
        DoorRecord& record = room->mDoors[nextDoor++];
        record.mWayPoint = global;
        Door* door = entry->getDoor(w->mDoorNumber);
        const Vector3f v = kDoorDirections[door != nullptr ? (door->mDirection & 3) : 0];
        record.mDirection = Vector3f(v.x * c - v.z * s, v.y, v.x * s + v.z * c);
      }
      global->addRoom(room->mIndex);
    } else {
      global = new WayPoint();
      if (global == nullptr) continue;
      route->addWayPoint(global);
      room->mWayPointIndices[w->mIndex] = global->mIndex;
      global->mRadius = w->mRadius;
      global->mPosition = m.mtxMult(w->mPosition);
      // getHeight searches the placed rooms, this one included, so the unit, its matrix and the
      // flat sphere have to be set before this point. Where no ground is found the height is 0.
      global->mPosition.y = getHeight(global->mPosition);
      global->addRoom(room->mIndex);
    }
  }
  // Linking waits until the whole table is filled, because a way point may link to one that comes
  // later in the route.
  linkWayPoints(*room, nullptr, n);
}

// Copies the links of the unit's way points to the joined route, translating each index through
// the room's table. A point that was not mapped is skipped.
void RoomMapMgr::linkWayPoints(MapRoom& room, Door* const*, int n) {
  auto* route = static_cast<EditorRouteMgr*>(mRouteMgr);
  EditorRouteMgr& local = room.mUnit->mRoute;
  // Indices outside the table, -1 among them, become -1, so a broken link ends up as an empty one.
  auto mapped = [&](std::int16_t l) -> std::int16_t {
    if (l == -1 || l < 0 || l >= n) return -1;
    return static_cast<std::int16_t>(room.mWayPointIndices[l]);
  };
  for (void* iter = local.first(); iter != local.end(); iter = local.next(iter)) {
    WayPoint* w = local.get(iter);
    if (w->mIndex < 0 || w->mIndex >= n) continue;
    WayPoint* g = route->getWayPoint(static_cast<std::int16_t>(room.mWayPointIndices[w->mIndex]));
    if (g == nullptr) continue;
    // A door point that already has links got them from the neighbouring room, so the new ones are
    // appended. With 1 link there and 2 here, slots 1 and 2 are filled and the count becomes 3.
    // Overwriting would cut the neighbour off.
    if (w->mIsDoor != 0 && g->mNumLinks > 0) {
      const int c = g->mNumLinks;
      int added = 0;
      for (int j = 0; j < w->mNumLinks; ++j) {
        if (c + j >= WayPoint::kMaxLinks) {
          Sys::panic(kFile, __LINE__, "T2Assert");
          break;
        }
        g->mLinks[c + j] = mapped(w->mLinks[j]);
        ++added;
      }
      g->mNumLinks = static_cast<std::int16_t>(c + added);
    } else {
      g->mNumLinks = w->mNumLinks;
      // Goes over all slots and not just the used ones, so nothing from the new point's initial
      // state remains.
      for (int k = 0; k < WayPoint::kMaxLinks; ++k) g->mLinks[k] = mapped(w->mLinks[k]);
    }
  }
}

// One cell per 64 units after adding 20, rounded down: 1000 gives 1020 / 64, so 15 cells, and 43
// gives none. The negated comparison also sends a NaN to the maximum, which keeps it away from the
// integer cast.
int RoomMapMgr::gridCellsAcross(float length) {
  const float span = std::trunc(std::fabs(length) + 20.0f);
  const float cells = std::trunc(span / 64.0f);
  if (!(cells < static_cast<float>(kMaxGridCells))) return kMaxGridCells;
  return static_cast<int>(cells);
}

// Merges the collision of all rooms into one table in world space, in two passes: one to count,
// one to fill. Both must skip the same rooms, or the tables would not fit.
void RoomMapMgr::createGlobalCollision() {
  int vertexCount = 0;
  int triangleCount = 0;
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) {
    Sys::TriDivider* divider = (*it)->mUnit != nullptr ? (*it)->mUnit->getDivider() : nullptr;
    if (divider == nullptr || divider->mVertexTable == nullptr || divider->mTriangleTable == nullptr) continue;
    vertexCount += divider->mVertexTable->mCount;
    triangleCount += divider->mTriangleTable->mCount;
  }
  auto* vertices = Sys::newOnCurrentHeap<Sys::VertexTable>();
  auto* triangles = Sys::newOnCurrentHeap<Sys::TriangleTable>();
  if (vertices == nullptr || triangles == nullptr) return;
  vertices->alloc(vertexCount);
  triangles->alloc(triangleCount);
  // Triangles are written by index, so the count is set to the full size up front. Vertices go in
  // through addOne and are counted as they come.
  triangles->mCount = triangles->mLimit;
  QKRHeap::freeFromAnyHeap(mTriangleRooms);
  mTriangleRooms = triangleCount > 0 ? static_cast<int*>(QKRHeap::alloc(
                                           static_cast<std::uint32_t>(sizeof(int) * triangleCount), 4, nullptr))
                                     : nullptr;
  mTriangleCount = mTriangleRooms != nullptr ? triangles->mCount : 0;
  int triangleBase = 0;
  for (it.first(); !it.isDone() && mTriangleCount > 0; it.next()) {
    MapRoom* room = *it;
    Sys::TriDivider* divider = room->mUnit != nullptr ? room->mUnit->getDivider() : nullptr;
    if (divider == nullptr || divider->mVertexTable == nullptr || divider->mTriangleTable == nullptr) continue;
    // Taken before this room's vertices are added, as the offset for its triangle corners: after a
    // first room with 100 vertices, corner 5 of the next room becomes 105.
    const int vertexBase = vertices->mCount;
    Sys::VertexTable& unitVertices = *divider->mVertexTable;
    for (int i = 0; i < unitVertices.mCount; ++i) {
      Vector3f p = room->mMatrix.mtxMult(unitVertices.mObjects[i]);
      vertices->addOne(p);
    }
    Sys::TriangleTable& unitTriangles = *divider->mTriangleTable;
    for (int i = 0; i < unitTriangles.mCount && triangleBase + i < triangles->mCount; ++i) {
      Sys::Triangle& merged = triangles->mObjects[triangleBase + i];
      const Sys::Triangle& source = unitTriangles.mObjects[i];
      for (int k = 0; k < 3; ++k) merged.mVertices[k] = source.mVertices[k] + vertexBase;
      merged.mCode = source.mCode;
      // Planes and sphere are computed from the merged vertices, as those of the unit are in unit
      // space. The room's vertices therefore have to be in the table already.
      merged.createPlanes(*vertices);
      merged.createSphere(*vertices);
      // Remembers which room each merged triangle came from; traceMoveStep passes this table on.
      mTriangleRooms[triangleBase + i] = room->mIndex;
    }
    triangleBase += unitTriangles.mCount;
  }
  // The margin of 10 keeps triangles on the outer edge of the map inside the grid.
  BoundBox box = {vertices->mMin - Vector3f(10.0f, 10.0f, 10.0f), vertices->mMax + Vector3f(10.0f, 10.0f, 10.0f)};
  // A floor under 44 units across would get no cell and lose its
  // collision: it gets one.
  const int cellsX = gridCellsAcross(vertices->mMax.x - vertices->mMin.x);
  const int cellsZ = gridCellsAcross(vertices->mMax.z - vertices->mMin.z);
  auto* grid = new Sys::GridDivider();
  if (grid == nullptr) return;
  grid->create(box, cellsX > 0 ? cellsX : 1, cellsZ > 0 ? cellsZ : 1, vertices, triangles);
  delete mCollision;
  mCollision = new MapCollision();
  if (mCollision != nullptr) mCollision->mDivider = grid;
}

// Enters the rooms by their flat spheres, so makeRoom must have run for all of them first.
// findRoomIndex depends on these entries.
void RoomMapMgr::registerRooms() {
  if (mapRoomCellMgr == nullptr) return;
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) mapRoomCellMgr->enterLegs(*it, (*it)->mFlatSphere);
}

// Uses the cell manager to narrow down the rooms, then tests the unit's box in x and z, widened by
// the sphere's radius. With a radius of 10 and a box ending at 100, a centre at 110 still counts.
// Height is ignored, the first match wins, and 0xFFFF means no room.
std::uint16_t RoomMapMgr::findRoomIndex(const Sys::Sphere& sphere) {
  if (mapRoomCellMgr == nullptr) return 0xFFFF;
  CellIteratorArg arg(sphere);
  arg.mCellMgr = mapRoomCellMgr;
  arg.mIgnoreDistance = 1;
  CellIterator it(arg);
  const float r = sphere.mRadius;
  for (it.first(); !it.isDone(); it.next()) {
    auto* room = static_cast<MapRoom*>(*it);
    if (room->mUnit == nullptr) continue;
    const Vector3f p = room->mInverse.mtxMult(sphere.mPosition);
    const BoundBox& box = room->mUnit->mBoundBox;
    if (box.mMin.x - r <= p.x && box.mMin.z - r <= p.z && p.x <= box.mMax.x + r && p.z <= box.mMax.z + r) {
      return static_cast<std::uint16_t>(room->mIndex);
    }
  }
  return 0xFFFF;
}

// The order is min x, min z, max x, max z, so slots 1 and 3 hold z and not y.
void RoomMapMgr::getBoundBox2d(float rect[4]) {
  rect[0] = mBoundBox.mMin.x;
  rect[1] = mBoundBox.mMin.z;
  rect[2] = mBoundBox.mMax.x;
  rect[3] = mBoundBox.mMax.z;
}

}  // namespace Game
