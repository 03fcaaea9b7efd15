// File: skellan/platform/posix/http_transport.cpp
//
// The platform HTTPS transport over libcurl's multi interface, driven on the
// task worker that runs the request. The only file that includes curl.
//
// TLS is always checked: TLS 1.2 or newer, the peer's certificate against
// the system store (plus the test-only extra anchors of skellan/web/trust.h)
// and the host name. Redirects are followed (at most 20) and only to https.
// curl reports the head of every interim (1xx) and redirect response; only
// the last head is handed to the observer, just before the first body byte
// or at the end of the transfer, so the observer sees one final response.
#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>

#include "skellan/http/transport.h"
#include "skellan/log/log.h"
#include "skellan/web/headers.h"
#include "skellan/web/platform_error.h"
#include "skellan/web/trust.h"
#include "skellan/web/url.h"
#include "skellan/websocket/utf8.h"

namespace skellan::http::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr log::Logger kLog("skellan::http");

// A long because curl reads this option as one through a variadic call. `read_body` also derives
// its largest accepted chunk from it.
constexpr long kReceiveBufferBytes = 65536;
// The longest single wait in the transfer loop, and so roughly how late a cancellation or time-out
// may be noticed while the network is quiet.
constexpr int kWaitMs = 50;

// curl's global setup has to be finished before a handle is used, and requests run on several
// workers, so the first one does it and the others wait for it.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_valid_header_text(std::string_view text) {
  // A line break would end the header early and start another one. The length of 3 is given
  // because the set contains a zero byte, at which a plain literal would stop.
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  return ws::detail::is_valid_utf8(text);
}

uint32_t platform_code_for(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return web::kErrorTimeout;
    case CURLE_URL_MALFORMAT:
      return web::kErrorInvalidUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return web::kErrorNameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return web::kErrorCannotConnect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
      return web::kErrorSecureFailure;
    // The request's own URL has been checked for https before curl starts, so an unsupported
    // protocol here comes from a redirect target.
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return web::kErrorRedirectFailed;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return web::kErrorInvalidServerResponse;
    case CURLE_ABORTED_BY_CALLBACK:
      return web::kErrorOperationCancelled;
    default:
      return web::kErrorConnectionError;
  }
}

// The per-request state the callbacks share with the wait loop; all on the
// worker's thread, since curl_multi_perform runs the callbacks.
struct RequestContext {
  const TransportRequest* request = nullptr;
  Clock::time_point start;
  // Moved forward by each header line and body chunk; `start` stays fixed, so the limits can tell
  // a slow transfer from a stalled one.
  Clock::time_point last_progress;
  // Set by the first complete head with a status of 200 or more, a redirect's included.
  bool head_seen = false;
  std::string head_block;           // the head being received
  int32_t head_status = 0;
  // Overwritten by each later head until one is delivered, then moved out to the observer.
  std::vector<Header> head_headers;  // the last complete head
  bool head_pending = false;
  bool head_delivered = false;
  bool stopped = false;  // the observer asked to stop
  ErrorCode error = ErrorCode::None;
  std::string message;

  void fail(ErrorCode code, std::string text) {
    // The first error wins, so the general code curl reports afterwards cannot hide the cause.
    // After the observer has stopped the transfer no error is recorded at all.
    if (error != ErrorCode::None || stopped) return;
    error = code;
    message = std::move(text);
  }

  // Hands the stored head over at most once and returns whether the transfer may go on. Calling it
  // with no head waiting, or again after delivery, does nothing but report that.
  bool deliver_head() {
    if (!head_pending || head_delivered) return !stopped;
    // Set before the call, so the head is not offered a second time even if the observer throws.
    head_delivered = true;
    if (request->observer->on_response(head_status, std::move(head_headers)) != 0) stopped = true;
    return !stopped;
  }

  bool timed_out(const TimeLimits& limits) const { return limits.timed_out(start, last_progress, head_seen); }
};

// Reads up to three digits after the first blank: "HTTP/2 200" builds 2, 20, 200. A line without a
// blank, or with another character among those digits, gives 0, which `read_header_line` treats as
// not final.
int32_t status_of(std::string_view status_line) {
  // "HTTP/1.1 200 OK" or "HTTP/2 200"
  const size_t blank = status_line.find(' ');
  if (blank == std::string_view::npos) return 0;
  int32_t status = 0;
  size_t at = blank + 1;
  for (int digits = 0; digits < 3 && at < status_line.size(); ++digits, ++at) {
    const char c = status_line[at];
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

// curl is C: nothing may be thrown through it.
template <typename F>
size_t guarded(const char* where, RequestContext& context, F&& step) {
  try {
    return step();
  } catch (const std::exception& error) {
    kLog.error("{}: {}", where, error.what());
  } catch (...) {
    kLog.error("{}: unknown exception", where);
  }
  // The exception ends here and becomes a recorded error. The value returned below makes curl
  // abort the transfer.
  context.fail(ErrorCode::TransportError, "WinHTTP callback failed");
  return CURL_WRITEFUNC_ERROR;
}

size_t read_header_line(char* data, size_t size, size_t count, void* user);
size_t read_body(char* data, size_t size, size_t count, void* user);

size_t on_header_line(char* data, size_t size, size_t count, void* user) {
  auto& context = *static_cast<RequestContext*>(user);
  return guarded("on_header_line", context, [&] { return read_header_line(data, size, count, user); });
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& context = *static_cast<RequestContext*>(user);
  return guarded("on_body", context, [&] { return read_body(data, size, count, user); });
}

size_t read_header_line(char* data, size_t size, size_t count, void* user) {
  auto& context = *static_cast<RequestContext*>(user);
  // curl passes one header line per call, line ending included and with no terminating zero. The
  // full length must be returned, since any other count makes curl abort.
  const std::string_view line(data, size * count);
  context.last_progress = Clock::now();
  if (line != "\r\n" && line != "\n") {
    context.head_block.append(line);
    return line.size();
  }
  // The blank line ends one head.
  std::string_view block = context.head_block;
  while (!block.empty() && (block.back() == '\r' || block.back() == '\n')) block.remove_suffix(1);
  // Without a line break `find` returns `npos` and the whole block is taken as the status line.
  const int32_t status = status_of(block.substr(0, block.find("\r\n")));
  // Interim heads are skipped. For a 302 followed by a 200, the 302 is stored first and then
  // replaced, as the observer is called only when body bytes arrive or the transfer ends. Once a
  // head has been delivered, later ones are ignored.
  if (status >= 200 && !context.head_delivered) {
    context.head_status = status;
    context.head_headers.clear();
    web::parse_raw_headers(block, context.head_headers);
    context.head_pending = true;
    context.head_seen = true;
  }
  // Cleared for skipped heads too, or their lines would run into the next head and its status
  // would be read from the wrong line.
  context.head_block.clear();
  return line.size();
}

size_t read_body(char* data, size_t size, size_t count, void* user) {
  auto& context = *static_cast<RequestContext*>(user);
  const size_t length = size * count;
  context.last_progress = Clock::now();
  // The observer must see the head before any data, and it may refuse the body at this point.
  if (!context.deliver_head()) return CURL_WRITEFUNC_ERROR;
  if (length == 0) return 0;
  // The limit is four receive buffers, 262144 bytes; a larger chunk ends the transfer as an error.
  if (length > static_cast<size_t>(kReceiveBufferBytes) * 4) {
    context.fail(ErrorCode::TransportError, "WinHTTP returned an invalid response buffer");
    return CURL_WRITEFUNC_ERROR;
  }
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  if (context.request->observer->on_data({bytes, length}) != 0) {
    // A stop is the observer's own choice and not a failure, so no error is set and the final
    // result carries none.
    context.stopped = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return length;
}

// curl calls this while it sets up the TLS context. The anchors are added to those already in the
// store, and no file name means no change. A file that cannot be loaded fails the connection,
// which is then reported as a secure failure.
CURLcode add_extra_anchors(CURL*, void* ssl_context, void*) {
  const std::string anchors = web::extra_trust_anchors_file();
  if (anchors.empty()) return CURLE_OK;
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
  if (X509_STORE_load_file(store, anchors.c_str()) != 1) return CURLE_SSL_CACERT_BADFILE;
  return CURLE_OK;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

TransportResult failure(ErrorCode code, std::string message) { return {code, std::move(message)}; }

// Both the error kind and the text come from the same platform code, so they cannot disagree.
TransportResult coded_failure(std::string_view context, uint32_t code) {
  return {error_code_for(code), web::error_text(context, code)};
}

}  // namespace

// OpenSSL keeps an error queue per thread; task workers end without
// telling it, so the queue is released after every request.
struct ThreadStateRelease {
  ~ThreadStateRelease() { OPENSSL_thread_stop(); }
};

// Checks the whole request before any curl handle exists, then runs the transfer on the calling
// thread until it completes, fails, is canceled, times out or is stopped by the observer. Response
// data reaches the caller only through the observer; the result carries the error, or `None`.
TransportResult platform_transport(const TransportRequest& request) {
  // Declared first so that it is destroyed last: cleaning up the curl handles can still use
  // OpenSSL on this thread.
  const ThreadStateRelease release_thread_state;
  if (request.url.empty() || request.url.size() > 2147483647u || !ws::detail::is_valid_utf8(request.url)) {
    return failure(ErrorCode::InvalidRequest, "URL is not valid UTF-8");
  }
  uint32_t crack_error = 0;
  const auto cracked = web::crack_url(request.url, &crack_error);
  if (!cracked) return coded_failure("Failed to parse URL", crack_error);
  if (!cracked->secure) return failure(ErrorCode::Unsupported, "Only https:// URLs are supported");
  // Only a post sends its body, so only a post is measured. 4294967296 bytes is the first size
  // refused.
  if (request.method == Method::Post && request.body.size() >= (uint64_t{1} << 32)) {
    return failure(ErrorCode::TooLarge, "Request body is too large for WinHTTP");
  }
  for (const auto& header : request.headers) {
    // An empty name or one containing a colon is refused because the line is later joined as name,
    // colon, value, and the split would come out differently.
    if (!is_valid_header_text(header.name) || !is_valid_header_text(header.value) || header.name.empty() ||
        header.name.find(':') != std::string::npos) {
      return failure(ErrorCode::InvalidRequest, "Request header is not valid UTF-8");
    }
  }
  init_curl_once();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return coded_failure("Failed to create WinHTTP session", web::kErrorConnectionError);
  CURL* e = easy.get();
  const std::string url(request.url);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  // This limits the request's own URL; the next option sets the same limit for every redirect.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 20L);
  // Keeps curl from using signals for time-outs, which would affect the whole process while other
  // threads are running.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "skellan");
  // Offers HTTP/2 during the TLS handshake and falls back to HTTP/1.1 when the server does not
  // take it.
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  // TLS: these three keep the peer checked; they are never turned off.
  if (curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) != CURLE_OK ||
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) != CURLE_OK ||
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) != CURLE_OK) {
    // Unlike the other options these are tested, so a curl that cannot enforce them ends the
    // request before anything is sent.
    return coded_failure("Failed to require TLS 1.2 or newer", web::kErrorSecureFailure);
  }
  curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, add_extra_anchors);
  const TimeLimits& limits = *request.limits;
  // Capped so that the cast also fits where long has 32 bits; a larger limit counts as 2147483647
  // ms.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<int64_t>(limits.connect_ms(), 2147483647)));
  switch (request.method) {
    case Method::Get:
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      break;
    case Method::Post:
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // The size is given explicitly because the body may contain zero bytes, at which curl would
      // otherwise stop counting.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      // curl keeps this pointer and copies nothing, so the body must stay unchanged until the
      // transfer ends.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
      break;
    case Method::Head:
      // Makes curl send a HEAD request. No body callback follows, so the head is delivered after
      // the loop.
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
      break;
  }
  // Bodies kept in memory are decoded; downloads are never.
  if (request.decompress) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  std::unique_ptr<curl_slist, ListDeleter> lines;
  for (const auto& header : request.headers) {
    // curl takes "Name:" as an order to leave the header out; "Name;" is its form for sending the
    // header with an empty value.
    const std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    curl_slist* grown = curl_slist_append(lines.get(), line.c_str());
    // A failed append leaves the old list untouched and still owned by `lines`, which frees it on
    // return.
    if (grown == nullptr) return coded_failure("Failed to add request header", web::kErrorConnectionError);
    // `grown` is normally the same list with one more node, so a `reset` without the release would
    // free the nodes it is about to own.
    lines.release();
    lines.reset(grown);
  }
  // Without this curl would add "Expect: 100-continue" to larger posts.
  curl_slist* grown = curl_slist_append(lines.get(), "Expect:");
  // A failure is tolerated here: the request still works, only with curl's own handling of that
  // header.
  if (grown != nullptr) {
    lines.release();
    lines.reset(grown);
  }
  // curl uses the list without copying it, so `lines` must live until the transfer is over.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, lines.get());
  // The last look before the transfer starts; a request canceled by now never reaches the network.
  if (request.signals->should_cancel()) return failure(ErrorCode::Canceled, "Request canceled");

  RequestContext context;
  context.request = &request;
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header_line);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &context);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &context);
  // Both clocks start after the setup, so the time spent on checks and options does not count
  // towards the limits.
  context.start = context.last_progress = Clock::now();
  if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) {
    return coded_failure("Failed to send request", web::kErrorConnectionError);
  }
  CURLcode outcome = CURLE_OK;
  bool done = false;
  // Each turn lets curl work, collects its result, looks at cancellation and time limits, and then
  // waits. The callbacks run inside `curl_multi_perform`, so `context` needs no lock.
  while (!done) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      context.fail(ErrorCode::TransportError, "WinHTTP callback failed");
      break;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == e) {
        // The result is copied out at once, because the message belongs to curl and is no longer
        // valid after the handle is removed.
        outcome = message->data.result;
        done = true;
      }
    }
    // Comes before the cancel and time checks, so a transfer that has just finished keeps its own
    // result.
    if (done || context.stopped) break;
    if (request.signals->should_cancel()) {
      context.fail(ErrorCode::Canceled, "Request canceled");
      break;
    }
    if (context.timed_out(limits)) {
      context.fail(ErrorCode::Timeout, "Request timed out");
      break;
    }
    // Returns early when a socket becomes ready, so the wait does not slow down a busy transfer.
    curl_multi_poll(multi.get(), nullptr, 0, kWaitMs, nullptr);
  }
  // Ends curl's use of the handle, including a transfer broken off by cancel or time-out, so no
  // callback can touch `context` after this.
  curl_multi_remove_handle(multi.get(), e);
  // A broken transfer may still have a complete head with no body byte seen; the observer gets
  // that head before the error is returned.
  if (done && outcome != CURLE_OK && !context.stopped) {
    const uint32_t code = platform_code_for(outcome);
    // A head that curl would have followed is not a final response.
    if (code != web::kErrorRedirectFailed) context.deliver_head();
    // Has no effect if a callback has already recorded the cause, or if the observer asked to stop
    // while taking the head.
    context.fail(error_code_for(code), web::error_text("WinHTTP request failed", code));
  } else {
    // The end of the body, a time-out or a cancellation: the head that
    // arrived is the final one.
    context.deliver_head();
  }
  return {context.error, context.message};
}

}  // namespace skellan::http::detail
