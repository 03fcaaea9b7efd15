// The progressive-scan prompt.
#include "bos/TScreenProgre.h"

namespace bos {

TScreenProgre::~TScreenProgre() = default;

void TScreenProgre::open(int page, float) {
  mPage = page;
  mOpen = 1;
  mFinished = 0;
}

void TScreenProgre::update() {}

// The close takes effect at once: the float is ignored and mFinished is set immediately.
void TScreenProgre::close(float) {
  mOpen = 0;
  mFinished = 1;
}

}  // namespace bos
