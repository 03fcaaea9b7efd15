// The program-wide table of objects handed to sequences by handle.
#include "TSSystem/ObjectHandles.h"

#include "Quarto/QAS/QASTrack.h"
#include "qstl/os/sync.h"

namespace TSSystem::ObjectHandles {

namespace {

struct Table {
  Table() { qstl::os::init_mutex(&lock); }
  qstl::os::Mutex lock{};
  void* slots[kSlots] = {};
  Kind kinds[kSlots] = {};
  std::uint32_t counter = 0;
};

Table& table() {
  // Built on first use, so the lock is initialised before a caller can take it.
  static Table t;
  return t;
}

}  // namespace

// An object already in the table keeps its slot and just takes the new kind. Otherwise the slots
// are used in rotation, and the previous entry is replaced even if another slot is free. The
// handle is slot + 1, which leaves 0 for no object.
std::uint16_t add(void* object, Kind kind) {
  Table& t = table();
  qstl::os::lock_mutex(&t.lock);
  std::uint32_t slot = kSlots;
  for (std::uint32_t i = 0; i < kSlots; ++i) {
    if (t.slots[i] == object) {
      slot = i;
      break;
    }
  }
  if (slot == kSlots) {
    slot = t.counter % kSlots;
    t.slots[slot] = object;
    ++t.counter;
  }
  t.kinds[slot] = kind;
  qstl::os::unlock_mutex(&t.lock);
  return static_cast<std::uint16_t>(slot + 1);
}

void write(QASTrack* track, std::uint32_t reg, void* object, Kind kind) {
  // A handle takes two registers, high half first, so reg + 1 must exist as well.
  if (track == nullptr || reg + 1 >= QASTrack::kRegisters) return;
  const std::uint16_t handle = add(object, kind);
  track->mRegs[reg] = 0;
  track->mRegs[reg + 1] = handle;
}

// Null comes back for a handle out of range, an emptied slot or a different kind; kAny skips the
// kind test.
void* find(std::uint32_t value, Kind kind) {
  if (value < 1 || value > kSlots) return nullptr;
  Table& t = table();
  qstl::os::lock_mutex(&t.lock);
  void* object = kind == kAny || t.kinds[value - 1] == kind ? t.slots[value - 1] : nullptr;
  qstl::os::unlock_mutex(&t.lock);
  return object;
}

void* read(const QASTrack* track, std::uint32_t reg, Kind kind) {
  if (track == nullptr || reg + 1 >= QASTrack::kRegisters) return nullptr;
  const std::uint32_t value = (std::uint32_t{track->mRegs[reg]} << 16) | track->mRegs[reg + 1];
  return find(value, kind);
}

// Call this before an object is destroyed, or find would still return its old address. Older
// handles then read null until the slot is reused.
void forget(const void* object) {
  if (object == nullptr) return;
  Table& t = table();
  qstl::os::lock_mutex(&t.lock);
  for (void*& slot : t.slots) {
    if (slot == object) slot = nullptr;
  }
  qstl::os::unlock_mutex(&t.lock);
}

void reset() {
  Table& t = table();
  qstl::os::lock_mutex(&t.lock);
  for (void*& slot : t.slots) slot = nullptr;
  for (Kind& k : t.kinds) k = kAny;
  t.counter = 0;
  qstl::os::unlock_mutex(&t.lock);
}

}  // namespace TSSystem::ObjectHandles
