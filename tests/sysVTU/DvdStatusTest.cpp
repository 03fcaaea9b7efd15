// The disc-status watch: drive status to message, the held fader, and the
// message texts by language.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Quarto/QUtility/QUTFader.h"
#include "Quarto/QUtility/QUTRomFont.h"
#include "Quarto/framework/QFWDisplay.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/SystemFixture.h"

namespace {

using system_test::SystemTest;

// Feeds the disc-status watch through replaceable function hooks. Tests set gDrive, call update()
// and then check the message number, the display's fader and the system's error state; the drawing
// tests skip update(), put a fader and message in place by hand and call draw(). The hook lambdas
// capture nothing, so what they read and record lives in these file-level variables. SetUp resets
// only gDrive and gStopped, so a test that uses the font and print variables sets them itself.
std::int32_t gDrive = 0;
int gStopped = 0;
QUTFont* gMessageFont = nullptr;
QUTFont* gPrintedWith = nullptr;
std::string gPrinted;

class DiscStatus : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    gDrive = 0;
    gStopped = 0;
    DvdStatus::sDriveStatus = [] { return gDrive; };
    DvdStatus::sStopMotor = [](int) { ++gStopped; };
  }
};

TEST_F(DiscStatus, DriveStatusesMapToMessages) {
  // Each row is drive status, message now showing (-1 for none) and message expected. Status 1
  // depends on the second column: with message 3 up it gives 0, with nothing up it gives -1, so a
  // busy drive alone does not raise a message.
  const struct {
    std::int32_t status;
    int showing;
    int message;
  } cases[] = {{-1, -1, 1}, {4, -1, 3}, {5, -1, 4}, {6, -1, 5}, {11, -1, 2},
               {1, 3, 0},   {1, -1, -1}, {0, 3, -1}, {2, 3, -1}, {7, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(DvdStatus::messageFor(c.status, c.showing), c.message) << c.status << "/" << c.showing;
  }
}

TEST_F(DiscStatus, AMessageHoldsTheDisplaysFaderUntilTheDriveRecovers) {
  QFWDisplay* display = QFWDisplay::createManager(nullptr, QKRHeap::getCurrentHeap(), 1, 0);
  ASSERT_NE(display, nullptr);
  QUTFader fader(0, 0, 608, 448, QUTFader::Color{0, 0, 0, 0});
  // The address of this fader is what the test follows: update() takes it off the display while a
  // message shows and must put the same one back.
  display->mFader = &fader;
  sys->setDisplay(display);
  DvdStatus& status = *sys->mDvdStatus;

  gDrive = 4;  // no disc
  EXPECT_TRUE(status.update());
  EXPECT_EQ(status.mMessage, 3);
  EXPECT_EQ(display->mFader, nullptr);
  // SetUp zeroed the counter, so the four stops all come from this one update().
  EXPECT_EQ(gStopped, 4) << "every port's motor stops";
  EXPECT_TRUE(sys->dvdErrorOccurred());

  // Depends on the step before: status 1 gives message 0 only because message 3 is still showing.
  gDrive = 1;  // busy while the message shows
  EXPECT_TRUE(status.update());
  EXPECT_EQ(status.mMessage, 0) << "\"Now loading.\"";
  EXPECT_EQ(display->mFader, nullptr) << "the fader stays held";

  gDrive = 0;
  EXPECT_FALSE(status.update());
  EXPECT_EQ(status.mMessage, -1);
  EXPECT_EQ(display->mFader, &fader);
  EXPECT_FALSE(sys->dvdErrorOccurred());
  EXPECT_TRUE(panics_.messages().empty());
  // The fader lives in this function and the system was handed the display, so both links are cut
  // before the manager is destroyed.
  sys->clearDisplay(display);
  display->mFader = nullptr;
  QFWDisplay::destroyManager();
}

TEST_F(DiscStatus, MessagesByLanguage) {
  EXPECT_STREQ(DvdStatus::getMessage(3, 0), "Please insert the TUFFLET 2 \nGame Disc.");
  EXPECT_STREQ(DvdStatus::getMessage(4, 0),
               "The Disc Cover is open. If you \nwant to continue the game, \n"
               "please close the Disc Cover.");
  EXPECT_STREQ(DvdStatus::getMessage(0, 0), "Now loading.");
  // Language 2 puts one extra byte before the same words, hence the + 1 below. The cast matters
  // because a plain char may be signed and would then compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(DvdStatus::getMessage(0, 2)[0]), 0xF6u);
  EXPECT_STREQ(DvdStatus::getMessage(0, 2) + 1, "Now loading.");
  // French in Windows-1252: "é" is one byte.
  EXPECT_STREQ(DvdStatus::getMessage(3, 1), "Veuillez ins\xE9rer le disque TUFFLET 2.");
  EXPECT_STREQ(DvdStatus::getMessage(3, 5), "タフレット２のディスクをセットして\nください。");
  // Language 3 is left out because it has no texts: getMessage(0, 3) is null below. Messages run
  // from 0 to 5, and 6 is null too.
  for (int language : {0, 1, 2, 4, 5, 6}) {
    EXPECT_STREQ(DvdStatus::getMessage(5, language), DvdStatus::getMessage(3, language));
    for (int message = 0; message < 6; ++message) {
      EXPECT_NE(DvdStatus::getMessage(message, language), nullptr) << message << "/" << language;
    }
  }
  EXPECT_EQ(DvdStatus::getMessage(0, 3), nullptr);
  EXPECT_EQ(DvdStatus::getMessage(6, 0), nullptr);
}

TEST_F(DiscStatus, AnUnknownLanguageStopsTheScreen) {
  static QUTFader held(0, 0, 1, 1, QUTFader::Color{0, 0, 0, 0});
  sys->mDvdStatus->mFader = &held;
  // draw() needs a message to look up; with language 3 there is no text for it, so the panic names
  // the language number.
  sys->mDvdStatus->mMessage = 3;
  sys->mLanguage = 3;
  sys->mDvdStatus->draw();
  EXPECT_EQ(panics_.only(), "unknown language. 3");
  sys->mDvdStatus->mFader = nullptr;
}

TEST_F(DiscStatus, TheMessagePrintsWithTheMessageFontOnceItIsLoaded) {
  static QUTFader held(0, 0, 1, 1, QUTFader::Color{0, 0, 0, 0});
  QUTRomFont messageFont;
  QUTRomFont romFont;
  // The two hooks are static and outlive this test, so their values are kept here and put back at
  // the end.
  auto* const savedRomFont = sys->mRomFont;
  auto* const savedMessageFont = DvdStatus::sMessageFont;
  auto* const savedPrint = DvdStatus::sPrint;
  DvdStatus::sMessageFont = [] { return gMessageFont; };
  DvdStatus::sPrint = [](QUTFont* font, float x, float y, const char* text) {
    gPrintedWith = font;
    gPrinted = text;
    EXPECT_EQ(x, 40.0f);
    EXPECT_EQ(y, 200.0f);
  };
  sys->mDvdStatus->mFader = &held;
  sys->mDvdStatus->mMessage = 4;
  sys->mLanguage = 0;
  // The message font wins when both fonts exist, the ROM font stands in when it is null, and with
  // neither nothing is printed and a panic is raised.
  const struct {
    QUTFont* message;
    QUTRomFont* rom;
    QUTFont* printedWith;
  } cases[] = {{&messageFont, &romFont, &messageFont},
               {nullptr, &romFont, &romFont},
               {nullptr, nullptr, nullptr}};
  for (const auto& c : cases) {
    gMessageFont = c.message;
    sys->mRomFont = c.rom;
    // Cleared on each pass, so the null expected in the last row shows that the print hook did not
    // run, not that an earlier value was left over.
    gPrintedWith = nullptr;
    gPrinted.clear();
    sys->mDvdStatus->draw();
    EXPECT_EQ(gPrintedWith, c.printedWith);
    if (c.printedWith != nullptr) {
      EXPECT_EQ(gPrinted, DvdStatus::getMessage(4, 0));
    } else {
      EXPECT_EQ(panics_.only(), "no ROM font\n");
    }
  }
  sys->mDvdStatus->mFader = nullptr;
  sys->mRomFont = savedRomFont;
  DvdStatus::sMessageFont = savedMessageFont;
  DvdStatus::sPrint = savedPrint;
}

}  // namespace
