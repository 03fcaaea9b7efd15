// The save file: its checksum, the exact bytes of a new file, and the save,
// load, repair and refusal paths over the in-memory card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Game/GeneratorCache.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "sysVTU/SaveFixture.h"
#include "support/rarc_writer.h"

namespace {

using card_test::le32;
using card_test::putLe32;
using card_test::referenceChecksum;
using card_test::SaveTest;
namespace MC = Game::MemoryCard;

// The high half sums the words and the low half sums their complements, 0xFFFF minus each word.
// Bytes 01 00 form the word 1, which gives 0x0001 and 0xFFFE; the opposite byte order would make
// it 0x0100.
TEST(SaveChecksum, WordsAreLeastSignificantByteFirst) {
  const std::uint8_t one[] = {0x01, 0x00};
  EXPECT_EQ(MemoryCardMgr::calcChecksum(one, 2), 0x0001FFFEu);
  EXPECT_EQ(MemoryCardMgr::calcChecksum(one, 1), 0u) << "fewer than two bytes";
  EXPECT_EQ(MemoryCardMgr::calcChecksum(one, 0), 0u);
  const std::uint8_t odd[] = {0x01, 0x00, 0x77};
  EXPECT_EQ(MemoryCardMgr::calcChecksum(odd, 3), 0x0001FFFEu) << "a trailing odd byte is ignored";
  // Sums wrap at 16 bits on both halves.
  const std::uint8_t big[] = {0xFF, 0xFF, 0x02, 0x00, 0x34, 0x12};
  EXPECT_EQ(MemoryCardMgr::calcChecksum(big, 6), referenceChecksum(big, 6));
  // The words are 0xFFFF, 0x0002 and 0x1234. They add up to 0x11235, kept as 0x1235, and their
  // complements 0, 0xFFFD and 0xEDCB to 0x1EDC8, kept as 0xEDC8. The literal also vouches for
  // referenceChecksum, which the other tests use to seal blocks.
  EXPECT_EQ(MemoryCardMgr::calcChecksum(big, 6), 0x1235EDC8u);
}

TEST_F(SaveTest, ConstructionReportsTheSlotLayout) {
  testing::internal::CaptureStdout();
  // SetUp built the fixture's manager before the capture began, so the captured text is from this
  // one alone.
  MC::Mgr other;
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "sizeof(PlayerInfo): 49152 BLOCKSIZE 49152 padding:60 \n");
  // One header block, two option copies and four slots of six blocks each: 1 + 2 + 4 * 6 = 27, or
  // 0x36000 bytes.
  EXPECT_EQ(MC::kFileLength, 27u * 8192u);
}

// The golden of a new file, laid out with packed structs.
#pragma pack(push, 1)
struct GoldenHeader {
  std::uint8_t bannerImage[0xC00];
  std::uint8_t bannerPalette[0x200];
  std::uint8_t icon0[0x400];
  std::uint8_t icon1[0x400];
  std::uint8_t iconPalette[0x200];
  // The images and palettes before it take 0xC00 + 0x200 + 0x400 + 0x400 + 0x200 bytes, which puts
  // the comment at 0x1800, the comment_address that expectOurStatus wants, and the date at 0x1820.
  char comment[32];
  char date[32];
  std::uint8_t rest[0x2000 - 0x1840];
};
// The sizes 8 + 4 + 7168 + 1008 + 4 fill one 0x2000 block, so the body starts at byte 12 and the
// checksum sits at 0x1FFC, covering everything before it.
struct GoldenOptions {
  char magic[8];
  std::uint32_t counter;
  std::uint8_t body[7168];
  std::uint8_t padding[1008];
  std::uint32_t checksum;
};
// The player byte is at offset 8, the same place as in a real save, which lets isMarkerOf and
// isSaveOf both look there. A marker has no checksum.
struct GoldenMarker {
  char magic[4];
  std::uint8_t fill0[4];
  std::uint8_t player;
  std::uint8_t fill1[8192 - 9];
};
#pragma pack(pop)
// A wrong field size would shift every later offset of the golden file, so it stops the build here
// instead of showing up as a byte difference.
static_assert(sizeof(GoldenHeader) == 0x2000 && sizeof(GoldenOptions) == 0x2000 &&
              sizeof(GoldenMarker) == 0x2000);

// Builds the expected file independently of the manager, so a layout change in the code under test
// cannot change both sides at once. Null for the banner means no resources: the images stay zero
// and the palettes are filled with 0xFF.
std::vector<std::uint8_t> goldenNewFile(const std::uint8_t* banner, const std::uint8_t* icon,
                                        std::uint8_t language) {
  std::vector<std::uint8_t> file(0x36000, 0);
  GoldenHeader header{};
  if (banner != nullptr) {
    std::memcpy(header.bannerImage, banner, 0xC00);
    std::memcpy(header.bannerPalette, banner + 0xC00, 0x200);
    std::memcpy(header.icon0, icon, 0x400);
    std::memcpy(header.icon1, icon, 0x400);
    std::memcpy(header.iconPalette, icon + 0x400, 0x200);
  } else {
    std::memset(header.bannerPalette, 0xFF, sizeof(header.bannerPalette));
    std::memset(header.iconPalette, 0xFF, sizeof(header.iconPalette));
  }
  std::strcpy(header.comment, "TUFFLET 2");
  std::strcpy(header.date, "03/05/2026 07:08:09");
  std::memcpy(file.data(), &header, sizeof(header));

  // Copy A starts out invalid, zeros behind its magic and no checksum. Copy B at 0x4000 is the one
  // valid copy and carries counter 1.
  GoldenOptions invalid{};
  std::memcpy(invalid.magic, "nIpO", 4);
  std::memcpy(file.data() + 0x2000, &invalid, sizeof(invalid));
  GoldenOptions options{};
  std::memcpy(options.magic, "aVpO2000", 8);
  options.counter = 1;
  // The option bytes, then the play common data of a new file: version 2,
  // no completion bits, 32 empty story records, no challenge bits, and 30
  // courses with empty tables of which the first five are open.
  std::vector<std::uint8_t> body = {0x00, 0xFF, 0xFF, 0x01, 0x01, 0x01, language, 0, 0, 0, 2, 0};
  body.insert(body.end(), 32 * 12, 0xFF);
  body.push_back(0);
  for (int course = 0; course < 30; ++course) {
    body.push_back(course < 5 ? 1 : 0);
    body.push_back(0);
    body.insert(body.end(), 24, 0xFF);
  }
  // The body comes to 12 + 384 + 1 + 30 * 26 = 1177 bytes. An ASSERT cannot be used in a function
  // that returns a value, so the copy below is also bounded by std::min in case this check fails.
  EXPECT_LE(body.size(), sizeof(options.body));
  std::memcpy(options.body, body.data(), std::min(body.size(), sizeof(options.body)));
  options.checksum = referenceChecksum(reinterpret_cast<const std::uint8_t*>(&options), 0x1FFC);
  std::memcpy(file.data() + 0x4000, &options, sizeof(options));

  // Slot 0 is the spare, marked 255, and player p starts with slot p + 1. The tests below rely on
  // this: player 0 has slot 1, player 1 slot 2 and player 2 slot 3.
  const std::uint8_t owners[4] = {255, 0, 1, 2};
  for (int n = 0; n < 4; ++n) {
    GoldenMarker marker;
    std::memset(&marker, 0xCD, sizeof(marker));
    std::memcpy(marker.magic, "nIlP", 4);
    marker.player = owners[n];
    // A marker covers just the first 0x2000 bytes of its 0xC000-byte slot; the rest stays zero in
    // the expected file.
    std::memcpy(file.data() + 0x6000 + n * 0xC000, &marker, sizeof(marker));
  }
  return file;
}

// Reports the first difference only, since one shifted field would otherwise produce thousands of
// failures. The size check must come first because the loop indexes both vectors by the length of
// one.
void expectSameBytes(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (got[i] != want[i]) {
      ADD_FAILURE() << "first difference at 0x" << std::hex << i << ": " << int(got[i])
                    << " instead of " << int(want[i]);
      return;
    }
  }
}

void expectOurStatus(const vesper::card::FileStatus& status) {
  // Only the low three bits are compared, because the bits above them belong to whatever the
  // status held before: 0xF8 may become 0xFD.
  EXPECT_EQ(status.banner_format & 7, 5);
  EXPECT_EQ(status.icon_address, 0u);
  EXPECT_EQ(status.icon_formats, 0x0005);
  EXPECT_EQ(status.icon_speeds, 0x000F);
  EXPECT_EQ(status.comment_address, 0x1800u);
}

TEST_F(SaveTest, NewFileWithoutResourcesHoldsTheGoldenBytes) {
  card_.status.banner_format = 0xF8;  // the higher bits stay
  // The language is byte 6 of the option body, so this 4 is expected at 0x4000 + 12 + 6 = 0x4012.
  data().mLanguage = 4;
  createFile();
  expectSameBytes(card_.file, goldenNewFile(nullptr, nullptr, 4));
  expectOurStatus(card_.status);
  EXPECT_EQ(data().mOptionCounter, 1u);
  // Creating the file ties the save data to this card's serial, which
  // AnotherCardRefusesTheCheckedSave depends on.
  EXPECT_TRUE(data().isSerialRecorded());
  EXPECT_EQ(data().mCardSerial, card_.serial);
}

TEST_F(SaveTest, NewFileCarriesTheBannerAndIconOfTheArchive) {
  // The banner is 0x40 bytes longer than the 0xE00 the header has room for; the extra tail must
  // not reach the file.
  std::vector<std::uint8_t> banner(0xE00 + 0x40), icon(0x600);
  for (std::size_t i = 0; i < banner.size(); ++i) banner[i] = static_cast<std::uint8_t>(i * 7 + 1);
  for (std::size_t i = 0; i < icon.size(); ++i) icon[i] = static_cast<std::uint8_t>(i * 13 + 5);
  test_support::RarcWriter archive("memoryCardHeader");
  archive.add("banner.dat", banner).add("icon.dat", icon);
  kit().insertDisc({{"/memoryCard/memoryCardHeader.szs", archive.build()}});
  QKRHeap* current = QKRHeap::getCurrentHeap();
  QKRExpHeap* screenHeap = QKRExpHeap::create(0x40000, nullptr, false);
  // Puts the earlier heap back whatever create did to the current one, so later allocations do not
  // land in the heap that is destroyed below.
  QKRHeap::makeCurrent(current);
  ASSERT_NE(screenHeap, nullptr);
  mgr_->loadResource(screenHeap);
  ASSERT_NE(mgr_->mBannerData, nullptr);

  createFile();
  expectSameBytes(card_.file, goldenNewFile(banner.data(), icon.data(), 0));

  // Once the screen's heap is gone the header falls back to the plain fill.
  screenHeap->destroy();
  EXPECT_EQ(mgr_->mBannerData, nullptr);
  EXPECT_EQ(mgr_->mIconData, nullptr);
}

TEST_F(SaveTest, SavesAlternateBetweenThePlayersMarkerAndTheSpareSlot) {
  createFile();
  Game::playData->mMoney = 1234;
  Game::playData->mContainer.getCount(1, 0) = 11;
  Game::playData->mContainer.getCount(0, 2) = 22;
  Game::playData->mContainer.getCount(4, 1) = 44;
  Game::playData->mCaveSaveData.mFormation.getCount(1, 0) = 99;  // not in a cave: not counted
  data().mSlotValue = 0xBEEF;
  data().mPlayMinutes = 30;

  card_.writes.clear();
  ASSERT_TRUE(mgr_->requestSavePlayer(1));
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 2);
  ASSERT_TRUE(isSaveOf(2, 1)) << "the first save takes player 1's marker";
  const std::uint8_t* s = slot(2);
  EXPECT_EQ(s[0x0C], 0);
  EXPECT_EQ(s[0x0D], 1);
  EXPECT_EQ(s[0x0E] | (s[0x0F] << 8), 0xBEEF);
  EXPECT_EQ(le32(s + 0x10), 1u);
  EXPECT_EQ(le32(s + 0x14), 1u) << "day 0 is stored as 1";
  // The count words do not follow the index order: index 1 is at 0x18, 0 at 0x1C, 4 at 0x24 and,
  // as ASavedPlayerLoadsBack shows, 3 at 0x28.
  EXPECT_EQ(le32(s + 0x18), 11u);
  EXPECT_EQ(le32(s + 0x1C), 22u);
  EXPECT_EQ(le32(s + 0x24), 44u);
  EXPECT_EQ(le32(s + 0x2C), 1234u);
  EXPECT_EQ(le32(s + 0x30), 0u) << "nothing collected";
  EXPECT_EQ(le32(s + 0x34), 0u);
  EXPECT_EQ(le32(s + 0x38), 123u);
  EXPECT_EQ(le32(s + 0x3C), 30u);
  EXPECT_EQ(le32(s + 0xBFFC), referenceChecksum(s, 0xBFFC));
  // The body starts at 0x40 and runs for measure() bytes. The rest up to the checksum must be
  // zero, as the checksum covers it too.
  for (int i = 0x40 + Game::playData->measure(); i < 0xBFFC; ++i) ASSERT_EQ(s[i], 0) << "padding at " << i;
  // The options follow: copy A was the invalidated one.
  EXPECT_EQ(std::memcmp(option(0), "aVpO2000", 8), 0);
  EXPECT_EQ(le32(option(0) + 8), 2u);
  // Writes are logged as offset+length, so the whole slot goes out in a single write, ahead of the
  // options.
  EXPECT_EQ(card_.writes.front(), std::to_string(0x6000 + 2 * 0xC000) + "+49152");

  ASSERT_TRUE(mgr_->requestSavePlayer(1));
  drain();
  EXPECT_TRUE(isSaveOf(0, 1)) << "the second save takes the spare slot";
  EXPECT_EQ(le32(slot(0) + 0x10), 2u);
  EXPECT_TRUE(isMarkerOf(2, 1)) << "the replaced slot becomes player 1's marker";
  EXPECT_TRUE(isMarkerOf(1, 0));
  EXPECT_TRUE(isMarkerOf(3, 2));
}

TEST_F(SaveTest, TheOptionCopyWithTheGreaterCounterIsRead) {
  createFile();
  const struct {
    std::uint32_t a, b;
    std::uint8_t musicWanted;
    std::uint32_t nextCounter;
    // With both copies valid, the counter held before the write picks the copy: an even one sends
    // the write to B, an odd one to A.
    int nextCopy;
  } cases[] = {
      {7, 8, 80, 9, 1},  // B is newer; the write after it goes to B (even 8)
      {8, 8, 70, 9, 1},  // equal: A
      {9, 8, 70, 10, 0}, // A newer; 9 is odd: A
  };
  for (const auto& c : cases) {
    // The two volumes differ so that the music byte tells which copy was read; with equal counters
    // nothing else would.
    plantOption(0, c.a, 70);
    plantOption(1, c.b, 80);
    // No sound system: the volume byte keeps what the copy said.
    ASSERT_TRUE(mgr_->requestReadOptions());
    drain();
    EXPECT_EQ(mgr_->getCardStatus(), 2);
    EXPECT_EQ(data().mOptionCounter, std::max(c.a, c.b)) << c.a << "/" << c.b;
    EXPECT_EQ(data().mMusicVolume, c.musicWanted) << c.a << "/" << c.b;
    EXPECT_EQ(data().mEffectVolume, 200);
    ASSERT_TRUE(mgr_->requestWriteOptions());
    drain();
    EXPECT_EQ(le32(option(c.nextCopy) + 8), c.nextCounter) << c.a << "/" << c.b;
  }
}

TEST_F(SaveTest, BothOptionCopiesInvalidGiveTheDefaultsAndStatus12) {
  createFile();
  plantOption(0, 3, 10);
  plantOption(1, 4, 20);
  option(0)[0x100] ^= 1;          // checksum no longer matches
  std::memcpy(option(1) + 4, "2001", 4);  // wrong version
  // The checksum is made valid again, so the version text is the only thing wrong with copy B.
  putLe32(option(1) + 0x1FFC, referenceChecksum(option(1), 0x1FFC));
  // Neither value is a default, so the checks below can only pass if the failed read resets them.
  data().mMusicVolume = 5;
  data().mOptionCounter = 77;
  ASSERT_TRUE(mgr_->requestReadOptions());
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 12);
  EXPECT_EQ(data().mOptionCounter, 0u);
  EXPECT_EQ(data().mMusicVolume, 255);
}

TEST_F(SaveTest, TwoValidSlotsOfOnePlayerRepairTheOlderIntoAMarker) {
  createFile();
  plantSave(1, 0, 5);
  // Slot 3 was player 2's only slot, so player 0 now holds two saves and player 2 nothing.
  plantSave(3, 0, 9);  // player 2's marker overwritten as well
  MC::PlayerHeader headers[3];
  ASSERT_TRUE(mgr_->requestPlayerHeaders(headers));
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 2);
  EXPECT_TRUE(isSaveOf(3, 0));
  // One slot a pass: first the spare slot goes to player 2, who had none
  // left, then the counter-5 slot becomes player 0's marker.
  EXPECT_TRUE(isMarkerOf(0, 2));
  EXPECT_TRUE(isMarkerOf(1, 0)) << "the counter-5 slot is a marker now";
  EXPECT_TRUE(isMarkerOf(2, 1));
  EXPECT_EQ(headers[0].mSaveCounter, 9u);
  // plantSave stores 40 + counter as the day, so 49 shows that the header came from the counter-9
  // slot.
  EXPECT_EQ(headers[0].mDay, 49u);
  EXPECT_FALSE(headers[0].isBroken());
  EXPECT_TRUE(headers[1].isEmpty());
  EXPECT_TRUE(headers[2].isEmpty());
}

TEST_F(SaveTest, DamagedSlotsAreListedAndRefusedOnLoad) {
  createFile();
  plantSave(2, 1, 4);
  slot(2)[0x500] ^= 0x40;  // the header is intact, the checksum fails
  // Only the magic changes; byte 8 still names player 2.
  std::memcpy(slot(3), "aVlQ", 4);  // player 2's slot with its magic damaged
  MC::PlayerHeader headers[3];
  ASSERT_TRUE(mgr_->requestPlayerHeaders(headers));
  drain();
  EXPECT_FALSE(headers[1].isBroken()) << "the probe reads headers only";
  EXPECT_EQ(headers[1].mSaveCounter, 4u);
  EXPECT_TRUE(headers[2].isBroken());
  EXPECT_TRUE(headers[0].isEmpty());

  // Loading checks the whole block, so the flipped body bit that the header probe passed over is
  // caught here.
  ASSERT_TRUE(mgr_->requestLoadPlayer(1));
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 13);
}

// The new counter must be greater than the one on the card. Held 5 would save as 6 against a
// stored 6 and is refused with status 14; held 6 saves as 7 and goes through.
TEST_F(SaveTest, ASaveOverANewerSlotIsRefusedAndWritesNothing) {
  createFile();
  plantSave(1, 0, 6);
  data().setCurrentPlayer(0);
  data().mSaveCounter = 5;  // the new save would be 6
  card_.writes.clear();
  ASSERT_TRUE(mgr_->requestSavePlayer(0));
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 14);
  EXPECT_TRUE(card_.writes.empty());
  EXPECT_EQ(data().mSaveCounter, 5u) << "a refused save leaves the counter";
  EXPECT_FALSE(mgr_->isWriting());
  // One newer than the card's slot is written.
  data().mSaveCounter = 6;
  ASSERT_TRUE(mgr_->checkCard());
  drain();
  ASSERT_TRUE(mgr_->requestSavePlayer(0));
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 2);
  EXPECT_FALSE(card_.writes.empty());
  EXPECT_EQ(data().mSaveCounter, 7u);
  int saves = 0;
  // The test leaves open which slot receives the save and only requires that exactly one holds it.
  for (int n = 0; n < 4; ++n) saves += isSaveOf(n, 0) && le32(slot(n) + 0x10) == 7u;
  EXPECT_EQ(saves, 1) << "player 0's save, counter 7, in one slot";
}

TEST_F(SaveTest, AFileWithAnotherStatusIsWipedBeforeTheNextWrite) {
  createFile();
  card_.status.icon_speeds = 0x0003;
  card_.writes.clear();
  ASSERT_TRUE(mgr_->requestWriteOptions());
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 2);
  // Guards the indexing below: 27 wiped blocks and the header make 28 entries before any option
  // write.
  ASSERT_GE(card_.writes.size(), 28u);
  for (int block = 0; block < 27; ++block) {
    EXPECT_EQ(card_.writes[block], std::to_string(block * 8192) + "+8192");
  }
  EXPECT_EQ(card_.writes[27], "0+8192") << "then the header";
  expectOurStatus(card_.status);
  // Everything but what was written again is 0xCD now.
  EXPECT_EQ(slot(0)[0], 0xCD);
  EXPECT_EQ(card_.file[0x1800], 'T');
  EXPECT_EQ(std::memcmp(option(0), "aVpO2000", 8), 0) << "both copies read invalid: A";
}

TEST_F(SaveTest, LoadingAPlayerWithOnlyAMarkerStartsANewGame) {
  createFile();
  // The counter and money are set to nonzero values so that a load leaving the old game in place
  // would be noticed.
  data().mSaveCounter = 8;
  Game::playData->mMoney = 55;
  ASSERT_TRUE(mgr_->requestLoadPlayer(2));
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 2);
  EXPECT_EQ(data().mCurrentPlayer, 2);
  EXPECT_EQ(data().mSaveCounter, 0u);
  EXPECT_EQ(Game::playData->mMoney, 0);
}

// The player body ends with the generator cache: its course states after
// the progress fields, and its arena comes back with the load.
TEST_F(SaveTest, APlayersBodyCarriesTheGeneratorCache) {
  createFile();
  Game::GeneratorCache cache(3);
  Game::generatorCache = &cache;
  cache.beginSave(1);
  cache.endSave();
  for (int i = 0; i < 4; ++i) cache.mArena[100 + i] = static_cast<std::uint8_t>(0xA0 + i);
  ASSERT_TRUE(mgr_->requestSavePlayer(0));
  drain();
  // The progress rows, then course 0 (free), course 1 (live), course 2.
  Game::generatorCache = nullptr;
  // measure() counts the cache as well while the global is set, so it is cleared for a moment to
  // get the length of the progress part alone.
  const int progress = Game::playData->measure();
  Game::generatorCache = &cache;
  const std::uint8_t* body = slot(1) + Game::MemoryCard::kPlayerBodyOffset;
  // Each course's state starts 37 bytes after the one before; its first byte is 255 for a free
  // course and 0 for the live one.
  EXPECT_EQ(body[progress], 255);
  EXPECT_EQ(body[progress + 37], 0);
  EXPECT_EQ(body[progress + 2 * 37], 255);

  // Both the course states and the arena are emptied, so what is found after the load can only
  // have come from the card.
  cache.clearAll();
  std::memset(cache.mArena, 0, Game::GeneratorCache::kHeapSize);
  ASSERT_TRUE(mgr_->requestLoadPlayer(0));
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 2);
  EXPECT_NE(cache.findLive(1), nullptr);
  EXPECT_NE(cache.findFree(0), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cache.mArena[100 + i], 0xA0 + i) << i;
  // The cache is local to this test, so the global must not keep pointing at it.
  Game::generatorCache = nullptr;
}

TEST_F(SaveTest, ASavedPlayerLoadsBack) {
  createFile();
  Game::playData->mMoney = 321;
  Game::playData->setCave(0x74733031, 2);
  Game::playData->mCaveSaveData.mFormation.getCount(3, 1) = 17;
  data().mSlotValue = 0x0102;
  ASSERT_TRUE(mgr_->requestSavePlayer(0));
  drain();
  EXPECT_EQ(le32(slot(1) + 0x34), 0x74733031u);
  // The stored value is one more than the 2 given to setCave.
  EXPECT_EQ(le32(slot(1) + 0x38), 3u);
  // While a cave is set, the header counts the cave's formation too;
  // SavesAlternateBetweenThePlayersMarkerAndTheSpareSlot covers the case without one.
  EXPECT_EQ(le32(slot(1) + 0x28), 17u) << "colour 3 from the cave container";

  Game::playData->reset();
  data().mSlotValue = 0;
  data().setCurrentPlayer(2);
  ASSERT_TRUE(mgr_->requestLoadPlayer(0));
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 2);
  EXPECT_EQ(data().mCurrentPlayer, 0);
  EXPECT_EQ(data().mSaveCounter, 1u);
  EXPECT_EQ(data().mSlotValue, 0x0102);
  EXPECT_EQ(Game::playData->mMoney, 321);
  EXPECT_EQ(Game::playData->mCaveSaveData.mFormation.getCount(3, 1), 17);

  // Copy player 0 to player 2, then delete player 0.
  ASSERT_TRUE(mgr_->requestCopyPlayer(0, 2));
  drain();
  // The copy takes player 2's marker slot, and only the owner byte differs from the source's.
  EXPECT_TRUE(isSaveOf(3, 2));
  EXPECT_EQ(le32(slot(3) + 0x10), 1u) << "the copy keeps the counter";
  ASSERT_TRUE(mgr_->requestDeletePlayer(0));
  drain();
  EXPECT_TRUE(isMarkerOf(1, 0));
}

TEST_F(SaveTest, CardErrorsEndInCardStatesAndDropTheRestOfTheRequest) {
  createFile();
  const struct {
    const char* operation;
    int call;
    std::int32_t result;
    int status;
  } cases[] = {
      {"read", 1, -5, 5},       // I/O error: status 5, sticks
      {"getStatus", 1, -128, 5},
      {"write", 1, -5, 5},      // the slot write fails: no options follow
  };
  for (const auto& c : cases) {
    card_.failAt.clear();
    // Restarts the call numbering, so that call 1 falls within this save and not in an earlier
    // round.
    card_.calls.clear();
    card_.failAt[c.operation][c.call] = c.result;
    card_.writes.clear();
    ASSERT_TRUE(mgr_->requestSavePlayer(0)) << c.operation;
    drain();
    EXPECT_EQ(mgr_->getCardStatus(), c.status) << c.operation;
    EXPECT_TRUE(mgr_->isQueueEmpty());
    EXPECT_FALSE(mgr_->isWriting());
    EXPECT_TRUE(card_.writes.empty()) << c.operation;
    // Taking the card out and in again gives a ready card.
    mgr_->pushCommand(MemoryCardMgrCommand(MemoryCardMgrCommand::kUnmountA));
    drain();
    ASSERT_TRUE(mgr_->checkCard());
    drain();
    ASSERT_EQ(mgr_->getCardStatus(), 2);
  }
}

TEST_F(SaveTest, CheckFileReportsNoFileOrNoRoom) {
  // The file needs exactly 0x36000 bytes and one directory entry. One byte short gives 8, no entry
  // gives 9, and enough of both gives 1, as SetUp creates no file.
  const struct {
    std::int32_t freeBytes, freeEntries;
    int status;
  } cases[] = {{0x36000, 1, 1}, {0x35FFF, 1, 8}, {0x36000, 0, 9}};
  for (const auto& c : cases) {
    card_.freeBytes = c.freeBytes;
    card_.freeEntries = c.freeEntries;
    ASSERT_TRUE(mgr_->requestCheckFile());
    drain();
    EXPECT_EQ(mgr_->getCardStatus(), c.status) << c.freeBytes << "/" << c.freeEntries;
    mgr_->forceState(MemoryCardMgr::kStateMounted);
  }
  // Creating on a full card leaves the reason visible.
  card_.freeBytes = 0x1000;
  ASSERT_TRUE(mgr_->requestCreateFile());
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 8);
  EXPECT_FALSE(card_.fileExists);
}

TEST_F(SaveTest, AnotherCardRefusesTheCheckedSave) {
  createFile();
  data().setCurrentPlayer(1);
  card_.serial ^= 1;  // a different card in the slot
  ASSERT_TRUE(mgr_->requestSaveCheckedPlayer(3));
  drain();
  EXPECT_EQ(mgr_->getCardStatus(), 14);
  EXPECT_FALSE(isSaveOf(2, 1));
  // 255 stands for no player, and the request is turned down at once instead of being queued.
  data().mCurrentPlayer = 255;
  EXPECT_FALSE(mgr_->requestSaveCheckedPlayer(3)) << "no current player";
}

}  // namespace
