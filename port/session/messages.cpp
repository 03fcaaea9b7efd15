// Encoders and decoders of the session control messages.
#include "qstl/session/messages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qstl::session {
namespace {

void put_u8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }

// Numbers go out least significant byte first, whatever the host's byte order: 0x1234 becomes 34
// 12. Reader::u16 puts them back together the same way.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_f32(std::vector<std::uint8_t>& out, float v) {
  std::uint32_t bits;
  // The bit pattern is copied, not converted, so f32 returns the exact value: 1.0f is 0x3F800000
  // and goes out as 00 00 80 3F.
  std::memcpy(&bits, &v, 4);
  put_u32(out, bits);
}

void put_bytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), p, p + size);
}

// A short text after the cut; the u8 length holds whatever the cut leaves.
void put_short_text(std::vector<std::uint8_t>& out, const std::string& text, std::size_t bytes,
                    std::size_t chars) {
  // The length written must be that of the cut, not of text: the reader moves on by it, and the
  // fields that follow depend on that.
  const std::string cut = utf8_prefix(text, std::min<std::size_t>(bytes, 255), chars);
  put_u8(out, static_cast<std::uint8_t>(cut.size()));
  put_bytes(out, cut.data(), cut.size());
}

// Cut by bytes alone, npos being no limit on characters, and to 65,535 at most so that the u16
// length cannot wrap.
void put_long_text(std::vector<std::uint8_t>& out, const std::string& text, std::size_t bytes) {
  const std::string cut = utf8_prefix(text, std::min<std::size_t>(bytes, 0xFFFF), std::string::npos);
  put_u16(out, static_cast<std::uint16_t>(cut.size()));
  put_bytes(out, cut.data(), cut.size());
}

// Eight bytes, read back by Reader::pad in this same order. The signed axes keep their bits, so -1
// goes out as 255.
void put_pad(std::vector<std::uint8_t>& out, const PadRecord& p) {
  put_u16(out, p.buttons);
  put_u8(out, static_cast<std::uint8_t>(p.stick_x));
  put_u8(out, static_cast<std::uint8_t>(p.stick_y));
  put_u8(out, static_cast<std::uint8_t>(p.substick_x));
  put_u8(out, static_cast<std::uint8_t>(p.substick_y));
  put_u8(out, p.trigger_l);
  put_u8(out, p.trigger_r);
}

// A new message type must be added here as well, or check_header turns it away before a decoder
// sees it.
bool known_type(std::uint8_t type) { return (type >= 1 && type <= 13) || type == 32 || type == 33; }

// 255 stands for no seat; the seats are 0 to 3.
bool seat_or_none(std::uint8_t seat) { return seat <= 3 || seat == 255; }

}  // namespace

// --- Reader -----------------------------------------------------------------

DecodeResult Reader::expect(MsgType type) {
  // A sound header of another type is invalid, not malformed. The header's tag is not passed on: a
  // caller that needs it has to run check_header itself.
  Header h;
  const DecodeResult r = check_header(data_, size_, h);
  if (r != DecodeResult::ok) return r;
  if (h.type != static_cast<std::uint8_t>(type)) return DecodeResult::invalid;
  pos_ = kHeaderSize;
  return DecodeResult::ok;
}

// Guards the reads below. One failure sets bad_ and makes the later reads fail too, so decoders
// can leave the check to finish. The subtraction cannot wrap, as pos_ advances only past bytes
// checked here, and a large n cannot overflow it the way pos_ + n could.
bool Reader::take(std::size_t n) {
  if (bad_ || size_ - pos_ < n) {
    bad_ = true;
    return false;
  }
  return true;
}

std::uint8_t Reader::u8() {
  if (!take(1)) return 0;
  return data_[pos_++];
}

std::uint16_t Reader::u16() {
  if (!take(2)) return 0;
  const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
  pos_ += 2;
  return v;
}

std::uint32_t Reader::u32() {
  if (!take(4)) return 0;
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | data_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 4;
  return v;
}

std::uint64_t Reader::u64() {
  if (!take(8)) return 0;
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | data_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 8;
  return v;
}

float Reader::f32() {
  const std::uint32_t bits = u32();
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

std::string Reader::short_text() {
  const std::size_t n = u8();
  // If reading the length failed, n is 0, yet take still refuses because bad_ is set. A length
  // beyond the remaining bytes is caught before data_ is touched.
  if (!take(n)) return {};
  std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += n;
  return s;
}

std::string Reader::long_text() {
  const std::size_t n = u16();
  if (!take(n)) return {};
  std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += n;
  return s;
}

// No length goes before a digest: both sides rely on the fixed size of Digest. The result is all
// zero if the bytes run out.
Digest Reader::digest() {
  Digest d{};
  if (!take(d.size())) return d;
  std::memcpy(d.data(), data_ + pos_, d.size());
  pos_ += d.size();
  return d;
}

PadRecord Reader::pad() {
  PadRecord p;
  p.buttons = u16();
  p.stick_x = static_cast<std::int8_t>(u8());
  p.stick_y = static_cast<std::int8_t>(u8());
  p.substick_x = static_cast<std::int8_t>(u8());
  p.substick_y = static_cast<std::int8_t>(u8());
  p.trigger_l = u8();
  p.trigger_r = u8();
  return p;
}

// Framing comes before range: a message that is cut short or has bytes left over is malformed even
// if a value is also out of range. Because leftover bytes count, a field added to an encoder alone
// makes decoding fail.
DecodeResult Reader::finish(bool in_range) const {
  if (bad_ || pos_ != size_) return DecodeResult::malformed;
  return in_range ? DecodeResult::ok : DecodeResult::invalid;
}

// --- Header -----------------------------------------------------------------

void put_header(std::vector<std::uint8_t>& out, MsgType type, std::uint32_t tag) {
  // Eight bytes: magic, version, type, a zero, then the tag. Like the encoders below, this appends
  // to out and does not clear it, so the caller must pass an empty vector to get one message by
  // itself.
  put_u8(out, kMessageMagic);
  put_u8(out, kMessageVersion);
  put_u8(out, static_cast<std::uint8_t>(type));
  put_u8(out, 0);
  put_u32(out, tag);
}

// On malformed, out is untouched; on an unknown type it is filled, though the result is invalid.
// The null and size tests must come first, since the rest index into data.
DecodeResult check_header(const std::uint8_t* data, std::size_t size, Header& out) {
  if (data == nullptr || size < kHeaderSize || data[0] != kMessageMagic || data[1] != kMessageVersion) {
    return DecodeResult::malformed;
  }
  out.type = data[2];
  out.extra = data[3];
  // The top byte alone is widened before its shift: as an int, 0x80 shifted by 24 would reach the
  // sign bit.
  out.tag = static_cast<std::uint32_t>(data[4] | data[5] << 8 | data[6] << 16) |
            static_cast<std::uint32_t>(data[7]) << 24;
  return known_type(out.type) ? DecodeResult::ok : DecodeResult::invalid;
}

// --- Encoders ---------------------------------------------------------------

void encode_hello(std::vector<std::uint8_t>& out, std::uint32_t tag, const Hello& m) {
  put_header(out, MsgType::HELLO, tag);
  put_u16(out, m.protocol);
  put_u32(out, m.member);
  put_u64(out, m.secret);
  put_u8(out, m.spectate);
  // The cuts keep a long name or mods text within what decode_hello accepts. Other fields are
  // written unchecked; the ranges are tested on the receiving side.
  put_short_text(out, m.name, kNameBytes, kNameChars);
  put_bytes(out, m.build.data(), m.build.size());
  put_bytes(out, m.content.data(), m.content.size());
  put_long_text(out, m.mods, kModsBytes);
}

void encode_welcome(std::vector<std::uint8_t>& out, std::uint32_t tag, const Welcome& m) {
  put_header(out, MsgType::WELCOME, tag);
  put_u32(out, m.member);
  put_u8(out, m.role);
}

void encode_refuse(std::vector<std::uint8_t>& out, std::uint32_t tag, const Refuse& m) {
  put_header(out, MsgType::REFUSE, tag);
  put_u8(out, m.code);
  put_long_text(out, m.text, kReasonTextBytes);
}

void encode_roster(std::vector<std::uint8_t>& out, std::uint32_t tag, const Roster& m) {
  put_header(out, MsgType::ROSTER, tag);
  put_u32(out, m.revision);
  put_u8(out, m.started);
  put_u8(out, m.mode);
  put_u8(out, m.stage);
  put_u8(out, m.seats);
  put_u8(out, m.handicap[0]);
  put_u8(out, m.handicap[1]);
  // Entries past the limit are left out without notice. The count written must be the one the loop
  // uses.
  const std::size_t count = std::min(m.entries.size(), kMaxRosterEntries);
  put_u8(out, static_cast<std::uint8_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const RosterEntry& e = m.entries[i];
    put_u32(out, e.member);
    put_u8(out, e.seat);
    put_u8(out, e.flags);
    put_u16(out, e.latency);
    put_u8(out, e.delay);
    put_u8(out, e.link);
    put_short_text(out, e.name, kNameBytes, kNameChars);
    put_short_text(out, e.status, kStatusBytes, std::string::npos);
  }
}

void encode_request(std::vector<std::uint8_t>& out, std::uint32_t tag, const Request& m) {
  put_header(out, MsgType::REQUEST, tag);
  put_u8(out, m.kind);
  put_u8(out, m.value);
}

void encode_start(std::vector<std::uint8_t>& out, std::uint32_t tag, const MatchConfig& m) {
  put_header(out, MsgType::START, tag);
  // The body carries a tag of its own beside the header's. decode_start fills m.tag from this one
  // and refuses 0.
  put_u32(out, m.tag);
  put_u32(out, m.seed);
  put_u8(out, m.mode);
  put_u8(out, m.stage);
  put_u8(out, m.seats);
  put_u8(out, m.slotMask);
  // No count is written: the array's fixed size is part of the format, so unused elements are sent
  // too.
  for (const std::uint32_t member : m.members) put_u32(out, member);
  put_u8(out, m.handicap[0]);
  put_u8(out, m.handicap[1]);
  put_u8(out, m.tickOrder);
  put_f32(out, m.simK);
  put_u16(out, m.interval);
  put_u8(out, m.maxDelay);
  put_u32(out, m.synced);
  // The settings are not cut (a cut JSON text would not apply); the host
  // keeps them within the decoder's 2,048 bytes. Only the length field's
  // own limit is enforced so that the framing stays sound.
  put_long_text(out, m.settings, 0xFFFF);
  put_bytes(out, m.build.data(), m.build.size());
  put_bytes(out, m.content.data(), m.content.size());
  put_long_text(out, m.mods, kModsBytes);
}

void encode_barrier(std::vector<std::uint8_t>& out, std::uint32_t tag, const Barrier& m) {
  put_header(out, MsgType::BARRIER, tag);
  put_u32(out, m.tick);
  // Must not be 0, or decode_barrier refuses the message.
  put_u16(out, m.seq);
  put_u64(out, m.time);
}

void encode_drop(std::vector<std::uint8_t>& out, std::uint32_t tag, const Drop& m) {
  put_header(out, MsgType::DROP, tag);
  put_u8(out, m.seat);
  put_u32(out, m.tick);
  put_u8(out, m.reason);
}

void encode_desync(std::vector<std::uint8_t>& out, std::uint32_t tag, const Desync& m) {
  put_header(out, MsgType::DESYNC, tag);
  put_u32(out, m.tick);
  put_u8(out, m.seat);
  put_u32(out, m.host_value);
  put_u32(out, m.peer_value);
}

void encode_desync_line(std::vector<std::uint8_t>& out, std::uint32_t tag, const DesyncLine& m) {
  put_header(out, MsgType::DESYNC_LINE, tag);
  put_u32(out, m.tick);
  put_long_text(out, m.text, kDesyncLineBytes);
}

void encode_end(std::vector<std::uint8_t>& out, std::uint32_t tag, const EndNotice& m) {
  put_header(out, MsgType::END, tag);
  put_u8(out, m.code);
  put_long_text(out, m.text, kReasonTextBytes);
}

void encode_bye(std::vector<std::uint8_t>& out, std::uint32_t tag, const Bye& m) {
  put_header(out, MsgType::BYE, tag);
  put_u8(out, m.reason);
}

void encode_input(std::vector<std::uint8_t>& out, std::uint32_t tag, const InputMsg& m) {
  put_header(out, MsgType::INPUT, tag);
  const std::size_t count = std::min(m.pads.size(), kMaxPadsPerMessage);
  put_u32(out, m.sent_us);
  put_u32(out, m.echo_us);
  put_u32(out, m.hold_us);
  put_u32(out, m.ack);
  put_u32(out, m.first);
  put_u8(out, static_cast<std::uint8_t>(count));
  put_u8(out, m.seat);
  put_u8(out, m.delay);
  // Reserved, like the u16 below: written as 0 and skipped by decode_input, but the byte must stay
  // or the fields after it shift.
  put_u8(out, 0);
  put_u32(out, m.hold_tick);
  put_u16(out, m.barrier_seq);
  put_u32(out, m.check_tick);
  put_u32(out, m.check_value);
  put_u16(out, m.down_p99);
  put_u16(out, 0);
  // The fixed part is 50 bytes with the header and a pad is 8, so three pads make 74 bytes.
  for (std::size_t i = 0; i < count; ++i) put_pad(out, m.pads[i]);
}

void encode_ticks(std::vector<std::uint8_t>& out, std::uint32_t tag, const TicksMsg& m) {
  put_header(out, MsgType::TICKS, tag);
  // Both lists are cut because decode_ticks treats a larger count as malformed, and the whole
  // message would be lost.
  const std::size_t count = std::min(m.ticks.size(), kMaxPadsPerMessage);
  const std::size_t drops = std::min(m.drops.size(), kMaxDropRecords);
  // Seats above 3 do not exist; a wider mask would make the message
  // unreadable.
  const std::uint8_t mask = m.slotMask & 0x0F;
  put_u32(out, m.sent_us);
  put_u32(out, m.echo_us);
  put_u32(out, m.hold_us);
  put_u32(out, m.host_tick);
  put_u32(out, m.host_tick_us);
  put_u32(out, m.first);
  put_u8(out, static_cast<std::uint8_t>(count));
  put_u8(out, mask);
  put_u8(out, static_cast<std::uint8_t>(drops));
  put_u8(out, m.flags);
  put_u32(out, m.barrier_tick);
  put_u32(out, m.barrier_us);
  put_u16(out, m.barrier_seq);
  put_u8(out, m.waiting);
  put_u8(out, 0);
  put_u32(out, 0);
  put_bytes(out, m.up_ms.data(), 4);
  put_bytes(out, m.down_ms.data(), 4);
  put_bytes(out, m.late.data(), 4);
  // Pads go tick by tick, and within a tick by rising seat. Seats not in the mask take no bytes:
  // mask 0x05 and two ticks give seats 0, 2, 0, 2, which is 32 bytes.
  for (std::size_t t = 0; t < count; ++t) {
    for (int seat = 0; seat < 4; ++seat) {
      if ((mask >> seat & 1) != 0) put_pad(out, m.ticks[t].pads[static_cast<std::size_t>(seat)]);
    }
  }
  for (std::size_t i = 0; i < drops; ++i) {
    put_u32(out, m.drops[i].tick);
    put_u8(out, m.drops[i].kind);
    put_u8(out, m.drops[i].seat);
    put_u16(out, m.drops[i].seq);
  }
}

// index lands at byte 8 and count at byte 9, where validate_message reads them. The payload has no
// length field: it is whatever follows in the message. The header's tag is 0.
void encode_fragment(std::vector<std::uint8_t>& out, std::uint8_t index, std::uint8_t count,
                     const std::uint8_t* payload, std::size_t size) {
  put_header(out, MsgType::FRAGMENT, 0);
  put_u8(out, index);
  put_u8(out, count);
  if (size != 0) put_bytes(out, payload, size);
}

// --- Decoders ---------------------------------------------------------------

DecodeResult decode_hello(const std::uint8_t* data, std::size_t size, Hello& m) {
  // The decoders fill m as they read, so after any result but ok it may hold a mix of new and old
  // values and should not be used.
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::HELLO); h != DecodeResult::ok) return h;
  m.protocol = r.u16();
  m.member = r.u32();
  m.secret = r.u64();
  m.spectate = r.u8();
  m.name = r.short_text();
  m.build = r.digest();
  m.content = r.digest();
  m.mods = r.long_text();
  // The lengths are tested again because the sender need not have used encode_hello. Bytes are
  // what counts here, not kNameChars.
  return r.finish(m.spectate <= 1 && m.name.size() <= kNameBytes && m.mods.size() <= kModsBytes);
}

DecodeResult decode_welcome(const std::uint8_t* data, std::size_t size, Welcome& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::WELCOME); h != DecodeResult::ok) return h;
  m.member = r.u32();
  m.role = r.u8();
  return r.finish(m.role == 1 || m.role == 2);
}

DecodeResult decode_refuse(const std::uint8_t* data, std::size_t size, Refuse& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::REFUSE); h != DecodeResult::ok) return h;
  m.code = r.u8();
  m.text = r.long_text();
  return r.finish(m.code >= 1 && m.code <= 5 && m.text.size() <= kReasonTextBytes);
}

DecodeResult decode_roster(const std::uint8_t* data, std::size_t size, Roster& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::ROSTER); h != DecodeResult::ok) return h;
  m.revision = r.u32();
  m.started = r.u8();
  m.mode = r.u8();
  m.stage = r.u8();
  m.seats = r.u8();
  m.handicap[0] = r.u8();
  m.handicap[1] = r.u8();
  const std::size_t count = r.u8();
  // The verdict is just remembered at this point: the entries still have to be read, so that
  // finish can report bad framing first.
  bool in_range = m.started <= 1 && m.mode <= 2 && (m.seats == 2 || m.seats == 4) && m.handicap[0] <= 10 &&
                  m.handicap[1] <= 10 && count <= kMaxRosterEntries;
  m.entries.clear();
  // r.bad() stops the loop at a truncated message. Too large a count is still read through, but
  // the entries past the limit are not stored.
  for (std::size_t i = 0; i < count && !r.bad(); ++i) {
    RosterEntry e;
    e.member = r.u32();
    e.seat = r.u8();
    e.flags = r.u8();
    e.latency = r.u16();
    e.delay = r.u8();
    e.link = r.u8();
    e.name = r.short_text();
    e.status = r.short_text();
    in_range = in_range && seat_or_none(e.seat) && e.name.size() <= kNameBytes && e.status.size() <= kStatusBytes;
    if (m.entries.size() < kMaxRosterEntries) m.entries.push_back(std::move(e));
  }
  return r.finish(in_range);
}

DecodeResult decode_request(const std::uint8_t* data, std::size_t size, Request& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::REQUEST); h != DecodeResult::ok) return h;
  m.kind = r.u8();
  m.value = r.u8();
  return r.finish(m.kind >= 1 && m.kind <= 3);
}

DecodeResult decode_start(const std::uint8_t* data, std::size_t size, MatchConfig& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::START); h != DecodeResult::ok) return h;
  m.tag = r.u32();
  m.seed = r.u32();
  m.mode = r.u8();
  m.stage = r.u8();
  m.seats = r.u8();
  m.slotMask = r.u8();
  for (std::uint32_t& member : m.members) member = r.u32();
  m.handicap[0] = r.u8();
  m.handicap[1] = r.u8();
  m.tickOrder = r.u8();
  m.simK = r.f32();
  m.interval = r.u16();
  m.maxDelay = r.u8();
  m.synced = r.u32();
  m.settings = r.long_text();
  m.build = r.digest();
  m.content = r.digest();
  m.mods = r.long_text();
  // Mode 1 needs exactly 4 seats; modes 0 and 2 need 2.
  const std::uint8_t seats_for_mode = m.mode == 1 ? 4 : 2;
  // Written so that a NaN sim K fails the range.
  const bool k_in_range = m.simK >= 1.0f && m.simK <= 3.6f;
  // The shift finds slots beyond the seats: with 2 seats, mask 0x03 gives 0 and passes, 0x04 gives
  // 1 and fails. seats is compared first, so the shift is at most 4.
  return r.finish(m.tag != 0 && m.mode <= 2 && m.seats == seats_for_mode && (m.slotMask >> m.seats) == 0 &&
                  m.handicap[0] <= 10 && m.handicap[1] <= 10 && m.tickOrder <= 1 && k_in_range &&
                  m.interval != 0 && m.maxDelay >= 1 && m.maxDelay <= 8 && m.settings.size() <= kSettingsBytes &&
                  m.mods.size() <= kModsBytes);
}

DecodeResult decode_barrier(const std::uint8_t* data, std::size_t size, Barrier& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::BARRIER); h != DecodeResult::ok) return h;
  m.tick = r.u32();
  m.seq = r.u16();
  m.time = r.u64();
  return r.finish(m.seq != 0);
}

DecodeResult decode_drop(const std::uint8_t* data, std::size_t size, Drop& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::DROP); h != DecodeResult::ok) return h;
  m.seat = r.u8();
  m.tick = r.u32();
  m.reason = r.u8();
  // 255 is not accepted here, since a drop has to name a real seat.
  return r.finish(m.seat <= 3 && m.reason >= 1 && m.reason <= 4);
}

DecodeResult decode_desync(const std::uint8_t* data, std::size_t size, Desync& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::DESYNC); h != DecodeResult::ok) return h;
  m.tick = r.u32();
  m.seat = r.u8();
  m.host_value = r.u32();
  m.peer_value = r.u32();
  return r.finish(seat_or_none(m.seat));
}

DecodeResult decode_desync_line(const std::uint8_t* data, std::size_t size, DesyncLine& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::DESYNC_LINE); h != DecodeResult::ok) return h;
  m.tick = r.u32();
  m.text = r.long_text();
  return r.finish(m.text.size() <= kDesyncLineBytes);
}

DecodeResult decode_end(const std::uint8_t* data, std::size_t size, EndNotice& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::END); h != DecodeResult::ok) return h;
  m.code = r.u8();
  m.text = r.long_text();
  // Any code passes, unlike in decode_refuse, so the receiver has to cope with values it does not
  // know.
  return r.finish(m.text.size() <= kReasonTextBytes);
}

DecodeResult decode_bye(const std::uint8_t* data, std::size_t size, Bye& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::BYE); h != DecodeResult::ok) return h;
  m.reason = r.u8();
  return r.finish(true);
}

DecodeResult decode_input(const std::uint8_t* data, std::size_t size, InputMsg& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::INPUT); h != DecodeResult::ok) return h;
  m.sent_us = r.u32();
  m.echo_us = r.u32();
  m.hold_us = r.u32();
  m.ack = r.u32();
  m.first = r.u32();
  const std::size_t count = r.u8();
  m.seat = r.u8();
  m.delay = r.u8();
  r.u8();  // reserved
  m.hold_tick = r.u32();
  m.barrier_seq = r.u16();
  m.check_tick = r.u32();
  m.check_value = r.u32();
  m.down_p99 = r.u16();
  r.u16();  // reserved
  // Cleared before the count is tested, so a reused m does not keep earlier pads when that test
  // fails.
  m.pads.clear();
  // Unlike decode_roster, this stops at once: a count over the limit is malformed before a pad is
  // read.
  if (count > kMaxPadsPerMessage) return DecodeResult::malformed;
  for (std::size_t i = 0; i < count && !r.bad(); ++i) m.pads.push_back(r.pad());
  // A message without pads still carries its other fields, so seat 255 and first 0 are accepted
  // then. Once there is a pad, a real seat and a nonzero first are required.
  const bool pads_ok = count == 0 || (m.seat != 255 && m.first != 0);
  return r.finish(seat_or_none(m.seat) && m.delay <= 8 && pads_ok);
}

DecodeResult decode_ticks(const std::uint8_t* data, std::size_t size, TicksMsg& m) {
  Reader r(data, size);
  if (const DecodeResult h = r.expect(MsgType::TICKS); h != DecodeResult::ok) return h;
  m.sent_us = r.u32();
  m.echo_us = r.u32();
  m.hold_us = r.u32();
  m.host_tick = r.u32();
  m.host_tick_us = r.u32();
  m.first = r.u32();
  const std::size_t count = r.u8();
  m.slotMask = r.u8();
  const std::size_t drops = r.u8();
  m.flags = r.u8();
  m.barrier_tick = r.u32();
  m.barrier_us = r.u32();
  m.barrier_seq = r.u16();
  m.waiting = r.u8();
  r.u8();   // reserved
  r.u32();  // reserved
  for (auto* list : {&m.up_ms, &m.down_ms, &m.late}) {
    for (std::uint8_t& v : *list) v = r.u8();
  }
  m.ticks.clear();
  m.drops.clear();
  // Bits above seat 3 have no pads in the loop below, so the layout would be in doubt: malformed,
  // not merely invalid.
  if (count > kMaxPadsPerMessage || drops > kMaxDropRecords || m.slotMask > 0x0F) return DecodeResult::malformed;
  for (std::size_t t = 0; t < count && !r.bad(); ++t) {
    TickPads tick;
    for (int seat = 0; seat < 4; ++seat) {
      if ((m.slotMask >> seat & 1) != 0) tick.pads[static_cast<std::size_t>(seat)] = r.pad();
    }
    m.ticks.push_back(tick);
  }
  for (std::size_t i = 0; i < drops && !r.bad(); ++i) {
    DropRecord d;
    d.tick = r.u32();
    d.kind = r.u8();
    d.seat = r.u8();
    d.seq = r.u16();
    m.drops.push_back(d);
  }
  // The sequence matters only with the flag set: flag and sequence 0 fail, no flag and sequence 0
  // pass.
  const bool barrier_ok = (m.flags & TicksMsg::kHasBarrier) == 0 || m.barrier_seq != 0;
  return r.finish((count == 0 || m.first != 0) && barrier_ok && m.waiting <= 0x0F);
}

// Runs the full decoder on a throwaway object, so ok for a type other than FRAGMENT means its
// decode function accepts the same bytes. The header is checked twice, here to choose the case and
// again in expect.
DecodeResult validate_message(const std::uint8_t* data, std::size_t size) {
  Header h;
  if (const DecodeResult r = check_header(data, size, h); r != DecodeResult::ok) return r;
  switch (static_cast<MsgType>(h.type)) {
    case MsgType::HELLO: { Hello m; return decode_hello(data, size, m); }
    case MsgType::WELCOME: { Welcome m; return decode_welcome(data, size, m); }
    case MsgType::REFUSE: { Refuse m; return decode_refuse(data, size, m); }
    case MsgType::ROSTER: { Roster m; return decode_roster(data, size, m); }
    case MsgType::REQUEST: { Request m; return decode_request(data, size, m); }
    case MsgType::START: { MatchConfig m; return decode_start(data, size, m); }
    case MsgType::BARRIER: { Barrier m; return decode_barrier(data, size, m); }
    case MsgType::DROP: { Drop m; return decode_drop(data, size, m); }
    case MsgType::DESYNC: { Desync m; return decode_desync(data, size, m); }
    case MsgType::DESYNC_LINE: { DesyncLine m; return decode_desync_line(data, size, m); }
    case MsgType::END: { EndNotice m; return decode_end(data, size, m); }
    case MsgType::BYE: { Bye m; return decode_bye(data, size, m); }
    case MsgType::INPUT: { InputMsg m; return decode_input(data, size, m); }
    case MsgType::TICKS: { TicksMsg m; return decode_ticks(data, size, m); }
    case MsgType::FRAGMENT: {
      // The wrapping is tested here, not the payload's content. The size test must precede the
      // reads of bytes 8 and 9, which lie past the header that check_header has measured.
      if (size < kFragmentHeaderSize || size > kFragmentHeaderSize + kFragmentPayload) return DecodeResult::malformed;
      const std::uint8_t index = data[8];
      const std::uint8_t count = data[9];
      // The index counts from 0: with count 3 it is 0, 1 or 2. A count of 1 is refused, so a
      // message that fits in one piece must go out unfragmented.
      if (count < 2 || count > kMaxFragments || index >= count) return DecodeResult::malformed;
      return DecodeResult::ok;
    }
  }
  // Reached when known_type lets a type through that has no case above, so the two must be
  // extended together.
  return DecodeResult::invalid;
}

}  // namespace qstl::session
