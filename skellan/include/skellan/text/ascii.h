// File: skellan/text/ascii.h
//
// Comparisons of texts by their ASCII letters: header names, URL schemes
// and file names on a disc compare with 'A' to 'Z' equal to 'a' to 'z' and
// every other byte as it is. Any thread.
#pragma once

#include <string_view>

namespace skellan::text {

bool equals_ascii_nocase(std::string_view a, std::string_view b);

}  // namespace skellan::text
