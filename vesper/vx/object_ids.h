// File: vx/object_ids.h
//
// The program-wide id counters of texture and palette objects. Ids run 1,
// 2, 3 ... and are never reused; a counter that wraps past 0xFFFFFFFF is
// fatal. The thread that issues graphics calls.
#pragma once

#include <cstdint>

namespace vesper::vx {

uint32_t next_tex_obj_id();
uint32_t next_tlut_obj_id();
// Sets the values the counters hand out next (tests reach the overflow).
void set_next_object_ids(uint32_t tex_obj, uint32_t tlut_obj);

}  // namespace vesper::vx
