// The mail table reader over written tables (counts at and past the
// limit and the file, names without their end, every name length for the
// alignment, an icon flag without a name, an unpadded last mail), the
// read set's bit order, and the day's choice: coin flips between equal
// priorities in table order, a higher priority reached first, and mails
// of negative priority chosen again on later days.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hd/MailTable.h"
#include "qstl/os/rng.h"
#include "support/mail_table_writer.h"
#include "sysVTU/SystemFixture.h"

namespace {

using hd::Screen::MailTable;
using test_support::mail_table;
using test_support::MailSpec;

class MailTableTest : public system_test::SystemTest {};

std::vector<MailSpec> mails(int n) {
  std::vector<MailSpec> out;
  for (int i = 0; i < n; ++i) out.push_back({static_cast<uint64_t>(0x100 + i), 49, 0, 0});
  return out;
}

TEST_F(MailTableTest, CountsAndNamesAreCheckedAgainstTheFile) {
  std::vector<MailSpec> named;
  for (int l = 0; l < 8; ++l) named.push_back({static_cast<uint64_t>(0xA0 + l), 50, 1, 6, std::string(l, 'a' + l)});
  std::vector<uint8_t> noEnd = mail_table({{5, 49, 0, 0, std::string("abc")}}, {}, false);
  noEnd.pop_back();
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int count;       // -1: refused
    std::string panic;
  };
  const Case cases[] = {
      {"no count", {0, 0, 1}, -1, "mail_table.bin: 3 bytes, no mail count"},
      {"none", mail_table({}), 0, ""},
      {"one", mail_table(mails(1)), 1, ""},
      {"128", mail_table(mails(128)), 128, ""},
      {"129", mail_table(mails(129)), -1, "mail_table.bin: 129 mails, at most 128"},
      {"all ones", mail_table(mails(1), 0xFFFFFFFFu), -1, "mail_table.bin: 4294967295 mails, at most 128"},
      {"past the file", mail_table(mails(2), 3), -1, "mail_table.bin: 3 mails do not fit in 36 bytes"},
      {"fixed fields fit, padded ones not", mail_table(mails(5), 6), -1, "mail_table.bin: mail 5 cut at byte 84"},
      {"past the fixed fields", mail_table(mails(5), 7), -1, "mail_table.bin: 7 mails do not fit in 84 bytes"},
      {"name without end", noEnd, -1, "mail_table.bin: mail 0's icon name has no end"},
      {"flag without name", mail_table({{9, 49, 0, 0, std::nullopt, true}}), -1,
       "mail_table.bin: mail 0's icon name has no end"},
      {"names of 0 to 7", mail_table(named), 8, ""},
      {"unpadded last", mail_table({{1, 49, 0, 0}, {2, 49, 0, 0, std::string("abcdef")}}, {}, false), 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panics_.messages().clear();
    MailTable table;
    EXPECT_EQ(table.read(c.file.data(), static_cast<std::uint32_t>(c.file.size())), c.count >= 0);
    EXPECT_EQ(table.getCount(), c.count < 0 ? 0 : c.count);
    EXPECT_EQ(panics_.only(), c.panic);
  }
  // Every field, and each name after the padding of the one before.
  MailTable table;
  const std::vector<uint8_t> file = mail_table(named);
  ASSERT_TRUE(table.read(file.data(), static_cast<std::uint32_t>(file.size())));
  for (int l = 0; l < 8; ++l) {
    const hd::Screen::MailEntry& m = table.get(l);
    EXPECT_EQ(m.mMessageId, static_cast<std::uint64_t>(0xA0 + l));
    EXPECT_EQ(m.mKind, 50);
    EXPECT_EQ(m.mPriority, 1);
    EXPECT_EQ(m.mVoice, 6);
    ASSERT_NE(m.iconName(), nullptr) << l;
    EXPECT_EQ(std::string(m.iconName()), std::string(l, 'a' + l));
  }
  const std::vector<uint8_t> signedFile = mail_table({{0xFEDCBA9876543210ull, 55, -3, 2}});
  ASSERT_TRUE(table.read(signedFile.data(), static_cast<std::uint32_t>(signedFile.size())));
  EXPECT_EQ(table.get(0).mMessageId, 0xFEDCBA9876543210ull);
  EXPECT_EQ(table.get(0).mPriority, -3);
  EXPECT_EQ(table.get(0).iconName(), nullptr);
}

TEST_F(MailTableTest, TheReadSetIsABigEndianNumberOf128Bits) {
  std::uint8_t set[16] = {};
  for (int mail : {0, 9, 127}) MailTable::markRead(set, mail);
  MailTable::markRead(set, 128);  // no bit for it
  MailTable::markRead(set, -1);
  std::uint8_t expected[16] = {};
  expected[15] = 0x01;
  expected[14] = 0x02;
  expected[0] = 0x80;
  EXPECT_EQ(std::vector<std::uint8_t>(set, set + 16), std::vector<std::uint8_t>(expected, expected + 16));
  EXPECT_TRUE(MailTable::isRead(set, 9));
  EXPECT_FALSE(MailTable::isRead(set, 8));
  EXPECT_FALSE(MailTable::isRead(set, 128));
  EXPECT_TRUE(MailTable::isRead(set, 0));
  EXPECT_TRUE(MailTable::isRead(set, 127));
}

TEST_F(MailTableTest, TheChoiceFlipsBetweenEqualPrioritiesInTableOrder) {
  // Mails 1, 3 and 4 are of kind 49 and priority 2; mail 0 is of another
  // kind, mail 2 already read.
  const std::vector<uint8_t> file = mail_table(
      {{10, 50, 9, 0}, {11, 49, 2, 0}, {12, 49, 2, 0}, {13, 49, 2, 0}, {14, 49, 2, 0}, {15, 49, 1, 0}});
  MailTable table;
  ASSERT_TRUE(table.read(file.data(), static_cast<std::uint32_t>(file.size())));
  std::uint8_t set[16] = {};
  MailTable::markRead(set, 2);
  table.applyReadSet(set);
  int seen[6] = {};
  for (std::uint32_t seed = 1; seed <= 64; ++seed) {
    qstl::rng::srand(seed);
    const int a = qstl::rng::rand(), b = qstl::rng::rand();
    // A flip for mail 3, then one for mail 4; the first candidate else.
    const int expected = a < 16384 ? 3 : b < 16384 ? 4 : 1;
    qstl::rng::srand(seed);
    const int chosen = table.choose(49);
    const std::uint32_t after = qstl::rng::get_sim_state();
    EXPECT_EQ(chosen, expected) << seed;
    ++seen[chosen];
    // One draw per flip.
    qstl::rng::srand(seed);
    for (int i = 0; i < (chosen == 3 ? 1 : 2); ++i) qstl::rng::rand();
    EXPECT_EQ(qstl::rng::get_sim_state(), after) << seed;
  }
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[3], 0);
  EXPECT_GT(seen[4], 0);
  EXPECT_EQ(seen[2], 0) << "read";
  // A higher priority reached first is taken without a draw.
  const std::vector<uint8_t> higher = mail_table({{1, 49, 1, 0}, {2, 49, 3, 0}, {3, 49, 3, 0}});
  ASSERT_TRUE(table.read(higher.data(), static_cast<std::uint32_t>(higher.size())));
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    qstl::rng::srand(seed);
    const std::uint32_t before = qstl::rng::get_sim_state();
    EXPECT_EQ(table.choose(49), 1);
    EXPECT_EQ(qstl::rng::get_sim_state(), before);
  }
  EXPECT_EQ(table.choose(51), -1) << "no mail of the kind";
}

TEST_F(MailTableTest, NegativePrioritiesComeAgainOthersOnce) {
  const std::vector<uint8_t> file = mail_table({{1, 52, -1, 0}, {2, 52, 4, 0}, {3, 52, 4, 0}});
  MailTable table;
  ASSERT_TRUE(table.read(file.data(), static_cast<std::uint32_t>(file.size())));
  std::uint8_t set[16] = {};
  std::vector<int> days;
  qstl::rng::srand(7);
  for (int day = 0; day < 5; ++day) {
    table.applyReadSet(set);
    const int chosen = table.choose(52);
    days.push_back(chosen);
    MailTable::markRead(set, chosen);
  }
  // Mail 1 (priority 4) outranks mail 0 (-1) and is taken first; mail 2
  // the next day; then only the negative one is left, day after day.
  EXPECT_EQ(days, (std::vector<int>{1, 2, 0, 0, 0}));
  std::int8_t recent[MailTable::kRecent];
  for (int i = 0; i < MailTable::kRecent; ++i) recent[i] = static_cast<std::int8_t>(i == 0 ? -2 : -1);
  hd::Screen::pushRecentMail(recent, 127);
  EXPECT_EQ(recent[0], 127);
  EXPECT_EQ(recent[1], -2);
  EXPECT_EQ(recent[2], -1);
}

}  // namespace
