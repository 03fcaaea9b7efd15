// File: Quarto/QStudio/QStudioVariable.h
//
// An animated float of a studio object: set from a sequence's paragraphs as
// an immediate value, a rate per second or a function value, brought up to
// date every frame by its adaptor and passed to an output.
// Threads: the one playing the cut scene.
#pragma once

#include <cstdint>

namespace QStudio {

class TAdaptor;
class TFunctionValue;

class TVariableValue {
 public:
  class TOutput {
   public:
    virtual void apply(float value, TAdaptor* adaptor) const = 0;
    virtual ~TOutput();
  };
  class TOutput_none_ : public TOutput {
   public:
    void apply(float, TAdaptor*) const override {}
  };
  static const TOutput_none_ soOutput_none_;

  enum TUpdate : std::uint8_t { kNone, kImmediate, kTime, kFunctionValue };

  void setValue_none() { mUpdate = kNone; }
  void setValue_immediate(float value);
  void setValue_time(float rate);
  // A null function value stops the variable (it keeps its last value).
  void setValue_functionValue(TFunctionValue* value);
  void setOutput(const TOutput* output) { mOutput = output != nullptr ? output : &soOutput_none_; }

  // Ages the variable by the frames and, with an update kind, computes the
  // value (spf: seconds per frame) and applies the output.
  void update(std::uint32_t frames, double spf, TAdaptor* adaptor);

  float getValue() const { return mValue; }
  std::uint32_t getAge() const { return mAge; }
  TUpdate getUpdate() const { return mUpdate; }

  float mValue = 0;
  std::uint32_t mAge = 0;
  TUpdate mUpdate = kNone;
  float mParameter = 0;
  TFunctionValue* mFunctionValue = nullptr;
  const TOutput* mOutput = &soOutput_none_;
};

// Turns a value into 1 (at least 0.5) or 0 and calls an adaptor operation
// with data type 2 and that 32-bit number in host order.
class TOutputVariableValue_BOOL_ : public TVariableValue::TOutput {
 public:
  using TOperation = void (*)(TAdaptor* adaptor, std::uint32_t dataType, const void* data, std::uint32_t size);
  explicit TOutputVariableValue_BOOL_(TOperation operation) : mOperation(operation) {}
  void apply(float value, TAdaptor* adaptor) const override;
  TOperation mOperation;
};

}  // namespace QStudio
