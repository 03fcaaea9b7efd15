// The peer links: the route to the host and the host's answers.
#include "qstl/net/peer_links.h"

namespace qstl::session {
namespace {

constexpr std::int64_t kAttemptNs = 1'500'000'000;
// At 1.5 s for each attempt, about ten unanswered candidates fit into this limit.
constexpr std::int64_t kGiveUpNs = 15'000'000'000;
constexpr std::uint8_t kAuto = 0;
constexpr std::uint8_t kDirect = 1;
constexpr std::uint8_t kIce = 2;
constexpr std::uint8_t kRelay = 3;

// Both prefixes passed here, "direct " and "public ", have seven characters, which is why callers
// cut the rest with substr(7). A new prefix of another length would break both places.
bool has_prefix(const std::string& data, const char* prefix) { return data.size() >= 7 && data.starts_with(prefix); }

}  // namespace

PeerLinks::PeerLinks(net::Transport& transport, std::uint8_t mode, bool is_host, std::uint32_t self_member,
                     SignalFn send_signal, LogFn log, OwnFn own)
    : transport_(transport),
      mode_(mode),
      route_(mode),
      is_host_(is_host),
      self_member_(self_member),
      send_signal_(std::move(send_signal)),
      log_(std::move(log)),
      own_(std::move(own)) {}

// Just the automatic mode reacts to the grants: with ICE servers it takes the ICE route, without
// them it stays on kAuto. start() switches on route_, so the grants have to be set before it.
void PeerLinks::set_grants(const std::vector<net::IceServer>& ice, const net::RelayGrant& relay) {
  ice_servers_ = ice;
  relay_ = relay;
  relay_granted_ = !relay.addr.empty();
  if (mode_ == kAuto) route_ = ice.empty() ? kAuto : kIce;
}

void PeerLinks::register_relay() {
  if (relay_granted_) transport_.set_relay(relay_.addr, relay_.token);
}

// The give-up limit in tick() counts from this call. On the automatic and direct routes nothing is
// dialled yet; that begins when the host's address list arrives in on_signal.
void PeerLinks::start(std::int64_t now) {
  started_ = true;
  start_time_ = now;
  switch (route_) {
    case kAuto:
      if (relay_granted_) transport_.set_relay(relay_.addr, relay_.token);
      break;
    case kIce: {
      const std::uint32_t agent = transport_.ice_create(true, static_cast<std::int32_t>(self_member_));
      if (agent == 0) {
        log_("ice: could not create an agent");
        break;
      }
      own_agent_ = agent;
      // Must be recorded before the agent can connect, since on_transport_event drops a guest's
      // link that is not in own_peers_.
      own_peers_.insert(agent);
      if (own_) own_(agent);
      // The description goes out before gathering starts: the host creates its agent on "desc" and
      // ignores candidates from a member that has none.
      send_signal_(0, "desc", transport_.ice_local_description(agent));
      transport_.ice_gather(agent);
      break;
    }
    case kRelay:
      if (relay_granted_) {
        // Leaves the dialling to the relay_address event, which brings the endpoint to connect to.
        relay_pending_ = true;
        transport_.set_relay(relay_.addr, relay_.token);
      } else {
        log_("relay: the lobby server offers no relay");
      }
      break;
    default:
      break;
  }
}

// Sends the local addresses as one text joined with ";", the form that the guest side of on_signal
// splits again. The ICE and relay routes do not dial from this list, so nothing is sent on them.
void PeerLinks::offer_direct(std::uint32_t member) {
  if (route_ == kIce || route_ == kRelay) return;
  std::string list;
  for (const std::string& address : transport_.local_addresses()) {
    if (!list.empty()) list += ";";
    list += address;
  }
  send_signal_(member, "addr", "direct " + list);
}

void PeerLinks::forget_member(std::uint32_t member) {
  for (auto it = agent_members_.begin(); it != agent_members_.end();) {
    if (it->second != member) {
      ++it;
      continue;
    }
    // An agent that already carries a link is kept alive and loses just its member entry. One
    // without a link has no further use and is dropped.
    if (link_kinds_.count(it->first) == 0) transport_.drop(it->first);
    it = agent_members_.erase(it);
  }
}

void PeerLinks::on_signal(std::uint32_t from, const std::string& kind, const std::string& data, std::int64_t now) {
  if (kind.size() != 4) return;
  if (is_host_) {
    if (kind == "desc") {
      std::uint32_t agent = 0;
      for (const auto& [id, member] : agent_members_) {
        if (member == from) agent = id;
      }
      // A repeated description from the same member reuses its agent.
      if (agent == 0) {
        agent = transport_.ice_create(false, static_cast<std::int32_t>(from));
        if (agent == 0) return;
        // Stored before gathering starts, because the candidate events look up here which member
        // to send to.
        agent_members_[agent] = from;
      }
      transport_.ice_set_remote_description(agent, data);
      send_signal_(from, "desc", transport_.ice_local_description(agent));
      transport_.ice_gather(agent);
    } else if (kind == "cand" || kind == "done") {
      for (const auto& [agent, member] : agent_members_) {
        if (member != from) continue;
        if (kind == "cand") {
          transport_.ice_add_remote_candidate(agent, data);
        } else {
          transport_.ice_remote_done(agent);
        }
      }
    } else if (kind == "addr" && has_prefix(data, "public ")) {
      // Just the first public address from a member counts, so repeated signals cause no further
      // probes or replies.
      if (!public_seen_.insert(from).second) return;
      const std::string address = data.substr(7);
      // Probes go only to an address of the form a.b.c.d:port.
      if (net::is_ipv4_endpoint(address)) transport_.punch(address, 10);
      if (!public_addr_.empty()) send_signal_(from, "addr", "public " + public_addr_);
    }
    return;
  }
  // Member 0 is the host's address in signals, as in send_signal_(0, ...). A guest listens to no
  // one else.
  if (from != 0) return;
  if (kind == "addr" && has_prefix(data, "direct ")) {
    if (got_direct_list_ || connected_peer_ != 0) return;
    got_direct_list_ = true;
    const std::string list = data.substr(7);
    std::size_t start = 0;
    // "a;;b" gives a and b, as empty pieces are skipped. For the last piece find returns npos, so
    // end is clamped to the size and start then passes it, which ends the loop.
    while (start <= list.size()) {
      const std::size_t end = std::min(list.find(';', start), list.size());
      if (end > start) candidates_.push_back(Candidate{list.substr(start, end - start), false});
      start = end + 1;
    }
    if (route_ == kAuto || route_ == kDirect) try_next(now);
  } else if (kind == "addr" && has_prefix(data, "public ")) {
    if (connected_peer_ != 0) return;
    candidates_.push_back(Candidate{data.substr(7), true});
    // With the earlier candidates used up and no attempt open, the new one is dialled at once.
    // Otherwise it waits in the list for tick().
    if (all_tried_ && attempt_peer_ == 0) try_next(now);
  } else if (own_agent_ != 0) {
    if (kind == "desc") {
      transport_.ice_set_remote_description(own_agent_, data);
    } else if (kind == "cand") {
      transport_.ice_add_remote_candidate(own_agent_, data);
    } else if (kind == "done") {
      transport_.ice_remote_done(own_agent_);
    }
  }
}

void PeerLinks::connect_to(const std::string& address, std::int64_t now) {
  // A candidate from a signal is used only in the form a.b.c.d:port.
  attempt_peer_ = net::is_ipv4_endpoint(address) ? transport_.connect(address, static_cast<std::int32_t>(self_member_))
                                                 : 0;
  // Set even when the address is refused or connect fails. attempt_peer_ is then 0, which lets
  // tick() go on without waiting out the 1.5 s.
  attempt_time_ = now;
  if (attempt_peer_ != 0) {
    own_peers_.insert(attempt_peer_);
    if (own_) own_(attempt_peer_);
  }
}

// Drops the open attempt first, so one candidate is tried at a time. next_candidate_ only moves
// forward, so an entry is not dialled twice.
void PeerLinks::try_next(std::int64_t now) {
  if (attempt_peer_ != 0) {
    transport_.drop(attempt_peer_);
    attempt_peer_ = 0;
  }
  if (next_candidate_ < candidates_.size()) {
    const Candidate candidate = candidates_[next_candidate_++];
    if (candidate.is_public && net::is_ipv4_endpoint(candidate.addr)) transport_.punch(candidate.addr, 10);
    connect_to(candidate.addr, now);
    return;
  }
  all_tried_ = true;
  // The relay is the last resort of the automatic route. If its endpoint is not known yet,
  // relay_pending_ stays set and the relay_address event dials it.
  if (route_ == kAuto && relay_granted_) {
    relay_pending_ = true;
    if (!relay_endpoint_.empty()) {
      connect_to(relay_endpoint_, now);
      relay_pending_ = false;
    }
  }
}

void PeerLinks::tick(std::int64_t now) {
  // connected_once_ outlives a disconnect, so a guest that loses its host does not start dialling
  // again from here.
  if (is_host_ || !started_ || connected_peer_ != 0 || connected_once_ || timed_out_) return;
  if (now - start_time_ > kGiveUpNs) {
    timed_out_ = true;
    if (attempt_peer_ != 0) {
      transport_.drop(attempt_peer_);
      attempt_peer_ = 0;
    }
    log_("could not connect to the host within 15 s");
    return;
  }
  // Moves on when no attempt is open or the current one is older than 1.5 s. Once all_tried_ is
  // set, just a newly added candidate counts, so a relay attempt may otherwise run until the
  // overall limit.
  if ((route_ == kAuto || route_ == kDirect) && got_direct_list_ &&
      (attempt_peer_ == 0 || now - attempt_time_ > kAttemptNs) &&
      (!all_tried_ || next_candidate_ < candidates_.size())) {
    try_next(now);
  }
}

bool PeerLinks::owns(std::uint32_t peer) const { return own_peers_.count(peer) != 0; }

void PeerLinks::on_transport_event(const net::Event& event, std::int64_t now) {
  using Kind = net::Event::Kind;
  switch (event.kind) {
    case Kind::connected: {
      net::PeerInfo info;
      const bool known = transport_.peer_info(event.peer, info);
      // Path 1 becomes kind 2 (ice) and path 2 becomes kind 3 (relay); other paths, or a peer
      // without info, count as 1 (direct).
      const std::uint8_t kind = !known ? 1 : info.path == 1 ? 2 : info.path == 2 ? 3 : 1;
      if (!is_host_) {
        // The first link wins. A later one is dropped, and a repeated event for the same peer
        // changes nothing.
        if (connected_peer_ != 0) {
          if (event.peer != connected_peer_) transport_.drop(event.peer);
          return;
        }
        // Only a link this guest opened can be its host.
        if (!owns(event.peer)) {
          log_("peer " + std::to_string(event.peer) + " connected without being asked; dropped");
          transport_.drop(event.peer);
          return;
        }
        connected_peer_ = event.peer;
        connected_once_ = true;
        if (attempt_peer_ != 0 && attempt_peer_ != event.peer) transport_.drop(attempt_peer_);
        attempt_peer_ = 0;
      }
      // An entry here marks the link as live; forget_member and the ice_state case check it before
      // they drop an agent.
      link_kinds_[event.peer] = kind;
      current_link_ = link_name(kind);
      const std::string remote = known && !info.description.empty() ? info.description : "?";
      log_("peer " + std::to_string(is_host_ ? event.tag : 0) + " connected link=" + link_name(kind) +
           " remote=" + remote);
      return;
    }
    case Kind::disconnected:
      if (!is_host_) {
        // Clearing the attempt lets the next tick() try another candidate without waiting for the
        // 1.5 s.
        if (attempt_peer_ == event.peer) attempt_peer_ = 0;
        if (connected_peer_ == event.peer) connected_peer_ = 0;
      }
      link_kinds_.erase(event.peer);
      return;
    case Kind::ice_candidate:
    case Kind::ice_gathering_done: {
      const std::string kind = event.kind == Kind::ice_candidate ? "cand" : "done";
      const std::string data = event.kind == Kind::ice_candidate ? event.text : std::string();
      if (is_host_) {
        const auto it = agent_members_.find(event.peer);
        if (it != agent_members_.end()) send_signal_(it->second, kind, data);
      } else {
        send_signal_(0, kind, data);
      }
      return;
    }
    case Kind::ice_state:
      if (event.text != "failed") return;
      log_("ice: connection failed for peer " + std::to_string(event.peer));
      // Just an agent that carries no link is removed. A new description from that member then
      // finds no entry and gets a fresh agent.
      if (is_host_ && link_kinds_.count(event.peer) == 0) {
        if (agent_members_.erase(event.peer) != 0) transport_.drop(event.peer);
      }
      return;
    case Kind::relay_address:
      public_addr_ = event.address;
      // For a host the answer carries nothing but the public address. For a guest the text is the
      // relay endpoint to dial.
      if (event.text == "host") return;
      relay_endpoint_ = event.text;
      if (is_host_ || connected_peer_ != 0) return;
      // Gives the host an address to probe, and the host answers with its own public address if it
      // has one.
      if (route_ == kAuto && !public_addr_.empty()) send_signal_(0, "addr", "public " + public_addr_);
      if (relay_pending_ && attempt_peer_ == 0) {
        relay_pending_ = false;
        connect_to(relay_endpoint_, now);
      }
      return;
    case Kind::error:
      log_("relay: registration failed: " + event.text);
      return;
    case Kind::data:
      return;
  }
}

// Returns 0 for a peer without a live link; real kinds start at 1.
std::uint8_t PeerLinks::link_kind(std::uint32_t peer) const {
  const auto it = link_kinds_.find(peer);
  return it == link_kinds_.end() ? 0 : it->second;
}

const char* PeerLinks::link_name(std::uint8_t kind) {
  return kind == 2 ? "ice" : kind == 3 ? "relay" : "direct";
}

}  // namespace qstl::session
