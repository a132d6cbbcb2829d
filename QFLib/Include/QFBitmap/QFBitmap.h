// The portable half of the bitmap asset ('BMAP'): one texture, the sprite
// inside it, how it is filtered and wrapped, and how it draws itself in 2D.
//
//   tQFBitmap* pLogo = tQFBitmap::Find("menus/logo");   // one reference, or null
//   if (pLogo) {
//     pLogo->Plot(100.0f, 80.0f, tQFBitmap::PLOTMODULATEALPHA, 0xFFFFFFFF);
//     tQF2DBox Frame = {{40, 40}, {600, 200}};
//     pLogo->PlotScaled(Frame, tQFBitmap::PLOTMODULATEALPHA, 0xFFFFFFFF, 1.0f);  // borders keep their size
//     pLogo->DecRef();
//   }
//
// The console half (QFBitmap/WIIBitmap.h) owns the texels and is the class
// the asset pool makes for 'BMAP'.  A bitmap may carry an extra-information
// block: slices (a picture stored as several bitmaps, each drawn at its own
// offset), guidelines (two or four lines that split it into three or nine
// cells, so that a scaled plot stretches only the middle) and a grid.
//
// Threads: headers load on the loading thread, one asset at a time; plotting
// is for the main (graphics) thread only.
#pragma once

#include <cstdint>

#include "QF2D/QF2DTypes.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFAsset/QFPreview.h"

class tQFAssetBlock;

class tQFBitmap : public tQFAssetReferenceable {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("BMAP");

  // The filter byte: the mode in bits 0-1, the anisotropy in bits 2-4.
  enum tQFFilterMode : uint8_t {
    FILTER_NONE = 0,
    FILTER_BILINEAR = 1,
    FILTER_TRILINEAR = 2,
    FILTER_CONVOLUTION = 3,
    FILTER_ANISOTROPIC1 = 0x04,
    FILTER_ANISOTROPIC2 = 0x08,
    FILTER_ANISOTROPIC3 = 0x0C,
    FILTER_ANISOTROPIC4 = 0x10,
  };
  static constexpr uint8_t FILTER_ANSIOTROPICMASK = 7;
  static constexpr uint8_t FILTER_ANSIOTROPICSHIFT = 2;

  enum tQFCompressionType : uint8_t {
    COMPRESSION_NONE = 0,
    COMPRESSION_DXT1 = 1,
    COMPRESSION_DXT2 = 2,
    COMPRESSION_DXT3 = 3,
    COMPRESSION_DXT4 = 4,
    COMPRESSION_DXT5 = 5,
    COMPRESSION_GT = 6,
    COMPRESSION_S3TC = 7,
    COMPRESSION_FAST = 8,
    COMPRESSION_SLOW = 9,
    COMPRESSION_4X4 = 10,
    COMPRESSION_4X4_LINEAR = 11,
    COMPRESSION_PVRTC4 = 12,
    COMPRESSION_PVRTC2 = 13,
    COMPRESSION_PHOTO = 14,
    COMPRESSION_NUMTYPES = 15,
  };

  // What a bitmap is for.
  enum tQFBitmapType : uint8_t {
    BITMAP_NORMAL = 0,
    BITMAP_SPRITE = 1,  // the sprite occupies the top-left of its texture
    BITMAP_BUMPMAP = 2,
    BITMAP_ENVMAP = 3,
    BITMAP_BACKGROUND = 4,
    BITMAP_EDITABLE = 5,
    BITMAP_DYNAMICNOTUSED = 6,
    BITMAP_RAWINDEXED8 = 7,
    BITMAP_RENDERBUFFER = 8,
    BITMAP_LIGHTMAP = 9,
    BITMAP_SPRITE2 = 10,
    BITMAP_SIGNEDDISTANCE = 11,
    BITMAP_CUBE = 12,
    BITMAP_CUBE_RENDERBUFFER = 13,
    BITMAP_MOVIE = 14,
  };

  // Bits of m_ExtraInfo.  The grid bits count only beside EXTRA_SLICES.
  enum : uint8_t {
    EXTRA_SLICES = 1,
    EXTRA_GUIDELINES = 2,
    EXTRA_GRID_TABLE = 4,  // a grid with a table of 16-bit cells
    EXTRA_GRID = 8,        // a grid without one
  };

  // Plot types; 1 to 5 are the 2D layer's (tQF2DPlotType) and are passed on
  // as they are.
  enum tPlotType : int32_t {
    PLOTSOLID = 1,
    PLOTMODULATE = 2,
    PLOTMODULATEALPHA = 3,
    PLOTADDMODULATE = 4,
    PLOTADDMODULATEALPHA = 5,
    PLOTBLEND = 6,
  };

  // A line that splits the bitmap: a texel column, or a row when
  // m_Horizontal is non-zero.
  struct tGuideline {
    int16_t m_Position;
    int16_t m_Horizontal;
  };

  // A texel rectangle to plot, with a colour per corner.
  struct tSubSet {
    float m_LeftTexel;
    float m_TopTexel;
    float m_RightTexel;
    float m_BottomTexel;
    uint32_t m_TopLeftCombiner;
    uint32_t m_BottomLeftCombiner;
    uint32_t m_TopRightCombiner;
    uint32_t m_BottomRightCombiner;
  };

  // The type record of bitmaps; the console's record derives from it and is
  // the one registered.
  class tType : public tQFAsset::tType {
   public:
    tType() : tQFAsset::tType(TypeID, "Bitmap") {}
  };

  // Plotting follows slices of slices this deep at most.
  static constexpr int32_t MAX_SLICE_DEPTH = 4;
  // The largest side a texture may have.
  static constexpr int32_t MAX_SIDE = 1024;
  // Loading-memory setting bytes a header may carry.
  static constexpr int32_t MAX_LOADING_MEMORY_SETTINGS = 12;

  explicit tQFBitmap(const char* pName);
  // Drops the slices' references; frees the extra information and the grid.
  ~tQFBitmap() override;

  // The loaded bitmap of that name, with a reference; null when it is not
  // loaded (nothing is made).
  static tQFBitmap* Find(const char* pName);

  // Run-time bitmaps: format 0 RGB565, 2 RGBA8, 3 I4, 4 I8, 5 IA8; any other
  // makes nothing.  Defined with the console half.
  static tQFBitmap* CreateBitmap(const char* pName, int32_t Width, int32_t Height, int32_t Type, int32_t Format,
                                 const void* pImage, void* pPalette);

  // --- Header fields ---
  int16_t GetWidth() const { return m_Width; }
  int16_t GetHeight() const { return m_Height; }
  int16_t GetSpriteWidth() const { return m_SpriteWidth; }
  int16_t GetSpriteHeight() const { return m_SpriteHeight; }
  int16_t GetOriginX() const { return m_OriginX; }
  int16_t GetOriginY() const { return m_OriginY; }
  uint8_t GetColourDepth() const { return m_ColourDepth; }
  uint8_t GetAlpha() const { return m_Alpha; }
  uint8_t GetFilterMode() const { return m_FilterMode; }
  uint8_t GetCompressionType() const { return m_CompressionType; }
  uint8_t GetMipMapMode() const { return m_MipMapMode; }
  uint8_t GetNumMipMaps() const { return m_NumMipMaps; }
  uint8_t GetMipMapWidth() const { return m_MipMapWidth; }
  uint8_t GetNumChannels() const { return m_NumChannels; }
  uint8_t GetExtraInfo() const { return m_ExtraInfo; }
  tQFBitmapType GetBitmapType() const { return static_cast<tQFBitmapType>(m_BitmapType); }
  bool GetClampX() const { return m_ClampX != 0; }
  bool GetClampY() const { return m_ClampY != 0; }
  bool IsDynamic() const { return m_Dynamic != 0; }
  void SetFilterMode(signed char Mode) { m_FilterMode = static_cast<uint8_t>(Mode); }
  void SetClamp(signed char X, signed char Y) {
    m_ClampX = static_cast<uint8_t>(X);
    m_ClampY = static_cast<uint8_t>(Y);
  }

  // --- Extra information ---
  int32_t GetNumSlices() const;
  // Slice Index (null outside the slices, or for a slice that was missing).
  tQFBitmap* GetSlice(int32_t Index) const;
  int32_t GetNumGuidelines() const;
  // Guideline Index; null outside the guidelines.
  const tGuideline* GetGuideline(int32_t Index) const;
  int32_t GetColumns() const { return m_Columns; }
  int32_t GetRows() const { return m_Rows; }
  const uint16_t* GetScreenData() const { return m_pScreenData; }
  // Drops the slices' references and frees the extra-information block and
  // the cell table (a header load starts with this; so does the destructor).
  void ReleaseExtraInfo();
  // The loading-memory settings of the calling thread's last header load.
  static const uint8_t* GetLoadingMemorySettings() { return m_LoadingMemorySettings; }

  // --- Asset slots ---
  void Preview(float& rX, float& rY) override;
  // Back to the defaults (clamps 1, channels 4) from m_Width to m_Dynamic,
  // the grid cleared; the extra information stays.
  void Reset() override;
  // The header (versions 2 to 4); false for any other version and for a
  // header the record cannot hold.
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  // Copies the sizes and the bytes from m_WidthPower to m_Dynamic.
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;

  // --- Console slots ---
  virtual tQFBitmap* CreateFromRenderBuffer(const char* pName, int32_t Format, bool bFlag);
  virtual bool ConvertToShadowMap(int32_t Mode, unsigned char* pData) = 0;
  virtual bool ConvertToBoundaryMap() = 0;
  virtual void ConvertToDynamicMap();
  virtual void GrabScreen(int32_t X, int32_t Y);
  virtual void SetNumMipMaps(int32_t Count);

  // --- 2D drawing (main thread; coordinates in the 640 × 480 2D space) ---
  // The sprite with its origin at (X, Y); a sliced bitmap plots each slice.
  void Plot(float X, float Y, tPlotType PlotType, uint32_t Colour);
  // The sprite centred on the screen.
  void PlotAsBG(tPlotType PlotType, uint32_t Colour);
  // Stretched over the box; guidelines keep the border cells TexelSize
  // screen units per texel.
  virtual void PlotScaled(const tQF2DBox& rBox, tPlotType PlotType, uint32_t Colour, float TexelSize);
  // Stretched over the box with its UVs and corner colours.
  virtual void PlotScaled(const tQF2DBoxColUV* pBox, tPlotType PlotType);
  // The sub-set's texels into the box, clipped to the sprite.
  void PlotSubSet(const tSubSet* pSubSet, const tQF2DBox* pBox, tPlotType PlotType);

  // Bytes of the texels: width × height × depth / 8.
  virtual int32_t GetDataSize();

  // Col1 moved toward Col2 by Ratio (0 to 1), channel by channel, in 16.16
  // fixed point.
  static uint32_t ClipColour(uint32_t Col1, uint32_t Col2, float Ratio);
  // The display name of a platform tag ("Wii" for 'Rev\0', "Unknown" for a
  // tag it does not know).
  static const char* GetPlatformTypeName(uint32_t Tag);

  // Lines of the development preview: the header fields.  Gap is the space
  // before the line.
  virtual void PreviewLines(tPreviewLineFn pFn, void* pUser);

 protected:
  // Tests give run-time bitmaps header fields that only files carry
  // (Tests/Support/TestBitmaps.h); nothing else uses it.
  friend class tQFBitmapTestAccess;

  // The extra-information block: the counts, then the slices (one reference
  // each), then the guidelines.  Sized with sizeof for the host's pointers.
  struct tExtraInfoBlock {
    uint16_t m_NumSlices;
    uint16_t m_NumGuidelines;
    tQFBitmap** m_ppSlices;
    tGuideline* m_pGuidelines;
  };

  int16_t m_Width = 0;
  int16_t m_Height = 0;
  int16_t m_SpriteWidth = 0;
  int16_t m_SpriteHeight = 0;
  int16_t m_OriginX = 0;
  int16_t m_OriginY = 0;
  uint8_t m_WidthPower = 0;
  uint8_t m_HeightPower = 0;
  uint8_t m_FilterMode = FILTER_NONE;
  uint8_t m_CompressionType = COMPRESSION_NONE;
  uint8_t m_ColourDepth = 0;
  uint8_t m_Alpha = 0;
  uint8_t m_ClampX = 1;
  uint8_t m_ClampY = 1;
  uint8_t m_BitmapType = BITMAP_NORMAL;
  uint8_t m_MipMapMode = 0;
  uint8_t m_NumMipMaps = 0;
  uint8_t m_TempVar = 0;
  uint8_t m_MipMapWidth = 0;
  uint8_t m_NumChannels = 4;
  uint8_t m_Dynamic = 0;
  uint8_t m_ExtraInfo = 0;
  uint8_t m_PSPFormat = 0;
  tExtraInfoBlock* m_pExtraInfo = nullptr;
  int32_t m_Columns = 0;
  int32_t m_Rows = 0;
  uint16_t* m_pScreenData = nullptr;

  // Filled by every header load; read by nothing else.  One per thread: each
  // loading thread reads its own headers.
  static thread_local uint8_t m_LoadingMemorySettings[16];

 private:
  // Reads the extra information of a header; false when the record cannot
  // hold what it announces.
  bool LoadExtraInfo(tQFAssetFile& rFile, int32_t Remaining);
  void PlotSubSetDepth(const tSubSet* pSubSet, const tQF2DBox* pBox, tPlotType PlotType, int32_t Depth,
                       bool& rReported);
};

// A quad of four points (top-left, bottom-left, top-right, bottom-right) as
// a textured strip.
void QF2D_PlotTexturedQuad(tQFBitmap* pBitmap, const tQF2DCoordColUV* pCoords, tQFBitmap::tPlotType PlotType);

// A package of bitmaps loaded into its own group (the name without a leading
// '|', '#' or '!', under the root); null when it cannot be loaded.  The
// caller's current group is kept.
tQFAssetBlock* QFBitmap_LoadMaps(const char* pName);
// Releases every asset of the block, deletes its group when that is left
// empty, and deletes the block.
void QFBitmap_ReleaseMaps(tQFAssetBlock* pBlock);
