// File: skellan/web/headers.h
//
// Turns a raw response head into header records. No state, any thread.
#pragma once

#include <string_view>
#include <vector>

#include "skellan/web/header.h"

namespace skellan::web {

// Splits `block` at every CR LF, skips the first line (the status line),
// empty lines and lines without ":", and appends one record per remaining
// line: the name is the text before the first ":" as written, the value the
// text after it without leading and trailing spaces and tabs. Order and
// repeated names are kept.
void parse_raw_headers(std::string_view block, std::vector<Header>& out);

}  // namespace skellan::web
