// The nests' manager: their files, their births into five slots, the
// colour lookup and their generator settings.
#include <cstdio>

#include "Game/CollPart.h"
#include "Game/GameSystem.h"
#include "Game/Onyon.h"
#include "Game/PlayData.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace {

// Given to Sys::panic with the line number by each resource check and by the colour lookup below.
constexpr const char* kFile = "onyonMgr";

// A model of the kind's own archive (none without the archive).
Q3DModelData* loadModelFrom(QKRArchive* archive, const char* name, std::uint32_t flags) {
  if (archive == nullptr) return nullptr;
  void* file = QKRFileLoader::findResource(name, archive);
  if (file == nullptr) return nullptr;
  const std::int32_t bytes = archive->dataSize(file);
  // The size is signed, so zero or a negative value is turned away before the cast could make it a
  // huge unsigned length.
  return bytes > 0 ? Q3DModelLoader::loadModel(file, static_cast<std::uint32_t>(bytes), flags) : nullptr;
}

// A colour animation of the archive on the model data's materials (none
// without the file).
Sys::MatTevRegAnimation* loadColour(QKRArchive* archive, const char* name, Q3DModelData* data) {
  if (archive == nullptr || data == nullptr) return nullptr;
  void* file = QKRFileLoader::findResource(name, archive);
  // A missing file becomes size zero, so one test below covers both a missing and an empty
  // resource.
  const std::int32_t bytes = file != nullptr ? archive->dataSize(file) : 0;
  if (bytes <= 0) return nullptr;
  auto* anim = new Sys::MatTevRegAnimation();
  if (anim != nullptr) anim->attachResource(file, static_cast<std::uint32_t>(bytes), data);
  return anim;
}

// The animation list and collision text of a kind from the item folder's
// "texts.szs".
void loadTexts(const char* folder, const char* animList, const char* collName, Q3DModelData* data,
               QKRArchive* models, SysShape::AnimMgr*& anims, CollPartFactory*& coll) {
  // The folder comes without its leading slash, which is added here: "user/Arvell/onyon" gives
  // "/user/Arvell/onyon/texts.szs".
  char path[128];
  std::snprintf(path, sizeof path, "/%s/texts.szs", folder);
  QKRArchive* texts = QKRArchive::mount(path, QKRArchive::kMountMem, QKRHeap::getSystemHeap(), 1);
  // Without the text archive both output references keep the values they had on entry.
  if (texts == nullptr) return;
  char name[64];
  std::snprintf(name, sizeof name, "/%s", animList);
  // The list text comes from this short-lived archive, while the animations it names are looked up
  // through the kind's model archive, so that one must be mounted first.
  anims = SysShape::AnimMgr::load(texts, name, models, data, nullptr);
  std::snprintf(name, sizeof name, "/%s", collName);
  coll = CollPartFactory::load(texts, name);
  texts->dismount();
}

}  // namespace

namespace ItemOnyon {

Mgr::Mgr() : NodeItemMgr<Onyon>(makeFourCharId("onyn"), "Onyon") { mNode.setName("Onyon"); }

Mgr::~Mgr() {
  // The loops take references to the pointers, so the null assignments clear the members
  // themselves and not copies.
  for (SysShape::AnimMgr*& anims : mAnimMgr) {
    delete anims;
    anims = nullptr;
  }
  for (CollPartFactory*& coll : mCollFactory) {
    delete coll;
    coll = nullptr;
  }
  for (Sys::MatTevRegAnimation*& colour : mColourAnims) {
    delete colour;
    colour = nullptr;
  }
  // Archives go last because the colour animations were attached to resource data found inside
  // them.
  for (QKRArchive*& archive : mArchives) {
    if (archive != nullptr) archive->dismount();
    archive = nullptr;
  }
}

// Fills the tables that birth reads, indexed by kind: 0 for the onyons, 1 for the pod, 2 for the
// ship. Within each kind the order is fixed: archive, model data, then colours and texts, since
// the later steps take the earlier results as arguments. It has to run before the first birth.
void Mgr::loadResources() {
  // Picks only between the plain and gold folders of the pod and the ship; without play data the
  // plain ones are used.
  const bool golden = playData != nullptr && playData->mGoldenShip;
  const bool versus = gameSystem != nullptr && gameSystem->isVersusMode();
  const bool challenge = gameSystem != nullptr && gameSystem->isChallengeMode();
  const bool inCave = gameSystem != nullptr && gameSystem->mIsInCave != 0;
  // The onyons.
  mArchives[0] = QKRArchive::mount("/user/Arvell/onyon/arc.szs", QKRArchive::kMountMem, nullptr, 1);
  mModelData[0] = loadModelFrom(mArchives[0], "goal.bmd", 0x240000);
  if (mModelData[0] == nullptr) Sys::panic(kFile, __LINE__, "goal.bmd not found !!\n");
  // The pod, only where it can be asked for.
  mPodLoaded = (challenge || (!versus && inCave)) ? 1 : 0;
  // Challenge mode always loads the pod, and otherwise a cave does unless the mode is versus. A
  // story cave gives 1, a versus cave 0, and story play above ground 0.
  if (mPodLoaded != 0) {
    mArchives[1] = QKRArchive::mount(golden ? "/user/Arvell/pod_gold/arc.szs" : "/user/Arvell/pod/arc.szs",
                                     QKRArchive::kMountMem, nullptr, 1);
    mModelData[1] = loadModelFrom(mArchives[1], "pot.bmd", 0x30);
    if (mModelData[1] == nullptr) Sys::panic(kFile, __LINE__, "pot.bmd not found !!\n");
  }
  // The onyons' colours play on the materials of their one model.
  static constexpr const char* kOnyonColours[3] = {"kidou_blue.brk", "kidou_red.brk", "kidou_yellow.brk"};
  if (mModelData[0] != nullptr) {
    SysShape::Model::enableMaterialAnimStatic(mModelData[0], 0);
    // The array index is the onyon colour, so 0 is blue, 1 red and 2 yellow. A colour file that
    // fails to load leaves a null entry without a panic, unlike the ship's below.
    for (int i = 0; i < 3; ++i) mColourAnims[i] = loadColour(mArchives[0], kOnyonColours[i], mModelData[0]);
  }
  loadTexts("user/Arvell/onyon", "onyonAnimMgr.txt", "onyonColl.txt", mModelData[0], mArchives[0], mAnimMgr[0],
            mCollFactory[0]);
  if (mPodLoaded != 0) {
    loadTexts(golden ? "user/Arvell/pod_gold" : "user/Arvell/pod", "animMgr.txt", "coll.txt", mModelData[1],
              mArchives[1], mAnimMgr[1], mCollFactory[1]);
  }
  // The ship.
  mArchives[2] = QKRArchive::mount(golden ? "/user/Arvell/ufo_gold/arc.szs" : "/user/Arvell/ufo/arc.szs",
                                   QKRArchive::kMountMem, nullptr, 1);
  mModelData[2] = loadModelFrom(mArchives[2], "ufo.bmd", 0x21020030);
  if (mModelData[2] == nullptr) Sys::panic(kFile, __LINE__, "ufo.bmd not found!\n");
  if (mModelData[2] != nullptr) {
    SysShape::Model::enableMaterialAnimStatic(mModelData[2], 0);
    static constexpr const char* kShipColours[2] = {"ufo.brk", "ufo_2.brk"};
    for (int i = 0; i < 2; ++i) {
      // The ship's two animations take consecutive entries from kShipColour on, in the same array
      // as the onyons' colours.
      mColourAnims[kShipColour + i] = loadColour(mArchives[2], kShipColours[i], mModelData[2]);
      if (mColourAnims[kShipColour + i] == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
    }
  }
  loadTexts(golden ? "user/Arvell/ufo_gold" : "user/Arvell/ufo", "animmgr.txt", "coll.txt", mModelData[2],
            mArchives[2], mAnimMgr[2], mCollFactory[2]);
}

namespace {

// Gives null when the kind has no model data, so callers must test the result before reaching into
// it.
SysShape::Model* makeModel(Q3DModelData* data, std::uint32_t flags) {
  return data != nullptr ? new SysShape::Model(data, flags, 2) : nullptr;
}

// The pod's and the ship's models are computed once and their material
// display lists built and locked (the ship's with diff lists first).
void finishModel(SysShape::Model* model, std::uint32_t diffFlags) {
  if (model == nullptr || model->mModel == nullptr) return;
  Q3DModel& kit = *model->mModel;
  // The pod passes 0 and skips this step; the ship passes its own flags.
  if (diffFlags != 0) kit.allocDiffDisplayLists(diffFlags);
  kit.calc();
  kit.makeMaterialDisplayLists();
  kit.lockMaterialPackets();
}

}  // namespace

// Builds one item of a kind from the tables loadResources filled, then registers it. The index
// matters only for kind 0, where it is the onyon colour. Kinds outside 0 to 2 give null.
Onyon* Mgr::birth(int kind, int index) {
  if (kind < 0 || kind > 2) return nullptr;
  auto* onyon = new Onyon();
  if (onyon == nullptr) return nullptr;
  onyon->init(nullptr);
  // Slots are per item while tables are per kind: onyon colour 2 goes to slot 2 but uses table 0,
  // which all three onyons share.
  const int slot = kind == 0 ? index : (kind == 1 ? Onyon::kPodKind : Onyon::kShipKind);
  const int table = kind;
  // Set before any startAnimation call, so those calls run with the kind's animation list in
  // place.
  onyon->mAnimator.mMgr = mAnimMgr[table];
  switch (kind) {
    case 0:
      onyon->startAnimation(0, false);
      onyon->mAnimSpeed = 30.0f;
      onyon->mModel = makeModel(mModelData[0], 0);
      if (onyon->mModel != nullptr && onyon->mModel->mModel != nullptr) {
        // The onyons are built on one shared model data, so the diff lists are allocated on each
        // one's own model.
        onyon->mModel->mModel->allocDiffDisplayLists(Onyon::kColourDiffFlags);
      }
      onyon->setKind(index);
      break;
    case 1:
      if (shadowMgr != nullptr) shadowMgr->addShadow(onyon);
      onyon->startAnimation(0, false);
      onyon->mAnimSpeed = 30.0f;
      onyon->mModel = makeModel(mModelData[1], 0);
      finishModel(onyon->mModel, 0);
      onyon->setKind(Onyon::kPodKind);
      break;
    default:
      onyon->startAnimation(0, false);
      onyon->mAnimSpeed = 0.0f;
      onyon->mModel = makeModel(mModelData[2], 0x80000);
      finishModel(onyon->mModel, 0x1000000);
      onyon->setKind(Onyon::kShipKind);
      break;
  }
  // A kind whose collision text was not loaded is born without a collision tree.
  if (mCollFactory[table] != nullptr) {
    onyon->mCollTree = new CollTree();
    if (onyon->mCollTree != nullptr) onyon->mCollTree->createFromFactory(nullptr, mCollFactory[table], nullptr);
  }
  if (kind == 0) onyon->markLegParts();
  if (kind == 2) onyon->setupPartAnimators();
  onyon->startIdleAnimation();
  // This comes after the idle animation so that the sleeping pose replaces it. It applies only in
  // story mode, to an onyon whose boot container is not yet recorded; speed zero then stops the
  // animation from advancing.
  if (kind == 0 && gameSystem != nullptr && gameSystem->isMode(kModeStory) && playData != nullptr &&
      !playData->hasBootContainer(index)) {
    // Asleep until a cut scene wakes it.
    onyon->startAnimation(4, false);
    onyon->mAnimSpeed = 0.0f;
  }
  // An index outside the slots still yields a live item in the manager's list, only without a
  // slot. A second birth for the same slot overwrites the pointer and leaves the earlier item in
  // the list.
  if (slot >= 0 && slot < 5) mSlots[slot] = onyon;
  add(onyon);
  onyon->postConstruct();
  return onyon;
}

// Reaches only the three onyon colours; any other index panics and gives null.
Onyon* Mgr::getOnyon(int colour) {
  if (colour < 0 || colour > 2) {
    Sys::panic(kFile, __LINE__, "illegal onyon index %d\n", colour);
    return nullptr;
  }
  return mSlots[colour];
}

// Writes the index and then the boot flag, the order in which generatorRead takes them back. Null
// settings are written as index 0 and flag 1, the same defaults generatorBirth assumes.
void Mgr::generatorWrite(Stream& stream, GenItemParm* parm) {
  auto* onyon = static_cast<GenOnyonParm*>(parm);
  stream.writeIndent(stream.mTabCount);
  stream.writeInt(onyon != nullptr ? onyon->mOnyonIndex : 0);
  stream.printf("\t# onyon index\r\n");
  stream.writeIndent(stream.mTabCount);
  stream.writeByte(onyon == nullptr || onyon->mAfterBoot ? 1 : 0);
  stream.printf("\t# after boot? true==1\r\n");
}

void Mgr::generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) {
  auto* onyon = static_cast<GenOnyonParm*>(parm);
  // Values are read even when there are no settings to store them in, so the stream stays in step
  // for whatever follows.
  const int index = stream.readInt();
  if (onyon != nullptr) onyon->mOnyonIndex = index;
  // Data of version "0000" has no boot flag; reading one would consume the next field, so
  // mAfterBoot keeps its present value.
  if (localVersion > makeFourCharId("0000")) {
    const std::uint8_t afterBoot = stream.readByte();
    // Only exactly 1 counts as true; a byte of 2 reads as false.
    if (onyon != nullptr) onyon->mAfterBoot = afterBoot == 1;
  }
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) {
  auto* onyon = static_cast<GenOnyonParm*>(parm);
  const int index = onyon != nullptr ? onyon->mOnyonIndex : 0;
  int kind = 0;
  int colour = 0;
  // Turns the saved index into a kind and colour: 2 becomes kind 0 colour 2, 3 the pod, 4 the
  // ship. Index 0 and any unknown value, such as 7, fall back to onyon colour 0.
  if (index == 1 || index == 2) {
    colour = index;
  } else if (index == 3) {
    kind = 1;
  } else if (index == 4) {
    kind = 2;
  }
  if (kind == 0) {
    const bool held = playData != nullptr && playData->hasContainer(colour);
    const bool afterBoot = onyon == nullptr || onyon->mAfterBoot;
    // An onyon appears only when its flag agrees with the play data. With colour 1 already held, a
    // generator flagged after boot gives birth and one flagged before boot returns null; while it
    // is not held, the reverse happens. The pod and the ship skip this test.
    if (held != afterBoot) return nullptr;
  }
  Onyon* nest = birth(kind, colour);
  if (nest == nullptr) return nullptr;
  // Only the rotation about the y axis is used; the x and z parts are ignored.
  nest->setFaceDir(rotation.y);
  nest->setPosition(position, false);
  return nest;
}

}  // namespace ItemOnyon

}  // namespace Game
