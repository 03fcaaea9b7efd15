// GCZ images (not yet read).
#include "dvd/nod/container.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {

std::unique_ptr<ContainerReader> make_gcz_reader(std::unique_ptr<ImageStream>) {
  fail(NOD_RESULT_UNSUPPORTED, "GCZ images are not read yet");
}

}  // namespace vesper::dvd::nod
