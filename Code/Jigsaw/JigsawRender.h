// The jigsaw's renderer.  Only what the game's start-up calls is declared so
// far.
#pragma once

class tJigsawRender {
 public:
  // The renderer, made on first use.
  static tJigsawRender* Get();
};
