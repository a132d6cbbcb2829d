// Recording fakes of the console model, the portable and console material,
// the model scene and the frame's light list (links in place of the
// placeholders of QFModel (QFModelPlaceholder.cpp, WIIModelPlaceholder.cpp),
// QFMaterial (QFMaterialPlaceholder.cpp, WIIMaterialPlaceholder.cpp) and
// QFLightClearLightsPlaceholder.cpp), with the test bitmaps (real ones,
// Support/TestBitmaps.h) under the names the suites know.
//
//   FakeGraphics_Reset();                        // nothing registered or recorded
//   tWIIModel Model;
//   FakeGraphics_SetModel(&Model, tWIIModel::PLOTALWAYS);
//   tWIIBitmap* pBitmap = FakeGraphics_NewBitmap("tex", nullptr);   // a small white texture
//   FakeGraphics_SetBitmapTexture(pBitmap, GX_TF_RGB5A3, Rgba, 16, 16);  // or a texture of its own
//   ...
//   EXPECT_EQ(TestBitmap_Loads(Recording()).size(), 1u);             // what was bound
//   EXPECT_EQ(FakeGraphics_Events(), (std::vector<std::string>{"StartScene", "EndScene"}));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFBitmap/WIIBitmap.h"
#include "Support/TestBitmaps.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFModel/WIIModel.h"

class tTEV;

// Everything back to its start: no events recorded, no model or material
// registered, and every bitmap made by FakeGraphics_NewBitmap released.
void FakeGraphics_Reset();

// TestBitmap_New, TestBitmap_SetTexture and TestBitmap_SetSize.
tWIIBitmap* FakeGraphics_NewBitmap(const char* pName, tQFAssetGroup* pGroup);
bool FakeGraphics_SetBitmapTexture(tWIIBitmap* pBitmap, uint32_t Format, const uint8_t* pRGBA, int32_t Width,
                                   int32_t Height, int32_t SpriteWidth = 0, int32_t SpriteHeight = 0);
void FakeGraphics_SetBitmapSize(tWIIBitmap* pBitmap, int32_t Width, int32_t Height, int32_t SpriteWidth,
                                int32_t SpriteHeight, uint8_t BitmapType);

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
