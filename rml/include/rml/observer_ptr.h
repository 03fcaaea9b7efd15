// File: rml/observer_ptr.h
//
// A weak pointer to an element: it reads null once the element is gone.
// Elements hand them out with GetObserverPtr. Main thread only.
#pragma once

#include <memory>

namespace qstl::rml {

struct ObserverBlock {
  void* pointer = nullptr;
};

template <typename T>
class ObserverPtr {
 public:
  ObserverPtr() = default;
  explicit ObserverPtr(std::shared_ptr<ObserverBlock> block) : block_(std::move(block)) {}

  T* get() const { return block_ ? static_cast<T*>(block_->pointer) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* other) const { return get() == other; }
  void reset() { block_.reset(); }

 private:
  std::shared_ptr<ObserverBlock> block_;
};

}  // namespace qstl::rml
