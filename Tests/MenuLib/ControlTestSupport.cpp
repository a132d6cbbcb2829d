/*
 * Gives the control tests a data source with variables of several types, controls placed in known
 * asset groups, and text blocks in the layout a control reads. The asset pool's current group
 * decides where a new object lands, so the builders select a group before each construction, and
 * those that make controls go back to the test's own group afterwards. CtrlPath and Var build the
 * matching paths for bindings. TearDown undoes links between controls before it releases any of
 * them.
 */
#include "ControlTestSupport.h"

#include <cstring>
#include <vector>

#include "MenuLib/MLHistory.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

namespace {

typedef tQFVars::tVar V;

// The ids are left at 0 here and filled in by TestVars. Only the two array rows use the last
// number, and the row with the null name ends the list.
const tQFVars::tVarCreationItemVariableSize s_TestVars[] = {
    {V::TYPE_INTEGER, "Int", 0, 0, 0},
    {V::TYPE_INTEGER, "Flags", 0, 0, 0},
    {V::TYPE_FLOAT, "Float", 0, 0, 0},
    {V::TYPE_STRING, "Str", 0, 0, 0},
    {V::TYPE_CONSTPSTRING, "Const", 0, 0, 0},
    {V::TYPE_INTEGERARRAY, "IntArr", 0, 0, 4},
    {V::TYPE_CONSTPSTRINGARRAY, "StrArr", 0, 0, 2},
    {V::TYPE_VECTOR2, "Vec", 0, 0, 0},
    {V::TYPE_INVALID, nullptr, 0, 0, 0},
};

// A copy of the list with the ids filled in (the id is the name's first four
// characters).
const tQFVars::tVarCreationItemVariableSize* TestVars() {
  // Built once, on the first call, and not changed afterwards, so the pointer handed out stays
  // valid for every later data source. The end row is skipped because Id would read through its
  // null name.
  static std::vector<tQFVars::tVarCreationItemVariableSize> s_Vars = [] {
    std::vector<tQFVars::tVarCreationItemVariableSize> Vars(std::begin(s_TestVars), std::end(s_TestVars));
    for (auto& r : Vars)
      if (r.pName) r.ID = static_cast<uint32_t>(Id(r.pName));
    return Vars;
  }();
  return s_Vars.data();
}

}  // namespace

// Short names are padded with spaces and long ones cut: "Int" gives "Int ", "IntArr" gives "IntA".
// Two names with the same first four characters would get the same id.
int32_t Id(const char* pName) {
  char Four[5] = "    ";
  for (int32_t i = 0; i < 4 && pName[i]; ++i) Four[i] = pName[i];
  return static_cast<int32_t>(QFAsset_FourCC(Four));
}

tTestDS::tTestDS(const char* pName) : tMLDS(pName, true) { CreateVarsFromList(TestVars()); }

void ControlFixture::SetUp() {
  MenuLibFixture::SetUp();
  // This value is static and would otherwise carry over from one test to the next.
  tMLBaseControl::m_HyperLinkParam = 0;
}

void ControlFixture::TearDown() {
  // Bindings to other controls go first, so that every control can then go
  // with its own reference.
  std::vector<tMLBaseControl*> Controls;
  // The controls are collected before anything is released, so the group is not changed while it
  // is being walked. Without a group the list stays empty.
  if (tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GroupPath().c_str())) {
    tQFAssetIterator<tMLBaseControl> It(pGroup, true);
    while (tMLBaseControl* p = It.GetNext()) Controls.push_back(p);
  }
  for (tMLBaseControl* p : Controls) {
    if (p->m_Flags & tMLBaseControl::FLAG_VIS_IS_CONTROL) p->SetVisible("true");
  }
  // All links and child pointers are cleared in a pass of their own, so that no release below can
  // reach a control that has already gone.
  for (tMLBaseControl* p : Controls) {
    p->Unlink();
    p->m_pChild = nullptr;
  }
  for (tMLBaseControl* p : Controls) p->Release();
  if (m_pDS) m_pDS->Release();
  m_pDS = nullptr;
  MenuLibFixture::TearDown();
}

std::string ControlFixture::CtrlPath(const std::string& Name) const { return GroupPath() + "/ctrls/" + Name; }

tMLBaseControl* ControlFixture::MakeCtrl(const std::string& Name, tMLBaseControl* pParent, tMLStyle* pStyle) {
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tQFAssetPool::CreateGroup("ctrls", true);
  tMLBaseControl* pCtrl =
      new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(Name.c_str(), pStyle, tMLBaseControl::BASE, true);
  tQFAssetPool::SetGroup(GroupPath().c_str());
  if (pParent) pCtrl->AddControlInside(pParent);
  return pCtrl;
}

// Remembers the screen's group for MakeScreenCtrl, which must therefore be called after this. The
// name "menu" gives the group "menu" with the root "menu_root" in it.
tMLBaseControl* ControlFixture::MakeScreenTree(const std::string& Name, tMLScreen** ppScreen) {
  tMLScreen* pScreen = MakeScreen(Name, false);
  m_ScreenGroup = GroupPath() + "/" + Name;
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tQFAssetPool::CreateGroup(Name.c_str(), true);
  const std::string RootName = Name + "_root";
  tMLBaseControl* pRoot =
      new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(RootName.c_str(), nullptr, tMLBaseControl::BASE, true);
  tQFAssetPool::SetGroup(GroupPath().c_str());
  pScreen->SetRoot(pRoot);
  if (ppScreen) *ppScreen = pScreen;
  return pRoot;
}

tMLBaseControl* ControlFixture::MakeScreenCtrl(const std::string& Name, tMLBaseControl* pParent) {
  tQFAssetPool::SetGroup(m_ScreenGroup.c_str());
  tMLBaseControl* pCtrl =
      new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(Name.c_str(), nullptr, tMLBaseControl::BASE, true);
  tQFAssetPool::SetGroup(GroupPath().c_str());
  if (pParent) pCtrl->AddControlInside(pParent);
  return pCtrl;
}

tTestDS* ControlFixture::Ds() {
  if (!m_pDS) {
    tQFAssetPool::SetGroup(GroupPath().c_str());
    m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tTestDS("ds");
  }
  return m_pDS;
}

std::string ControlFixture::Var(const std::string& Name) {
  // Makes sure the data source exists, as the path returned would otherwise lead nowhere.
  Ds();
  return GroupPath() + "/ds/" + Name;
}

// Puts both texts in one block behind the header, each with its ending zero: "OK" and "Go!" take 3
// + 4 bytes. A null sub-text has size 0, an empty one size 1. Sizes are stored in 16 bits, so
// neither may exceed 32,767.
void ControlFixture::SetText(tMLBaseControl* pCtrl, const char* pText, const char* pSubText) {
  const int32_t TextBytes = static_cast<int32_t>(std::strlen(pText)) + 1;
  const int32_t SubBytes = pSubText ? static_cast<int32_t>(std::strlen(pSubText)) + 1 : 0;
  const int32_t Bytes = static_cast<int32_t>(offsetof(tMLBaseControl::tData, m_Buffer)) + TextBytes + SubBytes;
  auto* pData = static_cast<tMLBaseControl::tData*>(tXQMem::Claim(Bytes, XQMEM_NORMAL, __LINE__, "test text"));
  pData->m_SizeOfText = static_cast<int16_t>(TextBytes);
  pData->m_SizeOfSubText = static_cast<int16_t>(SubBytes);
  char* pBuffer = reinterpret_cast<char*>(pData) + offsetof(tMLBaseControl::tData, m_Buffer);
  std::memcpy(pBuffer, pText, static_cast<size_t>(TextBytes));
  if (pSubText) std::memcpy(pBuffer + TextBytes, pSubText, static_cast<size_t>(SubBytes));
  // The old block goes only after the new one is filled, so the texts passed in may even lie in
  // the old one.
  if (pCtrl->m_pData) tXQMem::Release(pCtrl->m_pData);
  pCtrl->m_pData = pData;
}
