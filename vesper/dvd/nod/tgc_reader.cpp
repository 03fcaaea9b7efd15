// TGC images (not yet read).
#include "dvd/nod/container.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {

std::unique_ptr<ContainerReader> make_tgc_reader(std::unique_ptr<ImageStream>) {
  fail(NOD_RESULT_UNSUPPORTED, "TGC images are not read yet");
}

}  // namespace vesper::dvd::nod
