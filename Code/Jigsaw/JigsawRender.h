// The jigsaw's renderer: every piece side is one instance of an instanced
// side model (a flat edge, or one gender of one tab shape), each level has a
// model set whose materials carry that level's picture, and each frame the
// instance data of the moved pieces is rewritten.
//
//   tJigsawRender* pRender = tJigsawRender::Get();
//   pRender->BeginLoadingResources();       // the puzzle select, once its boxes show
//   if (pRender->AreAssetsReadyToInit()) pRender->InitJigsawRender();
//   pRender->UpdatePieceData();             // every frame
//
// The models load in the background from "activities/jigsaw/set_01_models"
// into the group "//Jigsaw" (set 1's models, named by GetPieceModelName);
// sets 2 to 7 reference them under their own names with materials of their
// own.  Each model is instanced with a matrix, a texture offset and a texture
// scale (80 bytes an instance).  A piece's texture transform places its home
// cell (row r, column c of a W × H jigsaw) in the set's transform:
//   offset = (translate u + scale u × c / W, translate v + scale v × r / H)
//   scale  = (scale u / W, scale v / H)
// so the side models' texture coordinates run 0 … 1 over one cell (a tab
// reaches past it into the neighbour's part of the picture).
#pragma once

#include <cstddef>
#include <cstdint>

#include "FE/FEUtil.h"
#include "Jigsaw/JigsawLogic.h"
#include "QFModel/QFModel.h"

class tLMFile;
class tQFAssetBlock;
class tQFAssetGroup;
class tQFBitmap;
class tQFMutex;
struct qfvector;
struct tLMCustomLoadParams;
enum tLMFileResult : int32_t;

class tJigsawRender {
 public:
  static constexpr const char* GROUP = "//Jigsaw";
  static constexpr const char* TEXTURES_FILE = "activities/jigsaw/set_01_textures";
  static constexpr const char* MODELS_FILE = "activities/jigsaw/set_01_models";
  static constexpr const char* DEFAULT_BITMAP = "//gui/loading/yellow";
  static constexpr const char* PADLOCK_BITMAP = "//menu/Jigsaw/jigsaw_image_!2!";
  static constexpr int32_t NUM_SETS = 7;
  static constexpr int32_t NUM_SIDES = 4;
  static constexpr int32_t NUM_VARIANTS = 2;
  static constexpr int32_t MAX_CODES = 128;
  // Instances may lie anywhere over the board: the models' cull box.
  static constexpr float CULL_SIZE = 924.0f;

  struct ModelSet {
    tUVTransform m_UVTransform;
    uint32_t m_NumPieces = JIGSAW_NUM_PIECE_SHAPES;
    uint32_t m_TotalModels = 0;
    int32_t m_ModelNameHash[MAX_CODES * NUM_VARIANTS] = {};
    uint8_t m_InstanceTotal[MAX_CODES] = {};
    uint8_t m_InstanceCount[MAX_CODES] = {};
    uint8_t m_Piece[MAX_CODES * NUM_VARIANTS] = {};
    uint8_t m_Gender[MAX_CODES * NUM_VARIANTS] = {};
    uint8_t m_Part[MAX_CODES * NUM_VARIANTS] = {};
    tQFModel* m_pModels[MAX_CODES][NUM_VARIANTS] = {};
    bool m_IsVideo = false;
    bool m_Changes = false;
  };

  // The renderer, made on first use.
  static tJigsawRender* Get();
  // Whether Get has made it already.
  static bool Exists();

  // The mutex "JisgawLoadingMutex" (made on first use) under which the
  // loading thread writes the loading flag; the screens try-lock it to read.
  static tQFMutex* GetMutex();
  bool IsLoadingFiles() const { return m_LoadingFiles; }

  // Unless already started: makes "//Jigsaw" and loads the textures and
  // (never cached) the models of the jigsaw manager's current series and
  // kind, and the success sparks under the jigsaw's world node.
  void BeginLoadingResources();
  // Both files have finished loading and the sparks are loaded.
  bool AreResourcesLoaded();
  // Drops both files and the sparks (the next begin loads again).
  void BeginUnloadingResources();
  // Whether the files are held (a load was begun and not dropped).
  bool IsLoadRequested() const { return m_pLMFileModels != nullptr; }

  // The custom step of the model load (loading thread).
  static tLMFileResult LMLoadResourcesFn(tLMCustomLoadParams& rParams);
  bool LMLoadResources(tQFAssetGroup* pGroup, const char* pFilename, tQFAssetBlock* pBlock);
  // The instances a model of the package gets: its shape code's largest
  // total over the sets, 1 for "jigsaw_cover", 0 for any other name.
  int32_t GetNumInstacesForModel(const char* pName) const;
  // Counts, per set and shape code, the instances the series' pieces need:
  // every piece with bForAllInSeries (the totals grow with it), else the
  // pieces in play, which get their instance slots.
  void CountInstancesForJigsaw(int32_t SeriesIndex, bool bSquarePuzzle, bool bForAllInSeries);
  // Takes the models and materials of all seven sets; false when the
  // default picture or a material is missing.
  bool CreateResources();

  // Creates the resources for the current jigsaw and gives every enabled
  // level its picture; false on failure (the manager tries again).
  bool InitJigsawRender();
  // Every other level's puzzle-select picture has loaded, and the movie has
  // its first frame when the current puzzle has one.
  bool AreAssetsReadyToInit();
  // Puts the picture on every material of a set (isvideo: cut to 3:2).
  void SetPieceBitmap(tQFBitmap* pBitmap, int32_t PieceSet, bool bIsVideo);
  // Whether a model set shows a movie picture.
  bool IsSetUsingVideo(int32_t PieceSet) const;
  // The movie's frame, null without a movie.
  tQFBitmap* GetBitmapFromVideo();
  static void CalcUVTransform(tUVTransform* pTransform, tQFBitmap* pBitmap);
  // Each takes a reference and returns the picture (null when not loaded).
  tQFBitmap* GetDefaultBitmap();
  tQFBitmap* GetPadLockBitmap();

  // The collision, the instance data and the sparks, once a frame.
  bool UpdateJigsawRender(int32_t Elapse);
  // Rewrites the instance data of the changed pieces in play.
  void UpdatePieceData();
  // Hangs the models under the jigsaw's world node (bDetach: takes them off).
  void AddPieceModelsToJigsawNode(bool bDetach);
  void RemovePieceModelsToJigsawNode() { AddPieceModelsToJigsawNode(true); }
  // Lets go of every model (bInit: only forgets the pointers).
  void KillModels(bool bInit);
  // Widens a model's cull box to Width × Height × Depth about its origin.
  static void SetNewModelBounds(tQFModel* pModel, float Width, float Height, float Depth);
  void ReleaseJigsawResources();
  bool InitGhostPieces() { return true; }
  // The bounding box of one side model of a model set (shape code, variant
  // 0 or 1); false when the set has no such model.
  bool GetSideModelBounds(int32_t PieceSet, int32_t ShapeCode, int32_t Variant, qfvector& rMin, qfvector& rMax);

  // "s_%02d_p_%02d_%s%s_%s" (set 1-based, tab shape, e/f/m, "2" for a side's
  // second model, side letter), or the material's "s_%02d_p_%02d_%s".
  static void GetPieceModelName(char* pBuffer, size_t Size, int32_t Set, int32_t Piece, int32_t Part, int32_t Gender,
                                bool bShort, bool bSecond);
  // The shape code of (tab shape, gender, side): the model index.
  static int32_t ModelIndex(int32_t Piece, int32_t Gender, int32_t Side) {
    return Piece == 0 ? Side : 4 + 8 * (Piece - 1) + 4 * Gender + Side;
  }
  const ModelSet& GetModelSet(int32_t Set) const { return m_PieceSets[Set]; }
  bool IsRenderEnabled() const { return m_RenderEnabled; }

  ModelSet m_PieceSets[NUM_SETS];
  bool m_RenderEnabled = false;
  // The pieces are in the scene.
  bool m_AddedToScene = false;
  tQFBitmap* m_pDefaultBitmap = nullptr;
  tQFBitmap* m_pPadLockBitmap = nullptr;
  bool m_LoadingFiles = false;
  tQFModel::tMorphLoader ML;
  bool m_DrawCollision = false;
  tLMFile* m_pLMFileTextures = nullptr;
  tLMFile* m_pLMFileModels = nullptr;

 private:
  // The boxes of set 1's side models as the package gave them (every set
  // shares their shapes), read once the package has loaded: the scene later
  // widens the models' own boxes for culling.
  struct tSideBound {
    qfvector m_Min;
    qfvector m_Max;
    bool m_bSet = false;
  };
  tSideBound m_SideBounds[MAX_CODES][NUM_VARIANTS];

  void SetLoadingFiles(bool bLoading);
  void HashModelNames();
  void InitialiseHookedModels();
  bool CreateSetMaterials();
  void CreateSetModels(int32_t Set);
  tQFModel* CreateSetModel(int32_t Set, int32_t Code, int32_t Variant);
  void SetJigsawBitmaps();
  void WritePieceInstances(ModelSet& rSet, const JigsawLogic& rJig, int32_t PieceIndex);
  int32_t FindCode(int32_t Hash) const;
};
