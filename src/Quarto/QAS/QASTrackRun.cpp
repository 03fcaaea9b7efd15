// The sequence byte-code interpreter. Every read is bounded by the size
// of the sequence block: a read past it, an index beyond a table of the
// track, or a command the format does not define ends the track instead
// of touching memory outside it.
#include <cstring>

#include "Quarto/QAS/QASTrack.h"

namespace {

enum Kind : std::uint8_t { kNone = 0, kByte = 1, kU16 = 2, kU24 = 3, kReg = 4 };

struct ArgTable {
  std::uint8_t mCount;
  std::uint8_t mKinds[5];
};

// Argument lists of the table commands C0-FF; commands with their own
// operand parsing (C4, C8, F9, FB) have none here.
constexpr ArgTable kArgs[64] = {
    {0, {}},                                  // C0
    {2, {kByte, kU24}},                       // C1
    {2, {kByte, kU24}},                       // C2
    {1, {kU24}},                              // C3
    {0, {}},                                  // C4
    {0, {}},                                  // C5
    {1, {kByte}},                             // C6
    {1, {kU24}},                              // C7
    {0, {}},                                  // C8
    {1, {kU16}},                              // C9
    {0, {}},                                  // CA
    {2, {kByte, kByte}},                      // CB
    {2, {kByte, kReg}},                       // CC
    {1, {kByte}},                             // CD
    {1, {kByte}},                             // CE
    {1, {kReg}},                              // CF
    {0, {}},                                  // D0
    {2, {kByte, kReg}},                       // D1
    {2, {kByte, kReg}},                       // D2
    {0, {}},                                  // D3
    {1, {kByte}},                             // D4
    {1, {kByte}},                             // D5
    {1, {kByte}},                             // D6
    {2, {kByte, kU24}},                       // D7
    {5, {kU16, kU16, kU16, kU16, kU16}},      // D8
    {1, {kByte}},                             // D9
    {1, {kByte}},                             // DA
    {1, {kByte}},                             // DB
    {1, {kU16}},                              // DC
    {2, {kByte, kU16}},                       // DD
    {1, {kByte}},                             // DE
    {2, {kByte, kU24}},                       // DF
    {1, {kByte}},                             // E0
    {0, {}},                                  // E1
    {0, {}},                                  // E2
    {0, {}},                                  // E3
    {2, {kByte, kU16}},                       // E4
    {1, {kByte}},                             // E5
    {1, {kU16}},                              // E6
    {1, {kU16}},                              // E7
    {0, {}},                                  // E8
    {0, {}},                                  // E9
    {1, {kU24}},                              // EA
    {5, {kByte, kByte, kByte, kByte, kByte}}, // EB
    {4, {kU16, kU16, kU16, kU16}},            // EC
    {1, {kU24}},                              // ED
    {1, {kU24}},                              // EE
    {3, {kByte, kByte, kByte}},               // EF
    {1, {kByte}},                             // F0
    {1, {kByte}},                             // F1
    {3, {kByte, kU24, kU24}},                 // F2
    {1, {kByte}},                             // F3
    {1, {kByte}},                             // F4
    {0, {}},                                  // F5
    {0, {}},                                  // F6
    {0, {}},                                  // F7
    {0, {}},                                  // F8
    {0, {}},                                  // F9
    {1, {kU16}},                              // FA
    {0, {}},                                  // FB
    {0, {}},                                  // FC
    {1, {kU16}},                              // FD
    {1, {kU16}},                              // FE
    {0, {}},                                  // FF
};

// Both rows are indexed by the top three bits of a byte of command EF and give mixValue() its
// mode, first against the parameter block, then against the parent. Index 5 blends with the block
// and ignores the parent; index 4 takes the block's value and then blends with the parent.
constexpr std::uint8_t kBlockModes[8] = {0, 0, 0, 1, 1, 2, 2, 0};
constexpr std::uint8_t kParentModes[8] = {0, 1, 2, 0, 2, 0, 2, 0};

// One generator serves every track, so the numbers a track draws depend on what the others drew
// before it.
std::int32_t gRandA = 4096;
std::int32_t gRandB = 21845;

// Stretches a byte to the signed 16-bit range: 0x7F gives 0x7FFE, 0x80 gives -32768 and 0xFF gives
// -256.
std::int16_t expand(std::uint8_t v) {
  return v < 0x80 ? static_cast<std::int16_t>((v << 8) | (v << 1))
                  : static_cast<std::int16_t>(static_cast<std::uint16_t>(v << 8));
}

// Larger bytes count in steps of 20, which extends the range: 110 gives 240 and 255 gives 3140.
std::uint16_t releaseTime(std::uint8_t r) {
  return r <= 100 ? r : static_cast<std::uint16_t>(20 * r - 1960);
}

}  // namespace

namespace QASSeq {
void filterPreset(int row, std::int16_t out[4]) {
  static constexpr int kRow0[4] = {3932, 2621, 18021, 14745};
  static constexpr int kRow127[4] = {32767, 0, 0, 0};
  // The rows lie on the line from row 0 to row 127, rounded down: row 64 is
  // (18463, 1300, 8939, 7314). A step toward zero of the falling values
  // would give 1301, 8940 and 7315.
  for (int k = 0; k < 4; ++k) {
    const int span = (kRow127[k] - kRow0[k]) * row;
    // Integer division cuts toward zero, so a negative span is negated and rounded up instead. In
    // row 1 the second value has span -2621 and step -21, which makes it 2600.
    const int step = span >= 0 ? span / 127 : -((-span + 126) / 127);
    out[k] = static_cast<std::int16_t>(kRow0[k] + step);
  }
}
void resetRandom() {
  gRandA = 4096;
  gRandB = 21845;
}
}  // namespace QASSeq

// The products are unsigned so that they wrap without undefined behaviour; the shift by 4 is made
// on a signed number and carries the sign along.
std::uint32_t QASTrack::seqRandom() {
  const std::uint32_t a = static_cast<std::uint32_t>(gRandA);
  const std::uint32_t b = static_cast<std::uint32_t>(gRandB);
  const std::int32_t mixed = static_cast<std::int32_t>(a * 0x13579BDEu) >> 4;
  const std::uint32_t next = b * 0x98765432u + static_cast<std::uint32_t>(mixed) + 1u;
  gRandA = gRandB;
  gRandB = static_cast<std::int32_t>(next);
  return next;
}

// ---- reads -------------------------------------------------------------------

std::uint8_t QASTrack::u8() {
  // mFault stays set until reset(), so a command can read all its operands and test it once
  // afterwards. The cursor stops at the end, and each later read gives 0.
  if (mData == nullptr || mCursor >= mSize) {
    mFault = true;
    return 0;
  }
  return mData[mCursor++];
}

std::uint16_t QASTrack::u16() {
  // The high byte has a statement of its own because C++ does not fix the order of two calls
  // within one expression.
  const std::uint16_t hi = u8();
  return static_cast<std::uint16_t>((hi << 8) | u8());
}

std::uint32_t QASTrack::u24() {
  const std::uint32_t hi = u8();
  const std::uint32_t mid = u8();
  return (hi << 16) | (mid << 8) | u8();
}

std::uint32_t QASTrack::peekU24(std::uint32_t at) {
  // The room is found by subtraction, since at + 3 could wrap around.
  if (mData == nullptr || at >= mSize || mSize - at < 3) {
    mFault = true;
    return 0;
  }
  return (std::uint32_t{mData[at]} << 16) | (std::uint32_t{mData[at + 1]} << 8) | mData[at + 2];
}

// Numbers from 32 up are views computed on the spot: 32 and 33 split register 6, 34 joins
// registers 0 and 1 (0x12 and 0x34 read as 0x1234), 44 has a bit per playing child, 45 a bit per
// idle slot, and 48 is the counter of the innermost stack level. An unknown number reads 0.
std::uint16_t QASTrack::readReg(std::uint32_t r) const {
  if (r < 24) return mRegs[r];
  switch (r) {
    case 32: return mRegs[6] >> 8;
    case 33: return mRegs[6] & 0xFF;
    case 34: return static_cast<std::uint16_t>((mRegs[0] << 8) | (mRegs[1] & 0xFF));
    case 44: {
      std::uint16_t mask = 0;
      for (int i = 0; i < kChildren; ++i) {
        if (mChildren[i] != nullptr && mChildren[i]->mState == kPlaying) mask |= static_cast<std::uint16_t>(1u << i);
      }
      return mask;
    }
    case 45: {
      std::uint16_t mask = 0;
      for (std::uint32_t i = 0; i < kSlots; ++i) {
        if (isSlotIdle(i)) mask |= static_cast<std::uint16_t>(1u << i);
      }
      return mask;
    }
    case 48: return mDepth == 0 ? 0 : mLoop[mDepth - 1];
    default: return 0;
  }
}

// Numbers 40 to 43 are pairs from register 16 on, high half first, and 35 is the product a
// multiply leaves in registers 4 and 5.
std::uint32_t QASTrack::readReg32(std::uint32_t r) const {
  if (r >= 40 && r <= 43) {
    const std::uint32_t k = r - 40;
    return (std::uint32_t{mRegs[16 + 2 * k]} << 16) | mRegs[17 + 2 * k];
  }
  if (r == 35) return (std::uint32_t{mRegs[4]} << 16) | mRegs[5];
  return readReg(r);
}

std::uint32_t QASTrack::readRegOrPort(std::uint32_t r) const {
  if (r < 64) return readReg32(r);
  if (r < 80) return mPorts[r - 64];
  return 0;
}

// Register 3 gets a copy of what is written, so that condition() can test it right after.
// Registers 0 to 2 hold bytes and are copied with their sign: 0xFF stores 255 but leaves -1 in
// register 3.
void QASTrack::writeRegPlain(std::uint32_t r, std::uint16_t value) {
  if (r <= 2) {
    mRegs[r] = value & 0xFF;
    mRegs[3] = static_cast<std::uint16_t>(static_cast<std::int8_t>(value & 0xFF));
  } else if (r < 24) {
    mRegs[r] = value;
    mRegs[3] = value;
  } else if (r == 34) {
    mRegs[0] = (value >> 8) & 0xFF;
    mRegs[1] = value & 0xFF;
    mRegs[3] = value;
  }
}

// Has side effects writeRegPlain() lacks: a new value in register 6 drops the oscillator
// overrides, and one in register 7 makes the pitch be recomputed. Numbers 32, 33, 46 and 47
// replace one byte of a register and leave 0 in register 3.
void QASTrack::writeRegArith(std::uint32_t r, std::uint32_t value, std::uint32_t value32) {
  const std::uint16_t v = static_cast<std::uint16_t>(value);
  if (r <= 2) {
    writeRegPlain(r, v);
    return;
  }
  if (r < 24) {
    mRegs[r] = v;
    mRegs[3] = v;
    if (r == 6) mOverrideMode[0] = mOverrideMode[1] = 15;
    if (r == 7) mDirty |= 2u;
    return;
  }
  switch (r) {
    case 32:
      mRegs[6] = static_cast<std::uint16_t>(((v & 0xFF) << 8) | (mRegs[6] & 0xFF));
      mRegs[3] = 0;
      mOverrideMode[0] = mOverrideMode[1] = 15;
      break;
    case 33:
      mRegs[6] = static_cast<std::uint16_t>((mRegs[6] & 0xFF00) | (v & 0xFF));
      mRegs[3] = 0;
      mOverrideMode[0] = mOverrideMode[1] = 15;
      break;
    case 34:
      mRegs[0] = (v >> 8) & 0xFF;
      mRegs[1] = v & 0xFF;
      mRegs[3] = v & 0xFF;
      break;
    // The value comes from value32, which execArith() fills for random numbers and table reads.
    case 40: case 41: case 42: case 43: {
      const std::uint32_t k = r - 40;
      mRegs[16 + 2 * k] = static_cast<std::uint16_t>(value32 >> 16);
      mRegs[17 + 2 * k] = static_cast<std::uint16_t>(value32);
      break;
    }
    case 46:
      mRegs[13] = static_cast<std::uint16_t>((mRegs[13] & 0xFF00) | (v & 0xFF));
      mRegs[3] = 0;
      break;
    case 47:
      mRegs[13] = static_cast<std::uint16_t>(((v & 0xFF) << 8) | (mRegs[13] & 0xFF));
      mRegs[3] = 0;
      break;
    default:
      break;
  }
}

// After a compare, register 3 holds the register minus the operand, so while that difference fits
// 16 bits, 1 means equal, 2 unequal, 4 less and 5 not less. An undefined condition counts as
// false.
bool QASTrack::condition(std::uint32_t cond) const {
  const std::int16_t r3 = static_cast<std::int16_t>(mRegs[3]);
  switch (cond & 15) {
    case 0: return true;
    case 1: return r3 == 0;
    case 2: return r3 != 0;
    case 3: return r3 == 1;
    case 4: return r3 < 0;
    case 5: return r3 >= 0;
    default: return false;
  }
}

void QASTrack::checkInterrupt() {
  // One handler cannot interrupt another: mInterrupted stays set until command E1 or E3.
  if (mInterrupted || mIntEnabled == 0) return;
  const std::uint8_t ready = mIntPending & mIntPresent;
  if (ready == 0) return;
  // The lowest number goes first: with 3 and 6 pending, 3 runs and 6 waits for a later check.
  // Since ready is not 0, the search ends.
  int n = 0;
  while ((ready & (1u << n)) == 0) ++n;
  mIntPending &= static_cast<std::uint8_t>(~(1u << n));
  mSavedCursor = mCursor;
  mSavedWait = mWait;
  mInterrupted = true;
  mCursor = mHandlers[n];
  mWait = 0;
}

const QASOscPoint* QASTrack::tableAt(std::uint32_t offset, std::uint16_t* count) {
  const std::uint32_t at = mBase + offset;
  if (mData == nullptr || at >= mSize) {
    *count = 0;
    return nullptr;
  }
  // The data gives no length, so the count is the number of whole six-byte points up to the end of
  // the block, held to 16 bits: 100 bytes left give 16.
  const std::uint32_t n = (mSize - at) / 6;
  *count = static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n);
  return reinterpret_cast<const QASOscPoint*>(mData + at);
}

std::uint32_t QASTrack::readTable(std::uint32_t kind, std::uint32_t base, std::uint32_t index) {
  // A 64-bit sum cannot wrap here, so the bounds test below holds for any index. Kind 1 with index
  // 3 reads two bytes at offset 6; kind 4 takes the index as a plain byte offset and reads four.
  std::uint64_t at = static_cast<std::uint64_t>(mBase) + base;
  std::uint32_t width = 0;
  switch (kind) {
    case 0: at += index; width = 1; break;
    case 1: at += 2ull * index; width = 2; break;
    case 2: at += 3ull * index; width = 3; break;
    case 3: at += 4ull * index; width = 4; break;
    case 4: at += index; width = 4; break;
    default: return 0;
  }
  if (mData == nullptr || at + width > mSize) return 0;  // outside the block reads 0
  std::uint32_t v = 0;
  for (std::uint32_t i = 0; i < width; ++i) v = (v << 8) | mData[at + i];
  return v;
}

std::uint32_t QASTrack::readOperand(int kind) {
  switch (kind) {
    case kByte: return u8();
    case kU16: return u16();
    case kU24: return u24();
    case kReg: return readRegOrPort(u8());
    default: return 0;
  }
}

// ---- commands ------------------------------------------------------------------

std::int32_t QASTrack::run() {
  for (int count = 0; count < kMaxCommandsPerTick; ++count) {
    const std::uint8_t code = u8();
    std::int32_t result = 1;  // 1 continue, 0 wait, -1 end
    if (code < 0x80) {
      result = execNoteOn(code);
    } else if (code == 0x80 || code == 0x88) {
      // Code 0x80 takes a byte and 0x88 takes 16 bits; a wait of 0 goes straight on.
      const std::int32_t n = code == 0x80 ? u8() : u16();
      mWait = n;
      result = n != 0 ? 0 : 1;
    } else if (code < 0x90) {
      execNoteOff(code);
    } else if (code < 0xA0) {
      execParamRamp(code);
    } else if (code < 0xB0) {
      execArith(code);
    } else if (code < 0xC0) {
      // B0 to BF are prefixes of a table command. The low three bits plus 1 tell how many
      // arguments the mask covers, from bit 0x80 down, and bit 8 takes the command code itself
      // from a register. After B1 DD 80 the first argument of DD comes from a register and the
      // second is read as usual.
      std::uint8_t x = u8();
      const bool viaReg = (code & 8) != 0;
      const int n = code & 7;
      if (viaReg) x = static_cast<std::uint8_t>(readRegOrPort(x));
      std::uint8_t mask = 0;
      // Code B8 has no mask byte, so its arguments are read in their usual form.
      if (!(viaReg && n == 0)) mask = u8();
      if (x < 0xC0) {
        mFault = true;  // only table commands take a prefix
      } else if (x == 0xF9) {
        execNoteOff(x);
      } else {
        result = execTable(x, mask, n + 1, true);
      }
    } else if (code == 0xF9) {
      execNoteOff(code);
    } else {
      result = execTable(code, 0, 0, false);
    }
    if (mFault) return -1;
    if (result <= 0) return result;
  }
  return 0;  // a long stretch without a wait continues at the next tick
}

// The second byte shapes the note: bits 0 to 2 give the slot, 3 and 4 the form of the length, 5 a
// tie, 6 a glide, and 7 takes the key from a register. Slot 0 is the timed note the track waits
// for; slots 1 to 7 are held, and the commands run on.
std::int32_t QASTrack::execNoteOn(std::uint8_t first) {
  const std::uint8_t f = u8();
  int key = (f & 0x80) != 0 ? static_cast<int>(readRegOrPort(first)) : first;
  key = (key + getTranspose()) & 0xFF;
  const bool glide = (f & 0x40) != 0;
  const std::uint8_t v = u8();
  // A velocity from a register is taken whole; only a 32-bit register's
  // value is held to 16 bits, so that it stays a positive number.
  int velocity = v;
  if ((v & 0x80) != 0) {
    const std::uint32_t value = readRegOrPort(v & 0x7F);
    velocity = static_cast<int>(value > 0xFFFF ? 0xFFFF : value);
  }
  std::uint32_t slot = f & 7;
  std::int32_t length = -1;
  std::int32_t gate = 100;
  std::uint32_t startOffset = 0;
  std::uint8_t flags = (f >> 5) & 3;
  if (slot != 0) {
    // For a held note, bit 3 or 4 means that the slot is read from register slot - 1, and bit 5
    // announces a start offset instead of a tie, hence the cleared flag.
    if ((f & 0x18) != 0) slot = readRegOrPort(slot - 1) & 7;
    if ((f & 0x20) != 0) {
      startOffset = readRegOrPort(u8());
      flags &= static_cast<std::uint8_t>(~1u);
    }
  } else {
    const std::uint8_t g = u8();
    gate = (g & 0x80) != 0 ? static_cast<std::int32_t>(readRegOrPort(g & 0x7F)) : g;
    switch ((f >> 3) & 3) {
      case 0: length = 0; break;
      case 1: {
        const std::uint8_t b = u8();
        length = (b & 0x80) != 0 ? static_cast<std::int32_t>(readRegOrPort(b & 0x7F)) : b;
        break;
      }
      case 2: length = u16(); break;
      default: length = static_cast<std::int32_t>(u24()); break;
    }
  }
  if (mFault) return -1;
  const bool tie = (flags & 1) != 0;
  const bool blocked = mPauseState == 1 && (mPauseFlags & 0x10) != 0;
  std::int32_t duration = 0;
  // mTie tells that the note before was tied, so this one reshapes the sounding channel instead of
  // starting another.
  if (mTie != 0) {
    duration = (tie || length == -1) ? -1 : gateToFrames(length, gate);
    if (!blocked) updateNote(slot, key, velocity, duration);
  } else {
    if (tie || length == -1) {
      duration = -1;
    } else {
      duration = length == 0 ? 0 : gateToFrames(length, gate);
    }
    // A glide starts on the previous key, and setKeySweep() below carries slot 0 to the new one.
    if (!blocked) noteOn(slot, glide ? mLastKey : key, velocity, duration, startOffset);
  }
  mLastFlags = flags;
  mLastLength = length;
  mTie = tie ? 1 : 0;
  if (glide && mSlots[0] != nullptr) {
    const std::int32_t time = duration == -1 ? gateToFrames(length < 0 ? 0 : length, gate) : duration;
    mSlots[0]->setKeySweep(key, static_cast<std::uint32_t>(time < 0 ? 0 : time));
  }
  mLastKey = static_cast<std::uint8_t>(key);
  if ((f & 7) != 0) return 1;  // a held note carries on
  // With -1, tick() waits for slot 0 to fall idle; length 24 waits 24 ticks.
  mWait = length == 0 ? -1 : length;
  return 0;
}

// Codes 81 to 87 release slots 1 to 7 with time 0, and 89 to 8F read a time byte. F9 takes the
// slot from a register; bit 7 of its operand or bit 3 of the register's value asks for a time
// byte.
void QASTrack::execNoteOff(std::uint8_t code) {
  if (code == 0xF9) {
    const std::uint8_t x = u8();
    const std::uint32_t value = readRegOrPort(x & 7);
    std::uint16_t time = 0;
    if ((x & 0x80) != 0 || (value & 8) != 0) time = releaseTime(u8());
    noteOff(value & 7, time);
    return;
  }
  std::uint16_t time = 0;
  if (code >= 0x89) time = releaseTime(u8());
  noteOff(code & 7, time);
}

// Bits 2 and 3 choose the form of the value, bits 0 and 1 that of the duration. The bytes 9A 00 7F
// 0A ramp the volume to 32766/32767 in 10 ticks.
void QASTrack::execParamRamp(std::uint8_t code) {
  const std::uint8_t p = u8();
  std::int32_t raw = 0;
  switch ((code >> 2) & 3) {
    case 0: raw = readReg(u8()); break;
    case 1: raw = u8(); break;
    case 2: raw = expand(u8()); break;
    default: raw = static_cast<std::int16_t>(u16()); break;
  }
  std::int32_t duration = 0;
  switch (code & 3) {
    case 0: duration = 0; break;
    case 1: duration = readReg(u8()); break;
    case 2: duration = u8(); break;
    default: duration = u16(); break;
  }
  // The operands were read first, so the cursor stands at the next command even for an unknown
  // parameter.
  if (p >= kParams) return;  // not a parameter of the track
  setParamRamp(p, static_cast<float>(raw) / 32767.0f, duration);
}

// The low two bits give the operation (set, add, multiply, compare) and bits 2 and 3 the operand
// form, so A5 adds a byte. A9, AA and AB leave this scheme and stand for the extended operations,
// table reads and subtraction.
void QASTrack::execArith(std::uint8_t code) {
  const int x = code & 15;
  std::uint32_t op = 0;  // 0 set 1 add 2 mul 3 cmp 4 shl 5 ashr 6 and 7 or 8 xor 9 neg 10 rnd 11 sub 12 table
  int kind = 0;
  std::uint8_t tableFlags = 0;
  std::uint32_t tableBase = 0;
  if (x == 9) {
    const std::uint8_t s = u8();
    kind = s & 12;
    // Form 16 reads no operand and leaves f at -1, which suits a negation.
    if (kind == 8) kind = 16;
    switch (s & 0xF0) {
      case 0x10: op = 4; break;
      case 0x20: op = 5; break;
      case 0x30: op = 6; break;
      case 0x40: op = 7; break;
      case 0x50: op = 8; break;
      case 0x60: op = 9; break;
      case 0x90: op = 10; break;
      default: op = 0; break;
    }
  } else if (x == 10) {
    tableFlags = u8();
    kind = tableFlags & 12;
    op = 12;
  } else if (x == 11) {
    op = 11;
  } else {
    kind = x & 12;
    op = x & 3;
  }
  const std::uint8_t d = u8();
  if (op == 12) tableBase = readReg32(u8());
  std::int32_t f = 0;
  switch (kind) {
    case 0: f = readReg(u8()); break;
    case 4: f = u8(); break;
    case 8: f = expand(u8()); break;
    case 12: f = u16(); break;
    default: f = -1; break;
  }
  if (mFault) return;
  const bool byteOperand = kind == 4;
  const std::uint16_t g = readReg(d);
  std::uint32_t result = 0;
  std::uint32_t result32 = 0;
  switch (op) {
    case 0: result = static_cast<std::uint32_t>(f); break;
    case 1:
      // An added byte is signed: 0xFF takes 1 away, whereas a set stores 255.
      result = g + static_cast<std::uint32_t>(byteOperand ? static_cast<std::int8_t>(f) : f);
      break;
    case 2: {
      // The product goes to registers 4 and 5, not to d: 300 * 300 is 0x15F90 and leaves 1 and
      // 0x5F90. Number 35 reads it whole.
      const std::int32_t product = static_cast<std::int32_t>(static_cast<std::int16_t>(g)) *
                                   static_cast<std::int32_t>(static_cast<std::int16_t>(f));
      mRegs[4] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(product) >> 16);
      mRegs[5] = static_cast<std::uint16_t>(product);
      mRegs[3] = mRegs[5];
      return;
    }
    case 3:
      mRegs[3] = static_cast<std::uint16_t>(g - f);
      return;
    case 4:
    case 5: {
      // A negative count shifts right. Operation 4 fills with zeros and 5 with the sign: 0xFFF0 by
      // -4 gives 0x0FFF or 0xFFFF. The limits are needed because C++ leaves a shift by 32 or more
      // undefined.
      std::int32_t sh = byteOperand ? static_cast<std::int8_t>(f) : static_cast<std::int16_t>(f);
      if (sh >= 0) {
        result = sh < 32 ? static_cast<std::uint32_t>(g) << sh : 0;
      } else if (op == 4) {
        result = -sh < 32 ? static_cast<std::uint32_t>(g) >> -sh : 0;
      } else {
        const std::int32_t sg = static_cast<std::int16_t>(g);
        result = static_cast<std::uint32_t>(sg >> (-sh < 31 ? -sh : 31));
      }
      break;
    }
    case 6: result = g & static_cast<std::uint32_t>(f); break;
    case 7: result = g | static_cast<std::uint32_t>(f); break;
    case 8: result = g ^ static_cast<std::uint32_t>(f); break;
    case 9: result = static_cast<std::uint32_t>(-static_cast<std::int32_t>(g)); break;
    case 10: {
      const std::uint32_t r = seqRandom();
      const std::uint16_t m = static_cast<std::uint16_t>(f);
      // An operand of 6 gives 0 to 5; 0 gives the whole number instead of dividing by zero.
      result = m != 0 ? r % m : r;
      result32 = result;
      break;
    }
    case 11: result = g - static_cast<std::uint32_t>(f); break;
    case 12:
      result = readTable(tableFlags >> 4, tableBase, static_cast<std::uint32_t>(f));
      result32 = result;
      break;
    default: break;
  }
  writeRegArith(d, result, result32);
}

// The first byte decides the form of the target: below 0x80 a 24-bit number, from 0x80 a register,
// from 0xC0 an entry in a table of 24-bit targets, whose place comes from a register if 0x20 is
// set. The low four bits are the condition.
std::int32_t QASTrack::execCallJump(std::uint8_t code) {
  const std::uint8_t m = u8();
  std::uint32_t target = 0;
  std::int32_t baseRegister = -1;
  if ((m & 0x80) == 0) {
    target = u24();
  } else if ((m & 0x40) == 0) {
    const std::uint8_t r = u8();
    if (code == 0xC4) {
      target = readReg(r);
    } else {
      target = readReg32(r);
      if (r >= 40 && r <= 43) baseRegister = r;
    }
  } else {
    const std::uint32_t index = readReg(u8());
    const std::uint32_t table = (m & 0x20) != 0 ? readReg(u8()) : u24();
    target = peekU24(mBase + table + 3 * index);
  }
  // The operands have been read by now, so an untaken call or jump carries on at the next command.
  if (mFault || !condition(m & 15)) return mFault ? -1 : 1;
  if (code == 0xC4) {
    if (mDepth >= kStack) return -1;  // a ninth level is not part of the format
    mStack[mDepth] = mCursor;  // the level's loop counter stays as it was
    ++mDepth;
    mCursor = mBase + target;
  } else if (baseRegister >= 0) {
    // A base taken from a 32-bit register is an offset into this block.
    mBase = target;
    mCursor = target;
  } else {
    mCursor = mBase + target;
  }
  if (mCursor < mBase) return -1;  // wrapped around
  return 1;
}

// The code has to be C0 or above, as it indexes kArgs. The mask comes from a prefix, and run()
// passes none for a plain command; C4, C8 and FB parse their own operands and ignore it.
std::int32_t QASTrack::execTable(std::uint8_t code, std::uint8_t mask, int maskCount, bool viaRegs) {
  if (code == 0xC4 || code == 0xC8) return execCallJump(code);
  if (code == 0xFB) {
    // Debug print: the string, then one operand byte per conversion.
    int conversions = 0;
    int examined = 0;
    bool percent = false;
    for (;;) {
      const std::uint8_t c = u8();
      if (mFault) return -1;
      if (c == 0) break;
      // Text past 128 bytes is still read up to its final 0, but conversions there are not
      // counted.
      if (examined++ >= 128) continue;
      if (percent) {
        percent = false;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++conversions;
      } else if (c == '\\') {
        u8();
        ++examined;
      } else if (c == '%') {
        percent = true;
      }
    }
    for (int i = 0; i < conversions; ++i) u8();
    return mFault ? -1 : 1;
  }
  const ArgTable& table = kArgs[code - 0xC0];
  std::uint32_t a[8] = {};
  for (int i = 0; i < table.mCount; ++i) {
    // An argument taken from a register is one byte long in the data, whatever its usual width.
    const bool asReg = viaRegs && i < maskCount && (mask & (0x80u >> i)) != 0;
    a[i] = asReg ? readRegOrPort(u8()) : readOperand(table.mKinds[i]);
  }
  if (mFault) return -1;
  switch (code) {
    case 0xC1: {
      // The top two bits become the open flags and the low four the index: 0x43 opens child 3 with
      // flag 1. If the pool is empty, the sequence runs on without the child.
      QASTrack* child = openChild(a[0] & 15, static_cast<std::uint8_t>((a[0] >> 6) & 3));
      if (child != nullptr) child->startChild(mData, mSize, mBase, a[1]);
      return 1;
    }
    case 0xC2:
      if (mParent != nullptr) {
        // The parent's tick() is walking its children now, so a sibling with a higher index starts
        // in this tick and one with a lower index in the next.
        QASTrack* sibling = mParent->openChild(a[0] & 15, static_cast<std::uint8_t>((a[0] >> 6) & 3));
        if (sibling != nullptr) sibling->startChild(mData, mSize, mBase, a[1]);
      }
      return 1;
    case 0xC6:
      if (!condition(a[0])) return 1;
      if (mDepth == 0) return -1;
      mCursor = mStack[--mDepth];
      return 1;
    case 0xC9:
      if (mDepth >= kStack) return -1;
      // Loops and calls share one stack, so a return inside an open loop would go to the loop's
      // start instead of the caller.
      mStack[mDepth] = mCursor;
      mLoop[mDepth] = static_cast<std::uint16_t>(a[0]);
      ++mDepth;
      return 1;
    case 0xCA:
      if (mDepth == 0) return 1;
      // Count 3 plays the body three times; 0 and 1 both play it once.
      if (mLoop[mDepth - 1] > 1) {
        --mLoop[mDepth - 1];
        mCursor = mStack[mDepth - 1];
      } else {
        --mDepth;
      }
      return 1;
    case 0xCB:
      if (a[0] >= kPorts) return 1;
      writeRegPlain(a[1], mPorts[a[0]]);
      mPortGame[a[0]] = 0;
      return 1;
    case 0xCC:
      if (a[0] >= kPorts) return 1;
      mPorts[a[0]] = static_cast<std::uint16_t>(a[1]);
      mPortTrack[a[0]] = 1;
      return 1;
    case 0xCD:
      if (a[0] < kPorts) mRegs[3] = mPortGame[a[0]];
      return 1;
    case 0xCE:
      if (a[0] < kPorts) mRegs[3] = mPortTrack[a[0]];
      return 1;
    case 0xCF:
      // The top bit is dropped so that the wait cannot become -1, which has its own meaning in
      // tick().
      mWait = static_cast<std::int32_t>(a[0] & 0x7FFFFFFF);
      return mWait != 0 ? 0 : 1;
    case 0xD1:
      if (mParent != nullptr) mParent->writePortExt(a[0] & 15, static_cast<std::uint16_t>(a[1]));
      return 1;
    case 0xD2:
      if (QASTrack* c = mChildren[(a[0] >> 4) & 15]) c->writePortExt(a[0] & 15, static_cast<std::uint16_t>(a[1]));
      return 1;
    case 0xD4:
      // Sets the key from which the next glide starts.
      mLastKey = static_cast<std::uint8_t>(a[0] + static_cast<std::uint32_t>(getTranspose()));
      return 1;
    case 0xD5:
      mGateMode = a[0] != 0 ? 1 : 0;
      return 1;
    case 0xD6:
      if (a[0] == 0) setModulator(1, true);
      if (a[0] == 1) setModulator(0, false);
      if (a[0] == 2) setModulator(1, false);
      return 1;
    case 0xD7:
      if (a[0] == 1) {
        mOverride[0].mRelease = tableAt(a[1], &mOverride[0].mReleaseCount);
        mOverride[0].mReleaseBigEndian = true;
      } else if (a[0] == 0) {
        resetOverride(0);
        mOverride[0].mAttack = tableAt(a[1], &mOverride[0].mAttackCount);
        mOverride[0].mAttackBigEndian = true;
      }
      return 1;
    case 0xD8: {
      // The four points are built in mAdsr, which belongs to the track, so the attack pointer
      // stays good after this command. The fifth argument is not a point: noteOn() hands it to the
      // channel as its direct release.
      const std::uint16_t points[12] = {0, static_cast<std::uint16_t>(a[0]), 32767,
                                        0, static_cast<std::uint16_t>(a[1]), 32767,
                                        0, static_cast<std::uint16_t>(a[2]), static_cast<std::uint16_t>(a[3]),
                                        14, 0, 0};
      for (int i = 0; i < 12; ++i) {
        mAdsr[2 * i] = static_cast<std::uint8_t>(points[i] >> 8);
        mAdsr[2 * i + 1] = static_cast<std::uint8_t>(points[i]);
      }
      QASOscData& d = mOverride[0];
      d.mTarget = 0;
      d.mRate = 1.0f;
      d.mAttack = reinterpret_cast<const QASOscPoint*>(mAdsr);
      d.mAttackCount = 4;
      d.mAttackBigEndian = true;
      d.mRelease = nullptr;
      d.mReleaseCount = 0;
      d.mScale = 1.0f;
      mNoteRelease = static_cast<std::uint16_t>(a[4]);
      return 1;
    }
    case 0xD9:
      mTranspose = static_cast<std::int8_t>(a[0]);
      return 1;
    case 0xDA:
      if (a[0] < kChildren && mChildren[a[0]] != nullptr) {
        mChildren[a[0]]->close();
        mChildren[a[0]] = nullptr;
      }
      return 1;
    case 0xDB:
      if (mParamBlock != nullptr) {
        mParamBlock->mEnable = static_cast<std::uint16_t>(a[0]);
        // Everything is marked, so outputs the block no longer takes part in are recomputed as
        // well.
        mParamBlock->mChanged = 0xFFFF;
      }
      return 1;
    case 0xDC:
      computeParams(a[0]);
      return 1;
    case 0xDD:
      if (a[0] < 6) mChannelParams.mOutputs[a[0]] = static_cast<std::uint16_t>(a[1]);
      return 1;
    case 0xDE:
      mPauseFlags = static_cast<std::uint8_t>(a[0]);
      return 1;
    case 0xDF:
      if (a[0] < 8) {
        // The address is fixed with the base of this moment; a later change of mBase does not move
        // the handler.
        mHandlers[a[0]] = mBase + a[1];
        mIntPresent |= static_cast<std::uint8_t>(1u << a[0]);
      }
      return 1;
    case 0xE0:
      if (a[0] < 8) mIntPresent &= static_cast<std::uint8_t>(~(1u << a[0]));
      return 1;
    case 0xE1:
      // E1 gives up the interrupted place, whereas E3 goes back to it.
      mIntEnabled = 1;
      mInterrupted = false;
      return 1;
    case 0xE2:
      // Interrupts raised from here on stay pending and can be taken after E1 or E3.
      mIntEnabled = 0;
      return 1;
    case 0xE3:
      mIntEnabled = 1;
      if (mInterrupted) {
        mInterrupted = false;
        // tick() has counted mSavedWait down meanwhile. The check below may take a pending
        // interrupt right away; the wait is 0 then, and the new handler runs on in this tick.
        mWait = mSavedWait;
        mCursor = mSavedCursor;
      }
      checkInterrupt();
      return mWait > 0 ? 0 : 1;
    case 0xE4:
      mTimerRepeat = static_cast<std::uint8_t>(a[0]);
      mTimerCount = mTimerReload = static_cast<std::int32_t>(a[1]);
      return 1;
    case 0xE5:
      // computeParams() multiplies the depth by 48 semitones, so 0x7F, stretched to 32766, swings
      // about 4 semitones each way.
      mVibDepth = static_cast<float>(((a[0] << 8) | (a[0] << 1)) & 0xFFFF) / 393204.0f;
      return 1;
    case 0xE6:
      mVibDepth = static_cast<float>(a[0]) / 393204.0f;
      return 1;
    case 0xE7:
      // The result lands in register 3, where the next conditional command can act on it; without
      // a callback it reads as -1.
      if (SeqCallback callback = getSeqCallback()) {
        mRegs[3] = callback(this, static_cast<std::uint16_t>(a[0]));
      } else {
        mRegs[3] = 0xFFFF;
      }
      return 1;
    case 0xEA:
      mWait = static_cast<std::int32_t>(a[0]);
      return mWait != 0 ? 0 : 1;
    case 0xEB:
      // Registers 8 to 10 are the weights noteOn() gives a new channel. The last two bytes are
      // percentages: 100 becomes 32767 and 50 becomes 16383.
      mRegs[8] = static_cast<std::uint16_t>(a[0]);
      mRegs[9] = static_cast<std::uint16_t>(a[1]);
      mRegs[10] = static_cast<std::uint16_t>(a[2]);
      // Truncated to a whole number, then kept to the register's 16 bits:
      // bytes above 200 give more than a register holds.
      mRegs[11] = static_cast<std::uint16_t>(
          static_cast<std::int32_t>(static_cast<float>(a[3] & 0xFF) * 327.67f));
      mRegs[12] = static_cast<std::uint16_t>(
          static_cast<std::int32_t>(static_cast<float>(a[4] & 0xFF) * 327.67f));
      return 1;
    case 0xEC:
      for (int i = 0; i < 4; ++i) {
        const float v = static_cast<float>(static_cast<std::int16_t>(a[i])) / 32768.0f;
        // One step of size 0 is pending, so stepParams() marks the filter for recomputation in
        // this tick.
        mParams[12 + i] = Param{v, v, 1.0f, 0.0f};
      }
      return 1;
    case 0xED:
      if (mParamBlock != nullptr) {
        for (int i = 0; i < 8; ++i) {
          const std::uint32_t at = mBase + a[0] + 2 * i;
          if (at >= mSize || mSize - at < 2) return -1;
          mParamBlock->mFir[i] = static_cast<std::int16_t>((mData[at] << 8) | mData[at + 1]);
        }
        mParamBlock->mEnable |= 128;
        mParamBlock->mChanged |= 128;
      }
      return 1;
    case 0xEE: {
      const std::uint32_t at = mBase + a[0];
      if (at >= mSize || mSize - at < sizeof(QASTrackParamBlock)) return -1;
      const std::uint8_t* p = mData + at;
      auto be32 = [p](int o) {
        const std::uint32_t bits = (std::uint32_t{p[o]} << 24) | (std::uint32_t{p[o + 1]} << 16) |
                                   (std::uint32_t{p[o + 2]} << 8) | p[o + 3];
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
      };
      QASTrackParamBlock& b = mOwnBlock;
      // The block starts with everything disabled, and its first four bytes in the data are not
      // read; command DB then enables the values.
      b.mEnable = 0;
      b.mChanged = 0;
      b.mVolume = be32(4);
      b.mPitch = be32(8);
      b.mFx = be32(12);
      b.mSurround = be32(16);
      b.mPan = be32(20);
      b.mTempo = be32(24);
      for (int i = 0; i < 8; ++i) b.mFir[i] = static_cast<std::int16_t>((p[28 + 2 * i] << 8) | p[29 + 2 * i]);
      mParamBlock = &mOwnBlock;
      return 1;
    }
    case 0xEF:
      for (int i = 0; i < 3; ++i) {
        const std::uint8_t b = static_cast<std::uint8_t>(a[i]);
        // The byte 0xA1 splits into type 1 and mix index 5.
        const std::uint8_t type = b & 31;
        if (i == 0) mChannelParams.mPanCalc = type;
        if (i == 1) mChannelParams.mFxCalc = type;
        if (i == 2) mChannelParams.mSurroundCalc = type;
        mMixModes[i] = kBlockModes[b >> 5];
        mMixModes[3 + i] = kParentModes[b >> 5];
      }
      mDirty |= 8u | 4u | 16u;
      return 1;
    case 0xF0:
      // The operand 0x15 gives override 1 mode 5.
      if ((a[0] >> 4) < 2) mOverrideMode[a[0] >> 4] = static_cast<std::int32_t>(a[0] & 15);
      return 1;
    case 0xF1: {
      if (a[0] > 127) return 1;
      std::int16_t row[4];
      QASSeq::filterPreset(static_cast<int>(a[0]), row);
      for (int i = 0; i < 4; ++i) {
        const float v = static_cast<float>(row[i]) / 32767.0f;
        mParams[12 + i] = Param{v, v, 1.0f, 0.0f};
      }
      return 1;
    }
    case 0xF2: {
      // Bit 4 picks the override. 0x80 starts it afresh with the target in the low four bits, 0x40
      // sets the attack and 0x20 the release, so a part can be changed alone. The fresh start has
      // to come first, as it would wipe the tables.
      const int k = (a[0] >> 4) & 1;
      QASOscData& d = mOverride[k];
      if ((a[0] & 0x80) != 0) {
        resetOverride(k);
        d.mTarget = a[0] & 15;
        if (d.mTarget == 1) d.mOffset = 1.0f;
      }
      if ((a[0] & 0x40) != 0) {
        d.mAttack = a[1] != 0 ? tableAt(a[1], &d.mAttackCount) : nullptr;
        if (a[1] == 0) d.mAttackCount = 0;
        d.mAttackBigEndian = true;
      }
      if ((a[0] & 0x20) != 0) {
        if (a[2] != 0) {
          d.mRelease = tableAt(a[2], &d.mReleaseCount);
          d.mReleaseBigEndian = true;
        } else {
          // Offset 0 asks for the default release. resetOverride() supplies it but wipes the rest,
          // so the other fields are saved and put back.
          const QASOscData builtIn = d;
          resetOverride(k);
          const QASOscPoint* release = d.mRelease;
          const std::uint16_t count = d.mReleaseCount;
          d = builtIn;
          d.mRelease = release;
          d.mReleaseCount = count;
          d.mReleaseBigEndian = true;
        }
      }
      return 1;
    }
    case 0xF3:
      mVolumeCurve = static_cast<std::uint8_t>(a[0]);
      return 1;
    case 0xF4:
      // The byte 0x40 becomes 16512 and moves the phase by about 0.056 a call, close to the
      // default 1/18.
      mVibRate = static_cast<float>(((a[0] << 8) | (a[0] << 1)) & 0xFFFF) / 294903.0f;
      return 1;
    case 0xFA:
      mRegs[3] = 0;
      return 1;
    case 0xFD:
      setTempo(static_cast<std::uint16_t>(a[0]));
      return 1;
    case 0xFE:
      setTimebase(static_cast<std::uint16_t>(a[0]));
      return 1;
    case 0xFF:
      // The -1 travels up through tick(): a child is closed by its parent's tick, and the end of a
      // root closes the whole tree.
      return -1;
    default:
      return 1;  // commands without an effect still consumed their arguments
  }
}
