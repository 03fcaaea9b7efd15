// Studio variables and the adaptor base: setting variables from command
// data and bringing them up to date every frame.
#include "Quarto/QStudio/QStudioAdaptor.h"

#include <cstring>

#include "Quarto/QStudio/QStudioControl.h"
#include "Quarto/QStudio/QStudioFunctionValue.h"
#include "support/QSUBytes.h"

namespace QStudio {
namespace {

using qsu::be32;
using qsu::beF32;

}  // namespace

// Holds variables that take their value from a constant, from elapsed time or from a function
// value, and hands the result to an output. Setting a variable only records the source and
// restarts its age; the value is computed and passed on at the next update. Command data arrives
// through setVariableValue, which picks the source from the data type, and code can set plain
// numbers through the immediate, vector and colour helpers. updateVariableValues then advances the
// whole set by a number of frames.
const TVariableValue::TOutput_none_ TVariableValue::soOutput_none_;

TVariableValue::TOutput::~TOutput() = default;

void TVariableValue::setValue_immediate(float value) {
  mUpdate = kImmediate;
  mParameter = value;
  mAge = 0;
}

void TVariableValue::setValue_time(float rate) {
  mUpdate = kTime;
  mParameter = rate;
  mAge = 0;
}

// A null function switches the variable off, so update never calls through a null pointer. The
// pointer is kept, so the function must outlive its use here.
void TVariableValue::setValue_functionValue(TFunctionValue* value) {
  mFunctionValue = value;
  mUpdate = value != nullptr ? kFunctionValue : kNone;
  mAge = 0;
}

void TVariableValue::update(std::uint32_t frames, double spf, TAdaptor* adaptor) {
  // The age saturates instead of wrapping, since a wrap would restart the motion: 0xFFFFFFF0 plus
  // 0x20 gives 0xFFFFFFFF.
  mAge = frames > 0xFFFFFFFFu - mAge ? 0xFFFFFFFFu : mAge + frames;
  switch (mUpdate) {
    case kNone: return;
    case kImmediate:
      mValue = mParameter;
      // An immediate value is output once; later updates return early until a new source is set.
      mUpdate = kNone;
      break;
    // At 30 frames, a thirtieth of a second each and a rate of 2, the value is 2.
    case kTime: mValue = static_cast<float>(static_cast<double>(mAge) * spf * mParameter); break;
    case kFunctionValue: mValue = static_cast<float>(mFunctionValue->getValue(static_cast<double>(mAge) * spf)); break;
  }
  // Reached in the three active modes, so mOutput must point to an output by then.
  mOutput->apply(mValue, adaptor);
}

void TOutputVariableValue_BOOL_::apply(float value, TAdaptor* adaptor) const {
  // From 0.5 upwards counts as true; NaN fails the comparison and counts as false. The operation
  // gets the address of this local, which is valid only during the call.
  const std::int32_t truth = value >= 0.5f ? 1 : 0;
  if (mOperation != nullptr) mOperation(adaptor, kDataValue, &truth, 4);
}

TAdaptor::~TAdaptor() = default;
// The hooks do nothing by default, so an adaptor overrides just the ones it needs.
void TAdaptor::prepare(const TObject*) {}
void TAdaptor::begin(const TObject*) {}
void TAdaptor::end(const TObject*) {}
void TAdaptor::update(const TObject*, std::uint32_t) {}
void TAdaptor::data(const TObject*, const void*, std::uint32_t, const void*, std::uint32_t) {}

void TAdaptor::setVariableValue(const TObject* object, std::uint32_t index, std::uint32_t dataType, const void* data,
                                std::uint32_t size) {
  TVariableValue* v = variable(index);
  // An index without a variable is ignored.
  if (v == nullptr) return;
  switch (dataType) {
    case kDataNone: v->setValue_none(); return;
    case kDataValue:
      // Data shorter than four bytes leaves the variable as it was.
      if (size >= 4) v->setValue_immediate(beF32(data));
      return;
    case kDataTime:
      if (size >= 4) v->setValue_time(beF32(data));
      return;
    case kDataFunctionValueName:
    case kDataFunctionValueIndex: {
      TControl* control = object != nullptr ? object->getStudioControl() : nullptr;
      fvb::TObject* found = nullptr;
      if (control != nullptr) {
        if (dataType == kDataFunctionValueName) {
          found = control->mFunctionValues.findObject(static_cast<const char*>(data), size);
        } else if (size >= 4) {
          found = control->mFunctionValues.findObjectByIndex(be32(data));
        }
      }
      // A missing object, control or function ends up as null here, which also stops whatever
      // source the variable had before.
      v->setValue_functionValue(found != nullptr ? found->getFunctionValue() : nullptr);
      return;
    }
    default: return;
  }
}

void TAdaptor::setVariableValues(const TObject* object, const std::uint32_t* indices, std::uint32_t count,
                                 std::uint32_t dataType, const void* data, std::uint32_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::uint32_t i = 0; i < count; ++i) {
    switch (dataType) {
      case kDataNone: setVariableValue(object, indices[i], kDataNone, nullptr, 0); break;
      case kDataValue:
      case kDataTime:
      case kDataFunctionValueIndex:
        // Values are packed four bytes apart. If data runs short the remaining variables keep
        // their source: ten bytes for three indices set the first two.
        if (size / 4 > i) setVariableValue(object, indices[i], dataType, bytes + 4 * i, 4);
        break;
      // Function names have no fixed width to step by, so they are not accepted for several
      // variables at once.
      default: return;
    }
  }
}

void TAdaptor::setVariableImmediates(const TImmediate* list) {
  // The list ends at the first negative index; a null list is empty.
  for (; list != nullptr && list->index >= 0; ++list) {
    if (TVariableValue* v = variable(static_cast<std::uint32_t>(list->index))) v->setValue_immediate(list->value);
  }
}

void TAdaptor::setVector3(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, const float* vector) {
  const TImmediate list[] = {{static_cast<std::int32_t>(i0), vector[0]},
                             {static_cast<std::int32_t>(i1), vector[1]},
                             {static_cast<std::int32_t>(i2), vector[2]},
                             {-1, 0}};
  setVariableImmediates(list);
}

void TAdaptor::getVector3(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, float* vector) const {
  vector[0] = value(i0);
  vector[1] = value(i1);
  vector[2] = value(i2);
}

void TAdaptor::setColour(const std::uint32_t* indices, const std::uint8_t* colour) {
  for (int i = 0; i < 4; ++i) {
    // Components stay on the 0 to 255 scale as floats, matching getColour.
    if (TVariableValue* v = variable(indices[i])) v->setValue_immediate(colour[i]);
  }
}

void TAdaptor::getColour(const std::uint32_t* indices, std::uint8_t* colour) const {
  for (int i = 0; i < 4; ++i) {
    const float v = value(indices[i]);
    // Clamped before the cast, because converting an out-of-range float is undefined: 300 gives
    // 255, 127.9 gives 127, and negatives and NaN give 0.
    colour[i] = v >= 255.0f ? 255 : (v > 0.0f ? static_cast<std::uint8_t>(v) : 0);
  }
}

void TAdaptor::updateVariableValues(const TObject* object, std::uint32_t frames) {
  const TControl* control = object != nullptr ? object->getStudioControl() : nullptr;
  // Without a control a frame lasts zero seconds: timed variables stay at their starting point,
  // while immediate ones still take effect.
  const double spf = control != nullptr ? control->mSecondsPerFrame : 0.0;
  for (std::uint32_t i = 0; i < mVariableCount; ++i) mVariables[i].update(frames, spf, this);
}

}  // namespace QStudio
