#include "FE/FEUtil.h"

#include <cmath>

#include "DB/DBImage.h"
#include "MenuLib/MLControl3.h"
#include "QF2D/QF2D.h"
#include "QFBitmap/QFBitmap.h"
#include "QFCamera/QFCamera.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimTree.h"
#include "QFDebug/QFDebug.h"
#include "QFWorld/QFWorld.h"

namespace {

// The part of a texture side that the sprite covers, within [0, 1]; the
// whole side when the texture has no size.
float SpriteRatio(int32_t SpriteSize, int32_t BitmapSize) {
  if (BitmapSize <= 0) return 1.0f;
  const float Ratio = static_cast<float>(SpriteSize) / static_cast<float>(BitmapSize);
  return Ratio < 0.0f ? 0.0f : (Ratio > 1.0f ? 1.0f : Ratio);
}

// A crop the transform can use: finite, starting inside the picture and of
// some size.
bool IsUsableCrop(float X, float Y, float W, float H) {
  return std::isfinite(X) && std::isfinite(Y) && std::isfinite(W) && std::isfinite(H) && X >= 0.0f && X < 1.0f &&
         Y >= 0.0f && Y < 1.0f && W > 0.0f && H > 0.0f;
}

// The cut of a 3:2 picture out of the middle of a 16:9 movie frame.
constexpr float VIDEO_3_2_X = 0.078125f;
constexpr float VIDEO_3_2_W = 0.84375f;

// The bisection of the camera distance.
constexpr float CAMERA_DIST_NEAR = 2.5f;
constexpr float CAMERA_DIST_FAR = 2000.0f;
constexpr float CAMERA_DIST_PRECISION = 0.25f;
constexpr int32_t CAMERA_DIST_ROUNDS = 30;

// The nodes a picture's model places at its corners, in the order the
// corners are written.
constexpr const char* PICTURE_CORNER_NODES[4] = {"Picture_Node_Top_Left", "Picture_Node_Top_Right",
                                                 "Picture_Node_Bottom_Left", "Picture_Node_Bottom_Right"};

void ProjectWithCamera(const qfvector* pWorld, qfvector* pScreen) { QFCamera_WorldToScreen(pWorld, pScreen, nullptr); }

}  // namespace

void tFEUtil::ApplyCrop(tUVTransform* pUVTransform, const tQFBitmap* pBitmap, float X, float Y, float W, float H) {
  if (X + W > 1.0f) W = 1.0f - X;
  if (Y + H > 1.0f) H = 1.0f - Y;
  float SX = 1.0f, SY = 1.0f;
  if (pBitmap) {
    SX = SpriteRatio(pBitmap->GetSpriteWidth(), pBitmap->GetWidth());
    SY = SpriteRatio(pBitmap->GetSpriteHeight(), pBitmap->GetHeight());
  } else {
    QFFAIL("5;No bitmap for a picture transform: the whole texture is used");
    X = Y = 0.0f;
    W = H = 1.0f;
  }
  pUVTransform->m_fTransU = X * SX;
  pUVTransform->m_fTransV = Y * SY;
  pUVTransform->m_fScaleU = W * SX;
  pUVTransform->m_fScaleV = H * SY;
}

void tFEUtil::CalcUVTransform(tUVTransform* pUVTransform, const tQFBitmap* pBitmap, const tDBImage* pDBImage,
                              tDBImageAspectRatio AspectRatio) {
  if (!pUVTransform) return;
  float X = 0.0f, Y = 0.0f, W = 0.0f, H = 0.0f;
  if (pDBImage) {
    pDBImage->GetImageCoords(AspectRatio, &X, &Y, &W, &H);
    if (!IsUsableCrop(X, Y, W, H)) {
      const char* pName = pDBImage->GetAssetFilename();
      QFFAILF("Missing/invalid image aspect ratio info in DB (asset: %s)", pName ? pName : "");
      X = Y = 0.0f;
      W = H = 1.0f;
    }
  } else {
    QFFAIL("5;No picture record for a picture transform: the whole sprite is used");
    W = H = 1.0f;
  }
  ApplyCrop(pUVTransform, pBitmap, X, Y, W, H);
}

void tFEUtil::CalcUVTransformImageID(tUVTransform* pUVTransform, const tQFBitmap* pBitmap, int32_t DBImageID,
                                     tDBImageAspectRatio AspectRatio) {
  if (!pUVTransform) return;
  const tDBImage* pImage = nullptr;
  if (DBImageID != -1) {
    pImage = tDBPackage::Get().GetImageByID(DBImageID);
    QFASSERTF(pImage, "5;Invalid DB image ID (%d)", DBImageID);
  }
  if (pImage) {
    CalcUVTransform(pUVTransform, pBitmap, pImage, AspectRatio);
    return;
  }
  // No record: the whole sprite, scaled as a crop is.
  ApplyCrop(pUVTransform, pBitmap, 0.0f, 0.0f, 1.0f, 1.0f);
}

void tFEUtil::CalcUVTransformVideoID_3_2(tUVTransform* pUVTransform, const tQFBitmap* pBitmap, int32_t /*VideoID*/) {
  if (!pUVTransform) return;
  ApplyCrop(pUVTransform, pBitmap, VIDEO_3_2_X, 0.0f, VIDEO_3_2_W, 1.0f);
}

float tFEUtil::CalcShowImageCameraDist(float fWidth, float fHeight) {
  return CalcShowImageCameraDist(fWidth, fHeight, ProjectWithCamera);
}

float tFEUtil::CalcShowImageCameraDist(float fWidth, float fHeight, tProjectFn pProject) {
  if (!pProject) pProject = ProjectWithCamera;
  msmatrix CameraToWorld = *QFMatrix_GetUnity();
  QFMatrix_Invert(&CameraToWorld, &QFCamera_GetCurrent()->MSCamera.ViewMatrix);
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  Screen.TopLeft.X -= 1.0f;
  Screen.TopLeft.Y -= 1.0f;
  Screen.BotRight.X += 1.0f;
  Screen.BotRight.Y += 1.0f;

  // The midpoints of the picture's edges, in camera space.
  const float Edges[4][2] = {{0.0f, fHeight * 0.5f}, {0.0f, -fHeight * 0.5f}, {fWidth * 0.5f, 0.0f},
                             {-fWidth * 0.5f, 0.0f}};
  float Near = CAMERA_DIST_NEAR, Far = CAMERA_DIST_FAR;
  float Distance = (Near + Far) * 0.5f;
  for (int32_t Round = 0; Round < CAMERA_DIST_ROUNDS && std::fabs(Far - Near) > CAMERA_DIST_PRECISION; ++Round) {
    bool bInside = false;
    for (const auto& Edge : Edges) {
      // The camera looks down its -z: the picture stands in front of it.
      const qfvector Camera(Edge[0], Edge[1], -Distance);
      qfvector World, Projected;
      QFVector_TransformCoord(&World, &Camera, &CameraToWorld);
      pProject(&World, &Projected);
      if (Projected.X > Screen.TopLeft.X && Projected.X < Screen.BotRight.X && Projected.Y > Screen.TopLeft.Y &&
          Projected.Y < Screen.BotRight.Y)
        bInside = true;
    }
    if (bInside)
      Far = Distance;
    else
      Near = Distance;
    Distance = (Near + Far) * 0.5f;
  }
  return Distance;
}

bool tFEUtil::GetImageDisplayCorners(tMLBaseControl* pControl, const char* pAnimPath, qfvector* pvCorners) {
  if (!pControl) return false;
  // A control of another kind has no triggers: it finds no corners.
  if (tMLControl3* pControl3 = tMLControl3::Cast(pControl)) {
    for (int32_t Trigger = 0; Trigger < pControl3->GetNumTriggers(); ++Trigger) {
      if (GetImageDisplayCorners(pControl3->GetAnimTree(Trigger), pControl, pAnimPath, pvCorners)) return true;
    }
  }
  QFFAIL("Failed to find anim node for image corners");
  return false;
}

bool tFEUtil::GetImageDisplayCorners(tQFAsset* pAnimTree, tMLBaseControl* pControl, const char* pAnimPath,
                                     qfvector* pvCorners) {
  if (!pAnimTree || !pControl || !pAnimPath || !pvCorners) return false;
  if (pAnimTree->GetTypeID() != tQFAnimTree::TypeID) {
    QFFAIL("Incorrect type ID for anim tree");
    return false;
  }
  tQFAnimTree* pTree = static_cast<tQFAnimTree*>(pAnimTree);
  tQFAnimGroup* pGroup = pTree->Get(pAnimPath, true);
  if (!pGroup || pGroup->NumAnims() <= 0) return false;
  const tQFAnim* pAnim = pGroup->GetAnim(0);
  if (!pAnim) return false;
  // The control's place in the world: its world node's matrix (a control
  // that is not a 3D control has none).
  tQFWorldNode_Base* pWorldNode = tMLControl3::GetWorldNode(pControl);
  const msmatrix* pWorld = pWorldNode ? pWorldNode->GetWorldMatrix() : nullptr;
  if (!pWorld) return false;
  for (int32_t Corner = 0; Corner < 4; ++Corner) {
    const int32_t Node = pAnim->FindNode(PICTURE_CORNER_NODES[Corner]);
    if (Node < 0) return false;
    qfvector Local(0.0f, 0.0f, 0.0f);
    pAnim->GetNodeTranslation(Node, 0, &Local);
    QFVector_TransformCoord(&pvCorners[Corner], &Local, pWorld);
  }
  return true;
}
