// The runtime's presented frame rate over the last second.
#include "vesper/gfx/present_rate.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMs = 1'000'000;

TEST(PresentRate, CountsTheIntervalsOfTheLastSecond) {
  vesper::gfx::PresentRate rate;
  EXPECT_EQ(rate.rate(0), 0.0f) << "no present";
  rate.record(100 * kMs);
  EXPECT_EQ(rate.rate(100 * kMs), 0.0f) << "one present is no rate";
  // 31 presents 20 ms apart: 30 intervals over 600 ms.
  for (int i = 1; i <= 30; ++i) rate.record((100 + 20 * i) * kMs);
  EXPECT_FLOAT_EQ(rate.rate(700 * kMs), 50.0f);
  // Presents older than a second drop out: at 1.5 s only those from
  // 500 ms on count (11 presents, 10 intervals over 200 ms).
  EXPECT_FLOAT_EQ(rate.rate(1500 * kMs), 50.0f);
  EXPECT_EQ(rate.rate(2000 * kMs), 0.0f) << "nothing presented in the last second";
}

}  // namespace
