// The engine's flat file interface.
//
//   uint32_t File = QFFile_Open("text\\frontend\\EnGB.dat");
//   if (File) {
//     int32_t Size = QFFile_GetSize(File);
//     QFFile_ReadBytes(File, pDest, Size);
//     QFFile_Close(File);
//   }
//   void* pText = nullptr;
//   int32_t Read = QFFile_ReadAll("local.ini", XQMEM_NORMAL, &pText, 1);  // zero-terminated
//
// A handle is a nonzero 32-bit number naming an open file.  Numbers are never
// reused while the program runs; 0, or a number that names no open file, is
// refused by every function with its failure value.  Names beginning with '*'
// are memory paths (QFFile_CreateMemPath), names beginning with '!' resolution
// variants (QFFile_StartMultiRes).
//
// Functions that touch a file which is not in memory first let the loading
// manager hold the loading thread while loading is suspended.
#pragma once

#include <cstdint>

// --- Start-up --------------------------------------------------------------
// Starts the disc, creates the base file systems (disc, memory ranges,
// resolution variants, name remapping) and fires
// g_QFCB_MountExtendedFileSystems.  Always true.
bool QFFile_Initialise();

// --- Files -----------------------------------------------------------------
uint32_t QFFile_Open(const char* pFilename);
bool QFFile_Exists(const char* pFilename);
// -1 when no file system has the name; sizes above 0x7FFFFFFF answer 0x7FFFFFFF.
int32_t QFFile_GetSize(const char* pFilename);
int32_t QFFile_GetSize(uint32_t FileHandle);
// Reads a whole file.  With MemType nonzero the buffer is claimed with those
// claim flags, Size + ExtraSpace bytes, and *ppAddress receives it; with
// MemType 0, *ppAddress is the caller's buffer, which must hold Size +
// ExtraSpace bytes.  The ExtraSpace bytes after the data are zero.  Answers
// the count read; files above 0x7FFFFFFF bytes and a negative ExtraSpace are
// refused (0, nothing claimed).
int32_t QFFile_ReadAll(const char* pFilename, int32_t MemType, void** ppAddress, int32_t ExtraSpace);
// Reads at most Size bytes (taken as unsigned), never past the end.
int32_t QFFile_ReadBytes(uint32_t FileHandle, void* pAddress, int32_t Size);
// Moves forward by Size bytes (taken as unsigned); false when the move did not happen.
bool QFFile_AdvancePtr(uint32_t FileHandle, int32_t Size);
int32_t QFFile_GetCurrentPtr(uint32_t FileHandle);
bool QFFile_EOF(uint32_t FileHandle);
void QFFile_Close(uint32_t FileHandle);

// --- Writing (only the disc file system writes: into the output folder) ---
uint32_t QFFile_Create(const char* pFilename);
int32_t QFFile_WriteBytes(uint32_t FileHandle, const void* pAddress, int32_t Size);
void QFFile_CloseCreate(uint32_t FileHandle);

// --- Names -----------------------------------------------------------------
// pResult = "name.ext" when the name holds no '.' anywhere, else a copy of the
// name.  pResult must hold both.
void QFFile_AddExtension(const char* pFilename, const char* pExtension, char* pResult);

// --- Memory paths ----------------------------------------------------------
// "*" + the address in lower-case hexadecimal + "," + the size in hexadecimal.
// pResult must hold QFFILE_MEMPATH_LENGTH characters.  A range outside the
// heaps' arenas is registered so that the memory file systems serve it; the
// newest QFFILE_MAX_MEMRANGES such ranges are kept.
constexpr int32_t QFFILE_MEMPATH_LENGTH = 32;
constexpr int32_t QFFILE_MAX_MEMRANGES = 64;
void QFFile_CreateMemPath(const void* pAddress, int32_t Size, char* pResult);
// Parses a memory path; true, with the range, only when the whole name is one
// and its range lies inside the arenas or a registered range.
bool QFFile_ParseMemPath(const char* pName, void*& rpAddress, uint32_t& rSize);

// --- Resolution variants ("MultiRes/Res.txt") -------------------------------
// Reads the variant records; runs on first need.
void QFFile_InitMultiRes();
// Takes the text of "MultiRes/Res.txt" as the records (a claim the variants
// keep for the run; null or Size 0 for none) and chooses among them.
void QFFile_ParseMultiRes(char* pContents, int32_t Size);
// Forgets every record; the next need reads the file again.
void QFFile_ReleaseMultiRes();
void QFFile_MultiResAddPath(const char* pPath, int32_t X, int32_t Y, int32_t ID, bool Widescreen, bool Postfix);
// Chooses the best record for a display and orders the others after it.
void QFFile_SetResolution(int32_t X, int32_t Y, bool Widescreen, int32_t ID);
// The first candidate name of a variant name ('!' + name), or the name itself
// when it is not one.  The text lives until the calling thread's next call.
const char* QFFile_StartMultiRes(const char* pPath);
// Candidate Index (0 first) of a variant name into pResult (ResultSize
// characters); false when the preference list has no such entry or the
// candidate does not fit.  With no records, candidate 0 is the name without '!'.
bool QFFile_MultiResCandidate(const char* pPath, int32_t Index, char* pResult, int32_t ResultSize);
// Number of candidates a variant name has (1 with no records).
int32_t QFFile_MultiResCandidateCount();

// --- Name remapping --------------------------------------------------------
constexpr int32_t MAX_REPLACEPAIRS = 32;
// Installs pairs from-name, to-name, ... ended by a null from-name; the
// strings must stay valid while installed.  Append false empties the table
// first; a null array with Append false only empties it.
void QFFile_SetupNameRemapping(const char** pReplacePairs, bool Append);
// The replacement of a name, or the same pointer when it has none.
const char* QFFile_CheckForRemappedName(const char* pFileName);
