// The host's room: seats, ready flags, mode and stage, the roster, the
// texts the room page shows, and the start of the match.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "qstl/session/host.h"

namespace qstl::session {

// Computes a 32-bit FNV-1a hash over one "key=value" line per member of the JSON object. Because
// the members are visited in key order, {"b":1,"a":2} and {"a":2,"b":1} both hash the text
// "a=2\nb=1\n". Text that doesn't parse, or isn't an object, gives the bare starting value, the
// same result as an empty object.
std::uint32_t settings_hash(std::string_view json) {
  std::uint32_t h = 0x811C9DC5u;
  // With the last argument false, malformed text comes back as a discarded value instead of
  // throwing.
  const nlohmann::json value = nlohmann::json::parse(json, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return h;
  // An object's members are kept in byte order of their keys.
  for (auto it = value.begin(); it != value.end(); ++it) {
    // An indent of -1 writes the value without added whitespace, so the spacing of the input text
    // has no effect on the hash.
    const std::string line =
        it.key() + "=" + it.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    for (const char c : line) {
      // Where plain char is signed, a byte above 127 would sign-extend and flip the upper bits of
      // h; the cast keeps the result the same on every platform.
      h ^= static_cast<std::uint8_t>(c);
      h *= 16777619u;
    }
  }
  return h;
}

const char* Host::mode_name() const {
  switch (config_.mode) {
    case 1:
      return "2v2";
    case 2:
      return "challenge";
    default:
      return "battle";
  }
}

// Watchers without a seat count too. The host counts even if its own record isn't marked verified.
std::int32_t Host::count_verified() const {
  std::int32_t n = 0;
  for (const Member& m : members_) {
    if ((m.verified || m.is_host) && !m.gone) ++n;
  }
  return n;
}

// Before the start this scans the live members; afterwards it answers from the seat table frozen
// in match_, so a seat keeps its member's id even when that member has gone.
std::uint32_t Host::member_in_seat(std::int32_t seat) const {
  if (seat < 0 || seat >= 4) return kNoMember;
  if (started_) return match_.members[static_cast<std::size_t>(seat)];
  for (const Member& m : members_) {
    if (!m.gone && m.seat == seat) return m.id;
  }
  return kNoMember;
}

bool Host::seat_taken(std::int32_t seat) const {
  for (const Member& m : members_) {
    if (!m.gone && m.seat == seat) return true;
  }
  return false;
}

// Returns -1 when every seat of the current mode is taken.
std::int32_t Host::lowest_free_seat() const {
  for (std::int32_t i = 0; i < seat_count_; ++i) {
    if (!seat_taken(i)) return i;
  }
  return -1;
}

// Builds a fresh snapshot from the member list. Members who are unverified or gone are left out,
// so guests don't hear of them through the roster.
Roster Host::roster() const {
  Roster r;
  r.revision = roster_revision_;
  r.started = started_ ? 1 : 0;
  r.mode = config_.mode;
  r.stage = static_cast<std::uint8_t>(config_.stage);
  r.seats = static_cast<std::uint8_t>(seat_count_);
  r.handicap = {config_.handicap_red, config_.handicap_blue};
  for (const Member& m : members_) {
    if (!(m.verified || m.is_host) || m.gone) continue;
    RosterEntry e;
    e.member = m.id;
    // 255 marks a member without a seat, as -1 doesn't fit the unsigned byte.
    e.seat = m.seat >= 0 ? static_cast<std::uint8_t>(m.seat) : 255;
    e.flags = static_cast<std::uint8_t>((m.ready ? RosterEntry::kReady : 0) |
                                        (m.spectator ? RosterEntry::kSpectator : 0) |
                                        (m.content_ok ? RosterEntry::kContentMatches : 0) |
                                        (m.is_host ? RosterEntry::kHost : 0) |
                                        (m.verified ? RosterEntry::kVerified : 0));
    if (m.is_host) {
      e.latency = 0;
      e.delay = static_cast<std::uint8_t>(delay_.current);
      e.link = 4;
    } else {
      // The smallest round trip is turned from microseconds into whole milliseconds, so 23,400
      // becomes 23. The cap at 0xFFFE keeps 0xFFFF free to mean "not measured yet".
      e.latency = m.clock.ready()
                      ? static_cast<std::uint16_t>(std::min<std::int64_t>(std::max(m.clock.min_rtt(), 0) / 1000, 0xFFFE))
                      : 0xFFFF;
      e.delay = 0;
      e.link = m.link;
    }
    e.name = m.name;
    e.status = m.content_text;
    r.entries.push_back(std::move(e));
  }
  return r;
}

// The dirty flag is cleared before the roster is built and sent, so a change flagged during the
// broadcast stays pending.
void Host::publish_roster() {
  roster_dirty_ = false;
  std::vector<std::uint8_t> out;
  encode_roster(out, tag_now(), roster());
  broadcast(out);
  env_.note(CoreNote{0, 0, "", ""});
}

// Every seat of the mode needs a present member who is verified (or the host), ready and has
// matching content. One empty seat is enough to refuse; members without a seat have no say.
bool Host::can_start() const {
  if (started_ || ended_) return false;
  for (std::int32_t i = 0; i < seat_count_; ++i) {
    const std::uint32_t id = member_in_seat(i);
    const Member* m = id == kNoMember ? nullptr : find_member(id);
    if (m == nullptr || !(m->verified || m->is_host) || !m->ready || !m->content_ok) return false;
  }
  return true;
}

// Three passes set the priority: an empty seat is reported before differing content, and that
// before a missing ready flag. Within a pass the lowest seat is named first. So if seat 0 isn't
// ready and seat 1 has other content, the text is about seat 1. After the start the text is empty.
std::string Host::status_text() const {
  if (started_) return {};
  for (std::int32_t i = 0; i < seat_count_; ++i) {
    if (member_in_seat(i) == kNoMember) {
      return seat_count_ == 2 ? "Waiting for another player." : "Waiting for more players.";
    }
  }
  for (std::int32_t i = 0; i < seat_count_; ++i) {
    const Member* m = find_member(member_in_seat(i));
    if (m != nullptr && !m->content_ok) {
      return m->content_text.empty() ? m->name + " has different content." : m->content_text;
    }
  }
  for (std::int32_t i = 0; i < seat_count_; ++i) {
    const Member* m = find_member(member_in_seat(i));
    if (m != nullptr && !m->ready) {
      return m->is_host ? "Get ready to start." : "Waiting for " + m->name + " to get ready.";
    }
  }
  return "Everyone is ready.";
}

// Only logs and shows a notice; callers must have taken the member's seat away already.
void Host::announce_watcher(const Member& m) {
  logf("member %u (%s) has no seat in %s; it watches", m.id, m.name.c_str(), mode_name());
  env_.note(CoreNote{3, 0, m.name + " is watching", "There's no free seat for them in this mode."});
}

// Applies new match settings until the match starts. Seats are only reshuffled when the number of
// seats changes, but every call clears the guests' ready flags.
void Host::set_config(std::uint8_t mode, std::int32_t stage, std::int32_t handicap_red,
                      std::int32_t handicap_blue) {
  if (started_) return;
  config_.mode = mode;
  // The upper limit of 254 also keeps the stage inside the single byte that roster() and start()
  // narrow it to.
  config_.stage = std::clamp(stage, 0, mode == 2 ? 29 : 254);
  const auto clamp_handicap = [mode](std::int32_t v) {
    // Handicaps exist only in mode 0; the other modes force them to 0.
    return static_cast<std::uint8_t>(mode == 0 ? std::clamp(v, 0, 10) : 0);
  };
  config_.handicap_red = clamp_handicap(handicap_red);
  config_.handicap_blue = clamp_handicap(handicap_blue);
  const std::int32_t seats = mode == 1 ? 4 : 2;
  if (seats != seat_count_) {
    seat_count_ = seats;
    // Ids of members whose seat no longer exists. They are given new seats only after the host has
    // one, so that they can't take the last free seat from it.
    std::vector<std::uint32_t> displaced;
    for (Member& m : members_) {
      if (m.seat >= seat_count_) {
        m.seat = -1;
        m.chose_seat = false;
        m.ready = false;
        displaced.push_back(m.id);
      }
    }
    Member& self = host_record();
    if (self.seat < 0) {
      const std::int32_t free = lowest_free_seat();
      if (free >= 0) {
        self.seat = free;
      } else {
        // No seat is free, so a guest has to give one up. A guest who didn't pick their seat goes
        // before one who did; between equals the higher seat goes. With seat 0 chosen and seat 1
        // merely assigned, seat 1 is given to the host.
        Member* give = nullptr;
        for (Member& m : members_) {
          if (m.is_host || m.gone || m.seat < 0) continue;
          if (give == nullptr || (give->chose_seat && !m.chose_seat) ||
              (give->chose_seat == m.chose_seat && m.seat > give->seat)) {
            give = &m;
          }
        }
        if (give != nullptr) {
          // The seat number must be saved before the guest's record is cleared, since the host
          // takes it over below.
          const std::int32_t seat = give->seat;
          give->seat = -1;
          give->chose_seat = false;
          give->ready = false;
          announce_watcher(*give);
          host_record().seat = seat;
        } else {
          host_record().seat = 0;
        }
      }
    }
    // Displaced guests are handled in member order. Going from four seats to two with the host in
    // seat 0 and a guest in seat 1, the guests from seats 2 and 3 find nothing free and become
    // watchers.
    for (const std::uint32_t id : displaced) {
      Member* m = member_by_id(id);
      if (m == nullptr || m->gone || m->spectator || !m->verified) continue;
      const std::int32_t free = lowest_free_seat();
      if (free >= 0) {
        m->seat = free;
      } else {
        announce_watcher(*m);
      }
    }
    // host_seat_ duplicates the seat in the host's record and has to follow each change to it.
    host_seat_ = host_record().seat;
  }
  // Guests have to confirm again under the new settings. The host's flag stays unless it lost its
  // seat above.
  for (Member& m : members_) {
    if (!m.is_host) m.ready = false;
  }
  roster_changed();
}

// Sets the host's own flag. Without a seat the request counts as not ready, and the roster is only
// marked changed when the flag really flips.
void Host::set_ready(bool value) {
  if (started_) return;
  Member& self = host_record();
  const bool v = value && self.seat >= 0;
  if (v != self.ready) {
    self.ready = v;
    roster_changed();
  }
}

// The host can only move to a free seat; it never swaps with a guest. Its own current seat counts
// as taken, so asking for that changes nothing.
void Host::take_slot(std::int32_t seat) {
  if (started_ || seat < 0 || seat >= seat_count_ || seat_taken(seat)) return;
  Member& self = host_record();
  self.seat = seat;
  self.ready = false;
  host_seat_ = seat;
  roster_changed();
}

// Handles a guest's lobby request: kind 2 sets the ready flag, kind 1 asks for a seat or gives it
// up. Requests after the start are ignored.
void Host::on_request(Member& m, const Request& request) {
  if (started_) return;
  if (request.kind == 2) {
    // Asking to be ready without a seat or with differing content is stored as not ready, rather
    // than ignored, so it also clears an earlier flag.
    const bool wanted = request.value != 0 && m.seat >= 0 && m.content_ok;
    if (wanted != m.ready) {
      m.ready = wanted;
      roster_changed();
    }
    return;
  }
  if (request.kind != 1 || m.spectator) return;
  // Read as a signed byte, 255 becomes -1, and any negative value means leaving the seat.
  const auto value = static_cast<std::int8_t>(request.value);
  if (value < 0) {
    if (m.seat >= 0 || m.chose_seat) {
      m.seat = -1;
      m.chose_seat = false;
      m.ready = false;
      roster_changed();
    } else {
      const bool was_ready = m.ready;
      m.chose_seat = false;
      m.ready = false;
      if (was_ready) roster_changed();
    }
    return;
  }
  if (value >= seat_count_ || value == m.seat) return;
  for (Member& other : members_) {
    if (&other == &m || other.gone || other.seat != value) continue;
    // An occupant who is the host, picked the seat or is ready keeps it. Otherwise the two swap: a
    // guest in seat 3 asking for seat 1 sends its occupant to seat 3, and a guest with no seat
    // leaves the occupant without one.
    if (other.is_host || other.chose_seat || other.ready) return;
    other.seat = m.seat;
    other.ready = false;
    break;
  }
  m.seat = value;
  // Marks the seat as picked, which protects it from later swaps and makes set_config() prefer to
  // take another guest's.
  m.chose_seat = true;
  m.ready = false;
  roster_changed();
}

void Host::maybe_auto_start(std::int64_t now) {
  if (config_.auto_start != 1 || started_ || ended_ || !can_start()) return;
  // Without a configured number of members, a full set of seats is enough.
  const std::int32_t expected = config_.expected_members > 0 ? config_.expected_members : seat_count_;
  if (count_verified() < expected) return;
  for (const Member& m : members_) {
    if (m.is_host || !m.verified || m.gone || m.seat < 0) continue;
    // Each seated guest must have reported its downlink and been here for 1.5 seconds, so that
    // start() has a measured path to choose the input delay from.
    if (m.reported_downlink == 0 || now - m.joined_at < 1'500'000'000) return;
  }
  start(now);
}

// Freezes the lobby into match_, resets the seat inputs, picks the host's delay and then tells
// guests and game. On a refusal it returns false before touching any match state.
bool Host::start(std::int64_t now) {
  if (!can_start()) return false;
  // A START that the guests' decoder refuses would leave every guest
  // waiting for a match that never comes: refuse to start instead.
  if (config_.synced_settings.size() > kMaxStartSettings || config_.mods.size() > kMaxStartMods) {
    const bool settings = config_.synced_settings.size() > kMaxStartSettings;
    logf("start refused: the %s text is %zu bytes (at most %zu)", settings ? "synced settings" : "mods",
         settings ? config_.synced_settings.size() : config_.mods.size(),
         settings ? kMaxStartSettings : kMaxStartMods);
    env_.note(CoreNote{3, 2, "The match can't start",
                       settings ? "The synchronised settings are too long to send to the other players."
                                : "The list of mods is too long to send to the other players."});
    return false;
  }
  match_ = MatchConfig{};
  // A configured tag of 0 is replaced, so a running match has a nonzero tag.
  match_.tag = config_.tag != 0 ? config_.tag : 1;
  match_.seed = config_.seed;
  match_.mode = config_.mode;
  match_.stage = static_cast<std::uint8_t>(config_.stage);
  match_.seats = static_cast<std::uint8_t>(seat_count_);
  // One bit per seat: two seats give binary 11, four give 1111.
  match_.slotMask = static_cast<std::uint8_t>((1u << seat_count_) - 1);
  // This must run while started_ is still false, because member_in_seat() reads this very table
  // once it is true.
  for (std::int32_t i = 0; i < 4; ++i) {
    match_.members[static_cast<std::size_t>(i)] = i < seat_count_ ? member_in_seat(i) : kNoMember;
  }
  match_.handicap = {config_.handicap_red, config_.handicap_blue};
  match_.tickOrder = config_.tick_order;
  match_.simK = config_.simK;
  match_.interval = 30;
  match_.maxDelay = 8;
  match_.synced = config_.synced_hash;
  match_.settings = config_.synced_settings;
  match_.build = config_.build;
  match_.content = config_.content;
  match_.mods = config_.mods;

  started_ = true;
  host_seat_ = host_record().seat;
  for (std::int32_t i = 0; i < 4; ++i) {
    SeatInputs& s = seats_[static_cast<std::size_t>(i)];
    s = SeatInputs{};
    s.in_use = i < seat_count_;
    s.member = match_.members[static_cast<std::size_t>(i)];
  }

  // The delay in ticks: a configured value wins, otherwise the slowest seated guest's downlink
  // decides. If no guest has reported one, 2 stays.
  std::int32_t d = 2;
  if (config_.fixed_input_delay >= 1) {
    d = config_.fixed_input_delay;
  } else {
    std::int64_t largest = -1;
    for (const Member& m : members_) {
      if (m.is_host || !m.verified || m.spectator || m.seat < 0 || m.reported_downlink == 0) continue;
      // Reports are in tenths of a millisecond; times 100 gives microseconds, so 250 becomes
      // 25,000.
      largest = std::max<std::int64_t>(largest, std::int64_t{m.reported_downlink} * 100);
    }
    if (largest >= 0) d = delay_for_path(largest);
  }
  delay_.max = 8;
  delay_.reset(d, now);
  d = delay_.current;
  last_delay_check_ = now;
  last_local_tick_ = 0;
  previous_pad_ = PadRecord{};
  // The host's first pad lands d ticks after the tick it was read for, so nothing would ever fill
  // ticks 1 to d, and assembly would wait forever. With d = 3, ticks 1 to 3 get blank pads and the
  // pad read at tick 1 goes to tick 4.
  for (std::int32_t t = 1; t <= d; ++t) store_input(host_seat_, static_cast<std::uint32_t>(t), PadRecord{}, now);
  last_local_tick_ = static_cast<std::uint32_t>(d);
  logf("delay slot=%d d=%d path_us=%lld reason=init", host_seat_, d,
       static_cast<long long>(downlink_path_us()));

  {
    // The shared copy is complete before the started event is queued, so whoever handles that
    // event finds the configuration in place. The block ends the lock before anything is sent.
    SharedState& shared = env_.shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.config = match_;
    shared.local_seat = host_seat_;
  }
  std::vector<std::uint8_t> out;
  encode_start(out, 0, match_);
  broadcast(out);
  GameEvent started;
  started.kind = EventKind::started;
  env_.queue_event(started);
  env_.note(CoreNote{1, 0, "", ""});

  std::string seats;
  for (std::int32_t i = 0; i < seat_count_; ++i) {
    char item[32];
    std::snprintf(item, sizeof item, "%s%d:%u", i == 0 ? "" : ",", i, match_.members[static_cast<std::size_t>(i)]);
    seats += item;
  }
  logf("start mode=%s stage=%u seats=%s seed=%u tag=%08x", mode_name(), static_cast<unsigned>(match_.stage),
       seats.c_str(), match_.seed, match_.tag);
  // Comes after started_ is set, so the roster that follows tells guests the match is running.
  roster_changed();
  return true;
}

// The host's delay comes from its own controller, a guest's from its latest input message. Seats
// outside a running match give 0.
std::int32_t Host::input_delay_of_seat(std::int32_t seat) const {
  if (seat == host_seat_) return delay_.current;
  if (!started_ || seat < 0 || seat >= seat_count_) return 0;
  const Member* m = find_member(match_.members[static_cast<std::size_t>(seat)]);
  return m != nullptr ? m->reported_delay : 0;
}

// The largest of the guests' minimum round trips. Guests without a clock estimate are skipped, so
// 0 can also mean that nothing has been measured.
std::uint32_t Host::max_round_trip_us() const {
  std::uint32_t largest = 0;
  for (const Member& m : members_) {
    if (m.is_host || !m.verified || !m.clock.ready()) continue;
    largest = std::max(largest, static_cast<std::uint32_t>(std::max(m.clock.min_rtt(), 0)));
  }
  return largest;
}

}  // namespace qstl::session
