// The record of the questions asked.  Only what the game's start-up calls is
// declared so far.
#pragma once

class tQuestionsAsked {
 public:
  // The record, made on first use.
  static tQuestionsAsked* Instance();
  // Registers its save chunk.
  void RegisterSaveData();
};
