// The enemy manager base: the pooled objects, the loading chain, births,
// kills and the per-frame passes.
#include "Game/EnemyMgrBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Game/CollPart.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyInfo.h"
#include "Game/EnemyMaterial.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "TSSystem/TSGame.h"
#include "qstl/os/report.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

// Runs a fixed pool of enemies, from loading their shared data to births, kills and per-frame
// passes. alloc() makes the objects, then init() loads the model, animations and parameters and
// gives them to each slot. A slot is live while its kInUse flag is set: birth() looks for a slot
// without it, kill() clears it, and the passes and the iterator go by it. mNumObjects counts the
// live slots and has to move together with that flag. The parameter archive must be set before
// init(), because the text files are skipped without it.
QKRArchive* enemyParmArchive = nullptr;

namespace {

constexpr const char* kFile = "enemyMgrBase";
constexpr std::uint32_t kBmdFlags = 0x240010;
constexpr std::uint32_t kBdlFlags = 0x2000;
// Paths are built with snprintf, so a longer one is cut at 127 characters plus the terminator.
constexpr int kPathLength = 128;

}  // namespace

// The stream holds four bytes and then a float, in the same order as write() puts them out. Change
// both together, or the values land in the wrong fields.
void EnemyPelletInfo::read(Stream& stream) {
  mColour = stream.readByte();
  mSize = stream.readByte();
  mMin = stream.readByte();
  mMax = stream.readByte();
  mProbability = stream.readFloat();
}

void EnemyPelletInfo::write(Stream& stream) {
  stream.writeByte(mColour);
  stream.printf("\t# Pellet color\r\n");
  stream.writeByte(mSize);
  stream.printf("\t# Pellet size\r\n");
  stream.writeByte(mMin);
  stream.printf("\t# Pellet Min\r\n");
  stream.writeByte(mMax);
  stream.printf("\t# Pellet Max\r\n");
  stream.writeFloat(mProbability);
  stream.printf("\r\n");
}

void EnemyGeneratorBase::writeSetting(Stream& stream, float value, const char* label) {
  stream.writeIndent(stream.mTabCount);
  stream.writeFloat(value);
  stream.printf("\t\t# %s \r\n", label);
}

void EnemyGeneratorBase::readSetting(Stream& stream, float& value, const char* label) {
  // Read into a local first, so that a failed read or a NaN or infinite number leaves the caller's
  // value as it was.
  const float read = stream.readFloat();
  if (stream.hasFailed()) return;
  if (!std::isfinite(read)) {
    qstl::os::report("%s: the %s setting is not a number; the default is kept\n", getName(), label);
    return;
  }
  value = read;
}

// A negative count becomes 0, which makes each loop over the pool do nothing.
EnemyMgrBase::EnemyMgrBase(int objects, std::uint8_t modelType)
    : mModelType(modelType), mMaxObjects(objects < 0 ? 0 : objects) {}

const char* EnemyMgrBase::folder(const char* column) {
  const EnemyInfo* info = EnemyInfoFunc::findInfoById(getEnemyTypeID());
  if (info == nullptr) return "";
  return EnemyInfoFunc::folderOr(*info, column);
}

bool EnemyMgrBase::passesMovieFilter(EnemyBase* enemy) {
  // The filter is active when bit 0 of mMovieFilter is set; then just the enemies taking part in
  // the movie pass. Without a general manager, everyone passes.
  if (generalEnemyMgr == nullptr || (generalEnemyMgr->mMovieFilter & 1) == 0) return true;
  return enemy->isInMovie();
}

void EnemyMgrBase::doAnimation() {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    if (!enemy->isEvent(EnemyFlagA::kInUse) || !passesMovieFilter(enemy)) continue;
    // The update comes first, so the animation step works on this frame's state.
    enemy->update();
    enemy->doAnimation();
  }
}

void EnemyMgrBase::doEntry() {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    if (enemy->isEvent(EnemyFlagA::kInUse) && passesMovieFilter(enemy)) enemy->doEntry();
  }
}

// Neither this nor doViewCalc asks the movie filter, so a live enemy that doEntry leaves out still
// has its view handled.
void EnemyMgrBase::doSetView(int viewportNo) {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    if (enemy->isEvent(EnemyFlagA::kInUse)) enemy->doSetView(viewportNo);
  }
}

void EnemyMgrBase::doViewCalc() {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    if (enemy->isEvent(EnemyFlagA::kInUse)) enemy->doViewCalc();
  }
}

void EnemyMgrBase::doSimulation(float frameTime) {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    // Tested before kInUse, so a carried enemy gets its water box updated even if its slot is not
    // live, and it skips the normal simulation either way.
    if (enemy->isCarried()) {
      enemy->updateWaterBox();
    } else if (enemy->isEvent(EnemyFlagA::kInUse) && passesMovieFilter(enemy)) {
      enemy->doSimulation(frameTime);
    }
  }
}

void EnemyMgrBase::doDirectDraw(Graphics& graphics) {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    if (enemy->isEvent(EnemyFlagA::kInUse) && passesMovieFilter(enemy)) enemy->doDirectDraw(graphics);
  }
}

// The passes of this class repeat the base ones without the movie filter, so its live enemies keep
// animating and drawing during a movie.
void EnemyMgrBaseAlwaysMovieActor::doAnimation() {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    if (!enemy->isEvent(EnemyFlagA::kInUse)) continue;
    enemy->update();
    enemy->doAnimation();
  }
}

void EnemyMgrBaseAlwaysMovieActor::doEntry() {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    if (enemy->isEvent(EnemyFlagA::kInUse)) enemy->doEntry();
  }
}

void EnemyMgrBaseAlwaysMovieActor::doSimulation(float frameTime) {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    // A carried enemy is left out altogether here; the base pass would still update its water box.
    if (enemy->isEvent(EnemyFlagA::kInUse) && !enemy->isCarried()) enemy->doSimulation(frameTime);
  }
}

void EnemyMgrBaseAlwaysMovieActor::doDirectDraw(Graphics& graphics) {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    if (enemy->isEvent(EnemyFlagA::kInUse)) enemy->doDirectDraw(graphics);
  }
}

// Positions are slot indices carried as pointers, and mMaxObjects marks the end. With 4 slots of
// which 1 and 3 are live, getStart() begins at -1 and gives 1, the next calls give 3 and then 4,
// the end.
void* EnemyMgrBase::getNext(void* position) {
  for (int i = positionIndex(position) + 1; i < mMaxObjects; ++i) {
    if (getEnemy(i)->isEvent(EnemyFlagA::kInUse)) return indexPosition(i);
  }
  return indexPosition(mMaxObjects);
}

void* EnemyMgrBase::getStart() { return getNext(indexPosition(-1)); }

// Does no range check, so the end position must not be passed in.
EnemyBase* EnemyMgrBase::get(void* position) { return getEnemy(positionIndex(position)); }

void EnemyMgrBase::alloc() {
  mNumObjects = 0;
  // The objects have to exist before getEnemy() can hand them to onConstructPost().
  doAlloc(mMaxObjects);
  for (int i = 0; i < mMaxObjects; ++i) getEnemy(i)->onConstructPost();
  createParms();
}

// The order matters: createModel() inside initObjects() needs the model data from loadResources(),
// and loadParms() writes to the block stored on the first line.
void EnemyMgrBase::init(EnemyParmsBase* parms) {
  mParms = parms;
  loadResources();
  initStoneSetting();
  loadParms();
  initObjects();
  createGenerator();
}

// Takes the first free slot of the wanted type and returns null when there is none, leaving the
// count alone. A type of -1 means this manager's own type and is replaced in the caller's argument
// too.
EnemyBase* EnemyMgrBase::birth(EnemyBirthArg& arg) {
  if (arg.mTypeID == -1) arg.mTypeID = getEnemyTypeID();
  EnemyBase* enemy = nullptr;
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* candidate = getEnemy(i);
    if (candidate->getEnemyTypeID() == arg.mTypeID && !candidate->isEvent(EnemyFlagA::kInUse)) {
      enemy = candidate;
      break;
    }
  }
  if (enemy == nullptr) return nullptr;
  ++mNumObjects;
  enemy->birth(arg.mPosition, arg.mFaceDir);
  // These fields are written after the enemy's birth(), so the values of the argument win over any
  // that birth() puts there.
  enemy->mLifetime = arg.mLifetime;
  enemy->setDropCode(arg.mTreasureCode);
  enemy->mPelletInfo = arg.mPelletInfo;
  enemy->mRecordStats = arg.mRecordStats;
  enemy->mBirthType = arg.mBirthType;
  if (arg.mGeneratorSettings != nullptr) {
    if (void* setting = arg.mGeneratorSettings->getInitialSetting()) enemy->setInitialSetting(setting);
  }
  return enemy;
}

// Frees the slot without deleting the object, so a later birth() can use it again. An enemy that
// is outside the pool or no longer live falls through to the panic; null is ignored.
void EnemyMgrBase::kill(EnemyBase* enemy) {
  if (enemy == nullptr) return;
  for (int i = 0; i < mMaxObjects; ++i) {
    if (getEnemy(i) != enemy) continue;
    if (enemy->isEvent(EnemyFlagA::kInUse)) {
      enemy->mFlagsA &= ~EnemyFlagA::kInUse;
      --mNumObjects;
      return;
    }
    break;
  }
  // An enemy may have no current state, so its name is read just when there is one, and -1 is
  // printed otherwise.
  if (enemy->mCurrentState != nullptr) {
    Sys::panic(kFile, __LINE__, "kill dead enemy. %s %d\n state:%s", enemy->getEnemyName(), enemy->mCreatureID,
               enemy->mCurrentState->mName);
  } else {
    Sys::panic(kFile, __LINE__, "kill dead enemy. %s %d\n state:%d", enemy->getEnemyName(), enemy->mCreatureID,
               -1);
  }
}

void EnemyMgrBase::killAll(CreatureKillArg* arg) {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    if (enemy->isEvent(EnemyFlagA::kInUse)) enemy->kill(arg);
  }
  // Holds if each enemy's kill() has led back to the manager's kill() by now, since that is where
  // the count goes down.
  if (mNumObjects != 0) Sys::panic(kFile, __LINE__, "mNumObjects is not zero. [%d] \n", mNumObjects);
}

void EnemyMgrBase::setupAnimSounds() {
  // Has to run after the animations are loaded; without an animation manager there is nothing to
  // attach the sounds to.
  if (!hasUsableType() || mAnimMgr == nullptr) return;
  const char* soundFolder = EnemyInfoFunc::getAnimSoundFolder(getEnemyTypeID());
  if (soundFolder == nullptr) return;
  // The animations' sound tables are in the sound system's key archive,
  // mounted at start-up.
  TSGame::KeyArcMgr* keys = TSGame::KeyArcMgr::sInstance;
  mAnimMgr->loadSounds(soundFolder, keys != nullptr ? keys->getArchive() : nullptr);
}

void EnemyMgrBase::setDebugParm(std::uint32_t bits) {
  if (mParms != nullptr) mParms->mDebugWord |= bits;
}

void EnemyMgrBase::resetDebugParm(std::uint32_t bits) {
  if (mParms != nullptr) mParms->mDebugWord &= ~bits;
}

void EnemyMgrBase::suspendEnemyEffects() {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    if (enemy->isEvent(EnemyFlagA::kInUse)) enemy->suspendEffects();
  }
}

void EnemyMgrBase::resumeEnemyEffects() {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    if (enemy->isEvent(EnemyFlagA::kInUse)) enemy->resumeEffects();
  }
}

SysShape::Model* EnemyMgrBase::createModel() {
  if (mModelData == nullptr) return nullptr;
  auto* model = new SysShape::Model(mModelData, 0x20000, mModelType);
  finishModel(model);
  return model;
}

SysShape::Model* EnemyMgrBase::createDiffModel(std::initializer_list<const char*> materials, std::uint32_t diffFlags) {
  if (mModelData == nullptr) return nullptr;
  auto* model = new SysShape::Model(mModelData, 0x80000, mModelType);
  // The display lists for the named materials are allocated before finishModel(), which builds the
  // lists and then locks the packets.
  for (const char* name : materials) allocEnemyDiffDisplayLists(model->mModel, name, diffFlags);
  finishModel(model);
  return model;
}

namespace {

// The first manager of the kinds that already holds the data.
EnemyMgrBase* lender(std::span<const int> kinds, bool wantModel) {
  if (generalEnemyMgr == nullptr) return nullptr;
  for (int type : kinds) {
    EnemyMgrBase* mgr = generalEnemyMgr->getEnemyMgr(type);
    if (mgr != nullptr && (wantModel ? mgr->mModelData != nullptr : mgr->mAnimMgr != nullptr)) return mgr;
  }
  return nullptr;
}

}  // namespace

bool EnemyMgrBase::borrowModelData(std::span<const int> kinds) {
  EnemyMgrBase* other = lender(kinds, true);
  if (other == nullptr) return false;
  // The pointer is shared, not the data copied, so both managers use one model data block.
  mModelData = other->mModelData;
  return true;
}

bool EnemyMgrBase::borrowAnimData(std::span<const int> kinds) {
  EnemyMgrBase* other = lender(kinds, false);
  if (other == nullptr) return false;
  // Shares the whole animation manager, including its mModel field, which initObjects() overwrites
  // for each object.
  mAnimMgr = other->mAnimMgr;
  return true;
}

void EnemyMgrBase::finishModel(SysShape::Model* model) {
  if (model == nullptr || model->mModel == nullptr) return;
  Q3DModel& kit = *model->mModel;
  // The base matrix starts as the current model matrix, which nothing
  // outside a draw moves from the identity.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) kit.mBaseMtx[r][c] = r == c ? 1.0f : 0.0f;
  }
  // The lists are built while the material packets are still open; locking comes last.
  kit.calc();
  kit.makeMaterialDisplayLists();
  kit.lockMaterialPackets();
}

void EnemyMgrBase::loadResources() {
  if (!hasUsableType()) return;
  // Comes before the animations because loadAnimData() passes mModelData to the animation loader.
  loadModelData();
  loadAnimData();
  loadTexData();
}

void EnemyMgrBase::loadModelData() {
  if (!hasUsableType()) return;
  const EnemyInfo* info = EnemyInfoFunc::findInfoById(getEnemyTypeID());
  char path[kPathLength];
  std::snprintf(path, sizeof path, "/enemy/data/%s/model.szs", folder(info != nullptr ? info->mModelFolder : ""));
  QKRArchive* archive = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
  if (archive == nullptr) {
    Sys::panic(kFile, __LINE__, "EnemyMgrBase:Can not make mdlData\n");
    return;
  }
  loadModelData(archive);
}

void EnemyMgrBase::loadModelData(QKRArchive* archive) {
  Q3DModelData* data = nullptr;
  // The bmd is preferred, and the bdl is tried just when no bmd exists. A bmd that is found but
  // fails to load does not fall back to the bdl.
  if (void* bmd = QKRFileLoader::findResource("enemy.bmd", archive)) {
    // A null archive or a negative size becomes 0, which loadBmd() turns into null, and that ends
    // in the panic below. The bdl branch works the same way.
    const std::int32_t size = archive != nullptr ? archive->dataSize(bmd) : 0;
    data = loadBmd(bmd, size > 0 ? static_cast<std::uint32_t>(size) : 0);
  } else if (void* bdl = QKRFileLoader::findResource("enemy.bdl", archive)) {
    const std::int32_t size = archive != nullptr ? archive->dataSize(bdl) : 0;
    data = loadBdl(bdl, size > 0 ? static_cast<std::uint32_t>(size) : 0);
  }
  if (data == nullptr) {
    Sys::panic(kFile, __LINE__, "EnemyMgrBase:Can not make mdlData\n");
    return;
  }
  mModelData = data;
  // Allocation has to come before the lists are made.
  mModelData->allocSharedDisplayLists(0x40000);
  mModelData->makeSharedDisplayLists();
}

Q3DModelData* EnemyMgrBase::loadBmd(void* resource, std::uint32_t size) {
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

Q3DModelData* EnemyMgrBase::loadBdl(void* resource, std::uint32_t size) {
  return size > 0 ? Q3DModelLoader::loadBinaryDisplayList(resource, size, kBdlFlags) : nullptr;
}

// Unlike the model, missing animations are no panic: the function returns early and mAnimMgr stays
// as it was, which is why its users test it for null.
void EnemyMgrBase::loadAnimData() {
  if (!hasUsableType()) return;
  const EnemyInfo* info = EnemyInfoFunc::findInfoById(getEnemyTypeID());
  if (info == nullptr) return;
  char path[kPathLength];
  std::snprintf(path, sizeof path, "/enemy/data/%s/anim.szs", folder(info->mAnimFolder));
  QKRArchive* archive = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
  if (archive == nullptr || enemyParmArchive == nullptr) return;
  char list[kPathLength];
  std::snprintf(list, sizeof list, "/%s/enemyAnimMgr.txt", folder(info->mAnimListFolder));
  // Checks that the list is in the archive before the loader is asked to parse it.
  if (enemyParmArchive->loadByPath(list) == nullptr) return;
  // The list from the parameter archive, the motions from the animation
  // archive.
  mAnimMgr = SysShape::AnimMgr::load(enemyParmArchive, list, archive, mModelData, nullptr);
}

void EnemyMgrBase::loadParms() {
  if (!hasUsableType()) return;
  const EnemyInfo* info = EnemyInfoFunc::findInfoById(getEnemyTypeID());
  if (mParms != nullptr && info != nullptr) {
    char path[kPathLength];
    std::snprintf(path, sizeof path, "/%s/enemyParm.txt", folder(info->mParmFolder));
    // The result is not checked, so a missing file leaves the values already in the block.
    mParms->loadFromArchive(enemyParmArchive, path);
  }
  // All slots share this one block, so a change to it, such as setDebugParm(), shows in every
  // enemy of the pool.
  for (int i = 0; i < mMaxObjects; ++i) getEnemy(i)->mParms = mParms;
}

void EnemyMgrBase::initStoneSetting() {
  if (!hasUsableType() || enemyParmArchive == nullptr) return;
  const EnemyInfo* info = EnemyInfoFunc::findInfoById(getEnemyTypeID());
  if (info == nullptr) return;
  char path[kPathLength];
  std::snprintf(path, sizeof path, "/%s/enemyStoneInfo.txt", folder(info->mStoneFolder));
  void* data = enemyParmArchive->loadByPath(path);
  if (data == nullptr) return;
  RamStream stream(data, enemyParmArchive->dataSize(data));
  // The file is text, so the mode is set before the first read.
  stream.setTextMode();
  mStoneInfo.read(stream, path);
}

void EnemyMgrBase::initObjects() {
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    SysShape::Model* model = createModel();
    // The shared animation manager points at this slot's model while setAnimMgr() runs. After the
    // loop it is left on the last slot's model.
    if (mAnimMgr != nullptr) mAnimMgr->mModel = model;
    // Kept to 8 bits: slot 255 gives 255 but slot 256 would give 0 again, so the ids are unique
    // for up to 256 objects.
    enemy->mCreatureID = static_cast<std::uint8_t>(i);
    enemy->mMgr = this;
    enemy->mModel = model;
    if (mAnimMgr != nullptr) enemy->setAnimMgr(mAnimMgr);
    enemy->initMouthSlots();
    enemy->initWalkSmokeEffect();
    enemy->mStoneObj = new EnemyStone::Obj(enemy, &mStoneInfo);
  }
  const EnemyInfo* info = EnemyInfoFunc::findInfoById(getEnemyTypeID());
  if (info != nullptr && enemyParmArchive != nullptr) {
    char path[kPathLength];
    std::snprintf(path, sizeof path, "/%s/enemyColl.txt", folder(info->mCollFolder));
    if (enemyParmArchive->loadByPath(path) != nullptr) mCollFactory = CollPartFactory::load(enemyParmArchive, path);
  }
  // Without a collision file the enemies get no tree here, but the rest of their setup is already
  // done.
  if (mCollFactory == nullptr) return;
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    auto* tree = new CollTree();
    if (tree == nullptr) continue;
    // The tree is built from the factory before the model is attached to it, and both steps use
    // the model set in the first loop.
    tree->createFromFactory(enemy->mModel, mCollFactory, nullptr);
    tree->attachModel(enemy->mModel);
    enemy->mCollTree = tree;
  }
}

void EnemyMgrBase::createGenerator() {
  mGenerator = new EnemyGeneratorBase("EnemyGenerator");
}

}  // namespace Game
