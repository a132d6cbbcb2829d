#include "Support/RecordingAnimControl.h"

#include <cstdio>

#include "MenuLib/MLControl3.h"
#include "XQMem/XQMem.h"

RecordingAnimControl::RecordingAnimControl() : m_Index(static_cast<int32_t>(Made().size())) { Made().push_back(this); }

RecordingAnimControl::~RecordingAnimControl() {
  Write("Destroyed");
  if (m_Index < static_cast<int32_t>(Made().size())) Made()[m_Index] = nullptr;
}

void RecordingAnimControl::Write(const std::string& Line) { Log().push_back(std::to_string(m_Index) + " " + Line); }

std::string RecordingAnimControl::NameOf(const tQFAnim* pAnim) {
  auto It = Names().find(pAnim);
  return It == Names().end() ? "?" : It->second;
}

void RecordingAnimControl::Release() {
  m_Initialised = false;
  Write("Release");
}

void RecordingAnimControl::InitialiseAnimation(tQFAnim* pAnim, tQFWorldNode_Base*, bool IsContainer) {
  m_Initialised = true;
  Write("InitialiseAnimation " + NameOf(pAnim) + (IsContainer ? " container" : " models"));
}

#if ORBIAN_RELEASE_BUILD
void RecordingAnimControl::SetAnim(tQFAnim* pAnim, tQFWorldNode_Base*, bool IsContainer, float StartFrame,
                                   tBlendFlags BlendType, int32_t BlendDuration, int32_t, tQFAnimGroup*,
                                   float AnimSpeed, uint32_t AnimMode) {
#else
void RecordingAnimControl::SetAnim(tQFAnim* pAnim, tQFWorldNode_Base*, bool IsContainer, float StartFrame,
                                   tBlendFlags BlendType, int32_t BlendDuration, float AnimSpeed, uint32_t AnimMode) {
#endif
  m_Queued.insert(pAnim);
  char Line[160];
  std::snprintf(Line, sizeof(Line), "SetAnim %s %s %g %u %d %g %u", NameOf(pAnim).c_str(),
                IsContainer ? "container" : "models", static_cast<double>(StartFrame),
                static_cast<unsigned>(BlendType), BlendDuration, static_cast<double>(AnimSpeed), AnimMode);
  Write(Line);
}

void RecordingAnimControl::SetUnityAnimation(bool IsContainer) {
  Write(std::string("SetUnityAnimation ") + (IsContainer ? "true" : "false"));
}

void RecordingAnimControl::Animate(tQFWorldNode_List*, float fTimeStepMS) {
  char Line[64];
  std::snprintf(Line, sizeof(Line), "Animate %g", static_cast<double>(fTimeStepMS));
  Write(Line);
}

void RecordingAnimControl::SetTransitionFrame(tQFAnim* pAnim, uint8_t Transition) {
  Write("SetTransitionFrame " + NameOf(pAnim) + " " + std::to_string(Transition));
}

int32_t RecordingAnimControl::GetEventTriggered(int32_t TrackIndex) {
  auto It = m_Events.find(TrackIndex);
  return It == m_Events.end() ? -1 : It->second;
}

tMLAnimControlBase* RecordingAnimControl::Create() {
  if (RefuseAt() == static_cast<int32_t>(Made().size())) {
    // Keeps the numbering: the refused controller's place reads null.
    Made().push_back(nullptr);
    return nullptr;
  }
  return new (XQMEM_NORMAL, __LINE__, __FILE__) RecordingAnimControl;
}

int32_t& RecordingAnimControl::RefuseAt() {
  static int32_t s_RefuseAt = -1;
  return s_RefuseAt;
}

void RecordingAnimControl::Install() {
  RefuseAt() = -1;
  Log().clear();
  Made().clear();
  Names().clear();
  tMLControl3::SetAnimControllerFactory(Create);
}

void RecordingAnimControl::Uninstall() {
  tMLControl3::SetAnimControllerFactory(nullptr);
  RefuseAt() = -1;
  Made().clear();
  Log().clear();
  Names().clear();
}

std::vector<std::string>& RecordingAnimControl::Log() {
  static std::vector<std::string> s_Log;
  return s_Log;
}

std::vector<RecordingAnimControl*>& RecordingAnimControl::Made() {
  static std::vector<RecordingAnimControl*> s_Made;
  return s_Made;
}

std::map<const tQFAnim*, std::string>& RecordingAnimControl::Names() {
  static std::map<const tQFAnim*, std::string> s_Names;
  return s_Names;
}
