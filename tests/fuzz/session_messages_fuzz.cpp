// Reads arbitrary bytes as a session control message through the decoder
// its type byte names. An accepted message must encode back to its own
// bytes (the reserved bytes as zero), or, where the encoder shortens a name
// to 24 characters, to a shorter message that is itself accepted and
// stable.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qstl/session/messages.h"

namespace {

namespace s = qstl::session;
using Bytes = std::vector<std::uint8_t>;

// Decoder and encoder come in as callables, so one body serves each message type that has its own
// struct. The tag is passed beside the struct so that the rebuilt header carries the input's own
// tag. On a refusal out is left untouched.
template <typename M, typename Dec, typename Enc>
bool round_trip(const std::uint8_t* data, std::size_t size, std::uint32_t tag, Dec dec, Enc enc, Bytes& out) {
  M m;
  const s::DecodeResult r = dec(data, size, m);
  if (r != s::DecodeResult::ok) return false;
  enc(out, tag, m);
  return true;
}

// Decodes and re-encodes; false when the message is not accepted.
bool reencode(const std::uint8_t* data, std::size_t size, Bytes& out) {
  s::Header h;
  // The header has to pass first, because the switch below picks the decoder by its type and hands
  // its tag to the encoder.
  if (s::check_header(data, size, h) != s::DecodeResult::ok) return false;
  switch (static_cast<s::MsgType>(h.type)) {
    case s::MsgType::HELLO: return round_trip<s::Hello>(data, size, h.tag, s::decode_hello, s::encode_hello, out);
    case s::MsgType::WELCOME:
      return round_trip<s::Welcome>(data, size, h.tag, s::decode_welcome, s::encode_welcome, out);
    case s::MsgType::REFUSE: return round_trip<s::Refuse>(data, size, h.tag, s::decode_refuse, s::encode_refuse, out);
    case s::MsgType::ROSTER: return round_trip<s::Roster>(data, size, h.tag, s::decode_roster, s::encode_roster, out);
    case s::MsgType::REQUEST:
      return round_trip<s::Request>(data, size, h.tag, s::decode_request, s::encode_request, out);
    case s::MsgType::START:
      return round_trip<s::MatchConfig>(data, size, h.tag, s::decode_start, s::encode_start, out);
    case s::MsgType::BARRIER:
      return round_trip<s::Barrier>(data, size, h.tag, s::decode_barrier, s::encode_barrier, out);
    case s::MsgType::DROP: return round_trip<s::Drop>(data, size, h.tag, s::decode_drop, s::encode_drop, out);
    case s::MsgType::DESYNC: return round_trip<s::Desync>(data, size, h.tag, s::decode_desync, s::encode_desync, out);
    case s::MsgType::DESYNC_LINE:
      return round_trip<s::DesyncLine>(data, size, h.tag, s::decode_desync_line, s::encode_desync_line, out);
    case s::MsgType::END: return round_trip<s::EndNotice>(data, size, h.tag, s::decode_end, s::encode_end, out);
    case s::MsgType::BYE: return round_trip<s::Bye>(data, size, h.tag, s::decode_bye, s::encode_bye, out);
    case s::MsgType::INPUT: return round_trip<s::InputMsg>(data, size, h.tag, s::decode_input, s::encode_input, out);
    case s::MsgType::TICKS: return round_trip<s::TicksMsg>(data, size, h.tag, s::decode_ticks, s::encode_ticks, out);
    case s::MsgType::FRAGMENT:
      // A fragment has no struct to decode into, so the whole message is checked here instead.
      // This must come before the next line: with fewer than 10 bytes, size - 10 would wrap to a
      // huge length.
      if (s::validate_message(data, size) != s::DecodeResult::ok) return false;
      s::encode_fragment(out, data[8], data[9], data + 10, size - 10);
      return true;
  }
  // The switch has no default, so a type byte that matches no case ends here and counts as
  // refused.
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes out;
  const bool accepted = reencode(data, size, out);
  // The type's own decoder and the general validator must agree both ways: a message that only one
  // of them accepts stops the run.
  if (accepted != (s::validate_message(data, size) == s::DecodeResult::ok)) std::abort();
  if (!accepted) return 0;
  Bytes expected(data, data + size);
  expected[3] = 0;  // the reserved header byte
  if (expected[2] == static_cast<std::uint8_t>(s::MsgType::FRAGMENT)) {
    for (std::size_t i = 4; i < 8; ++i) expected[i] = 0;  // fragments carry tag 0
  } else if (expected[2] == static_cast<std::uint8_t>(s::MsgType::INPUT)) {
    // Body offsets are counted after the 8-byte header, so these are message bytes 31, 48 and 49.
    expected[8 + 23] = 0, expected[8 + 40] = 0, expected[8 + 41] = 0;
  } else if (expected[2] == static_cast<std::uint8_t>(s::MsgType::TICKS)) {
    // Message bytes 47 to 51, again past the 8-byte header.
    for (const std::size_t i : {39u, 40u, 41u, 42u, 43u}) expected[8 + i] = 0;
  }
  if (out == expected) return 0;
  const bool names = expected[2] == static_cast<std::uint8_t>(s::MsgType::HELLO) ||
                     expected[2] == static_cast<std::uint8_t>(s::MsgType::ROSTER);
  // A difference is allowed only for the two types that carry names, and only if the result got
  // shorter. A 60-byte HELLO that comes back as 60 different bytes aborts.
  if (!names || out.size() >= expected.size()) std::abort();
  Bytes again;
  // The shortened message must be a fixed point: accepted again, and encoded to exactly the same
  // bytes.
  if (!reencode(out.data(), out.size(), again) || again != out) std::abort();
  return 0;
}
