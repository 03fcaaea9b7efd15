// File: skellan/web/platform_error.h
//
// Error numbers of the program's platform HTTP stack. They keep the
// numbering of the Windows HTTP service so that every failure text reads
// the same on each platform; the Linux back ends map their socket, TLS and
// protocol errors onto these. `error_text` formats a failure text with its
// number. No state, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skellan::web {

inline constexpr uint32_t kErrorTimeout = 12002;            // an operation timed out
inline constexpr uint32_t kErrorInvalidUrl = 12005;         // the URL does not parse
inline constexpr uint32_t kErrorUnrecognizedScheme = 12006;  // neither http nor https
inline constexpr uint32_t kErrorNameNotResolved = 12007;    // host name lookup failed
inline constexpr uint32_t kErrorOperationCancelled = 12017;  // canceled by us
inline constexpr uint32_t kErrorCannotConnect = 12029;      // TCP connect failed
inline constexpr uint32_t kErrorConnectionError = 12030;    // reset, closed or failed I/O
inline constexpr uint32_t kErrorInvalidServerResponse = 12152;  // malformed reply
inline constexpr uint32_t kErrorRedirectFailed = 12156;     // too many or unsafe redirects
inline constexpr uint32_t kErrorSecureFailure = 12175;      // TLS handshake or certificate

// "<context> (<code>)", the code in unsigned decimal.
std::string error_text(std::string_view context, uint32_t code);

}  // namespace skellan::web
