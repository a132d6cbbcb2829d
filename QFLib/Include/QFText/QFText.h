// Localised text tables.
//
// A table is a binary string-table file (".dat", little-endian): a list of
// strings, each of one or more phrases, and a sorted table of textual IDs so
// that code and screen files can name a string by text as well as by number.
// Texts are in the engine's text encoding and are handed out as pointers
// into the loaded file.
//
//   tQFText Text("text/frontend/en.dat");
//   const char* pTitle = Text.MessageLookUp("savegame_heading");
//   const char* pLine = Text.MessageToString("score_line", Score, pName);
//
// Formatting: in the message text, %d, $d and &d (d a digit) insert argument
// d as a decimal number, a text or a hexadecimal number; a doubled marker is
// the marker itself; \n, \t and \\ are a line feed, a tab and a backslash.
// Each argument keeps its own kind: a placeholder that does not fit it prints
// the argument in its own kind, and one naming no argument stays as written.
#pragma once

#include <cstdint>
#include <type_traits>

// One argument of a formatted message, with its kind.
struct tQFTextArg {
  enum tKind : uint8_t { KIND_SIGNED, KIND_UNSIGNED, KIND_TEXT };

  tQFTextArg(const char* pText) : m_Kind(KIND_TEXT), m_bWide(false), m_pText(pText) {}
  tQFTextArg(std::nullptr_t) : m_Kind(KIND_TEXT), m_bWide(false), m_pText(nullptr) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
  tQFTextArg(T Value) {
    if constexpr (std::is_enum_v<T>) {
      *this = tQFTextArg(static_cast<std::underlying_type_t<T>>(Value));
    } else if constexpr (std::is_signed_v<T>) {
      m_Kind = KIND_SIGNED;
      m_bWide = sizeof(T) > 4;
      m_Signed = Value;
    } else {
      m_Kind = KIND_UNSIGNED;
      m_bWide = sizeof(T) > 4;
      m_Unsigned = Value;
    }
  }

  tKind m_Kind;
  bool m_bWide;  // an integer of more than 32 bits
  union {
    int64_t m_Signed;
    uint64_t m_Unsigned;
    const char* m_pText;
  };
};

// The arguments of one formatting call.
struct tQFTextArgs {
  const tQFTextArg* m_pArgs;
  int32_t m_Count;
};

// The string-table file loaded in memory.
class tQFText_StringTable {
 public:
  tQFText_StringTable();
  ~tQFText_StringTable();
  tQFText_StringTable(const tQFText_StringTable&) = delete;
  tQFText_StringTable& operator=(const tQFText_StringTable&) = delete;

  // Reads the file whole and checks its layout; a missing or damaged file
  // leaves the table empty and gives false.
  bool Load(const char* pFileName);
  // The same for a file's bytes already in memory (copied); pName names it
  // in reports.
  bool LoadData(const void* pData, int32_t Size, const char* pName);
  // Checks the phrase counts and the alignment of the phrase and ID tables.
  // The file stays little-endian: every field is read as such where it is
  // used, so nothing is swapped.
  void ReverseBytes();
  void Release();

  // Phrase Phrase of string String; the empty text (after an assertion) when
  // there is no such phrase.
  const char* MessageLookup(int32_t String, int32_t Phrase) const;
  // The ID text of textual-ID entry Index and its string index; null and -1
  // for an entry that does not exist.
  const char* GetIDText(int32_t Index, int32_t* pStringIndex) const;
  // The string index of an ID text, or -1.
  int32_t GetStringID(const char* pText) const;
  bool IsLoaded() const { return m_StringCount != 0; }
  // Releases the table; returns true.
  bool ClaimMessages(int32_t Count);

  int32_t GetStringCount() const { return m_StringCount; }
  int32_t GetPhraseCount(int32_t String) const;
  int32_t GetIDCount() const { return m_FETablesOffset ? m_FETableStringCount : 0; }

  uint32_t m_Version;             // table version
  int32_t m_StringCount;
  const uint8_t* m_pData;         // the file after its 20-byte header
  uint32_t m_DataSize;            // 0
  uint32_t m_FETablesOffset;      // of the textual-ID table from m_pData; 0: none
  uint16_t m_FETableStringCount;  // entries of the textual-ID table
  uint16_t m_FileVersion;         // 0: 16-bit ID text offsets, 1: 32-bit
  const void* m_pDevStrings;      // null

 private:
  bool Adopt(uint8_t* pBlock, int32_t Size, const char* pName);
  const char* CheckLayout(const char* pName);
  uint32_t StringWord(int32_t String) const;
  const char* IDText(int32_t Index, int32_t* pStringIndex) const;

  uint8_t* m_pBlock;  // the claimed file
  uint32_t m_Size;    // its bytes after the header
};

class tQFText {
 public:
  static constexpr int32_t STRING_SIZE = 2048;

  // An empty table, then the file: a name ending in ".dat" is a string table
  // (any other name leaves the table empty).
  explicit tQFText(const char* pFileName);
  // An empty table.
  tQFText(int32_t MaxSize, int32_t MaxMessages);
  ~tQFText();
  tQFText(const tQFText&) = delete;
  tQFText& operator=(const tQFText&) = delete;

  // Phrase 0 of the string with that textual ID; an unknown ID is its own
  // text, so it shows on screen as its name.
  const char* MessageLookUp(const char* pID);
  // Phrase 0 of string ID.
  const char* MessageLookUp(int32_t ID);
  int32_t GetStringID(const char* pID);

  // The message formatted with the arguments (integers of any width and
  // texts) into m_String, valid until the next formatting call on the same
  // thread.  A result is cut at STRING_SIZE - 1 bytes, between characters.
  template <typename... tArgs>
  const char* MessageToString(const char* pID, tArgs... Args) {
    const tQFTextArg List[sizeof...(Args) + 1] = {tQFTextArg(Args)..., tQFTextArg(0)};
    return MessageToStringVA(pID, tQFTextArgs{List, static_cast<int32_t>(sizeof...(Args))});
  }
  const char* MessageToStringVA(const char* pID, const tQFTextArgs& Args);

  // The language's abbreviation in file names ("en", "de", ...), with the
  // locality when the pair is a known culture ("enGB", "frCA", ...).
  // Language -1 is the current language.
  static const char* GetLanguageAbbreviation(int32_t Language = -1);

  void ReleaseMessages();
  tQFText_StringTable& GetStringTable() { return m_StringTableBin; }

  // Each thread formats into its own buffer.
  static thread_local char m_String[STRING_SIZE];

  // The plain message-file form, which no table of the game uses: these
  // stay 0 and null.
  int32_t m_NoOfMessages = 0;
  int32_t m_MaxMessages = 0;
  int32_t m_MaxSize = 0;
  char* m_pText = nullptr;
  char** m_ppMessageIDs = nullptr;

 private:
  tQFText_StringTable m_StringTableBin;
};

// The empty table the menu framework uses when it has no other.
extern tQFText gQFText;
