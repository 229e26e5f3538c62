#pragma once
// The concentration series of a run: one double per minute, from minute 0.

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace orvasta {

// Leaves new elements uninitialised: a series is sized once and every element is then written,
// so filling it with zeros first would only fault in its pages twice over.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() noexcept = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
      ::new (static_cast<void*>(at)) U;
    } else {
      ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
  }
};

// Element i is the concentration at minute i, in ppm.
using Series = std::vector<double, UninitializedAllocator<double>>;

}  // namespace orvasta
