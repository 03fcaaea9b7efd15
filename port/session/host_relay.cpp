// The host's input relay: every seat's pads into per-seat rings, ticks
// assembled once every seat's pad is there, TICKS to every guest with the
// ticks it has not acknowledged, the link measurements and the host's own
// input delay.
#include <algorithm>

#include "qstl/session/host.h"

namespace qstl::session {

// Tells whether ticks can be sent to a member: a verified guest, still present, with an open
// connection that hasn't stopped.
bool Host::live_guest(const Member& m) const {
  return !m.is_host && m.verified && !m.gone && m.connection != 0 && !m.stopped;
}

// Files one pad in the seat's ring and moves the seat's contiguous mark forward. Pads for ticks
// already assembled, or too far ahead, are dropped silently.
void Host::store_input(std::int32_t seat, std::uint32_t tick, const PadRecord& pad, std::int64_t receipt) {
  if (seat < 0 || seat > 3) return;
  // The comparison has to come first: the ticks are unsigned, and for an old tick the subtraction
  // would wrap to a huge number.
  if (!(tick > assembled_ && tick - assembled_ <= kStoreWindow)) return;
  SeatInputs& s = seats_[static_cast<std::size_t>(seat)];
  // Slots are reused modulo the ring size, so the tick stored in a slot is the proof of which tick
  // its pad belongs to.
  SeatInputs::Slot& slot = s.ring[tick % kRingSlots];
  if (slot.tick == tick) return;  // the first copy wins
  slot.pad = pad;
  slot.tick = tick;
  slot.receipt = receipt;
  std::uint32_t c = s.contiguous;
  // Walks to the last tick without a gap, skipping whatever is already assembled. With the mark at
  // 4, assembled_ at 6 and ticks 7, 8 and 10 stored, it jumps to 6, steps through 7 and 8 and
  // stops at 8.
  for (;;) {
    const std::uint32_t next = c + 1;
    if (next <= assembled_) {
      c = assembled_;
      continue;
    }
    if (s.ring[next % kRingSlots].tick != next) break;
    c = next;
  }
  s.contiguous = c;
}

// Schedules the host's pad for the tick it was read at plus the current delay, then tries to
// assemble.
void Host::local_input(std::uint32_t tick, const PadRecord& pad, std::int64_t now) {
  if (!started_ || ended_) return;
  const std::uint32_t e = tick + static_cast<std::uint32_t>(delay_.current);
  // When the delay grows, ticks are skipped and the loop fills them with the previous pad: going
  // from 2 to 4 between ticks 10 and 11, the targets are 12 and 15, so 13 and 14 repeat it. When
  // it shrinks, the target may already be filled; that pad isn't stored, and the first one stands.
  if (last_local_tick_ < e) {
    for (std::uint32_t t = last_local_tick_ + 1; t < e; ++t) store_input(host_seat_, t, previous_pad_, now);
    store_input(host_seat_, e, pad, now);
    last_local_tick_ = e;
  }
  previous_pad_ = pad;
  assemble_ticks(now);
}

// Records when the host is to run a tick. A due time of 0 means none is known; that, like a due
// time already past, marks the host as behind, which keeps assemble_ticks() from blaming its seat.
void Host::tick_info(std::uint32_t tick, std::int64_t due, std::int64_t now) {
  highest_reported_ = std::max(highest_reported_, tick);
  if (due != 0) {
    schedule_.push_back(Scheduled{tick, due});
    while (schedule_.size() > 64) schedule_.pop_front();
  }
  host_behind_ = due == 0 || due < now;
}

// Searches from the newest entry back. A tick beyond the newest is extrapolated at the fixed tick
// length, so three ticks ahead adds 3 * kTickNs; one that is older than the queue or absent from
// it gives 0, unknown.
std::int64_t Host::due_time(std::uint32_t tick) const {
  for (auto it = schedule_.rbegin(); it != schedule_.rend(); ++it) {
    if (it->tick == tick) return it->due;
  }
  if (!schedule_.empty() && schedule_.back().tick < tick) {
    return schedule_.back().due + static_cast<std::int64_t>(tick - schedule_.back().tick) * kTickNs;
  }
  return 0;
}

// Completes ticks strictly in order for as long as every seat still playing has its pad for the
// next one. New ticks go into the history, to the game as events, and straight to the live guests.
void Host::assemble_ticks(std::int64_t now) {
  if (!started_ || ended_) return;
  bool any = false;
  for (;;) {
    const std::uint32_t i = assembled_ + 1;
    std::array<PadRecord, 4> pads{};
    std::uint8_t missing = 0;
    std::int32_t last = -1;
    std::int64_t last_receipt = 0;
    for (std::int32_t l = 0; l < seat_count_; ++l) {
      const SeatInputs& s = seats_[static_cast<std::size_t>(l)];
      // From its drop tick on, a seat isn't waited for and keeps the default pad.
      if (s.dropped && s.drop_tick <= i) continue;
      const SeatInputs::Slot& slot = s.ring[i % kRingSlots];
      if (slot.tick != i) {
        missing = static_cast<std::uint8_t>(missing | 1u << l);
        continue;
      }
      pads[static_cast<std::size_t>(l)] = slot.pad;
      // Remembers whose pad came in last, since that seat held the tick up. On equal receipt times
      // the higher seat is taken.
      if (last < 0 || slot.receipt >= last_receipt) {
        last = l;
        last_receipt = slot.receipt;
      }
    }
    if (missing != 0) {
      waiting_ = missing;
      break;
    }
    waiting_ = 0;
    // Tick i must land at index i - 1, because send_ticks() finds ticks in the history by
    // position.
    history_.push_back(pads);
    assembled_ = i;
    any = true;
    const std::int64_t due = due_time(i);
    // The first 16 ticks after a barrier release aren't judged: after a release at tick 100,
    // lateness counts again from 117.
    const bool after_release = !any_release_ || i > released_.tick + 16;
    // A tick is late if it would reach the slowest guest less than 1 ms before it is due. Due at
    // 50 ms over a 20 ms path, it is late when assembled after 29 ms.
    const bool late = due != 0 && after_release && now + downlink_path_us() * 1000 > due - 1'000'000;
    std::int32_t blamed = -1;
    // If the host's pad was last only because the host itself runs behind its schedule, no seat is
    // blamed.
    if (late && last >= 0 && !(last == host_seat_ && host_behind_)) blamed = last;
    for (std::int32_t l = 0; l < seat_count_; ++l) {
      auto& history = seats_[static_cast<std::size_t>(l)].late;
      // Every seat gets an entry for every tick, blamed or not, so that late_share() can divide by
      // the number of ticks in the window.
      history.push_back(SeatInputs::Late{now, blamed == l && seat_count_ >= 2});
      while (!history.empty() && now - history.front().time > 3'000'000'000) history.pop_front();
    }
    GameEvent event;
    event.kind = EventKind::tick_inputs;
    event.a = i;
    event.c = match_.slotMask;
    event.pads = pads;
    env_.queue_event(event);
  }
  // Runs even when nothing was assembled, so readers on other threads see which seats the match is
  // waiting for. Relaxed order is enough for a value that stands alone.
  env_.shared().waiting[0].store(waiting_, std::memory_order_relaxed);
  if (any) {
    stall_timers_ = {};
    for (Member& m : members_) {
      if (live_guest(m)) send_ticks(m, now);
    }
  }
}

// The share of the last three seconds' ticks that the seat held up, in thousandths: 3 blamed of
// 180 gives 16. An empty window gives 0.
std::int32_t Host::late_share(std::int32_t seat, std::int64_t now) {
  if (seat < 0 || seat > 3) return 0;
  auto& history = seats_[static_cast<std::size_t>(seat)].late;
  while (!history.empty() && now - history.front().time > 3'000'000'000) history.pop_front();
  if (history.empty()) return 0;
  std::size_t blamed = 0;
  for (const SeatInputs::Late& entry : history) blamed += entry.blamed ? 1 : 0;
  return static_cast<std::int32_t>(blamed * 1000 / history.size());
}

// Rounds microseconds up to whole milliseconds, so 1,200 becomes 2. The result stops at 254
// because 255 means unknown. Integer division truncates toward zero, so values down to -1,998 come
// out as 0 by themselves; lower ones need the explicit test to avoid a negative result wrapping in
// the byte.
std::uint8_t Host::up_ms_field(std::int32_t v) {
  if (v >= 254'001) return 254;
  if (v < -1'998) return 0;
  return static_cast<std::uint8_t>((v + 999) / 1000);
}

// Rounds tenths of a millisecond up, so 25 becomes 3. A report of 0 means there is no measurement
// and is sent as 255.
std::uint8_t Host::down_ms_field(std::uint16_t reported) {
  if (reported == 0) return 255;
  return static_cast<std::uint8_t>(std::min((reported + 9) / 10, 254));
}

// Dividing by 4 fits thousandths into a byte: a full 1000 becomes 250.
std::uint8_t Host::late_field(std::int32_t share) { return static_cast<std::uint8_t>(std::min(share / 4, 255)); }

// Sends a guest every assembled tick it hasn't acknowledged, together with timing, barrier and
// link data. Sending doesn't move m.acked, so lost ticks go out again until on_input() sees the
// acknowledgement.
void Host::send_ticks(Member& m, std::int64_t now) {
  TicksMsg t;
  t.sent_us = static_cast<std::uint32_t>(now / 1000);
  t.echo_us = m.echo_us;
  // How long the guest's last time stamp has waited here, so that this wait can be taken out of
  // the round trip.
  t.hold_us = m.echo_receipt != 0 ? static_cast<std::uint32_t>((now - m.echo_receipt) / 1000) : 0;
  if (!schedule_.empty()) {
    t.host_tick = schedule_.back().tick;
    t.host_tick_us = static_cast<std::uint32_t>(schedule_.back().due / 1000);
  }
  t.slotMask = started_ ? match_.slotMask : 0;
  if (started_ && m.acked < assembled_) {
    const std::uint32_t a = m.acked;
    t.first = a + 1;
    // With 10 acknowledged and 14 assembled, ticks 11 to 14 are sent. A longer backlog is cut at
    // the message limit and continues once the guest acknowledges.
    const std::uint32_t count = std::min<std::uint32_t>(assembled_ - a, kMaxPadsPerMessage);
    for (std::uint32_t k = 0; k < count; ++k) {
      TickPads pads;
      pads.pads = history_[a + k];
      t.ticks.push_back(pads);
    }
    for (const DropRecord& d : drops_) {
      // Only drops that fall within the ticks of this message are included.
      if (d.tick > a && d.tick < t.first + count && t.drops.size() < kMaxDropRecords) t.drops.push_back(d);
    }
  } else {
    // Nothing is owed: the message names the next tick and carries no pads.
    t.first = assembled_ + 1;
  }
  if (any_release_) {
    t.flags = TicksMsg::kHasBarrier;
    t.barrier_tick = released_.tick;
    t.barrier_us = static_cast<std::uint32_t>(released_.time / 1000);
    t.barrier_seq = released_.seq;
  }
  t.waiting = waiting_;
  if (started_) {
    for (std::int32_t l = 0; l < seat_count_; ++l) {
      const std::size_t i = static_cast<std::size_t>(l);
      const std::uint32_t id = match_.members[i];
      Member* occupant = nullptr;
      for (Member& r : members_) {
        if (r.id == id) occupant = &r;
      }
      if (occupant == nullptr) continue;
      if (occupant->is_host) {
        t.up_ms[i] = 0;
        t.down_ms[i] = 0;
      } else {
        // The percentile first drops the samples that aged out: a window
        // left empty by them is unknown, not a delay of 0.
        const std::int32_t up = occupant->uplink.p99(now);
        t.up_ms[i] = occupant->uplink.size() == 0 ? 255 : up_ms_field(up);
        t.down_ms[i] = down_ms_field(occupant->reported_downlink);
      }
      t.late[i] = late_field(late_share(l, now));
    }
  }
  std::vector<std::uint8_t> out;
  encode_ticks(out, tag_now(), t);
  env_.send_message(m.connection, false, out, true);
  bytes_sent_ += out.size();
  m.last_ticks = now;
  m.next_ticks = now + 16'700'000;
}

// Takes one guest message in a fixed order: rate limit, clock samples, then, in a running match,
// acknowledgement, barrier, checksum, pads and possibly a resend. Timing is also handled in the
// lobby, which is where start() gets its path measurements.
void Host::on_input(Member& m, const InputMsg& input, std::int64_t receipt, std::int64_t now) {
  if (now - m.rate_window < 1'000'000'001 && m.rate_count > 0) {
    // The first message of a window sets the count to 1, so 1000 are accepted and the 1001st
    // within about a second is counted as bad.
    if (m.rate_count++ >= 1000) {
      count_bad_datagram(m.id, now);
      return;
    }
  } else {
    m.rate_window = now;
    m.rate_count = 1;
  }
  m.last_heard = now;
  const auto receipt_us = static_cast<std::uint32_t>(receipt / 1000);
  // Messages within 2 ms of the last sample only refresh the echo, so a burst adds no further
  // clock samples.
  if (now - m.last_sample < 2'000'000 && m.last_sample != 0) {
    m.echo_us = input.sent_us;
    m.echo_receipt = receipt;
  } else {
    m.last_sample = now;
    if (input.echo_us != 0) {
      // The four stamps of a round trip: the host's send time echoed back, the guest's receipt of
      // it (its send time less the hold), the guest's send time and the host's receipt.
      m.clock.add_sample(now, input.echo_us, input.sent_us - input.hold_us, input.sent_us, receipt_us);
    }
    m.echo_us = input.sent_us;
    m.echo_receipt = receipt;
    if (m.clock.ready()) {
      // One-way delay from guest to host, with the offset bringing both stamps to one clock. The
      // sum is done in unsigned 32-bit arithmetic and made signed at the end, so a wrap of the
      // microsecond counters cancels out.
      m.uplink.add(now, static_cast<std::int32_t>(receipt_us + static_cast<std::uint32_t>(m.clock.offset()) -
                                                  input.sent_us));
    }
  }
  if (input.down_p99 != 0) m.reported_downlink = input.down_p99;
  if (!started_) return;
  if (input.seat != 255) m.reported_delay = input.delay;
  // Capped at what has been assembled, since send_ticks() uses the acknowledged tick as an index
  // into the history.
  const std::uint32_t a = std::min(assembled_, input.ack);
  const bool caught_up = assembled_ <= input.ack;
  bool advanced = false;
  // An older message arriving late must not move the acknowledgement back.
  if (a > m.acked) {
    m.acked = a;
    advanced = true;
  }
  // The calls below can change the member list, so m isn't used after them; the record is looked
  // up again by this id each time.
  const std::uint32_t id = m.id;
  if (input.barrier_seq > m.reached_barrier) {
    m.reached_barrier = input.barrier_seq;
    release_barriers(now);
  }
  Member* self = member_by_id(id);
  if (self == nullptr || self->gone) return;
  // Messages repeat the last checksum, so only a new tick or value is compared.
  if (input.check_tick != 0 && (input.check_tick != self->check_tick || input.check_value != self->check_value)) {
    self->check_tick = input.check_tick;
    self->check_value = input.check_value;
    compare_checksum(*self, now);
    self = member_by_id(id);
    if (self == nullptr || self->gone) return;
  }
  if (!input.pads.empty()) {
    const std::int32_t seat = self->seat;
    // Pads count only from the guest that holds the seat in the frozen match table, names that
    // seat in the message and hasn't been dropped.
    if (self->spectator || seat < 0 || input.seat != seat || seat >= seat_count_ ||
        match_.members[static_cast<std::size_t>(seat)] != id || seats_[static_cast<std::size_t>(seat)].dropped) {
      count_bad_datagram(id, now);
      return;
    }
    self->last_input = now;
    for (std::size_t k = 0; k < input.pads.size(); ++k) {
      const std::uint32_t tick = input.first + static_cast<std::uint32_t>(k);
      // Ticks rise through the message, so once one is beyond the window all later ones are too.
      if (tick > assembled_ + kStoreWindow) {
        count_bad_datagram(id, now);
        break;
      }
      store_input(seat, tick, input.pads[k], receipt);
    }
    assemble_ticks(now);
  } else if (!self->spectator) {
    self->last_input = now;
  }
  self = member_by_id(id);
  if (self == nullptr || self->gone) return;
  // A guest that is behind and acknowledged nothing new has probably lost a message, so it gets a
  // resend, at most about every 8 ms. A send just made by assemble_ticks() has reset last_ticks
  // and holds this one back.
  if (caught_up || advanced || self->connection == 0 || self->stopped) return;
  if (now - self->last_ticks >= 8'000'001) send_ticks(*self, now);
}

// The slowest reported downlink, in microseconds, among guests that play: those seated before the
// start, occupants of undropped seats after it. Watchers are left out so that their links don't
// raise the host's delay. A guest without a report adds 0.
std::int64_t Host::downlink_path_us() const {
  std::int64_t largest = 0;
  for (const Member& m : members_) {
    if (m.is_host || !m.verified || m.gone || m.spectator) continue;
    if (!started_) {
      if (m.seat < 0) continue;
    } else {
      bool occupant = false;
      for (std::int32_t l = 0; l < seat_count_; ++l) {
        const std::size_t i = static_cast<std::size_t>(l);
        if (match_.members[i] == m.id && !seats_[i].dropped) occupant = true;
      }
      if (!occupant) continue;
    }
    largest = std::max<std::int64_t>(largest, std::int64_t{m.reported_downlink} * 100);
  }
  return largest;
}

// Lets the controller reconsider the host's delay at most once a second, from the slowest path and
// the share of ticks the host's seat held up. local_input() picks up a change with its next pad.
void Host::update_delay(std::int64_t now) {
  if (now - last_delay_check_ < 1'000'000'000) return;
  last_delay_check_ = now;
  const std::int32_t before = delay_.current;
  const std::int64_t path = downlink_path_us();
  const int reason = delay_.update(now, path, late_share(host_seat_, now));
  if (reason != DelayController::kNoChange && delay_.current != before) {
    logf("delay slot=%d d=%d path_us=%lld reason=%s", host_seat_, delay_.current, static_cast<long long>(path),
         reason == DelayController::kStall ? "stall" : "path");
  }
  // raw above max means the path asks for more than the limit allows; the flag keeps the notice to
  // a single showing.
  if (delay_.raw > delay_.max && !capped_notice_) {
    capped_notice_ = true;
    logf("delay slot=%d d=%d path_us=%lld reason=path capped", host_seat_, delay_.current,
         static_cast<long long>(path));
    env_.note(CoreNote{3, 2, "A connection is slow",
                       "The input delay is held at its limit of 8 ticks, so the game may pause now and then."});
  }
}

}  // namespace qstl::session
