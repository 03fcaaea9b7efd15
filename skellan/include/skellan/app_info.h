// File: skellan/app_info.h
//
// Who the program is, as the support library's network services name it.
#pragma once

#include <string_view>

namespace skellan {

struct AppInfo {
  std::string_view organization;  // not read by the release check
  std::string_view appName;       // first part of the User-Agent
  std::string_view githubOwner;
  std::string_view githubRepo;
};

}  // namespace skellan
