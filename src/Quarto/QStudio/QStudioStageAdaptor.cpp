// Stage adaptors for actors and cameras, their geometry and the creator
// that finds scene objects by name.
#include "Quarto/QStudio/QStudioStageAdaptor.h"

#include <cstring>
#include <functional>

#include "musl_math.h"
#include "support/QSUBytes.h"

namespace QStudio_QStage {
namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kRadiansToDegrees = 57.29577951308232;
// Counts the closing NUL, so names keep at most 127 bytes.
constexpr std::size_t kNameCapacity = 128;

using qsu::be32;

// A name from command data, cut at its NUL or the data's end.
void readName(const void* data, std::uint32_t size, char (&out)[kNameCapacity]) {
  // Names from the data need not end in a NUL, so one byte is reserved for it: a field of 200
  // bytes is cut to 127. A size of 0 gives an empty name.
  const std::size_t n = size < kNameCapacity - 1 ? size : kNameCapacity - 1;
  std::memcpy(out, data, n);
  out[n] = '\0';
}

// True if one of the first four bytes is not zero, so the integer 1 and the float 1.0 both count
// as on, whatever the byte order. Empty data is off. A float of -0.0 counts as on, because its
// sign bit is set.
bool truth(const void* data, std::uint32_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::uint32_t i = 0; i < size && i < 4; ++i) {
    if (p[i] != 0) return true;
  }
  return false;
}

// Searches objects of every kind. A missing system or a failed search gives null, which the
// callers store, so an unknown name clears the earlier parent.
QStage::TObject* findByName(QStage::TSystem* system, const void* data, std::uint32_t size) {
  if (system == nullptr) return nullptr;
  char name[kNameCapacity];
  readName(data, size, name);
  QStage::TObject* found = nullptr;
  return system->QSGFindObject(&found, name, QStage::kAny) == 0 ? found : nullptr;
}

// A node from a number (25), or a name (24) looked up on `owner`.
void readNode(QStage::TObject* owner, std::uint32_t dataType, const void* data, std::uint32_t size,
              std::int32_t* node) {
  // In all other cases the node keeps its value. A name can only be resolved on an owner, so the
  // command that sets the owner has to come before one that names a node.
  if (dataType == QStudio::kDataNumber && size >= 4) {
    *node = static_cast<std::int32_t>(be32(data));
  } else if (dataType == QStudio::kDataName && owner != nullptr) {
    char name[kNameCapacity];
    readName(data, size, name);
    *node = owner->getNodeIndex(name);
  }
}

// Changes the one flag and keeps the object's others. The object must not be null.
void setFlagDriven(QStage::TObject* object, bool on) {
  const std::uint32_t flags = object->getFlags();
  object->setFlags(on ? flags | QStage::kFlagDriven : flags & ~QStage::kFlagDriven);
}

void passData(QStage::TObject* object, const void* identifier, std::uint32_t length, const void* data,
              std::uint32_t size) {
  // The id is the first four bytes of the identifier, read as big-endian and filled up with zeros:
  // the two letters AB give 0x41420000. Without an identifier it is 0xFFFFFFFF.
  std::uint32_t id = 0xFFFFFFFF;
  if (identifier != nullptr && length != 0) {
    std::uint8_t bytes[4] = {};
    std::memcpy(bytes, identifier, length < 4 ? length : 4);
    id = be32(bytes);
  }
  object->setData(id, data, size);
}

// On false `out` may be unset, so callers must not use it.
bool nodeMatrix(const QStage::TObject* parent, std::int32_t node, QStage::TMatrix34 out) {
  return parent != nullptr && parent->getNodeMatrix(node, out);
}

QStage::TVec3 placed(const float (&m)[3][4], const QStage::TVec3& p) {
  float in[3] = {p.x, p.y, p.z};
  float out[3];
  QStudio::TControl::transformPosition(m, in, out);
  return {out[0], out[1], out[2]};
}

QStage::TVec3 vector3(const QStudio::TAdaptor& a, std::uint32_t first) {
  return {a.value(first), a.value(first + 1), a.value(first + 2)};
}

// Sets three variables in a row, starting at `first`, the counterpart of vector3.
void setImmediate(QStudio::TAdaptor& a, std::uint32_t first, const QStage::TVec3& v) {
  const float f[3] = {v.x, v.y, v.z};
  a.setVector3(first, first + 1, first + 2, f);
}

// Animation frames: played backwards with bits 8-15 of the mode equal to
// 1, then wrapped by the out-of-range function of the low byte over the
// end frame.
class TVVOutput_ANIMATION_FRAME_ : public QStudio::TVariableValue::TOutput {
 public:
  TVVOutput_ANIMATION_FRAME_(bool sub) : mSub(sub) {}
  void apply(float value, QStudio::TAdaptor* adaptor) const override {
    auto* a = static_cast<TAdaptor_actor*>(adaptor);
    if (a->mObject == nullptr) return;
    const std::uint32_t mode = mSub ? a->mSubAnimationFrameMode : a->mAnimationFrameMode;
    const float end = mSub ? a->mObject->getSubAnimationFrameMax() : a->mObject->getAnimationFrameMax();
    double v = value;
    // Turning round comes before wrapping, so the wrap works on the reversed frame. With end 30
    // and mode 0x0102, value 10 becomes 20, and function 2 then gets 20 and 30.
    if ((mode >> 8 & 0xFF) == 1) v = end - v;
    // An end frame of 0 or less leaves no range to wrap over, so the frame is passed on unwrapped.
    if (end > 0) v = QStudio::outsideFunction(mode & 0xFF)(v, end);
    if (mSub) {
      a->mObject->setSubAnimationFrame(static_cast<float>(v));
    } else {
      a->mObject->setAnimationFrame(static_cast<float>(v));
    }
  }

 private:
  bool mSub;
};

class TActorAnimationValue : public QStudio::TVariableValue::TOutput {
 public:
  void apply(float value, QStudio::TAdaptor* adaptor) const override {
    auto* a = static_cast<TAdaptor_actor*>(adaptor);
    if (a->mObject != nullptr) a->mObject->setAnimationValue(value);
  }
};

using TCameraSetter = void (QStage::TCamera::*)(float);
// One class serves all four camera settings: the member pointer picks the setter, and the adaptor
// passed to apply supplies the camera.
class TCameraValue : public QStudio::TVariableValue::TOutput {
 public:
  explicit TCameraValue(TCameraSetter setter) : mSetter(setter) {}
  void apply(float value, QStudio::TAdaptor* adaptor) const override {
    auto* a = static_cast<TAdaptor_camera*>(adaptor);
    if (auto* object = a->mObject; object != nullptr) std::invoke(mSetter, object, value);
  }

 private:
  TCameraSetter mSetter;
};

// These outputs hold no state of any one adaptor, so all actors and cameras share them. They are
// static, so the pointers given to setOutput stay valid.
const TVVOutput_ANIMATION_FRAME_ kAnimationFrame{false};
const TVVOutput_ANIMATION_FRAME_ kSubAnimationFrame{true};
const TActorAnimationValue kAnimationValue;
const TCameraValue kRoll{&QStage::TCamera::setRoll};
const TCameraValue kViewAngle{&QStage::TCamera::setViewAngle};
const TCameraValue kNear{&QStage::TCamera::setNear};
const TCameraValue kFar{&QStage::TCamera::setFar};

}  // namespace

// Gives the particle and sound adaptors the same lookup that the stage adaptors use.
QStage::TObject* findObjectByName(QStage::TSystem* system, const void* data, std::uint32_t size) {
  return findByName(system, data, size);
}

void readNodeIndex(QStage::TObject* owner, std::uint32_t dataType, const void* data, std::uint32_t size,
                   std::int32_t* node) {
  readNode(owner, dataType, data, size, node);
}

bool switchValue(const void* data, std::uint32_t size) { return truth(data, size); }

std::uint32_t frameCount(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType != QStudio::kDataValue || size < 4) return 0;
  const float f = qsu::beF32(data);
  // Zero, negative numbers and NaN all give 0 frames; 29.9 gives 29.
  if (!(f > 0)) return 0;
  // This is the largest float below 2 to the power of 32. Converting anything larger to 32 bits
  // would be undefined, so it is capped here.
  if (f >= 4294967040.0f) return 0xFFFFFF00u;
  return static_cast<std::uint32_t>(f);
}

// Builds move * Rz * Ry * Rx * scale from angles in degrees: a point is scaled, turned about x,
// then y, then z, and moved last. With r.y = 90 and scale 1, the point (0, 0, 1) lands on (1, 0,
// 0). decomposeMatrix relies on this order.
void composeMatrix(const QStage::TVec3& t, const QStage::TVec3& r, const QStage::TVec3& s, QStage::TMatrix34 m) {
  const float sx = musl_sinf(r.x * kDegreesToRadians), cx = musl_cosf(r.x * kDegreesToRadians);
  const float sy = musl_sinf(r.y * kDegreesToRadians), cy = musl_cosf(r.y * kDegreesToRadians);
  const float sz = musl_sinf(r.z * kDegreesToRadians), cz = musl_cosf(r.z * kDegreesToRadians);
  const float rot[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                           {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                           {-sy, cy * sx, cy * cx}};
  const float scale[3] = {s.x, s.y, s.z};
  const float move[3] = {t.x, t.y, t.z};
  for (int i = 0; i < 3; ++i) {
    // Scale multiplies whole columns, which is why decomposeMatrix can read it back as column
    // lengths.
    for (int j = 0; j < 3; ++j) m[i][j] = rot[i][j] * scale[j];
    m[i][3] = move[i];
  }
}

// Undoes composeMatrix. Scales come back as lengths and so are not negative: a mirrored matrix
// does not return its original factors, and shear is lost.
void decomposeMatrix(const QStage::TMatrix34 m, QStage::TVec3* t, QStage::TVec3* r, QStage::TVec3* s) {
  *t = {m[0][3], m[1][3], m[2][3]};
  float len[3];
  for (int j = 0; j < 3; ++j) len[j] = musl_sqrtf(m[0][j] * m[0][j] + m[1][j] * m[1][j] + m[2][j] * m[2][j]);
  *s = {len[0], len[1], len[2]};
  // A column of length 0 gets factor 0 in place of a division by zero, so its entries count as 0
  // in the angles below.
  const float kx = len[0] != 0 ? 1 / len[0] : 0;
  const float ky = len[1] != 0 ? 1 / len[1] : 0;
  const float kz = len[2] != 0 ? 1 / len[2] : 0;
  // By the layout in composeMatrix this entry is -sin(y), so g near 1 means y is near -90 degrees.
  const float g = m[2][0] * kx;
  // Reached about 0.16 degrees from a right angle. There the x and z turns share one axis and
  // cannot be told apart, so z is set to 0 and x takes the whole turn. The bound also keeps the
  // argument of musl_asinf within -1 to 1.
  constexpr float kEdge = 1.0f - 1.0f / 262144.0f;
  double x, y, z;
  if (g >= kEdge) {
    x = musl_atan2f(-m[0][1] * ky, m[1][1] * ky);
    y = -90.0 / kRadiansToDegrees;
    z = 0;
  } else if (g <= -kEdge) {
    x = musl_atan2f(m[0][1] * ky, m[1][1] * ky);
    y = 90.0 / kRadiansToDegrees;
    z = 0;
  } else {
    x = musl_atan2f(m[2][1] * ky, m[2][2] * kz);
    y = musl_asinf(-g);
    z = musl_atan2f(m[1][0] * kx, m[0][0] * kx);
  }
  *r = {static_cast<float>(x * kRadiansToDegrees), static_cast<float>(y * kRadiansToDegrees),
        static_cast<float>(z * kRadiansToDegrees)};
}

// Inverts the full 3x3 part through its cofactors, as a plain transpose would be wrong for scaled
// nodes. A matrix that doubles and moves x by 6 gives one that halves and moves x by -3. `out`
// must not be `m`, because the moves of m are still read after the first row of `out` is written.
bool invertMatrix(const QStage::TMatrix34 m, QStage::TMatrix34 out) {
  const float a = m[0][0], b = m[0][1], c = m[0][2];
  const float d = m[1][0], e = m[1][1], f = m[1][2];
  const float g = m[2][0], h = m[2][1], i = m[2][2];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A determinant of zero has no inverse, and the second test catches NaN. `out` is left untouched
  // in both cases.
  if (det == 0 || !(det == det)) return false;
  const float k = 1 / det;
  const float inv[3][3] = {{(e * i - f * h) * k, (c * h - b * i) * k, (b * f - c * e) * k},
                           {(f * g - d * i) * k, (a * i - c * g) * k, (c * d - a * f) * k},
                           {(d * h - e * g) * k, (b * g - a * h) * k, (a * e - b * d) * k}};
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) out[r][col] = inv[r][col];
    // The inverse move is the old move taken through the inverted 3x3 part and negated.
    out[r][3] = -(inv[r][0] * m[0][3] + inv[r][1] * m[1][3] + inv[r][2] * m[2][3]);
  }
  return true;
}

// Applies b first and then a, with an implied last row of 0 0 0 1; this is why a's move is added
// in column 3 only.
void multiplyMatrix(const QStage::TMatrix34 a, const QStage::TMatrix34 b, QStage::TMatrix34 out) {
  float r[3][4];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + (j == 3 ? a[i][3] : 0.0f);
    }
  }
  // The result is built in a local array, so `out` may be the same matrix as a or b.
  std::memcpy(out, r, sizeof r);
}

QStage::TVec3 transformPoint(const QStage::TMatrix34 m, const QStage::TVec3& p) {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// ---- actor ----

void TAdaptor_actor::prepare(const QStudio::TObject*) {
  mValues[1].setOutput(&kAnimationValue);
  mValues[0].setOutput(&kAnimationFrame);
  mValues[2].setOutput(&kSubAnimationFrame);
}

// Takes over the actor and loads its present state into the variables, so that the first update
// does not make it jump. This reverses what update does: the world pose is brought into the space
// of the parent's node or of the control.
void TAdaptor_actor::begin(const QStudio::TObject* object) {
  if (mObject == nullptr) return;
  setFlagDriven(mObject, true);
  QStage::TVec3 t, r, s;
  mObject->getTranslation(&t);
  mObject->getRotation(&r);
  mObject->getScaling(&s);
  const QStudio::TControl* control = object != nullptr ? object->getStudioControl() : nullptr;
  if (mParentOn) {
    // In mode 0 the adaptor does the parent's matrix work itself. In mode 1 the link was given to
    // the object by enableParent, so its values are used as they are.
    if (mParentMode == 0) {
      QStage::TMatrix34 node, inverse, local, relative;
      // Without an invertible node the variables, those of the animation included, keep their
      // earlier values. The actor is already marked as driven at this point.
      if (!nodeMatrix(mParent, mParentNode, node) || !invertMatrix(node, inverse)) return;
      composeMatrix(t, r, s, local);
      multiplyMatrix(inverse, local, relative);
      decomposeMatrix(relative, &t, &r, &s);
    }
  } else if (control != nullptr && control->mTransformOnGet) {
    t = placed(control->mGetMatrix, t);
    // update adds the set angle back. With a get angle of 90, an actor facing 120 is stored as 30.
    r.y -= control->mGetAngle;
  }
  setImmediate(*this, 3, t);
  setImmediate(*this, 6, r);
  setImmediate(*this, 9, s);
  const TImmediate list[] = {{1, mObject->getAnimationValue()},
                             {0, mObject->getAnimationFrame()},
                             {2, mObject->getSubAnimationFrame()},
                             {-1, 0}};
  setVariableImmediates(list);
}

// Gives control back by clearing the flag; the actor keeps the last pose it was sent.
void TAdaptor_actor::end(const QStudio::TObject*) {
  if (mObject != nullptr) setFlagDriven(mObject, false);
}

// Reads the pose from the variables, brings it into world space and sends it in one commit. The
// animation variables do not pass through here, as their outputs write to the actor directly.
void TAdaptor_actor::update(const QStudio::TObject* object, std::uint32_t) {
  if (mObject == nullptr) return;
  QStage::TVec3 t = vector3(*this, 3);
  QStage::TVec3 r = vector3(*this, 6);
  QStage::TVec3 s = vector3(*this, 9);
  const QStudio::TControl* control = object != nullptr ? object->getStudioControl() : nullptr;
  if (mParentOn) {
    if (mParentMode == 0) {
      QStage::TMatrix34 node, local, world;
      if (!nodeMatrix(mParent, mParentNode, node)) {
        // With no node the pose is not changed, but the commit still runs for the other values set
        // this frame.
        mObject->commit();
        return;
      }
      composeMatrix(t, r, s, local);
      // The node is on the left, so the local pose is applied first and then carried along by the
      // parent.
      multiplyMatrix(node, local, world);
      decomposeMatrix(world, &t, &r, &s);
    }
  } else if (control != nullptr && control->mTransformOnSet) {
    t = placed(control->mSetMatrix, t);
    r.y += control->mSetAngle;
  }
  mObject->setTranslation(t);
  mObject->setRotation(r);
  mObject->setScaling(s);
  mObject->commit();
}

void TAdaptor_actor::data(const QStudio::TObject*, const void* identifier, std::uint32_t identifierLength,
                          const void* data, std::uint32_t size) {
  if (mObject != nullptr) passData(mObject, identifier, identifierLength, data, size);
}

void TAdaptor_actor::setParentObject(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataName) mParent = findByName(mSystem, data, size);
}

void TAdaptor_actor::setParentNode(std::uint32_t dataType, const void* data, std::uint32_t size) {
  readNode(mParent, dataType, data, size, &mParentNode);
}

void TAdaptor_actor::enableParent(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType != QStudio::kDataValue) return;
  const bool on = truth(data, size);
  // Only a change counts. A new parent object, node or mode that arrives while the switch is on
  // does not reach the object in mode 1 until the switch goes off and on again.
  if (on == mParentOn) return;
  mParentOn = on;
  if (mParentMode == 1 && mObject != nullptr) {
    // Switching off passes null and node -1, which removes the link.
    mObject->setParent(on ? mParent : nullptr, on ? mParentNode : -1);
  }
}

// The mode should come before the command that switches the parent on, since enableParent looks at
// it only when it runs. Values other than 0 and 1 make neither update nor enableParent act on the
// parent.
void TAdaptor_actor::setParentMode(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataValue && size >= 4) mParentMode = be32(data);
}

void TAdaptor_actor::setRelationObject(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataName) mRelation = findByName(mSystem, data, size);
}

void TAdaptor_actor::setRelationNode(std::uint32_t dataType, const void* data, std::uint32_t size) {
  readNode(mRelation, dataType, data, size, &mRelationNode);
}

// The relation setters only store the object and node, and this call hands them over. Both have to
// be set first, and a later change needs another enable.
void TAdaptor_actor::enableRelation(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataValue && mObject != nullptr) {
    mObject->setRelation(truth(data, size), mRelation, mRelationNode);
  }
}

void TAdaptor_actor::setShape(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataNumber && size >= 4 && mObject != nullptr) {
    mObject->setShape(static_cast<std::int32_t>(be32(data)));
  }
}

void TAdaptor_actor::setAnimation(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataNumber && size >= 4 && mObject != nullptr) {
    mObject->setAnimation(static_cast<std::int32_t>(be32(data)));
  }
}

void TAdaptor_actor::setSubAnimation(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataNumber && size >= 4 && mObject != nullptr) {
    mObject->setSubAnimation(static_cast<std::int32_t>(be32(data)));
  }
}

// Only stored here; the frame output reads it each time a value is applied, so a change shows with
// the next frame value.
void TAdaptor_actor::setAnimationFrameMode(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataValue && size >= 4) mAnimationFrameMode = be32(data);
}

void TAdaptor_actor::setSubAnimationFrameMode(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataValue && size >= 4) mSubAnimationFrameMode = be32(data);
}

// ---- camera ----

void TAdaptor_camera::prepare(const QStudio::TObject*) {
  mValues[7].setOutput(&kRoll);
  mValues[6].setOutput(&kViewAngle);
  mValues[8].setOutput(&kNear);
  mValues[9].setOutput(&kFar);
}

// Position and target are handled apart, each with its own parent and node. If one cannot be
// brought into its parent's space, only that vector is left unset, and the other one and the lens
// values are still loaded.
void TAdaptor_camera::begin(const QStudio::TObject* object) {
  if (mObject == nullptr) return;
  setFlagDriven(mObject, true);
  const QStudio::TControl* control = object != nullptr ? object->getStudioControl() : nullptr;
  const bool onGet = control != nullptr && control->mTransformOnGet;
  QStage::TVec3 p;
  mObject->getPosition(&p);
  bool have = true;
  if (mParentOn) {
    // The mode applies to the position only. The target's parent is always worked out through
    // matrices.
    if (mParentMode == 0) {
      QStage::TMatrix34 node, inverse;
      // The inverse is tried only after the node was found, so an unset matrix is not read.
      have = nodeMatrix(mParent, mParentNode, node) && invertMatrix(node, inverse);
      if (have) p = transformPoint(inverse, p);
    }
  } else if (onGet) {
    p = placed(control->mGetMatrix, p);
  }
  if (have) setImmediate(*this, 0, p);
  QStage::TVec3 target;
  mObject->getTarget(&target);
  have = true;
  if (mTargetParentOn) {
    QStage::TMatrix34 node, inverse;
    have = nodeMatrix(mTargetParent, mTargetParentNode, node) && invertMatrix(node, inverse);
    if (have) target = transformPoint(inverse, target);
  } else if (onGet) {
    target = placed(control->mGetMatrix, target);
  }
  if (have) setImmediate(*this, 3, target);
  const TImmediate list[] = {{6, mObject->getViewAngle()},
                             {7, mObject->getRoll()},
                             {8, mObject->getNear()},
                             {9, mObject->getFar()},
                             {-1, 0}};
  setVariableImmediates(list);
}

void TAdaptor_camera::end(const QStudio::TObject*) {
  if (mObject != nullptr) setFlagDriven(mObject, false);
}

// The reverse of begin: both points go from their parent's or the control's space to the world.
// View angle, roll, near and far are sent by their own outputs.
void TAdaptor_camera::update(const QStudio::TObject* object, std::uint32_t) {
  if (mObject == nullptr) return;
  const QStudio::TControl* control = object != nullptr ? object->getStudioControl() : nullptr;
  const bool onSet = control != nullptr && control->mTransformOnSet;
  QStage::TVec3 p = vector3(*this, 0);
  bool send = true;
  if (mParentOn) {
    if (mParentMode == 0) {
      QStage::TMatrix34 node;
      send = nodeMatrix(mParent, mParentNode, node);
      if (send) p = transformPoint(node, p);
    }
  } else if (onSet) {
    p = placed(control->mSetMatrix, p);
  }
  // If the node is missing, the camera keeps the last position it was given; the target is still
  // handled below.
  if (send) mObject->setPosition(p);
  QStage::TVec3 target = vector3(*this, 3);
  send = true;
  if (mTargetParentOn) {
    QStage::TMatrix34 node;
    send = nodeMatrix(mTargetParent, mTargetParentNode, node);
    if (send) target = transformPoint(node, target);
  } else if (onSet) {
    target = placed(control->mSetMatrix, target);
  }
  if (send) mObject->setTarget(target);
  mObject->commit();
}

void TAdaptor_camera::data(const QStudio::TObject*, const void* identifier, std::uint32_t identifierLength,
                           const void* data, std::uint32_t size) {
  if (mObject != nullptr) passData(mObject, identifier, identifierLength, data, size);
}

void TAdaptor_camera::setParentObject(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataName) mParent = findByName(mSystem, data, size);
}

void TAdaptor_camera::setParentNode(std::uint32_t dataType, const void* data, std::uint32_t size) {
  readNode(mParent, dataType, data, size, &mParentNode);
}

// Unlike the actor's version this has no test for a change, so in mode 1 a repeated switch passes
// the current parent and node on again.
void TAdaptor_camera::enableParent(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType != QStudio::kDataValue) return;
  mParentOn = truth(data, size);
  if (mParentMode == 1 && mObject != nullptr) {
    mObject->setParent(mParentOn ? mParent : nullptr, mParentOn ? mParentNode : -1);
  }
}

void TAdaptor_camera::setParentMode(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataValue && size >= 4) mParentMode = be32(data);
}

void TAdaptor_camera::setTargetParentObject(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataName) mTargetParent = findByName(mSystem, data, size);
}

void TAdaptor_camera::setTargetParentNode(std::uint32_t dataType, const void* data, std::uint32_t size) {
  readNode(mTargetParent, dataType, data, size, &mTargetParentNode);
}

// There is no mode for the target's parent, so the switch is only stored, and update applies it.
void TAdaptor_camera::enableTargetParent(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataValue) mTargetParentOn = truth(data, size);
}

// ---- creator ----

bool TCreateObject::create(QStudio::stb::TObject** object, const QStudio::stb::TBlock& block) {
  *object = nullptr;
  std::uint32_t kind;
  // Turns the block type into the kind of scene object to search for. Unknown types return false,
  // with *object already null.
  switch (block.type()) {
    case 0x51414354u: kind = QStage::kActor; break;         // "QACT"
    case 0x51434D52u: kind = QStage::kCamera; break;        // "QCMR"
    case 0x5141424Cu: kind = QStage::kAmbientLight; break;  // "QABL"
    case 0x514C4954u: kind = QStage::kLight; break;         // "QLIT"
    case 0x51464F47u: kind = QStage::kFog; break;           // "QFOG"
    default: return false;
  }
  if (mSystem == nullptr) return false;
  char name[kNameCapacity];
  readName(block.identifier(), block.identifierLength(), name);
  QStage::TObject* found = nullptr;
  const std::int32_t result = mSystem->QSGFindObject(&found, name, kind);
  // Result 2 counts as handled: the caller gets true but no object, so it has to test *object as
  // well as the return value.
  if (result == 2) return true;
  // An object of another kind than asked for is not driven.
  if (result != 0 || found == nullptr || found->getType() != kind) return false;
  // The type test above makes the casts to the concrete object classes valid from here on.
  if (kind == QStage::kActor) {
    auto* adaptor = new TAdaptor_actor(mSystem, static_cast<QStage::TActor*>(found));
    if (adaptor == nullptr) return true;
    auto* made = new QStudio::TObject_actor(block, adaptor);
    if (made == nullptr) {
      delete adaptor;
      return true;
    }
    // prepare belongs after construction, since it receives the finished object.
    adaptor->prepare(made);
    *object = made;
    return true;
  }
  if (kind == QStage::kCamera) {
    auto* adaptor = new TAdaptor_camera(mSystem, static_cast<QStage::TCamera*>(found));
    if (adaptor == nullptr) return true;
    auto* made = new QStudio::TObject_camera(block, adaptor);
    if (made == nullptr) {
      delete adaptor;
      return true;
    }
    adaptor->prepare(made);
    *object = made;
    return true;
  }
  // The three remaining kinds share one ending, so their results are kept in base pointers. The
  // typed pointers inside the branches are needed for the constructors.
  QStudio::TAdaptor* adaptor = nullptr;
  QStudio::TObject* made = nullptr;
  if (kind == QStage::kLight) {
    auto* a = new TAdaptor_light(mSystem, static_cast<QStage::TLight*>(found));
    adaptor = a;
    if (a != nullptr) made = new QStudio::TObject_light(block, a);
  } else if (kind == QStage::kAmbientLight) {
    auto* a = new TAdaptor_ambientLight(mSystem, static_cast<QStage::TAmbientLight*>(found));
    adaptor = a;
    if (a != nullptr) made = new QStudio::TObject_ambientLight(block, a);
  } else {
    auto* a = new TAdaptor_fog(mSystem, static_cast<QStage::TFog*>(found));
    adaptor = a;
    if (a != nullptr) made = new QStudio::TObject_fog(block, a);
  }
  if (made == nullptr) {
    delete adaptor;
    return true;
  }
  adaptor->prepare(made);
  *object = made;
  return true;
}

// Opens the local helper to other adaptors. The object must not be null, as its flags are read at
// once.
void setObjectDriven(QStage::TObject* object, bool on) { setFlagDriven(object, on); }

// As above, the caller checks the object for null; the identifier may be null or empty.
void passObjectData(QStage::TObject* object, const void* identifier, std::uint32_t length, const void* data,
                    std::uint32_t size) {
  passData(object, identifier, length, data, size);
}

}  // namespace QStudio_QStage
