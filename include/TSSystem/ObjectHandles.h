// File: TSSystem/ObjectHandles.h
//
// Objects handed to sequences: sequence registers are 16 bits wide, so an
// object travels as a register pair (0, then a handle 1 to 4096) through one
// program-wide table of 4096 object pointers filled round-robin. An object
// already in the table keeps its handle. An object that is destroyed while
// registered is taken out of its slot, so a register pair naming it reads
// as none afterwards. Audio thread and game thread, under the table's lock.
#pragma once

#include <cstdint>

class QASTrack;

namespace TSSystem::ObjectHandles {

inline constexpr std::uint32_t kSlots = 4096;

// What a slot holds: a handle read back as another kind names no object,
// so sequence data cannot make one object pass for another.
enum Kind : std::uint8_t { kAny = 0, kTrackObject = 1, kModule = 2 };

// The object's handle (1 to 4096), registering it when it is not in the
// table.
std::uint16_t add(void* object, Kind kind = kAny);
// Writes 0 into register `reg` and the object's handle into `reg` + 1.
void write(QASTrack* track, std::uint32_t reg, void* object, Kind kind);
// The object of that kind named by registers `reg` and `reg` + 1, or null.
void* read(const QASTrack* track, std::uint32_t reg, Kind kind);
// The object in the table for a combined value 1 to 4096 (of that kind;
// kAny takes any), else null.
void* find(std::uint32_t value, Kind kind = kAny);
// Takes a destroyed object out of the table.
void forget(const void* object);
// Empties the table and restarts the counter (sound layer start-up).
void reset();

}  // namespace TSSystem::ObjectHandles
