// The fact sheet of an answered question's fact file.  Only what the quiz
// engine calls is declared so far.
#pragma once

#include <cstdint>

class tFactFile {
 public:
  // The fact file of that id, shown in the colours of the series id.
  void Initialise(int32_t FactFileID, int32_t SeriesID);
  void Release();
};
