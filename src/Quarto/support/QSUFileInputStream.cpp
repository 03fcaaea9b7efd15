// The kit's stream over a kit file.
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/support/QSUInputStream.h"

// Reads and seeks in a kit file through a position of its own, kept between 0 and the file length
// by seekRaw and handed to the file with each read.
QSUFileInputStream::QSUFileInputStream(QKRFile* file) : mFile(file) { mState = 0; }

QSUFileInputStream::~QSUFileInputStream() = default;

std::int32_t QSUFileInputStream::streamLength() {
  return mFile != nullptr ? mFile->fileSize() : 0;
}

std::int32_t QSUFileInputStream::readRaw(void* destination, std::int32_t count) {
  if (mFile == nullptr || !mFile->isOpen() || count <= 0) return 0;
  const std::int32_t left = mFile->fileSize() - mPosition;
  if (left <= 0) return 0;
  // Trimmed to the end of the file, so a caller notices the end by getting fewer bytes than it
  // asked for.
  if (count > left) count = left;
  const std::int32_t got = mFile->read(destination, count, mPosition);
  // A failed read counts as no bytes and leaves the position alone.
  if (got < 0) return 0;
  mPosition += got;
  return got;
}

// Returns the distance moved, not the new position: at 90 of 100, a move of 20 stops at 100 and
// returns 10. From the end, offsets count backwards.
std::int32_t QSUFileInputStream::seekRaw(std::int32_t offset, int origin) {
  const std::int32_t old = mPosition;
  const std::int64_t length = streamLength();
  std::int64_t position = old;
  switch (origin) {
    case kFromStart: position = offset; break;
    case kFromCurrent: position = static_cast<std::int64_t>(old) + offset; break;
    case kFromEnd: position = length - offset; break;
    default: break;
  }
  if (position < 0) position = 0;
  if (position > length) position = length;
  mPosition = static_cast<std::int32_t>(position);
  return mPosition - old;
}
