// An overlay: a 2D presentation exported as a file, its nodes (geometry,
// strings and menu lists) animated frame by frame, organised into groups,
// coloured and textured through materials, with a draw order per frame, and
// placed on the 640 × 480 virtual screen by a viewport fit.
//
//   tOverlay* pFade = tOverlay::Load("GUI/Overlays/transition_fade.dat");   // null when refused
//   pFade->SetViewport(1280, 720, 640, 480, tOverlay::FIT_INSIDE);
//   tOverlay::Release(pFade);
//
// The file is little-endian and read field by field (FILE_VERSION 3010 is the
// current form; 3000 to 3009 load with a report, anything else is refused).
// Every count and per-frame array is checked against the bytes left before
// anything is claimed, and every stored link must be -1 or inside its array:
// a file that breaks either gives null with a report naming the file and the
// field.  The loader keeps the structure; nothing draws or animates it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QF2D/QF2DTypes.h"

class tQFBitmap;

class tOverlay {
 public:
  static constexpr int32_t OBSOLETE_VERSION = 3000;  // the oldest version read
  static constexpr int32_t PACKED_VERTEX_VERSION = 3000;  // vertices packed in one word
  static constexpr int32_t FILE_VERSION = 3010;
  static constexpr int32_t NAME_SIZE = 32;
  // Fit modes and alignments of SetViewport.
  enum : uint32_t {
    ALIGN_LEFT = 0x01,
    ALIGN_RIGHT = 0x02,
    ALIGN_TOP = 0x08,
    ALIGN_BOTTOM = 0x10,
    FIT_INSIDE = 0x40,
    FIT_FILL = 0x80,
  };
  // The virtual screen the overlay is placed on.
  static constexpr float SCREEN_WIDTH = 640.0f;
  static constexpr float SCREEN_HEIGHT = 480.0f;
  static constexpr uint16_t STRING_OWNS_TEXT = 0x8000;

  struct tVert {
    int16_t X = 0, Y = 0, Alpha = 0;
  };
  struct tPos {
    int16_t X = 0, Y = 0;
  };
  struct tBound {
    tPos m_Min, m_Max;
  };
  struct tFace {
    uint16_t v0 = 0, v1 = 0, v2 = 0, spare = 0;
  };
  struct tUV {
    int16_t U = 0, V = 0;
  };
  struct tFaceData {
    uint16_t m_NumVerts = 0, m_NumFaces = 0;
    std::vector<tVert> m_pVerts;
    std::vector<tFace> m_pFaces;
  };
  struct tMapping {
    uint16_t m_nTVerts = 0, m_nTFaces = 0;
    std::vector<tUV> m_pTVerts;
    std::vector<tFace> m_pTFaces;
  };
  struct tMappingData {
    uint32_t m_nMaps = 0;
    std::vector<tMapping*> m_pMaps;
  };
  struct tFrame {
    tFaceData* m_pFaceData = nullptr;
    tMappingData m_MappingData;
  };
  struct tTexture {
    char m_Name[NAME_SIZE + 1] = {};
    tQFBitmap* m_pBitmap = nullptr;  // held without a reference
  };
  struct tTextureInstance {
    tTexture* m_pTexture = nullptr;
    int32_t m_TextureIndex = -1;  // as read, linked into m_pTexture
    uint16_t m_MappingChannel = 0;
    uint16_t m_BlendMode = 0;
    std::vector<uint8_t> m_pAmount;  // one byte per frame of the material
  };
  struct tMaterial {
    char m_Name[NAME_SIZE + 1] = {};
    uint32_t m_nFrames = 0;
    std::vector<uint8_t> m_pRGBStream;  // 4 bytes per frame
    uint32_t m_nTextures = 0;
    std::vector<tTextureInstance> m_pTextures;
  };
  struct tFont {
    char m_Name[NAME_SIZE + 1] = {};
    float m_fSize = 0.0f;
    void* m_pFont = nullptr;  // filled by the font hook
  };
  struct tDataRow {
    uint32_t m_NumItems = 0;
    uint32_t m_Entries[10] = {};
  };
  struct tNode;
  struct tGroup {
    int32_t m_GroupID = 0;
    uint32_t m_Flags = 0;
    uint32_t m_SliderTime = 0;
    float m_fSliderFrame = 0.0f;
    float m_fSliderMinFrame = 0.0f, m_fSliderMaxFrame = 0.0f;
    float m_fSliderValue = 0.0f, m_fSliderMinValue = 0.0f, m_fSliderMaxValue = 0.0f;
    tNode* m_pNodes = nullptr;
    tNode* m_pSelectableNodes = nullptr;
    tNode* m_pCurrentNode = nullptr;
    tGroup* m_pParent = nullptr;
    tGroup* m_pChildren = nullptr;
    tGroup* m_pPrev = nullptr;
    tGroup* m_pNext = nullptr;
    int32_t m_Links[7] = {};  // as read: first, selectable, current node; parent, child, prev, next group
  };
  struct tList {
    float m_vMenuOffset[2] = {};
    uint16_t m_Flags = 0;
    uint16_t m_FontIndex = 0;
    uint8_t m_nItems = 0, m_Selected = 0, m_Disabled = 0, m_Inactive = 0;
    int16_t m_OffsetX = 0, m_OffsetY = 0;
    tNode* m_pHighlight = nullptr;
    int32_t m_HighlightIndex = -1;
    void Reset();
    void SetSelected(uint8_t Item) { m_Selected = Item; }
  };
  struct tString {
    char m_ID[NAME_SIZE + 1] = {};
    char* m_pText = nullptr;
    uint16_t m_Flags = 0;
    uint16_t m_Font = 0;
    ~tString() { ReleaseText(); }
    void SetFlag(uint16_t Flag, bool bOn);
    bool GetFlag(uint16_t Flag) const { return (m_Flags & Flag) != 0; }
    void ReleaseText();
  };
  enum tNodeType : uint32_t { NODE_LIST = 0, NODE_STRING = 1 };
  struct tNode {
    char m_Name[NAME_SIZE + 1] = {};
    std::vector<tVert> m_pPos;      // per frame
    std::vector<tBound> m_pBounds;  // per frame
    float m_fOffsetX = 0.0f, m_fOffsetY = 0.0f;
    uint32_t m_Flags = 0;
    float m_fDisplayFrame = 0.0f, m_fDesiredFrame = -1.0f;
    uint16_t m_ActiveStart = 0, m_ActiveEnd = 0;
    tNode* m_pParent = nullptr;
    tNode* m_pSibling = nullptr;
    tNode* m_pChild = nullptr;
    tNode* m_pNextInGroup = nullptr;
    tNode* m_pPrevSelectable = nullptr;
    tNode* m_pNextSelectable = nullptr;
    tNode* m_pClipNode = nullptr;
    tGroup* m_pGroup = nullptr;
    tGroup* m_pSelectGroup = nullptr;
    // As read: parent, sibling, child, group, next in group, select group,
    // previous selectable, next selectable, clip node.
    int32_t m_Links[9] = {};
    char m_SelectFn[NAME_SIZE + 1] = {};
    char m_GotoScreen[NAME_SIZE + 1] = {};
    uint16_t m_SelectFrame = 0, m_Value = 0;
    uint32_t m_NumMaterials = 0;
    uint64_t m_Materials = 0;
    uint32_t m_NodeType = 0;
    tList* m_pList = nullptr;
    tString* m_pString = nullptr;
    uint32_t m_NumUniqueFaceData = 0;
    std::vector<tFaceData> m_pUniqueFaceData;
    uint32_t m_NumUniqueMappingData = 0;
    std::vector<tMapping> m_pUniqueMappingData;
    std::vector<tFrame> m_pFrames;
    int32_t m_GroupReference = -1;
    float m_fReferenceTime = 0.0f;
    float m_fAlpha = 1.0f;
    tOverlay* m_pOverlay = nullptr;

    tNode() = default;
    ~tNode();
    tNode(const tNode&) = delete;
    tNode& operator=(const tNode&) = delete;
    uint32_t GetType() const { return m_NodeType; }
    void SetAlpha(float Alpha) { m_fAlpha = Alpha; }
  };

  typedef void (*tFontCallback)(tFont* pFont);
  typedef void (*tLocalisationCallback)(tString* pString);

  tOverlay();
  ~tOverlay();
  tOverlay(const tOverlay&) = delete;
  tOverlay& operator=(const tOverlay&) = delete;

  // The overlay of that file, or null (unreadable, refused or broken).
  static tOverlay* Load(const char* pFilename);
  static tOverlay* Load2(const char* pFilename);
  // The overlay from bytes in memory (pName names it in reports).
  static tOverlay* LoadFromMemory(const uint8_t* pData, uint32_t Size, const char* pName);
  static void Release(tOverlay* pOverlay);

  void SetViewport(float MovieWidth, float MovieHeight, float RenderWidth, float RenderHeight, uint32_t FitMode);
  const tQF2DBox& GetRenderBox() const { return m_RenderBox; }

  float m_fMovieWidth = 1280.0f, m_fMovieHeight = 720.0f;
  tQF2DBox m_RenderBox{};
  int32_t m_nVersion = 0;
  char m_Filename[64] = {};
  uint32_t m_Alignment = 17;
  uint32_t m_NumFrames = 0;
  float m_fFps = 0.0f;
  uint32_t m_NumGroups = 0, m_NumRootGroups = 0;
  std::vector<tGroup> m_pGroups;
  uint32_t m_NumNodes = 0;
  std::unique_ptr<tNode[]> m_pNodes;
  uint32_t m_NumFonts = 0;
  std::vector<tFont> m_pFonts;
  uint32_t m_NumDataRows = 0;
  std::vector<tDataRow> m_pDataRows;
  uint32_t m_NumMaterials = 0;
  std::vector<tMaterial> m_pMaterials;
  uint32_t m_NumTextures = 0;
  std::vector<tTexture> m_pTextures;
  std::vector<uint16_t> m_pDrawOrder;  // frames × nodes

  static tFontCallback m_pFontCallback;
  static tLocalisationCallback m_pLocalisationCallback;

  class tReader;
  // Everything behind the version word; false with a report when broken.
  bool Load(tReader& rReader, int32_t Version);
  bool LinkNodesAndGroups();
  void FindBitmaps();
  void FindFonts();
  void LocaliseText();
};
