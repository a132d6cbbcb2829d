// The allocator that puts the memory of standard containers into the engine
// heaps.
//
//   std::vector<int, tVantrelAllocator<int>> Values;
//   std::basic_string<char, std::char_traits<char>, tVantrelAllocator<char>> Text;
//
// Claims carry the flag word Flags, identifier -1 and the name "STL".  A claim
// the heaps cannot meet, or a count beyond max_size, throws std::bad_alloc as
// the standard containers require (nothing in the engine catches it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "XQMem/XQMem.h"

// Runs T's destructor; nothing for a type without one.
template <class T>
inline void tVantrelDestructor(T* p) {
  if constexpr (!std::is_trivially_destructible_v<T>) p->~T();
  else (void)p;
}

template <class T, int32_t Flags = XQMEM_NORMAL>
class tVantrelAllocator {
 public:
  typedef T value_type;
  typedef T* pointer;
  typedef const T* const_pointer;
  typedef T& reference;
  typedef const T& const_reference;
  typedef std::size_t size_type;
  typedef std::ptrdiff_t difference_type;
  typedef std::true_type propagate_on_container_move_assignment;
  typedef std::true_type is_always_equal;
  template <class U>
  struct rebind {
    typedef tVantrelAllocator<U, Flags> other;
  };

  constexpr tVantrelAllocator() noexcept = default;
  template <class U>
  constexpr tVantrelAllocator(const tVantrelAllocator<U, Flags>&) noexcept {}

  T* allocate(size_type n) {
    // A count beyond max_size, or a byte count that the heaps' 32-bit claim
    // cannot express, would wrap into a block too small for the container.
    if (n > max_size() || n * sizeof(T) > static_cast<size_type>(INT32_MAX)) throw std::bad_alloc();
    void* p = tXQMem::Claim(static_cast<int32_t>(n * sizeof(T)), Flags, -1, "STL");
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_type) noexcept { tXQMem::Release(p); }

  size_type max_size() const noexcept { return static_cast<size_type>(4294967295u) / sizeof(T); }

  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  void destroy(U* p) {
    tVantrelDestructor(p);
  }
};

// Every such allocator releases through the same heaps, so any one can release
// what another claimed.
template <class T, int32_t F1, class U, int32_t F2>
constexpr bool operator==(const tVantrelAllocator<T, F1>&, const tVantrelAllocator<U, F2>&) noexcept {
  return true;
}
template <class T, int32_t F1, class U, int32_t F2>
constexpr bool operator!=(const tVantrelAllocator<T, F1>&, const tVantrelAllocator<U, F2>&) noexcept {
  return false;
}
