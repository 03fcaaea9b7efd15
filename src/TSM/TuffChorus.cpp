// The plant creatures' voice chorus: the phrase set of the situation and
// its pacing.
#include "TSM/TuffChorus.h"

#include "Game/GameStat.h"
#include "Game/Navi.h"
#include "TSM/Directors.h"
#include "TSM/SceneMgr.h"
#include "TSM/Tuff.h"
#include "TSSystem/TSCommon.h"

namespace TSM {

namespace {

// Decides once per update which phrase set fits the situation and whether its next phrase is due,
// then lets walking creatures voice it. update() gathers the captain, party and event counter,
// picks the kind, steps the three voices and clears the frame's tally. tryVoice() relies on that
// result, so it reads the kind and due flag left by the latest update.
constexpr const char* kFile = "src/TSM/TSMTuffChorus";
// The late phase begins at this event-counter frame.
constexpr std::int32_t kLatePhase = 61;
// A full party: this many of each colour 0 to 4.
constexpr int kFullColour = 20;

}  // namespace

void TuffChorus::Voice::update(int kind, bool active) {
  const std::int32_t progressBefore = mProgress;
  if (active && kind == mKind) {
    // With a period of 72 a fresh voice is due at counter 0, goes on from 1, and is due again at
    // 72. The counter restarts only when no phrase is in progress, so a short break does not bring
    // the next phrase forward.
    const bool atPeriod = mCounter % mPeriod == 0;
    mDue = atPeriod;
    mCounter = atPeriod ? 1 : mCounter + 1;
  } else {
    if (mProgress == -1) mCounter = 0;
    mDue = false;
  }
  if (progressBefore >= 0) mProgress = progressBefore + 1 < mPeriod ? progressBefore + 1 : -1;
}

// Each row's place must equal its kind, since tryVoice uses mKind as the index.
TuffChorus::TuffChorus()
    : mVoices{{0, 10366, 72, 4}, {1, 10373, 300, 2}, {2, 10370, 160, 3}} {}

// A full party wins over the late phase and needs exactly 20 of each colour, so 21 of one does not
// count. Otherwise counter 60 gives kind 0 and 61 gives kind 2.
int TuffChorus::chooseKind(const Situation& situation) {
  if (situation.captain >= 0) {
    // Asked in the order 1, 0, 2, 3, 4.
    static constexpr int kOrder[] = {1, 0, 2, 3, 4};
    bool full = true;
    for (int colour : kOrder) full = full && situation.colours[colour] == kFullColour;
    if (full) return 1;
  }
  return situation.eventCounter != -1 && situation.eventCounter >= kLatePhase ? 2 : 0;
}

void TuffChorus::update() {
  Situation situation;
  if (Game::naviMgr != nullptr) {
    for (int i = 0; i < Game::naviMgr->getCapacity(); ++i) {
      Game::Navi* navi = Game::naviMgr->getAt(i);
      if (navi != nullptr && navi->isWalking()) situation.moving = true;
    }
    if (Game::Navi* active = Game::naviMgr->getActiveNavi()) {
      const int index = active->mNaviIndex;
      TS_ASSERT(kFile, index >= 0 && index < 2);
      if (index >= 0 && index < 2) {
        const Game::GameStat::TuffCounter& party = Game::GameStat::formationTuffs[Game::GameStat::captainBucket(index)];
        situation.captain = index;
        situation.party = party.total();
        for (int colour = 0; colour < 5; ++colour) situation.colours[colour] = party.get(colour);
      }
    }
  }
  if (hasCurrentSoundScene()) {
    if (SceneBase* scene = getCurrentScene()) {
      if (scene->isGameScene()) situation.eventCounter = static_cast<Scene_Game*>(scene)->getEventCounter();
    }
  }
  update(situation);
}

void TuffChorus::update(const Situation& situation) {
  mKind = chooseKind(situation);
  mActive = situation.captain >= 0 && situation.party >= 1 && situation.moving;
  for (Voice& voice : mVoices) voice.update(mKind, mActive);
  mVoicesThisFrame = 0;
}

void TuffChorus::tryVoice(Tuff* tuff) {
  if (tuff == nullptr || !mActive || tuff->mWalkCounter < kWalkingThreshold) return;
  // Counts tries, not sounds started.
  if (++mVoicesThisFrame > kMaxVoicesPerFrame) return;
  Voice& voice = mVoices[mKind];
  if (!voice.mDue) return;
  const int v = tuff->getVoiceNumber();
  // The second remainder keeps the result in range for a negative number: -1 with 4 variants gives
  // 3, hence id 10369 for kind 0.
  const int variant = ((v % voice.mVariants) + voice.mVariants) % voice.mVariants;
  startSoundRemapped(tuff, voice.mBaseId + static_cast<std::uint32_t>(variant), 0);
  voice.mProgress = 0;
}

}  // namespace TSM
