// File: websocket/platform_transport.h
//
// The program's platform WebSocket transport, which the built-in factory of
// `skellan::ws::connect` makes (defined in platform/).
#pragma once

#include <memory>

#include "skellan/websocket/transport.h"

namespace skellan::ws::detail {

bool platform_transport_available();
std::unique_ptr<Transport> make_platform_transport();
// Sets up the libraries under the transport (TLS) ahead of the time-out
// worker, so that their own clean-up at exit comes after the worker has
// been joined: the worker may destroy a transport, and with it a TLS
// context, until then.
void prepare_platform_transport();

}  // namespace skellan::ws::detail
