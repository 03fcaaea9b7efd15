// Function values: out-of-range modes, progress and adjust types, and the
// evaluation of every kind, read from function-value resources.
#include "Quarto/QStudio/QStudioFunctionValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "QStudioTestFvb.h"

namespace {

using QStudio::TFunctionValueAttribute_range;
using test_support::FvbRange;
using test_support::fvb_composite;
using test_support::fvb_constant;

TFunctionValueAttribute_range makeRange(double begin, double end, int progress, int adjust, int before, int after) {
  TFunctionValueAttribute_range r;
  r.setRange(begin, end);
  r.mProgress = static_cast<std::uint8_t>(progress);
  r.mAdjust = static_cast<std::uint8_t>(adjust);
  r.mOutsideBefore = static_cast<std::uint32_t>(before);
  r.mOutsideAfter = static_cast<std::uint32_t>(after);
  r.prepare();
  return r;
}

TEST(QStudioFunctionValueTest, RangeMapsTimesByProgressAdjustAndOutsideModes) {
  struct Case {
    double begin, end;
    int progress, adjust, before, after;
    double x, expected;
  } cases[] = {
      {0, 10, 0, 0, 0, 1, 12, 2},   // repeat
      {0, 10, 0, 0, 0, 2, 12, 8},   // mirror
      {0, 10, 0, 0, 0, 3, 12, 10},  // clamp
      {0, 10, 0, 0, 0, 0, 12, 12},  // none
      {0, 10, 0, 0, 0, 7, 12, 12},  // unknown modes are none
      {0, 10, 0, 0, 1, 0, -3, 7},   // repeat before the range
      {0, 10, 0, 0, 2, 0, -3, 3},   // mirror before the range
      {0, 10, 0, 0, 3, 0, -3, 0},   // clamp before the range
      {0, 10, 3, 0, 0, 0, 2, 18},   // progress 3: 2 x end - x
      {0, 10, 1, 0, 0, 0, 2, -2},   // progress 1: -x
      {0, 10, 2, 0, 0, 0, 2, -2},   // progress 2: 2 x begin - x
      {0, 10, 4, 0, 0, 0, 2, 8},    // progress 4: begin + end - x
      {0, 10, 0, 1, 0, 0, 2, 2},    // adjust 1: r = p, + begin (0)
      {0, 10, 0, 2, 0, 3, 2, 10},   // adjust 2: p + length, clamped
      {0, 10, 0, 3, 0, 0, 2, 7},    // adjust 3: p + middle - begin
      // A range from 4 to 14 (length 10, middle 9): the outside modes work
      // on the offset from the begin and give it back.
      {4, 14, 0, 0, 0, 1, 16, 6},   // repeat: 12 -> 2
      {4, 14, 0, 0, 0, 2, 16, 12},  // mirror: 12 -> 8
      {4, 14, 0, 0, 0, 3, 16, 14},  // clamp: 12 -> 10
      {4, 14, 0, 0, 1, 0, 1, 11},   // repeat before: -3 -> 7
      {4, 14, 0, 0, 2, 0, 1, 7},    // mirror before: -3 -> 3
      {4, 14, 0, 0, 3, 0, 1, 4},    // clamp before: -3 -> 0
      {4, 14, 1, 0, 0, 0, -6, 6},   // progress 1: -x
      {4, 14, 2, 0, 0, 0, 6, 2},    // progress 2: 2 x begin - x
      {4, 14, 3, 0, 0, 0, 12, 16},  // progress 3: 2 x end - x
      {4, 14, 4, 0, 0, 0, 6, 12},   // progress 4: begin + end - x
      {4, 14, 0, 1, 0, 0, 6, 10},   // adjust 1: r = p, then + begin
      {4, 14, 0, 2, 0, 0, 6, 20},   // adjust 2: p + length
      {4, 14, 0, 3, 0, 0, 6, 15},   // adjust 3: p + middle - begin
  };
  for (const Case& c : cases) {
    const TFunctionValueAttribute_range r = makeRange(c.begin, c.end, c.progress, c.adjust, c.before, c.after);
    EXPECT_DOUBLE_EQ(r.mapTime(c.x, 0, 0), c.expected) << "range " << c.begin << " to " << c.end << " progress "
                                                       << c.progress << " adjust " << c.adjust << " modes "
                                                       << c.before << "/" << c.after;
  }
  // Adjust 4 scales the offset onto the key times.
  const TFunctionValueAttribute_range scaled = makeRange(0, 10, 0, 4, 0, 0);
  EXPECT_DOUBLE_EQ(scaled.mapTime(5, 100, 300), 200);
  // A begin away from 0 and an empty range do not divide by zero.
  const TFunctionValueAttribute_range shifted = makeRange(5, 15, 0, 0, 0, 1);
  EXPECT_DOUBLE_EQ(shifted.mapTime(17, 0, 0), 7);
  EXPECT_EQ(QStudio::outsideFunction(1)(3, 0), 0);
  EXPECT_EQ(QStudio::outsideFunction(2)(3, 0), 0);
}

TEST(QStudioFunctionValueTest, TransitionStepsOrInterpolatesByAdjustType) {
  studio_test::ParsedFvb fvb;
  ASSERT_TRUE(fvb.parse({
      test_support::fvb_transition("lin", 2, 8, FvbRange{true, 10, 20, -1, 4, -1, -1, 1}),
      test_support::fvb_transition("plateau", 2, 8, FvbRange{true, 10, 20, -1, 4, -1, -1, 2}),
      test_support::fvb_transition("mid", 2, 8, FvbRange{true, 10, 20, -1, 3}),
      test_support::fvb_transition("end", 2, 8, FvbRange{true, 10, 20, -1, 2}),
      test_support::fvb_transition("begin", 2, 8, FvbRange{true, 10, 20}),
  }));
  struct Case {
    const char* id;
    double x, expected;
  } cases[] = {
      {"lin", 5, 2},      {"lin", 15, 5},     {"lin", 25, 8},     {"lin", 12.5, 3.5},
      {"plateau", 15, 5}, {"plateau", 12.5, 2 + 6 * 0.15625},    {"mid", 14.9, 2},
      {"mid", 15, 8},     {"end", 19.9, 2},   {"end", 20, 8},     {"begin", 9.9, 2},
      {"begin", 10, 8},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(fvb.value(c.id)->getValue(c.x), c.expected) << c.id << " at " << c.x;
}

TEST(QStudioFunctionValueTest, ListSamplesAtTheStepWithEachInterpolation) {
  studio_test::ParsedFvb fvb;
  ASSERT_TRUE(fvb.parse({
      test_support::fvb_list("step", 0.5f, {0, 10, 20}, FvbRange{true, 0, 100, -1, 0, -1, -1, 0}),
      test_support::fvb_list("lin", 0.5f, {0, 10, 20}, FvbRange{true, 0, 100, -1, 0, -1, -1, 1}),
      test_support::fvb_list("plateau", 1, {0, 10, 20}, FvbRange{true, 0, 100, -1, 0, -1, -1, 2}),
      test_support::fvb_list("spline", 1, {3, 3, 3, 3}, FvbRange{true, 0, 100, -1, 0, -1, -1, 3}),
      test_support::fvb_list("spline-line", 1, {0, 2, 4, 6}, FvbRange{true, 0, 100, -1, 0, -1, -1, 3}),
      test_support::fvb_list("spline-two", 1, {0, 8}, FvbRange{true, 0, 100, -1, 0, -1, -1, 3}),
      test_support::fvb_list("fit", 1, {0, 10, 20}, FvbRange{true, 0, 4, -1, 4, -1, -1, 1}),
      // A range from 1 to 5 (length 4, middle 3): the adjust type moves the
      // offset before it is taken back to a sample position.
      test_support::fvb_list("adjust-1", 10, {0, 10, 20}, FvbRange{true, 1, 5, -1, 1, -1, -1, 1}),
      test_support::fvb_list("adjust-2", 10, {0, 10, 20}, FvbRange{true, 1, 5, -1, 2, -1, -1, 1}),
      test_support::fvb_list("adjust-3", 10, {0, 10, 20}, FvbRange{true, 1, 5, -1, 3, -1, -1, 1}),
  }));
  struct Case {
    const char* id;
    double x, expected;
  } cases[] = {
      {"lin", 0.5, 10},      {"lin", 5, 20},           {"lin", 0.25, 5},        {"lin", -1, 0},
      {"step", 0.49, 0},     {"step", 0.5, 10},        {"plateau", 0.5, 5},     {"plateau", 0.25, 10 * 0.15625},
      {"spline", 1.3, 3},    {"spline", 0.2, 3},       {"spline-two", 0.25, 2}, {"fit", 1, 5},
      {"fit", 4, 20},
      {"adjust-1", 2, 3},    // r = 2, sample position (2 + 1) / 10
      {"adjust-2", 0, 5},    // r = 0 + 4, position (4 + 1) / 10
      {"adjust-3", 0, 3},    // r = 0 + 3 - 1, position (2 + 1) / 10
      // The uniform B-spline with mirrored ends keeps a straight line.
      {"spline-line", 0.5, 1}, {"spline-line", 1.25, 2.5}, {"spline-line", 2.75, 5.5},
  };
  for (const Case& c : cases) EXPECT_NEAR(fvb.value(c.id)->getValue(c.x), c.expected, 1e-12) << c.id << " at " << c.x;
}

// Cox-de Boor recursion over eight knots, independent of the closed form.
double coxDeBoor(const double* u, int i, int p, double t) {
  if (p == 0) return u[i] <= t && t < u[i + 1] ? 1 : 0;
  double a = 0, b = 0;
  if (u[i + p] != u[i]) a = (t - u[i]) / (u[i + p] - u[i]) * coxDeBoor(u, i, p - 1, t);
  if (u[i + p + 1] != u[i + 1]) b = (u[i + p + 1] - t) / (u[i + p + 1] - u[i + 1]) * coxDeBoor(u, i + 1, p - 1, t);
  return a + b;
}

TEST(QStudioFunctionValueTest, PairListBSplineMatchesCoxDeBoorWithMirroredEnds) {
  const std::vector<float> T{0, 1, 3, 4, 7, 8};
  const std::vector<float> V{1, 5, -2, 4, 0, 3};
  std::vector<float> pairs;
  for (std::size_t j = 0; j < T.size(); ++j) pairs.insert(pairs.end(), {T[j], V[j]});
  studio_test::ParsedFvb fvb;
  ASSERT_TRUE(fvb.parse({test_support::fvb_list_parameter("s", pairs, FvbRange{true, 0, 8, -1, 1, -1, -1, 3})}));
  const int n = static_cast<int>(T.size());
  auto t = [&](int j) -> double {
    if (j < 0) return 2.0 * T[0] - T[-j];
    if (j >= n) return 2.0 * T[n - 1] - T[2 * (n - 1) - j];
    return T[j];
  };
  auto v = [&](int j) -> double {
    if (j < 0) return 2.0 * V[0] - V[-j];
    if (j >= n) return 2.0 * V[n - 1] - V[2 * (n - 1) - j];
    return V[j];
  };
  for (double x : {0.25, 0.9, 1.5, 2.99, 3.5, 5.0, 6.5, 7.75}) {
    const int k = static_cast<int>(std::upper_bound(T.begin(), T.end(), x) - T.begin());
    const double knots[8] = {t(k - 3) - 1, t(k - 3), t(k - 2), t(k - 1), t(k), t(k + 1), t(k + 2), t(k + 2) + 1};
    double expected = 0;
    for (int j = 0; j < 4; ++j) expected += v(k - 2 + j) * coxDeBoor(knots, j, 3, x);
    EXPECT_NEAR(fvb.value("s")->getValue(x), expected, 1e-9) << "at " << x;
  }
}

TEST(QStudioFunctionValueTest, PairListFindsTheSameSpanFromAnyRememberedPosition) {
  std::vector<float> pairs;
  for (int j = 0; j < 1000; ++j) pairs.insert(pairs.end(), {static_cast<float>(j) * 0.5f, static_cast<float>(j % 7)});
  studio_test::ParsedFvb fvb;
  ASSERT_TRUE(fvb.parse({
      test_support::fvb_list_parameter("up", pairs, FvbRange{true, 0, 499.5f, -1, 1, -1, -1, 1}),
      test_support::fvb_list_parameter("down", pairs, FvbRange{true, 0, 499.5f, -1, 1, -1, -1, 1}),
      test_support::fvb_list_parameter("jump", pairs, FvbRange{true, 0, 499.5f, -1, 1, -1, -1, 0}),
  }));
  std::vector<double> times;
  for (int i = 0; i <= 2000; ++i) times.push_back(i * 0.2497 - 1);
  std::vector<double> up;
  for (double x : times) up.push_back(fvb.value("up")->getValue(x));
  for (std::size_t i = times.size(); i-- > 0;) {
    EXPECT_EQ(fvb.value("down")->getValue(times[i]), up[i]) << "at " << times[i];
  }
  // Jumps anywhere give the value of the pair a plain upper-bound search finds.
  std::uint32_t seed = 7;
  for (int i = 0; i < 500; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double x = (seed >> 8) % 5100 * 0.1 - 5;
    const double clamped = std::min(std::max(x, 0.0), 499.5);
    const std::size_t k = static_cast<std::size_t>(clamped / 0.5);
    const double expected = x >= 499.5 ? 999 % 7 : (x < 0 ? 0 : static_cast<double>(k % 7));
    EXPECT_EQ(fvb.value("jump")->getValue(x), expected) << "at " << x;
  }
  EXPECT_EQ(fvb.value("up")->getValue(499.5), 999 % 7);
}

TEST(QStudioFunctionValueTest, HermiteReproducesACubicFromItsTangents) {
  // f(t) = t^3: keys with the true tangents make every segment exact.
  studio_test::ParsedFvb fvb;
  ASSERT_TRUE(fvb.parse({
      test_support::fvb_hermite("three", 3, {0, 0, 0, 1, 1, 3, 2, 8, 12}, FvbRange{true, 0, 2, -1, 1}),
      // Four numbers: the outgoing tangent of the earlier key and the
      // incoming tangent of the later one; the others are decoys.
      test_support::fvb_hermite("four", 4, {0, 0, 99, 0, 1, 1, 3, 3, 2, 8, 12, -99}, FvbRange{true, 0, 2, -1, 1}),
  }));
  for (const char* id : {"three", "four"}) {
    for (double x : {-1.0, 0.0, 0.5, 1.0, 1.5, 1.9, 2.0, 3.0}) {
      const double c = std::min(std::max(x, 0.0), 2.0);
      EXPECT_NEAR(fvb.value(id)->getValue(x), c * c * c, 1e-12) << id << " at " << x;
    }
  }
}

TEST(QStudioFunctionValueTest, CompositeOperations) {
  struct Case {
    const char* name;
    std::uint32_t operation, raw;
    float value;
    std::vector<std::uint32_t> refs;
    double expected;
  } cases[] = {
      {"subtract", 5, 0, 1, {1, 2}, 6},  // 10 - 3 - 1
      {"subtract none", 5, 0, 1, {}, 0},
      {"divide", 7, 0, 2, {1, 2}, 10.0 / 3 / 2},
      {"divide none", 7, 0, 2, {}, 0},
      {"add", 4, 0, 0.5f, {1, 2}, 13.5},
      {"multiply", 6, 0, 2, {1, 2}, 60},
      {"select", 1, 1, 0, {1, 2}, 3},
      {"select past", 1, 2, 0, {1, 2}, 0},
      {"no operation", 0, 0, 0, {1, 2}, 0},
      {"operation 8", 8, 0, 0, {1, 2}, 0},
  };
  for (const Case& c : cases) {
    studio_test::ParsedFvb fvb;
    ASSERT_TRUE(fvb.parse({fvb_constant("x", 0), fvb_constant("ten", 10), fvb_constant("three", 3),
                           fvb_composite("c", c.operation, c.raw, c.value, c.refs)}))
        << c.name;
    EXPECT_DOUBLE_EQ(fvb.value("c")->getValue(4), c.expected) << c.name;
  }
}

TEST(QStudioFunctionValueTest, CompositeChainFeedsEachReferenceTheLastResult) {
  // time 5, parameter 2: y = 3, then the list at 3, then the list again.
  studio_test::ParsedFvb fvb;
  ASSERT_TRUE(fvb.parse({test_support::fvb_list("double", 1, {0, 2, 4, 6, 8, 10, 12, 14},
                                                 FvbRange{true, 0, 100, -1, 0, -1, -1, 1}),
                         fvb_composite("c", 3, 0, 2, {0, 0})}));
  EXPECT_DOUBLE_EQ(fvb.value("c")->getValue(5), 12);
}

TEST(QStudioFunctionValueTest, SelectByValueRepeatsMirrorsOrClampsTheChoice) {
  struct Case {
    std::uint32_t mode;
    float index;
    double expected;  // 100 for reference 1, 200 for reference 2
  } cases[] = {
      {2, 0, 100}, {2, 1, 200}, {2, 2, 100}, {2, 3, 200}, {2, -1, 200},
      {0, -3, 100}, {0, 7, 200}, {0, 1.9f, 200}, {3, 0.5f, 100},
      {1, 0, 100}, {1, 1, 200}, {1, 2, 100}, {1, -1, 200},
      {0, std::numeric_limits<float>::quiet_NaN(), 100},
      {1, std::numeric_limits<float>::infinity(), 200},
  };
  for (const Case& c : cases) {
    studio_test::ParsedFvb fvb;
    ASSERT_TRUE(fvb.parse({fvb_constant("i", c.index), fvb_constant("a", 100), fvb_constant("b", 200),
                           fvb_composite("c", 2, c.mode, 0, {0, 1, 2})}));
    EXPECT_EQ(fvb.value("c")->getValue(0), c.expected) << "mode " << c.mode << " index " << c.index;
  }
  studio_test::ParsedFvb one;
  ASSERT_TRUE(one.parse({fvb_constant("i", 5), fvb_constant("a", 100), fvb_composite("c", 2, 2, 0, {0, 1})}));
  EXPECT_EQ(one.value("c")->getValue(0), 100);  // one choice under mirror
  studio_test::ParsedFvb none;
  ASSERT_TRUE(none.parse({fvb_constant("i", 5), fvb_composite("c", 2, 2, 0, {0})}));
  EXPECT_EQ(none.value("c")->getValue(0), 0);
}

TEST(QStudioFunctionValueTest, EmptyKindsEvaluateWithoutReading) {
  QStudio::TFunctionValue_list list;
  QStudio::TFunctionValue_list_parameter pairs;
  QStudio::TFunctionValue_hermite hermite;
  QStudio::TFunctionValue_composite composite;
  list.prepare();
  pairs.prepare();
  hermite.prepare();
  composite.prepare();
  for (QStudio::TFunctionValue* v :
       std::initializer_list<QStudio::TFunctionValue*>{&list, &pairs, &hermite, &composite}) {
    EXPECT_EQ(v->getValue(1.5), 0) << "kind " << v->getType();
  }
  // New values hold NaN bounds; a list without a range lands on a sample.
  QStudio::TFunctionValue_constant constant;
  EXPECT_TRUE(std::isnan(constant.getValue(0)));
  const float samples[] = {4, 5};
  list.mSamples = samples;
  list.mCount = 2;
  list.mStep = 1;
  list.prepare();
  EXPECT_EQ(list.getValue(0.5), 4);
}

}  // namespace
