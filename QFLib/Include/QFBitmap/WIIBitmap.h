// The console half of the bitmap asset: the class the asset pool makes for
// 'BMAP'.  It owns the texels in the console's tiled texture layout (chunk
// 'IMAG') and the 16-bit palette (chunk 'CLUT'), builds the texture and
// palette objects, binds them for drawing, and makes bitmaps at run time.
//
//   tWIIBitmap* pTarget = tWIIBitmap::CreateBitmap("target", 128, 64, GX_TF_RGBA8, false, nullptr, nullptr);
//   uint8_t* pTexels = static_cast<uint8_t*>(pTarget->GetImageData());
//   ... write texels in the console's layout ...
//   DCFlushRange(pTexels, pTarget->GetImageSize(false));   // the layer decodes them again
//   pTarget->UseTexture(GX_TEXMAP0, GX_TLUT0);
//
// Each chunk starts with a platform tag: 'Rev\0' chunks are in the console's
// layout already; chunks exported for other platforms ('PC\0\0', 'PS2\0',
// 'XBOX', 'PSP\0') are converted as they load (WIIBitmapForeign.cpp).
// Texels keep the file's bytes (16-bit texels big-endian); palettes are
// 16-bit values in host order.
//
// Threads: chunks load on the loading thread and do CPU work only; EndLoad
// answers whether the caller is the graphics thread, so the objects are built
// there by Finalise.  UseTexture and plotting are main-thread only.
#pragma once

#include <cstdint>

#include "Platform/GX.h"
#include "QFAsset/QFFourCC.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"

class tWIIBitmap : public tQFBitmap {
 public:
  // Platform tags of the chunks.
  static constexpr uint32_t TAG_REV = QFAsset_FourCC("Rev\0");   // this console
  static constexpr uint32_t TAG_PC = QFAsset_FourCC("PC\0\0");
  static constexpr uint32_t TAG_PS2 = QFAsset_FourCC("PS2\0");
  static constexpr uint32_t TAG_XBOX = QFAsset_FourCC("XBOX");
  static constexpr uint32_t TAG_PSP = QFAsset_FourCC("PSP\0");
  static_assert(TAG_REV == 0x52657600u && TAG_PC == 0x50430000u && TAG_PS2 == 0x50533200u &&
                TAG_XBOX == 0x58424F58u && TAG_PSP == 0x50535000u);

  // The texels ('IMAG'): a platform tag, then the texel data.
  class tIMAG : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("IMAG");
    tIMAG(int32_t UniqueID, tQFAsset& rParent) : tQFAsset::tChunk(UniqueID, rParent) {}
    void Preview(float& rX, float& rY) override;
    int32_t DoGetSize() override;
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;
    ~tIMAG() override;
    void Reset() override;
    tType* GetType() const override;
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  };

  // The palette ('CLUT'): a platform tag, then the entries.
  class tCLUT : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("CLUT");
    tCLUT(int32_t UniqueID, tQFAsset& rParent) : tQFAsset::tChunk(UniqueID, rParent) {}
    void Preview(float& rX, float& rY) override;
    int32_t DoGetSize() override;
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;
    ~tCLUT() override;
    void Reset() override;
    tType* GetType() const override;
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  };

  // The type record: registers the chunk types, then itself with the pool,
  // while the program's static objects are built.
  class tType : public tQFBitmap::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();

  explicit tWIIBitmap(const char* pName);
  ~tWIIBitmap() override;
  tQFAsset::tType* GetType() const override;

  // --- Asset slots ---
  void Preview(float& rX, float& rY) override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool EndLoad(bool ChunkFailed) override;
  void Finalise() override;
  bool ConvertToShadowMap(int32_t Mode, unsigned char* pData) override;
  bool ConvertToBoundaryMap() override;
  int32_t GetDataSize() override;
  void PreviewLines(tPreviewLineFn pFn, void* pUser) override;
  // The chunks' previews: the pad's zoom keys, then the texels' (or the
  // palette's, 16 entries a row) size, depth and zoom.
  void PreviewImageLines(int32_t Zoom, tPreviewLineFn pFn, void* pUser) const;
  void PreviewPaletteLines(int32_t Zoom, tPreviewLineFn pFn, void* pUser) const;
  // The chunk previews' zoom after a press: LEFT halves it (down to 1),
  // RIGHT doubles it (up to 16).
  static int32_t PreviewZoom(int32_t Zoom, bool bLeft, bool bRight);

  // --- Texture and palette objects ---
  // Builds the palette object (when there is a palette), then the texture
  // object.
  void UpdateGX();
  void TransferIMAG();
  void TransferCLUT();
  void SetMipMapParams();
  // Binds the bitmap's texture to a texture map for drawing, with its
  // palette (if any) in the given palette slot.  A bitmap without texels
  // binds "//Vantrel/Default" in its place, or nothing.
  void UseTexture(GXTexMapID TexMap, GXTlut Tlut);

  // --- Texels ---
  void* GetImageData() const { return m_pImage; }
  // Takes over pImage (a claim from the engine's heaps, in the console's
  // layout for the bitmap's format), frees the bitmap's own old texels and
  // rebuilds the texture object.
  void SetImageData(void* pImage);
  // The GX format: m_Format, or derived from the header; -1 when none fits.
  int32_t GetImageFormat() const;
  // Bytes of the texels (with the mip levels when asked for and present).
  uint32_t GetImageSize(bool bIncludeMipMaps) const;
  const uint16_t* GetPalette() const { return m_pCLUT; }
  int32_t GetPaletteSize() const { return m_ClutSize; }
  uint32_t GetImageType() const { return m_ImageType; }
  uint32_t GetCLUTType() const { return m_CLUTType; }
  // The texture object as last built, and the palette slot it points at.
  const GXTexObj& GetTexObj() const { return m_TexObj; }
  GXTlut GetTlut() const { return m_Tlut; }
  // The wrap mode of a clamp value (0 repeat, 1 clamp, 2 mirror).
  static GXTexWrapMode GetClampMode(int32_t Clamp);

  // Finds or makes the bitmap and gives it width × height texels of the
  // format (copied from pImage when given, else zero); an indexed bitmap
  // takes over pPalette (a claim from the engine's heaps, of 2^depth entries;
  // a smaller claim gives fewer) or gets a zeroed palette of 2^depth
  // entries.  Finalised at once; the caller owns one
  // reference.  Null, with nothing made, for sides outside 1..1024 or when
  // the texels cannot be claimed.
  static tWIIBitmap* CreateBitmap(const char* pName, int32_t Width, int32_t Height, int32_t Format, bool bIndexed,
                                  const void* pImage, void* pPalette);

#if !ORBIAN_RELEASE_BUILD
  // Turns an uncompressed 32-bit bitmap whose sides are multiples of 8 into
  // GX_TF_CMPR (top level only); true when it did.
  bool Compress();
#endif

 private:
  friend class tIMAG;
  friend class tCLUT;

  // True when the palette takes part: a palette and an index format.
  bool UsesPalette() const;
  void FreeImage();
  void FreePalette();
  // The chunk loads by tag; false when the load fails.
  bool LoadNativeIMAG(tQFAssetFile& rFile, int32_t Bytes);
  bool LoadForeignIMAG(tQFAssetFile& rFile, int32_t Bytes);
  bool LoadNativeCLUT(tQFAssetFile& rFile, int32_t Bytes);
  bool LoadForeignCLUT(tQFAssetFile& rFile, int32_t Bytes);
  // The texel conversion of one depth and tag into the work area; false
  // when the load fails.  rbLittle: the byte order of the 16- and 32-bit
  // values it leaves there (the host's, or the file's when they are read as
  // they stand).
  bool ReadForeignTexels(tQFAssetFile& rFile, int32_t StoredDepth, uint8_t* pWork, uint32_t WorkBytes,
                         uint32_t SourceBytes, bool& rbLittle);
  // The sides are 1..1024 (GetImageSize asserts otherwise; a side of 0 is
  // reported here).
  bool CheckSides(const tQFAssetFile& rFile) const;

  GXTexObj m_TexObj;
  GXTlutObj m_TlutObj;
  GXTlut m_Tlut = GX_TLUT0;
  int32_t m_Format = -1;
  void* m_pImage = nullptr;
  uint16_t* m_pCLUT = nullptr;
  int32_t m_ClutSize = 0;
  uint32_t m_ImageType = 0;
  uint32_t m_CLUTType = 0;
  uint8_t m_OwnCLUT = 0;
  uint8_t m_UploadedClampX = 0xFF;
  uint8_t m_UploadedClampY = 0xFF;
  // The texels belong to this bitmap (not shared from another's data).
  uint8_t m_OwnImage = 0;
};
