// File: skellan/websocket/transport.cpp
//
// Out-of-line anchors of the transport interfaces.
#include "skellan/websocket/transport.h"

namespace skellan::ws::detail {

EventSink::~EventSink() = default;
Transport::~Transport() = default;

}  // namespace skellan::ws::detail
