// The status record the network worker publishes for the online windows,
// the overlay's waiting record and the notices.
#include <algorithm>

#include "qstl/net/online_session.h"
#include "qstl/session/guest.h"
#include "qstl/session/host.h"

namespace qstl::session {

// With three or more seats the teams alternate, so seats 0 and 2 give team 0 and seats 1 and 3
// give team 1. With two seats the seat number is the team. A member without a seat gets -1.
std::int32_t team_of_seat(std::int32_t seat, std::int32_t seats) {
  if (seat < 0) return -1;
  return seats >= 3 ? (seat & 1) : seat;
}

void order_members(std::vector<online::Member>& members) {
  // The host first (the last one flagged), then seats ascending, then the
  // rest by member id.
  std::vector<online::Member> ordered;
  auto last_host = std::find_if(members.rbegin(), members.rend(), [](const online::Member& m) { return m.is_host; });
  if (last_host != members.rend()) {
    ordered.push_back(*last_host);
    // A reverse iterator's base() points one past its element, so the step through std::next is
    // what reaches the host itself. The copy above must come first, since the erase destroys the
    // element. Other members flagged as host stay in the list and are sorted like the rest.
    members.erase(std::next(last_host).base());
  }
  std::vector<online::Member> seated;
  std::vector<online::Member> unseated;
  for (online::Member& m : members) (m.seat >= 0 ? seated : unseated).push_back(std::move(m));
  std::stable_sort(seated.begin(), seated.end(), [](const auto& a, const auto& b) { return a.seat < b.seat; });
  std::stable_sort(unseated.begin(), unseated.end(), [](const auto& a, const auto& b) { return a.member < b.member; });
  for (auto& m : seated) ordered.push_back(std::move(m));
  for (auto& m : unseated) ordered.push_back(std::move(m));
  members = std::move(ordered);
}

// The first rule that matches wins, so what the guest must do comes before what it waits for. A
// null me skips the personal rules.
std::string guest_status_line(const online::Snapshot& s, const online::Member* me) {
  if (me != nullptr && !me->content_ok) {
    return me->mismatch.empty() ? "Your content differs from the host's." : me->mismatch;
  }
  if (me != nullptr && me->seat < 0 && !me->spectator) return "Take a seat to play.";
  if (me != nullptr && me->seat >= 0 && !me->ready) return "Get ready when you are.";
  bool empty_seat = s.members.empty() && s.seats > 0;
  for (std::int32_t seat = 0; seat < s.seats && !empty_seat; ++seat) {
    empty_seat = std::none_of(s.members.begin(), s.members.end(),
                              [seat](const online::Member& m) { return m.seat == seat; });
  }
  if (empty_seat) return s.seats == 2 ? "Waiting for another player." : "Waiting for more players.";
  for (const online::Member& m : s.members) {
    if (&m != me && m.seat >= 0 && !m.ready) return "Waiting for " + m.name + " to get ready.";
  }
  return "Waiting for the host to start the game.";
}

// Takes lock_ itself to read the code, so publish_status calls it with that lock released. The
// phase and end fields are not filled here; publish_status adds them.
online::Snapshot Session::build_status() {
  online::Snapshot s;
  Roster room;
  bool valid = false;
  Host* host = host_side();
  Guest* guest = guest_side();
  if (host != nullptr) {
    room = host->roster();
    valid = true;
    s.local_role = 1;
    s.can_start = host->can_start();
    s.status_text = host->status_text();
  } else if (guest != nullptr) {
    room = guest->roster();
    // Until the guest is welcomed its roster does not count, and the snapshot carries just the
    // role, code, server and a connecting line.
    valid = guest->welcomed();
    s.local_role = config_.spectate ? 3 : 2;
  }
  const std::string code = [&] {
    std::lock_guard lock(lock_);
    return code_;
  }();
  s.code = code.empty() ? std::string() : code == "local" ? std::string("local") : format_lobby_code(code);
  s.server = server_;
  if (!valid) {
    s.status_text = guest != nullptr ? "Connecting to the host\u2026" : "Connecting to the lobby server\u2026";
    return s;
  }
  s.mode = room.mode;
  s.stage = room.stage;
  s.handicap_red = room.handicap[0];
  s.handicap_blue = room.handicap[1];
  s.seats = room.seats;
  for (const RosterEntry& e : room.entries) {
    online::Member m;
    m.member = e.member;
    m.name = e.name;
    // Seat 255 in the roster means no seat. It becomes -1, the value that team_of_seat and
    // order_members treat as unseated.
    m.seat = e.seat == 255 ? -1 : e.seat;
    m.team = team_of_seat(m.seat, room.seats);
    m.ready = (e.flags & RosterEntry::kReady) != 0;
    m.spectator = (e.flags & RosterEntry::kSpectator) != 0;
    m.content_ok = (e.flags & RosterEntry::kContentMatches) != 0;
    m.is_host = (e.flags & RosterEntry::kHost) != 0;
    m.verified = (e.flags & RosterEntry::kVerified) != 0;
    m.is_me = e.member == member_id_;
    m.mismatch = e.status;
    m.latency_ms = e.latency == 0xFFFF ? -1 : e.latency;
    m.delay = e.delay;
    // Kinds 4 and 5 fold into 1 and anything above 5 into 0, while 0 to 3 pass unchanged.
    m.link = e.link == 4 || e.link == 5 ? 1 : e.link > 5 ? 0 : e.link;
    if (host != nullptr && m.seat >= 0) m.delay = host->input_delay_of_seat(m.seat);
    if (guest != nullptr && m.is_me) {
      m.delay = guest->started() ? guest->delay().current : 0;
      // The guest's own measurement replaces the roster's figure once its clock is ready; 23400
      // becomes 23 ms.
      if (guest->clock().ready() && guest->clock().min_rtt() > 0) m.latency_ms = guest->clock().min_rtt() / 1000;
    }
    s.members.push_back(std::move(m));
  }
  // The order is settled before me is taken below, because order_members replaces the whole vector
  // and would leave an earlier pointer dangling.
  order_members(s.members);
  if (guest != nullptr) {
    const online::Member* me = nullptr;
    for (const online::Member& m : s.members) {
      if (m.is_me) me = &m;
    }
    s.status_text = guest->started() ? std::string() : guest_status_line(s, me);
  }
  return s;
}

void Session::publish_status(std::int64_t now) {
  {
    std::lock_guard lock(lock_);
    // Without a change, a new status is due after half a second: a gap of 499,999,999 ns returns
    // here, 500,000,000 goes on.
    if (!dirty_ && now - last_publish_ <= 499'999'999) return;
    // Cleared before the build, so a change flagged while the status is being built stays flagged
    // and the next call publishes again.
    dirty_ = false;
    last_publish_ = now;
  }
  online::Snapshot s = build_status();
  std::lock_guard lock(lock_);
  s.phase = phase_;
  s.end_message = end_message_;
  s.end_kind = end_kind_;
  s.end_tick = end_tick_;
  s.report_path = report_path_;
  s.revision = status_.revision + 1;
  status_ = std::move(s);
}

online::Snapshot Session::status_copy() {
  std::lock_guard lock(lock_);
  return status_;
}

std::vector<online::Notice> Session::take_notices() {
  std::lock_guard lock(lock_);
  std::vector<online::Notice> out;
  // The swap leaves the queue empty under the same lock, so each notice is handed out once.
  out.swap(notices_);
  return out;
}

online::WaitInfo Session::wait_info(std::int64_t now) {
  online::WaitInfo w;
  const GameLink::WaitState state = game_link_->wait_state();
  // A wait shorter than 300 ms is reported as no wait, with the record left at its defaults.
  if (!state.waiting || now - state.since < 300'000'000) return w;
  w.waiting = true;
  w.at_barrier = state.at_barrier;
  w.tick = state.tick;
  w.seconds = static_cast<double>(now - state.since) / 1e9;
  // Bit n stands for seat n. With mask 0b0110 and own seat 1, just seat 2 is listed, shown as
  // "(P3)".
  const std::uint32_t mask = shared_.waiting[state.at_barrier ? 1 : 0].load();
  const online::Snapshot s = status_copy();
  std::int32_t own_seat = -1;
  {
    // status_copy has already released lock_, so this function does not hold the two locks
    // together.
    std::lock_guard lock(shared_.lock);
    own_seat = shared_.local_seat;
  }
  for (std::int32_t seat = 0; seat < 4; ++seat) {
    if ((mask & (1u << seat)) == 0 || seat == own_seat) continue;
    std::string name = "Player";
    for (const online::Member& m : s.members) {
      if (m.seat == seat) name = m.name;
    }
    w.names.push_back(name + " (P" + std::to_string(seat + 1) + ")");
    w.seats.push_back(seat);
  }
  if (role_ != role_join) {
    // Dropping needs at least one other awaited seat. After 7 s a wait away from the barrier can
    // be dropped, while one at the barrier has to reach 10 s.
    w.can_drop = !w.seats.empty() && w.seconds >= (state.at_barrier ? 10.0 : 5.0);
  }
  w.can_leave = role_ == role_join && w.seconds >= 10.0;
  return w;
}

}  // namespace qstl::session
