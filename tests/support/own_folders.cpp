// A test process's own folders, and the removal of those their owners left.
#include "support/own_folders.h"

#include "support/scratch_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace test_support {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderPrefix = "qtest-";
constexpr std::string_view kServerPrefix = "server-";
// Where an X server keeps its lock file and its socket, whatever TMPDIR
// says.
constexpr const char* kXLockFolder = "/tmp";

// A process as /proc shows it: whether it is there and, when it is, its
// start time (clock ticks after boot), which tells it apart from a later
// process given the same pid.
struct ProcessState {
  enum Kind { kGone, kRunning, kUnknown } kind = kUnknown;
  unsigned long long start = 0;
};

ProcessState process_state(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::error_code error;
    const bool there = fs::exists("/proc/" + std::to_string(pid), error);
    return {there || error ? ProcessState::kUnknown : ProcessState::kGone, 0};
  }
  // Read with the system's own calls: a process that ends between the open
  // and the read makes the read fail with ESRCH, which a file stream would
  // throw out of the sweep.
  std::string line;
  char buffer[512];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      line.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    const int failure = got < 0 ? errno : 0;
    ::close(fd);
    if (failure == ESRCH) return {ProcessState::kGone, 0};
    if (failure != 0) return {};
    break;
  }
  // "pid (name) state ppid ...": the name may hold spaces and parentheses,
  // so the fields are counted from the last ')'. The state is field 3, the
  // start time field 22.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::string_view rest = std::string_view(line).substr(close + 1);
  std::string_view fields[20];
  size_t count = 0;
  while (count < 20) {
    const size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) break;
    rest.remove_prefix(begin);
    const size_t end = rest.find(' ');
    fields[count++] = rest.substr(0, end);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  if (count < 20) return {};
  // A zombie has ended; only its parent has not collected it yet.
  if (fields[0] == "Z" || fields[0] == "X") return {ProcessState::kGone, 0};
  unsigned long long start = 0;
  const std::string_view field = fields[19];
  if (std::from_chars(field.data(), field.data() + field.size(), start).ec != std::errc{}) return {};
  return {ProcessState::kRunning, start};
}

// Whether the process that had `pid` and started at `start` has ended. When
// /proc cannot tell, it has not.
bool has_ended(pid_t pid, unsigned long long start) {
  const ProcessState state = process_state(pid);
  if (state.kind == ProcessState::kUnknown) return false;
  return state.kind == ProcessState::kGone || state.start != start;
}

// Reads "<number>-<number>-" off the front of `text`.
bool read_pid_and_start(std::string_view& text, pid_t& pid, unsigned long long& start) {
  long long number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{} || end == text.data() + text.size() || *end != '-' || number <= 0) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()) + 1);
  auto [end2, error2] = std::from_chars(text.data(), text.data() + text.size(), start);
  if (error2 != std::errc{} || end2 == text.data() + text.size() || *end2 != '-') return false;
  text.remove_prefix(static_cast<size_t>(end2 - text.data()) + 1);
  pid = static_cast<pid_t>(number);
  return true;
}

std::string pid_and_start(pid_t pid, unsigned long long start) {
  return std::to_string(pid) + "-" + std::to_string(start) + "-";
}

// Stops a server a gone test process left running, or clears what it left
// when it was killed too: its lock file, when the lock still names it, and
// its socket.
void stop_left_server(pid_t pid, unsigned long long start, int display) {
  const ProcessState state = process_state(pid);
  // A process /proc cannot show is left alone.
  if (state.kind == ProcessState::kUnknown) return;
  if (state.kind == ProcessState::kRunning && state.start == start) {
    // SIGTERM lets an X server remove its lock file and socket itself.
    kill(pid, SIGTERM);
    for (int i = 0; i < 100 && !has_ended(pid, start); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!has_ended(pid, start)) kill(pid, SIGKILL);
  }
  const fs::path lock = fs::path(kXLockFolder) / (".X" + std::to_string(display) + "-lock");
  std::ifstream in(lock);
  long long holder = 0;
  if (!(in >> holder) || holder != pid) return;
  in.close();
  std::error_code error;
  fs::remove(lock, error);
  fs::remove(fs::path(kXLockFolder) / ".X11-unix" / ("X" + std::to_string(display)), error);
}

// Stops the servers recorded in a gone test process's folder.
void stop_left_servers(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string filename = it->path().filename().string();
    std::string_view name = filename;
    if (!name.starts_with(kServerPrefix)) continue;
    name.remove_prefix(kServerPrefix.size());
    pid_t pid = 0;
    unsigned long long start = 0;
    int display = 0;
    if (!read_pid_and_start(name, pid, start)) continue;
    const auto [last, parsed] = std::from_chars(name.data(), name.data() + name.size(), display);
    if (parsed != std::errc{} || last != name.data() + name.size()) continue;
    stop_left_server(pid, start, display);
  }
}

// Read from the command line: the test framework's flags are not parsed
// yet when static objects are made.
bool death_test_child() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return line.find("--gtest_internal_run_death_test") != std::string::npos;
}

class OwnFolders {
 public:
  OwnFolders() {
    if (death_test_child()) return;
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error) return;
    sweep_test_folders(temp);
    const ProcessState self = process_state(::getpid());
    std::string pattern =
        (temp / (std::string(kFolderPrefix) + pid_and_start(::getpid(), self.start) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    owner_ = ::getpid();
    for (const auto& [variable, name] :
         {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
          std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_STATE_HOME", "state"}, std::pair{"TMPDIR", "tmp"}}) {
      const fs::path folder = root_ / name;
      fs::create_directory(folder, error);
      if (!error) ::setenv(variable, folder.c_str(), 1);
    }
  }
  // A child forked for a death test ends through exit() with a copy of
  // this: the folders stay its parent's.
  ~OwnFolders() {
    if (!root_.empty() && ::getpid() == owner_) remove_tree(root_);
  }
  OwnFolders(const OwnFolders&) = delete;
  OwnFolders& operator=(const OwnFolders&) = delete;

  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
  pid_t owner_ = 0;
};

// Made on first use: the first static object that asks (support/
// test_folders/start.cpp in every test program) makes it before any test
// runs.
const OwnFolders& own_folders() {
  static const OwnFolders folders;
  return folders;
}

}  // namespace

const fs::path& own_folder() { return own_folders().root(); }

unsigned long long process_start_time(pid_t pid) {
  const ProcessState state = process_state(pid);
  return state.kind == ProcessState::kRunning ? state.start : 0;
}

void record_own_server(pid_t pid, int display) {
  const fs::path& root = own_folder();
  if (root.empty()) return;
  const ProcessState state = process_state(pid);
  if (state.kind != ProcessState::kRunning) return;
  std::ofstream(root / (std::string(kServerPrefix) + pid_and_start(pid, state.start) + std::to_string(display)));
}

void forget_own_server(pid_t pid) {
  const fs::path& root = own_folder();
  std::error_code error;
  const std::string prefix = std::string(kServerPrefix) + std::to_string(pid) + "-";
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().native().starts_with(prefix)) fs::remove(it->path(), error);
  }
}

void sweep_test_folders(const fs::path& temp_folder) {
  std::error_code error;
  for (fs::directory_iterator it(temp_folder, error), end; !error && it != end; it.increment(error)) {
    const std::string filename = it->path().filename().string();
    std::string_view name = filename;
    if (!name.starts_with(kFolderPrefix)) continue;
    name.remove_prefix(kFolderPrefix.size());
    pid_t pid = 0;
    unsigned long long start = 0;
    // A name of another form is not one whose owner can be told.
    if (!read_pid_and_start(name, pid, start) || name.size() != 6) continue;
    std::error_code ignored;
    if (!it->is_directory(ignored) || it->is_symlink(ignored)) continue;
    if (!has_ended(pid, start)) continue;
    stop_left_servers(it->path());
    remove_tree(it->path());
  }
}

}  // namespace test_support
