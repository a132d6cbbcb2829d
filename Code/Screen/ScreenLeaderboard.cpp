// The local leaderboards' tables: the record block, the default entries of
// "Scores.txt", the progression's entries and lookups and the saved chunk.
// The screen and its data source are in ScreenLeaderboardScreen.cpp.
#include "Screen/ScreenLeaderboard.h"

#include <climits>
#include <cstring>

#include "DB/DBPackage.h"
#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFontEncoding.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "XQMem/XQMem.h"

// Holds the entries in one flat block behind m_pLocalScoreTable, ten records to each table column.
// InitialiseScores claims the block and has the defaults parsed; they go in through
// RegisterLocalScore, the same insertion by descending score that a new result takes. The save
// handlers copy the whole block out and in as fixed 64-byte records, so a load that follows the
// seeding replaces the defaults. A null pointer means that the block is not claimed, and the
// functions test for it before they touch a record.
tScreenLeaderboard::tScores* tScreenLeaderboard::m_pLocalScoreTable = nullptr;

namespace {

constexpr int32_t QUEST_TABLE = tScreenLeaderboard::NUM_TABLES - 1;
constexpr int32_t NAME_FIELD_CHARS = 23;

// Table first, then column, then rank, so a column's ten records lie side by side: table 5, column
// 2, rank index 3 is record 5 * 30 + 2 * 10 + 3 = 173. Nothing is checked here; the caller must
// have tested the block and the ranges. The saved chunk follows the same order, so a change here
// would mix up existing saves.
tScreenLeaderboard::tScores& Record(int32_t Table, int32_t Column, int32_t Rank) {
  return tScreenLeaderboard::m_pLocalScoreTable[Table * tScreenLeaderboard::NUM_COLUMNS * tScreenLeaderboard::NUM_RANKS +
                                                Column * tScreenLeaderboard::NUM_RANKS + Rank];
}

bool IsAlphaNumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// "%d" over the text from *pPos: blanks, a sign, digits; a value beyond 32
// bits is held at the end of the range.  False without a digit.
bool ScanInteger(const char* pText, int32_t Size, int32_t* pPos, int32_t* pValue) {
  int32_t Pos = *pPos;
  while (Pos < Size && IsSpace(pText[Pos])) ++Pos;
  bool bNegative = false;
  if (Pos < Size && (pText[Pos] == '-' || pText[Pos] == '+')) bNegative = pText[Pos++] == '-';
  // On this way out *pPos and *pValue keep their old values, even if blanks or a sign were passed.
  if (Pos >= Size || pText[Pos] < '0' || pText[Pos] > '9') return false;
  int64_t Value = 0;
  for (; Pos < Size && pText[Pos] >= '0' && pText[Pos] <= '9'; ++Pos) {
    Value = Value * 10 + (pText[Pos] - '0');
    // Holding the value after each digit keeps a long digit string from overflowing 64 bits. The
    // limit is one above INT32_MAX so that the lowest negative value still fits: "-99999999999"
    // ends as -2147483648, and "99999999999" as 2147483647 after the last clamp.
    if (Value > static_cast<int64_t>(INT32_MAX) + 1) Value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (bNegative) Value = -Value;
  if (Value > INT32_MAX) Value = INT32_MAX;
  *pValue = static_cast<int32_t>(Value);
  *pPos = Pos;
  return true;
}

// "%23[^,]," then ", %d, %d" from that comma: the name, the score and the
// difficulty of the entry at *pPos.  Answers the fields read.
int32_t ScanEntry(const char* pText, int32_t Size, int32_t* pPos, char* pName, int32_t* pScore,
                  int32_t* pDifficulty) {
  // The caller's position moves on only when all three fields were read. "Kim, 3100, 1" answers 3
  // and leaves *pPos just behind the last digit.
  int32_t Pos = *pPos;
  int32_t Length = 0;
  while (Pos < Size && Length < NAME_FIELD_CHARS && pText[Pos] != ',') pName[Length++] = pText[Pos++];
  pName[Length] = 0;
  if (Length == 0) return 0;
  // A name of 24 or more characters fills the field before its comma is reached and ends here with
  // one field, which makes ReadDefaultScores give up.
  if (Pos >= Size || pText[Pos] != ',') return 1;
  // The second form starts again at the comma the first one ended with.
  ++Pos;
  while (Pos < Size && IsSpace(pText[Pos])) ++Pos;
  int32_t Fields = 1;
  if (!ScanInteger(pText, Size, &Pos, pScore)) return Fields;
  ++Fields;
  if (Pos >= Size || pText[Pos] != ',') return Fields;
  ++Pos;
  while (Pos < Size && IsSpace(pText[Pos])) ++Pos;
  if (!ScanInteger(pText, Size, &Pos, pDifficulty)) return Fields;
  *pPos = Pos;
  return Fields + 1;
}

}  // namespace

void tScreenLeaderboard::ClearScores() {
  if (m_pLocalScoreTable) std::memset(m_pLocalScoreTable, 0, sizeof(tScores) * NUM_RECORDS);
}

void tScreenLeaderboard::ReleaseScores() {
  if (m_pLocalScoreTable) QFDeleteArray(m_pLocalScoreTable);
  // InitialiseScores takes a non-null pointer as a claimed block, so without this it would not
  // claim a new one.
  m_pLocalScoreTable = nullptr;
}

// An entry's place in the text decides its table and column: ten entries for a column, three
// columns for a table. The ten may stand in any score order, because RegisterLocalScore sorts them
// in. A bad entry ends the reading, and what was entered before it stays.
void tScreenLeaderboard::ReadDefaultScores(const char* pText, int32_t Size) {
  if (!m_pLocalScoreTable || !pText || Size <= 0) return;
  int32_t Pos = 0;
  for (int32_t Table = 0; Table < NUM_TABLES; ++Table) {
    for (int32_t Column = 0; Column < NUM_COLUMNS; ++Column) {
      for (int32_t Rank = 0; Rank < NUM_RANKS; ++Rank) {
        // Up to the next alphanumeric character; past the end the scan goes
        // on from the file's second character, once round at most.
        int32_t Steps = 0;
        // This also drops other characters in front of a name, such as a quote or a dash.
        while (!IsAlphaNumeric(pText[Pos])) {
          if (++Pos >= Size) Pos = Size > 1 ? 1 : 0;
          if (++Steps > Size) return;
        }
        char Name[NAME_FIELD_CHARS + 1];
        int32_t Score = 0;
        int32_t Difficulty = 0;
        if (ScanEntry(pText, Size, &Pos, Name, &Score, &Difficulty) != 3) {
          QFFAILL(ASSERT_ERROR, "Error parsing scores.txt! - Leaderboard may be blank");
          return;
        }
        // The table is given outright, so the quest flag has no effect here; it is read only for
        // series -1.
        RegisterLocalScore(Table, Column, Name, Score, Difficulty, Table == QUEST_TABLE);
        // On to the line break; a last line without one ends the reading.
        while (Pos < Size && pText[Pos] != '\n' && pText[Pos] != '\r') ++Pos;
        if (Pos >= Size) return;
      }
    }
  }
}

bool tScreenLeaderboard::RegisterLocalScore(int32_t Series, int32_t Length, const char* szName, int32_t Score,
                                            int32_t Difficulty, bool bIsQuestMode) {
  if (!m_pLocalScoreTable) {
    QFFAILL(ASSERT_LIFE, "Leaderboard not yet allocated! call InitialiseScores first");
    return false;
  }
  int32_t Table = Series;
  if (Series == -1) {
    // With five series, -1 becomes table 5 for the all-series quiz and table 6 for the quest. The
    // range check below covers this computed index too.
    const int32_t Count = tDBPackage::Get().GetSeriesCount();
    Table = bIsQuestMode ? Count + 1 : Count;
  }
  if (Table < 0 || Table >= NUM_TABLES) {
    QFFAILL(ASSERT_ERROR, "Leaderboard series index out of range");
    return false;
  }
  if (Length < 0 || Length >= NUM_COLUMNS) {
    QFFAILL(ASSERT_ERROR, "Leaderboard length index out of range");
    return false;
  }
  // Entries with a lower score move down one place (the tenth falls out);
  // an equal score keeps the older entry above.
  int32_t Position = NUM_RANKS;
  // With 3000, 2000 and 1000 on top and 2500 entered, 1000 and 2000 each drop one place and have
  // their rank raised, and the new score lands at index 1 as rank 2. An empty record counts as
  // score 0, so a score of 0 does not displace it.
  while (Position > 0 && Record(Table, Length, Position - 1).iScore < Score) {
    if (Position < NUM_RANKS) {
      Record(Table, Length, Position) = Record(Table, Length, Position - 1);
      ++Record(Table, Length, Position).iRank;
    }
    --Position;
  }
  // The tenth record was not lower than the new score, so nothing has been moved.
  if (Position >= NUM_RANKS) return false;
  tScores& rEntry = Record(Table, Length, Position);
  // Stored one higher so that difficulty 0 can be told from an empty record.
  rEntry.iDifficulty = Difficulty + 1;
  rEntry.iScore = Score;
  const char* pName = szName ? szName : "";
  const int32_t NameLength = static_cast<int32_t>(strnlen(pName, MAX_NAME_BYTES + 1));
  QFASSERTF(NameLength <= MAX_NAME_BYTES, "6;Leaderboard name > %d characters: truncating!", MAX_NAME_BYTES);
  // The count takes in the terminator and is held at 48: "Kim" gives 4, a 60-byte name gives 48.
  const int32_t Bytes = NameLength + 1 < MAX_NAME_BYTES ? NameLength + 1 : MAX_NAME_BYTES;
  QFFont_EncodeStringNCopy(rEntry.szPlayerName, pName, Bytes);
  rEntry.iRank = Position + 1;
  return true;
}

// Takes the row before the column, the other way round from Record. The pointer leads into the
// live block: a later RegisterLocalScore can put another entry under it, and ReleaseScores ends
// its life.
const tScreenLeaderboard::tScores* tScreenLeaderboard::GetLocalScore(int32_t Series, int32_t Row, int32_t Column) {
  if (!m_pLocalScoreTable) {
    QFFAILL(ASSERT_LIFE, "Leaderboard not yet allocated! call InitialiseScores first");
    return nullptr;
  }
  if (Series < 0 || Series >= NUM_TABLES || Row < 0 || Row >= NUM_RANKS || Column < 0 || Column >= NUM_COLUMNS) {
    QFFAILL(ASSERT_ERROR, "Leaderboard entry out of range");
    return nullptr;
  }
  return &Record(Series, Column, Row);
}

// Leaves the block alone, so the entries in memory outlast a reset of the chunk.
void tScreenLeaderboard::ResetLeaderboard(void*) {}

void tScreenLeaderboard::SaveLeaderboard(void* pDest, int32_t Size, void*) {
  if (Size != CHUNK_SIZE) {
    QFFAILL(ASSERT_LIFE, "Save game size mismatch");
    return;
  }
  if (!m_pLocalScoreTable) return;
  uint8_t* pOut = static_cast<uint8_t*>(pDest);
  // Within a record the name is at byte 0, the score at 52, the difficulty at 56 and the rank at
  // 60. LoadLeaderboard reads the same offsets, so the two must change together, and the chunk
  // version with them.
  for (int32_t i = 0; i < NUM_RECORDS; ++i, pOut += RECORD_SIZE) {
    const tScores& rEntry = m_pLocalScoreTable[i];
    std::memcpy(pOut, rEntry.szPlayerName, NAME_SIZE);
    ByteOrder_StoreBE32(pOut + NAME_SIZE, static_cast<uint32_t>(rEntry.iScore));
    ByteOrder_StoreBE32(pOut + NAME_SIZE + 4, static_cast<uint32_t>(rEntry.iDifficulty));
    ByteOrder_StoreBE32(pOut + NAME_SIZE + 8, static_cast<uint32_t>(rEntry.iRank));
  }
}

// Replaces the whole block, defaults included. When it answers false the block is unchanged.
bool tScreenLeaderboard::LoadLeaderboard(const void* pSrc, int32_t Size, void*) {
  if (Size != CHUNK_SIZE) {
    QFFAILL(ASSERT_LIFE, "Save game size mismatch");
    return false;
  }
  if (!m_pLocalScoreTable) return false;
  const uint8_t* pIn = static_cast<const uint8_t*>(pSrc);
  for (int32_t i = 0; i < NUM_RECORDS; ++i, pIn += RECORD_SIZE) {
    tScores& rEntry = m_pLocalScoreTable[i];
    std::memcpy(rEntry.szPlayerName, pIn, NAME_SIZE);
    // A name from the file ends inside its field.
    rEntry.szPlayerName[NAME_SIZE - 1] = 0;
    rEntry.iScore = static_cast<int32_t>(ByteOrder_LoadBE32(pIn + NAME_SIZE));
    rEntry.iDifficulty = static_cast<int32_t>(ByteOrder_LoadBE32(pIn + NAME_SIZE + 4));
    rEntry.iRank = static_cast<int32_t>(ByteOrder_LoadBE32(pIn + NAME_SIZE + 8));
  }
  return true;
}

void tScreenLeaderboard::RegisterSaveChunks() {
  tOrbianSaveSystem::Get()->RegisterSaveData(tOrbianSaveSystem::SID_Leaderboard, CHUNK_SIZE, CHUNK_VERSION, nullptr,
                                             ResetLeaderboard, SaveLeaderboard, LoadLeaderboard, "Leaderboard", false,
                                             nullptr);
}

void tScreenLeaderboard::InitialiseScores() {
  if (tScreenLeaderboard::m_pLocalScoreTable) return;
  tScreenLeaderboard::m_pLocalScoreTable = QFNewArray<tScreenLeaderboard::tScores>(
      tScreenLeaderboard::NUM_RECORDS, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, __FILE__);
  void* pText = nullptr;
  const int32_t Size = QFFile_ReadAll(tScreenLeaderboard::SCORES_FILE, XQMEM_NORMAL, &pText, 1);
  if (!pText || Size <= 0) {
    // The zero-filled block stays claimed, so the tables start empty but can still take and return
    // entries.
    QFFAILL(ASSERT_ERROR, "Scores.txt not read - Leaderboard may be blank");
    if (pText) tXQMem::Release(pText);
    return;
  }
  tScreenLeaderboard::ReadDefaultScores(static_cast<const char*>(pText), Size);
  tXQMem::Release(pText);
}

// A second call finds both the block and the data source in place and changes nothing. The
// constructor leaves "TableFilterText" unset, so SetFilterText has to follow it.
void tScreenLeaderboard::InitialisePreLoad() {
  InitialiseScores();
  if (!m_pScreenLeaderboardScoresDS) {
    m_pScreenLeaderboardScoresDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tScreenLeaderboardScoresDS(DS_PATH, true);
    m_pScreenLeaderboardScoresDS->SetFilterText();
  }
}
