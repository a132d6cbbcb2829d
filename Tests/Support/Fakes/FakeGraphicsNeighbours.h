// Recording fakes of the camera, the console bitmap, the console model and
// the console material (links in place of the placeholders of QFCamera,
// QFBitmap/WII, QFModel (QFModelPlaceholder.cpp, WIIModelPlaceholder.cpp)
// and QFMaterial).
//
//   FakeGraphics_Reset();                        // identity view, nothing registered
//   tWIIModel Model;
//   FakeGraphics_SetModel(&Model, tWIIModel::PLOTALWAYS);
//   tWIIBitmap* pBitmap = FakeGraphics_NewBitmap("tex", nullptr);   // UseTexture binds a small white texture
//   ...
//   EXPECT_EQ(FakeGraphics_Bindings().size(), 1u);
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/GX.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCamera/QFCamera.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFModel/WIIModel.h"

// Everything back to its start: the current camera's view is the identity,
// no bindings recorded, no model or material registered, and every bitmap
// made by FakeGraphics_NewBitmap destroyed.
void FakeGraphics_Reset();

// A bitmap asset of the stand-in bitmap type ('BMAP', registered with the
// pool on first use), in pGroup (null: in no group), with no reference.
tWIIBitmap* FakeGraphics_NewBitmap(const char* pName, tQFAssetGroup* pGroup);
// The stand-in bitmap type.
tQFAsset::tType* FakeGraphics_BitmapType();

// The current camera's view matrix.
void FakeGraphics_SetCameraView(const msmatrix& rView);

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
