// The versus card machine: the wheels' odds, spin, stop and the cards'
// effects.
#include "Game/VsCardMgr.h"

#include <cmath>

#include "Game/EnemyBase.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PelletMgr.h"
#include "Game/PelletState.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/VsGameSection.h"
#include "Game/VsTekiNode.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "TSM/Tuff.h"
#include "TSSystem/SysIF.h"
#include "efx/efxTuff.h"
#include "efx2d/T2DEffects.h"
#include "qstl/dvd/dvd.h"
#include "qstl/game/nplayer.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/System.h"

namespace Game {
namespace VsGame {

namespace {

// Runs one card wheel per player, from drawing a card to applying its effect. gotCard starts an
// idle wheel or adds to its stock, and spin picks the card by weight before the wheel moves.
// CardSlot::update then carries the wheel through wind-up, fast spin, braking and coasting until
// the target face lines up and the card becomes ready. useCard applies the ready card, then either
// spins again from the stock or slides the wheel out, after which the slot is reset. The weights
// and the hide card depend on timers and counts held by the section.
constexpr const char* kFile = "src/plugProjectArvellU/vsCardMgr";
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// One card's share of the wheel: twelve faces of 30 degrees.
constexpr float kSixth = kPi / 6.0f;
constexpr float kWindUpSpeed = 1.2566371f;
constexpr float kSlowAccel = 6.2831855f;
constexpr float kFastAccel = 12.566371f;
constexpr float kTopSpeed = 12.566371f;
constexpr float kBrakeEnd = 1.3823009f;
// Measured in faces, not radians. Coasting covers at most about 2.64 faces a second, or 0.088 a
// frame at 30 frames a second, so the window's full width of 0.14 is not stepped over.
constexpr float kAlignWindow = 0.07f;
constexpr float kSlideRate = 300.0f;
constexpr float kSlideOutEnd = 150.0f;
constexpr float kHideSeconds = 60.0f;
// A tufflet's growth stages: leaf, bud, flower.
constexpr int kFlowerStage = 2;

float draw01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// Without sys the step is 0 and the wheels stand still.
float frameTime() { return sys != nullptr ? sys->mDeltaTime : 0.0f; }

bool vsY() { return GameConfig::parms.mVsY() != 0; }

void playSe(std::uint32_t id) { TSSystem::playSystemSe(id); }

Onyon* nestOf(int colour) { return ItemOnyon::mgr != nullptr ? ItemOnyon::mgr->getOnyon(colour) : nullptr; }

Navi* captainOf(int player) {
  return naviMgr != nullptr ? naviMgr->getAt(qstl::nplayer::team_captain_of(player)) : nullptr;
}

// A captain's light effects off while hidden (and back).
void setCaptainLight(Navi* navi, bool on) {
  if (navi == nullptr || navi->mEffects == nullptr) return;
  navi->onMovieDraw(on);
}

}  // namespace

const char* const VsCardMgr::kCardTextures[kCardCount] = {
    "tufflet_5.bti",   "tufflet_10.bti", "all_flower.bti",        "tufflet_xlu.bti",
    "dope_black.bti",  "dope_red.bti",   "reset_bedama.bti",      "teki_hanachirashi.bti",
    "teki_sarai.bti",  "teki_rock.bti",  "teki_bombotakara.bti",  "teki_tank.bti",
};

// ---- The wheel ----

void CardSlot::reset() {
  const int player = mPlayer;
  VsCardMgr* mgr = mMgr;
  // The last card outlives the reset, so its low weight still counts at the next spin.
  const int last = mLastCard;
  *this = CardSlot();
  mPlayer = player;
  mMgr = mgr;
  mLastCard = last;
}

// 100 each and 30 for bringing the marble home; more sprouts for a player
// with 3 tufflets or fewer on the field; a spray the player leads by more
// than two halved; the last card 10; no hiding while hidden for more than
// 5 s; the marble card a share of the total when the own marble is in
// danger.
void CardSlot::computeWeights(int weights[kCardCount]) const {
  for (int i = 0; i < kCardCount; ++i) weights[i] = 100;
  weights[kCardMarbleHome] = 30;
  const int other = 1 - mPlayer;
  if (GameStat::getMapTuffs(1 - mPlayer) <= 3) {
    weights[kCardSprouts5] = 200;
    weights[kCardSprouts10] = 150;
  }
  if (mMgr != nullptr) {
    // The lead must be 3 or more: 6 against 3 halves the weight, 5 against 3 does not.
    if (mMgr->sprays(mPlayer, 0) > mMgr->sprays(other, 0) + 2) weights[kCardSprayRed] /= 2;
    if (mMgr->sprays(mPlayer, 1) > mMgr->sprays(other, 1) + 2) weights[kCardSprayBlack] /= 2;
  }
  // Comes after the boosts and replaces them: a sprout card raised to 200 still drops to 10 if it
  // was the last one.
  if (mLastCard != kNoCard && mLastCard >= 0 && mLastCard < kCardCount) weights[mLastCard] = 10;
  // Must follow the last-card rule, which would otherwise lift the hide card from 0 to 10.
  if (mMgr != nullptr && mMgr->hideTimer(mPlayer) > 5.0f) weights[kCardHide] = 0;
  int total = 0;
  for (int i = 0; i < kCardCount; ++i) total += weights[i];
  const float threat = mMgr != nullptr ? mMgr->threat(mPlayer) : 0.0f;
  float share = 0.0f;
  if (threat < 0.2f) {
    share = 0.0f;
  } else if (threat < 0.4f) {
    share = 0.2f;
  } else if (threat < 0.7f) {
    share = 0.5f;
  } else {
    share = 0.8f;
  }
  // The share is of the total before this change, so the resulting chance is lower than the share.
  // With plain weights the total is 1130; a threat of 0.5 gives 565 against the other cards' 1100,
  // about a 34% chance.
  if (share > 0.0f) weights[kCardMarbleHome] = static_cast<int>(static_cast<float>(total) * share);
}

int CardSlot::pickCard(const int weights[kCardCount]) {
  int total = 0;
  for (int i = 0; i < kCardCount; ++i) total += weights[i];
  float bounds[kCardCount];
  float sum = 0.0f;
  for (int i = 0; i < kCardCount; ++i) {
    // Running sums turn the weights into upper bounds. With a total of 1130 and 100 each for the
    // first two cards, the bounds are about 0.088 and 0.177, so a draw of 0.1 picks card 1.
    sum += static_cast<float>(weights[i]) / static_cast<float>(total);
    // A draw is not negative, so a bound of -99.9 rules out a card of weight 0.
    bounds[i] = weights[i] == 0 ? -99.9f : sum;
  }
  const float v = draw01();
  for (int i = 0; i < kCardCount; ++i) {
    if (v < bounds[i]) return i;
  }
  // Reached when rounding leaves the last bound at or below the draw; this second draw ignores the
  // weights.
  return static_cast<int>(draw01() * 12.0f);
}

void CardSlot::spin() {
  // Hides the face-on card, which drawShownCard draws only while this is set.
  mReady = 0;
  int weights[kCardCount];
  computeWeights(weights);
  mTarget = pickCard(weights);
  mLastCard = mTarget;
  // The value is dropped, but the call advances the generator; removing it would shift the draws
  // that follow.
  qstl::rng::rand();
  // Makes useCard refuse until the wheel has stopped again.
  mReadyCard = kNoCard;
  mSlide = kSlideIn;
  playSe(kSeCardSpin);
  if (mState == kIdle || mState == kStopped) {
    mState = kWindUp;
    // The wheel starts with a short turn the other way: 1.26 radians a second against a
    // deceleration of 6.28 reaches zero after about 0.2 s.
    mSpeed = kWindUpSpeed;
    mAccel = -kSlowAccel;
  } else if (mState != kWindUp && mState != kAccelerating) {
    // A wheel already at speed keeps that speed and goes through the fast spin again for the new
    // target.
    mState = kAccelerating;
  }
}

void CardSlot::update() {
  const float dt = frameTime();
  // The slide goes first because it may reset or respin the slot. The state then sets the
  // acceleration that the rotation applies in the same frame, and judges alignment by the face the
  // previous rotation left.
  updateSlide(dt);
  updateState(dt);
  updateRotation(dt);
}

void CardSlot::updateSlide(float dt) {
  switch (mSlide) {
    case kSlideIn:
      // A full slide of 150 units takes half a second.
      mSlideOffset -= kSlideRate * dt;
      if (mSlideOffset <= 0.0f) {
        mSlideOffset = 0.0f;
        mSlide = kSlideShown;
      }
      break;
    case kSlideShown:
      mSlideOffset = 0.0f;
      break;
    case kSlideOut:
      mSlideOffset += kSlideRate * dt;
      if (mSlideOffset >= kSlideOutEnd) {
        mSlideOffset = kSlideOutEnd;
        // gotCard can add stock while the wheel slides out, since its state is still kStopped.
        // That card is spent here and spin slides the wheel back in instead of resetting it.
        if (mStock == 0) {
          mSlide = kSlideReset;
        } else {
          --mStock;
          spin();
          mBusy = 0;
        }
      }
      break;
    case kSlideReset:
    default:
      reset();
      break;
  }
}

void CardSlot::updateState(float dt) {
  switch (mState) {
    case kWindUp:
      mAccel = -kSlowAccel;
      if (mSpeed < 0.0f) {
        mState = kAccelerating;
        // Any positive value works as a mark that the spin has not been cut short; the mVsY branch
        // below tests it.
        mTimer = 1.0f;
      }
      break;
    case kAccelerating: {
      // From rest to top speed takes about 2 s, or 1 s with cards waiting; mVsY cuts either to a
      // third.
      mAccel = mStock > 0 ? -kFastAccel : -kSlowAccel;
      if (vsY()) mAccel *= 3.0f;
      if (mSpeed < -kTopSpeed) {
        mSpeed = -kTopSpeed;
        mState = kFastSpin;
        if (!vsY()) {
          // Drawn even when stock makes the timer 0, so the number of draws does not depend on the
          // stock.
          const float r = draw01();
          mTimer = mStock > 0 ? 0.0f : 0.7f + r * 0.4f;
        } else if (mTimer > 0.0f) {
          // If stopNow cleared the timer during acceleration it stays 0, and braking can begin as
          // soon as the target face comes round.
          mTimer = 2.7f + draw01() * 0.4f;
        }
      }
      break;
    }
    case kFastSpin:
      mSpeed = -kTopSpeed;
      mAccel = 0.0f;
      mTimer -= dt;
      // Card c stands at face c + 1, wrapped: card 3 at face 4, card 11 at face 0. Top speed is 24
      // faces a second, or 0.8 of a face per frame at 30 frames a second, so the test does not
      // skip a face.
      if (mTimer <= 0.0f && (mTarget + 13) % 12 == mFace) {
        mState = kBraking;
        mAccel = kSlowAccel;
      }
      break;
    case kBraking:
      mAccel = kSlowAccel;
      // Slowing from 12.57 to 1.38 radians a second covers about 23.7 faces, almost two turns. The
      // wheel therefore starts to coast just before the target face returns.
      if (mSpeed > -kBrakeEnd) {
        mAccel = 0.0f;
        mState = kCoasting;
        mCoastTime = 0.0f;
      }
      break;
    case kCoasting: {
      mCoastTime += dt;
      bool stop = false;
      // After 3 s of coasting the wheel takes whichever face is lined up, and the target changes
      // to that face's card: face 4 gives card 3, face 0 gives card 11.
      if (mCoastTime >= 3.0f && std::fabs(mFacePos - static_cast<float>(mFace)) < kAlignWindow) {
        mTarget = (mFace + 11) % 12;
        stop = true;
      } else {
        const float k = static_cast<float>((mTarget + 13) % 12);
        const float near = std::fabs(k - mFacePos);
        // Measures across the wrap: for face 0 and a position of 11.95 the direct distance is
        // 11.95, but this one is 0.05 and stops the wheel.
        const float wrapped = std::fabs(k + 12.0f - mFacePos);
        stop = (near < wrapped ? near : wrapped) < kAlignWindow;
      }
      if (stop) {
        mScroll = 0.0f;
        mSpeed = mAccel = 0.0f;
        mState = kStopped;
        mShownCard = mTarget;
        // The pause before the card uses itself under mVsY.
        mTimer = 0.8f;
        mShowMode = 1;
        mShowPhase = 0.0f;
        mShowScale = 20.0f;
        playSe(kSeCardStop);
      }
      break;
    }
    case kStopped:
      mReady = 1;
      // Rewritten each frame in this state, even after useCard has cleared it. While a used card
      // slides out, mBusy is what keeps it from being applied twice.
      mReadyCard = mTarget;
      mSpeed = mAccel = 0.0f;
      if (vsY()) {
        mTimer -= dt;
        if (mTimer <= 0.0f) {
          mTimer = 0.0f;
          if (mMgr != nullptr) mMgr->useCard(mPlayer);
        }
      }
      break;
    default:
      break;
  }
  // The shown card's animation: the appear phase at 4 a second, the pulse
  // at 3 a second; the highlight scrolls under it.
  if (mShowMode == 1) {
    mShowPhase += 4.0f * dt;
    // Grows from 20 to 30 in a quarter of a second. The phase keeps rising past 1 because
    // drawShownCard takes the wobble from it.
    mShowScale = mShowPhase < 1.0f ? 10.0f * mShowPhase + 20.0f : 30.0f;
  } else if (mShowMode == 2) {
    mShowPhase += 3.0f * dt;
    mShowScale = 30.0f + 5.0f * sinByTable(kTwoPi * mShowPhase);
  }
  mScroll += dt;
  if (mScroll >= 1.0f) mScroll -= 1.0f;
}

void CardSlot::updateRotation(float dt) {
  // One correction by a full turn is enough only while a frame's step stays below a turn.
  mAngle += dt * mSpeed;
  if (mAngle >= kTwoPi) {
    mAngle -= kTwoPi;
  } else if (mAngle < 0.0f) {
    mAngle += kTwoPi;
  }
  mSpeed += dt * mAccel;
  mPrevFace = mFace;
  // Shifts the numbering by one face, so angle 0 reads as face 1 and card 3, at 90 degrees, as
  // face 4. updateState's + 13 and + 11 rely on this shift.
  float turned = mAngle + kSixth;
  if (turned >= kTwoPi) turned -= kTwoPi;
  mFacePos = turned / kSixth;
  mFace = static_cast<int>(mFacePos);
  // Sounds once per frame in which the face changes, not while idle or stopped.
  if (mState != kIdle && mState != kStopped && mFace != mPrevFace) playSe(kSeCardClick);
}

// ---- The machine ----

VsCardMgr::VsCardMgr(VsGameSection* section, TekiNode* tekiList) : mSection(section), mTekiList(tekiList) {
  for (int player = 0; player < 2; ++player) {
    mSlots[player].mPlayer = player;
    // The slots point back at this object, so a copied or moved manager would have slots that
    // still use the old one.
    mSlots[player].mMgr = this;
    mSlots[player].mLastCard = kNoCard;
  }
  mLight.mPosition = Vector3f(555.0f, -250.0f, 4500.0f);
  // The drum: two rim points a segment around the wheel's axis, each card
  // a band of 32 segments.
  for (int i = 0; i < kDrumSegments; ++i) {
    // Dividing by one less than the count puts the last pair at the same place as the first and
    // closes the ring.
    const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(kDrumSegments - 1);
    const float y = 40.0f * sinByTable(angle);
    const float z = 40.0f * cosByTable(angle);
    mDrumPositions[2 * i] = Vector3f(-24.0f, y, z);
    mDrumPositions[2 * i + 1] = Vector3f(24.0f, y, z);
    // Runs from 0 to 1 within a band: pair 31 gets 1, pair 32 starts the next card at 0.
    const float v = static_cast<float>(i % 32) / 31.0f;
    mDrumTexCoords[2 * i][0] = 0.0f;
    mDrumTexCoords[2 * i][1] = v;
    mDrumTexCoords[2 * i + 1][0] = 1.0f;
    mDrumTexCoords[2 * i + 1][1] = v;
  }
}

VsCardMgr::~VsCardMgr() {
  // The textures read their pictures inside the archive, so they are released before it is
  // dismounted.
  for (QUTTexture& texture : mCardTextures) texture.releaseOwned();
  for (QUTTexture* texture : {&mPromptTexture, &mLampOnTexture, &mLampOffTexture, &mHighlightTexture}) {
    texture->releaseOwned();
  }
  if (mArchive != nullptr) mArchive->dismount();
}

void VsCardMgr::loadResource() {
  if (mResourcesLoaded) return;
  if (qstl::dvd::path_to_entry(kArchive) < 0) {
    Sys::panic(kFile, __LINE__, "vstex/arc.szs not found !\n");
    return;
  }
  QKRArchive* archive = QKRArchive::mount(kArchive, QKRArchive::kMountMem, nullptr, 1);
  if (archive == nullptr) {
    Sys::panic(kFile, __LINE__, "vstex/arc.szs not found !\n");
    return;
  }
  // A picture from the archive; the texture reads it in place.
  auto load = [archive](QUTTexture& texture, const char* name) {
    void* header = archive->loadByName(0, name);
    if (header == nullptr) return false;
    const std::int32_t size = archive->dataSize(header);
    texture.storeImage(header, 0, size > 0 ? static_cast<std::uint32_t>(size) : 0u);
    return true;
  };
  for (int card = 0; card < kCardCount; ++card) {
    if (!load(mCardTextures[card], kCardTextures[card])) {
      Sys::panic(kFile, __LINE__, "%s not found !\n", kCardTextures[card]);
      archive->dismount();
      return;
    }
  }
  const struct {
    QUTTexture* texture;
    const char* name;
  } others[] = {{&mPromptTexture, "press_y.bti"},
                {&mLampOnTexture, "lamp_on.bti"},
                {&mLampOffTexture, "lamp_off.bti"},
                {&mHighlightTexture, "hl.bti"}};
  for (const auto& other : others) {
    if (!load(*other.texture, other.name)) {
      Sys::panic(kFile, __LINE__, "%s", other.name);
      archive->dismount();
      return;
    }
  }
  mArchive = archive;
  // Set only once every picture is in place; until then draw leaves the wheels out and another
  // call tries again.
  mResourcesLoaded = true;
}

float VsCardMgr::hideTimer(int player) const {
  // Without a section or with a bad player index this gives 0, which leaves the hide card's weight
  // alone.
  return mSection != nullptr && player >= 0 && player < 2 ? mSection->mHideTimer[player] : 0.0f;
}

float VsCardMgr::threat(int player) const {
  return mSection != nullptr && player >= 0 && player < 2 ? mSection->mMarbleDanger[player] : 0.0f;
}

int VsCardMgr::sprays(int player, int kind) const {
  if (mSection == nullptr || player < 0 || player > 1 || kind < 0 || kind > 1) return 0;
  return mSection->mSprayCounts[player][kind];
}

void VsCardMgr::resetSlots() {
  for (CardSlot& slot : mSlots) {
    slot.reset();
    // Unlike a plain reset this forgets the last card too, so no card starts with the reduced
    // weight.
    slot.mLastCard = kNoCard;
  }
}

void VsCardMgr::update() {
  // A soft pause freezes both wheels, including their timers and slides.
  if (gameSystem != nullptr && gameSystem->isPausedSoft()) return;
  mSlots[0].update();
  mSlots[1].update();
}

Vector3f VsCardMgr::slotOrigin(int player) const {
  const float offset = player >= 0 && player < 2 ? mSlots[player].mSlideOffset : 0.0f;
  return Vector3f(515.0f + offset, player == 0 ? 115.0f : 315.0f, 0.0f);
}

void VsCardMgr::gotCard(int player) {
  if (player < 0 || player > 1) return;
  CardSlot& slot = mSlots[player];
  // The first card goes straight to the wheel and does not count as stock.
  if (slot.mState == CardSlot::kIdle) {
    slot.spin();
    slot.mBusy = 0;
    return;
  }
  // With the stock full the card is dropped without a sound.
  if (slot.mStock > CardSlot::kMaxStock - 1) return;
  // The spray burst at the lamp of the place the card takes.
  const Vector3f origin = slotOrigin(player);
  efx2d::T2DSprayset_forVS fx;
  // Uses the fixed 515 and not the sliding origin, like drawLamps, so the two must change
  // together. The stock is not yet raised: with 2 waiting, the burst is at 492.6 + 32 = 524.6, the
  // third lamp.
  efx2d::ArgScaleColorColor arg(515.0f - 22.4f + 16.0f * static_cast<float>(slot.mStock), origin.y - 80.0f, 1.0f,
                                efx2d::Colour(), efx2d::Colour());
  fx.create(&arg);
  playSe(kSeCardStock);
  ++slot.mStock;
}

bool VsCardMgr::holdsCardAtRest(int player) const {
  if (player < 0 || player > 1) return false;
  const CardSlot& slot = mSlots[player];
  const bool spinning = slot.mState != CardSlot::kIdle && slot.mState != CardSlot::kStopped;
  return !spinning && slot.mReadyCard != kNoCard;
}

bool VsCardMgr::useCard(int player) {
  if (player < 0 || player > 1) return false;
  CardSlot& slot = mSlots[player];
  // A card already sliding out is refused silently; a wheel with nothing ready plays the refusal
  // sound.
  if (slot.mBusy != 0) return false;
  if (slot.mReadyCard == kNoCard) {
    playSe(kSeCardRefused);
    return false;
  }
  applyCard(player, slot.mReadyCard);
  playSe(kSeCardUse);
  if (slot.mStock == 0) {
    slot.mSpeed = 0.0f;
    // The state stays kStopped during the slide, so a new card goes to the stock and is picked up
    // when the slide ends.
    slot.mSlide = CardSlot::kSlideOut;
    slot.mReadyCard = kNoCard;
    slot.mShowMode = 2;
    slot.mShowPhase = 0.0f;
    slot.mShowScale = 30.0f;
    slot.mBusy = 1;
  } else {
    // With stock left the wheel stays in view and spins again at once.
    --slot.mStock;
    slot.spin();
    slot.mBusy = 0;
  }
  return true;
}

void VsCardMgr::stopNow(int player) {
  if (player < 0 || player > 1) return;
  CardSlot& slot = mSlots[player];
  // Only ends the current wait. In the fast spin the wheel still turns to its target face and
  // brakes; when stopped under mVsY the card is used on the next update.
  if (slot.mTimer > 0.0f) {
    slot.mTimer = 0.0f;
    playSe(kSeCardStop);
  }
}

void VsCardMgr::dropEnemy(int entry, const Vector3f& at) {
  if (mTekiList != nullptr) mTekiList->spawn(entry, at, true);
}

void VsCardMgr::applyCard(int player, int card) {
  // Nests, tufflets and marbles are looked up by colour, which is the reverse of the player index:
  // player 0 owns colour 1. nestOf(player) below is therefore the opponent's nest.
  const int own = 1 - player;
  switch (card) {
    case kCardSprouts5:
    case kCardSprouts10: {
      Onyon* nest = nestOf(own);
      const int count = card == kCardSprouts5 ? 5 : 10;
      for (int i = 0; nest != nullptr && i < count; ++i) nest->addVersusSeed();
      break;
    }
    case kCardAllFlower:
      if (tuffMgr == nullptr) break;
      tuffMgr->forEachObject([own](Tuff* tuff) {
        // Tufflets already in flower are passed over, so they give no glow or sound.
        if (tuff == nullptr || tuff->mColourKind != own || !tuff->isAlive() || tuff->mHappa == kFlowerStage) return;
        tuff->changeHappa(kFlowerStage);
        efx::TTfGlow2 fx;
        efx::Arg arg(tuff->getPosition());
        fx.create(&arg);
        if (tuff->mSoundObject != nullptr) tuff->mSoundObject->startSound(kSeAllFlower, 90, 0);
      });
      break;
    case kCardHide: {
      Navi* navi = captainOf(player);
      // The light is switched off only when no hiding is running; a repeat just sets the timer
      // back to the full 60 s.
      if (navi != nullptr && hideTimer(player) <= 0.0f) setCaptainLight(navi, false);
      if (mSection != nullptr) mSection->mHideTimer[player] = kHideSeconds;
      break;
    }
    case kCardSprayBlack:
    case kCardSprayRed:
      if (Navi* navi = captainOf(player)) navi->addDope(card == kCardSprayBlack ? 1 : 0);
      break;
    case kCardMarbleHome: {
      Pellet* marble = nullptr;
      if (pelletMgr != nullptr) {
        pelletMgr->forEach([&marble, own](Pellet& pellet) {
          // Keeps the first pellet of the colour and ignores later ones.
          if (marble == nullptr && pellet.mColour == own) marble = &pellet;
        });
      }
      Onyon* nest = nestOf(own);
      if (marble == nullptr || !marble->isAlive() || nest == nullptr) break;
      // Comes before the distance test, so carriers let go even if the marble is already home.
      marble->releaseAllStickers();
      const float face = nest->getFaceDir();
      // Home is 100 units in front of the nest, along its facing.
      Vector3f home = nest->getPosition() + Vector3f(sinByTable(face) * 100.0f, 0.0f, cosByTable(face) * 100.0f);
      const Vector3f at = marble->getPosition();
      const float dx = at.x - home.x;
      const float dz = at.z - home.z;
      // Within 30 units on the ground the marble counts as home and stays where it is.
      if (std::sqrt(dx * dx + dz * dz) <= 30.0f) break;
      home.y += marble->getPelletHeight() * 0.5f;
      PelletReturnStateArg arg(&home);
      if (marble->mFsm != nullptr) marble->mFsm->transit(marble, PELSTATE_Return, &arg);
      break;
    }
    case kCardEnemy0:
    case kCardEnemy1: {
      // Lands 50 to 150 units from the opponent's nest in a random direction, or around the world
      // origin if there is no nest.
      const float radius = 50.0f + draw01() * 100.0f;
      const float angle = draw01() * kTwoPi;
      Onyon* nest = nestOf(player);
      const Vector3f base = nest != nullptr ? nest->getPosition() : Vector3f(0.0f, 0.0f, 0.0f);
      dropEnemy(card == kCardEnemy0 ? 0 : 1,
                base + Vector3f(radius * sinByTable(angle), 0.0f, radius * cosByTable(angle)));
      break;
    }
    case kCardEnemyRing:
    case kCardEnemyAbove: {
      Navi* target = naviMgr != nullptr ? naviMgr->getAt(qstl::nplayer::card_target(player)) : nullptr;
      const Vector3f base = target != nullptr ? target->getPosition() : Vector3f(0.0f, 0.0f, 0.0f);
      const bool ring = card == kCardEnemyRing;
      for (int i = 0; i < (ring ? 8 : 1); ++i) {
        // Drawn for both cards, though kCardEnemyAbove then uses radius 0 and drops its one enemy
        // 90 units above the target.
        const float drawn = draw01() * 150.0f;
        const float radius = ring ? drawn : 0.0f;
        const float angle = draw01() * kTwoPi;
        dropEnemy(ring ? 2 : 3,
                  base + Vector3f(radius * sinByTable(angle), ring ? 0.0f : 90.0f, radius * cosByTable(angle)));
      }
      break;
    }
    case kCardEnemyFront: {
      const float radius = 50.0f + draw01() * 100.0f;
      // Spends a second draw, as the kCardEnemy0 case does for its angle; here the direction comes
      // from the nest's facing.
      draw01();
      Onyon* nest = nestOf(player);
      const Vector3f base = nest != nullptr ? nest->getPosition() : Vector3f(0.0f, 0.0f, 0.0f);
      const float face = nest != nullptr ? nest->getFaceDir() : 0.0f;
      dropEnemy(player == 0 ? 4 : 5, base + Vector3f(radius * sinByTable(face), 0.0f, radius * cosByTable(face)));
      break;
    }
    default:
      break;
  }
}

}  // namespace VsGame
}  // namespace Game
