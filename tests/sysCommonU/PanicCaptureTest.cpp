// The tests' panic capture: each report with its source file and line.
#include "sysCommonU/PanicCapture.h"

#include <gtest/gtest.h>

namespace {

using common_test::PanicCapture;

TEST(PanicCaptureTest, KeepsEachReportsFileAndLineAndForgetsThemWithTheMessages) {
  PanicCapture capture;
  Sys::panic("plugProjectEskelinU/WtankMgr", 82, "T2Assert");
  EXPECT_EQ(capture.onlyWhere(), "plugProjectEskelinU/WtankMgr:82 T2Assert");
  Sys::panic("other", 7, "n %d", 3);
  ASSERT_EQ(capture.stops().size(), 2u);
  EXPECT_EQ(capture.stops()[1].where(), "other:7 n 3");
  EXPECT_EQ(capture.onlyWhere(), "several: plugProjectEskelinU/WtankMgr:82 T2Assert");

  // A test that clears the messages clears the reports with them.
  capture.messages().clear();
  EXPECT_EQ(capture.onlyWhere(), "");
  Sys::panic("third", 9, "last");
  EXPECT_EQ(capture.onlyWhere(), "third:9 last");
  EXPECT_EQ(capture.only(), "last");
}

}  // namespace
