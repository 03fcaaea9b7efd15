/*
 * Keeps two tables of callbacks, one for draws and one for encoder tasks, and hands out handles
 * that stop matching once their type is removed. Both tables share the Registry template, whose
 * slots are reused through a free list and told apart by a generation count. The public functions
 * take the one mutex, and the Registry methods rely on that. Lookups return copies, so callers can
 * run a callback without holding the lock.
 */
#include "gfx/frame/type_registry.h"

#include <mutex>
#include <string>
#include <vector>

#include "vesper/log.h"

namespace vesper::gfx {
namespace {

constexpr Module kLog{"vesper::gfx"};

// A null callback marks a free slot, which is why registration refuses one.
bool registered(const DrawType& type) { return type.draw != nullptr; }
bool registered(const EncoderTaskType& type) { return type.execute != nullptr; }

template <typename Entry>
struct Slot {
  std::string name;
  Entry entry;
  // Starts at 1 so that the handle of slot 0 is not 0, the invalid handle.
  uint32_t generation = 1;
};

template <typename Entry>
struct Registry {
  std::vector<Slot<Entry>> slots;
  std::vector<uint32_t> free;  // LIFO

  uint64_t add(const char* name, const Entry& entry) {
    uint32_t index;
    if (!free.empty()) {
      index = free.back();
      free.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.emplace_back();
    }
    // Taken after emplace_back(), which may move the slots.
    Slot<Entry>& slot = slots[index];
    slot.name = name != nullptr ? name : "";
    slot.entry = entry;
    // Slot 0 in its first use gives 0x1'0000'0000. After a removal and reuse it gives
    // 0x2'0000'0000, and the first handle no longer matches in find().
    return static_cast<uint64_t>(slot.generation) << 32 | index;
  }
  Slot<Entry>* find(uint64_t handle) {
    if (handle == 0) return nullptr;
    const uint32_t index = static_cast<uint32_t>(handle);
    const uint32_t generation = static_cast<uint32_t>(handle >> 32);
    if (index >= slots.size() || slots[index].generation != generation) return nullptr;
    return &slots[index];
  }
  void remove(uint64_t handle) {
    Slot<Entry>* slot = find(handle);
    // A freed slot's next handle names no type: its index is free already.
    if (slot == nullptr || !registered(slot->entry)) return;
    slot->name.clear();
    slot->entry = Entry{};
    // Makes handles already given out stale before the index can be reused.
    ++slot->generation;
    free.push_back(static_cast<uint32_t>(handle));
  }
  void clear() {
    slots.clear();
    free.clear();
  }
};

struct Registries {
  std::mutex mutex;
  Registry<DrawType> draws;
  Registry<EncoderTaskType> tasks;
};

Registries& registries() {
  static auto* r = new Registries;  // used until exit
  return *r;
}

}  // namespace

uint64_t register_draw_type(const DrawTypeDescriptor& descriptor) {
  if (descriptor.draw == nullptr) {
    kLog.warn("register_draw_type: draw callback is null");
    return 0;
  }
  Registries& r = registries();
  std::lock_guard lock(r.mutex);
  return r.draws.add(descriptor.name, DrawType{descriptor.draw, descriptor.user_data});
}

void unregister_draw_type(uint64_t handle) {
  Registries& r = registries();
  std::lock_guard lock(r.mutex);
  r.draws.remove(handle);
}

uint64_t register_encoder_task_type(const EncoderTaskTypeDescriptor& descriptor) {
  if (descriptor.execute == nullptr) {
    kLog.warn("register_encoder_task_type: callback is null");
    return 0;
  }
  Registries& r = registries();
  std::lock_guard lock(r.mutex);
  return r.tasks.add(descriptor.name, EncoderTaskType{descriptor.execute, descriptor.user_data,
                                                      descriptor.completion});
}

void unregister_encoder_task_type(uint64_t handle) {
  Registries& r = registries();
  std::lock_guard lock(r.mutex);
  r.tasks.remove(handle);
}

std::optional<DrawType> find_draw_type(uint64_t handle) {
  Registries& r = registries();
  std::lock_guard lock(r.mutex);
  const auto* slot = r.draws.find(handle);
  // find() also matches a free slot's upcoming handle, since the generation was raised on removal;
  // the null callback rules that out.
  if (slot == nullptr || slot->entry.draw == nullptr) return std::nullopt;
  return slot->entry;
}

std::optional<EncoderTaskType> find_encoder_task_type(uint64_t handle) {
  Registries& r = registries();
  std::lock_guard lock(r.mutex);
  const auto* slot = r.tasks.find(handle);
  if (slot == nullptr || slot->entry.execute == nullptr) return std::nullopt;
  return slot->entry;
}

void clear_type_registries() {
  Registries& r = registries();
  std::lock_guard lock(r.mutex);
  r.draws.clear();
  r.tasks.clear();
}

}  // namespace vesper::gfx
