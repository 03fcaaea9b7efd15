// The host's control of a running match: barriers, seat drops, the
// checksum comparison and desync stop, the time-outs, the end of the
// match, and the order of the periodic service.
#include <cstring>

#include "qstl/session/host.h"

namespace qstl::session {

// Any reason besides 1 to 3 reads as "host", such as the 4 that drop_slot passes.
const char* drop_reason_name(std::uint32_t reason) {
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

// Field a is the tick for ticks, checksums, barriers and the end of the match; b, c and d change
// meaning with the kind. Kinds not listed are ignored.
void Host::on_command(const SessionCommand& command, std::int64_t now) {
  switch (command.kind) {
    case CommandKind::input:
      local_input(command.a, command.pad, now);
      break;
    case CommandKind::tick_info:
      tick_info(command.a, command.d, now);
      break;
    case CommandKind::checksum:
      // strnlen stops at the array's size, so a text that fills it without a terminator is not
      // read past its end.
      on_checksum(command.a, command.c, std::string(command.text, strnlen(command.text, kCommandTextSize)), now);
      break;
    case CommandKind::barrier:
      on_barrier(command.a, static_cast<std::uint16_t>(command.b), now);
      break;
    case CommandKind::leave:
      leave(now);
      break;
    case CommandKind::end_match:
      finish(command.a, now);
      break;
    default:
      break;
  }
}

// Called when the host itself reaches a barrier, which can therefore not be released earlier.
// emplace keeps the first arrival time, so a repeated call does not restart the loading limit in
// watch_progress.
void Host::on_barrier(std::uint32_t tick, std::uint16_t seq, std::int64_t now) {
  host_record().reached_barrier = seq;
  barrier_table_[seq] = tick;
  loading_table_.emplace(seq, now);
  release_barriers(now);
}

// Sets bit l for each seat that has not reached the barrier: seats 1 and 3 still loading give
// binary 1010, which is 10. Dropped seats and gone members are skipped, so they cannot hold the
// others up.
std::uint8_t Host::barrier_waiting_mask(std::uint16_t seq) const {
  std::uint8_t mask = 0;
  for (std::int32_t l = 0; l < seat_count_; ++l) {
    const std::size_t i = static_cast<std::size_t>(l);
    if (seats_[i].dropped) continue;
    const Member* m = find_member(match_.members[i]);
    if (m == nullptr || m->gone) continue;
    if (m->reached_barrier < seq) mask = static_cast<std::uint8_t>(mask | 1u << l);
  }
  return mask;
}

// Releases strictly in sequence and loops, since one arrival or drop may free several barriers.
// The cast lets the 16-bit number wrap from 65535 to 0.
void Host::release_barriers(std::int64_t now) {
  if (!started_ || ended_) return;
  for (;;) {
    const auto n = static_cast<std::uint16_t>(released_.seq + 1);
    const auto entry = barrier_table_.find(n);
    if (entry == barrier_table_.end()) return;
    const std::uint8_t mask = barrier_waiting_mask(n);
    // Stored even when it is zero, so the shared state stops showing seats that have arrived.
    env_.shared().waiting[1].store(mask, std::memory_order_relaxed);
    if (mask != 0) return;
    const std::int64_t p = downlink_path_us();
    // The path is in microseconds, the margin in nanoseconds: one and a half paths plus 10 ms,
    // held between 30 and 300 ms. A path of 40'000 gives 60 + 10 = 70 ms, time for the message to
    // arrive before the common start.
    const std::int64_t margin = p < 13'334 ? 30'000'000 : p < 193'334 ? p * 1'500 + 10'000'000 : 300'000'000;
    released_ = Release{n, entry->second, now + margin};
    any_release_ = true;
    std::vector<std::uint8_t> out;
    encode_barrier(out, tag_now(), Barrier{released_.tick, n, static_cast<std::uint64_t>(released_.time)});
    broadcast(out);
    GameEvent event;
    event.kind = EventKind::barrier_release;
    event.a = released_.tick;
    event.b = n;
    event.d = released_.time;
    env_.queue_event(event);
    if (delay_.step_down() == DelayController::kBoundary) {
      logf("delay slot=%d d=%d path_us=%lld reason=boundary", host_seat_, delay_.current, static_cast<long long>(p));
    }
  }
}

// Ends a seat's part in the match from one tick that every machine is told. The host's own seat
// and a seat already dropped are left alone, so repeated calls send nothing.
void Host::drop_seat(std::int32_t seat, std::uint8_t reason, std::int64_t now) {
  if (!started_ || seat < 0 || seat >= seat_count_ || seat == host_seat_) return;
  SeatInputs& s = seats_[static_cast<std::size_t>(seat)];
  if (s.dropped) return;
  // The first tick past both the seat's contiguous inputs and the assembled ticks, so no tick
  // already settled changes: contiguous 120 and assembled 118 give 121.
  const std::uint32_t tick = std::max(s.contiguous, assembled_) + 1;
  s.dropped = true;
  s.drop_tick = tick;
  ++drop_seq_;
  drops_.push_back(DropRecord{tick, 1, static_cast<std::uint8_t>(seat), drop_seq_});
  std::vector<std::uint8_t> out;
  encode_drop(out, tag_now(), Drop{static_cast<std::uint8_t>(seat), tick, reason});
  broadcast(out);
  logf("drop slot=%d tick=%u reason=%s", seat, tick, drop_reason_name(reason));
  GameEvent event;
  event.kind = EventKind::seat_dropped;
  event.a = tick;
  event.c = static_cast<std::uint8_t>(seat);
  env_.queue_event(event);
  const Member* occupant = find_member(match_.members[static_cast<std::size_t>(seat)]);
  env_.note(CoreNote{3, 2, (occupant != nullptr ? occupant->name : std::string("Player")) + " left the game",
                     "Their captain stands still for the rest of the match."});
  // Must come after dropped is set. barrier_waiting_mask then skips the seat, and a barrier that
  // waited for it alone is released now.
  assemble_ticks(now);
  release_barriers(now);
}

void Host::drop_slot(std::int32_t seat, std::int64_t now) {
  if (seat < 0 || seat >= seat_count_ || seat == host_seat_ || !started_) return;
  const std::uint32_t id = match_.members[static_cast<std::size_t>(seat)];
  Member* m = member_by_id(id);
  if (m == nullptr || m->gone) {
    // remove_member returns at once for a gone member, so a seat whose player ended its session
    // has to be dropped directly.
    drop_seat(seat, 4, now);
    return;
  }
  if (m->connection != 0) {
    std::vector<std::uint8_t> out;
    encode_end(out, match_.tag, EndNotice{3, "The host removed you from the game."});
    send_control(m->connection, out);
  }
  remove_member(id, 4, now);
}

// Stores the host's value and then checks every verified guest, because a guest's checksum for
// this tick may have come first. Both histories are bounded, at 128 values and 64 lines.
void Host::on_checksum(std::uint32_t tick, std::uint32_t value, const std::string& line, std::int64_t now) {
  checksums_[tick] = value;
  while (checksums_.size() > 128) checksums_.erase(checksums_.begin());
  checksum_lines_.push_back(ChecksumLine{tick, line});
  while (checksum_lines_.size() > 64) checksum_lines_.pop_front();
  std::vector<std::uint32_t> ids;
  for (const Member& m : members_) {
    if (!m.is_host && m.verified && !m.gone) ids.push_back(m.id);
  }
  for (const std::uint32_t id : ids) {
    if (Member* m = member_by_id(id)) compare_checksum(*m, now);
  }
}

// Compares each reported tick once. compared_tick moves only when the host has a value for that
// tick, so a guest ahead of the host is compared on a later call.
void Host::compare_checksum(Member& m, std::int64_t now) {
  if (m.check_tick == 0 || m.check_tick == m.compared_tick || m.stopped) return;
  const auto it = checksums_.find(m.check_tick);
  if (it == checksums_.end()) return;
  m.compared_tick = m.check_tick;
  if (it->second != m.check_value) on_desync(m, m.check_tick, it->second, m.check_value, now);
}

// A spectator's mismatch stops that spectator alone, while a player's stops the match for
// everyone. Only the first player's desync is recorded.
void Host::on_desync(Member& m, std::uint32_t tick, std::uint32_t host_value, std::uint32_t peer_value,
                     std::int64_t now) {
  const std::int32_t seat = m.seat;
  const bool player = !m.spectator && seat >= 0 && seat < seat_count_ &&
                      match_.members[static_cast<std::size_t>(seat)] == m.id;
  if (!player) {
    std::vector<std::uint8_t> out;
    // 255 takes the place of a seat number, as a spectator has none.
    encode_desync(out, match_.tag, Desync{tick, 255, host_value, peer_value});
    send_control(m.connection, out);
    m.stopped = true;
    logf("spectator %u (%s) desynced at tick %u (host %08x, spectator %08x); it stops", m.id, m.name.c_str(), tick,
         host_value, peer_value);
    return;
  }
  if (desync_pending_) return;
  desync_pending_ = true;
  std::vector<std::uint8_t> out;
  encode_desync(out, match_.tag, Desync{tick, static_cast<std::uint8_t>(seat), host_value, peer_value});
  broadcast(out);
  std::string host_line;
  bool found = false;
  // If the tick has already left the bounded history, no line is sent and the record's host line
  // stays empty.
  for (const ChecksumLine& c : checksum_lines_) {
    if (c.tick == tick) {
      host_line = c.line;
      found = true;
    }
  }
  if (found) {
    out.clear();
    encode_desync_line(out, match_.tag, DesyncLine{tick, host_line});
    broadcast(out);
  }
  desync_ = DesyncRecord{};
  desync_.tick = tick;
  desync_.seat = static_cast<std::uint8_t>(seat);
  desync_.host_value = host_value;
  desync_.peer_value = peer_value;
  desync_.host_line = host_line;
  char message[128];
  std::snprintf(message, sizeof message, "Desync at tick %u. The match was stopped on every machine.", tick);
  desync_.message = message;
  // Half a second for the guests' own lines to arrive through on_desync_line before service ends
  // the match.
  desync_stop_ = now + 500'000'000;
  for (Member& r : members_) {
    if (!r.is_host) r.stopped = true;
  }
}

void Host::on_desync_line(Member& m, const DesyncLine& line) {
  if (!desync_pending_ || ended_ || line.tick != desync_.tick) return;
  char text[512];
  std::snprintf(text, sizeof text, "%s (seat %d): %s", m.name.c_str(), m.seat, line.text.c_str());
  desync_.peer_lines.emplace_back(text);
}

// The first end wins; later calls change nothing. Kind 4 copies the desync record. The lock covers
// just the shared record and is released before the event is queued.
void Host::end_match(std::int32_t kind, const std::string& key, const std::string& message) {
  if (ended_) return;
  ended_ = true;
  {
    SharedState& shared = env_.shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    EndRecord& end = shared.end;
    if (kind == 4) {
      end.tick = desync_.tick;
      end.seat = desync_.seat;
      end.host_total = desync_.host_value;
      end.peer_total = desync_.peer_value;
      end.host_line = desync_.host_line;
      end.peer_lines = desync_.peer_lines;
      end.message = desync_.message;
    }
    end.code = kind;
    end.key = key;
    // A desync has already filled in its own message, which is kept.
    if (end.message.empty()) end.message = message;
  }
  GameEvent event;
  event.kind = EventKind::ended;
  env_.queue_event(event);
  env_.note(CoreNote{2, 0, "", ""});
}

void Host::leave(std::int64_t now) {
  if (ended_) return;
  std::vector<std::uint8_t> out;
  encode_end(out, tag_now(), EndNotice{2, "The host left the game."});
  broadcast(out);
  end_match(1, "left", "You left the game.");
}

// Does not end anything yet: service goes on sending ticks until linger sees the last one
// acknowledged or ten seconds have passed. A second call changes neither the tick nor the
// deadline.
void Host::finish(std::uint32_t last_tick, std::int64_t now) {
  if (finished_) return;
  finished_ = true;
  last_tick_ = last_tick;
  linger_deadline_ = now + 10'000'000'000;
}

// Sends the closing notice once, when each live guest has acknowledged the last tick. With no live
// guest left that is at once; at the deadline it is sent regardless.
void Host::linger(std::int64_t now) {
  if (!finished_ || over_sent_) return;
  bool all = true;
  for (const Member& m : members_) {
    if (live_guest(m) && m.acked < last_tick_) all = false;
  }
  const bool forced = !all && now >= linger_deadline_;
  if (!all && !forced) return;
  over_sent_ = true;
  std::vector<std::uint8_t> out;
  encode_end(out, match_.tag, EndNotice{8, "The match is over."});
  broadcast(out);
  if (forced) logf("linger: not every peer acknowledged the last tick within 10 s");
}

// Watches for seats that hold up the ticks and for guests that do not finish loading. It returns
// after one removal, since that can release ticks or barriers and change what the next pass should
// judge.
bool Host::watch_progress(std::int64_t now) {
  const auto next = static_cast<std::uint16_t>(released_.seq + 1);
  const bool loading = loading_table_.count(next) != 0;
  const bool wants_tick = highest_reported_ > assembled_ ||
                          env_.shared().waiting_tick.load(std::memory_order_relaxed) > assembled_;
  // No guest is at fault while the host's own input is awaited, a barrier is loading or nobody
  // needs a further tick, so the timers start over.
  if ((waiting_ >> host_seat_ & 1) != 0 || loading || !wants_tick) {
    stall_timers_ = {};
  } else {
    for (std::int32_t l = 0; l < seat_count_; ++l) {
      const std::size_t i = static_cast<std::size_t>(l);
      if (l == host_seat_ || seats_[i].dropped || (waiting_ >> l & 1) == 0) {
        stall_timers_[i] = 0;
        continue;
      }
      // Zero means not running; the first pass that finds the seat awaited just starts its timer.
      if (stall_timers_[i] == 0) {
        stall_timers_[i] = now;
        continue;
      }
      const std::uint32_t id = match_.members[i];
      const Member* m = find_member(id);
      if (m != nullptr) {
        // A gone member sends no more, so one second is enough; a connected one gets ten. With the
        // timer started at 5 s, the limits pass after 6 s and 15 s.
        const std::int64_t limit = m->gone ? 1'000'000'000 : 10'000'000'000;
        if (now - stall_timers_[i] > limit) {
          stall_timers_[i] = 0;
          if (m->gone) {
            logf("seat %d ended its session before the host's last tick", l);
            drop_seat(l, 1, now);
          } else {
            logf("peer %u made no progress for %d s", id, 10);
            remove_member(id, 2, now);
          }
          return true;
        }
      } else if (now - stall_timers_[i] >= 1'000'000'001) {
        stall_timers_[i] = 0;
        logf("seat %d ended its session before the host's last tick", l);
        drop_seat(l, 1, now);
        return true;
      }
    }
  }
  const auto load = loading_table_.find(next);
  if (load != loading_table_.end()) {
    // Until a barrier has been released the limit is the longer one, 60 s; later barriers get 30
    // s.
    const bool first = !any_release_;
    const std::int64_t limit = first ? 60'000'000'000 : 30'000'000'000;
    if (now - load->second > limit) {
      for (std::int32_t l = 0; l < seat_count_; ++l) {
        const std::size_t i = static_cast<std::size_t>(l);
        if (l == host_seat_ || seats_[i].dropped) continue;
        const Member* m = find_member(match_.members[i]);
        if (m == nullptr || m->gone || m->reached_barrier >= next) continue;
        const std::uint32_t id = m->id;
        logf("peer %u did not finish loading within %d s", id, first ? 60 : 30);
        remove_member(id, 2, now);
        return true;
      }
    }
  }
  return false;
}

// Periodic pass. A due desync stop comes first, then expired connections and the roster, which are
// still handled after the match has ended. After that the lobby and the match go separate ways.
void Host::service(std::int64_t now) {
  if (desync_stop_ > 0 && now >= desync_stop_ && !ended_) {
    desync_stop_ = 0;
    end_match(4, "desync", desync_.message);
  }
  // Collected first, because refuse_pending erases from the map being walked.
  std::vector<std::uint32_t> expired;
  for (const auto& [connection, p] : pending_) {
    if (now - p.connected_at > kUnverifiedLimitNs) expired.push_back(connection);
  }
  for (const std::uint32_t connection : expired) refuse_pending(connection, 2, "no verified hello within 5 s");
  if (roster_dirty_) publish_roster();
  if (ended_) return;
  if (!started_) {
    maybe_auto_start(now);
    // started_ is tested again because maybe_auto_start may have just begun the match. The first
    // lobby round goes out at once, later ones at least 33 ms apart.
    if (!started_ && (!lobby_round_done_ || now - last_lobby_round_ >= 33'000'000)) {
      lobby_round_done_ = true;
      last_lobby_round_ = now;
      for (Member& m : members_) {
        if (!m.is_host && m.verified && !m.gone && m.connection != 0) send_ticks(m, now);
      }
    }
    return;
  }
  // Ids instead of pointers, so each record is looked up afresh after sends and removals.
  std::vector<std::uint32_t> ids;
  for (const Member& m : members_) {
    if (live_guest(m)) ids.push_back(m.id);
  }
  for (const std::uint32_t id : ids) {
    Member* m = member_by_id(id);
    if (m == nullptr || !live_guest(*m)) continue;
    // next_ticks can ask for an earlier send; without it a guest is served once 33 ms have passed
    // since the last one.
    if ((m->next_ticks != 0 && now >= m->next_ticks) || now - m->last_ticks >= 33'000'000) {
      send_ticks(*m, now);
      m->next_ticks = 0;
    }
    // After a desync or the final tick guests may rightly stop sending input, so silence is no
    // longer held against them.
    if (desync_pending_ || finished_) continue;
    const std::int32_t seat = m->seat;
    const bool player = !m->spectator && seat >= 0 && seat < seat_count_ &&
                        !seats_[static_cast<std::size_t>(seat)].dropped &&
                        match_.members[static_cast<std::size_t>(seat)] == id;
    // A last_input of 0 means none has come yet, and such a guest is not timed here; the loading
    // limit in watch_progress still applies to it.
    if (player && m->last_input != 0 && now - m->last_input > 8'000'000'000) {
      logf("peer %u sent no input for 8 s", id);
      remove_member(id, 2, now);
      break;
    }
  }
  if (!desync_pending_ && !finished_) {
    for (const Member& m : members_) {
      if (m.is_host || m.lobby_left_time == 0 || m.gone) continue;
      if (now - m.last_heard >= 1'000'000'000) {
        const std::uint32_t id = m.id;
        const std::uint8_t kind = m.lobby_left_kind;
        remove_member(id, kind, now);
        // The loop must end here, since remove_member may change the list being walked. Others who
        // are due follow on the next pass.
        break;
      }
    }
    watch_progress(now);
  }
  if (!ended_) update_delay(now);
  linger(now);
}

}  // namespace qstl::session
