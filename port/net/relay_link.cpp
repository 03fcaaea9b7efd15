// Relay registration, its answers, and hole-punch probes.
#include "qstl/net/relay_link.h"

#include <cstdio>
#include <cstring>

namespace qstl::net {
namespace {

constexpr std::uint8_t kMagic[4] = {'Q', 'S', 'R', 'L'};
constexpr std::uint8_t kVersion = 1;
enum : std::uint8_t { kRegistration = 1, kAnswer = 2, kError = 3, kProbe = 4 };

void write_header(std::uint8_t* out, std::uint8_t type) {
  std::memcpy(out, kMagic, 4);
  out[4] = kVersion;
  out[5] = type;
  out[6] = 0;
  out[7] = 0;
}

// Reads the high byte first: 0x1F, 0x90 gives 8080.
std::uint16_t read_u16(const std::uint8_t* in) { return static_cast<std::uint16_t>(in[0] << 8 | in[1]); }

Event relay_error(std::string text) {
  Event event;
  event.kind = Event::Kind::error;
  event.text = std::move(text);
  return event;
}

}  // namespace

const char* relay_error_text(std::uint32_t code) {
  switch (code) {
    case 1: return "unknown token";
    case 2: return "session closed";
    case 3: return "quota";
    case 4: return "no free port";
    default: return "unknown error";
  }
}

RelayLink::RelayLink(SendFn send) : send_(std::move(send)), random_(std::random_device{}()) {}

// An address that cannot be parsed reports an error and leaves an earlier registration running.
// Otherwise the old state is cleared, and as the next send is due now, the timer step at the end
// sends the first registration at once.
void RelayLink::set_relay(const std::string& relay, const Token& token, std::uint64_t now_ns,
                          std::vector<Event>& pending) {
  const auto address = parse_endpoint(relay);
  if (!address) {
    pending.push_back(relay_error("bad relay address '" + relay + "'"));
    return;
  }
  active_ = true;
  registered_ = false;
  relay_ = *address;
  token_ = token;
  deadline_ns_ = now_ns + kAnswerWithinNs;
  next_send_ns_ = now_ns;
  guest_ = false;
  role_text_.clear();
  public_text_.clear();
  forward_ = Endpoint{};
  forward_valid_ = false;
  timer_step(now_ns, pending);
}

void RelayLink::probe(const std::string& address, std::int32_t count, std::uint64_t now_ns,
                      std::vector<Event>& pending) {
  if (count <= 0) return;
  const auto to = parse_endpoint(address);
  if (!to || is_ice_address(*to)) return;
  probes_.push_back(Probe{*to, count, now_ns});
  // The whole timer step runs: a relay deadline that passed meanwhile is
  // reported like any other.
  timer_step(now_ns, pending);
}

void RelayLink::send_registration() {
  std::uint8_t datagram[24];
  write_header(datagram, kRegistration);
  std::memcpy(datagram + 8, token_.data(), token_.size());
  send_(relay_, datagram, sizeof datagram);
}

// Drives both jobs: registrations, repeated until an answer or the deadline and then as
// keep-alives, and the queued probes. next_timer() tells when the next call is due.
void RelayLink::timer_step(std::uint64_t now_ns, std::vector<Event>& pending) {
  if (active_ && now_ns >= next_send_ns_) {
    if (registered_ || now_ns < deadline_ns_) {
      send_registration();
      // Capped at the deadline, so the next wake-up falls exactly on it and the missing answer is
      // reported then, not a retry interval later.
      next_send_ns_ = registered_ ? now_ns + kKeepAliveNs : std::min(now_ns + kRetryNs, deadline_ns_);
    } else {
      active_ = false;
      pending.push_back(relay_error("no answer from the relay " + endpoint_text(relay_) + " within 5 s"));
    }
  }
  for (auto it = probes_.begin(); it != probes_.end();) {
    if (now_ns >= it->next_ns) {
      std::uint8_t datagram[16];
      write_header(datagram, kProbe);
      const std::uint64_t nonce = random_();
      std::memcpy(datagram + 8, &nonce, sizeof nonce);
      send_(it->to, datagram, sizeof datagram);
      // Counts from the planned time, not from now, so late calls do not shift the schedule. A
      // count of 3 sends at the start, one gap later and two gaps later, and then the probe is
      // erased.
      it->next_ns += kProbeGapNs;
      if (--it->remaining <= 0) {
        it = probes_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

std::uint64_t RelayLink::next_timer() const {
  // With nothing active the result is the largest 64-bit value, meaning no timer.
  std::uint64_t next = active_ ? next_send_ns_ : ~std::uint64_t{0};
  for (const Probe& probe : probes_) next = std::min(next, probe.next_ns);
  return next;
}

void RelayLink::answer(const Endpoint& from, const std::uint8_t* data, std::size_t size, std::uint64_t now_ns,
                       std::vector<Event>& pending) {
  // The size is tested first, so the header bytes are read only when they exist. The checks below
  // do the same for the longer fields: an error has 9 bytes, an answer 18.
  if (size < 8 || std::memcmp(data, kMagic, 4) != 0 || data[4] != kVersion) return;
  const std::uint8_t type = data[5];
  if (type == kError) {
    if (size != 9) return;
  } else if (type == kAnswer) {
    if (size != 18 || data[11] != 4 || data[8] > 1) return;
  } else {
    return;
  }
  // Once a registration has failed or timed out, late datagrams are ignored until set_relay is
  // called again.
  if (!active_ || !(from == relay_)) return;

  if (type == kError) {
    // This ends the keep-alives as well, since timer_step registers only while active_ is set.
    active_ = false;
    char text[64];
    std::snprintf(text, sizeof text, "relay error %u (%s)", data[8], relay_error_text(data[8]));
    pending.push_back(relay_error(text));
    return;
  }

  // Four numbers of up to three digits, three dots, a colon and a five-digit port make 21
  // characters at most, so the buffer is large enough.
  char public_text[32];
  std::snprintf(public_text, sizeof public_text, "%u.%u.%u.%u:%u", data[12], data[13], data[14], data[15],
                read_u16(data + 16));
  std::string role_text;
  if (data[8] == 0) {
    role_text = "host";
    guest_ = false;
  } else {
    // The answer names just a port; the endpoint for the guest lies on the relay's own host.
    forward_ = Endpoint{relay_.host, read_u16(data + 9)};
    forward_valid_ = true;
    guest_ = true;
    role_text = endpoint_text(forward_);
  }
  // The first answer is always reported. Later ones, which keep-alives bring in, raise an event
  // only when the role text or the public address has changed.
  if (!registered_) {
    registered_ = true;
    next_send_ns_ = now_ns + kKeepAliveNs;
  } else if (role_text == role_text_ && public_text == public_text_) {
    return;
  }
  role_text_ = std::move(role_text);
  public_text_ = public_text;
  Event ready;
  ready.kind = Event::Kind::relay_address;
  ready.text = role_text_;
  ready.address = public_text_;
  pending.push_back(std::move(ready));
}

// A guest's relay link must match the forwarded endpoint exactly. For a registered host, any port
// on the relay's address counts, except when that address is loopback or one of this machine's
// own, where the address alone cannot tell relayed links from direct local ones.
bool RelayLink::is_relay_link(const Endpoint& address, const std::vector<std::uint32_t>& local_hosts) const {
  if (forward_valid_ && forward_ == address) return true;
  if (!registered_ || guest_ || address.host != relay_.host || first_octet(relay_.host) == 127) return false;
  for (const std::uint32_t local : local_hosts) {
    if (local == relay_.host) return false;
  }
  return true;
}

}  // namespace qstl::net
