// The transport interface's out-of-line anchor.
#include "qstl/net/transport.h"

namespace qstl::net {

Transport::~Transport() = default;

}  // namespace qstl::net
