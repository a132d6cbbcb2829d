// The jigsaw's screen "Main/Jigsaw".  Declared here is what the game's
// start-up and the jigsaw's flow call of it.
//
//   tJigsawFrontend::RegisterSaveChunks();   // cuts every jigsaw, registers "JigsawData"
#pragma once

class tMLControl3;
class tMLDS;
class tQFWorldNode_Base;

class tJigsawFrontend {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions its screen files name, registered before they load.
  static void InitialiseFunctions();
  // Cuts every jigsaw and registers their save chunk.
  static void RegisterSaveChunks();
  // Fills the puzzle HUD for the current puzzle.
  static void SetJigsawInfo();

  static tMLControl3* m_pJigsawControl;
  // The screen's data source "//menulib/main/jigsaw/jigsawds".
  static tMLDS* m_pDS;
  static tQFWorldNode_Base* m_pWorldNode;
  static bool m_bSaveRequired;
  static bool m_bEnteredWithJigInProgress;
  // True while the jigsaw waits for the player to start.
  static bool m_bLoadingResources;
};
