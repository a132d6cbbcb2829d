// The light asset ('LGHT'): colours, placement, attenuation, spot cone and
// type, and the global ambient colour and multiplier, which the hardware light
// manager applies with the lights.  A light is also a world-process object:
// each frame the lights a world pass finds visible enter the frame's light
// table (64 rows), models ask for the strongest lights reaching their bounding
// sphere (GetLights, at most 16) and load them into the hardware lights
// (SetLights).  Main thread only.
//
//   tQFLight* pSun = tQFLight::Find("//Vantrel/Lights/Default01");
//   tQFLight::tLightInfo* Chosen[16];
//   int32_t n = tQFLight::GetLights(Sphere, 16, Chosen, 0xFFFFFFFF);
//   tQFLight::SetLights(nullptr, n, Chosen);
//
// The placement matrix holds the direction in its third column and the
// position in its fourth (x, y, z of rows 0 to 2).  Angles are in engine
// units, 4096 to a full turn.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFCamera/QFCamera.h"
#include "QFCull/QFCull.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFWorld/QFWorldProcessAPI.h"
#include "QFAsset/QFPreview.h"

class tWIIBitmap;
class tQFAssetBlock;

// A box in world space: the volume a light's shadow must cover.
struct tQFScene_Extents {
  qfvector Min;
  qfvector Max;
};

class tQFLight : public tQFAssetReferenceable, public tQFWorldProcessAPI {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("LGHT");
  // Rows of the frame's light table, and the most lights a request gets.
  static constexpr int32_t MAX_LIGHTS = 64;
  static constexpr int32_t MAX_REQUEST = 16;

  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  // The portable type record (the console's is registered after it).
  static tQFAsset::tType* GetAssetType();

  // Loads the default lights ("Vantrel/Lights") into "//Vantrel/Lights".
  static void Initialise();
  // Releases the default lights' block (for the end of a run).
  static void Shutdown();
  // The loaded light of that name, with one reference for the caller; null
  // when there is none.
  static tQFLight* Find(const char* pName);
  // Empties the frame's light table (the render sort bins call it when a
  // scene ends without keeping its lights).
  static void ClearLights();

  enum tShadowType : int32_t {
    SHADOW_TYPE_NORMAL = 0,
    SHADOW_TYPE_EXP = 1,
    SHADOW_TYPE_DISTATT = 2,
  };
  struct tShadowParams {
    int32_t m_NumCascades;
    int32_t m_Size;
    tShadowType m_Type;
    int32_t m_Filter;
    float m_fSampleSize;
  };
  // One row of the frame's light table.
  struct tLightInfo {
    tQFLight* m_pLight;
    float m_Range;      // distance at which the intensity falls to 1/100
    float m_Intensity;  // at the object last asked about
  };

  enum tLightType : int32_t {
    DIRECTION = 0,
    POSITION = 1,
    SPOT = 2,
  };

  // The light's shadow buffer (a render target), or null when it has none
  // (a light that is not the console's has none).
  tWIIBitmap* GetLightBuffer() const;
  // The texture-matrix register that maps positions into the light buffer
  // (0 for a light that is not the console's).
  uint32_t GetLightBufferTexMtx() const;
  // Models counted as shadow occluders of the light this frame.
  int32_t GetOccluderCount() const;

  // Switches light-buffer rendering: Row is a row of the frame's light
  // table, whose light begins rendering into its buffer (the shadow-casting
  // lights of the table take buffers 0 to 2 in row order), or 255 for
  // rendering off.  A buffer drawn since the last switch is copied first.
  static constexpr int32_t RENDER_MODE_OFF = 255;
  static void SetRenderingMode(int32_t Row);
  // That row of this frame's light table, or null past its last row.
  static tLightInfo* GetSceneLight(int32_t Row);

  // Red, green, blue and alpha; 1.0 is full.
  struct tColour {
    float m_Red, m_Green, m_Blue, m_Alpha;
  };

  // Identity placement, black colours, attenuation 1, 0, 0, a cut-off of half
  // a turn, a directional light of every user group that casts shadows.
  explicit tQFLight(const char* pName = "Light");
  ~tQFLight() override;

  // --- The asset ---
  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  tQFWorldProcessAPI* GetProcessAPI() override { return this; }
  // Reads an 'LGHT' record of versions 1 to 4.
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  void Preview(float& rX, float& rY) override;
  // The preview's lines, in order.
  void PreviewLines(tPreviewLineFn pFn, void* pUser) const;

  // --- The world-process object ---
  // Shadow rendering: the console light draws its shadow casters into a
  // light buffer (BufferIndex 0 to 2) through its shadow camera, which
  // Begin answers; pBox (may be null) is the volume the shadow must cover.
  // A plain light begins nothing and has no lookup matrix or buffer.
  virtual qfcamera* BeginShadowRendering(int32_t BufferIndex, const tQFScene_Extents* pBox, float Near, float Far) {
    (void)BufferIndex, (void)pBox, (void)Near, (void)Far;
    return nullptr;
  }
  virtual void EndShadowRendering() {}
  virtual const msmatrix* GetShadowUVMatrix(int32_t Index) {
    (void)Index;
    return nullptr;
  }
  virtual tWIIBitmap* GetRenderBuffer() { return nullptr; }
  // Copies the lookup matrix (world position to light-buffer coordinates)
  // into *pOut; a light without one leaves *pOut as it was.
  void GetShadowUVMatrix(msmatrix* pOut) {
    if (const msmatrix* p = GetShadowUVMatrix(0)) *pOut = *p;
  }
  // A directional light is always unscissored; another is culled when the
  // sphere of its range round its position lies outside the frustum.
  tQFCullResult IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) override;
  // Enters the light in the frame's light table.
  uint32_t Process(qfcamera* pCamera, tQFCullResult Result) override;
  tQFAsset* GetAsset() override { return this; }
  int32_t GetStackSize() override { return 1; }
  msmatrix* GetStack() override { return &m_Matrix; }
  bool GetPreBuiltStack() override { return false; }
  // Processes the light when it is not culled.
  void Plot();

  // --- Range, intensity and selection ---
  float GetRange() const;
  // Intensity at distance Distance; a spot light's is multiplied by
  // SpotFactor raised to the spot exponent.
  float GetIntensity(float Distance, float SpotFactor) const;
  // Writes pointers to the rows of the strongest lights of the table that
  // reach the sphere and share a user group with UserGroups (at most
  // MaxLights, which should be 16 or less); answers how many.
  static int32_t GetLights(const tQFCullSphere& rSphere, int32_t MaxLights, tLightInfo** ppOut, uint32_t UserGroups);
  // Loads the rows' lights into the hardware light manager, in order.
  static void SetLights(const qfvector* pPosition, int32_t NumLights, tLightInfo** ppLights);
  static int32_t GetNumSceneLights();
  static tLightInfo* GetLightTable();
  void ClearOccluderCount() { m_ShadowOccluders = 0; }
  void IncOccluderCount() { ++m_ShadowOccluders; }

  void SetAmbient(float Red, float Green, float Blue);
  void SetAmbient(const tColour& rColour);
  void SetDiffuse(float Red, float Green, float Blue);
  void SetDiffuse(const tColour& rColour);
  void SetSpecular(float Red, float Green, float Blue);
  void SetSpecular(const tColour& rColour);
  const tColour& GetAmbient() const { return m_Ambient; }
  const tColour& GetDiffuse() const { return m_Diffuse; }
  const tColour& GetSpecular() const { return m_Specular; }
  void GetAmbient(float& rRed, float& rGreen, float& rBlue) const;
  void GetDiffuse(float& rRed, float& rGreen, float& rBlue) const;
  void GetSpecular(float& rRed, float& rGreen, float& rBlue) const;

  void SetPosition(float X, float Y, float Z);
  void SetPosition(const qfvector& rPosition);
  void SetDirection(float X, float Y, float Z);
  void SetDirection(const qfvector& rDirection);
  // W of the result is 0.
  void GetPosition(qfvector* pPosition) const;
  void GetDirection(qfvector* pDirection) const;
  const msmatrix& GetMatrix() const { return m_Matrix; }

  void SetConstantAttenuation(float Value) { m_ConstantAttenuation = Value; }
  void SetLinearAttenuation(float Value) { m_LinearAttenuation = Value; }
  void SetQuadraticAttenuation(float Value) { m_QuadraticAttenuation = Value; }
  float GetConstantAttenuation() const { return m_ConstantAttenuation; }
  float GetLinearAttenuation() const { return m_LinearAttenuation; }
  float GetQuadraticAttenuation() const { return m_QuadraticAttenuation; }

  // The spot cone's half-angle; also sets the angle scale (1024 / cut-off,
  // 0 for a cut-off of 0).
  void SetSpotCutOff(int32_t CutOff);
  int32_t GetSpotCutOff() const { return m_SpotCutOff; }
  float GetAngleScale() const { return m_AngleScale; }
  void SetSpotExponent(float Exponent) { m_SpotExponent = Exponent; }
  float GetSpotExponent() const { return m_SpotExponent; }

  // Any number may arrive from a light record; users report types they do
  // not know.
  void SetType(tLightType Type) { m_LightType = Type; }
  tLightType GetLightType() const { return m_LightType; }
  uint32_t GetUserGroups() const { return m_UserGroups; }
  void SetUserGroups(uint32_t Groups) { m_UserGroups = Groups; }
  bool CastShadows() const { return (m_Flags & FLAG_CAST_SHADOWS) != 0; }
  void SetCastShadows(bool Cast) { m_Flags = Cast ? (m_Flags | FLAG_CAST_SHADOWS) : (m_Flags & ~FLAG_CAST_SHADOWS); }
  uint32_t GetLightFlags() const { return m_Flags; }
  void SetShadowParams(int32_t NumCascades, int32_t Size, tShadowType Type) {
    m_ShadowParams.m_NumCascades = NumCascades;
    m_ShadowParams.m_Size = Size;
    m_ShadowParams.m_Type = Type;
  }
  const tShadowParams& GetShadowParams() const { return m_ShadowParams; }
  void SetID(int32_t ID) { m_ID = ID; }
  int32_t GetID() const { return m_ID; }

  // The global ambient colour: an RGBA word, red in the top byte; 0x10101000
  // until the 3D start-up sets it.  The multiplier starts at 1.0.
  static void SetGlobalAmbient(uint32_t Colour);
  static uint32_t GetGlobalAmbient();
  // Red, green and blue of the global ambient: bits 24-31, 16-23, 8-15.
  static void GetGlobalAmbient(int32_t& rRed, int32_t& rGreen, int32_t& rBlue);
  static void SetGlobalMultiplier(float Multiplier);
  static float GetGlobalMultiplier();

 protected:
  enum : uint32_t { FLAG_CAST_SHADOWS = 0x1 };

  msmatrix m_Matrix;
  tColour m_Ambient;
  tColour m_Diffuse;
  tColour m_Specular;
  float m_ConstantAttenuation;
  float m_LinearAttenuation;
  float m_QuadraticAttenuation;
  int32_t m_SpotCutOff;
  float m_SpotExponent;
  tLightType m_LightType;
  uint32_t m_UserGroups;
  uint32_t m_Flags;
  tShadowParams m_ShadowParams;
  float m_AngleScale;
  uint16_t m_LightNumber;  // not used by the light module
  uint16_t m_Dynamic;      // not used by the light module
  qfcamera m_Cam;
  qfvector m_Target;
  int32_t m_ID;
  int32_t m_NearestShadowZ;
  int32_t m_ShadowRange;
  int32_t m_ShadowOccluders;
};

// Shadows are clipped by the view frustum (the game sets it at start-up).
extern bool g_bFrustumClipShadows;
