// File: platform/posix/websocket_transport.cpp
//
// The program's platform WebSocket transport: Boost.Beast over Asio, with
// TLS from asio::ssl over OpenSSL. One process-wide I/O thread runs every
// socket operation of every connection; the transport's recursive mutex
// serialises its handlers with the owner's calls, and is held while the
// sink is called (the sink may call `close` from inside). Kept in this one
// file: Beast is costly to compile.
//
// TLS is always fully checked: the system trust store (plus the test-only
// extra anchors of skellan/web/trust.h), the host name, SNI, TLS 1.2 at
// least. Beast checks the upgrade response (Sec-WebSocket-Accept, Upgrade,
// Connection) and masks every frame with a fresh key.
//
// Socket, TLS and protocol errors are reported with the platform error
// numbers of skellan/web/platform_error.h.
#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/compose.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/coroutine.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/ssl.h>

#include "skellan/log/log.h"
#include "skellan/text/ascii.h"
#include "skellan/web/headers.h"
#include "skellan/web/platform_error.h"
#include "skellan/web/trust.h"
#include "skellan/web/url.h"
#include "skellan/websocket/utf8.h"
#include "websocket/platform_transport.h"

namespace skellan::ws::detail {
namespace {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

constexpr log::Logger kLog("skellan::ws");
constexpr size_t kReceiveBufferBytes = 65536;
// A header problem the platform answers with "invalid parameter".
constexpr uint32_t kErrorInvalidParameter = 87;

// The one I/O thread. Never destroyed: handlers of late connections may
// still run while the process exits.
class IoThread {
 public:
  static IoThread& instance() {
    static IoThread* thread = new IoThread;
    return *thread;
  }
  net::io_context& context() { return context_; }
  bool on_this_thread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  IoThread() : guard_(net::make_work_guard(context_)), thread_([this] { run(); }) {}
  void run() {
    pthread_setname_np(pthread_self(), "skellan net");
    while (true) {
      try {
        context_.run();
        return;
      } catch (const std::exception& error) {
        kLog.error("{}: {}", "io_thread", error.what());
      } catch (...) {
        kLog.error("{}: unknown exception", "io_thread");
      }
    }
  }

  net::io_context context_;
  net::executor_work_guard<net::io_context::executor_type> guard_;
  std::thread thread_;
};

// The TLS layer under the WebSocket stream. Its own teardown (found by
// argument-dependent lookup) sends our close_notify and closes the socket,
// but does not let a peer that ends TLS untidily after the close frames
// (data after close_notify, no close_notify at all) replace the outcome of
// the closing handshake, which is complete by then.
class TlsLayer : public beast::ssl_stream<beast::tcp_stream> {
 public:
  using beast::ssl_stream<beast::tcp_stream>::ssl_stream;
};

struct TlsTeardown : net::coroutine {
  TlsLayer& stream;
  beast::role_type role;
  template <typename Self>
  void operator()(Self& self, error_code = {}) {
    BOOST_ASIO_CORO_REENTER(*this) {
      BOOST_ASIO_CORO_YIELD stream.async_shutdown(std::move(self));
      BOOST_ASIO_CORO_YIELD {
        using websocket::async_teardown;
        async_teardown(role, stream.next_layer(), std::move(self));
      }
      self.complete(error_code{});
    }
  }
};

template <typename Handler>
void async_teardown(beast::role_type role, TlsLayer& stream, Handler&& handler) {
  net::async_compose<Handler, void(error_code)>(TlsTeardown{{}, stream, role}, handler, stream);
}


using PlainStream = websocket::stream<beast::tcp_stream>;
using TlsStream = websocket::stream<TlsLayer>;

// Where a connection is when an error arrives; picks the platform number.
enum class Phase { resolving, connecting, securing, upgrading, open };

uint32_t to_platform_code(const error_code& ec, Phase phase, bool timed_out) {
  if (timed_out) return web::kErrorTimeout;
  if (ec == net::error::operation_aborted) return web::kErrorOperationCancelled;
  if (ec == net::error::timed_out) return web::kErrorTimeout;
  if (ec.category() == net::error::get_ssl_category() ||
      ec == net::ssl::error::stream_truncated) {
    return phase == Phase::securing || ec != net::ssl::error::stream_truncated
               ? web::kErrorSecureFailure
               : web::kErrorConnectionError;
  }
  if (phase == Phase::securing) return web::kErrorSecureFailure;
  if (phase == Phase::resolving) return web::kErrorNameNotResolved;
  if (phase == Phase::connecting) return web::kErrorCannotConnect;
  if (ec.category() == websocket::make_error_code(websocket::error::closed).category() ||
      ec.category() == http::make_error_code(http::error::bad_version).category()) {
    return web::kErrorInvalidServerResponse;
  }
  return web::kErrorConnectionError;
}

ErrorCode to_error_code(uint32_t code) {
  switch (code) {
    case web::kErrorInvalidUrl:
    case web::kErrorUnrecognizedScheme:
      return ErrorCode::InvalidUrl;
    case web::kErrorTimeout:
      return ErrorCode::Timeout;
    case web::kErrorOperationCancelled:
      return ErrorCode::Canceled;
    default:
      return ErrorCode::TransportError;
  }
}

bool is_clean_header_text(std::string_view text) {
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return is_valid_utf8(text);
}

// The response head as the status and an ordered header list.
std::vector<Header> response_headers(const websocket::response_type& response) {
  std::string block = "HTTP/1.1 " + std::to_string(response.result_int()) + "\r\n";
  for (const auto& field : response) {
    block.append(field.name_string().data(), field.name_string().size());
    block += ": ";
    block.append(field.value().data(), field.value().size());
    block += "\r\n";
  }
  std::vector<Header> headers;
  web::parse_raw_headers(block, headers);
  return headers;
}

class Core : public std::enable_shared_from_this<Core> {
 public:
  Core() : resolver_(io()), connect_timer_(io()), ping_timer_(io()) {}

  void start(const Options& options, std::shared_ptr<EventSink> sink) {
    std::lock_guard lock(mutex_);
    options_ = options;
    sink_ = std::move(sink);
    post([this] { begin(); });
  }

  bool send(MessageType type, std::string data) {
    std::lock_guard lock(mutex_);
    if (finished_ || !opened_ || close_requested_ || data.size() >= (uint64_t{1} << 32)) {
      return false;
    }
    sends_.push_back({type, std::move(data)});
    post([this] { pump_send(); });
    return true;
  }

  void close(uint16_t code, std::string reason) {
    std::lock_guard lock(mutex_);
    if (finished_ || close_requested_) return;
    close_requested_ = true;
    close_code_ = code;
    close_reason_ = std::move(reason);
    post([this] { pump_close(); });
  }

  void abort() {
    std::unique_lock lock(mutex_);
    if (aborted_) return;
    aborted_ = true;
    finished_ = true;
    post([this] { shut_everything(); });
    if (IoThread::instance().on_this_thread()) return;  // cannot wait for ourselves
    idle_.wait(lock, [this] { return outstanding_ == 0; });
    sink_.reset();
    // The TLS state ends here, on the caller's thread, not with the last
    // handler's hold on the core, which the I/O thread lets go of after the
    // handler has run: a process that ends straight after this joins its
    // callers before the TLS library cleans up at exit, but never the I/O
    // thread, and TLS objects freed there would race that clean-up.
    stream_.emplace<std::monostate>();
    tls_.reset();
  }

 private:
  struct PendingSend {
    MessageType type;
    std::string data;
  };

  static net::io_context& io() { return IoThread::instance().context(); }

  // Wraps a handler: counts it as outstanding until it has run, and runs it
  // under the mutex. An exception is logged and fails the connection.
  template <typename F>
  auto bind(F f) {
    ++outstanding_;
    return [self = shared_from_this(), f = std::move(f)]<typename... Args>(Args&&... args) mutable
      requires std::is_invocable_v<F&, Args...>
    {
      std::lock_guard lock(self->mutex_);
      try {
        f(std::forward<Args>(args)...);
      } catch (const std::exception& error) {
        kLog.error("{}: {}", "on_status", error.what());
        self->fail_unexpected_callback();
      } catch (...) {
        kLog.error("{}: unknown exception", "on_status");
        self->fail_unexpected_callback();
      }
      if (--self->outstanding_ == 0) self->idle_.notify_all();
    };
  }

  template <typename F>
  void post(F f) {
    net::post(io(), bind([f = std::move(f)]() mutable { f(); }));
  }

  void fail_unexpected_callback() {
    try {
      report_closed(ErrorCode::TransportError, "WinHTTP WebSocket callback failed");
    } catch (const std::exception& error) {
      kLog.error("{}: {}", "fail_unexpected_callback", error.what());
    } catch (...) {
      kLog.error("{}: unknown exception", "fail_unexpected_callback");
    }
  }

  template <typename F>
  void with_stream(F f) {
    if (auto* plain = std::get_if<PlainStream>(&stream_)) f(*plain);
    if (auto* tls = std::get_if<TlsStream>(&stream_)) f(*tls);
  }

  tcp::socket* socket() {
    if (auto* plain = std::get_if<PlainStream>(&stream_)) {
      return &beast::get_lowest_layer(*plain).socket();
    }
    if (auto* tls = std::get_if<TlsStream>(&stream_)) {
      return &beast::get_lowest_layer(*tls).socket();
    }
    return nullptr;
  }

  void shut_everything() {
    error_code ignored;
    resolver_.cancel();
    connect_timer_.cancel();
    ping_timer_.cancel();
    if (tcp::socket* s = socket()) s->close(ignored);
  }

  void report_closed(ErrorCode error, std::string message, int32_t status = 0,
                     uint16_t close_code = 0, std::string close_reason = {},
                     std::vector<Header> headers = {}) {
    if (finished_) return;
    finished_ = true;
    connect_timer_.cancel();
    ping_timer_.cancel();
    sink_->on_closed(error, std::move(message), status, close_code, std::move(close_reason),
                     std::move(headers));
  }

  void report_error(std::string_view context, const error_code& ec, Phase phase) {
    const uint32_t code = to_platform_code(ec, phase, timed_out_);
    kLog.debug("{}: {}", context, ec.message());
    report_closed(to_error_code(code), web::error_text(context, code));
  }

  void fail_start(uint32_t code) {
    report_closed(to_error_code(code), web::error_text("Failed to start WebSocket", code));
  }

  // Builds the request from the options and resolves the host.
  void begin() {
    if (finished_) return;
    // "ws://x" becomes "http://x", "wss://x" becomes "https://x".
    const std::string http_url = "http" + options_.url.substr(2);
    if (!is_valid_utf8(http_url)) return fail_start(web::kErrorInvalidUrl);
    uint32_t error = 0;
    std::optional<web::CrackedUrl> cracked = web::crack_url(http_url, &error);
    if (!cracked) return fail_start(error);
    for (const Header& header : options_.headers) {
      if (header.name.empty() || header.name.find(':') != std::string::npos ||
          !is_clean_header_text(header.name) || !is_clean_header_text(header.value)) {
        return fail_start(kErrorInvalidParameter);
      }
    }
    url_ = std::move(*cracked);
    const bool ipv6 = url_.host.find(':') != std::string::npos;
    host_header_ = ipv6 ? "[" + url_.host + "]" : url_.host;
    if (url_.port != (url_.secure ? 443 : 80)) host_header_ += ":" + std::to_string(url_.port);

    if (url_.secure) {
      if (!make_tls_stream()) return fail_start(web::kErrorSecureFailure);
    } else {
      stream_.emplace<PlainStream>(io());
    }

    const int64_t limit = options_.handshake_timeout_ms < 1 ? 1
                          : options_.handshake_timeout_ms > 2147483647
                              ? 2147483647
                              : options_.handshake_timeout_ms;
    connect_timer_.expires_after(std::chrono::milliseconds(limit));
    connect_timer_.async_wait(bind([this](const error_code& ec) {
      if (ec || finished_ || phase_ > Phase::connecting) return;
      timed_out_ = true;
      shut_everything();
    }));
    phase_ = Phase::resolving;
    resolver_.async_resolve(url_.host, std::to_string(url_.port),
                            bind([this](const error_code& ec, tcp::resolver::results_type results) {
                              on_resolved(ec, std::move(results));
                            }));
  }

  bool make_tls_stream() {
    tls_ = std::make_unique<ssl::context>(ssl::context::tls_client);
    error_code ec;
    SSL_CTX_set_min_proto_version(tls_->native_handle(), TLS1_2_VERSION);
    tls_->set_default_verify_paths(ec);
    if (ec) return false;
    const std::string anchors = web::extra_trust_anchors_file();
    if (!anchors.empty()) {
      tls_->load_verify_file(anchors, ec);
      if (ec) return false;
    }
    tls_->set_verify_mode(ssl::verify_peer, ec);
    if (ec) return false;
    TlsStream& stream = stream_.emplace<TlsStream>(io(), *tls_);
    SSL* handle = stream.next_layer().native_handle();
    error_code address_error;
    net::ip::make_address(url_.host, address_error);
    if (address_error) {
      // A host name: send it as SNI. Addresses are never sent as SNI.
      if (!SSL_set_tlsext_host_name(handle, url_.host.c_str())) return false;
    }
    stream.next_layer().set_verify_callback(ssl::host_name_verification(url_.host), ec);
    return !ec;
  }

  void on_resolved(const error_code& ec, tcp::resolver::results_type results) {
    if (finished_) return;
    if (ec) return report_error("WinHTTP WebSocket failed", ec, Phase::resolving);
    phase_ = Phase::connecting;
    net::async_connect(*socket(), results,
                       bind([this](const error_code& ec, const tcp::endpoint&) { on_connected(ec); }));
  }

  void on_connected(const error_code& ec) {
    if (finished_) return;
    if (ec) return report_error("WinHTTP WebSocket failed", ec, Phase::connecting);
    connect_timer_.cancel();
    if (auto* tls = std::get_if<TlsStream>(&stream_)) {
      phase_ = Phase::securing;
      tls->next_layer().async_handshake(ssl::stream_base::client,
                                        bind([this](const error_code& ec) { on_secured(ec); }));
      return;
    }
    upgrade();
  }

  void on_secured(const error_code& ec) {
    if (finished_) return;
    if (ec) return report_error("WinHTTP WebSocket failed", ec, Phase::securing);
    upgrade();
  }

  void upgrade() {
    phase_ = Phase::upgrading;
    with_stream([this](auto& ws) {
      ws.set_option(websocket::stream_base::timeout{
          websocket::stream_base::none(), websocket::stream_base::none(), false});
      ws.set_option(websocket::stream_base::decorator(
          [headers = options_.headers](websocket::request_type& request) {
            request.set(http::field::user_agent, "skellan");
            for (const Header& header : headers) request.insert(header.name, header.value);
          }));
      // The client enforces the message limit itself, fragment by fragment.
      ws.read_message_max(0);
      ws.async_handshake(response_, host_header_, url_.path,
                         bind([this](const error_code& ec) { on_upgraded(ec); }));
    });
  }

  void on_upgraded(const error_code& ec) {
    if (finished_) return;
    if (ec == websocket::error::upgrade_declined) {
      return report_closed(ErrorCode::UpgradeRefused, "WebSocket upgrade was refused",
                           static_cast<int32_t>(response_.result_int()), 0, {},
                           response_headers(response_));
    }
    if (ec) {
      const uint32_t code = to_platform_code(ec, Phase::upgrading, false);
      kLog.debug("{}: {}", "upgrade", ec.message());
      const char* context = code == web::kErrorInvalidServerResponse
                                ? "Failed to complete WebSocket upgrade"
                                : "Failed to receive WebSocket upgrade";
      return report_closed(to_error_code(code), web::error_text(context, code));
    }
    phase_ = Phase::open;
    opened_ = true;
    std::vector<Header> headers = response_headers(response_);
    std::string protocol;
    for (const Header& header : headers) {
      if (skellan::text::equals_ascii_nocase(header.name, "Sec-WebSocket-Protocol")) {
        protocol = header.value;
        break;
      }
    }
    response_ = {};
    sink_->on_open(std::move(protocol), std::move(headers));
    if (finished_) return;
    arm_keepalive();
    receive_next();
    pump_send();
    pump_close();
  }

  void arm_keepalive() {
    if (options_.keepalive_interval_ms == 0 || finished_) return;
    const int64_t interval = options_.keepalive_interval_ms > 2147483647
                                 ? 2147483647
                                 : options_.keepalive_interval_ms;
    ping_timer_.expires_after(std::chrono::milliseconds(interval));
    ping_timer_.async_wait(bind([this](const error_code& ec) {
      if (ec || finished_) return;
      if (close_sent_ || peer_closed_ || ping_in_flight_) return arm_keepalive();
      ping_in_flight_ = true;
      with_stream([this](auto& ws) {
        ws.async_ping({}, bind([this](const error_code& ec) {
          ping_in_flight_ = false;
          if (finished_) return;
          if (ec && !close_sent_ && !peer_closed_) {
            return report_error("WinHTTP WebSocket failed", ec, Phase::open);
          }
          pump_close();
        }));
      });
      arm_keepalive();
    }));
  }

  void receive_next() {
    if (!opened_ || finished_ || receive_in_flight_ || receive_stopped_ || peer_closed_) return;
    receive_in_flight_ = true;
    with_stream([this](auto& ws) {
      ws.async_read_some(net::buffer(receive_buffer_.get(), kReceiveBufferBytes),
                         bind([this](const error_code& ec, size_t bytes) { on_read(ec, bytes); }));
    });
  }

  void on_read(const error_code& ec, size_t bytes) {
    receive_in_flight_ = false;
    if (finished_) return;
    if (ec == websocket::error::closed) return on_peer_close();
    if (ec == websocket::error::bad_frame_payload) {
      // The stream has already answered an invalid text frame with close
      // code 1007.
      return report_closed(ErrorCode::ProtocolError, "Invalid UTF-8");
    }
    if (ec) {
      if (close_sent_ && ec == net::error::operation_aborted) return;
      return report_error("Failed to receive WebSocket data", ec, Phase::open);
    }
    if (bytes > kReceiveBufferBytes) {
      return report_closed(ErrorCode::TransportError,
                           "WinHTTP returned an oversized receive buffer");
    }
    bool text = false, done = false;
    with_stream([&](auto& ws) {
      text = ws.got_text();
      done = ws.is_message_done();
    });
    assembling_type_ = text ? MessageType::Text : MessageType::Binary;
    assembling_.append(receive_buffer_.get(), bytes);
    if (assembling_.size() > options_.max_message_bytes) {
      // Handed over at once; nothing more is read from this connection.
      receive_stopped_ = true;
      sink_->on_message(assembling_type_, std::exchange(assembling_, {}));
      return;
    }
    if (done) {
      sink_->on_message(assembling_type_, std::exchange(assembling_, {}));
      if (finished_) return;
    }
    receive_next();
  }

  // The server's close frame arrived and the stream has answered it (after
  // the message being written, if any).
  void on_peer_close() {
    with_stream([this](auto& ws) {
      peer_close_code_ = ws.reason().code;
      peer_close_reason_ = std::string(ws.reason().reason.data(), ws.reason().reason.size());
    });
    peer_closed_ = true;
    close_requested_ = true;
    if (send_in_flight_) {
      sends_.erase(sends_.begin() + 1, sends_.end());
      return;  // reported once the message in flight is written
    }
    sends_.clear();
    report_closed(ErrorCode::None, {}, 0, peer_close_code_, peer_close_reason_);
  }

  void pump_send() {
    if (!opened_ || finished_ || send_in_flight_ || sends_.empty() || close_sent_ || peer_closed_) {
      return;
    }
    send_in_flight_ = true;
    const PendingSend& front = sends_.front();
    with_stream([&](auto& ws) {
      ws.text(front.type == MessageType::Text);
      ws.async_write(net::buffer(front.data),
                     bind([this](const error_code& ec, size_t) { on_written(ec); }));
    });
  }

  void on_written(const error_code& ec) {
    send_in_flight_ = false;
    if (finished_) return;
    if (ec == net::error::operation_aborted && !sends_.empty()) {
      // The stream stops a message between its frames when the server's
      // close frame arrives; the message was not written, and the read
      // reports the close.
      sends_.clear();
      if (peer_closed_) {
        return report_closed(ErrorCode::None, {}, 0, peer_close_code_, peer_close_reason_);
      }
      if (receive_in_flight_) return;
    }
    if (ec) return report_error("Failed to send WebSocket data", ec, Phase::open);
    if (!sends_.empty()) {
      const uint64_t size = sends_.front().data.size();
      sends_.pop_front();
      sink_->on_sent(size, ErrorCode::None, {});
      if (finished_) return;
    }
    if (peer_closed_) {
      sends_.clear();
      return report_closed(ErrorCode::None, {}, 0, peer_close_code_, peer_close_reason_);
    }
    pump_send();
    pump_close();
  }

  void pump_close() {
    if (!close_requested_ || close_sent_ || peer_closed_ || send_in_flight_ || ping_in_flight_ ||
        !sends_.empty() || !opened_ || finished_) {
      return;
    }
    close_sent_ = true;
    with_stream([this](auto& ws) {
      ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(close_code_), close_reason_),
                     bind([this](const error_code& ec) { on_close_done(ec); }));
    });
  }

  void on_close_done(const error_code& ec) {
    // After an over-limit message the server's answer is not read; the
    // client's close time-out ends the connection.
    if (finished_ || receive_stopped_) return;
    if (ec && ec != websocket::error::closed) {
      if (receive_in_flight_) return;  // the read reports
      return report_error("Failed to shut down WebSocket", ec, Phase::open);
    }
    with_stream([this](auto& ws) {
      peer_close_code_ = ws.reason().code;
      peer_close_reason_ = std::string(ws.reason().reason.data(), ws.reason().reason.size());
    });
    report_closed(ErrorCode::None, {}, 0, peer_close_code_, peer_close_reason_);
  }

  std::recursive_mutex mutex_;
  std::condition_variable_any idle_;  // outstanding_ reached 0
  // Everything below is guarded by mutex_.
  Options options_;
  std::shared_ptr<EventSink> sink_;
  web::CrackedUrl url_;
  std::string host_header_;
  tcp::resolver resolver_;
  net::steady_timer connect_timer_;
  net::steady_timer ping_timer_;
  std::unique_ptr<ssl::context> tls_;
  std::variant<std::monostate, PlainStream, TlsStream> stream_;
  websocket::response_type response_;
  std::deque<PendingSend> sends_;
  std::unique_ptr<char[]> receive_buffer_{new char[kReceiveBufferBytes]};
  std::string assembling_;
  std::string close_reason_;
  std::string peer_close_reason_;
  MessageType assembling_type_ = MessageType::Binary;
  uint16_t close_code_ = 1000;
  uint16_t peer_close_code_ = 0;
  Phase phase_ = Phase::resolving;
  uint64_t outstanding_ = 0;  // handlers queued or running on the I/O thread
  bool opened_ = false;
  bool send_in_flight_ = false;
  bool receive_in_flight_ = false;
  bool receive_stopped_ = false;  // an over-limit message was handed over
  bool ping_in_flight_ = false;
  bool close_requested_ = false;
  bool close_sent_ = false;
  bool peer_closed_ = false;
  bool timed_out_ = false;  // the connect time-out fired
  bool finished_ = false;
  bool aborted_ = false;
};

// The handle the connection owns; the core lives on while handlers hold it.
class BeastTransport final : public Transport {
 public:
  BeastTransport() : core_(std::make_shared<Core>()) {}
  ~BeastTransport() override { abort(); }
  void start(const Options& options, std::shared_ptr<EventSink> sink) override {
    core_->start(options, std::move(sink));
  }
  bool send(MessageType type, std::string data) override {
    return core_->send(type, std::move(data));
  }
  void close(uint16_t code, std::string reason) override {
    core_->close(code, std::move(reason));
  }
  void abort() override {
    try {
      core_->abort();
    } catch (const std::exception& error) {
      kLog.error("{}: {}", "abort", error.what());
    } catch (...) {
      kLog.error("{}: unknown exception", "abort");
    }
  }

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace

bool platform_transport_available() { return true; }

std::unique_ptr<Transport> make_platform_transport() { return std::make_unique<BeastTransport>(); }

void prepare_platform_transport() {
  // OpenSSL registers its clean-up at exit when first set up; set up here,
  // before the worker exists, it runs after the worker's destructor.
  OPENSSL_init_ssl(0, nullptr);
}

}  // namespace skellan::ws::detail
