// File: skellan/web/header.h
//
// One header line of an HTTP request or response, as the web clients keep
// them: in vectors, in the order of the lines, repeats kept.
#pragma once

#include <string>

namespace skellan::web {

struct Header {
  std::string name;   // UTF-8, as written
  std::string value;  // UTF-8

  bool operator==(const Header&) const = default;
};

}  // namespace skellan::web
