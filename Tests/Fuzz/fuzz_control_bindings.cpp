// Fuzz target: the input split at line ends into binding texts given to the
// visibility, disabled, checked and state-set setters and to FindVar on a
// small tree whose data source has a variable of every type the bindings
// treat; then a refresh pass, Check, SetChecked both ways, SetVisible (bool)
// and CallSelectFn with one text installed as the highlighted hyperlink.
// Afterwards the tree is released: every control must be gone and the data
// source must hold exactly the references it held before (LeakSanitizer
// finds any memory left behind).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFontLink.h"
#include "XQMem/XQMem.h"

namespace {

void Check(bool bCondition, const char* pWhat) {
  if (!bCondition) {
    std::fprintf(stderr, "fuzz_control_bindings: %s\n", pWhat);
    std::abort();
  }
}

typedef tQFVars::tVar V;

// The data source "//fuzzbind/ds": one variable of each kind.
class tFuzzDS : public tMLDS {
 public:
  tFuzzDS() : tMLDS("ds", true) {
    static const tQFVars::tVarCreationItemVariableSize s_Vars[] = {
        {V::TYPE_INTEGER, "Int", 1, 0, 0},
        {V::TYPE_INTEGER, "Flags", 2, 0, 0},
        {V::TYPE_FLOAT, "Float", 3, 0, 0},
        {V::TYPE_STRING, "Str", 4, 0, 0},
        {V::TYPE_CONSTPSTRING, "Const", 5, 0, 0},
        {V::TYPE_INTEGERARRAY, "IntArr", 6, 0, 4},
        {V::TYPE_CONSTPSTRINGARRAY, "StrArr", 7, 0, 2},
        {V::TYPE_VECTOR2, "Vec", 8, 0, 0},
        {V::TYPE_INVALID, nullptr, 0, 0, 0},
    };
    CreateVarsFromList(s_Vars);
    SetInteger(1, 3);
    SetInteger(2, 6);
    SetFloat(3, 2.5f);
    SetString(4, "text");
    SetString(5, "const");
    SetInteger(6, 1, 2);
    SetString(7, "row", 1);
  }
};

void Selected(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

tFuzzDS* Setup() {
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::CreateGroup("//fuzzbind", true);
  tFuzzDS* pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tFuzzDS;
  tMLSelectFunc::Create("//fuzzbind/fn", Selected);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  return pDS;
}

// The texts: the input split at '\n' (a zero byte ends a text early).
std::vector<std::string> Split(const uint8_t* pData, size_t Size) {
  std::vector<std::string> Texts(1);
  for (size_t i = 0; i < Size; ++i) {
    if (pData[i] == '\n') {
      Texts.emplace_back();
    } else {
      Texts.back().push_back(static_cast<char>(pData[i]));
    }
  }
  return Texts;
}

// The text as the control's text and its one highlighted link.
void InstallLink(tMLBaseControl* pCtrl, const std::string& Text) {
  const int32_t Bytes = static_cast<int32_t>(offsetof(tMLBaseControl::tData, m_Buffer) + Text.size() + 1);
  auto* pData = static_cast<tMLBaseControl::tData*>(tXQMem::Claim(Bytes, XQMEM_NORMAL, __LINE__, "fuzz text"));
  Check(pData != nullptr, "no text buffer");
  pData->m_SizeOfText = static_cast<int16_t>(Text.size() + 1 > 0x7FFF ? 0x7FFF : Text.size() + 1);
  pData->m_SizeOfSubText = 0;
  char* pBuffer = reinterpret_cast<char*>(pData) + offsetof(tMLBaseControl::tData, m_Buffer);
  std::memcpy(pBuffer, Text.c_str(), Text.size() + 1);
  if (pCtrl->m_pData) tXQMem::Release(pCtrl->m_pData);
  pCtrl->m_pData = pData;
  auto* pLinks = static_cast<tQFFontLink*>(
      tXQMem::Claim(sizeof(tQFFontLink) * 2, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "fuzz links"));
  Check(pLinks != nullptr, "no links");
  pLinks[0].m_pLink = pBuffer;
  if (pCtrl->m_pLinks) tXQMem::Release(pCtrl->m_pLinks);
  pCtrl->m_pLinks = pLinks;
  pCtrl->m_NumLinks = 1;
  pCtrl->m_MaxNumLinks = 1;
  pCtrl->m_HighlightedLink = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFuzzDS* s_pDS = Setup();
  const int32_t Refs = s_pDS->GetReferenceCount();
  std::vector<std::string> Texts = Split(pData, Size);
  while (Texts.size() < 9) Texts.emplace_back();
  const int32_t Param = Size > 0 ? static_cast<int8_t>(pData[0]) : 0;

  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::CreateGroup("//fuzzbind/ctl", true);
  const char* const Names[] = {"root", "a", "b", "c"};
  tMLBaseControl* Ctrls[4];
  for (int32_t i = 0; i < 4; ++i) {
    Ctrls[i] = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(Names[i], nullptr, tMLBaseControl::BASE, true);
    Ctrls[i]->SetSelectFnParam(Param + i);
    if (i > 0) Ctrls[i]->AddControlInside(i == 3 ? Ctrls[1] : Ctrls[0]);
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  // "a" is a row with the data source, so that "c" below it has a row.
  Ctrls[1]->SetCtrlType(tMLBaseControl::TABLER);
  s_pDS->IncRef();
  Ctrls[1]->SetVariable(s_pDS->tQFVars::FindVar("Int"), s_pDS);
  Ctrls[3]->SetArrayIndexComesFromRow(true);
  Ctrls[2]->SetCheckable(true);
  Ctrls[2]->SetRadioGroup(static_cast<uint8_t>(Param & 1));
  Ctrls[3]->SetCheckable(true);
  Ctrls[3]->SetRadioGroup(static_cast<uint8_t>(Param & 1));
  tMLSelectFunc* pFn = tMLSelectFunc::Find("//fuzzbind/fn");
  if (pFn) pFn->DecRef();
  Ctrls[2]->SetSelectFn(pFn);

  Ctrls[1]->SetVisible(Texts[0].c_str());
  Ctrls[2]->SetDisabled(Texts[1].c_str());
  Ctrls[3]->SetChecked(Texts[2].c_str());
  Ctrls[2]->SetStateSet(Texts[3].c_str());
  tMLDS* pFound = nullptr;
  tQFVars::tVar* pVar = nullptr;
  if (tMLBaseControl::FindVar(Texts[4].c_str(), &pFound, &pVar)) {
    Check(pFound != nullptr && pVar != nullptr, "FindVar answered true without its results");
    pFound->DecRef();
  }
  Ctrls[2]->SetVisible(Texts[5].c_str());
  Ctrls[2]->SetChecked(Texts[6].c_str());
  Ctrls[3]->SetDisabled(Texts[7].c_str());
  Ctrls[3]->SetVisible(Texts[8].c_str());

  Ctrls[0]->SetTextFromData(true);
  Ctrls[2]->Check();
  Ctrls[3]->Check();
  Ctrls[3]->SetChecked(true);
  Ctrls[3]->SetChecked(false);
  Ctrls[1]->SetVisible((Param & 2) != 0);
  Ctrls[0]->SetTextFromData(false);

  InstallLink(Ctrls[2], Texts[Texts.size() - 1]);
  Ctrls[2]->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  Ctrls[2]->CallSelectFn(1, nullptr, ACTION_CHECKED);
  Ctrls[2]->SetChecked(!Ctrls[2]->GetChecked());
  tMenuLib::m_pGoToScreen = nullptr;

  // Bindings to controls first, then every control with its own reference.
  for (tMLBaseControl* p : Ctrls) p->SetVisible("true");
  Ctrls[0]->ReleaseWithChildren();
  for (const char* pName : Names) {
    const std::string Path = std::string("//fuzzbind/ctl/") + pName;
    tMLBaseControl* pLeft = tMLBaseControl::Find(Path.c_str(), false);
    Check(pLeft == nullptr, "a control survived its release");
  }
  Check(s_pDS->GetReferenceCount() == Refs, "a data source reference was not given back");
  Check(tQFAssetPool::GetCurrentGroup() == tQFAssetPool::GetRoot(), "current group moved");
  return 0;
}
