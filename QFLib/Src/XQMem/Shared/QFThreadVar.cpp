// Thread variables: the initial block that every engine thread copies and the
// calling thread's own block.
#include "XQMem/QFThreadVar.h"

#include "QFDebug/QFDebug.h"

namespace {

// Constant-initialised, so that variables can register from static
// initialisers in any file, before any engine thread exists.
uint32_t s_ThreadVarsSize = 0;
unsigned char s_ThreadVarInitial[tQFThreadVarList::INITIAL_BLOCK_SIZE] = {};

// The calling thread's block and the size it was copied with.
struct tThreadBlock {
  void* m_pBlock;
  uint32_t m_Size;
};
thread_local tThreadBlock t_Block = {nullptr, 0};

}  // namespace

uint32_t tQFThreadVarList::GetSize() { return __atomic_load_n(&s_ThreadVarsSize, __ATOMIC_ACQUIRE); }

const void* tQFThreadVarList::GetInitialData() { return s_ThreadVarInitial; }

int32_t tQFThreadVarList::Add(uint32_t Size, const void* pInitial) {
  const uint32_t Offset = s_ThreadVarsSize;
  const uint32_t Rounded = (Size + 3) & ~3u;
  if (Rounded > INITIAL_BLOCK_SIZE - Offset) {
    QFFAILF("8;Too many thread variables: %u bytes do not fit the %u-byte block", static_cast<unsigned>(Size),
            static_cast<unsigned>(INITIAL_BLOCK_SIZE));
    return -1;
  }
  std::memcpy(s_ThreadVarInitial + Offset, pInitial, Size);
  __atomic_store_n(&s_ThreadVarsSize, Offset + Rounded, __ATOMIC_RELEASE);
  return static_cast<int32_t>(Offset);
}

void tQFThreadVarList::SetThreadBlock(void* pBlock, uint32_t Size) {
  t_Block.m_pBlock = pBlock;
  t_Block.m_Size = pBlock ? Size : 0;
}

void* tQFThreadVarList::GetThreadBlock(uint32_t* pSize) {
  if (pSize) *pSize = t_Block.m_Size;
  return t_Block.m_pBlock;
}
