// Ribbon trails ("swooshes"): a textured strip through a list of points in
// 3D.  Each point gives a position, a half-width and a colour; the strip
// turns to face the camera (or a fixed direction), fades out at its ends and
// the texture runs along it.  A trail hangs in the world tree: the node list
// writes the node's world transform into its matrix, and each frame the
// trail queues its own drawing in sort bin 4.
//
//   tQFSwoosh* pArc = tQFSwoosh::Create(53);      // room for 53 points
//   pArc->SetBitmap(pDashes);                      // optional second texture
//   pArc->SetTextureRepeat(8.0f);
//   for (...) pArc->AddPoint(Position, 0.5f, 0xFFC040FF);
//   pArc->UpdateVertexBuffer();
//   pNode->SetQFWorldProcessAPI(pArc, true);      // drawn with the node from now on
//   ...
//   pArc->Release();                               // the arrays
//   QFDelete(pArc);
//
// Widths are in world units, or, with the const-width flag of the last
// point added, in screen terms: scaled by the distance to the camera / 1000.
// The first and last points fade to alpha 0 (fractions 0 to 0.001 and 0.999
// to 1 of the trail, by default); a vertex whose direction along the trail
// or whose side vector cannot be found (coincident points, a view along the
// trail) gets width 0 and sits on its point.
//
// Points may age (SetLife): each Update takes the time since the last one
// off every point's life, stopping at 0.  Ageing changes nothing drawn and
// never removes a point.
//
// The point and vertex arrays are claimed once at their full capacity by
// Init; adding, ageing, rebuilding and drawing claim nothing.  Main
// (graphics) thread only.
#pragma once

#include <cstdint>

#include "QFBinSort/QFBinSort.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFWorld/QFWorldProcessAPI.h"

class tQFBitmap;
class tWIIBitmap;

class tQFSwoosh : public tQFWorldProcessAPI, public tQFSortBinAPI {
 public:
  // The sort bin and keys a trail queues its drawing with.
  static constexpr int32_t SORT_BIN = 4;
  static constexpr int32_t SORT_KEY = 100;

  struct tSwooshPoint {
    qfvector Position;
    float TaperWidth;  // half the strip's width at the point
    uint32_t Colour;   // 0xRRGGBBAA
    int32_t LifeLeftInMilliseconds;
  };

  // A console trail initialised with room for MaxPoints points.
  static tQFSwoosh* Create(uint16_t MaxPoints);

  // Empty: no arrays, identity matrix, texture repeat 1, fades 0 to 0.001
  // and 0.999 to 1, facing the camera.
  tQFSwoosh();
  // Frees nothing: call Release first.
  ~tQFSwoosh() override;
  tQFSwoosh(const tQFSwoosh&) = delete;
  tQFSwoosh& operator=(const tQFSwoosh&) = delete;

  // --- The world-process object ---
  int32_t GetStackSize() override { return 1; }
  // The node list writes the world transform here.
  msmatrix* GetStack() override { return &m_Matrix; }
  bool GetPreBuiltStack() override { return false; }
  tQFCullResult IsVisible(tQFCullResult, qfcamera*) override { return QFCULL_ONSCREEN; }
  // Ages the points, then queues the drawing when there is a point.
  uint32_t Process(qfcamera* pCamera, tQFCullResult Result) override;

  // --- The sort-bin object ---
  // Draws (Render).
  void ProcessSortBin(void* pParam, int32_t HighOrderSort) override;
  // Leaves the key as queued.
  void GetHighOrderSort(void* pParam, int16_t& rHighOrderSort) override;

  // --- The trail ---
  virtual void Update();
  // Rebuilds the vertices and draws the strip (nothing under two points).
  virtual void Render() = 0;
  // Builds the strip's vertices from the points, the matrix and the current
  // camera.
  virtual void UpdateVertexBuffer() = 0;
  // Appends a point (with the trail's life); a point beyond the capacity is
  // dropped.  bConstWidth decides for the whole trail; bUnused is not read.
  virtual void AddPoint(const qfvector& Position, float TaperWidth, uint32_t Colour, bool bUnused = false,
                        bool bConstWidth = false);
  virtual void ClearPoints();
  // Frees the arrays: the trail holds no point and has room for none.
  virtual void Release();
  // Room for MaxPoints points, none in use; answers whether the arrays are
  // there.  A trail is initialised once: a second Init keeps its arrays and
  // their capacity.
  virtual bool Init(uint16_t MaxPoints);

  // How often the texture repeats from the first point to the last.
  void SetTextureRepeat(float Repeat) { m_fTextureRepeat = Repeat; }
  // A second texture multiplied over the strip (null: none).  Not owned.
  void SetBitmap(tQFBitmap* pBitmap);
  // A fixed direction the strip faces, in the trail's own space; zero faces
  // the camera.
  void SetFaceDirection(const qfvector& Direction) { m_FaceDirection = Direction; }
  // The fractions of the trail over which alpha ramps up from zero, and back
  // down to zero.
  void SetFadeIn(float Start, float End) {
    m_FadeInStart = Start;
    m_FadeInEnd = End;
  }
  void SetFadeOut(float Start, float End) {
    m_FadeOutStart = Start;
    m_FadeOutEnd = End;
  }
  // The life each new point starts with; 0: points do not age.
  void SetLife(uint16_t Milliseconds) { m_LifeInMilliseconds = Milliseconds; }
  // Drawing into alpha is not supported on this console (reported).
  void SetRenderToAlpha(bool bOn) { m_bRenderToAlpha = bOn; }

  float GetTextureRepeat() const { return m_fTextureRepeat; }
  tWIIBitmap* GetBitmap() const { return m_pBitmap; }
  const msmatrix& GetMatrix() const { return m_Matrix; }
  const qfvector& GetFaceDirection() const { return m_FaceDirection; }
  float GetFadeInStart() const { return m_FadeInStart; }
  float GetFadeInEnd() const { return m_FadeInEnd; }
  float GetFadeOutStart() const { return m_FadeOutStart; }
  float GetFadeOutEnd() const { return m_FadeOutEnd; }
  uint16_t GetNumPoints() const { return m_NumPoints; }
  uint16_t GetMaxPoints() const { return m_MaxPoints; }
  const tSwooshPoint* GetPoints() const { return m_pPoints; }
  bool GetConstWidth() const { return m_bConstWidth; }
  uint16_t GetLife() const { return m_LifeInMilliseconds; }
  uint32_t GetLastUpdateTime() const { return m_LastUpdateTime; }

 protected:
  tWIIBitmap* m_pBitmap;
  float m_fTextureRepeat;
  msmatrix m_Matrix;
  qfvector m_FaceDirection;
  float m_FadeInStart;
  float m_FadeInEnd;
  float m_FadeOutStart;
  float m_FadeOutEnd;
  float m_VerticalFade;  // stored; not used in drawing
  tSwooshPoint* m_pPoints;
  uint16_t m_NumPoints;
  uint16_t m_MaxPoints;
  bool m_bConstWidth;
  bool m_bRenderToAlpha;
  qfvector m_Origin;  // stored; not used
  uint32_t m_LastUpdateTime;
  uint16_t m_LifeInMilliseconds;
  uint16_t m_Flags;  // stored; not used
};
