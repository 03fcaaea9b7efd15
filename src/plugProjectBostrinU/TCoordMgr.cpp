// The title scene's logo tables.
#include "bos/TCoordMgr.h"

#include <cerrno>
#include <cstdlib>

#include "Quarto/QKernel/QKRArchive.h"

namespace bos::title {
namespace {

// Whitespace-separated tokens of a bounded text.
class Tokens {
 public:
  // The text needs no terminating zero: mEnd is one past the last byte, and the scans stop there.
  Tokens(const char* text, int size) : mText(text), mEnd(text + size) {}
  // The next token into `out`; false at the end or for an overlong one.
  bool next(char (&out)[32]) {
    while (mText < mEnd && (*mText == ' ' || *mText == '\t' || *mText == '\r' || *mText == '\n')) ++mText;
    int n = 0;
    while (mText < mEnd && *mText != ' ' && *mText != '\t' && *mText != '\r' && *mText != '\n') {
      // A zero byte or a 32nd character fails the token, which leaves the last slot of the 32 free
      // for the terminator.
      if (*mText == 0 || n >= 31) return false;
      out[n++] = *mText++;
    }
    out[n] = 0;
    return n > 0;
  }
  bool readInt(int* value) {
    char token[32];
    if (!next(token)) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(token, &end, 10);
    // The whole token must be a number: "12" passes, "12a" stops strtol at the 'a' and is refused.
    // errno catches values too large for long, the bounds those too large for int.
    if (*end != 0 || errno != 0 || v < -2147483647L || v > 2147483647L) return false;
    *value = static_cast<int>(v);
    return true;
  }
  bool readFloat(float* value) {
    char token[32];
    if (!next(token)) return false;
    char* end = nullptr;
    const float v = std::strtof(token, &end);
    // v != v holds for NaN alone, so a "nan" token is refused.
    if (*end != 0 || v != v) return false;
    *value = v;
    return true;
  }

 private:
  const char* mText;
  const char* mEnd;
};

}  // namespace

void TCoordMgr::load(QKRArchive* archive, const char* name) {
  if (archive == nullptr) return;
  void* data = archive->loadByPath(name);
  if (data == nullptr) return;
  read(data, archive->dataSize(data));
  // read() copies the numbers into mPoints, so the data can go back to the archive here.
  archive->release(data);
}

void TCoordMgr::read(const void* text, int size) {
  // Cleared before the checks, so empty input leaves empty groups instead of the previous load's
  // points.
  for (std::int32_t& count : mCounts) count = 0;
  if (text == nullptr || size <= 0) return;
  Tokens tokens(static_cast<const char*>(text), size);
  for (int g = 0; g < kGroups; ++g) {
    int count = 0;
    if (!tokens.readInt(&count)) return;
    for (int i = 0; i < count; ++i) {
      float x = 0.0f, y = 0.0f;
      if (!tokens.readFloat(&x) || !tokens.readFloat(&y)) return;
      // Points beyond kPerGroup are still read, because the next group's count follows them in the
      // text.
      if (i < kPerGroup) {
        mPoints[g][i][0] = x;
        mPoints[g][i][1] = y;
        // Raised point by point, so a text that breaks off keeps its complete points.
        mCounts[g] = i + 1;
      }
    }
  }
}

// Group g starts at g * kPerGroup whatever the counts, so `points` needs room for kGroups *
// kPerGroup pairs. Slots past a group's count are left as they were.
void TCoordMgr::copyTo(float (*points)[2]) const {
  for (int g = 0; g < kGroups; ++g) {
    for (int i = 0; i < mCounts[g]; ++i) {
      points[g * kPerGroup + i][0] = mPoints[g][i][0];
      points[g * kPerGroup + i][1] = mPoints[g][i][1];
    }
  }
}

int TCoordMgr::totalCount() const {
  int total = 0;
  for (int count : mCounts) total += count;
  return total;
}

}  // namespace bos::title
