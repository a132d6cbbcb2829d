// The asset browser's pages of a model, its chunks and a skeleton (text
// lines and small turning 3D views), and the skeleton viewer behind the
// skeleton's row "Display skeleton".
#include <cmath>
#include <cstdio>
#include <cstring>

#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFFont/QFFont.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/QFModel.h"
#include "QFModel/QFModelViewer.h"
#include "QFModel/QFSkeleton.h"
#include "QFModel/Shared/Debug/QFModelViewerInternal.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFScreen/QFScreen.h"
#include "XQMem/XQMem.h"

// Figures of the page shown last: the model's page stores its sums here, a mesh's page the numbers
// of that mesh.
int32_t g_Prims = 0, g_MeshPolys = 0, g_RenderPolys = 0, g_Degens = 0;
// Not 0 when DrawSkeleton should write the bone names; the viewer switches it on while it is open.
int32_t tQFSkeleton::s_Names = 0;
// 0 draws links to the parents, 1 the bone lengths along each matrix, 2 both.
int32_t tQFSkeleton::s_Mode = 2;

namespace {

constexpr const char* kPreviewFile = "QFModelPreview.cpp";
constexpr int32_t MAX_LABELS = 128;
constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t LABEL_COLOUR = 0xFFFFFF80u;
constexpr uint32_t LENGTH_COLOUR = 0x8080FFFFu;
constexpr uint32_t PARENT_COLOUR = 0xFF8080FFu;

// One buffer for all flag texts: a returned description lasts only until the next one is made.
char s_FlagText[256];

// An angle that runs on from call to call, lowered by a turn above 4096.
void Advance(int32_t& rAngle, int32_t Step) {
  // 4094 with a step of 5 gives 4099 and so 3. Only one turn is taken off per call, which is
  // enough for the small steps used here.
  rAngle += Step;
  if (rAngle > 4096) rAngle -= 4096;
}

// The names of the set bits below Count, ", " between them, or "NONE".
const char* MakeFlagDesc(uint32_t Flags, const char* const* ppNames, int32_t Count) {
  s_FlagText[0] = '\0';
  size_t Used = 0;
  // Shifting the flags ends the loop as soon as no higher bit is set. Bits at Count and above are
  // not named, so flags with only such bits read "NONE".
  for (int32_t Bit = 0; Bit < Count && Bit < 32 && (Flags >> Bit) != 0; ++Bit) {
    if (!(Flags & (1u << Bit))) continue;
    const int n = std::snprintf(s_FlagText + Used, sizeof(s_FlagText) - Used, "%s%s", Used ? ", " : "", ppNames[Bit]);
    // The length is measured, not added up from n, because snprintf returns the length it wanted
    // even when the text was cut. Used therefore stays inside the buffer.
    if (n > 0) Used = std::strlen(s_FlagText);
  }
  return Used ? s_FlagText : "NONE";
}

// Null stands for "draw without bones": it covers a missing model, list, level or skeleton, and
// also a skeleton of no bones.
tQFSkeleton* Level0Skeleton(tQFModel* pModel) {
  tQFModel::tLOD* pLOD = pModel && pModel->GetNumLODs() > 0 && pModel->m_ppLODs ? pModel->m_ppLODs[0] : nullptr;
  tQFSkeleton* pSkel = pLOD ? pLOD->GetSkel() : nullptr;
  return pSkel && pSkel->GetNumBones() > 0 ? pSkel : nullptr;
}

// A 3D view of a page: no clip zone, its own camera looking at Target from
// Eye, and (for models) a bin sort of its own around Draw.
template <class F>
void View3D(const qfvector& rEye, const qfvector& rTarget, float Size, bool bSort, F Draw) {
  // The zone is copied by value before it is taken off, so that it can be put back after the draw.
  // If there was none, the whole screen becomes the zone afterwards.
  const tQF2DBox* pClip = QF2D_GetClipZone();
  tQF2DBox Clip;
  QF2D_GetScreenRect(&Clip);
  if (pClip) Clip = *pClip;
  QF2D_SetClipZone(nullptr);
  qfcamera Camera;
  QFModelViewer_SetCamera(Camera, rEye, rTarget, Size);
  // Meshes drawn inside Draw go through this sort, so it must exist before the call, and
  // SortMeshList must run before the release.
  if (bSort) tQFBinSort::InitSort(tQFModel::tMesh::GetNumSortBins(), 256, 2048);
  Draw();
  if (bSort) {
    tQFBinSort::SortMeshList(27);
    tQFBinSort::Release();
  }
  QF2D_SetClipZone(&Clip);
}

// Draws the model with a pose of one matrix per bone, Pose(i, out) making
// bone i's, in a block claimed for the draw.
template <class F>
void PlotPosed(tQFModel* pModel, int32_t Lod, tQFModel::tMesh* pMesh, int32_t Bones, F Pose) {
  // The pose is temporary: it is claimed, filled, drawn and released within this call. If the
  // claim fails, nothing is drawn.
  msmatrix* p = static_cast<msmatrix*>(tXQMem::Claim(Bones * static_cast<int32_t>(sizeof(msmatrix)),
                                                      XQMEM_NORMAL | XQMem_Align(16), __LINE__, kPreviewFile));
  if (!p) return;
  for (int32_t i = 0; i < Bones; ++i) Pose(i, &p[i]);
  pModel->PlotModel(p, Lod, pMesh);
  tXQMem::Release(p);
}

// Puts the loaded matrices back over the model's matrix stack after a view. Only the part both
// stacks have is copied: with sizes 40 and 32, that is 32 matrices. Without either stack nothing
// happens.
void RestoreStack(tQFModel* pModel) {
  if (!pModel->GetLoadedStack() || !pModel->GetMatrixStack()) return;
  const int32_t n = pModel->GetStackSize() < pModel->GetLoadedStackSize() ? pModel->GetStackSize()
                                                                         : pModel->GetLoadedStackSize();
  std::memcpy(pModel->GetMatrixStack(), pModel->GetLoadedStack(), static_cast<size_t>(n) * sizeof(msmatrix));
}

// The rotation of the three angles about Point.
msmatrix RotationAbout(const qfvector& rPoint, int32_t X, int32_t Y, int32_t Z) {
  // Read from the right: Back moves Point to the origin, R turns, To moves it out again. Point
  // itself stays where it was.
  msmatrix To, Back, R, M;
  QFMatrix_CreateIT(&To, rPoint.X, rPoint.Y, rPoint.Z);
  QFMatrix_CreateIT(&Back, -rPoint.X, -rPoint.Y, -rPoint.Z);
  QFMatrix_CreateIR(&R, X, Y, Z);
  QFMatrix_Multiply(&M, &To, &R);
  QFMatrix_Multiply(&M, &M, &Back);
  return M;
}

// Replaces NaN, infinite and tiny extents. The eye distance is a multiple of the extent, so an
// extent of 0 would put the eye on its target.
float SafeExtent(float e, float Fallback) { return std::isfinite(e) && e >= 0.001f ? e : Fallback; }

void ModelView(tQFModel* pModel) {
  // Static, so the turn goes on from frame to frame, and carries over from one model to the next.
  // The three unequal steps below keep it from being a turn about one fixed axis.
  static int32_t s_Angles[3] = {0, 0, 0};
  // The model stays visible after the preview; no earlier state is put back.
  pModel->SetVisible(true);
  tQFModel::tBounds* pBounds = pModel->GetBound();
  tQFCullBox Box;
  Box.m_Min = Box.m_Max = qfvector(0.0f, 0.0f, 0.0f);
  // A model that allows instances is framed by its group box. Without bounds the box is a point,
  // and SafeExtent then supplies 1.
  if (pBounds) Box = pModel->GetMaxInstances() > 0 ? pBounds->GetGroupCullBox() : pBounds->GetCullBox();
  const float E = SafeExtent(Box.GetMaxBound(), 1.0f);
  const qfvector Centre = pModel->GetCentre();
  Advance(s_Angles[0], 6);
  Advance(s_Angles[1], 7);
  Advance(s_Angles[2], 8);
  // The eye stands 2 · E from the centre along Y; an extent of 10 puts it 20 away.
  View3D(Centre + qfvector(0.0f, E / 0.5f, 0.0f), Centre, E, true, [&] {
    QFModel_CreateLight();
    msmatrix R;
    QFMatrix_CreateIR(&R, s_Angles[0], s_Angles[1], s_Angles[2]);
    if (tQFSkeleton* pSkel = Level0Skeleton(pModel)) {
      // Release: R × the inverse of the loaded stack's first matrix × the
      // bone; development: the bone × R.
#if ORBIAN_RELEASE_BUILD
      msmatrix L = *QFMatrix_GetUnity();
      // If bone 0 still equals the first loaded matrix, L cancels it and that bone's pose is just
      // R. Without a loaded stack L stays the identity.
      if (pModel->GetLoadedStack()) QFMatrix_Invert(&L, &pModel->GetLoadedStack()[0]);
      msmatrix RL;
      QFMatrix_Multiply(&RL, &R, &L);
      PlotPosed(pModel, 0, nullptr, pSkel->GetNumBones(),
                [&](int32_t i, msmatrix* pOut) { QFMatrix_Multiply(pOut, &RL, pSkel->GetBone(i)); });
#else
      // Here R is applied before the bone, so vertices turn first and are placed by the bone
      // second, the reverse of the branch above.
      PlotPosed(pModel, 0, nullptr, pSkel->GetNumBones(),
                [&](int32_t i, msmatrix* pOut) { QFMatrix_Multiply(pOut, pSkel->GetBone(i), &R); });
#endif
    } else {
      // Without bones a single matrix is enough, and turning about the centre keeps the model in
      // the middle of the view.
      const msmatrix M = RotationAbout(Centre, s_Angles[0], s_Angles[1], s_Angles[2]);
      pModel->PlotModel(&M, 0, nullptr);
    }
  });
  RestoreStack(pModel);
}

// The first level of detail whose mesh list holds the mesh (-1 when none).
int32_t LODOfMesh(tQFModel* pModel, const tQFModel::tMesh* pMesh) {
  // A mesh may be listed in more than one level; the lowest index wins. Missing lists or levels
  // are passed over.
  for (int32_t l = 0; l < pModel->GetNumLODs(); ++l) {
    tQFModel::tLOD* pLOD = pModel->m_ppLODs ? pModel->m_ppLODs[l] : nullptr;
    for (int32_t m = 0; pLOD && m < pLOD->GetNumMeshes(); ++m)
      if (pLOD->m_ppMeshes[m] == pMesh) return l;
  }
  return -1;
}

void MeshView(tQFModel* pModel, tQFModel::tMesh* pMesh) {
  static int32_t s_Angles[3] = {0, 0, 0};
  const tQFCullBox& Box = pMesh->GetBounds();
  const float E = SafeExtent(Box.GetMaxBound(), 200.0f);
  const qfvector Middle = (Box.m_Min + Box.m_Max) * 0.5f;
  tQFSkeleton* pSkel = Level0Skeleton(pModel);
  if (pSkel) {
    // With a skeleton the mesh turns about Z only; the other two angles are reset, so the next
    // mesh without one starts them again from 0.
    s_Angles[0] = s_Angles[1] = 0;
    Advance(s_Angles[2], 5);
  } else {
    Advance(s_Angles[0], 3);
    Advance(s_Angles[1], 4);
    Advance(s_Angles[2], 5);
  }
  // A mesh that is in no level's list gives -1 and is drawn as part of level 0.
  const int32_t Lod = LODOfMesh(pModel, pMesh);
  View3D(Middle + qfvector(0.0f, E / 0.3f, 0.0f), Middle, E, true, [&] {
    const msmatrix M = RotationAbout(Middle, s_Angles[0], s_Angles[1], s_Angles[2]);
    if (pSkel)
      PlotPosed(pModel, Lod < 0 ? 0 : Lod, pMesh, pSkel->GetNumBones(),
                [&](int32_t i, msmatrix* pOut) { QFMatrix_Multiply(pOut, &M, pSkel->GetBone(i)); });
    else
      pModel->PlotModel(&M, Lod < 0 ? 0 : Lod, pMesh);
  });
  RestoreStack(pModel);
}

// Percentages and strip lengths shared by the model's and the mesh's pages.
float PolyStats(float X, float Y, int32_t Prims, int32_t MeshPolys, int32_t Degens, const char* pPercent) {
  // Widened to 64 bits so the sum cannot overflow. With 90 polys, 10 degenerates and 20 primitives
  // the lines read 10.0 and 5.00; each line is left out when its divisor is 0.
  const int64_t T = static_cast<int64_t>(MeshPolys) + Degens;
  if (T > 0) Y = QFFont_DrawString(X, Y, pPercent, 100.0 * Degens / static_cast<double>(T));
  if (Prims > 0) Y = QFFont_DrawString(X, Y, "Strip length:\t%.2f", static_cast<double>(T) / Prims);
  return Y;
}

void InstancingLines(tQFModel* pModel, float X, float& rY) {
  rY = QFFont_DrawString(X, rY, "Max Instances:\t%d", static_cast<int32_t>(pModel->GetMaxInstances()));
  char Text[256];
  QFModel_InstancedStreamText(pModel->GetInstancedStreamList(), Text, sizeof(Text));
  rY = QFFont_DrawString(X, rY, "Instanced Streams:\t%s", Text);
}

using tLabel = tQFLabelBox;

bool Overlaps(const tLabel& a, const tLabel& b) {
  // Touching sides do not count as an overlap, and vertically up to 3 units are forgiven, so rows
  // can sit close. Boxes from 0 to 10 and from 7 to 17 do not overlap, as 10 > 7 + 3 is false.
  return a.l < b.r && a.r > b.l && a.t < b.b - 3.0f && a.b > b.t + 3.0f;
}

bool Overlapping(const tLabel& a, const tLabel* pBoxes, int32_t Count) {
  for (int32_t k = 0; k < Count; ++k)
    if (Overlaps(a, pBoxes[k])) return true;
  return false;
}

bool OnScreen(const qfvector& p) {
  // Allows a margin of one screen on each side, so that lines to points just outside are still
  // drawn: with a width of 640, X may run from -640 to 1280.
  const float w = static_cast<float>(__QFScreen.Width), h = static_cast<float>(__QFScreen.Height);
  return p.X >= -w && p.X <= 2.0f * w && p.Y >= -h && p.Y <= 2.0f * h;
}

// pScreen is written even when the result is false, so callers must test the result before using
// the point.
bool Project(const qfvector& rWorld, qfvector* pScreen) {
  float w = 0.0f;
  QFCamera_WorldToScreen(&rWorld, pScreen, &w);
  return w >= -1.0f && w <= 0.0f && OnScreen(*pScreen);
}

void BoneLine(const qfvector& a, const qfvector& b, uint32_t Colour) {
  const tQF2DCoord s{a.X, a.Y}, e{b.X, b.Y};
  QF2D_PlotLine(&s, &e, Colour, 1.0f);
}

qfvector Origin(const msmatrix* pM) { return qfvector(pM->m44[0][3], pM->m44[1][3], pM->m44[2][3]); }

}  // namespace

void QFModel_InstancedStreamText(const int8_t* pList, char* pOut, int32_t Size) {
  static const char* const s_Kinds[7] = {"POSITION", "MATRIX", "UVOFFSET", "UVSCALE", "COLOURMOD", "PICKING", "CUSTOM"};
  if (Size <= 0) return;
  pOut[0] = '\0';
  size_t Used = 0;
  // The list ends at INSTANCED_END or after MAX_INSTANCED_STREAMS entries, whichever comes first.
  // A null list leaves the text empty.
  for (int32_t i = 0; pList && i < tQFModel::MAX_INSTANCED_STREAMS && pList[i] != tQFModel::INSTANCED_END; ++i) {
    const char* pName = pList[i] >= 0 && pList[i] < 7 ? s_Kinds[pList[i]] : "?";
    // Used is measured again after each piece, so the room left is at least 1 and a long list is
    // cut, not written past the end. Kinds 0 and 2 give "POSITION | UVOFFSET".
    std::snprintf(pOut + Used, static_cast<size_t>(Size) - Used, "%s%s", Used ? " | " : "", pName);
    Used = std::strlen(pOut);
  }
}

// Looks for a free place near rHome by trying offsets that grow. Count boxes are tested, and the
// result is returned without being added to them.
tQFLabelBox QFModel_PlaceLabel(const tQFLabelBox& rHome, const tQFLabelBox* pBoxes, int32_t Count) {
  float ox = 0.0f, oy = 0.0f, Step = 1.0f;
  int32_t Tries = 0;
  tLabel a = rHome;
  // After 1000 moves the last place is taken even if it still overlaps, so a crowded view cannot
  // hang the loop.
  for (int32_t Moves = 0; Moves < 1000 && Overlapping(a, pBoxes, Count); ++Moves) {
    // The first tries are up 1, right 1, left 1, down 2, then up 2, right 2, left 2, down 3. The
    // step grows after each move to the left, by 1 until it reaches 10 and by 2 from then on.
    switch (++Tries % 4) {
      case 1: oy = -Step; break;
      case 2: ox = Step, oy = 0.0f; break;
      case 3:
        ox = -Step;
        Step += Step < 10.0f ? 1.0f : 2.0f;
        break;
      default: ox = 0.0f, oy = Step; break;
    }
    // Offsets are measured from the home place, not from the last try, so the label does not drift
    // away.
    a = {rHome.l + ox, rHome.t + oy, rHome.r + ox, rHome.b + oy};
  }
  return a;
}

const char* tQFModel::GetModelFlagDescription() {
  const char* pNames[15];
  // The names are gathered in bit order, because MakeFlagDesc uses the bit number as index.
  for (int32_t i = 0; i < 15; ++i) pNames[i] = GetModelFlagName(i);
  return MakeFlagDesc(m_ModelFlags, pNames, 15);
}

const char* tQFModel::GetShadowFlagDescription() {
  static const char* const s_Names[2] = {"VOLUMETRIC", "STATIC"};
  return MakeFlagDesc(m_ShadowFlags, s_Names, 2);
}

// ---------------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------------
void tQFModel::tBounds::Preview(float& rX, float& rY) {
  const float X = rX;
  float Y = rY;
  const qfvector e = m_Max - m_Min;
  // Converted to double before multiplying, so large extents do not lose precision in float.
  const double Box = static_cast<double>(e.X) * e.Y * e.Z;
  // 4.18879 is 4π/3, the volume of a sphere of radius 1.
  const double Sphere = 4.18879 * static_cast<double>(m_Radius) * m_Radius * m_Radius;
  Y = QFFont_DrawString(X, Y, "Box Min:\t(%.2f,%.2f,%.2f)", static_cast<double>(m_Min.X), static_cast<double>(m_Min.Y),
                        static_cast<double>(m_Min.Z));
  Y = QFFont_DrawString(X, Y, "Box Max:\t(%.2f,%.2f,%.2f)", static_cast<double>(m_Max.X), static_cast<double>(m_Max.Y),
                        static_cast<double>(m_Max.Z));
  Y = QFFont_DrawString(X, Y, "Box Size:\t%.2f", Box);
  Y = QFFont_DrawString(X, Y, " ");
  Y = QFFont_DrawString(X, Y, "Sphere centre:\t(%.2f, %.2f, %.2f)", static_cast<double>(m_Centre.X),
                        static_cast<double>(m_Centre.Y), static_cast<double>(m_Centre.Z));
  Y = QFFont_DrawString(X, Y, "Sphere radius:\t%.2f", static_cast<double>(m_Radius));
  Y = QFFont_DrawString(X, Y, "Sphere size:\t%.2f", Sphere);
  Y = QFFont_DrawString(X, Y, " ");
  // A flat box has no volume to divide by, so the ratio is left out. A box of volume 1 with a
  // radius of 1 shows 4.189.
  if (Box > 0.001) Y = QFFont_DrawString(X, Y, "Sphere / Box:\t%.3f", Sphere / Box);
  Y = QFFont_DrawString(X, Y, "Prefer:\t%s", (m_Flags & CULL_BOX) ? "Box Test" : "Sphere Test");
  rY = Y;
#if !ORBIAN_RELEASE_BUILD
  static int32_t s_Angle = 0;
  Advance(s_Angle, 5);
  const qfvector Middle = (m_Min + m_Max) * 0.5f;
  const float E = SafeExtent(GetCullBox().GetMaxBound(), 1.0f);
  View3D(Middle + qfvector(0.0f, E / 0.3f, 0.0f), Middle, E, false, [&] {
    const msmatrix M = RotationAbout(Middle, 0, 0, s_Angle);
    tQFModel::DrawBoundingBox(GetCullBox(), &M, WHITE);
  });
#endif
}

void tQFModel::tData::Preview(float& rX, float& rY) {
  static const char* const s_Names[7] = {"DATA_NONE", "DATA_POSXYZ", "DATA_NORMXYZ",   "DATA_RGBA",
                                         "DATA_UV",   "DATA_BUMPMATRIX", "DATA_TANXYZFLIP"};
  rY = QFFont_DrawString(rX, rY, "Num points:\t%d", m_NumPoints);
  rY = QFFont_DrawString(rX, rY, "Num streams:\t%d", m_NumStreams);
  // Streams end at DATA_END or at MAX_STREAMS. Kinds outside the name table get a fixed text, so a
  // bad value never indexes it.
  for (int32_t i = 0; i < MAX_STREAMS && m_Streams[i] != DATA_END; ++i) {
    const int8_t k = m_Streams[i];
    rY = QFFont_DrawString(rX, rY, "Stream %d:\t%s", i, k >= 0 && k < DATA_MAX ? s_Names[k] : "Unknown data");
  }
}

void tQFModel::tInfo::Preview(float& rX, float& rY) {
  auto Text = [](const char* p) { return p ? p : ""; };
  rY = QFFont_DrawString(rX, rY, "Date:\t\t%s", Text(m_pDate));
  rY = QFFont_DrawString(rX, rY, "Time:\t\t%s", Text(m_pTime));
  rY = QFFont_DrawString(rX, rY, "User:\t\t%s", Text(m_pUserName));
  rY = QFFont_DrawString(rX, rY, "Exporter:\t%s", Text(m_pExporter));
  rY = QFFont_DrawString(rX, rY, "Version:\t%s", Text(m_pVersion));
  // The returned Y is dropped on purpose: the comment's text goes on the same row, moved right by
  // the width of the label.
  QFFont_DrawString(rX, rY, "Comment:\t ");
  const float Indent = QFFont_GetWidth(nullptr, "Comment:        ", nullptr);
  // Passed through "%s", so a percent sign in the comment is not taken as a format.
  rY = QFFont_DrawString(rX + Indent, rY, "%s", Text(m_pComment));
}

void tQFModel::tLOD::Preview(float& rX, float& rY) {
  rY = QFFont_DrawString(rX, rY, "LOD number:\t%d", m_LODNum);
  rY = QFFont_DrawString(rX, rY, "Distance:\t%.2f", static_cast<double>(m_Distance));
  rY = QFFont_DrawString(rX, rY, "Num meshes:\t%d", m_NumMeshes);
}

void tQFModel::tRTree::Preview(float& rX, float& rY) {
  rY = QFFont_DrawString(rX, rY, "Flags:\t\t%d", static_cast<int32_t>(m_Flags));
  rY = QFFont_DrawString(rX, rY, "Num Records:\t\t%d", static_cast<int32_t>(m_RecordCount));
}

void tQFModel::tWeight::Preview(float& rX, float& rY) {
  rY = QFFont_DrawString(rX, rY, "Num verts:\t%d", m_NumVerts);
  rY = QFFont_DrawString(rX, rY, "Max weights:\t%d", m_MaxWeightsPerBone);
}

void tQFModel::tMesh::Preview(float& rX, float& rY) {
  tQFModel* pModel = static_cast<tQFModel*>(GetParent());
  // Without a renderable model the page stays empty, and neither the text position nor the global
  // figures change.
  if (!pModel || (pModel->GetModelFlags() & NOTRENDERABLE)) return;
  MeshView(pModel, this);
  const float X = rX;
  float Y = rY;
  Y = QFFont_DrawString(X, Y, "Material:\t%s", m_pMaterial ? m_pMaterial->GetName() : "");
  Y = QFFont_DrawString(X, Y, "Bound min:\t(%.1f, %.1f, %.1f)", static_cast<double>(m_Bounds.m_Min.X),
                        static_cast<double>(m_Bounds.m_Min.Y), static_cast<double>(m_Bounds.m_Min.Z));
  Y = QFFont_DrawString(X, Y, "Bound max:\t(%.1f, %.1f, %.1f)", static_cast<double>(m_Bounds.m_Max.X),
                        static_cast<double>(m_Bounds.m_Max.Y), static_cast<double>(m_Bounds.m_Max.Z));
  Y = QFFont_DrawString(X, Y, "Vertices:\t%d", m_TotalNumPoints);
  Y = QFFont_DrawString(X, Y, "Primitives:\t%d", m_NumPrims);
  Y = QFFont_DrawString(X, Y, "Input polys:\t%d", m_MeshPolys);
  Y = QFFont_DrawString(X, Y, "Render polys:\t%d", m_TotalPolys);
  Y = QFFont_DrawString(X, Y, "Degenerates:\t%d", m_NumDegens);
  Y = PolyStats(X, Y, m_NumPrims, m_MeshPolys, m_NumDegens, "Degenerate %%:\t%.1f");
  // The level is only worth a row when there are several; -1 means that no level lists this mesh.
  if (pModel->GetNumLODs() > 1) Y = QFFont_DrawString(X, Y, "LOD number:\t%d", LODOfMesh(pModel, this));
  if (const int32_t Info = GetInfo()) Y = QFFont_DrawString(X, Y, "Mesh info: \t%d", Info);
  g_Prims = m_NumPrims;
  g_MeshPolys = m_MeshPolys;
  g_RenderPolys = m_TotalPolys;
  g_Degens = m_NumDegens;
  rY = Y;
}

void tQFModel::Preview(float& rX, float& rY) {
  ModelView(this);
  const float X = rX;
  float Y = rY;
  if (tQFSkeleton* pSkel = Level0Skeleton(this)) Y = QFFont_DrawString(X, Y, "Skeleton:\t%s", pSkel->GetName());
  int32_t DataChunks = 0, MeshChunks = 0, Verts = 0, Prims = 0, MeshPolys = 0, RenderPolys = 0, Degens = 0;
  const tInfo* pInfo = nullptr;
  // One walk over the chunk list gathers all sums. The type ID decides which cast is valid, so it
  // must be tested before each static_cast.
  for (tQFAsset::tChunk* p = GetChunks(); p; p = p->Next()) {
    const uint32_t Type = p->GetTypeID();
    if (Type == tInfo::TypeID && !pInfo) pInfo = static_cast<const tInfo*>(p);
    if (Type == tData::TypeID) {
      ++DataChunks;
      const tData* pData = static_cast<const tData*>(p);
      // Only chunks that carry positions count as vertices: 100 points with positions and 150 with
      // UVs alone give a total of 100.
      bool bPositions = false;
      for (int32_t s = 0; s < tData::MAX_STREAMS && pData->m_Streams[s] != tData::DATA_END; ++s)
        bPositions = bPositions || pData->m_Streams[s] == tData::DATA_POSXYZ;
      if (bPositions) Verts += pData->GetNumPoints();
    }
    if (Type == tMesh::TypeID) {
      ++MeshChunks;
      const tMesh* pMesh = static_cast<const tMesh*>(p);
      Prims += pMesh->m_NumPrims;
      MeshPolys += pMesh->m_MeshPolys;
      RenderPolys += pMesh->m_TotalPolys;
      Degens += pMesh->m_NumDegens;
    }
  }
  if (pInfo) Y = QFFont_DrawString(X, Y, "User:\t\t%s", pInfo->m_pUserName ? pInfo->m_pUserName : "");
  Y = QFFont_DrawString(X, Y, "LODs:\t\t%d", GetNumLODs());
  Y = QFFont_DrawString(X, Y, "DATA chunks:\t%d", DataChunks);
  Y = QFFont_DrawString(X, Y, "MESH chunks:\t%d", MeshChunks);
  Y = QFFont_DrawString(X, Y, "Total verts:\t%d", Verts);
  Y = QFFont_DrawString(X, Y, "Total prims:\t%d", Prims);
  Y = QFFont_DrawString(X, Y, "Mesh polys:\t%d", MeshPolys);
  Y = QFFont_DrawString(X, Y, "Render polys:\t%d", RenderPolys);
  Y = QFFont_DrawString(X, Y, "Total degens:\t%d", Degens);
  Y = PolyStats(X, Y, Prims, MeshPolys, Degens, "Degenerate %%:%.1f");
  Y = QFFont_DrawString(X, Y, "Model Flags:\t0x%x", m_ModelFlags);
  // The text is drawn before the shadow flags are described, as both use the same buffer.
  if (m_ModelFlags) Y = QFFont_DrawString(X, Y, "\t(%s)", GetModelFlagDescription());
  Y = QFFont_DrawString(X, Y, "Shadow Flags:\t0x%x", m_ShadowFlags);
  if (m_ShadowFlags) Y = QFFont_DrawString(X, Y, "\t(%s)", GetShadowFlagDescription());
  Y = QFFont_DrawString(X, Y, "User groups:\t0x%x", m_UserGroups);
  if (m_ModelFlags & MULTIPLEINSTANCE) InstancingLines(this, X, Y);
  g_Prims = Prims;
  g_MeshPolys = MeshPolys;
  g_RenderPolys = RenderPolys;
  g_Degens = Degens;
  rY = Y;
}

// ---------------------------------------------------------------------------
// The skeleton
// ---------------------------------------------------------------------------
float tQFSkeleton::GetMaxBound() const {
  // Without bones or matrices the extent is 0, which SafeExtent turns into its fallback for the
  // callers here.
  if (m_NumBones < 1 || !m_pMatrix) return 0.0f;
  // Starting from bone 0 and not from zero keeps the world origin out of the box. Only bone
  // origins count, so a skeleton of one bone also gives 0.
  qfvector Min = Origin(&m_pMatrix[0]), Max = Min;
  for (int32_t i = 1; i < m_NumBones; ++i) {
    const qfvector p = Origin(&m_pMatrix[i]);
    Min = qfvector(std::fmin(Min.X, p.X), std::fmin(Min.Y, p.Y), std::fmin(Min.Z, p.Z));
    Max = qfvector(std::fmax(Max.X, p.X), std::fmax(Max.Y, p.Y), std::fmax(Max.Z, p.Z));
  }
  const qfvector e = Max - Min;
  return std::fmax(e.X, std::fmax(e.Y, e.Z));
}

void tQFSkeleton::DrawSkeleton() {
  // Static but not carried over: Labels restarts at 0, so boxes from an earlier call are not
  // looked at.
  static tLabel s_Boxes[MAX_LABELS];
  const tQF2DBox* pClip = QF2D_GetClipZone();
  tQF2DBox Clip;
  QF2D_GetScreenRect(&Clip);
  if (pClip) Clip = *pClip;
  QF2D_SetClipZone(nullptr);
  int32_t Labels = 0;
  const float LineHeight = QFFont_GetHeight(nullptr, true);
  char Text[tQFSkeleton::MAX_NAME + 16];
  for (int32_t i = 0; i < m_NumBones; ++i) {
    qfvector P;
    // A bone that does not project gets no cross, name or lines of its own.
    if (!Project(Origin(&m_pMatrix[i]), &P)) continue;
    BoneLine(P - qfvector(5.0f, 0.0f, 0.0f), P + qfvector(5.0f, 0.0f, 0.0f), WHITE);
    BoneLine(P - qfvector(0.0f, 5.0f, 0.0f), P + qfvector(0.0f, 5.0f, 0.0f), WHITE);
    if (s_Names && i < MAX_LABELS) {
      std::snprintf(Text, sizeof(Text), "%s (%d)", m_ppName && m_ppName[i] ? m_ppName[i] : "", i);
      const float Width = QFFont_GetWidth(nullptr, Text, nullptr);
      // The home place is centred under the bone, with its top edge at the bone's point.
      const tLabel Home{P.X - Width * 0.5f, P.Y, P.X + Width * 0.5f, P.Y + LineHeight};
      // Only labels placed earlier are avoided, so bones with low numbers tend to keep their home
      // place.
      const tLabel a = QFModel_PlaceLabel(Home, s_Boxes, Labels);
      // Labels never exceeds i, and i is below MAX_LABELS here, so the index fits the array.
      s_Boxes[Labels++] = a;
      QFFont_PlotI(nullptr, 0, LABEL_COLOUR, Text, a.l, a.t);
    }
    if (s_Mode != 0) {
      // The bone's length is laid along its own X axis and then taken to the world by its matrix.
      // Without lengths the tip falls on the bone's origin.
      const qfvector Tip(m_pLength ? m_pLength[i] : 0.0f, 0.0f, 0.0f);
      qfvector World, T;
      QFVector_TransformCoord(&World, &Tip, &m_pMatrix[i]);
      float w = 0.0f;
      QFCamera_WorldToScreen(&World, &T, &w);
      const float sw = static_cast<float>(__QFScreen.Width), sh = static_cast<float>(__QFScreen.Height);
      if (T.X > -sw && T.X < 2.0f * sw && T.Y > -sh && T.Y < 2.0f * sh) BoneLine(P, T, LENGTH_COLOUR);
    }
    const int32_t Parent = m_pParent ? m_pParent[i] : -1;
    // A negative parent marks a bone without one; the upper test keeps the index inside the
    // matrices. The link also needs the parent's origin to project.
    if (s_Mode != 1 && Parent >= 0 && Parent < m_NumBones) {
      qfvector Q;
      if (Project(Origin(&m_pMatrix[Parent]), &Q)) BoneLine(P, Q, PARENT_COLOUR);
    }
  }
  QF2D_SetClipZone(&Clip);
}

void tQFSkeleton::Preview(float& rX, float& rY) {
  static int32_t s_Angle = 0;
  rY = QFFont_DrawString(rX, rY, "Num bones:\t%d", m_NumBones);
  Advance(s_Angle, 5);
  const float E = SafeExtent(GetMaxBound(), 1.0f);
  // The eye circles about Z at a radius of E / 0.3 and a height of E: angle 0 puts it at (0, 3.33
  // · E, E).
  const qfvector Eye(E * QFTrig_Sin(s_Angle) / 0.3f, E * QFTrig_Cos(s_Angle) / 0.3f, E);
  View3D(Eye, qfvector(0.0f, 0.0f, 0.0f), E, false, [&] { DrawSkeleton(); });
}

void tQFSkeleton::DebugSelectAsset(tQFAssetDebugList& rList) {
  // The skeleton itself is the row's user data; DisplaySkeleton casts it back to this type.
  rList.AddRow(tQFAssetDebug::DisplayAsset, DisplaySkeleton, this, nullptr, "Display skeleton");
}

namespace {

const char* SpriteName(tQFInput::tID ID) {
  // A missing input system, port or sprite name ends as an empty string, so the result can always
  // go to "%s".
  tQFInput::tPort* pPort = tQFInput::Get() ? tQFInput::Get()->GetPort(0) : nullptr;
  const char* p = pPort ? pPort->IDToSpriteName(ID) : nullptr;
  return p ? p : "";
}

void SkeletonText(float X, float Y, float Factor) {
  static const char* const s_Modes[3] = {"Parent links", "Matrices", "Links & Matrices"};
  Y = QFFont_DrawString(X, Y, "DPad:\t\tRotate");
  Y = QFFont_DrawString(X, Y, "Stick:\t\tSlide");
  Y = QFFont_DrawString(X, Y, "Wings:\t\tZoom");
  Y = QFFont_DrawString(X, Y, "%s:\tPrecision movement", SpriteName(tQFInput::ID_WINGLLEFT));
  Y = QFFont_DrawString(X, Y, "%s:\tReset", SpriteName(tQFInput::ID_BUTTON5));
  Y = QFFont_DrawString(X, Y, "%s:\tQuit", SpriteName(tQFInput::ID_BACK));
  Y = QFFont_DrawString(X, Y, "%s:\tDisplay mode", SpriteName(tQFInput::ID_BUTTON1));
  Y = QFFont_DrawString(X, Y, "%s:\tToggle bone names", SpriteName(tQFInput::ID_BUTTON3));
  Y = QFFont_DrawString(X, Y, " ");
  // Modes outside 0 to 2 are shown as 2, which keeps the index inside s_Modes.
  const int32_t Mode = tQFSkeleton::s_Mode >= 0 && tQFSkeleton::s_Mode < 3 ? tQFSkeleton::s_Mode : 2;
  Y = QFFont_DrawString(X, Y, "Display mode:\t%s", s_Modes[Mode]);
  Y = QFFont_DrawString(X, Y, "Precise:\t%s", Factor < 1.0f ? "On" : "Off");
  QFFont_DrawString(X, Y, "Bone names:\t%s", tQFSkeleton::s_Names ? "On" : "Off");
}

// Distance, range and speed follow the extent, so skeletons of all sizes handle alike: E = 3 gives
// a distance of 10 and a speed of 1.5. The yaw is minus a quarter turn.
void ResetSkeletonCamera(tQFOrbitCamera& c, float E) {
  c.m_Target = qfvector(0.0f, 0.0f, 0.0f);
  c.m_Pitch = 0.0f;
  c.m_Yaw = -1.5707964f;
  c.m_Distance = E / 0.3f;
  c.m_Speed = 0.5f * E;
  c.m_Range = E / 0.3f;
}

}  // namespace

// Runs a frame loop of its own and returns only when Back is pressed, or at once if there is no
// skeleton. Without a user the loop is not entered, as nothing could close it.
tQFAssetDebugList::RetType tQFSkeleton::DisplaySkeleton(void* pUserData) {
  tQFSkeleton* pSkel = static_cast<tQFSkeleton*>(pUserData);
  if (!pSkel) return tQFAssetDebugList::RETTYPE_NONE;
  const float E = SafeExtent(pSkel->GetMaxBound(), 1.0f);
  float Factor = 1.0f;
  tQFInput::tUser* pUser = tQFInput::Get() ? tQFInput::Get()->GetUser(0) : nullptr;
  // The value returned here is handed back to AllowLink after the loop.
  const bool bLink = pUser ? pUser->AllowLink(false) : false;
  s_Names = 1;
  s_Mode = 2;
  tQFOrbitCamera Orbit;
  ResetSkeletonCamera(Orbit, E);
  tQF2DBox Text;
  QF2D_GetScreenRect(&Text);
  if (const tQF2DBox* pClip = QF2D_GetClipZone()) Text = *pClip;
  // A press counts only after a frame with no button held.
  bool bReleased = false;
  for (bool bOpen = pUser != nullptr; bOpen;) {
    const tQFInput::tReadData& r = *pUser->ReadInput();
    const uint32_t Held = r.m_Pressed;
    // The button that opened the viewer may still be down on the first frame, so it is not taken
    // as a command. The else-if chain allows one action per press, with Back first.
    if (Held && bReleased) {
      if (Held & tQFInput::ACTION_BACK)
        bOpen = false;
      else if (Held & tQFInput::ACTION_WINGLLEFT)
        Factor = Factor < 1.0f ? 1.0f : 0.05f;
      else if (Held & tQFInput::ACTION_BUTTON3)
        s_Names ^= 1;
      else if (Held & tQFInput::ACTION_BUTTON1)
        s_Mode = s_Mode >= 2 ? 0 : s_Mode + 1;
    }
    // Set after the test above, so it tells the next frame whether this one had no button down.
    bReleased = Held == 0;
    // Not tied to bReleased: the camera is reset on each frame the button is held.
    if (Held & tQFInput::ACTION_BUTTON5) ResetSkeletonCamera(Orbit, E);
    // The orbit moves before the camera is set from it, so the picture shows this frame's input.
    Orbit.Move(r, Factor, true);
    SkeletonText(Text.TopLeft.X + 32.0f, Text.TopLeft.Y + 32.0f, Factor);
    qfcamera Camera;
    QFModelViewer_SetCamera(Camera, Orbit.m_Location, Orbit.m_Target, E);
    pSkel->DrawSkeleton();
    // Ends the frame. After Back the rest of the loop body still runs, so one last full frame is
    // drawn.
    QFScreen_Ready();
  }
  if (pUser) pUser->AllowLink(bLink);
  // Puts back the start values, so the small view on the skeleton's page draws without names
  // again.
  s_Names = 0;
  s_Mode = 2;
  return tQFAssetDebugList::RETTYPE_NONE;
}
