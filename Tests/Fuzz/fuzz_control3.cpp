// Fuzz target: the input split at line ends into texts given to a 3D
// control's model prefix, replacement list (with and without a UV window),
// ReplaceMaterialName, each control variable, a trigger's states, variable
// and animation path, and AddTrigger; the control's data source holds the
// texts too.  Then 30 updates from data with a recording controller, hit
// tests with a ray from the input, a copy and the destruction of both: the
// data source must hold exactly the references it held before (LeakSanitizer
// finds any memory left behind).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MenuLib/MLControl3.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLDS.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/RecordingAnimControl.h"
#include "XQMem/XQMem.h"

namespace {

// Aborting makes the fuzzer keep the input that failed, and unlike assert it does not depend on
// NDEBUG.
void Check(bool bCondition, const char* pWhat) {
  if (!bCondition) {
    std::fprintf(stderr, "fuzz_control3: %s\n", pWhat);
    std::abort();
  }
}

typedef tQFVars::tVar V;

// The data source "//fuzz3/ds": the variables a 3D control binds.
class tFuzzDS : public tMLDS {
 public:
  tFuzzDS() : tMLDS("ds", true) {
    // The number after each name is the one the setters in LLVMFuzzerTestOneInput use, such as
    // SetString(3) for "Replace". The invalid entry ends the list.
    static const tQFVars::tVarCreationItemVariableSize s_Vars[] = {
        {V::TYPE_STRING, "Models", 1, 0, 0},   {V::TYPE_MATRIX44, "Matrix", 2, 0, 0},
        {V::TYPE_STRING, "Replace", 3, 0, 0},  {V::TYPE_QF2DBOX, "UVs", 4, 0, 0},
        {V::TYPE_INTEGER, "Origin", 5, 0, 0},  {V::TYPE_INTEGER, "On", 6, 0, 0},
        {V::TYPE_INVALID, nullptr, 0, 0, 0},
    };
    CreateVarsFromList(s_Vars);
  }
};

// Runs once, for the first input. The group is made just before the data source because the bound
// paths expect to find it as "//fuzz3/ds".
tFuzzDS* Setup() {
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::CreateGroup("//fuzz3", true);
  tFuzzDS* pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tFuzzDS;
  tMLControl3::Initialise();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  return pDS;
}

// Always returns at least one text. "a\n\nb" gives "a", "" and "b". Zero bytes are kept, but
// callers pass c_str(), which ends at the first one.
std::vector<std::string> Split(const uint8_t* pData, size_t Size) {
  std::vector<std::string> Texts(1);
  for (size_t i = 0; i < Size; ++i) {
    if (pData[i] == '\n')
      Texts.emplace_back();
    else
      Texts.back().push_back(static_cast<char>(pData[i]));
  }
  return Texts;
}

// Gives 0 when fewer than four bytes remain: with 6 bytes, At 2 works and At 3 gives 0. memcpy
// allows any alignment, and NaN or infinity can come out.
float FloatOf(const uint8_t* pData, size_t Size, size_t At) {
  float f = 0.0f;
  if (At + sizeof(f) <= Size) std::memcpy(&f, pData + At, sizeof(f));
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFuzzDS* s_pDS = Setup();
  // Taken before the control exists, to compare with the count after both controls are gone.
  const int32_t Refs = s_pDS->GetReferenceCount();
  // Padded to 12 below, so the fixed indices up to 9 are valid for any input.
  std::vector<std::string> Texts = Split(pData, Size);
  while (Texts.size() < 12) Texts.emplace_back();

  s_pDS->SetString(1, Texts[0].c_str());
  s_pDS->SetString(3, Texts[1].c_str());
  msmatrix M = *QFMatrix_GetUnity();
  for (int32_t i = 0; i < 12; ++i) M[i] = FloatOf(pData, Size, static_cast<size_t>(i) * 4);
  s_pDS->SetMSMatrix(2, &M);
  tQF2DBox Box;
  // These offsets sit one byte off those of the matrix, so the box gets other floats from the same
  // bytes.
  Box.Set(FloatOf(pData, Size, 1), FloatOf(pData, Size, 5), FloatOf(pData, Size, 9), FloatOf(pData, Size, 13));
  s_pDS->SetQF2DBox(4, &Box);
  s_pDS->SetInteger(5, Size > 2 ? pData[2] : 0);
  s_pDS->SetInteger(6, Size > 3 ? pData[3] : 0);

  RecordingAnimControl::Install();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::CreateGroup("//fuzz3/ctl", true);
  tMLControl3* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("orb", nullptr);
  p->SetCurrentWidth(static_cast<int16_t>(Size > 4 ? pData[4] : 0));
  p->SetCurrentHeight(static_cast<int16_t>(Size > 5 ? pData[5] : 0));

  p->SetModelPrefix(Texts[0].c_str(), false);
  p->SetReplaceTextureString(Texts[1].c_str(), nullptr);
  tQF2DBox Window;
  Window.Set(0.0f, 0.0f, 0.5f, 0.5f);
  p->SetReplaceTextureString(Texts[2].c_str(), &Window);
  char NewName[tMLControl3::NEW_NAME_SIZE];
  tQFBitmap* pBitmap = nullptr;
  tMLControl3::ReplaceMaterialName(NewName, Texts[3].c_str(), Texts[1].c_str(), pBitmap);
  // A length below the array size means the terminator fitted too.
  Check(std::strlen(NewName) < sizeof(NewName), "name overflow");
  for (int32_t v = 0; v < tMLControl3::VAR_MAX; ++v)
    p->SetControl3Variable(static_cast<tMLControl3::tVarName>(v), Texts[4 + (v & 1)].c_str());
  // Indexed by tVarName, so it needs an entry for every value below VAR_MAX.
  const char* const Bound[] = {"//fuzz3/ds/Models", "//fuzz3/ds/Matrix", "//fuzz3/ds/Replace", "//fuzz3/ds/UVs",
                               "//fuzz3/ds/Origin"};
  // Each bit of byte 6 rebinds one variable to the data source: 0x05 binds variables 0 and 2, to
  // Models and Replace. The rest keep the raw texts set above.
  for (int32_t v = 0; v < tMLControl3::VAR_MAX; ++v)
    if (Size > 6 && (pData[6] >> v) & 1) p->SetControl3Variable(static_cast<tMLControl3::tVarName>(v), Bound[v]);
  // Adds triggers with the same name until twelve are made or AddTrigger returns null. Even ones
  // watch the real "On" variable, odd ones a text from the input.
  for (int32_t i = 0; i < 12; ++i) {
    tMLControl3::tTrigger* pTrigger = p->AddTrigger(Texts[6].c_str(), "t");
    if (!pTrigger) break;
    pTrigger->SetStates(Texts[7].c_str());
    pTrigger->SetVariable(i & 1 ? Texts[8].c_str() : "//fuzz3/ds/On");
    pTrigger->SetBlendType(static_cast<uint32_t>(Size > 7 ? pData[7] : 0));
    pTrigger->LookUpAnim(p, Texts[9].c_str());
  }
  p->SetTransition(static_cast<uint8_t>(Size > 8 ? pData[8] : 255));

  for (int32_t Frame = 0; Frame < 30; ++Frame) {
    // The first controller reports completion on frames 0, 4, 8 and so on, so updates meet both
    // finished and running animations. There may be no controller at all.
    if (!RecordingAnimControl::Made().empty() && RecordingAnimControl::Made()[0])
      RecordingAnimControl::Made()[0]->m_Complete = (Frame & 3) == 0;
    p->SetTextFromData(Frame == 0);
    // Emptied every frame so that the log does not grow.
    RecordingAnimControl::Log().clear();
  }
  tMLCursorInfo Cursor;
  // An input shorter than four bytes makes both ends zero, a ray without length.
  Cursor.m_vStart = qfvector(FloatOf(pData, Size, 0), FloatOf(pData, Size, 4), FloatOf(pData, Size, 8));
  Cursor.m_vEnd = qfvector(FloatOf(pData, Size, 12), FloatOf(pData, Size, 16), FloatOf(pData, Size, 20));
  const tMLBaseControl::tInside Inside = p->IsPointInside(Cursor);
  Check(Inside != tMLBaseControl::INSIDE_Padding, "a 3D control answered the padding");
  p->TransformCursor(Cursor);

  tMLControl3* pCopy = static_cast<tMLControl3*>(p->CreateCopy("orbcopy"));
  // Copies a second time, onto a control that CreateCopy has already filled, so anything it holds
  // must be replaced without losing a reference.
  pCopy->CopyFrom(p);
  // Drops the copy's resources early, so its Release below must not drop them again.
  pCopy->ReleaseResources();
  // The original goes first, so the copy has to live without it.
  p->Release();
  pCopy->Release();
  RecordingAnimControl::Uninstall();
  // Queued releases have to run before the count is compared, or references still waiting in the
  // queue would look like a leak.
  tQFAsset::DoQueuedSafeReleases(nullptr, nullptr);
  tQFAsset::DoQueuedSafeReleases(nullptr, nullptr);
  tQFAsset::DoQueuedSafeReleases(nullptr, nullptr);
  tQFAsset::DoQueuedSafeReleases(nullptr, nullptr);
  Check(s_pDS->GetReferenceCount() == Refs, "the data source's references came back");
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  return 0;
}
