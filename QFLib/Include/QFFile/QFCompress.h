// Decompression of packed data.
//
//   int32_t Got = QFCompress_Decompress(pPacked, pDest, PackedSize, Compress_GT, UnpackedSize, nullptr);
//   if (Got != UnpackedSize) ... the data was damaged
//
// GT is the engine's own LZ method.  The packed data is a run of tokens steered
// by flag bits, which come from 32-bit little-endian flag words taken from the
// data itself, lowest bit first: the data begins with one, and as soon as the
// 32nd bit of a flag word has been used up the next four bytes, wherever the
// data has got to (inside a token if need be), are the next flag word.
//
//   bit 0             literal: one byte of data is copied to the output
//   bits 1, 1         long match: a 16-bit little-endian word W; the distance
//                     is 8192 - (W >> 3); a length of (W & 7) + 2 when W & 7
//                     is not 0, else an extension byte E follows: E & 0x80
//                     adds 8192 to the distance, E & 0x7F = 1 ends the data,
//                     0 reads the length as a further 16-bit word, and any
//                     other N gives the length N + 2
//   bits 1, 0, a, b   short match: one byte B, distance 256 - B; two bytes,
//                     two more when a is 1, one more when b is 1
//
// Distances count back from the next byte to be written; matches are copied
// byte by byte forwards, so a distance shorter than the length repeats bytes.
// The decoder never reads past the packed size nor writes past the output
// size, and damaged data (a match reaching before the output, data that ends
// inside a token or without the end token) stops it: its result is then the
// number of bytes written so far, which a caller compares with the size it
// expected.
#pragma once

#include <cstdint>

enum tQFCompressMethod : int32_t {
  Compress_None = 0,
  Compress_GT = 1,
};

// Progress of a decoder: the bytes written since its previous call.
typedef void (*tQFDecodingCB)(int32_t BytesDecoded);

// Unpacks CompressedSize bytes at pSrc into pDest, which holds BufferSize
// bytes, and answers the number of bytes written.  Compress_None copies
// CompressedSize bytes (at most BufferSize).  An unknown method answers -1.
int32_t QFCompress_Decompress(const void* pSrc, void* pDest, int32_t CompressedSize, tQFCompressMethod eMethod,
                              int32_t BufferSize, tQFDecodingCB pDecodingCB);

class tQFCompressionGT {
 public:
  // Decodes GtSize bytes of GT data into at most BufferSize bytes at
  // pDestPtr; answers the address after the last byte written.  A negative
  // BufferSize (no bound) is refused: nothing is written.  The callback, when
  // given, is called before the 1st, 257th, 513th ... token.
  static unsigned char* Decompress(const unsigned char* pGtPtr, int32_t GtSize, unsigned char* pDestPtr,
                                   int32_t BufferSize, tQFDecodingCB pDecodingCB);
};
