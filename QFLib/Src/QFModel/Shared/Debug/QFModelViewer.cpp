// The model viewer's frame loop: its cameras, the model's draws and the
// bounds, sphere and pivot overlays, from "Display model" or "Display mesh"
// until the user backs out.
#include <cmath>
#include <cstring>

#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFLight/QFLight.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/QFModel.h"
#include "QFModel/QFModelViewer.h"
#include "QFModel/QFSkeleton.h"
#include "QFModel/Shared/Debug/QFModelViewerInternal.h"
#include "QFProfile/QFProfile.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFScreen/QFScreen.h"
#include "XQMem/XQMem.h"

using tV = tQFModelViewer;

namespace {

constexpr float TWO_PI = 6.2831853f;
// Pitch limit of the orbit camera in radians, about 86.4 degrees. Short of the pole, the view is
// not parallel to the Z axis, so the cross product that gives Right in Move doesn't vanish.
constexpr float MAX_PITCH = 1.5079645f;
// Pitch limit of the fly camera in integer angle units, 4096 to a turn: 979 is about 86 degrees,
// where 1024 would be a right angle.
constexpr int32_t MAX_FLY_PITCH = 979;
// 4096 units to a turn divided by two pi, to take the orbit camera's radians to the integer angles
// of QFMatrix_CreateIR.
constexpr float UNITS_PER_RADIAN = 651.8986f;
constexpr uint32_t BOX_COLOUR = 0xA0A0C0FFu;
constexpr uint32_t MESH_BOX_COLOUR = 0xFF4040FFu;
constexpr const char* kViewerFile = "QFModelViewer.cpp";
// A profiled frame: its timers shown from here, the model's tag when it is
// drawn alone, and the colour of its mark on lane 0.
constexpr float PROFILE_X = 350.0f;
constexpr float PROFILE_Y = 16.0f;
constexpr const char* PROFILE_TAG = "Model";
constexpr uint32_t PROFILE_COLOUR = 0xFF0000FFu;

// The viewer's camera and the model's framing while it is open.
struct tViewerCamera {
  tQFOrbitCamera m_Orbit;
  qfvector m_Centre;
  // The size that speed, range, distance and clip planes scale with. Frame leaves it finite and
  // above zero.
  float m_Max = 1.0f;
  // How far the target stands from the centre in the light modes. Reset leaves it alone, so it
  // survives a change of mode.
  float m_LightDistance = 0.0f;
  // The fly camera's own angles in integer units, apart from the radians held in m_Orbit. Reset
  // clears both sets.
  int32_t m_IPitch = 0;
  int32_t m_IYaw = 0;
  int32_t m_LastMode = 0;
  tQFCullBox m_Box;
  tQFCullSphere m_Sphere;

  // Needs m_Centre and m_Max to be set first. The eye goes back along -Y because the fly camera at
  // zero angles looks along +Y; in the orbit mode Move works the location out again from the
  // target, angles and distance.
  void Reset() {
    m_Orbit.m_Location = m_Centre - qfvector(0.0f, 2.0f * m_Max, 0.0f);
    m_Orbit.m_Target = m_Centre;
    m_Orbit.m_Pitch = m_Orbit.m_Yaw = 0.0f;
    m_IPitch = m_IYaw = 0;
    m_Orbit.m_Distance = 2.0f * m_Max;
  }
};

// Replaces NaN and infinity by zero. The camera adds its steps up from frame to frame, so one bad
// reading would otherwise stay in its position or angles for good.
float ViewerFinite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The fly camera of the Alternate mode.
void MoveFly(tViewerCamera& c, const tQFInput::tReadData& r, float S) {
  const float* a = r.m_AnalogueValues;
  const float Speed = c.m_Orbit.m_Speed;
  float YawStep = 0.0f, PitchStep = 0.0f;
  // Turning is allowed in menu mode 1 alone; sliding and moving forward work in the other modes
  // too. A difference of 1.0 at S = 1 gives 20 units, about 1.8 degrees a frame, and at S = 0.05 a
  // single unit.
  if (tV::s_MenuMode == 1) {
    YawStep = 20.0f * S * (a[tQFInput::INDEX_LEFT] - a[tQFInput::INDEX_RIGHT]);
    PitchStep = 20.0f * S * (a[tQFInput::INDEX_UP] - a[tQFInput::INDEX_DOWN]);
  }
  const float SlideX = 0.2f * ViewerFinite(r.m_XOffset) * Speed * S;
  const float SlideY = 0.2f * -ViewerFinite(r.m_YOffset) * Speed * S;
  const float Forward = Speed * S * (a[tQFInput::INDEX_BUTTON3] - a[tQFInput::INDEX_BUTTON4]);
  msmatrix Yaw, Pitch, M;
  QFMatrix_CreateIR(&Yaw, 0, 0, c.m_IYaw);
  QFMatrix_CreateIR(&Pitch, c.m_IPitch, 0, 0);
  QFMatrix_Multiply(&M, &Yaw, &Pitch);
  const qfvector Ahead(0.0f, 100.0f, 0.0f);
  qfvector View;
  QFVector_TransformNorm(&View, &Ahead, &M);
  // Ahead is 100 long before the rotation, so this brings View back to unit length.
  View = View * 0.01f;
  // Right and Up are not normalised: both are 0.1 long at level pitch and shrink with the cosine
  // of the pitch. The slide is therefore a tenth or less of what SlideX and SlideY suggest.
  const qfvector Right = View.Cross(qfvector(0.0f, 0.0f, 0.1f));
  const qfvector Up = View.Cross(Right);
  c.m_Orbit.m_Location += View * ViewerFinite(Forward) + Right * SlideX + Up * SlideY;
  // The angles change after the move, so a turn shows in the view direction from the next frame
  // on. Only whole units are kept.
  c.m_IPitch -= QFModelViewer_ToInt(PitchStep, -100000, 100000);
  c.m_IYaw += QFModelViewer_ToInt(YawStep, -100000, 100000);
  if (c.m_IPitch > MAX_FLY_PITCH) c.m_IPitch = MAX_FLY_PITCH;
  if (c.m_IPitch < -MAX_FLY_PITCH) c.m_IPitch = -MAX_FLY_PITCH;
  c.m_Orbit.m_Target = c.m_Orbit.m_Location + View * 100.0f;
}

// Light 1 or 2: from the side of the chosen light, looking at the centre.
void MoveToLight(tViewerCamera& c, const tQFInput::tReadData& r, float S, tQFLight::tLightInfo* pLight) {
  const float* a = r.m_AnalogueValues;
  // The distance is updated before the light is checked, so the zoom still counts while there is
  // no light to look from.
  c.m_LightDistance += ViewerFinite(S * 0.3f * c.m_Orbit.m_Speed * (a[tQFInput::INDEX_WINGLEFT] - a[tQFInput::INDEX_WINGRIGHT]));
  if (!pLight || !pLight->m_pLight) return;
  qfvector Position;
  pLight->m_pLight->GetPosition(&Position);
  qfvector u = -Position;
  // A zero vector has no direction to normalise, and the negated test turns NaN away too. The
  // camera then keeps its last place, which is the framing from Reset just after a change of mode.
  if (!(u.LengthSquared() > 0.0f)) return;
  QFVector_Normalise(&u);
  // Eye and target both lie on the line along u, with m_Distance between them, and the zoom slides
  // the pair together. With m_Max = 10 both distances open at 20: the eye is 40 from the centre
  // and the target 20.
  c.m_Orbit.m_Location = c.m_Centre + u * (c.m_Orbit.m_Distance + c.m_LightDistance);
  c.m_Orbit.m_Target = c.m_Centre + u * c.m_LightDistance;
}

// Bounds and framing at opening.
void Frame(tViewerCamera& c, tQFModel* pModel) {
  tQFModel::tBounds* pBounds = pModel->GetBound();
  if (pBounds) {
    const bool bInstanced = pModel->GetMaxInstances() > 0;
    c.m_Box = bInstanced ? pBounds->GetGroupCullBox() : pBounds->GetCullBox();
    c.m_Sphere = bInstanced ? pBounds->GetGroupCullSphere() : pBounds->GetCullSphere();
  } else {
    c.m_Box.m_Min = c.m_Box.m_Max = qfvector(0.0f, 0.0f, 0.0f);
    c.m_Sphere.m_Centre = qfvector(0.0f, 0.0f, 0.0f);
    c.m_Sphere.m_Radius = 0.0f;
  }
  c.m_Centre = pModel->GetCentre();
  tQFModel::tMesh* pMesh = static_cast<tQFModel::tMesh*>(tV::s_pMesh);
  // A chosen mesh replaces the model's bounds, unless the model has this flag set. The sphere is
  // then the one through the box's corners: a box from (0, 0, 0) to (2, 4, 4) gives centre (1, 2,
  // 2) and radius 3.
  if (pMesh && !(pModel->GetModelFlags() & 0x10000u)) {
    c.m_Box = pMesh->GetBounds();
    c.m_Centre = (c.m_Box.m_Min + c.m_Box.m_Max) * 0.5f;
    c.m_Sphere.m_Centre = c.m_Centre;
    c.m_Sphere.m_Radius = (c.m_Box.m_Max - c.m_Centre).Length();
  }
  // Empty or broken bounds still give a camera a unit away.
  c.m_Max = c.m_Box.GetMaxBound();
  // The negated comparison catches NaN as well as zero and negative sizes; isfinite catches
  // infinity.
  if (!(c.m_Max > 0.0f) || !std::isfinite(c.m_Max)) c.m_Max = 1.0f;
  c.m_Orbit.m_Speed = 0.5f * c.m_Max;
  c.m_Orbit.m_Range = 2.0f * c.m_Max;
  c.Reset();
  // From half the largest float upwards, doubling could overflow to infinity, so the distance is
  // held at the largest float. This has to follow Reset, which stores the plain product.
  c.m_Orbit.m_Distance = c.m_Max >= 1.7014117e38f ? 3.4028235e38f : 2.0f * c.m_Max;
  c.m_LightDistance = c.m_Orbit.m_Distance;
}

// The matrix a model of the group is drawn with: the inverse of its loaded
// stack's first matrix times its skeleton's first bone, or identity.
msmatrix ObjectMatrix(tQFModel* pModel) {
  msmatrix m = *QFMatrix_GetUnity();
  tQFModel::tLOD* pLOD = pModel->GetNumLODs() > 0 ? pModel->m_ppLODs[0] : nullptr;
  tQFSkeleton* pSkel = pLOD ? pLOD->GetSkel() : nullptr;
  if (!pSkel || pSkel->GetNumBones() < 1) return m;
  msmatrix Inverse = *QFMatrix_GetUnity();
  // Without a loaded stack Inverse stays identity and the result is the first bone as it stands.
  if (pModel->GetLoadedStack()) QFMatrix_Invert(&Inverse, &pModel->GetLoadedStack()[0]);
  QFMatrix_Multiply(&m, &Inverse, pSkel->GetBone(0));
  return m;
}

// Draws a model at Lod (with only pMesh when not null): a matrix per bone
// of its level-0 skeleton, in a block claimed for the draw.  The release
// build places each bone by the inverse of the loaded stack's first matrix
// times the bone; the development build takes the bones as they stand.
void DrawModel(tQFModel* pModel, int32_t Lod, tQFModel::tMesh* pMesh) {
  tQFModel::tLOD* pLOD = pModel->GetNumLODs() > 0 && pModel->m_ppLODs ? pModel->m_ppLODs[0] : nullptr;
  tQFSkeleton* pSkel = pLOD ? pLOD->GetSkel() : nullptr;
  // A model without bones has no pose to build and is drawn with a single identity matrix.
  if (!pSkel || pSkel->GetNumBones() < 1) {
    pModel->PlotModel(QFMatrix_GetUnity(), Lod, pMesh);
    return;
  }
  const int32_t Bones = pSkel->GetNumBones();
  msmatrix* pPose = static_cast<msmatrix*>(tXQMem::Claim(Bones * static_cast<int32_t>(sizeof(msmatrix)),
                                                         XQMEM_NORMAL | XQMem_Align(16), __LINE__, kViewerFile));
  // If the block can't be claimed, this draw is left out and the viewer carries on; the next draw
  // claims afresh.
  if (!pPose) return;
  msmatrix Inverse = *QFMatrix_GetUnity();
#if ORBIAN_RELEASE_BUILD
  if (pModel->GetLoadedStack()) QFMatrix_Invert(&Inverse, &pModel->GetLoadedStack()[0]);
#endif
  for (int32_t i = 0; i < Bones; ++i) QFMatrix_Multiply(&pPose[i], &Inverse, pSkel->GetBone(i));
  pModel->PlotModel(pPose, Lod, pMesh);
  tXQMem::Release(pPose);
}

// Draws a model as DrawModel does; in the development build a profiled
// frame first names the draw's tag and registers its GPU time under it.
void DrawTagged(tQFModel* pModel, const char* pTag, int32_t Lod, tQFModel::tMesh* pMesh) {
#if !ORBIAN_RELEASE_BUILD
  // The name goes in as an argument, not as the format, so a percent sign in a model's name is
  // printed as it is.
  if (tV::s_Profile) QFProfile_SetTag("%s", pTag);
#else
  (void)pTag;
#endif
  DrawModel(pModel, Lod, pMesh);
#if !ORBIAN_RELEASE_BUILD
  if (tV::s_Profile) QFProfile_RegisterGPUTime();
#endif
}

void DrawOtherModels(tQFModel* pModel) {
  tQFAssetGroup* pGroup = pModel->GetGroup();
  if (!pGroup) return;
  for (int32_t b = 0; b < tQFAssetGroup::NUM_BUCKETS; ++b)
    for (tQFAsset* p = pGroup->GetBucket(b); p; p = p->GetNextInChain()) {
      // The type is checked before the cast, because a group's chains can hold other kinds of
      // asset. The open model is skipped here, as ViewerFrame draws it itself at the current
      // level.
      if (p == pModel || p->GetTypeID() != tQFModel::TypeID) continue;
      tQFModel* pOther = static_cast<tQFModel*>(p->GetAssetReferenceable());
      if (pOther && pOther != pModel) DrawTagged(pOther, pOther->GetName(), 0, nullptr);
    }
}

// The overlays' matrix: identity in the release build (the pivot takes the
// object matrix); the development build draws the box, the sphere and the
// pivot with the skeleton's first bone.
void DrawOverlays(tQFModel* pModel, const tViewerCamera& c, const msmatrix& rObject) {
  const bool bShot = tV::s_Screenshot != 0;
  const msmatrix* pOverlay = QFMatrix_GetUnity();
  const msmatrix* pPivot = &rObject;
#if !ORBIAN_RELEASE_BUILD
  tQFModel::tLOD* pLOD0 = pModel->GetNumLODs() > 0 && pModel->m_ppLODs ? pModel->m_ppLODs[0] : nullptr;
  tQFSkeleton* pSkel = pLOD0 ? pLOD0->GetSkel() : nullptr;
  if (pSkel && pSkel->GetNumBones() > 0) pOverlay = pSkel->GetBone(0);
  pPivot = pOverlay;
#endif
  if (tV::s_DrawBox && !bShot) tQFModel::DrawBoundingBox(c.m_Box, pOverlay, BOX_COLOUR);
  if (tV::s_DrawBoxes && !bShot) {
    // ViewerFrame falls back to level 0 even when a model has no levels at all, so the count is
    // tested again before the array is read.
    tQFModel::tLOD* pLOD = tV::s_CurrentLOD < pModel->GetNumLODs() ? pModel->m_ppLODs[tV::s_CurrentLOD] : nullptr;
    for (int32_t m = 0; pLOD && m < pLOD->GetNumMeshes(); ++m) {
      tQFModel::tMesh* pMesh = pLOD->m_ppMeshes[m];
      // The chosen mesh is left out of these boxes; Frame normally takes its bounds for m_Box,
      // which has its own switch.
      if (pMesh && pMesh != tV::s_pMesh) tQFModel::DrawBoundingBox(pMesh->GetBounds(), QFMatrix_GetUnity(), MESH_BOX_COLOUR);
    }
  }
  if (tV::s_DrawSphere && !bShot) tQFModel::DrawBoundingSphere(c.m_Sphere, pOverlay);
  // Runs on every frame, also when a screenshot hides the overlays. The box and sphere are issued
  // before it and the pivot after it.
  tQFBinSort::SortMeshList(27);
  if (tV::s_DrawPivot && !bShot) tQFModel::DrawPivot(pModel->GetBound(), pPivot);
}

void MoveCamera(tViewerCamera& c, const tQFInput::tReadData& r, float S, tQFLight::tLightInfo** ppLights, int32_t Lights) {
  // A change of mode starts from the opening view, because the modes keep their angles in
  // different fields and would otherwise jump to old ones.
  if (tV::s_Reset || tV::s_CameraMode != c.m_LastMode) {
    c.Reset();
    tV::s_Reset = 0;
    c.m_LastMode = tV::s_CameraMode;
  }
  switch (tV::s_CameraMode) {
    case 0: c.m_Orbit.Move(r, S, tV::s_MenuMode == 1); break;
    case 1: MoveFly(c, r, S); break;
    default: {
      // Mode 2 is the first light found and mode 3 the second. A light that GetLights did not
      // return is passed as null, which MoveToLight accepts.
      const int32_t n = tV::s_CameraMode - 2;
      MoveToLight(c, r, S, n < Lights ? ppLights[n] : nullptr);
      break;
    }
  }
}

// One frame of the open viewer.
void ViewerFrame(tQFModel* pModel, tViewerCamera& c, tQFInput::tUser* pUser) {
  QFModel_CreateLight();
  const float S = tV::s_Precise ? 0.05f : 1.0f;
  tQFCullSphere Near;
  // The lights are looked up round the eye as the last frame left it, since the camera moves only
  // after this.
  Near.m_Centre = c.m_Orbit.m_Location;
  Near.m_Radius = c.m_Sphere.m_Radius;
  tQFLight::tLightInfo* pLights[2] = {nullptr, nullptr};
  const int32_t Lights = tQFLight::GetLights(Near, 2, pLights, 0xFFFFFFFFu);
  // The mode is kept from the start of the frame. If the menu changes s_MenuMode from 1 to 2 while
  // it runs, the test further down still sees 1 and the menu doesn't run twice in one frame.
  const int32_t StartMode = tV::s_MenuMode;
  // Without a user the last reading stays in place, which is the zeroed one from DisplayModel.
  if (pUser) g_ModelViewerRead = *pUser->ReadInput();
  MoveCamera(c, g_ModelViewerRead, S, pLights, Lights);

  if (!tV::s_FixedLOD) tV::s_CurrentLOD = pModel->GetRequiredLOD(c.m_Orbit.m_Location.Length());
  // A fixed level may not exist in this model, so anything out of range falls back to level 0.
  if (tV::s_CurrentLOD < 0 || tV::s_CurrentLOD >= pModel->GetNumLODs()) tV::s_CurrentLOD = 0;
  QFModel_MorphDebug(pModel);
  qfcamera Camera;
  QFModelViewer_SetCamera(Camera, c.m_Orbit.m_Location, c.m_Orbit.m_Target, c.m_Max);
  const msmatrix Object = tV::s_pMesh ? *QFMatrix_GetUnity() : ObjectMatrix(pModel);
  if (StartMode == 1) QFModel_Menu(pModel);
  QF2D_Clear(0xFFFFFFFFu, 0xC);
#if !ORBIAN_RELEASE_BUILD
  // The timer spans the model draws and the overlays. Both places where the menu runs lie outside
  // it, so the menu can't switch s_Profile between the start and the stop.
  if (tV::s_Profile) {
    QFProfile_DisplayTimers(1);
    QFProfile_SetTagPosition(PROFILE_X, PROFILE_Y);
    QFProfile_StartCPUTimer(0);
  }
#endif
  // The whole draw is repeated s_DisplayNum times in a frame; at zero only the overlays are drawn.
  for (int32_t i = 0; i < tV::s_DisplayNum; ++i) {
    if (tV::s_DisplayAll) DrawOtherModels(pModel);
    DrawTagged(pModel, tV::s_DisplayAll ? pModel->GetName() : PROFILE_TAG, tV::s_CurrentLOD,
               static_cast<tQFModel::tMesh*>(tV::s_pMesh));
  }
  DrawOverlays(pModel, c, Object);
#if !ORBIAN_RELEASE_BUILD
  if (tV::s_Profile) QFProfile_StopCPUTimer(0, PROFILE_COLOUR);
#endif
  if (StartMode == 2) QFModel_Menu(pModel);
  QFScreen_Ready();
}

}  // namespace

void QFModelViewer_SetCamera(qfcamera& rCamera, const qfvector& rEye, const qfvector& rTarget, float Size) {
  QFCamera_Initialise(&rCamera);
  rCamera.Location = rEye;
  rCamera.Target = rTarget;
  // The clip planes are only ever widened from their initial values: a size of 10 gives a near
  // plane of at most 0.1 and a far plane of at least 1000. An unusable size leaves them as
  // initialised.
  if (std::isfinite(Size) && Size > 0.0f) {
    rCamera.NearPlane = std::fmin(rCamera.NearPlane, 0.01f * Size);
    rCamera.FarPlane = std::fmax(rCamera.FarPlane, 100.0f * Size);
  }
  QFCamera_SetCurrent(nullptr, &rCamera);
}

// Slows the zoom close to the target. With Range 20 and Distance 1.5, a Z of -0.4 is scaled by
// (1.5 - 1) / 1 to -0.2. At Distance 1.1 it becomes -0.04, and being under 1.2 it moves the target
// 0.04 ahead along the view and returns zero, so the user travels on while the distance stays.
float QFModel_DampOrbitZoom(float Z, float Distance, float Range, qfvector& rTarget, const qfvector& rView) {
  const float R = Range;
  if (Z < 0.0f) {
    if (Distance < 0.1f * R) {
      Z *= (Distance - 0.05f * R) / (0.05f * R);
      if (Distance < 0.06f * R) {
        rTarget += rView * -Z;
        Z = 0.0f;
      }
    }
  } else if (Z > 0.0f && Distance < 0.1f * R) {
    // This ramp reaches zero at 0.04 of the range, below the inward one's 0.05, so a camera at the
    // inner limit can still back out: at 0.05 it gets a sixth of the step.
    Z *= (Distance - 0.04f * R) / (0.06f * R);
  }
  return Z;
}

// The order matters: panning uses the view left by the last call, the zoom may push the target on,
// and the location is worked out last from the final target, angles and distance. A location set
// by hand thus lasts only until the next call.
void tQFOrbitCamera::Move(const tQFInput::tReadData& r, float Factor, bool bTurn) {
  const float* a = r.m_AnalogueValues;
  const float PanX = 0.05f * ViewerFinite(r.m_XOffset) * m_Speed * Factor;
  const float PanY = 0.05f * -ViewerFinite(r.m_YOffset) * m_Speed * Factor;
  qfvector View = m_Target - m_Location;
  if (View.LengthSquared() > 0.0f) QFVector_Normalise(&View);
  qfvector Right = View.Cross(qfvector(0.0f, 0.0f, 0.1f));
  if (Right.LengthSquared() > 0.0f) QFVector_Normalise(&Right);
  const qfvector Up = View.Cross(Right);
  m_Target += Up * PanY + Right * PanX;
  float z = ViewerFinite(Factor * 0.3f * m_Speed * (a[tQFInput::INDEX_WINGLEFT] - a[tQFInput::INDEX_WINGRIGHT]));
  const float R = m_Range;
  z = QFModel_DampOrbitZoom(z, m_Distance, R, m_Target, View);
  // The damping scales z after it was checked, so it is checked again before it is added.
  if (std::isfinite(z)) m_Distance += z;
  if (bTurn) {
    const float YawStep = Factor * (a[tQFInput::INDEX_RIGHT] - a[tQFInput::INDEX_LEFT]) / 20.0f;
    const float PitchStep = Factor * (a[tQFInput::INDEX_DOWN] - a[tQFInput::INDEX_UP]) / 20.0f;
    m_Yaw += ViewerFinite(YawStep);
    m_Pitch += ViewerFinite(PitchStep);
  }
  if (m_Pitch > MAX_PITCH) m_Pitch = MAX_PITCH;
  if (m_Pitch < -MAX_PITCH) m_Pitch = -MAX_PITCH;
  // fmod keeps the sign of its argument, so a yaw of -0.1 stays -0.1 and the next line lifts it to
  // about 6.183.
  m_Yaw = std::fmod(m_Yaw, TWO_PI);
  if (m_Yaw < 0.0f) m_Yaw += TWO_PI;
  msmatrix M;
  QFMatrix_CreateIR(&M, 0, QFModelViewer_ToInt(m_Pitch * UNITS_PER_RADIAN, -100000, 100000),
                    QFModelViewer_ToInt(m_Yaw * UNITS_PER_RADIAN, -100000, 100000));
  // The arm lies along X, so pitch is a turn about Y and yaw a turn about Z. MAX_PITCH comes to
  // about 983 units.
  const qfvector Out(m_Distance, 0.0f, 0.0f);
  qfvector Offset;
  QFVector_TransformNorm(&Offset, &Out, &M);
  m_Location = m_Target + Offset;
}

// ---------------------------------------------------------------------------
// Drawing helpers
// ---------------------------------------------------------------------------
bool QFModel_Transform(const msmatrix* pMatrix, const qfvector& rPoint, qfvector* pScreen, float* pDepth) {
  qfvector World;
  QFVector_TransformCoord(&World, &rPoint, pMatrix ? pMatrix : QFMatrix_GetUnity());
  float w = 0.0f;
  QFCamera_WorldToScreen(&World, pScreen, &w);
  // Written as a negated range so that NaN fails as well.
  if (!(w >= -1.0f && w <= 0.0f)) return false;
  const float Width = static_cast<float>(__QFScreen.Width);
  const float Height = static_cast<float>(__QFScreen.Height);
  // Points up to one screen size outside each edge are let through, so lines that leave the screen
  // are still drawn: a width of 640 allows X from -640 to 1280.
  if (!(pScreen->X >= -Width && pScreen->X <= 2.0f * Width && pScreen->Y >= -Height && pScreen->Y <= 2.0f * Height))
    return false;
  if (pDepth) *pDepth = w != 0.0f ? -1.0f / w : 0.0f;
  return true;
}

void QFModel_DrawLine(const qfvector& rStart, const qfvector& rEnd, uint32_t StartColour, uint32_t EndColour) {
  const tQF2DCoord* pOrigin = QF2D_GetOrigin();
  const float ox = pOrigin ? pOrigin->X : 0.0f, oy = pOrigin ? pOrigin->Y : 0.0f;
  // The 2D origin is taken off both ends: with an origin of (10, 20) the point (100, 100) is
  // passed as (90, 80).
  const tQF2DCoordColZ s{rStart.X - ox, rStart.Y - oy, rStart.Z, StartColour};
  const tQF2DCoordColZ e{rEnd.X - ox, rEnd.Y - oy, rEnd.Z, EndColour};
  QF2D_PlotLine(&s, &e, QF2D_PLOTSOLID);
}

void QFModel_DrawEdge(const qfvector& rA, const qfvector& rB, const msmatrix* pMatrix, uint32_t Colour) {
  // Only the outer fifths of an edge are drawn: one from 0 to 10 shows 0 to 2 and 8 to 10. Each
  // piece is tested by itself, so a corner out of view doesn't remove the other.
  const qfvector d = (rB - rA) * 0.2f;
  qfvector s, e;
  if (QFModel_Transform(pMatrix, rA, &s, nullptr) && QFModel_Transform(pMatrix, rA + d, &e, nullptr))
    QFModel_DrawLine(s, e, Colour, Colour);
  if (QFModel_Transform(pMatrix, rB, &s, nullptr) && QFModel_Transform(pMatrix, rB - d, &e, nullptr))
    QFModel_DrawLine(s, e, Colour, Colour);
}

void tQFModel::DrawBoundingBox(const tQFCullBox& rBox, const msmatrix* pMatrix, uint32_t Colour) {
  const qfvector& a = rBox.m_Min;
  const qfvector& b = rBox.m_Max;
  qfvector c[8];
  // Bits 0, 1 and 2 of the index choose the maximum in X, Y and Z: corner 5 has the largest X and
  // Z and the smallest Y.
  for (int32_t i = 0; i < 8; ++i) c[i] = qfvector(i & 1 ? b.X : a.X, i & 2 ? b.Y : a.Y, i & 4 ? b.Z : a.Z);
  for (int32_t i = 0; i < 8; ++i)
    for (int32_t Bit = 1; Bit < 8; Bit <<= 1)
      if (!(i & Bit)) QFModel_DrawEdge(c[i], c[i | Bit], pMatrix, Colour);
}

void tQFModel::DrawBoundingSphere(const tQFCullSphere& rSphere, const msmatrix* pMatrix) {
  static const float s_MaxAlpha = 200.0f, s_MinAlpha = 0.0f;
  static const int32_t s_Sphere = 10;
  const float r = rSphere.m_Radius;
  const qfvector& o = rSphere.m_Centre;
  qfcamera* pCamera = QFCamera_GetCurrent();
  const qfvector Dir = pCamera ? pCamera->Direction : qfvector(0.0f, 1.0f, 0.0f);
  qfvector Screen;
  float MinZ = 0.0f, MaxZ = 0.0f;
  // The depths of the sphere's two ends along the view direction set the range for the shading. An
  // end that can't be transformed leaves its depth at zero.
  QFModel_Transform(pMatrix, o - Dir * r, &Screen, &MinZ);
  QFModel_Transform(pMatrix, o + Dir * r, &Screen, &MaxZ);
  if (MinZ > MaxZ) std::swap(MinZ, MaxZ);
  for (int32_t i = 0; i < s_Sphere; ++i) {
    // 2048 units are half a turn, so the heights run from r at the first ring to -r at the last.
    // The fmax below keeps a rounding error at the poles from giving sqrt a negative number.
    const float h0 = r * QFTrig_Cos(i * 2048 / s_Sphere), h1 = r * QFTrig_Cos((i + 1) * 2048 / s_Sphere);
    const float r0 = std::sqrt(std::fmax(0.0f, r * r - h0 * h0)), r1 = std::sqrt(std::fmax(0.0f, r * r - h1 * h1));
    for (int32_t j = 0; j < s_Sphere; ++j) {
      const int32_t a0 = j * 4096 / s_Sphere, a1 = (j + 1) * 4096 / s_Sphere;
      const qfvector p0 = o + qfvector(r0 * QFTrig_Cos(a0), r0 * QFTrig_Sin(a0), h0);
      const qfvector p1 = o + qfvector(r0 * QFTrig_Cos(a1), r0 * QFTrig_Sin(a1), h0);
      const qfvector q0 = o + qfvector(r1 * QFTrig_Cos(a0), r1 * QFTrig_Sin(a0), h1);
      qfvector s0, s1, t0;
      float z = 0.0f;
      // Each cell draws its ring edge and one side, and its neighbours supply the rest. When p0 is
      // out of view both lines are dropped.
      if (!QFModel_Transform(pMatrix, p0, &s0, &z)) continue;
      z = z < MinZ ? MinZ : (z > MaxZ ? MaxZ : z);
      const float Range = MaxZ - MinZ;
      // The shade falls from 200 at MinZ to 0 at MaxZ; with no range it is 200 throughout. It
      // fills the top two bytes: halfway, 100 gives 0x6464FFFF.
      const float Shade = Range > 0.0f ? s_MaxAlpha * (MaxZ - z) / Range + s_MinAlpha : s_MaxAlpha;
      const uint32_t rg = static_cast<uint32_t>(QFModelViewer_ToInt(Shade, 0, 255));
      const uint32_t Colour = rg << 24 | rg << 16 | 0xFFFFu;
      if (QFModel_Transform(pMatrix, p1, &s1, nullptr)) QFModel_DrawLine(s0, s1, Colour, Colour);
      if (QFModel_Transform(pMatrix, q0, &t0, nullptr)) QFModel_DrawLine(s0, t0, Colour, Colour);
    }
  }
}

void tQFModel::DrawPivot(tBounds* pBounds, const msmatrix* pMatrix) {
  // The axes are a quarter of the bounding radius long, or 0.25 when the model has no bounds.
  const float L = 0.25f * (pBounds ? pBounds->GetRadius() : 1.0f);
  static const uint32_t s_Colours[3] = {0xDC1414FFu, 0x14DC14FFu, 0x1414DCFFu};
  static const char* const s_Labels[3] = {"X", "Y", "Z"};
  qfvector o;
  if (!QFModel_Transform(pMatrix, qfvector(0.0f, 0.0f, 0.0f), &o, nullptr)) return;
  for (int32_t Axis = 0; Axis < 3; ++Axis) {
    qfvector Unit(0.0f, 0.0f, 0.0f);
    (Axis == 0 ? Unit.X : (Axis == 1 ? Unit.Y : Unit.Z)) = 1.0f;
    qfvector e, l;
    if (!QFModel_Transform(pMatrix, Unit * L, &e, nullptr)) continue;
    const tQF2DCoord s2{o.X, o.Y}, e2{e.X, e.Y};
    QF2D_PlotLine(&s2, &e2, s_Colours[Axis], 2.0f);
    // The label sits 10 model units past the tip, not 10 pixels, and is dropped by itself when
    // that point is out of view.
    if (QFModel_Transform(pMatrix, Unit * (L + 10.0f), &l, nullptr))
      QFFont_PlotI(nullptr, QFFONT_FORMAT_CENTRE | QFFONT_FORMAT_VCENTRE, s_Colours[Axis], s_Labels[Axis], l.X, l.Y);
  }
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------
void tQFModel::DebugSelectAsset(tQFAssetDebugList& rList) {
  // The pointer passes through void*, and DisplayModel casts it straight back to tQFModel, so it
  // has to be handed over as exactly that type.
  rList.AddRow(tQFAssetDebug::DisplayAsset, DisplayModel, this, nullptr, "Display model");
}

void tQFModel::tMesh::DebugSelectChunk(tQFAssetDebugList& rList) {
  rList.AddRow(tQFAssetDebug::DisplayChunk, tQFModel::DisplayMesh, this, nullptr, "Display mesh");
}

tQFAssetDebugList::RetType tQFModel::DisplayModel(void* pUserData) {
  tQFModel* pModel = static_cast<tQFModel*>(pUserData);
  if (!pModel || !pModel->IsUsable()) return tQFAssetDebugList::RETTYPE_NONE;
  tQFBinSort::InitSort(tMesh::GetNumSortBins(), 256, 2048);
  QFModel_MenuInit(pModel);
#if !ORBIAN_RELEASE_BUILD
  const int32_t Timers = QFProfile_GetTimers();
#endif
  if (tV::s_CurrentLOD >= pModel->GetNumLODs() || tV::s_CurrentLOD < 0) tV::s_CurrentLOD = 0;
  // A mode other than zero is what starts the loop below and keeps it going; the viewer closes
  // when it becomes zero.
  tV::s_MenuMode = 1;
  tV::s_Debounce = 19;
  // The light modes are not kept from one opening to the next; the orbit and fly modes are.
  if (tV::s_CameraMode >= 2) tV::s_CameraMode = 0;
  tQFInput::tUser* pUser = tQFInput::Get() ? tQFInput::Get()->GetUser(0) : nullptr;
  const bool bLink = pUser ? pUser->AllowLink(false) : false;
  std::memset(&g_ModelViewerRead, 0, sizeof(g_ModelViewerRead));

  tViewerCamera Camera;
  Frame(Camera, pModel);
  // With the modes equal, the first MoveCamera doesn't take the opening for a change of mode.
  Camera.m_LastMode = tV::s_CameraMode;
  tV::s_NumMorphTargets = pModel->GetNumMorphTargets();
  QFModelViewer_ResetMorph();
  while (tV::s_MenuMode != 0) ViewerFrame(pModel, Camera, pUser);

  // What the viewer changed for its own use is put back here: the user's link setting, the lights,
  // the timer display and the sort bins.
  if (pUser) pUser->AllowLink(bLink);
  tQFLight::ClearLights();
#if !ORBIAN_RELEASE_BUILD
  QFProfile_DisplayTimers(Timers);
#endif
  tQFBinSort::Release();
  // Copies the loaded matrices back over the model's stack, so a pose changed while viewing
  // doesn't remain. The smaller size bounds the copy: 30 matrices in the stack and 24 loaded copy
  // 24.
  if (pModel->GetLoadedStack() && pModel->GetMatrixStack()) {
    const int32_t n = pModel->GetStackSize() < pModel->GetLoadedStackSize() ? pModel->GetStackSize()
                                                                           : pModel->GetLoadedStackSize();
    std::memcpy(pModel->GetMatrixStack(), pModel->GetLoadedStack(), static_cast<size_t>(n) * sizeof(msmatrix));
  }
  return tQFAssetDebugList::RETTYPE_NONE;
}

tQFAssetDebugList::RetType tQFModel::DisplayMesh(void* pUserData) {
  tMesh* pMesh = static_cast<tMesh*>(pUserData);
  tQFModel* pModel = pMesh ? static_cast<tQFModel*>(pMesh->GetParent()) : nullptr;
  if (!pModel) return tQFAssetDebugList::RETTYPE_NONE;
  // Set before DisplayModel because Frame and every draw read it, and cleared once the viewer has
  // closed, so a later "Display model" shows the whole model.
  tV::s_pMesh = pMesh;
  // The level is fixed to the one that holds the mesh, as a level chosen by distance might not
  // contain it. The first match wins, and level 0 stands if none is found.
  tV::s_FixedLOD = 1;
  tV::s_CurrentLOD = 0;
  for (int32_t l = 0; l < pModel->GetNumLODs(); ++l) {
    tLOD* pLOD = pModel->m_ppLODs ? pModel->m_ppLODs[l] : nullptr;
    bool bFound = false;
    for (int32_t m = 0; pLOD && m < pLOD->GetNumMeshes(); ++m) bFound = bFound || pLOD->m_ppMeshes[m] == pMesh;
    if (bFound) {
      tV::s_CurrentLOD = l;
      break;
    }
  }
  DisplayModel(pModel);
  tV::s_pMesh = nullptr;
  tV::s_FixedLOD = 0;
  return tQFAssetDebugList::RETTYPE_NONE;
}
