// File: Quarto/QStudio/QStudioFunctionValue.h
//
// The studio's function values: maps from a time in seconds to a value,
// evaluated by cut-scene objects once per frame. Six kinds: a composite of
// other function values, a constant, a two-value transition, a list of
// evenly spaced samples, a list of (time, value) pairs and a Hermite curve.
// Samples, pairs and keys stay in the loaded resource and are read in place
// (host order, single precision); all arithmetic is in double precision.
// Threads: the one playing the cut scene; evaluation moves the search
// positions of the pair list and the Hermite curve.
#pragma once

#include <cstdint>

#include "Quarto/gadget/QGadget.h"

namespace QStudio {

class TFunctionValue;

// An out-of-range function of (offset, length).
using TOutsideFunction = double (*)(double offset, double length);
// 0 none, 1 repeat, 2 mirror, 3 clamp; every other mode is none.
TOutsideFunction outsideFunction(std::uint32_t mode);

struct TFunctionValueAttribute_refer {
  std::uint32_t size() const { return static_cast<std::uint32_t>(mList.size()); }
  TFunctionValue* at(std::uint32_t i) const { return static_cast<TFunctionValue*>(mList.begin()[i]); }
  // False when the heap is full.
  bool append(TFunctionValue* value);
  void clear();

  QGadget::TVector_pointer_void mList;
};

struct TFunctionValueAttribute_range {
  TFunctionValueAttribute_range() { initialize(); }
  void initialize();
  // Sets the progress base and sign from the progress type.
  void prepare();
  void setRange(double begin, double end);
  // (x - base) x sign + base.
  double progress(double x) const { return (x - mProgressBase) * mProgressSign + mProgressBase; }
  // An offset below 0 through the before mode, at or past the length
  // through the after mode.
  double outside(double offset) const;
  // The offset of x from the range: progressed, moved by the adjust type
  // and passed through the outside modes.
  double offset(double x) const;
  double mapTime(double x, double firstKeyTime, double lastKeyTime) const;

  double mBegin;
  double mEnd;
  double mLength;
  std::uint8_t mProgress;
  std::uint8_t mAdjust;
  double mProgressBase;
  double mProgressSign;
  std::uint32_t mOutsideBefore;
  std::uint32_t mOutsideAfter;
};

struct TFunctionValueAttribute_interpolate {
  static constexpr std::uint32_t kNone = 0;
  static constexpr std::uint32_t kLinear = 1;
  static constexpr std::uint32_t kPlateau = 2;
  static constexpr std::uint32_t kBSpline = 3;
  std::uint32_t mType = kNone;
};

// The cubic Hermite segment from (t0, y0) with tangent s0 to (t1, y1) with
// tangent s1, at t.
double hermiteSegment(double t, double t0, double y0, double s0, double t1, double y1, double s1);

class TFunctionValue {
 public:
  static constexpr std::uint32_t kComposite = 1;
  static constexpr std::uint32_t kConstant = 2;
  static constexpr std::uint32_t kTransition = 3;
  static constexpr std::uint32_t kList = 4;
  static constexpr std::uint32_t kListParameter = 5;
  static constexpr std::uint32_t kHermite = 6;

  virtual ~TFunctionValue();
  virtual std::uint32_t getType() const = 0;
  virtual void getAttributeSet(TFunctionValueAttribute_refer** refer, TFunctionValueAttribute_range** range,
                               TFunctionValueAttribute_interpolate** interpolate);
  virtual void initialize() = 0;
  virtual void prepare() = 0;
  virtual double getValue(double time) = 0;

  // How many function values one evaluation visits and how deeply they
  // nest (1 for every kind but the composite); the block reader refuses
  // composites past its limits so an evaluation stays bounded.
  std::uint32_t mCost = 1;
  std::uint32_t mDepth = 1;
};

class TFunctionValue_composite : public TFunctionValue {
 public:
  union TParameter {
    std::uint32_t mIndex;
    std::uint32_t mMode;
    double mValue;
  };
  using TOperation = double (*)(double time, const TFunctionValueAttribute_refer& refer, const TParameter& parameter);

  static constexpr std::uint32_t kSelect = 1;
  static constexpr std::uint32_t kSelectByValue = 2;
  static constexpr std::uint32_t kChain = 3;
  static constexpr std::uint32_t kAdd = 4;
  static constexpr std::uint32_t kSubtract = 5;
  static constexpr std::uint32_t kMultiply = 6;
  static constexpr std::uint32_t kDivide = 7;

  TFunctionValue_composite() { initialize(); }
  std::uint32_t getType() const override { return kComposite; }
  void getAttributeSet(TFunctionValueAttribute_refer** refer, TFunctionValueAttribute_range** range,
                       TFunctionValueAttribute_interpolate** interpolate) override;
  void initialize() override;
  void prepare() override;
  // 0 without an operation.
  double getValue(double time) override;

  // Selects the operation (null for 0 and above 7) and its parameter: a
  // u32 index (1), a u32 mode (2) or a float value (3 to 7).
  void setOperation(std::uint32_t operation, std::uint32_t raw, float value);

  TFunctionValueAttribute_refer mRefer;
  TOperation mOperation;
  TParameter mParameter;
};

class TFunctionValue_constant : public TFunctionValue {
 public:
  TFunctionValue_constant() { initialize(); }
  std::uint32_t getType() const override { return kConstant; }
  void initialize() override;
  void prepare() override {}
  double getValue(double) override { return mValue; }

  double mValue;
};

class TFunctionValue_transition : public TFunctionValue {
 public:
  TFunctionValue_transition() { initialize(); }
  std::uint32_t getType() const override { return kTransition; }
  void getAttributeSet(TFunctionValueAttribute_refer** refer, TFunctionValueAttribute_range** range,
                       TFunctionValueAttribute_interpolate** interpolate) override;
  void initialize() override;
  void prepare() override { mRange.prepare(); }
  double getValue(double time) override;

  TFunctionValueAttribute_range mRange;
  TFunctionValueAttribute_interpolate mInterpolate;
  double mBefore;
  double mAfter;
};

class TFunctionValue_list : public TFunctionValue {
 public:
  using TInterpolation = double (*)(const TFunctionValue_list& list, double position);

  TFunctionValue_list() { initialize(); }
  std::uint32_t getType() const override { return kList; }
  void getAttributeSet(TFunctionValueAttribute_refer** refer, TFunctionValueAttribute_range** range,
                       TFunctionValueAttribute_interpolate** interpolate) override;
  void initialize() override;
  void prepare() override;
  // 0 without samples.
  double getValue(double time) override;

  TFunctionValueAttribute_range mRange;
  TFunctionValueAttribute_interpolate mInterpolate;
  const float* mSamples;
  std::uint32_t mCount;
  double mStep;
  TInterpolation mInterpolation;
};

class TFunctionValue_list_parameter : public TFunctionValue {
 public:
  using TInterpolation = double (*)(const TFunctionValue_list_parameter& list, std::uint32_t k, double time);

  TFunctionValue_list_parameter() { initialize(); }
  std::uint32_t getType() const override { return kListParameter; }
  void getAttributeSet(TFunctionValueAttribute_refer** refer, TFunctionValueAttribute_range** range,
                       TFunctionValueAttribute_interpolate** interpolate) override;
  void initialize() override;
  void prepare() override;
  // 0 without pairs.
  double getValue(double time) override;
  // Points at n (time, value) pairs; the search starts at the first.
  void setData(const float* pairs, std::uint32_t count);

  double time(std::uint32_t j) const { return mPairs[2 * j]; }
  double value(std::uint32_t j) const { return mPairs[2 * j + 1]; }

  TFunctionValueAttribute_range mRange;
  TFunctionValueAttribute_interpolate mInterpolate;
  const float* mPairs;
  std::uint32_t mCount;
  std::uint32_t mSearch;  // pair index where the last lookup ended
  TInterpolation mInterpolation;
};

class TFunctionValue_hermite : public TFunctionValue {
 public:
  TFunctionValue_hermite() { initialize(); }
  std::uint32_t getType() const override { return kHermite; }
  void getAttributeSet(TFunctionValueAttribute_refer** refer, TFunctionValueAttribute_range** range,
                       TFunctionValueAttribute_interpolate** interpolate) override;
  void initialize() override;
  void prepare() override { mRange.prepare(); }
  // 0 without keys.
  double getValue(double time) override;
  // Points at n keys of `stride` numbers (3 or 4); the search starts at the
  // first key.
  void setData(const float* keys, std::uint32_t count, std::uint32_t stride);

  double key(std::uint32_t j, std::uint32_t number) const { return mKeys[j * mStride + number]; }

  TFunctionValueAttribute_range mRange;
  const float* mKeys;
  std::uint32_t mCount;
  std::uint32_t mStride;
  std::uint32_t mSearch;  // key index where the last lookup ended
};

// The first index in [0, count) whose time is above t, or count, searched
// from `start` in steps of 1, 8, 64, ... and then by bisection.
std::uint32_t searchUpperBound(const float* base, std::uint32_t stride, std::uint32_t count, std::uint32_t start,
                               double t);

}  // namespace QStudio
