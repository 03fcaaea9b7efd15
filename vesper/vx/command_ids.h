// File: vx/command_ids.h
//
// Numbers of the command stream: opcodes, escape subcommands and the BP,
// CP and XF registers. The writers of the VX interface and the command
// processor share these tables.
#pragma once

#include <cstdint>

namespace vesper::vx {

enum Opcode : uint8_t {
#define VX_OPCODE(value, name) name = value,
#include "vx/opcodes.def"
};

enum EscapeCommand : uint16_t {
#define VX_ESCAPE(value, name) name = value,
#include "vx/escapes.def"
};

enum BpReg : uint8_t {
#define BP_REG(value, name) name = value,
#include "vx/registers.def"
};

enum CpReg : uint8_t {
#define CP_REG(value, name) name = value,
#include "vx/registers.def"
};

enum XfReg : uint16_t {
#define XF_REG(value, name) name = value,
#include "vx/registers.def"
};

// Opcode a BP write carries (0x60 with the low bit set, as the console's
// writers emit it).
inline constexpr uint8_t kBpWriteOpcode = 0x61;
inline constexpr uint32_t kBpMaskAll = 0xFFFFFF;

}  // namespace vesper::vx
