// The slide puzzle's shared assets: the instanced tile model, the cover
// models of the complete picture and the frame models, loaded once at
// start-up into the asset group "//SlidePuzzle".
//
//   tSlidePuzzleAssets::LoadAssets();                        // start-up: queues both packages
//   tQFModel* pTile = tSlidePuzzleAssets::Instance()->GetTileModel();
//   pvector vSize; tSlidePuzzleAssets::Instance()->GetTileSize(vSize);
//
// The tile model is instanced for 100 tiles with the streams position,
// texture offset, texture scale and colour (eight words a tile); each cover
// model for 100 pieces with a matrix, texture offset, scale and colour
// (21 words a piece).
//
// The engine's morph-loader callback is given only a model's name as that
// model's load starts, before the model exists.  So the hook installed for the
// package's load only records which models are to be instanced (names
// compared without case); when the package's load returns, still inside the
// loading manager's custom step, each recorded model is found in the group and
// given its instancing, and the hook is removed.
#pragma once

#include <cstdint>

#include "LoadingManager/LoadingManager.h"
#include "QFModel/QFModel.h"
#include "Util/ValueTypes.h"

enum tPuzzleSides : int32_t {
  PUZZLE_SIDE_TOP = 0,
  PUZZLE_SIDE_LEFT = 1,
  PUZZLE_SIDE_BOTTOM = 2,
  PUZZLE_SIDE_RIGHT = 3,
  PUZZLE_SIDE_MAX = 4,
};

enum tPuzzleCorners : int32_t {
  PUZZLE_CORNER_TOPLEFT = 0,
  PUZZLE_CORNER_TOPRIGHT = 1,
  PUZZLE_CORNER_BOTTOMLEFT = 2,
  PUZZLE_CORNER_BOTTOMRIGHT = 3,
  PUZZLE_CORNER_MAX = 4,
};

class tSlidePuzzleAssets {
 public:
  static constexpr const char* ASSET_GROUP = "//SlidePuzzle";
  static constexpr const char* TEXTURE_PACKAGE = "activities//slider//s_01_p_01_textures";
  static constexpr const char* MODEL_PACKAGE = "activities//slider//s_01_p_01_models";
  static constexpr const char* TILE_MODEL = "s_01_p_01";
  static constexpr const char* COVER_CENTRE_MODEL = "cover_middle";
  static constexpr const char* FRAME_EDGE_MODEL = "s_01_frame_02";
  static constexpr const char* FRAME_CORNER_MODEL = "s_01_frame_01";
  static constexpr int32_t MAX_INSTANCES = 100;
  // The instance streams, in the model back end's codes, ended by -128.
  static const int8_t TILE_STREAMS[5];
  static const int8_t COVER_STREAMS[5];
  static const char* const aszCompleteEdgeModels[PUZZLE_SIDE_MAX];
  static const char* const aszCompleteCornerModels[PUZZLE_CORNER_MAX];

  // The assets, made on first use.
  static tSlidePuzzleAssets* Instance();
  // Queues both packages (start-up), once; their loads are held for the run.
  static void LoadAssets();
  // The custom step of the model package's load (loading thread).
  static tLMFileResult LMLoadAssets(tLMCustomLoadParams& rParams);

  tQFModel* GetTileModel() const { return m_pTileModel; }
  tQFModel* GetCoverEdgeModel(int32_t eEdge) const {
    return eEdge >= 0 && eEdge < PUZZLE_SIDE_MAX ? m_pCoverSides[eEdge] : nullptr;
  }
  tQFModel* GetCoverCornerModel(int32_t eEdge) const {
    return eEdge >= 0 && eEdge < PUZZLE_CORNER_MAX ? m_pCoverCorners[eEdge] : nullptr;
  }
  tQFModel* GetCoverCenterModel() const { return m_pCoverCenter; }
  void GetTileSize(pvector& rvSize) const { rvSize = m_vTileSize; }

  // Loads the model package now with the hook, instances the models and finds
  // them (what the custom step does; tests call it on the main thread).
  bool LoadModels(const char* pFile, tQFAssetBlock* pBlock);
  // The same in two halves around a load into the current group.
  void BeginModelLoad();
  void EndModelLoad();
  // Finds the models of the tables in the current group.
  void FindModels();

 private:
  tQFModel* m_pTileModel = nullptr;
  tQFModel* m_pCoverSides[PUZZLE_SIDE_MAX] = {};
  tQFModel* m_pCoverCenter = nullptr;
  tQFModel* m_pCoverCorners[PUZZLE_CORNER_MAX] = {};
  pvector m_vTileSize;
  tQFModel::tMorphLoader m_MorphLoader;
  // The two packages' loads, held for the run: their asset blocks own the
  // models and pictures that the boards use.
  tLMFile* m_pTextureFile = nullptr;
  tLMFile* m_pModelFile = nullptr;
};
