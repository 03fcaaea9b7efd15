// The game's built-in switches and the language mapping.
#include "sysVTU/GameConfig.h"

#include <cstring>

#include "sysVTU/System.h"

namespace Game {
namespace GameConfig {

// Declares the game's built-in switches as parameters, each tied to a text key and most with a
// default, and turns the language parameter into the system's language number. The parms object
// holds the values; mapLanguage reads its language text, looks it up with languageIndex and stores
// the result in sys.
Parms::Parms()
    : TagParameters("GameConfig"),
      mGamePrint(this, "gamePrint", 0),
      mPrint(this, "Print", 0),
      mCorwentPrint(this, "corwentPrint", 0),
      mHalvernPrint(this, "halvernPrint", 0),
      mGorvathPrint(this, "gorvathPrint", 0),
      mArvellPrint(this, "arvellPrint", 0),
      mEskelinPrint(this, "eskelinPrint", 0),
      mBostrinPrint(this, "bostrinPrint", 0),
      mDelvanePrint(this, "delvanePrint", 0),
      mHeddikPrint(this, "heddikPrint", 0),
      mPardeckPrint(this, "pardeckPrint", 0),
      mTsoundPrint(this, "tsoundPrint", 0),
      mShortCutUp(this, "shortCutUp", -1),
      mShortCutDown(this, "shortCutDown", -1),
      mShortCutLeft(this, "shortCutLeft", -1),
      mShortCutRight(this, "shortCutRight", -1),
      mAllocAllEnemy(this, "allocAllEnemy", 0),
      mMappartsPath(this, "mapparts_path"),
      mPublicity(this, "publicity", 1),
      mPelletMultiLang(this, "pelletMultiLang", 1),
      mAI(this, "AI", 0),
      mTimers(this, "timers", 0),
      mVsTest(this, "vsTest", 0),
      mVsDeathType(this, "vsDeathType", 1),
      mVsHiba(this, "vsHiba", 0),
      mVsY(this, "vsY", 0),
      mE3version(this, "E3version", 0),
      mJossiCherry(this, "jossi_cherry", 0),
      mTalboClubDevelop(this, "talboClubDevelop", 0),
      mHeapStatusPrint(this, "heapStatusPrint", 0),
      mHeapFreeSize(this, "heapFreeSize", 1),
      mBaseGameNewCheck(this, "baseGameNewCheck", 0),
      mJolvexVersion(this, "JolvexVersion", 0),
      mKorrinoVersion(this, "korrinoVersion", 0),
      mLanguage(this, "language"),
      mAutosaveOff(this, "autosaveOff", 0),
      mVsDebugSelectPattern(this, "vsDebugSelectPattern", 0),
      mVsFifo(this, "vsFifo", 0) {}

// Built during static initialisation, before main runs.
Parms parms;

// Returns the number for an exact, case-sensitive language code, or -1 for null or an unknown
// code. "ger" gives 2; "hol" shares 0 with "eng"; no code gives 3, which has no message texts.
int languageIndex(const char* text) {
  if (text == nullptr) return -1;
  static const struct {
    const char* name;
    int index;
  } kLanguages[] = {{"eng", 0}, {"fra", 1}, {"ger", 2}, {"hol", 0},
                    {"ita", 4}, {"jpn", 5}, {"spa", 6}};
  for (const auto& language : kLanguages) {
    if (std::strcmp(text, language.name) == 0) return language.index;
  }
  return -1;
}

// The argument is ignored: the text comes from parms, which must be filled in beforehand.
void mapLanguage(const char*) {
  const int index = languageIndex(parms.mLanguage.mData);
  // An unknown code or a missing system leaves the current language unchanged.
  if (index >= 0 && sys != nullptr) sys->mLanguage = static_cast<std::uint32_t>(index);
}

}  // namespace GameConfig
}  // namespace Game
