// The fact sheet screen.  Declared so far: what the game's start-up calls and
// what the questions fill it with.
//
//   tScreenFactSheet::SetFactString(0, "Tall");        // fact 0 of 0 to 9
//   tScreenFactSheet::SetImage(0, "\\q\\201,\\q\\202"); // the joined picture paths
//   tScreenFactSheet::GetFactString(0);                 // "Tall"
//
// Texts are copied and cut to their buffers on a whole character; a fact
// number outside 0 to 9 changes nothing.  Main thread only.
#pragma once

#include <cstdint>

class tScreenFactSheet {
 public:
  static constexpr int32_t NUM_FACTS = 10;
  static constexpr int32_t FACT_SIZE = 512;
  static constexpr int32_t PATH_SIZE = 96;

  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();

  static void SetFactString(int32_t FactNum, const char* pText);
  // The picture paths the sheet shows; the index is not used.
  static void SetImage(int32_t Index, const char* pPath);
  // What the setters stored ("" for a number outside 0 to 9).
  static const char* GetFactString(int32_t FactNum);
  static const char* GetImage();
};
