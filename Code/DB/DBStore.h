// The heap blocks that hold a content package's records, lists and texts.
//
//   tDBStore Store;
//   int32_t* pIDs = Store.Claim<int32_t>(Count);      // null when the heap has no room
//   tDBQuestion* pQuestions = Store.Claim<tDBQuestion>(Count);  // raw room: built in place
//   Store.Release();                                   // every block at once
//
// A package is read into a store: the records of one kind come as one array
// and the lists and texts of all records are packed into shared blocks, so a
// package of ten thousand questions takes a few dozen claims instead of one
// for each record, list and text.  Nothing in a store is released on its
// own: the owner runs the destructors of the records it built there, and
// those release only what a record claimed for itself.
#pragma once

#include <cstddef>
#include <cstdint>

class tDBStore {
 public:
  tDBStore() = default;
  ~tDBStore() { Release(); }
  tDBStore(const tDBStore&) = delete;
  tDBStore& operator=(const tDBStore&) = delete;

  // Room for Count values of T, not initialised and aligned for T; null for a
  // count of 0 or less and when the heap has no room.
  template <typename T>
  T* Claim(int32_t Count) {
    static_assert(alignof(T) <= ALIGNMENT, "values in a store are aligned to 8 bytes");
    if (Count <= 0 || static_cast<int64_t>(Count) * static_cast<int64_t>(sizeof(T)) > MAX_CLAIM) return nullptr;
    return static_cast<T*>(Bytes(Count * static_cast<int32_t>(sizeof(T))));
  }
  // Room for Size bytes (Size 1 to MAX_CLAIM), aligned to 8 bytes, or null.
  void* Bytes(int32_t Size);
  // Releases every block.
  void Release();
  // Takes over the blocks of another store, which is left empty.
  void Take(tDBStore& rOther);
  // The heap blocks held.
  int32_t GetBlockCount() const;

  static constexpr int32_t ALIGNMENT = 8;
  // Shared blocks are this large; a claim of more than a quarter of it gets
  // a block of its own.
  static constexpr int32_t BLOCK_SIZE = 64 * 1024;
  static constexpr int32_t MAX_CLAIM = 0x40000000;

 private:
  // The start of each heap block: the next block of the store.
  struct tBlock {
    tBlock* m_pNext;
    uint64_t m_Padding;  // keeps what follows aligned to 16 bytes
  };
  tBlock* NewBlock(int32_t Bytes);

  tBlock* m_pBlocks = nullptr;
  uint8_t* m_pFree = nullptr;  // the room left in the newest shared block
  uint8_t* m_pEnd = nullptr;
};
