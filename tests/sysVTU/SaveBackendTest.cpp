// The save file through the real card back ends: a card image and a folder
// of VTI files get the same file bytes from the same saves, and both read
// back the same in a fresh process and after the card module is started
// afresh from its storage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/fnv1a.h"
#include "support/process.h"

#include "support/scratch_dir.h"
#include "sysVTU/SaveFixture.h"
#include "vesper/card/card.h"

namespace vesper::card {
// Back to the state before CARDInit (the card module's test entry).
void reset_card_module();
}  // namespace vesper::card

namespace {

namespace MC = Game::MemoryCard;

// Reads the whole save file through the card interface.
std::vector<std::uint8_t> readSaveFile() {
  vesper::card::FileInfo info{};
  if (vesper::card::open(0, MC::kFileName, &info) != 0) return {};
  std::vector<std::uint8_t> bytes(MC::kFileLength);
  const int result = vesper::card::read(&info, bytes.data(), static_cast<int>(bytes.size()), 0);
  vesper::card::close(&info);
  return result == 0 ? bytes : std::vector<std::uint8_t>{};
}

class SaveBackendTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    qstl::game_options::testing::reset();
    kit().insertDisc({});  // the game code of the slots' default places
    MemoryCardInterface::restoreDefaults();
    previousCalendar_ = MC::Mgr::sCalendar;
    MC::Mgr::sCalendar = &card_test::fixedCalendar;
    Game::playData = new Game::PlayData();
  }
  void TearDown() override {
    delete Game::playData;
    Game::playData = nullptr;
    MC::Mgr::sCalendar = previousCalendar_;
    vesper::card::reset_card_module();
    qstl::game_options::testing::reset();
    SystemTest::TearDown();
  }

  // A fresh card module over `folder` with the kind, and a manager on it.
  MC::Mgr* start(const std::string& folder, std::int32_t kind) {
    vesper::card::reset_card_module();
    vesper::card::set_file_type(kind);
    CARDSetBasePath(folder.c_str(), -1);
    auto* mgr = new MC::Mgr();
    mgr->init();  // CARDInit("ZTKE", "99"): a first card for slot A
    return mgr;
  }

  void run(MC::Mgr* mgr) {
    for (int i = 0; i < 16 && mgr->runQueuedCommand(); ++i) {
    }
  }

  // Creates the file, saves player 1 twice, then players 0 and 2: every
  // byte of the file is written once (bytes never written are the back
  // end's own).
  std::vector<std::uint8_t> saveThrough(const std::string& folder, std::int32_t kind) {
    MC::Mgr* mgr = start(folder, kind);
    sys->mCommonSaveData->reset();
    Game::playData->reset();
    Game::playData->mMoney = 777;
    EXPECT_TRUE(mgr->checkCard());
    run(mgr);
    EXPECT_TRUE(mgr->requestCreateFile());
    run(mgr);
    EXPECT_EQ(mgr->getCardStatus(), 2) << kind;
    for (int player : {1, 1, 0, 2}) {
      EXPECT_TRUE(mgr->requestSavePlayer(player));
      run(mgr);
      EXPECT_EQ(mgr->getCardStatus(), 2) << kind;
    }
    delete mgr;
    return readSaveFile();
  }

  void (*previousCalendar_)(vesper::os::CalendarTime*) = nullptr;
};

TEST_F(SaveBackendTest, CardImageAndFolderHoldTheSameFileAndReadItBack) {
  test_support::ScratchDir image("save-image");
  test_support::ScratchDir folder("save-folder");
  const std::string imagePath = image.path().string();
  const std::string folderPath = folder.path().string();

  const std::vector<std::uint8_t> fromImage = saveThrough(imagePath, vesper::card::kFileTypeImage);
  const std::vector<std::uint8_t> fromFolder = saveThrough(folderPath, vesper::card::kFileTypeFolder);
  ASSERT_EQ(fromImage.size(), MC::kFileLength);
  ASSERT_EQ(fromFolder.size(), fromImage.size());
  for (std::size_t i = 0; i < fromImage.size(); ++i) {
    if (fromImage[i] != fromFolder[i]) {
      ADD_FAILURE() << "the same saves give the same bytes; first difference at 0x" << std::hex
                    << i << ": " << int(fromFolder[i]) << " instead of " << int(fromImage[i]);
      break;
    }
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fromImage.data()) + 0x1800), "TUFFLET 2");

  // A fresh process reads each back end's storage.
  char expected[64];
  std::snprintf(expected, sizeof expected, "save-bytes %016llx\n",
                static_cast<unsigned long long>(
                    test_support::fnv1a64(test_support::kFnv1a64Basis, fromImage.data(),
                                          fromImage.size())));
  for (auto [path, kind] : {std::pair{imagePath, vesper::card::kFileTypeImage},
                            std::pair{folderPath, vesper::card::kFileTypeFolder}}) {
    const test_support::ProcessResult child = test_support::run_process(
        {"/proc/self/exe", "--gtest_filter=SaveBackendTest.ReadBackChild"},
        {{"QUISTAL_SAVE_BASE", path}, {"QUISTAL_SAVE_KIND", std::to_string(kind)}});
    EXPECT_EQ(child.exit_code, 0) << test_support::ending(child) << child.err;
    EXPECT_NE(child.out.find(expected), std::string::npos) << kind << "\n" << child.out;
  }

  // Started afresh from what each back end stored.
  for (auto [path, kind] : {std::pair{imagePath, vesper::card::kFileTypeImage},
                            std::pair{folderPath, vesper::card::kFileTypeFolder}}) {
    MC::Mgr* mgr = start(path, kind);
    ASSERT_TRUE(mgr->checkCard());
    run(mgr);
    EXPECT_TRUE(readSaveFile() == fromImage) << kind;
    MC::PlayerHeader headers[3];
    ASSERT_TRUE(mgr->requestPlayerHeaders(headers));
    run(mgr);
    EXPECT_EQ(mgr->getCardStatus(), 2);
    EXPECT_EQ(headers[0].mSaveCounter, 3u) << kind;
    EXPECT_EQ(headers[1].mSaveCounter, 2u) << kind;
    EXPECT_EQ(headers[1].mMoney, 777u);
    EXPECT_EQ(headers[2].mSaveCounter, 4u) << kind;
    delete mgr;
  }
}

// The child of the test above: prints a digest of the save file it finds.
TEST_F(SaveBackendTest, ReadBackChild) {
  const char* base = std::getenv("QUISTAL_SAVE_BASE");
  const char* kind = std::getenv("QUISTAL_SAVE_KIND");
  if (base == nullptr || kind == nullptr) GTEST_SKIP() << "runs as a child of the back-end test";
  MC::Mgr* mgr = start(base, std::atoi(kind));
  ASSERT_TRUE(mgr->checkCard());
  run(mgr);
  const std::vector<std::uint8_t> bytes = readSaveFile();
  ASSERT_EQ(bytes.size(), MC::kFileLength);
  std::printf("save-bytes %016llx\n",
              static_cast<unsigned long long>(
                  test_support::fnv1a64(test_support::kFnv1a64Basis, bytes.data(), bytes.size())));
  std::fflush(stdout);
  delete mgr;
}

}  // namespace
