/*
 * Blanks the system registry and resets the debug module for the life of one object, gathering the
 * debug channel's text in a string. The print hook is a plain function, so Capture finds its
 * object through s_pCurrent. Objects may nest: each one remembers the one before it, so they must
 * be destroyed in the reverse of the order they were made.
 */
#include "Support/DebugModule.h"

#include <atomic>

#include "Platform/DVD.h"
#include "Platform/Settings.h"

namespace {
std::atomic<DebugModule*> s_pCurrent{nullptr};
}  // namespace

DebugModule::DebugModule()
    : m_pSavedRegistry(g_MSSystem.pRegistry), m_SavedNumRegs(g_MSSystem.NumRegs) {
  m_Registry.reserve(32);
  g_MSSystem.pRegistry = nullptr;
  g_MSSystem.NumRegs = 0;
  m_pPrevious = s_pCurrent.exchange(this);
  m_pSavedHook = QFDebug_SetPrintHook(&DebugModule::Capture);
  QFDebug_ResetState();
}

DebugModule::~DebugModule() {
  QFDebug_ResetState();
  QFDebug_SetPrintHook(m_pSavedHook);
  s_pCurrent.store(m_pPrevious);
  g_MSSystem.pRegistry = m_pSavedRegistry;
  g_MSSystem.NumRegs = m_SavedNumRegs;
  if (m_bFoldersChanged) HostDVDSetFolders(HostGetConfig().disc, HostGetConfig().out);
}

// The deque keeps its strings in place as it grows at the end, so pointers in earlier entries stay
// good. The entry vector may move past its 32 reserved places, so the registry pointer is set
// again after each key.
void DebugModule::SetReg(const char* pKey, const char* pValue) {
  m_Strings.emplace_back(pKey);
  const char* pID = m_Strings.back().c_str();
  m_Strings.emplace_back(pValue);
  m_Registry.push_back(tQFSys_Registry{pID, m_Strings.back().c_str(), 0});
  g_MSSystem.pRegistry = m_Registry.data();
  g_MSSystem.NumRegs = static_cast<int32_t>(m_Registry.size());
}

void DebugModule::UseWriteFolder(const std::string& Disc, const std::string& Out) {
  HostDVDSetFolders(Disc, Out);
  m_bFoldersChanged = true;
}

void DebugModule::Capture(const char* pText) {
  DebugModule* pSelf = s_pCurrent.load();
  if (!pSelf) return;
  std::lock_guard<std::mutex> Lock(pSelf->m_Mutex);
  pSelf->m_Channel += pText;
}

std::string DebugModule::Channel() const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  return m_Channel;
}

int32_t DebugModule::CountInChannel(const std::string& Text) const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  int32_t Count = 0;
  // The search resumes one character on, so overlapping matches count: "aa" is found twice in
  // "aaa".
  for (size_t At = m_Channel.find(Text); At != std::string::npos; At = m_Channel.find(Text, At + 1)) ++Count;
  return Count;
}

void DebugModule::ClearChannel() {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  m_Channel.clear();
}
