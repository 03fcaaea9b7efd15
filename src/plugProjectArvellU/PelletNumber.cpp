// Number pellets: their colours, the glint a holder's release starts and
// their generator record of colour and size.
#include "Game/PelletMgr.h"
#include "Game/ShadowMgr.h"

#include "Game/MapMgr.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "sysVTU/ShapeModel.h"
#include "efx/efxTuff.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

// Tints a number pellet from its colour index and turns generator records into pellets standing on
// the floor. When the shape is entered, the object finds a material by name and hands it with its
// table colour to the recolouring function, which does nothing without a model and writes no
// colour for an index outside the material table. A record is read as colour, then size; the size
// picks the config index, and birth passes size and colour on to the pellet manager before placing
// the result.
void setMaterialColour(SysShape::Model* shape, int material, const PelletColour& colour) {
  Q3DModel* model = shape != nullptr ? shape->mModel : nullptr;
  Q3DModelData* data = model != nullptr ? model->getModelData() : nullptr;
  if (data == nullptr) return;
  Q3DMaterialTable& materials = data->getMaterialTable();
  Q3DMaterial* m = material >= 0 && material < materials.mMaterialNum
                       ? materials.getMaterialNodePointer(static_cast<std::uint16_t>(material))
                       : nullptr;
  if (m != nullptr && m->mTevBlock != nullptr) m->mTevBlock->setTevColor(0, Q3DColorS10{colour.r, colour.g, colour.b, colour.a});
  model->calcMaterial();
  model->diffMaterials();
}

namespace PelletNumber {

namespace {
// Blue, red, yellow.
constexpr PelletColour kColourTable[kColours] = {{0, 51, 255, 255}, {251, 17, 0, 255}, {255, 220, 52, 255}};
}  // namespace

void Object::postConstruct() {
  Pellet::postConstruct();
  // In the kit heap of the pellet pool, which it goes with.
  if (mGlint == nullptr) mGlint = new (4) efx::TPelkira_ver01(&mPosition);
  if (shadowMgr != nullptr) shadowMgr->addShadow(this);
}

PelletColour Object::getMaterialColour() {
  // The cast lets one comparison reject both ends: a colour of -1 turns into a huge unsigned value
  // and gets the default colour instead of reading before the table.
  if (static_cast<unsigned>(mColour) >= kColours) return PelletColour{};
  return kColourTable[mColour];
}

void Object::onEntryShape() {
  if (mModel == nullptr || mModel->mModel == nullptr) return;
  const QUTNameTab* names = mModel->mModel->getModelData()->getMaterialTable().mMaterialName;
  // Without a name table the index is -1, which fails the lower bound in setMaterialColour, so no
  // colour is written while the material calculation there still runs.
  setMaterialColour(mModel, names != nullptr ? names->getIndex("bpel1") : -1, getMaterialColour());
}

void Object::startKiraEffect(const Vector3f& position) {
  if (mGlint == nullptr) return;
  efx::ArgPelType arg(position, static_cast<std::uint32_t>(mConfigIndex));
  mGlint->create(&arg);
}

void Mgr::generatorWrite(Stream& stream, PelletGenParm* parm) {
  auto* number = static_cast<GenParm*>(parm);
  // Both bytes are written even without a parameter block, as colour 0 and size 1, so the record
  // keeps its length and holds a size that generatorRead accepts.
  stream.writeByte(static_cast<std::uint8_t>(number != nullptr ? number->mColour : 0));
  stream.writeByte(static_cast<std::uint8_t>(number != nullptr ? number->mSize : 1));
  stream.printf("\t# colour size\r\n");
}

void Mgr::generatorRead(Stream& stream, PelletGenParm* parm, std::uint32_t) {
  // Both bytes are taken before the null test, so the stream stays in step for its next reader
  // even when there is nowhere to store them.
  const int colour = stream.readByte();
  const int size = stream.readByte();
  auto* number = static_cast<GenParm*>(parm);
  if (number == nullptr) return;
  number->mColour = colour;
  number->mSize = size;
  // Sizes 1, 5, 10 and 20 become config indices 0 to 3: a record of colour 1 and size 10 ends with
  // mColour 1, mSize 10 and mConfigIndex 2.
  switch (size) {
    case 1:
      number->mConfigIndex = 0;
      break;
    case 5:
      number->mConfigIndex = 1;
      break;
    case 10:
      number->mConfigIndex = 2;
      break;
    case 20:
      number->mConfigIndex = 3;
      break;
    default:
      Sys::panic(kFile, __LINE__, "NumberPellet size %d error\n", size);
      number->mConfigIndex = 0;
      break;
  }
}

Pellet* Mgr::generatorBirth(const Vector3f& position, const Vector3f& rotation, PelletGenParm* parm) {
  if (pelletMgr == nullptr || parm == nullptr) return nullptr;
  auto* number = static_cast<GenParm*>(parm);
  PelletNumberInitArg arg(number->mSize, number->mColour);
  Pellet* pellet = pelletMgr->birth(arg);
  if (pellet == nullptr) return nullptr;
  Vector3f at = position;
  PelletConfig* config = pellet->getConfig();
  // Half the config's height above the floor: with the floor at 20 and a height of 10, y becomes
  // 25. The caller's y is kept if there is no map or config.
  if (mapMgr != nullptr && config != nullptr) at.y = mapMgr->getHeight(at) + config->mParms.mHeight() * 0.5f;
  pellet->setPosition(at, false);
  Matrix34 orientation;
  orientation.makeRT(at, rotation);
  pellet->setOrientation(orientation);
  return pellet;
}

}  // namespace PelletNumber
}  // namespace Game
