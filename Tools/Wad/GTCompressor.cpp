// GT compression: hash chains over a 16 KiB window with one step of lazy
// matching, costed in the bits each token takes.
#include "GTCompressor.h"

#include <algorithm>
#include <cstring>

namespace wad {

GTTokenWriter::GTTokenWriter() : m_Out(4, 0), m_FlagPos(0), m_Bit(0) {}

void GTTokenWriter::SetBit(bool bOne) {
  if (bOne) m_Out[m_FlagPos + m_Bit / 8] |= static_cast<uint8_t>(1u << (m_Bit & 7));
}

// The decoder reads the next flag word the moment the 32nd bit is used up, so
// the word is placed at exactly that point of the data.
void GTTokenWriter::UseBit() {
  if (++m_Bit == 32) {
    m_FlagPos = m_Out.size();
    m_Out.insert(m_Out.end(), 4, 0);
    m_Bit = 0;
  }
}

void GTTokenWriter::Literal(uint8_t Value) {
  SetBit(false);
  Byte(Value);
  UseBit();
}

void GTTokenWriter::ShortMatch(uint32_t Distance, uint32_t Length) {
  SetBit(true);
  UseBit();
  SetBit(false);
  Byte(static_cast<uint8_t>(256 - Distance));
  UseBit();
  SetBit(Length >= 4);
  UseBit();
  SetBit(Length == 3 || Length == 5);
  UseBit();
}

void GTTokenWriter::LongForm(uint32_t Distance, uint32_t Length, bool bWide) {
  SetBit(true);
  UseBit();
  SetBit(true);
  const bool bFar = Distance > 8192;
  const uint32_t Base = bFar ? Distance - 8192 : Distance;
  if (!bWide && !bFar && Length >= 3 && Length <= 9) {
    Word(((8192 - Base) << 3) | (Length - 2));
  } else if (!bWide && Length >= 4 && Length <= 129) {
    Word((8192 - Base) << 3);
    Byte(static_cast<uint8_t>((bFar ? 0x80 : 0) | (Length - 2)));
  } else {
    Word((8192 - Base) << 3);
    Byte(static_cast<uint8_t>(bFar ? 0x80 : 0));
    Word(Length);
  }
  UseBit();
}

void GTTokenWriter::LongMatch(uint32_t Distance, uint32_t Length) { LongForm(Distance, Length, false); }

void GTTokenWriter::LongMatchWide(uint32_t Distance, uint32_t Length) { LongForm(Distance, Length, true); }

void GTTokenWriter::End() {
  SetBit(true);
  UseBit();
  SetBit(true);
  Word(0);
  Byte(1);
}

namespace {

constexpr uint32_t WINDOW = 16384;
constexpr uint32_t SHORT_WINDOW = 256;
constexpr uint32_t MAX_LENGTH = 65535;
constexpr uint32_t HASH_BITS = 16;
constexpr uint32_t RING = 32768;  // more than the window, so live chain links are never overwritten
constexpr int32_t CHAIN_DEPTH = 24;
constexpr uint32_t NICE_LENGTH = 256;  // long enough: stop looking
constexpr uint32_t LAZY_LIMIT = 32;    // a match this long is taken without looking one ahead

struct tCandidate {
  uint32_t m_Length = 0;
  uint32_t m_Distance = 0;
  int32_t m_Score = 0;  // bits saved against literals
  bool m_bShort = false;
};

// Bits a long match takes, flag bits included.
int32_t LongCost(uint32_t Length, uint32_t Distance) {
  if (Distance <= 8192 && Length >= 3 && Length <= 9) return 18;
  if (Length >= 4 && Length <= 129) return 26;
  return 42;
}
constexpr int32_t SHORT_COST = 12;
constexpr int32_t LITERAL_COST = 9;

uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t Max) {
  uint32_t n = 0;
  while (n + 8 <= Max) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<uint32_t>(__builtin_ctzll(x ^ y) / 8);
    n += 8;
  }
  while (n < Max && a[n] == b[n]) ++n;
  return n;
}

class tCompressor {
 public:
  // The tables are sized to the input (an archive holds many small files):
  // a ring no shorter than the input never wraps, and smaller hashes only
  // add candidates that the match check turns down.
  tCompressor(const uint8_t* pData, size_t Size)
      : m_p(pData),
        m_Size(Size),
        m_Bits(TableBits(Size)),
        m_RingMask(std::min<uint32_t>(RING, 1u << m_Bits) - 1),
        m_Head(size_t(1) << m_Bits, -1),
        m_Prev(size_t(m_RingMask) + 1, -1),
        m_Last2(size_t(1) << m_Bits, -1) {}

  std::vector<uint8_t> Run() {
    size_t Pos = 0;
    tCandidate Cur = Search(Pos);
    while (Pos < m_Size) {
      if (Cur.m_Score <= 0) {
        m_Out.Literal(m_p[Pos]);
        Insert(Pos);
        ++Pos;
        Cur = Search(Pos);
        continue;
      }
      Insert(Pos);
      if (Cur.m_Length < LAZY_LIMIT && Pos + 1 < m_Size) {
        tCandidate Next = Search(Pos + 1);
        if (Next.m_Score > Cur.m_Score) {
          m_Out.Literal(m_p[Pos]);
          ++Pos;
          Cur = Next;
          continue;
        }
      }
      if (Cur.m_bShort)
        m_Out.ShortMatch(Cur.m_Distance, Cur.m_Length);
      else
        m_Out.LongMatch(Cur.m_Distance, Cur.m_Length);
      for (uint32_t i = 1; i < Cur.m_Length; ++i) Insert(Pos + i);
      Pos += Cur.m_Length;
      Cur = Search(Pos);
    }
    m_Out.End();
    return m_Out.Take();
  }

 private:
  static uint32_t TableBits(size_t Size) {
    uint32_t Bits = 8;
    while (Bits < HASH_BITS && (size_t(1) << Bits) < Size) ++Bits;
    return Bits;
  }
  uint32_t Hash3(size_t Pos) const {
    const uint32_t v = (uint32_t(m_p[Pos]) << 16) | (uint32_t(m_p[Pos + 1]) << 8) | m_p[Pos + 2];
    return (v * 2654435761u) >> (32 - m_Bits);
  }
  // The last place of each byte pair: exact with a full-size table, hashed
  // (and checked by the match) with a smaller one.
  uint32_t Pair(size_t Pos) const {
    const uint32_t v = ByteOrder_LoadBE16(m_p + Pos);
    return m_Bits >= 16 ? v : (v * 2654435761u) >> (32 - m_Bits);
  }

  void Insert(size_t Pos) {
    if (Pos + 3 <= m_Size) {
      const uint32_t h = Hash3(Pos);
      m_Prev[Pos & m_RingMask] = m_Head[h];
      m_Head[h] = static_cast<int32_t>(Pos);
    }
    if (Pos + 2 <= m_Size) m_Last2[Pair(Pos)] = static_cast<int32_t>(Pos);
  }

  static void Consider(tCandidate& Best, uint32_t Length, uint32_t Distance, bool bShort) {
    const int32_t Cost = bShort ? SHORT_COST : LongCost(Length, Distance);
    const int32_t Score = static_cast<int32_t>(Length) * LITERAL_COST - Cost;
    if (Score > Best.m_Score || (Score == Best.m_Score && Length > Best.m_Length)) {
      Best.m_Length = Length;
      Best.m_Distance = Distance;
      Best.m_Score = Score;
      Best.m_bShort = bShort;
    }
  }

  tCandidate Search(size_t Pos) const {
    tCandidate Best;
    if (Pos >= m_Size) return Best;
    const uint32_t Max = static_cast<uint32_t>(std::min<size_t>(MAX_LENGTH, m_Size - Pos));
    if (Max < 2) return Best;
    const uint8_t* pHere = m_p + Pos;
    uint32_t Longest = 0;
    if (Max >= 3) {
      int32_t Cand = m_Head[Hash3(Pos)];
      for (int32_t Depth = CHAIN_DEPTH; Cand >= 0 && Depth > 0; --Depth) {
        const uint32_t Distance = static_cast<uint32_t>(Pos - static_cast<size_t>(Cand));
        if (Distance > WINDOW) break;
        const uint8_t* pThere = m_p + Cand;
        if (Longest < Max && pThere[Longest] == pHere[Longest]) {
          const uint32_t Length = MatchLength(pThere, pHere, Max);
          if (Length >= 3) {
            if (Length > Longest) Longest = Length;
            Consider(Best, Length, Distance, false);
            if (Distance <= SHORT_WINDOW) Consider(Best, std::min<uint32_t>(Length, 5), Distance, true);
            if (Length >= NICE_LENGTH || Length == Max) break;
          }
        }
        const int32_t Next = m_Prev[static_cast<size_t>(Cand) & m_RingMask];
        if (Next >= Cand) break;
        Cand = Next;
      }
    }
    const int32_t Near = m_Last2[Pair(Pos)];
    if (Near >= 0 && Pos - static_cast<size_t>(Near) <= SHORT_WINDOW) {
      const uint32_t Length = MatchLength(m_p + Near, pHere, std::min<uint32_t>(Max, 5));
      if (Length >= 2) Consider(Best, Length, static_cast<uint32_t>(Pos - static_cast<size_t>(Near)), true);
    }
    return Best;
  }

  const uint8_t* m_p;
  size_t m_Size;
  uint32_t m_Bits;
  uint32_t m_RingMask;
  std::vector<int32_t> m_Head;
  std::vector<int32_t> m_Prev;
  std::vector<int32_t> m_Last2;
  GTTokenWriter m_Out;
};

}  // namespace

std::vector<uint8_t> GTCompress(const uint8_t* pData, size_t Size) {
  if (!pData) Size = 0;
  return tCompressor(pData, Size).Run();
}

}  // namespace wad
