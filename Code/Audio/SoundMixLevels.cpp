// The mix-level table.
#include "Audio/SoundMixLevels.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "QFDebug/QFDebug.h"
#include "QFThread/QFMutex.h"
#include "QFXml/QFXml.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "SoundMixLevels.cpp";
constexpr const char* MIX_FILE = "Sound/MixConfig.xml";

// The bus names in the order of their slots; the fourth slot has no name.
constexpr const char* BUS_NAMES[] = {"SNDCHANNEL_SFX", "SNDCHANNEL_MUSIC", "SNDCHANNEL_NARRATION"};

// Copies a name that fits the 64-byte fields whole; a longer one is refused,
// never cut into a shorter prefix that would match other effects.
bool CopyName(char (&rField)[tSoundMixLevels::NAME_SIZE], const char* pName) {
  if (!pName) return false;
  // The bounded scan reads at most 64 bytes of the source. A name of 63 characters gives 63 and
  // passes; one of 64 or more gives 64 and is refused with the field untouched.
  const size_t Length = strnlen(pName, tSoundMixLevels::NAME_SIZE);
  if (Length >= static_cast<size_t>(tSoundMixLevels::NAME_SIZE)) return false;
  // The extra byte is the terminator, so the largest copy fills the field exactly: 63 + 1 = 64.
  std::memcpy(rField, pName, Length + 1);
  return true;
}

// The values of an element's first two attributes; false with fewer.
bool FirstTwoValues(const TiXmlElement* pElement, const char*& rpFirst, const char*& rpSecond) {
  const TiXmlAttribute* pFirst = pElement->FirstAttribute();
  const TiXmlAttribute* pSecond = pFirst ? pFirst->Next() : nullptr;
  if (!pSecond) return false;
  rpFirst = pFirst->Value();
  rpSecond = pSecond->Value();
  return rpFirst && rpSecond;
}

// A number as the standard conversion reads it (no digits: 0); false for a
// value that is not finite.
bool ReadLevel(const char* pText, float& rValue) {
  const double Value = std::strtod(pText, nullptr);
  // The range is checked before narrowing because a finite double such as 1e39 does not fit a
  // float. On failure rValue keeps what the caller put there.
  if (!std::isfinite(Value) || std::fabs(Value) > 3.0e38) return false;
  rValue = static_cast<float>(Value);
  return true;
}
}  // namespace

tSoundMixLevels::tSoundMixLevels_Element::tSoundMixLevels_Element() : m_Name(), m_pNext(nullptr), m_fLevel(0.0f) {}

bool tSoundMixLevels::tSoundMixLevels_Element::SetName(const char* pName) { return CopyName(m_Name, pName); }

tSoundMixLevels::tSoundMixLevels_Block::tSoundMixLevels_Block()
    : m_Name(), m_pElements(nullptr), m_pNext(nullptr), m_nEffectsInBlock(0) {}

bool tSoundMixLevels::tSoundMixLevels_Block::SetName(const char* pName) { return CopyName(m_Name, pName); }

tSoundMixLevels::tSoundMixLevels()
    : m_bInitialised(false), m_pRootElement(nullptr), m_pAudioLevelBlocks(nullptr), m_nAudiolevelBlocks(0),
      m_fSoundBusLevels() {}

tSoundMixLevels::~tSoundMixLevels() { Clear(); }

tQFMutex* tSoundMixLevels::GetMutex() {
  // Made on first use and kept for the run (the host's mutex records need
  // 16-byte alignment).
  static tQFMutex* s_pMutex = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, FILE_NAME) tQFMutex("AudioXMLMutex");
  return s_pMutex;
}

// Takes no lock itself; LoadMixXML calls it with the mutex held, so no lookup walks the lists
// while they are freed.
void tSoundMixLevels::Clear() {
  for (tSoundMixLevels_Block* pBlock = m_pAudioLevelBlocks; pBlock;) {
    // The link is read first, since it is gone once the block is deleted; the element loop does
    // the same.
    tSoundMixLevels_Block* pNextBlock = pBlock->GetNext();
    for (tSoundMixLevels_Element* pElement = pBlock->GetTopElement(); pElement;) {
      tSoundMixLevels_Element* pNextElement = pElement->GetNext();
      QFDelete(pElement);
      pElement = pNextElement;
    }
    QFDelete(pBlock);
    pBlock = pNextBlock;
  }
  m_pAudioLevelBlocks = nullptr;
  m_XMLDoc.Clear();
  // The root points into the document just cleared, so it must not outlive it. Blocks and elements
  // hold their own copies of the names.
  m_pRootElement = nullptr;
  m_nAudiolevelBlocks = 0;
  for (float& rLevel : m_fSoundBusLevels) rLevel = 0.0f;
  m_bInitialised = false;
}

// Levels are stored as written, so "80" becomes 80.0 without the percent scaling of ReadBlock. A
// bus listed twice keeps its last readable level, and one not listed stays at the 0.0 set by
// Clear.
void tSoundMixLevels::ReadBusLevels(const TiXmlElement* pSection) {
  for (const TiXmlElement* pBus = pSection->FirstChildElement(); pBus; pBus = pBus->NextSiblingElement()) {
    const char *pName, *pLevel;
    if (!FirstTwoValues(pBus, pName, pLevel)) continue;
    for (int32_t Slot = 0; Slot < static_cast<int32_t>(sizeof(BUS_NAMES) / sizeof(BUS_NAMES[0])); ++Slot) {
      // Bus names must match in case, unlike the section names in LoadMixXML.
      if (std::strcmp(pName, BUS_NAMES[Slot]) != 0) continue;
      float Level = 0.0f;
      if (ReadLevel(pLevel, Level)) m_fSoundBusLevels[Slot] = Level;
      else QFASSERTF(false, "SOUND ERROR: Mix level of bus %s is not a number!", pName);
    }
  }
}

void tSoundMixLevels::ReadBlock(const TiXmlElement* pSection) {
  const TiXmlAttribute* pNameAttr = pSection->FirstAttribute();
  const char* pBlockName = pNameAttr ? pNameAttr->Value() : nullptr;
  if (!pBlockName) {
    QFFAIL("SOUND ERROR: Mix configuration block without a name!");
    return;
  }
  tSoundMixLevels_Block* pBlock = new (XQMEM_NORMAL, __LINE__, FILE_NAME) tSoundMixLevels_Block();
  if (!pBlock) {
    QFFAIL("SOUND ERROR: No memory for a mix configuration block!");
    return;
  }
  if (!pBlock->SetName(pBlockName)) {
    QFASSERTF(false, "SOUND ERROR: Mix configuration block name too long: %.40s...", pBlockName);
    // The block is not in the list yet, so Clear would not find it; it has to be freed here.
    QFDelete(pBlock);
    return;
  }
  // Linked before its lines are read: if memory runs out below, the block and the lines read so
  // far already belong to the table and Clear frees them.
  pBlock->SetNext(m_pAudioLevelBlocks);
  m_pAudioLevelBlocks = pBlock;
  for (const TiXmlElement* pLine = pSection->FirstChildElement(); pLine; pLine = pLine->NextSiblingElement()) {
    const char *pName, *pLevel;
    if (!FirstTwoValues(pLine, pName, pLevel)) continue;
    float Percent = 0.0f;
    // A bad level costs only its own line; the rest of the block is still read.
    if (!ReadLevel(pLevel, Percent)) {
      QFASSERTF(false, "SOUND ERROR: Mix level of %.40s is not a number!", pName);
      continue;
    }
    tSoundMixLevels_Element* pElement = new (XQMEM_NORMAL, __LINE__, FILE_NAME) tSoundMixLevels_Element();
    if (!pElement) {
      QFFAIL("SOUND ERROR: No memory for a mix configuration line!");
      return;
    }
    if (!pElement->SetName(pName)) {
      QFASSERTF(false, "SOUND ERROR: Mix configuration effect name too long: %.40s...", pName);
      QFDelete(pElement);
      continue;
    }
    // Percent to factor, without clamping: "150" gives 1.5.
    pElement->SetAudioLevel(Percent * 0.01f);
    pElement->SetNext(pBlock->GetTopElement());
    pBlock->SetTopElement(pElement);
    pBlock->IncEffectsInBlock();
  }
}

void tSoundMixLevels::LoadMixXML() {
  tQFMutex* pMutex = GetMutex();
  // Locked before Clear and released on both ways out; an exit that kept it would leave later
  // lookups unable to take it.
  if (pMutex) pMutex->Lock(tQFMutex::WAIT_INFINITE);
  Clear();
  if (!QFXml_Load(MIX_FILE, m_XMLDoc) || !(m_pRootElement = m_XMLDoc.RootElement())) {
    QFFAIL("SOUND ERROR: Failed to load Mix configuration XML!");
    m_XMLDoc.Clear();
    m_pRootElement = nullptr;
    if (pMutex) pMutex->Unlock();
    return;
  }
  for (const TiXmlNode* pChild = m_pRootElement->FirstChild(); pChild; pChild = pChild->NextSibling()) {
    if (const TiXmlElement* pSection = pChild->ToElement()) {
      if (pSection->Value() && !strcasecmp(pSection->Value(), "BusMixLevels"))
        ReadBusLevels(pSection);
      else if (pSection->Value() && !strcasecmp(pSection->Value(), "SoundBlock"))
        ReadBlock(pSection);
    }
    // Counts every child node of the root, comments and unknown elements included: one comment,
    // one BusMixLevels and two SoundBlock sections give 4.
    ++m_nAudiolevelBlocks;
  }
  // Set last, after the lists are complete and while the mutex is still held.
  m_bInitialised = true;
  if (pMutex) pMutex->Unlock();
}

float tSoundMixLevels::GetMixLevel(const char* pName) {
  tQFMutex* pMutex = GetMutex();
  // The load holds the mutex for its whole parse: the main thread does not wait.
  if (!pMutex || !pMutex->Lock(tQFMutex::WAIT_NONE)) return 1.0f;
  float Level = 1.0f;
  if (!m_bInitialised) {
    Level = 1.0f;
  } else if (!pName || !pName[0]) {
    Level = 0.0f;
  } else {
    size_t Compared = std::strlen(pName);
    // The empty name was handled above, so the index is valid. "UI_GENERIC_NEXT_VERT#" has 21
    // characters, of which 20 are compared.
    if (pName[Compared - 1] == '#') --Compared;
    bool bFound = false;
    // A block whose prefix fits but which has no matching line does not end the search; older
    // blocks are still tried.
    for (const tSoundMixLevels_Block* pBlock = m_pAudioLevelBlocks; pBlock && !bFound; pBlock = pBlock->GetNext()) {
      // The block's whole name must begin the asked name, case included. A block with an empty
      // name compares zero characters and so fits every effect.
      if (std::strncmp(pName, pBlock->GetName(), std::strlen(pBlock->GetName())) != 0) continue;
      for (const tSoundMixLevels_Element* p = pBlock->GetTopElement(); p; p = p->GetNext()) {
        // Only the asked name's length is compared, so a longer line also matches: asking for
        // "UI_GENERIC_NEXT" finds "UI_GENERIC_NEXT_VERT".
        if (std::strncmp(pName, p->GetName(), Compared) == 0) {
          Level = p->GetAudioLevel();
          bFound = true;
          break;
        }
      }
    }
  }
  pMutex->Unlock();
  return Level;
}
