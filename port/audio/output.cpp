// Audio output state. The output device and its DMA thread plug in here;
// until they exist no stream is ever opened, so stopping only marks it.
#include "qstl/audio/output.h"

#include <algorithm>
#include <atomic>

namespace qstl::audio {
namespace {

std::atomic<bool> g_stopped{false};
std::atomic<float> g_gain{1.0f};

}  // namespace

void stop_output() { g_stopped.store(true); }

void set_output_gain(float gain) { g_gain.store(std::clamp(gain, 0.0f, 1.0f)); }
float output_gain() { return g_gain.load(); }

bool is_enabled() { return !g_stopped.load(); }

}  // namespace qstl::audio
