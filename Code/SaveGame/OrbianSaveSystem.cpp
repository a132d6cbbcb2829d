/*
 * Moves the game's persistent state between the modules' live data, one contiguous save image and
 * the payload buffer of the saved game. Registered chunks sit in a list sorted by id, and that
 * order fixes the layout of both image and payload. Registration must come before Commit, which
 * resets the live data and gives each chunk its place in the image. Saving runs from live data to
 * image to buffer; restoring checks the whole buffer, then runs the other way. Each copy between
 * live data and image passes through a temporary block with a guard at either end.
 */
#include "SaveGame/OrbianSaveSystem.h"

#include <cstring>
#include <new>

#include "Main/Main.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFText/QFText.h"
#include "SaveGame/SaveFile.h"
#include "XQMem/XQMem.h"

namespace {

constexpr const char* CLAIM_NAME = "OrbianSaveSystem.cpp";
// Written at both ends of a chunk's temporary block; a handler that writes
// outside its bytes overwrites one.
constexpr uint32_t CHUNK_GUARD = 0xC0DEB10Cu;
// RestoreData refuses a payload whose chunk version differs from the registered one, so raising
// this makes saves with the old number fail to restore as a whole.
constexpr int32_t PROFILES_VERSION = 1;

// A text of the game shell's console-message table (never null): the id
// itself while the table is not loaded, as an unknown id in any table.
const char* ConsoleText(const char* pID) {
  tQFText* pText = tMain::GetTRCText();
  return pText ? pText->MessageLookUp(pID) : pID;
}

// The guarded temporary block of one chunk copy: guard, Size bytes, guard.
class tGuardedBlock {
 public:
  // The 8 extra bytes are the two guards. With Size 100 the data lies at bytes 4 to 103 and the
  // end guard at 104 to 107. The data is zeroed, so whatever a save handler leaves unwritten is
  // stored as zeros. If the claim fails, m_pBlock stays null and Data() returns null.
  explicit tGuardedBlock(int32_t Size) : m_Size(Size) {
    m_pBlock = static_cast<uint8_t*>(tXQMem::Claim(Size + 8, XQMEM_NORMAL, __LINE__, CLAIM_NAME));
    if (!m_pBlock) return;
    std::memcpy(m_pBlock, &CHUNK_GUARD, 4);
    std::memset(m_pBlock + 4, 0, static_cast<size_t>(Size));
    // Copied bytewise because Size need not be a multiple of four, which can leave this guard
    // unaligned.
    std::memcpy(m_pBlock + 4 + Size, &CHUNK_GUARD, 4);
  }
  ~tGuardedBlock() {
    if (m_pBlock) tXQMem::Release(m_pBlock);
  }
  // A copy would release the same block twice.
  tGuardedBlock(const tGuardedBlock&) = delete;
  tGuardedBlock& operator=(const tGuardedBlock&) = delete;

  uint8_t* Data() { return m_pBlock ? m_pBlock + 4 : nullptr; }
  // Both guard tests read the block without a null check, so a caller must have seen Data() return
  // non-null first.
  bool PreIntact() const { return std::memcmp(m_pBlock, &CHUNK_GUARD, 4) == 0; }
  bool PostIntact() const { return std::memcmp(m_pBlock + 4 + m_Size, &CHUNK_GUARD, 4) == 0; }

 private:
  uint8_t* m_pBlock = nullptr;
  int32_t m_Size;
};

// Chunk 20: the three profiles, field by field.
void SaveProfiles(void* pDest, int32_t Size, void* pUser) {
  tOrbianSaveSystem* pSystem = static_cast<tOrbianSaveSystem*>(pUser);
  uint8_t* p = static_cast<uint8_t*>(pDest);
  // The loop stops at the first profile that would not fit whole in Size. With room for two
  // images, i = 2 needs three and ends it. Size is the in-memory sizeof(m_Profiles) while the step
  // is IMAGE_SIZE, so the two are not tied to each other and the bound is tested each time.
  for (int32_t i = 0; i < tOrbianSaveSystem::PROFILE_COUNT && (i + 1) * tProfile::IMAGE_SIZE <= Size; ++i)
    pSystem->GetProfile(i)->Write(p + i * tProfile::IMAGE_SIZE);
}

bool LoadProfiles(const void* pSrc, int32_t Size, void* pUser) {
  tOrbianSaveSystem* pSystem = static_cast<tOrbianSaveSystem*>(pUser);
  const uint8_t* p = static_cast<const uint8_t*>(pSrc);
  // Must use the same step and limit as SaveProfiles, or profiles would be read from the wrong
  // offsets.
  for (int32_t i = 0; i < tOrbianSaveSystem::PROFILE_COUNT && (i + 1) * tProfile::IMAGE_SIZE <= Size; ++i)
    pSystem->GetProfile(i)->Read(p + i * tProfile::IMAGE_SIZE);
  return true;
}

// Storage of the program's save system: built on first use and never
// destroyed, so that it outlives every other static object that saves.
alignas(tOrbianSaveSystem) unsigned char s_SaveSystemStorage[sizeof(tOrbianSaveSystem)];

}  // namespace

// ---------------------------------------------------------------------------
// Chunks
// ---------------------------------------------------------------------------
void tOrbianSaveSystem::tSaveChunk::SaveTo(uint8_t* pDest, int32_t Size) {
  // The handler writes into this block and not into the image, where a write past its end would
  // land on the next chunk's area.
  tGuardedBlock Block(Size);
  QFASSERTF(Block.Data(), "Out of memory saving chunk %s", GetSafeName());
  if (!Block.Data()) return;
  // A save handler takes precedence over the plain copy. A chunk with neither handler nor live
  // data is stored as zeros.
  if (m_pFnSave)
    m_pFnSave(Block.Data(), Size, m_pUser);
  else if (m_pGameData)
    std::memcpy(Block.Data(), m_pGameData, static_cast<size_t>(Size));
  const bool bPre = Block.PreIntact();
  const bool bPost = Block.PostIntact();
  QFASSERTF(bPre, "Pre chunk cookie corruption during load function for %s", GetSafeName());
  QFASSERTF(bPost, "Post chunk cookie corruption during load function for %s", GetSafeName());
  std::memcpy(pDest, Block.Data(), static_cast<size_t>(Size));
}

// The load handler works on a copy, so the image keeps its stored bytes whatever the handler does
// to its input.
void tOrbianSaveSystem::tSaveChunk::RestoreFrom(const uint8_t* pSrc, int32_t Size) {
  tGuardedBlock Block(Size);
  QFASSERTF(Block.Data(), "Out of memory loading chunk %s", GetSafeName());
  if (!Block.Data()) return;
  std::memcpy(Block.Data(), pSrc, static_cast<size_t>(Size));
  if (m_pFnLoad)
    m_pFnLoad(Block.Data(), Size, m_pUser);
  else if (m_pGameData)
    std::memcpy(m_pGameData, Block.Data(), static_cast<size_t>(Size));
  const bool bPre = Block.PreIntact();
  const bool bPost = Block.PostIntact();
  QFASSERTF(bPre, "Pre chunk cookie corruption during load function for %s", GetSafeName());
  QFASSERTF(bPost, "Post chunk cookie corruption during load function for %s", GetSafeName());
  // The handler receives a const pointer, but could cast that away, for instance to swap bytes in
  // place. Comparing with the source shows up such a handler.
  const bool bSame = std::memcmp(Block.Data(), pSrc, static_cast<size_t>(Size)) == 0;
  QFASSERTF(bSame, "Data was destroyed during load function for %s", GetSafeName());
}

void tOrbianSaveSystem::tSaveChunk::Reset() {
  if (m_pFnReset) {
    m_pFnReset(m_pUser);
    return;
  }
  QFFAILF("No way to reset chunk %s", GetSafeName());
  // Live data holds a single slot. A per-profile chunk registered with 100 bytes has an m_Size of
  // 300, so clearing m_Size bytes here would run 200 bytes past the live data.
  if (m_pGameData) std::memset(m_pGameData, 0, static_cast<size_t>(GetSlotSize()));
}

// ---------------------------------------------------------------------------
// The save system
// ---------------------------------------------------------------------------
tOrbianSaveSystem::tOrbianSaveSystem(int32_t MajorVersion, int32_t MinorVersion, const char* pSaveFilename,
                                     const char* pDisplayName)
    : tSaveUtil(MajorVersion, MinorVersion, pSaveFilename, pDisplayName) {
  m_ProfileShared.RegisterSaveChunks(*this);
  // Registered as a shared chunk: all three profiles travel together with index -1, whichever
  // profile is active. Since both handlers are given, m_Profiles is never copied raw; the handlers
  // reach the profiles through the this pointer passed as pUser.
  RegisterSaveData(SID_Profiles, sizeof(m_Profiles), PROFILES_VERSION, m_Profiles, ResetAllProfiles, SaveProfiles,
                   LoadProfiles, "Profiles", false, this);
#if ORBIAN_RELEASE_BUILD
  g_QFCB_Shutdown.AddFn(Shutdown_Callback, this);
#endif
}

tOrbianSaveSystem::~tOrbianSaveSystem() {
#if ORBIAN_RELEASE_BUILD
  // Without this the shutdown list would keep a pointer to a destroyed object.
  g_QFCB_Shutdown.RemoveFn(Shutdown_Callback, this);
#endif
  m_ProfileShared.UnregisterSaveChunks();
  while (m_pChunks) {
    tSaveChunk* pChunk = m_pChunks;
    // The head moves on before the chunk is unlinked and deleted, because the next pointer cannot
    // be read afterwards.
    m_pChunks = pChunk->GetNext();
    pChunk->UnLinkNodeFwd();
    QFDelete(pChunk);
  }
  if (m_pSaveImage) tXQMem::Release(m_pSaveImage);
}

tOrbianSaveSystem* tOrbianSaveSystem::Get() {
  // A function-local static runs the constructor once, on the first call, even when that comes
  // from another file's static initialiser. Nothing the constructor calls may call Get() in turn,
  // as re-entering the initialisation is undefined.
  static tOrbianSaveSystem* const s_pSaveSystem = new (s_SaveSystemStorage) tOrbianSaveSystem(
      SAVEFILE_MAJOR_VERSION, SAVEFILE_MINOR_VERSION, "Orbian", "Orbian");
  return s_pSaveSystem;
}

tOrbianSaveSystem* GetSaveData() { return tOrbianSaveSystem::Get(); }

namespace {
// The program's save system exists before the entry function.
tOrbianSaveSystem* const s_pStaticSaveSystem = tOrbianSaveSystem::Get();
}  // namespace

// Call this once the console-message table is loaded; before that the display name becomes the id
// "savegame_title" itself.
void tOrbianSaveSystem::InitDisplayName() { SetDisplayName(ConsoleText("savegame_title")); }

void tOrbianSaveSystem::LinkSorted(tSaveChunk* pChunk) {
  // Ascending id, m_pChunks at the smallest.
  tSaveChunk* pPrev = nullptr;
  // With 20, 40 and 50 in the list, a new 30 stops with pPrev at 20 and pNext at 40, and the head
  // stays. A new 10 stops at once with pPrev null and becomes the head.
  tSaveChunk* pNext = m_pChunks;
  while (pNext && pNext->m_Header.m_SaveID < pChunk->m_Header.m_SaveID) {
    pPrev = pNext;
    pNext = pNext->GetNext();
  }
  pChunk->Init(pPrev, pNext);
  if (!pPrev) m_pChunks = pChunk;
}

void tOrbianSaveSystem::RegisterSaveData(tSaveID SaveID, int32_t Size, int32_t Version, void* pData,
                                         tResetFn pFnReset, tSaveFn pFnSave, tLoadFn pFnLoad, const char* pName,
                                         bool bSavePerProfile, void* pUser) {
  // A chunk joining after the image was laid out would have no room in it.
  QFASSERTF(!m_bCommitted, "Save chunk %s registered after Commit", pName ? pName : "(unknown)");
  QFASSERTF(SaveID >= 0, "9;Invalid save chunk id %d", static_cast<int32_t>(SaveID));
  QFASSERTF(!FindChunk(SaveID), "9;Save chunk id %d registered twice", static_cast<int32_t>(SaveID));
  // Worked out in 64 bits because three slots can overflow 32: a Size of 800,000,000 gives
  // 2,400,000,000, above INT32_MAX, and is then refused by the limit below.
  const int64_t Bytes = bSavePerProfile ? static_cast<int64_t>(Size) * PROFILE_COUNT : Size;
  QFASSERTF(Size >= 0 && Bytes <= INT32_MAX / 2, "Invalid save chunk size %d", static_cast<int32_t>(Size));
  // Repeats the asserted conditions as a plain test, so that a bad registration leaves the list
  // unchanged even where execution continues past an assert.
  if (m_bCommitted || SaveID < 0 || FindChunk(SaveID) || Size < 0 || Bytes > INT32_MAX / 2) return;
  tSaveChunk* pChunk = new (XQMEM_NORMAL, __LINE__, CLAIM_NAME) tSaveChunk;
  QFASSERT(pChunk, "Out of memory for a save chunk");
  if (!pChunk) return;
  pChunk->m_Header.m_SaveID = SaveID;
  // The total over all slots: a per-profile Size of 100 is stored as 300, and GetSlotSize divides
  // it back to 100.
  pChunk->m_Header.m_Size = static_cast<int32_t>(Bytes);
  pChunk->m_Header.m_Version = Version;
  pChunk->m_pGameData = pData;
  // Only the pointer is kept, so the name must live as long as the chunk.
  pChunk->m_pName = pName;
  pChunk->m_bSavePerProfile = bSavePerProfile;
  pChunk->m_pFnSave = pFnSave;
  pChunk->m_pFnLoad = pFnLoad;
  pChunk->m_pFnReset = pFnReset;
  pChunk->m_pUser = pUser;
  LinkSorted(pChunk);
}

void tOrbianSaveSystem::UnregisterSaveData(tSaveID SaveID) {
  tSaveChunk* pChunk = FindChunk(SaveID);
  QFASSERT(pChunk, "Couldnt find chunk");
  if (!pChunk) return;
  // The head must move first, or m_pChunks would point at the deleted chunk. The image is not
  // repacked: after Commit the other chunks keep their m_pData, while GetSaveSize shrinks by this
  // chunk's header and bytes.
  if (pChunk == m_pChunks) m_pChunks = pChunk->GetNext();
  pChunk->UnLinkNodeFwd();
  QFDelete(pChunk);
}

tOrbianSaveSystem::tSaveChunk* tOrbianSaveSystem::FindChunk(tSaveID SaveID) {
  for (tSaveChunk* pChunk = m_pChunks; pChunk; pChunk = pChunk->GetNext())
    if (pChunk->m_Header.m_SaveID == SaveID) return pChunk;
  return nullptr;
}

void tOrbianSaveSystem::Commit() {
  QFASSERT(!m_bCommitted, "Save system committed twice");
  for (tSaveChunk* pChunk = m_pChunks; pChunk; pChunk = pChunk->GetNext()) pChunk->Reset();
  const uint32_t Size = GetSaveSize();
  if (m_pSaveImage) tXQMem::Release(m_pSaveImage);
  // The image starts as zeros and the reset state is not copied into it. A slot that was never
  // saved therefore reaches its load handler as zero bytes, which the handler must accept.
  m_pSaveImage = static_cast<uint8_t*>(tXQMem::Claim(
      static_cast<int32_t>(Size), XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(16), __LINE__, CLAIM_NAME));
  QFASSERT(m_pSaveImage || Size == 0, "Out of memory for the save image");
  m_SaveImageSize = m_pSaveImage ? Size : 0;
  uint32_t Offset = 0;
  for (tSaveChunk* pChunk = m_pChunks; pChunk; pChunk = pChunk->GetNext()) {
    // For chunks of 100 and 200 bytes with 12-byte headers, the first chunk's data starts at 12,
    // Offset becomes 112 and the second's starts at 124. The header room in the image is left
    // unwritten; GetSaveData writes the headers to its buffer.
    pChunk->m_pData = m_pSaveImage ? m_pSaveImage + Offset + SAVEFILE_CHUNK_HEADER_SIZE : nullptr;
    Offset += SAVEFILE_CHUNK_HEADER_SIZE + static_cast<uint32_t>(pChunk->m_Header.m_Size);
  }
  m_bCommitted = true;
}

// Counted from the list, so it also works before Commit, which uses it to size the image. A shared
// chunk of 100 bytes and a per-profile one of 50 per slot give 112 + 162 = 274.
uint32_t tOrbianSaveSystem::GetSaveSize() {
  uint32_t Size = 0;
  for (tSaveChunk* pChunk = m_pChunks; pChunk; pChunk = pChunk->GetNext())
    Size += SAVEFILE_CHUNK_HEADER_SIZE + static_cast<uint32_t>(pChunk->m_Header.m_Size);
  return Size;
}

// ---------------------------------------------------------------------------
// Profiles
// ---------------------------------------------------------------------------
void tOrbianSaveSystem::SaveProfile(int32_t Index) {
  // An index outside -1 to 2 would copy outside the image.
  QFASSERT(Index >= -1 && Index < PROFILE_COUNT, "Out of range profile index");
  if (Index < -1 || Index >= PROFILE_COUNT || !m_pSaveImage) return;
  for (tSaveChunk* pChunk = m_pChunks; pChunk; pChunk = pChunk->GetNext()) {
    if (!pChunk->m_pData) continue;
    // For Index 2 and slots of 100 bytes, the copy fills bytes 200 to 299 of the chunk's 300.
    if (Index < 0 && !pChunk->m_bSavePerProfile)
      pChunk->SaveTo(pChunk->m_pData, pChunk->m_Header.m_Size);
    else if (Index >= 0 && pChunk->m_bSavePerProfile)
      pChunk->SaveTo(pChunk->m_pData + Index * pChunk->GetSlotSize(), pChunk->GetSlotSize());
  }
}

// Overwrites the live data, so changes not yet stored with SaveProfile are lost.
void tOrbianSaveSystem::LoadProfile(int32_t Index) {
  QFASSERT(Index >= -1 && Index < PROFILE_COUNT, "Out of range profile index");
  if (Index < -1 || Index >= PROFILE_COUNT || !m_pSaveImage) return;
  for (tSaveChunk* pChunk = m_pChunks; pChunk; pChunk = pChunk->GetNext()) {
    if (!pChunk->m_pData) continue;
    if (Index < 0 && !pChunk->m_bSavePerProfile)
      pChunk->RestoreFrom(pChunk->m_pData, pChunk->m_Header.m_Size);
    else if (Index >= 0 && pChunk->m_bSavePerProfile)
      pChunk->RestoreFrom(pChunk->m_pData + Index * pChunk->GetSlotSize(), pChunk->GetSlotSize());
  }
}

// Needs no index, because live data exists for one profile at a time. The slots in the image keep
// their bytes until the next SaveProfile.
void tOrbianSaveSystem::ResetProfile(int32_t) {
  for (tSaveChunk* pChunk = m_pChunks; pChunk; pChunk = pChunk->GetNext())
    if (pChunk->m_bSavePerProfile) pChunk->Reset();
}

// Clears all three slots in the image as well as the live data. The layout and the active index
// stay as they are.
void tOrbianSaveSystem::ResetAllChunks() {
  if (m_pSaveImage) std::memset(m_pSaveImage, 0, m_SaveImageSize);
  for (tSaveChunk* pChunk = m_pChunks; pChunk; pChunk = pChunk->GetNext()) pChunk->Reset();
}

// Changes the index only. Storing the outgoing profile and loading the new one are separate calls
// to SaveProfile and LoadProfile.
void tOrbianSaveSystem::SetActiveProfile(int32_t Index) {
  QFASSERT(Index >= -1 && Index < PROFILE_COUNT, "Out of range profile index");
  m_ActiveProfile = Index;
}

// Turns any stored index outside 0 to 2 into -1, so callers need only one test for no active
// profile.
int32_t tOrbianSaveSystem::GetActiveProfileIndex() const {
  return m_ActiveProfile >= 0 && m_ActiveProfile < PROFILE_COUNT ? m_ActiveProfile : -1;
}

tProfile* tOrbianSaveSystem::GetActiveProfile() {
  const int32_t Index = GetActiveProfileIndex();
  return Index >= 0 ? &m_Profiles[Index] : nullptr;
}

tProfile* tOrbianSaveSystem::GetProfile(int32_t Index) {
  QFASSERT(Index >= 0 && Index < PROFILE_COUNT, "Out of range profile index");
  return Index >= 0 && Index < PROFILE_COUNT ? &m_Profiles[Index] : nullptr;
}

void tOrbianSaveSystem::ResetAllProfiles(void* pUser) {
  tOrbianSaveSystem* pSystem = static_cast<tOrbianSaveSystem*>(pUser);
  for (tProfile& rProfile : pSystem->m_Profiles) rProfile.Clear();
}

#if ORBIAN_RELEASE_BUILD
int32_t tOrbianSaveSystem::Shutdown_Callback(void*, void* pUserData) {
  tOrbianSaveSystem* pSystem = static_cast<tOrbianSaveSystem*>(pUserData);
  // Comes before the state is read, so that a save started here already counts as not idle.
  pSystem->CheckForPendingSave(true);
  return pSystem->GetProcessState() != STATE_Idle ? 1 : 0;
}
#endif

// ---------------------------------------------------------------------------
// Payload
// ---------------------------------------------------------------------------
bool tOrbianSaveSystem::GetSaveData(void* pBuffer, uint32_t Size) {
  QFASSERT(m_bCommitted && m_pSaveImage, "Save system not committed");
  if (!m_bCommitted || !m_pSaveImage || !pBuffer) return false;
  // Brings the image up to date with the live data before it is copied out; the inactive slots go
  // out as the image last held them.
  SaveProfile(-1);
  if (GetActiveProfileIndex() >= 0) SaveProfile(GetActiveProfileIndex());
  uint8_t* p = static_cast<uint8_t*>(pBuffer);
  uint32_t Remaining = Size;
  for (tSaveChunk* pChunk = m_pChunks; pChunk; pChunk = pChunk->GetNext()) {
    const uint32_t ChunkSize = static_cast<uint32_t>(pChunk->m_Header.m_Size);
    // The header is tested first because the subtraction is unsigned: with 8 bytes left, 8 - 12
    // would wrap to 4,294,967,284 plus 8 and pass as plenty of room.
    if (Remaining < SAVEFILE_CHUNK_HEADER_SIZE || Remaining - SAVEFILE_CHUNK_HEADER_SIZE < ChunkSize) {
      QFFAIL("Buffer is not big enough for savegame");
      return false;
    }
    ByteOrder_StoreBE32(p, static_cast<uint32_t>(pChunk->m_Header.m_SaveID));
    ByteOrder_StoreBE32(p + 4, ChunkSize);
    ByteOrder_StoreBE32(p + 8, static_cast<uint32_t>(pChunk->m_Header.m_Version));
    p += SAVEFILE_CHUNK_HEADER_SIZE;
    std::memcpy(p, pChunk->m_pData, ChunkSize);
    QFDebug_Printf("Saving %d Bytes for %s\n", static_cast<int32_t>(ChunkSize), pChunk->GetSafeName());
    p += ChunkSize;
    Remaining -= SAVEFILE_CHUNK_HEADER_SIZE + ChunkSize;
  }
  QFASSERT(Remaining == 0, "Chunks did not add up to the data size");
  // Size must equal GetSaveSize() exactly; a larger buffer also gives false, although the chunks
  // have been written by then.
  return Remaining == 0;
}

bool tOrbianSaveSystem::RestoreData(void* pBuffer, uint32_t Size) {
  QFASSERT(m_bCommitted && m_pSaveImage, "Save system not committed");
  if (!m_bCommitted || !m_pSaveImage || !pBuffer) return false;
  const uint8_t* const pStart = static_cast<const uint8_t*>(pBuffer);

  // Every header is checked before anything changes.
  const uint8_t* p = pStart;
  uint32_t Remaining = Size;
  for (tSaveChunk* pChunk = m_pChunks; pChunk; pChunk = pChunk->GetNext()) {
    if (Remaining < SAVEFILE_CHUNK_HEADER_SIZE) return false;
    const int32_t ID = static_cast<int32_t>(ByteOrder_LoadBE32(p));
    const uint32_t ChunkSize = ByteOrder_LoadBE32(p + 4);
    const int32_t Version = static_cast<int32_t>(ByteOrder_LoadBE32(p + 8));
    Remaining -= SAVEFILE_CHUNK_HEADER_SIZE;
    // The payload must match the registered list chunk for chunk, in order. There is no skipping
    // or converting, so one added, removed or resized chunk rejects the whole payload. The match
    // also lets the second pass rely on the registered sizes.
    if (ID != pChunk->m_Header.m_SaveID || ChunkSize != static_cast<uint32_t>(pChunk->m_Header.m_Size) ||
        Version != pChunk->m_Header.m_Version || Remaining < ChunkSize) {
      QFDebug_Printf("Saved chunk %d (%u bytes, version %d) does not match %s\n", ID, ChunkSize, Version,
                     pChunk->GetSafeName());
      return false;
    }
    p += SAVEFILE_CHUNK_HEADER_SIZE + ChunkSize;
    Remaining -= ChunkSize;
  }
  QFASSERT(Remaining == 0, "Chunks did not add up to the data size");
  if (Remaining != 0) return false;

  // Runs only once the payload is accepted, so a refused one leaves live data and image untouched.
  // It also leaves per-profile live data in its reset state when no profile is active.
  ResetAllChunks();
  p = pStart;
  for (tSaveChunk* pChunk = m_pChunks; pChunk; pChunk = pChunk->GetNext()) {
    const uint32_t ChunkSize = static_cast<uint32_t>(pChunk->m_Header.m_Size);
    p += SAVEFILE_CHUNK_HEADER_SIZE;
    // Brings in all three slots of a per-profile chunk; the inactive ones wait in the image for a
    // later LoadProfile.
    std::memcpy(pChunk->m_pData, p, ChunkSize);
    QFDebug_Printf("Restoring %d Bytes for %s\n", static_cast<int32_t>(ChunkSize), pChunk->GetSafeName());
    p += ChunkSize;
  }
  LoadProfile(-1);
  if (GetActiveProfileIndex() >= 0) LoadProfile(GetActiveProfileIndex());
  return true;
}

// The result points into this object and is overwritten by the next call.
const char* tOrbianSaveSystem::GetSaveDescription() {
  // Two lines of 32 bytes, each cut to 31 bytes between characters.
  std::memset(m_Description, 0, sizeof(m_Description));
  QFFont_EncodeStringNCopy(m_Description, ConsoleText("savegame_heading"), DESCRIPTION_SIZE / 2);
  QFFont_EncodeStringNCopy(m_Description + DESCRIPTION_SIZE / 2, ConsoleText("savegame_description"),
                           DESCRIPTION_SIZE / 2);
  // Bytes 31 and 63 are forced to zero, so each half ends within its own 32 bytes however long the
  // text is.
  m_Description[DESCRIPTION_SIZE / 2 - 1] = 0;
  m_Description[DESCRIPTION_SIZE - 1] = 0;
  return m_Description;
}
