// Channels: voice-slot handling, the per-sub-frame update and start, the
// pan/effect/surround combination and the six output levels.
#include "Quarto/QAS/QASChannel.h"

#include <algorithm>
#include <cmath>

#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASVoice.h"
#include "Quarto/QAS/QASWaveBank.h"
#include "Quarto/math/QMath.h"

namespace {

// Drives one note on a voice slot, from claiming the slot to the output levels and pitch of each
// update. play hands voiceSlotCallback to the slot, and that routes the slot's codes to
// startVoice, updateFrame or endSelf. Before mixing, the first two call the owner's callback,
// where QASChannelParams can copy track settings in; then the oscillators and calcMix produce the
// levels. A channel deletes itself when its note ends or finds no slot, so an owner must give up
// its pointer on callback code 2.
constexpr float kHalfPi = 1.5707964f;

// Selectors {x, y, z} of the 27 combination types.
constexpr std::uint8_t kCalc[27][3] = {
    {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 1, 0},
    {0, 2, 1}, {0, 2, 2}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 1, 0}, {1, 1, 1},
    {1, 1, 2}, {1, 2, 0}, {1, 2, 1}, {1, 2, 2}, {1, 0, 0}, {2, 0, 1}, {2, 0, 2},
    {2, 1, 0}, {2, 1, 1}, {2, 1, 2}, {2, 2, 0}, {2, 2, 1}, {2, 2, 2},
};

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

namespace QASMix {

// The factor is 2048 / 2π, so a full turn is 2048 table steps and a quarter turn 512. The mask
// wraps larger angles, and the sign is put back afterwards because sine is odd.
float tableSin(float x) {
  const float a = std::fabs(x);
  const int index = static_cast<int>(a * 325.9493f) & 2047;
  const float s = QMath::sinCosTable[index][0];
  return x < 0.0f ? -s : s;
}

// Selector 0 leaves an input out, 1 adds it as it is and 2 adds it times its weight. Type 13 is
// the plain sum; type 26 with equal weights is the average. Unknown types give 0.
float combine(int type, float x, float y, float z, const float weights[3]) {
  if (type < 0 || type > 26) return 0.0f;
  const float v[3] = {x, y, z};
  float sum = 0.0f;
  for (int k = 0; k < 3; ++k) {
    if (kCalc[type][k] == 1) sum += v[k];
    if (kCalc[type][k] == 2) sum += v[k] * weights[k];
  }
  return sum;
}

}  // namespace QASMix

// ---- allocation -------------------------------------------------------------

void* QASChannel::operator new(std::size_t) noexcept { return QASChannelPool::take(); }
void QASChannel::operator delete(void* block) noexcept { QASChannelPool::give(block); }

QASChannel::QASChannel(Callback callback, void* user)
    : mLink(this), mCallback(callback), mUser(user) {
  for (QASOscillator& o : mOsc) o.clear();
  // The high byte is the bus and the low byte selects the gain formula in calcOutputLevels. 0x0150
  // and 0x0210 form a pan pair on buses 1 and 2; 0x0352 and 0x0412 are the same pair scaled by the
  // effect level.
  mOutputs[0] = 0x0150;
  mOutputs[1] = 0x0210;
  mOutputs[2] = 0x0352;
  mOutputs[3] = 0x0412;
  mOutputs[4] = 0;
  mOutputs[5] = 0;
}

QASChannel::~QASChannel() {
  if (QASVoiceSlot* slot = mVoiceSlot) {
    mVoiceSlot = nullptr;
    // The callback is cleared before the drop so that the slot can't call back into a channel that
    // is being destroyed.
    slot->clearCallback();
    slot->drop();
  }
  if (mCallback != nullptr) mCallback(2, this, nullptr, mUser);
}

// Detaches from the slot without dropping it, because this runs inside the slot's own callback.
// The destructor then finds no slot. The object is gone on return, so callers must leave at once
// without touching a member.
void QASChannel::endSelf() {
  if (mVoiceSlot != nullptr) {
    mVoiceSlot->clearCallback();
    mVoiceSlot = nullptr;
  }
  delete this;
}

bool QASChannel::play() {
  QASVoiceSlot* slot = QASVoiceSlot::alloc(mPriority, &QASChannel::voiceSlotCallback, this);
  if (slot == nullptr) {
    // Deleting here also sends the owner callback code 2. After false, the caller's pointer is
    // dead.
    delete this;
    return false;
  }
  mVoiceSlot = slot;
  slot->requestStart();
  mState = kPlaying;
  return true;
}

bool QASChannel::playImmediate() {
  QASVoiceSlot* slot =
      QASVoiceSlot::allocImmediate(mPriority, &QASChannel::voiceSlotCallback, this);
  if (slot == nullptr) {
    delete this;
    return false;
  }
  mVoiceSlot = slot;
  slot->requestStart();
  mState = kPlaying;
  return true;
}

// Acts just once, since a released channel is no longer kPlaying. A nonzero argument replaces the
// release time of oscillator 0 alone; zero keeps the one already set. The slot moves to the
// release priority, which noteOn took from the high byte.
void QASChannel::release(std::uint16_t directRelease) {
  if (mState != kPlaying) return;
  if (directRelease != 0) mOsc[0].mReleaseTime = directRelease;
  for (QASOscillator& o : mOsc) {
    if (o.mData != nullptr) o.release();
  }
  if (mVoiceSlot != nullptr) mVoiceSlot->setPriority(mReleasePriority);
  mState = kReleased;
}

void QASChannel::setOscillator(int i, const QASOscData* data) {
  if (i < 0 || i > 3) return;
  mOsc[i].start(data);
}

bool QASChannel::getOscillatorDef(int i, QASOscData* out) const {
  if (i < 0 || i > 3 || mOsc[i].mData == nullptr) return false;
  *out = *mOsc[i].mData;
  return true;
}

// Folds one oscillator into the five running values: volume, pitch, pan, effect and surround. The
// first two multiply, and pan shifts around 0.5, so a pan oscillator at 0.75 moves a centered note
// to 0.75.
float QASChannel::applyOscillator(int i, float params[5]) const {
  const float r = mOsc[i].getValue();
  switch (mOsc[i].mData != nullptr ? mOsc[i].mData->mTarget : 0) {
    case 0: params[0] *= r; break;
    case 1: params[1] *= r; break;
    case 2: params[2] += r - 0.5f; break;
    case 3: params[3] += r; break;
    case 4: params[4] += r; break;
    default: break;
  }
  return r;
}

// With time 0 the pitch jumps and any running sweep is cancelled. Otherwise only the target and
// the step count are stored, and stepGlide moves the pitch on later updates.
void QASChannel::setKeySweep(int note, std::uint32_t time) {
  int key = note;
  if (mWaveKind != 2 && mWaveInfo != nullptr) key = note - mWaveInfo->mBaseKey + 60;
  const float ratio = QASPitch::ratioForKey(key) * mBaseRatio;
  if (time == 0) {
    mPitch = ratio;
  } else {
    mSweepTarget = ratio;
  }
  mSweepLeft = time;
}

void QASChannel::setKeyVelocity(int key, int velocity) {
  if (mWaveKind == 2) {
    mPitch = mBaseRatio * QASPitch::ratioForKey(key);
  } else if (mWaveInfo != nullptr) {
    mPitch = mBaseRatio * QASPitch::ratioForKey(key + 60 - mWaveInfo->mBaseKey);
  }
  // Starts from mBaseVolume, not mVolume, so repeated calls don't compound.
  const float v = static_cast<float>(velocity) / 127.0f;
  mVolume = mBaseVolume * v * v;
}

// Scales the weights to add up to 1: 2, 1, 1 become 0.5, 0.25, 0.25. A zero sum would divide by
// zero, so it sets all three to 0.
float QASChannel::setMixWeights(float a, float b, float c) {
  const float sum = a + b + c;
  if (sum == 0.0f) {
    mMixWeights[0] = mMixWeights[1] = mMixWeights[2] = 0.0f;
  } else {
    mMixWeights[0] = a / sum;
    mMixWeights[1] = b / sum;
    mMixWeights[2] = c / sum;
  }
  return sum;
}

// ---- the slot's callback ------------------------------------------------------

std::int32_t QASChannel::voiceSlotCallback(std::uint32_t code, QASVoiceBlock* block, void* user) {
  QASChannel* channel = static_cast<QASChannel*>(user);
  switch (code) {
    case 0:
      return channel->updateFrame(block);
    case 1:
      channel->startVoice(block);
      return 0;
    default:
      channel->endSelf();
      return -1;
  }
}

// With step false the oscillators are read but not advanced, so startVoice gets their starting
// values. updateFrame has its own loop because it must stop as soon as oscillator 0 has ended.
void QASChannel::computeParams(float params[5], bool step) {
  params[0] = 1.0f;
  params[1] = 1.0f;
  params[2] = 0.5f;
  params[3] = 0.0f;
  params[4] = 0.0f;
  for (int i = 0; i < 4; ++i) {
    if (mOsc[i].mData == nullptr) continue;
    if (step) mOsc[i].update();
    applyOscillator(i, params);
  }
}

std::int32_t QASChannel::updateFrame(QASVoiceBlock* block) {
  // The wave's memory may have been given up while the note sounds, so the flag is tested before
  // anything else in the update.
  if (mWaveInfo != nullptr && mWaveInfo->mLoadedFlag != nullptr && *mWaveInfo->mLoadedFlag == 0) {
    endSelf();
    return -1;
  }
  // Comes before the mix, so values the owner writes into the channel count in this same update.
  if (mCallback != nullptr) mCallback(0, this, block, mUser);
  if (mCountdown != 0) {
    // A countdown of 3 fires code 3 on the third update, once; 0 means that none is running.
    if (--mCountdown == 0 && mCallback != nullptr) mCallback(3, this, block, mUser);
  }
  float params[5] = {1.0f, 1.0f, 0.5f, 0.0f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    if (mOsc[i].mData == nullptr) continue;
    mOsc[i].update();
    applyOscillator(i, params);
    if (i == 0 && mOsc[0].mState == QASOscillator::kOff) {
      // The end of the first envelope ends the note.
      endSelf();
      return -1;
    }
  }
  std::uint16_t levels[6] = {};
  calcMix(block, levels, params);
  stepGlide();
  // With 0xFFFF, calcMix has already sent the mix through setDirect and left the levels at zero.
  if (mOutputs[0] != 0xFFFF) {
    for (int i = 0; i < 6; ++i) block->setOutputLevel(i, levels[i]);
  }
  // Pitch is passed as a fixed-point number where 4096 stands for ratio 1.0; a product of 0.5225
  // becomes 2140.
  block->setPitch(static_cast<std::uint32_t>(mPitch * params[1] * mPitchFactor * 4096.0f));
  block->setPause(mPaused);
  return 0;
}

void QASChannel::startVoice(QASVoiceBlock* block) {
  // Must run first: applyAtStart can replace mOutputs here, and both the direct-mode test and the
  // bus routing below read them.
  if (mCallback != nullptr) mCallback(1, this, block, mUser);
  // The direct stereo path needs the block's direct mode, whoever owns the
  // channel.
  if (mOutputs[0] == 0xFFFF && block->mDirectOn == 0) block->enableDirect();
  if (mWaveKind == 2) {
    block->setGeneratedWave(mWaveAddress);
  } else if (mWaveKind == 0 && mWaveInfo != nullptr) {
    block->setWave(mWaveInfo, mWaveAddress, mStartOffset);
  }
  const std::int32_t mode = QASDriver::getOutputMode();
  for (int i = 0; i < 6; ++i) {
    // Modes 0 and 1 redirect buses that the track asked for: bus 8 becomes 11 in both, and bus 9
    // becomes 2 in mode 0. mOutputs keeps the original word.
    int bus = mOutputs[i] >> 8;
    if (mode == 0 && bus == 9) bus = 2;
    else if (mode <= 1 && bus == 8) bus = 11;
    block->setOutputBus(i, bus);
  }
  float params[5];
  computeParams(params, false);
  std::uint16_t levels[6] = {};
  calcMix(block, levels, params);
  if (mOutputs[0] != 0xFFFF) {
    for (int i = 0; i < 6; ++i) block->setOutputLevelNow(i, levels[i]);
  }
  block->setPitch(static_cast<std::uint32_t>(mPitch * params[1] * mPitchFactor * 4096.0f));
  block->setPause(mPaused);
}

// The output mode decides what takes part: mode 2 uses all three positions, mode 1 leaves surround
// at 0, and mode 0 also fixes pan at the center.
void QASChannel::calcMix(QASVoiceBlock* block, std::uint16_t levels[6], const float params[5]) {
  const std::int32_t mode = QASDriver::getOutputMode();
  float pan = 0.0f;
  float fx = 0.0f;
  float surround = 0.0f;
  const auto panOf = [&] {
    if (mPanCalc == 0) return 0.5f;
    // Pans are combined as offsets from 0.5, so centered inputs add nothing. With type 13, pans of
    // 0.75, 0.5 and 0.25 cancel to 0.5.
    return QASMix::combine(mPanCalc, mPan - 0.5f, params[2] - 0.5f, mPan2 - 0.5f, mMixWeights) +
           0.5f;
  };
  const auto fxOf = [&] { return QASMix::combine(mFxCalc, mFx, params[3], mFx2, mMixWeights); };
  if (mode == 2) {
    pan = panOf();
    fx = fxOf();
    surround = QASMix::combine(mSurroundCalc, mSurround, params[4], mSurround2, mMixWeights);
  } else if (mode == 1) {
    pan = panOf();
    fx = fxOf();
  } else if (mode == 0) {
    pan = 0.5f;
    fx = fxOf();
  }
  const float volume = mVolume * params[0] * mVolume2;
  pan = clamp01(pan);
  fx = clamp01(fx);
  surround = clamp01(surround);
  if (mOutputs[0] == 0xFFFF) {
    toLevels(block, volume, pan, fx, surround);
  } else {
    calcOutputLevels(levels, volume, pan, fx, surround);
  }
}

// Bits 4 to 6 of the low byte pick the first gain and bits 0 to 2 a second factor; bit 7 silences
// the output. For 0x0352 with a = 1, p = 0.5 and f = 0.25, the first gain is about 0.707 and the
// second makes it about 0.177.
void QASChannel::calcOutputLevels(std::uint16_t levels[6], float a, float p, float f,
                                  float s) const {
  const float outputVolume = static_cast<float>(QASDriver::getOutputVolume());
  for (int i = 0; i < 6; ++i) {
    const int bus = mOutputs[i] >> 8;
    const int m = mOutputs[i] & 0xFF;
    if (bus == 0) {
      levels[i] = 0;
      continue;
    }
    float gain = 0.0f;
    float h = 0.0f;
    if ((m & 0x80) == 0) {
      switch (m >> 4) {
        case 0: gain = a; break;
        case 1: gain = QASMix::tableSin(p * kHalfPi) * a; h = p; break;
        case 2: gain = f * a; h = f; break;
        case 3: gain = QASMix::tableSin(s * kHalfPi) * a; h = s; break;
        case 4: gain = 0.0f; break;
        case 5: gain = QASMix::tableSin((1.0f - p) * kHalfPi) * a; h = 1.0f - p; break;
        case 6: gain = (1.0f - f) * a; h = 1.0f - f; break;
        default: gain = QASMix::tableSin((1.0f - s) * kHalfPi) * a; h = 1.0f - s; break;
      }
    }
    // Bit 3 overrides the low three bits and applies the sine of the first selector's own input
    // again, so a pan gain becomes a squared sine.
    if ((m & 0x08) != 0) {
      gain *= QASMix::tableSin(h * kHalfPi);
    } else {
      switch (m & 7) {
        case 0: break;
        case 1: gain *= QASMix::tableSin(p * kHalfPi); break;
        case 2: gain *= f; break;
        // Squeezes surround into the middle of the quarter turn, so this factor runs from about
        // 0.49 to 0.87 and does not reach silence.
        case 3: gain *= QASMix::tableSin((s * 0.34776f + 0.32612f) * kHalfPi); break;
        case 4: gain *= QASMix::tableSin(h * kHalfPi); break;
        case 5: gain *= QASMix::tableSin((1.0f - p) * kHalfPi); break;
        case 6: gain *= 1.0f - f; break;
        default: gain *= QASMix::tableSin(((1.0f - s) * 0.34776f + 0.32612f) * kHalfPi); break;
      }
    }
    levels[i] = static_cast<std::uint16_t>(static_cast<int>(outputVolume * clamp01(gain)));
  }
}

void QASChannel::stepGlide() {
  if (mSweepLeft == 0) return;
  mPitch += (mSweepTarget - mPitch) / static_cast<float>(mSweepLeft);
  --mSweepLeft;
}

void QASChannel::toLevels(QASVoiceBlock* block, float volume, float pan, float fx,
                          float surround) {
  const float direct = static_cast<float>(QASDriver::getDirectVolume());
  // Volume is clamped here because calcMix clamps just the three positions. Those become 0 to 127:
  // 0.5 gives 63 and 1.0 gives 127.
  block->setDirect(static_cast<std::uint16_t>(std::floor(direct * clamp01(volume))),
                   static_cast<std::uint8_t>(std::floor(pan * 127.5f)),
                   static_cast<std::uint8_t>(std::floor(surround * 127.5f)),
                   static_cast<std::uint8_t>(std::floor(fx * 127.5f)));
}

// ---- track settings -------------------------------------------------------------

void QASChannelParams::init() {
  mVolume2 = 1.0f;
  mPitchFactor = 1.0f;
  mPan = 0.5f;
  mFx = 0.0f;
  mSurround = 0.0f;
  mFir[0] = 0x7FFF;
  for (int i = 1; i < 8; ++i) mFir[i] = 0;
  mIir[0] = 0x7FFF;
  mIir[1] = mIir[2] = mIir[3] = 0;
  for (auto& z : mZero) z = 0;
  mExtra = 0;
  mOutputs[0] = 0x0150;
  mOutputs[1] = 0x0210;
  mOutputs[2] = 0x0352;
  mOutputs[3] = 0x0412;
  mOutputs[4] = 0;
  mOutputs[5] = 0;
  for (auto& a : mAux) a = 0;
  mSourceMode = 0;
  mFilterFlags = 0;
  // Type 13 adds the note's own value, the oscillator's and the track's without weights.
  mPanCalc = mFxCalc = mSurroundCalc = 13;
}

// Output words and combination types are copied at the start only; applyOnUpdate does not change
// them on a sounding note.
void QASChannelParams::applyAtStart(QASChannel* channel, QASVoiceBlock* block) const {
  for (int i = 0; i < 6; ++i) channel->mOutputs[i] = mOutputs[i];
  if (mOutputs[0] == 0xFFFF) {
    block->enableDirect();
  } else {
    block->setSourceMode(mSourceMode);
    for (int i = 0; i < 6; ++i) block->setOutputAux(i, mAux[i]);
  }
  channel->mPanCalc = mPanCalc;
  channel->mFxCalc = mFxCalc;
  channel->mSurroundCalc = mSurroundCalc;
  applyCommon(channel, block);
}

void QASChannelParams::applyOnUpdate(QASChannel* channel, QASVoiceBlock* block) const {
  // A released note keeps its last track settings, so later track changes don't bend its tail.
  if (channel->mState == QASChannel::kReleased) return;
  applyCommon(channel, block);
}

void QASChannelParams::applyCommon(QASChannel* channel, QASVoiceBlock* block) const {
  channel->mVolume2 = mVolume2;
  channel->mPitchFactor = mPitchFactor;
  // Track values go into the second set of fields, leaving the note's own pan, effect and surround
  // intact for calcMix to combine.
  channel->mPan2 = mPan;
  channel->mFx2 = mFx;
  channel->mSurround2 = mSurround;
  if (block == nullptr) return;
  for (int i = 0; i < 6; ++i) block->setOutputAuxHigh(i, mAux[i]);
  if ((mFilterFlags & 0x20) != 0) block->setIir(mIir);
  if ((mFilterFlags & 0x1F) != 0) block->setFir(mFir);
  // Sent even when no filter bit is set, so that clearing the flags also reaches the block.
  block->setFilterMode(mFilterFlags);
  block->setExtra(mExtra);
}
