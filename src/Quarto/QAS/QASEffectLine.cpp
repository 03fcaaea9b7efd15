// The mixer's effect lines and the setup file's effect section.
#include "Quarto/QAS/QASEffectLine.h"

#include <cstring>

#include "QASBigEndian.h"
#include "QASState.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/os/interrupt.h"

namespace {

// Indexed by the low three bits of a settings byte, so no byte value can read past the table.
constexpr std::uint16_t kDestinations[8] = {3328, 3424, 3520, 3616, 3712, 3808, 3232, 3904};
QASEffectLine gLines[4];

}  // namespace

namespace QASState {
void resetEffects() { QASEffectLine::resetAll(); }
}  // namespace QASState

void QASEffectLine::resetAll() {
  for (QASEffectLine& l : gLines) l = QASEffectLine{};
}

// Returns null outside 0 to 3, which set relies on to ignore a bad index.
QASEffectLine* QASEffectLine::get(int i) { return i >= 0 && i < 4 ? &gLines[i] : nullptr; }

// Loads a line from a 32-byte big-endian record. Null settings just switch the line off and leave
// its other fields alone. The line keeps the buffer pointer, so the memory must outlive its use.
void QASEffectLine::set(int i, std::int16_t* buffer, std::uint32_t bufferBytes,
                        const std::uint8_t* settings) {
  QASEffectLine* line = get(i);
  if (line == nullptr) return;
  const std::uint8_t level = qstl::os::disable_interrupts();
  // Off while the fields change; the enable value is written last, once the buffer is cleared.
  line->mEnable = 0;
  if (settings != nullptr) {
    line->mDestination[0] = kDestinations[settings[2] & 7];
    line->mDestination[1] = kDestinations[settings[6] & 7];
    line->mValues[0] = static_cast<std::uint16_t>((settings[4] << 8) | settings[5]);
    line->mValues[1] = static_cast<std::uint16_t>((settings[8] << 8) | settings[9]);
    for (int k = 0; k < 8; ++k) {
      // The high byte comes first: bytes 0x40 and 0x00 give 16384.
      line->mCoefficients[k] = static_cast<std::int16_t>((settings[16 + 2 * k] << 8) | settings[17 + 2 * k]);
    }
    line->mBuffer = buffer;
    line->mLength = buffer != nullptr ? bufferBytes : 0;
    if (buffer != nullptr) std::memset(buffer, 0, bufferBytes);
    line->mEnable = buffer != nullptr ? settings[0] : 0;
  }
  qstl::os::restore_interrupts(level);
}

bool QASEffectLine::setUpFromSection(const void* section, std::uint32_t size, QKRHeap* heap) {
  const QASBE::Reader r(section, size);
  // The fixed header holds the group count in byte 3 and four line lengths from offset 4. Group
  // offsets follow at 20, and just the first group is used.
  if (!r.has(0, 20)) return false;
  const std::uint32_t groups = r.u8(3);
  if (groups == 0 || !r.has(20, 4 * groups)) return false;
  const std::uint32_t group0 = r.u32(20);
  if (!r.has(group0, 32 * 4)) return false;
  // Every length is checked before any line is set: a refused section
  // leaves all four lines off.
  for (int i = 0; i < 4; ++i) {
    if (r.u32(4 + 4 * i) > (1u << 16)) return false;  // more than 10 MB of delay is not a setting
  }
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t units = r.u32(4 + 4 * i);
    // A zero length skips the line, which keeps whatever state it had.
    if (units == 0) continue;
    // Lengths count 160-byte units, so 3 means 480 bytes. The limit checked above also keeps this
    // product within 32 bits.
    const std::uint32_t bytes = units * 160;
    std::int16_t* buffer = static_cast<std::int16_t*>(heap->allocBlock(bytes, 32));
    if (buffer == nullptr) {
      // Switches off the lines already set by this loop, so failure does not leave a partial setup
      // running.
      resetAll();
      return false;
    }
    set(i, buffer, bytes, r.at(group0 + 32 * static_cast<std::uint32_t>(i)));
  }
  return true;
}

// Silences the delay memory but keeps settings and enable values.
void QASEffectLine::clearBuffers() {
  for (QASEffectLine& l : gLines) {
    if (l.mBuffer != nullptr) std::memset(l.mBuffer, 0, l.mLength);
  }
}
