// Giving up the capabilities that pass over file permissions, for one
// thread.
#include "support/permissions.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace test_support {

bool run_held_by_file_permissions(const std::function<void()>& work) {
  bool ran = false;
  std::thread worker([&] {
    if (geteuid() == 0) {
      // From the bounding set, for the programs this thread starts, and
      // from the sets the thread holds itself.
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct data[2] = {};
      if (syscall(SYS_capget, &header, data) != 0) return;
      for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return;
        const unsigned bit = 1u << (capability % 32);
        __user_cap_data_struct& word = data[capability / 32];
        word.effective &= ~bit;
        word.permitted &= ~bit;
        word.inheritable &= ~bit;
      }
      if (syscall(SYS_capset, &header, data) != 0) return;
    }
    work();
    ran = true;
  });
  worker.join();
  return ran;
}

}  // namespace test_support
