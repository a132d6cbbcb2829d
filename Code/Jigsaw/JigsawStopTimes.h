// The five stop times of a jigsaw's movie: the movie plays on to the next one
// each time another fifth of the jigsaw is completed.
//
//   int32_t Times[JIGSAW_NUM_STOP_TIMES];
//   JigsawStopTimes_Read(pPuzzle->GetStopPoints(), 256, Times, true);   // "0,4:5,8:4,13:0,17:3"
//   const int32_t StopMs = Times[JigsawStopTimes_Index(pJig->PercentCompleted())];
//
// The text (content) holds five comma-separated entries, each frames,
// seconds:frames or minutes:seconds:frames, the number of ':' choosing the
// form; an entry is m × 60000 + s × 1000 + f × 1000 / 30 milliseconds (30
// frames a second, the division truncated).  Each number is read as a
// decimal integer after optional white space and an optional sign, with
// nothing between it and the ':' that follows; whatever follows an entry's
// last number up to its comma is ignored, as is the text after the fifth
// entry.  An empty entry (so also a text of fewer than five), an entry that
// does not read as its form, more than two ':', a negative number, or an
// entry past 2^31 - 1 milliseconds gives all five the defaults.  The text is
// read up to its terminator, and never past MaxBytes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t JIGSAW_NUM_STOP_TIMES = 5;
extern const int32_t g_JigsawDefaultStopTimes[JIGSAW_NUM_STOP_TIMES];

// Fills rTimes from the text (null reads as empty); false when the defaults
// were taken.  With bReportRanges, frames outside 0 … 29 and seconds outside
// 0 … 59 are reported (and still used as they are).
bool JigsawStopTimes_Read(const char* pText, size_t MaxBytes, int32_t (&rTimes)[JIGSAW_NUM_STOP_TIMES],
                          bool bReportRanges);
// The stop time entry of a completion: percent / 20, held to 0 … 4.
int32_t JigsawStopTimes_Index(int32_t PercentCompleted);
