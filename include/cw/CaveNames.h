// File: cw/CaveNames.h
//
// The HUD's cave names: the message id of a story cave's name by its
// four-character cave id ('t_01', 'f_03', ...). Game thread.
#pragma once

#include <cstdint>

namespace cw::Screen {

// The name's message id, 0 for an id the table does not hold (above
// ground is 0 as well).
std::uint64_t getCaveNameMsgId(std::uint32_t caveId);

}  // namespace cw::Screen
