// The 2D helper singleton and its message renderer.
#include "cw/Lib2D.h"

#include "T2QME/messageMgr.h"

namespace cw {

// Keeps one shared message renderer, which takes its reference and font from the message manager
// if that exists when create is called; destroying the instance lets create build a new one.
Lib2D* Lib2D::sInstance = nullptr;

void Lib2D::create() {
  if (sInstance == nullptr) sInstance = new Lib2D();
}

namespace {
const QMessage::TReference* messageReference() {
  return T2QME::Mgr::sInstance != nullptr ? T2QME::Mgr::sInstance->getReference() : nullptr;
}
}  // namespace

Lib2D::Lib2D() : mHolder(messageReference()) {
  if (T2QME::Mgr::sInstance != nullptr) mHolder.mRenderer.mFont = T2QME::Mgr::sInstance->getFont();
}

Lib2D::~Lib2D() {
  if (sInstance == this) sInstance = nullptr;
}

}  // namespace cw
