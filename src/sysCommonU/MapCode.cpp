// Map codes: the code byte, the code array's stream element and the copy
// into a triangle table.
#include "sysCommonU/MapCode.h"

#include "sysCommonU/Triangle.h"

namespace MapCode {

void Code::setCode(int attribute, int slideCode, int buryForbidden) {
  mContents = static_cast<std::uint8_t>((slideCode << 4) | (attribute & 15) | (buryForbidden * 64));
}

Mgr::CodeArray::~CodeArray() = default;

void Mgr::CodeArray::writeObject(Stream& stream, Code& code) { stream.writeByte(code.mContents); }

void Mgr::CodeArray::readObject(Stream& stream, Code& code) { code.mContents = stream.readByte(); }

void Mgr::CodeArray::attachToTriangles(Sys::TriangleTable* triangles) {
  const int count = mLimit < triangles->mCount ? mLimit : triangles->mCount;
  for (int i = 0; i < count; ++i) triangles->mObjects[i].mCode = mObjects[i];
}

}  // namespace MapCode
