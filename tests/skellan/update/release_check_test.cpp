// The release check: the request it makes and how it reads answers.
#include "skellan/update/release_check.h"

#include <gtest/gtest.h>

namespace skellan::update {
namespace {

// Leaves the error field at its default, so interpret_response has only the status and body to
// judge.
http::Result answer(int32_t status, std::string body) {
  http::Result result;
  result.status = status;
  result.body = std::move(body);
  return result;
}

TEST(ReleaseCheck, RequestShape) {
  const AppInfo app{"", "Quistal", "owner-x", "repo-y"};
  Options options;
  options.currentVersion = "0.1.0-rc.1";
  options.timeout = 4321;
  // Building the request is separate from sending it, so its whole shape can be checked without a
  // network.
  const http::Request latest = make_request(app, options);
  EXPECT_EQ(latest.url, "https://api.github.com/repos/owner-x/repo-y/releases/latest");
  EXPECT_EQ(latest.method, http::Method::Get);
  // The version is wrapped as "/v" + "0.1.0-rc.1" + "-0-dirty" after the app name. The vector
  // comparison also fixes the order of the headers and rules out extra ones.
  EXPECT_EQ(latest.headers, (std::vector<http::Header>{{"User-Agent", "Quistal/v0.1.0-rc.1-0-dirty"},
                                                       {"Accept", "application/vnd.github+json"},
                                                       {"X-GitHub-Api-Version", "2026-03-10"}}));
  // The single timeout option fills the three limits alike.
  EXPECT_EQ(latest.connect_timeout, 4321);
  EXPECT_EQ(latest.idle_timeout, 4321);
  EXPECT_EQ(latest.total_timeout, 4321);
  // 1024 * 1024 bytes, so 1 MiB.
  EXPECT_EQ(latest.max_body_bytes, 1048576u);
  EXPECT_TRUE(latest.body.empty());
  EXPECT_TRUE(latest.download_path.empty());
  options.includePrereleases = true;
  // GitHub's latest endpoint leaves out prereleases, so including them means asking for the list,
  // here limited to ten entries.
  EXPECT_EQ(make_request(app, options).url, "https://api.github.com/repos/owner-x/repo-y/releases?per_page=10");
}

TEST(ReleaseCheck, MissingAppInfoCompletesAtOnce) {
  Options options;
  options.currentVersion = "0.1.0-rc.1";
  // Each row blanks one of the three required fields. The first field is empty throughout and is
  // not named in the message.
  for (const AppInfo& app : {AppInfo{"", "", "o", "r"}, AppInfo{"", "a", "", "r"}, AppInfo{"", "a", "o", ""}}) {
    auto task = check_latest_github_release(app, options);
    // The task is ready on return, so take can follow without waiting. The failure arrives as an
    // ordinary Result and not as an exception.
    ASSERT_TRUE(task.ready());
    const auto result = task.take();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, Status::failed);
    EXPECT_EQ(result->message, "AppInfo is missing appName, githubOwner, or githubRepo");
  }
}

TEST(ReleaseCheck, InterpretResponseTable) {
  // One row of the table. The list flag says whether the body is read as an array of releases or
  // as a single one; the tag is the tagName expected in the result, which can be filled even when
  // the status is failed.
  struct Case {
    const char* name;
    http::Result response;
    bool list;
    Status status;
    std::string message;
    const char* tag;
  };
  // Stands for a request that got no answer: the client's own message is expected to pass through
  // unchanged.
  http::Result timed_out;
  timed_out.error = http::ErrorCode::Timeout;
  timed_out.message = "Request timed out";
  // The assets hold three entries, but the bare 7 is no object and gets skipped. The entry "b"
  // lacks a URL and digest and is still kept, which leaves two.
  const std::string release_v2 =
      R"({"tag_name":"v2.0.0","name":"Two","html_url":"https://github.com/o/r/releases/v2","body":"notes",)"
      R"("assets":[{"name":"a.zip","browser_download_url":"https://x/a.zip","digest":"sha256:1"},7,{"name":"b"}]})";
  // Rows are judged against the current version 0.1.0-rc.1. The "v" before a tag is optional, as
  // "0.0.9" shows, but a capital "V" does not parse, though the tag is still reported. In a list,
  // drafts and entries that are no objects are passed over, so v0.2.0-beta is chosen and not the
  // draft v9.0.0. A draft field of the wrong type fails the whole answer instead of counting as
  // false.
  const Case cases[] = {
      {"client failure", timed_out, false, Status::failed, "Request timed out", ""},
      {"not 200", answer(404, "{}"), false, Status::failed, "GitHub returned HTTP 404", ""},
      {"redirect status", answer(302, "{}"), false, Status::failed, "GitHub returned HTTP 302", ""},
      {"newer", answer(200, release_v2), false, Status::update_available, "Update available", "v2.0.0"},
      {"same", answer(200, R"({"tag_name":"v0.1.0-rc.1"})"), false, Status::up_to_date, "Up to date", "v0.1.0-rc.1"},
      {"older", answer(200, R"({"tag_name":"0.0.9"})"), false, Status::up_to_date, "Up to date", "0.0.9"},
      {"not json", answer(200, "<html>"), false, Status::failed, "Failed to parse GitHub release JSON: ", ""},
      {"bad tag", answer(200, R"({"tag_name":"V9.0.0"})"), false, Status::failed,
       "Failed to parse release tag 'V9.0.0'", "V9.0.0"},
      {"tag not a string", answer(200, R"({"tag_name":5})"), false, Status::failed, "Failed to parse release tag ''",
       ""},
      {"list: not an array", answer(200, "{}"), true, Status::failed,
       "Failed to parse GitHub release JSON: expected a GitHub releases array", ""},
      {"list: empty", answer(200, "[]"), true, Status::failed,
       "Failed to parse GitHub release JSON: GitHub returned no published releases", ""},
      {"list: drafts skipped", answer(200, R"([{"draft":true,"tag_name":"v9.0.0"},1,{"tag_name":"v0.2.0-beta","prerelease":true}])"),
       true, Status::update_available, "Update available", "v0.2.0-beta"},
      {"list: draft as text", answer(200, R"([{"draft":"false","tag_name":"v9.0.0"}])"), true, Status::failed,
       "Failed to parse GitHub release JSON: [json.exception.type_error.302] type must be boolean, but is string", ""},
  };
  for (const auto& c : cases) {
    // Adds the row's name to failure messages, since the checks below are the same lines for every
    // row.
    SCOPED_TRACE(c.name);
    const Result result = interpret_response(c.response, "0.1.0-rc.1", c.list);
    EXPECT_EQ(result.status, c.status);
    // The parser's own text follows the prefix here, so only the start is compared: rfind with
    // position 0 gives 0 just when the message begins with it. Wrapping the name in a string
    // compares characters instead of pointers.
    if (std::string(c.name) == "not json") {
      EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
    } else {
      EXPECT_EQ(result.message, c.message);
    }
    EXPECT_EQ(result.release.tagName, c.tag);
  }
  // The table checks only the tag, so the other release fields are read from a separate call.
  const Result full = interpret_response(answer(200, release_v2), "0.1.0-rc.1", false);
  EXPECT_EQ(full.release.name, "Two");
  EXPECT_EQ(full.release.htmlUrl, "https://github.com/o/r/releases/v2");
  EXPECT_EQ(full.release.body, "notes");
  ASSERT_EQ(full.release.assets.size(), 2u);
  EXPECT_EQ(full.release.assets[0].downloadUrl, "https://x/a.zip");
  EXPECT_EQ(full.release.assets[0].digest, "sha256:1");
  EXPECT_EQ(full.release.assets[1].name, "b");
  EXPECT_TRUE(full.release.assets[1].digest.empty());
  // The tag parses, so the failure comes from the current version, whose two parts are not enough.
  EXPECT_EQ(interpret_response(answer(200, R"({"tag_name":"v1.0.0"})"), "1.0", false).message,
            "Failed to parse current version '1.0'");
}

}  // namespace
}  // namespace skellan::update
