// Writers of the audio engine's disc formats.
#include "support/audio_writers.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace test_support {
namespace {

// A buffer that only grows and fills new bytes with zero, so a field nobody writes reads as 0.
// Records are named by offset, not pointer, because a later reserve() may move the storage. The
// put functions do not grow it: the range must be reserved first.
class Be {
 public:
  std::size_t size() const { return d.size(); }
  void pad(std::size_t to) {
    if (d.size() < to) d.resize(to, 0);
  }
  void align4() { pad((d.size() + 3) & ~std::size_t{3}); }
  std::size_t reserve(std::size_t n) {
    const std::size_t at = d.size();
    d.resize(at + n, 0);
    return at;
  }
  void put8(std::size_t at, std::uint8_t v) { d[at] = v; }
  void put16(std::size_t at, std::uint16_t v) {
    d[at] = static_cast<std::uint8_t>(v >> 8);
    d[at + 1] = static_cast<std::uint8_t>(v);
  }
  void put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  }
  void putf(std::size_t at, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(at, bits);
  }
  std::vector<std::uint8_t> d;
};

// Writes 6 bytes per point and returns where they start. An empty envelope writes nothing and
// gives 0, which no real table has, since the bank header occupies offset 0.
std::uint32_t table(Be& b, const std::vector<EnvPoint>& points) {
  if (points.empty()) return 0;
  b.align4();
  const std::size_t at = b.reserve(6 * points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    b.put16(at + 6 * i, static_cast<std::uint16_t>(points[i].curve));
    b.put16(at + 6 * i + 2, static_cast<std::uint16_t>(points[i].time));
    b.put16(at + 6 * i + 4, static_cast<std::uint16_t>(points[i].value));
  }
  return static_cast<std::uint32_t>(at);
}

// Appends a 16-byte record per velocity and puts its offset in slot i of `list`, where the caller
// must have reserved 4 bytes per velocity. Returns the count for the caller to store.
std::uint32_t velocityList(Be& b, const std::vector<VelSpec>& velocities, std::size_t list) {
  for (std::size_t i = 0; i < velocities.size(); ++i) {
    b.align4();
    const std::size_t v = b.reserve(16);
    b.put8(v, velocities[i].top);
    b.put16(v + 6, velocities[i].wave);
    b.putf(v + 8, velocities[i].volume);
    b.putf(v + 12, velocities[i].pitch);
    b.put32(list + 4 * i, static_cast<std::uint32_t>(v));
  }
  return static_cast<std::uint32_t>(velocities.size());
}

}  // namespace

// Lays out two parallel trees: name and wave records, reached through 0x10, and groups with wave
// ids, reached through 0x14. Pointers are offsets from the start of the data. With two archives
// the list is at 0x20, the groups table at 0x30 and the first record at 0x44.
std::vector<std::uint8_t> write_wave_bank(const std::vector<ArchiveSpec>& archives) {
  Be b;
  b.reserve(0x20);
  const std::size_t list = b.reserve(8 + 4 * archives.size());
  b.put32(0x10, static_cast<std::uint32_t>(list));
  const std::size_t groups = b.reserve(12 + 4 * archives.size());
  b.put32(0x14, static_cast<std::uint32_t>(groups));
  b.put32(groups + 8, static_cast<std::uint32_t>(archives.size()));
  for (std::size_t i = 0; i < archives.size(); ++i) {
    const ArchiveSpec& a = archives[i];
    const std::size_t rec = b.reserve(0x74 + 4 * a.waves.size());
    // Capped at 0x73 so that the 0x74-byte name field keeps a zero at its end; the wave offsets
    // start right after it.
    std::memcpy(&b.d[rec], a.name.c_str(), std::min<std::size_t>(a.name.size(), 0x73));
    b.put32(list + 8 + 4 * i, static_cast<std::uint32_t>(rec));
    const std::size_t group = b.reserve(16);
    b.put32(groups + 12 + 4 * i, static_cast<std::uint32_t>(group));
    const std::size_t ids = b.reserve(8 + 4 * a.waves.size());
    b.put32(group + 12, static_cast<std::uint32_t>(ids));
    b.put32(ids + 4, static_cast<std::uint32_t>(a.waves.size()));
    for (std::size_t j = 0; j < a.waves.size(); ++j) {
      const WaveSpec& w = a.waves[j];
      // Id and wave record go into slot j of their own lists; the shared index is what ties them
      // together, so both lists need the same order.
      const std::size_t idRec = b.reserve(4);
      b.put16(idRec + 2, w.id);
      b.put32(ids + 8 + 4 * j, static_cast<std::uint32_t>(idRec));
      const std::size_t wr = b.reserve(36);
      b.put8(wr + 1, w.format);
      b.put8(wr + 2, w.baseKey);
      b.putf(wr + 4, w.rate);
      b.put32(wr + 8, w.offset);
      b.put32(wr + 12, w.size);
      b.put32(wr + 16, w.loopFlag);
      b.put32(wr + 20, w.loopStart);
      b.put32(wr + 24, w.loopEnd);
      b.put32(wr + 28, w.samples);
      b.put16(wr + 32, static_cast<std::uint16_t>(w.history[0]));
      b.put16(wr + 34, static_cast<std::uint16_t>(w.history[1]));
      b.put32(rec + 0x74 + 4 * j, static_cast<std::uint32_t>(wr));
    }
  }
  return b.d;
}

// Fills a fixed 0x3E4-byte header with offsets: instruments from 0x24, drum sets from 0x3B4. That
// leaves room for programs 0 to 227 and sets 0 to 11, and neither is checked. If two entries name
// the same slot, the later one's offset stays.
std::vector<std::uint8_t> write_bank(std::uint32_t number, const std::vector<InstSpec>& instruments,
                                     const std::vector<DrumSetSpec>& drums) {
  Be b;
  b.reserve(0x3E4);
  b.put32(0x08, number);
  std::vector<std::array<std::uint32_t, 2>> written;
  for (std::size_t n = 0; n < instruments.size(); ++n) {
    const InstSpec& inst = instruments[n];
    std::array<std::uint32_t, 2> osc = {0, 0};
    if (inst.shareOscillatorsOf >= 0) {
      // Indexes by position in the list, not by program number. Only instruments already handled
      // have an entry, so the index must be below n; an instrument that itself shares can be
      // shared again.
      osc = written[static_cast<std::size_t>(inst.shareOscillatorsOf)];
    } else {
      for (std::size_t k = 0; k < inst.oscillators.size() && k < 2; ++k) {
        const OscSpec& o = inst.oscillators[k];
        const std::uint32_t attack = table(b, o.attack);
        const std::uint32_t release = table(b, o.release);
        b.align4();
        const std::size_t r = b.reserve(24);
        b.put8(r, o.target);
        b.putf(r + 4, o.rate);
        b.put32(r + 8, attack);
        b.put32(r + 12, release);
        b.putf(r + 16, o.scale);
        b.putf(r + 20, o.offset);
        osc[k] = static_cast<std::uint32_t>(r);
      }
    }
    written.push_back(osc);
    std::uint32_t senses[2] = {0, 0};
    for (std::size_t k = 0; k < inst.senses.size() && k < 2; ++k) {
      b.align4();
      const std::size_t s = b.reserve(12);
      b.put8(s, inst.senses[k].target);
      b.put8(s + 1, inst.senses[k].source);
      b.put8(s + 2, inst.senses[k].center);
      b.putf(s + 4, inst.senses[k].low);
      b.putf(s + 8, inst.senses[k].high);
      senses[k] = static_cast<std::uint32_t>(s);
    }
    b.align4();
    const std::size_t rec = b.reserve(44 + 4 * inst.keys.size());
    b.putf(rec + 8, inst.volume);
    b.putf(rec + 12, inst.pitch);
    b.put32(rec + 16, osc[0]);
    b.put32(rec + 20, osc[1]);
    b.put32(rec + 32, senses[0]);
    b.put32(rec + 36, senses[1]);
    b.put32(rec + 40, static_cast<std::uint32_t>(inst.keys.size()));
    for (std::size_t k = 0; k < inst.keys.size(); ++k) {
      b.align4();
      const std::size_t kr = b.reserve(8 + 4 * inst.keys[k].velocities.size());
      b.put8(kr, inst.keys[k].top);
      b.put32(kr + 4, velocityList(b, inst.keys[k].velocities, kr + 8));
      b.put32(rec + 44 + 4 * k, static_cast<std::uint32_t>(kr));
    }
    b.put32(0x24 + 4 * static_cast<std::size_t>(inst.program), static_cast<std::uint32_t>(rec));
  }
  for (const DrumSetSpec& set : drums) {
    b.align4();
    // Three arrays of 128 keys: entry offsets at 0x88, pans at 0x288 and releases at 0x308. Key 60
    // uses 0x178, 0x2C4 and 0x380. A key without an entry keeps offset 0.
    const std::size_t rec = b.reserve(0x308 + 2 * 128);
    if (set.per2) std::memcpy(&b.d[rec], "PER2", 4);
    for (const DrumEntrySpec& e : set.entries) {
      b.align4();
      const std::size_t er = b.reserve(20 + 4 * e.velocities.size());
      b.putf(er, e.volume);
      b.putf(er + 4, e.pitch);
      b.put32(er + 16, velocityList(b, e.velocities, er + 20));
      b.put32(rec + 0x88 + 4 * static_cast<std::size_t>(e.key), static_cast<std::uint32_t>(er));
      b.put8(rec + 0x288 + static_cast<std::size_t>(e.key), e.pan);
      b.put16(rec + 0x308 + 2 * static_cast<std::size_t>(e.key), e.release);
    }
    b.put32(0x3B4 + 4 * static_cast<std::size_t>(set.set), static_cast<std::uint32_t>(rec));
  }
  return b.d;
}

// Each block is a 32-byte head, then blockSize bytes per channel, one channel after another. With
// 2 channels of 288 bytes a block takes 608 bytes, and channel 1 starts 320 bytes into it.
std::vector<std::uint8_t> write_stream(const StreamSpec& s) {
  Be b;
  b.reserve(64);
  b.put8(9, s.format);
  b.put16(12, s.channels);
  b.put16(14, s.loop);
  b.put32(16, s.rate);
  b.put32(24, s.loopStart);
  b.put32(28, s.end);
  b.put8(40, s.volume);
  for (std::uint32_t n = 0; n < s.blocks; ++n) {
    const std::size_t at = b.reserve(32 + std::size_t{s.blockSize} * s.channels);
    b.put32(at + 4, s.blockSize);
    for (std::size_t c = 0; c < s.levels.size() && c < s.channels; ++c) {
      const std::size_t data = at + 32 + c * s.blockSize;
      // Stops before a half sample: an odd blockSize leaves its last byte zero, and a blockSize of
      // 0 or 1 writes nothing.
      for (std::uint32_t i = 0; i + 1 < s.blockSize; i += 2) {
        b.put16(data + i, static_cast<std::uint16_t>(s.levels[c]));
      }
    }
  }
  return b.d;
}

// The other emitters all end up here, so bytes are appended in one place. Only the low 8 bits of a
// value are kept.
SeqWriter& SeqWriter::bytes(std::initializer_list<int> values) {
  for (int v : values) data_.push_back(static_cast<std::uint8_t>(v));
  return *this;
}
SeqWriter& SeqWriter::u16(std::uint16_t v) { return bytes({v >> 8, v & 0xFF}); }
// Keeps the low 24 bits: 0x012345 gives 01 23 45. The casts are needed because braces do not allow
// narrowing from uint32_t to int.
SeqWriter& SeqWriter::u24(std::uint32_t v) {
  return bytes({static_cast<int>(v >> 16) & 0xFF, static_cast<int>(v >> 8) & 0xFF, static_cast<int>(v) & 0xFF});
}
SeqWriter& SeqWriter::program(std::uint8_t bank, std::uint8_t program) {
  bytes({0xAC, 0x06});
  return u16(static_cast<std::uint16_t>((bank << 8) | program));
}
// The key is itself the first byte, so it must stay below 0x80, which is the byte that starts
// wait().
SeqWriter& SeqWriter::note(std::uint8_t key, std::uint8_t velocity, std::uint8_t gate,
                           std::uint8_t length) {
  return bytes({key, 0x08, velocity, gate, length});
}
SeqWriter& SeqWriter::wait(std::uint8_t ticks) { return bytes({0x80, ticks}); }
SeqWriter& SeqWriter::waitLong(std::uint16_t ticks) {
  bytes({0x88});
  return u16(ticks);
}
// The offset is written as given. There are no labels and no later patching, so a forward target
// must be worked out beforehand; size() gives the offset of what comes next.
SeqWriter& SeqWriter::openTrack(std::uint8_t index, std::uint32_t offset) {
  bytes({0xC1, index});
  return u24(offset);
}
SeqWriter& SeqWriter::jump(std::uint32_t offset) {
  bytes({0xC8, 0x00});
  return u24(offset);
}
SeqWriter& SeqWriter::jumpIfZero(std::uint32_t offset) {
  bytes({0xC8, 0x01});
  return u24(offset);
}
SeqWriter& SeqWriter::jumpIfOne(std::uint32_t offset) {
  bytes({0xC8, 0x03});
  return u24(offset);
}
SeqWriter& SeqWriter::jumpIfNotNegative(std::uint32_t offset) {
  bytes({0xC8, 0x05});
  return u24(offset);
}
SeqWriter& SeqWriter::onInterrupt(std::uint8_t interrupt, std::uint32_t offset) {
  bytes({0xDF, interrupt});
  return u24(offset);
}
SeqWriter& SeqWriter::returnFromInterrupt() { return bytes({0xE3}); }
SeqWriter& SeqWriter::setReg(std::uint8_t reg, std::uint8_t value) { return bytes({0xA4, reg, value}); }
SeqWriter& SeqWriter::portFromReg(std::uint8_t port, std::uint8_t reg) { return bytes({0xCC, port, reg}); }
// The port byte comes first here too, although the parameters are in the other order.
SeqWriter& SeqWriter::regFromPort(std::uint8_t reg, std::uint8_t port) { return bytes({0xCB, port, reg}); }
SeqWriter& SeqWriter::setReg16(std::uint8_t reg, std::uint16_t value) {
  bytes({0xAC, reg});
  return u16(value);
}
SeqWriter& SeqWriter::copyReg(std::uint8_t reg, std::uint8_t from) { return bytes({0xA0, reg, from}); }
SeqWriter& SeqWriter::andReg(std::uint8_t reg, std::uint8_t mask) { return bytes({0xA9, 0x34, reg, mask}); }
SeqWriter& SeqWriter::waitReg(std::uint8_t reg) { return bytes({0xCF, reg}); }
SeqWriter& SeqWriter::userCommand(std::uint16_t command) {
  bytes({0xE7});
  return u16(command);
}
// Masking keeps the slot byte within 0 to 7, so 9 becomes 1. No gate or length follows, unlike
// note().
SeqWriter& SeqWriter::holdNote(std::uint8_t key, std::uint8_t velocity, std::uint8_t slot) {
  return bytes({key, slot & 7, velocity});
}
SeqWriter& SeqWriter::end() { return bytes({0xFF}); }

}  // namespace test_support
