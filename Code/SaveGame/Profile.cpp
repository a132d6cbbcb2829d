/*
 * Holds one player's record in memory and converts it to and from the big-endian bytes of the
 * saved game. Write and Read mirror each other: both take their positions from offsetof on the
 * class itself, so the memory layout doubles as the file layout and a change to one must be
 * matched in the other. Values pass into Write as they stand, while Read limits the age group and
 * option steps and ends the name. SetPlayerName is the path by which outside text becomes the
 * escaped text the font expects.
 */
#include "SaveGame/Profile.h"

#include <cstring>

#include "QFFont/QFFontEncoding.h"
#include "SaveGame/SaveFile.h"

// Also run by the constructor, so these are the values of a new profile. The name is zeroed over
// its whole field because Write copies all 49 bytes, including those after the terminator.
void tProfile::Clear() {
  m_Active = false;
  std::memset(m_PlayerName, 0, sizeof(m_PlayerName));
  std::memset(&m_Date, 0, sizeof(m_Date));
  m_Reserved58[0] = m_Reserved58[1] = 0;
  m_PlayTimeMinutes = 0;
  m_iProgress = 0;
  m_AgeGroup = DIFFICULTY_NOTSET;
  m_Brightness = 5;
  m_AmbientVolume = 4;
  m_MusicVolume = 4;
  m_EffectsVolume = 8;
  m_NarrationVolume = 9;
  m_bUseMetricDistance = true;
  m_bUseMetricSpeed = true;
  m_bUseMetricTemperature = true;
  m_bEnableRumble = true;
  m_bEnableTilt = true;
  m_Reserved79 = 0;
  m_Padding = 0;
}

void tProfile::Initialise(int32_t) {
  Clear();
  m_PlayerName[0] = 0;
}

// Builds the escaped name in a work buffer first, then copies it into the field. "A[b" becomes
// "A[[b" and counts as four characters. A null name is treated as an empty one.
void tProfile::SetPlayerName(const char* pName) {
  // Room for 48 characters of up to three bytes each.
  char Work[NAME_MAX_CHARACTERS * 3 + 1];
  // Bytes and characters are counted apart: the first guards the buffer, the second the
  // 48-character limit, and a multi-byte character moves them by different amounts.
  int32_t Bytes = 0;
  int32_t Characters = 0;
  const char* p = pName ? pName : "";
  while (*p && Characters < NAME_MAX_CHARACTERS) {
    const char* pNext = QFFont_EncodeStringNextChar(p);
    if (*p == '{' || *p == '[') {
      // Half an escape would start markup: the pair fits whole or not at all.
      if (Characters + 2 > NAME_MAX_CHARACTERS) break;
      // With 47 characters stored, a bracket would need 47 + 2 = 49 and ends the name; with 46 the
      // pair just fits.
      Work[Bytes++] = *p;
      Work[Bytes++] = *p;
      Characters += 2;
    } else {
      // A run of bytes with the top bit set steps as one character: never
      // let it overrun the work buffer.
      if (Bytes + (pNext - p) > static_cast<int32_t>(sizeof(Work)) - 1) break;
      while (p < pNext) Work[Bytes++] = *p++;
      ++Characters;
    }
    // The bracket branch leaves p on the bracket, so this step is what moves the loop on.
    p = pNext;
  }
  Work[Bytes] = 0;
  // Work can hold up to 144 bytes of text but the field has 49, so a name of multi-byte characters
  // may keep fewer than 48 of them.
  QFFont_EncodeStringNCopy(m_PlayerName, Work, NAME_SIZE);
}

void tProfile::SetTimeStamp() {
  // Without a date from the system the earlier stamp stays.
  if (const tQFRTC* pDate = QFSys_GetDate()) m_Date = *pDate;
}

namespace {
// Offsets of the 1,084-byte image (those of the record, pinned above).
constexpr size_t OFFSET_DATE_FIELDS = offsetof(tProfile, m_Date);
// The options are eleven single bytes in a row, at offsets 68 to 78.
constexpr size_t OFFSET_OPTIONS = offsetof(tProfile, m_AgeGroup);

// A stored 200 becomes 9; the value is unsigned, so no lower limit is needed.
uint8_t ClampStep(uint8_t Value) { return Value > tProfile::MAX_STEP ? tProfile::MAX_STEP : Value; }
}  // namespace

// The caller supplies room for IMAGE_SIZE bytes, all of which are overwritten.
void tProfile::Write(uint8_t* pImage) const {
  // The reserved bytes at 58, 59 and 79 are not stored below, so this is what makes them zero in
  // the image.
  std::memset(pImage, 0, IMAGE_SIZE);
  pImage[0] = m_Active ? 1 : 0;
  std::memcpy(pImage + offsetof(tProfile, m_PlayerName), m_PlayerName, NAME_SIZE);
  uint8_t* pDate = pImage + OFFSET_DATE_FIELDS;
  ByteOrder_StoreBE16(pDate, static_cast<uint16_t>(m_Date.m_Year));
  pDate[2] = static_cast<uint8_t>(m_Date.m_Month);
  pDate[3] = static_cast<uint8_t>(m_Date.m_Day);
  pDate[4] = static_cast<uint8_t>(m_Date.m_Hour);
  pDate[5] = static_cast<uint8_t>(m_Date.m_Minute);
  pDate[6] = static_cast<uint8_t>(m_Date.m_Second);
  pDate[7] = static_cast<uint8_t>(m_Date.m_DayOfWeek);
  ByteOrder_StoreBE32(pImage + offsetof(tProfile, m_PlayTimeMinutes), m_PlayTimeMinutes);
  ByteOrder_StoreBE32(pImage + offsetof(tProfile, m_iProgress), static_cast<uint32_t>(m_iProgress));
  // The order must follow the fields from offset 68 on and the indices 0 to 10 that Read uses.
  const uint8_t Options[] = {m_AgeGroup,
                             m_Brightness,
                             m_AmbientVolume,
                             m_MusicVolume,
                             m_EffectsVolume,
                             m_NarrationVolume,
                             m_bUseMetricDistance ? uint8_t(1) : uint8_t(0),
                             m_bUseMetricSpeed ? uint8_t(1) : uint8_t(0),
                             m_bUseMetricTemperature ? uint8_t(1) : uint8_t(0),
                             m_bEnableRumble ? uint8_t(1) : uint8_t(0),
                             m_bEnableTilt ? uint8_t(1) : uint8_t(0)};
  std::memcpy(pImage + OFFSET_OPTIONS, Options, sizeof(Options));
  // Tag i lies at 80 + 4 * i; the last, 249, starts at 1076 and ends at 1080, where m_Padding
  // begins.
  for (int32_t i = 0; i < MEDIA_TAG_COUNT; ++i)
    ByteOrder_StoreBE32(pImage + offsetof(tProfile, m_MediaTagID) + 4 * i, m_MediaTagID[i]);
  ByteOrder_StoreBE32(pImage + offsetof(tProfile, m_Padding), m_Padding);
}

void tProfile::Read(const uint8_t* pImage) {
  // Flags accept any non-zero byte as true, here and in the options below.
  m_Active = pImage[0] != 0;
  std::memcpy(m_PlayerName, pImage + offsetof(tProfile, m_PlayerName), NAME_SIZE);
  m_PlayerName[NAME_SIZE - 1] = 0;  // a name always ends inside its field
  const uint8_t* pDate = pImage + OFFSET_DATE_FIELDS;
  m_Date.m_Year = static_cast<int16_t>(ByteOrder_LoadBE16(pDate));
  m_Date.m_Month = static_cast<int8_t>(pDate[2]);
  m_Date.m_Day = static_cast<int8_t>(pDate[3]);
  m_Date.m_Hour = static_cast<int8_t>(pDate[4]);
  m_Date.m_Minute = static_cast<int8_t>(pDate[5]);
  m_Date.m_Second = static_cast<int8_t>(pDate[6]);
  m_Date.m_DayOfWeek = static_cast<int8_t>(pDate[7]);
  // The reserved bytes are set to zero rather than taken from the image, which matches what Write
  // stores.
  m_Reserved58[0] = m_Reserved58[1] = 0;
  m_PlayTimeMinutes = ByteOrder_LoadBE32(pImage + offsetof(tProfile, m_PlayTimeMinutes));
  m_iProgress = static_cast<int32_t>(ByteOrder_LoadBE32(pImage + offsetof(tProfile, m_iProgress)));
  const uint8_t* pOptions = pImage + OFFSET_OPTIONS;
  // The age group picks a table row and the steps index option curves.
  m_AgeGroup = pOptions[0] <= DIFFICULTY_NOTSET ? pOptions[0] : static_cast<uint8_t>(DIFFICULTY_NOTSET);
  m_Brightness = ClampStep(pOptions[1]);
  m_AmbientVolume = ClampStep(pOptions[2]);
  m_MusicVolume = ClampStep(pOptions[3]);
  m_EffectsVolume = ClampStep(pOptions[4]);
  m_NarrationVolume = ClampStep(pOptions[5]);
  m_bUseMetricDistance = pOptions[6] != 0;
  m_bUseMetricSpeed = pOptions[7] != 0;
  m_bUseMetricTemperature = pOptions[8] != 0;
  m_bEnableRumble = pOptions[9] != 0;
  m_bEnableTilt = pOptions[10] != 0;
  m_Reserved79 = 0;
  for (int32_t i = 0; i < MEDIA_TAG_COUNT; ++i)
    m_MediaTagID[i] = ByteOrder_LoadBE32(pImage + offsetof(tProfile, m_MediaTagID) + 4 * i);
  m_Padding = ByteOrder_LoadBE32(pImage + offsetof(tProfile, m_Padding));
}
