// Fuzz target: replaced stage lists and text files come from mods. The
// token scanners and the replaced-file checks must look at any bytes
// without reading past them, and give at most one stage-list error.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qstl/mods/mod_check.h"
#include "qstl/mods/replaced_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qstl::mods::StageListSummary summary = qstl::mods::parse_stage_list(data, size);
  if (summary.blocks < 0 || summary.stated < 0 || (!summary.starts_with_count && summary.stated != 0)) {
    std::abort();
  }
  (void)qstl::mods::braces_balance(data, size);
  qstl::mods::ModFile file;
  file.display_path = "files/fuzz";
  for (const char* key : {"/user/tresh/vs/stages.txt", "/user/ruvel/challenge/stages.txt",
                          "/user/ruvel/challenge/jolvex-stages.txt", "/a/b.szs", "/a/b.szs:c.ini"}) {
    std::vector<qstl::mods::Issue> issues;
    qstl::mods::check_replaced_file(key, file, data, size, issues);
    size_t errors = 0;
    for (const auto& issue : issues) errors += issue.severity == qstl::mods::Severity::error;
    if (errors > 1 || issues.size() > 3) std::abort();
  }
  return 0;
}
