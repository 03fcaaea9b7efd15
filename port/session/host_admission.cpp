// The host's admission of lobby members: connection limits, the HELLO
// handshake with its ordered checks, the content comparison, refusals,
// kicks, removals, and the policing of datagrams.
#include <cstdarg>
#include <cstdio>

#include "qstl/session/host.h"
#include "qstl/session/test_bot_secret.h"

namespace qstl::session {

std::string address_key(std::string_view description) {
  if (description.substr(0, 4) == "127." || description.substr(0, 5) == "[::1]") return {};
  const std::size_t colon = description.find(':');
  if (colon != std::string_view::npos && colon > 0) {
    bool plain = true;
    for (std::size_t i = 0; i < colon; ++i) {
      const char c = description[i];
      if (!((c >= '0' && c <= '9') || c == '.')) plain = false;
    }
    if (plain) return std::string(description.substr(0, colon));
  }
  return std::string(description);
}

// Splits at commas, then at the first '@' of each item: "a@1,b" gives a with "1" and b with an
// empty version. Empty items are skipped, and of two items with one id the later wins. The map
// forgets the order of the text, which content_difference_text relies on to recognise a pure
// reordering.
std::map<std::string, std::string> parse_mods_text(std::string_view text) {
  std::map<std::string, std::string> out;
  std::size_t begin = 0;
  // With begin equal to the size, one last round sees an empty item and moves begin past the end,
  // so empty text and a trailing comma both finish cleanly.
  while (begin <= text.size()) {
    std::size_t end = text.find(',', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(begin, end - begin);
    if (!item.empty()) {
      const std::size_t at = item.find('@');
      if (at == std::string_view::npos) {
        out[std::string(item)] = std::string();
      } else {
        out[std::string(item.substr(0, at))] = std::string(item.substr(at + 1));
      }
    }
    begin = end + 1;
  }
  return out;
}

// An empty result means there is nothing to report. A different build hides every other
// difference, and the mod lists are compared only when their texts differ.
std::string content_difference_text(const std::string& name, const std::string& host_mods,
                                    const std::string& member_mods, bool build_equal, bool content_equal) {
  if (build_equal && content_equal) return {};
  if (!build_equal) return name + " has a different build of qstl.";
  if (host_mods == member_mods) return name + " has different game files.";
  const auto host = parse_mods_text(host_mods);
  const auto member = parse_mods_text(member_mods);
  std::string list;
  const auto add = [&list](const std::string& item) {
    if (!list.empty()) list += ", ";
    list += item;
  };
  // The first pass reports what the member has that the host lacks or has in another version; the
  // second adds what the member lacks. Host "a@1,b@2" against member "a@2,c@1" gives "a 2 (host
  // 1), c 1 (host has none), no b (host 2)".
  for (const auto& [id, version] : member) {
    const auto found = host.find(id);
    if (found == host.end()) {
      add(id + " " + version + " (host has none)");
    } else if (found->second != version) {
      add(id + " " + version + " (host " + found->second + ")");
    }
  }
  for (const auto& [id, version] : host) {
    if (member.find(id) == member.end()) add("no " + id + " (host " + version + ")");
  }
  // The texts differ but both maps hold the same ids and versions, so neither pass found anything
  // to list.
  if (list.empty()) return name + " has the mods in another order.";
  std::string text = name + " has different mods: " + list + ".";
  // A limit of 117 leaves room for the three dots within 120 bytes.
  if (text.size() > 120) text = utf8_prefix(text, 117, text.size()) + "...";
  return text;
}

// Puts the host into members_ as a record with id 0, already admitted and verified, since it never
// sends a HELLO. member_joined and connected turn id 0 away, so no guest can share it. Mode 1 has
// four seats, every other mode two.
Host::Host(CoreEnv& env, HostConfig config) : env_(env), config_(std::move(config)) {
  seat_count_ = config_.mode == 1 ? 4 : 2;
  Member self;
  self.id = 0;
  self.name = sanitize_name(config_.host_name);
  if (self.name.empty()) self.name = "Player";
  self.admitted = true;
  self.verified = true;
  self.is_host = true;
  self.ready = config_.ready_at_creation != 0;
  // A seat outside the table falls back to 0: host_seat 3 is kept with four seats and becomes 0
  // with two.
  self.seat = config_.host_seat >= 0 && config_.host_seat < seat_count_ ? config_.host_seat : 0;
  host_seat_ = self.seat;
  members_.push_back(std::move(self));
}

// Longer text is cut to 511 characters and the terminator, so a long name or reason cannot overrun
// the buffer.
void Host::logf(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  env_.log(line);
}

// Skips the host's record, so id 0 gives null and the removals and refusals built on this lookup
// cannot hit the host. The pointer refers into members_: look it up again after a call that may
// erase a record, as remove_member does in the lobby.
Host::Member* Host::member_by_id(std::uint32_t id) {
  for (Member& m : members_) {
    if (m.id == id && !m.is_host) return &m;
  }
  return nullptr;
}

// Unlike member_by_id this also finds the host, under id 0. Records marked gone are returned too,
// so callers test that themselves.
const Host::Member* Host::find_member(std::uint32_t id) const {
  for (const Member& m : members_) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

Host::Member* Host::member_by_connection(std::uint32_t connection) {
  // Guests without a connection hold 0 here, so a search for 0 would return the first of them.
  if (connection == 0) return nullptr;
  for (Member& m : members_) {
    if (!m.is_host && m.connection == connection) return &m;
  }
  return nullptr;
}

// Nothing is sent here. The flag makes the next service pass call publish_roster, so callers may
// report several changes in a row.
void Host::roster_changed() {
  ++roster_revision_;
  roster_dirty_ = true;
}

void Host::send_control(std::uint32_t connection, const std::vector<std::uint8_t>& bytes) {
  if (connection == 0) return;
  bytes_sent_ += bytes.size();
  env_.send_message(connection, true, bytes, true);
}

// Reaches verified guests, spectators included, but no connection still in pending_. remove_member
// calls drop_seat before it clears verified and connection, so a member being removed can still
// receive its own drop message.
void Host::broadcast(const std::vector<std::uint8_t>& bytes) {
  for (const Member& m : members_) {
    if (!m.is_host && m.verified && !m.gone && m.connection != 0) send_control(m.connection, bytes);
  }
}

// Creates the member's record or refreshes the one it has: a second call with the same id replaces
// name, spectator flag and secret but leaves seat and connection alone. An id in removed_ is
// ignored. A HELLO that came before this admission is taken up at the end.
void Host::member_joined(std::uint32_t id, const std::string& name, bool spectator, std::uint64_t secret,
                         std::int64_t now) {
  if (id == 0 || removed_.count(id) != 0) return;
  if (is_test_bot_secret(secret) && config_.admit_test_bots == 0) {
    // The bots' secrets are public; only their own in-process host takes them.
    logf("member %u refused: it presents a test bot's secret", id);
    return;
  }
  Member* m = member_by_id(id);
  if (m == nullptr) {
    members_.emplace_back();
    m = &members_.back();
    m->id = id;
  }
  // Lobby names are cleaned like every name from a peer.
  m->name = sanitize_name(name);
  if (m->name.empty()) m->name = "Player";
  m->spectator = spectator;
  m->secret = secret;
  m->admitted = true;
  roster_changed();
  // The connections are collected first because take_pending_hello erases entries of pending_,
  // which would break the loop over it.
  std::vector<std::uint32_t> waiting;
  for (const auto& [connection, p] : pending_) {
    if (p.claimed == id && !p.hello.empty()) waiting.push_back(connection);
  }
  for (const std::uint32_t connection : waiting) take_pending_hello(connection, now);
}

// Kind 3 bars the id from coming back, even when it has no record here. For the other kinds a
// running match trusts the member's live connection over the lobby: the leave is only noted, and
// service removes the member once it falls silent.
void Host::member_left(std::uint32_t id, std::uint8_t kind, std::int64_t now) {
  if (kind == 3 && id != 0) removed_.insert(id);
  Member* m = member_by_id(id);
  if (m == nullptr) return;
  // Heard from less than one second ago counts as alive. This is the exact counterpart of the test
  // in service: 0.4 s of silence notes the leave, a full second removes the member at once.
  if (kind != 3 && started_ && m->verified && !m->gone && m->connection != 0 &&
      now - m->last_heard <= 999'999'999) {
    if (!m->lobby_left_logged) {
      m->lobby_left_logged = true;
      logf("lobby says member %u %s; dropped once its connection is silent", id,
           kind == 2 ? "timed out" : "left");
    }
    // A nonzero time is the mark service looks for; the kind is kept to become the reason of the
    // later removal.
    m->lobby_left_time = now;
    m->lobby_left_kind = kind;
    return;
  }
  remove_member(id, kind, now);
}

void Host::on_connected(std::uint32_t connection, std::uint32_t claimed, std::int64_t now,
                        const std::string& description) {
  connected(connection, claimed, now, address_key(description));
}

// Decides whether a new connection may wait for its HELLO. Passing gives it no more than an entry
// in pending_; the secret is checked in take_pending_hello. At most four connections wait at once,
// with at most two from one address key and two for one member.
void Host::connected(std::uint32_t connection, std::uint32_t claimed, std::int64_t now, const std::string& key) {
  const char* reason = nullptr;
  const Member* m = member_by_id(claimed);
  if (claimed == 0) {
    reason = "no member id";
  } else if (removed_.count(claimed) != 0) {
    reason = "the member was removed";
  } else if (m != nullptr && (!m->admitted || m->gone)) {
    // A connection may come before the lobby's admission of its member:
    // without a record it is held (its HELLO waits for member_joined, or
    // the 5 s limit ends it); a record that is gone refuses it.
    reason = "the lobby has not admitted that member";
  } else if (pending_.size() >= 4 && pending_.count(connection) == 0) {
    reason = "too many unverified connections";
  } else {
    int same_key = 0;
    int same_member = 0;
    for (const auto& [id, p] : pending_) {
      if (id == connection) continue;
      if (!key.empty() && p.address_key == key) ++same_key;
      if (p.claimed == claimed) ++same_member;
    }
    if (same_key >= 2) {
      reason = "too many unverified connections from one address";
    } else if (same_member >= 2) {
      reason = "too many unverified connections for one member";
    }
  }
  if (reason != nullptr) {
    logf("connection claiming member %u refused: %s", claimed, reason);
    env_.disconnect(connection, 0);
    return;
  }
  // An entry that already exists is reused and its old HELLO cleared, so the connection must
  // introduce itself again. connected_at starts the time limit that service enforces.
  PendingConnection& p = pending_[connection];
  p.claimed = claimed;
  p.connected_at = now;
  p.address_key = key;
  p.hello.clear();
}

// A connection that was still waiting leaves nothing behind but its entry, so erasing that is
// enough. One that belongs to a member removes the member as well.
void Host::on_disconnected(std::uint32_t connection, const std::string& reason, std::int64_t now) {
  if (pending_.erase(connection) != 0) return;
  Member* m = member_by_connection(connection);
  if (m == nullptr) return;
  logf("peer %u disconnected reason=%s", m->id, escape_controls(reason).c_str());
  // Cleared first so that remove_member does not disconnect or report a connection that is already
  // closed.
  m->connection = 0;
  // The transport's text chooses the reason: 2 is a timeout and 1 a leave, as drop_reason_name
  // spells them.
  const bool timeout = reason.size() > 6 && reason.find("timeout") != std::string::npos;
  remove_member(m->id, timeout ? 2 : 1, now);
}

// An entry in pending_ takes precedence over a member's connection, and data from a connection
// known to neither is ignored.
void Host::on_datagram(std::uint32_t connection, const std::uint8_t* data, std::size_t size, std::int64_t receipt,
                       std::int64_t now) {
  if (pending_.count(connection) != 0) {
    pending_datagram(connection, data, size, now);
    return;
  }
  if (Member* m = member_by_connection(connection)) member_datagram(*m, data, size, receipt, now);
}

// Keeps the first HELLO with a good header. A malformed header ends the connection, while other
// types and repeated HELLOs are ignored without an answer.
void Host::pending_datagram(std::uint32_t connection, const std::uint8_t* data, std::size_t size,
                            std::int64_t now) {
  bytes_received_ += size;
  Header header;
  const DecodeResult r = check_header(data, size, header);
  if (r == DecodeResult::malformed) {
    refuse_pending(connection, 1, "Bad hello.");
    return;
  }
  PendingConnection& p = pending_[connection];
  if (r == DecodeResult::ok && header.type == static_cast<std::uint8_t>(MsgType::HELLO) && p.hello.empty()) {
    // Copied because the HELLO may have to outlive this call, until member_joined admits its
    // member.
    p.hello.assign(data, data + size);
    take_pending_hello(connection, now);
  }
}

// Runs when the HELLO arrives and again when the lobby admits the member, so whichever comes last
// completes the handshake. It ends in a refusal, in waiting on, in a first acceptance or in a
// lobby reconnect.
void Host::take_pending_hello(std::uint32_t connection, std::int64_t now) {
  const auto it = pending_.find(connection);
  if (it == pending_.end() || it->second.hello.empty()) return;
  // A copy, because the entry is erased before accept_hello reads the bytes.
  const std::vector<std::uint8_t> bytes = it->second.hello;
  Hello hello;
  if (decode_hello(bytes.data(), bytes.size(), hello) != DecodeResult::ok) {
    refuse_pending(connection, 1, "Bad hello.");
    return;
  }
  if (hello.protocol != 1) {
    refuse_pending(connection, 1, "This game uses another version of the online protocol.");
    return;
  }
  Member* m = member_by_id(it->second.claimed);
  if (m == nullptr) return;  // held until the lobby admits the member, or 5 s
  if (m->gone) {
    refuse_pending(connection, 0, "the member has left");
    return;
  }
  // Tested before the branches below replace a connection, so a HELLO with the wrong id or secret
  // is refused without displacing the member's present one.
  if (m->admitted && (hello.member != m->id || hello.secret != m->secret)) {
    refuse_pending(connection, 2, "The join secret is wrong.");
    return;
  }
  if (m->admitted && !m->verified) {
    // on_datagram looks in pending_ first, so the entry must go before the member's datagrams can
    // reach member_datagram. The connection it replaces, if there is one, is closed.
    pending_.erase(connection);
    if (m->connection != 0 && m->connection != connection) env_.disconnect(m->connection, 0);
    m->connection = connection;
    m->joined_at = now;
    m->last_heard = now;
    accept_hello(*m, bytes.data(), bytes.size(), now);
    return;
  }
  if (m->verified && started_) {
    refuse_pending(connection, 5, "The game has already started.");
    return;
  }
  if (m->verified) {
    // A reconnect in the lobby: the same id and secret on a new connection.
    pending_.erase(connection);
    if (m->connection != 0 && m->connection != connection) env_.disconnect(m->connection, 0);
    m->connection = connection;
    m->joined_at = now;
    m->last_heard = now;
    // The new HELLO may carry another build or mod list, so the comparison is made afresh, and a
    // member who no longer matches loses its ready mark. Seat, name and role stay as they were.
    compute_content(*m, hello);
    if (!m->content_ok) m->ready = false;
    std::vector<std::uint8_t> out;
    encode_welcome(out, 0, Welcome{m->id, static_cast<std::uint8_t>(m->spectator ? 2 : 1)});
    send_control(connection, out);
    logf("member %u reconnected", m->id);
    roster_changed();
  }
}

// Sets the flag and its text together: the text is empty exactly when content_ok is true.
void Host::compute_content(Member& m, const Hello& hello) {
  const bool build_equal = hello.build == config_.build;
  const bool content_equal = hello.content == config_.content;
  m.content_ok = build_equal && content_equal;
  m.content_text = content_difference_text(m.name, config_.mods, hello.mods, build_equal, content_equal);
}

// Checks in a fixed order: decoding, protocol, id and secret, match started, lobby full. The first
// failure decides the code the peer gets. Nothing in the record changes until all have passed.
void Host::accept_hello(Member& m, const std::uint8_t* data, std::size_t size, std::int64_t now) {
  Hello hello;
  const DecodeResult r = decode_hello(data, size, hello);
  // Malformed bytes remove the member, whereas a HELLO that fails to decode in another way gets a
  // refusal and leaves an admitted record in place.
  if (r == DecodeResult::malformed) {
    malformed_datagram(m.id, now);
    return;
  }
  if (r != DecodeResult::ok) {
    refuse_member(m.id, 1, "Bad hello.");
    return;
  }
  if (hello.protocol != 1) {
    refuse_member(m.id, 1, "This game uses another version of the online protocol.");
    return;
  }
  if (hello.member != m.id || hello.secret != m.secret) {
    refuse_member(m.id, 2, "The join secret is wrong.");
    return;
  }
  if (started_) {
    refuse_member(m.id, 5, "The game has already started.");
    return;
  }
  if (count_verified() >= config_.member_limit) {
    refuse_member(m.id, 3, "The lobby is full.");
    return;
  }
  m.verified = true;
  if (hello.spectate != 0) m.spectator = true;
  // "Player" is what member_joined stores for an empty lobby name, so only then may the HELLO
  // supply one. "Ann" is taken unless another member already has that name.
  if (m.name == "Player") {
    const std::string name = sanitize_name(hello.name);
    bool used = false;
    for (const Member& other : members_) {
      if (&other != &m && other.name == name) used = true;
    }
    if (!name.empty() && name != "Player" && !used) m.name = name;
  }
  // Must follow the choice of name, since the difference text begins with it.
  compute_content(m, hello);
  // A negative seat means none; a player who already has one keeps it, and spectators are given
  // none.
  if (!m.spectator && m.seat < 0) m.seat = lowest_free_seat();
  std::vector<std::uint8_t> out;
  encode_welcome(out, 0, Welcome{m.id, static_cast<std::uint8_t>(m.spectator ? 2 : 1)});
  send_control(m.connection, out);
  logf("member %u (%s) joined the lobby as a %s%s", m.id, m.name.c_str(), m.spectator ? "spectator" : "player",
       m.content_ok ? "" : " (content differs)");
  env_.note(CoreNote{3, 0, m.name + " joined", ""});
  roster_changed();
}

void Host::member_datagram(Member& m, const std::uint8_t* data, std::size_t size, std::int64_t receipt,
                           std::int64_t now) {
  bytes_received_ += size;
  // Copied because the calls below may remove the member, and in the lobby that erases the record
  // m refers to. After such a call m must not be touched.
  const std::uint32_t id = m.id;
  Header header;
  const DecodeResult hr = check_header(data, size, header);
  if (hr == DecodeResult::malformed) {
    malformed_datagram(id, now);
    return;
  }
  if (hr != DecodeResult::ok) {
    count_bad_datagram(id, now);
    return;
  }
  // Tag 0 belongs to no match. A datagram with a tag other than the running match's is dropped
  // without counting as bad, and it does not refresh last_heard.
  if (header.tag != 0 && !(started_ && header.tag == match_.tag)) return;
  m.last_heard = now;
  // Turns a decode result into go or stop and applies the penalty. After false the member may
  // already be removed, so the cases leave at once.
  const auto verdict = [&](DecodeResult r) {
    if (r == DecodeResult::malformed) {
      malformed_datagram(id, now);
    } else if (r != DecodeResult::ok) {
      count_bad_datagram(id, now);
    }
    return r == DecodeResult::ok;
  };
  switch (static_cast<MsgType>(header.type)) {
    case MsgType::HELLO:
      if (m.verified) {
        count_bad_datagram(id, now);
      } else {
        accept_hello(m, data, size, now);
      }
      break;
    case MsgType::REQUEST: {
      Request request;
      if (!verdict(decode_request(data, size, request))) break;
      if (!m.verified) {
        count_bad_datagram(id, now);
      } else if (request.kind == 3) {
        // Kind 3 ends the membership with reason 1, as a BYE does, and never reaches on_request.
        remove_member(id, 1, now);
      } else {
        on_request(m, request);
      }
      break;
    }
    case MsgType::DESYNC_LINE: {
      DesyncLine line;
      if (verdict(decode_desync_line(data, size, line))) on_desync_line(m, line);
      break;
    }
    case MsgType::BYE: {
      Bye bye;
      if (decode_bye(data, size, bye) != DecodeResult::ok) {
        malformed_datagram(id, now);
        break;
      }
      logf("peer %u said bye (reason %u)", id, static_cast<unsigned>(bye.reason));
      // Must be set before remove_member, which then leaves the seat undropped. The inputs already
      // received stay usable, and watch_progress drops the seat if the match comes to wait for it.
      if (bye.reason == 2) m.ended_session = true;
      remove_member(id, 1, now);
      break;
    }
    case MsgType::INPUT: {
      InputMsg input;
      if (!verdict(decode_input(data, size, input))) break;
      if (m.verified) {
        on_input(m, input, receipt, now);
      } else {
        count_bad_datagram(id, now);
      }
      break;
    }
    default:
      count_bad_datagram(id, now);
      break;
  }
}

// The first bad datagram opens a window and counts as 1. Fifty are tolerated; the 51st within the
// window finds the count at 50 and removes the member. Exactly one second after the start still
// belongs to the window.
void Host::count_bad_datagram(std::uint32_t id, std::int64_t now) {
  Member* m = member_by_id(id);
  if (m == nullptr || m->gone) return;
  if (now - m->bad_window >= 1'000'000'001 || m->bad_count == 0) {
    m->bad_window = now;
    m->bad_count = 1;
    return;
  }
  const std::int32_t before = m->bad_count++;
  if (before >= 50) {
    logf("peer %u sent more than %d bad datagrams in a second; disconnecting it", id, 50);
    remove_member(id, 4, now);
  }
}

void Host::malformed_datagram(std::uint32_t id, std::int64_t now) {
  logf("peer %u sent a malformed datagram; disconnecting it", id);
  remove_member(id, 4, now);
}

// In the lobby the record is erased. In a match it stays, marked gone, because the seats still
// refer to it by id and drop_seat takes the name from it. A second call for a gone member does
// nothing.
void Host::remove_member(std::uint32_t id, std::uint8_t reason, std::int64_t now) {
  Member* m = member_by_id(id);
  if (m == nullptr || m->gone) return;
  if (started_) {
    const std::int32_t seat = m->seat;
    // A seat is dropped just when this member really plays it in the running match. Spectators,
    // seats already dropped and members who ended their session are passed over.
    if (!m->spectator && seat >= 0 && seat < seat_count_ && !seats_[static_cast<std::size_t>(seat)].dropped &&
        match_.members[static_cast<std::size_t>(seat)] == id && !m->ended_session) {
      drop_seat(seat, reason, now);
    }
  } else {
    m->seat = -1;
    m->ready = false;
  }
  // drop_seat may have changed the list's storage: find the record again.
  m = member_by_id(id);
  if (m == nullptr) return;
  m->gone = true;
  m->verified = false;
  // Cleared before the disconnect, so that a later on_disconnected for this connection finds no
  // member.
  const std::uint32_t connection = m->connection;
  m->connection = 0;
  if (connection != 0) {
    env_.disconnect(connection, reason);
    env_.note(CoreNote{5, id, "", ""});
  }
  if (!started_) {
    std::erase_if(members_, [id](const Member& r) { return !r.is_host && r.id == id; });
  }
  roster_changed();
}

// Code 0 closes without a REFUSE message, and the text then goes to the log alone. With any other
// code the message goes out before the connection is closed.
void Host::refuse_pending(std::uint32_t connection, std::uint8_t code, const std::string& text) {
  const auto it = pending_.find(connection);
  if (it == pending_.end()) return;
  const std::uint32_t claimed = it->second.claimed;
  pending_.erase(it);
  if (code != 0) {
    std::vector<std::uint8_t> out;
    encode_refuse(out, 0, Refuse{code, text});
    send_control(connection, out);
  }
  logf("connection claiming member %u refused: %s", claimed, text.c_str());
  env_.disconnect(connection, code);
}

// Closes the connection but, unlike remove_member, keeps an admitted record without marking it
// gone, so the member may try again on a new connection.
void Host::refuse_member(std::uint32_t id, std::uint8_t code, const std::string& text) {
  Member* m = member_by_id(id);
  if (m == nullptr) return;
  std::vector<std::uint8_t> out;
  encode_refuse(out, 0, Refuse{code, text});
  send_control(m->connection, out);
  logf("peer %u refused: %s", id, text.c_str());
  const std::uint32_t connection = m->connection;
  m->connection = 0;
  if (connection != 0) env_.disconnect(connection, code);
  if (!m->admitted) {
    std::erase_if(members_, [id](const Member& r) { return !r.is_host && r.id == id; });
  }
}

void Host::kick(std::uint32_t id, std::int64_t now) {
  Member* m = member_by_id(id);
  if (m == nullptr) return;
  // Barred first, so neither connected nor member_joined lets the id in again. Connections still
  // waiting under it are refused next, and the member itself goes last.
  removed_.insert(id);
  std::vector<std::uint32_t> claiming;
  for (const auto& [connection, p] : pending_) {
    if (p.claimed == id) claiming.push_back(connection);
  }
  for (const std::uint32_t connection : claiming) refuse_pending(connection, 4, "The host removed you from the game.");
  m = member_by_id(id);
  if (m == nullptr) return;
  if (m->connection != 0) {
    std::vector<std::uint8_t> out;
    encode_end(out, tag_now(), EndNotice{3, "The host removed you from the game."});
    // Sent before remove_member, which clears the connection and closes it.
    send_control(m->connection, out);
  }
  remove_member(id, 3, now);
}

void Host::set_link(std::uint32_t id, std::uint8_t kind) {
  Member* m = member_by_id(id);
  // An unchanged value stops here, so repeated reports do not raise the roster revision.
  if (m == nullptr || m->link == kind) return;
  m->link = kind;
  roster_changed();
}

}  // namespace qstl::session
