#include "ToolEngine.h"

#include <cstdio>
#include <cstring>

#include "Platform/DVD.h"
#include "Platform/GX.h"
#include "Platform/GXHost.h"
#include "Platform/VI.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

const char* s_pTool = "tool";
int32_t s_Reports = 0;
// The memory path of the open copy and the file it stands for.
std::string s_MemoryPath;
std::string s_FileName;

void PrintReport(const char*, int32_t, const char*, const char* pMessage, int32_t*, tAssertLevel Level) {
  tQFAssertPrefix Prefix;
  QFDebug_SplitAssertPrefix(pMessage, Level, &Prefix);
  std::string Text = Prefix.m_pText;
  if (!s_MemoryPath.empty())
    for (size_t At = Text.find(s_MemoryPath); At != std::string::npos;
         At = Text.find(s_MemoryPath, At + s_FileName.size()))
      Text.replace(At, s_MemoryPath.size(), s_FileName);
  // A report of several lines stays one line of the tool's output.
  for (char& c : Text)
    if (c == '\n') c = ' ';
  std::fprintf(stderr, "%s: %s: %s\n", s_pTool, QFDebug_GetAssertLevelName(Prefix.m_Level), Text.c_str());
  ++s_Reports;
}

void DropPrint(const char*) {}

}  // namespace

void ToolEngine_Start(const char* pTool) {
  s_pTool = pTool;
  QFDebug_SetReportHook(PrintReport);
  QFDebug_SetPrintHook(DropPrint);
}

void ToolEngine_StartFiles(const std::string& FilePath) {
  const size_t Slash = FilePath.find_last_of('/');
  HostDVDSetFolders(Slash == std::string::npos ? std::string(".") : FilePath.substr(0, Slash + 1), "");
  QFFile_Initialise();
}

int32_t ToolEngine_GetReportCount() { return s_Reports; }

void ToolEngine_StartGraphics() {
  HostGXSetBackend(HostGXBackendKind::Null);
  VIInit();
  static char s_Fifo[256];
  GXInit(s_Fifo, sizeof(s_Fifo));
}

tToolEngineFile::tToolEngineFile(const std::string& Bytes, const std::string& Name) : m_pCopy(nullptr), m_Path() {
  // The engine's file sizes are signed 32-bit.
  if (Bytes.size() > 0x7FFFFFFFu) {
    QFFAILF("%s is too large for the engine's files", Name.c_str());
    return;
  }
  const int32_t Size = static_cast<int32_t>(Bytes.size());
  // A claim of at least one byte, so that an empty file still has a path.
  m_pCopy = tXQMem::Claim(Size > 0 ? Size : 1, XQMEM_NORMAL, __LINE__, "ToolEngine");
  if (!m_pCopy) {
    QFFAILF("Unable to claim %d bytes for %s", Size, Name.c_str());
    return;
  }
  if (Size > 0) std::memcpy(m_pCopy, Bytes.data(), Bytes.size());
  QFFile_CreateMemPath(m_pCopy, Size, m_Path);
  s_MemoryPath = m_Path;
  s_FileName = Name;
}

tToolEngineFile::~tToolEngineFile() {
  if (m_pCopy) tXQMem::Release(m_pCopy);
  if (s_MemoryPath == m_Path) s_MemoryPath.clear();
}
