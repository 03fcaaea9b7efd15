// The port's disc calls: cutting kit paths at their last "//", and opening
// an image that is not there.
#include "qstl/dvd/dvd.h"

#include <gtest/gtest.h>

namespace {

struct StripCase {
  const char* path;
  const char* suffix;
};

TEST(DvdPaths, StripKeepsWhatFollowsTheLastDoubleSlash) {
  const StripCase cases[] = {
      {"a//b", "/b"},
      {"a///b", "/b"},                       // the last "/" of the run
      {"dvd://x//y/z.bin", "/y/z.bin"},      // the last run wins
      {"/plain/path.bin", "/plain/path.bin"},  // no run: the whole path
      {"x//", "/"},
      {"", ""},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.path);
    const char* stripped = qstl::dvd::strip_to_last_double_slash(c.path);
    EXPECT_STREQ(stripped, c.suffix);
    EXPECT_GE(stripped, c.path);  // a pointer into the same string
  }
  EXPECT_EQ(qstl::dvd::strip_to_last_double_slash(nullptr), nullptr);
}

TEST(DvdImage, OpeningAMissingImageFailsAndLeavesNoDisc) {
  EXPECT_FALSE(qstl::dvd::open_image("/nonexistent/tufflet.iso"));
  EXPECT_FALSE(qstl::dvd::open_image(nullptr));
  EXPECT_EQ(qstl::dvd::path_to_entry("x///"), -1);
  qstl::dvd::close_image();  // harmless without a disc
  EXPECT_FALSE(vesper::dvd::is_disc_ready());
}

}  // namespace
