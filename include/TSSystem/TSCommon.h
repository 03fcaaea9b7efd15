// File: TSSystem/TSCommon.h
//
// What every part of the sound layer shares: its fatal check (the kit's
// panic with "T2Assert", the checking source file and its line) and the
// base of its singletons, which store themselves in one program-wide
// pointer in their constructor and clear it in their destructor (each
// class registers itself once it is whole). A second singleton of a kind
// is fatal. Game thread.
#pragma once

#include "sysCommonU/SysPanic.h"

#define TS_ASSERT(file, condition)                              \
  do {                                                          \
    if (!(condition)) Sys::panic(file, __LINE__, "T2Assert");   \
  } while (0)

namespace TSSystem {

inline constexpr const char* kCommonFile = "include/TSSystem/TSCommon";

template <typename T>
class SingletonBase {
 public:
  SingletonBase() = default;
  virtual ~SingletonBase() = default;
  SingletonBase(const SingletonBase&) = delete;
  SingletonBase& operator=(const SingletonBase&) = delete;

  static T* getInstance() { return sInstance; }

  static inline T* sInstance = nullptr;

 protected:
  // From the constructor of T, and from its destructor.
  static void registerInstance(T* self) {
    TS_ASSERT(kCommonFile, sInstance == nullptr);
    if (sInstance == nullptr) sInstance = self;
  }
  static void unregisterInstance(T* self) {
    if (sInstance == self) sInstance = nullptr;
  }
};

}  // namespace TSSystem
