// The bind group and sampler caches.
#include "gfx/texture/bind_group_cache.h"

#include <xxhash.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_map>

#include "gfx/frame/render_worker.h"
#include "vesper/gpu/gpu.h"

namespace vesper::gfx {
namespace {

// Maps 64-bit hashes of descriptors to WebGPU objects, holding one reference to each that callers'
// references add to. A hit takes just the cache's mutex; a miss drops it, takes the device lock,
// then locks and checks the cache again before creating. Bind groups age by the shared frame
// counter, stamped when an id is requested but not when it is looked up. Samplers have no age and
// stay until shutdown_caches.
static_assert(sizeof(WGPUBindGroupEntry) == 56, "bind group ids hash 56-byte entries");
// sampler_key reads raw memory across several members, so a changed struct layout has to stop the
// build.
static_assert(offsetof(WGPUSamplerDescriptor, maxAnisotropy) + sizeof(uint16_t) -
                      offsetof(WGPUSamplerDescriptor, addressModeU) ==
                  38,
              "sampler keys hash 38 bytes");

// The group is null if there was no device when the entry was made; lookups then return null and
// releases skip it.
struct BindGroupEntry {
  WGPUBindGroup group = nullptr;
  uint32_t last_used = 0;
};

struct Caches {
  std::mutex bind_group_mutex;
  std::unordered_map<uint64_t, BindGroupEntry> bind_groups;  // guarded by bind_group_mutex
  std::mutex sampler_mutex;
  std::unordered_map<uint64_t, WGPUSampler> samplers;  // guarded by sampler_mutex
  std::atomic<uint32_t> frame{0};
};

Caches& caches() {
  static auto* c = new Caches;  // used until exit
  return *c;
}

}  // namespace

uint32_t current_frame() { return caches().frame.load(); }
void advance_current_frame() { caches().frame.fetch_add(1); }
void set_current_frame(uint32_t frame) { caches().frame.store(frame); }

uint64_t bind_group_id(const WGPUBindGroupDescriptor& descriptor) {
  // The layout counts by its address, and seeds the hash so that equal entries under different
  // layouts get different ids.
  const uint64_t head[2] = {reinterpret_cast<uintptr_t>(descriptor.layout),
                            static_cast<uint64_t>(descriptor.entryCount)};
  const uint64_t seed = XXH3_64bits(head, sizeof head);
  return XXH3_64bits_withSeed(descriptor.entries,
                              descriptor.entryCount * sizeof(WGPUBindGroupEntry), seed);
}

uint64_t get_bind_group_id(const WGPUBindGroupDescriptor& descriptor) {
  const uint64_t id = bind_group_id(descriptor);
  Caches& c = caches();
  {
    // This scope ends before the device lock is taken; holding both in the opposite order to the
    // render worker could deadlock.
    std::lock_guard lock(c.bind_group_mutex);
    const auto it = c.bind_groups.find(id);
    if (it != c.bind_groups.end()) {
      it->second.last_used = c.frame.load();
      return id;
    }
  }
  // A miss creates the group. Device calls need the device lock, which
  // the render worker holds while it looks groups up: it is always taken
  // before the cache's own lock.
  std::lock_guard device_lock(device_mutex());
  std::lock_guard lock(c.bind_group_mutex);
  // Another thread may have added the id between the two locks; inserted is then false and its
  // group is kept.
  const auto [it, inserted] =
      c.bind_groups.try_emplace(id, BindGroupEntry{nullptr, c.frame.load()});
  it->second.last_used = c.frame.load();
  if (inserted) {
    if (WGPUDevice device = gpu::device(); device != nullptr) {
      it->second.group = wgpuDeviceCreateBindGroup(device, &descriptor);
    }
  }
  return id;
}

WGPUBindGroup lookup_bind_group(uint64_t id) {
  Caches& c = caches();
  std::lock_guard lock(c.bind_group_mutex);
  const auto it = c.bind_groups.find(id);
  if (it == c.bind_groups.end() || it->second.group == nullptr) return nullptr;
  // The reference is added under the mutex, so pruning cannot release the group first.
  wgpuBindGroupAddRef(it->second.group);
  return it->second.group;
}

void prune_bind_groups() {
  Caches& c = caches();
  std::lock_guard lock(c.bind_group_mutex);
  const uint32_t frame = c.frame.load();
  if (frame % 16 != 0 || c.bind_groups.empty()) return;
  for (auto it = c.bind_groups.begin(); it != c.bind_groups.end();) {
    // Unsigned subtraction survives counter wrap: last used at 4294967290 and now at frame 32
    // gives an age of 38. A group last used at frame 16 has age 32 at frame 48, so it stays until
    // frame 64.
    if (static_cast<uint32_t>(frame - it->second.last_used) > 32) {
      if (it->second.group != nullptr) wgpuBindGroupRelease(it->second.group);
      it = c.bind_groups.erase(it);
    } else {
      ++it;
    }
  }
}

void clear_bind_groups() {
  Caches& c = caches();
  std::lock_guard lock(c.bind_group_mutex);
  for (auto& [id, entry] : c.bind_groups) {
    if (entry.group != nullptr) wgpuBindGroupRelease(entry.group);
  }
  c.bind_groups.clear();
}

size_t bind_group_count() {
  Caches& c = caches();
  std::lock_guard lock(c.bind_group_mutex);
  return c.bind_groups.size();
}

uint64_t sampler_key(const WGPUSamplerDescriptor& descriptor) {
  // Starting here leaves out the chain pointer and label. Nine 4-byte members and the 2-byte
  // anisotropy make 38 bytes, stopping short of the tail padding.
  const auto* first = reinterpret_cast<const uint8_t*>(&descriptor.addressModeU);
  return XXH3_64bits(first, 38);
}

WGPUSampler get_sampler(const WGPUSamplerDescriptor& descriptor) {
  const uint64_t key = sampler_key(descriptor);
  Caches& c = caches();
  {
    std::lock_guard lock(c.sampler_mutex);
    const auto it = c.samplers.find(key);
    if (it != c.samplers.end()) {
      if (it->second != nullptr) wgpuSamplerAddRef(it->second);
      return it->second;
    }
  }
  // The device lock before the cache's own, as for bind groups.
  std::lock_guard device_lock(device_mutex());
  std::lock_guard lock(c.sampler_mutex);
  auto [it, inserted] = c.samplers.try_emplace(key, nullptr);
  if (inserted) {
    if (WGPUDevice device = gpu::device(); device != nullptr) {
      it->second = wgpuDeviceCreateSampler(device, &descriptor);
    }
  }
  // A new sampler ends up with two references, the cache's and the caller's.
  if (it->second != nullptr) wgpuSamplerAddRef(it->second);
  return it->second;
}

size_t sampler_count() {
  Caches& c = caches();
  std::lock_guard lock(c.sampler_mutex);
  return c.samplers.size();
}

void shutdown_caches() {
  // Takes and drops its own mutex before the sampler one is locked, so the two are never nested.
  clear_bind_groups();
  Caches& c = caches();
  std::lock_guard lock(c.sampler_mutex);
  for (auto& [key, sampler] : c.samplers) {
    if (sampler != nullptr) wgpuSamplerRelease(sampler);
  }
  c.samplers.clear();
}

}  // namespace vesper::gfx
