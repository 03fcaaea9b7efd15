// Decodes arbitrary text as a lobby server message in every client state,
// as text and as binary. A message gives one result: ignored, one event, an
// error with its code, or a protocol error with its text; the decoded
// records stay within the protocol's limits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qstl/net/lobby_protocol.h"

namespace {

void check(const qstl::net::ServerMessage& m) {
  using Kind = qstl::net::ServerMessage::Kind;
  if (m.kind == Kind::protocol_error && m.problem.empty()) std::abort();
  if (m.kind == Kind::error && (m.error_code.empty() || m.error_code.size() > 32 || m.message.size() > 256)) {
    std::abort();
  }
  if (m.kind != Kind::event) return;
  const qstl::net::LobbyEvent& e = m.event;
  if (e.ice.size() > 16 || e.members.size() > 64 || e.data.size() > qstl::net::kMaxSignalData) std::abort();
  for (std::size_t i = 1; i < e.members.size(); ++i) {
    if (e.members[i - 1].member >= e.members[i].member) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using qstl::net::LobbyStage;
  for (LobbyStage stage : {LobbyStage::sent_create, LobbyStage::sent_join, LobbyStage::in_session}) {
    for (bool host : {false, true}) {
      qstl::net::DecodeContext context;
      context.stage = stage;
      context.is_host = host;
      context.self_id = host ? 0 : 7;
      context.player_name = "Me";
      check(qstl::net::decode_server_message(context, false, text));
    }
  }
  qstl::net::DecodeContext context;
  if (qstl::net::decode_server_message(context, true, text).kind != qstl::net::ServerMessage::Kind::protocol_error) {
    std::abort();
  }
  std::string code;
  if (qstl::net::normalize_join_code(text, code) && code.size() != 8) std::abort();
  return 0;
}
