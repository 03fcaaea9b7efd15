// Controller start-up. The binding tables and the keyboard mapping come with
// the pad interface; until then there is nothing to bind, so port 0 is left
// as it is.
#include "vesper/input.h"

#include <atomic>

namespace {
std::atomic<bool> g_pad_initialized{false};
}  // namespace

extern "C" void PADInit() { g_pad_initialized.store(true); }

namespace vesper::input {

bool ensure_keyboard_port(int port, bool force) { return false; }

}  // namespace vesper::input
