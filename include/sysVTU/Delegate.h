// File: sysVTU/Delegate.h
//
// Bound member functions: an object and one of its member functions, run
// later by the disc thread (disc jobs) or by a screen (callbacks). They are
// allocated on the current kit heap and live in it.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"

class IDelegate : public QKRHeapObject {
 public:
  virtual ~IDelegate();
  virtual void invoke() = 0;
};

template <typename T>
class Delegate : public IDelegate {
 public:
  using Function = void (T::*)();
  Delegate(T* object, Function function) : mObject(object), mFunction(function) {}
  void invoke() override { (mObject->*mFunction)(); }

  T* mObject;
  Function mFunction;
};

template <typename A>
class IDelegate1 : public QKRHeapObject {
 public:
  virtual ~IDelegate1() = default;
  virtual void invoke(A argument) = 0;
};

template <typename T, typename A>
class Delegate1 : public IDelegate1<A> {
 public:
  using Function = void (T::*)(A);
  Delegate1(T* object, Function function) : mObject(object), mFunction(function) {}
  void invoke(A argument) override { (mObject->*mFunction)(argument); }

  T* mObject;
  Function mFunction;
};

template <typename A, typename B, typename C>
class IDelegate3 : public QKRHeapObject {
 public:
  virtual ~IDelegate3() = default;
  virtual void invoke(A first, B second, C third) = 0;
};

template <typename T, typename A, typename B, typename C>
class Delegate3 : public IDelegate3<A, B, C> {
 public:
  using Function = void (T::*)(A, B, C);
  Delegate3(T* object, Function function) : mObject(object), mFunction(function) {}
  void invoke(A first, B second, C third) override { (mObject->*mFunction)(first, second, third); }

  T* mObject;
  Function mFunction;
};
