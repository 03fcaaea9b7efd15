// The HTTPS client against a real TLS server started by the test on
// 127.0.0.1 (https_test_server.py, with its own CA).
#include <poll.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "script_server.h"

#include "skellan/http/response_engine.h"
#include "skellan/update/release_check.h"
#include "skellan/web/trust.h"
#include "support/scratch_dir.h"

namespace skellan::http {
namespace {

using namespace std::chrono_literals;

struct Server : test::ScriptServer {
  // Zero means "not read yet"; start_server relies on that to notice a short line.
  uint16_t main = 0, tls11 = 0, wrong_host = 0, plain = 0;
};

// Shared by the whole suite and null when the server did not start, which SetUp turns into a
// failure of each test.
Server* g_server = nullptr;

bool start_server(Server& server, std::string& failure) {
  std::string line;
  if (!test::start_script_server("https_test_server.py", "skellan-https", server, line, failure)) return false;
  std::istringstream words(line);
  std::string tag;
  // Extraction stops at the first word that is not a number. As plain is read last, a non-zero
  // value there shows that the ports before it were read too; with only three numbers in the line
  // it stays 0.
  words >> tag >> server.main >> server.tls11 >> server.wrong_host >> server.plain;
  if (tag != "PORTS" || server.plain == 0) return failure = "no ports from the server: " + line, false;
  return true;
}

void stop_server(Server& server) { test::stop_script_server(server); }

std::string pattern(size_t n) {
  std::string bytes(n, '\0');
  // The period of 251 does not divide the usual buffer sizes, so a lost or repeated block shows:
  // 65536 % 251 is 25, and the bytes after a missing 64 KiB would be off by 25. The server's
  // /fixed and /file bodies must follow the same rule.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

std::string read_file(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
  // string, so the comparison in the test fails instead of this helper.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count as well: "aa"
  // occurs twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

Result wait_for(Task<Result>& task) {
  // The limit is longer than the 20 s connect and idle time-outs that get() sets, so a request
  // stuck in either one reports its own time-out first.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (task.pending() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(2ms);
  auto result = task.take();
  // The substitute result shares its code with real transport failures. Tests that expect
  // TransportError therefore compare the message too, which tells the two apart.
  return result ? *result : Result{ErrorCode::TransportError, "test: no result", 0, {}, {}};
}

class HttpTransport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_server = new Server;
    std::string failure;
    if (!start_server(*g_server, failure)) {
      // A failed start may still leave a scratch folder or a running process behind, for instance
      // when the line of ports could not be read. Stopping copes with a server that has only some
      // of its parts.
      stop_server(*g_server);
      delete g_server;
      g_server = nullptr;
      std::fprintf(stderr, "%s\n", failure.c_str());
    }
  }
  static void TearDownTestSuite() {
    if (g_server) stop_server(*g_server);
    delete g_server;
    g_server = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(g_server, nullptr) << "the test server did not start";
    // The server's certificates come from a CA made for the test, so without this file every
    // handshake with it would be refused.
    web::set_extra_trust_anchors_file(g_server->scratch + "/ca.pem");
  }
  // Runs after a failed assertion too, so the anchors chosen by one test do not reach the next.
  void TearDown() override { web::set_extra_trust_anchors_file(""); }

  std::string url(std::string_view path, uint16_t port = 0) const {
    // Port 0 selects the main port. The path must bring its own leading slash; an empty one gives
    // the bare base address that the release check needs.
    return "https://127.0.0.1:" + std::to_string(port ? port : g_server->main) + std::string(path);
  }
  Request get(std::string_view path) const {
    Request r;
    r.url = url(path);
    r.connect_timeout = r.idle_timeout = 20000;
    return r;
  }
  Result fetch(Request request) {
    auto task = start(std::move(request));
    return wait_for(task);
  }
  int requests() {
    // Asking must not raise the count itself, because tests compare two calls for equality to show
    // that nothing was sent in between. The count runs on across the suite, so only differences
    // mean anything.
    const Result stats = fetch(get("/stats"));
    const auto* value = detail::find_header(stats.headers, "X-Requests");
    return value ? std::stoi(*value) : -1;
  }
};

TEST_F(HttpTransport, RefusedBeforeAnyWork) {
  const int before = requests();
  struct Case {
    const char* url;
    ErrorCode error;
    const char* message;
  };
  const Case cases[] = {{"", ErrorCode::InvalidRequest, "Invalid URL"},
                        {"http://x", ErrorCode::Unsupported, "Only https:// URLs are supported"},
                        {"HTTPS://x", ErrorCode::Unsupported, "Only https:// URLs are supported"},
                        {"https:/", ErrorCode::Unsupported, "Only https:// URLs are supported"}};
  for (const auto& c : cases) {
    Request r;
    r.url = c.url;
    auto task = start(r);
    // The task must already be finished when start returns, with no waiting. The assertion also
    // protects the dereferences of the taken result below.
    ASSERT_TRUE(task.ready()) << c.url;
    const auto result = task.take();
    EXPECT_EQ(result->error, c.error);
    EXPECT_EQ(result->message, c.message);
  }
  // Line breaks in a value or a name, an embedded NUL and a byte that cannot occur in UTF-8 all
  // get the same refusal. The explicit length of 3 keeps the NUL, at which a plain C string would
  // end.
  const std::vector<Header> bad_headers[] = {{{"X-A", "one\r\nX-Injected: 1"}}, {{"X-A\n", "v"}},
                                             {{"X-A", std::string("v\0w", 3)}}, {{"X-A", "\xff"}}};
  for (const auto& headers : bad_headers) {
    Request r = get("/fixed/1");
    r.headers = headers;
    const Result result = fetch(r);
    EXPECT_EQ(result.error, ErrorCode::InvalidRequest);
    EXPECT_EQ(result.message, "Request header is not valid UTF-8");
  }
  // Cancelled before the first attempt.
  skellan::detail::TaskSignals canceled;
  // Setting the flag before calling perform directly leaves no race with a worker: the request is
  // certain to see it before its first attempt.
  canceled.cancel_requested = true;
  EXPECT_EQ(detail::perform(get("/fixed/1"), canceled).message, "Request canceled");
  EXPECT_EQ(requests(), before);

  // The size check: a view of 2^32 bytes is never read.
  const char byte = 0;
  const detail::TimeLimits limits(1000, 1000, std::nullopt);
  detail::TransportRequest huge;
  huge.method = Method::Post;
  const std::string target = url("/echo");
  huge.url = target;
  // The view claims 4294967296 bytes, one more than a 32-bit length can hold, but only one byte
  // exists behind it. The refusal must therefore come from the size alone; no observer is set
  // either, as no response may follow.
  huge.body = std::string_view(&byte, size_t{1} << 32);
  huge.limits = &limits;
  const auto refused = detail::platform_transport(huge);
  EXPECT_EQ(refused.error, ErrorCode::TooLarge);
  EXPECT_EQ(refused.message, "Request body is too large for WinHTTP");
  EXPECT_EQ(requests(), before);
}

TEST_F(HttpTransport, MethodsStatusesAndHeaders) {
  // The body is longer than 64 KiB, so a length cut to 16 bits or a single buffer of that size
  // would show.
  const Result fixed = fetch(get("/fixed/70000"));
  EXPECT_EQ(fixed.error, ErrorCode::None) << fixed.message;
  EXPECT_EQ(fixed.status, 200);
  EXPECT_EQ(fixed.body, pattern(70000));

  Request head = get("/fixed/500");
  head.method = Method::Head;
  const Result headed = fetch(head);
  EXPECT_EQ(headed.status, 200);
  EXPECT_TRUE(headed.body.empty());
  // The header gives the length a GET would have, though no body follows; waiting for 500 bytes
  // would end in a time-out. The name is looked up in lower case here and in mixed case in
  // TimeOuts, and both must find it.
  EXPECT_EQ(*detail::find_header(headed.headers, "content-length"), "500");

  Request post = get("/echo");
  post.method = Method::Post;
  // The length counts 6 + 1 + 5 bytes, so the NUL in the middle is sent. The check below compares
  // the last 12 bytes of the echo.
  post.body = std::string("posted\0bytes", 12);
  const Result echoed = fetch(post);
  EXPECT_EQ(echoed.body.rfind("POST\n", 0), 0u) << echoed.body;
  EXPECT_EQ(echoed.body.substr(echoed.body.size() - 12), post.body);
  // The first count rules out a second header of that name, and the next one pins the default
  // value.
  EXPECT_EQ(count_of(echoed.body, "User-Agent: "), 1u);
  EXPECT_EQ(count_of(echoed.body, "User-Agent: skellan\n"), 1u);

  Request own = get("/echo");
  own.body = "a GET sends no body";
  // A User-Agent given by the caller replaces the default instead of joining it, and the other
  // headers keep their order.
  own.headers = {{"User-Agent", "mine/1"}, {"X-First", "1"}, {"X-Second", "2"}};
  const Result mine = fetch(own);
  EXPECT_EQ(count_of(mine.body, "User-Agent: "), 1u);
  EXPECT_EQ(count_of(mine.body, "User-Agent: mine/1\n"), 1u);
  EXPECT_LT(mine.body.find("X-First: 1\n"), mine.body.find("X-Second: 2\n"));
  EXPECT_EQ(mine.body.find("a GET sends no body"), std::string::npos);
  EXPECT_EQ(mine.body.find("Accept-Encoding: gzip, deflate\n") != std::string::npos, true);

  const Result missing = fetch(get("/404"));
  // An HTTP error status is still a completed exchange: error stays None, so callers have to look
  // at status as well.
  EXPECT_EQ(missing.error, ErrorCode::None);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "no such page");

  const Result repeats = fetch(get("/repeats"));
  std::vector<Header> picked;
  for (const auto& h : repeats.headers) {
    if (h.name == "X-Multi" || h.name == "Set-Cookie") picked.push_back(h);
  }
  // Repeated headers stay separate and in the order of arrival, even with another name between
  // them. Storing them in a map by name, or joining "a" and "b", would break this.
  EXPECT_EQ(picked, (std::vector<Header>{{"X-Multi", "a"}, {"Set-Cookie", "k=v"}, {"X-Multi", "b"}}));
}

TEST_F(HttpTransport, TlsIsChecked) {
  struct Case {
    const char* name;
    uint16_t port;
    bool trusted;
  };
  // Each case has one thing wrong. The last two trust the CA, so their failure can only come from
  // the host name or the protocol version.
  const Case cases[] = {{"untrusted", g_server->main, false},
                        {"wrong host name", g_server->wrong_host, true},
                        {"TLS 1.1", g_server->tls11, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    web::set_extra_trust_anchors_file(c.trusted ? g_server->scratch + "/ca.pem" : "");
    Request r = get("/fixed/1");
    r.url = url("/fixed/1", c.port);
    const Result result = fetch(r);
    EXPECT_EQ(result.error, ErrorCode::TransportError);
    EXPECT_EQ(result.message, "WinHTTP request failed (12175)");
    // The handshake fails before any HTTP head arrives, so there is no status to report.
    EXPECT_EQ(result.status, 0);
  }
}

// Counts the heads the platform transport hands over.
struct CountingObserver final : detail::TransportObserver {
  // Not owned; it must be set before the transport makes its first call.
  detail::TransportObserver* next = nullptr;
  int heads = 0;
  int on_response(int32_t status, std::vector<Header> headers) override {
    ++heads;
    // The return value of the real observer is passed on unchanged, so counting does not alter how
    // the transfer goes on.
    return next->on_response(status, std::move(headers));
  }
  int on_data(std::span<const std::byte> bytes) override { return next->on_data(bytes); }
};

TEST_F(HttpTransport, RedirectsAndDecoding) {
  CountingObserver counter;
  const detail::TransportFn counting = [&](const detail::TransportRequest& request) {
    // The request arrives const, so a copy carries the counter in place of the engine's observer,
    // which the counter then forwards to.
    detail::TransportRequest copy = request;
    counter.next = request.observer;
    copy.observer = &counter;
    return detail::platform_transport(copy);
  };
  skellan::detail::TaskSignals signals;
  const Result three = detail::run_with_transport(get("/redirect/3"), signals, counting);
  EXPECT_EQ(three.error, ErrorCode::None) << three.message;
  EXPECT_EQ(three.body, "landed");
  // The server answers four times, three redirects and the page, but the observer sees only the
  // last head: redirects are followed inside the platform transport.
  EXPECT_EQ(counter.heads, 1);

  // Twenty redirects are followed and the twenty-first is refused. A redirect that leaves HTTPS
  // gives the same code and message as too many of them.
  const Result many = fetch(get("/redirect/21"));
  EXPECT_EQ(many.error, ErrorCode::TransportError);
  EXPECT_EQ(many.message, "WinHTTP request failed (12156)");
  const Result twenty = fetch(get("/redirect/20"));
  EXPECT_EQ(twenty.body, "landed");
  const Result plain = fetch(get("/to-plain"));
  EXPECT_EQ(plain.error, ErrorCode::TransportError);
  EXPECT_EQ(plain.message, "WinHTTP request failed (12156)");

  const Result decoded = fetch(get("/gzip"));
  std::string expected;
  for (int i = 0; i < 20; ++i) expected += "hello gzip ";
  EXPECT_EQ(decoded.body, expected);
  test_support::ScratchDir dir("skellan-http-gzip");
  Request download = get("/gzip");
  // With a download path the body is stored as it was sent, still compressed, so the file begins
  // with the two gzip signature bytes. The fetch into memory above returns decoded text.
  download.download_path = dir / "raw.gz";
  const Result raw = fetch(download);
  EXPECT_EQ(raw.error, ErrorCode::None) << raw.message;
  const std::string bytes = read_file(dir / "raw.gz");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
}

// A TCP listener that never accepts: the TLS handshake never completes.
struct SilentListener {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  uint16_t port = 0;
  SilentListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The address still has port 0 here, so the system picks a free port, which getsockname then
    // reads back. The kernel completes TCP connections into the listen queue without an accept, so
    // a client gets as far as sending its TLS greeting.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 4);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
  ~SilentListener() { close(fd); }
};

TEST_F(HttpTransport, TimeOuts) {
  Request stall = get("/stall");
  stall.idle_timeout = 200;
  // Without the idle time-out the server's end after its 3 s of silence
  // would end the request short, not timed out.
  const Result stalled = fetch(stall);
  EXPECT_EQ(stalled.error, ErrorCode::Timeout);
  EXPECT_EQ(stalled.message, "Request timed out");
  // A time-out keeps what had arrived: the status, the headers and the 10 bytes received of the
  // 100 announced.
  EXPECT_EQ(stalled.status, 200);
  EXPECT_EQ(*detail::find_header(stalled.headers, "Content-Length"), "100");
  EXPECT_EQ(stalled.body, "0123456789");

  SilentListener silent;
  struct Case {
    const char* name;
    int64_t connect;
    std::optional<int64_t> total;
    int64_t wait_ms;  // the longest the request may wait for its head
  };
  // The short total against an hour's connect time-out: had the total not
  // ended the request, the test would outlive the suite's limit. A connect
  // time-out of 0 or less waits the least there is, never the default.
  const Case cases[] = {{"short total", 3'600'000, 300, 300},
                        {"zero connect", 0, std::nullopt, 1},
                        {"negative connect", -5, std::nullopt, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Request r = get("/fixed/1");
    r.url = url("/fixed/1", silent.port);
    r.connect_timeout = c.connect;
    r.total_timeout = c.total;
    // The limits are also checked directly. A connect time-out of 0 or -5 must give exactly 1 ms,
    // and an hour must be cut to the 300 ms total or less.
    const detail::TimeLimits limits(r.connect_timeout, r.idle_timeout, r.total_timeout);
    EXPECT_GE(limits.connect_ms(), 1);
    EXPECT_LE(limits.connect_ms(), c.wait_ms);
    const Result result = fetch(r);
    EXPECT_EQ(result.error, ErrorCode::Timeout) << result.message;
  }
}

// A request whose connect, idle and total time-outs are all 10 s, 6 s in:
// the deadline, 4 s away, is the only limit the time already spent counts
// against; the head may still take until 10 s, and after it a pause may
// last 10 s.
TEST(HttpTimeLimits, TheConnectAndIdleLimitsAreNotCutByTheTimeSpent) {
  const auto now = std::chrono::steady_clock::now();
  // Cutting the connect or idle limit to the 4 s that remain would make the 6 s already spent look
  // like a time-out in the first two cases. At 6 s and 11 s the cases lie well clear of the 10 s
  // limit, so a slow host does not change the answers.
  const detail::TimeLimits limits(10'000, 10'000, 4'000);
  const auto six_ago = now - 6s;
  const auto eleven_ago = now - 11s;
  struct Case {
    const char* name;
    std::chrono::steady_clock::time_point start, last_progress;
    bool head_seen;
    bool timed_out;
  };
  const Case cases[] = {
      {"waiting for the head", six_ago, six_ago, false, false},
      {"paused after the head", six_ago, six_ago, true, false},
      {"no head within the connect limit", eleven_ago, eleven_ago, false, true},
      {"a pause as long as the idle limit", eleven_ago, eleven_ago, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(limits.timed_out(c.start, c.last_progress, c.head_seen), c.timed_out);
  }
}

TEST_F(HttpTransport, Cancellation) {
  const int before = requests();
  // Dropping a pending handle cancels; a copy still sees the outcome.
  auto task = start(get("/fixed/1"));
  Task<Result> kept = task;
  task = Task<Result>();
  const Result dropped = wait_for(kept);
  EXPECT_EQ(dropped.error, ErrorCode::Canceled);
  EXPECT_EQ(dropped.message, "Request canceled");
  EXPECT_EQ(requests(), before);

  auto trickle = start(get("/trickle"));
  const auto signals = trickle.signals();
  while (signals->bytes_received.load() < 5) std::this_thread::sleep_for(2ms);
  // Five body bytes have arrived, so the head with its Content-Length must have been handled
  // before them.
  EXPECT_TRUE(signals->total_known.load());
  EXPECT_EQ(signals->bytes_total.load(), 400u);
  // Read before the cancel because bytes keep arriving. The bound below is relative to it: with 5
  // seen, fewer than 205 may end up in the body.
  const std::uint64_t seen_at_cancel = signals->bytes_received.load();
  // Cancelling through the signals keeps the handle, so the outcome, with its status and partial
  // body, can still be taken from it.
  signals->cancel_requested = true;
  const Result midway = wait_for(trickle);
  EXPECT_EQ(midway.error, ErrorCode::Canceled);
  EXPECT_EQ(midway.status, 200);
  EXPECT_GE(midway.body.size(), 5u);
  // The cancel ends the download long before the server's end: far fewer
  // of its one-byte writes come after it than the 400 it would send.
  EXPECT_LT(midway.body.size(), seen_at_cancel + 200) << seen_at_cancel;
}

TEST_F(HttpTransport, DownloadsResumeAfterADrop) {
  test_support::ScratchDir dir("skellan-http-resume");
  const std::string source = pattern(3 * 1024 * 1024);
  struct Case {
    const char* name;
    bool change_etag;
    int32_t second_status;
  };
  // 206 means the server sent only the rest, and 200 means it sent the whole file again because
  // the stored part belongs to an older entity. Both must end with the same 3 MiB on disk.
  const Case cases[] = {{"same entity", false, 206}, {"changed etag", true, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.change_etag ? "changed" : "same");
    // The connection is dropped after 1 MiB of 3. The same request is sent again below, and that
    // time it has to run to the end.
    Request r = get("/file?name=" + name + "&drop=1048576");
    r.download_path = dir / (name + ".bin");
    const auto metadata = detail::metadata_path_for(r.download_path);
    const Result first = fetch(r);
    EXPECT_NE(first.error, ErrorCode::None);
    EXPECT_EQ(std::filesystem::file_size(r.download_path), 1048576u);
    // The partial file and its metadata must both survive the failure, since the second fetch
    // resumes from them.
    EXPECT_TRUE(std::filesystem::exists(metadata));
    if (c.change_etag) fetch(get("/set-etag?name=" + name + "&etag=e2"));
    const Result second = fetch(r);
    EXPECT_EQ(second.error, ErrorCode::None) << second.message;
    EXPECT_EQ(second.status, c.second_status);
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of binary data.
    EXPECT_TRUE(read_file(r.download_path) == source);
    // Once the file is complete the metadata must go, or a later download to this path could be
    // taken for a resumable one.
    EXPECT_FALSE(std::filesystem::exists(metadata));
  }
}

TEST_F(HttpTransport, ReleaseCheckThroughTheBaseSeam) {
  update::detail::set_api_base_for_testing(url(""));
  const AppInfo app{"", "Quistal", "o", "r"};
  update::Options options;
  options.currentVersion = "0.1.0-rc.1";
  options.timeout = 20000;
  auto task = update::check_latest_github_release(app, options);
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (task.pending() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(2ms);
  // Reset before the first assertion, because a failing ASSERT returns at once and would leave the
  // base pointing at the test server for later tests.
  update::detail::set_api_base_for_testing("");
  const auto result = task.take();
  ASSERT_TRUE(result);
  // The pre-release 0.1.0-rc.1 is older than 0.4.0, so an update is reported; the tag keeps its
  // leading "v".
  EXPECT_EQ(result->status, update::Status::update_available) << result->message;
  EXPECT_EQ(result->release.tagName, "v0.4.0");
  EXPECT_EQ(result->release.htmlUrl, "https://github.com/o/r/releases/tag/v0.4.0");
}

}  // namespace
}  // namespace skellan::http
