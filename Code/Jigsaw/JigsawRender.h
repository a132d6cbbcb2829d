// The jigsaw's renderer: the pieces' models and pictures.  Declared here is
// what the jigsaw's logic, flow and collision call of it.
//
//   tJigsawRender* pRender = tJigsawRender::Get();
//   if (pRender->AreAssetsReadyToInit()) pRender->InitJigsawRender();
#pragma once

#include <cstdint>

class tQFBitmap;
class tQFMutex;
struct qfvector;

class tJigsawRender {
 public:
  // The renderer, made on first use.
  static tJigsawRender* Get();

  // The mutex "JisgawLoadingMutex", only ever try-locked, and the flag the
  // loading thread sets under it while files load.
  tQFMutex* GetMutex();
  bool IsLoadingFiles() const;

  bool AreResourcesLoaded();
  // Starts loading the models and pictures of the jigsaw manager's current
  // series and kind in the background (the puzzle select screen, once its
  // boxes show), and drops them again (when the player goes back).
  void BeginLoadingResources();
  void BeginUnloadingResources();
  // The padlock a locked puzzle's box shows on its lid; null while the
  // renderer has none (the box then shows the default lid).
  tQFBitmap* GetPadLockBitmap();
  bool AreAssetsReadyToInit();
  bool InitJigsawRender();
  void UpdatePieceData();
  // Adds the piece models to the jigsaw's world node (bDetach: removes them).
  void AddPieceModelsToJigsawNode(bool bDetach);
  void RemovePieceModelsToJigsawNode();
  void SetPieceBitmap(tQFBitmap* pBitmap, int32_t PieceSet, bool bIsVideo);
  // Whether a model set shows a movie picture.
  bool IsSetUsingVideo(int32_t PieceSet) const;
  // Takes a reference to the default picture and returns it.
  tQFBitmap* GetDefaultBitmap();
  bool InitGhostPieces();
  void ReleaseJigsawResources();
  // The bounding box of one side model of a model set (shape code, variant
  // 0 or 1); false when the set has no such model.
  bool GetSideModelBounds(int32_t PieceSet, int32_t ShapeCode, int32_t Variant, qfvector& rMin, qfvector& rMax);

  // The pieces are in the scene.
  bool m_AddedToScene = false;
};
