// The checked parts of the game's program runs: a traced run that fails
// the test on a bad status or a problem line, and the save writers run in
// a child. Apart from game_run.cpp, as the benchmarks that write the
// runs' discs link no test framework.
#include <sstream>

#include "support/game_run.h"

namespace test_support {

std::vector<std::string> run_traced(const std::string& exe, const std::string& disc, const std::string& log,
                                    unsigned ticks, const std::filesystem::path& data_home) {
  const ProcessResult r = run_game(
      exe, disc, {"--headless-ticks", "--seed=7", "--tick-trace", "--replay=" + log, "--exit-after-ticks=" + std::to_string(ticks)},
      data_home);
  EXPECT_EQ(r.exit_code, 0) << text_tail(r.err) << text_tail(r.out);
  EXPECT_EQ(problem_lines(r.err), std::vector<std::string>{});
  std::vector<std::string> trace;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("tick ", 0) == 0 || line.rfind("world tick ", 0) == 0) trace.push_back(line);
  }
  return trace;
}

void write_save_in_child(const std::string& writer, const std::map<std::string, std::string>& env,
                         const char* written) {
  const ProcessResult child = run_process({"/proc/self/exe", "--gtest_filter=" + writer}, env);
  ASSERT_EQ(child.exit_code, 0) << child.err << child.out;
  ASSERT_NE(child.out.find(written), std::string::npos) << child.out;
}

}  // namespace test_support
