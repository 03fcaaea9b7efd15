// The export's copy step: plain stream copies and staged, atomic exports.
#include <atomic>
#include <cstdio>
#include <exception>
#include <vector>

#include "skellan/file_select/file_select.h"
#include "skellan/fs/fs.h"

namespace skellan::file_select {
namespace {

// Distinct staging names for every export attempt of this process.
std::atomic<uint64_t> g_staging_counter{0};

Result failed(std::string message) { return Result{Outcome::failed, {}, std::move(message)}; }

std::string or_default(std::string message, const char* fallback) {
  return message.empty() ? std::string(fallback) : std::move(message);
}

}  // namespace

Result copy_file(const std::string& source, const std::string& destination) {
  auto in = fs::open_file(source, fs::OpenMode::read);
  if (!in.ok()) return failed(or_default(in.message, "Unable to open export source"));
  auto out = fs::open_file(destination, fs::OpenMode::write);
  if (!out.ok()) return failed(or_default(out.message, "Unable to open export destination"));
  std::vector<std::byte> buffer(65536);
  for (;;) {
    const size_t got = in.value.read(buffer.data(), buffer.size());
    if (got == 0) break;
    if (!out.value.write(std::span<const std::byte>(buffer.data(), got))) {
      return failed(out.value.error());
    }
  }
  if (!in.value.error().empty()) return failed(in.value.error());
  if (!out.value.close()) return failed(out.value.error());
  return Result{Outcome::ok, {destination}, {}};
}

Result export_copy(const std::string& source, const std::string& destination, bool staged) {
  try {
    if (destination == source) return Result{Outcome::ok, {destination}, {}};
    if (!staged) return copy_file(source, destination);

    // Stage beside the destination, in its folder.
    const size_t cut = destination.find_last_of("/\\");
    const std::string last = cut == std::string::npos ? destination : destination.substr(cut + 1);
    std::string folder = cut == std::string::npos ? std::string() : destination.substr(0, cut);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder.empty()) folder = cut == 0 ? "/" : ".";

    fs::Result<std::string> staging;
    for (int attempt = 0; attempt < 16; ++attempt) {
      const uint64_t n = g_staging_counter.fetch_add(1);
      staging = fs::create_child(folder, "." + last + ".skellan-export-" + std::to_string(n) + ".tmp");
      if (staging.kind != fs::ErrorKind::already_exists) break;
    }
    if (!staging.ok()) return failed(or_default(staging.message, "Unable to stage exported file"));

    Result copied = copy_file(source, staging.value);
    if (copied.outcome != Outcome::ok) {
      std::remove(staging.value.c_str());
      return copied;
    }
    std::string error;
    if (!fs::replace_file(staging.value, destination, error)) {
      std::remove(staging.value.c_str());
      return failed(error);
    }
    return Result{Outcome::ok, {destination}, {}};
  } catch (const std::exception& error) {
    return failed(error.what());
  } catch (...) {
    return failed("Unable to export file");
  }
}

}  // namespace skellan::file_select
