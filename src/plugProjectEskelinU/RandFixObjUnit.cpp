// Route scores, the start point, the exits and the versus nests.
#include <initializer_list>

#include "Game/Cave/RandMapUnits.h"

#include "musl_math.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace Cave {

namespace {

// Each step of relax scores one door, so this also bounds how many doors can be scored beyond the
// seeded ones.
constexpr int kMaxRelaxSteps = 500;
constexpr int kMaxExitCandidates = 512;
constexpr int kMaxRooms = 16;

struct Spot {
  MapNode* node;
  BaseGen* spawn;
};

bool allDoorsScored(MapNode& placed) {
  for (MapNode* n = placed.first(); n != nullptr; n = n->next()) {
    for (int i = 0; i < n->doorCount(); ++i) {
      if (!n->isDoorScored(i)) return false;
    }
  }
  return true;
}

// Keeps the cheapest way into a node, with the node's own enemy score added; a negative score
// means not reached yet. With enemy score 2, an offer of 5 stores 7, and a later offer of 6 comes
// to 8 and is ignored.
void offer(MapNode* node, int cost) {
  if (node == nullptr) return;
  if (node->mScore < 0 || cost + node->mEnemyScore < node->mScore) node->mScore = cost + node->mEnemyScore;
}

}  // namespace

// Leaves out untouched when the point has no node, so the caller must give it a value first.
void RandFixObjUnit::startPosition(int k, Vector3f& out) const {
  MapNode* node = fixedNode(k);
  if (node != nullptr) out = node->spawnPosition(fixedSpawn(k));
}

void RandFixObjUnit::resetScores() {
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    // Enemy scores must be current before any seeding, because offer and relax add them to the
    // costs.
    n->updateEnemyScore();
    n->setScore(-1);
    n->resetDoorScores();
  }
}

// Starts a search at root: its score becomes its enemy score, and each unscored door gets its own
// cost plus that score plus 1. With enemy score 2 and door cost 3 the door gets 6, which is then
// offered to the node behind it.
void RandFixObjUnit::seed(MapNode* root) {
  if (root == nullptr) return;
  offer(root, 0);
  for (int i = 0; i < root->doorCount(); ++i) {
    if (root->isDoorScored(i)) continue;
    const int c = root->doorCost(i) + root->mScore + 1;
    root->setDoorScore(i, c);
    offer(root->linkedNode(i), c);
  }
}

// A shortest-path search over doors. Each step scans every link from a scored door to an unscored
// one in the same node, fixes the cheapest and offers its cost to the neighbour. With door score
// 6, link cost 4, target door cost 3, mTekiFlag 1 and enemy score 2, the target door gets 15.
void RandFixObjUnit::relax() {
  for (int step = 0; step < kMaxRelaxSteps; ++step) {
    if (allDoorsScored(mContext->mPlaced)) return;
    int best = 12800000;
    MapNode* bestNode = nullptr;
    int bestDoor = -1;
    for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
      for (int i = 0; i < n->doorCount(); ++i) {
        if (!n->isDoorScored(i)) continue;
        CNode* links = n->adjustList(i);
        if (links == nullptr) continue;
        for (auto* a = static_cast<AdjustNode*>(links->getChild()); a != nullptr; a = a->next()) {
          const int t = a->mTargetDoor;
          if (t < 0 || t >= n->doorCount() || n->isDoorScored(t)) continue;
          const int cost = n->doorCost(t) + a->mTekiFlag * n->mEnemyScore + n->doorScore(i) + a->mCost;
          if (cost < best) {
            best = cost;
            bestNode = n;
            bestDoor = t;
          }
        }
      }
    }
    // Nothing more can be reached.
    if (bestNode == nullptr) return;
    bestNode->setDoorScore(bestDoor, best);
    offer(bestNode->linkedNode(bestDoor), best);
  }
}

// Wipes all node and door scores before the search, so a caller that still needs the old ones must
// keep them first.
void RandFixObjUnit::scoresFrom(MapNode* root) {
  resetScores();
  seed(root);
  relax();
}

void RandFixObjUnit::updateScores() {
  resetScores();
  if (mContext->mVersus) {
    // With two seeds in one search, offer's minimum leaves each reached node with the cost from
    // whichever nest is cheaper to come from.
    seed(mFixedNodes[kNestA]);
    seed(mFixedNodes[kNestB]);
  } else {
    seed(mFixedNodes[kStart]);
  }
  relax();
}

void RandFixObjUnit::placeStart() {
  if (mContext->mVersus) {
    placeNests();
  } else {
    placeStartPoint();
  }
}

void RandFixObjUnit::placeStartPoint() {
  // A start that is already set is kept, so calling this again draws no new one.
  if (mFixedNodes[kStart] != nullptr) return;
  MapNode* room = mContext->mPlaced.first();
  while (room != nullptr && room->kind() != 1) room = room->next();
  if (room == nullptr) return;
  mFixedNodes[kStart] = room;
  BaseGen* spots[kMaxRooms];
  int count = 0;
  BaseGen* list = room->spawns();
  for (CNode* n = list != nullptr ? list->getChild() : nullptr; n != nullptr && count < kMaxRooms; n = n->getNext()) {
    if (static_cast<BaseGen*>(n)->mSpawnType == 7) spots[count++] = static_cast<BaseGen*>(n);
  }
  if (count > 0) {
    const int k = drawIndex(count);
    // An index outside the list falls back to the last spot. Without any type 7 spawn the room is
    // still the start, but its spawn entry is not written.
    mFixedSpawns[kStart] = k >= 0 && k < count ? spots[k] : spots[count - 1];
  }
}

// Relies on the scores of the last search, which must have started at from. A room that was not
// reached scores -1 and counts as 9, so it still beats the initial 0 and can be chosen. Equal
// values are settled by a coin toss per spot; null means no other room has a type 7 spawn.
MapNode* RandFixObjUnit::farthestSpot(MapNode* from, BaseGen*& spawn) {
  int best = 0;
  MapNode* bestNode = nullptr;
  spawn = nullptr;
  for (MapNode* room = mContext->mPlaced.first(); room != nullptr; room = room->next()) {
    if (room->kind() != 1 || room == from) continue;
    BaseGen* list = room->spawns();
    for (CNode* n = list != nullptr ? list->getChild() : nullptr; n != nullptr; n = n->getNext()) {
      auto* g = static_cast<BaseGen*>(n);
      if (g->mSpawnType != 7) continue;
      const int value = room->mScore + 10;
      if (value > best || (value == best && drawFraction() < 0.5f)) {
        best = value;
        bestNode = room;
        spawn = g;
      }
    }
  }
  return bestNode;
}

void RandFixObjUnit::placeNests() {
  if (mFixedNodes[kNestA] != nullptr || mFixedNodes[kNestB] != nullptr) return;
  MapNode* rooms[kMaxRooms];
  int count = 0;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr && count < kMaxRooms; n = n->next()) {
    if (n->kind() == 1) rooms[count++] = n;
  }
  if (count == 0) return;
  const int k = drawIndex(count);
  // Two sweeps push the nests apart: nest A is the farthest room from this random root, and nest B
  // the farthest from nest A.
  MapNode* root = rooms[k >= 0 && k < count ? k : count - 1];
  scoresFrom(root);
  BaseGen* spawnA = nullptr;
  MapNode* nestA = farthestSpot(root, spawnA);
  if (nestA == nullptr) {
    // A versus floor needs a second room with a start spot for the nests.
    Sys::panic("src/plugProjectEskelinU/RandFixObjUnit", __LINE__,
               "versus floor has %d room(s): no room for the second nest\n", count);
    return;
  }
  scoresFrom(nestA);
  // The scores from nest A have to be stored now, since the search from nest B overwrites mScore.
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) n->keepScore();
  BaseGen* spawnB = nullptr;
  MapNode* nestB = farthestSpot(nestA, spawnB);
  if (nestB == nullptr) {
    Sys::panic("src/plugProjectEskelinU/RandFixObjUnit", __LINE__,
               "versus floor has %d room(s): no room for the second nest\n", count);
    return;
  }
  scoresFrom(nestB);
  // The nests are written only after both have been found, so a failed attempt leaves all four
  // entries as they were.
  mFixedNodes[kNestA] = nestA;
  mFixedSpawns[kNestA] = spawnA;
  mFixedNodes[kNestB] = nestB;
  mFixedSpawns[kNestB] = spawnB;
  // Combines the stored scores from nest A with the fresh ones from nest B, node by node. The
  // nests' own results become the two ends of the scale on which RandItemUnit::dropPosition blends
  // its target.
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) n->subtractScore();
  mNestAValue = nestA->mScoreMemory;
  mNestBValue = nestB->mScoreMemory;
}

bool RandFixObjUnit::isUsableExit(MapNode* node, BaseGen* spawn) const {
  // The distance rule holds only for spawns in the start's own room; caps and corridors come with
  // a null spawn and skip it. At 100 units from the start a spot is refused, at 160 it passes.
  if (spawn != nullptr && node == mFixedNodes[kStart] && mFixedSpawns[kStart] != nullptr) {
    const Vector3f d = spawn->mPosition - mFixedSpawns[kStart]->mPosition;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // A spot exactly on the start is refused here, before the division by the root would divide by
    // zero.
    if (d2 <= 0.0f) return false;
    const float distance = d2 * static_cast<float>(1.0 / musl_sqrt(static_cast<double>(d2)));
    if (!(distance >= 150.0f) || distance == 0.0f) return false;
  }
  for (const int k : {kHole, kGeyser, kNestA, kNestB}) {
    // Node and spawn must both match, so one room can hold two fixed points on different spawns,
    // while a cap, with its null spawn, holds one.
    if (mFixedNodes[k] == node && mFixedSpawns[k] == spawn) return false;
  }
  return true;
}

namespace {

// Visits the usable exit spots in order: the rooms' exit spawns, then the
// item caps, and the corridors only when neither was kept; visit answers
// whether it kept the spot.
template <typename Visit>
void forExitCandidates(RandFixObjUnit& unit, RandMapContext& context, Visit visit) {
  bool any = false;
  for (MapNode* n = context.mPlaced.first(); n != nullptr; n = n->next()) {
    if (n->kind() != 1) continue;
    BaseGen* list = n->spawns();
    for (CNode* s = list != nullptr ? list->getChild() : nullptr; s != nullptr; s = s->getNext()) {
      auto* g = static_cast<BaseGen*>(s);
      // The compound assignment calls visit even when any is already true, so no later candidate
      // is skipped.
      if (g->mSpawnType == 4 && unit.isUsableExit(n, g)) any |= visit(n, g);
    }
  }
  for (MapNode* n = context.mPlaced.first(); n != nullptr; n = n->next()) {
    if (n->isItemCap() && unit.isUsableExit(n, nullptr)) any |= visit(n, nullptr);
  }
  if (any) return;
  for (MapNode* n = context.mPlaced.first(); n != nullptr; n = n->next()) {
    if (n->kind() == 2 && unit.isUsableExit(n, nullptr)) visit(n, nullptr);
  }
}

}  // namespace

// Keeps the candidates that share the highest score and draws one of them. Scores 4, 7, 7, 5 leave
// the two sevens. As h starts at -1, unreached nodes still count when nothing better exists.
void RandFixObjUnit::placeExitDeepest(int k) {
  Spot list[kMaxExitCandidates];
  int count = 0;
  int h = -1;
  forExitCandidates(*this, *mContext, [&](MapNode* n, BaseGen* g) {
    const int value = n->mScore;
    if (value < h) return false;
    if (value > h) count = 0;
    if (count < kMaxExitCandidates) list[count++] = {n, g};
    h = value;
    return true;
  });
  if (count == 0) return;
  const int pick = drawIndex(count);
  const Spot& spot = list[pick >= 0 && pick < count ? pick : count - 1];
  mFixedNodes[k] = spot.node;
  mFixedSpawns[k] = spot.spawn;
}

// Draws among all candidates, with the square root of the score plus 10 as weight. A score of 25
// weighs 15 and a score of 0 weighs 10, so distance helps only mildly.
void RandFixObjUnit::placeExitWeighted(int k) {
  Spot list[kMaxExitCandidates];
  int weights[kMaxExitCandidates];
  int count = 0;
  int total = 0;
  forExitCandidates(*this, *mContext, [&](MapNode* n, BaseGen* g) {
    if (count >= kMaxExitCandidates) return true;
    const int score = n->mScore;
    float root = 0.0f;
    if (score >= 1) {
      const float s = static_cast<float>(score);
      root = s * static_cast<float>(1.0 / musl_sqrt(static_cast<double>(s)));
    }
    const int weight = static_cast<int>(root) + 10;
    list[count] = {n, g};
    weights[count++] = weight;
    total += weight;
    return true;
  });
  if (count == 0) return;
  const int threshold = static_cast<int>(drawFraction() * static_cast<float>(total));
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    sum += weights[i];
    // With weights 15 and 10, thresholds 0 to 14 take the first spot and 15 to 24 the second.
    if (sum > threshold) {
      mFixedNodes[k] = list[i].node;
      mFixedSpawns[k] = list[i].spawn;
      return;
    }
  }
}

void RandFixObjUnit::placeExits() {
  if (mContext->mVersus) return;
  if (mFixedNodes[kHole] != nullptr || mFixedNodes[kGeyser] != nullptr) return;
  const bool deepest = mContext->mStoryRules;
  if (!mContext->mIsLastFloor && mFixedNodes[kHole] == nullptr) {
    if (deepest) {
      placeExitDeepest(kHole);
    } else {
      placeExitWeighted(kHole);
    }
  }
  // The hole is placed first, so isUsableExit already keeps the geyser off its spot. The last
  // floor gets a geyser and no hole; a floor with an exit fountain gets both.
  if ((mContext->mIsLastFloor || mContext->mHasExitFountain) && mFixedNodes[kGeyser] == nullptr) {
    if (deepest) {
      placeExitDeepest(kGeyser);
    } else {
      placeExitWeighted(kGeyser);
    }
  }
}

void RandFixObjUnit::makeLayoutNodes(MapNode* node, ObjectLayout& layout) {
  // Indexed by fixed point, so the order must follow that of the fixed-point constants.
  static const int kTypes[kFixedCount] = {4, 3, 5, 6, 7};
  for (int k = 0; k < kFixedCount; ++k) {
    // Without the null test, a null node would match every fixed point that is still empty.
    if (mFixedNodes[k] != node || node == nullptr) continue;
    const int type = kTypes[k];
    // The head carries only the type; the real angle and position are in the child, and the layout
    // receives the head.
    auto* head = new FixObjNode(type, 0.0f, Vector3f(0.0f, 0.0f, 0.0f));
    auto* child = new FixObjNode(type, node->spawnAngle(mFixedSpawns[k]), node->spawnPosition(mFixedSpawns[k]));
    if (head == nullptr || child == nullptr) return;
    head->add(child);
    layout.setList(type, head);
  }
}

}  // namespace Cave
}  // namespace Game
