// File: skellan/update/release_check.h
//
// Asks GitHub's REST API for the newest release of a public repository and
// compares its tag with the running version. It only reports; nothing is
// downloaded. The task shares its signals with the HTTP request, so
// dropping a pending task cancels the request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "skellan/app_info.h"
#include "skellan/http/http.h"
#include "skellan/task/task_handle.h"

namespace skellan::update {

struct Options {
  std::string_view currentVersion;
  bool includePrereleases = false;
  int64_t timeout = 10000;  // ms: connect, each wait for data, and the whole request
};

enum class Status : int32_t { none = 0, up_to_date = 1, update_available = 2, failed = 3 };

struct Asset {
  std::string name;
  std::string downloadUrl;
  std::string digest;
};

struct Release {
  std::string tagName;
  std::string name;
  std::string htmlUrl;
  std::string body;
  std::vector<Asset> assets;
};

struct Result {
  Status status = Status::none;
  std::string message;
  Release release;
};

// The build's identification in git describe form, sent in the User-Agent.
inline constexpr std::string_view kBuildVersion = "v0.1.0-rc.1-0-dirty";

Task<Result> check_latest_github_release(const AppInfo& app, const Options& options);

// Steps of the check.
std::string release_url(std::string_view owner, std::string_view repo, bool include_prereleases);
std::string user_agent(std::string_view app_name);
http::Request make_request(const AppInfo& app, const Options& options);
Result interpret_response(const http::Result& response, std::string_view current_version,
                          bool include_prereleases);
// Raises on malformed JSON; `failed` handling is in interpret_response.
Release parse_release_json(std::string_view body, bool include_prereleases);

namespace detail {
// Tests only: the REST API's base address ("https://api.github.com" by
// default). An empty text restores the default.
void set_api_base_for_testing(std::string base);
}  // namespace detail

}  // namespace skellan::update
