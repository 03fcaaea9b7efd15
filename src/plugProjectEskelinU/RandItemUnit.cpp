// Item and gate placement, and the versus drop positions.
#include <initializer_list>

#include "Game/Cave/RandMapUnits.h"

#include "Game/Cave/CaveInfo.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace Cave {

namespace {

constexpr const char* kFile = "src/plugProjectEskelinU/RandItemUnit";
constexpr int kMaxTries = 100;
constexpr int kMaxSpots = 512;
constexpr int kMaxUnitSpawns = 64;

int absInt(int v) { return v < 0 ? -v : v; }

// Two doors whose directions differ in parity are at a right angle: 0 and 1 add up to an odd
// number, 0 and 2 face each other and add up to an even one.
bool isCornerPiece(const MapNode& n) {
  return n.doorCount() == 2 && ((n.doorDirection(0) + n.doorDirection(1)) & 1) != 0;
}

// Walks the running sum until it passes a random threshold below total. For weights 3, 1, 6 and
// threshold 3, the first sum of 3 is not greater, the second of 4 is, so index 1 is returned.
// Answers -1 when no sum gets past the threshold, as with an empty list.
int pickByWeight(const int* weights, int count, int total) {
  const int threshold = static_cast<int>(drawFraction() * static_cast<float>(total));
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    sum += weights[i];
    if (sum > threshold) return i;
  }
  return -1;
}

int countSpawns(const MapNode& n, int type) {
  int count = 0;
  BaseGen* list = n.spawns();
  for (CNode* s = list != nullptr ? list->getChild() : nullptr; s != nullptr; s = s->getNext()) {
    count += static_cast<BaseGen*>(s)->mSpawnType == type ? 1 : 0;
  }
  return count;
}

}  // namespace

RandItemUnit::RandItemUnit(RandMapContext* context) : mContext(context) {
  if (context->mFloorInfo != nullptr) mItemLimit = context->mFloorInfo->getItemMax();
}

// A cap is free when it is neither hole nor geyser, holds no item and has no enemy that blocks it.
// An enemy blocks only with drop mode 0 and a spawn type other than 5 and 6. Null counts as not
// free.
bool RandItemUnit::isCapFree(MapNode* cap) const {
  if (cap == nullptr) return false;
  if (mFixObj != nullptr &&
      (cap == mFixObj->fixedNode(RandFixObjUnit::kHole) || cap == mFixObj->fixedNode(RandFixObjUnit::kGeyser))) {
    return false;
  }
  if (cap->itemCount() > 0) return false;
  for (EnemyNode* e = static_cast<EnemyNode*>(cap->mEnemies->getChild()); e != nullptr; e = e->next()) {
    const TekiInfo* teki = e->mTeki;
    if (teki != nullptr && teki->mDropMode == 0 && teki->mSpawnType != 5 && teki->mSpawnType != 6) return false;
  }
  return true;
}

bool RandItemUnit::pickDeepest(MapNode*& node, BaseGen*& spawn) {
  MapNode* nodes[kMaxSpots];
  BaseGen* spawns[kMaxSpots];
  int count = 0;
  int h = -1;
  auto consider = [&](MapNode* n, BaseGen* g, int value) {
    // A higher value empties the list and an equal one joins it, so at the end only the best spots
    // remain for the draw.
    if (value > h) count = 0;
    if (value >= h) {
      if (count < kMaxSpots) {
        nodes[count] = n;
        spawns[count++] = g;
      }
      h = value;
    }
  };
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    if (n->kind() == 1) {
      BaseGen* list = n->spawns();
      for (CNode* s = list != nullptr ? list->getChild() : nullptr; s != nullptr; s = s->getNext()) {
        auto* g = static_cast<BaseGen*>(s);
        if (g->mSpawnType != 2 || n->hasItemOnSpawn(g)) continue;
        // Dividing by the items already there spreads them out: a room with score 12 counts as 12
        // when empty, 6 with one item and 4 with two.
        consider(n, g, n->mScore / (n->itemCount() + 1));
      }
    } else if (isItemName(n->unitName()) && isCapFree(n)) {
      // The extra 1 lets a free cap win over a room spot of the same score.
      consider(n, nullptr, n->mScore + 1);
    }
  }
  if (count == 0) return false;
  int k = drawIndex(count);
  if (k < 0 || k >= count) k = count - 1;
  node = nodes[k];
  spawn = spawns[k];
  return true;
}

bool RandItemUnit::pickWeighted(MapNode*& node, BaseGen*& spawn) {
  MapNode* nodes[kMaxSpots];
  BaseGen* spawns[kMaxSpots];
  int weights[kMaxSpots];
  int count = 0;
  int total = 0;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    if (n->kind() == 1) {
      const int k = countSpawns(*n, 2);
      // Rooms without a type 2 spawn are left out, which also keeps the division by k below from
      // being by zero.
      if (k <= 0) continue;
      BaseGen* list = n->spawns();
      for (CNode* s = list != nullptr ? list->getChild() : nullptr; s != nullptr && count < kMaxSpots; s = s->getNext()) {
        auto* g = static_cast<BaseGen*>(s);
        if (g->mSpawnType != 2 || n->hasItemOnSpawn(g)) continue;
        nodes[count] = n;
        spawns[count] = g;
        // The score is shared among all type 2 spawns of the room, taken ones included, so many
        // spots give a room little advantage. A score of 12 over 3 spots gives 5 each, while a cap
        // with score 12 weighs 121.
        weights[count] = n->mScore / k + 1;
        total += weights[count++];
      }
    } else if (isItemName(n->unitName()) && isCapFree(n) && count < kMaxSpots) {
      nodes[count] = n;
      spawns[count] = nullptr;
      weights[count] = n->mScore * 10 + 1;
      total += weights[count++];
    }
  }
  if (count == 0) return false;
  const int k = pickByWeight(weights, count, total);
  if (k < 0) return false;
  node = nodes[k];
  spawn = spawns[k];
  return true;
}

// Serves the guaranteed counts first, in list order, with mPlaced as the position. With fixed
// counts 2 and 1 and two items placed, the sum of 2 is not above 2 but 3 is, so the second kind is
// next. Once those are used up, the random weights decide.
ItemInfo* RandItemUnit::chooseItem() {
  int sum = 0;
  int total = 0;
  for (CNode* n = mContext->mItemKinds.getChild(); n != nullptr; n = n->getNext()) {
    ItemInfo* item = static_cast<ItemNode*>(n)->mItem;
    if (item == nullptr) continue;
    sum += fixedCount(item->mWeight);
    if (sum > mPlaced) return item;
    // The total is complete only if the loop ran to its end without a guaranteed item, and only
    // then is it used.
    total += randomWeight(item->mWeight);
  }
  if (total == 0) return nullptr;
  const int threshold = static_cast<int>(drawFraction() * static_cast<float>(total));
  int running = 0;
  for (CNode* n = mContext->mItemKinds.getChild(); n != nullptr; n = n->getNext()) {
    ItemInfo* item = static_cast<ItemNode*>(n)->mItem;
    if (item == nullptr) continue;
    running += randomWeight(item->mWeight);
    if (running > threshold) return item;
  }
  return nullptr;
}

void RandItemUnit::create() {
  if (mPlaced >= mItemLimit) return;
  for (int t = 0; t < kMaxTries; ++t) {
    MapNode* node = nullptr;
    BaseGen* spawn = nullptr;
    const bool found = mContext->mStoryRules ? pickDeepest(node, spawn) : pickWeighted(node, spawn);
    // The item is drawn after the spot, and even when no spot was found; another order would
    // change how the random draws are shared out.
    ItemInfo* item = chooseItem();
    if (!found || item == nullptr) return;
    auto* entry = new ItemNode(item, spawn, 1);
    if (entry == nullptr) return;
    const Vector3f at = node->spawnPosition(spawn);
    entry->mPosX = at.x;
    entry->mPosY = at.y;
    entry->mPosZ = at.z;
    entry->mAngle = node->spawnAngle(spawn);
    // The entry must be on the node before the next round, because the pickers look at what each
    // node already holds.
    node->mItems->add(entry);
    if (++mPlaced >= mItemLimit) return;
  }
}

// Versus drop positions.

Vector3f RandItemUnit::spotInUnit(MapNode& unit, int target) {
  Vector3f centre = unit.spawnPosition(nullptr);
  BaseGen* spawns[kMaxUnitSpawns];
  int count = 0;
  BaseGen* list = unit.spawns();
  for (CNode* s = list != nullptr ? list->getChild() : nullptr; s != nullptr && count < kMaxUnitSpawns; s = s->getNext()) {
    const int type = static_cast<BaseGen*>(s)->mSpawnType;
    if (type >= 0 && type <= 2) spawns[count++] = static_cast<BaseGen*>(s);
  }
  if (count == 0) return centre;
  // A unit whose value is at or below the target is measured from nest B, one above it from nest
  // A.
  const int nest = unit.mScoreMemory - target <= 0 ? RandFixObjUnit::kNestB : RandFixObjUnit::kNestA;
  Vector3f reference(0.0f, 0.0f, 0.0f);
  if (mFixObj != nullptr) mFixObj->startPosition(nest, reference);
  // Squared distance on the ground plane; it is only compared with others of its kind, so no root
  // is needed.
  auto flat = [&](const Vector3f& p) {
    const float dx = p.x - reference.x;
    const float dz = p.z - reference.z;
    return dx * dx + dz * dz;
  };
  const float centreDistance = flat(centre);
  BaseGen* kept[kMaxUnitSpawns];
  int keptCount = 0;
  for (int i = 0; i < count; ++i) {
    // Keeps the spots that are nearer to the chosen nest than the unit's centre is. If none is,
    // the draw below falls back to all the spots.
    if (flat(unit.spawnPosition(spawns[i])) < centreDistance) kept[keptCount++] = spawns[i];
  }
  const float r = drawFraction();
  BaseGen* chosen = nullptr;
  if (keptCount > 0) {
    int k = static_cast<int>(r * static_cast<float>(keptCount));
    chosen = kept[k < keptCount ? k : keptCount - 1];
  } else {
    int k = static_cast<int>(r * static_cast<float>(count));
    chosen = spawns[k < count ? k : count - 1];
  }
  return unit.spawnPosition(chosen);
}

void RandItemUnit::dropPosition(Vector3f& out, float ratio, int index) {
  // Blends the nests' values: ratio 0 gives nest B's and ratio 1 nest A's. With -40 for B, 40 for
  // A and ratio 0.75, the target is -10 + 30 = 20.
  const float tf = static_cast<float>(mFixObj != nullptr ? mFixObj->mNestBValue : 0) * (1.0f - ratio) +
                   static_cast<float>(mFixObj != nullptr ? mFixObj->mNestAValue : 0) * ratio;
  const int t = static_cast<int>(tf);
  MapNode* lists[2] = {&mContext->mPlaced, &mContext->mVisited};
  // A negative index asks for one position in the best-matching unit, without recording it as
  // picked. From 0 up, index is the place in a series and the spot is recorded.
  if (index < 0) {
    MapNode* best = nullptr;
    // Doubles as the limit: a unit whose value is more than 625 from the target is never taken.
    int bestDistance = 625;
    for (MapNode* list : lists) {
      for (MapNode* n = list->first(); n != nullptr; n = n->next()) {
        const bool usable = n->kind() == 1 || n->isItemCap() || (n->kind() == 2 && !isCornerPiece(*n));
        if (!usable) continue;
        const int d = absInt(n->mScoreMemory - t);
        if (d < bestDistance || (d == bestDistance && drawFraction() < 0.5f)) {
          bestDistance = d;
          best = n;
        }
      }
    }
    if (best == nullptr) {
      Sys::panic(kFile, 375, "item slot none\n");
      return;
    }
    out = spotInUnit(*best, t);
    return;
  }

  struct Slot {
    MapNode* node;
    BaseGen* spawn;
    int score;
  };
  Slot slots[kMaxSpots];
  int count = 0;
  for (MapNode* list : lists) {
    for (MapNode* n = list->first(); n != nullptr; n = n->next()) {
      if (n->kind() == 1) {
        BaseGen* spawnList = n->spawns();
        for (CNode* s = spawnList != nullptr ? spawnList->getChild() : nullptr; s != nullptr && count < kMaxSpots;
             s = s->getNext()) {
          if (static_cast<BaseGen*>(s)->mSpawnType == 2) slots[count++] = {n, static_cast<BaseGen*>(s), 0};
        }
      } else if ((n->kind() == 2 && !isCornerPiece(*n)) || n->isItemCap()) {
        if (count < kMaxSpots) slots[count++] = {n, nullptr, 0};
      }
    }
  }
  // Up to index spots may have gone to earlier calls of the series, so there must be at least one
  // more than that.
  if (index >= count) {
    Sys::panic(kFile, 398, "item slot not enough\n");
    return;
  }
  for (int i = 0; i < count; ++i) {
    Slot& slot = slots[i];
    slot.score = absInt(slot.node->mScoreMemory - t);
    for (const int k : {RandFixObjUnit::kNestA, RandFixObjUnit::kNestB}) {
      if (mFixObj == nullptr || slot.node != mFixObj->fixedNode(k)) continue;
      BaseGen* nestSpawn = mFixObj->fixedSpawn(k);
      if (nestSpawn == nullptr || slot.spawn == nullptr) break;
      const Vector3f d = nestSpawn->mPosition - slot.spawn->mPosition;
      const float distance = rootDistance(d.x * d.x + d.y * d.y + d.z * d.z);
      // Spots within 400 of a nest's spawn get a huge score and sort behind the ordinary ones. The
      // nearer the nest, the worse: distance 100 gives 12700, distance 300 gives 12500.
      if (distance < 400.0f) slot.score = 12800 - static_cast<int>(distance);
      break;
    }
  }
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const bool lower = slots[j].score < slots[i].score;
      // Equal scores are swapped on a coin toss, which mixes spots that match equally well; the
      // toss is drawn only on a tie.
      const bool swap = lower || (slots[j].score == slots[i].score && drawFraction() < 0.5f);
      if (swap) {
        const Slot s = slots[i];
        slots[i] = slots[j];
        slots[j] = s;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    bool given = false;
    for (int k = 0; k < mPickedCount && !given; ++k) {
      // Spots are compared as node and spawn together, so a room can serve several drops, while a
      // cap or corridor, with its null spawn, serves one.
      given = mPickedNodes[k] == slots[i].node && mPickedSpawns[k] == slots[i].spawn;
    }
    if (given) continue;
    if (index < kMaxDropPositions) {
      mPickedNodes[index] = slots[i].node;
      mPickedSpawns[index] = slots[i].spawn;
      if (mPickedCount < index + 1) mPickedCount = index + 1;
    }
    out = slots[i].node->spawnPosition(slots[i].spawn);
    return;
  }
  Sys::panic(kFile, 928, "not search item slot\n");
}

// Fills out[0] to out[count - 1], so out needs room for count entries. The ratios are spread
// around the middle of a and b, and the record of picked spots is cleared first so that no spot is
// given twice within one request.
void RandItemUnit::dropPositions(Vector3f* out, int count, float a, float b) {
  if (count < 0 || count > kMaxDropPositions) {
    Sys::panic(kFile, __LINE__, "drop request of %d positions (at most %d)\n", count, kMaxDropPositions);
    return;
  }
  const int c = draw();
  mPickedCount = 0;
  for (int i = 0; i < kMaxDropPositions; ++i) {
    mPickedNodes[i] = nullptr;
    mPickedSpawns[i] = nullptr;
  }
  const float centre = (a + b) * 0.5f;
  float half = b - centre;
  // Taking the absolute value lets a and b come in either order.
  if (half < 0.0f) half = -half;
  // Scales the draw to 0 or 1: values below 16384 give 0, the rest up to 32767 give 1. It decides
  // whether even or odd drops go above the centre.
  const int first = static_cast<int>(static_cast<float>(c) * (1.0f / 32768.0f) * 2.0f);
  for (int i = 0; i < count; ++i) {
    float ratio = centre;
    // With an odd count the first drop sits exactly at the centre and the others alternate sides.
    // For a = 0.2 and b = 0.8 the centre is 0.5, and the others fall up to 0.3 to either side.
    if (!((count & 1) != 0 && i == 0)) {
      const float f = drawFraction() * half;
      ratio = first == (i % 2) ? centre + f : centre - f;
    }
    mRatios[i] = ratio;
    dropPosition(out[i], ratio, i);
  }
}

// Gates.

RandDoorGateUnit::RandDoorGateUnit(RandMapContext* context) : mContext(context) {
  if (context->mFloorInfo != nullptr) {
    mGateLimit = context->mFloorInfo->getGateMax();
    mGateWeightSum = context->mFloorInfo->getGateWeightSum();
  }
}

// Tries four sources in turn: caps in use, a room's cheapest door, a weighted draw among room
// doors, and last a weighted draw among all doors. Occupied doors are refused throughout, and
// false means that none is left to draw.
bool RandDoorGateUnit::chooseDoor(MapNode*& node, int& door) {
  constexpr int kMaxDoors = 512;
  MapNode* nodes[kMaxDoors];
  int doors[kMaxDoors];
  int weights[kMaxDoors];
  int count = 0;
  // Item caps that hold something.
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    // Relies on isCapFree, so items and enemies should be in place before the gates. Without an
    // item unit, every cap counts as in use.
    if (!n->isItemCap() || (mItemUnit != nullptr && mItemUnit->isCapFree(n))) continue;
    for (int i = 0; i < n->doorCount() && count < kMaxDoors; ++i) {
      if (n->isDoorOccupied(i)) continue;
      nodes[count] = n;
      doors[count++] = i;
    }
  }
  if (count > 0) {
    int k = drawIndex(count);
    if (k < 0 || k >= count) k = count - 1;
    node = nodes[k];
    door = doors[k];
    return true;
  }
  // The cheapest door of each room but the start's.
  MapNode* start = mFixObj != nullptr ? mFixObj->fixedNode(RandFixObjUnit::kStart) : nullptr;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    if (n->kind() != 1 || n == start || n->doorCount() == 0) continue;
    int best = 128000;
    int bestDoor = -1;
    for (int i = 0; i < n->doorCount(); ++i) {
      if (n->doorScore(i) < best) {
        best = n->doorScore(i);
        bestDoor = i;
      }
    }
    // Only the cheapest door is considered: if it is occupied, the search moves on to the next
    // room and not to this room's second cheapest. The first room that passes wins, in placed
    // order.
    if (bestDoor >= 0 && best < 128000 && !n->isDoorOccupied(bestDoor)) {
      node = n;
      door = bestDoor;
      return true;
    }
  }
  if (drawFraction() < 0.8f) {
    int most = 0;
    count = 0;
    for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
      if (n->kind() != 1) continue;
      for (int i = 0; i < n->doorCount() && count < kMaxDoors; ++i) {
        if (n->isDoorOccupied(i)) continue;
        nodes[count] = n;
        doors[count++] = i;
        if (n->doorScore(i) > most) most = n->doorScore(i);
      }
    }
    int total = 0;
    for (int i = 0; i < count; ++i) {
      // Turns scores into weights so that cheap doors are likelier: with scores 3 and 8 the
      // weights are 6 and 1. The added 1 keeps the dearest door in the draw.
      weights[i] = most - nodes[i]->doorScore(doors[i]) + 1;
      total += weights[i];
    }
    if (count > 0) {
      const int k = pickByWeight(weights, count, total);
      if (k >= 0) {
        node = nodes[k];
        door = doors[k];
        return true;
      }
    }
  }
  count = 0;
  int total = 0;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    for (int i = 0; i < n->doorCount() && count < kMaxDoors; ++i) {
      if (n->isDoorOccupied(i)) continue;
      nodes[count] = n;
      doors[count] = i;
      // A door of a two-door corridor weighs 5 and one of a four-door room 4. The division is safe
      // from zero because the loop runs only for nodes with doors.
      weights[count] = n->kind() == 2 ? 10 / n->doorCount() : n->doorCount();
      total += weights[count++];
    }
  }
  if (total == 0) return false;
  const int k = pickByWeight(weights, count, total);
  if (k < 0) return false;
  node = nodes[k];
  door = doors[k];
  return true;
}

void RandDoorGateUnit::create() {
  if (mPlaced >= mGateLimit) return;
  for (int t = 0; t < kMaxTries; ++t) {
    const int threshold = static_cast<int>(drawFraction() * static_cast<float>(mGateWeightSum));
    GateInfo* gate = nullptr;
    // Kept apart from gate because a kind may have a null gate, which still weighs 1 and can be
    // chosen.
    bool kindFound = false;
    int sum = 0;
    for (auto* g = static_cast<GateNode*>(mContext->mGateKinds.getChild()); g != nullptr && !kindFound; g = g->next()) {
      sum += g->mGate != nullptr ? g->mGate->mWeight : 1;
      if (sum > threshold) {
        gate = g->mGate;
        kindFound = true;
      }
    }
    MapNode* node = nullptr;
    int door = -1;
    const bool doorFound = chooseDoor(node, door);
    if (!kindFound || !doorFound) return;
    auto* entry = new GateNode(gate, door, node->doorDirection(door));
    if (entry == nullptr) return;
    // Hung on the node before the next round, so that chooseDoor can take the new gate into
    // account.
    node->mGates->add(entry);
    if (++mPlaced >= mGateLimit) return;
  }
}

}  // namespace Cave
}  // namespace Game
