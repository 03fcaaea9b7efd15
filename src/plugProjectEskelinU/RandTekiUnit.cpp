// Enemy placement: the floor's enemy list by placement type, the fixed-spot
// enemies and the cap enemies.
#include <initializer_list>

#include "Game/Cave/RandMapUnits.h"

#include "Game/Cave/CaveInfo.h"
#include "sysCommonU/SysMath.h"

namespace Game {
namespace Cave {

namespace {

// Upper bound on the placement loops below, so they end even when a target cannot be reached.
constexpr int kMaxTries = 100;
// These limits size arrays on the stack. The collecting loops stop adding at the limit, so later
// candidates in list order have no chance of being picked.
constexpr int kMaxDoorCandidates = 256;
constexpr int kMaxSpotCandidates = 128;
constexpr int kMaxFixedSpots = 512;
constexpr int kMaxChoices = 128;
constexpr float kGroupSpacing = 35.0f;

int absInt(int v) { return v < 0 ? -v : v; }

// The cast is unchecked, so this may only be given nodes from lists of EnemyNode. The teki itself
// can be null, which the callers test.
TekiInfo* tekiOf(CNode* n) { return static_cast<EnemyNode*>(n)->mTeki; }

float distanceBetween(const Vector3f& a, const Vector3f& b) {
  const Vector3f d = a - b;
  return rootDistance(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The running-weight pick: the first entry whose running sum exceeds
// (int)(fraction x total); -1 for none. The draw is the caller's.
int pickByWeight(const int* weights, int count, int total, float fraction) {
  // The comparison below is strict, so an entry of weight 0 is never picked. Weights 2, 0, 3 with
  // fraction 0.5 give threshold 2 and running sums 2, 2, 5, so index 2 wins.
  const int threshold = static_cast<int>(fraction * static_cast<float>(total));
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    sum += weights[i];
    if (sum > threshold) return i;
  }
  return -1;
}

}  // namespace

// A weight packs two numbers: the tens and above are a guaranteed count, the last digit is a share
// in random draws. 23 means 2 fixed enemies and a share of 3; 7 means none fixed and a share of 7.
int fixedCount(int weight) { return absInt(weight) >= 10 ? weight / 10 : 0; }
int randomWeight(int weight) { return weight % 10; }

// Splits the floor's enemy limit into one target per placement type. Fixed counts go in first,
// then each slot left over is given to a type by a draw over the summed last digits. Entries of
// other spawn types are ignored.
RandTekiUnit::RandTekiUnit(RandMapContext* context, RandFixObjUnit* fixObj) : mContext(context), mFixObj(fixObj) {
  if (context->mFloorInfo != nullptr) mEnemyLimit = context->mFloorInfo->getTekiMax();
  int weights[4] = {0, 0, 0, 0};
  for (CNode* n = context->mTekiKinds.getChild(); n != nullptr; n = n->getNext()) {
    TekiInfo* teki = tekiOf(n);
    if (teki == nullptr) continue;
    int slot = -1;
    switch (teki->mSpawnType) {
      case 0: slot = 0; break;
      case 1: slot = 1; break;
      case 5: slot = 2; break;
      case 8: slot = 3; break;
      default: break;
    }
    if (slot < 0) continue;
    int* targets[4] = {&mTargetGroup, &mTargetSingle, &mTargetDoor, &mTargetSpecial};
    *targets[slot] += fixedCount(teki->mWeight);
    weights[slot] += randomWeight(teki->mWeight);
  }
  // Can be zero or negative when the fixed counts alone reach the limit; the loop then does
  // nothing and the targets keep their fixed sums.
  const int remaining = mEnemyLimit - (mTargetGroup + mTargetSingle + mTargetDoor + mTargetSpecial);
  const int total = weights[0] + weights[1] + weights[2] + weights[3];
  for (int i = 0; i < remaining; ++i) {
    // With shares 5, 3, 0, 2 the total is 10, and a draw of 6 falls in the second band (5 to 7), a
    // single. When the total is 0, e is 0, no branch matches and the slot stays unassigned.
    const int e = static_cast<int>(drawFraction() * static_cast<float>(total));
    if (e < weights[0]) {
      ++mTargetGroup;
    } else if (e < weights[0] + weights[1]) {
      ++mTargetSingle;
    } else if (e < weights[0] + weights[1] + weights[2]) {
      ++mTargetDoor;
    } else if (e < total) {
      ++mTargetSpecial;
    }
  }
}

// Returns a pointer into this object, so a caller that holds it sees the count move as placeOne
// runs. The type mapping must match targetOf and the constructor's slots.
int* RandTekiUnit::placedOf(int type) {
  switch (type) {
    case 0: return &mPlacedGroup;
    case 1: return &mPlacedSingle;
    case 5: return &mPlacedDoor;
    default: return &mPlacedSpecial;
  }
}

int RandTekiUnit::targetOf(int type) const {
  switch (type) {
    case 0: return mTargetGroup;
    case 1: return mTargetSingle;
    case 5: return mTargetDoor;
    default: return mTargetSpecial;
  }
}

// The limit is tested just once here; after that each stage stops on its own target. Groups come
// last because their random sizes are cut to what the earlier stages left of the limit.
void RandTekiUnit::create() {
  if (mPlacedTotal >= mEnemyLimit) return;
  placeDoorEnemies();
  placeSpotEnemies(8);
  placeSpotEnemies(1);
  placeGroups();
}

// Uses up the fixed counts in list order before drawing at random. With weights 21 and 13, placed
// 0 or 1 gives the first entry, 2 gives the second, and from 3 on the two are drawn with shares 1
// and 3. A very large placed value therefore skips the fixed part.
TekiInfo* RandTekiUnit::chooseTeki(int type, int placed) {
  TekiInfo* entries[kMaxChoices];
  int weights[kMaxChoices];
  int count = 0;
  int sum = 0;
  for (CNode* n = mContext->mTekiKinds.getChild(); n != nullptr && count < kMaxChoices; n = n->getNext()) {
    TekiInfo* teki = tekiOf(n);
    if (teki == nullptr || teki->mSpawnType != type) continue;
    sum += fixedCount(teki->mWeight);
    if (sum > placed) return teki;
    entries[count] = teki;
    weights[count++] = randomWeight(teki->mWeight);
  }
  int total = 0;
  for (int i = 0; i < count; ++i) total += weights[i];
  // No entry of this type, or only entries whose last digit is 0, means nothing can be drawn;
  // callers take null as the end of their stage.
  if (total == 0) return nullptr;
  const int k = pickByWeight(weights, count, total, drawFraction());
  return k >= 0 ? entries[k] : nullptr;
}

// Side 0 favours units with low scores and side 1 those with high ones. With score -30 and both
// nest values 10, side 0 gives 20 while side 1 gives -20, raised to 1. Any other side, such as -1,
// weighs all units equally. The floor of 1 keeps every candidate possible.
int RandTekiUnit::sideWeight(const MapNode& node, int side) const {
  int weight = 1;
  if (side == 0) weight = -(node.mScoreMemory + mFixObj->mNestAValue);
  if (side == 1) weight = node.mScoreMemory + mFixObj->mNestBValue;
  return weight < 2 ? 1 : weight;
}

// Weighted draw over the unoccupied doors of units of kind 1 and 2. On failure the output
// arguments are left untouched, so callers must look at the result first.
bool RandTekiUnit::pickDoor(int side, MapNode*& node, int& door) {
  MapNode* nodes[kMaxDoorCandidates];
  int doors[kMaxDoorCandidates];
  int weights[kMaxDoorCandidates];
  int count = 0;
  int total = 0;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    if (n->kind() != 1 && n->kind() != 2) continue;
    for (int i = 0; i < n->doorCount() && count < kMaxDoorCandidates; ++i) {
      if (n->isDoorOccupied(i)) continue;
      // Outside versus mode a door on a kind 1 unit is 100 times as likely as one on a kind 2
      // unit, so the latter is mostly a fallback.
      const int weight = mContext->mVersus ? sideWeight(*n, side) : (n->kind() == 1 ? 100 : 1);
      nodes[count] = n;
      doors[count] = i;
      weights[count++] = weight;
      total += weight;
    }
  }
  if (count == 0) return false;
  const int k = pickByWeight(weights, count, total, drawFraction());
  if (k < 0) return false;
  node = nodes[k];
  door = doors[k];
  return true;
}

// Weighted draw over the free spots of one spawn type in kind 1 units, keeping only those far
// enough from the reference points. As in pickDoor, the outputs are set only on success.
bool RandTekiUnit::pickSpot(int type, int side, MapNode*& node, BaseGen*& spawn) {
  Vector3f refs[3];
  int refCount = 0;
  static const float kDistances[3][3] = {{300.0f, 0.0f, 0.0f}, {300.0f, 200.0f, 200.0f}, {300.0f, 150.0f, 150.0f}};
  const float* distances = type == 8 ? kDistances[2] : (type == 1 ? kDistances[1] : kDistances[0]);
  // Groups are checked against the start alone, which is why their row of distances has zeros in
  // the other two places.
  int wanted = type == 0 ? 1 : 3;
  float versusDistances[2] = {400.0f, 400.0f};
  if (mContext->mVersus) {
    distances = versusDistances;
    wanted = 2;
  }
  static const int kStory[3] = {RandFixObjUnit::kStart, RandFixObjUnit::kHole, RandFixObjUnit::kGeyser};
  static const int kVersus[2] = {RandFixObjUnit::kNestA, RandFixObjUnit::kNestB};
  for (int r = 0; r < wanted; ++r) {
    const int k = mContext->mVersus ? kVersus[r] : kStory[r];
    // A fixed object that was not placed adds no reference point. With none at all, every free
    // spot passes the distance test.
    if (mFixObj->fixedNode(k) == nullptr) continue;
    mFixObj->startPosition(k, refs[refCount++]);
  }
  MapNode* nodes[kMaxSpotCandidates];
  BaseGen* spawns[kMaxSpotCandidates];
  int weights[kMaxSpotCandidates];
  int count = 0;
  int total = 0;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    if (n->kind() != 1) continue;
    BaseGen* list = n->spawns();
    for (CNode* s = list != nullptr ? list->getChild() : nullptr; s != nullptr && count < kMaxSpotCandidates;
         s = s->getNext()) {
      auto* g = static_cast<BaseGen*>(s);
      if (g->mSpawnType != type || n->hasEnemyOnSpawn(g)) continue;
      const Vector3f at = n->spawnPosition(g);
      bool far = true;
      // The limit itself is allowed: with 300, a spot at 299 is rejected and one at 300 is kept.
      // The first failing reference ends the loop.
      for (int r = 0; r < refCount && far; ++r) far = distanceBetween(at, refs[r]) >= distances[r];
      if (!far) continue;
      const int weight = mContext->mVersus ? sideWeight(*n, side) : 1;
      nodes[count] = n;
      spawns[count] = g;
      weights[count++] = weight;
      total += weight;
    }
  }
  if (count == 0) return false;
  const int k = pickByWeight(weights, count, total, drawFraction());
  if (k < 0) return false;
  node = nodes[k];
  spawn = spawns[k];
  return true;
}

// Creates one enemy, links it to its unit and updates both the type's count and the total. Door
// enemies take position and angle from the door and have a null spawn; the others are placed by
// their spawn, and their door argument is not read.
void RandTekiUnit::placeOne(int type, MapNode* node, BaseGen* spawn, int door, TekiInfo* teki) {
  auto* enemy = new EnemyNode(teki, spawn, 1);
  if (enemy == nullptr) return;
  if (type == 5) {
    enemy->setPlacement(node->doorPosition(door), node->doorAngle(door));
    enemy->setDoor(door);
  } else {
    enemy->placeAtSpot(*node);
  }
  node->mEnemies->add(enemy);
  ++*placedOf(type);
  ++mPlacedTotal;
  mChosenNode = node;
  mChosenSpawn = spawn;
  mChosenTeki = teki;
}

// Versus mode only: places the fixed counts of one type evenly between the sides. s is the running
// sum of fixed counts and m what is still missing up to this entry. For m = 5, four go to
// alternating sides from a random start, and the fifth is picked with no side preference.
void RandTekiUnit::versusFixedStep(int type) {
  int s = 0;
  for (CNode* n = mContext->mTekiKinds.getChild(); n != nullptr; n = n->getNext()) {
    TekiInfo* teki = tekiOf(n);
    if (teki == nullptr || teki->mSpawnType != type) continue;
    s += fixedCount(teki->mWeight);
    const int placed = *placedOf(type);
    if (placed >= s) continue;
    // Drawn even when m is 1 and r goes unread; moving it into the branch would change the number
    // of draws made before later picks.
    const float r = drawFraction();
    const int m = s - placed;
    auto pickAndPlace = [&](int side) {
      MapNode* node = nullptr;
      BaseGen* spawn = nullptr;
      int door = -1;
      const bool found = type == 5 ? pickDoor(side, node, door) : pickSpot(type, side, node, spawn);
      if (!found) return false;
      placeOne(type, node, spawn, door, teki);
      return true;
    };
    bool ended = false;
    if (m > 1) {
      int side = static_cast<int>(r * 2.0f);
      const int even = (m & 1) != 0 ? m - 1 : m;
      for (int k = 0; k < even && !ended; ++k) {
        ended = !pickAndPlace(side);
        side = 1 - side;
      }
    }
    // A failed pick means no candidate is left for this type, so later entries would fail as well
    // and the whole step stops.
    if (ended) return;
    if ((m & 1) != 0 && !pickAndPlace(-1)) return;
  }
}

// In versus mode the balanced fixed step runs first and this loop fills the rest. Each turn places
// one enemy, and the first turn without a door or a teki ends the stage.
void RandTekiUnit::placeDoorEnemies() {
  if (mPlacedDoor >= mTargetDoor) return;
  if (mContext->mVersus) {
    versusFixedStep(5);
    if (mPlacedDoor >= mTargetDoor) return;
  }
  for (int t = 0; t < kMaxTries; ++t) {
    MapNode* node = nullptr;
    int door = -1;
    const bool found = pickDoor(-1, node, door);
    // Called before found is tested, so the teki draw can happen even when no door was available.
    TekiInfo* teki = chooseTeki(5, mPlacedDoor);
    if (!found || teki == nullptr) return;
    placeOne(5, node, nullptr, door, teki);
    if (mPlacedDoor >= mTargetDoor) return;
  }
}

// Same scheme as the door stage, for types 1 and 8. The placed pointer is reread after each
// placeOne, which is what moves the loop towards its target.
void RandTekiUnit::placeSpotEnemies(int type) {
  int* placed = placedOf(type);
  if (*placed >= targetOf(type)) return;
  if (mContext->mVersus) {
    versusFixedStep(type);
    if (*placed >= targetOf(type)) return;
  }
  for (int t = 0; t < kMaxTries; ++t) {
    MapNode* node = nullptr;
    BaseGen* spawn = nullptr;
    const bool found = pickSpot(type, -1, node, spawn);
    TekiInfo* teki = chooseTeki(type, *placed);
    if (!found || teki == nullptr) return;
    placeOne(type, node, spawn, -1, teki);
    if (*placed >= targetOf(type)) return;
  }
}

// Scatters count enemies of one teki around the spawn, pushes crowded ones apart, then adds them
// to the unit.
void RandTekiUnit::placeGroup(MapNode& node, BaseGen& spawn, TekiInfo* teki, int count) {
  constexpr int kMaxGroup = 64;
  if (count <= 0) return;
  // The counters below add this clamped value, so they match the enemies really added and callers
  // can go on from mPlacedGroup.
  if (count > kMaxGroup) count = kMaxGroup;
  const Vector3f centre = node.spawnPosition(&spawn);
  const float radius = spawn.mRadius;
  Vector3f points[kMaxGroup];
  for (int i = 0; i < count; ++i) {
    // Two separate statements fix the order of the draws: distance, then angle. A draw of 16384
    // gives half the radius or half a turn. Distance is linear in the draw, so points gather
    // towards the centre.
    const int rd = draw();
    const int ra = draw();
    const float d = static_cast<float>(rd) * radius * (1.0f / 32768.0f);
    const float a = static_cast<float>(ra) * 6.2831855f * (1.0f / 32768.0f);
    points[i] = Vector3f(centre.x + sinByTable(a) * d, centre.y, centre.z + cosByTable(a) * d);
  }
  // Later pushes can undo earlier ones, hence several passes; five reduce the crowding without
  // guaranteeing the spacing, and points may end up outside the radius.
  for (int pass = 0; pass < 5; ++pass) {
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < count; ++j) {
        if (i == j) continue;
        Vector3f v = points[i] - points[j];
        const float dist = rootDistance(v.x * v.x + v.y * v.y + v.z * v.z);
        if (dist >= kGroupSpacing) continue;
        // Two points at the same place have no direction to part in and would divide by zero, so
        // they are left as they are.
        if (dist > 0.0f) {
          v = v * (1.0f / dist);
          // Each point takes half of the gap: at distance 25 both move 5, which brings the pair to
          // 35.
          const Vector3f push = v * ((kGroupSpacing - dist) * 0.5f);
          points[i] += push;
          points[j] -= push;
        }
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    auto* enemy = new EnemyNode(teki, &spawn, 1);
    if (enemy == nullptr) return;
    // Each enemy faces away from the centre. The x, z argument order matches the scatter above,
    // where x uses the sine and z the cosine.
    enemy->setPlacement(points[i], atan2ByTable(points[i].x - centre.x, points[i].z - centre.z));
    node.mEnemies->add(enemy);
  }
  mPlacedGroup += count;
  mPlacedTotal += count;
  mChosenNode = &node;
  mChosenSpawn = &spawn;
  mChosenTeki = teki;
}

namespace {

// pick(a, lo): a size from lo to a, or a itself when lo is not below it.
int pickSize(int a, int lo) {
  // The + 1 makes a itself reachable: lo 2 and a 5 with fraction 0.5 give 2 + 2 = 4. When a is
  // below lo, a is returned, so the remaining budget outranks a spot's minimum.
  if (lo < a) return lo + static_cast<int>(drawFraction() * static_cast<float>(a - lo + 1));
  return a;
}

}  // namespace

// In versus mode splitPelplants must run before versusFixedGroups, because it reorders the list
// that the latter counts through. The loop then places one group per turn, of random size.
void RandTekiUnit::placeGroups() {
  if (mPlacedGroup >= mTargetGroup) return;
  if (mContext->mVersus) {
    splitPelplants();
    versusFixedGroups();
    if (mPlacedGroup >= mTargetGroup) return;
  }
  for (int t = 0; t < kMaxTries; ++t) {
    MapNode* node = nullptr;
    BaseGen* spawn = nullptr;
    const bool found = pickSpot(0, -1, node, spawn);
    const int max = found ? spawn->mMaximum : 0;
    const int min = found ? spawn->mMinimum : 0;
    // The fixed pass first, then the random weights.
    TekiInfo* teki = nullptr;
    int size = 0;
    int sum = 0;
    for (CNode* n = mContext->mTekiKinds.getChild(); n != nullptr && teki == nullptr; n = n->getNext()) {
      TekiInfo* entry = tekiOf(n);
      if (entry == nullptr || entry->mSpawnType != 0) continue;
      sum += fixedCount(entry->mWeight);
      if (sum > mPlacedGroup) {
        teki = entry;
        // Caps the group at what this entry still owes, so it cannot use up the next entry's
        // share. With fixed count 5, 3 placed and a spot for 1 to 6, the size is 1 or 2.
        const int left = sum - mPlacedGroup;
        size = pickSize(max < left ? max : left, min);
      }
    }
    if (teki == nullptr) {
      // The huge placed count exceeds the fixed sums, so chooseTeki goes straight to its random
      // draw.
      teki = chooseTeki(0, 1 << 30);
      if (teki != nullptr) {
        // Bounded by the room left on the floor and not by the group target, so the last group can
        // pass that target.
        const int left = mEnemyLimit - mPlacedTotal;
        size = pickSize(max < left ? max : left, min);
      }
    }
    if (!found || teki == nullptr || size == 0) return;
    placeGroup(*node, *spawn, teki, size);
    if (mPlacedGroup >= mTargetGroup) return;
  }
}

// Places the fixed counts of type 0 group by group, switching sides after each group. m rounds are
// enough since a group holds at least one enemy; once s is reached the remaining rounds place
// nothing.
void RandTekiUnit::versusFixedGroups() {
  int s = 0;
  for (CNode* n = mContext->mTekiKinds.getChild(); n != nullptr; n = n->getNext()) {
    TekiInfo* teki = tekiOf(n);
    if (teki == nullptr || teki->mSpawnType != 0) continue;
    s += fixedCount(teki->mWeight);
    if (mPlacedGroup >= s) continue;
    const float r = drawFraction();
    const int m = s - mPlacedGroup;
    int side = static_cast<int>(r * 2.0f);
    for (int k = 0; k < m; ++k) {
      if (mPlacedGroup < s) {
        MapNode* node = nullptr;
        BaseGen* spawn = nullptr;
        if (!pickSpot(0, side, node, spawn)) return;
        int size = spawn->mMaximum < s - mPlacedGroup ? spawn->mMaximum : s - mPlacedGroup;
        if (spawn->mMinimum < size) {
          size = spawn->mMinimum + static_cast<int>(drawFraction() * static_cast<float>(size - spawn->mMinimum + 1));
        }
        if (size == 0) return;
        placeGroup(*node, *spawn, teki, size);
      }
      side = 1 - side;
    }
  }
}

// Looks for a free group spot within the nest's own unit: the nearest one at least 200 away,
// otherwise the last one visited that is closer. Distances 150, 260 and 340 select 260; 150 then
// 90 select 90. Returns the nest unit, or null with a null spot.
MapNode* RandTekiUnit::nearestGroupSpot(MapNode* nest, BaseGen* nestSpawn, BaseGen*& spot) {
  spot = nullptr;
  if (nest == nullptr || nestSpawn == nullptr) return nullptr;
  float best = 12800.0f;
  BaseGen* near = nullptr;
  BaseGen* close = nullptr;
  BaseGen* list = nest->spawns();
  for (CNode* s = list != nullptr ? list->getChild() : nullptr; s != nullptr; s = s->getNext()) {
    auto* g = static_cast<BaseGen*>(s);
    if (g->mSpawnType != 0 || nest->hasEnemyOnSpawn(g)) continue;
    const float d = distanceBetween(g->mPosition, nestSpawn->mPosition);
    if (d >= 200.0f) {
      if (d < best) {
        best = d;
        near = g;
      }
    } else {
      close = g;
    }
  }
  spot = near != nullptr ? near : close;
  return spot != nullptr ? nest : nullptr;
}

// Shares the fixed counts of type ids 0 and 12 between the two nests, one group per nest for each
// id.
void RandTekiUnit::splitPelplants() {
  int sums[2] = {0, 0};
  TekiInfo* last[2] = {nullptr, nullptr};
  CNode* n = mContext->mTekiKinds.getChild();
  while (n != nullptr) {
    // Read before the node is moved, since relinking it at the head changes its next pointer.
    CNode* next = n->getNext();
    TekiInfo* teki = tekiOf(n);
    if (teki != nullptr && (teki->mTypeId == 0 || teki->mTypeId == 12)) {
      const int k = teki->mTypeId == 0 ? 0 : 1;
      sums[k] += fixedCount(teki->mWeight);
      last[k] = teki;
      n->remove();
      // Moving these entries to the front matters for the later passes: they compare mPlacedGroup
      // with running sums in list order, so the groups placed here are credited to these entries.
      mContext->mTekiKinds.addHead(n);
    }
    n = next;
  }
  MapNode* nestA = mFixObj->fixedNode(RandFixObjUnit::kNestA);
  MapNode* nestB = mFixObj->fixedNode(RandFixObjUnit::kNestB);
  for (int k = 0; k < 2; ++k) {
    const int sum = sums[k];
    if (sum == 0 || last[k] == nullptr) continue;
    float a = 0.0f;
    // An odd count is split unevenly at random: for 5, a lies between 0 and 2, so b is 2 or 3 and
    // the first nest gets the rest. An even count such as 4 gives 2 and 2.
    if ((sum & 1) != 0) a = drawFraction() * 2.0f;
    const int b = static_cast<int>(a + static_cast<float>(sum / 2));
    auto group = [&](MapNode* nest, BaseGen* nestSpawn, int count) {
      BaseGen* spot = nullptr;
      MapNode* node = nearestGroupSpot(nest, nestSpawn, spot);
      // When no spot is found the group is skipped and not counted, so versusFixedGroups later
      // tries to make up the shortfall.
      if (node != nullptr) placeGroup(*node, *spot, last[k], count);
    };
    // b equals sum only for a single enemy drawn to the second nest; the first nest then gets
    // nothing.
    if (sum != b) {
      group(nestA, mFixObj->fixedSpawn(RandFixObjUnit::kNestA), sum - b);
      if (b != 0) group(nestB, mFixObj->fixedSpawn(RandFixObjUnit::kNestB), b);
    } else {
      group(nestB, mFixObj->fixedSpawn(RandFixObjUnit::kNestB), b);
    }
  }
}

// Fixed-spot enemies.

RandSpotTekiUnit::RandSpotTekiUnit(RandMapContext* context) : mContext(context) {
  for (CNode* n = context->mTekiKinds.getChild(); n != nullptr; n = n->getNext()) {
    TekiInfo* teki = tekiOf(n);
    // For type 6 the whole weight is a count, with no split into tens and last digit.
    if (teki != nullptr && teki->mSpawnType == 6) mTarget += teki->mWeight;
  }
}

// Places one enemy per turn on a free type 6 spot drawn at random, until the target is met or
// spots run out. The candidates are gathered again each turn because the previous enemy took one
// of them. Unlike pickSpot, this accepts units of any kind.
void RandSpotTekiUnit::create() {
  MapNode* nodes[kMaxFixedSpots];
  BaseGen* spawns[kMaxFixedSpots];
  for (int t = 0; t < kMaxTries && mPlaced < mTarget; ++t) {
    int count = 0;
    for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
      BaseGen* list = n->spawns();
      for (CNode* s = list != nullptr ? list->getChild() : nullptr; s != nullptr && count < kMaxFixedSpots;
           s = s->getNext()) {
        auto* g = static_cast<BaseGen*>(s);
        if (g->mSpawnType != 6 || n->hasEnemyOnSpawn(g)) continue;
        nodes[count] = n;
        spawns[count++] = g;
      }
    }
    if (count == 0) return;
    int k = drawIndex(count);
    // Keeps the index inside the filled part of the arrays whatever the draw returns.
    if (k < 0 || k >= count) k = count - 1;
    TekiInfo* teki = nullptr;
    int sum = 0;
    for (CNode* n = mContext->mTekiKinds.getChild(); n != nullptr && teki == nullptr; n = n->getNext()) {
      TekiInfo* entry = tekiOf(n);
      if (entry == nullptr || entry->mSpawnType != 6) continue;
      sum += entry->mWeight;
      // Entries are used up in list order: with weights 2 and 3, the first serves mPlaced 0 and 1,
      // the second 2 to 4.
      if (sum > mPlaced) teki = entry;
    }
    if (teki == nullptr) return;
    auto* enemy = new EnemyNode(teki, spawns[k], 1);
    if (enemy == nullptr) return;
    enemy->placeAtSpot(*nodes[k]);
    nodes[k]->mEnemies->add(enemy);
    ++mPlaced;
  }
}

// Cap enemies.

RandCapTekiUnit::RandCapTekiUnit(RandMapContext* context)
    : mContext(context), mPlainList(&context->mCapTekiPlain), mDropList(&context->mCapTekiDrop) {}

// Without a fixed-object unit no cap counts as an exit, so none is left out for that reason.
bool RandCapTekiUnit::isExitUnit(MapNode* node) const {
  if (mFixObj == nullptr) return false;
  return node == mFixObj->fixedNode(RandFixObjUnit::kHole) || node == mFixObj->fixedNode(RandFixObjUnit::kGeyser);
}

// The first pass gives item-free caps an enemy from the plain list; the second offers the drop
// list to caps with or without items. One cap can be filled in both passes.
void RandCapTekiUnit::create() {
  for (int pass = 0; pass < 2; ++pass) {
    const bool plain = pass == 0;
    for (MapNode* cap = mContext->mPlaced.first(); cap != nullptr; cap = cap->next()) {
      if (!cap->isItemCap() || isExitUnit(cap)) continue;
      if (plain && cap->itemCount() > 0) continue;
      bool guarded = false;
      for (EnemyNode* e = static_cast<EnemyNode*>(cap->mEnemies->getChild()); e != nullptr && !guarded; e = e->next()) {
        const TekiInfo* teki = e->mTeki;
        // Door and fixed-spot enemies do not occupy the cap itself, so they do not block it.
        if (teki == nullptr || teki->mSpawnType == 5 || teki->mSpawnType == 6) continue;
        const bool pom = RandMapContext::isPom(teki);
        // Each pass is blocked by its own sort of enemy. One with drop mode 0 blocks the plain
        // pass but leaves the drop pass open, while a pom blocks both.
        guarded = plain ? (teki->mDropMode == 0 || pom) : (teki->mDropMode != 0 || pom);
      }
      if (guarded) continue;
      if (plain) {
        placeFromList(*cap, *mPlainList, mPlainPlaced);
      } else {
        placeFromList(*cap, *mDropList, mDropPlaced);
      }
    }
  }
}

// Picks one teki for the cap, fixed counts first and then by random share. placed is the caller's
// counter for this list, so the fixed counts are used up across caps.
void RandCapTekiUnit::placeFromList(MapNode& cap, EnemyNode& list, int& placed) {
  TekiInfo* chosen = nullptr;
  int times = 1;
  int sum = 0;
  for (CNode* n = list.getChild(); n != nullptr && chosen == nullptr; n = n->getNext()) {
    TekiInfo* teki = tekiOf(n);
    if (teki == nullptr) continue;
    sum += fixedCount(teki->mWeight);
    if (sum > placed) {
      chosen = teki;
      // Group types come in pairs while at least two are owed: a fixed count of 3 puts 2 on one
      // cap and 1 on the next.
      times = teki->mSpawnType == 0 && sum - placed >= 2 ? 2 : 1;
    }
  }
  if (chosen == nullptr) {
    int total = 0;
    for (CNode* n = list.getChild(); n != nullptr; n = n->getNext()) {
      if (tekiOf(n) != nullptr) total += randomWeight(tekiOf(n)->mWeight);
    }
    // When the shares sum to 0, running never exceeds the threshold of 0, so nothing is chosen and
    // the cap stays as it was.
    const int threshold = static_cast<int>(drawFraction() * static_cast<float>(total));
    int running = 0;
    for (CNode* n = list.getChild(); n != nullptr && chosen == nullptr; n = n->getNext()) {
      TekiInfo* teki = tekiOf(n);
      if (teki == nullptr) continue;
      running += randomWeight(teki->mWeight);
      if (running > threshold) {
        chosen = teki;
        // No fixed count is left to respect here, so a group type always comes as a pair.
        times = teki->mSpawnType == 0 ? 2 : 1;
      }
    }
  }
  if (chosen == nullptr) return;
  for (int k = 0; k < times; ++k) {
    auto* enemy = new EnemyNode(chosen, nullptr, 1);
    if (enemy == nullptr) return;
    enemy->placeAtSpot(cap);
    cap.mEnemies->add(enemy);
    ++placed;
  }
}

}  // namespace Cave
}  // namespace Game
