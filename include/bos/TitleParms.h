// File: bos/TitleParms.h
//
// Parameter entries of the title scene, whose values are held to their
// entry's range when read (a file value outside [min, max] takes the nearer
// bound, one that is not a number the minimum), and the reading of a parameter text from the title archive. A
// missing file keeps the compiled defaults; a file without "_eof" ends at
// the end of its text. Game thread.
#pragma once

#include "sysCommonU/Parameters.h"

class QKRArchive;

namespace bos::title {

template <typename T>
class ClampedParm : public Parm<T> {
 public:
  ClampedParm(Parameters* parameters, std::uint32_t id, const char* comment, T value, T min, T max)
      : Parm<T>(parameters, id, comment, value, min, max) {}
  void read(Stream& stream) override {
    Parm<T>::read(stream);
    // Written so that a value that compares with nothing (NaN) takes the
    // minimum.
    if (!(this->mValue >= this->mMin)) {
      this->mValue = this->mMin;
    } else if (this->mValue > this->mMax) {
      this->mValue = this->mMax;
    }
  }
};

// Reads `text` (not zero-terminated, `size` bytes) into the blocks in
// order, each up to its "_eof".
void readParmText(const void* text, int size, Parameters* const* blocks, int count);
// The file at `path` of the archive into the blocks; false (defaults kept)
// when the archive has no such file.
bool readParmFile(QKRArchive* archive, const char* path, Parameters* const* blocks, int count);

}  // namespace bos::title
