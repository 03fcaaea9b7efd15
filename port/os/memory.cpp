// The emulated main memory, set up by the program's start-up.
#include "qstl/os/os.h"
#include "vesper/os/memory.h"

namespace qstl::os {

void init_memory() { vesper::os::init(kMainMemorySize); }

}  // namespace qstl::os
