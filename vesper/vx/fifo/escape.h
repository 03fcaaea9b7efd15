// File: vx/fifo/escape.h
//
// The escape opcode's subcommands: host arrays, texture and palette
// objects, copies, offscreen passes, debug labels, sized and indexed draws.
// FIFO processor thread, under the FIFO mutex.
#pragma once

#include "vx/fifo/reader.h"

namespace vesper::vx::cmd {

// Reads the u16 subcommand after the opcode and runs it; false on an error.
// An unrecognised subcommand is logged and its payload left in the stream.
bool decode_escape(Reader& r);

}  // namespace vesper::vx::cmd
