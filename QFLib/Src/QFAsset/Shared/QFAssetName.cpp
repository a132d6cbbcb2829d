// Asset names, their hash and order, and the resolution of group paths.
#include "QFAsset/QFAssetName.h"

#include <cstdint>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/Shared/QFAssetTree.h"

namespace {

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

inline char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Each character enters the hash as a signed byte widened to 32 bits, whatever
// the signedness of the host's char, so names above 0x7F hash as on the
// console.
inline uint32_t HashStep(uint32_t Hash, char c) {
  const uint32_t Rotated = (Hash << 5) | (Hash >> 27);
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c))) ^ Rotated;
}

}  // namespace

class tQFAssetPathParser {
 public:
  // Sets rName from the last component of pName; moves *ppGroup along the
  // group components.  The tree's lock is held when a group is moved.
  static void Parse(tQFAssetName& rName, const char* pName, tQFAssetGroup** ppGroup, bool Create) {
    const char* p = pName ? pName : "";
    // A name set from its own text reads a copy, since the text is cleared
    // before it is written again.
    char Own[sizeof(rName.m_Name)];
    if (reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(rName.m_Name) < sizeof(rName.m_Name)) {
      std::memcpy(Own, rName.m_Name, sizeof(Own));
      p = Own + (p - rName.m_Name);
    }
    tQFAssetGroup* pGroup = ppGroup ? *ppGroup : nullptr;
    uint32_t Hash = 0;
    int32_t Length = 0;
    // The name is zero-filled before each component, with a fixed-size
    // clear rather than one of the rest after it.
    std::memset(rName.m_Name, 0, sizeof(rName.m_Name));
    for (;;) {
      const char c = *p;
      if (c == 0) break;
      if (IsSeparator(c)) {
        Finish(rName, Hash, Length);
        if (pGroup) {
          if (IsSeparator(p[1])) {
            // "//" anywhere: the root, whatever the component before it.
            ++p;
            pGroup = tQFAssetPool::GetRoot();
          } else {
            pGroup = Move(pGroup, rName, Length, Create);
          }
        }
        std::memset(rName.m_Name, 0, sizeof(rName.m_Name));
        Hash = 0;
        Length = 0;
        ++p;
        continue;
      }
      const char Folded = Fold(c);
      Hash = HashStep(Hash, Folded);
      rName.m_Name[Length++] = Folded;
      ++p;
      // A component of 31 characters ends the name: the rest of the text,
      // separators included, is ignored.
      if (Length == tQFAssetName::MAX_LENGTH) break;
    }
    Finish(rName, Hash, Length);
    if (ppGroup) *ppGroup = pGroup;
  }

 private:
  // The component's text is in place, zero-filled after it.
  static void Finish(tQFAssetName& rName, uint32_t Hash, int32_t Length) {
    rName.m_Hash = Hash ^ static_cast<uint32_t>(Length);
  }

  // The group that the component rComponent (Length characters) leads to.
  static tQFAssetGroup* Move(tQFAssetGroup* pGroup, const tQFAssetName& rComponent, int32_t Length, bool Create) {
    const char* pText = rComponent.m_Name;
    if (Length == 0) return pGroup;  // a single leading separator: the current group
    if (pText[0] == '.') {
      if (Length == 2 && pText[1] == '.') return pGroup->m_pParent;  // null at the root
      if (pText[1] != '.' && Length <= 2) return pGroup;             // "." and ".x"
      return nullptr;                                                 // "...", "..x", ".xy"
    }
    tQFAssetGroup* pChild = pGroup->FindGroupLocked(rComponent);
    if (!pChild && Create) pChild = pGroup->CreateGroupLocked(rComponent, true, true);
    return pChild;
  }
};

void tQFAssetName::SetName(const char* pName) { tQFAssetPathParser::Parse(*this, pName, nullptr, false); }

void tQFAssetName::SetName(const char* pName, tQFAssetGroup** ppGroup, bool CreateGroupIfNotExist) {
  if (!ppGroup || !*ppGroup) {
    tQFAssetPathParser::Parse(*this, pName, ppGroup, false);
    return;
  }
  tQFAssetTree::tLock Lock(CreateGroupIfNotExist ? tQFAssetTree::EXCLUSIVE : tQFAssetTree::SHARED);
  tQFAssetPathParser::Parse(*this, pName, ppGroup, CreateGroupIfNotExist);
}

int32_t tQFAssetName::Compare(const tQFAssetName& Name) const {
  // The hash word never ends the comparison early: two different names may
  // both hash to 0.
  if (m_Hash != Name.m_Hash) return static_cast<int32_t>(m_Hash) < static_cast<int32_t>(Name.m_Hash) ? -1 : 1;
  for (int32_t i = 0; i < 8; ++i) {
    const uint32_t A = ByteOrder_LoadBE32(m_Name + 4 * i);
    const uint32_t B = ByteOrder_LoadBE32(Name.m_Name + 4 * i);
    if (A != B) return static_cast<int32_t>(A) < static_cast<int32_t>(B) ? -1 : 1;
    // Names are zero-filled: an equal zero word means both have ended.
    if (A == 0) return 0;
  }
  return 0;
}

uint32_t tQFAssetName::HashOf(const char* pText, int32_t Length) {
  uint32_t Hash = 0;
  for (int32_t i = 0; i < Length; ++i) Hash = HashStep(Hash, Fold(pText[i]));
  return Hash ^ static_cast<uint32_t>(Length);
}
