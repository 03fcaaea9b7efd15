// The host description written at start-up: processor model, memory,
// architecture, operating system and the graphics adapters on the PCI bus.
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/core_log.h"
#include "vesper/thread_settings.h"

namespace vesper {
namespace {

// Gathers facts about the host from /proc, /sys, sysconf and uname and logs them one after
// another. A source that cannot be read produces an error line or a placeholder value, and the
// remaining steps still run. The small file and trimming helpers serve both the processor and the
// adapter lookup.
constexpr core::LogModule kSysLog{"vesper::system_info"};

std::string read_file(const std::filesystem::path& path, bool* ok = nullptr) {
  std::ifstream in(path);
  // Taken before reading, so it tells whether the file opened; an empty file still counts as ok,
  // while an unopened one also returns an empty string.
  if (ok != nullptr) *ok = static_cast<bool>(in);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trim(std::string text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

constexpr const char* kArchitecture =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "arm64";
#else
    "unknown";
#endif

void log_gpus() {
  std::error_code error;
  // With an error code the constructor reports a missing directory instead of throwing.
  std::filesystem::directory_iterator devices("/sys/bus/pci/devices", error);
  if (error) {
    kSysLog.error("Unable to list PCI devices: {}", error.message());
    return;
  }
  for (const auto& device : devices) {
    // Class 0x03xxxx: display controllers.
    if (trim(read_file(device.path() / "class")).rfind("0x03", 0) != 0) continue;
    const std::string vendor = trim(read_file(device.path() / "vendor"));
    const std::string id = trim(read_file(device.path() / "device"));
    kSysLog.info("Detected GPU: PCI {} vendor {} device {}", device.path().filename().string(),
                 vendor, id);
  }
}

}  // namespace

// The text repeats the model line for each processor, and the last one wins. "model name : Foo"
// yields "Foo"; text without such a line yields an empty string.
std::string cpu_model_from_cpuinfo(const std::string& text) {
  std::string model;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon != std::string::npos) model = trim(line.substr(colon + 1));
  }
  return model;
}

void log_system_info() {
  bool ok = false;
  const std::string cpuinfo = read_file("/proc/cpuinfo", &ok);
  std::string model = "Unknown";
  if (!ok) {
    kSysLog.error("Unable to read /proc/cpuinfo");
  } else {
    model = cpu_model_from_cpuinfo(cpuinfo);
  }
  kSysLog.info("CPU model: {}", model);

  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 on failure, which becomes 0 here. Widening both factors first keeps the
  // product in 64 bits.
  const uint64_t bytes =
      pages > 0 && page_size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) : 0;
  // Shifting by 20 divides by 1,048,576, rounding down: 4,194,304 pages of 4,096 bytes print as
  // 16384 MiB.
  kSysLog.info("Memory: {} MiB", bytes >> 20);

  kSysLog.info("Architecture: {}", kArchitecture);

  std::string os = "Unknown";
  utsname name{};
  if (uname(&name) != 0) {
    kSysLog.error("uname failed");
  } else {
    os = fmt::format("{} {} {}", name.sysname, name.release, name.version);
  }
  kSysLog.info("OS: {}", os);

  log_gpus();
}

}  // namespace vesper
