// File: sysCommonU/MapCode.h
//
// The one-byte code every collision triangle carries: bits 0-3 the
// attribute, bits 4-5 the slide code (non-zero: creatures slide down the
// slope), bit 6 the bury-forbidden flag. A map unit's codes come from its
// "mapcode.bin" (a big-endian 32-bit count, then one byte per triangle in
// triangle-table order). Game thread only.
#pragma once

#include <cstdint>

#include "sysCommonU/Container.h"

namespace Sys {
struct TriangleTable;
}

namespace MapCode {

struct Code {
  int getAttribute() const { return mContents & 15; }
  int getSlideCode() const { return (mContents >> 4) & 3; }
  int isBuryForbidden() const { return (mContents >> 6) & 1; }
  // The attribute is masked to 4 bits; callers pass a slide code of 0-3
  // and a flag of 0 or 1.
  void setCode(int attribute, int slideCode, int buryForbidden);

  std::uint8_t mContents = 0;
};

struct Mgr {
  // The codes of a map unit, one byte each in the stream form.
  struct CodeArray : public ArrayContainer<Code> {
    ~CodeArray() override;
    void writeObject(Stream& stream, Code& code) override;
    void readObject(Stream& stream, Code& code) override;
    // Gives triangle i code i, for every code and every triangle the table
    // holds (a longer code file leaves its surplus unused).
    void attachToTriangles(Sys::TriangleTable* triangles);
  };

  // Reads "mapcode.bin" from a binary stream.
  void read(Stream& stream) { mCodeArray.read(stream); }
  void attachCodes(Sys::TriangleTable* triangles) { mCodeArray.attachToTriangles(triangles); }

  CodeArray mCodeArray;
};

}  // namespace MapCode
