// Stage adaptors for lights, ambient lights and fog.
#include <cstring>
#include <functional>

#include "Quarto/QStudio/QStudioStageAdaptor.h"
#include "musl_math.h"

namespace QStudio_QStage {
namespace {

// Carries studio variables to and from stage lights, ambient lights and fog. On begin an adaptor
// marks its stage object as driven and seeds its variables from the object's present state; update
// writes the variables back and then commits, and end takes the mark off again. Variables 0 to 3
// hold the colour for the three adaptors. A light adds position and direction, the latter either
// as angles or as a target point, and the outputs attached in prepare record which form is in
// force. Fog distances skip update: their outputs write straight to the fog object.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr std::uint32_t kColour[4] = {0, 1, 2, 3};

// Leaves out column 3, the translation, so a direction is turned by the matrix but not shifted.
QStage::TVec3 turned(const float (&m)[3][4], const QStage::TVec3& d) {
  return {m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z, m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
          m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
}

// Adds the translation after the turn. With an unturned matrix whose column 3 is (5, 0, 0), the
// point (1, 2, 3) becomes (6, 2, 3), while turned() would leave it unchanged.
QStage::TVec3 placed(const float (&m)[3][4], const QStage::TVec3& p) {
  const QStage::TVec3 r = turned(m, p);
  return {r.x + m[0][3], r.y + m[1][3], r.z + m[2][3]};
}

// The byte order r, g, b, a has to match the indices in kColour, and colourVariables() reads back
// in the same order.
void setColourVariables(QStudio::TAdaptor& a, const QStage::TColour& c) {
  const std::uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
  a.setColour(kColour, bytes);
}

QStage::TColour colourVariables(const QStudio::TAdaptor& a) {
  std::uint8_t bytes[4];
  a.getColour(kColour, bytes);
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Null when there is no object or it has no control; callers then skip the matrix step.
const QStudio::TControl* studioControl(const QStudio::TObject* object) {
  return object != nullptr ? object->getStudioControl() : nullptr;
}

// The variables that make the light's direction come from the angles (10,
// 11) or from the target point (7, 8, 9).
class TVVOutput_direction_ : public QStudio::TVariableValue::TOutput {
 public:
  explicit TVVOutput_direction_(std::uint32_t mode) : mMode(mode) {}
  // The value itself is ignored; what counts is that the output was applied. The last one applied
  // decides the mode. The cast is unchecked, so attach this output to light adaptors only.
  void apply(float, QStudio::TAdaptor* adaptor) const override {
    static_cast<TAdaptor_light*>(adaptor)->mDirectionMode = mMode;
  }

 private:
  std::uint32_t mMode;
};

// These two hold no state of any one light, so prepare can give the same pair to every adaptor.
const TVVOutput_direction_ kAnglesOutput{TAdaptor_light::kFromAngles};
const TVVOutput_direction_ kTargetOutput{TAdaptor_light::kFromTarget};

using TFogSetter = void (QStage::TFog::*)(float);
class TFogValue : public QStudio::TVariableValue::TOutput {
 public:
  explicit TFogValue(TFogSetter setter) : mSetter(setter) {}
  // Passes the value on at once through the setter, without a commit. With no stage object the
  // value is dropped.
  void apply(float value, QStudio::TAdaptor* adaptor) const override {
    auto* a = static_cast<TAdaptor_fog*>(adaptor);
    if (auto* object = a->mObject; object != nullptr) std::invoke(mSetter, object, value);
  }

 private:
  TFogSetter mSetter;
};

const TFogValue kStart{&QStage::TFog::setStartDistance};
const TFogValue kEnd{&QStage::TFog::setEndDistance};

}  // namespace

void TAdaptor_light::prepare(const QStudio::TObject*) {
  mValues[10].setOutput(&kAnglesOutput);
  mValues[11].setOutput(&kAnglesOutput);
  for (std::uint32_t i = 7; i <= 9; ++i) mValues[i].setOutput(&kTargetOutput);
}

void TAdaptor_light::begin(const QStudio::TObject* object) {
  if (mObject == nullptr) return;
  setObjectDriven(mObject, true);
  QStage::TColour colour;
  mObject->getColour(&colour);
  setColourVariables(*this, colour);
  QStage::TVec3 p, d;
  mObject->getPosition(&p);
  mObject->getDirection(&d);
  const QStudio::TControl* control = studioControl(object);
  // The matrix goes on before the angles and target are worked out, so that both describe the
  // transformed light.
  if (control != nullptr && control->mTransformOnGet) {
    p = placed(control->mGetMatrix, p);
    d = turned(control->mGetMatrix, d);
  }
  // The angle runs from +z towards +x, and the elevation is measured up from the xz plane. A
  // direction of (1, 0, 0) gives angle 90 and elevation 0.
  const float angle = static_cast<float>(musl_atan2f(d.x, d.z) * kRadiansToDegrees);
  const float elevation = static_cast<float>(musl_atan2f(d.y, musl_sqrtf(d.x * d.x + d.z * d.z)) * kRadiansToDegrees);
  // Both forms of the direction are seeded, so a sequence may drive either one from the same
  // start. The target is the position plus the direction. The entry with index -1 closes the list.
  const TImmediate list[] = {{4, p.x},         {5, p.y},         {6, p.z},         {10, angle}, {11, elevation},
                             {7, p.x + d.x}, {8, p.y + d.y}, {9, p.z + d.z}, {-1, 0}};
  setVariableImmediates(list);
}

void TAdaptor_light::end(const QStudio::TObject*) {
  if (mObject != nullptr) setObjectDriven(mObject, false);
}

void TAdaptor_light::update(const QStudio::TObject* object, std::uint32_t) {
  if (mObject == nullptr) return;
  mObject->setColour(colourVariables(*this));
  QStage::TVec3 p{value(4), value(5), value(6)};
  QStage::TVec3 d;
  if (mDirectionMode == kFromTarget) {
    // Taken before the position is transformed, because the target is in the same space as the
    // variables. A light at (0, 10, 0) aimed at the origin gets (0, -10, 0); the length is kept.
    d = {value(7) - p.x, value(8) - p.y, value(9) - p.z};
  } else if (mDirectionMode == kFromAngles) {
    const float a = value(10) * kDegreesToRadians;
    const float e = value(11) * kDegreesToRadians;
    // Reverses the angles computed in begin: angle 90 with elevation 0 gives (1, 0, 0). The result
    // has length 1, whatever length the direction had in begin.
    d = {musl_sinf(a) * musl_cosf(e), musl_sinf(e), musl_cosf(a) * musl_cosf(e)};
  }
  const QStudio::TControl* control = studioControl(object);
  // This flag and matrix are separate from the pair begin uses, so reading and writing can be
  // transformed independently.
  if (control != nullptr && control->mTransformOnSet) {
    p = placed(control->mSetMatrix, p);
    d = turned(control->mSetMatrix, d);
  }
  mObject->setPosition(p);
  mObject->setDirection(d);
  mObject->commit();
}

void TAdaptor_light::data(const QStudio::TObject*, const void* identifier, std::uint32_t identifierLength,
                          const void* data, std::uint32_t size) {
  if (mObject != nullptr) passObjectData(mObject, identifier, identifierLength, data, size);
}

void TAdaptor_light::enableLight(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType != QStudio::kDataValue || mObject == nullptr) return;
  bool on = false;
  // Any nonzero byte among the first four means on, so the width and byte order of the value do
  // not matter. Empty data means off.
  for (std::uint32_t i = 0; i < size && i < 4; ++i) on = on || static_cast<const std::uint8_t*>(data)[i] != 0;
  const std::uint32_t flags = mObject->getFlags();
  // Touches the light-on bit alone and keeps the other flags.
  mObject->setFlags(on ? flags | QStage::kFlagLightOn : flags & ~QStage::kFlagLightOn);
}

void TAdaptor_light::setLightType(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType != QStudio::kDataValue || size < 4 || mObject == nullptr) return;
  const auto* p = static_cast<const std::uint8_t*>(data);
  // The type is read as a big-endian word. The bytes 00 00 03 02 give 770, which is passed on as
  // 2; values outside 769 to 771 leave the light as it is.
  const std::uint32_t type = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
  if (type >= 769 && type <= 771) mObject->setLightType(static_cast<std::int32_t>(type - 768));
}

void TAdaptor_ambientLight::begin(const QStudio::TObject*) {
  if (mObject == nullptr) return;
  setObjectDriven(mObject, true);
  QStage::TColour colour;
  mObject->getColour(&colour);
  setColourVariables(*this, colour);
}

void TAdaptor_ambientLight::end(const QStudio::TObject*) {
  if (mObject != nullptr) setObjectDriven(mObject, false);
}

void TAdaptor_ambientLight::update(const QStudio::TObject*, std::uint32_t) {
  if (mObject == nullptr) return;
  mObject->setColour(colourVariables(*this));
  mObject->commit();
}

void TAdaptor_ambientLight::data(const QStudio::TObject*, const void* identifier, std::uint32_t identifierLength,
                                 const void* data, std::uint32_t size) {
  if (mObject != nullptr) passObjectData(mObject, identifier, identifierLength, data, size);
}

// Start and end distance are variables 4 and 5, the same indices that begin seeds.
void TAdaptor_fog::prepare(const QStudio::TObject*) {
  mValues[4].setOutput(&kStart);
  mValues[5].setOutput(&kEnd);
}

void TAdaptor_fog::begin(const QStudio::TObject*) {
  if (mObject == nullptr) return;
  setObjectDriven(mObject, true);
  QStage::TColour colour;
  mObject->getColour(&colour);
  setColourVariables(*this, colour);
  const TImmediate list[] = {{4, mObject->getStartDistance()}, {5, mObject->getEndDistance()}, {-1, 0}};
  setVariableImmediates(list);
}

void TAdaptor_fog::end(const QStudio::TObject*) {
  if (mObject != nullptr) setObjectDriven(mObject, false);
}

void TAdaptor_fog::update(const QStudio::TObject*, std::uint32_t) {
  if (mObject == nullptr) return;
  mObject->setColour(colourVariables(*this));
  mObject->commit();
}

void TAdaptor_fog::data(const QStudio::TObject*, const void* identifier, std::uint32_t identifierLength,
                        const void* data, std::uint32_t size) {
  if (mObject != nullptr) passObjectData(mObject, identifier, identifierLength, data, size);
}

}  // namespace QStudio_QStage
