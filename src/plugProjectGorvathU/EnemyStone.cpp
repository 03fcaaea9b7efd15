// Petrification: the layout reader, the piece machine and its states, the
// per-enemy object and the manager's pool, loading and drawing.
#include "Game/EnemyStone.h"

#include <cstring>

#include "Game/EnemyBase.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/PlayData.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyGeneral.h"
#include "musl_math.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/transform.h"

namespace Game {
namespace EnemyStone {

// Covers an enemy with stone pieces that grow, settle, shake and vanish. A layout names a joint, a
// kind and a local matrix for each piece; an Obj borrows that many pieces from the manager's pool
// and moves them through their states together, waiting at each stage until all have arrived. Each
// piece has its own state machine, which advances its timer and supplies its local transform. The
// manager draws the pieces of all active objects from two shared models, one for each size.
// loadResource has to fill the pool before an object with pieces can start.
Mgr* stoneMgr = nullptr;
// The piece states receive only the piece, so they find the enemy's scale and sound object through
// this pointer. While it is null, the scale is 1 and no sound starts.
EnemyBase* sCurrentEnemy = nullptr;

namespace {

constexpr const char* kFile = "enemyStone";
constexpr float kDegToRad = kPi / 180.0f;

void identity(Matrix34& m) {
  static const Matrix34 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  m = kIdentity;
}

// out = a x b (3 x 4 with an implied last row 0 0 0 1).
void mtxConcat(const Matrix34& a, const Matrix34& b, Matrix34& out) {
  // The product is built in a local matrix because out may be one of the inputs, as in
  // getWorldMatrix.
  Matrix34 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      float v = a.mMatrix[i][0] * b.mMatrix[0][j] + a.mMatrix[i][1] * b.mMatrix[1][j] +
                a.mMatrix[i][2] * b.mMatrix[2][j];
      // Only the last column takes a's translation, since b's implied last row is 0 0 0 1.
      if (j == 3) v += a.mMatrix[i][3];
      r.mMatrix[i][j] = v;
    }
  }
  out = r;
}

// The enemy the piece operation runs for, cleared when it ends.
struct CurrentEnemy {
  explicit CurrentEnemy(EnemyBase* enemy) { sCurrentEnemy = enemy; }
  // The pointer is set to null, not put back to its earlier value, so these scopes do not nest:
  // after a call that opens its own scope, an outer user has to set the pointer again.
  ~CurrentEnemy() { sCurrentEnemy = nullptr; }
};

float enemyScale() { return sCurrentEnemy != nullptr ? sCurrentEnemy->mScaleFactor : 1.0f; }

void startSound(std::uint32_t id, bool throttled) {
  if (sCurrentEnemy == nullptr || sCurrentEnemy->mSoundObj == nullptr) return;
  if (throttled) {
    sCurrentEnemy->mSoundObj->startThrottled(id);
  } else {
    sCurrentEnemy->mSoundObj->startSound(id);
  }
}

// The piece effect of its kind at the piece, scaled by the enemy.
void pieceEffect(DrawInfo* piece, bool growing) {
  Vector3f at;
  float scale = 1.0f;
  // A piece without a joint matrix has no place in the world and makes no effect.
  if (piece->mPieceInfo == nullptr || !piece->getPositionAndScale(at, scale)) return;
  efx::ArgScale arg(at, enemyScale() * scale);
  if (piece->mPieceInfo->mKind == 0) {
    if (growing) {
      efx::TSekikaLOn().create(&arg);
    } else {
      efx::TSekikaLOff().create(&arg);
    }
  } else if (growing) {
    efx::TSekikaSOn().create(&arg);
  } else {
    efx::TSekikaSOff().create(&arg);
  }
}

// Scales a piece up from nothing in a tenth of a second. init leaves mTimer alone because
// startExpansion has just set it: a negative value is the piece's delay, so a start at -0.25 gives
// a quarter of a second before the effect and the growth begin.
class ExpansionState : public FSMState {
 public:
  ExpansionState() : FSMState(State::kExpansion, "Expansion") {}
  void init(DrawInfo* piece, StateArg*) override {
    piece->mDuration = 0.1f;
    mEffectMade = false;
  }
  void exec(DrawInfo* piece) override {
    piece->mTimer += frameTime();
    if (!mEffectMade && piece->mTimer > 0.0f) {
      mEffectMade = true;
      pieceEffect(piece, true);
    }
    if (piece->mTimer > piece->mDuration) {
      piece->mTimer = piece->mDuration;
      transit(piece, State::kExpansionFull, nullptr);
    }
  }
  void getLocalTransform(DrawInfo* piece, Matrix34& out) override {
    float a = piece->mDuration > 0.0f ? piece->mTimer / piece->mDuration : 1.0f;
    // The clamp keeps a waiting piece, whose timer is negative, at scale 0 and so invisible.
    a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    // The quarter sine grows fast and then eases out: halfway through, a = 0.5 gives a scale of
    // about 0.71.
    const float s = sinByTable(a * kHalfPi);
    out.makeST(Vector3f(s, s, s), Vector3f(0.0f, 0.0f, 0.0f));
  }
  bool mEffectMade = false;
};

class FitState : public FSMState {
 public:
  FitState() : FSMState(State::kFit, "Fit") {}
  void init(DrawInfo* piece, StateArg*) override {
    piece->mTimer = 0.0f;
    // The test in exec is strict, so a single step of exactly 1/30 second does not end this state;
    // the next one does.
    piece->mDuration = 1.0f / 30.0f;
  }
  void exec(DrawInfo* piece) override {
    piece->mTimer += frameTime();
    if (piece->mTimer > piece->mDuration) {
      piece->mTimer = piece->mDuration;
      transit(piece, State::kFitted, nullptr);
    }
  }
};

// Shakes a piece in five phases, numbered 0 to 4, of which 1 and 3 are rests without motion or
// sound. As in the expansion, mTimer comes from the caller and a negative value delays the start.
// The phase is kept in the state object, which works because each piece's machine creates its own
// states.
class ShakeState : public FSMState {
 public:
  ShakeState() : FSMState(State::kShake, "Shake") {}
  void init(DrawInfo* piece, StateArg*) override {
    mBase = 7.0f;
    // This is 0.07 of mBase. With the shares in kNext, the phases last 0.49, 0.98, 0.98, 2.45 and
    // 2.1 seconds, which is 7 seconds in all.
    piece->mDuration = 0.49f;
    mPhase = 0;
  }
  void exec(DrawInfo* piece) override {
    piece->mTimer += frameTime();
    if (piece->mTimer > piece->mDuration) {
      piece->mTimer = piece->mDuration;
      static const float kNext[4] = {0.14f, 0.14f, 0.35f, 0.3f};
      if (mPhase < 4) {
        piece->mTimer = 0.0f;
        // mPhase still numbers the phase that has just ended, so it picks the next length before
        // it is raised: leaving phase 2 reads kNext[2] and gives 7 x 0.35 = 2.45 seconds.
        piece->mDuration = mBase * kNext[mPhase];
        ++mPhase;
      } else {
        transit(piece, State::kBreakable, nullptr);
        return;
      }
    }
    const float c = piece->mDuration > 0.0f ? piece->mTimer / piece->mDuration : 0.0f;
    if (mPhase == 0 || mPhase == 2) {
      // The sound is asked for while the tenths of the phase read 0, 4 or 8, which makes three
      // bursts.
      if ((static_cast<int>(c * 10.0f) & 3) == 0) startSound(22705, true);
    } else if (mPhase == 4) {
      // Here the request comes in the first hundredth of each tenth, for example at 0.30 to 0.31
      // of the phase.
      if (static_cast<int>(c * 100.0f) % 10 == 0) startSound(22706, true);
    }
  }
  void getLocalTransform(DrawInfo* piece, Matrix34& out) override {
    float a = piece->mDuration > 0.0f ? piece->mTimer / piece->mDuration : 1.0f;
    // A delayed piece has a negative timer; clamped to 0, it stays still until its turn.
    a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    float r = 0.0f;
    float tilt = 0.0f;
    float d = 0.0f;
    switch (mPhase) {
      case 0:
        // The swing rises from 0 to 0.2 at mid-phase and falls back to 0, so the rest that follows
        // starts without a jump. The tilt peaks at 30 x 0.2 = 6 degrees.
        r = (1.0f - cosByTable(2.0f * kPi * a)) * 0.1f;
        tilt = 30.0f * r;
        d = 62.831856f;
        break;
      case 2: {
        const float v = sinByTable(3.0f * kPi * a) * 0.1f;
        // The sine is negative in the middle third of the phase; cutting that to 0 leaves two
        // separate bumps with a pause between them.
        r = v > 0.0f ? v : 0.0f;
        tilt = 30.0f * r;
        d = 125.66371f;
        break;
      }
      case 4:
        // The extra factor a makes the swing build up, ending at 0.15 with a tilt of 4 degrees,
        // the same tilt that BreakableState uses.
        r = (1.0f - cosByTable(2.5f * kPi * a)) * 0.15f * a;
        tilt = 4.0f * a;
        d = 201.06194f;
        break;
      default:
        break;
    }
    // d is the whole angle covered in the phase, in radians: 62.83 is ten turns, 125.66 twenty and
    // 201.06 thirty-two.
    const float w = a * d;
    const Vector3f translation(r * sinByTable(w), 0.0f, r * cosByTable(w));
    out.makeRT(translation, Vector3f(tilt * sinByTable(w) * kDegToRad, 0.0f, 0.0f));
  }
  std::int32_t mPhase = -1;
  float mBase = 10.0f;
};

// Keeps the piece trembling at 15.2 turns a second for as long as needed. It has no exit of its
// own: Obj::update moves the pieces on once all of them have arrived here, so early ones wait for
// late ones.
class BreakableState : public FSMState {
 public:
  BreakableState() : FSMState(State::kBreakable, "Breakable") {}
  void init(DrawInfo* piece, StateArg*) override { piece->mTimer = 0.0f; }
  void exec(DrawInfo* piece) override { piece->mTimer += frameTime(); }
  void getLocalTransform(DrawInfo* piece, Matrix34& out) override {
    const float w = piece->mTimer * 15.2f * 2.0f * kPi;
    out.makeRT(Vector3f(0.2f * sinByTable(w), 0.0f, 0.2f * cosByTable(w)),
               Vector3f(4.0f * sinByTable(w) * kDegToRad, 0.0f, 0.0f));
  }
};

// Serves both Disappear and Dead, which differ only in id and name. The effect is made on entry,
// while the piece still has its joint and layout entry.
class VanishState : public FSMState {
 public:
  VanishState(int id, const char* name) : FSMState(id, name) {}
  void init(DrawInfo* piece, StateArg*) override { pieceEffect(piece, false); }
};

}  // namespace

// ---- Layout ----

StoneInfo::~StoneInfo() { clear(); }

// Lent pieces point straight into this array, so it must not be cleared or read anew while an
// object using this layout is registered.
void StoneInfo::clear() {
  delete[] mPieces;
  mPieces = nullptr;
  mCount = 0;
}

// Reads the layout all or nothing: the old one is dropped first, and the new array is handed over
// only when each piece has been read and checked. After a failure the layout is therefore empty,
// not half filled.
bool StoneInfo::read(Stream& stream, const char* fileName) {
  clear();
  const int count = stream.readByte();
  if (stream.hasFailed()) {
    Sys::panic(kFile, __LINE__, "%s: no piece count\n", fileName);
    return false;
  }
  // A layout without pieces is valid and leaves mPieces null.
  if (count == 0) return true;
  auto* pieces = new PieceInfo[count];
  if (pieces == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    PieceInfo& p = pieces[i];
    stream.readString(p.mJointName, PieceInfo::kNameCapacity);
    p.mKind = stream.readInt();
    Vector3f translation;
    Vector3f rotation;
    Vector3f scale;
    stream.readVector3(translation);
    stream.readVector3(rotation);
    stream.readVector3(scale);
    // One check after the whole piece covers all the reads above it, and it comes before any of
    // the values are used.
    if (stream.hasFailed()) {
      Sys::panic(kFile, __LINE__, "%s: piece %d is cut short\n", fileName, i);
      delete[] pieces;
      return false;
    }
    if (p.mKind != 0 && p.mKind != 1) {
      Sys::panic(kFile, __LINE__, "%s: piece %d has kind %d (0 or 1 expected)\n", fileName, i, p.mKind);
      delete[] pieces;
      return false;
    }
    // The layout gives angles in degrees and makeSRT takes radians: 90 becomes about 1.571.
    rotation.x = rotation.x / 180.0f * kPi;
    rotation.y = rotation.y / 180.0f * kPi;
    rotation.z = rotation.z / 180.0f * kPi;
    p.mLocalMatrix.makeSRT(scale, rotation, translation);
  }
  mPieces = pieces;
  mCount = static_cast<std::uint8_t>(count);
  return true;
}

// ---- Piece machine ----

void FSMState::getLocalTransform(DrawInfo*, Matrix34& out) { identity(out); }

void StateMachine::init(DrawInfo*) {
  create(kStateCount);
  registerState(new FSMState(State::kWait, "Wait"));
  registerState(new ExpansionState());
  registerState(new FSMState(State::kExpansionFull, "ExpansionFull"));
  registerState(new FitState());
  registerState(new FSMState(State::kFitted, "Fitted"));
  registerState(new ShakeState());
  registerState(new BreakableState());
  registerState(new VanishState(State::kDisappear, "Disappear"));
  registerState(new VanishState(State::kDead, "Dead"));
}

void StateMachine::transit(DrawInfo* piece, int id, StateArg* arg) {
  // An id outside the table is reported here and the piece keeps its present state.
  if (id < 0 || id >= kStateCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  Game::StateMachine<DrawInfo>::transit(piece, id, arg);
}

void StateMachine::getLocalTransform(DrawInfo* piece, Matrix34& out) {
  // Without a state, out is left untouched, which is why getWorldMatrix fills it with the identity
  // beforehand.
  if (piece->mCurrentState == nullptr) return;
  static_cast<FSMState*>(piece->mCurrentState)->getLocalTransform(piece, out);
}

DrawInfo::DrawInfo() : CNode("") {
  // The states have to be registered before reset, because reset starts the machine in Wait.
  mMachine.init(this);
  reset();
}

void DrawInfo::update(EnemyBase* enemy) {
  CurrentEnemy current(enemy);
  mMachine.exec(this);
}

void DrawInfo::startExpansion(EnemyBase* enemy, float t) {
  CurrentEnemy current(enemy);
  // The timer is set before the transition, since ExpansionState::init reads it as the start delay
  // and does not reset it.
  mTimer = t;
  mMachine.transit(this, State::kExpansion, nullptr);
}

void DrawInfo::startShake(EnemyBase* enemy, float t) {
  CurrentEnemy current(enemy);
  mTimer = t;
  mMachine.transit(this, State::kShake, nullptr);
}

void DrawInfo::fit(EnemyBase* enemy) {
  CurrentEnemy current(enemy);
  mMachine.transit(this, State::kFit, nullptr);
}

void DrawInfo::disappear(EnemyBase* enemy) {
  CurrentEnemy current(enemy);
  mMachine.transit(this, State::kDisappear, nullptr);
}

void DrawInfo::dead(EnemyBase* enemy) {
  CurrentEnemy current(enemy);
  mMachine.transit(this, State::kDead, nullptr);
}

int DrawInfo::getStateID() { return mCurrentState != nullptr ? mCurrentState->mId : -1; }

// Multiplies joint, layout and state transform in that order, so growth and shaking happen in the
// piece's own frame, around its place on the joint. Without a joint matrix it returns false and
// out is not written.
bool DrawInfo::getWorldMatrix(Matrix34& out, bool withLocal) {
  if (mJointMatrix == nullptr) return false;
  if (mPieceInfo != nullptr) {
    mtxConcat(*mJointMatrix, mPieceInfo->mLocalMatrix, out);
  } else {
    out = *mJointMatrix;
  }
  if (withLocal) {
    Matrix34 local;
    identity(local);
    mMachine.getLocalTransform(this, local);
    mtxConcat(out, local, out);
  }
  return true;
}

// Works from the joint and the layout only and leaves out the state's transform. An effect made at
// the start of the expansion therefore gets the full size, although the piece itself is still
// scaled to almost nothing.
bool getPiecePositionAndScale(const Matrix34* jointMatrix, const PieceInfo* info, Vector3f& position, float& scale) {
  if (jointMatrix == nullptr) return false;
  Matrix34 m = *jointMatrix;
  if (info != nullptr) mtxConcat(*jointMatrix, info->mLocalMatrix, m);
  position = m.getColumn(3);
  float sum = 0.0f;
  for (int c = 0; c < 3; ++c) {
    const Vector3f axis = m.getColumn(c);
    sum += musl_sqrtf(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  }
  // The three axis lengths are averaged into one scale: 2, 2 and 5 give 3.
  scale = sum / 3.0f;
  return true;
}

bool DrawInfo::getPositionAndScale(Vector3f& position, float& scale) {
  return getPiecePositionAndScale(mJointMatrix, mPieceInfo, position, scale);
}

void DrawInfo::reset() {
  remove();
  mCurrentState = nullptr;
  mTimer = 0.0f;
  mDuration = 0.0f;
  mPieceInfo = nullptr;
  mJointMatrix = nullptr;
  mMachine.start(this, State::kWait, nullptr);
}

// ---- Per-enemy object ----

Obj::Obj(EnemyBase* enemy, StoneInfo* info) : CNode("EnemyStone::Obj"), mInfo(info), mEnemy(enemy) {}

template <typename F>
void Obj::forEachPiece(F&& f) {
  // Large pieces come before small ones, which also makes them first in the staggered starts.
  for (CNode* list : {&mLargePieces, &mSmallPieces}) {
    for (CNode* n = list->getChild(); n != nullptr;) {
      // The next node is read before the call, so f may unlink its piece.
      CNode* next = n->getNext();
      f(static_cast<DrawInfo*>(n));
      n = next;
    }
  }
}

int Obj::countPieces() {
  int n = 0;
  forEachPiece([&](DrawInfo*) { ++n; });
  return n;
}

bool Obj::start() {
  // This clears kRegistered too, so start expects an object that holds no pieces; otherwise regist
  // would lend it a second set.
  mFlags = 0;
  // Without a manager only an empty layout can start, as there is no pool to borrow from.
  const bool lent = stoneMgr != nullptr ? stoneMgr->regist(this)
                                        : (mInfo == nullptr || mInfo->mCount == 0 ? (mFlags |= kRegistered, true) : false);
  if (!lent) return false;
  mFlags |= kStarted;
  staggered(false);
  return true;
}

void Obj::staggered(bool shake) {
  const int n = countPieces();
  // The starts are spread over one second whatever the number of pieces: four pieces begin at 0,
  // -0.25, -0.5 and -0.75.
  const float step = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
  float t = 0.0f;
  forEachPiece([&](DrawInfo* piece) {
    if (shake) {
      piece->startShake(mEnemy, t);
    } else {
      piece->startExpansion(mEnemy, t);
    }
    t -= step;
  });
}

// With no pieces the answer is true, so an object with an empty layout passes through the stages
// without waiting.
bool Obj::isAllState(int id) {
  bool all = true;
  forEachPiece([&](DrawInfo* piece) { all = all && piece->getStateID() == id; });
  return all;
}

// Steps the pieces first and then judges the group. The flags kExpanded and kFitted mark the
// stages passed, at most one is gained per call, and a fitted object then rests until startShake
// is called.
void Obj::update() {
  forEachPiece([&](DrawInfo* piece) { piece->update(mEnemy); });
  CurrentEnemy current(mEnemy);
  if (!isFlag(kExpanded)) {
    startSound(20656, false);
    if (isAllState(State::kExpansionFull)) {
      mFlags |= kExpanded;
      forEachPiece([&](DrawInfo* piece) { piece->fit(mEnemy); });
      // Each fit call cleared the pointer when it ended, so it is set again for the rest of this
      // scope.
      sCurrentEnemy = mEnemy;
    }
    return;
  }
  if (isFlag(kFitted)) {
    if (isFlag(kShaking) && isAllState(State::kBreakable)) {
      forEachPiece([&](DrawInfo* piece) { piece->disappear(mEnemy); });
      // Without setting the pointer again, the sound below would find no enemy and stay silent.
      sCurrentEnemy = mEnemy;
      startSound(22707, false);
      mFlags |= kFinished;
      if (stoneMgr != nullptr) {
        // The release comes after the disappear calls because it empties the piece lists, and the
        // effects need the pieces.
        stoneMgr->release(this);
      } else {
        mFlags &= static_cast<std::uint8_t>(~kRegistered);
      }
    }
    return;
  }
  if (!isAllState(State::kFitted)) return;
  mFlags |= kFitted;
  const bool story = gameSystem != nullptr && gameSystem->isMode(kModeStory) &&
                     gameSystem->isFlag(GameSystem::kPlayActive);
  // Demo flag 11 makes the movie play only once; it is set as soon as the movie has been
  // requested.
  if (story && playData != nullptr && !playData->isDemoFlag(11) && moviePlayer != nullptr) {
    MoviePlayArg play;
    play.mFolder = "g1B_black_doping";
    play.mPosition = mEnemy->getPosition();
    play.mAngle = mEnemy->getFaceDir();
    play.mFollow = mEnemy;
    moviePlayer->play(play);
    playData->setDemoFlag(11);
  }
}

void Obj::startShake() {
  // A second call would throw pieces that are already shaking back to phase 0.
  if (isFlag(kShaking)) return;
  mFlags |= kShaking;
  staggered(true);
}

// Ends the petrification from whatever stage it is in, without waiting for the pieces to agree on
// a state. The scope for the sound opens after the loop, since each dead call clears the current
// enemy.
void Obj::forceDead() {
  forEachPiece([&](DrawInfo* piece) { piece->dead(mEnemy); });
  CurrentEnemy current(mEnemy);
  startSound(22707, false);
  mFlags |= kFinished;
  if (stoneMgr != nullptr) {
    stoneMgr->release(this);
  } else {
    mFlags &= static_cast<std::uint8_t>(~kRegistered);
  }
}

// ---- Manager ----

Mgr::~Mgr() {
  delete[] mPool;
  mPool = nullptr;
}

namespace {
Q3DModelData* loadStoneModel(QKRArchive* archive, const char* name) {
  if (archive == nullptr) return nullptr;
  void* file = archive->loadByPath(name);
  const std::int32_t bytes = file != nullptr ? archive->dataSize(file) : 0;
  // A missing or empty file gives a null model; draw then still counts the pieces of that size but
  // draws none.
  return bytes > 0 ? Mgr::makeStoneModel(file, static_cast<std::uint32_t>(bytes)) : nullptr;
}
}  // namespace

Q3DModelData* Mgr::makeStoneModel(void* file, std::uint32_t size) {
  Q3DModelData* data = Q3DModelLoader::loadModel(file, size, 0x240000);
  if (data != nullptr) {
    // The order matters: the display lists need their memory first, and they are made from
    // materials already calculated, here with an identity matrix.
    data->allocSharedDisplayLists(0x40000);
    static const float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    data->calcJointMaterials(0, kIdentity);
    data->makeSharedDisplayLists();
  }
  return data;
}

void Mgr::loadResource() {
  if (sys != nullptr) sys->heapStatusBegin("EnemyStone::Mgr::loadResource");
  QKRArchive* archive = nullptr;
  if (LoadResource::gLoadResourceMgr != nullptr) {
    LoadResource::RequestAramOnly request("/enemy/common/enemyCommon.szs");
    LoadResource::Node* node = LoadResource::gLoadResourceMgr->mountArchive(request);
    archive = node != nullptr ? node->mArchive : nullptr;
  }
  if (sys != nullptr) sys->heapStatusBegin("EnemyStone::Mgr::stoneModel");
  mLargeModel = loadStoneModel(archive, "sekikaobj_large.bmd");
  mSmallModel = loadStoneModel(archive, "sekikaobj_small.bmd");
  if (sys != nullptr) sys->heapStatusEnd("EnemyStone::Mgr::stoneModel");
  if (sys != nullptr) sys->heapStatusBegin("EnemyStone::Mgr::DrawInfo_buffer");
  // The pool is created once. A later call loads the models again but leaves lent pieces where
  // they are.
  if (mPool == nullptr) {
    mPool = new DrawInfo[kPoolSize];
    if (mPool != nullptr) {
      for (int i = 0; i < kPoolSize; ++i) mFreePieces.add(&mPool[i]);
    }
  }
  if (sys != nullptr) sys->heapStatusEnd("EnemyStone::Mgr::DrawInfo_buffer");
  if (sys != nullptr) sys->heapStatusEnd("EnemyStone::Mgr::loadResource");
}

int Mgr::freeCount() { return mFreePieces.getChildCount(); }

// Lends the object one pooled piece for each layout entry, or nothing at all. An object that is
// already registered keeps the pieces it has.
bool Mgr::regist(Obj* obj) {
  if (obj->isFlag(Obj::kRegistered)) return true;
  const int needed = obj->mInfo != nullptr ? obj->mInfo->mCount : 0;
  // Checking the whole need first means the loop below always finds a free piece: with 3 free and
  // 4 needed, none is moved.
  if (freeCount() < needed) return false;
  obj->mFlags |= Obj::kRegistered;
  for (int i = 0; i < needed; ++i) {
    auto* piece = static_cast<DrawInfo*>(mFreePieces.getChild());
    piece->remove();
    PieceInfo& info = obj->mInfo->mPieces[i];
    // The piece keeps a pointer to the joint's matrix, not a copy, so it follows the enemy's later
    // poses. An unknown joint leaves the piece undrawn but still lent.
    piece->mJointMatrix = obj->mEnemy != nullptr ? obj->mEnemy->getJointMatrix(info.mJointName) : nullptr;
    piece->mPieceInfo = &info;
    if (info.mKind == 0) {
      obj->mLargePieces.add(piece);
    } else {
      obj->mSmallPieces.add(piece);
    }
  }
  mActiveObjs.add(obj);
  return true;
}

void Mgr::release(Obj* obj) {
  // The flag makes a second release harmless, and the object can be registered again afterwards.
  if (!obj->isFlag(Obj::kRegistered)) return;
  obj->mFlags &= static_cast<std::uint8_t>(~Obj::kRegistered);
  for (CNode* list : {&obj->mLargePieces, &obj->mSmallPieces}) {
    // Moving a node changes the list, so the first child is fetched anew each time until none is
    // left.
    while (CNode* n = list->getChild()) {
      n->remove();
      mFreePieces.add(n);
    }
  }
  obj->remove();
}

void Mgr::draw(Viewport* viewport) {
  mDrawnPieces = 0;
  const Matrix34* view = viewport != nullptr ? viewport->getMatrix(true) : nullptr;
  // Every placed piece of the pass's size on a seen enemy, with its world
  // matrix (a piece without a joint matrix has none and is skipped).
  auto eachPiece = [this](int pass, auto&& f) {
    for (CNode* n = mActiveObjs.getChild(); n != nullptr; n = n->getNext()) {
      auto* obj = static_cast<Obj*>(n);
      if (obj->mEnemy != nullptr && (obj->mEnemy->mLod & 0x04) == 0) continue;
      CNode& list = pass == 0 ? obj->mLargePieces : obj->mSmallPieces;
      for (CNode* p = list.getChild(); p != nullptr; p = p->getNext()) {
        Matrix34 world;
        if (static_cast<DrawInfo*>(p)->getWorldMatrix(world, true)) f(world);
      }
    }
  };
  for (int pass = 0; pass < 2; ++pass) {
    // Counting comes before the model and view checks, so mDrawnPieces also includes pieces that
    // cannot be drawn for lack of either.
    eachPiece(pass, [this](const Matrix34&) { ++mDrawnPieces; });
    Q3DModelData* data = pass == 0 ? mLargeModel : mSmallModel;
    if (data == nullptr || view == nullptr || data->getJointTree().getJointNum() == 0) continue;
    Q3DJoint* joint = data->getJointTree().getJointNodePointer(0);
    if (joint == nullptr) continue;
    // The model's own arrays: the pieces share it, no instance exists.
    data->makeCurrentUninstanced();
    for (Q3DMaterial* material = joint->getMesh(); material != nullptr; material = material->mNext) {
      if (material->mShape == nullptr) continue;
      // The material and shape are set up once and then reused for each piece, where only the
      // matrices change: 3 materials and 10 pieces cost 3 setups and 30 draws.
      material->loadSharedDL();
      material->mShape->loadDrawSetup();
      eachPiece(pass, [&](const Matrix34& world) {
        float matrix[3][4];
        // View times world takes the piece into view space; both matrices go to slot 0,
        // overwriting those of the piece before.
        vesper::mtx::concat(view->mMatrix, world.mMatrix, matrix);
        vesper::vx::load_pos_mtx_imm(matrix, 0);
        vesper::vx::load_nrm_mtx_imm(matrix, 0);
        material->mShape->simpleDrawCache();
      });
    }
  }
}

}  // namespace EnemyStone
}  // namespace Game
