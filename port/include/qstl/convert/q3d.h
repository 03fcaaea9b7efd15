// In-place conversion of the kit's Q3D model, material-table and animation
// files from the console's big-endian order to host order.
//
// A file is a 32-byte header ("Q3D1"/"Q3D2", kind, size, block count) and
// its blocks, each a tag, a size and a body. Block bodies are converted;
// the file header, name tables, vertex arrays, display lists (also the
// whole MDL3 body, which the kit reads in file order), textures and byte
// tables stay as stored. A converted block tag reads reversed, so its
// digit stands first: that is the mark the loaders' repeated calls test.
// Threads: any; no state is kept.
#pragma once

#include <cstdint>
#include <span>

#include "qstl/convert/result.h"

namespace qstl::byteswap {

// Converts an animation file ("Q3D1") of `file.size()` bytes. Returns
// not_recognised for another magic or a block count of 0,
// already_converted when the first block carries the mark, refused (buffer
// unchanged) when a block or table lies outside the buffer. An unknown
// block gets only its tag and size converted and a note
// "qstl: Q3D animation block XXXX is not converted for the host yet".
Result convert_animation(std::span<uint8_t> file);

// Converts a model or material-table file ("Q3D1" or "Q3D2"), with the
// same outcomes; the note for an unknown block reads
// "qstl: Q3D model block XXXX is not converted for the host yet".
Result convert_model(std::span<uint8_t> file);

}  // namespace qstl::byteswap
