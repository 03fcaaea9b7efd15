// The guest side of a match: the handshake, the lobby, the match's ticks,
// inputs, delay and barriers, and every way the session ends.
#include "qstl/session/guest.h"

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "qstl/session/test_bot_secret.h"

namespace qstl::session {

namespace {

// Runs a guest's connection to its host as a state machine driven by network events, session
// commands and the periodic service() call. HELLO goes out on connection, WELCOME opens the lobby
// requests and START begins the ticks. From then on commands fill a ring of local pads, which
// send_input() repeats until acknowledged, while TICKS messages feed the clock, the delay and the
// event queue. Results leave as queued events, notes and SharedState fields. end_session()
// finishes the session at once, whereas record_end() lets a started match run on after its host is
// gone.
constexpr const char* kHostGoneDuring = "The match can't go on without the host.";
constexpr const char* kLobbyClosed = "The host closed the lobby.";
constexpr const char* kRefused = "The host refused the connection.";
constexpr const char* kRemoved = "The host removed you from the game.";
constexpr const char* kDisconnected = "You were disconnected from the game.";

const char* reason_name(std::uint32_t reason) {
  switch (reason) {
    case 1:
      return "left";
    case 2:
      return "timeout";
    case 3:
      return "kicked";
    default:
      return "host";
  }
}

}  // namespace

// The assert vanishes in builds with NDEBUG, so on_connected() repeats the test before a HELLO
// could carry the secret.
Guest::Guest(CoreEnv& env, GuestConfig config) : env_(env), config_(std::move(config)) {
  // The bots' secrets are public: a real join never presents one.
  assert(config_.test_bot != 0 || !is_test_bot_secret(config_.secret));
}

// Packs microseconds into 16 bits as units of 100, rounded up: 250 becomes 3 and 6,553,500 becomes
// 65,535, with larger values held there. The result is at least 1 because send_input() uses 0 for
// "no samples yet".
std::uint16_t Guest::down_p99_field(std::int32_t v) {
  if (v < 1) return 1;
  if (v >= 6'553'501) return 0xFFFF;
  return static_cast<std::uint16_t>((v + 99) / 100);
}

// Lines longer than 511 characters are cut, as vsnprintf keeps the last byte of the buffer for the
// terminator.
void Guest::logf(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  env_.log(line);
}

// The final end: ended_ makes it run once, and later datagrams, inputs and service passes then do
// nothing. Code 4 also publishes the desync record gathered by on_desync().
void Guest::end_session(std::int32_t code, const std::string& key, const std::string& message) {
  if (ended_) return;
  ended_ = true;
  {
    SharedState& shared = env_.shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    EndRecord& end = shared.end;
    if (code == 4) {
      end.tick = desync_.tick;
      end.seat = desync_.seat;
      end.host_total = desync_.host_value;
      end.peer_total = desync_.peer_value;
      end.host_line = desync_.host_line;
    }
    end.code = code;
    end.key = key;
    // A message already left by record_end() is kept unless this is a desync. If the host vanished
    // and the player then leaves, the code becomes 1 and the key "left", but the text still tells
    // of the host.
    if (code == 4 || end.message.empty()) end.message = message;
  }
  // The shared lock is released by now, so queue_event() and note() run without it. The record is
  // complete before the event that announces it.
  GameEvent event;
  event.kind = EventKind::ended;
  env_.queue_event(event);
  env_.note(CoreNote{2, 0, "", ""});
}

// Ends the session, except when a started match loses its host (codes 2 and 5). Then it only sets
// host_gone_ and records the reason, sending no ended event, so ticks already received can still
// be played. The first recorded reason stays; later ones don't replace it.
void Guest::record_end(std::int32_t code, const std::string& key, const std::string& message) {
  if (ended_) return;
  if (started_ && (code == 2 || code == 5)) {
    host_gone_ = true;
    SharedState& shared = env_.shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.end.code == 0) {
      shared.end.code = code;
      shared.end.key = key;
      shared.end.message = message;
    }
    return;
  }
  end_session(code, key, message);
}

// Without a host link the message is dropped silently. Uncounted messages, such as BYE and desync
// lines, are sent but left out of bytes_sent_.
void Guest::send_reliable(const std::vector<std::uint8_t>& bytes, bool counted) {
  if (host_link_ == 0) return;
  if (counted) bytes_sent_ += bytes.size();
  env_.send_message(host_link_, true, bytes, true);
}

void Guest::on_connected(std::uint32_t link, std::uint32_t tag, std::int64_t now, const std::string& description) {
  // The first accepted link is the host for as long as it lasts; further connections are ignored
  // while it is up.
  if (host_link_ != 0 || ended_) return;
  if (!env_.is_own_attempt(link)) {
    // Only a link this machine opened leads to its host; a stranger's
    // inbound connection would otherwise receive the join secret.
    logf("ignoring connection %u that this machine did not open", link);
    env_.disconnect(link, 0);
    return;
  }
  if (config_.test_bot == 0 && is_test_bot_secret(config_.secret)) {
    logf("refusing to join with a test bot's secret");
    env_.disconnect(link, 0);
    return;
  }
  // Must be set before send_reliable(), which drops everything while the link is 0. The silence
  // timer in service() starts from the time set next.
  host_link_ = link;
  last_heard_ = now;
  Hello hello;
  hello.protocol = 1;
  hello.member = config_.member;
  hello.secret = config_.secret;
  hello.spectate = config_.spectate != 0 ? 1 : 0;
  hello.name = config_.name;
  hello.build = config_.build;
  hello.content = config_.content;
  hello.mods = config_.mods;
  std::vector<std::uint8_t> out;
  encode_hello(out, 0, hello);
  send_reliable(out, true);
  hello_sent_ = true;
}

// The link is cleared even when the session has already ended, so nothing more is sent on it. How
// far the guest had got picks the outcome: a running match only records the loss, a lobby closes,
// and before WELCOME it counts as a failed connection.
void Guest::on_disconnected(std::uint32_t link, const std::string& reason, std::int64_t now) {
  if (link == 0 || link != host_link_) return;
  host_link_ = 0;
  logf("peer 0 disconnected reason=%s", escape_controls(reason).c_str());
  if (ended_) return;
  if (started_) {
    record_end(2, "host_left", kHostGoneDuring);
  } else if (welcomed_) {
    end_session(2, "host_left", kLobbyClosed);
  } else {
    end_session(5, "error", "Couldn't connect to the host.");
  }
}

void Guest::on_lobby_host_left(std::int64_t now) {
  if (ended_) return;
  if (!started_) {
    end_session(2, "host_left", kLobbyClosed);
    return;
  }
  // The lobby's word alone doesn't end a match whose host was heard within the last second. The
  // notice is noted, and service() acts on it once the link is gone or has been silent for a full
  // second.
  if (host_link_ != 0 && !host_gone_ && now - last_heard_ <= 999'999'999) {
    if (!lobby_left_logged_) {
      lobby_left_logged_ = true;
      logf("lobby says the host left; the match ends once its connection is silent");
    }
    lobby_left_notice_ = now;
    return;
  }
  record_end(2, "host_left", kHostGoneDuring);
}

void Guest::on_datagram(std::uint32_t link, const std::uint8_t* data, std::size_t size, std::int64_t receive_time,
                        std::int64_t now) {
  // Only the host's link counts, and nothing is handled after the end.
  if (link == 0 || link != host_link_ || ended_) return;
  bytes_received_ += size;
  Header header;
  if (check_header(data, size, header) != DecodeResult::ok) return;
  // Tag 0 marks messages outside a match; other tags must equal the running match's, so leftovers
  // of another match are dropped. Such packets don't refresh last_heard_ either, so they can't
  // hide a silent host.
  if (header.tag != 0 && !(started_ && header.tag == match_.tag)) return;
  last_heard_ = now;
  switch (static_cast<MsgType>(header.type)) {
    case MsgType::WELCOME: {
      Welcome welcome;
      if (decode_welcome(data, size, welcome) != DecodeResult::ok) break;
      welcomed_ = true;
      spectator_ = welcome.role == 2;
      env_.note(CoreNote{4, 0, "", ""});
      break;
    }
    case MsgType::REFUSE: {
      Refuse refuse;
      std::string text = kRefused;
      // The stock text stands when the message can't be decoded or carries no text.
      if (decode_refuse(data, size, refuse) == DecodeResult::ok && !refuse.text.empty()) text = refuse.text;
      logf("the host refused the connection: %s", escape_controls(text).c_str());
      end_session(6, "error", text);
      break;
    }
    case MsgType::ROSTER: {
      Roster roster;
      if (decode_roster(data, size, roster) == DecodeResult::ok) on_roster(roster, now);
      break;
    }
    case MsgType::START: {
      // A repeated START is ignored, as running on_start() again would reset the delay and the
      // queued inputs of a match in progress.
      if (started_) break;
      MatchConfig config;
      if (decode_start(data, size, config) != DecodeResult::ok) {
        logf("bad START from the host");
        break;
      }
      on_start(config, now);
      break;
    }
    case MsgType::BARRIER: {
      Barrier barrier;
      if (decode_barrier(data, size, barrier) != DecodeResult::ok) break;
      // Dividing by 1000 gives wrapping 32-bit microseconds, the form in which TICKS passes its
      // barrier time to the same method.
      on_barrier(barrier.tick, barrier.seq, static_cast<std::uint32_t>(barrier.time / 1000), now);
      break;
    }
    case MsgType::DROP: {
      Drop drop;
      if (decode_drop(data, size, drop) == DecodeResult::ok) on_drop(drop);
      break;
    }
    case MsgType::DESYNC: {
      Desync desync;
      if (decode_desync(data, size, desync) == DecodeResult::ok) on_desync(desync, now);
      break;
    }
    case MsgType::DESYNC_LINE: {
      DesyncLine line;
      if (decode_desync_line(data, size, line) != DecodeResult::ok) break;
      if (desync_deadline_ == 0) {
        desync_.tick = line.tick;
        desync_.host_line = line.text;
      } else if (line.tick == desync_.tick) {
        desync_.host_line = line.text;
      }
      break;
    }
    case MsgType::END: {
      EndNotice end;
      if (decode_end(data, size, end) == DecodeResult::ok) on_end(end);
      break;
    }
    case MsgType::BYE:
      if (started_) {
        record_end(2, "host_left", kHostGoneDuring);
      } else {
        end_session(2, "host_left", kLobbyClosed);
      }
      break;
    case MsgType::TICKS: {
      TicksMsg ticks;
      if (decode_ticks(data, size, ticks) == DecodeResult::ok) on_ticks(ticks, receive_time, now);
      break;
    }
    default:
      break;
  }
}

// Returns 255 both for a member that is not listed and for one listed without a seat; the flag
// tells the two apart.
std::int32_t Guest::own_roster_seat(bool& present) const {
  present = false;
  for (const RosterEntry& e : roster_.entries) {
    if (e.member == config_.member) {
      present = true;
      return e.seat;
    }
  }
  return 255;
}

void Guest::on_roster(const Roster& incoming, std::int64_t now) {
  // An older roster arriving late is dropped. An equal revision is still taken.
  if (incoming.revision < roster_.revision) return;
  bool lost = false;
  // Has to compare before roster_ is overwritten below. The notice is due only when the seat count
  // shrinks and this member had a seat: going from 4 seats to 2 with seat 3 turned into 255
  // counts, but being unseated at an unchanged count does not.
  if (!spectator_ && roster_.seats != 0 && incoming.seats < roster_.seats) {
    bool present = false;
    const std::int32_t before = own_roster_seat(present);
    if (present && before != 255) {
      bool now_present = false;
      std::int32_t after = 255;
      for (const RosterEntry& e : incoming.entries) {
        if (e.member == config_.member) {
          now_present = true;
          after = e.seat;
        }
      }
      lost = !now_present || after == 255;
    }
  }
  roster_ = incoming;
  // Names and statuses come from the host: cleaned like every peer text.
  for (RosterEntry& e : roster_.entries) {
    e.name = sanitize_name(e.name);
    e.status = sanitize_text(e.status, kStatusBytes);
  }
  env_.note(CoreNote{0, 0, "", ""});
  if (lost) env_.note(CoreNote{3, 0, "You're watching", "The new mode has no free seat for you."});
  lobby_requests(now);
}

void Guest::send_request(std::uint8_t kind, std::uint8_t value) {
  if (host_link_ == 0 || !welcomed_) return;
  std::vector<std::uint8_t> out;
  encode_request(out, tag_now(), Request{kind, value});
  send_reliable(out, true);
}

void Guest::set_ready(bool value) {
  // A choice by hand switches automatic readiness off; otherwise the next lobby pass would set a
  // player who just cancelled to ready again.
  config_.auto_ready = 0;
  send_request(2, value ? 1 : 0);
}

void Guest::take_slot(std::int32_t seat) {
  // Drops the configured seat wish, or lobby_requests() would keep asking to move back to it.
  config_.wanted_seat = -1;
  send_request(1, static_cast<std::uint8_t>(seat));
}

// Compares the roster with the configured wishes and asks the host for what still differs. It runs
// on each accepted roster and about twice a second from service(), so an unanswered request is
// made again. Readiness waits until the wanted seat is reached.
void Guest::lobby_requests(std::int64_t now) {
  if (started_ || !welcomed_ || spectator_) return;
  bool present = false;
  const std::int32_t seat = own_roster_seat(present);
  if (!present) return;
  if (config_.wanted_seat >= 0 && config_.wanted_seat != seat) {
    // INT64_MIN means "never asked" and must be tested first, since subtracting it from now would
    // overflow. Repeats are at least 250 ms apart.
    if (last_seat_request_ == INT64_MIN || now - last_seat_request_ > 249'999'999) {
      last_seat_request_ = now;
      send_request(1, static_cast<std::uint8_t>(config_.wanted_seat));
    }
    return;
  }
  if (config_.auto_ready == 0 || seat == 255) return;
  for (const RosterEntry& e : roster_.entries) {
    if (e.member != config_.member) continue;
    if ((e.flags & RosterEntry::kContentMatches) != 0 && (e.flags & RosterEntry::kReady) == 0) send_request(2, 1);
  }
}

void Guest::on_start(const MatchConfig& config, std::int64_t now) {
  match_ = config;
  started_ = true;
  local_seat_ = -1;
  if (!spectator_) {
    // The seat is found by member number; without a match local_seat_ stays -1 and this machine
    // only watches.
    for (std::int32_t i = 0; i < match_.seats && i < 4; ++i) {
      if (match_.members[static_cast<std::size_t>(i)] == config_.member) local_seat_ = i;
    }
  }
  if (local_seat_ >= 0) {
    std::int32_t d = 2;
    std::int64_t path = 0;
    const bool samples = downlink_.size() != 0;
    // Estimates the one-way trip to the host as half the smallest round trip, then adds the slow
    // end of the downlink times. A fixed delay from the configuration wins over this, and without
    // samples the delay is 2.
    if (samples) path = std::int64_t{clock_.min_rtt()} / 2 + downlink_.p99(now);
    if (config_.fixed_input_delay >= 1) {
      d = config_.fixed_input_delay;
    } else if (samples && clock_.ready()) {
      d = path < 0 ? 2 : delay_for_path(path);
    }
    delay_.max = 8;
    delay_.reset(d, now);
    // Read back from the controller, so the slots filled below match the delay it really holds.
    d = delay_.current;
    last_delay_check_ = now;
    // No pad can be sampled in time for the first d ticks, so they get neutral ones. With d = 3,
    // ticks 1 to 3 are neutral and the input sampled at tick 1 is queued for tick 4.
    for (std::int32_t t = 1; t <= d; ++t) {
      local_[static_cast<std::size_t>(t) % kLocalSlots] = LocalSlot{static_cast<std::uint32_t>(t), PadRecord{}};
    }
    last_queued_ = static_cast<std::uint32_t>(d);
    previous_pad_ = PadRecord{};
    logf("delay slot=%d d=%d path_us=%u reason=init", local_seat_, d,
         static_cast<unsigned>(samples ? path : 0));
  }
  {
    // The configuration and seat are published before the started event, so whoever handles that
    // event finds them in place.
    SharedState& shared = env_.shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.config = match_;
    shared.local_seat = local_seat_;
  }
  GameEvent event;
  event.kind = EventKind::started;
  env_.queue_event(event);
  env_.note(CoreNote{1, 0, "", ""});
  send_input(now);
}

void Guest::on_ticks(const TicksMsg& t, std::int64_t receive_time, std::int64_t now) {
  const auto r_us = static_cast<std::uint32_t>(receive_time / 1000);
  // The four times of one round trip: our send time echoed back, the host's receive time (its send
  // time less the hold), its send time, and our receive time.
  if (t.echo_us != 0) clock_.add_sample(now, t.echo_us, t.sent_us - t.hold_us, t.sent_us, r_us);
  last_ticks_us_ = t.sent_us;
  last_ticks_time_ = receive_time;
  if (clock_.ready()) {
    // Adding the offset turns our receive time into host time; less the host's send time this is
    // the one-way trip. The unsigned sums wrap, and the cast to signed gives the true small
    // difference.
    downlink_.add(now, static_cast<std::int32_t>(r_us + static_cast<std::uint32_t>(clock_.offset()) - t.sent_us));
  }
  if (!started_) return;
  up_ms_ = t.up_ms;
  down_ms_ = t.down_ms;
  late_ = t.late;
  env_.shared().waiting[0].store(t.waiting, std::memory_order_relaxed);
  // Ticks for another set of seats are not used, and the message's barrier and phase data are
  // skipped with them.
  if (!t.ticks.empty() && t.slotMask != match_.slotMask) return;
  for (std::size_t k = 0; k < t.ticks.size(); ++k) {
    const std::uint32_t f = t.first + static_cast<std::uint32_t>(k);
    // The host may repeat ticks, so those already acknowledged or held are skipped. This test also
    // keeps f - ack_ below from wrapping.
    if (f <= ack_ || received_.count(f) != 0) continue;
    if (f - ack_ > kMaxAhead) break;
    received_.insert(f);
    GameEvent event;
    event.kind = EventKind::tick_inputs;
    event.a = f;
    event.c = t.slotMask;
    event.pads = t.ticks[k].pads;
    env_.queue_event(event);
  }
  // Moves ack_ over the unbroken run only. With ack_ at 12, a tick 14 is queued for the game but
  // held here; once 13 arrives, ack_ goes to 14 and both leave the set.
  while (!received_.empty() && *received_.begin() == ack_ + 1) {
    received_.erase(received_.begin());
    ++ack_;
  }
  if ((t.flags & TicksMsg::kHasBarrier) != 0) on_barrier(t.barrier_tick, t.barrier_seq, t.barrier_us, now);
  if (config_.phase_sync != 0 && clock_.ready()) phase_.on_ticks(now, t, clock_, env_);
}

void Guest::on_barrier(std::uint32_t tick, std::uint16_t seq, std::uint32_t host_us, std::int64_t now) {
  // Releases come in their own message and again inside TICKS, so the sequence number lets each
  // through once.
  if (seq <= last_barrier_seq_) return;
  last_barrier_seq_ = seq;
  std::int64_t moment = now;
  if (clock_.ready()) {
    // Turns the host's time into a local moment. With host_us 5,000,000, local time 3,000,000 and
    // offset 1,990,000 the gap is 10,000, so the release falls 10 ms from now. Without a ready
    // clock it is now.
    const auto gap = static_cast<std::int32_t>(host_us - static_cast<std::uint32_t>(now / 1000) -
                                               static_cast<std::uint32_t>(clock_.offset()));
    moment = now + std::int64_t{gap} * 1000;
  }
  GameEvent event;
  event.kind = EventKind::barrier_release;
  event.a = tick;
  event.b = seq;
  event.d = moment;
  env_.queue_event(event);
  barrier_seen_ = true;
  barrier_time_ = now;
  barrier_tick_ = tick;
  phase_.on_barrier_release(tick, now);
  // Gives the controller its chance to lower the delay at a barrier; a change is logged as
  // "boundary".
  if (local_seat_ >= 0 && delay_.step_down() == DelayController::kBoundary) {
    logf("delay slot=%d d=%d path_us=0 reason=boundary", local_seat_, delay_.current);
  }
}

void Guest::on_drop(const Drop& drop) {
  logf("drop slot=%d tick=%u reason=%s", drop.seat, drop.tick, reason_name(drop.reason));
  // The drop of our own seat ends the session here, whereas another player's only becomes an event
  // and a notice.
  if (drop.seat == local_seat_) {
    end_session(5, "dropped", kDisconnected);
    return;
  }
  GameEvent event;
  event.kind = EventKind::seat_dropped;
  event.a = drop.tick;
  event.c = drop.seat;
  env_.queue_event(event);
  std::string name = "A player";
  for (const RosterEntry& e : roster_.entries) {
    if (e.seat == drop.seat) name = e.name;
  }
  env_.note(CoreNote{3, 2, name + " left the game", "Their captain stands still for the rest of the match."});
}

void Guest::on_desync(const Desync& d, std::int64_t now) {
  // A set deadline means a desync is already being handled, and the first one counts.
  if (desync_deadline_ != 0) return;
  const Line* line = nullptr;
  for (const Line& l : lines_) {
    if (l.tick == d.tick) line = &l;
  }
  if (line != nullptr) {
    std::vector<std::uint8_t> out;
    encode_desync_line(out, match_.tag, DesyncLine{d.tick, line->text});
    send_reliable(out, false);
  }
  desync_ = DesyncRecord{};
  desync_.tick = d.tick;
  desync_.seat = d.seat;
  desync_.host_value = d.host_value;
  desync_.peer_value = d.peer_value;
  char message[128];
  std::snprintf(message, sizeof message,
                d.seat == 255 ? "Your game went out of sync at tick %u. The players go on without you."
                              : "Desync at tick %u. The match was stopped on every machine.",
                d.tick);
  desync_.message = message;
  // Leaves half a second for the host's checksum line to arrive before service() ends the session
  // with code 4.
  desync_deadline_ = now + 500'000'000;
}

void Guest::on_end(const EndNotice& end) {
  // Code 8 is handled like a lost host: the match runs on and the reason is recorded under code 2,
  // unless one is there already.
  if (end.code == 8) {
    host_gone_ = true;
    SharedState& shared = env_.shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.end.code == 0) {
      shared.end.code = 2;
      shared.end.key = "host_left";
      shared.end.message = kHostGoneDuring;
    }
    return;
  }
  // Removal by the host ends even a running match at once, as does any end notice in the lobby.
  if (end.code == 3 || !started_) {
    const bool removed = end.code == 3;
    const std::string text = !end.text.empty() ? end.text : removed ? kRemoved : kHostGoneDuring;
    end_session(removed ? 3 : 2, removed ? "dropped" : "host_left", text);
    return;
  }
  record_end(2, "host_left", kHostGoneDuring);
}

void Guest::on_command(const SessionCommand& command, std::int64_t now) {
  switch (command.kind) {
    case CommandKind::input: {
      if (!started_ || local_seat_ < 0 || ended_) return;
      check_delay(now);
      const std::uint32_t e = command.a + static_cast<std::uint32_t>(delay_.current);
      // The pad sampled at tick a is meant for tick a + delay. If the delay rises from 3 to 5
      // between ticks 1 and 2, the target jumps from 4 to 7: ticks 5 and 6 repeat the previous pad
      // and 7 gets the new one. After a fall the target may be queued already; it is then left as
      // it is, because it may have been sent.
      if (last_queued_ < e) {
        for (std::uint32_t t = last_queued_ + 1; t < e; ++t) local_[t % kLocalSlots] = LocalSlot{t, previous_pad_};
        local_[e % kLocalSlots] = LocalSlot{e, command.pad};
        last_queued_ = e;
      }
      previous_pad_ = command.pad;
      send_input(now);
      break;
    }
    case CommandKind::tick_info:
      last_tick_info_ = command.a;
      if (command.d != 0) phase_.add_tick_info(command.a, command.d, command.e);
      // A watching machine gives no inputs, so its tick reports take their place in triggering
      // acknowledgements.
      if (started_ && local_seat_ < 0) send_input(now);
      break;
    case CommandKind::checksum:
      report_check_tick_ = command.a;
      report_check_value_ = command.c;
      // strnlen stops at the end of the array, since a text that fills it has no terminator.
      lines_.push_back(Line{command.a, std::string(command.text, strnlen(command.text, kCommandTextSize))});
      while (lines_.size() > 64) lines_.pop_front();
      break;
    case CommandKind::barrier:
      report_hold_tick_ = command.a;
      report_barrier_seq_ = static_cast<std::uint16_t>(command.b);
      send_input(now);
      break;
    case CommandKind::leave: {
      const auto reason = static_cast<std::uint8_t>(command.b);
      if (host_link_ != 0) {
        std::vector<std::uint8_t> out;
        // Before the start a leave request goes ahead of the BYE. The buffer is emptied in
        // between, so they travel as two messages.
        if (!started_) {
          encode_request(out, 0, Request{3, 0});
          send_reliable(out, false);
          out.clear();
        }
        encode_bye(out, tag_now(), Bye{reason});
        send_reliable(out, false);
      }
      // Other reasons only tell the host; the session here stays open.
      if (reason == 1) end_session(1, "left", "You left the game.");
      break;
    }
    default:
      break;
  }
}

// Sent unreliably, so each message repeats the full current state: every unacknowledged pad that
// fits, the barrier and the checksum report. A lost packet is made good by the next one, with no
// resend logic.
void Guest::send_input(std::int64_t now) {
  if (host_link_ == 0) return;
  InputMsg m;
  m.sent_us = static_cast<std::uint32_t>(now / 1000);
  m.echo_us = last_ticks_us_;
  // How long the last TICKS waited here, so that the host can take it out of the round trip.
  m.hold_us = last_ticks_time_ != 0 ? static_cast<std::uint32_t>((now - last_ticks_time_) / 1000) : 0;
  m.ack = ack_;
  if (started_ && local_seat_ >= 0) {
    m.seat = static_cast<std::uint8_t>(local_seat_);
    m.delay = static_cast<std::uint8_t>(delay_.current);
    // With ack_ at 10 and last_queued_ at 14, pads 11 to 14 go out and first is 11.
    for (std::uint32_t t = ack_ + 1; t <= last_queued_ && m.pads.size() < kMaxPadsPerMessage; ++t) {
      const LocalSlot& slot = local_[t % kLocalSlots];
      // The ring reuses slots, so the stored tick has to match. Stopping at a mismatch keeps the
      // pads consecutive, which the single first field relies on.
      if (slot.tick != t) break;
      m.pads.push_back(slot.pad);
    }
    m.first = m.pads.empty() ? 0 : ack_ + 1;
  } else {
    m.seat = 255;
    m.delay = 0;
  }
  m.hold_tick = report_hold_tick_;
  m.barrier_seq = report_barrier_seq_;
  m.check_tick = report_check_tick_;
  m.check_value = report_check_value_;
  m.down_p99 = downlink_.size() == 0 ? 0 : down_p99_field(downlink_.p99(now));
  std::vector<std::uint8_t> out;
  encode_input(out, tag_now(), m);
  env_.send_message(host_link_, false, out, true);
  bytes_sent_ += out.size();
  last_input_ = now;
  // Plans one early repeat 16.7 ms from now. service() clears it after sending, so an idle guest
  // falls back to the 33 ms rhythm.
  next_repeat_ = now + 16'700'000;
}

void Guest::check_delay(std::int64_t now) {
  // Runs at most once a second however often it is called. on_command() calls it before it picks
  // the target tick, so a change applies to that very input.
  if (!started_ || local_seat_ < 0 || now - last_delay_check_ <= 999'999'999) return;
  last_delay_check_ = now;
  const auto seat = static_cast<std::size_t>(local_seat_);
  std::int64_t path = -1;
  // The path is our uplink plus the slowest downlink: 20 ms up with 15 and 40 down gives 60,000
  // µs. Entries of 255 are skipped, and if our own uplink is 255 the path stays -1.
  if (up_ms_[seat] != 255) {
    std::int32_t down = 0;
    for (std::int32_t i = 0; i < match_.seats && i < 4; ++i) {
      const std::uint8_t v = down_ms_[static_cast<std::size_t>(i)];
      if (v != 255) down = std::max<std::int32_t>(down, v);
    }
    path = (std::int64_t{up_ms_[seat]} + down) * 1000;
  }
  const int reason = delay_.update(now, path, std::int32_t{late_[seat]} * 4);
  if (reason != DelayController::kNoChange) {
    logf("delay slot=%d d=%d path_us=%lld reason=%s", local_seat_, delay_.current,
         static_cast<long long>(std::max<std::int64_t>(path, 0)), reason == DelayController::kStall ? "stall" : "path");
    if (delay_.raw > delay_.max) {
      logf("delay slot=%d d=%d path_us=%lld reason=path capped", local_seat_, delay_.current,
           static_cast<long long>(std::max<std::int64_t>(path, 0)));
    }
  }
  // Told once per session, however often the wanted delay passes the limit.
  if (delay_.raw > delay_.max && !slow_notice_) {
    slow_notice_ = true;
    env_.note(CoreNote{3, 2, "Your connection is slow",
                       "The input delay is held at its limit of 8 ticks, so the game may pause now and then."});
  }
}

void Guest::service(std::int64_t now) {
  // Stands before the link checks, so a pending desync is still reported when the host disconnects
  // during the wait.
  if (desync_deadline_ != 0 && !ended_ && now >= desync_deadline_) {
    desync_deadline_ = 0;
    end_session(4, "desync", desync_.message);
    return;
  }
  if (ended_) return;
  if (lobby_left_notice_ != 0 && !host_gone_ && (host_link_ == 0 || now - last_heard_ >= 1'000'000'000)) {
    lobby_left_notice_ = 0;
    logf("the host's connection is silent too");
    record_end(2, "host_left", kHostGoneDuring);
    if (ended_) return;
  }
  if (host_link_ == 0) return;
  // Ten seconds without a valid packet count as a lost host. host_gone_ keeps a match that is
  // already running on without its host from reporting this again.
  if (hello_sent_ && !host_gone_ && now - last_heard_ >= 10'000'000'001) {
    logf("no packet from the host for 10 s");
    if (started_) {
      record_end(5, "error", kDisconnected);
    } else {
      end_session(5, "error", "Lost the connection to the host.");
    }
    return;
  }
  if (welcomed_ && !started_ && now - last_lobby_pass_ > 500'000'000) {
    last_lobby_pass_ = now;
    lobby_requests(now);
  }
  if (welcomed_) {
    if (next_repeat_ != 0 && now >= next_repeat_) {
      send_input(now);
      next_repeat_ = 0;
    } else if (now - last_input_ >= 33'000'000) {
      send_input(now);
    }
  }
  check_delay(now);
  if (config_.phase_sync != 0 && started_ && clock_.ready() && now - last_sync_log_ >= 1'000'000'000) {
    last_sync_log_ = now;
    logf("sync tick=%u offset_us=%d rtt_us=%u phase_us=%d slew_us=%d", last_tick_info_, clock_.offset(),
         static_cast<unsigned>(clock_.min_rtt()), static_cast<int>(phase_.latest_phase() / 1000),
         static_cast<int>(env_.clock_offset() / 1000));
  }
}

}  // namespace qstl::session
