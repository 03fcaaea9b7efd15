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

}  // namespace skellan::ws::detail
