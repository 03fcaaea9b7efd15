// File permissions for the superuser too: tests of read-only folders run
// their work, or start their child, on a thread that first gives up the
// capabilities that let the superuser read, write and search past file
// permissions and act as any file's owner. Capabilities belong to a thread
// and pass to the children it starts; the rest of the test keeps them.
#pragma once

#include <functional>

namespace test_support {

// Runs `work` on a thread of its own, held by file permissions as any user
// is (for a process that is not the superuser nothing needs giving up);
// false, with `work` not run, when the capabilities cannot be given up.
bool run_held_by_file_permissions(const std::function<void()>& work);

}  // namespace test_support
