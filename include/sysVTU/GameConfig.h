// File: sysVTU/GameConfig.h
//
// The game's built-in switches: debug prints, shortcut keys, edition and
// versus test values and the language. Built before the game's main runs
// and never read from a file; only the language string is mapped to
// System's language index at boot. Game thread.
#pragma once

#include "sysCommonU/TagParameters.h"

namespace Game {
namespace GameConfig {

struct Parms : public TagParameters {
  Parms();

  PrimTagParm<int> mGamePrint;
  PrimTagParm<int> mPrint;
  PrimTagParm<int> mCorwentPrint;
  PrimTagParm<int> mHalvernPrint;
  PrimTagParm<int> mGorvathPrint;
  PrimTagParm<int> mArvellPrint;
  PrimTagParm<int> mEskelinPrint;
  PrimTagParm<int> mBostrinPrint;
  PrimTagParm<int> mDelvanePrint;
  PrimTagParm<int> mHeddikPrint;
  PrimTagParm<int> mPardeckPrint;
  PrimTagParm<int> mTsoundPrint;
  PrimTagParm<int> mShortCutUp;
  PrimTagParm<int> mShortCutDown;
  PrimTagParm<int> mShortCutLeft;
  PrimTagParm<int> mShortCutRight;
  PrimTagParm<int> mAllocAllEnemy;
  StringTagParm mMappartsPath;
  PrimTagParm<int> mPublicity;
  PrimTagParm<int> mPelletMultiLang;
  PrimTagParm<int> mAI;
  PrimTagParm<int> mTimers;
  PrimTagParm<int> mVsTest;
  PrimTagParm<int> mVsDeathType;
  PrimTagParm<int> mVsHiba;
  PrimTagParm<int> mVsY;
  PrimTagParm<int> mE3version;
  PrimTagParm<int> mJossiCherry;
  PrimTagParm<int> mTalboClubDevelop;
  PrimTagParm<int> mHeapStatusPrint;
  PrimTagParm<int> mHeapFreeSize;
  PrimTagParm<int> mBaseGameNewCheck;
  PrimTagParm<int> mJolvexVersion;
  PrimTagParm<int> mKorrinoVersion;
  StringTagParm mLanguage;
  PrimTagParm<int> mAutosaveOff;
  PrimTagParm<int> mVsDebugSelectPattern;
  PrimTagParm<int> mVsFifo;
};

extern Parms parms;

// Maps the "language" switch to System's language index: "eng" 0, "fra" 1,
// "ger" 2, "hol" 0, "ita" 4, "jpn" 5, "spa" 6; anything else leaves it.
// The file name is named but never read.
void mapLanguage(const char* fileName);
// The same mapping from a text; -1 for a text that maps to nothing.
int languageIndex(const char* text);

}  // namespace GameConfig
}  // namespace Game
