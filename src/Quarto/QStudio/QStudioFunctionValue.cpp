// The studio's function values and their range, reference and
// interpolation attributes.
#include "Quarto/QStudio/QStudioFunctionValue.h"

#include <cmath>
#include <limits>

#include "Quarto/math/QMathTrunc.h"
#include "musl_math.h"

namespace QStudio {
namespace {

// Evaluates numeric functions of time: constants, transitions, sampled lists, keyed curves and
// composites of other functions. An object is initialized, given its data and attributes and then
// prepared, which fixes its time direction and interpolation; after that getValue can be called.
// For the list and keyed kinds the range turns the incoming time into a place in the data, and a
// segment function blends the neighbouring entries. Keyed kinds remember where the last search
// ended, so getValue changes the object. Composites call getValue on the functions they refer to.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// fmod is exact (its result is always representable), so the platform's
// gives the same bits everywhere.
double outsideNone(double r, double) { return r; }

double outsideRepeat(double r, double length) {
  // Written as a negation so that a NaN length is caught along with zero and negative ones.
  if (!(length > 0)) return 0;
  const double m = std::fmod(r, length);
  // fmod keeps the sign of r, so negatives are lifted by one length: with length 10, -3 becomes 7.
  return m < 0 ? m + length : m;
}

double outsideMirror(double r, double length) {
  if (!(length > 0)) return 0;
  // Folds over a period of two lengths, running back in the second half. With length 10, 13
  // becomes 7 and -3 becomes 3.
  double m = std::fmod(r, 2 * length);
  if (m < 0) m += 2 * length;
  return m < length ? m : 2 * length - m;
}

double outsideClamp(double r, double length) {
  if (r <= 0) return 0;
  if (r >= length) return length;
  return r;
}

// A float to a 32-bit integer that saturates; NaN gives 0.
std::int64_t toInt32(double v) { return QMath::truncInt32(v, QMath::kTruncSaturateNanZero); }

// Remainder in 0 to m - 1 for negative a too: -1 modulo 3 is 2. m must be positive.
std::int64_t positiveMod(std::int64_t a, std::int64_t m) {
  const std::int64_t r = a % m;
  return r < 0 ? r + m : r;
}

using TParameter = TFunctionValue_composite::TParameter;

double opSelect(double x, const TFunctionValueAttribute_refer& refer, const TParameter& p) {
  // An index past the references gives 0.
  return p.mIndex < refer.size() ? refer.at(p.mIndex)->getValue(x) : 0;
}

// Reference 0 supplies the selector and the remaining m are the candidates, so at least two
// references are needed.
double opSelectByValue(double x, const TFunctionValueAttribute_refer& refer, const TParameter& p) {
  const std::uint32_t n = refer.size();
  if (n < 2) return 0;
  const std::int64_t i = toInt32(musl_floor(refer.at(0)->getValue(x)));
  const std::int64_t m = n - 1;
  std::int64_t e;
  if (p.mMode == 1) {
    e = positiveMod(i, m);
  } else if (p.mMode == 2) {
    // A single candidate would make the mirror period below zero, and the remainder undefined.
    if (m == 1) {
      e = 0;
    } else {
      const std::int64_t g = positiveMod(i, 2 * (m - 1));
      // The end candidates are not repeated on the way back. With four candidates, selectors 0 to
      // 6 pick 0, 1, 2, 3, 2, 1, 0.
      e = g < m ? g : 2 * (m - 1) - g;
    }
  } else {
    e = i < 0 ? 0 : (i < m ? i : m - 1);
  }
  // Skips the selector in slot 0.
  return refer.at(static_cast<std::uint32_t>(e + 1))->getValue(x);
}

// Each result becomes the next function's time, so the order of the references matters. The
// parameter shifts only the first input, and with no references the shifted time itself is
// returned.
double opChain(double x, const TFunctionValueAttribute_refer& refer, const TParameter& p) {
  double y = x - p.mValue;
  for (std::uint32_t i = 0; i < refer.size(); ++i) y = refer.at(i)->getValue(y);
  return y;
}

double opAdd(double x, const TFunctionValueAttribute_refer& refer, const TParameter& p) {
  // Starts from the parameter, which is therefore the result when there are no references.
  double y = p.mValue;
  for (std::uint32_t i = 0; i < refer.size(); ++i) y += refer.at(i)->getValue(x);
  return y;
}

double opSubtract(double x, const TFunctionValueAttribute_refer& refer, const TParameter& p) {
  if (refer.size() == 0) return 0;
  double y = refer.at(0)->getValue(x);
  for (std::uint32_t i = 1; i < refer.size(); ++i) y -= refer.at(i)->getValue(x);
  return y - p.mValue;
}

double opMultiply(double x, const TFunctionValueAttribute_refer& refer, const TParameter& p) {
  double y = p.mValue;
  for (std::uint32_t i = 0; i < refer.size(); ++i) y *= refer.at(i)->getValue(x);
  return y;
}

double opDivide(double x, const TFunctionValueAttribute_refer& refer, const TParameter& p) {
  if (refer.size() == 0) return 0;
  // Divides from left to right and by the parameter last: 12, 3 and 2 with a parameter of 2 give
  // 1.
  double y = refer.at(0)->getValue(x);
  for (std::uint32_t i = 1; i < refer.size(); ++i) y /= refer.at(i)->getValue(x);
  return y / p.mValue;
}

// A sample or pair index outside [0, n) mirrored about the end it passed.
double mirroredValue(const float* v, std::uint32_t stride, std::uint32_t n, std::int64_t j) {
  // Continues the slope past the end: with values 1 and 3 at the start, index -1 gives -1.
  if (j < 0) return 2.0 * v[0] - v[static_cast<std::size_t>(-j) * stride];
  if (j >= n) return 2.0 * v[(n - 1) * static_cast<std::size_t>(stride)] -
                     v[static_cast<std::size_t>(2 * (std::int64_t{n} - 1) - j) * stride];
  return v[static_cast<std::size_t>(j) * stride];
}

// List interpolations at sample position s, 0 <= s < n - 1.
double listStep(const TFunctionValue_list& l, double s) { return l.mSamples[static_cast<std::uint32_t>(s)]; }

double listLinear(const TFunctionValue_list& l, double s) {
  const std::uint32_t i = static_cast<std::uint32_t>(s);
  const double u = s - i;
  // Reading sample i + 1 is valid because s lies below the last index.
  return l.mSamples[i] + u * (static_cast<double>(l.mSamples[i + 1]) - l.mSamples[i]);
}

double listPlateau(const TFunctionValue_list& l, double s) {
  const std::uint32_t i = static_cast<std::uint32_t>(s);
  // Zero slopes at both ends make the curve level off at each sample.
  return hermiteSegment(s, i, l.mSamples[i], 0, i + 1.0, l.mSamples[i + 1], 0);
}

double listBSpline(const TFunctionValue_list& l, double s) {
  const std::uint32_t i = static_cast<std::uint32_t>(s);
  const double u = s - i;
  // The outer control values may lie one place beyond the list and are mirrored there. That makes
  // the curve start exactly on the first sample: at u = 0 the weights are 1/6, 2/3 and 1/6, and
  // with c0 = 2*c1 - c2 they sum to c1.
  const double c0 = mirroredValue(l.mSamples, 1, l.mCount, std::int64_t{i} - 1);
  const double c1 = l.mSamples[i];
  const double c2 = l.mSamples[i + 1];
  const double c3 = mirroredValue(l.mSamples, 1, l.mCount, std::int64_t{i} + 2);
  const double u2 = u * u;
  const double u3 = u2 * u;
  return c0 * (1 - u) * (1 - u) * (1 - u) / 6 + c1 * (u3 / 2 - u2 + 2.0 / 3) + c2 * ((u + u2 - u3) / 2 + 1.0 / 6) +
         c3 * u3 / 6;
}

// Pair interpolations between pair k - 1 and pair k, 0 < k < n.
double pairStep(const TFunctionValue_list_parameter& l, std::uint32_t k, double) { return l.value(k - 1); }

double pairLinear(const TFunctionValue_list_parameter& l, std::uint32_t k, double t) {
  // The search leaves time(k - 1) <= t < time(k), so the divisor is above zero.
  return l.value(k - 1) + (l.value(k) - l.value(k - 1)) * (t - l.time(k - 1)) / (l.time(k) - l.time(k - 1));
}

double pairPlateau(const TFunctionValue_list_parameter& l, std::uint32_t k, double t) {
  return hermiteSegment(t, l.time(k - 1), l.value(k - 1), 0, l.time(k), l.value(k), 0);
}

// A cubic B-spline over unevenly spaced times, from four values and six knots. At k = 1 knot K - 3
// is index -2, which mirrors to pair 2, so at least three pairs are needed; prepare uses the
// linear form for two.
double pairBSpline(const TFunctionValue_list_parameter& l, std::uint32_t k, double t) {
  const std::uint32_t n = l.mCount;
  auto T = [&](std::int64_t j) { return mirroredValue(l.mPairs, 2, n, j); };
  auto V = [&](std::int64_t j) { return mirroredValue(l.mPairs + 1, 2, n, j); };
  const std::int64_t K = k;
  const double c0 = V(K - 2), c1 = V(K - 1), c2 = V(K), c3 = V(K + 1);
  const double k0 = T(K - 3), k1 = T(K - 2), k2 = T(K - 1), k3 = T(K), k4 = T(K + 1), k5 = T(K + 2);
  const double d = k3 - k2;
  const double b0 = (k3 - t) * (k3 - t) * (k3 - t) / (d * (k3 - k1) * (k3 - k0));
  // The quadratic weight shared by the two middle cubic weights below.
  const double s = (t - k1) * (k3 - t) / (d * (k3 - k1)) + (k4 - t) * (t - k2) / (d * (k4 - k2));
  const double b1 = (t - k0) * (k3 - t) * (k3 - t) / (d * (k3 - k1) * (k3 - k0)) + (k4 - t) * s / (k4 - k1);
  const double b2 = (t - k1) * s / (k4 - k1) + (k5 - t) * (t - k2) * (t - k2) / (d * (k4 - k2) * (k5 - k2));
  const double b3 = (t - k2) * (t - k2) * (t - k2) / (d * (k4 - k2) * (k5 - k2));
  return c0 * b0 + c1 * b1 + c2 * b2 + c3 * b3;
}

}  // namespace

// Unknown modes leave the offset unchanged.
TOutsideFunction outsideFunction(std::uint32_t mode) {
  switch (mode) {
    case 1: return &outsideRepeat;
    case 2: return &outsideMirror;
    case 3: return &outsideClamp;
    default: return &outsideNone;
  }
}

// Cubic through (t0, y0) and (t1, y1) with slopes s0 and s1 per unit of t; t0 and t1 must differ.
// With zero slopes and values 0 and 10, a quarter of the way along gives 1.5625.
double hermiteSegment(double t, double t0, double y0, double s0, double t1, double y1, double s1) {
  const double u = (t - t0) / (t1 - t0);
  const double h = u * u * (3 - 2 * u);
  return y0 * (1 - h) + y1 * h + s0 * (t - t0) * (u - 1) * (u - 1) + s1 * (t - t0) * u * (u - 1);
}

// Returns the first index whose time is above t, from 0 to count. Times must be in ascending
// order. start is a guess, usually the previous result, and affects the speed but not the answer.
std::uint32_t searchUpperBound(const float* base, std::uint32_t stride, std::uint32_t count, std::uint32_t start,
                               double t) {
  auto at = [&](std::uint32_t j) { return static_cast<double>(base[static_cast<std::size_t>(j) * stride]); };
  // Narrows to (lo, hi]: every index at or below lo has a time at or below
  // t (lo = -1 for none), hi has a time above t or is count.
  std::int64_t lo;
  std::int64_t hi;
  if (start > count) start = count;
  if (start < count && at(start) <= t) {
    lo = start;
    std::int64_t step = 1;
    // Strides grow eightfold, so a nearby answer takes few probes while a distant one is still
    // reached quickly: from index 5 the probes are 6, 14 and 78.
    while (lo + step < count && at(static_cast<std::uint32_t>(lo + step)) <= t) {
      lo += step;
      step *= 8;
    }
    hi = lo + step < count ? lo + step : count;
  } else {
    hi = start;
    std::int64_t step = 1;
    // The negated comparison makes a NaN time move down, so the search ends at 0.
    while (hi - step >= 0 && !(at(static_cast<std::uint32_t>(hi - step)) <= t)) {
      hi -= step;
      step *= 8;
    }
    lo = hi - step >= 0 ? hi - step : -1;
  }
  // Bisection in (lo, hi): the first index whose time is above t.
  std::int64_t first = lo + 1;
  std::int64_t last = hi;
  while (first < last) {
    // Halving the difference rounds down, so mid stays below last and the loop always shrinks the
    // interval.
    const std::int64_t mid = first + (last - first) / 2;
    if (at(static_cast<std::uint32_t>(mid)) <= t) {
      first = mid + 1;
    } else {
      last = mid;
    }
  }
  return static_cast<std::uint32_t>(first);
}

bool TFunctionValueAttribute_refer::append(TFunctionValue* value) {
  // Fails when the list could not insert the entry.
  return mList.insert(mList.end(), value) != nullptr;
}

void TFunctionValueAttribute_refer::clear() { mList.erase(mList.begin(), mList.end()); }

// The NaN entries mark a range not yet set; setRange and then prepare must run before it is used.
void TFunctionValueAttribute_range::initialize() {
  mBegin = kNaN;
  mEnd = kNaN;
  mLength = kNaN;
  mProgress = 0;
  mAdjust = 0;
  mProgressBase = kNaN;
  mProgressSign = kNaN;
  mOutsideBefore = 0;
  mOutsideAfter = 0;
}

void TFunctionValueAttribute_range::setRange(double begin, double end) {
  mBegin = begin;
  mEnd = end;
  mLength = end - begin;
}

// Modes 2 to 4 take their base from mBegin and mEnd, so prepare must be repeated after a later
// setRange.
void TFunctionValueAttribute_range::prepare() {
  switch (mProgress) {
    case 1:
      mProgressBase = 0;
      mProgressSign = -1;
      break;
    case 2:
      mProgressBase = mBegin;
      mProgressSign = -1;
      break;
    case 3:
      mProgressBase = mEnd;
      mProgressSign = -1;
      break;
    case 4:
      mProgressBase = (mBegin + mEnd) * 0.5;
      mProgressSign = -1;
      break;
    default:
      mProgressBase = 0;
      mProgressSign = 1;
      break;
  }
}

double TFunctionValueAttribute_range::outside(double r) const {
  if (r < 0) return outsideFunction(mOutsideBefore)(r, mLength);
  // The end belongs to the outside: at r equal to the length, repeat gives 0 and clamp gives the
  // length.
  if (r >= mLength) return outsideFunction(mOutsideAfter)(r, mLength);
  return r;
}

double TFunctionValueAttribute_range::offset(double x) const {
  const double p = progress(x);
  double r;
  // Chooses the point that progress is measured from: the start for 1, the end for 2, the middle
  // for 3. With a range of 10 to 30, a progress of -5 in mode 2 gives offset 15, which is time 25.
  switch (mAdjust) {
    case 1: r = p; break;
    case 2: r = p + mEnd - mBegin; break;
    case 3: r = p + (mBegin + mEnd) * 0.5 - mBegin; break;
    default: r = p - mBegin; break;
  }
  return outside(r);
}

double TFunctionValueAttribute_range::mapTime(double x, double firstKeyTime, double lastKeyTime) const {
  const double r = offset(x);
  // Stretches the range over the keys: with a range of 10 to 30 and keys from 0 to 60, offset 5
  // lands on 15.
  if (mAdjust == 4) return (lastKeyTime - firstKeyTime) * r / mLength + firstKeyTime;
  return r + mBegin;
}

TFunctionValue::~TFunctionValue() = default;

// Null tells the caller that the function has no such attribute; kinds that have some override
// this.
void TFunctionValue::getAttributeSet(TFunctionValueAttribute_refer** refer, TFunctionValueAttribute_range** range,
                                     TFunctionValueAttribute_interpolate** interpolate) {
  *refer = nullptr;
  *range = nullptr;
  *interpolate = nullptr;
}

void TFunctionValue_composite::getAttributeSet(TFunctionValueAttribute_refer** refer,
                                               TFunctionValueAttribute_range** range,
                                               TFunctionValueAttribute_interpolate** interpolate) {
  *refer = &mRefer;
  *range = nullptr;
  *interpolate = nullptr;
}

void TFunctionValue_composite::initialize() {
  mRefer.clear();
  mOperation = nullptr;
  mParameter.mValue = 0;
  mCost = 1;
  mDepth = 1;
}

void TFunctionValue_composite::setOperation(std::uint32_t operation, std::uint32_t raw, float value) {
  static constexpr TOperation kOperations[] = {nullptr,    &opSelect,   &opSelectByValue, &opChain,
                                               &opAdd,     &opSubtract, &opMultiply,      &opDivide};
  // Operation 0 and unknown numbers leave no function, and getValue then gives 0.
  mOperation = operation < 8 ? kOperations[operation] : nullptr;
  mParameter.mValue = 0;
  // The two selecting operations take the raw integer and the others the float, so callers pass
  // the same parameter in both forms.
  if (operation == kSelect) {
    mParameter.mIndex = raw;
  } else if (operation == kSelectByValue) {
    mParameter.mMode = raw;
  } else {
    mParameter.mValue = value;
  }
}

// Reads the references' own cost and depth, so those must be prepared first. A function referred
// to twice counts twice in the cost.
void TFunctionValue_composite::prepare() {
  std::uint64_t cost = 1;
  std::uint32_t depth = 0;
  for (std::uint32_t i = 0; i < mRefer.size(); ++i) {
    const TFunctionValue* r = mRefer.at(i);
    cost += r->mCost;
    if (r->mDepth > depth) depth = r->mDepth;
  }
  // Summed in 64 bits and then saturated, so a huge tree cannot wrap round to a small cost.
  mCost = cost > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(cost);
  mDepth = depth + 1;
}

double TFunctionValue_composite::getValue(double time) {
  return mOperation != nullptr ? mOperation(time, mRefer, mParameter) : 0;
}

void TFunctionValue_constant::initialize() { mValue = kNaN; }

void TFunctionValue_transition::getAttributeSet(TFunctionValueAttribute_refer** refer,
                                                TFunctionValueAttribute_range** range,
                                                TFunctionValueAttribute_interpolate** interpolate) {
  *refer = nullptr;
  *range = &mRange;
  *interpolate = &mInterpolate;
}

void TFunctionValue_transition::initialize() {
  mRange.initialize();
  mInterpolate.mType = 0;
  mBefore = kNaN;
  mAfter = kNaN;
}

double TFunctionValue_transition::getValue(double time) {
  const double begin = mRange.mBegin;
  const double end = mRange.mEnd;
  // Applies the outside modes relative to the start and returns to absolute time.
  const double t = mRange.outside(mRange.progress(time) - begin) + begin;
  const double a = mBefore;
  const double b = mAfter;
  const double middle = (begin + end) * 0.5;
  switch (mRange.mAdjust) {
    // The adjust mode places the switch: at the end for 2, in the middle for 3, at the start by
    // default. Mode 4 blends across the range.
    case 2: return t < end ? a : b;
    case 3: return t < middle ? a : b;
    case 4:
      if (t < begin) return a;
      if (t >= end) return b;
      switch (mInterpolate.mType) {
        // With just two values the spline type has no more to work with than the linear one. Here
        // begin <= t < end, so the length is not zero.
        case 1:
        case 3: return a + (b - a) * (t - begin) / mRange.mLength;
        case 2: return hermiteSegment(t, begin, a, 0, end, b, 0);
        default: return t < middle ? a : b;
      }
    default: return t < begin ? a : b;
  }
}

void TFunctionValue_list::getAttributeSet(TFunctionValueAttribute_refer** refer, TFunctionValueAttribute_range** range,
                                          TFunctionValueAttribute_interpolate** interpolate) {
  *refer = nullptr;
  *range = &mRange;
  *interpolate = &mInterpolate;
}

void TFunctionValue_list::initialize() {
  mRange.initialize();
  mInterpolate.mType = 0;
  mSamples = nullptr;
  mCount = 0;
  mStep = kNaN;
  mInterpolation = nullptr;
}

void TFunctionValue_list::prepare() {
  mRange.prepare();
  switch (mInterpolate.mType) {
    case 0: mInterpolation = &listStep; break;
    case 1: mInterpolation = &listLinear; break;
    case 2: mInterpolation = &listPlateau; break;
    // Two samples define no more than a straight line.
    case 3: mInterpolation = mCount == 2 ? &listLinear : &listBSpline; break;
    default: mInterpolation = &listStep; break;
  }
}

double TFunctionValue_list::getValue(double time) {
  if (mCount == 0 || mSamples == nullptr) return 0;
  const double r = mRange.offset(time);
  // Mode 4 spreads the samples evenly over the range: five samples over a length of 20 put offset
  // 10 at position 2. The other modes divide time by the sample step.
  const double s = mRange.mAdjust == 4 ? r * (mCount - 1.0) / mRange.mLength : (r + mRange.mBegin) / mStep;
  // Written so that NaN lands on the first sample.
  if (!(s >= 0)) return mSamples[0];
  // Returning the last sample here keeps i + 1 inside the array for the interpolations.
  if (s >= mCount - 1.0) return mSamples[mCount - 1];
  // Falls back to steps if prepare has not chosen an interpolation.
  return (mInterpolation != nullptr ? mInterpolation : &listStep)(*this, s);
}

void TFunctionValue_list_parameter::getAttributeSet(TFunctionValueAttribute_refer** refer,
                                                    TFunctionValueAttribute_range** range,
                                                    TFunctionValueAttribute_interpolate** interpolate) {
  *refer = nullptr;
  *range = &mRange;
  *interpolate = &mInterpolate;
}

void TFunctionValue_list_parameter::initialize() {
  mRange.initialize();
  mInterpolate.mType = 0;
  mPairs = nullptr;
  mCount = 0;
  mSearch = 0;
  mInterpolation = nullptr;
}

void TFunctionValue_list_parameter::setData(const float* pairs, std::uint32_t count) {
  // The pairs, time then value, are not copied and must stay alive. The search position is reset
  // because it belonged to the earlier data.
  mPairs = pairs;
  mCount = pairs != nullptr ? count : 0;
  mSearch = 0;
}

void TFunctionValue_list_parameter::prepare() {
  mRange.prepare();
  switch (mInterpolate.mType) {
    case 1: mInterpolation = &pairLinear; break;
    case 2: mInterpolation = &pairPlateau; break;
    case 3: mInterpolation = mCount == 2 ? &pairLinear : &pairBSpline; break;
    default: mInterpolation = &pairStep; break;
  }
}

double TFunctionValue_list_parameter::getValue(double x) {
  if (mCount == 0) return 0;
  const double t = mRange.mapTime(x, time(0), time(mCount - 1));
  const std::uint32_t k = searchUpperBound(mPairs, 2, mCount, mSearch, t);
  mSearch = k;
  // Before the first key the first value holds, and after the last key the last one, so the
  // interpolations get 0 < k < n.
  if (k == 0) return value(0);
  if (k == mCount) {
    // Leaves the hint on a real key, so the next search starts by testing the last time.
    mSearch = mCount - 1;
    return value(mCount - 1);
  }
  return (mInterpolation != nullptr ? mInterpolation : &pairStep)(*this, k, t);
}

void TFunctionValue_hermite::getAttributeSet(TFunctionValueAttribute_refer** refer,
                                             TFunctionValueAttribute_range** range,
                                             TFunctionValueAttribute_interpolate** interpolate) {
  *refer = nullptr;
  *range = &mRange;
  *interpolate = nullptr;
}

void TFunctionValue_hermite::initialize() {
  mRange.initialize();
  mKeys = nullptr;
  mCount = 0;
  mStride = 3;
  mSearch = 0;
}

void TFunctionValue_hermite::setData(const float* keys, std::uint32_t count, std::uint32_t stride) {
  mKeys = keys;
  // Any other stride empties the curve, and getValue then gives 0.
  mCount = keys != nullptr && (stride == 3 || stride == 4) ? count : 0;
  mStride = stride == 4 ? 4 : 3;
  mSearch = 0;
}

double TFunctionValue_hermite::getValue(double x) {
  if (mCount == 0) return 0;
  const std::uint32_t last = mCount - 1;
  const double t = mRange.mapTime(x, key(0, 0), key(last, 0));
  const std::uint32_t k = searchUpperBound(mKeys, mStride, mCount, mSearch, t);
  mSearch = k;
  if (k == 0) return key(0, 1);
  if (k == mCount) {
    mSearch = last;
    return key(last, 1);
  }
  // A key holds time, value and slope. With stride 4 the third entry is the incoming slope and the
  // fourth the outgoing one, so the left key uses its last entry and the right key entry 2. With
  // stride 3 both are entry 2.
  return hermiteSegment(t, key(k - 1, 0), key(k - 1, 1), key(k - 1, mStride - 1), key(k, 0), key(k, 1), key(k, 2));
}

}  // namespace QStudio
