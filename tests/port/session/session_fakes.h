// A recording CoreEnv with a settable clock, and byte builders for the
// messages a host or a guest receives, shared by the host and guest tests.
#pragma once

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qstl/session/core_env.h"
#include "qstl/session/messages.h"

namespace session_fakes {

namespace s = qstl::session;

// Answers the session core's environment calls from plain members and stores what the core sends,
// queues, notes or logs, so a test can run without a network or a real clock. Each kind of call
// lands in its own vector, and sends, disconnects, events and notes also add a short text to
// trace, which keeps their order relative to each other. A test sets offset, own and own_all
// beforehand and reads the vectors afterwards. The free functions after the class work in the
// other direction, building encoded messages and records to feed in.
class FakeEnv final : public s::CoreEnv {
 public:
  struct Sent {
    std::uint32_t peer = 0;
    bool reliable = false;
    std::vector<std::uint8_t> bytes;
    // The type is the third byte; a message shorter than three bytes reads as type 0 rather than
    // running past its end.
    std::uint8_t type() const { return bytes.size() > 2 ? bytes[2] : 0; }
    // Reads bytes 4 to 7 as a little-endian number, so 01 02 00 00 gives 0x0201, or 513. The top
    // byte is widened to unsigned before its shift, since shifting it as an int could reach the
    // sign bit.
    std::uint32_t tag() const {
      return bytes.size() >= 8 ? static_cast<std::uint32_t>(bytes[4] | bytes[5] << 8 | bytes[6] << 16 |
                                                            static_cast<std::uint32_t>(bytes[7]) << 24)
                               : 0;
    }
  };

  bool send_message(std::uint32_t peer, bool reliable, const std::vector<std::uint8_t>& bytes, bool) override {
    // The bytes are copied, so the caller may reuse its buffer. The trace text below takes its
    // type from this stored copy.
    sent.push_back(Sent{peer, reliable, bytes});
    trace.push_back("send " + std::to_string(sent.back().type()));
    return true;
  }
  void disconnect(std::uint32_t peer, std::uint32_t reason) override {
    disconnects.emplace_back(peer, reason);
    trace.push_back("disconnect " + std::to_string(peer));
  }
  void queue_event(const s::GameEvent& event) override {
    events.push_back(event);
    trace.push_back("event " + std::to_string(static_cast<int>(event.kind)));
  }
  void note(const s::CoreNote& note) override {
    notes.push_back(note);
    trace.push_back("note " + std::to_string(note.kind));
  }
  std::int64_t clock_offset() override { return offset; }
  void set_clock_offset(std::int64_t ns) override { offset = ns; }
  bool phase_step(std::int32_t ticks) override {
    steps.push_back(ticks);
    return true;
  }
  void log(const std::string& line) override { lines.push_back(line); }
  s::SharedState& shared() override { return *state; }
  bool is_own_attempt(std::uint32_t peer) override { return own_all || own.count(peer) != 0; }

  // Every message of one type sent (to one peer, when given).
  std::vector<Sent> of(s::MsgType type, std::uint32_t peer = 0) const {
    // Peer 0 is the wildcard here, so the result then mixes all peers. The matches are copies in
    // sending order and stay valid after clear().
    std::vector<Sent> out;
    for (const Sent& m : sent) {
      if (m.type() == static_cast<std::uint8_t>(type) && (peer == 0 || m.peer == peer)) out.push_back(m);
    }
    return out;
  }
  bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  std::size_t count_lines(const std::string& part) const {
    // Counts lines, not occurrences: a line holding the text twice adds one. logged() instead
    // needs the whole line to match.
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(part) != std::string::npos;
    }));
  }
  std::vector<s::GameEvent> events_of(s::EventKind kind) const {
    std::vector<s::GameEvent> out;
    for (const s::GameEvent& e : events) {
      if (e.kind == kind) out.push_back(e);
    }
    return out;
  }
  std::vector<s::CoreNote> notes_of(std::uint32_t kind) const {
    std::vector<s::CoreNote> out;
    for (const s::CoreNote& n : notes) {
      if (n.kind == kind) out.push_back(n);
    }
    return out;
  }
  // Empties the recorded traffic between two phases of a test. The steps, own attempts, clock
  // offset and shared block are kept, so the session carries on from where it was.
  void clear() {
    sent.clear();
    disconnects.clear();
    events.clear();
    notes.clear();
    lines.clear();
    trace.clear();
  }

  std::vector<Sent> sent;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> disconnects;
  std::vector<s::GameEvent> events;
  std::vector<s::CoreNote> notes;
  std::vector<std::string> lines;
  std::vector<std::string> trace;  // every call but log, in order
  std::vector<std::int32_t> steps;
  std::set<std::uint32_t> own;
  bool own_all = false;
  std::int64_t offset = 0;
  // Owned here, so the reference from shared() is good for as long as this object lives.
  std::unique_ptr<s::SharedState> state = std::make_unique<s::SharedState>();
};

// One fill value sets every element, so different fills give digests that cannot be equal.
inline s::Digest digest_of(std::uint8_t fill) {
  s::Digest d;
  d.fill(fill);
  return d;
}

inline std::vector<std::uint8_t> hello_bytes(std::uint32_t member, std::uint64_t secret, const std::string& name,
                                             const s::Digest& build, const s::Digest& content,
                                             const std::string& mods = "", std::uint8_t spectate = 0,
                                             std::uint16_t protocol = 1) {
  s::Hello h;
  h.protocol = protocol;
  h.member = member;
  h.secret = secret;
  h.spectate = spectate;
  h.name = name;
  h.build = build;
  h.content = content;
  h.mods = mods;
  std::vector<std::uint8_t> out;
  // The 0 takes the place where input_bytes passes its tag.
  s::encode_hello(out, 0, h);
  return out;
}

inline std::vector<std::uint8_t> input_bytes(std::uint32_t tag, const s::InputMsg& m) {
  std::vector<std::uint8_t> out;
  s::encode_input(out, tag, m);
  return out;
}

inline s::PadRecord pad_of(std::uint16_t buttons, std::int8_t x = 0) {
  s::PadRecord p;
  p.buttons = buttons;
  p.stick_x = x;
  // The right trigger copies the low byte of the buttons, so 0x0123 gives 0x23 and one argument
  // varies two fields.
  p.trigger_r = static_cast<std::uint8_t>(buttons & 0xFF);
  return p;
}

}  // namespace session_fakes
