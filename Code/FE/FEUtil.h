// Picture routines of the front end: the part of a bitmap that shows a
// content-database picture at an aspect ratio (its texture-coordinate
// transform), how far a camera must stand for a picture to fill the screen,
// and where a picture's corners lie on a 3D control.
//
//   tUVTransform UV;
//   tFEUtil::CalcUVTransformImageID(&UV, pBitmap, 201, DB_ASPECT_RATIO_4_3);
//   // the picture's crop: (UV.m_fTransU, UV.m_fTransV) + (UV.m_fScaleU, UV.m_fScaleV)
//
//   qfvector Corners[4];   // top left, top right, bottom left, bottom right
//   if (tFEUtil::GetImageDisplayCorners(pControl3, "picture_node over", Corners)) ...
//
// Every transform is finite, with translations and scales of 0 or more and
// translation + scale at most 1, whatever the record and bitmap hold.
#pragma once

#include <cstdint>

#include "DB/DBPackage.h"
#include "QFMaths/QFVector.h"

class tDBImage;
class tMLBaseControl;
class tQFAsset;
class tQFBitmap;

// The shown area of a texture: its top-left and its size in texture space.
struct tUVTransform {
  float m_fTransU = 0.0f;
  float m_fTransV = 0.0f;
  float m_fScaleU = 1.0f;
  float m_fScaleV = 1.0f;
};

class tFEUtil {
 public:
  // The record's crop for the aspect ratio, within the bitmap's sprite.  A
  // missing or unusable crop is reported and the whole picture is used.
  static void CalcUVTransform(tUVTransform* pUVTransform, const tQFBitmap* pBitmap, const tDBImage* pDBImage,
                              tDBImageAspectRatio AspectRatio);
  // The same by id; id -1 or an id without record gives the whole sprite.
  static void CalcUVTransformImageID(tUVTransform* pUVTransform, const tQFBitmap* pBitmap, int32_t DBImageID,
                                     tDBImageAspectRatio AspectRatio);
  // A 3:2 picture cut from the middle of a 16:9 movie frame held in the
  // bitmap's sprite (the video id is not used).
  static void CalcUVTransformVideoID_3_2(tUVTransform* pUVTransform, const tQFBitmap* pBitmap, int32_t VideoID);
  // The farthest camera distance, between 2.5 and 2000, at which a picture of
  // that size facing the current camera still covers the screen.
  static float CalcShowImageCameraDist(float fWidth, float fHeight);
  // The same through another projection of world points onto the screen
  // (the camera's by default); tests count the projections with it.
  typedef void (*tProjectFn)(const qfvector* pWorld, qfvector* pScreen);
  static float CalcShowImageCameraDist(float fWidth, float fHeight, tProjectFn pProject);

  // The picture's four corners in the world, in the order top left, top
  // right, bottom left, bottom right: the picture nodes of the first
  // animation of the group pAnimPath, at frame 0, through the control's
  // world matrix.  The control form tries the animation tree of each of the
  // 3D control's triggers in turn.  False (and pvCorners partly written)
  // when no tree holds the group with all four nodes.
  static bool GetImageDisplayCorners(tMLBaseControl* pControl, const char* pAnimPath, qfvector* pvCorners);
  static bool GetImageDisplayCorners(tQFAsset* pAnimTree, tMLBaseControl* pControl, const char* pAnimPath,
                                     qfvector* pvCorners);

 private:
  // The crop clamped to the picture and scaled to the sprite's part of
  // the texture.
  static void ApplyCrop(tUVTransform* pUVTransform, const tQFBitmap* pBitmap, float X, float Y, float W, float H);
};
