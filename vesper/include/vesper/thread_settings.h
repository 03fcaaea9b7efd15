// Settings each long-lived runtime thread applies to itself when it starts
// ("Main thread", "Vesper FIFO processor", "Vesper render worker"): a name
// for debuggers, a scheduling priority and optionally pinning to the
// processors that share the highest-level cache with the processor the
// first pinning thread ran on. Failures are silent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vesper {

struct ThreadSettings {
  std::string name;                 // UTF-8; empty keeps the current name
  int32_t priority = 1;             // 0 low, 2 high, anything else normal
  int32_t pin_to_cache_domain = 0;  // 1 pins
};

// Applies the settings to the calling thread. Any thread.
void apply_thread_settings(const ThreadSettings& settings);

// The name as the operating system keeps it: at most 15 bytes on Linux,
// cut before a partial UTF-8 sequence.
std::string os_thread_name(const std::string& name);

// One cache of the calling processor as the system describes it.
struct CacheInfo {
  int level = 0;
  bool data_or_unified = false;  // instruction caches do not count
  std::vector<int> cpus;         // processors sharing it
};

// The cache domain of a processor: the processors of its highest-level data
// or unified cache (a later cache replaces the choice only with a strictly
// higher level), narrowed to the thread's affinity when known. Empty when no
// cache qualifies or nothing is left.
std::vector<int> choose_cache_domain(const std::vector<CacheInfo>& caches, int cpu,
                                     const std::optional<std::vector<int>>& affinity);

// Writes the host description lines (processor model, memory, architecture,
// operating system, graphics adapters) under "vesper::system_info".
void log_system_info();

// The last "model name" of a /proc/cpuinfo text, empty when none is listed.
std::string cpu_model_from_cpuinfo(const std::string& text);

}  // namespace vesper
