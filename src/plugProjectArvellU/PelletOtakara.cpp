// Treasures: their sound object, the versus colour and marble number of
// the flower and marbles, the carry music linked to a nest, and the
// generator record of treasures and items.
#include "Game/PelletMgr.h"
#include "Game/ShadowMgr.h"

#include <cstdint>
#include <cstring>

#include "Game/BaseGameSection.h"
#include "Game/FrameCopyTexture.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/Onyon.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"
#include "TSM/Otakara.h"
#include "sysVTU/ShapeModel.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

// Stores and reads a config index for treasures and items, births a pellet from it, and runs a
// treasure's hooks for drawing and carry sound. Construction makes the sound object and clears the
// fields that the model and kind hooks fill later; the material and texture index found when the
// model is made are then used when the shape is entered. The carry hooks reach the sound object
// through one checked cast, and in versus a carry starts or resumes only after the link to a nest
// has succeeded.
void IndexedPelletMgr::writeIndex(Stream& stream, PelletGenParm* parm) {
  stream.writeShort(static_cast<std::int16_t>(parm != nullptr ? parm->mConfigIndex : 0));
  stream.printf("\t# config index\r\n");
}

void IndexedPelletMgr::readIndex(Stream& stream, PelletGenParm* parm) {
  // The index was written as a signed short and is taken back unsigned: 40000 goes out as -25536
  // and is 40000 again here. It is read before the null test to keep the stream in step.
  const std::uint16_t index = stream.readShort();
  if (parm != nullptr) parm->mConfigIndex = index;
}

Pellet* IndexedPelletMgr::birthAt(BasePelletMgr& mgr, const Vector3f& position, const Vector3f& rotation,
                                  PelletGenParm* parm) {
  if (pelletMgr == nullptr || parm == nullptr) return nullptr;
  // A record's index outside the list is fatal.
  PelletConfigList* list = mgr.getConfigList();
  PelletConfig* config = list != nullptr ? list->getPelletConfigAt(parm->mConfigIndex) : nullptr;
  if (config == nullptr) return nullptr;
  PelletInitArg arg;
  arg.mConfigName = config->mParms.mName.mData;
  // An index means something only within one manager's list, so the manager's id goes along with
  // it.
  arg.mListKind = mgr.mId;
  arg.mConfigIndex = parm->mConfigIndex;
  Pellet* pellet = pelletMgr->birth(arg);
  if (pellet == nullptr) return nullptr;
  Vector3f at = position;
  // Places the pellet by half its height above the floor, whatever y the caller gave; without a
  // map the given y stays.
  if (mapMgr != nullptr) at.y = mapMgr->getHeight(at) + config->mParms.mHeight() * 0.5f;
  pellet->setPosition(at, false);
  Matrix34 orientation;
  orientation.makeRT(at, rotation);
  pellet->setOrientation(orientation);
  return pellet;
}

namespace PelletOtakara {

namespace {
// False without a game system, so the callers then take the path for the other modes.
bool versus() { return gameSystem != nullptr && gameSystem->isVersusMode(); }
}  // namespace

void Object::postConstruct() {
  // The test on mSoundObj keeps a second call from replacing an object that is still owned; the
  // Pellet destructor deletes it. The mode is handed over here, at construction.
  if (TSM::ObjMgr::sInstance != nullptr && mSoundObj == nullptr) mSoundObj = new TSM::PelletOtakara(this, versus());
  if (shadowMgr != nullptr) shadowMgr->addShadow(this);
  mIndirectMaterial = nullptr;
  // 0xFFFF and -1 stand for "none" until onModelCreated finds a texture and onKindInit a colour.
  mFbTexIndex = 0xFFFF;
  mVsColour = -1;
}

void Object::onModelCreated() {
  PelletConfig* config = getConfig();
  Q3DModelData* data = mModel != nullptr && mModel->mModel != nullptr ? mModel->mModel->getModelData() : nullptr;
  // Only indirect mode 2 needs the material and texture looked up below. For other configs both
  // are cleared, so that onEntryShape, which tests the material first, leaves the model alone.
  if (config == nullptr || config->mIndirectMode != 2) {
    mIndirectMaterial = nullptr;
    mFbTexIndex = 0xFFFF;
    return;
  }
  if (data == nullptr) return;
  Q3DMaterialTable& materials = data->getMaterialTable();
  const std::int32_t material =
      materials.mMaterialName != nullptr ? materials.mMaterialName->getIndex("indirect_tex") : -1;
  mIndirectMaterial = material >= 0 ? materials.getMaterialNodePointer(static_cast<std::uint16_t>(material)) : nullptr;
  // Every texture name is compared: the last match wins; none keeps the
  // index as it was.
  if (const QUTNameTab* textures = materials.mTextureName) {
    for (std::uint16_t i = 0; i < textures->getCount(); ++i) {
      const char* name = textures->getName(i);
      if (name != nullptr && std::strcmp(name, "fbtex") == 0) mFbTexIndex = i;
    }
  }
}

void Object::entryShape() {
  if (mModel == nullptr || mModel->mModel == nullptr) return;
  BaseGameSection* section = gameSystem != nullptr ? gameSystem->mSection : nullptr;
  PelletConfig* config = getConfig();
  // The creature being appraised is entered like an ordinary model, even when its config has
  // indirect mode 2.
  const bool ownBuffer = section != nullptr && section->mAppraisalCreature != this && config != nullptr &&
                         config->mIndirectMode == 2;
  if (!ownBuffer) {
    mModel->mModel->entry();
    return;
  }
  section->setDrawBuffer(8);
  mModel->mModel->entry();
  // The buffer is switched for this one entry; without going back to 0, shapes entered next would
  // follow the treasure into buffer 8.
  section->setDrawBuffer(0);
}

void Object::onEntryShape() {
  if (mIndirectMaterial == nullptr || gameSystem == nullptr || gameSystem->mMode == kModeVersus ||
      gameSystem->mMode == 3) {
    return;
  }
  Q3DModel* model = mModel != nullptr ? mModel->mModel : nullptr;
  if (model == nullptr) return;
  // The camera's view with its depth row cleared: the picture behind the
  // treasure as seen from the camera.
  float effect[4][4] = {};
  effect[3][3] = 1.0f;
  BaseGameSection* section = gameSystem->mSection;
  Graphics* graphics = section != nullptr ? section->mGraphics : nullptr;
  Viewport* viewport = graphics != nullptr ? graphics->mCurrentViewport : nullptr;
  Matrix34* view = viewport != nullptr && viewport->mCamera != nullptr ? viewport->mCamera->getViewMatrix(false) : nullptr;
  if (view != nullptr) {
    // Two of the view's rows are copied and the third stays zero, so a point comes out as (view x,
    // view y, 0, 1). Without a camera the first two rows stay zero as well.
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 4; ++c) effect[r][c] = view->mMatrix[r][c];
    }
  }
  model->calcMaterial();
  Q3DTexGenBlock* texGens = mIndirectMaterial->mTexGenBlock;
  if (Q3DTexMtx* matrix = texGens != nullptr ? texGens->getTexMtx(1) : nullptr) {
    // Copies all 16 floats, 64 bytes, so mEffect has to be a full 4 by 4 float matrix.
    std::memcpy(matrix->mEffect, effect, sizeof effect);
  }
  const auto* copy = static_cast<const QUTTexture*>(gameSystem->mFrameBufferTexture);
  const Q3DTexture* textures = model->getModelData()->getMaterialTable().getTexture();
  const std::uint8_t* entry = textures != nullptr ? textures->getImage(mFbTexIndex) : nullptr;
  // If the copied picture, its header or the texture entry is missing, the texture is left as it
  // is; the material calculation and the matrix above have already taken effect by then.
  if (copy == nullptr || copy->getHeader() == nullptr || entry == nullptr) return;
  // The model data's texture headers are the loaded file's own bytes.
  pointTextureAtCopy(const_cast<std::uint8_t*>(entry), copy->getHeader());
}

// Gives the sound object as its own type, or null if it is missing or of another kind, so callers
// need a single test. The line passed in is the caller's, which makes the panic name the hook that
// asked.
TSM::PelletOtakara* Object::sound(int line) {
  if (mSoundObj == nullptr) return nullptr;
  auto* object = static_cast<TSM::Creature*>(mSoundObj);
  if (object->getKind() != TSM::Creature::kPelletOtakara) {
    Sys::panic(kFile, line, "T2Assert");
    return nullptr;
  }
  return static_cast<TSM::PelletOtakara*>(object);
}

void Object::onKindInit(PelletInitArg*) {
  TSM::PelletOtakara* s = sound(__LINE__);
  if (s != nullptr) s->mCarryState = 0;
  // Outside versus the carry state is reset to 0 but the colour is not touched here.
  if (!versus()) return;
  const struct {
    std::uint8_t character;
    std::int8_t colour;
    int marble;
  } kinds[] = {{kVsFlower, 2, 1}, {kVsRedMarble, 1, 2}, {kVsBlueMarble, 0, 3}, {kVsYellowMarble, 2, 4}};
  mVsColour = -1;
  // A blue marble gets colour 0 and carry state 3. The flower and the yellow marble share colour 2
  // and are told apart by their carry states, 1 and 4; a kind outside the table keeps colour -1
  // and state 0.
  for (const auto& k : kinds) {
    if (mVsKind != k.character) continue;
    mVsColour = k.colour;
    if (s != nullptr) s->mCarryState = k.marble;
  }
}

bool Object::linkVersusNest(TSM::PelletOtakara* s) {
  const int goal = mGoalColour;
  // No goal nest: the link stays as it is.
  if (goal != 0 && goal != 1) return false;
  Onyon* nest = (goal == 0 || goal == 1) && ItemOnyon::mgr != nullptr ? ItemOnyon::mgr->mSlots[goal] : nullptr;
  bool linked = false;
  switch (mVsKind) {
    // A red marble, colour 1, links only with goal 0, and a blue one, colour 0, only with goal 1:
    // the slot that is not its own number. The flower and the yellow marble link with either.
    case kVsRedMarble:
      linked = goal == 0;
      break;
    case kVsBlueMarble:
      linked = goal == 1;
      break;
    case kVsFlower:
    case kVsYellowMarble:
      linked = goal == 0 || goal == 1;
      break;
    default:
      break;
  }
  // Carried towards its goal: the carry music of that nest's side (what
  // is carried, set at birth, chooses the director).
  s->setCarryTarget(linked ? nest : nullptr, goal == 1 ? 1 : 0);
  // A goal that fits but has no nest object still reports false, so the caller starts no music for
  // it.
  return linked && nest != nullptr;
}

void Object::onCarryStart() {
  TSM::PelletOtakara* s = sound(__LINE__);
  if (s == nullptr) return;
  // In versus only a treasure linked to an existing nest starts.
  if (!versus() || linkVersusNest(s)) s->onEventStart();
}

// Passes the same versus test as onCarryStart, since the goal may differ by now, but links the
// music again instead of starting the event.
void Object::onCarryRestart() {
  TSM::PelletOtakara* s = sound(__LINE__);
  if (s == nullptr) return;
  if (!versus() || linkVersusNest(s)) s->link();
}

void Object::onCarryEnd() {
  if (TSM::PelletOtakara* s = sound(__LINE__)) s->unlink();
}

// Reached from PelletGoalState::init as the suction into the nest begins.
void Object::onSuckStart() {
  if (TSM::PelletOtakara* s = sound(__LINE__)) s->onEventEnd();
}

}  // namespace PelletOtakara
}  // namespace Game
