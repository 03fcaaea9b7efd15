// The named-resource list the 2D loaders fall back to when a reference
// resolves to nothing: names by reference kind, the look-ups by name and
// from a layout's reference record, and an empty list finding nothing.
#include "Quarto/Q2D/Q2DNamedResource.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/support/QSUInputStream.h"
#include "support/layout_writer.h"

namespace {

std::vector<std::uint8_t> record(std::uint8_t kind, std::string_view name) {
  std::vector<std::uint8_t> r = {kind, static_cast<std::uint8_t>(name.size())};
  r.insert(r.end(), name.begin(), name.end());
  return r;
}

class Q2DNamedResourcesTest : public ::testing::Test {
 protected:
  void TearDown() override { Q2DNamedResources::clear(); }
};

TEST_F(Q2DNamedResourcesTest, NamesByKindAndLookups) {
  struct Row {
    std::uint8_t kind;
    const char* stored;
    const char* name;
  } rows[] = {{2, "a.bti", "a.bti"}, {3, "dir/b.bti", "dir/b.bti"}, {4, "x/y\\c.bti", "c.bti"}, {1, "d.bti", ""}};
  for (const Row& r : rows) {
    const std::vector<std::uint8_t> rec = record(r.kind, r.stored);
    char out[32];
    Q2DNamedResources::getResourceName(rec.data(), out, sizeof out);
    EXPECT_STREQ(out, r.name) << int(r.kind);
  }
  const std::vector<std::uint8_t> image = test_support::timg(6, 8, 8, 0x11223344);
  EXPECT_TRUE(Q2DNamedResources::empty());
  EXPECT_EQ(Q2DFindResource("only.bti"), nullptr);
  int first = 0, second = 0;
  ASSERT_TRUE(Q2DNamedResources::add(&first, "dup"));
  ASSERT_TRUE(Q2DNamedResources::add(&second, "dup"));
  ASSERT_TRUE(Q2DNamedResources::add(const_cast<std::uint8_t*>(image.data()), "only.bti"));
  EXPECT_EQ(Q2DNamedResources::find("dup"), &second);  // the newest first
  EXPECT_EQ(Q2DFindResource("only.bti"), image.data());

  // A layout's picture reference that no archive holds resolves through
  // the list, and the stream ends after the record either way.
  test_support::LayoutWriter w("blo1");
  w.info(640, 480, 0xFFFFFFFF);
  w.pic1({.tag = "pict", .width = 8, .height = 8}, {.image = {2, "only.bti"}});
  w.pic1({.tag = "none", .width = 8, .height = 8}, {.image = {2, "other.bti"}});
  w.ext();
  const std::vector<std::uint8_t> file = w.finish();
  QSUMemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  Q2DScreen screen;
  ASSERT_TRUE(screen.setResource(&stream, 0, nullptr));
  auto* pic = static_cast<Q2DPicture*>(screen.findByTag(Q2DTag("pict")));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->getTextureCount(), 1);
  auto* none = static_cast<Q2DPicture*>(screen.findByTag(Q2DTag("none")));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->getTextureCount(), 0);

  Q2DNamedResources::clear();
  EXPECT_TRUE(Q2DNamedResources::empty());
  EXPECT_EQ(Q2DNamedResources::find("dup"), nullptr);
}

}  // namespace
