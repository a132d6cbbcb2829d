// The program object itself: its construction, accessors, "local.ini", the
// language and its three text tables, the controller settings, the save
// object, the Vorbis decoder's memory and the release build's "Dummy" chunk.
#include <cstring>
#include <strings.h>

#include "Jigsaw/JigsawRender.h"
#include "Main/LayoutWatch.h"
#include "Keyboard/KeyboardManager.h"
#include "Main/Main.h"
#include "MenuLib/MLScreen.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFIni/QFIni.h"
#include "QFInput/QFInput.h"
#include "QFText/QFText.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "XQMem/XQMem.h"

tMain tMain::m_Main;
const char* tMain::m_pLangAbbrev = nullptr;
tQFBitmap* tMain::s_pStrapBitmap = nullptr;
uint32_t tMain::s_StrapTime = 0;

int32_t g_LastFrameTimeMS = 17;

// Built during static initialisation: claims nothing.
tMain::tMain()
    : m_Linked(false),
      m_pMainText(nullptr),
      m_pTRCText(nullptr),
      m_pCreditsText(nullptr),
      m_pLangPrefix(nullptr),
      m_Language(static_cast<tQFSysLanguage>(-1)),
      m_Locality(static_cast<tQFSysLocality>(-1)),
      m_Skip(false),
      m_bGrabScreen(false),
      m_pMainScreens(nullptr),
      m_bEditing(false),
      m_pCursors{},
      m_vShadowLightDir(0.0f, 0.0f, 0.0f),
      m_vShadowLightPos(0.0f, 0.0f, 0.0f),
      m_WideScreen(false),
      m_MenuLibUserThatOwnsTheProfile(0),
      m_PostProcessRenderBuffer(nullptr),
      m_bRestoredBackgroundMusic(false),
      m_StartTime(0) {}

// While no table is loaded (before start-up, or a disc without English) the
// empty table answers, so that every lookup shows its id instead of reading
// through a null table.
tQFText* tMain::GetMainText() { return m_Main.m_pMainText ? m_Main.m_pMainText : &gQFText; }
tQFText* tMain::GetTRCText() { return m_Main.m_pTRCText ? m_Main.m_pTRCText : &gQFText; }
tQFText* tMain::GetCreditsText() { return m_Main.m_pCreditsText ? m_Main.m_pCreditsText : &gQFText; }

// Before a language is set up, content file names take the console's own
// abbreviation.
const char* tMain::GetLanguagePrefix() {
  return m_Main.m_pLangPrefix ? m_Main.m_pLangPrefix : tQFText::GetLanguageAbbreviation();
}

namespace {

// A file counts as present when it exists with at least one byte.
bool FileHasData(const char* pName) { return QFFile_Exists(pName) && QFFile_GetSize(pName) > 0; }

}  // namespace

void tMain::LoadLocalIni() {
  m_Skip = false;
  m_Language = QFSys_GetLanguage();
  m_Locality = QFSys_GetLocality();
  if (!FileHasData("local.ini")) return;

  tQFIni Ini("local.ini");
  tQFIni::tSection* pSection = Ini.GetSection("Local");
  if (!pSection) return;
  if (tQFIni::tVariable* pVar = pSection->GetVariable("SkipLogos")) {
    if (pVar->GetInteger() != 0) m_Skip = true;
  }
  if (tQFIni::tVariable* pVar = pSection->GetVariable("Language")) {
    const int32_t Language = pVar->GetInteger();
    // The value indexes the language table: anything else is reported and
    // the system language stays.
    if (Language >= 0 && Language < QFSYS_NUMLANGUAGES) {
      m_Language = static_cast<tQFSysLanguage>(Language);
    } else {
      QFASSERTF(false, "6;local.ini: Language %d is not a language (0 to %d); the console's language stays", Language,
                QFSYS_NUMLANGUAGES - 1);
    }
  }
  if (tQFIni::tVariable* pVar = pSection->GetVariable("JigsawRender")) {
    if (pVar->GetInteger() != 0) tJigsawRender::Get();
  }
#if !ORBIAN_RELEASE_BUILD
  if (tQFIni::tVariable* pVar = pSection->GetVariable("LayoutCheck")) tLayoutWatch::SetEnabled(pVar->GetInteger() != 0);
#endif
}

void tMain::SetUpLanguage() {
  m_Locality = QFSYS_GB;
  if (QFSys_GetTerritory() == QFSYS_AMERICA) {
    m_Locality = QFSYS_US;
    m_Language = QFSYS_ENGLISH;
  }
  QFSys_SetLocality(m_Locality);

  if (!SetLanguage(m_Language) && !SetLanguage(QFSYS_ENGLISH)) {
    QFSys_SetLocality(QFSYS_DEFAULTLOCALITY);
    if (!SetLanguage(QFSYS_ENGLISH)) {
      // The tables stay empty: every text shows its id.
      QFFAIL("6;No language could be set up: the disc has no English text tables");
    }
  }

  tKeyboardManager::Get()->SetLocality(m_Locality);
  tKeyboardManager::Get()->SetLanguage(m_Language);
}

namespace {

#if ORBIAN_RELEASE_BUILD
// The languages the release disc carries.
bool IsSupportedLanguage(const char* pAbbrev) {
  static const char* const s_Supported[] = {"enGB", "enUS", "fr", "it", "es", "de"};
  for (const char* pName : s_Supported)
    if (strcasecmp(pName, pAbbrev) == 0) return true;
  return false;
}
#endif

// Replaces a table with the one of that file; a missing file (only the
// credits may be missing) gives an empty table, without a report.
void ReplaceTable(tQFText*& rpTable, const char* pFileName) {
  QFDelete(rpTable);
  if (FileHasData(pFileName)) {
    rpTable = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFText(pFileName);
  } else {
    rpTable = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFText(0, 0);
  }
}

}  // namespace

bool tMain::SetLanguage(tQFSysLanguage Language) {
  const char* pAbbrev = tQFText::GetLanguageAbbreviation(Language);
  char Name[128];

#if ORBIAN_RELEASE_BUILD
  if (!IsSupportedLanguage(pAbbrev)) return false;
#endif
  snprintf(Name, sizeof(Name), "startup/%s.txt", pAbbrev);
  if (!FileHasData(Name)) return false;

  char FrontEnd[128], TRC[128], Credits[128];
  snprintf(FrontEnd, sizeof(FrontEnd), "text/frontend/%s.dat", pAbbrev);
  snprintf(TRC, sizeof(TRC), "text/trc/%s.dat", pAbbrev);
  snprintf(Credits, sizeof(Credits), "text/credits/%s.dat", pAbbrev);
  if (!FileHasData(FrontEnd)) {
    QFASSERTF(false, "Language file %s does not exist", FrontEnd);
    return false;
  }
  if (!FileHasData(TRC)) {
    QFASSERTF(false, "Language file %s does not exist", TRC);
    return false;
  }

  m_Language = Language;
  m_pLangPrefix = pAbbrev;
  ReplaceTable(m_pMainText, FrontEnd);
  tMLScreen::SetMainText(m_pMainText);
  ReplaceTable(m_pTRCText, TRC);
  tMLScreen::SetTRCText(m_pTRCText);
  ReplaceTable(m_pCreditsText, Credits);
  m_Locality = QFSys_GetLocality();
  return true;
}

void tMain::SetLinkAnalogueAndDPad(bool bLink) {
  for (int32_t User = 0; User < INPUT_USERS; ++User) tQFInput::Get()->GetUser(User)->AllowLink(bLink);
  m_Linked = bLink;
}

// The start action reads the physical button 4, and the button-4 action reads
// nothing; the ports stay.
void tMain::SetUpPadMapping() {
  for (int32_t User = 0; User < INPUT_USERS; ++User) {
    tQFInput::tUser* pUser = tQFInput::Get()->GetUser(User);
    tQFInput::tMappingArray Mapping = *pUser->GetMapping();
    Mapping.m_Map[tQFInput::INDEX_BUTTON4].m_ID = tQFInput::ID_NONE;
    Mapping.m_Map[tQFInput::INDEX_START].m_ID = tQFInput::ID_BUTTON4;
    pUser->SetMapping(Mapping);
  }
}

// --- The Vorbis decoder's memory ---

namespace {
// Heap 1 (the MEM1 arena), 32-byte aligned, from the top; the calloc form
// zero-filled.
constexpr int32_t OGG_CLAIM_FLAGS = XQMEM_TOP_DOWN | XQMem_Heap(1) | XQMem_Align(32);
constexpr int32_t OGG_CLAIM_ZERO_FLAGS = OGG_CLAIM_FLAGS | XQMEM_ZERO_FILL;
static_assert(OGG_CLAIM_FLAGS == 0x200520 && OGG_CLAIM_ZERO_FLAGS == 0x300520);
constexpr const char* OGG_CLAIM_NAME = "os_types.h";
}  // namespace

void* WII_OGG_MALLOC(uint32_t Size) {
  if (Size > static_cast<uint32_t>(INT32_MAX)) return nullptr;
  return tXQMem::Claim(static_cast<int32_t>(Size), OGG_CLAIM_FLAGS, __LINE__, OGG_CLAIM_NAME);
}

void* WII_OGG_REALLOC(void* pBlock, uint32_t Size) {
  if (Size > static_cast<uint32_t>(INT32_MAX)) return nullptr;
  return tXQMem::Realloc(pBlock, static_cast<int32_t>(Size), OGG_CLAIM_FLAGS, __LINE__, OGG_CLAIM_NAME);
}

// A product that does not fit the claim's size would give a block smaller
// than the caller fills: it answers null.
void* WII_OGG_CALLOC(uint32_t Count, uint32_t Size) {
  const uint64_t Bytes = static_cast<uint64_t>(Count) * Size;
  if (Bytes > static_cast<uint64_t>(INT32_MAX)) return nullptr;
  return tXQMem::Claim(static_cast<int32_t>(Bytes), OGG_CLAIM_ZERO_FLAGS, __LINE__, OGG_CLAIM_NAME);
}

// Shrinking resizes the block where it stands (the heap's in-place
// reallocation, memory type 0): the decoder keeps its pointer and the freed
// tail goes back to the heap.  A shrink too small for the heap to split off
// leaves the block as it is, which already holds the new size.  Growing moves
// the block: a new block, the old bytes copied, the old block released.  A
// claim that fails (or a size past the heap's 32-bit claims) answers null and
// leaves the old block, with its bytes, to the caller, as a reallocation must.
void* SUPER_OGG_REALLOC(void* pBlock, uint32_t Size) {
  if (Size > static_cast<uint32_t>(INT32_MAX)) return nullptr;
  const int32_t Bytes = static_cast<int32_t>(Size);
  if (!pBlock) return tXQMem::Claim(Bytes, OGG_CLAIM_FLAGS, __LINE__, OGG_CLAIM_NAME);
  const int32_t Current = tXQMem::GetSize(pBlock);
  if (Bytes < Current) {
    void* pResized = tXQMem::Realloc(pBlock, Bytes, 0, __LINE__, OGG_CLAIM_NAME);
    return pResized ? pResized : pBlock;
  }
  void* pNew = tXQMem::Claim(Bytes, OGG_CLAIM_FLAGS, __LINE__, OGG_CLAIM_NAME);
  if (!pNew) return nullptr;
  memcpy(pNew, pBlock, static_cast<size_t>(Current));
  tXQMem::Release(pBlock);
  return pNew;
}

// --- The release build's "Dummy" chunk: room reserved in the saved game ---

void tMain::DummyChunkResetData(void*) {}

void tMain::DummyChunkSaveData(void* pDest, int32_t Size, void*) {
  if (pDest && Size > 0) memset(pDest, 0, static_cast<size_t>(Size < DUMMY_CHUNK_SIZE ? Size : DUMMY_CHUNK_SIZE));
}

bool tMain::DummyChunkLoadData(const void*, int32_t, void*) { return true; }
