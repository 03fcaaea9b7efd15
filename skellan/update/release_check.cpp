// File: skellan/update/release_check.cpp
#include "skellan/update/release_check.h"

#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "skellan/update/version.h"

namespace skellan::update {
namespace {

// Asks the GitHub releases API for the newest release of a repository and compares its tag with
// the running version. check_latest_github_release() validates its input, starts the request and
// maps the response through interpret_response(), which parses the JSON and both versions.
// Problems along that path become a Result with status failed and a message instead of an
// exception. The include-prereleases flag picks both the endpoint and the JSON shape expected
// back, so the same value must reach release_url() and parse_release_json().
constexpr std::string_view kDefaultApiBase = "https://api.github.com";
constexpr uint64_t kMaxResponseBytes = 1048576;

std::mutex& base_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& api_base_override() {
  static std::string base;
  return base;
}

std::string api_base() {
  std::lock_guard lock(base_mutex());
  // Returns a copy made under the lock, so a concurrent override cannot change the string while a
  // URL is being formatted.
  return api_base_override().empty() ? std::string(kDefaultApiBase) : api_base_override();
}

Result failed(std::string message) {
  Result result;
  result.status = Status::failed;
  result.message = std::move(message);
  return result;
}

// Treats a missing member, a null or another JSON type as an empty string, so optional release
// fields do not make parsing fail.
std::string string_member(const nlohmann::json& value, const char* name) {
  if (!value.is_object()) return {};
  const auto found = value.find(name);
  if (found == value.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

// A value that is not an object yields a Release with all fields empty; interpret_response() then
// fails on the empty tag. Asset entries that are not objects are skipped.
Release read_release(const nlohmann::json& object) {
  Release release;
  release.tagName = string_member(object, "tag_name");
  release.name = string_member(object, "name");
  release.htmlUrl = string_member(object, "html_url");
  release.body = string_member(object, "body");
  if (object.is_object()) {
    const auto assets = object.find("assets");
    if (assets != object.end() && assets->is_array()) {
      for (const auto& element : *assets) {
        if (!element.is_object()) continue;
        release.assets.push_back({string_member(element, "name"), string_member(element, "browser_download_url"),
                                  string_member(element, "digest")});
      }
    }
  }
  return release;
}

}  // namespace

namespace detail {
void set_api_base_for_testing(std::string base) {
  std::lock_guard lock(base_mutex());
  api_base_override() = std::move(base);
}
}  // namespace detail

std::string release_url(std::string_view owner, std::string_view repo, bool include_prereleases) {
  // The list endpoint answers with an array of up to ten releases, the latest endpoint with a
  // single object that is neither a draft nor a prerelease.
  return include_prereleases ? fmt::format("{}/repos/{}/{}/releases?per_page=10", api_base(), owner, repo)
                             : fmt::format("{}/repos/{}/{}/releases/latest", api_base(), owner, repo);
}

std::string user_agent(std::string_view app_name) { return fmt::format("{}/{}", app_name, kBuildVersion); }

http::Request make_request(const AppInfo& app, const Options& options) {
  http::Request request;
  request.method = http::Method::Get;
  request.url = release_url(app.githubOwner, app.githubRepo, options.includePrereleases);
  request.headers = {{"User-Agent", user_agent(app.appName)},
                     {"Accept", "application/vnd.github+json"},
                     {"X-GitHub-Api-Version", "2026-03-10"}};
  // One timeout serves all three limits, so connecting, idling and the whole transfer are each
  // bounded by it.
  request.connect_timeout = options.timeout;
  request.idle_timeout = options.timeout;
  request.total_timeout = options.timeout;
  request.max_body_bytes = kMaxResponseBytes;
  return request;
}

Release parse_release_json(std::string_view body, bool include_prereleases) {
  const nlohmann::json document = nlohmann::json::parse(body);
  if (!include_prereleases) return read_release(document);
  if (!document.is_array()) throw std::runtime_error("expected a GitHub releases array");
  // Takes the first entry that is not a draft, in the order GitHub sent them; versions are not
  // compared here. A missing draft member counts as published, while one that is not a boolean
  // throws, which interpret_response() reports as a parse failure.
  for (const auto& element : document) {
    if (!element.is_object()) continue;
    const auto draft = element.find("draft");
    if (draft != element.end() && draft->get<bool>()) continue;
    return read_release(element);
  }
  throw std::runtime_error("GitHub returned no published releases");
}

Result interpret_response(const http::Result& response, std::string_view current_version,
                          bool include_prereleases) {
  // A transport error is checked before the status, and the status before the body, so the message
  // names the earliest cause.
  if (response.error != http::ErrorCode::None) return failed(response.message);
  if (response.status != 200) return failed(fmt::format("GitHub returned HTTP {}", response.status));
  Result result;
  try {
    result.release = parse_release_json(response.body, include_prereleases);
  } catch (const std::exception& error) {
    return failed(fmt::format("Failed to parse GitHub release JSON: {}", error.what()));
  }
  const auto latest = parse_version(result.release.tagName);
  if (!latest) {
    // Unlike failed(), this keeps the parsed release in the result next to the error message.
    result.status = Status::failed;
    result.message = fmt::format("Failed to parse release tag '{}'", result.release.tagName);
    return result;
  }
  const auto current = parse_version(current_version);
  if (!current) {
    result.status = Status::failed;
    result.message = fmt::format("Failed to parse current version '{}'", current_version);
    return result;
  }
  // An equal or older release counts as up to date. With tag v1.4.0, a current version of
  // 1.4.0-rc.1 gets an update, while 1.5.0 does not.
  if (compare_versions(*latest, *current) > 0) {
    result.status = Status::update_available;
    result.message = "Update available";
  } else {
    result.status = Status::up_to_date;
    result.message = "Up to date";
  }
  return result;
}

Task<Result> check_latest_github_release(const AppInfo& app, const Options& options) {
  if (!http::is_available()) return Task<Result>::ready_value(failed("No HTTP backend is available"));
  if (app.appName.empty() || app.githubOwner.empty() || app.githubRepo.empty()) {
    return Task<Result>::ready_value(failed("AppInfo is missing appName, githubOwner, or githubRepo"));
  }
  struct Captured {
    std::string version;
    bool include_prereleases;
  };
  // The continuation can run after this call has returned, so it owns copies of the two options it
  // needs instead of referring to the caller's object.
  auto captured = std::make_shared<Captured>(Captured{std::string(options.currentVersion), options.includePrereleases});
  return http::start(make_request(app, options)).map([captured](http::Result response) {
    try {
      return interpret_response(response, captured->version, captured->include_prereleases);
    } catch (const std::exception& error) {
      return failed(fmt::format("Update check failed with exception: {}", error.what()));
    } catch (...) {
      return failed("Update check failed with an unknown exception");
    }
  });
}

}  // namespace skellan::update
