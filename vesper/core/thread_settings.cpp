// Thread names, priorities and cache-domain pinning on Linux.
#include "vesper/thread_settings.h"

#include <SDL3/SDL_thread.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace vesper {
namespace {

// The computed-once cache domain; guarded by mutex.
struct CacheDomain {
  std::mutex mutex;
  // Set before the work starts, so a failed attempt is not repeated.
  bool computed = false;
  // Stays empty when no domain was found or pinning failed; later callers then leave their
  // affinity alone.
  std::vector<int> cpus;
};

CacheDomain& cache_domain() {
  static CacheDomain* domain = new CacheDomain();  // never destroyed
  return *domain;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "0-3,8,10-11" as a list of processors.
std::vector<int> parse_cpu_list(const std::string& text) {
  std::vector<int> cpus;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    int first = 0, last = 0;
    char dash = 0;
    std::stringstream range(part);
    // A part that does not start with a number, such as the empty one from empty text, is skipped.
    if (!(range >> first)) continue;
    last = first;
    if (range >> dash && dash == '-') range >> last;
    // The cap limits one range to 4096 entries, and a reversed range such as "7-3" adds none.
    for (int cpu = first; cpu <= last && cpu - first < 4096; ++cpu) cpus.push_back(cpu);
  }
  return cpus;
}

std::vector<CacheInfo> caches_of(int cpu) {
  std::vector<CacheInfo> caches;
  for (int index = 0; index < 16; ++index) {
    const std::string dir =
        "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cache/index" + std::to_string(index);
    const std::string level = read_text(dir + "/level");
    // read_text returns an empty string for a missing file, so the first absent index ends the
    // scan.
    if (level.empty()) break;
    const std::string type = read_text(dir + "/type");
    CacheInfo info;
    info.level = std::atoi(level.c_str());
    // Compared by prefix because the file's text ends in a newline. Instruction caches match
    // neither word.
    info.data_or_unified = type.rfind("Data", 0) == 0 || type.rfind("Unified", 0) == 0;
    info.cpus = parse_cpu_list(read_text(dir + "/shared_cpu_list"));
    caches.push_back(std::move(info));
  }
  return caches;
}

std::optional<std::vector<int>> thread_affinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // No value means the affinity is unknown, which choose_cache_domain treats as no restriction; an
  // empty list would exclude every processor.
  if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0) return std::nullopt;
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

bool set_affinity(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) {
    if (cpu >= 0 && cpu < CPU_SETSIZE) CPU_SET(cpu, &set);
  }
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

void pin_to_cache_domain() {
  CacheDomain& domain = cache_domain();
  // Held through the whole computation, so threads arriving together wait and then use the same
  // result.
  std::lock_guard lock(domain.mutex);
  if (domain.computed) {
    if (!domain.cpus.empty()) set_affinity(domain.cpus);
    return;
  }
  domain.computed = true;
  // The processor the first caller happens to run on decides the domain for every later caller.
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  std::vector<int> cpus = choose_cache_domain(caches_of(cpu), cpu, thread_affinity());
  // Remembered only once the kernel has accepted it.
  if (!cpus.empty() && set_affinity(cpus)) domain.cpus = std::move(cpus);
}

}  // namespace

// Takes the highest-level data or unified cache that contains cpu and keeps the processors the
// affinity allows. For cpu 2 with a level 1 cache on {2,3}, a level 3 cache on {0..7} and affinity
// {2,3,4,5}, the result is {2,3,4,5}. Without a matching cache it is empty.
std::vector<int> choose_cache_domain(const std::vector<CacheInfo>& caches, int cpu,
                                     const std::optional<std::vector<int>>& affinity) {
  const CacheInfo* best = nullptr;
  for (const CacheInfo& cache : caches) {
    if (!cache.data_or_unified) continue;
    if (std::find(cache.cpus.begin(), cache.cpus.end(), cpu) == cache.cpus.end()) continue;
    if (best == nullptr || cache.level > best->level) best = &cache;
  }
  if (best == nullptr) return {};
  std::vector<int> cpus;
  for (int candidate : best->cpus) {
    if (affinity && std::find(affinity->begin(), affinity->end(), candidate) == affinity->end()) {
      continue;
    }
    cpus.push_back(candidate);
  }
  std::sort(cpus.begin(), cpus.end());
  // unique removes only adjacent duplicates, so the sort has to come first.
  cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
  return cpus;
}

std::string os_thread_name(const std::string& name) {
  // Linux allows 16 bytes for a thread name including the terminator, and pthread_setname_np
  // rejects a longer one. If a two-byte character occupies bytes 14 and 15, the cut moves back to
  // 14.
  size_t length = std::min<size_t>(name.size(), 15);
  // Step back over continuation bytes so no UTF-8 sequence is cut.
  if (length < name.size()) {
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  return name.substr(0, length);
}

void apply_thread_settings(const ThreadSettings& settings) {
  // An empty name leaves the thread's current one in place.
  if (!settings.name.empty()) {
    pthread_setname_np(pthread_self(), os_thread_name(settings.name).c_str());
  }
  // 0 is low and 2 is high; any other value means normal.
  const SDL_ThreadPriority priority = settings.priority == 0   ? SDL_THREAD_PRIORITY_LOW
                                      : settings.priority == 2 ? SDL_THREAD_PRIORITY_HIGH
                                                               : SDL_THREAD_PRIORITY_NORMAL;
  SDL_SetCurrentThreadPriority(priority);
  if (settings.pin_to_cache_domain == 1) {
    pin_to_cache_domain();
  }
}

}  // namespace vesper
