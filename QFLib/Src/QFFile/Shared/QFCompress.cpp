// Choice of decompression method, and the GT decoder.
#include "QFFile/QFCompress.h"

#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"

int32_t QFCompress_Decompress(const void* pSrc, void* pDest, int32_t CompressedSize, tQFCompressMethod eMethod,
                              int32_t BufferSize, tQFDecodingCB pDecodingCB) {
  QFASSERT(pSrc, "QFCompress_Decompress : source address is NULL!");
  QFASSERT(pDest, "QFCompress_Decompress : destination address is NULL!");
  switch (eMethod) {
    case Compress_None: {
      if (!pSrc || !pDest || CompressedSize <= 0) return 0;
      // The copy stays inside the destination the caller described.
      int32_t Bytes = CompressedSize;
      if (BufferSize >= 0 && Bytes > BufferSize) Bytes = BufferSize;
      std::memmove(pDest, pSrc, static_cast<size_t>(Bytes));
      return Bytes;
    }
    case Compress_GT: {
      if (!pSrc || !pDest) return 0;
      unsigned char* pDestPtr = static_cast<unsigned char*>(pDest);
      unsigned char* pEnd = tQFCompressionGT::Decompress(static_cast<const unsigned char*>(pSrc), CompressedSize,
                                                         pDestPtr, BufferSize, pDecodingCB);
      return static_cast<int32_t>(pEnd - pDestPtr);
    }
    default:
      QFFAIL("QFCompress_Decompress : unrecognised compression method");
      return -1;
  }
}


unsigned char* tQFCompressionGT::Decompress(const unsigned char* pGtPtr, int32_t GtSize, unsigned char* pDestPtr,
                                            int32_t BufferSize, tQFDecodingCB pDecodingCB) {
  // Without a bound a damaged stream could write anywhere; nothing asks for one.
  QFASSERT(BufferSize >= 0, "6;GT decoding needs the size of its output buffer");
  if (BufferSize < 0 || !pGtPtr || !pDestPtr || GtSize < 4) return pDestPtr;

  const unsigned char* pSrc = pGtPtr;
  const unsigned char* const pSrcEnd = pGtPtr + GtSize;
  unsigned char* pDst = pDestPtr;
  unsigned char* const pDstEnd = pDestPtr + BufferSize;
  unsigned char* pLastReport = pDestPtr;

  uint32_t Flags = ByteOrder_LoadLE32(pSrc);
  pSrc += 4;
  uint32_t BitsLeft = 32;

  // Using up a flag bit: the next flag word is read the moment the last bit of
  // the current one has gone, at whatever point of the data that is.
#define GT_USE_BIT()                     \
  do {                                   \
    Flags >>= 1;                         \
    if (--BitsLeft == 0) {               \
      if (pSrcEnd - pSrc < 4) goto Done; \
      Flags = ByteOrder_LoadLE32(pSrc);  \
      pSrc += 4;                         \
      BitsLeft = 32;                     \
    }                                    \
  } while (0)

  for (uint32_t Token = 0;; ++Token) {
    if (pDecodingCB && (Token & 0xFF) == 0) {
      pDecodingCB(static_cast<int32_t>(pDst - pLastReport));
      pLastReport = pDst;
    }

    if ((Flags & 1) == 0) {
      // Literal.
      if (pDst == pDstEnd || pSrc == pSrcEnd) break;
      *pDst++ = *pSrc++;
    } else {
      GT_USE_BIT();
      if (Flags & 1) {
        // Long match, or the end of the data.
        if (pSrcEnd - pSrc < 2) break;
        uint32_t Word = ByteOrder_LoadLE16(pSrc);
        pSrc += 2;
        uint32_t Distance = 8192 - (Word >> 3);
        uint32_t Length = Word & 7;
        if (Length) {
          Length += 2;
        } else {
          if (pSrc == pSrcEnd) break;
          uint32_t Extension = *pSrc++;
          if (Extension & 0x80) Distance += 8192;
          uint32_t N = Extension & 0x7F;
          if (N == 1) break;  // the end token
          if (N == 0) {
            if (pSrcEnd - pSrc < 2) break;
            Length = ByteOrder_LoadLE16(pSrc);
            pSrc += 2;
          } else {
            Length = N + 2;
          }
        }
        if (Distance > static_cast<uint32_t>(pDst - pDestPtr)) break;
        // A match that overfills the output loses its tail; decoding goes on.
        uint32_t Room = static_cast<uint32_t>(pDstEnd - pDst);
        if (Length > Room) Length = Room;
        const unsigned char* pFrom = pDst - Distance;
        if (Distance >= Length) {
          std::memcpy(pDst, pFrom, Length);
          pDst += Length;
        } else {
          for (uint32_t i = 0; i < Length; ++i) *pDst++ = *pFrom++;
        }
      } else {
        // Short match of two to five bytes.
        if (pSrc == pSrcEnd) break;
        uint32_t Distance = 256 - *pSrc++;
        if (Distance > static_cast<uint32_t>(pDst - pDestPtr)) break;
        const unsigned char* pFrom = pDst - Distance;
        if (pDst == pDstEnd) break;
        *pDst++ = *pFrom++;
        if (pDst == pDstEnd) break;
        *pDst++ = *pFrom++;
        GT_USE_BIT();
        if (Flags & 1) {
          if (pDst == pDstEnd) break;
          *pDst++ = *pFrom++;
          if (pDst == pDstEnd) break;
          *pDst++ = *pFrom++;
        }
        GT_USE_BIT();
        if (Flags & 1) {
          if (pDst == pDstEnd) break;
          *pDst++ = *pFrom++;
        }
      }
    }
    GT_USE_BIT();
  }
#undef GT_USE_BIT
Done:
  return pDst;
}
