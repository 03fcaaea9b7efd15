// The BlackMan: its object, appearance timer, coupling with the tyre,
// interactions, colours, joint callbacks and manager.
#include "Game/BlackMan.h"

#include <cstdint>
#include <cstring>

#include "Game/BaseGameSection.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/CameraMgr.h"
#include "Game/CollPart.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMaterial.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/PelletMgr.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/Route.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/Tyre.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "TSM/EnemyBase.h"
#include "TSM/EnemyBoss.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/Seq.h"
#include "efx/efxEnemyBoss.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::BlackMan {

namespace {

// Widens each channel to signed 16 bits, the form setTevColor is given in changeMaterial; 0 to 255
// fits without loss.
Q3DColorS10 colourS10(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return Q3DColorS10{static_cast<std::int16_t>(r), static_cast<std::int16_t>(g), static_cast<std::int16_t>(b),
                     static_cast<std::int16_t>(a)};
}


constexpr const char* kFile = "blackMan";
constexpr const char* kTexAnimationPath = "/enemy/data/BlackMan/kagebozu_model.btk";
constexpr const char* kKageMaterial = "kage_mat";
constexpr std::uint32_t kKageDiffFlags = 0x5021200u;
constexpr std::uint32_t kBmdFlags = 0x21300030u;
constexpr float kNoDirection = -1000.0f;
constexpr int kAppearSound = 22907;
constexpr int kFlickSound = 22903;
constexpr std::uint8_t kPurple = 3;

// Without a system object it assumes 30 frames a second, so the appearance timer in doUpdate still
// counts down.
float frameTime() { return sys != nullptr ? sys->mDeltaTime : 1.0f / 30.0f; }

// The current view's rows, with a (0, 0, 0, 1) fourth row, become the
// effect matrix of the first material's first texture matrix.
void loadViewIntoTexMatrix(Q3DModelData* data) {
  // Each link of the chain may be missing, and the matrix is then left as it was.
  Q3DMaterial* first = data != nullptr ? data->getMaterialTable().getMaterialNodePointer(0) : nullptr;
  Q3DTexMtx* tex = first != nullptr && first->mTexGenBlock != nullptr ? first->mTexGenBlock->getTexMtx(0) : nullptr;
  if (tex == nullptr) return;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) tex->mEffect[r][c] = q3dSys.mViewMtx[r][c];
  }
  tex->mEffect[3][0] = tex->mEffect[3][1] = tex->mEffect[3][2] = 0.0f;
  tex->mEffect[3][3] = 1.0f;
}

// Builds the value byte by byte, so neither host byte order nor alignment matters: 00 00 01 20
// gives 288. The bytes are widened to unsigned before shifting, which keeps a top byte of 0x80 or
// more from overflowing a signed shift.
std::int32_t readBe32s(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
                                   std::uint32_t{p[3]});
}

// The inverse of readBe32s; going through unsigned makes the right shifts well defined for
// negative offsets too.
void writeBe32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// The offset that reaches from `to` what `offset` reached from `from`;
// false when it does not fit the header's signed 32-bit field.
bool relocate(const std::uint8_t* from, const std::uint8_t* to, std::int32_t offset, std::int32_t& out) {
  // The sum is taken in 64 bits so that buffers more than 2 GiB apart are detected instead of
  // wrapping. With from at 1000, to at 5000 and an offset of 32, the result is 1000 + 32 - 5000 =
  // -3968.
  const std::int64_t moved = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(from) + offset) -
                             static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(to));
  // The output is written only on success, so a caller's variable keeps its value when this
  // returns false.
  if (moved < INT32_MIN || moved > INT32_MAX) return false;
  out = static_cast<std::int32_t>(moved);
  return true;
}

// The game's frame-buffer texture header (32 bytes) becomes the model
// data's texture 0, its palette offset (byte 12) and image offset (byte
// 28) made relative to the new place. Nothing without either texture, or
// when an offset would not reach from there.
void shareFrameBufferTexture(Q3DModelData* data) {
  auto* buffer = gameSystem != nullptr ? static_cast<QUTTexture*>(gameSystem->mFrameBufferTexture) : nullptr;
  const std::uint8_t* from = buffer != nullptr ? buffer->getHeader() : nullptr;
  const Q3DTexture* table = data != nullptr ? data->getMaterialTable().getTexture() : nullptr;
  const std::uint8_t* image = table != nullptr ? table->getImage(0) : nullptr;
  if (from == nullptr || image == nullptr) return;
  std::int32_t palette = 0;
  std::int32_t pixels = 0;
  // Both offsets are worked out before anything is written, so a failure of either leaves the
  // model's texture header untouched. They are read from the source header, never from the copy,
  // so calling this every frame does not shift them twice.
  if (!relocate(from, image, readBe32s(from + 12), palette) || !relocate(from, image, readBe32s(from + 28), pixels)) {
    return;
  }
  // The header lives in the model file's image, which the manager owns.
  auto* to = const_cast<std::uint8_t*>(image);
  // The copy brings along the source's own offsets, which are wrong at the new address, so the two
  // writes below have to come after it.
  std::memcpy(to, from, 32);
  writeBe32(to + 12, palette);
  writeBe32(to + 28, pixels);
}

bool pictureBook() { return gameSystem != nullptr && gameSystem->isMode(kModePictureBook); }

BaseGameSection* section() { return gameSystem != nullptr ? gameSystem->mSection : nullptr; }

// Taking the array by reference admits only literals of exactly four characters plus the
// terminator. The answer is false when there is no section.
bool inCave(const char (&id)[5]) {
  BaseGameSection* s = section();
  return s != nullptr && s->getCaveID() == makeFourCharId(id);
}

TSSystem::Scene* currentScene() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  return scenes != nullptr ? scenes->getCurrentScene() : nullptr;
}

TSSystem::SeqBase* sceneSeq(int index) {
  TSSystem::Scene* scene = currentScene();
  return scene != nullptr ? scene->getSeqMgr().getSeq(index) : nullptr;
}

// The downcast is made only after the kind code confirms it; any other sound object, or none,
// gives null.
TSM::EnemyMidBoss* midBoss(EnemyBase* enemy) {
  TSM::EnemyBase* sound = enemy->getJAIObject();
  return sound != nullptr && sound->getKindCode() == TSM::EnemyBase::kMidBoss ? static_cast<TSM::EnemyMidBoss*>(sound)
                                                                               : nullptr;
}

// Marks the three body parts alike, skipping those the tree lacks. The callers pass "st__" to open
// the body to sticking and "____" to close it.
void setPartCodes(EnemyBase* enemy, std::uint32_t code) {
  if (enemy->mCollTree == nullptr) return;
  for (std::uint32_t id : {makeFourCharId("kosi"), makeFourCharId("mune"), makeFourCharId("head")}) {
    if (CollPart* part = enemy->mCollTree->getCollPart(id)) part->mAttribute = FourCharId(code);
  }
}

// Asks a single part, which stands for the whole body because setPartCodes gives all three the
// same code.
bool kosiStickable(EnemyBase* enemy) {
  if (enemy->mCollTree == nullptr) return false;
  CollPart* part = enemy->mCollTree->getCollPart(makeFourCharId("kosi"));
  return part != nullptr && part->isStickable();
}

// Linear blend: f = 0 keeps the current channel and f = 1 gives the normal one. From 100 towards
// 200 with f = 0.25 the result is 125. The cast truncates, so fractions are dropped; f must stay
// within 0 to 1 for the result to fit a byte.
std::uint8_t mix(std::uint8_t current, std::uint8_t normal, float f) {
  return static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(current) * (1.0f - f) + static_cast<float>(normal) * f));
}

// Column 3 of a world matrix is its translation. A missing model or joint gives the world origin,
// unlike Obj::jointPosition, which falls back to the object's own position.
Vector3f worldOf(SysShape::Model* model, const char* name) {
  SysShape::Joint* joint = model != nullptr ? model->getJoint(name) : nullptr;
  return joint != nullptr ? joint->getWorldMatrix()->getColumn(3) : Vector3f(0.0f, 0.0f, 0.0f);
}

Matrix34* worldMatrixOf(SysShape::Model* model, const char* name) {
  SysShape::Joint* joint = model != nullptr ? model->getJoint(name) : nullptr;
  return joint != nullptr ? joint->getWorldMatrix() : nullptr;
}

// Shifts only the translation column, so the joint keeps its rotation and scale.
void addTranslation(Matrix34* m, const Vector3f& d) {
  if (m == nullptr) return;
  m->mMatrix[0][3] += d.x;
  m->mMatrix[1][3] += d.y;
  m->mMatrix[2][3] += d.z;
}

// One limb's joint names: the tyre joint it holds, the man's joint placed on it, and three more of
// the man's joints that are shifted after it, from a, the nearest follower, to c.
struct LimbJoints {
  const char* tyre;
  const char* end;
  const char* a;
  const char* b;
  const char* c;
};
// The order is a contract: entries 0 and 1 are hands, 2 and 3 are feet. adjustLimb tests the index
// for this, and limbCallback lists its end joints in the same order. The mixed capitals belong to
// the names used for lookup.
constexpr LimbJoints kLimbs[4] = {{"tyreFL", "handLend", "handL", "armBL", "shoulderL"},
                                  {"TyreFR", "handRend", "handR", "armBR", "shoulderR"},
                                  {"TyreBL", "footL", "legBL", "legTL", "clouchL"},
                                  {"tyreBR", "footR", "legBR", "legTR", "clouchR"}};

// Puts the limb's end on its grip of the tyre and bends the joints above.
void adjustLimb(Obj* man, int limb) {
  Tyre::Obj* tyre = man->mTyre;
  const int state = man->getCurrStateID();
  // During a flick or recovery the hands are left to the animation. They stay on the tyre only if
  // the tyre is petrified while the man is not. The feet are not affected by this test.
  if (limb < 2 && (state == StateID::kFlick || state == StateID::kRecover)) {
    if (!tyre->isEvent(EnemyFlagA::kPetrified) || man->isEvent(EnemyFlagA::kPetrified)) return;
  }
  Matrix34* t = worldMatrixOf(tyre->mModel, kLimbs[limb].tyre);
  Matrix34* e = worldMatrixOf(man->mModel, kLimbs[limb].end);
  if (t == nullptr || e == nullptr) return;
  float offset = 0.0f;
  // In the second stage the feet grip 15 units off the tyre joint along its Y axis, limb 2 on the
  // positive side and limb 3 on the negative.
  if (limb >= 2 && man->mSecondStage != 0) offset = limb == 3 ? -15.0f : 15.0f;
  const Vector3f grip = t->getColumn(3) + t->getColumn(1) * offset;
  // The gap has to be measured before the end joint is overwritten on the next line, since the
  // joints above move by shares of it.
  const Vector3f d = grip - e->getColumn(3);
  e->setColumn(3, grip);
  addTranslation(worldMatrixOf(man->mModel, kLimbs[limb].a), d * 0.9f);
  // For a foot, the shares shrink up the leg so that it bends instead of tearing: a gap of 10
  // units moves the joints by 9, 6 and 2.
  if (limb >= 2) {
    addTranslation(worldMatrixOf(man->mModel, kLimbs[limb].b), d * 0.6f);
    addTranslation(worldMatrixOf(man->mModel, kLimbs[limb].c), d * 0.2f);
    return;
  }
  // A hand's upper joints follow the steering instead of the gap. Both arms sink by up to 10
  // units, and the arm chosen by the sign of the angle also slides up to 20 units along the tyre
  // joint's X axis, horizontally only. With a sine of 0.5 the arm drops 5 and slides by 10 times
  // the axis, and the shoulder takes a fifth of that.
  const float s = musl_fabsf(sinByTable(tyre->mSteerAngle));
  Vector3f u(0.0f, -10.0f * s, 0.0f);
  const Vector3f axis = t->getColumn(0);
  if (tyre->mSteerAngle < 0.0f && limb == 0) {
    u.x = 20.0f * s * axis.x;
    u.z = 20.0f * s * axis.z;
  } else if (tyre->mSteerAngle >= 0.0f && limb == 1) {
    u.x = -20.0f * s * axis.x;
    u.z = -20.0f * s * axis.z;
  }
  addTranslation(worldMatrixOf(man->mModel, kLimbs[limb].b), u);
  addTranslation(worldMatrixOf(man->mModel, kLimbs[limb].c), u * 0.2f);
}

// One callback serves all four end joints, so it finds the limb by comparing joint numbers. It
// acts only in phase 0 and while sCurrent is set. The tyre check is needed because the callbacks
// stay installed after dropDeadTyre clears the pointer.
int limbCallback(Q3DJoint* joint, std::uint32_t phase) {
  Obj* man = Obj::sCurrent;
  if (phase != 0 || man == nullptr || man->mTyre == nullptr) return 0;
  const std::uint16_t no = joint->getJntNo();
  const std::uint16_t ends[4] = {man->mJoints[Obj::kHandL], man->mJoints[Obj::kHandR], man->mJoints[Obj::kFootL],
                                 man->mJoints[Obj::kFootR]};
  for (int limb = 0; limb < 4; ++limb) {
    if (ends[limb] == no) adjustLimb(man, limb);
  }
  return 0;
}

// Leans the chest into a turn: it shifts the joint towards one front tyre joint and then twists it
// about its own Y axis, both in proportion to the sine of the steering angle. Straight ahead, the
// matrix is unchanged.
int chestCallback(Q3DJoint* joint, std::uint32_t phase) {
  Obj* man = Obj::sCurrent;
  if (phase != 0 || man == nullptr || man->mTyre == nullptr || man->mModel == nullptr) return 0;
  Matrix34* m = man->mModel->getMatrix(joint->getJntNo());
  if (m == nullptr) return 0;
  Tyre::Obj* tyre = man->mTyre;
  const Vector3f h = worldOf(tyre->mModel, tyre->mSteerAngle > 0.0f ? "tyreFL" : "TyreFR");
  Vector3f v = h - man->mPosition;
  const float length = musl_sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero length is left alone, which avoids dividing by zero.
  if (length > 0.0f) v = v * (1.0f / length);
  const float s = musl_fabsf(sinByTable(tyre->mSteerAngle));
  // The shift reaches 5 units at most and leaves the height as it is.
  m->mMatrix[0][3] += v.x * 5.0f * s;
  m->mMatrix[2][3] += v.z * 5.0f * s;
  // The sine itself serves as the twist angle, which keeps it between -1 and 1.
  const float a = -sinByTable(tyre->mSteerAngle) * 1.0f;
  const float sa = sinByTable(a);
  const float ca = cosByTable(a);
  // Multiplies a rotation about Y onto the right of the matrix, so only columns 0 and 2 change.
  // Both old values are saved first because each new column needs both of them.
  for (int r = 0; r < 3; ++r) {
    const float x = m->mMatrix[r][0];
    const float z = m->mMatrix[r][2];
    m->mMatrix[r][0] = x * ca - z * sa;
    m->mMatrix[r][2] = x * sa + z * ca;
  }
  return 0;
}

// A joint the model lacks is skipped silently; the limb then simply follows the animation.
void installCallback(SysShape::Model* model, const char* name, Q3DJoint::Callback callback) {
  SysShape::Joint* joint = model->getJoint(name);
  if (joint != nullptr && joint->mKitJoint != nullptr) joint->mKitJoint->mCallback = callback;
}

}  // namespace

// Joint callbacks receive only a joint and a phase, so the object they should work on is passed
// through this static. It is set in doAnimationCalc for the length of the base call and is null
// otherwise.
Obj* Obj::sCurrent = nullptr;

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mPodSpeed(this, makeFourCharId("fp01"), "ポッド移動速度", 10.0f, 0.0f, 100.0f),
      mEscapeSpeed(this, makeFourCharId("fp02"), "逃げ速度", 10.0f, 0.0f, 1000.0f),
      mEscapeTurnRate(this, makeFourCharId("fp03"), "逃げ回転速度率", 0.1f, 0.0f, 1.0f),
      mEscapeMaxTurn(this, makeFourCharId("fp04"), "逃げ回転最大速度", 10.0f, 0.0f, 360.0f),
      mStage2Speed(this, makeFourCharId("fp05"), "2段階速度", 200.0f, 10.0f, 500.0f),
      mStage2TurnRate(this, makeFourCharId("fp06"), "2段階回転速度率", 0.1f, 0.0f, 1.0f),
      mStage2MaxTurn(this, makeFourCharId("fp07"), "2段階回転最大速度", 10.0f, 0.0f, 360.0f),
      mWalkSpeed(this, makeFourCharId("fp11"), "歩き速度", 10.0f, 0.0f, 100.0f),
      mStage2Timer(this, makeFourCharId("ip01"), "2段階へのタイマー", 300, 0, 3000),
      mBendTimer(this, makeFourCharId("ip03"), "ドシン停止タイマー", 200, 0, 600),
      mFreezeTimer(this, makeFourCharId("ip04"), "逃げ停止タイマー", 200, 0, 600),
      mEscapeTimer(this, makeFourCharId("ip05"), "連続逃げタイマー", 200, 0, 600),
      mTiredTimer(this, makeFourCharId("ip06"), "つかれ停止タイマー", 200, 0, 600) {}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  // The effect bodies keep the addresses of this object's own fields, so refreshing the points in
  // doAnimationCalc moves the effects along. For the same reason the object must stay where it was
  // constructed.
  mMoveBody.mPosition = mRunBody.mPosition = &mChestPoint;
  mMoveBody.mRotation = mRunBody.mRotation = &mFaceDir;
  mTyreupBody.mPosition = &mHandlePoint;
  mTyreupBody.mRotation = &mFaceDir;
  mFlickBody[0].mPosition = &mLeftHandPoint;
  mFlickBody[1].mPosition = &mRightHandPoint;
  // These pointers refer to members of the object itself and must not be deleted.
  mMoveEffect = &mMoveBody;
  mRunEffect = &mRunBody;
  mTyreupEffect = &mTyreupBody;
  mDeadEffect = &mDeadBody;
  mFlickEffects[0] = &mFlickBody[0];
  mFlickEffects[1] = &mFlickBody[1];
  setFSM(new FSM());
}

// Clearing the current state makes doUpdate skip the machine until a state has been started.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect);
  mWalkMode = kRidingWalkMode;
  mTyre = nullptr;
  // In this cave, outside the picture book, he walks on foot with no tyre. Everywhere else he
  // begins in the fall state with a tyre born at his own position.
  if (section() != nullptr && inCave("y_01") && !pictureBook()) {
    if (mFsm != nullptr) mFsm->start(this, StateID::kWalk, nullptr);
    mWalkMode = kFootWalkMode;
  } else {
    if (generalEnemyMgr != nullptr && generalEnemyMgr->getEnemyMgr(Tyre::kType) != nullptr) {
      EnemyBirthArg birthArg;
      birthArg.mPosition = mPosition;
      birthArg.mFaceDir = mFaceDir;
      EnemyBase* tyre = generalEnemyMgr->birth(Tyre::kType, birthArg);
      // The birth can fail. mTyre then stays null, the fall state is started all the same, and
      // updateAppearance shows the man without waiting for the timer.
      if (tyre != nullptr) {
        tyre->init(nullptr);
        mTyre = static_cast<Tyre::Obj*>(tyre);
        // The link runs both ways: the man drives the tyre through mTyre, and the tyre knows him
        // as its rider.
        mTyre->mRider = this;
      }
    }
    if (mFsm != nullptr) mFsm->start(this, StateID::kFall, nullptr);
  }
  if (auto* mgr = static_cast<Mgr*>(mMgr); mgr != nullptr && mgr->mTexAnimation != nullptr) {
    mMatAnimator.start(mgr->mTexAnimation);
  }
  mFlickReturnState = -1;
  mStuckCooldown = 0;
  mStuckCheckFrames = 0;
  mSmoothedSpeed = 0.0f;
  mStateCounter = 0;
  sCurrent = nullptr;
  if (mModel == nullptr) {
    Sys::panic(kFile, __LINE__, "no model\n");
    return;
  }
  static constexpr const char* kJointNames[kJointCount] = {"waist", "chest", "handLend", "handRend", "footL", "footR"};
  // The indices are cached for jointPosition and limbCallback, so the names above must stand in
  // the order of the joint enum.
  for (int i = 0; i < kJointCount; ++i) mJoints[i] = mModel->getJointIndex(kJointNames[i]);
  if (mTyre != nullptr) {
    installCallback(mModel, "handLend", &limbCallback);
    installCallback(mModel, "handRend", &limbCallback);
    installCallback(mModel, "footL", &limbCallback);
    installCallback(mModel, "footR", &limbCallback);
    installCallback(mModel, "chest", &chestCallback);
    // Both models start hidden and lifted by kStartHeight; updateAppearance shows them later. The
    // tyre is put at the same raised point because doSimulation copies its position back to the
    // man.
    mModel->hideAll();
    if (mTyre->mModel != nullptr) mTyre->mModel->hideAll();
    mPosition.y += kStartHeight;
    mTyre->mPosition = mPosition;
  }
  // The three indices keep this marker if there is no route manager or no way point is found.
  mCurrWayPoint = mPrevWayPoint = mHomeWayPoint = kNoWayPoint;
  RouteMgr* routes = mapMgr != nullptr ? mapMgr->mRouteMgr : nullptr;
  if (routes != nullptr) {
    WPSearchArg search(mPosition, nullptr, false, 10.0f);
    if (WayPoint* nearest = routes->getNearestWayPoint(search)) {
      mCurrWayPoint = mPrevWayPoint = mHomeWayPoint = static_cast<std::uint16_t>(nearest->mIndex);
    }
  }
  // Taken after the lift above, so with a tyre the home position includes the starting height.
  mHomePosition = mPosition;
  mTargetPoint = mPosition;
  mStuckCheckPosition = mPosition;
  if (isFinalFloor()) {
    if (TSM::EnemyMidBoss* boss = midBoss(this)) {
      boss->setActive(0);
      boss->mActivateOnApproach = 1;
    }
  } else if (mTyre != nullptr && pelletMgr != nullptr && !pelletMgr->isUsedCode(mDropCode) && Radar::mgr != nullptr) {
    // Hanging hidden above its placement, it keeps what it carries off the
    // radar.
    Radar::Mgr::detach(this);
  }
  // Current and normal colour start equal, so the blend in updateColours shows nothing until
  // something changes the current one. The second colour starts with alpha 0.
  mCurrentColour = mNormalColour = Colour{181, 192, 174, 255};
  mSecondColour = Colour{48, 63, 87, 0};
  mKageMaterial = findEnemyMaterial(mMgr != nullptr ? mMgr->getModelData() : nullptr, kKageMaterial);
  if (mKageMaterial == nullptr) Sys::panic(kFile, __LINE__, "no material \"%s\"\n", kKageMaterial);
  if (pictureBook()) mTimer = 0.0f;
  // The effect keeps the address of the joint's matrix and not a copy, so it depends on the model
  // staying alive.
  mDeadEffect->mMtx = worldMatrixOf(mModel, "chest");
}

void Obj::onKill(CreatureKillArg* arg) {
  EnemyBase::onKill(arg);
  fadeFlickEffect();
}

void Obj::doEntry() {
  BaseGameSection* s = section();
  // The buffer applies only to what the base call enters; it is set back to 0 afterwards so that
  // later objects do not land in it.
  if (s != nullptr) s->setDrawBuffer(kDrawBuffer);
  EnemyBase::doEntry();
  if (s != nullptr) s->setDrawBuffer(0);
}

// False in three states and while petrified, true otherwise. doAnimationCalc hands the answer to
// the tyre.
bool Obj::isUnderground() {
  const int id = getCurrStateID();
  if (id == StateID::kFreeze || id == StateID::kBend || id == StateID::kTired) return false;
  return !isEvent(EnemyFlagA::kPetrified);
}

void Obj::getShadowParam(ShadowParam& param) {
  // The shadow follows the chest sideways but takes its height from the object's position, so a
  // leaning body does not lift it off the ground.
  param.mPosition = Vector3f(mChestPoint.x, mPosition.y + 2.0f, mChestPoint.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 50.0f;
  param.mRadius = 30.0f;
}

void Obj::initFromParms() {
  EnemyBase::initFromParms();
  // The height is set afresh from the map and not added to, so the lift already made in onInit is
  // not counted twice. The tyre has to follow to stay at the same point.
  if (isEvent(EnemyFlagA::kStatic)) {
    mPosition.y = (mapMgr != nullptr ? mapMgr->getHeight(mPosition) : 0.0f) + kStartHeight;
    if (mTyre != nullptr) mTyre->mPosition = mPosition;
  }
  // Scale is forced to 1 after the base call, whatever the parameters asked for, and the tyre gets
  // the same so that the grips match.
  mScaleFactor = 1.0f;
  mScale = Vector3f(1.0f, 1.0f, 1.0f);
  if (mTyre != nullptr) {
    mTyre->mScaleFactor = 1.0f;
    mTyre->mScale = Vector3f(1.0f, 1.0f, 1.0f);
  }
}

void Obj::initWalkSmokeEffect() {
  mWalkSmoke.alloc(2);
  mWalkSmoke.setup(0, mModel, "footR", 10.0f);
  mWalkSmoke.setup(1, mModel, "footL", 10.0f);
}

// While he rides, water effects on the man are faded every time; on foot the base class handles
// them. createWaterEffect keeps to the same split.
void Obj::updateEffects() {
  if (mTyre != nullptr) {
    fadeWaterEffect();
  } else {
    EnemyBase::updateEffects();
  }
}

void Obj::createWaterEffect() {
  if (mTyre == nullptr) EnemyBase::createWaterEffect();
}

// The base fills in everything first; riding replaces only the position, so that the gauge stands
// over the waist at the configured height.
void Obj::getLifeGaugeParam(LifeGaugeParam& param) {
  EnemyBase::getLifeGaugeParam(param);
  if (mTyre == nullptr || mWalkMode != kRidingWalkMode) return;
  const Vector3f waist = jointPosition(mJoints[kWaist]);
  param.mPosition = Vector3f(waist.x, mPosition.y + parms()->mGeneral.mLifeHeight(), waist.z);
}

// A missing model, joint or matrix gives the object's own position, so callers always get a usable
// point.
Vector3f Obj::jointPosition(std::uint16_t index) {
  Matrix34* m = mModel != nullptr && index != SysShape::Model::kNoJoint ? mModel->getMatrix(index) : nullptr;
  return m != nullptr ? m->getColumn(3) : mPosition;
}

// The family operations.
void Obj::setBodyStickable(bool resetColour) {
  setPartCodes(this, makeFourCharId("st__"));
  // Restarting the fade makes updateColours raise the second colour's alpha from zero again.
  // Animation 10 is exempt and keeps the fade where it is.
  if (resetColour && getCurrAnimIndex() != 10) mColourFade = 0.0f;
}

// The parts are closed before the shake, so whatever is thrown off meets a body that no longer
// accepts sticking. The fade restarts to lead the colours back to normal.
void Obj::setBodyUnstickable() {
  setPartCodes(this, makeFourCharId("____"));
  mColourFade = 0.0f;
  shakeOff();
}

void Obj::shakeOff() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kNoDirection);
  // Cleared last, so damage gathered up to the shake is not carried on.
  mInstantDamage = 0.0f;
}

bool Obj::isTyreDown() { return mTyre != nullptr && mTyre->isDown(); }

// Meant to be polled. It returns false while the tyre has life, then asks the running motion to
// finish and keeps returning false until its end is reported. It returns true once, on the call
// that lets go of the tyre.
bool Obj::dropDeadTyre() {
  if (mTyre == nullptr || mTyre->mLife > 0.0f) return false;
  if (mAnimator != nullptr && (mAnimator->getAnimator().mFlags & SysShape::Animator::kEndReported) == 0) {
    finishMotion();
    return false;
  }
  // The flag must be set before the pointer is cleared, since the tyre cannot be reached from here
  // afterwards.
  mTyre->mFlagsA |= EnemyFlagA::kInvincible;
  mTyre = nullptr;
  mWalkMode = kFootWalkMode;
  return true;
}

// Hitting a pellet with the tyre counts as landing too, as does the tyre being down, even if the
// man himself is not on the floor.
bool Obj::isLanded() { return onFloor() || isTyreDown() || (mTyre != nullptr && mTyre->mBumpedPellet != 0); }

bool Obj::isFinalFloor() {
  if (pictureBook()) return false;
  BaseGameSection* s = section();
  if (s == nullptr || !inCave("y_04") || s->mCaveInfo == nullptr) return false;
  // The current floor counts from zero: in a cave of five floors the last one is 4, and 4 + 1
  // equals 5.
  return s->getCurrFloor() + 1 == s->mCaveInfo->getFloorMax();
}

void Obj::shake(int vibration, int rumble) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(vibration, mPosition, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(rumble, &mPosition, 2);
}

// Effects.
void Obj::createMoveEffect() {
  if (mTyre != nullptr) {
    mMoveEffect->create(nullptr);
  } else {
    mRunEffect->create(nullptr);
  }
}

void Obj::fadeMoveEffect() {
  // Both are faded because the tyre may have been lost since the effect was created, and then its
  // presence no longer tells which one is running.
  mMoveEffect->fade();
  mRunEffect->fade();
}

void Obj::createFlickEffect() {
  mFlickEffects[0]->create(nullptr);
  mFlickEffects[1]->create(nullptr);
}

void Obj::fadeFlickEffect() {
  mFlickEffects[0]->fade();
  mFlickEffects[1]->fade();
}

void Obj::createBendEffect() {
  if (mTyre == nullptr) return;
  efx::TKageBend1 bend(worldMatrixOf(mModel, "head"));
  bend.create(nullptr);
  ++mBendEffects;
}

void Obj::createDeadEffect() { mDeadEffect->create(nullptr); }

void Obj::createTyreupEffect() {
  if (mTyre == nullptr) return;
  // No effect when only the tyre is petrified; when both are, it is still created.
  if (!isEvent(EnemyFlagA::kPetrified) && mTyre->isEvent(EnemyFlagA::kPetrified)) return;
  mTyre->fadeWaterEffect();
  mTyreupEffect->create(nullptr);
}

void Obj::createDeadEndEffect() {
  createDeathEffect();
  throwupItem();
  startScaledSe();
  efx::TKageDead2 dead;
  efx::ArgPrmColor arg(mChestPoint, 255, 255, 255, 255);
  dead.create(&arg);
  ++mDeadEndEffects;
}

void Obj::startCaveMusicAfterMovie() {
  // Waits for bit 0 of the movie player's flags and for the request left by updateAppearance. The
  // request is cleared before the music starts, so one movie starts it once.
  if (moviePlayer == nullptr || (moviePlayer->mFlags & 1u) == 0 || mMovieMusicPending == 0) return;
  mMovieMusicPending = 0;
  if (TSSystem::Scene* scene = currentScene()) scene->startMainSeq();
}

// The per-frame update.
void Obj::updateColours() {
  // The fade climbs by a fixed step and is clamped at 1; setBodyStickable and setBodyUnstickable
  // send it back to 0.
  if (mColourFade < 1.0f) {
    mColourFade += kColourFadeStep;
    if (mColourFade > 1.0f) mColourFade = 1.0f;
  }
  const float f = mColourFade;
  // With the body closed, the colours return to normal. Each frame blends the already blended
  // value with a growing f, so the approach speeds up: an alpha of 200 becomes 100 at f = 0.5. At
  // f = 1 the colour lands exactly on the normal one.
  if (!kosiStickable(this) && getCurrStateID() != StateID::kDead) {
    mSecondColour.a = static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(mSecondColour.a) * (1.0f - f)));
    mCurrentColour.r = mix(mCurrentColour.r, mNormalColour.r, f);
    mCurrentColour.g = mix(mCurrentColour.g, mNormalColour.g, f);
    mCurrentColour.b = mix(mCurrentColour.b, mNormalColour.b, f);
  } else {
    // With the body open, or when dead, the alpha follows the fade directly: f = 0.5 gives 127 and
    // f = 1 gives 255.
    mSecondColour.a = static_cast<std::uint8_t>(static_cast<int>(f * 255.0f));
  }
}

// Runs the entrance on mTimer, which counts down in seconds. The timer is held until a release
// condition is met, the tyre appears once it falls below zero, and the man appears kDropDelay
// seconds later. Nothing happens outside the fall state or once kStatic is gone.
void Obj::updateAppearance() {
  if (!isEvent(EnemyFlagA::kStatic) || getCurrStateID() != StateID::kFall) return;
  if (mTyre == nullptr || mTimer < -kDropDelay) {
    restoreMass();
    if (mModel != nullptr) mModel->showAll();
    if (TSM::EnemyBase* sound = getJAIObject()) sound->startSound(kAppearSound);
    return;
  }
  // Until release the timer is pushed back to kHoldTimer every frame, so the countdown to the drop
  // starts only afterwards.
  if (mTimerReleased == 0 && mTimer < kHoldTimer) {
    if (pictureBook()) {
      mTimerReleased = 1;
      mTyre->mShadowShown = 1;
    } else {
      Navi* navi = t2_nearest_navi(this);
      if (navi != nullptr && navi->isAlive()) {
        const Vector3f at = navi->getPosition();
        const float dx = at.x - mPosition.x;
        const float dz = at.z - mPosition.z;
        const float d2 = dx * dx + dz * dz;
        // On the final floor a captain nearer than kFinalFloorRelease releases the timer;
        // elsewhere one farther than 100 units does, 10000 being that distance squared. Height is
        // ignored in both cases.
        const bool release = isFinalFloor() ? musl_sqrtf(d2) < kFinalFloorRelease : d2 > 10000.0f;
        if (release) {
          mTimerReleased = 1;
          mTyre->mShadowShown = 1;
        }
      }
    }
    if (mTimerReleased == 0) mTimer = kHoldTimer;
  }
  if (mTyre->isEvent(EnemyFlagA::kStatic) && mTimer < 0.0f) {
    if (!pictureBook() && inCave("y_04")) {
      if (TSSystem::SeqBase* seq = sceneSeq(0)) seq->stopSeq(5);
      // The scene plays only off the final floor and only while demo flag 50 is unset. The flag is
      // set below even when the scene is missing, so it is not requested again.
      if (!isFinalFloor() && playData != nullptr && !playData->isDemoFlag(50) && moviePlayer != nullptr) {
        MoviePlayArg arg;
        arg.mFolder = "x20_blackman";
        arg.mPosition = Vector3f(mPosition.x, mapMgr != nullptr ? mapMgr->getHeight(mPosition) : 0.0f, mPosition.z);
        arg.mAngle = mFaceDir;
        arg.mFollow = this;
        // The tyre joins before the request: a scene the disc lacks ends
        // at once and lets its extras go.
        mTyre->movie_begin(false);
        if (moviePlayer->play(arg) == 1) MoviePlayer::endMissing(arg);
        playData->setDemoFlag(50);
        mMovieMusicPending = 1;
        mMovieRequested = 1;
      }
    }
    // When the movie has been requested, the tyre's appearance sound is left out.
    if (mMovieRequested == 0) {
      if (TSM::EnemyBase* sound = mTyre->getJAIObject()) sound->startSound(kAppearSound);
    }
    mTyre->restoreMass();
    if (mTyre->mModel != nullptr) mTyre->mModel->showAll();
  }
}

// The state runs first, so a fade it restarts shows in the same frame. The timer is lowered before
// updateAppearance, which may then push it back to the hold value. The tyre's shadow fades in from
// one second past zero, and only after release.
void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  updateColours();
  mTimer -= frameTime();
  updateAppearance();
  if (mTimerReleased != 0 && mTimer < -1.0f && mTyre != nullptr) mTyre->fadeInShadow();
}

void Obj::changeMaterial() {
  if (mKageMaterial != nullptr && mKageMaterial->mTevBlock != nullptr) {
    // The current colour goes to register 0 and the second to register 3, before calcMaterial
    // below works on the material.
    Q3DTevBlock* tev = mKageMaterial->mTevBlock;
    tev->setTevColor(0, colourS10(mCurrentColour.r, mCurrentColour.g, mCurrentColour.b, mCurrentColour.a));
    tev->setTevColor(3, colourS10(mSecondColour.r, mSecondColour.g, mSecondColour.b, mSecondColour.a));
  }
  Q3DModel* model = mModel != nullptr ? mModel->mModel : nullptr;
  if (model == nullptr) return;
  model->calcMaterial();
  mMatAnimator.animate(30.0f);
  // The shade projects what is behind it: its first texture matrix maps
  // through the view, and its texture is the frame buffer's copy.
  loadViewIntoTexMatrix(model->getModelData());
  shareFrameBufferTexture(model->getModelData());
  // Comes last, when the colours, the animation, the matrix and the texture for this frame are all
  // in place.
  model->diffMaterials();
}

void Obj::doAnimationCalc() {
  // The effects are white by default; in the second stage on the tyre they take the body's current
  // colour, always at full alpha.
  std::uint8_t colour[4] = {255, 255, 255, 255};
  if (mSecondStage != 0 && mTyre != nullptr) {
    colour[0] = mCurrentColour.r;
    colour[1] = mCurrentColour.g;
    colour[2] = mCurrentColour.b;
  }
  mMoveEffect->setGlobalPrmColor(colour[0], colour[1], colour[2], colour[3]);
  mRunEffect->setGlobalPrmColor(colour[0], colour[1], colour[2], colour[3]);
  mDeadEffect->setGlobalPrmColor(colour[0], colour[1], colour[2], colour[3]);
  // Read before the base call, so these points hold the joint matrices as they stood on entry.
  mChestPoint = jointPosition(mJoints[kChest]);
  mLeftHandPoint = jointPosition(mJoints[kHandL]);
  mRightHandPoint = jointPosition(mJoints[kHandR]);
  if (mTyre != nullptr) {
    // Not set during the fall, so the limb and chest callbacks do nothing then and the plain
    // animation shows.
    if (getCurrStateID() != StateID::kFall) sCurrent = this;
    mTyre->mUnderground = isUnderground() ? 1 : 0;
  }
  EnemyBase::doAnimationCalc();
  // Cleared at once, or the callbacks of another model calculated later would bend this man's
  // joints.
  sCurrent = nullptr;
  if (!pictureBook()) {
    if (TSM::EnemyMidBoss* boss = midBoss(this)) boss->setBattleFlag(true);
  }
}

void Obj::doSimulation(float frameTime) {
  if (mTyre != nullptr) mTyre->mRiderPosition = mPosition;
  // Counts down and stops at zero: 3 becomes 2, 2 becomes 1, and 1 becomes 0.
  mStuckCooldown = mStuckCooldown >= 2 ? mStuckCooldown - 1 : 0;
  EnemyBase::doSimulation(frameTime);
  if (mTyre == nullptr) return;
  const Vector3f p = mTyre->mPosition;
  const int id = getCurrStateID();
  if (id == StateID::kFall) {
    // During the fall the man follows the tyre only sideways, 0.01 off in x and z, and keeps his
    // own height. He takes the tyre's full position once the motion has finished.
    if (isFinishMotion()) {
      mPosition = p;
    } else {
      mPosition.x = p.x + 0.01f;
      mPosition.z = p.z + 0.01f;
    }
    return;
  }
  // From here the tyre leads in position and the man in velocity: he sits where the tyre is and
  // gives it his speed for its next move. In the three excepted states the tyre keeps its own
  // velocities.
  mPosition = p;
  if (id != StateID::kBend && id != StateID::kFlick && id != StateID::kRecover) {
    mTyre->mVelocity = mVelocity;
    mTyre->mTargetVelocity = mTargetVelocity;
  }
}

// Interactions.
void Obj::collisionCallback(CollEvent& event) {
  Creature* c = event.mCollidingCreature;
  const int id = getCurrStateID();
  if (id != StateID::kFreeze && id != StateID::kBend && c != nullptr && !isEvent(EnemyFlagA::kPetrified) && c->isTuff()) {
    // The flick does no damage, it only throws the Tuff off. A purple one is not thrown; it shakes
    // the tyre instead, with strength 0, and only in the walk or tired state.
    if (static_cast<Tuff*>(c)->mColourKind != kPurple) {
      InteractFlick flick(this, parms()->mGeneral.mShakeOffForce(), 0.0f, kNoDirection);
      c->stimulate(flick);
      if (TSM::EnemyBase* sound = getJAIObject()) sound->startSound(kFlickSound);
    } else if ((id == StateID::kWalk || id == StateID::kTired) && mTyre != nullptr) {
      mTyre->earthquakeCallback(c, 0.0f);
    }
  }
  // He overlaps the tyre he rides, so the push from touching one is cancelled.
  if (c != nullptr && c->isTeki() && static_cast<EnemyBase*>(c)->getEnemyTypeID() == Tyre::kType) {
    mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  }
  // On foot the base class's collision handling is skipped altogether.
  if (mWalkMode == kRidingWalkMode) EnemyBase::collisionCallback(event);
}

bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  const int id = getCurrStateID();
  // While tired, only a purple Tuff without a bounce triangle gets through, and it sends him to
  // the freeze state. The counter is cleared before the change so the new state starts counting
  // from zero.
  if (id == StateID::kTired) {
    if (source != nullptr && source->isTuff() && static_cast<Tuff*>(source)->mColourKind == kPurple &&
        source->mBounceTriangle == nullptr) {
      mStateCounter = 0;
      if (mFsm != nullptr) mFsm->transit(this, StateID::kFreeze, nullptr);
      return EnemyBase::damageCallback(source, damage, part);
    }
    return false;
  }
  if ((id == StateID::kFreeze || id == StateID::kBend) && !isEvent(EnemyFlagA::kPetrified)) {
    if (mTyre == nullptr) return EnemyBase::damageCallback(source, damage, part);
    // The tyre takes the blow in his place: a hit of 10 reaches the base class as 0 and the tyre
    // as 10. The base call is still made, and its answer is the one returned.
    const bool taken = EnemyBase::damageCallback(source, 0.0f, part);
    mTyre->damageCallback(source, damage, part);
    return taken;
  }
  return false;
}

bool Obj::hipdropCallback(Creature* source, float damage, CollPart* part) {
  const int id = getCurrStateID();
  if (id == StateID::kTired) {
    mStateCounter = 0;
    if (mFsm != nullptr) mFsm->transit(this, StateID::kFreeze, nullptr);
    return EnemyBase::hipdropCallback(source, damage, part);
  }
  if (id == StateID::kFreeze || id == StateID::kBend || isEvent(EnemyFlagA::kPetrified)) {
    if (mTyre == nullptr) return EnemyBase::hipdropCallback(source, damage, part);
    // A tyre with less than 1 life takes nothing more, and while the man is petrified each drop
    // costs it only 0.1. Otherwise it takes the full damage, so 50 stays 50.
    const float toTyre = mTyre->mLife < 1.0f ? 0.0f : (isEvent(EnemyFlagA::kPetrified) ? 0.1f : damage);
    mTyre->addDamage(toTyre, 1.0f);
    mFlagsA |= EnemyFlagA::kSquash;
    // Adds no damage to the man himself. This path returns false even though the tyre was hurt.
    addDamage(0.0f, 1.0f);
  }
  return false;
}

// With a tyre, the shock is passed on to it and his state is not changed here. On foot it freezes
// him, but only from the walk or tired state. The base class is called in both cases.
bool Obj::earthquakeCallback(Creature* source, float strength) {
  if (mTyre != nullptr) {
    mTyre->earthquakeCallback(source, strength);
  } else {
    const int id = getCurrStateID();
    if (id == StateID::kWalk || id == StateID::kTired) {
      mStateCounter = 0;
      mNearCaptainCounter = 0;
      if (mFsm != nullptr) mFsm->transit(this, StateID::kFreeze, nullptr);
    }
  }
  return EnemyBase::earthquakeCallback(source, strength);
}

void Obj::onStoneStart() {
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // In the fall state the velocity is kept, so petrifying him in the air does not stop the drop.
  if (getCurrStateID() != StateID::kFall) {
    mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  }
  if (mTyre != nullptr) mTyre->mRollDistance = 0.0f;
  // A petrified body can be stuck to in any state; onStoneEnd takes this back where the state does
  // not allow it.
  setPartCodes(this, makeFourCharId("st__"));
  fadeMoveEffect();
  fadeFlickEffect();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  const int id = getCurrStateID();
  // In the freeze and bend states the body stays open after the stone ends, so nothing is shaken
  // off. In the others the parts are closed first and then shaken.
  if (id != StateID::kFreeze && id != StateID::kBend) {
    setPartCodes(this, makeFourCharId("____"));
    shakeOff();
  }
  fadeMoveEffect();
}

// The manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("黒い人マネージャ"); }

void Mgr::createParms() {
  Parms* parms = new Parms();
  init(parms);
}

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  // Needs the model data loaded by the base call above, so the order matters.
  Tyre::setShapesMode2(mModelData);
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null without reaching the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

// Works on mModelData, so the model has to be loaded first. onInit starts the animation only if
// this produced one.
void Mgr::loadTexData() { mTexAnimation = loadEnemyTexAnimation(mModelData, kTexAnimationPath); }

SysShape::Model* Mgr::createModel() {
  if (mModelData == nullptr) return nullptr;
  auto* model = new SysShape::Model(mModelData, 0x80000, mModelType);
  if (model == nullptr || model->mModel == nullptr) return model;
  Q3DModel& kit = *model->mModel;
  // Reserves the lists for the one material that changeMaterial alters, before the display lists
  // are built below.
  allocEnemyDiffDisplayLists(&kit, kKageMaterial, kKageDiffFlags);
  for (int r = 0; r < 3; ++r) {
    // Sets an identity base matrix, so that the first calc does not work from leftover values.
    for (int c = 0; c < 4; ++c) kit.mBaseMtx[r][c] = r == c ? 1.0f : 0.0f;
  }
  kit.calc();
  kit.makeMaterialDisplayLists();
  // Locked only after the lists have been built; per-frame changes then go through diffMaterials
  // in changeMaterial.
  kit.lockMaterialPackets();
  return model;
}

}  // namespace Game::BlackMan
