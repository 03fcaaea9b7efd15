// The random map layout: growth from a start room, corridor joins, closing
// caps, and the two repairs of a closed floor.
#include <initializer_list>

#include "Game/Cave/RandMapUnits.h"

#include <cstring>

#include "Game/Cave/CaveInfo.h"

namespace Game {
namespace Cave {

namespace {

// Grows a floor one unit at a time by working on its open doors, meaning placed doors without a
// link. While rooms are wanted, a unit is fitted to a random open door; afterwards corridor pieces
// lead open doors towards one another, and what remains is closed off. Candidates are moved about
// in their lists as trial pieces, and place() then puts a new node with the same unit on the
// floor, joins doors that meet and shifts the floor back to the origin. Once no door is open, two
// repairs run; these may open doors again, which sends the loop in create() round once more.
constexpr int kMaxJoinPieces = 512;
constexpr int kMaxStraights = 16;

int absInt(int v) { return v < 0 ? -v : v; }

// A permutation of n door indices: identity, then entry j exchanged with a
// random entry, for every j.
void drawPermutation(int* order, int n) {
  for (int j = 0; j < n; ++j) order[j] = j;
  for (int j = 0; j < n; ++j) {
    const int k = drawIndex(n);
    if (k < 0 || k >= n) continue;
    const int t = order[j];
    order[j] = order[k];
    order[k] = t;
  }
}

// Tests the cell that a door opens onto. For directions 1 and 2 the door cell already lies outside
// the unit; 0 and 3 need one step back, so a direction 0 door at (4, 7) opens onto (4, 6).
bool frontCellOverlaps(int direction, int cx, int cz, const MapNode& node) {
  int fx = cx, fz = cz;
  if (direction == 0) fz = cz - 1;
  if (direction == 3) fx = cx - 1;
  return rectanglesOverlap(fx, fx + 1, fz, fz + 1, node.mX, node.mX + node.sizeX(), node.mZ, node.mZ + node.sizeZ());
}

bool isStraightPiece(const MapNode& n, int sizeZ) {
  // Door 0 must point to 0 and door 1 to 2, so a straight unit matches in one of its four
  // rotations and is collected once.
  return n.kind() == 2 && n.sizeX() == 1 && n.sizeZ() == sizeZ && n.doorCount() == 2 && n.doorDirection(0) == 0 &&
         n.doorDirection(1) == 2;
}

bool sameSpec(const MapNode* a, const MapNode* b) {
  // The four rotations of a unit share one spec, so this holds whichever way the two are turned.
  return a != nullptr && b != nullptr && a->mUnit != nullptr && b->mUnit != nullptr && a->mUnit->mSpec == b->mUnit->mSpec;
}

}  // namespace

// The context must not be null, while a missing floor info leaves the fields set from it at their
// defaults.
RandMapUnit::RandMapUnit(RandMapContext* context) : mContext(context) {
  FloorInfo* floor = context->mFloorInfo;
  if (floor != nullptr) {
    mRoomTarget = floor->getRoomNum();
    mRouteRatio = floor->getRouteRatio();
    // Turns a percentage into a chance and clamps it: 40 gives 0.4, 250 gives 1.
    float chance = static_cast<float>(floor->getCapMax()) * 0.01f;
    if (chance < 0.0f) chance = 0.0f;
    if (chance > 1.0f) chance = 1.0f;
    mCapChance = chance;
  }
  // The counts can be taken once, because the methods here reorder the candidate lists without
  // adding or removing nodes.
  for (int k = 0; k < 3; ++k) mCandidateCounts[k] = context->mCandidates[k].getChildCount();
  for (MapNode* n = context->mAllUnits.first(); n != nullptr; n = n->next()) {
    if (n->doorCount() > mMaxDoors) mMaxDoors = n->doorCount();
  }
}

int RandMapUnit::openDoorCount() {
  int count = 0;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    for (int i = 0; i < n->doorCount(); ++i) count += n->isDoorLinked(i) ? 0 : 1;
  }
  return count;
}

// Numbers the open doors from 0 in the order openDoorCount() visits them. The numbers shift as
// soon as a door is joined or a unit is placed, so do not keep them across place(). On failure
// node and door stay as they were.
bool RandMapUnit::openDoorAt(int k, MapNode*& node, int& door) {
  int count = 0;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    for (int i = 0; i < n->doorCount(); ++i) {
      if (n->isDoorLinked(i)) continue;
      if (count++ == k) {
        node = n;
        door = i;
        return true;
      }
    }
  }
  return false;
}

int RandMapUnit::placedIndex(MapNode* node) {
  int i = 0;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next(), ++i) {
    if (n == node) return i;
  }
  return -1;
}

int RandMapUnit::countPlacedRooms() {
  int rooms = 0;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) rooms += n->kind() == 1 ? 1 : 0;
  return rooms;
}

void RandMapUnit::clearPlaced() {
  while (MapNode* n = mContext->mPlaced.first()) {
    n->unlinkAll();
    n->remove();
  }
  mTooLarge = false;
  // The capped doors point at nodes that have just been removed, so that list is emptied and the
  // pick is made anew on the next floor.
  mCapPickPending = true;
  mCappedCount = 0;
}

// Expects the candidate at its trial position and not yet in the placed list. Passes when it
// overlaps no unit and neither side ends up with an open door facing a wall.
bool RandMapUnit::fits(MapNode& c) {
  const int cx1 = c.mX, cx2 = c.mX + c.sizeX(), cz1 = c.mZ, cz2 = c.mZ + c.sizeZ();
  for (MapNode* p = mContext->mPlaced.first(); p != nullptr; p = p->next()) {
    if (rectanglesOverlap(cx1, cx2, cz1, cz2, p->mX, p->mX + p->sizeX(), p->mZ, p->mZ + p->sizeZ())) return false;
  }
  // No door of the candidate opens onto a wall.
  for (int j = 0; j < c.doorCount(); ++j) {
    int x = 0, z = 0;
    c.doorCell(j, x, z);
    bool met = false;
    for (MapNode* p = mContext->mPlaced.first(); p != nullptr && !met; p = p->next()) {
      for (int i = 0; i < p->doorCount() && !met; ++i) {
        if (p->isDoorLinked(i) || !p->doorAt(i)->faces(*c.doorAt(j))) continue;
        int px = 0, pz = 0;
        p->doorCell(i, px, pz);
        met = px == x && pz == z;
      }
    }
    // A door that meets an open, facing door is excused, since the unit in front of it is the one
    // it joins.
    if (met) continue;
    for (MapNode* p = mContext->mPlaced.first(); p != nullptr; p = p->next()) {
      if (frontCellOverlaps(c.doorDirection(j), x, z, *p)) return false;
    }
  }
  // No open door of the floor opens onto the candidate's wall.
  for (MapNode* p = mContext->mPlaced.first(); p != nullptr; p = p->next()) {
    for (int i = 0; i < p->doorCount(); ++i) {
      if (p->isDoorLinked(i)) continue;
      int px = 0, pz = 0;
      p->doorCell(i, px, pz);
      bool met = false;
      for (int j = 0; j < c.doorCount() && !met; ++j) {
        if (!c.doorAt(j)->faces(*p->doorAt(i))) continue;
        int x = 0, z = 0;
        c.doorCell(j, x, z);
        met = px == x && pz == z;
      }
      // The same test from the other side: a placed open door may have the candidate in front of
      // it only if one of the candidate's doors meets it.
      if (!met && frontCellOverlaps(p->doorDirection(i), px, pz, c)) return false;
    }
  }
  return true;
}

// Looks at all open doors, not just those of the newest unit, so one piece can close several gaps
// at once. A fixed layout relies on this, as its units are joined together after the last one is
// placed.
void RandMapUnit::joinOpenDoors() {
  for (MapNode* a = mContext->mPlaced.first(); a != nullptr; a = a->next()) {
    for (int i = 0; i < a->doorCount(); ++i) {
      if (a->isDoorLinked(i)) continue;
      int ax = 0, az = 0;
      a->doorCell(i, ax, az);
      for (MapNode* b = mContext->mPlaced.first(); b != nullptr && !a->isDoorLinked(i); b = b->next()) {
        if (b == a) continue;
        for (int j = 0; j < b->doorCount(); ++j) {
          if (!a->doorAt(i)->faces(*b->doorAt(j))) continue;
          int bx = 0, bz = 0;
          b->doorCell(j, bx, bz);
          // Facing directions and equal door cells make a join; linkDoors() fills in both ends, so
          // the pair is skipped when the walk reaches b.
          if (ax == bx && az == bz) {
            a->linkDoors(i, b, j);
            break;
          }
        }
      }
    }
  }
}

// Moves the floor so that its lowest x and z are 0. This can shift every placed unit, so cells
// worked out before a place() are stale after it. Relative positions, and so links, are
// unaffected.
void RandMapUnit::normalise() {
  int minX = 12800, minZ = 12800, maxX = -12800, maxZ = -12800;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    if (n->mX < minX) minX = n->mX;
    if (n->mZ < minZ) minZ = n->mZ;
    if (n->mX + n->sizeX() > maxX) maxX = n->mX + n->sizeX();
    if (n->mZ + n->sizeZ() > maxZ) maxZ = n->mZ + n->sizeZ();
  }
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) n->setPosition(n->mX - minX, n->mZ - minZ);
  // Stays set until clearPlaced(), and makes expand() try rooms before corridors. A floor 36 cells
  // long in either direction is enough.
  if (!mTooLarge && (maxZ - minZ > 35 || maxX - minX > 35)) mTooLarge = true;
}

void RandMapUnit::reorderCandidates(int kind) {
  if (kind < 0 || kind > 2) return;
  MapNode& list = mContext->mCandidates[kind];
  // Caps and corridors are simply shuffled again; rooms are arranged by how often their name is
  // already on the floor.
  if (kind != 1) {
    const int n = mCandidateCounts[kind];
    for (int i = 0; i < n; ++i) moveToTail(list, childAt(list, drawIndex(n)));
    return;
  }
  constexpr int kMaxNames = 128;
  const char* names[kMaxNames];
  int counts[kMaxNames];
  int nameCount = 0;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    if (n->kind() != 1) continue;
    const char* name = n->unitName();
    int k = 0;
    while (k < nameCount && std::strcmp(names[k], name) != 0) ++k;
    if (k == nameCount) {
      if (nameCount >= kMaxNames) continue;
      names[nameCount] = name;
      counts[nameCount++] = 0;
    }
    ++counts[k];
  }
  for (int i = 0; i < nameCount; ++i) {
    for (int j = i + 1; j < nameCount; ++j) {
      // Sorted by rising count, so the most used name is moved to the tail last. With A placed
      // twice, B once and C not at all, the list ends up as C, B, A, and fresh rooms are tried
      // first.
      if (counts[i] > counts[j]) {
        const int c = counts[i];
        counts[i] = counts[j];
        counts[j] = c;
        const char* s = names[i];
        names[i] = names[j];
        names[j] = s;
      }
    }
  }
  for (int i = 0; i < nameCount; ++i) {
    // Four moves cover the four rotations of a unit. The first match goes to the tail each time,
    // so the next search finds the following rotation.
    for (int t = 0; t < 4; ++t) {
      MapNode* match = list.first();
      while (match != nullptr && std::strcmp(match->unitName(), names[i]) != 0) match = match->next();
      moveToTail(list, match);
    }
  }
  // Shuffles the last four places, where the most used name now stands: with 12 nodes these are
  // indices 8 to 11. A negative index finds no node and moves nothing.
  const int base = mCandidateCounts[1] - 4;
  for (int t = 0; t < 4; ++t) moveToTail(list, childAt(list, base + drawIndex(4)));
}

// The candidate stays in its list for reuse and the floor gets a node of its own. Without finish
// the unit is just added, neither joined nor shifted.
MapNode* RandMapUnit::place(RotatedUnit* unit, int x, int z, bool finish) {
  auto* node = new MapNode(unit);
  if (node == nullptr) return nullptr;
  node->setPosition(x, z);
  mContext->mPlaced.add(node);
  if (finish) {
    joinOpenDoors();
    normalise();
    // Comes after the add, because the room order counts what is placed. It also rearranges a
    // candidate list, so callers that are walking one stop right after place().
    reorderCandidates(unit->kind());
  }
  return node;
}

void RandMapUnit::create() {
  if (mContext->mEditMap != nullptr) {
    placeFixedLayout();
  } else {
    // Takes the first room with a type 7 spawn; the list has been shuffled, so which one it is
    // depends on the draws.
    for (MapNode* n = mContext->mCandidates[1].first(); n != nullptr; n = n->next()) {
      if (n->mUnit->hasSpawnType(7)) {
        place(n->mUnit, 0, 0, true);
        break;
      }
    }
  }
  // Nothing to grow from: either no unit was placed or the layout is closed already. The repairs
  // are skipped too.
  if (openDoorCount() == 0) return;
  for (int i = 0; i < kMaxIterations; ++i) {
    MapNode* next = chooseNext();
    // The candidate carries the position found for it. Without a candidate the pass places
    // nothing, and the next one tries again with new draws.
    if (next != nullptr) place(next->mUnit, next->mX, next->mZ, true);
    if (openDoorCount() != 0) {
      // True in the last pass, so growth can end with doors still open.
      if (i > kMaxIterations - 2) return;
      continue;
    }
    // The repairs run on a closed floor only. If the first one opens a door, the loop goes on
    // growing and comes back here once all doors are closed.
    repairBackToBack();
    if (openDoorCount() != 0) {
      if (i > kMaxIterations - 2) return;
      continue;
    }
    mergeStraightCorridors();
    if (openDoorCount() == 0 || i >= kMaxIterations - 1) return;
  }
}

// Rooms come first, up to the target. The doors to be capped are picked once, in the first pass
// after that, when the open doors left over from the rooms are known.
MapNode* RandMapUnit::chooseNext() {
  if (countPlacedRooms() < mRoomTarget) return expand();
  if (mCapPickPending) {
    pickCappedDoors();
    mCapPickPending = false;
  }
  MapNode* piece = joinWithCorridor();
  // Reached when no corridor piece fits or no open door has a target in range.
  return piece != nullptr ? piece : closeDoor();
}

// Tries the candidate's doors in random order. On success it is left at the position that fits,
// which place() reads later; on failure it stays wherever the last try put it.
bool RandMapUnit::tryDoors(MapNode& candidate, MapNode& node, int door, int cx, int cz) {
  int order[kMaxUnitDoors];
  const int n = candidate.doorCount();
  drawPermutation(order, n);
  for (int k = 0; k < n; ++k) {
    if (candidate.placeByDoor(*node.doorAt(door), cx, cz, order[k]) && fits(candidate)) return true;
  }
  return false;
}

MapNode* RandMapUnit::expand() {
  const int open = openDoorCount();
  MapNode* node = nullptr;
  int door = 0;
  // With no open door the index finds nothing and the floor is left alone.
  if (!openDoorAt(drawIndex(open), node, door)) return nullptr;
  int cx = 0, cz = 0;
  node->doorCell(door, cx, cz);
  // Chance of trying corridors first, doubled when leaving a room: a ratio of 0.3 becomes 0.6. On
  // a floor that is too large it is 0, yet the draw below is still made.
  float p = mTooLarge ? 0.0f : mRouteRatio;
  if (node->kind() == 1) p *= 2.0f;
  const bool corridorFirst = p > drawFraction();
  // Caps come last, for when neither a room nor a corridor fits this door.
  const int kinds[3] = {corridorFirst ? 2 : 1, corridorFirst ? 1 : 2, 0};
  for (const int kind : kinds) {
    // Done right before the walk, since the order depends on how many doors are open now.
    if (kind == 2) reorderCorridors();
    for (MapNode* c = mContext->mCandidates[kind].first(); c != nullptr; c = c->next()) {
      if (tryDoors(*c, *node, door, cx, cz)) return c;
    }
  }
  return nullptr;
}

// Steers the number of open doors by choosing which corridors are tried first. Up to 3 open doors,
// those with most doors lead; from 4 to 9 the order is random; from 10 on, those with fewest lead.
// With at most 4 doors per unit and 2 doors open, the order is 4, 3, 2, 1.
void RandMapUnit::reorderCorridors() {
  const int open = openDoorCount();
  const int m = mMaxDoors;
  int order[kMaxUnitDoors];
  if (m <= 0) return;
  if (open > 3) {
    for (int j = 0; j < m; ++j) order[j] = j + 1;
    if (open <= 9) {
      for (int j = 0; j < m; ++j) {
        const int k = drawIndex(m);
        if (k < 0 || k >= m) continue;
        const int t = order[j];
        order[j] = order[k];
        order[k] = t;
      }
    }
  } else {
    for (int j = 0; j < m; ++j) order[j] = m - j;
  }
  MapNode& list = mContext->mCandidates[2];
  for (int j = 0; j < m; ++j) {
    const int c = order[j];
    int count = 0;
    // Counted beforehand, because moved nodes reappear at the tail and a search until none is left
    // would not end.
    for (MapNode* n = list.first(); n != nullptr; n = n->next()) count += n->doorCount() == c ? 1 : 0;
    for (int t = 0; t < count; ++t) {
      MapNode* match = list.first();
      while (match != nullptr && match->doorCount() != c) match = match->next();
      moveToTail(list, match);
    }
  }
}

void RandMapUnit::pickCappedDoors() {
  const int open = openDoorCount();
  for (int i = 0; i < open && mCappedCount < kMaxCapped; ++i) {
    // One draw per open door, until the table is full. No unit is placed meanwhile, so the door
    // numbers stay valid during the loop.
    if (mCapChance > drawFraction()) {
      MapNode* node = nullptr;
      int door = 0;
      if (openDoorAt(i, node, door)) {
        mCappedNodes[mCappedCount] = node;
        mCappedDoors[mCappedCount++] = door;
      }
    }
  }
}

bool RandMapUnit::isCapped(MapNode* node, int door) const {
  // Doors are remembered by node and index, not by cell, so the shift in normalise() does not lose
  // them.
  for (int k = 0; k < mCappedCount; ++k) {
    if (mCappedNodes[k] == node && mCappedDoors[k] == door) return true;
  }
  return false;
}

// Chooses the exit of the next corridor piece. e is the direction of the door being extended, f
// that of the target door, and dx, dz the way to the target in cells; 0 leads to lower z, 1 to
// higher x, 2 to higher z and 3 to lower x. Far to the side, the piece turns towards the target: e
// = 0 with dx = 4 and dz = -3 gives 1. Within one cell of the line, f decides whether to turn or
// go straight on.
int RandMapUnit::turnDirection(int e, int f, int dx, int dz) {
  switch (e) {
    case 0:
      if (dz >= -1) return dx < 0 ? 3 : 1;
      if (dx < -1) return 3;
      if (dx == -1) return (f == 2 || f == 3) ? 3 : 0;
      if (dx == 0) return (f == 0 || f == 3) ? 3 : 0;
      if (dx == 1) return (f == 1 || f == 2) ? 1 : 0;
      return 1;
    case 1:
      // Level with the target, the piece has to turn. Cases 0 and 3 compare with -1 where 1 and 2
      // compare with 0, matching a piece that starts one cell below the door cell for directions 0
      // and 3.
      if (dx == 0) return dz > 0 ? 2 : 0;
      if (dz < -1) return 0;
      if (dz == -1) return (f == 1 || f == 2) ? 1 : 0;
      if (dz == 0) return (f == 2 || f == 3) ? 1 : 0;
      if (dz == 1) return (f == 2 || f == 3) ? 2 : 1;
      return 2;
    case 2:
      if (dz == 0) return dx <= 0 ? 3 : 1;
      if (dx < -1) return 3;
      if (dx == -1) return (f == 0 || f == 3) ? 3 : 2;
      if (dx == 0) return (f == 2 || f == 3) ? 3 : 2;
      if (dx == 1) return (f == 0 || f == 1) ? 1 : 2;
      return 1;
    case 3:
      if (dx >= -1) return dz > 0 ? 2 : 0;
      if (dz < -1) return 0;
      if (dz == -1) return (f == 2 || f == 3) ? 3 : 0;
      if (dz == 0) return (f == 1 || f == 2) ? 3 : 0;
      if (dz == 1) return (f == 1 || f == 2) ? 2 : 3;
      return 2;
    default:
      return 0;
  }
}

// Adds a single one-cell piece per call. The target is looked up afresh in the next pass, from the
// door that this piece leaves open.
MapNode* RandMapUnit::joinWithCorridor() {
  MapNode* pieces[kMaxJoinPieces];
  int n = 0;
  for (MapNode* c = mContext->mCandidates[2].first(); c != nullptr && n < kMaxJoinPieces; c = c->next()) {
    // Collected into an array so that the shuffle below leaves the candidate list in its order.
    if (c->sizeX() == 1 && c->sizeZ() == 1 && c->doorCount() == 2) pieces[n++] = c;
  }
  for (int k = 0; k < n; ++k) {
    const int j = drawIndex(n);
    if (j < 0 || j >= n) continue;
    MapNode* t = pieces[k];
    pieces[k] = pieces[j];
    pieces[j] = t;
  }
  const int open = openDoorCount();
  for (int i = 0; i < open; ++i) {
    MapNode* node = nullptr;
    int door = 0;
    // Capped doors are not extended, though another door may still head for them.
    if (!openDoorAt(i, node, door) || isCapped(node, door)) continue;
    const int e = node->doorDirection(door);
    int cx = 0, cz = 0;
    node->doorCell(door, cx, cz);
    int best = 255;
    int f = -1, tx = 0, tz = 0;
    for (MapNode* p = mContext->mPlaced.first(); p != nullptr; p = p->next()) {
      if (p == node) continue;
      for (int k = 0; k < p->doorCount(); ++k) {
        if (p->isDoorLinked(k)) continue;
        int x = 0, z = 0;
        p->doorCell(k, x, z);
        // Targets must be less than 10 cells away on both axes and not behind the door, so the
        // distance is 18 at most and the starting value of 255 loses to any target.
        if (absInt(x - cx) >= 10 || absInt(z - cz) >= 10) continue;
        const bool ahead = (e == 0 && z <= cz) || (e == 1 && x >= cx) || (e == 2 && z >= cz) || (e == 3 && x <= cx);
        if (!ahead) continue;
        const int d = absInt(x - cx) + absInt(z - cz);
        // On equal distance the door found first stays the target.
        if (d < best) {
          best = d;
          f = p->doorDirection(k);
          tx = x;
          tz = z;
        }
      }
    }
    if (f < 0) continue;
    const int turn = turnDirection(e, f, tx - cx, tz - cz);
    const int facing = (e + 2) % 4;
    // The wanted turn is tried first with all pieces, then going straight on. If both are the
    // same, the second round repeats the first.
    for (const int want : {turn, e}) {
      for (int k = 0; k < n; ++k) {
        MapNode* c = pieces[k];
        int use = -1;
        // Either door can be the entrance. For e = 1 and a turn to 2, the entrance must point to
        // 3, so a piece with doors 2 and 3 is entered through its second door.
        if (c->doorDirection(0) == facing && c->doorDirection(1) == want) use = 0;
        else if (c->doorDirection(1) == facing && c->doorDirection(0) == want) use = 1;
        if (use < 0) continue;
        if (c->placeByDoor(*node->doorAt(door), cx, cz, use) && fits(*c)) return c;
      }
    }
  }
  return nullptr;
}

MapNode* RandMapUnit::closeDoor() {
  MapNode* node = nullptr;
  int door = 0;
  if (!openDoorAt(0, node, door)) return nullptr;
  int cx = 0, cz = 0;
  node->doorCell(door, cx, cz);
  // Caps first, then corridors, then rooms, each by rising door count, so that closing one door
  // opens as few new ones as possible. Units without doors are left out, as c starts at 1.
  for (const int kind : {0, 2, 1}) {
    for (int c = 1; c <= mMaxDoors; ++c) {
      for (MapNode* n = mContext->mCandidates[kind].first(); n != nullptr; n = n->next()) {
        if (n->doorCount() != c) continue;
        if (tryDoors(*n, *node, door, cx, cz)) return n;
      }
    }
  }
  return nullptr;
}

// Replaces a cap and the corridor that begins right behind its back with a straight piece on the
// cap's cell. The cap's old neighbour is joined again and the far end opens towards the freed
// cell, so growth usually goes on from there.
void RandMapUnit::repairBackToBack() {
  MapNode* straights[kMaxStraights];
  int s = 0;
  for (MapNode* c = mContext->mCandidates[2].first(); c != nullptr && s < kMaxStraights; c = c->next()) {
    if (isStraightPiece(*c, 1)) straights[s++] = c;
  }
  // Checked before anything is removed, as there would be nothing to put in place of the cap.
  if (s == 0) return;
  for (MapNode* cap = mContext->mPlaced.first(); cap != nullptr; cap = cap->next()) {
    if (cap->kind() != 0 || cap->doorCount() == 0) continue;
    const int x = cap->mX, z = cap->mZ;
    const int d = cap->doorDirection(0);
    // The cell behind the cap lies opposite its door: with a direction 0 door at (3, 5) it is (3,
    // 6). A corridor counts when its own position is exactly that cell.
    int bx = x, bz = z;
    if (d == 0) bz = z + 1;
    if (d == 1) bx = x - 1;
    if (d == 2) bz = z - 1;
    if (d == 3) bx = x + 1;
    MapNode* corridor = nullptr;
    for (MapNode* k = mContext->mPlaced.first(); k != nullptr && corridor == nullptr; k = k->next()) {
      if (k->kind() == 2 && k->mX == bx && k->mZ == bz) corridor = k;
    }
    if (corridor == nullptr) continue;
    // Both must be unlinked and gone before place(), which joins open doors only.
    cap->unlinkAll();
    corridor->unlinkAll();
    cap->remove();
    corridor->remove();
    const int pick = drawIndex(s);
    MapNode* entry = pick >= 0 && pick < s ? straights[pick] : nullptr;
    for (MapNode* c = mContext->mCandidates[2].first(); c != nullptr; c = c->next()) {
      // The rotation whose first door points the way the cap's door did.
      if (sameSpec(c, entry) && c->doorDirection(0) == d) {
        place(c->mUnit, x, z, true);
        break;
      }
    }
    // One repair per call, since the list being walked has changed.
    return;
  }
}

// Turns two joined one-cell straights into one straight of two cells, until no such pair is left.
void RandMapUnit::mergeStraightCorridors() {
  MapNode* shortOnes[kMaxStraights];
  MapNode* longOnes[kMaxStraights];
  int a = 0, b = 0;
  for (MapNode* c = mContext->mCandidates[2].first(); c != nullptr; c = c->next()) {
    if (a < kMaxStraights && isStraightPiece(*c, 1)) shortOnes[a++] = c;
    if (b < kMaxStraights && isStraightPiece(*c, 2)) longOnes[b++] = c;
  }
  if (a == 0 || b == 0) return;
  // By unit, so a turned straight (two joined along x) counts as well.
  auto inShort = [&](const MapNode* n) {
    if (n == nullptr) return false;
    for (int k = 0; k < a; ++k) {
      if (sameSpec(shortOnes[k], n)) return true;
    }
    return false;
  };
  MapNode* n = mContext->mPlaced.first();
  while (n != nullptr) {
    if (!inShort(n)) {
      n = n->next();
      continue;
    }
    // The partner on door 0 is preferred, then that on door 1; an open door gives null, which
    // inShort() turns down.
    MapNode* m = inShort(n->linkedNode(0)) ? n->linkedNode(0) : (inShort(n->linkedNode(1)) ? n->linkedNode(1) : nullptr);
    if (m == nullptr) {
      n = n->next();
      continue;
    }
    // Copied before the removal, since the new piece starts at the lower of the two cells.
    const int nx = n->mX, nz = n->mZ, mx = m->mX, mz = m->mZ;
    n->unlinkAll();
    m->unlinkAll();
    n->remove();
    m->remove();
    const int pick = drawIndex(b);
    MapNode* entry = pick >= 0 && pick < b ? longOnes[pick] : nullptr;
    // Different x means the pair lies along x: pieces at (3, 4) and (4, 4) give a long one at (3,
    // 4) whose first door points to 1.
    const int direction = nx != mx ? 1 : 0;
    for (MapNode* c = mContext->mCandidates[2].first(); c != nullptr; c = c->next()) {
      if (sameSpec(c, entry) && c->doorDirection(0) == direction) {
        place(c->mUnit, nx < mx ? nx : mx, nz < mz ? nz : mz, true);
        break;
      }
    }
    // Both nodes are off the list, so the walk starts over. It ends because a merge takes away two
    // short pieces and adds none.
    n = mContext->mPlaced.first();
  }
}

// Puts down the units of a layout at their given cells, without asking fits(). Entries that match
// no unit by name and rotation are passed over.
void RandMapUnit::placeFixedLayout() {
  EditMapSet* set = mContext->mEditMap;
  if (set == nullptr || set->mMapCount <= 0) return;
  // A draw is made only when no index was chosen; an index out of range falls back to the last
  // layout.
  int index = set->mSelected >= 0 ? set->mSelected : drawIndex(set->mMapCount);
  if (index < 0 || index >= set->mMapCount) index = set->mMapCount - 1;
  const EditMapSet::Layout& layout = set->mLayouts[index];
  for (int e = 0; e < layout.mEntryCount; ++e) {
    const EditMapSet::Entry& entry = layout.mEntries[e];
    // Joining and shifting wait for the last entry. Entries use the layout's own coordinates, so
    // an earlier shift would move the placed units against those still to come.
    const bool last = e == layout.mEntryCount - 1;
    for (MapNode* n = mContext->mAllUnits.first(); n != nullptr; n = n->next()) {
      if (n->rotation() != entry.mRotation || entry.mUnitName == nullptr) continue;
      if (std::strcmp(n->unitName(), entry.mUnitName) != 0) continue;
      place(n->mUnit, entry.mX, entry.mZ, last);
    }
  }
}

}  // namespace Cave
}  // namespace Game
