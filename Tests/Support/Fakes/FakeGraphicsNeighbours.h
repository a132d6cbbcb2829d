// The test bitmaps (real ones, Support/TestBitmaps.h) under the names the
// suites know, the lights a real console model has chosen, and the
// engine-wide shadow quality.
//
//   FakeGraphics_Reset();                        // nothing registered or recorded
//   TestModel Model;                             // a real model (Support/TestModels.h)
//   tWIIBitmap* pBitmap = FakeGraphics_NewBitmap("tex", nullptr);   // a small white texture
//   FakeGraphics_SetBitmapTexture(pBitmap, GX_TF_RGB5A3, Rgba, 16, 16);  // or a texture of its own
//   ...
//   EXPECT_EQ(TestBitmap_Loads(Recording()).size(), 1u);             // what was bound
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFBitmap/WIIBitmap.h"
#include "Support/TestBitmaps.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFModel/WIIModel.h"

class tQFLight;

// Everything back to its start: no model or material registered, and every
// bitmap made by FakeGraphics_NewBitmap released.
void FakeGraphics_Reset();

// TestBitmap_New, TestBitmap_SetTexture and TestBitmap_SetSize.
tWIIBitmap* FakeGraphics_NewBitmap(const char* pName, tQFAssetGroup* pGroup);
bool FakeGraphics_SetBitmapTexture(tWIIBitmap* pBitmap, uint32_t Format, const uint8_t* pRGBA, int32_t Width,
                                   int32_t Height, int32_t SpriteWidth = 0, int32_t SpriteHeight = 0);
void FakeGraphics_SetBitmapSize(tWIIBitmap* pBitmap, int32_t Width, int32_t Height, int32_t SpriteWidth,
                                int32_t SpriteHeight, uint8_t BitmapType);

// The lights a console model has chosen (at most two, through
// tWIIModel::SetLights, rows kept here until the next reset), and the
// engine-wide shadow quality (LOW after a reset).
void FakeGraphics_SetModelLights(const tWIIModel* pModel, const std::vector<const tQFLight*>& Lights);
void FakeGraphics_SetShadowQuality(int32_t Quality);

