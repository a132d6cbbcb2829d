// The console's internal memory (NAND) and its save banner, provided on the
// host.
//
// The internal memory is one save folder on the host (HostConfig::save unless
// HostNANDSetFolder chose another).  It holds flat files whose names are one
// component of at most NAND_MAX_NAME characters, without '/', and neither "."
// nor ".."; any other name is refused with NAND_RESULT_INVALID and never
// reaches a host path.  Symbolic links are never followed.
//
// Every asynchronous call queues one request on a command block and returns
// NAND_RESULT_OK; one worker thread of the layer carries the requests out in
// the order they were issued, one at a time, and calls each request's
// callback on that thread with the request's result: 0 or a count for
// success, a NAND_RESULT_... code for failure.  A call that cannot queue its
// request (a null block or callback, or a block whose previous request has not
// completed) returns a failure code and never calls back.
//
// Writing never damages the file that is there: a file opened for writing
// is written to a temporary file in the folder that starts empty; its close
// flushes it, renames it over the file and flushes the folder.  A write, seek
// or flush that fails or falls short marks the handle failed, and its close
// removes the temporary file, reports the error and leaves the old file as it
// was; each such failure is said once on standard error, with the folder.
// NANDInit removes temporary files that a killed process left behind;
// listings never show them.
//
// Calls named "HostNAND..." are ours alone: folder set-up, quota, entry limit,
// injected results, holding completions, waiting for the worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Result codes.  Success is 0 or a non-negative count.
enum : int32_t {
  NAND_RESULT_OK = 0,
  NAND_RESULT_NO_PERMISSION = -1,  // the host refused access
  NAND_RESULT_NO_MEMORY = -2,
  NAND_RESULT_BUSY = -3,           // the command block has a request in flight
  NAND_RESULT_BROKEN = -4,         // the file system is damaged
  NAND_RESULT_IO_ERROR = -5,
  NAND_RESULT_EXISTS = -6,
  NAND_RESULT_HOST_FAILURE = -7,   // any other host error
  NAND_RESULT_FATAL = -8,
  NAND_RESULT_NO_SPACE = -9,       // the host disk or the folder's quota is full
  NAND_RESULT_LIMIT = -10,
  NAND_RESULT_NO_ENTRIES = -11,    // as many files as the entry limit allows
  NAND_RESULT_NO_FILE = -12,
  NAND_RESULT_INVALID = -13,       // a refused name, argument or handle
  NAND_RESULT_OPEN_LIMIT = -14,
  NAND_RESULT_MEDIA_ERROR = -15,
  NAND_RESULT_UNKNOWN = -64,
  NAND_RESULT_FATAL_HOST = -128,
};

// Longest file name, and the bytes a name takes in a listing (with its zero).
constexpr uint32_t NAND_MAX_NAME = 12;
constexpr uint32_t NAND_NAME_SLOT = NAND_MAX_NAME + 1;
// Longest path text, with its zero (NANDGetCurrentDir).
constexpr uint32_t NAND_MAX_PATH = 64;
// Space is counted in blocks of this many bytes.
constexpr uint32_t NAND_BLOCK_SIZE = 16 * 1024;
// The free-space answer never exceeds this many blocks, so that its byte
// count stays below 2 GiB.
constexpr uint32_t NAND_MAX_FREE_BLOCKS = 131071;

// Access of NANDOpenAsync.
enum : uint8_t { NAND_ACCESS_READ = 1, NAND_ACCESS_WRITE = 2 };
// Origin of NANDSeekAsync.
enum : int32_t { NAND_SEEK_START = 0, NAND_SEEK_CURRENT = 1, NAND_SEEK_END = 2 };
// Permission bits of NANDCreateAsync (kept for the record on the host).
enum : uint8_t {
  NAND_PERM_OTHER_READ = 0x01,
  NAND_PERM_OTHER_WRITE = 0x02,
  NAND_PERM_GROUP_READ = 0x04,
  NAND_PERM_GROUP_WRITE = 0x08,
  NAND_PERM_OWNER_READ = 0x10,
  NAND_PERM_OWNER_WRITE = 0x20,
};

struct NANDCommandBlock;
typedef void (*NANDCallback)(int32_t result, NANDCommandBlock* block);

// One request at a time.  The layer keeps its own record of a block's request;
// the block's fields are the caller's.
struct NANDCommandBlock {
  void* userData;
  uint32_t m_Reserved[6];
};

// An open file.  Plain data that its owner may zero: a zeroed record is
// closed.  The host state lives in the layer, behind m_HostHandle.
struct NANDFileInfo {
  int32_t m_HostHandle;  // 0 when closed
  uint8_t accessType;    // NAND_ACCESS_...
  uint8_t m_Pad[3];
};

// True while the record names a file the layer holds open.
bool NANDIsFileOpen(const NANDFileInfo* info);

// The save banner that the console's data management shows, laid out exactly
// as "banner.bin" holds it: every number big-endian, the title and subtitle
// as big-endian UTF-16 units, the pictures as RGB5A3 texels in the console's
// texture layout.  A file holds its first 0x60A0 + 0x1200 x icon frames bytes.
constexpr uint32_t NAND_BANNER_TITLE_UNITS = 32;
constexpr uint32_t NAND_BANNER_TEXTURE_BYTES = 0x6000;  // 192 x 64 texels
constexpr uint32_t NAND_BANNER_ICON_BYTES = 0x1200;     // 48 x 48 texels
constexpr uint32_t NAND_BANNER_ICON_MAX = 8;
struct NANDBanner {
  uint8_t signature[4];
  uint8_t flags[4];
  uint8_t iconSpeed[2];  // two bits per icon frame, frame i in bits 2i and 2i+1
  uint8_t reserved[22];
  uint8_t comment[2][NAND_BANNER_TITLE_UNITS * 2];  // title, subtitle
  uint8_t bannerTexture[NAND_BANNER_TEXTURE_BYTES];
  uint8_t iconTexture[NAND_BANNER_ICON_MAX][NAND_BANNER_ICON_BYTES];
};
static_assert(sizeof(NANDBanner) == 0xF0A0, "banner record size");
static_assert(offsetof(NANDBanner, flags) == 0x4 && offsetof(NANDBanner, iconSpeed) == 0x8 &&
                  offsetof(NANDBanner, comment) == 0x20 && offsetof(NANDBanner, bannerTexture) == 0xA0 &&
                  offsetof(NANDBanner, iconTexture) == 0x60A0,
              "banner record layout");
constexpr uint32_t NAND_BANNER_SIZE_NO_ICON = offsetof(NANDBanner, iconTexture);
// The banner's signature: the four characters "OBNR".
constexpr uint32_t NAND_BANNER_SIGNATURE = 0x4F424E52;

// Start-up: chooses the folder (unless HostNANDSetFolder did), creates it,
// removes temporary files left behind, starts the worker.  0, or a failure
// code when the folder cannot be made or read.  Later calls do it again.
int32_t NANDInit();
// The program's own directory: a short fixed text (below NAND_MAX_PATH bytes).
int32_t NANDGetCurrentDir(char path[NAND_MAX_PATH]);

// Zeroes the banner, then writes the signature, the flags (big-endian) and the
// title and subtitle (host UTF-16, at most 31 units each, zero-terminated;
// null for none) as big-endian units.  The icon speeds stay 0.
void NANDInitBanner(NANDBanner* banner, uint32_t flags, const uint16_t* title, const uint16_t* subtitle);

// Creates an empty file.  A file of that name already there: NAND_RESULT_EXISTS,
// and the file is left as it is.  As many files as the entry limit:
// NAND_RESULT_NO_ENTRIES.  The file is listed and can be opened at once, but
// the host folder gains it only when its first write is closed (or when it
// is opened for reading first): a process that ends before then leaves no
// file.
int32_t NANDCreateAsync(const char* name, uint8_t permissions, uint8_t attributes, NANDCallback cb,
                        NANDCommandBlock* block);
// Opens an existing file for reading or writing (see the top of this file) at
// position 0.  The record is filled before the callback runs.
int32_t NANDOpenAsync(const char* name, NANDFileInfo* info, uint8_t access, NANDCallback cb,
                      NANDCommandBlock* block);
// Reads (writes) up to `length` bytes at the position and moves it; the
// result is the byte count.  A read at the end gives 0.
int32_t NANDReadAsync(NANDFileInfo* info, void* buffer, uint32_t length, NANDCallback cb, NANDCommandBlock* block);
int32_t NANDWriteAsync(NANDFileInfo* info, const void* buffer, uint32_t length, NANDCallback cb,
                       NANDCommandBlock* block);
// Moves the position; the result is the new position.  A position before the
// start is NAND_RESULT_INVALID; one beyond the end is allowed (a later write
// fills the gap with zeros).
int32_t NANDSeekAsync(NANDFileInfo* info, int32_t offset, int32_t origin, NANDCallback cb, NANDCommandBlock* block);
// Stores the position (the file's length) through the pointer before the
// callback runs with 0.
int32_t NANDTellAsync(NANDFileInfo* info, uint32_t* position, NANDCallback cb, NANDCommandBlock* block);
int32_t NANDGetLengthAsync(NANDFileInfo* info, uint32_t* length, NANDCallback cb, NANDCommandBlock* block);
// Closes the file: for a file opened for writing, this is where the new
// contents replace the old (see the top of this file).
int32_t NANDCloseAsync(NANDFileInfo* info, NANDCallback cb, NANDCommandBlock* block);
// The same close, on the calling thread.
int32_t NANDClose(NANDFileInfo* info);
int32_t NANDDeleteAsync(const char* name, NANDCallback cb, NANDCommandBlock* block);
// Lists the files of the directory (the text NANDGetCurrentDir answers, or
// "."), in byte order of their names.  With a null buffer the number of
// names is stored through `count`; otherwise at most *count names (the
// buffer's capacity) are written back to back, each with its zero, and
// *count becomes the number written.  The result is 0.
int32_t NANDReadDirAsync(const char* path, char* buffer, uint32_t* count, NANDCallback cb, NANDCommandBlock* block);
// Stores the free NAND_BLOCK_SIZE blocks (the folder's quota less what its
// files take, capped by the host disk's free space and NAND_MAX_FREE_BLOCKS)
// and the free file entries (the entry limit less the files present).
int32_t NANDGetAvailableAreaAsync(uint32_t* freeBlocks, uint32_t* freeEntries, NANDCallback cb,
                                  NANDCommandBlock* block);

// ---------------------------------------------------------------------------
// Host calls
// ---------------------------------------------------------------------------
// The save folder from now on (an empty text: the configuration's again).
// Takes effect at the next NANDInit.
void HostNANDSetFolder(const std::string& folder);
// The folder in use (after NANDInit).
std::string HostNANDGetFolder();

// Defaults: a quota of 4,096 blocks (64 MiB) and 64 files.
constexpr uint32_t HOST_NAND_DEFAULT_QUOTA_BLOCKS = 4096;
constexpr uint32_t HOST_NAND_DEFAULT_ENTRY_LIMIT = 64;
void HostNANDSetQuota(uint32_t blocks);
void HostNANDSetEntryLimit(uint32_t entries);

// Test hooks.  The request kinds, for injected results.
enum class HostNANDRequest {
  Create,
  Open,
  Read,
  Write,
  Seek,
  Tell,
  GetLength,
  Close,
  Delete,
  ReadDir,
  GetAvailableArea,
  Count
};
// The next request of that kind reports `result` in place of doing its work
// (injections of one kind are used in order).  A negative result fails it:
// a failed open opens nothing, a failed close still closes (a written file is
// then not replaced), and a failed write first writes `partialBytes` bytes
// and marks the handle failed.  A non-negative result given to a read or
// write transfers that many bytes at most and reports them (a write cut
// short so fails its handle).
void HostNANDInjectResult(HostNANDRequest kind, int32_t result, uint32_t partialBytes = 0);
void HostNANDClearInjectedResults();
// While held, the worker starts no request; queued requests wait.
void HostNANDHoldCompletions(bool hold);
// Waits until no request is queued or running (returns at once while held).
void HostNANDWaitIdle();
// Whether a request is queued or running (what HostNANDWaitIdle waits for).
bool HostNANDBusy();
// Quota, entry limit and injections back to their defaults; completions not
// held; the folder of the configuration.  Waits for the worker first.
void HostNANDReset();
