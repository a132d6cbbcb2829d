// Text look-up by textual or numeric ID, message formatting and language
// abbreviations.
#include "QFText/QFText.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"

tQFText gQFText(0, 0);

thread_local char tQFText::m_String[tQFText::STRING_SIZE];

namespace {
const char kEmptyText[] = "";

// Formatting writes a little past the limit, so that the character that
// straddles it can be seen whole and either kept or dropped.
constexpr int32_t kLimit = tQFText::STRING_SIZE - 1;
constexpr int32_t kScratchSize = kLimit + 3;
thread_local char s_Scratch[kScratchSize];

struct tWriter {
  int32_t m_Length = 0;
  bool m_bFull = false;
  void Put(char c) {
    if (m_Length < kScratchSize)
      s_Scratch[m_Length++] = c;
    else
      m_bFull = true;
  }
  void Put(const char* p) {
    while (*p && !m_bFull) Put(*p++);
  }
};

// The byte length of the engine-text character at p, of which Avail bytes
// are present (a lead byte without its second byte counts as longer).
int32_t CharLength(const uint8_t* p, int32_t Avail) {
  if (p[0] < 0x80) return 1;
  if (Avail < 2) return 2;
  switch (p[1] >> 6) {
    case 2: return 3;
    case 3: return 4;
    default: return 2;
  }
}

// The length of the longest run of whole characters from the start that
// fits the limit.
int32_t CutLength(int32_t Length) {
  if (Length <= kLimit) return Length;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(s_Scratch);
  int32_t s = 0;
  while (s < Length) {
    const int32_t n = CharLength(p + s, Length - s);
    if (s + n > kLimit) break;
    s += n;
  }
  return s;
}

void PutArgument(tWriter& Out, char Marker, const tQFTextArg& Arg) {
  char Number[32];
  if (Arg.m_Kind == tQFTextArg::KIND_TEXT) {
    // A text prints as a text, whatever the placeholder.
    Out.Put(Arg.m_pText ? Arg.m_pText : "(null)");
    return;
  }
  if (Marker == '&') {
    const uint64_t Bits = Arg.m_Kind == tQFTextArg::KIND_SIGNED ? static_cast<uint64_t>(Arg.m_Signed) : Arg.m_Unsigned;
    std::snprintf(Number, sizeof(Number), "%" PRIx64, Arg.m_bWide ? Bits : (Bits & 0xFFFFFFFFu));
  } else if (Arg.m_Kind == tQFTextArg::KIND_SIGNED) {
    std::snprintf(Number, sizeof(Number), "%" PRId64, Arg.m_Signed);
  } else {
    std::snprintf(Number, sizeof(Number), "%" PRIu64, Arg.m_Unsigned);
  }
  Out.Put(Number);
}

bool IsMarker(char c) { return c == '%' || c == '$' || c == '&'; }
}  // namespace

tQFText::tQFText(int32_t MaxSize, int32_t MaxMessages) {}

tQFText::tQFText(const char* pFileName) {
  if (pFileName == nullptr) return;
  const size_t Length = std::strlen(pFileName);
  // Only string tables are read: no table of the game is a plain message file.
  if (Length >= 4 && std::strcmp(pFileName + Length - 4, ".dat") == 0) m_StringTableBin.Load(pFileName);
}

tQFText::~tQFText() { ReleaseMessages(); }

void tQFText::ReleaseMessages() { m_StringTableBin.Release(); }

int32_t tQFText::GetStringID(const char* pID) { return m_StringTableBin.GetStringID(pID); }

const char* tQFText::MessageLookUp(int32_t ID) { return m_StringTableBin.MessageLookup(ID, 0); }

const char* tQFText::MessageLookUp(const char* pID) {
  if (pID == nullptr) {
    QFFAIL("tQFText::MessageLookUp Called with NULL MessageID\nDont just ignore this message either !");
    return "NULL POINTER in tQFText::MessageLookUp";
  }
  const int32_t String = GetStringID(pID);
  if (String < 0) return pID;
  return m_StringTableBin.MessageLookup(String, 0);
}

const char* tQFText::MessageToStringVA(const char* pID, const tQFTextArgs& Args) {
  const char* p = MessageLookUp(pID);
  if (p == nullptr) p = pID ? pID : kEmptyText;
  tWriter Out;
  while (*p && !Out.m_bFull) {
    const char c = *p;
    if (IsMarker(c)) {
      const char Next = p[1];
      if (Next == c) {
        Out.Put(c);
        p += 2;
      } else if (Next >= '0' && Next <= '9') {
        const int32_t Index = Next - '0';
        if (Index < Args.m_Count) {
          PutArgument(Out, c, Args.m_pArgs[Index]);
        } else {
          // No such argument: the placeholder stays as written.
          Out.Put(c);
          Out.Put(Next);
        }
        p += 2;
      } else {
        Out.Put(c);  // not a placeholder; the next character is read as usual
        p += 1;
      }
    } else if (c == '\\') {
      const char Next = p[1];
      if (Next == 0) {
        Out.Put(c);
        p += 1;
      } else {
        if (Next == 'n') Out.Put('\n');
        if (Next == 't') Out.Put('\t');
        if (Next == '\\') Out.Put('\\');
        p += 2;  // any other pair is dropped
      }
    } else {
      Out.Put(c);
      p += 1;
    }
  }
  const int32_t Length = CutLength(Out.m_Length);
  std::memcpy(m_String, s_Scratch, Length);
  m_String[Length] = 0;
  return m_String;
}

const char* tQFText::GetLanguageAbbreviation(int32_t Language) {
  static const char* const kCodes[QFSYS_NUMLANGUAGES] = {"en", "de", "fr", "es", "it", "ja",
                                                         "da", "sv", "nl", "no", "pt"};
  static const char* const kRegions[QFSYS_NUMLOCALITIES] = {"GB", "US", "CA"};
  // The culture names that exist among the 33 pairs.
  static const char* const kKnown[] = {"enGB", "enUS", "enCA", "frCA", "esUS"};
  static thread_local char s_Abbreviation[5];

  if (Language == -1) Language = QFSys_GetLanguage();
  if (Language < 0 || Language >= QFSYS_NUMLANGUAGES) {
    QFFAILF("9^;Language out of range (%d)", Language);
    return kCodes[QFSYS_ENGLISH];
  }
  const int32_t Locality = QFSys_GetLocality();
  if (Locality == QFSYS_DEFAULTLOCALITY) return kCodes[Language];
  if (Locality < 0 || Locality >= QFSYS_NUMLOCALITIES) {
    QFFAILF("9^;Locality out of range (%d)", Locality);
    return kCodes[Language];
  }
  char Pair[5];
  std::memcpy(Pair, kCodes[Language], 2);
  std::memcpy(Pair + 2, kRegions[Locality], 2);
  Pair[4] = 0;
  for (const char* pKnown : kKnown) {
    if (std::strcmp(Pair, pKnown) == 0) {
      std::memcpy(s_Abbreviation, Pair, sizeof(Pair));
      return s_Abbreviation;
    }
  }
  return kCodes[Language];
}
