// The jigsaw's success sparks around the border of a finished picture, also
// fired by the slide puzzle when a board is solved.
//
//   g_jigsawparticle.LoadResources(pWorldNode);                           // the screen's set-up
//   GetJigsawParticle()->InitParticles(Width, Height, fTileX, fTileY);   // a board is built
//   GetJigsawParticle()->EnableParticles(true, 500);                      // fire for half a second
//   GetJigsawParticle()->UpdateParticles(ElapsedMs);                      // every frame
//   GetJigsawParticle()->ReleaseParticles();                              // the puzzle ends
//
// The sparks are references of four sprite-emitter templates of the group
// "//gfxfx" ("success_top", "success_bottom", "success_left",
// "success_right", loaded from "activities/jigsaw/jigsaw_particles_models"),
// one per border piece, each named "success_ref_j00_i<n>" (n running over
// the top edge left to right, the bottom edge, the left edge top to bottom,
// then the right edge) and hung under the world node by a node of the same
// name.  The board is centred on the node's origin, up towards -y: an
// emitter sits half a piece outside the border, level with its piece.  The
// emitters are built on the first update once the packages are loaded, and
// rebuilt after every InitParticles.
//
// A test watches the calls through an observer (SetObserverForTest): each
// call made from outside is reported to it with its arguments
// ("EnableParticles 1 500", "UpdateParticles 30", "InitParticles 4 3",
// "ReleaseParticles", "LoadResources", "ReleaseResources") before the real
// work runs; the calls the sparks make to themselves are not reported.
#pragma once

#include <cstdint>
#include <string>

#include "Util/ValueTypes.h"

class tLMFile;
class tQFEmitter;
class tQFWorldNode_Base;
class tQFWorldNode_List;

class tJigsawParticleObserver {
 public:
  virtual ~tJigsawParticleObserver() = default;
  virtual void OnParticleCall(const std::string& Call) = 0;
};

class JigsawParticle {
 public:
  static constexpr int32_t MAX_EMITTERS = 1024;
  static constexpr float DRAG = 0.15f;

  // Starts loading the spark packages into "//gfxfx" (made when missing)
  // unless they are loading already, and remembers the node the sparks hang
  // under.  Nothing while the sparks are disabled.
  void LoadResources(tQFWorldNode_Base* pWorldNode);
  // True when disabled, or when both packages are ready.
  bool AreResourcesLoaded() const;
  // The border of a board of Width × Height pieces of that size (board
  // units); the emitters are (re)built on the next update.
  void InitParticles(int32_t Width, int32_t Height, float PieceSizeX, float PieceSizeY);
  // Builds the emitters when asked to, counts a blast down by elapse
  // milliseconds (the sparks stop at its end), and fires them for 500 ms on
  // a new press of user 0's action button 4.
  void UpdateParticles(int32_t elapse);
  // Every emitter gets the drag and is woken (or put to sleep); the sparks
  // stop by themselves after time milliseconds (0: not by themselves).
  void EnableParticles(bool enabled, int32_t time);
  // Every emitter and its node are let go, until the next InitParticles.
  void ReleaseParticles();
  // The emitters, then both packages.
  void ReleaseResources();
  // Sets whether the emitters must be rebuilt; with kill the emitter list is
  // forgotten (its emitters must have been let go).
  void clean(bool init, bool kill);
#if ORBIAN_RELEASE_BUILD
  // The sparks follow the picture: an offset added to every emitter's place
  // (w 0).  A null pointer changes nothing.  True.
  bool MoveParticles(pvector* pvPosition);
  const pvector& GetOffset() const { return m_vOffset; }
#endif

  int32_t GetNumEmitters() const { return m_numparticleemitters; }
  tQFEmitter* GetEmitter(int32_t Index) const {
    return Index >= 0 && Index < m_numparticleemitters ? m_pppuzzelparticels[Index] : nullptr;
  }
  int32_t GetBlastTime() const { return m_particleblasttime; }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool bEnabled) { m_enabled = bEnabled; }
  // Null stops the reports.
  void SetObserverForTest(tJigsawParticleObserver* pObserver) { m_pObserver = pObserver; }

 private:
  // Reports a call from outside to the observer; the calls made while one
  // runs are the sparks' own.
  class tOuterCall {
   public:
    tOuterCall(JigsawParticle& rOwner, const char* pName, const std::string& Arguments = std::string());
    ~tOuterCall() { --m_rOwner.m_CallDepth; }
    tOuterCall(const tOuterCall&) = delete;
    tOuterCall& operator=(const tOuterCall&) = delete;

   private:
    JigsawParticle& m_rOwner;
  };

  void BuildEmitters();
  void PlaceEmitters();
  // Whether user 0's action button 4 is newly pressed this update.
  bool Button4Pressed();

  bool m_enabled = true;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  float m_PieceSizeX = 0.0f;
  float m_PieceSizeY = 0.0f;
  tQFWorldNode_Base* m_pWorldNode = nullptr;
  bool m_init = false;
  tLMFile* m_pLMFileParticleTextures = nullptr;
  tLMFile* m_pLMFileParticleModels = nullptr;
  tQFEmitter* m_pppuzzelparticels[MAX_EMITTERS] = {};
  int32_t m_numparticleemitters = 0;
  int32_t m_particleblasttime = 0;
#if ORBIAN_RELEASE_BUILD
  pvector m_vOffset;
#endif
  // Each emitter's node and place (before the offset).
  tQFWorldNode_List* m_pNodes[MAX_EMITTERS] = {};
  pvector m_vPlaces[MAX_EMITTERS];
  bool m_bButton4Held = false;
  tJigsawParticleObserver* m_pObserver = nullptr;
  int32_t m_CallDepth = 0;
};

// The one success-spark object of the game.
extern JigsawParticle g_jigsawparticle;
inline JigsawParticle* GetJigsawParticle() { return &g_jigsawparticle; }
