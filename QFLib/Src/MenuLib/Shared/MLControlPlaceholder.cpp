// Placeholder of the control record until the control module is built: a
// control starts at its defaults without a style, registers by path and
// belongs to no screen.
#include "MenuLib/MLBaseControl.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

namespace {
// Bits of m_Flags set at construction: children placed by the layout, and the
// cached own visibility.
constexpr uint32_t FLAG_AUTOPOSITION = 0x8;
constexpr uint32_t FLAG_VISIBLE = 0x10000000;
constexpr int16_t SCROLL_REQUIRED_HEIGHT = 70;
constexpr uint8_t NO_DATA_TYPE = 255;
}  // namespace

tMLBaseControl::tType tMLBaseControl::m_Type;

// Constructing the static m_Type runs this, so the type enters the pool during static
// initialisation, before main starts.
tMLBaseControl::tType::tType() : tQFAsset::tType(TypeID, "MLBaseControl") { tQFAssetPool::RegisterAssetType(*this); }

// Builds a bare BASE control with no style. It passes false for RegAsset, so the constructor
// neither registers the new control nor takes the reference that RegisterAsset adds.
tQFAsset* tMLBaseControl::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(pName, nullptr, BASE, false);
}

// The style argument is ignored: m_pStyle starts null whatever the caller passes. Type is shifted
// into its field of m_Flags2, whose other bits start clear.
tMLBaseControl::tMLBaseControl(const char* pName, tMLStyle*, tCtrlType Type, bool RegAsset)
    : tQFAsset(pName),
      m_pStyle(nullptr),
      m_SelectFnValue(0),
      m_pData(nullptr),
      m_pSelectFn(nullptr),
      m_pDisabledValues(nullptr),
      m_pDisabledVariable(nullptr),
      m_pCheckedValues(nullptr),
      m_pCheckedVariable(nullptr),
      m_pSSValues(nullptr),
      m_pSSVariable(nullptr),
      m_pValues(nullptr),
      m_pVariable(nullptr),
      m_pVisValues(nullptr),
      m_pVisVariable(nullptr),
      m_Flags(FLAG_AUTOPOSITION | FLAG_VISIBLE),
      m_pNext(nullptr),
      m_pPrev(nullptr),
      m_pChild(nullptr),
      m_pParent(nullptr),
      m_pLinks(nullptr),
      m_Flags2(static_cast<uint32_t>(Type) << CTRLTYPE_SHIFT),
      m_pAnimations(nullptr),
      m_X(0),
      m_Y(0),
      m_TotalHeight(0),
      m_VertOffset(0),
      m_TotalWidth(0),
      m_HorizOffset(0),
      m_ScrollRequiredHeight(SCROLL_REQUIRED_HEIGHT),
      m_Width(0),
      m_Height(0),
      m_LineHeight(-1),
      m_LineHeightPerecent(-1),
      m_InitialLineHeight(-1),
      m_InitialWidth(0),
      m_InitialHeight(0),
      m_Logic(0),
      m_TextID(NO_TEXT_ID),
      m_SubTextID(NO_TEXT_ID),
      m_RadioGroup(0),
      m_StateSet(0),
      m_NumLinks(0),
      m_MaxNumLinks(0),
      m_HighlightedLink(-1),
      m_EditLength(0),
      m_Transition(0),
      m_CheckedTransition(0),
      m_DataType(NO_DATA_TYPE),
      m_State(NORMAL),
      m_HighlightTransition(0),
      m_FromStyle(255) {
  if (RegAsset) RegisterAsset(pName);
}

tMLBaseControl::~tMLBaseControl() {
  // Main and sub text share this one block, so a single release frees both.
  if (m_pData) tXQMem::Release(m_pData);
}

// Registration also adds a reference, so a registered control's count is one higher than that of
// an unregistered one.
void tMLBaseControl::RegisterAsset(const char* pName) {
  tQFAssetPool::RegisterAsset(*this, pName);
  IncRef();
}

tMLBaseControl* tMLBaseControl::Find(const char* pName, bool PlaceHolder) {
  // The cast is unchecked and relies on the TypeID passed to the lookup.
  return static_cast<tMLBaseControl*>(tQFAssetPool::Find(pName, TypeID, PlaceHolder));
}

tMLScreen* tMLBaseControl::GetScreen() { return nullptr; }

// The result points into m_pData, so it goes stale once EnsureDataLargeEnough replaces or releases
// the block.
char* tMLBaseControl::GetSubText() const {
  if (!m_pData || m_pData->m_SizeOfSubText == 0) return nullptr;
  // The sub text starts right after the main area. A negative size means its magnitude plus one
  // leading byte: 20 gives an offset of 20, -20 gives 21.
  const int32_t TextBytes = m_pData->m_SizeOfText < 0 ? 1 - m_pData->m_SizeOfText : m_pData->m_SizeOfText;
  return m_pData->m_Buffer + TextBytes;
}
