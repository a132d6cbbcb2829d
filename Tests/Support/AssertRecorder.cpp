/*
 * Captures assertion reports and debug prints by installing static hooks, which reach their
 * recorder through one shared pointer to the innermost instance. A report is split into its prefix
 * and text, stored as a record and later read by the query methods. Hooks take the shared guard
 * first and then the recorder's own mutex, while queries take only the latter. Recorders must end
 * in reverse order of creation, because each puts back the pointer and hooks it found.
 */
#include "AssertRecorder.h"

#include <atomic>

namespace {
// The innermost recorder; recorders nest like scopes.
std::atomic<AssertRecorder*> s_pCurrent{nullptr};

// Held by a hook while it finds the current recorder and records into it,
// and by a recorder's end while it steps down: a report from another thread
// (a background load that outlives its test) then lands in a recorder that
// is still there, never in one being destroyed.
std::mutex& HookGuard() {
  static std::mutex s_Mutex;
  return s_Mutex;
}
}  // namespace

AssertRecorder::AssertRecorder() {
  // The pointer is switched before the hooks, so the first report to come through them already
  // finds this recorder.
  m_pPrevious = s_pCurrent.exchange(this);
  m_pPreviousHook = QFDebug_SetReportHook(&AssertRecorder::Hook);
  m_pPreviousPrintHook = QFDebug_SetPrintHook(&AssertRecorder::PrintHook);
}

AssertRecorder::~AssertRecorder() {
  QFDebug_SetPrintHook(m_pPreviousPrintHook);
  QFDebug_SetReportHook(m_pPreviousHook);
  // Taking the guard waits for a hook that is still recording here; one that enters afterwards
  // sees the previous recorder, or null and returns.
  std::lock_guard<std::mutex> Guard(HookGuard());
  s_pCurrent.store(m_pPrevious);
}

void AssertRecorder::Hook(const char* pFile, int32_t Line, const char* pFunction, const char* pMessage,
                          int32_t* pIgnoreAlways, tAssertLevel Level) {
  std::lock_guard<std::mutex> Guard(HookGuard());
  AssertRecorder* pSelf = s_pCurrent.load();
  if (!pSelf) return;
  tQFAssertPrefix Prefix;
  QFDebug_SplitAssertPrefix(pMessage, Level, &Prefix);
  RecordedAssert Record{pFile ? pFile : "", Line,         pFunction ? pFunction : "", pMessage ? pMessage : "",
                        Level,              Prefix.m_Level, Prefix.m_pText};
  std::lock_guard<std::mutex> Lock(pSelf->m_Mutex);
  pSelf->m_Asserts.push_back(std::move(Record));
  // The report that sets the site's flag has already been stored. The store is atomic because
  // several threads may report from the same site.
  if (pSelf->m_bIgnoreSites && pIgnoreAlways) __atomic_store_n(pIgnoreAlways, 1, __ATOMIC_RELAXED);
}

void AssertRecorder::PrintHook(const char* pText) {
  std::lock_guard<std::mutex> Guard(HookGuard());
  AssertRecorder* pSelf = s_pCurrent.load();
  if (!pSelf) return;
  std::lock_guard<std::mutex> Lock(pSelf->m_Mutex);
  pSelf->m_Printed += pText;
}

int32_t AssertRecorder::Count() const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  return static_cast<int32_t>(m_Asserts.size());
}

std::vector<RecordedAssert> AssertRecorder::Asserts() const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  // The copy is made under the lock, so a caller can walk it while further reports arrive.
  return m_Asserts;
}

RecordedAssert AssertRecorder::Last() const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  if (m_Asserts.empty()) return RecordedAssert{"", 0, "", "", ASSERT_DEFAULT, ASSERT_DEFAULT, ""};
  return m_Asserts.back();
}

bool AssertRecorder::Contains(const std::string& Text, bool bSubString) const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  for (const RecordedAssert& A : m_Asserts) {
    // A substring is sought in the full message, prefix included; an exact match may also equal
    // the text without its prefix.
    if (bSubString) {
      if (A.m_Message.find(Text) != std::string::npos) return true;
    } else if (A.m_Message == Text || A.m_Text == Text) {
      return true;
    }
  }
  return false;
}

int32_t AssertRecorder::CountContaining(const std::string& Text) const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  int32_t Count = 0;
  for (const RecordedAssert& A : m_Asserts)
    if (A.m_Message.find(Text) != std::string::npos) ++Count;
  return Count;
}

std::string AssertRecorder::Describe() const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  std::string Out;
  for (const RecordedAssert& A : m_Asserts) Out += A.m_File + "(" + std::to_string(A.m_Line) + "): " + A.m_Message + "\n";
  return Out;
}

std::string AssertRecorder::Printed() const {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  return m_Printed;
}

void AssertRecorder::SetIgnoreSites(bool bIgnore) {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  m_bIgnoreSites = bIgnore;
}

void AssertRecorder::Clear() {
  std::lock_guard<std::mutex> Lock(m_Mutex);
  // Only the recordings go: the hooks and the ignore setting stay.
  m_Asserts.clear();
  m_Printed.clear();
}
