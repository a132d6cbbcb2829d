// The console's disc service, provided on the host.
//
// The disc is a read-only folder (HostConfig::disc).  Names arrive in the
// console form, '/' between components; a leading '/' is the disc root, "."
// and empty components are skipped and ".." is refused.  Each component is
// found without regard to the case of A-Z (of two entries that differ only in
// case, the one whose bytes sort first wins), and nothing outside the folder is
// ever reached: a symbolic link that leads out of it does not exist here.
//
// Files the program creates go to a separate writable folder (HostConfig::out),
// confined the same way.  Look-ups try the disc folder first and then the
// write folder, so a program that numbers its output by probing names finds
// what it wrote.
//
// Calls named "HostDVD..." are ours alone: folder set-up, creating files, and
// the test hooks (injected drive and request states, a log of transfers).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/OS.h"

// Drive and request states, as the disc reports them.
enum {
  DVD_STATE_FATAL_ERROR = -1,
  DVD_STATE_END = 0,  // idle drive; finished request
  DVD_STATE_BUSY = 1,
  DVD_STATE_WAITING = 2,
  DVD_STATE_COVER_CLOSED = 3,
  DVD_STATE_NO_DISK = 4,
  DVD_STATE_COVER_OPEN = 5,
  DVD_STATE_WRONG_DISK = 6,
  DVD_STATE_MOTOR_STOPPED = 7,
  DVD_STATE_PAUSING = 8,
  DVD_STATE_IGNORED = 9,
  DVD_STATE_CANCELED = 10,
  DVD_STATE_RETRY = 11,
};

// Read priorities, highest first.
enum { DVD_PRIO_HIGHEST = 0, DVD_PRIO_HIGH = 1, DVD_PRIO_MEDIUM = 2, DVD_PRIO_LOW = 3 };

struct DVDFileInfo;
typedef void (*DVDCallback)(int32_t result, DVDFileInfo* fileInfo);

// One request to the drive.  The host completes every request before the call
// that issued it returns; the state the request then reports is DVD_STATE_END
// unless a test injected others (HostDVDInjectRequestStates).
struct DVDCommandBlock {
  int32_t state;
  int32_t priority;          // of the last request
  uint32_t offset;           // of the last request
  uint32_t length;           // of the last request
  uint32_t transferredSize;  // bytes the last request delivered
};

// An open disc file.  The record is plain data (the engine keeps it inside its
// own handle claims); the host file lives behind m_HostFile.
struct DVDFileInfo {
  DVDCommandBlock cb;     // first, so the request of a file is its command block
  uint32_t startAddr;     // the file's entry number on the host
  uint32_t length;        // file size in bytes
  int32_t m_HostFile;     // host descriptor; -1 when closed
  DVDCallback callback;   // of the last request
};

// A folder being listed.
struct DVDDir {
  uint32_t entryNum;
  uint32_t location;  // next entry to list
  void* m_pHost;      // snapshot of the folder's entries (owned by the layer)
};

struct DVDDirEntry {
  uint32_t entryNum;
  BOOL isDir;
  const char* name;  // valid until the folder is closed
};

// Start-up: takes the disc and write folders from the configuration in force
// (HostGetConfig) unless HostDVDSetFolders chose them.
void DVDInit();
void DVDSetAutoFatalMessaging(BOOL enable);

// The entry number of a file or folder, or -1 when the name is not found.
int32_t DVDConvertPathToEntrynum(const char* path);
// Opens a file by entry number; FALSE for a folder or an unknown number.
BOOL DVDFastOpen(int32_t entryNum, DVDFileInfo* fileInfo);
BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo);
BOOL DVDClose(DVDFileInfo* fileInfo);

// Reads `length` bytes from `offset` into `addr`, on the calling thread, and
// records the priority.  A read that runs past the end of the file transfers
// what exists.  The callback (when set) runs before the call returns, with the
// transferred size or -1.  Returns FALSE when the file is not open.
BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset, DVDCallback callback,
                      int32_t prio);
// Moves the drive's head to `offset`: only recorded on the host.
BOOL DVDSeekAsyncPrio(DVDFileInfo* fileInfo, int32_t offset, DVDCallback callback, int32_t prio);
// The synchronous forms: the bytes read (a read past the end of the file
// transfers what exists) or -1; a seek answers 0 or -1.  Logged like the
// asynchronous forms.
int32_t DVDReadPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset, int32_t prio);
int32_t DVDSeekPrio(DVDFileInfo* fileInfo, int32_t offset, int32_t prio);
// The state of a request: injected states first, then its own.
int32_t DVDGetCommandBlockStatus(const DVDCommandBlock* block);
uint32_t DVDGetTransferredSize(const DVDFileInfo* fileInfo);
// The drive's state: injected states first, then DVD_STATE_RETRY once the
// disc has been found unreadable (HostDVDSetUnreadable), else DVD_STATE_END
// (idle).
int32_t DVDGetDriveStatus();

// Folder listing, entries in byte order of their names.
BOOL DVDOpenDir(const char* path, DVDDir* dir);
BOOL DVDReadDir(DVDDir* dir, DVDDirEntry* entry);
BOOL DVDCloseDir(DVDDir* dir);

// ---------------------------------------------------------------------------
// Host calls
// ---------------------------------------------------------------------------
// Chooses the disc and write folders and forgets every cached folder index
// and entry number (files already open stay open).  An empty write folder
// means that nothing can be created.
void HostDVDSetFolders(const std::string& disc, const std::string& out);

// Creates (or truncates) a file in the write folder for binary writing and
// returns its standard stream, or null.  The name is confined like a look-up:
// existing folders are matched without case, missing ones are made inside the
// write folder.
FILE* HostDVDCreateFile(const char* path);
// Opens a file of the write folder for appending, creating it (and its
// folders) when missing, confined like HostDVDCreateFile; null when it cannot.
FILE* HostDVDAppendFile(const char* path);

// A disc whose data cannot be read.  The host's disc is a folder that reads
// without fault, so damage shows only in what it holds: an archive that is
// missing or corrupt, an entry that cannot be unpacked, a screen description
// that is not there.  The engine and the game report such data here, and from
// then on the drive answers DVD_STATE_RETRY (the disc cannot be read) for the
// rest of the run, as a console's drive does for a disc it cannot read: the
// engine's drive check holds the program on its disc-error screen until power
// or reset.  The first report is printed on standard error ("Disc error: the
// disc cannot be read: " and `what`), later ones only count; and the
// program's way out then ends with HOST_DVD_UNREADABLE_STATUS
// (HostOSSetFailureStatus), so that a run that showed a disc error does not end
// as a good one.  Requests still complete: the readers go on with what the
// disc holds.
constexpr int HOST_DVD_UNREADABLE_STATUS = 4;
void HostDVDSetUnreadable(const char* what);
// How many reports HostDVDSetUnreadable has had (0: the disc reads).
uint32_t HostDVDUnreadableReports();

// Test hooks: states that the next calls of DVDGetCommandBlockStatus
// (requests) or DVDGetDriveStatus (drive) report, in order, before the real
// ones; for example {11, 11, 11} then the real 0.
void HostDVDInjectRequestStates(const std::vector<int32_t>& states);
void HostDVDInjectDriveStates(const std::vector<int32_t>& states);
// Forgets the injected states and an unreadable disc (with its leave
// status).
void HostDVDClearInjectedStates();

// Test hooks: a log of opens, transfers, seeks and closes.
enum class HostDVDOp { Open, Read, Seek, Close };
struct HostDVDLogEntry {
  HostDVDOp op;
  int32_t entryNum;
  uint32_t offset;     // Read, Seek
  uint32_t length;     // Read: asked for
  uint32_t transferred;  // Read
  int32_t priority;    // Read, Seek
  std::string hostPath;  // Open: the host file opened
};
void HostDVDSetLogging(bool enable);
std::vector<HostDVDLogEntry> HostDVDGetLog();
void HostDVDClearLog();
