// File: Quarto/QStudio/QStudioAdaptor.h
//
// Studio adaptors: each studio object owns one; it holds the object's
// animated variables, brings them up to date every frame and passes them
// to whatever the scene drives. The kinds add the operations that their
// object's commands call, each taking (data type, data, size); the base
// bodies do nothing.
// Threads: the one playing the cut scene.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QStudio/QStudioVariable.h"

namespace QStudio {

// Keeps one bounds-checked array of variables behind a common base and adds a layer of overridable
// operations for each kind of object. A derived adaptor embeds its array and hands the base its
// address and length, so the shared setters, getters and per-frame update work without knowing the
// kind. Command paragraphs arrive through the studio object that owns the adaptor and either store
// into variables by index or call an operation of the kind. A scene-specific subclass overrides
// the operations it supports, as the message adaptor does with setMessage.
class TObject;

// Data types: the low 5 bits of a command paragraph's type.
constexpr std::uint32_t kDataNone = 1;
// Values, times and function-value indices (2, 3 and 18) take one 4-byte item per variable in
// setVariableValues, so three indices need at least 12 bytes of data.
constexpr std::uint32_t kDataValue = 2;
constexpr std::uint32_t kDataTime = 3;
constexpr std::uint32_t kDataFunctionValueName = 16;
constexpr std::uint32_t kDataFunctionValue = 17;
constexpr std::uint32_t kDataFunctionValueIndex = 18;
constexpr std::uint32_t kDataName = 24;
constexpr std::uint32_t kDataNumber = 25;

class TAdaptor : public QKRHeapObject {
 public:
  // A derived class passes its own array before that array is constructed, so this constructor may
  // only store the pointer and must not touch the variables.
  TAdaptor(TVariableValue* variables, std::uint32_t count) : mVariables(variables), mVariableCount(count) {}
  // Virtual because the owning studio object holds the adaptor as a TAdaptor pointer, whatever its
  // kind.
  virtual ~TAdaptor();
  virtual void prepare(const TObject* object);
  virtual void begin(const TObject* object);
  virtual void end(const TObject* object);
  virtual void update(const TObject* object, std::uint32_t frames);
  virtual void data(const TObject* object, const void* identifier, std::uint32_t identifierLength, const void* data,
                    std::uint32_t size);

  // Sets one variable by data type; indices past the variables are ignored.
  void setVariableValue(const TObject* object, std::uint32_t index, std::uint32_t dataType, const void* data,
                        std::uint32_t size);
  // Sets variables from consecutive 4-byte items (types 2, 3, 18) or clears
  // them (type 1); the items must fit in `size`.
  void setVariableValues(const TObject* object, const std::uint32_t* indices, std::uint32_t count,
                         std::uint32_t dataType, const void* data, std::uint32_t size);
  struct TImmediate {
    // Signed so that -1 can end the list; the list carries no count, so every list needs that last
    // entry.
    std::int32_t index;  // -1 ends a list
    float value;
  };
  void setVariableImmediates(const TImmediate* list);
  // The three components are addressed separately, so their variables need not be adjacent.
  void setVector3(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, const float* vector);
  void getVector3(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, float* vector) const;
  void setColour(const std::uint32_t* indices, const std::uint8_t* colour);
  void getColour(const std::uint32_t* indices, std::uint8_t* colour) const;
  void updateVariableValues(const TObject* object, std::uint32_t frames);

  // The unsigned test also covers negative numbers: -1 converts to 0xFFFFFFFF and gives null.
  // Callers must check for null before use.
  TVariableValue* variable(std::uint32_t index) { return index < mVariableCount ? &mVariables[index] : nullptr; }
  const TVariableValue* variable(std::uint32_t index) const {
    return index < mVariableCount ? &mVariables[index] : nullptr;
  }
  // Returns the stored number without advancing the variable. An index past the end reads as 0,
  // which looks the same as a variable holding 0; use variable() to tell them apart.
  float value(std::uint32_t index) const { return index < mVariableCount ? mVariables[index].mValue : 0.0f; }

  // Points into the derived object's own array, or is null when there are no variables, so it is
  // not to be freed separately.
  TVariableValue* mVariables;
  std::uint32_t mVariableCount;
};

// Declares a virtual no-op, so a subclass overrides only what it needs. Overrides must repeat this
// exact parameter list; marking them override lets the compiler catch a mismatch.
#define QSTUDIO_OPERATION(name) \
  virtual void name(std::uint32_t /*dataType*/, const void* /*data*/, std::uint32_t /*size*/) {}

class TAdaptor_actor : public TAdaptor {
 public:
  // Both sizes the array and sets the base's bound, so the two cannot drift apart. With 14, the
  // valid indices are 0 to 13.
  static constexpr std::uint32_t kVariables = 14;
  TAdaptor_actor() : TAdaptor(mValues, kVariables) {}
  // Declared per kind, not in TAdaptor, so calling it needs the concrete adaptor type. Same-named
  // operations of the camera, sound and particle adaptors are unrelated virtuals.
  QSTUDIO_OPERATION(setParentObject)
  QSTUDIO_OPERATION(setParentNode)
  QSTUDIO_OPERATION(enableParent)
  QSTUDIO_OPERATION(setParentMode)
  QSTUDIO_OPERATION(setRelationObject)
  QSTUDIO_OPERATION(setRelationNode)
  QSTUDIO_OPERATION(enableRelation)
  QSTUDIO_OPERATION(setShape)
  QSTUDIO_OPERATION(setAnimation)
  QSTUDIO_OPERATION(setAnimationFrameMode)
  QSTUDIO_OPERATION(setSubAnimation)
  QSTUDIO_OPERATION(setSubAnimationFrameMode)
  TVariableValue mValues[kVariables];
};

class TAdaptor_camera : public TAdaptor {
 public:
  static constexpr std::uint32_t kVariables = 12;
  TAdaptor_camera() : TAdaptor(mValues, kVariables) {}
  QSTUDIO_OPERATION(setParentObject)
  QSTUDIO_OPERATION(setParentNode)
  QSTUDIO_OPERATION(enableParent)
  QSTUDIO_OPERATION(setParentMode)
  QSTUDIO_OPERATION(setTargetParentObject)
  QSTUDIO_OPERATION(setTargetParentNode)
  QSTUDIO_OPERATION(enableTargetParent)
  TVariableValue mValues[kVariables];
};

class TAdaptor_light : public TAdaptor {
 public:
  static constexpr std::uint32_t kVariables = 13;
  TAdaptor_light() : TAdaptor(mValues, kVariables) {}
  QSTUDIO_OPERATION(enableLight)
  QSTUDIO_OPERATION(setLightType)
  TVariableValue mValues[kVariables];
};

// Adds no operations, so everything it receives goes through the base's variables and virtual
// hooks; the fog adaptor works the same way.
class TAdaptor_ambientLight : public TAdaptor {
 public:
  static constexpr std::uint32_t kVariables = 4;
  TAdaptor_ambientLight() : TAdaptor(mValues, kVariables) {}
  TVariableValue mValues[kVariables];
};

class TAdaptor_fog : public TAdaptor {
 public:
  static constexpr std::uint32_t kVariables = 6;
  TAdaptor_fog() : TAdaptor(mValues, kVariables) {}
  TVariableValue mValues[kVariables];
};

class TAdaptor_sound : public TAdaptor {
 public:
  static constexpr std::uint32_t kVariables = 10;
  TAdaptor_sound() : TAdaptor(mValues, kVariables) {}
  QSTUDIO_OPERATION(setSound)
  QSTUDIO_OPERATION(beginSound)
  QSTUDIO_OPERATION(beginSoundFadeIn)
  QSTUDIO_OPERATION(endSound)
  QSTUDIO_OPERATION(endSoundFadeOut)
  QSTUDIO_OPERATION(setParentObject)
  QSTUDIO_OPERATION(setParentNode)
  QSTUDIO_OPERATION(enableParent)
  QSTUDIO_OPERATION(enableLocation)
  TVariableValue mValues[kVariables];
};

class TAdaptor_message : public TAdaptor {
 public:
  // With a count of 0 every index is out of range: variable() gives null and value() gives 0, and
  // neither dereferences the null array.
  TAdaptor_message() : TAdaptor(nullptr, 0) {}
  QSTUDIO_OPERATION(setMessage)
};

class TAdaptor_particle : public TAdaptor {
 public:
  static constexpr std::uint32_t kVariables = 18;
  TAdaptor_particle() : TAdaptor(mValues, kVariables) {}
  QSTUDIO_OPERATION(setEmitter)
  QSTUDIO_OPERATION(beginEmitter)
  QSTUDIO_OPERATION(beginEmitterFadeIn)
  QSTUDIO_OPERATION(endEmitter)
  QSTUDIO_OPERATION(endEmitterFadeOut)
  QSTUDIO_OPERATION(setParentObject)
  QSTUDIO_OPERATION(setParentNode)
  QSTUDIO_OPERATION(enableParent)
  TVariableValue mValues[kVariables];
};

#undef QSTUDIO_OPERATION

}  // namespace QStudio
