// The general enemy manager: counting, the enemy heap, the manager
// factory, birth routing and the per-frame fan-out.
#include <cstdio>

#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/GenObjects.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/PlayData.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/AramMgr.h"

namespace Game {

// Decides how many enemies of each type are needed, builds their managers in one shared heap and
// passes births and frame steps on to them. Counts are gathered first through addEnemyNum, which
// also adds the companions a type brings along. allocateEnemys then turns the counts into managers
// by way of the creator table, and only after that can birth find one. Each manager hangs on a
// node that records its type, and the frame calls walk those nodes. releaseHeap ends the cycle by
// killing the enemies, forgetting the managers and emptying the heap.
GeneralEnemyMgr* generalEnemyMgr = nullptr;
// Indexed by type id and shared by all instances. A null entry means that no manager is built for
// that type, even if enemies of it were counted.
EnemyMgrCreator GeneralEnemyMgr::sCreators[EnemyTypeID::kIdCount] = {};

namespace {

constexpr const char* kFile = "generalEnemyMgr";
constexpr const char* kParmArchive = "/enemy/parm/enemyParms.szs";
constexpr int kQueen = 30;
constexpr int kBaby = 31;
constexpr int kRock = 19;
constexpr int kEgg = 37;
constexpr int kTamagoMushi = 68;
constexpr int kShijimiChou = 77;
constexpr int kDangoMushi = 94;

float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// A count of 256 or more is cut to 255.
std::int32_t saturate(std::int32_t count, std::uint8_t& saturated, int type) {
  // The counts are later passed on as bytes, so 250 + 10 becomes 255 instead of wrapping to 4.
  if (count <= 255) return count;
  // The flag is shared by all types, so only the first cut is printed.
  if (saturated == 0) std::printf("enemy count of type %d cut to 255\n", type);
  saturated = 1;
  return 255;
}

}  // namespace

// The node's frame methods only pass the call on to its manager, which lets the general manager
// walk its nodes without caring about the family.
void EnemyMgrNode::doAnimation() { mMgr->doAnimation(); }
void EnemyMgrNode::doEntry() { mMgr->doEntry(); }
void EnemyMgrNode::doSetView(int viewportNo) { mMgr->doSetView(viewportNo); }
void EnemyMgrNode::doViewCalc() { mMgr->doViewCalc(); }
void EnemyMgrNode::doSimulation(float frameTime) { mMgr->doSimulation(frameTime); }
void EnemyMgrNode::doDirectDraw(Graphics& graphics) { mMgr->doDirectDraw(graphics); }

GeneralEnemyMgr::GeneralEnemyMgr() : CNode("敵マネージャ"), mMgrNodes(-1, "マネージャノード", nullptr) {
  for (int i = 0; i < EnemyTypeID::kRowCount; ++i) {
    // The count table has one entry for each row of gEnemyInfo, in the same order, and is searched
    // by type id.
    mEnemyNums[i].mType = gEnemyInfo[i].mId;
    mEnemyNums[i].mCount = 0;
  }
}

void GeneralEnemyMgr::setCreator(int type, EnemyMgrCreator creator) {
  // An id outside the table is ignored. A creator has to be set before allocateEnemys runs, as
  // that is when the table is used.
  if (type >= 0 && type < EnemyTypeID::kIdCount) sCreators[type] = creator;
}

void GeneralEnemyMgr::clearCreators() {
  for (EnemyMgrCreator& creator : sCreators) creator = nullptr;
  // The built-in families are put back at once, so clearing only drops creators that were set on
  // top of them.
  installFamilies();
}

// The table holds the built families from the start.
namespace {
// The initialiser is run for its side effect at program start, and the comma expression supplies
// the value. sCreators is defined above it in the same file and so is initialised first.
const bool sFamiliesInstalled = (GeneralEnemyMgr::clearCreators(), true);
}  // namespace

// Adds a type's count and then, through recursion, whatever the type brings with it. A companion
// id of -1 or a count of 0 ends the recursion, so a chain of companions in the enemy table must
// not loop back on itself.
void GeneralEnemyMgr::addEnemyNum(int type, std::uint8_t count, GenObjectEnemy* generator) {
  if (type == -1) return;
  for (EnemyNum& entry : mEnemyNums) {
    if (entry.mType != type) continue;
    // One placement can stand for several enemies: a count of 3 with a placement count of 2 adds
    // 6.
    entry.mCount = saturate(entry.mCount + count * EnemyInfoFunc::getPlacementCount(type), mCountSaturated, type);
    break;
  }
  if (count == 0) return;
  const EnemyInfo* info = EnemyInfoFunc::findInfoById(type);
  const int companion = info != nullptr ? info->mCompanionId : -1;
  const auto companions = static_cast<std::uint8_t>(info != nullptr ? info->mCompanionCount : 0);
  // Companions are added once for each unit of count, not for each enemy placed: a count of 3 with
  // 5 companions calls for 5 three times.
  for (int i = 0; i < count; ++i) {
    switch (type) {
      case kQueen:
        addEnemyNum(companion, companions, nullptr);
        // This tops up a shared reserve instead of adding to it for each enemy. With a placement
        // count of 1, the first raises the rocks from 0 to 10, and a second then finds 10 and adds
        // none.
        if (getEnemyNum(kRock, true) <= 9) addEnemyNum(kRock, 10, nullptr);
        break;
      case 46:
      case 50:
      case 87:
        // These types need companions only for one kind of pellet, which the generator knows.
        // Counted without a generator, as when they are companions themselves, they bring none.
        if (generator != nullptr && generator->mPelletInfo.mColour == 0 && generator->mPelletInfo.mSize == 1) {
          addEnemyNum(companion, companions, nullptr);
        }
        break;
      case kDangoMushi:
        addEnemyNum(companion, companions, nullptr);
        if (getEnemyNum(kEgg, true) <= 9) addEnemyNum(kEgg, 10, nullptr);
        if (getEnemyNum(kRock, true) <= 29) addEnemyNum(kRock, 30, nullptr);
        break;
      default:
        addEnemyNum(companion, companions, nullptr);
        break;
    }
  }
}

int GeneralEnemyMgr::getEnemyNum(int type, bool withKinds) {
  if (!withKinds) {
    for (const EnemyNum& entry : mEnemyNums) {
      if (entry.mType == type) return entry.mCount;
    }
    return 0;
  }
  std::int32_t sum = 0;
  // A type that is its own manager type answers for all types sharing that manager, because one
  // manager has to hold them all. Any other type counts only itself.
  const bool holder = EnemyInfoFunc::getManagerType(type) == type;
  for (const EnemyNum& entry : mEnemyNums) {
    const bool counts = holder ? EnemyInfoFunc::getManagerType(entry.mType) == type : entry.mType == type;
    if (counts) sum += entry.mCount;
  }
  return saturate(sum, mCountSaturated, type);
}

int GeneralEnemyMgr::heapSizeFor(int heapSize) {
  // A negative size asks for the mode's default; zero and above are taken as given.
  if (heapSize >= 0) return heapSize;
  if (gameSystem == nullptr) return kHeapStory;
  if (gameSystem->isChallengeMode()) return kHeapChallenge;
  if (gameSystem->isVersusMode()) return kHeapVersus;
  return kHeapStory;
}

// Builds the managers for all counted types inside a new solid heap. That heap is current only
// during this call, so plain allocations made by the creators land in it, and each way out after
// the switch restores the previous heap.
void GeneralEnemyMgr::allocateEnemys(int modelType, int heapSize) {
  mHeapSize = heapSizeFor(heapSize);
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  mHeap = QKRSolidHeap::create(static_cast<std::uint32_t>(mHeapSize), previous, true);
  if (mHeap == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  QKRHeap::makeCurrent(mHeap);
  // The previous heap has to be expandable, since it takes the overflow and the parameter archive.
  if (previous == nullptr || previous->getHeapType() != QKRHeap::kTypeExpandable) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    QKRHeap::makeCurrent(previous);
    return;
  }
  // While the managers are built, requests that no longer fit go to the previous heap instead of
  // failing. createMgr measures this overflow to decide how many objects to keep.
  static_cast<QKRSolidHeap*>(mHeap)->setOverflowParent(previous);
  // The parameter archive comes from the auxiliary-memory copy only.
  std::uint32_t imageSize = 0;
  // The image is given the previous heap, not the enemy heap, so that it can be freed once the
  // managers have been built.
  void* image = ARAM::gAramMgr != nullptr ? ARAM::gAramMgr->load(kParmArchive, nullptr, 0, 0, 1, 0, previous, 1, 0,
                                                                 &imageSize)
                                          : nullptr;
  enemyParmArchive = image != nullptr ? QKRArchive::mountMemory(image, imageSize, previous, 1) : nullptr;
  mStoneMgr = new EnemyStone::Mgr();
  EnemyStone::stoneMgr = mStoneMgr;
  // The stone pieces and models are loaded before the enemy families and so get their share of the
  // heap first.
  if (mStoneMgr != nullptr) mStoneMgr->loadResource();
  for (const EnemyInfo& info : gEnemyInfo) {
    const int count = getEnemyNum(info.mId, true) & 0xFF;
    // Only types with their own manager are built here; the count already includes the other kinds
    // that share it.
    if (count != 0 && (info.mFlags & EnemyInfoFlag::kOwnManager) != 0) {
      createMgr(modelType, info.mId, static_cast<std::uint8_t>(count));
    }
  }
  // Overflow is dealt with and the parent is detached only after the last manager, because
  // createMgr relies on both until then.
  static_cast<QKRSolidHeap*>(mHeap)->trimOverflow();
  static_cast<QKRSolidHeap*>(mHeap)->setOverflowParent(nullptr);
  QKRHeap::makeCurrent(previous);
  // The archive is mounted on the image's memory, so it is dismounted before that memory is freed.
  // enemyParmArchive is valid only during this call.
  if (enemyParmArchive != nullptr) enemyParmArchive->dismount();
  enemyParmArchive = nullptr;
  if (image != nullptr) QKRHeap::freeFromAnyHeap(image);
}

void GeneralEnemyMgr::createMgr(int modelType, int type, std::uint8_t count) {
  if (type < 0 || type >= EnemyTypeID::kIdCount || sCreators[type] == nullptr) return;
  int objects = count;
  if (type == kTamagoMushi || type == kShijimiChou) {
    const bool aboveGround = gameSystem != nullptr && gameSystem->mIsInCave == 0;
    // For these two types the placed count only decides whether a manager is built; its size is
    // fixed at 10 above ground, otherwise 30 or 25. Without a game system the larger number is
    // used.
    objects = aboveGround ? 10 : (type == kTamagoMushi ? 30 : 25);
  }
  const EnemyInfo* info = EnemyInfoFunc::findInfoById(type);
  // The managers share the enemy heap: a family whose objects it cannot
  // hold is built with the rest in the heap's overflow, and keeps in use
  // only the share of its objects that the heap held (the cost of a
  // manager grows with its objects); once the heap has overflowed, the
  // families after it have no room and make no object.
  auto* heap = mHeap != nullptr && mHeap->getHeapType() == QKRHeap::kTypeSolid ? static_cast<QKRSolidHeap*>(mHeap)
                                                                              : nullptr;
  const std::uint32_t freeBefore = heap != nullptr ? heap->getFreeSize() : 0;
  const std::uint32_t overflowBefore = heap != nullptr ? heap->getOverflowUsed() : 0;
  const char* kind = info != nullptr ? info->mName : "";
  // An earlier family has already overflowed the heap, so this one is left out completely and
  // getEnemyMgr will not find it.
  if (overflowBefore != 0) {
    qstl::os::report("Enemy heap: no room is left for the %d %s (type %d); all %d are cut\n", objects, kind, type,
                     objects);
    return;
  }
  EnemyMgrBase* mgr = sCreators[type](objects, static_cast<std::uint8_t>(modelType));
  if (mgr == nullptr) return;
  mgr->alloc();
  const std::uint32_t overflow = heap != nullptr ? heap->getOverflowUsed() : 0;
  if (overflow != 0) {
    // The family's full cost is what it took from the heap plus what spilled over. With 600 free
    // before, 100 free after and 400 spilled, the cost is 900, and 30 objects are cut to 30 x 600
    // / 900 = 20.
    const std::uint64_t cost = std::uint64_t{freeBefore - heap->getFreeSize()} + overflow;
    // The product needs 64 bits: 255 objects times 32 MiB is already beyond 32 bits.
    const int held = static_cast<int>(std::uint64_t{static_cast<std::uint32_t>(mgr->mMaxObjects)} * freeBefore / cost);
    qstl::os::report("Enemy heap: it holds %d of the %d %s (type %d); %d are cut\n", held, mgr->mMaxObjects, kind,
                     type, mgr->mMaxObjects - held);
    mgr->mMaxObjects = held;
  }
  auto* node = new EnemyMgrNode(type, info != nullptr ? info->mName : "", mgr);
  if (node == nullptr) return;
  // The manager is linked twice: its node goes into the list used for lookups and frame calls, and
  // the manager itself becomes a child of this object. releaseHeap has to forget both.
  mMgrNodes.add(node);
  add(mgr);
}

void GeneralEnemyMgr::setupAnimSounds() {
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    static_cast<EnemyMgrNode*>(n)->mMgr->setupAnimSounds();
  }
}

EnemyMgrBase* GeneralEnemyMgr::getEnemyMgr(int type) {
  EnemyMgrBase* found = nullptr;
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    auto* node = static_cast<EnemyMgrNode*>(n);
    // The walk does not stop at the first match, so if a type had two nodes the later one would be
    // returned.
    if (node->mType == type) found = node->mMgr;
  }
  return found;
}

Q3DModelData* GeneralEnemyMgr::getModelData(int type) {
  EnemyMgrBase* mgr = getEnemyMgr(type);
  return mgr != nullptr ? mgr->getModelData() : nullptr;
}

EnemyBase* GeneralEnemyMgr::birth(int type, EnemyBirthArg& arg) {
  EnemyMgrBase* mgr = getEnemyMgr(EnemyInfoFunc::getManagerType(type));
  // Several kinds can share a manager, so the lookup uses the manager's type, while the caller's
  // arg carries the exact type on to it. A type without a manager gives null.
  if (mgr == nullptr) return nullptr;
  arg.mTypeID = type;
  return mgr->birth(arg);
}

EnemyBase* GeneralEnemyMgr::birthByName(const char* name, EnemyBirthArg& arg) {
  return birth(EnemyInfoFunc::findIdByName(name), arg);
}

void GeneralEnemyMgr::killAllEnemies() {
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    EnemyKillArg arg(kKillAllOptions);
    static_cast<EnemyMgrNode*>(n)->mMgr->killAll(&arg);
  }
}

// Empties the enemy heap and hands it back, still existing, to the caller. The enemies are killed
// first because killAll needs the managers and objects that freeAll wipes out.
QKRHeap* GeneralEnemyMgr::releaseHeap() {
  killAllEnemies();
  QKRHeap* heap = mHeap;
  // Nothing in the heap is freed singly: the lists forget their members.
  mMgrNodes.mChild = nullptr;
  mChild = nullptr;
  // The global is cleared only if it still points to this object's stone manager, so another one's
  // is left alone.
  if (EnemyStone::stoneMgr == mStoneMgr) EnemyStone::stoneMgr = nullptr;
  mStoneMgr = nullptr;
  if (heap != nullptr) heap->freeAll();
  return heap;
}

// Switches bit 0 of mMovieFilter: false sets it and suspends the enemies' effects, true clears it
// and resumes them.
void GeneralEnemyMgr::setMovieMode(bool allMove) {
  if (!allMove) {
    mMovieFilter |= 1;
    for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
      static_cast<EnemyMgrNode*>(n)->mMgr->suspendEnemyEffects();
    }
  } else {
    mMovieFilter &= static_cast<std::uint8_t>(~1u);
    for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
      static_cast<EnemyMgrNode*>(n)->mMgr->resumeEnemyEffects();
    }
  }
}

// Kills the families marked for the day end, which are the same ones that gatherDayEndEnemies
// picks from, and then stops the enemies still in use from being recorded in the statistics.
void GeneralEnemyMgr::prepareDayEnd() {
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    auto* node = static_cast<EnemyMgrNode*>(n);
    const EnemyInfo* info = EnemyInfoFunc::findInfoById(node->mType);
    if (info != nullptr && (info->mFlags & EnemyInfoFlag::kDayEnd) != 0) {
      EnemyKillArg arg(kKillAllOptions);
      node->mMgr->killAll(&arg);
    }
  }
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    EnemyMgrBase* mgr = static_cast<EnemyMgrNode*>(n)->mMgr;
    for (int i = 0; i < mgr->getMaxObjects(); ++i) {
      EnemyBase* enemy = mgr->getEnemy(i);
      if (enemy->isEvent(EnemyFlagA::kInUse)) enemy->mRecordStats = 0;
    }
  }
}

// Fills the sphere with day-end enemies in rounds until a budget of 10 is spent. Each round picks
// a random family that is marked for the day end and has been met, and charges 10, 5, 3 or 1
// depending on how the family is placed. The cost is charged even if no birth succeeds, so the
// rounds always end. The last round may overshoot: 3 + 5 = 8 still allows another.
void GeneralEnemyMgr::gatherDayEndEnemies(const Sys::Sphere& sphere) {
  int nodes = 0;
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) ++nodes;
  if (nodes == 0) return;
  const Vector3f& centre = sphere.mPosition;
  // The face toward the centre from the birth position (the origin then).
  float towardCentre = atan2Radian(centre.x, centre.z);
  if (towardCentre < 0.0f) towardCentre += kTwoPi;
  for (int budget = 0; budget < 10;) {
    const int startIndex = static_cast<int>(random01() * static_cast<float>(nodes));
    // The index is held to the last node in case rounding brings the product up to the node count.
    auto* start = static_cast<EnemyMgrNode*>(mMgrNodes.getChildAt(startIndex < nodes ? startIndex : nodes - 1));
    EnemyMgrNode* node = start;
    const EnemyInfo* info = nullptr;
    for (;;) {
      info = EnemyInfoFunc::findInfoById(node->mType);
      if (info != nullptr && (info->mFlags & EnemyInfoFlag::kDayEnd) != 0) {
        TekiStat::TekiInfo* stat = playData != nullptr ? playData->mTekiStat.getTekiInfo(node->mType) : nullptr;
        if (stat == nullptr) {
          Sys::panic(kFile, __LINE__, "T2Assert");
          return;
        }
        if (stat->isMet()) break;
      }
      node = node->getNext() != nullptr ? static_cast<EnemyMgrNode*>(node->getNext())
                                        : static_cast<EnemyMgrNode*>(mMgrNodes.getChild());
      // Back at the starting node, no family qualifies, and the whole gathering stops. The test
      // comes after the step forward, so the starting node is examined as well.
      if (node == start) return;
    }
    EnemyBirthArg arg;
    arg.mRecordStats = 0;
    EnemyBase* born[256] = {};
    int bornCount = 0;
    int cost = 0;
    auto place = [&](EnemyBase* enemy, float angle, float distance) {
      // An angle of 0 points along +z and a quarter turn along +x, matching the atan2 of x and z
      // above.
      Vector3f at(centre.x + sinByTable(angle) * distance, 0.0f, centre.z + cosByTable(angle) * distance);
      at.y = mapMgr != nullptr ? mapMgr->getHeight(at) : 0.0f;
      enemy->setPosition(at, true);
      enemy->mHomePosition = at;
    };
    if ((info->mFlags & EnemyInfoFlag::kGatherCentre) != 0) {
      cost = 10;
      arg.mPosition = centre;
      arg.mFaceDir = random01() * kTwoPi;
      if (EnemyBase* enemy = birth(node->mType, arg)) born[bornCount++] = enemy;
    } else if ((info->mFlags & EnemyInfoFlag::kGatherCircle) != 0) {
      cost = 5;
      const float angle = random01() * kTwoPi;
      arg.mFaceDir = towardCentre;
      if (EnemyBase* enemy = birth(node->mType, arg)) {
        // The distance depends on the enemy's own size, which is known only after birth, so the
        // enemy is born first and moved afterwards. A sphere of 100 and an enemy of 20 give 80,
        // which keeps it just inside the edge.
        const float d = sphere.mRadius - enemy->mBoundingSphere.mRadius;
        place(enemy, angle, d > 0.0f ? d : 0.0f);
        born[bornCount++] = enemy;
      }
    } else {
      const int objects = node->mMgr->getMaxObjects();
      const float r1 = random01();
      const float r2 = random01();
      int count = 0;
      if ((info->mFlags & EnemyInfoFlag::kGatherRing) != 0) {
        // With a random number from 0 up to 1 this gives 2 to 4 enemies, and the other branch
        // gives 7 to 13; 0.5 gives 3 and 10.
        count = static_cast<int>(r1 * 3.0f) + 2;
        cost = 3;
      } else {
        count = static_cast<int>(r1 * 7.0f) + 7;
        cost = 1;
      }
      if (count > objects) count = objects;
      // The enemies are spread evenly round the centre from a random first angle: four of them
      // stand a quarter turn apart.
      const float step = count > 0 ? kTwoPi / static_cast<float>(count) : 0.0f;
      float angle = r2 * kTwoPi;
      for (int i = 0; i < count; ++i) {
        // Removing this draw would shift all later numbers of the random sequence.
        random01();  // drawn and not used
        arg.mFaceDir = towardCentre;
        arg.mTypeID = -1;
        if (EnemyBase* enemy = birth(node->mType, arg)) {
          const float r = sphere.mRadius - enemy->mBoundingSphere.mRadius;
          const float d = (r > 0.0f ? r : 0.0f) * 0.5f;
          // The distance falls in the outer half of the room available: with 80 to spare, d is 40
          // and the enemy stands between 40 and 80 from the centre.
          place(enemy, angle, random01() * d + d);
          if (bornCount < 256) born[bornCount++] = enemy;
        }
        angle += step;
      }
    }
    for (int i = 0; i < bornCount; ++i) {
      // init runs only after placement, so the enemy starts up with its final position and home
      // already set.
      born[i]->init(nullptr);
      InteractAttack attack(born[i], 0.0f, nullptr);
      born[i]->stimulate(attack);
      born[i]->movie_begin(false);
    }
    budget += cost;
  }
}

void GeneralEnemyMgr::doAnimation() {
  // Bit 0 of mUpdateFlags lets the enemies move, in animation and simulation, and bit 1 lets them
  // be drawn. They are separate, so frozen enemies can stay visible.
  if ((mUpdateFlags & 1) == 0) return;
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) static_cast<EnemyMgrNode*>(n)->doAnimation();
}

void GeneralEnemyMgr::doEntry() {
  if ((mUpdateFlags & 2) == 0) return;
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) static_cast<EnemyMgrNode*>(n)->doEntry();
}

void GeneralEnemyMgr::doSetView(int viewportNo) {
  if ((mUpdateFlags & 2) == 0) return;
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    static_cast<EnemyMgrNode*>(n)->doSetView(viewportNo);
  }
}

void GeneralEnemyMgr::doViewCalc() {
  if ((mUpdateFlags & 2) == 0) return;
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) static_cast<EnemyMgrNode*>(n)->doViewCalc();
}

void GeneralEnemyMgr::doSimulation(float frameTime) {
  if ((mUpdateFlags & 1) == 0) return;
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    static_cast<EnemyMgrNode*>(n)->doSimulation(frameTime);
  }
}

void GeneralEnemyMgr::doSimpleDraw(Viewport* viewport) {
  if ((mUpdateFlags & 2) == 0) return;
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    static_cast<EnemyMgrNode*>(n)->mMgr->doSimpleDraw(viewport);
  }
  // The stone pieces are drawn after all families, and the drawing bit hides them together with
  // the enemies.
  if (mStoneMgr != nullptr) mStoneMgr->draw(viewport);
}

void GeneralEnemyMgr::doDirectDraw(Graphics& graphics) {
  if ((mUpdateFlags & 2) == 0) return;
  for (CNode* n = mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    static_cast<EnemyMgrNode*>(n)->doDirectDraw(graphics);
  }
}

}  // namespace Game
