// The bitmap asset's portable half: the header load with its extra
// information, resets and references, the fixed-point colour clip, platform
// names, the development preview's lines and packages of bitmaps.
#include "QFBitmap/QFBitmap.h"

#include <cstdio>
#include <cstring>

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QF2D/QF2D.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "XQMem/XQMem.h"

namespace {

// Slice names are padded strings of at most this many bytes.
constexpr int32_t kMaxSliceName = 256;
// The smallest record a slice name or a guideline takes in the header.
constexpr int32_t kMinEntryBytes = 4;
// Counts are stored in 16 bits.
constexpr int32_t kMaxExtraCount = 65535;

}  // namespace

thread_local uint8_t tQFBitmap::m_LoadingMemorySettings[16];

tQFBitmap::tQFBitmap(const char* pName) : tQFAssetReferenceable(pName) {}

tQFBitmap::~tQFBitmap() { ReleaseExtraInfo(); }

tQFBitmap* tQFBitmap::Find(const char* pName) { return static_cast<tQFBitmap*>(tQFAssetPool::Find(pName, TypeID, false)); }

// ---------------------------------------------------------------------------
// Extra information
// ---------------------------------------------------------------------------
int32_t tQFBitmap::GetNumSlices() const { return m_pExtraInfo ? m_pExtraInfo->m_NumSlices : 0; }

tQFBitmap* tQFBitmap::GetSlice(int32_t Index) const {
  if (Index < 0 || Index >= GetNumSlices()) return nullptr;
  return m_pExtraInfo->m_ppSlices[Index];
}

int32_t tQFBitmap::GetNumGuidelines() const { return m_pExtraInfo ? m_pExtraInfo->m_NumGuidelines : 0; }

const tQFBitmap::tGuideline* tQFBitmap::GetGuideline(int32_t Index) const {
  if (Index < 0 || Index >= GetNumGuidelines()) return nullptr;
  return &m_pExtraInfo->m_pGuidelines[Index];
}

void tQFBitmap::ReleaseExtraInfo() {
  if (tExtraInfoBlock* pBlock = m_pExtraInfo) {
    m_pExtraInfo = nullptr;
    // A slice whose last reference goes here is destroyed, and it may hold
    // this bitmap in turn (two bitmaps naming each other): a reference of
    // this bitmap's own, meanwhile, keeps it from being destroyed from
    // inside this loop (or a second time, from inside its destructor).
    IncRef();
    for (int32_t i = 0; i < pBlock->m_NumSlices; ++i)
      if (tQFBitmap* pSlice = pBlock->m_ppSlices[i]) pSlice->DecRef();
    DropTemporaryReference();
    tXQMem::Release(pBlock);
  }
  if (m_pScreenData) {
    tXQMem::Release(m_pScreenData);
    m_pScreenData = nullptr;
  }
}

bool tQFBitmap::LoadExtraInfo(tQFAssetFile& rFile, int32_t Remaining) {
  const int32_t Start = rFile.GetCurrentPtr();
  auto Left = [&]() { return static_cast<int64_t>(Remaining) - (rFile.GetCurrentPtr() - Start); };
  int32_t NumSlices = 0;
  int32_t NumGuidelines = 0;
  if (m_ExtraInfo & EXTRA_SLICES) {
    if (!rFile.Get32(&NumSlices)) return false;
    if (m_ExtraInfo & EXTRA_GRID_TABLE) {
      if (!rFile.Get32(&m_Columns) || !rFile.Get32(&m_Rows)) return false;
      // The table must fit what is left of the record before it is claimed.
      const int64_t Cells = static_cast<int64_t>(m_Columns) * m_Rows;
      if (m_Columns < 0 || m_Rows < 0 || Cells * 2 > Left()) {
        QFFAILF("Bitmap '%s' has a grid of %d x %d cells, more than its header holds", GetName(), m_Columns, m_Rows);
        return false;
      }
      if (Cells > 0) {
        m_pScreenData = static_cast<uint16_t*>(tXQMem::Claim(static_cast<int32_t>(Cells * 2),
                                                             XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(32),
                                                             __LINE__, "QFBitmap"));
        if (!m_pScreenData || !rFile.Get16s(m_pScreenData, static_cast<int32_t>(Cells))) return false;
      }
    } else if (m_ExtraInfo & EXTRA_GRID) {
      if (!rFile.Get32(&m_Columns) || !rFile.Get32(&m_Rows)) return false;
    }
  }
  if ((m_ExtraInfo & EXTRA_GUIDELINES) && !rFile.Get32(&NumGuidelines)) return false;
  // Counts are kept in 16 bits, and every name and guideline takes at least
  // four bytes of the record: a count beyond either is a corrupt header.
  if (NumSlices < 0 || NumSlices > kMaxExtraCount || NumGuidelines < 0 || NumGuidelines > kMaxExtraCount ||
      (static_cast<int64_t>(NumSlices) + NumGuidelines) * kMinEntryBytes > Left()) {
    QFFAILF("Bitmap '%s' announces %d slices and %d guidelines, more than its header holds", GetName(), NumSlices,
            NumGuidelines);
    return false;
  }
  const size_t Bytes = sizeof(tExtraInfoBlock) + sizeof(tQFBitmap*) * static_cast<size_t>(NumSlices) +
                       sizeof(tGuideline) * static_cast<size_t>(NumGuidelines);
  m_pExtraInfo = static_cast<tExtraInfoBlock*>(
      tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "QFBitmap"));
  if (!m_pExtraInfo) return false;
  m_pExtraInfo->m_NumSlices = 0;
  m_pExtraInfo->m_NumGuidelines = 0;
  m_pExtraInfo->m_ppSlices = reinterpret_cast<tQFBitmap**>(m_pExtraInfo + 1);
  m_pExtraInfo->m_pGuidelines = reinterpret_cast<tGuideline*>(m_pExtraInfo->m_ppSlices + NumSlices);
  for (int32_t i = 0; i < NumSlices; ++i) {
    char Name[kMaxSliceName];
    if (!rFile.GetStringRounded(Name, sizeof(Name))) return false;
    // A slice not loaded yet is made empty, to be filled when it loads.
    tQFBitmap* pSlice = static_cast<tQFBitmap*>(tQFAssetPool::Find(Name, TypeID, true));
    // A bitmap drawn as its own slice would draw itself for ever.
    if (pSlice == this) {
      pSlice->DecRef();
      QFFAILF("Bitmap '%s' names itself as a slice; the header is refused", GetName());
      return false;
    }
    m_pExtraInfo->m_ppSlices[i] = pSlice;
    m_pExtraInfo->m_NumSlices = static_cast<uint16_t>(i + 1);
  }
  for (int32_t i = 0; i < NumGuidelines; ++i) {
    tGuideline& g = m_pExtraInfo->m_pGuidelines[i];
    if (!rFile.Get16(&g.m_Position) || !rFile.Get16(&g.m_Horizontal)) return false;
    m_pExtraInfo->m_NumGuidelines = static_cast<uint16_t>(i + 1);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------
bool tQFBitmap::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  // A bitmap loaded again after a reset still holds its old block and
  // slices: they go first, so nothing is lost.
  ReleaseExtraInfo();
  if (Version < 2 || Version > 4) {
    QFFAILF("Incompatible bitmap version (%d)", Version);
    return false;
  }
  const int32_t Start = rFile.GetCurrentPtr();
  int16_t Sizes[6];
  uint8_t Bytes[13];
  if (!rFile.Get16s(Sizes, 6) || !rFile.Get8s(Bytes, 13)) return false;
  m_Width = Sizes[0];
  m_Height = Sizes[1];
  m_SpriteWidth = Sizes[2];
  m_SpriteHeight = Sizes[3];
  m_OriginX = Sizes[4];
  m_OriginY = Sizes[5];
  m_WidthPower = Bytes[0];
  m_HeightPower = Bytes[1];
  m_FilterMode = Bytes[2];
  m_CompressionType = Bytes[3];
  m_ColourDepth = Bytes[4];
  m_Alpha = Bytes[5];
  m_ClampX = Bytes[6];
  m_ClampY = Bytes[7];
  m_BitmapType = Bytes[8];
  m_MipMapMode = Bytes[9];
  m_NumMipMaps = Bytes[10];
  m_TempVar = Bytes[11];
  m_MipMapWidth = Bytes[12];
  if (Version == 4) {
    uint8_t More[4];
    if (!rFile.Get8s(More, 4)) return false;
    m_NumChannels = More[0];
    m_Dynamic = More[1];
    m_ExtraInfo = More[2];
    m_PSPFormat = More[3];
  } else {
    uint8_t More[3];
    if (!rFile.Get8s(More, 3)) return false;
    m_Dynamic = More[0];
    m_ExtraInfo = More[1];
    m_PSPFormat = More[2];
  }

  // The settings fill whole words; a count beyond the 12 a header carries
  // would leave the rest of the header read from the wrong place.
  const int32_t NumSettings = m_TempVar;
  if (NumSettings > MAX_LOADING_MEMORY_SETTINGS) {
    QFFAILF("Bitmap '%s' has %d loading-memory settings; a header carries at most 12", GetName(), NumSettings);
    return false;
  }
  if (NumSettings > 0) {
    if (!rFile.Get8s(m_LoadingMemorySettings, (NumSettings + 3) & ~3)) return false;
    for (int32_t i = NumSettings; i < 16; ++i) m_LoadingMemorySettings[i] = m_LoadingMemorySettings[NumSettings - 1];
  } else {
    std::memset(m_LoadingMemorySettings, 0, sizeof(m_LoadingMemorySettings));
  }

  if (Version == 2 && m_BitmapType == BITMAP_DYNAMICNOTUSED) {
    m_BitmapType = BITMAP_NORMAL;
    m_Dynamic = 1;
  }
  if (m_ExtraInfo != 0 && !LoadExtraInfo(rFile, DataSize - (rFile.GetCurrentPtr() - Start))) {
    ReleaseExtraInfo();
    return false;
  }
  return true;
}

bool tQFBitmap::StartReference(tQFAsset& rFromAsset, uint32_t) {
  if (rFromAsset.GetTypeID() != TypeID) return false;
  const tQFBitmap& rFrom = static_cast<const tQFBitmap&>(rFromAsset);
  m_Width = rFrom.m_Width;
  m_Height = rFrom.m_Height;
  m_SpriteWidth = rFrom.m_SpriteWidth;
  m_SpriteHeight = rFrom.m_SpriteHeight;
  m_OriginX = rFrom.m_OriginX;
  m_OriginY = rFrom.m_OriginY;
  m_WidthPower = rFrom.m_WidthPower;
  m_HeightPower = rFrom.m_HeightPower;
  m_FilterMode = rFrom.m_FilterMode;
  m_CompressionType = rFrom.m_CompressionType;
  m_ColourDepth = rFrom.m_ColourDepth;
  m_Alpha = rFrom.m_Alpha;
  m_ClampX = rFrom.m_ClampX;
  m_ClampY = rFrom.m_ClampY;
  m_BitmapType = rFrom.m_BitmapType;
  m_MipMapMode = rFrom.m_MipMapMode;
  m_NumMipMaps = rFrom.m_NumMipMaps;
  m_TempVar = rFrom.m_TempVar;
  m_MipMapWidth = rFrom.m_MipMapWidth;
  m_NumChannels = rFrom.m_NumChannels;
  m_Dynamic = rFrom.m_Dynamic;
  return true;
}

void tQFBitmap::Reset() {
  m_Width = m_Height = m_SpriteWidth = m_SpriteHeight = m_OriginX = m_OriginY = 0;
  m_WidthPower = m_HeightPower = 0;
  m_FilterMode = FILTER_NONE;
  m_CompressionType = COMPRESSION_NONE;
  m_ColourDepth = m_Alpha = 0;
  m_ClampX = m_ClampY = 1;
  m_BitmapType = BITMAP_NORMAL;
  m_MipMapMode = m_NumMipMaps = m_TempVar = m_MipMapWidth = 0;
  m_NumChannels = 4;
  m_Dynamic = 0;
  m_Columns = m_Rows = 0;
  if (m_pScreenData) {
    tXQMem::Release(m_pScreenData);
    m_pScreenData = nullptr;
  }
  tQFAssetReferenceable::Reset();
}

int32_t tQFBitmap::GetDataSize() { return m_Width * m_Height * m_ColourDepth / 8; }

// ---------------------------------------------------------------------------
// Console slots
// ---------------------------------------------------------------------------
tQFBitmap* tQFBitmap::CreateFromRenderBuffer(const char*, int32_t, bool) {
  QFFAILL(ASSERT_DEFAULT, "CreateFromRenderBuffer not implemented");
  return nullptr;
}
void tQFBitmap::ConvertToDynamicMap() {}
void tQFBitmap::GrabScreen(int32_t, int32_t) {}
void tQFBitmap::SetNumMipMaps(int32_t) {}

// ---------------------------------------------------------------------------
// Colours and names
// ---------------------------------------------------------------------------
uint32_t tQFBitmap::ClipColour(uint32_t Col1, uint32_t Col2, float Ratio) {
  // A ratio is a fraction: NaN counts as 0, and the conversion to 16.16
  // fixed point stays inside its range.
  if (!(Ratio > 0.0f)) Ratio = 0.0f;
  if (Ratio > 1.0f) Ratio = 1.0f;
  const uint32_t f = static_cast<uint32_t>(Ratio * 65536.0f);
  uint32_t Result = 0;
  for (int32_t Shift = 0; Shift < 32; Shift += 8) {
    const uint32_t c1 = (Col1 >> Shift) & 0xFF;
    const uint32_t c2 = (Col2 >> Shift) & 0xFF;
    const uint32_t Channel = (c1 << 16) + f * (c2 - c1);  // unsigned: wraps in 32 bits
    Result |= ((Channel >> 16) & 0xFF) << Shift;
  }
  return Result;
}

const char* tQFBitmap::GetPlatformTypeName(uint32_t Tag) {
  struct tName {
    uint32_t m_Tag;
    const char* m_pName;
  };
  static const tName s_Names[] = {
      {QFAsset_FourCC("GC\0\0"), "GameCube"}, {QFAsset_FourCC("DS\0\0"), "DS"},   {QFAsset_FourCC("Rev\0"), "Wii"},
      {QFAsset_FourCC("PC\0\0"), "PC"},       {QFAsset_FourCC("PS2\0"), "Playstation2"},
      {QFAsset_FourCC("XBOX"), "XBox"},       {QFAsset_FourCC("XB36"), "Xbox 360"},
      {QFAsset_FourCC("PSP\0"), "PSP"},       {QFAsset_FourCC("PS3\0"), "PS3"},
  };
  for (const tName& n : s_Names)
    if (n.m_Tag == Tag) return n.m_pName;
  return "Unknown";
}

// ---------------------------------------------------------------------------
// Development preview
// ---------------------------------------------------------------------------
namespace {

const char* FilterName(uint8_t Mode) {
  static const char* const s_Names[] = {"None", "Bilinear", "Trilinear", "Convolution"};
  return s_Names[Mode & 3];
}

const char* CompressionName(uint8_t Type) {
  static const char* const s_Names[] = {"None", "DXT1",    "DXT2",  "DXT3",   "DXT4",       "DXT5",
                                        "GT",   "S3TC",    "Fast",  "Slow",   "4x4",        "4x4 Linear",
                                        "PVRTC4", "PVRTC2", "Photo"};
  return Type < sizeof(s_Names) / sizeof(s_Names[0]) ? s_Names[Type] : "Unknown";
}

const char* BitmapTypeName(uint8_t Type) {
  static const char* const s_Names[] = {"Normal",   "Sprite",      "Bumpmap",       "Envmap",  "Background",
                                        "Editable", "Dynamic",     "Raw indexed 8", "Render buffer",
                                        "Lightmap", "Sprite 2",    "Signed distance", "Cube",
                                        "Cube render buffer", "Movie"};
  return Type < sizeof(s_Names) / sizeof(s_Names[0]) ? s_Names[Type] : "Unknown";
}

}  // namespace

void tQFBitmap::PreviewLines(tPreviewLineFn pFn, void* pUser) {
  if (!pFn) return;
  char Line[160];
  auto Emit = [&]() { pFn(Line, 0.0f, pUser); };
  std::snprintf(Line, sizeof(Line), "Size:\t%dx%d", m_Width, m_Height);
  Emit();
  std::snprintf(Line, sizeof(Line), "Sprite:\t%dx%d (origin %d,%d)", m_SpriteWidth, m_SpriteHeight, m_OriginX,
                m_OriginY);
  Emit();
  std::snprintf(Line, sizeof(Line), "Depth:\t%d bit", m_ColourDepth);
  Emit();
  std::snprintf(Line, sizeof(Line), "Alpha:\t%d bit", m_Alpha);
  Emit();
  std::snprintf(Line, sizeof(Line), "Type:\t%s", BitmapTypeName(m_BitmapType));
  Emit();
  std::snprintf(Line, sizeof(Line), "Dynamic:\t%s", m_Dynamic ? "Yes" : "No");
  Emit();
  std::snprintf(Line, sizeof(Line), "Filter:\t%s", FilterName(m_FilterMode));
  Emit();
  std::snprintf(Line, sizeof(Line), "Compression:\t%s", CompressionName(m_CompressionType));
  Emit();
  std::snprintf(Line, sizeof(Line), "Clamp:\t%d, %d", m_ClampX, m_ClampY);
  Emit();
  std::snprintf(Line, sizeof(Line), "Mip-maps:\t%d", m_NumMipMaps);
  Emit();
  std::snprintf(Line, sizeof(Line), "Memory:\t%dK", (GetDataSize() + 1023) / 1024);
  Emit();
  std::snprintf(Line, sizeof(Line), "Mip mode:\t%d (bias %.2f)", m_MipMapMode, (m_MipMapWidth - 128) / 32.0);
  Emit();
  std::snprintf(Line, sizeof(Line), "Channels:\t%d", m_NumChannels);
  Emit();
}

void tQFBitmap::Preview(float& rX, float& rY) {
  // The picture first, zoomed by the largest whole factor from 1 to 4 at
  // which it fits the pane's width, then its header's lines.
  if (m_Width > 0 && m_Height > 0) {
    const tQF2DBox* pClip = QF2D_GetClipZone();
    const float Room = pClip ? pClip->BotRight.X - rX : static_cast<float>(m_Width);
    int32_t Zoom = 4;
    while (Zoom > 1 && static_cast<float>(m_Width) * static_cast<float>(Zoom) > Room) --Zoom;
    tQF2DBox Box;
    Box.Set(rX, rY, rX + static_cast<float>(m_Width * Zoom), rY + static_cast<float>(m_Height * Zoom));
    QF2D_SpriteScale(this, &Box, QF2D_PLOTMODULATEALPHA, 0xFFFFFFFF);
    rY = Box.BotRight.Y + 4.0f;
  }
  tQFFontPreviewPos Pos{&rX, &rY};
  PreviewLines(QFFont_DrawPreviewLine, &Pos);
}

// ---------------------------------------------------------------------------
// Packages of bitmaps
// ---------------------------------------------------------------------------
namespace {

void DeleteGroupIfEmpty(tQFAssetGroup* pGroup) {
  if (pGroup && pGroup != tQFAssetPool::GetRoot() && pGroup->IsEmpty()) pGroup->Delete(false);
}

}  // namespace

tQFAssetBlock* QFBitmap_LoadMaps(const char* pName) {
  if (!pName) return nullptr;
  // The leading character may be one of the pool's load options.
  const char* pGroupName = (pName[0] == '|' || pName[0] == '#' || pName[0] == '!') ? pName + 1 : pName;
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup(pGroupName, true);
  tQFAssetBlock* pBlock = new (XQMEM_NORMAL, __LINE__, "QFBitmap") tQFAssetBlock;
  const bool bLoaded = pBlock && tQFAssetPool::Load(pName, pBlock, true);
  tQFAssetPool::SetGroup(pCaller ? pCaller : tQFAssetPool::GetRoot());
  if (!bLoaded) {
    QFFAILF("Failed to load asset block %s", pName);
    // What loaded before the fault goes with the block, and so does the
    // group made for it when nothing else is in it.
    if (pBlock) {
      pBlock->Release();
      QFDelete(pBlock);
    }
    DeleteGroupIfEmpty(pGroup);
    return nullptr;
  }
  QFASSERTF(pBlock->GetNumAssetsInBlock(tQFBitmap::TypeID) == pBlock->GetNumAssetsInBlock(0),
            "Bitmap asset block '%s' contains other asset types.", pName);
  if (pBlock->GetNumIndicesInBlock() == 0) {
    QFFAILF("Incorrect asset data in file %s", pName);
    QFDelete(pBlock);
    DeleteGroupIfEmpty(pGroup);
    return nullptr;
  }
  return pBlock;
}

void QFBitmap_ReleaseMaps(tQFAssetBlock* pBlock) {
  if (!pBlock) return;
  tQFAssetGroup* pGroup = pBlock->GetGroup();
  pBlock->Release();
  DeleteGroupIfEmpty(pGroup);
  QFDelete(pBlock);
}
