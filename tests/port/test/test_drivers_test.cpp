// The timed settings driver.
#include "qstl/test/test_drivers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "port/settings/settings_fixture.h"

namespace {

using qstl::settings;
using qstl::testing_support::SettingsTest;

// Drives the environment-controlled test helpers with made-up clock readings, so no test has to
// wait. An item list is parsed into time, key and value, and the set driver applies the items as
// their time comes; the drop driver hands over one path after a delay. Both drivers keep state
// between calls, so a test sets the variable, resets the driver, and then feeds it rising times.
TEST(TestSetItems, ParseKeepsOrderAndReportsMalformedItems) {
  ::testing::internal::CaptureStderr();
  // An item splits at its first colon and then at the first equals sign, so "2.5:c.d=e:f=g" has
  // the key c.d and the value "e:f=g". The empty item between the two semicolons is skipped
  // without a message.
  const auto items = qstl::test::parse_set_items("0:a.b=1;;novalue;x=1:y;2.5:c.d=e:f=g;2.5:a.b=2");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: test: QSTL_TEST_SET item 'novalue' ignored\n"
            "qstl: test: QSTL_TEST_SET item 'x=1:y' ignored\n");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].time_ms, 0u);
  EXPECT_EQ(items[1].time_ms, 2500u);
  EXPECT_EQ(items[1].key, "c.d");
  EXPECT_EQ(items[1].value, "e:f=g");
  EXPECT_EQ(items[2].value, "2");
}

TEST_F(SettingsTest, SetDriverAppliesItemsWhenTheirTimeComes) {
  setenv("QSTL_TEST_SET", "0:audio.masterVolume=20;2.5:video.vsync=false;1:no.key=1;1:video.msaa=x", 1);
  qstl::test::reset_set_driver();
  ::testing::internal::CaptureStderr();
  // The first call starts the clock, so 10000 counts as 0 ms and the item at 2.5 s falls due at
  // 12500.
  qstl::test::drive_set_at(10'000);
  EXPECT_EQ(settings().audio.masterVolume.get(), 20);
  EXPECT_TRUE(settings().video.vsync.get());
  // At 1000 ms both items written last are tried, ahead of the 2.5 s item: order follows time, not
  // position. Their failures are logged and don't stop the later item.
  qstl::test::drive_set_at(11'000);
  qstl::test::drive_set_at(12'499);
  EXPECT_TRUE(settings().video.vsync.get());
  qstl::test::drive_set_at(12'500);
  EXPECT_FALSE(settings().video.vsync.get());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: test: set audio.masterVolume=20 at 0 ms\n"
            "qstl: test: set no.key: unknown key\n"
            "qstl: test: set video.msaa=x: expected an integer\n"
            "qstl: test: set video.vsync=false at 2500 ms\n");
  EXPECT_TRUE(settings().audio.masterVolume.has_user_value()) << "a user change";
  // Driver and environment belong to the whole process, so the items would otherwise reach later
  // tests.
  unsetenv("QSTL_TEST_SET");
  qstl::test::reset_set_driver();
}

TEST(TestDropDriver, DropsOnceThreeSecondsAfterTheStartMenuExists) {
  setenv("QSTL_TEST_DROP", "/discs/tufflet2.iso", 1);
  qstl::test::reset_drop_driver();
  std::vector<std::string> dropped;
  const auto drop = [&](const std::string& path) { dropped.push_back(path); };
  qstl::test::drive_drop_at(1'000, false, drop);  // no start menu yet: no clock either
  qstl::test::drive_drop_at(5'000, true, drop);   // the clock starts here
  qstl::test::drive_drop_at(7'999, true, drop);
  EXPECT_TRUE(dropped.empty());
  // The clock started at 5000, so the drop is due at 5000 + 3000 = 8000, and 7999 is still too
  // early.
  qstl::test::drive_drop_at(8'000, true, drop);
  qstl::test::drive_drop_at(20'000, true, drop);
  EXPECT_EQ(dropped, std::vector<std::string>{"/discs/tufflet2.iso"}) << "once per run";

  setenv("QSTL_TEST_DROP", "", 1);
  qstl::test::reset_drop_driver();
  qstl::test::drive_drop_at(0, true, drop);
  qstl::test::drive_drop_at(10'000, true, drop);
  EXPECT_EQ(dropped.size(), 1u) << "an empty variable drops nothing";
  unsetenv("QSTL_TEST_DROP");
  qstl::test::reset_drop_driver();
}

}  // namespace
