// Memory budgets: a stack of budget entries whose top entry takes the data
// size of every claim with a descriptor, and per-budget names, limits and use.
#include <array>
#include <atomic>

#include "XQMem/Shared/XQMemInternal.h"

namespace {

typedef tXQMem_HeapI::tBudget tBudget;

// Constant-initialised, so that claims made by static initialisers in any file
// find the stack empty.
tBudget::tStack s_Budget = {{}, -1};
const char* s_BudgetNames[tBudget::NUM_BUDGETS] = {};
constexpr std::array<int32_t, tBudget::NUM_BUDGETS> NoLimits() {
  std::array<int32_t, tBudget::NUM_BUDGETS> a{};
  for (auto& v : a) v = -1;
  return a;
}
std::array<int32_t, tBudget::NUM_BUDGETS> s_BudgetLimit = NoLimits();
// Use is read by queries on any thread while claims change it.
std::atomic<int32_t> s_BudgetUse[tBudget::NUM_BUDGETS];

bool IsBudget(uint8_t ID) { return ID < tBudget::NUM_BUDGETS; }

// The entry in force: the top stored entry, also while pushes beyond the stack
// are outstanding.
const tBudget::tEntry* TopEntry() {
  if (s_Budget.m_StackPosition < 0) return nullptr;
  const int32_t Index =
      s_Budget.m_StackPosition < tBudget::STACK_SIZE ? s_Budget.m_StackPosition : tBudget::STACK_SIZE - 1;
  return &s_Budget.m_EntryStack[Index];
}

}  // namespace

void tBudget::PushBudget(uint8_t BudgetID, uint16_t SubID, const char* pDesc) {
  ++s_Budget.m_StackPosition;
  if (s_Budget.m_StackPosition >= STACK_SIZE) {
    // Nothing is stored, but the push still counts so that its pop balances.
    QFFAIL("7^;Budget stack overflow");
    return;
  }
  tEntry& Entry = s_Budget.m_EntryStack[s_Budget.m_StackPosition];
  Entry.m_BudgetID = IsBudget(BudgetID) ? BudgetID : NO_BUDGET;
  Entry.m_SubID = SubID;
  Entry.m_pDesc = pDesc;
}

void tBudget::PopBudget() {
  if (s_Budget.m_StackPosition < 0) return;
  if (s_Budget.m_StackPosition < STACK_SIZE) {
    const tEntry& Entry = s_Budget.m_EntryStack[s_Budget.m_StackPosition];
    if (IsBudget(Entry.m_BudgetID)) {
      const int32_t Limit = s_BudgetLimit[Entry.m_BudgetID];
      const int32_t Use = s_BudgetUse[Entry.m_BudgetID].load(std::memory_order_relaxed);
      if (Limit != -1 && Use > Limit) {
        const int64_t Excess = (static_cast<int64_t>(Use) - Limit + 1023) / 1024;
        const char* pName = s_BudgetNames[Entry.m_BudgetID];
        QFFAILF("1;Memory budget exceeded (%s by %dKB)", pName ? pName : "none", static_cast<int>(Excess));
      }
    }
  }
  --s_Budget.m_StackPosition;
}

void tBudget::SetBudgetID(uint8_t ID, const char* pName, int32_t Limit) {
  if (!IsBudget(ID)) return;
  s_BudgetNames[ID] = pName;
  s_BudgetLimit[ID] = Limit;
}

int32_t tBudget::GetBudgetUse(uint8_t ID) {
  return IsBudget(ID) ? s_BudgetUse[ID].load(std::memory_order_relaxed) : 0;
}

void tBudget::AdjustUse(uint8_t ID, int32_t Delta) {
  if (IsBudget(ID)) s_BudgetUse[ID].fetch_add(Delta, std::memory_order_relaxed);
}

const char* tBudget::GetBudgetName(uint8_t ID) { return IsBudget(ID) ? s_BudgetNames[ID] : nullptr; }

int32_t tBudget::GetStackPosition() { return s_Budget.m_StackPosition; }

void tBudget::SetUpDescriptor(tXQMem_Descriptor* pDesc, int32_t DataSize) {
  const tEntry* pEntry = TopEntry();
  if (pEntry && IsBudget(pEntry->m_BudgetID)) {
    pDesc->m_BudgetID = pEntry->m_BudgetID;
    pDesc->m_BudgetSubID = pEntry->m_SubID;
    pDesc->m_pBudgetString = XQMem_NameToHandle(pEntry->m_pDesc);
    s_BudgetUse[pEntry->m_BudgetID].fetch_add(DataSize, std::memory_order_relaxed);
  } else {
    pDesc->m_BudgetID = NO_BUDGET;
    pDesc->m_BudgetSubID = 0xFFFF;
    pDesc->m_pBudgetString = 0;
  }
}

void tBudget::ClearDescriptor(tXQMem_Block* pBlock) {
  const tXQMem_Descriptor* pDesc = pBlock->m_Flags.GetDescriptor();
  if (!pDesc || !IsBudget(pDesc->m_BudgetID)) return;
  const int32_t Use =
      s_BudgetUse[pDesc->m_BudgetID].fetch_sub(pBlock->GetDataSize(), std::memory_order_relaxed) -
      pBlock->GetDataSize();
  QFASSERT(Use >= 0, "Negative budget usage");
}
