// Placeholder of the control's data types and text buffer until they are
// built: the registry holds the types constructed with a name (none of its
// own), a control stores the index it is given, and the text buffer grows
// as asked.
#include <strings.h>

#include <cstddef>
#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "XQMem/XQMem.h"

namespace {
// The registry grows by this many entries.
constexpr int32_t REGISTRY_STEP = 32;
}  // namespace

constinit tMLBaseControl::tDataType** tMLBaseControl::tDataType::m_pDataTypes = nullptr;
constinit int32_t tMLBaseControl::tDataType::m_NumDataTypes = 0;
constinit int32_t tMLBaseControl::tDataType::m_MaxDataTypes = 0;

tMLBaseControl::tDataType::tDataType(const char* pName, int32_t MinSpaceRequired)
    : m_pName(pName), m_MinSpaceRequired(MinSpaceRequired) {
  if (!pName) return;
  // An index must fit the control's byte, whose last value means none.
  if (m_NumDataTypes >= NO_DATA_TYPE) return;
  if (m_NumDataTypes == m_MaxDataTypes) {
    const int32_t Max = m_MaxDataTypes + REGISTRY_STEP;
    tDataType** pTable = static_cast<tDataType**>(
        tXQMem::Claim(static_cast<int32_t>(sizeof(tDataType*)) * Max, XQMEM_NORMAL, __LINE__, "DataTypes"));
    if (!pTable) return;
    if (m_pDataTypes) {
      std::memcpy(pTable, m_pDataTypes, sizeof(tDataType*) * static_cast<size_t>(m_NumDataTypes));
      tXQMem::Release(m_pDataTypes);
    }
    m_pDataTypes = pTable;
    m_MaxDataTypes = Max;
  }
  m_pDataTypes[m_NumDataTypes++] = this;
}

int32_t tMLBaseControl::tDataType::Find(const char* pName) {
  if (!pName) return NO_DATA_TYPE;
  for (int32_t i = 0; i < m_NumDataTypes; ++i)
    if (strcasecmp(m_pDataTypes[i]->m_pName, pName) == 0) return i;
  return NO_DATA_TYPE;
}

void tMLBaseControl::SetDataType(int32_t Index) { m_DataType = static_cast<uint8_t>(Index); }

void tMLBaseControl::EnsureDataLargeEnough(int32_t Size, int32_t SubSize, bool Copy, bool CopySub) {
  if (Size == 0 && SubSize == 0) {
    if (m_pData) tXQMem::Release(m_pData);
    m_pData = nullptr;
    return;
  }
  if (Size == 0) Size = 1;
  if (SubSize < 0) SubSize = 0;
  int16_t OldSize = 0, OldSub = 0;
  if (m_pData) {
    OldSize = m_pData->m_SizeOfText;
    OldSub = m_pData->m_SizeOfSubText;
    if (TextAreaBytes(OldSize) >= TextAreaBytes(static_cast<int16_t>(Size))) {
      if (OldSub >= SubSize) return;
      // The main area stays as it is; only the sub area grows.
      Size = OldSize;
    }
    if (OldSub > SubSize) SubSize = OldSub;
  }
  // The sizes are 16-bit fields of the buffer.
  if (Size > INT16_MAX || Size < INT16_MIN + 1 || SubSize > INT16_MAX) return;
  const int32_t Area = TextAreaBytes(static_cast<int16_t>(Size));
  const int32_t Bytes = static_cast<int32_t>(offsetof(tData, m_Buffer)) + Area + SubSize;
  tData* pNew = static_cast<tData*>(tXQMem::Claim(Bytes, XQMEM_NORMAL, __LINE__, GetName()));
  if (!pNew) return;
  pNew->m_SizeOfText = static_cast<int16_t>(Size);
  pNew->m_SizeOfSubText = static_cast<int16_t>(SubSize);
  char* pArea = reinterpret_cast<char*>(pNew) + offsetof(tData, m_Buffer);
  pArea[0] = 0;
  if (Size < 0) pArea[1] = 0;
  if (SubSize) pArea[Area] = 0;
  if (m_pData) {
    const char* pOldArea = reinterpret_cast<const char*>(m_pData) + offsetof(tData, m_Buffer);
    const int32_t OldArea = TextAreaBytes(OldSize);
    if (Copy) std::memcpy(pArea, pOldArea, static_cast<size_t>(OldArea < Area ? OldArea : Area));
    if (CopySub && OldSub) std::memcpy(pArea + Area, pOldArea + OldArea, static_cast<size_t>(OldSub));
    tXQMem::Release(m_pData);
  }
  m_pData = pNew;
}
