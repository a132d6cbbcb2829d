// Debug streams: where debug text goes.
//
//   QFDebug_Printf(tQFDebug::GetFileStream(), "%s\n", pLine);   // the debug log only
//   tQFDebug::GetTTyStream()->Close();                        // silence the debug channel
//
// Three streams exist: the TTY stream (the debug channel), the file stream
// (the debug log, named by the registry key "debuglog") and the assertion
// stream, whose output is an assertion and which tells whether the assertion
// system is up (reports are collected until it is active).  QFDebug_Initialise
// creates and installs the file and assertion streams; the TTY stream is built
// on first use unless another one is installed.  A stream's Output takes one
// finished text; QFDebug_Printf (stream, ...) formats for it and filters by the
// warning level.
#pragma once

#include <cstdint>

class tQFDebugStream {
 public:
  virtual void Output(const char* pText) = 0;
  virtual void Open(const char* pName) = 0;
  virtual void Close() = 0;
  virtual bool Active() = 0;
  virtual ~tQFDebugStream() = default;
};

// A stream that Open switches on and Close off.
class tDebugSwitchedStream : public tQFDebugStream {
 public:
  explicit tDebugSwitchedStream(bool bActive) : m_Active(bActive) {}
  void Open(const char* pName) override;
  void Close() override;
  bool Active() override;

 protected:
  bool m_Active;
};

// The debug channel (standard error here, or the print hook).  Active from
// construction.
class tDebugTTyStream : public tDebugSwitchedStream {
 public:
  tDebugTTyStream() : tDebugSwitchedStream(true) {}
  void Output(const char* pText) override;
};

// The debug log: a text file in the write folder, with CR LF line ends, each
// output followed by an empty line.  Inactive until opened.  The release build
// never writes it: Open and Output do nothing there.
class tDebugFileStream : public tDebugSwitchedStream {
 public:
  tDebugFileStream() : tDebugSwitchedStream(false) {}
  // Names the file (the name with the extension "txt" added, unless it has an
  // extension) and writes the log's header: a line of dashes, the program's
  // version, the date and another line of dashes.  The name must be a bare
  // file name (QFDebug_IsValidLogName); any other opens nothing.
  void Open(const char* pName) override;
  // Appends the text, each LF as CR LF, cut at 1,016 characters, and "\r\n\r\n".
  // A file that cannot be opened is skipped.
  void Output(const char* pText) override;
  // The file written, empty before Open.
  const char* GetFilename() const { return m_Filename; }

 private:
  char m_Filename[128] = "";
};

// Output raises an assertion (ASSERT_DEFAULT, function "Output") whose message
// is the text.  Active (from construction) tells whether the assertion system
// is up.
class tDebugAssertStream : public tDebugSwitchedStream {
 public:
  tDebugAssertStream() : tDebugSwitchedStream(true) {}
  void Output(const char* pText) override;
};

// The installed streams.
class tQFDebug {
 public:
  // The installed TTY stream, or one built on first use when none is.
  static tQFDebugStream* GetTTyStream();
  static void SetTTyStream(tQFDebugStream* pStream);
  // Null until QFDebug_Initialise installs them.
  static tQFDebugStream* GetFileStream();
  static void SetFileStream(tQFDebugStream* pStream);
  static tQFDebugStream* GetAssertStream();
  static void SetAssertStream(tQFDebugStream* pStream);
};

// True for a name the debug log may take: a bare file name of 1 to 120
// characters, with no '/' or '\\', no "..", not beginning with '.'.  The
// registry file names the log, so nothing else is written.
bool QFDebug_IsValidLogName(const char* pName);
