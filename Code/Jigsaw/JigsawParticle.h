// The jigsaw's success sparks around the border of a finished picture, also
// fired by the slide puzzle when a board is solved.  Only what the puzzles
// call is declared so far.
//
//   GetJigsawParticle()->InitParticles(Width, Height, fTileX, fTileY);   // a board is built
//   GetJigsawParticle()->EnableParticles(true, 500);                      // fire for half a second
//   GetJigsawParticle()->UpdateParticles(ElapsedMs);                      // every frame
//   GetJigsawParticle()->ReleaseParticles();                              // the puzzle ends
#pragma once

#include <cstdint>

class tQFWorldNode_List;

class JigsawParticle {
 public:
  // The border of a board of Width × Height pieces of that size.
  void InitParticles(int32_t Width, int32_t Height, float PieceSizeX, float PieceSizeY);
  // Advances the sparks by elapse milliseconds.
  void UpdateParticles(int32_t elapse);
  // Switches the sparks on or off for time milliseconds.
  void EnableParticles(bool enabled, int32_t time);
  void ReleaseParticles();
  // The sparks' pictures and models, loaded under the node (none: nothing
  // to hang them on).
  void LoadResources(tQFWorldNode_List* pWorldNode);
  bool AreResourcesLoaded();
  void ReleaseResources();
};

// The one success-spark object of the game.
extern JigsawParticle g_jigsawparticle;
inline JigsawParticle* GetJigsawParticle() { return &g_jigsawparticle; }
