// The cave generator as the room map builder sees it, and the generator
// that places rooms given to it.
#include "Game/Cave/RandMapMgr.h"

#include "Game/RoomMapMgr.h"

namespace Game {
namespace Cave {

// Holds the current cave generator and offers one whose rooms and door links are supplied by the
// caller. Rooms are added first, then links by room index, and setRoomData() finally builds them
// all in the room map.
RandMapMgr* randMapMgr = nullptr;

RandMapMgr::~RandMapMgr() {
  if (randMapMgr == this) randMapMgr = nullptr;
}

ScriptedRandMapMgr::~ScriptedRandMapMgr() {
  for (Room& room : mRooms) {
    CNode* node = room.mLinks.getChild();
    while (node != nullptr) {
      // Links were created with new in addLink(); the next one is fetched before the node holding
      // it is deleted.
      CNode* next = node->getNext();
      delete static_cast<RoomLink*>(node);
      node = next;
    }
  }
}

// Returns the index that addLink() and the other calls expect, or -1 when full. The name is kept
// as a pointer, so its text must outlive the generator's use of it.
int ScriptedRandMapMgr::addRoom(const char* unitName, int x, int z, int direction, ObjectLayout* layout) {
  if (mRoomCount >= kMaxRooms) return -1;
  Room& room = mRooms[mRoomCount];
  room.mUnitName = unitName;
  room.mX = x;
  room.mZ = z;
  room.mDirection = direction;
  room.mLayout = layout;
  return mRoomCount++;
}

void ScriptedRandMapMgr::addLink(int room, int door, int otherDoor, int otherRoom) {
  // Just the owning room is checked; otherRoom may name a room that is added later.
  if (room < 0 || room >= mRoomCount) return;
  auto* link = new RoomLink(static_cast<std::int16_t>(door), static_cast<std::int16_t>(otherDoor),
                            static_cast<std::int16_t>(otherRoom));
  if (link != nullptr) mRooms[room].mLinks.add(link);
}

void ScriptedRandMapMgr::loadResource(MapUnitInterface*, int count, FloorInfo* floor, bool isLastFloor, void*) {
  mUnitCount = count;
  mFloorInfo = floor;
  mIsLastFloor = isLastFloor;
}

const char* ScriptedRandMapMgr::getUseUnitName(int room) {
  return room >= 0 && room < mRoomCount ? mRooms[room].mUnitName : nullptr;
}

void ScriptedRandMapMgr::setRoomData(RoomMapMgr& map) {
  map.allocateRooms(mRoomCount);
  for (int i = 0; i < mRoomCount; ++i) {
    Room& room = mRooms[i];
    // Rooms are made in the order they were added, so map indexes equal those from addRoom().
    map.makeRoom(room.mUnitName, room.mX, room.mZ, room.mDirection, i, &room.mLinks, room.mLayout);
  }
  map.mStartPositions[0] = mStart[0];
  map.mStartPositions[1] = mStart[1];
}

void ScriptedRandMapMgr::setUnitTexture(int room, QUTTexture* texture) {
  if (room >= 0 && room < mRoomCount) mRooms[room].mTexture = texture;
}

}  // namespace Cave
}  // namespace Game
