// The disc-status watch and its message screen.
#include "sysVTU/DvdStatus.h"

#include "Quarto/QUtility/QUTFader.h"
#include "Quarto/Q2D/Q2DPrint.h"
#include "Quarto/QUtility/QUTRomFont.h"
#include "Quarto/framework/QFWDisplay.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "ScreenFill.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "T2QME/messageMgr.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/dvd/dvd.h"

namespace {

// Watches the disc drive and, while its status calls for a message, takes over the screen. update
// turns the drive status into a message row and, when a message first appears, takes the display's
// fader, stops the pad motors, takes the system's held count and calls the pause hook. A non-null
// mFader marks the takeover and mMessage the row to show; draw reads both. Once the status needs
// no message, update hands back the fader and the count. Drive, motors, font, printing and card
// state are reached through static function pointers.
constexpr const char* kFile = "src\\sysVTU\\dvdStatus";

// By message, then by language (0 English, 1 French, 2 German, 4 Italian,
// 5 Japanese, 6 Spanish; 3 has none). Japanese in UTF-8, the others in the
// Windows-1252 code page the message font uses.
const char* const kMessages[DvdStatus::kMessageCount][DvdStatus::kLanguageCount] = {
    {"Now loading.",
     "Now loading.",
     "\xF6Now loading.",
     nullptr,
     "Now loading.",
     "\xE3\x82\x88\xE3\x81\xBF\xE8\xBE\xBC\xE3\x81\xBF\xE4\xB8\xAD\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82",
     "Now loading."},
    {"An error has occurred.Turn the \npower off and refer to the \nKorrino Vantor Instruction \nBooklet for further instructions.",
     "Une erreur est survenue.\nEteignez la console et r\xE9" "f\xE9rez-vous au manuel d'instructions KORRINO VANTOR pour de plus amples informations.",
     "Ein Fehler ist aufgetreten.\nBitte schalten Sie den KORRINO VANTOR aus und lesen Sie die Bedienungsanleitung, um weitere Informationen zu erhalten.",
     nullptr,
     "Si \xE8 verificato un errore.\nSpegni (OFF) e controlla il manuale d'istruzioni del KORRINO VANTOR per ulteriori indicazioni.",
     "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\xE3\x81\x8C\xE7\x99\xBA\xE7\x94\x9F\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82\n\xE6\x9C\xAC\xE4\xBD\x93\xE3\x81\xAE\xE3\x83\x91\xE3\x83\xAF\xE3\x83\xBC\xE3\x83\x9C\xE3\x82\xBF\xE3\x83\xB3\xE3\x82\x92\xE6\x8A\xBC\xE3\x81\x97\xE3\x81\xA6\xE9\x9B\xBB\xE6\xBA\x90\xE3\x82\x92\nOFF\xE3\x81\xAB\xE3\x81\x97\xE3\x80\x81\xE6\x9C\xAC\xE4\xBD\x93\xE3\x81\xAE\xE3\x81\xA8\xE3\x82\x8A\xE3\x81\x82\xE3\x81\xA4\xE3\x81\x8B\xE3\x81\x84\xE8\xAA\xAC\xE6\x98\x8E\xE6\x9B\xB8\xE3\x81\xAE\n\xE6\x8C\x87\xE7\xA4\xBA\xE3\x81\xAB\xE3\x81\x97\xE3\x81\x9F\xE3\x81\x8C\xE3\x81\xA3\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82",
     "Se ha producido un error.\nApaga la consola y consulta el manual de instrucciones de KORRINO VANTOR para obtener mas informacion."},
    {"The Game Disc could not be read.\nPlease read the Korrino \nVantor Instruction Booklet \nfor more information.",
     "La lecture du disque a \xE9" "chou\xE9.\nVeuillez vous r\xE9" "f\xE9rer au manuel d'instructions KORRINO VANTOR pour de plus amples informations.",
     "Diese Game Disc kann nicht gelesen werden.\nBitte lesen Sie die Bedienungsanleitung, um weitere Informationen zu erhalten.",
     nullptr,
     "Impossibile leggere il disco di gioco.\nConsulta il manuale d'istruzioni del KORRINO VANTOR per ulteriori indicazioni.",
     "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF\xE3\x82\x92\xE3\x82\x88\xE3\x82\x81\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82\n\xE3\x81\x8F\xE3\x82\x8F\xE3\x81\x97\xE3\x81\x8F\xE3\x81\xAF\xE3\x80\x81\xE6\x9C\xAC\xE4\xBD\x93\xE3\x81\xAE\xE3\x81\xA8\xE3\x82\x8A\xE3\x81\x82\xE3\x81\xA4\xE3\x81\x8B\xE3\x81\x84\xE8\xAA\xAC\xE6\x98\x8E\xE6\x9B\xB8\xE3\x82\x92\n\xE3\x81\x8A\xE3\x82\x88\xE3\x81\xBF\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82",
     "No se puede leer el disco.\nConsulta el manual de instrucciones de KORRINO VANTOR para obtener m\xE1s informaci\xD3n."},
    {"Please insert the TUFFLET 2 \nGame Disc.",
     "Veuillez ins\xE9rer le disque TUFFLET 2.",
     "Bitte legen Sie die TUFFLET 2 Game Disc ein.",
     nullptr,
     "Inserisci il disco di gioco TUFFLET 2.",
     "\xE3\x82\xBF\xE3\x83\x95\xE3\x83\xAC\xE3\x83\x83\xE3\x83\x88\xEF\xBC\x92\xE3\x81\xAE\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF\xE3\x82\x92\xE3\x82\xBB\xE3\x83\x83\xE3\x83\x88\xE3\x81\x97\xE3\x81\xA6\n\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82",
     "Coloca el disco de TUFFLET 2."},
    {"The Disc Cover is open. If you \nwant to continue the game, \nplease close the Disc Cover.",
     "Le couvercle est ouvert.\nPour continuer \xE0 jouer,\nveuillez fermer le couvercle.",
     "Der Disc-Deckel ist ge\xF6" "FFnet.\nBitte den Disc-Deckel schlie\xDF" "en,\num mit dem Spiel fortzufahren.",
     nullptr,
     "Il coperchio del disco e aperto.\nSe vuoi proseguire nel gioco, chiudi il coperchio del disco.",
     "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF\xE3\x82\xAB\xE3\x83\x90\xE3\x83\xBC\xE3\x81\x8C\xE9\x96\x8B\xE3\x81\x84\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82\n\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x82\x92\xE7\xB6\x9A\xE3\x81\x91\xE3\x82\x8B\xE5\xA0\xB4\xE5\x90\x88\xE3\x81\xAF\xE3\x80\x81\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF\xE3\x82\xAB\xE3\x83\x90\xE3\x83\xBC\xE3\x82\x92\n\xE9\x96\x89\xE3\x82\x81\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82",
     "La tapa esta abierta. \nSi quieres seguir jugando, debes cerrar la tapa."},
    {"Please insert the TUFFLET 2 \nGame Disc.",
     "Veuillez ins\xE9rer le disque TUFFLET 2.",
     "Bitte legen Sie die TUFFLET 2 Game Disc ein.",
     nullptr,
     "Inserisci il disco di gioco TUFFLET 2.",
     "\xE3\x82\xBF\xE3\x83\x95\xE3\x83\xAC\xE3\x83\x83\xE3\x83\x88\xEF\xBC\x92\xE3\x81\xAE\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF\xE3\x82\x92\xE3\x82\xBB\xE3\x83\x83\xE3\x83\x88\xE3\x81\x97\xE3\x81\xA6\n\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82",
     "Coloca el disco de TUFFLET 2."},
};

std::int32_t driveStatus() { return vesper::dvd::get_drive_status(); }

void stopMotor(int port) { QUTGamePad::Rumble::stopMotor(port, true); }

// Null until the message manager exists; draw then falls back to the system's ROM font.
QUTFont* messageFont() {
  const T2QME::Mgr* messages = T2QME::Mgr::sInstance;
  return messages != nullptr ? messages->getFont() : nullptr;
}

void printText(QUTFont* font, float x, float y, const char* text) {
  // A font without glyph cells (the port's ROM font has none) lays out
  // nothing, and printing would divide by the cell width.
  if (font->getCellWidth() <= 0) return;
  Q2DPrint print(font, 0xFFFFFFFFu, 0xFFFFFFFFu);
  // The text goes through "%s" so that a percent sign in it is not read as a format.
  print.print(x, y, "%s", text);
}

}  // namespace

// update and draw call sDriveStatus, sStopMotor and sPrint without a null test, so these three
// must always point at a function. The other hooks are tested before use and may be null.
std::int32_t (*DvdStatus::sDriveStatus)() = &driveStatus;
void (*DvdStatus::sStopMotor)(int port) = &stopMotor;
QUTFont* (*DvdStatus::sMessageFont)() = &messageFont;
void (*DvdStatus::sPrint)(QUTFont* font, float x, float y, const char* text) = &printText;
void (*DvdStatus::sPauseScreens)() = nullptr;
void (*DvdStatus::sResumeScreens)() = nullptr;
// A missing system or card manager counts as not writing, so early in start-up this hook does not
// hold back the error screen.
bool (*DvdStatus::sCardWriteBusy)() = [] {
  return sys != nullptr && sys->mCardMgr != nullptr && sys->mCardMgr->isWriting();
};

DvdStatus::DvdStatus() = default;

// Maps a drive status to a row of kMessages, or -1 for no message. Status 5, for example, gives
// row 4, the open-cover text.
int DvdStatus::messageFor(std::int32_t status, int showing) {
  switch (status) {
    case -1: return 1;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case 11: return 2;
    // Status 1 gives the loading text only when a message is already up. After the open-cover row
    // (showing 4) it returns 0, and stays at 0 while the status lasts; with showing -1 it returns
    // -1, so ordinary loading brings up no screen.
    case 1: return showing >= 0 ? 0 : -1;
    default: return -1;
  }
}

// Returns null for an index out of range and also for language 3, whose column holds null in each
// row, so callers must test the result.
const char* DvdStatus::getMessage(int message, int language) {
  if (message < 0 || message >= kMessageCount || language < 0 || language >= kLanguageCount) {
    return nullptr;
  }
  return kMessages[message][language];
}

bool DvdStatus::update() {
  // The row from the previous call goes in as well, since status 1 is judged by it.
  const int message = messageFor(sDriveStatus(), mMessage);
  if (message < 0) {
    mMessage = -1;
    // With no fader held there is nothing to give back.
    if (mFader != nullptr) {
      QFWDisplay* display = sys->getDisplay();
      if (display == nullptr) {
        Sys::panic(kFile, __LINE__, "no display.\n");
      } else if (display->mFader != nullptr) {
        // The slot was emptied at the takeover. If it is filled now, something else installed a
        // fader meanwhile, and that one is not overwritten.
        Sys::panic(kFile, __LINE__, "display changed !\n");
      } else {
        display->mFader = mFader;
      }
      // Dropping the pointer ends the takeover: isErrorOccurred is false from here on.
      mFader = nullptr;
      sys->setHeldCount(mHeldCount);
      if (sResumeScreens != nullptr) sResumeScreens();
    }
    return false;
  }
  // Runs only on the step from no message to a message. A later change of row, such as 4 to 0,
  // just swaps the text; taking the fader again would read the emptied slot and lose the real one.
  if (mMessage < 0 && mFader == nullptr) {
    QFWDisplay* display = sys->getDisplay();
    if (display == nullptr) {
      Sys::panic(kFile, __LINE__, "no display.\n");
    } else {
      mFader = display->mFader;
      display->mFader = nullptr;
    }
    // Stops the rumble on all four ports, 0 to 3, so that no motor keeps running behind the
    // message.
    for (int port = 0; port < 4; ++port) sStopMotor(port);
    // The count is kept here until the message clears and setHeldCount puts it back.
    mHeldCount = sys->takeHeldCount();
    if (sPauseScreens != nullptr) sPauseScreens();
  }
  // Stored after the takeover block, whose test needs the old value.
  mMessage = message;
  return mFader != nullptr;
}

// Tells whether the error screen should be up. A memory card write in progress delays it even
// though the fader is already held, so update can return true while this returns false.
bool DvdStatus::isErrorOccurred() {
  return mFader != nullptr && (sCardWriteBusy == nullptr || !sCardWriteBusy());
}

void DvdStatus::draw() {
  if (!isErrorOccurred()) return;
  // The fill comes before the text, which would otherwise be covered.
  SysScreen::fill(0, 0, 128, 255);
  const std::uint32_t language = sys->mLanguage;
  // Valid languages are 0 to 6 without 3. mLanguage is unsigned, so no test for negative values is
  // needed.
  if (language > 6 || language == 3) {
    Sys::panic(kFile, __LINE__, "unknown language. %d", static_cast<int>(language));
    return;
  }
  const char* text = getMessage(mMessage, static_cast<int>(language));
  if (text == nullptr) return;
  QUTFont* font = sMessageFont != nullptr ? sMessageFont() : nullptr;
  if (font == nullptr) font = sys->mRomFont;
  if (font == nullptr) {
    Sys::panic(kFile, __LINE__, "no ROM font\n");
    return;
  }
  // The position is fixed; line breaks come from the \n characters within the messages.
  sPrint(font, 40.0f, 200.0f, text);
}
