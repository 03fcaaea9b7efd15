// Weed and pebble patches: the members' placement, the hits on them with
// the stone effect and the honey drops, the patch's frame, its manager's
// models and its generator record.
#include "Game/ItemWeed.h"

#include <cstring>

#include "Game/FlockItem.h"
#include "Game/ItemHoney.h"
#include "Game/ItemUjamushi.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "efx/efxTuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

constexpr const char* kSource = "src/plugProjectArvellU/itemWeed";
constexpr float kTwoPi = 6.2831855f;
// A threshold for the draw to exceed, so about 8 in 100 qualifying hits drop honey.
constexpr float kHoneyChance = 0.92f;

float randFloat() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

}  // namespace

namespace ItemWeed {

Mgr* mgr = nullptr;

// Draws a new angle at each call, so calling it again turns the member.
void Weed::makeMatrix() {
  const float angle = randFloat() * kTwoPi;
  mMatrix.makeSRT(mScale, Vector3f(0.0f, angle, 0.0f), *this);
}

void WeedMgr::setup(const Sys::Sphere& sphere, int kind) {
  mBoundSphere = sphere;
  for (int i = 0; i < getMaxObjects(); ++i) {
    Weed* weed = birthFlock();
    if (weed == nullptr) continue;
    // The index points into the manager's model table: 0 is the weed, 1 to 3 are the stones. A
    // draw of 0.5 gives 1.5, cut to 1, plus 1 = stone 2.
    weed->mModelIndex = kind == Item::kWeedKind ? 0 : static_cast<std::uint8_t>(static_cast<int>(randFloat() * 3.0f) + 1);
    // The radius is drawn evenly, so members crowd towards the middle: about half of them land
    // within half the radius, which is a quarter of the area.
    const float r = randFloat() * sphere.mRadius;
    const float theta = randFloat() * kTwoPi;
    weed->x = sphere.mPosition.x + r * sinByTable(theta);
    weed->y = sphere.mPosition.y;
    weed->z = sphere.mPosition.z + r * cosByTable(theta);
    weed->mOwner = this;
    weed->mScale = Vector3f(1.0f, 1.0f, 1.0f);
    weed->makeMatrix();
  }
  // Gives the active members a second random angle, which replaces the first and uses up one more
  // draw for each.
  for (int i = 0; i < getMaxObjects(); ++i) {
    if (isActive(i)) getMember(i)->makeMatrix();
  }
}

// ---- The patch ----

Item::Item() : mDummyShape(&mBaseTrMatrix) {
  mObjectTypeID = kTypeId;
  mFaceDir = 0.0f;
  FlockItem::makeSphere(*this, mDummyShape, kRadius);
  setPushable(false);
}

Item::~Item() {
  delete mFlockMgr;
  FlockItem::dropSphere(*this);
}

void Item::onInit(CreatureInitArg* arg) {
  BaseItem::onInit(arg);
  setPushable(false);
  if (machine() != nullptr) mFsm->start(this, 0, nullptr);
  setAlive(true);
  if (arg == nullptr) {
    Sys::panic(kSource, 194, "T2Assert");
    return;
  }
  auto* init = static_cast<InitArg*>(arg);
  mKind = init->mKind;
  // A patch that is initialised again gives up its old flock here. The new one is filled only by
  // setup(), through onItemSetPosition(), so the position has to be set after init().
  delete mFlockMgr;
  mFlockMgr = new WeedMgr(init->mCount);
}

void Item::onItemSetPosition() {
  FlockItem::placeSphere(*this);
  updateBoundSphere();
  if (mFlockMgr == nullptr) return;
  Sys::Sphere sphere;
  sphere.mPosition = mPosition;
  sphere.mRadius = kRadius;
  mFlockMgr->setup(sphere, mKind);
}

void Item::updateBoundSphere() {
  FlockItem::setRadius(*this, kRadius);
  // The patch is never pushed by what it touches.
  if (isPushable()) Sys::panic(kSource, 225, "ダメック\n");
}

// A patch dies when it has no flock or when its last member is gone. The count is read after the
// flock's update, so members that leave during it are already accounted for.
void Item::doAI() {
  FSMItem::doAI();
  FlockItem::followSphere(*this);
  if (mFlockMgr == nullptr) {
    setAlive(false);
    return;
  }
  mFlockMgr->update();
  if (mFlockMgr->getNumObjects() == 0) setAlive(false);
}

// Hits one member and reports through the interaction: mPosition is where it stood, mResult is 1
// for any nonzero result. The return value only says that the index named a member, so it is true
// even when the attack had no result.
bool Item::interactFlockAttack(InteractFlockAttack& interaction) {
  if (mFlockMgr == nullptr) return false;
  TFlock* flock = mFlockMgr->getFlockChecked(interaction.mIndex);
  if (flock == nullptr) return false;
  // Copied before the attack, because the effect and the honey below still need the place after
  // the member may have gone.
  const Vector3f position = *flock;
  interaction.mPosition = position;
  const int result = mFlockMgr->attackFlock(interaction.mIndex, interaction.mDamage);
  if (result == 1) {
    Creature* attacker = interaction.mCreature;
    // The stone effect needs both a plant creature as attacker and a patch that is not weed.
    if (attacker != nullptr && attacker->isTuff() && mKind != kWeedKind) {
      efx::Arg arg(position);
      efx::TStoneAttack().create(&arg);
    }
    if (randFloat() > kHoneyChance && ItemHoney::mgr != nullptr) {
      if (ItemHoney::Item* honey = ItemHoney::mgr->birth()) {
        ItemHoney::InitArg arg(0);
        honey->init(&arg);
        // The honey starts 10 units above the member and flies up at 200 with 30 sideways, in a
        // random direction.
        const float theta = randFloat() * 3.1415927f * 2.0f;
        honey->setPosition(position + Vector3f(0.0f, 10.0f, 0.0f), false);
        honey->setVelocity(Vector3f(30.0f * sinByTable(theta), 200.0f, 30.0f * cosByTable(theta)));
      }
    }
  }
  interaction.mResult = result != 0 ? 1 : 0;
  return true;
}

bool Item::getWorkRecord(WorkRecord& record) { return FlockItem::workRecord(mFlockMgr, mPosition, kRadius, record); }

bool Item::ignoresCollisionWith(Creature* other) { return FlockItem::ignoresCollisionWith(other); }

void Item::drawFlock(Viewport* viewport) {
  if (mFlockMgr == nullptr || mgr == nullptr) return;
  mFlockMgr->drawFlock(viewport, mgr->mModels, Mgr::kModels);
}

// ---- The manager ----

Mgr::Mgr() : NodeItemMgr<Item>(makeFourCharId("weed"), "草と小石") { mNode.setName("Weed"); }

// The models live on the floor's heap with the manager.
Mgr::~Mgr() {
  if (mArchive != nullptr) mArchive->dismount();
  mArchive = nullptr;
}

void Mgr::onLoadResources() {
  // The order is fixed by mModelIndex: weed first, then the three stones that setup() picks from.
  static constexpr const char* kModelNames[kModels] = {"weed1.bmd", "stone1.bmd", "stone2.bmd", "stone3.bmd"};
  mArchive = QKRArchive::mount("/user/Arvell/objects/weed/arc.szs", QKRArchive::kMountMem, nullptr, 1);
  if (mArchive == nullptr) return;
  for (int i = 0; i < kModels; ++i) {
    void* file = QKRFileLoader::findResource(kModelNames[i], mArchive);
    // A missing or unreadable model leaves its own slot unfilled and the others still load.
    if (file == nullptr) continue;
    const std::int32_t bytes = mArchive->dataSize(file);
    if (bytes <= 0) continue;
    mModels[i] = Q3DModelLoader::loadModel(file, static_cast<std::uint32_t>(bytes), 0x20000);
    if (mModels[i] == nullptr) continue;
    FlockItem::prepareDisplayLists(mModels[i]);
  }
}

void Mgr::doSimpleDraw(Viewport* viewport) {
  forEach([viewport](Item& item) { item.drawFlock(viewport); });
}

// Writes the count and then the kind, both as shorts; generatorRead() takes them back in the same
// order.
void Mgr::generatorWrite(Stream& stream, GenItemParm* parm) {
  auto* weed = static_cast<GenWeedParm*>(parm);
  if (weed == nullptr) {
    Sys::panic(kSource, 460, "T2Assert");
    return;
  }
  stream.writeIndent(stream.mTabCount);
  stream.writeShort(static_cast<std::int16_t>(weed->mCount));
  stream.printf("\t#うじゃ王数\r\n");
  stream.writeIndent(stream.mTabCount);
  stream.writeShort(weed->mKind);
  stream.printf("\t#石か草か\r\n");
}

void Mgr::generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) {
  auto* weed = static_cast<GenWeedParm*>(parm);
  if (weed == nullptr) {
    Sys::panic(kSource, 474, "T2Assert");
    return;
  }
  weed->mCount = boundRecordMembers(static_cast<std::int16_t>(stream.readShort()));
  // Records older than 0001 hold no kind. Reading one anyway would eat into the data that follows,
  // so the parameter keeps the value it had.
  if (localVersion >= makeFourCharId("0001")) weed->mKind = static_cast<std::int16_t>(stream.readShort());
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f&, GenItemParm* parm) {
  auto* weed = static_cast<GenWeedParm*>(parm);
  if (weed == nullptr) {
    Sys::panic(kSource, 484, "T2Assert");
    return nullptr;
  }
  Item* item = birth();
  if (item == nullptr) return nullptr;
  // init() creates the flock from the count and kind, and setPosition() then places the members,
  // so the two calls cannot be swapped.
  InitArg arg(weed->mCount, weed->mKind);
  item->init(&arg);
  item->setPosition(position, false);
  return item;
}

// Compares only the first four characters, so a longer name that starts with weed matches too. 0
// means a match, and a null name gives -1.
int Mgr::compareName(const char* name) { return name != nullptr && std::strncmp(name, "weed", 4) == 0 ? 0 : -1; }

}  // namespace ItemWeed
}  // namespace Game
