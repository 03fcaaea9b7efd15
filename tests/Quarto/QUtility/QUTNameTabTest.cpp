// Name tables and resource references.
#include "Quarto/QUtility/QUTNameTab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "Quarto/support/QSUInputStream.h"
#include "support/rarc_writer.h"
#include "support/resource_builders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A big-endian table of the names, each stored with the given hash (its
// own when none is given).
Bytes table(const std::vector<std::string>& names, const std::vector<int>& hashes = {}) {
  // The layout is a count, 0xFFFF, one 4-byte entry per name (hash, offset) and then the
  // terminated names. Offsets count from the start of the table, so with four names the text
  // begins at 4 + 16 = 20, and "joint" with its terminator puts the second name at 26.
  test_support::BeWriter w;
  w.u16(static_cast<std::uint16_t>(names.size())).u16(0xFFFF);
  std::uint16_t at = static_cast<std::uint16_t>(4 + 4 * names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::uint16_t hash = i < hashes.size() ? static_cast<std::uint16_t>(hashes[i])
                                                 : static_cast<std::uint16_t>(QUTNameTab::calcKeyCode(names[i].c_str()));
    w.u16(hash).u16(at);
    at = static_cast<std::uint16_t>(at + names[i].size() + 1);
  }
  for (const std::string& n : names) w.text(n).u8(0);
  return w.data();
}

TEST(QUTNameTab, HashesAndLookups) {
  // 97 x 3 + 98 = 389. The next check pins the sign: byte 0x80 enters as -128, not 128.
  EXPECT_EQ(QUTNameTab::calcKeyCode("ab"), 389u);
  EXPECT_EQ(QUTNameTab::calcKeyCode("\x80"), static_cast<std::uint32_t>(-128));
  const Bytes t = table({"joint", "twin", "twin", "other"});
  QUTNameTab tab(t.data(), static_cast<std::uint32_t>(t.size()));
  EXPECT_EQ(tab.getCount(), 4);
  EXPECT_EQ(tab.getIndex("twin"), 1);  // the first match wins
  EXPECT_EQ(tab.getIndex("none"), -1);
  EXPECT_STREQ(tab.getName(3), "other");
  EXPECT_EQ(tab.getName(4), nullptr);
  // Equal stored hashes are told apart by the bytes.
  const Bytes same = table({"aa", "bb"}, {7, 7});
  QUTNameTab collide(same.data(), static_cast<std::uint32_t>(same.size()));
  // The stored hash has to match too: "bb" hashes to 98 x 3 + 98 = 392, so the entry is passed
  // over although its text is equal.
  EXPECT_EQ(collide.getIndex("bb"), -1);  // its real hash is not 7
  EXPECT_EQ(QUTNameTab().getIndex("x"), -1);
}

TEST(QUTNameTab, ABoundedTableNeverReadsPastItsEnd) {
  Bytes t = table({"alpha", "beta"});
  t[0] = 0x40;  // claims 16,384 entries
  QUTNameTab tab(t.data(), static_cast<std::uint32_t>(t.size()));
  // The count field now reads 0x4002, but the 23-byte table has room for (23 - 4) / 4 = 4 entries
  // at most after the header.
  EXPECT_LE(tab.getCount(), (t.size() - 4) / 4);
  EXPECT_EQ(tab.getIndex("zzz"), -1);
  Bytes cut = table({"alpha"});
  // Overwrites the zero that ends the only name, so a plain string read would run off the buffer.
  cut.back() = 'x';  // no terminator before the end
  QUTNameTab open(cut.data(), static_cast<std::uint32_t>(cut.size()));
  EXPECT_EQ(open.getName(0), nullptr);
}

class QUTResourceRefTest : public kit_test::KitTest {};

TEST_F(QUTResourceRefTest, ReferencesResolveByKind) {
  kit().createRoot();
  QKRExpHeap* heap = QKRExpHeap::create(1 << 20, nullptr, false);
  test_support::RarcWriter w("layout");
  w.add("timg/pane.bti", {'p', 'a', 'n', 'e'});
  const Bytes image = w.build();
  auto* copy = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(image.size()), 32, heap));
  std::memcpy(copy, image.data(), image.size());
  QKRArchive* archive = QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
  ASSERT_NE(archive, nullptr);
  // A reference is a kind byte, a length byte and the name without a terminator.
  auto record = [](std::uint8_t kind, const std::string& name) {
    Bytes r = {kind, static_cast<std::uint8_t>(name.size())};
    r.insert(r.end(), name.begin(), name.end());
    return r;
  };
  QUTResourceRef ref;
  const std::uint32_t timg = 0x54494D47;  // "TIMG"
  // No archive is passed, so the resource has to be found by type among the mounted ones, and it
  // must be the same pointer that loadByName() gives.
  EXPECT_EQ(ref.getResource(record(2, "pane.bti").data(), timg, nullptr), archive->loadByName(0, "pane.bti"));
  EXPECT_NE(ref.getResource(record(3, "pane.bti").data(), 0, archive), nullptr);
  // The path starts with the archive's root name, layout, so no archive argument is needed.
  EXPECT_NE(ref.getResource(record(4, "/layout/timg/pane.bti").data(), 0, nullptr), nullptr);
  EXPECT_EQ(ref.getResource(record(1, "pane.bti").data(), 0, archive), nullptr);
  const Bytes r = record(3, "pane.bti");
  QSUMemoryInputStream in(r.data(), static_cast<std::int32_t>(r.size()));
  EXPECT_NE(ref.getResource(&in, 0, nullptr), nullptr);
  // The name read from the stream comes back terminated, though the record holds no terminator.
  EXPECT_STREQ(ref.getName(), "pane.bti");
}

}  // namespace
