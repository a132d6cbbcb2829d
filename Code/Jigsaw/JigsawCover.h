// The jigsaw's lid: the whole picture laid over the board, fading in and out
// (before the scatter, as the hint and at completion).
//
//   GetJigsawCover()->BeginLoadingCoverResources();  // the screen's set-up
//   GetJigsawCover()->AddCover(pJigsaw);             // the picture and the lid's place
//   GetJigsawCover()->FadeCover(false, 2000);        // fade out over 2 s
//   GetJigsawCover()->UpdateFade(ElapsedMs);         // every frame
//   if (GetJigsawCover()->IsFadeComplete()) ...
//
// The lid is the model "jigsaw_cover" of the group "//Jigsaw" (from
// "activities/jigsaw/set_01_cover_models", one instance of a matrix and a
// texture offset and scale), drawn with the material "jigsaw_cover", whose
// first effect's blend amount and the model's alpha follow the fade.  It
// hangs under the jigsaw's world node while it shows (a node of the same
// name) and leaves it once faded out.
#pragma once

#include <cstdint>

#include "FE/FEUtil.h"
#include "QFModel/QFModel.h"

class JigsawLogic;
class tLMFile;
class tQFBitmap;
class tQFWorldNode_Base;
class tQFWorldNode_List;
struct tLMCustomLoadParams;
enum tLMFileResult : int32_t;

class JigsawCover {
 public:
  static constexpr const char* GROUP = "//Jigsaw";
  static constexpr const char* COVER_NAME = "jigsaw_cover";
  static constexpr const char* TEXTURES_FILE = "activities/jigsaw/set_01_cover_textures";
  static constexpr const char* MODELS_FILE = "activities/jigsaw/set_01_cover_models";
  static constexpr const char* PLACEHOLDER_BITMAP = "//jigsaw/set_01_d_test";
  // The lid is a little larger than the picture, so that no piece edge
  // shows around it.
  static constexpr float EXTENT_SCALE = 1.019f;
  static constexpr float THICKNESS_SCALE = 25.0f;
  static constexpr float REST_HEIGHT = 0.2f;
  static constexpr float CULL_SIZE = 924.0f;

  // Unless started already, makes "//Jigsaw" and loads the lid's textures
  // and (never cached) its model, each model made with one instance.
  void BeginLoadingCoverResources();
  // Lets go of the lid and of both loads (the next begin loads again).
  void ReleaseCoverResources();
  // The custom step of the model load (loading thread).
  static tLMFileResult LMLoadCoverResources(tLMCustomLoadParams& rParams);
  // The picture (the movie's frame when ready, else the current level's
  // puzzle-select picture) on the lid's material, the lid found and placed.
  // False without a picture.
  bool AddCover(JigsawLogic* pJigsaw);
#if ORBIAN_RELEASE_BUILD
  // The release form: bVideo asks for the movie's frame as the picture.
  bool AddCover(JigsawLogic* pJigsaw, bool bVideo);
  // For a jigsaw whose lid has not shown the movie yet: the lid takes the
  // movie's frame (true); false otherwise.
  bool SetCoverBitmapFromVideo(JigsawLogic* pJigsaw);
#endif
  // The lid's material gets the placeholder picture back and the lid leaves
  // the scene.
  void ReleaseCover();
  // Towards full opacity (bFadeIn) or none over TimeMs (0: at once).  False
  // when the lid cannot be attached or detached.
  bool FadeCover(bool bFadeIn, int32_t TimeMs);
  void UpdateFade(int32_t ElapseMs);
  bool IsFadeComplete();
  // Also reports whether the last fade requested was a fade-in.
  bool IsFadeComplete(bool* pbFadeToFullImage);
  // Hangs the lid under the jigsaw's world node: false when the lid is
  // loaded but there is no node (true while no lid is loaded).
  bool AddModel();
  void RemoveModel();
  // The lid's instance: over the group of the first piece, turned as it is,
  // at the jigsaw's highest point while it is played (else 0.2), 1.019 × the
  // picture's extent, its texture cut as the pieces' is.
  void UpdatecoverPosition(JigsawLogic* pJigsaw);

  float GetCurrentAlpha() const { return m_CurrentAlpha; }
  float GetTargetAlpha() const { return m_ToAlpha; }
  bool IsAttached() const { return m_Attached; }
  bool IsVideoImage() const { return m_bIsVideoImage; }
  const tUVTransform& GetUVTransform() const { return UVTransform; }
  void SetAlwaysShowCover(bool bAlways) { m_AlwaysShowCover = bAlways; }

 private:
  bool SetPicture(JigsawLogic* pJigsaw, tQFBitmap* pBitmap, bool bVideo);
  void ApplyAlpha();
  tQFModel* FindCoverModel();
  tQFWorldNode_List* CoverNode();

  tQFWorldNode_Base* m_pWorldNode = nullptr;
  tUVTransform UVTransform;
  bool m_bFadingToFullImage = false;
  bool m_AlwaysShowCover = false;
  tQFModel* m_pCoverModel = nullptr;
  bool m_Attached = false;
  float m_FadeRate = 0.0f;
  int32_t m_FadeTime = 0;
  float m_CurrentAlpha = 0.0f;
  float m_ToAlpha = 0.0f;
  tQFModel::tMorphLoader ML;
  tLMFile* m_pLMFileCoverTextures = nullptr;
  tLMFile* m_pLMFileCoverModels = nullptr;
  bool m_bIsVideoImage = false;
#if ORBIAN_RELEASE_BUILD
  bool m_bCoverFromVideo = false;
#endif
};

JigsawCover* GetJigsawCover();
