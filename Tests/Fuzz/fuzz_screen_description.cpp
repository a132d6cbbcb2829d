// Fuzz target: the input split at its first zero byte into a screen
// description and an include file, written as "Screens/fuzz.xml" and
// "Screens/inc.xml" into the disc folder of the fuzzing file layer, read by
// the Load of a fresh screen "fuzz" with a data source (integer and float
// variables for slider parts), a select and a screen-event function, the
// render, minimum-width, minimum-height, transition and transition-delay
// functions the style and hook tags name, a style and a text table
// registered.  Reports go to the quiet hook (levels 8
// and 9 return).  Afterwards the tree is released, every screen the input
// made goes, and the groups the input made are deleted.  Nothing may read or
// write out of bounds and every input must end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFText/QFText.h"
#include "Support/FuzzFileLayer.h"
#include "Support/MenuScreens.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

typedef tQFVars::tVar V;

class tFuzzDS : public tMLDS {
 public:
  tFuzzDS() : tMLDS("//fuzzscreen/ds", true) {
    static const tQFVars::tVarCreationItem s_Vars[] = {{V::TYPE_INTEGER, "Int", 1, 0},
                                                        {V::TYPE_STRING, "Str", 2, 0},
                                                        {V::TYPE_FLOAT, "Flt", 3, 0},
                                                        {V::TYPE_INVALID, nullptr, 0, 0}};
    CreateVarsFromList(s_Vars);
    SetInteger(1, 16);
  }
};

void Selected(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

void* OnEvent(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }

bool Render(tMLBaseControl*, uint32_t, void*) { return true; }

int32_t MinSize(tMLBaseControl*, int32_t, void*) { return 10; }

void Transition(tMLBaseControl*, tMLAnimTransition*, void*) {}

void TransitionDelay(tMLBaseControl*, int32_t, uint32_t, void*) {}

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-screen"};
  tQFText m_Text{0, 0};
  tFixture() {
    FuzzFileLayer_Start(m_Root);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup("//fuzzscreen", true);
    new (XQMEM_NORMAL, __LINE__, __FILE__) tFuzzDS;
    tMLSelectFunc::Create("//fuzzscreen/FSelect", Selected);
    tMLScreenEventFunc::Create("//fuzzscreen/FEvent", OnEvent);
    tMLRenderFunc::Create("//fuzzscreen/FRender", Render);
    tMLMinSizeFunc::Create("//fuzzscreen/FMinWidth", MinSize);
    tMLMinSizeFunc::Create("//fuzzscreen/FMinHeight", MinSize);
    tMLTransitionFunc::Create("//fuzzscreen/FTransition", Transition);
    tMLTransitionTimingFunc::Create("//fuzzscreen/FDelay", TransitionDelay);
    tQFAssetPool::SetGroup("//fuzzscreen");
    new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("s", nullptr, true, 0, 0);
    tMLScreen::m_spMainTxt = &m_Text;
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  }
};

// The names of the groups directly under the root.
std::vector<std::string> TopGroups() {
  std::vector<std::string> Names;
  for (const tQFAssetGroup* p = tQFAssetPool::GetRoot()->GetChild(); p; p = p->GetNext()) Names.emplace_back(p->GetName());
  return Names;
}

void WriteFile(const TempFolder& Root, const char* pName, const uint8_t* pData, size_t Size) {
  Root.WriteBytes(std::string("disc/Screens/") + pName, pData, Size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  const std::vector<std::string> Before = TopGroups();

  const uint8_t* pZero = static_cast<const uint8_t*>(std::memchr(pData, 0, Size));
  const size_t ScreenSize = pZero ? static_cast<size_t>(pZero - pData) : Size;
  WriteFile(s_Fixture.m_Root, "fuzz.xml", pData, ScreenSize);
  const size_t IncludeStart = pZero ? ScreenSize + 1 : Size;
  WriteFile(s_Fixture.m_Root, "inc.xml", pData + IncludeStart, Size - IncludeStart);
  HostDVDSetFolders(s_Fixture.m_Root / "disc", s_Fixture.m_Root / "out");

  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetGroup* pRun = tQFAssetPool::CreateGroup("//fuzzscreen/run", true);
  tQFAssetPool::SetSecondarySearchGroup(tQFAssetPool::GetGroup("//fuzzscreen"));
  tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("fuzz", false, true);
  pScreen->Load(false);

  // Everything goes: the tree, the screens the input loaded, the groups.
  MenuScreens_ReleaseAll(pRun);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::SetSecondarySearchGroup(nullptr);
  tQFAssetPool::DeleteGroup("//fuzzscreen/run", false);
  for (const std::string& rName : TopGroups()) {
    bool Known = false;
    for (const std::string& rOld : Before) Known = Known || rOld == rName;
    if (!Known) tQFAssetPool::DeleteGroup(("//" + rName).c_str(), false);
  }
  tMLXML::tDefine::ReleaseAll();
  tMLXML::tDefine::SetLevel(0);
  tMLXML::tPlaceHolder::ReportErrors(true);
  tMLXML::m_MinLoadPercent = 0;
  tMLXML::m_MaxLoadPercent = 100;
  tMLXML::m_PercentLoaded = 0;
  return 0;
}
