// File: Game/VsCardMgr.h
//
// The versus card machine: each player's wheel of 12 cards. A card flower
// brought into the player's own nest spins the wheel, which slows down and
// stops on a card drawn by weighted odds that favour the player who is
// behind; using it plays the card's effect (sprouts, flowers, sprays,
// hiding, the marble brought home, or enemies dropped on the opponent).
// Player p owns tufflet colour and nest 1 - p; the opponent's are p. Up to
// four further cards wait behind the one on the wheel. The section owns
// the machine, runs it from the play state's frame and draws it in the 2D
// pass. All draws are the simulation stream's. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QUtility/QUTTexture.h"
#include "sysCommonU/Vector3.h"
#include "sysVTU/Light.h"

class Graphics;
class QKRArchive;

namespace Game {

class VsGameSection;

namespace VsGame {

class TekiNode;

// The cards, in wheel order.
enum CardKind : int {
  kCardSprouts5 = 0,
  kCardSprouts10 = 1,
  kCardAllFlower = 2,
  kCardHide = 3,
  kCardSprayBlack = 4,
  kCardSprayRed = 5,
  kCardMarbleHome = 6,
  kCardEnemy0 = 7,
  kCardEnemy1 = 8,
  kCardEnemyRing = 9,
  kCardEnemyAbove = 10,
  kCardEnemyFront = 11,
  kCardCount = 12,
};

// No card (shown, ready or last).
constexpr int kNoCard = 0xffff;

// The machine's sounds.
constexpr std::uint32_t kSeCardStop = 6144;
constexpr std::uint32_t kSeCardClick = 6146;
constexpr std::uint32_t kSeCardRefused = 6151;
constexpr std::uint32_t kSeCardSpin = 6202;
constexpr std::uint32_t kSeCardUse = 6204;
constexpr std::uint32_t kSeCardStock = 6282;
constexpr std::uint32_t kSeAllFlower = 10309;

class VsCardMgr;

// One player's wheel.
struct CardSlot {
  // The spin states.
  enum SpinState : int {
    kIdle = 0,
    kWindUp = 1,
    kAccelerating = 2,
    kFastSpin = 3,
    kBraking = 4,
    kCoasting = 5,
    kStopped = 10,
  };
  // The slide: in (the offset falls to 0), shown, out (it rises to 150),
  // reset.
  enum Slide : int { kSlideIn = 0, kSlideShown = 1, kSlideOut = 2, kSlideReset = 3 };
  static constexpr int kMaxStock = 4;

  // Everything as after construction except the player, the machine and
  // the last card.
  void reset();
  // The weights of the 12 cards for the next pick (see the cpp).
  void computeWeights(int weights[kCardCount]) const;
  // A card by the weights (one draw, a second when none matched).
  static int pickCard(const int weights[kCardCount]);
  // Start (or restart) a spin towards a freshly drawn card.
  void spin();
  void update();
  void updateSlide(float dt);
  void updateState(float dt);
  void updateRotation(float dt);

  float mAngle = 0.0f;
  std::int32_t mFace = 0;
  std::int32_t mPrevFace = 0;
  float mFacePos = 0.0f;
  float mSpeed = 0.0f;
  float mAccel = 0.0f;
  std::uint8_t mBusy = 0;
  std::int32_t mStock = 0;
  std::int32_t mState = kIdle;
  std::int32_t mTarget = 0;
  float mCoastTime = 0.0f;
  std::int32_t mSlide = kSlideReset;
  float mSlideOffset = 100.0f;
  // 0 none, 1 appear, 2 pulse.
  std::int32_t mShowMode = 0;
  float mShowPhase = 0.0f;
  float mShowAngle = 0.0f;
  float mShowScale = 0.0f;
  float mShowScale2 = 0.0f;
  std::int32_t mShownCard = kNoCard;
  std::uint8_t mReady = 0;
  float mTimer = 0.0f;
  std::int32_t mReadyCard = kNoCard;
  std::int32_t mPlayer = 0;
  VsCardMgr* mMgr = nullptr;
  std::int32_t mLastCard = kNoCard;
  float mScroll = 0.0f;
  float mScroll2 = 0.0f;
};

class VsCardMgr {
 public:
  static constexpr const char* kArchive = "user/Arvell/vstex/arc.szs";
  static constexpr int kDrumSegments = 384;
  static constexpr int kDrumVertices = kDrumSegments * 2;
  // The card textures in card order.
  static const char* const kCardTextures[kCardCount];

  VsCardMgr(VsGameSection* section, TekiNode* tekiList);
  // Gives the archive back (the textures point into it).
  ~VsCardMgr();
  VsCardMgr(const VsCardMgr&) = delete;
  VsCardMgr& operator=(const VsCardMgr&) = delete;

  // The archive and its textures (panics when the archive or a texture
  // is missing); the archive stays mounted while the machine lives, and
  // the textures are only drawn.
  void loadResource();
  // Both wheels idle and slid out, with no last card (a new battle).
  void resetSlots();
  // Nothing while the game is soft-paused; else slot 0, then slot 1.
  void update();
  // A card flower reached the player's nest: a spin, or one more card
  // waiting (a fifth is dropped).
  void gotCard(int player);
  // The ready card's effect; false while a card is in use or with none
  // ready (the refusal sound then).
  bool useCard(int player);
  // Whether the player's wheel stands still (idle or stopped) with a card
  // ready on it.
  bool holdsCardAtRest(int player) const;
  // With the game configuration's "vsY": the wheel stops at once.
  void stopNow(int player);
  // The 2D pass: nothing while a cut scene plays; else every wheel that
  // is not idle (the drum, the shown card with its highlight and prompt,
  // the stock lamps). A shown card outside the twelve is fatal ("%d").
  void draw(Graphics& graphics);
  // The drum's slot origin of a player (x shifted by the slide offset).
  Vector3f slotOrigin(int player) const;

  // What the effects reach; null checks are made at each use.
  VsGameSection* getSection() const { return mSection; }
  float hideTimer(int player) const;
  float threat(int player) const;
  int sprays(int player, int kind) const;

  CardSlot mSlots[2];
  // Positions and texture coordinates of the drum, two rim points per
  // segment, built once.
  Vector3f mDrumPositions[kDrumVertices];
  float mDrumTexCoords[kDrumVertices][2] = {};
  // The drum's light.
  LightObj mLight{"test", 1, LightObj::kPositional, 0xFFFFFFFF};
  bool mResourcesLoaded = false;
  // The pictures: the cards in card order, then the prompt, the two lamps
  // and the highlight.
  QUTTexture mCardTextures[kCardCount];
  QUTTexture mPromptTexture;
  QUTTexture mLampOnTexture;
  QUTTexture mLampOffTexture;
  QUTTexture mHighlightTexture;

 private:
  void drawSlot(Graphics& graphics, const CardSlot& slot);
  void drawDrum(const CardSlot& slot, const Vector3f& origin);
  void drawShownCard(const CardSlot& slot, const Vector3f& origin);
  void drawLamps(const CardSlot& slot, const Vector3f& origin);

  void applyCard(int player, int card);
  void dropEnemy(int entry, const Vector3f& at);

  VsGameSection* mSection;
  TekiNode* mTekiList;
  QKRArchive* mArchive = nullptr;
};

}  // namespace VsGame
}  // namespace Game
