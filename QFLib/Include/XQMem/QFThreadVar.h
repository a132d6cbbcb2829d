// Thread variables: one value per engine thread.
//
// Every variable registers at construction and gets an offset in a per-thread
// block; a thread created by the engine gets a copy of the initial block and
// makes it its own with tQFThreadVarList::SetThreadBlock.  Threads without a
// block (the main thread, threads that libraries start) share the variable's
// main-thread value.
//
//   static tQFThreadVar<int32_t> s_Counter(0);
//   s_Counter = 5;            // this thread's value
//   int32_t n = s_Counter;
//
// T must be trivially copyable; the shared value is read and written
// atomically, so it must fit in 8 bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

class tQFThreadVarList {
 public:
  static constexpr uint32_t INITIAL_BLOCK_SIZE = 256;

  // Size of the block so far; registrations made later are not in blocks
  // copied earlier.
  static uint32_t GetSize();
  static const void* GetInitialData();
  // Registers Size bytes of initial value; returns the variable's offset, or
  // -1 (with an assertion) when the block would pass 256 bytes.
  static int32_t Add(uint32_t Size, const void* pInitial);

  // Makes pBlock (a copy of Size bytes of the initial block) the calling
  // thread's block; null gives the thread the shared values.
  static void SetThreadBlock(void* pBlock, uint32_t Size);
  static void SetThreadBlock(void* pBlock) { SetThreadBlock(pBlock, GetSize()); }
  // The calling thread's block and its size (null and 0 without one).
  static void* GetThreadBlock(uint32_t* pSize = nullptr);
};

template <typename T>
class tQFThreadVar {
  static_assert(std::is_trivially_copyable_v<T>, "thread variables are copied byte for byte");
  static_assert(sizeof(T) <= 8, "the shared value is read and written atomically");

 public:
  explicit tQFThreadVar(const T& Var) : m_DataOffset(-1), m_InitialValue(Var), m_MainThreadValue(Var) {
    m_DataOffset = tQFThreadVarList::Add(sizeof(T), &m_InitialValue);
  }
  tQFThreadVar(const tQFThreadVar&) = delete;
  tQFThreadVar& operator=(const tQFThreadVar&) = delete;

  T Get() const {
    if (void* p = Slot()) {
      T v;
      std::memcpy(&v, p, sizeof(T));
      return v;
    }
    T v;
    __atomic_load(&m_MainThreadValue, &v, __ATOMIC_RELAXED);
    return v;
  }
  void Set(const T& v) {
    if (void* p = Slot()) {
      std::memcpy(p, &v, sizeof(T));
      return;
    }
    T Copy = v;
    __atomic_store(&m_MainThreadValue, &Copy, __ATOMIC_RELAXED);
  }
  operator T() const { return Get(); }
  tQFThreadVar& operator=(const T& v) {
    Set(v);
    return *this;
  }

  int32_t GetOffset() const { return m_DataOffset; }

 private:
  // This thread's copy, when its block holds the variable.
  void* Slot() const {
    if (m_DataOffset < 0) return nullptr;
    uint32_t Size;
    unsigned char* pBlock = static_cast<unsigned char*>(tQFThreadVarList::GetThreadBlock(&Size));
    if (!pBlock || static_cast<uint32_t>(m_DataOffset) + sizeof(T) > Size) return nullptr;
    return pBlock + m_DataOffset;
  }

  int32_t m_DataOffset;
  T m_InitialValue;
  mutable T m_MainThreadValue;
};
