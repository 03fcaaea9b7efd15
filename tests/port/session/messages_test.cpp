// Session control messages: byte layouts, decoder verdicts, text cuts.
#include "qstl/session/messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using qstl::session::DecodeResult;
using Bytes = std::vector<std::uint8_t>;
namespace s = qstl::session;

// Pins the wire format of the session messages against hand-written bytes, then probes what the
// decoders refuse. Records are encoded and compared with the expected bytes, and those same bytes
// are decoded and compared with the record. Later tests take well-formed messages, change one
// field, count or length, and expect ok, invalid or malformed from the validator. The last ones
// check the largest sizes and how texts are cut and cleaned. The tag value here is stored low byte
// first as 01 02 03 04, so a wrong byte order shows at once.
constexpr std::uint32_t kTag = 0x04030201;

// "B5 01 ..." -> bytes; "AB*32" repeats a byte.
Bytes hex(const std::string& text) {
  Bytes out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // Reads exactly two hex digits; std::stoul throws on text that is no number, which fails the
    // test using it.
    const unsigned v = static_cast<unsigned>(std::stoul(text.substr(i, 2), nullptr, 16));
    i += 2;
    unsigned repeat = 1;
    if (i < text.size() && text[i] == '*') {
      std::size_t used = 0;
      // The count is decimal and used tells how many characters it took: in "AB*32 CD" i goes from
      // 2 to 5. A space must follow the count, or the next byte's digits would be read as part of
      // it.
      repeat = static_cast<unsigned>(std::stoul(text.substr(i + 1), &used));
      i += 1 + used;
    }
    out.insert(out.end(), repeat, static_cast<std::uint8_t>(v));
  }
  return out;
}

std::string dump(const Bytes& b) {
  std::string s;
  // Two digits, a space and the terminating zero. Comparing dumps rather than vectors makes a
  // failed check print both messages as hex.
  char buf[4];
  for (const auto v : b) {
    std::snprintf(buf, sizeof buf, "%02X ", v);
    s += buf;
  }
  return s;
}

// Digests are 32 bytes on the wire. Giving each one in a message its own fill value makes swapped
// or shifted digests visible.
s::Digest filled(std::uint8_t v) {
  s::Digest d;
  d.fill(v);
  return d;
}

s::PadRecord pad(std::uint16_t buttons, std::int8_t sx, std::int8_t sy, std::int8_t cx, std::int8_t cy,
                 std::uint8_t l, std::uint8_t r) {
  return s::PadRecord{buttons, sx, sy, cx, cy, l, r};
}

// A golden: the record, its bytes, and both directions of the codec.
struct Golden {
  const char* name;
  // The record type is hidden behind std::function, so goldens of different message types fit in
  // one vector.
  std::function<Bytes()> encode;
  std::function<DecodeResult(const Bytes&)> decode_matches;  // decodes and compares with the record
  const char* bytes;
};

// Binds a record to its encoder and decoder. The lambdas capture by value, so they stay usable
// after this call returns; name and bytes are kept as bare pointers and must outlive the Golden,
// as string literals do.
template <typename M, typename Enc, typename Dec>
Golden golden(const char* name, std::uint32_t tag, M record, Enc enc, Dec dec, const char* bytes) {
  return Golden{name,
                [=] {
                  Bytes out;
                  enc(out, tag, record);
                  return out;
                },
                [=](const Bytes& in) {
                  M got;
                  const DecodeResult r = dec(in.data(), in.size(), got);
                  // A message that decodes but differs from the record is also reported as
                  // invalid, so that verdict from a golden can mean a wrong field as well as a
                  // refusal.
                  if (r == DecodeResult::ok && !(got == record)) return DecodeResult::invalid;
                  return r;
                },
                bytes};
}

std::vector<Golden> goldens() {
  // The name has a one-byte length and the mods text a two-byte one: 03 41 6E 6E against 02 00 6D
  // 31.
  s::Hello hello{1, 0x11223344, 0x0102030405060708ull, 1, "Ann", filled(0xAB), filled(0xCD), "m1"};
  s::Roster roster{9, 1, 1, 5, 4, {2, 3}, {s::RosterEntry{0x0A0B0C0D, 255, 0x19, 0x1234, 4, 5, "Bo", "ok"}}};
  s::MatchConfig start;
  // START carries this tag in its body as 88 77 66 55, while its header tag stays 0. The decoder
  // has to fill the field from the body for the records to match.
  start.tag = 0x55667788;
  start.seed = 0x01020304;
  start.mode = 1;
  start.stage = 6;
  start.seats = 4;
  start.slotMask = 0x0F;
  // An empty place is still written, as FF FF FF FF, so the four members always take 16 bytes.
  start.members = {1, 2, 3, s::kNoMember};
  start.handicap = {4, 5};
  start.tickOrder = 0;
  // Sent as an IEEE single: 2.5 is 0x40200000, in bytes 00 00 20 40. It is exact in binary, so
  // comparing with == is sound.
  start.simK = 2.5f;
  start.interval = 30;
  start.maxDelay = 8;
  start.synced = 0xDEADBEEF;
  start.settings = "{}";
  start.build = filled(0x11);
  start.content = filled(0x22);
  // The running numbers 1 to 5 expose swapped fields. The pad count is not in the record: it comes
  // from the size of the vector and is written after those five. Negative stick values go out in
  // two's complement, so -1 is FF and -3 is FD.
  s::InputMsg input{1, 2, 3, 4, 5, 2, 3, 6, 7, 8, 9, 10, {pad(0x0102, -1, 2, -3, 4, 5, 6)}};
  s::TicksMsg ticks;
  ticks.sent_us = 1, ticks.echo_us = 2, ticks.hold_us = 3, ticks.host_tick = 4, ticks.host_tick_us = 5;
  // Mask 0x05 selects slots 0 and 2, so each tick carries two pads of 8 bytes instead of four.
  ticks.first = 6, ticks.slotMask = 0x05, ticks.flags = 1, ticks.barrier_tick = 7, ticks.barrier_us = 8;
  ticks.barrier_seq = 9, ticks.waiting = 0x0A;
  ticks.up_ms = {1, 2, 3, 4}, ticks.down_ms = {5, 6, 7, 8}, ticks.late = {9, 10, 11, 12};
  // Slots 1 and 3 must keep their default values: the mask leaves them out of the message, so the
  // decoder could not restore anything else.
  s::TickPads tp;
  tp.pads[0] = pad(1, 0, 0, 0, 0, 0, 0);
  tp.pads[2] = pad(2, 0, 0, 0, 0, 0, 0x7F);
  ticks.ticks = {tp};
  ticks.drops = {s::DropRecord{0x0B, 1, 2, 0x0C}};

  // Each row opens with the 8-byte header: magic B5, version 01, the type, an extra byte, and the
  // tag low byte first. HELLO, WELCOME, REFUSE and START are sent with tag 0, the others with
  // kTag.
  return {
      golden("HELLO", 0, hello, s::encode_hello, s::decode_hello,
             "B5 01 01 00 00 00 00 00  01 00  44 33 22 11  08 07 06 05 04 03 02 01  01  03 41 6E 6E  AB*32 CD*32"
             "  02 00 6D 31"),
      golden("WELCOME", 0, s::Welcome{7, 2}, s::encode_welcome, s::decode_welcome,
             "B5 01 02 00 00 00 00 00  07 00 00 00  02"),
      golden("REFUSE", 0, s::Refuse{3, "full"}, s::encode_refuse, s::decode_refuse,
             "B5 01 03 00 00 00 00 00  03  04 00 66 75 6C 6C"),
      golden("ROSTER", kTag, roster, s::encode_roster, s::decode_roster,
             "B5 01 04 00 01 02 03 04  09 00 00 00  01 01 05 04 02 03 01"
             "  0D 0C 0B 0A FF 19 34 12 04 05  02 42 6F  02 6F 6B"),
      golden("REQUEST", kTag, s::Request{1, 0x80}, s::encode_request, s::decode_request,
             "B5 01 05 00 01 02 03 04  01 80"),
      golden("START", 0, start, s::encode_start, s::decode_start,
             "B5 01 06 00 00 00 00 00  88 77 66 55  04 03 02 01  01 06 04 0F"
             "  01 00 00 00 02 00 00 00 03 00 00 00 FF FF FF FF  04 05 00  00 00 20 40  1E 00  08  EF BE AD DE"
             "  02 00 7B 7D  11*32 22*32  00 00"),
      golden("BARRIER", kTag, s::Barrier{100, 2, 0x0102030405060708ull}, s::encode_barrier, s::decode_barrier,
             "B5 01 07 00 01 02 03 04  64 00 00 00  02 00  08 07 06 05 04 03 02 01"),
      golden("DROP", kTag, s::Drop{3, 0x200, 2}, s::encode_drop, s::decode_drop,
             "B5 01 08 00 01 02 03 04  03  00 02 00 00  02"),
      golden("DESYNC", kTag, s::Desync{60, 1, 0xAABBCCDD, 0x11223344}, s::encode_desync, s::decode_desync,
             "B5 01 09 00 01 02 03 04  3C 00 00 00  01  DD CC BB AA  44 33 22 11"),
      golden("DESYNC_LINE", kTag, s::DesyncLine{60, "C 60"}, s::encode_desync_line, s::decode_desync_line,
             "B5 01 0A 00 01 02 03 04  3C 00 00 00  04 00 43 20 36 30"),
      golden("END", kTag, s::EndNotice{8, "over"}, s::encode_end, s::decode_end,
             "B5 01 0B 00 01 02 03 04  08  04 00 6F 76 65 72"),
      golden("BYE", kTag, s::Bye{2}, s::encode_bye, s::decode_bye, "B5 01 0C 00 01 02 03 04  02"),
      golden("INPUT", kTag, input, s::encode_input, s::decode_input,
             "B5 01 20 00 01 02 03 04  01 00 00 00  02 00 00 00  03 00 00 00  04 00 00 00  05 00 00 00"
             "  01 02 03 00  06 00 00 00  07 00  08 00 00 00  09 00 00 00  0A 00  00 00"
             "  02 01 FF 02 FD 04 05 06"),
      golden("TICKS", kTag, ticks, s::encode_ticks, s::decode_ticks,
             "B5 01 21 00 01 02 03 04  01 00 00 00  02 00 00 00  03 00 00 00  04 00 00 00  05 00 00 00"
             "  06 00 00 00  01 05 01 01  07 00 00 00  08 00 00 00  09 00  0A  00  00 00 00 00"
             "  01 02 03 04  05 06 07 08  09 0A 0B 0C"
             "  01 00 00 00 00 00 00 00  02 00 00 00 00 00 00 7F  0B 00 00 00 01 02 0C 00"),
  };
}

TEST(SessionMessages, EveryTypeEncodesToItsBytesAndDecodesBack) {
  for (const Golden& g : goldens()) {
    const Bytes expected = hex(g.bytes);
    const Bytes got = g.encode();
    EXPECT_EQ(dump(got), dump(expected)) << g.name;
    // Decodes the hand-written bytes, not the encoder's output, so the same mistake in encoder and
    // decoder cannot cancel out.
    EXPECT_EQ(g.decode_matches(expected), DecodeResult::ok) << g.name;
    EXPECT_EQ(s::validate_message(expected.data(), expected.size()), DecodeResult::ok) << g.name;
  }
  // The fifteenth type: a piece of a long message, always with tag 0.
  const std::uint8_t payload[] = {0xAA, 0xBB};
  Bytes fragment;
  // Has no record and takes no tag, so it stands outside the table. The body is the index, the
  // count and then the raw piece; no length is stored, the rest of the message is the piece.
  s::encode_fragment(fragment, 1, 2, payload, sizeof payload);
  EXPECT_EQ(dump(fragment), dump(hex("B5 01 0D 00 00 00 00 00  01 02  AA BB")));
  EXPECT_EQ(s::validate_message(fragment.data(), fragment.size()), DecodeResult::ok);
}

TEST(SessionMessages, HeaderCheck) {
  struct Case {
    const char* bytes;
    DecodeResult expected;
  };
  // Only the 8 header bytes matter to this check, so a header without a body is ok. A short
  // header, wrong magic or another version is malformed; an unknown type in an otherwise good
  // header is invalid.
  const Case cases[] = {
      {"B5 01 01 00 00 00 00 00", DecodeResult::ok},          // a bare header of a known type
      {"B5 01 0D 00 00 00 00 00", DecodeResult::ok},
      {"B5 01 20 00 00 00 00 00", DecodeResult::ok},          // 32
      {"B5 01 21 00 00 00 00 00", DecodeResult::ok},          // 33
      {"B5 01 00 00 00 00 00 00", DecodeResult::invalid},     // 0
      {"B5 01 0E 00 00 00 00 00", DecodeResult::invalid},     // 14
      {"B5 01 1F 00 00 00 00 00", DecodeResult::invalid},     // 31
      {"B5 01 22 00 00 00 00 00", DecodeResult::invalid},     // 34
      {"B5 02 01 00 00 00 00 00 07 00 00 00 02", DecodeResult::malformed},  // version 2
      {"B6 01 01 00 00 00 00 00", DecodeResult::malformed},  // magic
      {"B5 01 01 00 00 00 00", DecodeResult::malformed},     // 7 bytes
  };
  for (const Case& c : cases) {
    const Bytes b = hex(c.bytes);
    s::Header h;
    EXPECT_EQ(s::check_header(b.data(), b.size(), h), c.expected) << c.bytes;
  }
  s::Header h;
  // A null pointer is refused even when the stated length would be enough for a header.
  EXPECT_EQ(s::check_header(nullptr, 8, h), DecodeResult::malformed);
  const Bytes tagged = hex("B5 01 21 7E 78 56 34 12");
  ASSERT_EQ(s::check_header(tagged.data(), tagged.size(), h), DecodeResult::ok);
  EXPECT_EQ(h.type, 33);
  EXPECT_EQ(h.extra, 0x7E);
  EXPECT_EQ(h.tag, 0x12345678u);

  // A bare header fails every decoder: each body has at least one byte.
  for (const int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 32, 33}) {
    const Bytes bare = {0xB5, 1, static_cast<std::uint8_t>(type), 0, 0, 0, 0, 0};
    EXPECT_EQ(s::validate_message(bare.data(), bare.size()), DecodeResult::malformed) << type;
  }
  // A decoder handed another type's message.
  s::Welcome w;
  // The one-byte body is also too short for a WELCOME, which needs five. The verdict is still
  // invalid, so the type is checked before the size.
  const Bytes bye = hex("B5 01 0C 00 00 00 00 00 01");
  EXPECT_EQ(s::decode_welcome(bye.data(), bye.size(), w), DecodeResult::invalid);
}

// Starts from a default config that passes once its tag is nonzero, so a refusal comes from the
// change made by the caller. The encoder writes out-of-range values as they are, and even 2,049
// bytes of settings uncut, which is what lets these cases reach the decoder.
Bytes encoded_start(const std::function<void(s::MatchConfig&)>& change) {
  s::MatchConfig m;
  m.tag = 77;
  change(m);
  Bytes out;
  s::encode_start(out, 0, m);
  return out;
}

s::Roster roster_of(std::size_t entries) {
  s::Roster r;
  for (std::size_t i = 0; i < entries; ++i) {
    // Seat 255 is accepted alongside seats 0 to 3. With a one-letter name and no status, an entry
    // takes 13 bytes: 10 fixed, two lengths and the letter.
    r.entries.push_back(s::RosterEntry{static_cast<std::uint32_t>(100 + i), 255, 0, 0xFFFF, 0, 1, "n", ""});
  }
  return r;
}

// Seat and first are range-checked only when pads are present: seat 255 with first 0 passes with
// no pads, while either one is refused with a single pad.
Bytes encoded_input(std::size_t pads, std::uint8_t seat, std::uint32_t first) {
  s::InputMsg m;
  m.seat = seat;
  m.first = first;
  m.pads.assign(pads, pad(1, 2, 3, 4, 5, 6, 7));
  Bytes out;
  s::encode_input(out, kTag, m);
  return out;
}

// The message grows by 8 bytes for each slot in the mask and each tick, so mask 0x0F with 2 ticks
// adds 64.
Bytes encoded_ticks(std::uint8_t mask, std::size_t count) {
  s::TicksMsg m;
  m.first = 10;
  m.slotMask = mask;
  m.ticks.assign(count, s::TickPads{});
  Bytes out;
  s::encode_ticks(out, kTag, m);
  return out;
}

TEST(SessionMessages, RangeAndSizeRules) {
  struct Case {
    const char* why;
    Bytes bytes;
    DecodeResult expected;
  };
  Bytes welcome_extra;
  s::encode_welcome(welcome_extra, 0, s::Welcome{5, 1});
  welcome_extra.push_back(0);
  Bytes welcome_role3;
  // The encoder does not check the role, so the out-of-range 3 reaches the wire.
  s::encode_welcome(welcome_role3, 0, s::Welcome{5, 3});
  Bytes welcome_short = welcome_role3;
  welcome_short.pop_back();  // short and out of range: short wins

  Bytes roster17;
  s::encode_roster(roster17, kTag, roster_of(16));
  {
    Bytes one;
    s::encode_roster(one, kTag, roster_of(1));
    // The count is the byte after ten fixed body bytes. It is raised to 17 and a seventeenth entry
    // is appended, copied from a one-entry roster from just past its count, so the length still
    // agrees and only the number of entries is wrong.
    roster17[8 + 10] = 17;
    roster17.insert(roster17.end(), one.begin() + 8 + 11, one.end());
  }
  s::Roster seat4 = roster_of(2);
  // The bad seat is in the second entry, so checking just the first would not catch it.
  seat4.entries[1].seat = 4;
  Bytes roster_seat4;
  s::encode_roster(roster_seat4, kTag, seat4);
  s::Roster seat255 = roster_of(2);
  Bytes roster_seat255;
  s::encode_roster(roster_seat255, kTag, seat255);

  // 33 pads announced and present: refused on the count before any pad.
  Bytes input33 = encoded_input(32, 1, 5);
  // The count follows five four-byte fields, hence offset 20. The eight zero bytes are one more
  // pad, which keeps the length in step with the count.
  input33[8 + 20] = 33;
  input33.insert(input33.end(), 8, 0);

  Bytes ticks_mask10 = encoded_ticks(0x0F, 2);
  // The mask is the byte after the tick count, at body offset 25. 0x10 names a fifth slot, and
  // there are only four.
  ticks_mask10[8 + 25] = 0x10;

  // The rows sit right at the limits. 3.6000001f is the next float above 3.6f, and NaN fails both
  // comparisons, so a test for "too low or too high" would let it through. Slot mask 0x04 needs a
  // third seat. A fragment needs at least 10 bytes, a count from 2 to 16 and an index below the
  // count; a piece of 1,001 bytes is too long, giving 8 + 2 + 1,001 = 1,011.
  const Case cases[] = {
      {"WELCOME with a trailing byte", welcome_extra, DecodeResult::malformed},
      {"WELCOME role 3", welcome_role3, DecodeResult::invalid},
      {"WELCOME short and role 3", welcome_short, DecodeResult::malformed},
      {"START defaults", encoded_start([](s::MatchConfig&) {}), DecodeResult::ok},
      {"START mode 1 with 2 seats", encoded_start([](s::MatchConfig& m) { m.mode = 1; }), DecodeResult::invalid},
      {"START mode 1 with 4 seats",
       encoded_start([](s::MatchConfig& m) { m.mode = 1, m.seats = 4, m.slotMask = 0x0F; }), DecodeResult::ok},
      {"START slot 2 with 2 seats", encoded_start([](s::MatchConfig& m) { m.slotMask = 0x04; }),
       DecodeResult::invalid},
      {"START sim K 3.6000001", encoded_start([](s::MatchConfig& m) { m.simK = 3.6000001f; }),
       DecodeResult::invalid},
      {"START sim K 1.0", encoded_start([](s::MatchConfig& m) { m.simK = 1.0f; }), DecodeResult::ok},
      {"START sim K 3.6", encoded_start([](s::MatchConfig& m) { m.simK = 3.6f; }), DecodeResult::ok},
      {"START sim K NaN", encoded_start([](s::MatchConfig& m) { m.simK = std::nanf(""); }), DecodeResult::invalid},
      {"START interval 0", encoded_start([](s::MatchConfig& m) { m.interval = 0; }), DecodeResult::invalid},
      {"START max delay 0", encoded_start([](s::MatchConfig& m) { m.maxDelay = 0; }), DecodeResult::invalid},
      {"START max delay 9", encoded_start([](s::MatchConfig& m) { m.maxDelay = 9; }), DecodeResult::invalid},
      {"START tag 0", encoded_start([](s::MatchConfig& m) { m.tag = 0; }), DecodeResult::invalid},
      {"START mode 2", encoded_start([](s::MatchConfig& m) { m.mode = 2; }), DecodeResult::ok},
      {"START mode 3", encoded_start([](s::MatchConfig& m) { m.mode = 3; }), DecodeResult::invalid},
      {"START handicaps 10 and 10", encoded_start([](s::MatchConfig& m) { m.handicap = {10, 10}; }), DecodeResult::ok},
      {"START red handicap 11", encoded_start([](s::MatchConfig& m) { m.handicap = {11, 0}; }), DecodeResult::invalid},
      {"START blue handicap 11", encoded_start([](s::MatchConfig& m) { m.handicap = {0, 11}; }), DecodeResult::invalid},
      {"START tick order 0", encoded_start([](s::MatchConfig& m) { m.tickOrder = 0; }), DecodeResult::ok},
      {"START tick order 2", encoded_start([](s::MatchConfig& m) { m.tickOrder = 2; }), DecodeResult::invalid},
      {"START sim K 0.9999999", encoded_start([](s::MatchConfig& m) { m.simK = 0.9999999f; }), DecodeResult::invalid},
      {"START max delay 1", encoded_start([](s::MatchConfig& m) { m.maxDelay = 1; }), DecodeResult::ok},
      {"START settings of 2,049 bytes",
       encoded_start([](s::MatchConfig& m) { m.settings.assign(2049, 'x'); }), DecodeResult::invalid},
      {"ROSTER with 17 entries", roster17, DecodeResult::invalid},
      {"ROSTER entry seat 4", roster_seat4, DecodeResult::invalid},
      {"ROSTER entry seat 255", roster_seat255, DecodeResult::ok},
      {"INPUT count 33", input33, DecodeResult::malformed},
      {"INPUT count 1 seat 255", encoded_input(1, 255, 5), DecodeResult::invalid},
      {"INPUT count 1 first 0", encoded_input(1, 2, 0), DecodeResult::invalid},
      {"INPUT count 0 first 0", encoded_input(0, 255, 0), DecodeResult::ok},
      {"TICKS slot mask 0x10", ticks_mask10, DecodeResult::malformed},
      {"FRAGMENT of 9 bytes", hex("B5 01 0D 00 00 00 00 00 00"), DecodeResult::malformed},
      {"FRAGMENT count 1", hex("B5 01 0D 00 00 00 00 00 00 01"), DecodeResult::malformed},
      {"FRAGMENT count 17", hex("B5 01 0D 00 00 00 00 00 00 11"), DecodeResult::malformed},
      {"FRAGMENT index = count", hex("B5 01 0D 00 00 00 00 00 03 03"), DecodeResult::malformed},
      {"FRAGMENT empty piece", hex("B5 01 0D 00 00 00 00 00 02 03"), DecodeResult::ok},
      {"FRAGMENT of 1,011 bytes", hex("B5 01 0D 00 00 00 00 00 00 02 EE*1001"), DecodeResult::malformed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s::validate_message(c.bytes.data(), c.bytes.size()), c.expected) << c.why;
  }

  // slotMask 0x0F with 2 ticks: 8 pads, 64 bytes after offset 56.
  const Bytes ticks = encoded_ticks(0x0F, 2);
  EXPECT_EQ(ticks.size(), 8u + 56 + 64);
  s::TicksMsg t;
  EXPECT_EQ(s::decode_ticks(ticks.data(), ticks.size(), t), DecodeResult::ok);
  EXPECT_EQ(t.ticks.size(), 2u);
  // The roster decoder keeps 16 of 17 entries.
  s::Roster r;
  // A refused message can leave the record partly filled, so its contents mean nothing unless the
  // verdict is ok.
  EXPECT_EQ(s::decode_roster(roster17.data(), roster17.size(), r), DecodeResult::invalid);
  EXPECT_EQ(r.entries.size(), 16u);
}

std::string emoji(int n) {
  std::string s;
  // One character of four UTF-8 bytes, so n characters take 4n bytes. This separates limits on
  // characters from limits on bytes.
  for (int i = 0; i < n; ++i) s += "\xF0\x9F\x98\x80";
  return s;
}

TEST(SessionMessages, LargestMessagesDecode) {
  const std::string name = emoji(24);  // 96 bytes, 24 characters
  s::Hello hello{1, 1, 1, 0, name, {}, {}, std::string(1023, 'm')};
  s::MatchConfig start;
  start.tag = 1;
  start.settings.assign(2048, 's');
  start.mods.assign(1023, 'm');
  s::Roster roster;
  for (int i = 0; i < 16; ++i) {
    // All sixteen entries share the same number and seat, and the roster still passes: the decoder
    // does not look for duplicates.
    roster.entries.push_back(s::RosterEntry{1, 0, 0, 0, 0, 0, name, std::string(120, 'b')});
  }
  s::InputMsg input;
  input.seat = 0, input.first = 1;
  input.pads.assign(32, pad(1, 1, 1, 1, 1, 1, 1));
  s::TicksMsg ticks;
  ticks.first = 1, ticks.slotMask = 0x0F;
  ticks.ticks.assign(32, s::TickPads{});
  ticks.drops.assign(8, s::DropRecord{});

  Bytes b;
  s::encode_input(b, 1, input);
  // 8 header bytes, 42 fixed ones and 32 pads of 8: 8 + 42 + 256 = 306.
  EXPECT_EQ(b.size(), 306u);
  EXPECT_EQ(s::validate_message(b.data(), b.size()), DecodeResult::ok);
  b.clear();
  s::encode_ticks(b, 1, ticks);
  // 8 + 56 fixed bytes, 32 ticks of four 8-byte pads and 8 drops of 8 bytes: 64 + 1,024 + 64 =
  // 1,152.
  EXPECT_EQ(b.size(), 1152u);
  EXPECT_EQ(s::validate_message(b.data(), b.size()), DecodeResult::ok);
  b.clear();
  s::encode_hello(b, 0, hello);
  // 23 bytes up to the name, 1 + 96 for the name, 64 for two digests and 2 + 1,023 for the mods
  // make 1,209.
  EXPECT_EQ(b.size(), 1209u);
  EXPECT_EQ(s::validate_message(b.data(), b.size()), DecodeResult::ok);
  b.clear();
  s::encode_start(b, 0, start);
  // 50 bytes up to the settings, 2 + 2,048 for them, 64 for two digests and 2 + 1,023 for the mods
  // make 3,189.
  EXPECT_EQ(b.size(), 3189u);
  EXPECT_EQ(s::validate_message(b.data(), b.size()), DecodeResult::ok);
  b.clear();
  s::encode_roster(b, 1, roster);
  // 19 bytes up to the first entry, then sixteen entries of 10 + 1 + 96 + 1 + 120 = 228 bytes: 19
  // + 3,648 = 3,667.
  EXPECT_EQ(b.size(), 3667u);
  EXPECT_EQ(s::validate_message(b.data(), b.size()), DecodeResult::ok);
}

TEST(SessionMessages, EncodersCutTextsAtCharacterBoundaries) {
  struct Case {
    const char* why;
    std::string name;
    std::string status;
    std::string name_out;
    std::string status_out;
  };
  const std::string letters30 = "abcdefghijklmnopqrstuvwxyzABCD";
  // Names stop at 24 characters, whatever their size in bytes, and a status at 120 bytes. In the
  // last row the two-byte character would fill bytes 120 and 121; it does not fit whole, so it
  // goes entirely and 119 bytes remain.
  const Case cases[] = {
      {"30 letters", letters30, "", letters30.substr(0, 24), ""},
      {"24 four-byte characters", emoji(24), "", emoji(24), ""},
      {"25 four-byte characters", emoji(25), "", emoji(24), ""},
      {"status of 130 bytes", "a", std::string(130, 's'), "a", std::string(120, 's')},
      {"status split at byte 120", "a", std::string(119, 's') + "\xC3\xA9" + "tail", "a", std::string(119, 's')},
  };
  for (const Case& c : cases) {
    s::Roster r;
    r.entries.push_back(s::RosterEntry{1, 0, 0, 0, 0, 0, c.name, c.status});
    Bytes b;
    s::encode_roster(b, 1, r);
    s::Roster got;
    // Fatal on purpose: after a failed decode there might be no entries[0] to look at.
    ASSERT_EQ(s::decode_roster(b.data(), b.size(), got), DecodeResult::ok) << c.why;
    EXPECT_EQ(got.entries[0].name, c.name_out) << c.why;
    EXPECT_EQ(got.entries[0].status, c.status_out) << c.why;
  }
  // The long texts are cut by bytes alone.
  Bytes b;
  s::encode_refuse(b, 0, s::Refuse{1, std::string(250, 'r')});
  s::Refuse refuse;
  ASSERT_EQ(s::decode_refuse(b.data(), b.size(), refuse), DecodeResult::ok);
  EXPECT_EQ(refuse.text.size(), 200u);
  b.clear();
  // Both limits act in one message: the name is cut to 24 letters and the mods text to 1,023
  // bytes, so the result decodes instead of being refused.
  s::encode_hello(b, 0, s::Hello{1, 1, 1, 0, letters30, {}, {}, std::string(1500, 'm')});
  s::Hello hello;
  ASSERT_EQ(s::decode_hello(b.data(), b.size(), hello), DecodeResult::ok);
  EXPECT_EQ(hello.name, letters30.substr(0, 24));
  EXPECT_EQ(hello.mods.size(), 1023u);
}

TEST(SessionMessages, SanitizeName) {
  struct Case {
    const char* why;
    std::string in;
    std::string out;
  };
  // Cutting to 24 characters leaves the space at the end, and the expected 23 letters show that
  // trimming also happens after the cut.
  const std::string thirty = "abcdefghijklmnopqrstuvw xyzABCDEF";  // a space as the 24th character
  // A sequence merely cut short at the end is dropped and the rest kept, but wrong UTF-8 anywhere
  // else empties the whole name. Control characters, including the two-byte ones such as C2 85,
  // are removed singly. An empty result can therefore mean bad input or nothing left. Some
  // literals are split in two because a following a or c would be read as part of the hex escape.
  const Case cases[] = {
      {"spaces around", "  abc  ", "abc"},
      {"a bare lead byte at the end", "abc\xC3", "abc"},
      {"a cut three-byte sequence at the end", "abc\xE2\x82", "abc"},
      {"a lead byte before a letter", "\xC3" "a", ""},
      {"overlong two-byte form", "\xC0\xAF", ""},
      {"a surrogate", "a\xED\xA0\x80", ""},
      {"above U+10FFFF", "a\xF4\x90\x80\x80", ""},
      {"a stray continuation byte", "a\x80", ""},
      {"controls only", "\x01\x1F\x7F\xC2\x85", ""},
      {"controls removed", "a\tb\xC2\x9F" "c", "abc"},
      {"spaces only", "   ", ""},
      {"space as the 24th character", thirty, thirty.substr(0, 23)},
      {"non-ASCII kept", " \xC3\xA9l\xC3\xA8ve ", "\xC3\xA9l\xC3\xA8ve"},
  };
  for (const Case& c : cases) EXPECT_EQ(s::sanitize_name(c.in), c.out) << c.why;
}

// The second argument limits bytes, the third characters, and whichever is reached first ends the
// prefix. A character ending exactly on the byte limit is kept: with 3 bytes the two-byte
// character after "a" still fits.
TEST(SessionMessages, Utf8PrefixLimits) {
  EXPECT_EQ(s::utf8_prefix("abc", 2, 10), "ab");
  EXPECT_EQ(s::utf8_prefix("abc", 10, 2), "ab");
  EXPECT_EQ(s::utf8_prefix("a\xC3\xA9", 2, 10), "a");  // the character would end at byte 3
  EXPECT_EQ(s::utf8_prefix("a\xC3\xA9", 3, 10), "a\xC3\xA9");
  EXPECT_EQ(s::utf8_prefix("", 3, 3), "");
}

}  // namespace
