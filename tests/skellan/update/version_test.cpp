// Version texts: the parse table, the one total order and its edges.
#include "skellan/update/version.h"

#include <gtest/gtest.h>

namespace skellan::update {
namespace {

// Pins how a version text splits into three numbers, prerelease identifiers and a commit count,
// and how two parsed versions rank against each other. The table test calls parse_version
// directly, while the ordering tests go through a helper that parses both texts and passes the
// results to compare_versions. A text that does not parse therefore fails the ordering tests too.
TEST(ParseVersion, Table) {
  struct Case {
    const char* text;
    int32_t major, minor, patch;
    std::vector<std::string> prerelease;
    const char* commits;
  };
  // A trailing number counts as commits after a bare version or after a numeric last identifier:
  // "1.2.3-rc.1-4" gives "4". In "1.2.3-beta-2" and "1.2.3-rc1-4" the hyphen stays inside the
  // identifier. Lower-case "-dirty" is dropped, upper-case is kept as a prerelease.
  const Case cases[] = {
      {"0.1.0-rc.1", 0, 1, 0, {"rc", "1"}, ""},
      {"v0.1.0-rc.1-0-dirty", 0, 1, 0, {"rc", "1"}, "0"},
      {"v1.2.3", 1, 2, 3, {}, ""},
      {"1.2.3-dirty", 1, 2, 3, {}, ""},
      {"1.2.3--dirty", 1, 2, 3, {}, ""},
      {"1.2.3-DIRTY", 1, 2, 3, {"DIRTY"}, ""},
      {"1.2.3-5", 1, 2, 3, {}, "5"},
      {"1.2.3-5-dirty", 1, 2, 3, {}, "5"},
      {"1.2.3-beta-2", 1, 2, 3, {"beta-2"}, ""},
      {"1.2.3-rc1-4", 1, 2, 3, {"rc1-4"}, ""},
      {"1.2.3-rc.1-4", 1, 2, 3, {"rc", "1"}, "4"},
      {"1.2.3-rc.1-2-gabc1234", 1, 2, 3, {"rc", "1-2-gabc1234"}, ""},
      {"1.2.3-rc.1+build.7", 1, 2, 3, {"rc", "1"}, ""},
      {"1.2.3--x.x-", 1, 2, 3, {"-x", "x-"}, ""},
      {"007.2147483647.0", 7, 2147483647, 0, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = parse_version(c.text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->major, c.major);
    EXPECT_EQ(v->minor, c.minor);
    EXPECT_EQ(v->patch, c.patch);
    EXPECT_EQ(v->prerelease, c.prerelease);
    EXPECT_EQ(v->commitsSinceTag, c.commits);
  }
  // 2147483648 is one more than an int32_t holds, so it is refused instead of wrapping; the table
  // above accepts 2147483647.
  for (const char* bad : {"", "v", "V1.2.3", "1.2", "1.2.3.4", "1.2.3-rc..1", "2147483648.0.0",
                          "99999999999.0.0", " 1.2.3", "1.2.3-", "1.2.3+", "1.2.3-rc.1+", "1.2.3-rc_1",
                          "1.2.3+b\xc3\xa9", "1.2.3-.rc", "1.2.3-rc.", "+1.2.3", "1.-2.3", "1.2.3 "}) {
    EXPECT_FALSE(parse_version(bad).has_value()) << '"' << bad << '"';
  }
}

// Returns 99 when either text fails to parse, a value outside -1, 0 and 1 that cannot match an
// expected order.
int order(const char* a, const char* b) {
  const auto va = parse_version(a);
  const auto vb = parse_version(b);
  EXPECT_TRUE(va && vb) << a << " " << b;
  return va && vb ? compare_versions(*va, *vb) : 99;
}

TEST(CompareVersions, TotalOrderChain) {
  const char* chain[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                         "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0-rc.1-3", "1.0.0", "1.0.0-3", "1.0.1"};
  const size_t n = std::size(chain);
  // Compares all 121 ordered pairs of the 11 texts, not just neighbours, so reversed and equal
  // pairs are checked as well.
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      EXPECT_EQ(order(chain[i], chain[j]), i < j ? -1 : (i == j ? 0 : 1)) << chain[i] << " vs " << chain[j];
    }
  }
}

TEST(CompareVersions, EqualitiesAndLongNumbers) {
  EXPECT_EQ(order("0.1.0-rc.1", "v0.1.0-rc.1-0-dirty"), 0);
  EXPECT_EQ(order("1.0.0-rc.01", "1.0.0-rc.1"), 0);
  EXPECT_EQ(order("1.2.3+build", "1.2.3"), 0);
  EXPECT_EQ(order("1.2.3-rc.1+a.b", "1.2.3-rc.1"), 0);
  EXPECT_EQ(order("1.2.3-dirty", "1.2.3"), 0);
  // Both numbers exceed 64 bits, and comparing them as plain text would rank the leading 9 above
  // the leading 1; the longer number has to win.
  EXPECT_EQ(order("1.0.0-rc.100000000000000000000", "1.0.0-rc.99999999999999999999"), 1);
  EXPECT_EQ(order("1.0.0-rc.99999999999999999999", "1.0.0-rc.100000000000000000000"), -1);
  EXPECT_EQ(order("1.0.0-100000000000000000000", "1.0.0-99999999999999999999"), 1);
  EXPECT_EQ(order("2.0.0", "10.0.0"), -1);
  EXPECT_EQ(order("1.0.0-a1", "1.0.0-a"), 1);
}

}  // namespace
}  // namespace skellan::update
