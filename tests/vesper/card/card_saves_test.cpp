/*
 * Checks the calls that list, export, import and delete saves directly in a card image file, and
 * those that report or reload a mounted slot. The fixture writes a 4 Mbit image with three saves,
 * two of them under GQTE/01, and points the runtime's config path at a scratch folder. The image
 * tests pass a file path and need no CARDInit; the slot tests call CARDInit and then work on slot
 * numbers. Where a refused operation must leave the image alone, the file is compared with its
 * earlier bytes.
 */
#include "vesper/card/card_saves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "card/card_module.h"
#include "core/runtime_state.h"
#include "support/card_image_builder.h"
#include "support/scratch_dir.h"
#include "vesper/card/card.h"
#include "vesper/card/card_paths.h"

namespace vesper::card {
namespace {

using test_support::CardImageBuilder;
using Bytes = std::vector<uint8_t>;

// Reads the whole file, so a test can prove that a refused call left the image byte for byte as it
// was.
Bytes file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Fits image_list's callback: user is the vector passed beside it, and emplace_back makes a
// std::string copy of each name.
void collect_name(const char* name, void* user) {
  static_cast<std::vector<std::string>*>(user)->emplace_back(name);
}

class CardSavesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_card_module();
    config_path_ = dir_.path().string();
    saved_config_path_ = core::runtime().config.configPath;
    // configPath holds a bare pointer into config_path_, so that string must stay unchanged while
    // a test runs; TearDown puts the old pointer back before the member is destroyed.
    core::runtime().config.configPath = config_path_.c_str();
    CardImageBuilder b(4);
    b.add_file({.name = "story", .blocks = 2, .fill = 9});
    b.add_file({.name = "other game", .game_code = "ZZZE", .blocks = 1});
    b.add_file({.name = "options", .blocks = 1, .fill = 1});
    ASSERT_TRUE(b.write(image()));
  }
  void TearDown() override {
    reset_card_module();
    core::runtime().config.configPath = saved_config_path_;
  }
  std::filesystem::path image() const { return dir_ / "saves.raw"; }
  std::string image_text() const { return image().string(); }
  std::vector<std::string> list(const std::string& path) {
    std::vector<std::string> names;
    EXPECT_TRUE(image_list(path.c_str(), "GQTE", "01", collect_name, &names));
    return names;
  }

  test_support::ScratchDir dir_{"card-saves"};
  std::string config_path_;
  const char* saved_config_path_ = nullptr;
};

TEST_F(CardSavesTest, ListsOnlyTheIdentitysSavesInDirectoryOrder) {
  // The saves sit in the directory as story, other game, options; the ZZZE one in the middle is
  // left out and the order of the rest stays.
  EXPECT_EQ(list(image_text()), (std::vector<std::string>{"story", "options"}));
  std::vector<std::string> names;
  // Bad identities and missing arguments are refused without a call back.
  EXPECT_FALSE(image_list(image_text().c_str(), "GQT", "01", collect_name, &names));
  EXPECT_FALSE(image_list(image_text().c_str(), "GQTE", "011", collect_name, &names));
  EXPECT_FALSE(image_list(nullptr, "GQTE", "01", collect_name, &names));
  EXPECT_FALSE(image_list(image_text().c_str(), "GQTE", "01", nullptr, &names));
  EXPECT_FALSE(image_list((dir_ / "none.raw").string().c_str(), "GQTE", "01", collect_name,
                          &names));
  EXPECT_TRUE(names.empty());
  // A match-less identity still succeeds.
  EXPECT_TRUE(image_list(image_text().c_str(), "ABCE", "01", collect_name, &names));
  EXPECT_TRUE(names.empty());
}

TEST_F(CardSavesTest, BrokenImageIsRefusedByEveryOperation) {
  Bytes broken = file_bytes(image());
  // The same byte is flipped in both directory copies, so no intact copy is left to fall back on.
  broken[CardImageBuilder::kDir0 + 100] ^= 0xFF;
  broken[CardImageBuilder::kDir1 + 100] ^= 0xFF;
  {
    // The inner scope closes the stream, which flushes the damaged bytes to disk before image_list
    // opens the file.
    std::ofstream out(image(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(broken.data()), static_cast<std::streamsize>(broken.size()));
  }
  std::vector<std::string> names;
  EXPECT_FALSE(image_list(image_text().c_str(), "GQTE", "01", collect_name, &names));
  EXPECT_EQ(image_export(image_text().c_str(), "GQTE", "01", "story", nullptr, 0), 0u);
  EXPECT_FALSE(image_delete(image_text().c_str(), "GQTE", "01", "story"));
  const Bytes save(64 + 8192, 0);
  EXPECT_FALSE(image_import(image_text().c_str(), save.data(), save.size(), true));
  EXPECT_EQ(file_bytes(image()), broken);
}

TEST_F(CardSavesTest, ExportedSaveImportsIntoANewImage) {
  // With a null buffer the call returns the size needed: 64 bytes of entry plus 2 * 8192 of data,
  // 16448 in all.
  const size_t needed = image_export(image_text().c_str(), "GQTE", "01", "story", nullptr, 0);
  ASSERT_EQ(needed, 2u * 8192 + 64);
  Bytes save(needed);
  ASSERT_EQ(image_export(image_text().c_str(), "GQTE", "01", "story", save.data(), save.size()),
            needed);
  EXPECT_EQ(save[64], 9);
  EXPECT_EQ(image_export(image_text().c_str(), "GQTE", "01", "missing", nullptr, 0), 0u);
  EXPECT_EQ(image_export(image_text().c_str(), "GQTE", nullptr, "story", nullptr, 0), 0u);

  // Nothing at the path: a fresh 16 MiB image holding only the save.
  const std::string fresh = (dir_ / "fresh.raw").string();
  ASSERT_TRUE(image_import(fresh.c_str(), save.data(), save.size(), false));
  EXPECT_EQ(std::filesystem::file_size(fresh), 16u * 1024 * 1024);
  EXPECT_EQ(list(fresh), (std::vector<std::string>{"story"}));
  Bytes back(needed);
  ASSERT_EQ(image_export(fresh.c_str(), "GQTE", "01", "story", back.data(), back.size()), needed);
  EXPECT_TRUE(std::equal(back.begin() + 64, back.end(), save.begin() + 64));
  EXPECT_FALSE(image_import(nullptr, save.data(), save.size(), false));
}

TEST_F(CardSavesTest, ImportOfAnExistingNameNeedsReplace) {
  const size_t needed = image_export(image_text().c_str(), "GQTE", "01", "options", nullptr, 0);
  Bytes save(needed);
  ASSERT_EQ(image_export(image_text().c_str(), "GQTE", "01", "options", save.data(), save.size()),
            needed);
  const Bytes before = file_bytes(image());
  EXPECT_FALSE(image_import(image_text().c_str(), save.data(), save.size(), false));
  EXPECT_EQ(file_bytes(image()), before);
  save[64] = 0x5A;  // changed data replaces the old save
  ASSERT_TRUE(image_import(image_text().c_str(), save.data(), save.size(), true));
  Bytes back(needed);
  ASSERT_EQ(image_export(image_text().c_str(), "GQTE", "01", "options", back.data(), back.size()),
            needed);
  EXPECT_EQ(back[64], 0x5A);
  EXPECT_EQ(list(image_text()).size(), 2u);
}

TEST_F(CardSavesTest, ReplacementMayReuseTheOldSavesBlocks) {
  // A 4 Mbit card has 59 data blocks: "big" takes 50, 9 stay free.
  const std::string target = (dir_ / "target.raw").string();
  ASSERT_TRUE(CardImageBuilder(4).add_file({.name = "big", .blocks = 50}).write(target));
  auto save_of = [&](uint16_t blocks, uint8_t fill) {
    const std::filesystem::path from = dir_ / "from.raw";
    // The source card is 8 Mbit because a 60-block save would not fit the 59 blocks of a 4 Mbit
    // one; from.raw is rewritten on each call.
    EXPECT_TRUE(CardImageBuilder(8).add_file({.name = "big", .blocks = blocks, .fill = fill}).write(from));
    Bytes save(image_export(from.string().c_str(), "GQTE", "01", "big", nullptr, 0));
    image_export(from.string().c_str(), "GQTE", "01", "big", save.data(), save.size());
    return save;
  };
  const Bytes too_big = save_of(60, 1);  // 9 + 50 < 60
  const Bytes before = file_bytes(target);
  // Even with the old copy's 50 blocks given back, 9 + 50 = 59 is one short, and the refusal must
  // leave the old save in the file.
  EXPECT_FALSE(image_import(target.c_str(), too_big.data(), too_big.size(), true));
  EXPECT_EQ(file_bytes(target), before);
  // 55 blocks exceed the 9 free ones but fit the 59 available once the old save's blocks count as
  // free.
  const Bytes fits = save_of(55, 7);
  ASSERT_TRUE(image_import(target.c_str(), fits.data(), fits.size(), true));
  Bytes back(fits.size());
  ASSERT_EQ(image_export(target.c_str(), "GQTE", "01", "big", back.data(), back.size()), fits.size());
  EXPECT_TRUE(std::equal(back.begin() + 64, back.end(), fits.begin() + 64));
}

TEST_F(CardSavesTest, DeleteRemovesOneSaveAndWritesTheImage) {
  EXPECT_FALSE(image_delete(image_text().c_str(), "GQTE", "01", "missing"));
  EXPECT_FALSE(image_delete(image_text().c_str(), "GQTE", "01", nullptr));
  // Another game's save is not reachable under this identity.
  EXPECT_FALSE(image_delete(image_text().c_str(), "GQTE", "01", "other game"));
  ASSERT_TRUE(image_delete(image_text().c_str(), "GQTE", "01", "story"));
  // list goes back to the image by its path, so the deletion must have been written to the file.
  EXPECT_EQ(list(image_text()), (std::vector<std::string>{"options"}));
}

TEST_F(CardSavesTest, SlotKindAndPathFollowTheMountedCard) {
  EXPECT_EQ(slot_kind(0), 0);  // before CARDInit
  // The kind is chosen before CARDInit, which then sets up both slots as folders, reported as kind
  // 1.
  set_file_type(kFileTypeFolder);
  CARDInit("GQTE", "01");
  EXPECT_EQ(slot_kind(0), 1);
  EXPECT_EQ(slot_kind(1), 1);
  EXPECT_EQ(slot_kind(2), 0);

  const size_t needed = slot_path("GQTE", 1, 0, nullptr, 0);
  const std::string mounted = (dir_ / "USA" / "Card A").string();
  ASSERT_EQ(needed, mounted.size() + 1);
  // Filled with 'x' so that the terminator must come from the call; needed counts it, hence size()
  // + 1 above.
  std::string text(needed, 'x');
  EXPECT_EQ(slot_path("GQTE", 1, 0, text.data(), needed), needed);
  EXPECT_STREQ(text.c_str(), mounted.c_str());
  // Too small: the buffer is only cleared.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(slot_path("GQTE", 1, 0, small, sizeof small), needed);
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(small[1], 'x');
  // The other kind: where such a card would be kept.
  char other[512];
  ASSERT_GT(slot_path("GQTE", 2, 0, other, sizeof other), 0u);
  EXPECT_EQ(std::string(other), (dir_ / "MemoryCardA.USA.raw").string());
  // Kind 3 and slot 2 are out of range; both answer 0, which a real path cannot, since its
  // terminator counts.
  EXPECT_EQ(slot_path("GQTE", 3, 0, other, sizeof other), 0u);
  EXPECT_EQ(slot_path("GQTE", 1, 2, other, sizeof other), 0u);
}

TEST_F(CardSavesTest, ReloadSeesFilesChangedFromOutside) {
  EXPECT_FALSE(reload(0));  // before CARDInit
  // The copy must lie at slot A's default place before CARDInit, so that the slot comes up with
  // story on it.
  ASSERT_TRUE(std::filesystem::copy_file(image(), dir_ / "MemoryCardA.USA.raw"));
  CARDInit("GQTE", "01");
  FileInfo info{};
  ASSERT_EQ(open(0, "story", &info), kResultReady);
  ASSERT_EQ(close(&info), kResultReady);
  // Changes the file by path, past the mounted slot; after reload the slot must no longer find
  // story.
  ASSERT_TRUE(image_delete((dir_ / "MemoryCardA.USA.raw").string().c_str(), "GQTE", "01", "story"));
  ASSERT_TRUE(reload(0));
  EXPECT_EQ(open(0, "story", &info), kResultNoFile);
  EXPECT_FALSE(reload(2));
}

struct VtiNameCase {
  const char* code;
  const char* company;
  const char* name;
  const char* expected;  // "" when invalid
};

class CardVtiFileName : public ::testing::TestWithParam<VtiNameCase> {};

TEST_P(CardVtiFileName, FollowsTheBufferConvention) {
  const VtiNameCase& c = GetParam();
  // Asks for the size first: AB-WXYZ-save_1.vti has 18 characters, so 19 with the terminator,
  // while an invalid identity gives 0.
  const size_t needed = vti_file_name(c.code, c.company, c.name, nullptr, 0);
  if (*c.expected == '\0') {
    EXPECT_EQ(needed, 0u);
    return;
  }
  ASSERT_EQ(needed, std::string(c.expected).size() + 1);
  std::string text(needed, 'x');
  EXPECT_EQ(vti_file_name(c.code, c.company, c.name, text.data(), needed), needed);
  EXPECT_STREQ(text.c_str(), c.expected);
}

// The parts come in the order company, code, name, and ':' is replaced by '_'; a three-character
// code or a null company gives no name.
INSTANTIATE_TEST_SUITE_P(Table, CardVtiFileName,
                         ::testing::Values(VtiNameCase{"WXYZ", "AB", "save:1", "AB-WXYZ-save_1.vti"},
                                           VtiNameCase{"WXY", "AB", "save", ""},
                                           VtiNameCase{"WXYZ", nullptr, "save", ""}));

}  // namespace
}  // namespace vesper::card
