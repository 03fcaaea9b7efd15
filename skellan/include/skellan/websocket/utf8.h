// File: skellan/websocket/utf8.h
//
// UTF-8 well-formedness as RFC 3629 defines it. No state, any thread.
#pragma once

#include <string_view>

namespace skellan::ws::detail {

// False for overlong forms, surrogates, values above U+10FFFF, lead bytes
// 0xF8 and up, stray continuation bytes and sequences cut short; the empty
// text is valid.
bool is_valid_utf8(std::string_view text);

}  // namespace skellan::ws::detail
