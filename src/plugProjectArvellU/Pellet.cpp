// Pellet configurations by name, their used marks, pellet births and the
// birth buffer.
#include "Game/Pellet.h"

#include "Game/CollPart.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/VsGameSection.h"
#include "Game/Interaction.h"
#include "Game/Radar.h"
#include "efx/efxItem.h"
#include "Game/WorkItem.h"
#include "Game/ItemPlant.h"
#include "TSM/Otakara.h"

#include <cstring>

#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "qstl/os/rng.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"

namespace Game {

namespace PelletList {

namespace {
// Gives null for a missing manager as well as for a list number out of range, so the functions
// below need only one test.
PelletConfigList* listOf(int list) {
  if (Mgr::sInstance == nullptr || list < 0 || list >= kListCount) return nullptr;
  return &Mgr::sInstance->mLists[list];
}
}  // namespace

// Searches the lists in order and stops at the first match. The index is only meaningful together
// with listOut, which is left untouched when -1 is returned.
int findName(const char* name, int& listOut) {
  for (int list = 0; list < kListCount; ++list) {
    PelletConfigList* configs = listOf(list);
    for (int i = 0; configs != nullptr && i < configs->mCount; ++i) {
      if (configs->mConfigs[i].isNamed(name)) {
        listOut = list;
        return i;
      }
    }
  }
  return -1;
}

// Like findName, but the match is left to getPelletConfig and the result is the index stored in
// the config.
int findByPrefix(const char* prefix, int& listOut) {
  for (int list = 0; list < kListCount; ++list) {
    PelletConfig* config = listOf(list) != nullptr ? listOf(list)->getPelletConfig(prefix) : nullptr;
    if (config != nullptr) {
      listOut = list;
      return config->mIndex;
    }
  }
  return -1;
}

// The first add creates the manager, so lists can be filled without any setup. A list number out
// of range is dropped before that happens.
void add(int list, const char* name) {
  if (list < 0 || list >= kListCount) return;
  if (Mgr::sInstance == nullptr) Mgr::createEmpty();
  Mgr::sInstance->mLists[list].append(name);
}

void clear() { delete Mgr::sInstance; }

// Returns null when the list or the config is not there; the pointer otherwise belongs to the
// config, not to the caller.
const char* nameOf(int list, int index) {
  PelletConfig* config = listOf(list) != nullptr ? listOf(list)->getConfig(index) : nullptr;
  return config != nullptr ? config->mParms.mName.mData : nullptr;
}

int countOf(int list) { return listOf(list) != nullptr ? listOf(list)->mCount : 0; }

}  // namespace PelletList

namespace {
const char* numberName(int value) {
  switch (value) {
    case 5:
      return "number5";
    case 10:
      return "number10";
    case 20:
      return "number20";
    default:
      return "number1";
  }
}
}  // namespace

// The name and the index must choose the same config: 1, 5, 10 and 20 go with 0, 1, 2 and 3. Any
// other value, say 7, stays in mValue but takes the "number1" config at index 0.
PelletNumberInitArg::PelletNumberInitArg(int value, int colour) : mValue(value) {
  mListKind = 0;
  mColour = static_cast<std::int16_t>(colour);
  mConfigName = numberName(value);
  mConfigIndex = value == 5 ? 1 : value == 10 ? 2 : value == 20 ? 3 : 0;
}

// The code packs the list kind into the top 8 bits and the config index into the lower 24:
// 0x03000005 means kind 3, index 5.
PelletIndexInitArg::PelletIndexInitArg(int code) {
  mListKind = code >> 24;
  mConfigIndex = code & 0xFFFFFF;
  BasePelletMgr* kind = pelletMgr != nullptr ? pelletMgr->getMgrByKind(mListKind) : nullptr;
  PelletConfig* config = kind != nullptr ? kind->getConfig(mConfigIndex) : nullptr;
  if (config == nullptr) {
    Sys::panic(PelletMgr::kFile, __LINE__, "T2Assert");
  } else {
    mConfigName = config->mParms.mName.mData;
  }
  // Scales the draw to one of three colours: 16384 gives 0.5 * 3 = 1.5, which is cut to 1. Draws
  // below 32768 give 0, 1 or 2.
  mColour = static_cast<std::int16_t>(static_cast<float>(qstl::rng::rand()) / 32768.0f * 3.0f);
}

// Takes the pellet out of the world step by step: sound, shadow, model, particles and collision
// first, then its place in the pool, and last those who must hear of it. A null arg is allowed and
// means no keep flag.
void Pellet::onKill(CreatureKillArg* arg) {
  if (gameSystem != nullptr && gameSystem->isVersusMode() && mFsm != nullptr) mFsm->start(this, PELSTATE_Normal, nullptr);
  // A treasure or item taken away leaves the music directors it was in.
  if (auto* treasure = dynamic_cast<TSM::Otakara*>(static_cast<TSM::Creature*>(mSoundObj))) treasure->leaveDirectors();
  setAlive(false);
  disableShadow();
  // A dead pellet rests at the origin, unturned and unscaled, its model
  // with it.
  mBaseTrMatrix.makeT(Vector3f(0.0f, 0.0f, 0.0f));
  if (mModel != nullptr) {
    mScale = Vector3f(1.0f, 1.0f, 1.0f);
    if (mModel->mModel != nullptr) {
      std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
      mModel->mModel->calc();
    }
  }
  releaseParticles();
  if (mCollTree != nullptr) mCollTree->release();
  // The pool frees the object's place, or keeps it reserved (the keep
  // flag; in the versus mode the red flower).
  if (mPelletMgr != nullptr) {
    const bool versus = gameSystem != nullptr && gameSystem->isVersusMode();
    // The name is compared before the cast because only a PelletKillArg has mKeep; another kind of
    // kill argument must not be read as one.
    const bool keep = (arg != nullptr && std::strcmp(arg->getName(), "PelletKillArg") == 0 &&
                       static_cast<PelletKillArg*>(arg)->mKeep != 0) ||
                      (versus && mVsKind == kVsFlower);
    mPelletMgr->kill(this);
    if (keep) mPelletMgr->setReserved(this);
  }
  if (gameSystem != nullptr && gameSystem->mSection != nullptr) {
    // Sent while mView is still set, since the view is only let go further down.
    GameMessagePelletDead message(this);
    gameSystem->mSection->sendMessage(&message);
  }
  removeCarryInfo();
  if (mView != nullptr) {
    PelletView* view = mView;
    // Cleared before the call, so whatever the view does in onPelletKilled already finds a pellet
    // without a view.
    mView = nullptr;
    view->onPelletKilled();
  }
  if (isTreasureOrItem()) Radar::Mgr::detach(this);
}

// Places the body under the pellet's own matrix, lowered by half the config height because the
// pellet's origin lies at mid height. With a height of 40 and an unturned pellet at y 100, the
// body is drawn from y 80. Without a pellet the last matrix is returned unchanged.
Matrix34& PelletView::getViewMatrix() {
  if (mPellet != nullptr) {
    auto* pellet = static_cast<Pellet*>(mPellet);
    Matrix34 local;
    local.makeST(pellet->mScale, Vector3f(0.0f, -pellet->getConfigHeight() * 0.5f, 0.0f));
    vesper::mtx::concat(pellet->mBaseTrMatrix.mMatrix, local.mMatrix, mViewMatrix.mMatrix);
  }
  return mViewMatrix;
}

// Births a carcass pellet that carries this view's body. If there is no manager or the birth
// fails, null is returned and mPellet is not changed.
Pellet* PelletView::becomePellet(PelletViewArg& arg) {
  if (pelletMgr == nullptr) return nullptr;
  PelletInitArg init;
  init.mConfigName = arg.mConfigName;
  init.mListKind = PelletList::kCarcass;
  // The config is looked up by name; onInit replaces the -1 with the index of the config it finds.
  init.mConfigIndex = -1;
  init.mView = arg.mView;
  Pellet* pellet = pelletMgr->birth(init);
  if (pellet == nullptr) return nullptr;
  pellet->mView = arg.mView;
  // Raised by half its height and its config's offset turned by the
  // view's rotation; it lands without a sound.
  Vector3f at = arg.mPosition;
  // This undoes the lowering in getViewMatrix: a body at y 10 with height 40 puts the pellet at y
  // 30, and its view comes back down to 10.
  at.y += pellet->getConfigHeight() * 0.5f;
  if (PelletConfig* config = pellet->getConfig(); config != nullptr && arg.mMatrix != nullptr) {
    const Vector3f offset = config->mParms.mOffset();
    const Matrix34& m = *arg.mMatrix;
    // Only the 3x3 part of the matrix is applied. Its translation is left out because
    // arg.mPosition already gives the place.
    at += Vector3f(m.mMatrix[0][0] * offset.x + m.mMatrix[0][1] * offset.y + m.mMatrix[0][2] * offset.z,
                   m.mMatrix[1][0] * offset.x + m.mMatrix[1][1] * offset.y + m.mMatrix[1][2] * offset.z,
                   m.mMatrix[2][0] * offset.x + m.mMatrix[2][1] * offset.y + m.mMatrix[2][2] * offset.z);
  }
  pellet->setPosition(at, false);
  // onInit sets this to 0, so it has to be set after the pellet has been initialised.
  pellet->mBouncedOnce = 1;
  if (arg.mMatrix != nullptr) pellet->setOrientation(*arg.mMatrix);
  // From here on getViewMatrix follows the pellet.
  mPellet = pellet;
  // The body shows its carcass motion, held at its first frame.
  if (arg.mView != nullptr) arg.mView->viewStartCarcassMotion();
  return pellet;
}

// Only living fruit can be eaten; for anything else the false result is passed on through
// stimulate.
bool InteractEat::actPellet(Pellet* pellet) {
  if (pellet->getKind() != PelletList::kFruit || !pellet->isAlive()) return false;
  // The position is read before the kill, because onKill moves the base matrix to the origin.
  efx::Arg at(pellet->getPosition());
  if (pellet->mColour != 0) {
    efx::TFruitsDownP().create(&at);
    recordItemEffect("TFruitsDownP");
  } else {
    efx::TFruitsDownR().create(&at);
    recordItemEffect("TFruitsDownR");
  }
  if (pellet->mSoundObj != nullptr) pellet->startSound(PelletFruit::kRotSound);
  pellet->kill(nullptr);
  return true;
}

bool InteractMattuan::actPellet(Pellet* pellet) {
  if (pellet->mListKind == 4) {
    const float frame = sys != nullptr && sys->mDeltaTime > 0.0f ? sys->mDeltaTime : 1.0f / 60.0f;
    pellet->mCarryWait = static_cast<std::int32_t>(mSeconds / frame);
  } else {
    pellet->mCarryWait = 0;
  }
  return true;
}

}  // namespace Game

namespace Game {

// Sets up the pellet for each life, so whatever a former life left in the object has to be reset
// here. The order matters: the config gives the sizes and the name, the name gives mVsKind, the
// model setup reads both, and the state machine starts only once all of that is in place.
void Pellet::onInit(CreatureInitArg* arg) {
  mBouncedOnce = 0;
  mInWater = 0;
  mWaterBox = nullptr;
  mFloorContact = 0;
  mResting = 0;
  mFaceDir = 0.0f;
  mAnimSpeed = 0.0f;
  mAnimStopRequested = 0;
  mDugOut = 0;
  mCaptureMatrix = nullptr;
  mCarryInfo = nullptr;
  resetCarry();
  mCarryWait = 0;
  mDropped = 0;
  mCarried = 0;
  mVsKind = 2;
  mBuryDepthNow = 0.0f;
  auto* init = static_cast<PelletInitArg*>(arg);
  if (init == nullptr) {
    Sys::panic(PelletMgr::kFile, __LINE__, "T2Assert");
    return;
  }
  {
    mListKind = init->mListKind;
    mConfigIndex = init->mConfigIndex;
    mBossDrop = init->mBossDrop;
    mEnemyDrop = init->mEnemyDrop;
    mColour = init->mColour;
  }
  // The config: by name in the owner's list, else by kind and index.
  PelletConfig* config = nullptr;
  if (init != nullptr && init->mConfigName != nullptr) {
    // The owner's list comes first; the global list of the same kind serves only when the owner
    // has none.
    PelletConfigList* list = mPelletMgr != nullptr ? mPelletMgr->getConfigList() : nullptr;
    if (list == nullptr && PelletList::Mgr::sInstance != nullptr && mListKind >= 0 && mListKind < PelletList::kKindCount) {
      list = &PelletList::Mgr::sInstance->mLists[mListKind];
    }
    config = list != nullptr ? list->getPelletConfig(init->mConfigName) : nullptr;
  }
  // Reached when no name was given or the name was not found; then kind and index decide.
  if (config == nullptr && init != nullptr && PelletList::Mgr::sInstance != nullptr && mListKind >= 0 &&
      mListKind < PelletList::kKindCount) {
    config = PelletList::Mgr::sInstance->mLists[mListKind].getConfig(mConfigIndex);
  }
  // With neither a config nor an owner, the mConfig the object already has is kept instead of
  // being wiped.
  if (config != nullptr || mPelletMgr != nullptr) mConfig = config;
  if (config != nullptr) {
    // A birth by name may have come with an index of -1, so the config's own index replaces it.
    mConfigIndex = config->mIndex;
    mMinCarry = config->mParms.mMin();
    mMaxCarry = config->mParms.mMax();
    mPRadius = config->mParms.mPRadius();
    mHeight = config->mParms.mHeight();
    // Fitted to the field: no more carriers needed than plant creatures
    // are out.
    if (init->mFitToField != 0) {
      const int onField = GameStat::getMapTuffs(-1);
      // Only lowers the minimum: 10 needed with 4 out becomes 4, while 25 out leaves 10. With none
      // out the config's value stays, so the minimum does not drop to 0. The maximum is not
      // changed.
      const int fitted = onField < mMinCarry ? onField : mMinCarry;
      if (fitted > 0) mMinCarry = fitted;
    }
    // Both numbers must be given to count; they then replace the config's values and the fitted
    // minimum.
    if (init->mMinCarriers != -1 && init->mMaxCarriers != -1) {
      mMinCarry = init->mMinCarriers;
      mMaxCarry = init->mMaxCarriers;
    }
    // A pellet that needs 128 carriers can never be lifted.
    if (config->mParms.mMin() == 128) mMinCarry = mMaxCarry = 1000;
    // Bit 0 of the code turns the shadow off.
    if ((config->mParms.mCode() & 1) == 0) enableShadow();
    // Holds only for pellets without a model; setupModel puts a radius taken from the model in its
    // place.
    mCellRadius = config->mParms.mRadius();
    // How it moves: "never" a simple sphere (and no particles for any
    // pellet of the config), "lod" a rigid body only while near.
    const char* dynamics = PelletConfig::valueOr(config->mParms.mDynamics, "");
    if (std::strcmp(dynamics, "never") == 0) {
      mDynamicsMode = kDynamicsNever;
      mSimulate = 0;
      config->mParms.mNumParticles.mData = 0;
    } else {
      // Any text other than "never" and "lod" ends up as kDynamicsAlways.
      mDynamicsMode = std::strcmp(dynamics, "lod") == 0 ? kDynamicsLOD : kDynamicsAlways;
      mSimulate = 1;
    }
  }
  // Without a config nothing tells its particles: a simple sphere.
  if (config == nullptr) {
    mDynamicsMode = kDynamicsNever;
    mSimulate = 0;
  }
  // The character comes from the name before the model: the picture
  // book animates a carried captain at its own speed.
  const char* name = config != nullptr ? config->mParms.mName.mData : PelletList::nameOf(mListKind, mConfigIndex);
  // Names that are not in this table keep the 2 set at the top. The kind is used again later: 0
  // picks the picture book speed in setupModel, and kVsFlower keeps the place reserved in onKill.
  const struct {
    const char* name;
    std::uint8_t kind;
  } kinds[] = {{"tobbo", 0}, {"vesk", 1}, {"flower_red", kVsFlower}, {"be_dama_red_l", kVsRedMarble},
               {"be_dama_blue_l", kVsBlueMarble}, {"be_dama_yellow_l", kVsYellowMarble}};
  if (name != nullptr) {
    for (const auto& k : kinds) {
      if (std::strcmp(name, k.name) == 0) mVsKind = k.kind;
    }
  }
  if (mPelletMgr != nullptr) setupModel(init);
  mRigid.mFlags = 0;
  setupParticles();
  // How it enters the world.
  const int appear = init->mState;
  // States other than 0, 1 and 3 go to PELSTATE_ScaleAppear.
  const int first = appear == 3   ? PELSTATE_Zukan
                    : appear == 1 ? PELSTATE_Appear
                    : appear == 0 ? PELSTATE_Normal
                                  : PELSTATE_ScaleAppear;
  // The two appearing states begin at a hundredth of full size. The scale is set before the state
  // machine starts, so a scale that the first state sets on entry is not overwritten.
  mScale = first == PELSTATE_Normal || first == PELSTATE_Zukan ? Vector3f(1.0f, 1.0f, 1.0f) : Vector3f(0.01f, 0.01f, 0.01f);
  if (mFsm != nullptr) mFsm->start(this, first, nullptr);
  // Treasures and items show on the radar.
  if (mListKind == PelletList::kOtakara) Radar::Mgr::attach(this, Radar::kTreasure, 0);
  if (mListKind == PelletList::kItem) Radar::Mgr::attach(this, Radar::kItem, 0);
  onKindInit(init);
  if (name == nullptr) return;
  // The versus section tracks the yellow marbles born.
  if (gameSystem != nullptr && gameSystem->isVersusMode() && gameSystem->mSection != nullptr) {
    // Sent for any pellet with a name, not just for marbles, and late enough that mVsKind is
    // already settled for whoever receives it.
    GameMessagePelletBorn message(this);
    gameSystem->mSection->sendMessage(&message);
  }
}

// Gives the pellet its model, animation and collision. There are three outcomes: a model of its
// own with the config's collision, a carried body with a sphere on the view's shape, or neither.
// It uses mPelletMgr without a test, so onInit calls it only when there is one.
void Pellet::setupModel(PelletInitArg* init) {
  PelletConfig* config = mConfig;
  const int index = config != nullptr ? config->mIndex : -1;
  // A parked object taken back keeps the model it was made with.
  if (init == nullptr || init->mModelGiven == 0) {
    mModel = config != nullptr ? mPelletMgr->createModel(index, mObjectIndex) : nullptr;
    onModelCreated();
  }
  // Without a model the manager stays null, which also skips the whole animation block below.
  mAnimator.mMgr = mModel != nullptr ? mPelletMgr->getAnimMgr(index) : nullptr;
  // Replaces the config's radius from onInit: a rough bound of 15 gives a cell radius of 30.
  if (mModel != nullptr) mCellRadius = 2.0f * mModel->getRoughBoundRadius();
  mPMotionCount = 0;
  mPMotionAnimator.mMgr = nullptr;
  if (mAnimator.mMgr != nullptr) {
    // The first animation holds until something plays it.
    mAnimator.startAnim(0, this);
    // Speed 0 is what holds the animation just started at its first frame.
    mAnimSpeed = 0.0f;
    const int pmotions = config != nullptr ? config->mParms.mNumPMotions() : 0;
    if (pmotions > 0) {
      mPMotionCount = pmotions;
      mPMotionAnimator.mMgr = mAnimator.mMgr;
      mPMotionAnimator.startAnim(0, this);
      mPMotionAnimator.startAnim(1, this);
    }
    if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook) && mVsKind == 0) mAnimSpeed = 30.0f;
  }
  if (mModel == nullptr && mView != nullptr && config != nullptr) {
    // A body carried as a pellet: one sphere of "p_radius" on its shape.
    SysShape::Model* shape = mView->viewGetShape();
    if (shape == nullptr) return;
    // The tree object is made once and used again in later lives; onKill releases it but does not
    // delete it.
    if (mCollTree == nullptr) mCollTree = new CollTree();
    if (mCollTree == nullptr) return;
    Sys::Sphere sphere;
    sphere.mPosition = Vector3f(0.0f, 0.0f, 0.0f);
    sphere.mRadius = config->mParms.mPRadius();
    mCollTree->createSingleSphere(shape, mView->viewGetCollTreeJointIndex(), sphere, mPelletMgr->mCollPartMgr);
    // The part exists only after createSingleSphere, and may be null, so the view's offset is
    // added here and not through the sphere.
    if (mCollTree->mPart != nullptr) mCollTree->mPart->mOffset = mView->viewGetCollTreeOffset();
    return;
  }
  if (mModel == nullptr || config == nullptr) return;
  // The config's collision parts on the model, else one sphere of its
  // radius on the root joint.
  if (mCollTree == nullptr) mCollTree = new CollTree();
  if (mCollTree == nullptr) return;
  // The parts come from the kind's pool.
  if (CollPartFactory* factory = mPelletMgr->getCollFactory(index)) {
    mCollTree->createFromFactory(mModel, factory, mPelletMgr->mCollPartMgr);
  } else {
    Sys::Sphere sphere;
    sphere.mPosition = Vector3f(0.0f, 0.0f, 0.0f);
    sphere.mRadius = config->mParms.mRadius();
    mCollTree->createSingleSphere(mModel, 0, sphere, mPelletMgr->mCollPartMgr);
  }
}

// Never returns null, so the result can be printed or compared directly.
const char* Pellet::getConfigName() {
  PelletConfig* config = getConfig();
  return config != nullptr && config->mParms.mName.mData != nullptr ? config->mParms.mName.mData : "no config pellet";
}

// The wait set by InteractMattuan counts only in story mode; elsewhere a nonzero mCarryWait does
// not lock the pellet.
bool Pellet::isPickupLocked() const {
  return mCarryWait != 0 && gameSystem != nullptr && gameSystem->isMode(kModeStory);
}

// A pellet is expected to have a config here; a missing one is reported, and -1 is the answer if
// the panic returns.
int Pellet::getConfigIndex() {
  PelletConfig* config = getConfig();
  if (config == nullptr) {
    Sys::panic(PelletMgr::kFile, __LINE__, "T2Assert");
    return -1;
  }
  return config->mIndex;
}

// The common part decides first: if actCommon refuses, actPellet is not run at all.
bool Pellet::stimulate(Interaction& interaction) {
  return interaction.actCommon(this) && interaction.actPellet(this);
}

// Prefers the config that onInit stored. Without one it looks in the global lists by kind and
// index on each call and does not store the result, so null now can become a config once the lists
// are filled.
PelletConfig* Pellet::getConfig() {
  if (mConfig != nullptr) return mConfig;
  if (PelletList::Mgr::sInstance == nullptr || mListKind < 0 || mListKind >= PelletList::kKindCount) return nullptr;
  return PelletList::Mgr::sInstance->mLists[mListKind].getConfig(mConfigIndex);
}

}  // namespace Game
