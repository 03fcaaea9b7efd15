// Insect swarms: the item's states, its placement that startles the plant
// creatures, the drift between weight sets, the swats with their honey
// drops, and the kind's manager with its models, weight sets and
// generator record.
#include "Game/ItemUjamushi.h"

#include <cstring>

#include "Game/FlockItem.h"
#include "Game/ItemHoney.h"
#include "Game/ItemWeed.h"
#include "Game/PlayData.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/WorkItem.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {
namespace ItemUjamushi {

// Runs an insect swarm as one item that owns a flock manager. onInit creates the flock with its
// member count, and placing the item sets the insects up and startles plant creatures nearby, so
// init has to come before setPosition. After that, doAI drifts between weight sets and updates the
// flock until no insect is left. Swats reach single insects by index and may drop honey, while the
// kind's manager supplies the models, the weight sets and the generator's member count.
Mgr* mgr = nullptr;

namespace {

constexpr const char* kSource = "src/plugProjectArvellU/itemUjamushi";
constexpr float kWaitSeconds = 10.0f;
constexpr float kHoneyChance = 0.4f;
// The first-time event flags that open the red and the purple honey.
constexpr int kRedHoneyFlag = 29;
constexpr int kPurpleHoneyFlag = 30;

float draw() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// Lengths run from 0.5 to 0.7 seconds: a draw of 0.5 gives 0.6.
float newPhase() { return draw() * 0.2f + 0.5f; }

// Without play data a flag counts as not set, so the coloured honey stays closed.
bool eventFlag(int flag) { return playData != nullptr && playData->isDemoFlag(flag); }

}  // namespace

// ---- States ----

void FSM::init(Item*) {
  create(3);
  registerState(new WaitState());
  registerState(new ActiveState());
  registerState(new DigState());
}

void WaitState::init(Item* item, StateArg*) {
  if (item->mFlockMgr != nullptr) item->mFlockMgr->gatherAll();
  mTimer = kWaitSeconds;
}

void WaitState::exec(Item* item) {
  mTimer -= frameTime();
  if (mTimer < 0.0f) transit(item, 1, nullptr);
}

void ActiveState::init(Item* item, StateArg*) {
  if (item->mFlockMgr != nullptr) item->mFlockMgr->activateAll();
}

void DigState::init(Item* item, StateArg*) {
  if (item->mFlockMgr != nullptr) item->mFlockMgr->digAll();
  mTimer = kWaitSeconds;
}

void DigState::exec(Item* item) {
  mTimer -= frameTime();
  if (mTimer < 0.0f) transit(item, 0, nullptr);
}

// ---- The swarm ----

Item::Item() : mDummyShape(&mBaseTrMatrix) {
  mObjectTypeID = kTypeId;
  mFaceDir = 0.0f;
  // The swarm has no model of its own; the dummy shape refers to the item's matrix in its place.
  FlockItem::makeSphere(*this, mDummyShape, kRadius);
  setPushable(false);
}

Item::~Item() {
  delete mFlockMgr;
  FlockItem::dropSphere(*this);
}

// An item that has no manager of its own uses the kind's global one, which may also be null, so
// callers check the result.
Mgr* Item::kindMgr() {
  if (mMgr != nullptr) return static_cast<Mgr*>(static_cast<NodeItemMgr<Item>*>(mMgr));
  return mgr;
}

// The argument must be an InitArg: it is cast without a look at its name, and a null one is a
// panic that leaves the swarm unstarted.
void Item::onInit(CreatureInitArg* arg) {
  BaseItem::onInit(arg);
  if (arg == nullptr) {
    Sys::panic(kSource, 1071, "T2Assert");
    return;
  }
  // The item owns its flock, so one left from an earlier init is deleted before the new one is
  // made.
  delete mFlockMgr;
  mFlockMgr = new UjaMgr(static_cast<InitArg*>(arg)->mCount);
  // The gathering of the first state meets empty slots: the insects are
  // born at placement, flying.
  if (machine() != nullptr) mFsm->start(this, 0, nullptr);
  setAlive(true);
}

void Item::onItemSetPosition() {
  FlockItem::placeSphere(*this);
  updateBoundSphere();
  Mgr* kind = kindMgr();
  BoidParameter* sets = kind != nullptr ? &kind->mParmSets : nullptr;
  if (mFlockMgr != nullptr) mFlockMgr->setup(mPosition, kRadius, sets, kind != nullptr ? &kind->mUjaParms : nullptr);
  // Read after setup, so the startle is centred on the flock's home as setup left it.
  const Vector3f home = mFlockMgr != nullptr ? mFlockMgr->mHomeCentre : mPosition;
  if (tuffMgr != nullptr) {
    tuffMgr->forEachObject([&home](Tuff* tuff) {
      if (!tuff->isAlive() || length(tuff->getPosition() - home) > kStartleRadius) return;
      InteractAstonish astonish(nullptr);
      tuff->stimulate(astonish);
    });
  }
  mBlendA = 0;
  mBlendB = 0;
  // With no parameter sets the count is 0, and driftBlend then picks index 0 each time.
  mSetCount = sets != nullptr ? sets->getChildCount() : 0;
  mBlendFactor = 0.0f;
  mBlendTimer = mBlendPeriod = newPhase();
}

void Item::updateBoundSphere() {
  FlockItem::setRadius(*this, kRadius);
}

// Alternates between two phases: a blend from set A to set B, then a hold at factor 1. Both phases
// last a freshly drawn time.
void Item::driftBlend(float dt) {
  mBlendTimer -= dt;
  if (mBlendFactor < 1.0f) {
    if (mBlendTimer <= 0.0f) {
      // From here A and B are the same set, so when the next blend resets the factor from 1 to 0
      // the weights do not jump.
      mBlendA = mBlendB;
      mBlendFactor = 1.0f;
      mBlendTimer = mBlendPeriod = newPhase();
    } else {
      // With a period of 0.6 seconds and 0.15 left, the factor is 0.75.
      mBlendFactor = 1.0f - mBlendTimer / mBlendPeriod;
    }
    return;
  }
  if (mBlendTimer > 0.0f) return;
  // With 4 sets a draw of 0.6 gives index 2. The set already in use can be drawn again, which
  // makes that blend a standstill.
  mBlendB = static_cast<int>(draw() * static_cast<float>(mSetCount));
  mBlendTimer = mBlendPeriod = newPhase();
  mBlendFactor = 0.0f;
}

void Item::doAI() {
  FSMItem::doAI();
  FlockItem::followSphere(*this);
  if (mFlockMgr == nullptr) {
    setAlive(false);
    return;
  }
  driftBlend(frameTime());
  // The blend is passed on before the update, so the insects move by this frame's weights.
  mFlockMgr->setBlend(mBlendA, mBlendB, mBlendFactor);
  mFlockMgr->update();
  // The swarm ends with its last insect.
  if (mFlockMgr->getNumObjects() == 0) setAlive(false);
}

// Returns false when there is no flock or the index finds no insect slot; otherwise true, with
// mResult telling whether the hit counted and mPosition where the insect was.
bool Item::interactFlockAttack(InteractFlockAttack& interaction) {
  if (mFlockMgr == nullptr) return false;
  const int result = mFlockMgr->attackFlock(interaction.mIndex, interaction.mDamage);
  interaction.mResult = result != 0 ? 1 : 0;
  TFlock* flock = mFlockMgr->getFlockChecked(interaction.mIndex);
  if (flock == nullptr) return false;
  const Vector3f position = *flock;
  interaction.mPosition = position;
  // A slot found already free drops honey too.
  if (interaction.mResult == 0 || draw() <= kHoneyChance || ItemHoney::mgr == nullptr) return true;
  ItemHoney::Item* honey = ItemHoney::mgr->birth();
  if (honey == nullptr) return true;
  const float theta = draw() * kTwoPi;
  const float speed = draw() * 30.0f + 50.0f;
  const float up = draw() * 10.0f + 200.0f;
  // A draw of 0.5 gives 1.5, cut to 1, which is red if its flag is set. A colour that is still
  // closed falls back to kind 0.
  const int pick = static_cast<int>(draw() * 3.0f);
  int colour = 0;
  if (pick == 1 && eventFlag(kRedHoneyFlag)) colour = 1;
  if (pick == 2 && eventFlag(kPurpleHoneyFlag)) colour = 2;
  honey->init(nullptr);
  honey->mHoneyKind = colour;
  honey->setPosition(position + Vector3f(0.0f, 10.0f, 0.0f), false);
  // The drop flies up at 200 to 210 and sideways at 50 to 80, with theta choosing the direction;
  // theta 0 sends it along z.
  honey->setVelocity(Vector3f(speed * sinByTable(theta), up, speed * cosByTable(theta)));
  return true;
}

bool Item::getWorkRecord(WorkRecord& record) { return FlockItem::workRecord(mFlockMgr, mPosition, kRadius, record); }

bool Item::ignoresCollisionWith(Creature* other) { return FlockItem::ignoresCollisionWith(other); }

void Item::drawFlock(Viewport* viewport) {
  Mgr* kind = kindMgr();
  if (mFlockMgr == nullptr || kind == nullptr) return;
  // Model 1 (the billboard) is loaded and never drawn.
  mFlockMgr->drawFlock(viewport, kind->mModels, 1);
}

// ---- The manager ----

Mgr::Mgr() : NodeItemMgr<Item>(makeFourCharId("ujas"), "Ujamushi") { mNode.setName("Ujamushi"); }

Mgr::~Mgr() {
  if (mArchive != nullptr) mArchive->dismount();
  mArchive = nullptr;
}

void Mgr::onLoadResources() {
  mArchive = ItemFiles::mount("/user/Arvell/objects/ujamushi/arc.szs");
  static constexpr const char* kModelNames[kModels] = {"ujamushi_poly.bmd", "ujamushi_bill.bmd"};
  static constexpr std::uint32_t kModelFlags[kModels] = {0x20000, 0x20020000};
  for (int i = 0; i < kModels; ++i) {
    mModels[i] = ItemFiles::loadModel(mArchive, kModelNames[i], kModelFlags[i]);
    // A model that did not load stays null, and the loop goes on with the next.
    if (mModels[i] == nullptr) continue;
    FlockItem::prepareDisplayLists(mModels[i]);
  }
  QKRArchive* texts = ItemFiles::mount("/user/Arvell/objects/ujamushi/texts.szs");
  if (texts == nullptr) return;
  void* file = texts->loadByPath("parms.txt");
  if (file == nullptr) {
    Sys::panic(kSource, 1271, "T2Assert");
  } else {
    // The file lies in the archive's memory, so it is parsed before the archive is dismounted.
    readParmSets(file, texts->dataSize(file));
  }
  texts->dismount();
}

void Mgr::readParmSets(void* file, int bytes) {
  // A negative size is treated as an empty file, which then ends in the panic below for having no
  // set.
  RamStream stream(file, bytes > 0 ? bytes : 0);
  stream.setTextMode();
  const bool read = mParmSets.read(stream);
  if (!read || mParmSets.getChildCount() == 0) {
    Sys::panic(kSource, 1272, "the swarm's \"parms.txt\" holds no parameter set");
  }
}

void Mgr::doSimpleDraw(Viewport* viewport) {
  forEach([viewport](Item& item) { item.drawFlock(viewport); });
}

// Writes the count as one short followed by a remark; generatorRead takes back that same short, so
// the two have to change together.
void Mgr::generatorWrite(Stream& stream, GenItemParm* parm) {
  auto* swarm = static_cast<GenUjamushiParm*>(parm);
  if (swarm == nullptr) {
    Sys::panic(kSource, 1514, "T2Assert");
    return;
  }
  stream.writeIndent(stream.mTabCount);
  stream.writeShort(static_cast<std::int16_t>(swarm->mCount));
  stream.printf("\t#うじゃ王数\r\n");
}

void Mgr::generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t) {
  auto* swarm = static_cast<GenUjamushiParm*>(parm);
  if (swarm == nullptr) {
    Sys::panic(kSource, 1524, "T2Assert");
    return;
  }
  // The stored count is bounded before it can become the size of a flock.
  swarm->mCount = boundRecordMembers(static_cast<std::int16_t>(stream.readShort()));
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f&, GenItemParm* parm) {
  auto* swarm = static_cast<GenUjamushiParm*>(parm);
  if (swarm == nullptr) {
    Sys::panic(kSource, 1531, "T2Assert");
    return nullptr;
  }
  Item* item = birth();
  if (item == nullptr) return nullptr;
  InitArg arg(swarm->mCount);
  item->init(&arg);
  // Comes after init because placement sets up the flock that init created.
  item->setPosition(position, false);
  return item;
}

// Zero means a match, and the first eight letters decide: "ujamushi2" matches too, while a null
// name does not.
int Mgr::compareName(const char* name) { return name != nullptr && std::strncmp(name, "ujamushi", 8) == 0 ? 0 : -1; }

}  // namespace ItemUjamushi
}  // namespace Game
