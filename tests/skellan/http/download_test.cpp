// The response engine and resumable downloads, driven through a scripted
// transport with no network.
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "skellan/http/response_engine.h"
#include "support/scratch_dir.h"

namespace skellan::http::detail {
namespace {

// Checks how a download chooses between starting fresh, resuming, rejecting and being done
// already. The pure tests hand a plan, a status and headers to decide_download, or text to the
// header parsers. The fixture tests call run_with_transport with a Script, which plays its answers
// in order into the request's observer and records the headers sent; the tests then compare the
// payload and its metadata file on disk. The last test drives ResponseEngine by hand, in the order
// on_response, on_data, finish, and also breaks that order.
const std::string kEtag = "\"v1\"";

// Builds a plan that meets the conditions for a resume, with the strong ETag kEtag as validator,
// so that a test can spoil one condition at a time. Leaving expected empty stands for a download
// whose full size was not known.
DownloadPlan resumable_plan(uint64_t existing, std::optional<uint64_t> expected = std::nullopt) {
  DownloadPlan plan;
  plan.path = "/tmp/unused-download";
  plan.metadata_path = metadata_path_for(plan.path);
  plan.url = "https://example.test/file";
  plan.managed = true;
  plan.can_resume = true;
  plan.existing_size = existing;
  plan.validator_header = "ETag";
  plan.validator_value = kEtag;
  plan.expected_size = expected;
  return plan;
}

TEST(DecideDownload, Table) {
  struct Case {
    const char* name;
    DownloadPlan plan;
    // Passed beside the plan because a plan that could resume may still be sent without Range, as
    // the retry after a rejected resume is.
    bool resuming;
    int32_t status;
    std::vector<Header> headers;
    DecisionKind kind;
    // For a resume this is the size of the whole file, not of the response: bytes 100-199/200
    // gives 200 although only 100 bytes arrive.
    std::optional<uint64_t> total;
    const char* message;
  };
  DownloadPlan in_memory;
  // Only the managed flag differs from a resumable plan. The 206 is then taken as Fresh, with the
  // total 7 from Content-Length, and needs no Content-Range.
  DownloadPlan unmanaged = resumable_plan(100);
  unmanaged.managed = false;
  // The row using this plan passes resuming as true and is still rejected, so the plan's own flag
  // must hold as well before a 206 is accepted.
  DownloadPlan not_resumable = resumable_plan(100);
  not_resumable.can_resume = false;
  const char* kPartial = "Server returned a partial response without a resume request";
  const char* kChanged = "Server changed the download validator during resume";
  const char* kRangeRejected = "Server rejected the download resume range";
  const char* kInvalid = "Server returned an invalid download resume range";
  const char* kInconsistent = "Server returned an inconsistent download resume length";
  using K = DecisionKind;
  const Case cases[] = {
      {"in memory", in_memory, false, 206, {}, K::InMemory, std::nullopt, ""},
      {"unmanaged 206", unmanaged, true, 206, {{"Content-Length", "7"}}, K::Fresh, 7, ""},
      {"206 without resume request", resumable_plan(100), false, 206, {}, K::Rejected, std::nullopt, kPartial},
      {"206 when the plan cannot resume", not_resumable, true, 206, {}, K::Rejected, std::nullopt, kPartial},
      {"200 to a resume", resumable_plan(100), true, 200, {{"content-length", "300"}}, K::Fresh, 300, ""},
      {"404 to a resume", resumable_plan(100), true, 404, {}, K::Fresh, std::nullopt, ""},
      {"416 complete", resumable_plan(100), true, 416, {{"Content-Range", "bytes */100"}}, K::AlreadyComplete, 100, ""},
      {"416 complete, expected size agrees", resumable_plan(100, 100), true, 416,
       {{"Content-Range", "bytes */100"}, {"ETag", kEtag}}, K::AlreadyComplete, 100, ""},
      {"416 other length", resumable_plan(100), true, 416, {{"Content-Range", "bytes */99"}}, K::Rejected,
       std::nullopt, kRangeRejected},
      {"416 against expected size", resumable_plan(100, 200), true, 416, {{"Content-Range", "bytes */100"}},
       K::Rejected, std::nullopt, kRangeRejected},
      {"416 with a range", resumable_plan(100), true, 416, {{"Content-Range", "bytes 0-99/100"}}, K::Rejected,
       std::nullopt, kRangeRejected},
      {"416 new validator", resumable_plan(100), true, 416, {{"ETag", "\"v2\""}, {"Content-Range", "bytes */100"}},
       K::Rejected, std::nullopt, kChanged},
      {"206 encoded", resumable_plan(100), true, 206,
       {{"Content-Encoding", "gzip"}, {"Content-Range", "bytes 100-199/200"}}, K::Rejected, std::nullopt,
       "Server encoded a resumed response"},
      {"206 no range", resumable_plan(100), true, 206, {}, K::Rejected, std::nullopt, kInvalid},
      {"206 unknown span", resumable_plan(100), true, 206, {{"Content-Range", "bytes */200"}}, K::Rejected,
       std::nullopt, kInvalid},
      {"206 wrong first byte", resumable_plan(100), true, 206, {{"Content-Range", "bytes 50-199/200"}}, K::Rejected,
       std::nullopt, kInvalid},
      {"206 last at the length", resumable_plan(100), true, 206, {{"Content-Range", "bytes 100-200/200"}},
       K::Rejected, std::nullopt, kInvalid},
      {"206 against expected size", resumable_plan(100, 250), true, 206, {{"Content-Range", "bytes 100-199/200"}},
       K::Rejected, std::nullopt, kInvalid},
      {"206 zero length", resumable_plan(100), true, 206,
       {{"Content-Range", "bytes 100-199/200"}, {"Content-Length", "0"}}, K::Rejected, std::nullopt, kInconsistent},
      {"206 short length", resumable_plan(100), true, 206,
       {{"Content-Range", "bytes 100-199/200"}, {"Content-Length", "99"}}, K::Rejected, std::nullopt, kInconsistent},
      {"206 new validator", resumable_plan(100), true, 206,
       {{"Content-Range", "bytes 100-199/200"}, {"Content-Length", "100"}, {"etag", " \"v2\""}}, K::Rejected,
       std::nullopt, kChanged},
      {"206 resumes", resumable_plan(100), true, 206,
       {{"Content-Range", "bytes 100-199/200"}, {"Content-Length", "100"}, {"ETag", " \"v1\" "}}, K::Resume, 200, ""},
      {"206 resumes, length unknown", resumable_plan(100), true, 206, {{"Content-Range", "BYTES 100-149/*"}},
       K::Resume, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // The expectations do not stop the loop, so the trace is what ties a failure to its row.
    SCOPED_TRACE(c.name);
    const DownloadDecision decision = decide_download(c.plan, c.status, c.headers, c.resuming);
    EXPECT_EQ(decision.kind, c.kind);
    EXPECT_EQ(decision.total, c.total);
    EXPECT_EQ(decision.message, c.message);
  }
}

TEST(ContentRangeAndHeaders, Parsing) {
  // Blanks around the value are tolerated. The last index is inclusive: 5-9 is five bytes and ends
  // a file of 10.
  const auto full = parse_content_range("  bytes 5-9/10 ");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->first, 5u);
  EXPECT_EQ(full->last, 9u);
  EXPECT_EQ(full->complete_length, 10u);
  // Both halves may be unknown and the text still parses, so success alone promises no numbers; a
  // caller has to test each field.
  const auto unknown = parse_content_range("bytes */*");
  ASSERT_TRUE(unknown);
  EXPECT_FALSE(unknown->first || unknown->last || unknown->complete_length);
  // These lack a part, run backwards, use another unit or a sign, or end in something that is no
  // number. The length 18446744073709551616 is one above the 64-bit maximum and must fail rather
  // than wrap to 0.
  for (const char* bad : {"", "bytes ", "bytes 5-9", "bytes /10", "bytes 9-5/10", "bytes 5-/10", "items 1-2/3",
                          "bytes 1-2/18446744073709551616", "bytes -1-2/3", "bytes 1-2/x"}) {
    EXPECT_FALSE(parse_content_range(bad)) << bad;
  }
  // The largest 64-bit value still parses and the next one does not, which pins the overflow check
  // to the exact limit.
  EXPECT_EQ(parse_decimal("18446744073709551615"), UINT64_MAX);
  EXPECT_FALSE(parse_decimal("18446744073709551616"));
  EXPECT_FALSE(parse_decimal("+1"));
  // None of these headers is usable: a weak ETag cannot prove that the bytes are identical, a
  // blank Last-Modified counts as absent, and an empty Content-Encoding is not the same as
  // identity.
  const std::vector<Header> headers = {{"ETag", "W/\"weak\""}, {"Last-Modified", "  "}, {"Content-Encoding", ""}};
  EXPECT_FALSE(response_validator(headers));
  EXPECT_FALSE(has_identity_encoding(headers));
  EXPECT_TRUE(has_header_value(headers, "etag", ""));
  EXPECT_FALSE(has_header_value(headers, "last-modified", " "));
  // Last-Modified serves when there is no ETag. Only the outer blanks are trimmed, since the value
  // goes back to the server in If-Range.
  EXPECT_EQ(response_validator({{"Last-Modified", " Tue, 1 Dec 2026 "}})->value, "Tue, 1 Dec 2026");
}

// A missing file reads as an empty string, so tests that mean absence ask exists() instead.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the old content. The temporary stream is closed at the end of the statement, so a read
// that follows sees the full text.
void write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Makes a view, not a copy: the text must outlive each use of the span.
std::span<const std::byte> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// One scripted answer: a head, body chunks, and the transport's own result.
struct Answer {
  int32_t status = 200;
  std::vector<Header> headers;
  std::vector<std::string> chunks;
  // Returned after the chunks have been delivered, so an error here scripts a connection that
  // drops in the middle of the body. A default result means the transport itself had no trouble.
  TransportResult result;
  std::function<void()> after_head;  // runs once the head was accepted
};

// The function made by fn() captures this object by pointer, so the Script must outlive every run
// that uses it.
struct Script {
  std::vector<Answer> answers;
  std::vector<std::vector<Header>> sent;

  TransportFn fn() {
    return [this](const TransportRequest& request) -> TransportResult {
      // Recorded before the lookup, so the size is the number of the current request and the first
      // one takes answers[0]. Its final value is the number of attempts, which the retry test
      // relies on.
      sent.push_back(request.headers);
      // An attempt nobody scripted ends in a recognisable error instead of an index past the end.
      if (sent.size() > answers.size()) return {ErrorCode::TransportError, "no more answers"};
      const Answer& answer = answers[sent.size() - 1];
      // A nonzero return tells the transport to stop. It then reports no error of its own, so the
      // error a test sees in such a run comes from the engine.
      if (request.observer->on_response(answer.status, answer.headers) != 0) return {};
      // No chunk has been played yet, so the callback sees the disk as it is before the first body
      // byte.
      if (answer.after_head) answer.after_head();
      for (const auto& chunk : answer.chunks) {
        if (request.observer->on_data(bytes_of(chunk)) != 0) return {};
      }
      return answer.result;
    };
  }
};

// Compares names exactly, case included, which is enough for headers the client itself sends. The
// pointer refers into the vector, and is null when the name is absent.
const Header* header_named(const std::vector<Header>& headers, std::string_view name) {
  for (const auto& h : headers) {
    if (h.name == name) return &h;
  }
  return nullptr;
}

class Download : public ::testing::Test {
 protected:
  // Declared first because the two paths below are built from it during construction.
  test_support::ScratchDir dir_{"skellan-http-download"};
  std::filesystem::path file_ = dir_ / "payload.bin";
  // Spelled out instead of taken from metadata_path_for, so a changed suffix makes these tests
  // fail.
  std::filesystem::path metadata_ = dir_ / "payload.bin.skellan-resume.json";
  skellan::detail::TaskSignals signals_;

  // The default URL is the one the tests put into stored metadata; metadata for another URL gives
  // no resume.
  Request request(std::string url = "https://example.test/payload") {
    Request r;
    r.url = std::move(url);
    r.download_path = file_;
    return r;
  }
};

// The metadata has to exist before body bytes arrive, or a process that died midway would leave a
// partial file with nothing to resume by. The first run stores 5 of 10 bytes and fails, and the
// second fetches the rest.
TEST_F(Download, MetadataIsWrittenBeforeTheBodyAndKeptOnFailure) {
  Script script;
  std::string seen_at_head;
  script.answers.push_back({200, {{"Content-Length", "10"}, {"ETag", " \"v1\""}}, {"01234"},
                            {ErrorCode::TransportError, "dropped"}, [&] { seen_at_head = read_file(metadata_); }});
  const Result dropped = run_with_transport(request(), signals_, script.fn());
  EXPECT_EQ(dropped.error, ErrorCode::TransportError);
  EXPECT_EQ(dropped.message, "dropped");
  // The stored validator has lost the blank that preceded it in the header, and expectedSize comes
  // from Content-Length.
  EXPECT_EQ(seen_at_head,
            "{\n  \"encoding\": \"identity\",\n  \"expectedSize\": 10,\n  \"url\": \"https://example.test/payload\",\n"
            "  \"validator\": {\n    \"type\": \"etag\",\n    \"value\": \"\\\"v1\\\"\"\n  },\n  \"version\": 1\n}\n");
  EXPECT_EQ(read_file(metadata_), seen_at_head);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "payload.bin.skellan-resume.json.tmp"));
  EXPECT_EQ(read_file(file_), "01234");
  ASSERT_EQ(script.sent.size(), 1u);
  // Identity is requested from the first attempt on, because a byte offset into the file matches
  // the server's offsets only if the body is not compressed.
  EXPECT_EQ(script.sent[0], (std::vector<Header>{{"Accept-Encoding", "identity"}}));

  // The next identical request resumes from byte 5 and completes.
  Script resume;
  // Five bytes are on disk, so the span must begin at 5. Its length, 9 - 5 + 1 = 5, agrees with
  // Content-Length and with the two chunks of 3 and 2 bytes. The answer repeats no validator,
  // which is accepted.
  resume.answers.push_back({206, {{"Content-Range", "bytes 5-9/10"}, {"Content-Length", "5"}}, {"567", "89"}, {}, {}});
  const Result done = run_with_transport(request(), signals_, resume.fn());
  EXPECT_EQ(done.error, ErrorCode::None) << done.message;
  EXPECT_EQ(done.status, 206);
  EXPECT_EQ(read_file(file_), "0123456789");
  EXPECT_FALSE(std::filesystem::exists(metadata_));
  // Progress covers the whole file, although this run received only 5 bytes.
  EXPECT_EQ(signals_.bytes_received.load(), 10u);
  EXPECT_EQ(signals_.bytes_total.load(), 10u);
  ASSERT_EQ(resume.sent.size(), 1u);
  // If-Range asks the server for the part only if the validator still matches, and for the full
  // content otherwise, so old and new bytes are not joined.
  EXPECT_EQ(resume.sent[0], (std::vector<Header>{{"Accept-Encoding", "identity"}, {"Range", "bytes=5-"},
                                                  {"If-Range", kEtag}}));
}

// With a weak ETag the validator falls back to Last-Modified, and without Content-Length the
// metadata has no expectedSize entry.
TEST_F(Download, LastModifiedWithoutSizeAndWeakEtag) {
  Script script;
  script.answers.push_back({200, {{"ETag", "W/\"weak\""}, {"Last-Modified", "Mon, 7 Dec 2026"}}, {"ab"},
                            {ErrorCode::Timeout, "Request timed out"}, {}});
  run_with_transport(request(), signals_, script.fn());
  EXPECT_EQ(read_file(metadata_),
            "{\n  \"encoding\": \"identity\",\n  \"url\": \"https://example.test/payload\",\n  \"validator\": {\n"
            "    \"type\": \"last-modified\",\n    \"value\": \"Mon, 7 Dec 2026\"\n  },\n  \"version\": 1\n}\n");

  // Only a weak ETag: nothing to resume by, and the old metadata goes.
  Script weak;
  weak.answers.push_back({200, {{"ETag", "W/\"weak\""}}, {"abc"}, {ErrorCode::Timeout, "Request timed out"}, {}});
  // The stored validator asks for a resume; the server answers 200.
  run_with_transport(request(), signals_, weak.fn());
  EXPECT_EQ(header_named(weak.sent[0], "If-Range")->value, "Mon, 7 Dec 2026");
  EXPECT_FALSE(std::filesystem::exists(metadata_));
  // A 200 starts the file over: appending would have left "ababc".
  EXPECT_EQ(read_file(file_), "abc");
}

// A rejected resume leads to one further attempt, without Range and If-Range. If that one is
// rejected too, the run fails and the existing file stays as it was.
TEST_F(Download, RejectedResumeRetriesOnceWithoutRange) {
  write_file(file_, "old-part");
  write_file(metadata_, resume_metadata_text("https://example.test/payload", {"ETag", kEtag}, 20));
  Script script;
  // The file holds 8 bytes, so a span starting at 0 is no valid continuation.
  script.answers.push_back({206, {{"Content-Range", "bytes 0-9/20"}}, {"never"}, {}, {}});
  script.answers.push_back({206, {{"Content-Range", "bytes 0-9/20"}}, {"never"}, {}, {}});
  const Result twice = run_with_transport(request(), signals_, script.fn());
  ASSERT_EQ(script.sent.size(), 2u);
  EXPECT_TRUE(header_named(script.sent[0], "Range") && header_named(script.sent[0], "If-Range"));
  EXPECT_EQ(script.sent[1], (std::vector<Header>{{"Accept-Encoding", "identity"}}));
  EXPECT_EQ(twice.error, ErrorCode::TransportError);
  // The error describes the second attempt, in which no range was requested, not the mismatch that
  // caused the retry.
  EXPECT_EQ(twice.message, "Server returned a partial response without a resume request");
  EXPECT_EQ(twice.status, 206);
  EXPECT_EQ(read_file(file_), "old-part");

  Script restart;
  // A length of 30 fits neither the 8 bytes on disk nor the expected 20. The metadata from the
  // first half must still be there, or this request would not be a resume and no second one would
  // follow.
  restart.answers.push_back({416, {{"Content-Range", "bytes */30"}}, {}, {}, {}});
  restart.answers.push_back({200, {{"ETag", "\"v2\""}}, {"fresh body"}, {}, {}});
  const Result fresh = run_with_transport(request(), signals_, restart.fn());
  EXPECT_EQ(restart.sent.size(), 2u);
  EXPECT_EQ(fresh.error, ErrorCode::None);
  EXPECT_EQ(read_file(file_), "fresh body");
  EXPECT_FALSE(std::filesystem::exists(metadata_));
}

TEST_F(Download, AlreadyCompleteAndFilesThatCannotResume) {
  write_file(file_, "0123456789");
  write_file(metadata_, resume_metadata_text("https://example.test/payload", {"ETag", kEtag}, 10));
  Script script;
  // All 10 bytes are on disk and the server confirms that length, so nothing is missing. The body
  // of the 416 must reach neither the file nor the result.
  script.answers.push_back({416, {{"Content-Range", "bytes */10"}}, {"error page"}, {}, {}});
  const Result complete = run_with_transport(request(), signals_, script.fn());
  EXPECT_EQ(complete.error, ErrorCode::None);
  // The caller gets an ordinary success instead of the 416 that led to it.
  EXPECT_EQ(complete.status, 200);
  EXPECT_TRUE(complete.body.empty());
  EXPECT_FALSE(std::filesystem::exists(metadata_));
  EXPECT_EQ(read_file(file_), "0123456789");

  // Metadata that does not fit gives no Range.
  const std::string good = resume_metadata_text("https://example.test/payload", {"ETag", kEtag}, 10);
  struct Stale {
    const char* name;
    std::string text;
  };
  // Each text but the last is valid metadata with one thing wrong. The replace calls swap the 12
  // characters of "version": 1 or the 8 of identity; if the wording changed, find would return
  // npos and replace would throw. An expected size of 9 is refused because 10 bytes are already
  // there.
  const Stale stale[] = {
      {"other url", resume_metadata_text("https://example.test/other", {"ETag", kEtag}, 10)},
      {"expected below the file", resume_metadata_text("https://example.test/payload", {"ETag", kEtag}, 9)},
      {"weak etag", resume_metadata_text("https://example.test/payload", {"ETag", "W/\"v1\""}, 10)},
      {"version 2", std::string(good).replace(good.find("\"version\": 1"), 12, "\"version\": 2")},
      {"version as text", std::string(good).replace(good.find("\"version\": 1"), 12, "\"version\": \"1\"")},
      {"gzip", std::string(good).replace(good.find("identity"), 8, "gzip")},
      {"not json", "{"},
  };
  for (const auto& s : stale) {
    SCOPED_TRACE(s.name);
    DownloadPlan plan;
    plan.url = "https://example.test/payload";
    plan.existing_size = 10;
    EXPECT_FALSE(read_resume_metadata(s.text, plan));
  }
  DownloadPlan plan;
  plan.url = "https://example.test/payload";
  plan.existing_size = 10;
  // The unchanged text passes with an identical plan, so each refusal above is due to its one
  // difference.
  EXPECT_TRUE(read_resume_metadata(good, plan));

  // A caller's Range makes the download unmanaged: written from the start.
  write_file(metadata_, good);
  Request ranged = request();
  ranged.headers = {{"Range", "bytes=0-3"}};
  Script own;
  own.answers.push_back({206, {{"ETag", kEtag}}, {"0123"}, {}, {}});
  const Result written = run_with_transport(ranged, signals_, own.fn());
  EXPECT_EQ(written.error, ErrorCode::None);
  // The caller's headers go out untouched, without an added Accept-Encoding or If-Range.
  EXPECT_EQ(own.sent[0], ranged.headers);
  EXPECT_EQ(read_file(file_), "0123");
  EXPECT_FALSE(std::filesystem::exists(metadata_));
}

TEST_F(Download, DestinationChangedBeforeResume) {
  write_file(file_, "01234");
  write_file(metadata_, resume_metadata_text("https://example.test/payload", {"ETag", kEtag}, 10));
  Script script;
  Answer answer{206, {{"Content-Range", "bytes 5-9/10"}}, {"56789"}, {}, {}};
  script.answers.push_back(answer);
  Request r = request();
  // Runs after the plan has counted 5 bytes and before the head arrives, by which time the file
  // has 7. Appending at that point would misplace the new bytes.
  TransportFn grows = [&](const TransportRequest& sent) {
    write_file(file_, "0123456");  // another writer between plan and head
    return script.fn()(sent);
  };
  const Result changed = run_with_transport(r, signals_, grows);
  EXPECT_EQ(changed.error, ErrorCode::FileError);
  // Only one answer is scripted, so a retry would have ended in "no more answers"; this message
  // shows that none was made.
  EXPECT_EQ(changed.message, "Download destination changed before resume");
  EXPECT_TRUE(std::filesystem::exists(metadata_));
}

// The request has no download path, so the body is kept in memory. Each block uses a new engine,
// but all of them share the same signals.
TEST(ResponseEngine, InMemoryLimitsAndTransportFaults) {
  skellan::detail::TaskSignals signals;
  Request request;
  request.url = "https://example.test/";
  request.max_body_bytes = 6;
  const DownloadPlan plan = make_download_plan(request);
  {
    ResponseEngine engine(request, plan, false, signals);
    // A Content-Length equal to the limit of 6 is still accepted.
    EXPECT_EQ(engine.on_response(200, {{"Content-Length", "6"}}), 0);
    EXPECT_TRUE(signals.total_known.load());
    EXPECT_EQ(engine.on_data(bytes_of("abc")), 0);
    EXPECT_EQ(engine.on_data(bytes_of("def")), 0);
    // The first two chunks fill the limit exactly. This seventh byte is refused, and the six
    // accepted ones stay in the result.
    EXPECT_EQ(engine.on_data(bytes_of("g")), 1);
    const Result result = engine.finish({}).result;
    EXPECT_EQ(result.error, ErrorCode::TooLarge);
    EXPECT_EQ(result.message, "Response body exceeded the configured limit");
    EXPECT_EQ(result.body, "abcdef");
    EXPECT_EQ(result.status, 200);
  }
  {
    ResponseEngine engine(request, plan, false, signals);
    EXPECT_EQ(engine.on_data(bytes_of("x")), 1);
    EXPECT_EQ(engine.finish({}).result.message, "HTTP transport delivered data before a response");
  }
  {
    ResponseEngine engine(request, plan, false, signals);
    // A redirect status counts as a final response here, so the 200 after it is one too many.
    EXPECT_EQ(engine.on_response(301, {}), 0);
    EXPECT_EQ(engine.on_response(200, {}), 1);
    EXPECT_EQ(engine.finish({}).result.message, "HTTP transport reported more than one final response");
  }
  {
    ResponseEngine engine(request, plan, false, signals);
    // The transport's own error takes precedence over the complaint about a missing response,
    // which the next block gets from a finish without error.
    const Result result = engine.finish({ErrorCode::Timeout, "Request timed out"}).result;
    EXPECT_EQ(result.error, ErrorCode::Timeout);
  }
  {
    ResponseEngine engine(request, plan, false, signals);
    EXPECT_EQ(engine.finish({}).result.message, "HTTP transport completed without a response");
  }
  Request head = request;
  head.method = Method::Head;
  ResponseEngine engine(head, plan, false, signals);
  // For HEAD the length describes a body that will not come, so 100 does not break the limit of 6
  // and the total stays unknown. The first block had set total_known, so it must have been cleared
  // since.
  EXPECT_EQ(engine.on_response(200, {{"Content-Length", "100"}}), 0);
  EXPECT_FALSE(signals.total_known.load());
  EXPECT_EQ(engine.on_data(bytes_of("ignored, and over the limit")), 0);
  EXPECT_TRUE(engine.finish({}).result.body.empty());
}

}  // namespace
}  // namespace skellan::http::detail
