// The checked parts of the game's program runs: a traced run that fails
// the test on a bad status or a problem line, and the save writers run in
// a child. Apart from game_run.cpp, as the benchmarks that write the
// runs' discs link no test framework.
#include <chrono>
#include <sstream>
#include <thread>

#include "support/game_run.h"
#include "support/xvfb_server.h"

namespace test_support {

namespace {

// The trace lines of a traced run, the run's status and problem lines
// checked.
std::vector<std::string> checked_trace(const ProcessResult& r, std::vector<std::string>* voices = nullptr) {
  // EXPECT lets the function go on after a failure and still return the lines it found; ASSERT
  // cannot be used in a function that returns a value.
  EXPECT_EQ(r.exit_code, 0) << ending(r) << text_tail(r.err) << text_tail(r.out);
  EXPECT_EQ(problem_lines(r.err), std::vector<std::string>{});
  // Standard output is checked as well, because the sound scene's complaint is printed there.
  EXPECT_EQ(problem_lines(r.out), std::vector<std::string>{});
  std::vector<std::string> trace;
  // A vector reused from an earlier run must hold only this run's lines.
  if (voices != nullptr) voices->clear();
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    // Prefixes count only at the start of a line, so "voice tick 3" stays out of the trace
    // although it contains "tick 3".
    if (line.rfind("tick ", 0) == 0 || line.rfind("world tick ", 0) == 0) trace.push_back(line);
    if (voices != nullptr && line.rfind("voice tick ", 0) == 0) voices->push_back(line);
  }
  return trace;
}

// Shared by the headless and the windowed run, so both take the same seed, log and length and
// their traces can be compared.
std::vector<std::string> traced_args(const std::string& log, unsigned ticks) {
  return {"--seed=7", "--tick-trace", "--replay=" + log, "--exit-after-ticks=" + std::to_string(ticks)};
}

}  // namespace

std::vector<std::string> run_traced(const std::string& exe, const std::string& disc, const std::string& log,
                                    unsigned ticks, const std::filesystem::path& data_home,
                                    std::vector<std::string>* voices) {
  std::vector<std::string> args = traced_args(log, ticks);
  // run_game puts the program and disc in front, giving `exe disc --headless-ticks --seed=7 ...`.
  args.insert(args.begin(), "--headless-ticks");
  return checked_trace(run_game(exe, disc, args, data_home), voices);
}

std::optional<std::vector<std::string>> run_traced_in_window(const std::string& exe, const std::string& disc,
                                                             const std::string& log, unsigned ticks,
                                                             const std::filesystem::path& data_home,
                                                             const std::vector<std::string>& extra_args,
                                                             int screen_width, int screen_height,
                                                             WindowRunSeen* seen) {
  XvfbServer server(screen_width, screen_height);
  // No display gives nullopt, which a caller can tell from a run whose trace is empty.
  if (!server.ok()) return std::nullopt;
  const std::filesystem::path runtime = data_home / "window-runtime";
  std::filesystem::create_directories(runtime);
  // XDG_RUNTIME_DIR has to be open to its owner alone.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  std::vector<std::string> argv = {exe, disc};
  for (const std::string& arg : traced_args(log, ticks)) argv.push_back(arg);
  argv.insert(argv.end(), extra_args.begin(), extra_args.end());
  ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                     {"XDG_DATA_HOME", data_home.string()},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"DISPLAY", server.display()},
                     {"QSTL_ALLOW_CPU_ADAPTER", "1"}};
  // An inherited dummy driver or Wayland display could keep the window off the private X display.
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY"};
  options.timeout_seconds = 600;
  if (seen != nullptr && seen->hold_tick.has_value()) {
    seen->held.clear();
    // The newline ends the number, so waiting for tick 12 does not match "holding tick 120".
    const std::string holding = "qstl: net: holding tick " + std::to_string(*seen->hold_tick) + "\n";
    options.env_set["QSTL_HOLD_AT_TICK"] = std::to_string(*seen->hold_tick);
    // `holding` is copied because it goes out of scope before run_process calls this; what is
    // taken by reference lives until the function returns.
    options.on_error_output = [&, holding](const std::string& err) {
      // Once `held` has pixels, later error output does not grab the screen again.
      if (!seen->held.empty() || err.find(holding) == std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::seconds(1));
      seen->held = grab_screen(server.display(), screen_width, screen_height);
    };
  }
  const ProcessResult result = run_process(argv, options);
  // Stored before the checks, so the caller has the output even when they fail.
  if (seen != nullptr) seen->out = result.out;
  return checked_trace(result);
}

void write_save_in_child(const std::string& writer, const std::map<std::string, std::string>& env,
                         const char* written) {
  // /proc/self/exe starts this same test binary without knowing its path, and the filter limits
  // the child to the writer.
  const ProcessResult child = run_process({"/proc/self/exe", "--gtest_filter=" + writer}, env);
  ASSERT_EQ(child.exit_code, 0) << child.err << child.out;
  // Googletest can exit with 0 when a filter matches no test, so the printed text is what shows
  // the writer ran. A failed ASSERT leaves only this function; the calling test goes on unless it
  // checks for the failure.
  ASSERT_NE(child.out.find(written), std::string::npos) << child.out;
}

}  // namespace test_support
