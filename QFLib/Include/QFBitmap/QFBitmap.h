// The portable half of the bitmap asset: one texture, its size and the size
// of the sprite inside it.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"

class tQFBitmap : public tQFAssetReferenceable {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("BMAP");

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

  explicit tQFBitmap(const char* pName) : tQFAssetReferenceable(pName) {}

  // The texture's size in texels and the sprite's (the used part, from the
  // top-left corner).
  int16_t GetWidth() const { return m_Width; }
  int16_t GetHeight() const { return m_Height; }
  int16_t GetSpriteWidth() const { return m_SpriteWidth; }
  int16_t GetSpriteHeight() const { return m_SpriteHeight; }
  tQFBitmapType GetBitmapType() const { return static_cast<tQFBitmapType>(m_BitmapType); }

 protected:
  int16_t m_Width = 0;
  int16_t m_Height = 0;
  int16_t m_SpriteWidth = 0;
  int16_t m_SpriteHeight = 0;
  uint8_t m_BitmapType = BITMAP_NORMAL;
};
