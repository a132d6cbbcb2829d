// Recording fakes of the console bitmap, the console model, the portable and
// console material, the model scene and the frame's light list (links in
// place of the placeholders of QFBitmap/WII, QFModel (QFModelPlaceholder.cpp,
// WIIModelPlaceholder.cpp), QFMaterial (QFMaterialPlaceholder.cpp,
// WIIMaterialPlaceholder.cpp) and QFLightClearLightsPlaceholder.cpp).
//
//   FakeGraphics_Reset();                        // nothing registered or recorded
//   tWIIModel Model;
//   FakeGraphics_SetModel(&Model, tWIIModel::PLOTALWAYS);
//   tWIIBitmap* pBitmap = FakeGraphics_NewBitmap("tex", nullptr);   // UseTexture binds a small white texture
//   FakeGraphics_SetBitmapTexture(pBitmap, GX_TF_RGB5A3, Rgba, 16, 16);  // or a texture of its own
//   ...
//   EXPECT_EQ(FakeGraphics_Bindings().size(), 1u);
//   EXPECT_EQ(FakeGraphics_Events(), (std::vector<std::string>{"StartScene", "EndScene"}));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFModel/WIIModel.h"

class tTEV;

// Everything back to its start: no bindings or events recorded, no model or
// material registered, and every bitmap made by FakeGraphics_NewBitmap
// destroyed.
void FakeGraphics_Reset();

// A bitmap asset of the stand-in bitmap type ('BMAP', registered with the
// pool on first use), in pGroup (null: in no group), with no reference.  Its
// sizes are 0 and it binds a small white texture until it is given one.
tWIIBitmap* FakeGraphics_NewBitmap(const char* pName, tQFAssetGroup* pGroup);
// The stand-in bitmap type.
tQFAsset::tType* FakeGraphics_BitmapType();
// Gives a fake bitmap a texture of its own: Width × Height texels of RGBA8
// (rows top-down) encoded in a direct console format by the layer's encoder,
// and the bitmap's sizes: the sprite is the whole texture unless SpriteWidth
// and SpriteHeight are given (then the bitmap is a BITMAP_SPRITE).  False for
// a bitmap not made here or a format the encoder refuses.
bool FakeGraphics_SetBitmapTexture(tWIIBitmap* pBitmap, uint32_t Format, const uint8_t* pRGBA, int32_t Width,
                                   int32_t Height, int32_t SpriteWidth = 0, int32_t SpriteHeight = 0);
// Sets a fake bitmap's header sizes and type only.
void FakeGraphics_SetBitmapSize(tWIIBitmap* pBitmap, int32_t Width, int32_t Height, int32_t SpriteWidth,
                                int32_t SpriteHeight, uint8_t BitmapType);

// One tWIIBitmap::UseTexture call.
struct tFakeBinding {
  const tWIIBitmap* m_pBitmap;
  GXTexMapID m_Map;
  GXTlut m_Tlut;
};
const std::vector<tFakeBinding>& FakeGraphics_Bindings();
// Forgets the bindings made so far; the fake bitmaps stay alive.
void FakeGraphics_ClearBindings();

// A model's console flags, matrix stack (null: none) and bound centre (the
// model has bounds only when pCentre is given).  Unregistered models have
// flags 0, no stack and no bounds.
void FakeGraphics_SetModel(const tWIIModel* pModel, uint32_t Flags, const msmatrix* pStack = nullptr,
                           const qfvector* pCentre = nullptr);

// A material's flags, specular colour (RGBA word) and shininess.
// Unregistered materials have 0, 0 and 1.0.
void FakeGraphics_SetMaterial(const tWIIMaterial* pMaterial, uint32_t Flags, uint32_t Specular, float Shininess);
// A console material's passes (not owned): GetPass answers them in turn and
// null past the last.  Unregistered materials have none.
void FakeGraphics_SetMaterialPasses(const tWIIMaterial* pMaterial, const std::vector<tTEV*>& Passes);

// What the neighbours were asked, in order: "StartScene" and "EndScene"
// (tQFModel), "ClearLights" (tQFLight) and "ApplyCullMode" (tWIIMaterial).
const std::vector<std::string>& FakeGraphics_Events();
void FakeGraphics_ClearEvents();
