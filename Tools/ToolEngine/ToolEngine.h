// The engine's own loaders inside a format tool, so that a tool reports on a
// file what the development build reports when it loads it.
//
//   ToolEngine_Start("astpack");                 // before any engine call
//   ToolEngine_StartFiles("packages/box.ast");   // for memory paths
//   tToolEngineFile File(Bytes, "packages/box.ast");
//   const bool bLoaded = File.IsOpen() && tQFAssetPool::Load(File.GetPath(), nullptr, true);
//   return bLoaded ? 0 : 1;                      // 1: the engine refuses the file
//
// After ToolEngine_Start every assertion that the engine raises is printed
// on standard error as it is raised, one line each: "<tool>: <level>: <text>"
// (the level's name and the message without its level prefix); the engine
// goes on after each, as the development build does once a report is
// dismissed, and its debug prints are dropped.  Warnings print too: whether
// the engine refused the file is the loader's answer, not the reports.
#pragma once

#include <cstdint>
#include <string>

#include "QFFile/QFFile.h"

// Sends the engine's reports to standard error under the tool's name.
void ToolEngine_Start(const char* pTool);
// Starts the engine's file layer, with the folder of the file the tool reads
// as the disc and nowhere to write, so that memory paths can be opened.
void ToolEngine_StartFiles(const std::string& FilePath);
// Reports printed since the start.
int32_t ToolEngine_GetReportCount();
// Starts the graphics layer's null back end on the calling thread, so that
// assets which build texture objects as they load can be loaded.
void ToolEngine_StartGraphics();

// A copy of a file's bytes in the engine's heap, opened through a memory
// path (the file layer must be started).  Reports that name the memory path
// name the file instead while the copy lives.
class tToolEngineFile {
 public:
  tToolEngineFile(const std::string& Bytes, const std::string& Name);
  ~tToolEngineFile();
  tToolEngineFile(const tToolEngineFile&) = delete;
  tToolEngineFile& operator=(const tToolEngineFile&) = delete;

  // False when the heap could not hold the copy (reported).
  bool IsOpen() const { return m_pCopy != nullptr; }
  const char* GetPath() const { return m_Path; }

 private:
  void* m_pCopy;
  char m_Path[QFFILE_MEMPATH_LENGTH];
};
