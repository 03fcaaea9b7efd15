// Unit-list entries, map units loaded from their archives, and the unit
// manager.
#include "Game/MapUnits.h"

#include <cstdio>
#include <cstring>

#include "Game/SeaMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "sysCommonU/MapCode.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace {

// Reads the list of map units and loads the units themselves. readUnitList() fills an array of
// entries, where PartsView::read() takes a unit's name, size, doors and door links from text.
// MapUnit::load() then mounts the unit's two archives: one gives the model, texture and texture
// animations, the other the collision, map codes, water and route. MapUnitMgr looks loaded units
// up by name or by position. Counts read from text are checked against the bytes left before they
// drive an allocation or a loop.
constexpr const char* kFile = "gameMapParts";

// The smallest text of a unit-list entry, a door and a door link (tokens
// of at least one character and a separator).
constexpr int kMinEntryBytes = 12;
// A door is five integers and a link three numbers, at two bytes each.
constexpr int kMinDoorBytes = 10;
constexpr int kMinLinkBytes = 6;

// Rejects a count the remaining text cannot hold. The extra 1 allows for a last token without a
// separator: 100 bytes left permit up to 11 doors. A negative remainder means the length is
// unknown, and then any count from 0 up passes.
bool fits(Stream& stream, int count, int minBytes) {
  const int remaining = stream.getRemaining();
  return count >= 0 && (remaining < 0 || count <= remaining / minBytes + 1);
}

}  // namespace

Door::~Door() {
  CNode* node = getChild();
  while (node != nullptr) {
    // The next link is read before the delete, as the node is gone afterwards.
    CNode* next = node->getNext();
    delete static_cast<DoorLink*>(node);
    node = next;
  }
}

MapUnit::~MapUnit() {
  delete[] mTexAnims;
  delete mSeaMgr;
}

// Failing to mount an archive or to load the model ends the load with a panic. The resources
// inside the second archive are optional, and their members stay as they were when one is missing.
void MapUnit::load(const char* folder) {
  char path[256];
  std::snprintf(path, sizeof path, "%s/arc.szs", folder);
  QKRArchive* arc = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
  if (arc == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  void* view = QKRFileLoader::findResource("view.bmd", arc);
  const std::int32_t viewSize = view != nullptr ? arc->dataSize(view) : 0;
  mModelData = viewSize > 0 ? Q3DModelLoader::loadModel(view, static_cast<std::uint32_t>(viewSize), 0x20000000u)
                            : nullptr;
  if (mModelData == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mModelData->allocSharedDisplayLists(0x40000u);
  mModelData->makeSharedDisplayLists();
  mTextureResource = QKRFileLoader::findResource("texture.bti", arc);
  // The texture stays a pointer into the first archive, which is why that archive is not
  // dismounted here.
  if (mTextureResource != nullptr) {
    mTextureResourceSize = static_cast<std::uint32_t>(arc->dataSize(mTextureResource));
  }
  SysShape::Model::enableMaterialAnimStatic(mModelData, 0);

  // Texture animations numbered from 1 up to the first missing one.
  void* animations[kMaxTexAnimations];
  std::int32_t sizes[kMaxTexAnimations];
  int count = 0;
  while (count < kMaxTexAnimations) {
    char name[288];
    std::snprintf(name, sizeof name, "%s_%d.btk", folder, count + 1);
    // Only the last part of the folder names the file: the folder "units/room_a" looks for
    // "room_a_1.btk", then "room_a_2.btk".
    const char* slash = std::strrchr(name, '/');
    void* file = QKRFileLoader::findResource(slash != nullptr ? slash + 1 : name, arc);
    if (file == nullptr) break;
    animations[count] = file;
    sizes[count] = arc->dataSize(file);
    ++count;
  }
  if (count > 0) {
    mTexAnims = new Sys::MatTexAnimation[count];
    if (mTexAnims != nullptr) {
      mTexAnimCount = count;
      for (int k = 0; k < count; ++k) {
        mTexAnims[k].attachResource(animations[k], sizes[k] > 0 ? static_cast<std::uint32_t>(sizes[k]) : 0,
                                    mModelData);
      }
    }
  }

  std::snprintf(path, sizeof path, "%s/texts.szs", folder);
  QKRArchive* texts = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 2);
  if (texts == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // The grid comes first, because the map codes below attach to its triangles.
  if (void* grid = QKRFileLoader::findResource("grid.bin", texts)) {
    RamStream stream(grid, texts->dataSize(grid));
    mCollision.read(stream);
    if (mCollision.mDivider != nullptr) {
      mCollision.mDivider->getBoundBox(mBoundBox);
      // Set only when a divider was really read, so the flag vouches for mCollision.mDivider.
      mHasCollision = 1;
    }
  }
  if (void* codes = QKRFileLoader::findResource("mapcode.bin", texts)) {
    RamStream stream(codes, texts->dataSize(codes));
    MapCode::Mgr::CodeArray array;
    array.read(stream);
    // Codes belong to the triangles of grid.bin; without it they go unused.
    if (mCollision.mDivider != nullptr) array.attachToTriangles(mCollision.mDivider->mTriangleTable);
    // The codes are needed only until they are attached. The pointer is cleared so that the array
    // does not keep freed memory.
    QKRHeap::freeFromAnyHeap(array.mObjects);
    array.mObjects = nullptr;
  }
  if (void* water = QKRFileLoader::findResource("waterbox.txt", texts)) {
    RamStream stream(water, texts->dataSize(water));
    // The water and route files are text, unlike the grid and the codes, so the stream must change
    // mode before the first read.
    stream.setTextMode();
    mSeaMgr = new SeaMgr();
    if (mSeaMgr != nullptr) mSeaMgr->read(stream);
  }
  if (void* route = QKRFileLoader::findResource("route.txt", texts)) {
    RamStream stream(route, texts->dataSize(route));
    stream.setTextMode();
    mRoute.read(stream);
  }
  // Last, since the streams above read straight from the archive's memory.
  texts->dismount();
}

PartsView::PartsView() : CNode("PartsView") { mContext.init(&mRoute, kContextNodes); }

PartsView::~PartsView() {
  QKRHeap::freeFromAnyHeap(mContext.mNodes);
  delete mMapUnit;
  QKRHeap::freeFromAnyHeap(mUnitName);
  CNode* node = mDoors.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    delete static_cast<Door*>(node);
    node = next;
  }
}

// Reads the fields in the order of the text: format, name, sizes, kind, two extra bytes for a
// format other than 0, then the doors. On false the entry may be partly filled; its destructor
// still frees what was read.
bool PartsView::read(Stream& stream) {
  const int format = stream.readInt();
  mUnitName = stream.readString(nullptr, 0);
  mMapUnit = new MapUnit();
  if (mMapUnit == nullptr) return false;
  // The unit shares the string and does not own it. The name is valid only as long as this
  // PartsView, which frees it.
  mMapUnit->mName = mUnitName;
  mMapUnit->mSizeX = static_cast<std::int16_t>(stream.readShort());
  mMapUnit->mSizeZ = static_cast<std::int16_t>(stream.readShort());
  mKind = static_cast<std::int16_t>(stream.readShort());
  if (format != 0) {
    mExtra[0] = stream.readByte();
    mExtra[1] = stream.readByte();
  }
  const int doors = stream.readInt();
  if (!fits(stream, doors, kMinDoorBytes)) {
    Sys::panic(kFile, __LINE__, "unit %s names %d doors, more than its text holds\n",
               mUnitName != nullptr ? mUnitName : "", doors);
    return false;
  }
  for (int i = 0; i < doors && !stream.hasFailed(); ++i) {
    auto* door = new Door();
    if (door == nullptr) return false;
    // Added to the list before its fields are read, so a door that fails halfway is still freed
    // with the list.
    mDoors.add(door);
    ++mDoorCount;
    door->mIndex = stream.readInt();
    door->mDirection = stream.readInt();
    door->mOffset = stream.readInt();
    door->mWayPointIndex = stream.readInt();
    door->mLinkCount = stream.readInt();
    if (door->mDirection < 0 || door->mDirection > 3) {
      Sys::panic(kFile, __LINE__, "unit %s door %d faces %d (0 to 3)\n", mUnitName, i, door->mDirection);
      return false;
    }
    if (!fits(stream, door->mLinkCount, kMinLinkBytes)) {
      Sys::panic(kFile, __LINE__, "unit %s door %d names %d links, more than its text holds\n", mUnitName, i,
                 door->mLinkCount);
      return false;
    }
    // The failure check ends the loop early when the text runs out, whatever the link count says.
    for (int k = 0; k < door->mLinkCount && !stream.hasFailed(); ++k) {
      auto* link = new DoorLink();
      if (link == nullptr) return false;
      door->add(link);
      link->mDistance = stream.readFloat();
      link->mDoorID = stream.readInt();
      link->mIsEnemy = stream.readInt() != 0;
    }
  }
  return !stream.hasFailed();
}

void PartsView::getSize(int& x, int& z) {
  x = mMapUnit != nullptr ? mMapUnit->mSizeX : 0;
  z = mMapUnit != nullptr ? mMapUnit->mSizeZ : 0;
}

void PartsView::update() {
  if (mModel == nullptr || mModel->mModel == nullptr) return;
  // The base matrix is copied in on each call, so a change to mBaseMatrix reaches the model at the
  // next update().
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) mModel->mModel->mBaseMtx[r][c] = mBaseMatrix.mMatrix[r][c];
  }
  mModel->mModel->calc();
}

void PartsView::doSetView(int viewportNo) {
  if (mModel != nullptr) mModel->setCurrentViewNo(static_cast<std::uint32_t>(viewportNo));
}

void PartsView::doViewCalc() {
  if (mModel != nullptr) mModel->viewCalc();
}

// Returns an array of the announced length, while count tells how many entries were read in full.
// If the third of five fails, count is 2 and the entries from the third on must not be used. An
// empty or refused list gives null and a count of 0.
MapUnitInterface* readUnitList(Stream& stream, int& count) {
  count = 0;
  const int entries = stream.readInt();
  if (!fits(stream, entries, kMinEntryBytes)) {
    Sys::panic(kFile, __LINE__, "unit list of %d entries does not fit the %d bytes left\n", entries,
               stream.getRemaining());
    return nullptr;
  }
  if (entries == 0) return nullptr;
  auto* units = new MapUnitInterface[entries];
  if (units == nullptr) return nullptr;
  for (int i = 0; i < entries; ++i) {
    if (!units[i].read(stream)) break;
    count = i + 1;
  }
  return units;
}

// Returns the first unit with that name. Null names, on either side, never match.
MapUnit* MapUnitMgr::findUnit(const char* name) {
  for (CNode* n = mNode.getChild(); n != nullptr; n = n->getNext()) {
    MapUnit* unit = static_cast<TObjectNode<MapUnit>*>(n)->mObject;
    if (unit->mName != nullptr && name != nullptr && std::strcmp(unit->mName, name) == 0) return unit;
  }
  return nullptr;
}

// Counts along the list, so the cost grows with i. A negative index or one past the end gives
// null.
MapUnit* MapUnitMgr::getUnit(int i) {
  int k = 0;
  for (CNode* n = mNode.getChild(); n != nullptr; n = n->getNext(), ++k) {
    if (k == i) return static_cast<TObjectNode<MapUnit>*>(n)->mObject;
  }
  return nullptr;
}

}  // namespace Game
