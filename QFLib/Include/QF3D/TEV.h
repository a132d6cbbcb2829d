// One complete set-up of the console's pixel pipeline for a draw: colour
// stages, texture-coordinate generators, textures, swap tables, konstant
// colours, indirect stages and matrices, depth mode, alpha test, blending and
// write masks.
//
// Every drawing path builds its set-ups once and applies one before it sends
// vertices.  Apply sends only what differs from what the pipeline already
// holds, through a module-wide mirror of the hardware state.
//
//   tTEV Tev;                                   // reset: no stages
//   GXTexMapID Map = Tev.AddTexture(pBitmap);
//   GXTexCoordID Coord = Tev.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
//   tTEV::tStage* pStage = Tev.AddStage();
//   pStage->SetTevOrder(Coord, Map, GX_COLOR0A0);
//   pStage->SetTevOp(GX_MODULATE);
//   Tev.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
//   ...
//   Tev.Apply();                                // before each draw
//
// Stage, generator and table setters do not mark the set-up modified: build a
// set-up before its first apply, or call tTEV::SetDirty after changing one
// that has been applied (konstant value changes likewise).  Code that drives
// the graphics processor itself calls tTEV::SetDirty afterwards.
//
// Adds beyond a limit and lookups out of range are reported (level 3) and
// change nothing: an add answers null, GX_TEXMAP_NULL, GX_TEXCOORD_NULL or
// -1, a lookup null.  Main thread only (SetTextureMtx excepted).
#pragma once

#include <cstdint>

#include "Platform/GX.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFMatrix.h"

class tQFAssetBlock;
class tWIIBitmap;
class tWIIModel;
class tWIIMaterial;

class tTEV {
 public:
  // The eighth texture map and the sixteenth stage stay free for the depth
  // bias that Apply may append.
  enum {
    MAX_SWAPTABLES = 4,
    MAX_KONSTANTS = 4,
    MAX_TEXTURES = 7,
    MAX_TEXCOORDS = 8,
    MAX_STAGES = 15,
    MAX_INDIRECTSTAGES = 3,
    MAX_INDIRECTMATRICES = 3,
  };

  // One colour stage.  Slot i of a set-up always drives hardware stage i.
  // On stage 0, inputs naming the previous stage's output read the
  // rasterised colour and alpha instead.
  class tStage {
   public:
    struct tInput {
      uint8_t a, b, c, d;
    };
    struct tOp {
      uint8_t m_Op;     // GXTevOp
      uint8_t m_Bias;   // GXTevBias
      uint8_t m_Scale;  // GXTevScale
      uint8_t m_Clamp;
      uint8_t m_Reg;    // GXTevRegID
    };

    tStage();
    // A preset: MODULATE, DECAL, BLEND, REPLACE or PASSCLR (others change
    // nothing), with both operations ADD, no bias, scale 1, clamped, into
    // GX_TEVPREV.
    void SetTevOp(GXTevMode Mode);
    void SetTevColorIn(GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d);
    void SetTevAlphaIn(GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d);
    void SetTevColorOp(GXTevOp Op, GXTevBias Bias, GXTevScale Scale, GXBool Clamp, GXTevRegID OutReg);
    void SetTevAlphaOp(GXTevOp Op, GXTevBias Bias, GXTevScale Scale, GXBool Clamp, GXTevRegID OutReg);
    void SetTevColorOpOutput(GXTevRegID OutReg) { m_ColorOp.m_Reg = static_cast<uint8_t>(OutReg); }
    void SetTevAlphaOpOutput(GXTevRegID OutReg) { m_AlphaOp.m_Reg = static_cast<uint8_t>(OutReg); }
    void SetTevKColorSel(GXTevKColorSel Sel) { m_TevKColorSel = Sel; }
    void SetTevKAlphaSel(GXTevKAlphaSel Sel) { m_TevKAlphaSel = Sel; }
    void SetTevOrder(GXTexCoordID Coord, GXTexMapID Map, GXChannelID Color);
    void SetTexCoordID(GXTexCoordID ID) { m_TexCoord = ID; }
    GXTexCoordID GetTexCoordID() const { return m_TexCoord; }
    GXTexMapID GetTexMapID() const { return m_TexMap; }
    GXChannelID GetColourChannel() const { return m_ColourChannel; }
    void SetColorSwapTableID(GXTevSwapSel ID) { m_Swap_Ras = ID; }
    void SetTextureSwapTableID(GXTevSwapSel ID) { m_Swap_Tex = ID; }
    GXTevStageID GetStageID() const { return m_StageID; }
    // Konstant selections 1.0, no coordinate, map or swap, channel
    // GX_COLOR0A0, then SetTevOp (GX_PASSCLR).
    void Reset();
    // Sends the stage to its hardware stage.
    void Apply() const;

    tInput m_ColorIn;  // GXTevColorArg each
    tInput m_AlphaIn;  // GXTevAlphaArg each
    tOp m_ColorOp;
    tOp m_AlphaOp;
    GXTevKColorSel m_TevKColorSel;
    GXTevKAlphaSel m_TevKAlphaSel;
    GXTexCoordID m_TexCoord;
    GXTexMapID m_TexMap;
    GXChannelID m_ColourChannel;
    GXTevSwapSel m_Swap_Ras;
    GXTevSwapSel m_Swap_Tex;
    GXTevStageID m_StageID;
  };

  // Texture-coordinate generator i drives texture coordinate i.
  class tTexGen {
   public:
    tTexGen();
    void SetParams(GXTexGenType Func, GXTexGenSrc SrcParam, uint32_t MtxID, GXBool Normalise, uint32_t PTMtxID);
    void SetSrcParam(GXTexGenSrc SrcParam) { m_SrcParam = SrcParam; }
    void SetMtxID(uint32_t MtxID) { m_MtxID = static_cast<GXTexMtx>(MtxID); }
    GXTexGenType GetFunc() const { return m_Func; }
    GXTexGenSrc GetSrcParam() const { return m_SrcParam; }
    GXTexMtx GetMtxID() const { return m_MtxID; }
    GXBool GetNormalise() const { return m_Normalise; }
    GXPTTexMtx GetPTMtxID() const { return m_PTMtxID; }
    void Apply(GXTexCoordID DstCoord) const;

    GXTexGenType m_Func;
    GXTexGenSrc m_SrcParam;
    GXTexMtx m_MtxID;
    GXBool m_Normalise;
    GXPTTexMtx m_PTMtxID;
  };

  class tSwapTable {
   public:
    tSwapTable() { Reset(); }
    void SetParams(GXTevColorChan Red, GXTevColorChan Green, GXTevColorChan Blue, GXTevColorChan Alpha);
    // Red, green, blue, alpha: the identity.
    void Reset();
    void Apply(GXTevSwapSel TableID) const;
    bool operator!=(const tSwapTable& rOther) const;
    bool operator==(const tSwapTable& rOther) const { return !(*this != rOther); }

    GXTevColorChan m_Red;
    GXTevColorChan m_Green;
    GXTevColorChan m_Blue;
    GXTevColorChan m_Alpha;
  };

  class tIndirectStage {
   public:
    tIndirectStage() { Reset(); }
    // TevStage GX_MAX_TEVSTAGE (16) feeds no colour stage.
    void SetTevIndirect(GXTevStageID TevStage, GXIndTexFormat Format, GXIndTexBiasSel BiasSel,
                        GXIndTexMtxID MatrixSel, GXIndTexWrap WrapS, GXIndTexWrap WrapT, GXBool AddPrev,
                        GXBool UTCLod, GXIndTexAlphaSel AlphaSel);
    void SetIndTexOrder(GXTexCoordID Coord, GXTexMapID Map);
    void SetIndTexCoordScale(GXIndTexScale ScaleS, GXIndTexScale ScaleT);
    void SetTexCoordID(GXTexCoordID ID) { m_TexCoord = ID; }
    GXTexCoordID GetTexCoordID() const { return m_TexCoord; }
    void Reset();
    void Apply(GXIndTexStageID StageID) const;

    GXTexCoordID m_TexCoord;
    GXTexMapID m_TexMap;
    GXIndTexScale m_ScaleS;
    GXIndTexScale m_ScaleT;
    GXTevStageID m_TevStage;
    GXIndTexMtxID m_IndTexMtx;
    GXIndTexFormat m_Format;
    GXIndTexBiasSel m_Bias;
    GXIndTexWrap m_WrapS;
    GXIndTexWrap m_WrapT;
    GXBool m_AddPrev;
    GXBool m_UTC_LOD;
    GXIndTexAlphaSel m_AlphaSel;
  };

  class tIndirectMatrix {
   public:
    tIndirectMatrix() { Reset(); }
    // Copies a 2×3 matrix (rows of three floats).
    void SetParams(const float pOffsetMtx[2][3], int8_t ScaleExp);
    // ((0.5, 0, 0), (0, 0.5, 0)) with scale exponent 1.
    void Reset();
    void Apply(GXIndTexMtxID MatrixID) const;

    float m_OffsetMtx[2][3];
    int8_t m_ScaleExp;
  };

  tTEV();

  // The module's start-up, once, in the engine's start-up order: loads the
  // default textures ("Vantrel/Def_txtr") into the group "//Vantrel" and
  // makes the caller's group current again.  A missing or faulty file is
  // reported by the pool; texture maps without a texture are then left as
  // they are.  Called again, it lets go of the textures loaded before.
  static void Initialise();
  // Lets go of the default textures (at program end); the next need looks
  // the default texture up again.
  static void Shutdown();
  // The block of default textures that Initialise loaded (null before).
  static const tQFAssetBlock* GetDefaultBitmaps();
  // Forgets what the pipeline holds: the next Apply sends everything, and the
  // next channel colours below are sent whatever they are.
  static void SetDirty();
  // The colour channels' material and ambient colours.  The engine sends
  // every channel colour through these, which remember what they sent
  // (GX_COLOR0A0 and GX_COLOR1A1; another channel makes its pair unknown),
  // so code that sets one on the graphics processor itself calls SetDirty.
  // The Set forms send only a colour that differs from the one remembered;
  // the Send forms always send.
  static void SetChanMatColor(GXChannelID Chan, GXColor Colour) {
    if (!IsChanColourKnown(Chan, 0, Colour)) SendChanColour(Chan, 0, Colour);
  }
  static void SetChanAmbColor(GXChannelID Chan, GXColor Colour) {
    if (!IsChanColourKnown(Chan, 1, Colour)) SendChanColour(Chan, 1, Colour);
  }
  // The three channel colours a material's pass sets (0xRRGGBBAA words):
  // GX_COLOR0A0's material colour, then GX_COLOR1A1's material and ambient
  // colours, each as SetChanMatColor/SetChanAmbColor would.  When all three
  // are the ones remembered, one inline check does.
  static void SetPassChanColours(uint32_t Mat0, uint32_t Mat1, uint32_t Amb1) {
    if ((s_ChanMirror.m_Known & 0xDu) == 0xDu && s_ChanMirror.m_Colour[0][0] == Mat0 &&
        s_ChanMirror.m_Colour[1][0] == Mat1 && s_ChanMirror.m_Colour[1][1] == Amb1)
      return;
    SendPassChanColours(Mat0, Mat1, Amb1);
  }
  static void SendChanMatColor(GXChannelID Chan, GXColor Colour) { SendChanColour(Chan, 0, Colour); }
  static void SendChanAmbColor(GXChannelID Chan, GXColor Colour) { SendChanColour(Chan, 1, Colour); }
  // Loads a 3×4 or 2×4 texture matrix at once (any thread; the layer queues
  // loads from other threads for the main thread).
  static void SetTextureMtx(uint32_t ID, GXTexMtxType Type, const msmatrix* pMtx);

  // The defaults: no blending, colour writes on, alpha writes off, depth test
  // LEQUAL with writes, no alpha test, no specular or reflection matrix, the
  // identity swap table and nothing else.  Full also prepares the depth-bias
  // texture.
  void Reset(bool Full = false);

  void SetBlendMode(GXBlendMode Type, GXBlendFactor SrcFactor, GXBlendFactor DstFactor, GXLogicOp LogicOp);
  void SetColourUpdate(GXBool Update);
  void SetAlphaUpdate(GXBool Update);
  void SetDstAlpha(GXBool Enable, uint8_t Value);
  void SetZMode(GXBool Enable, GXCompare CompareFn, GXBool Write);
  void SetAlphaCompare(GXCompare Comp0, uint8_t Ref0, GXAlphaOp Op, GXCompare Comp1, uint8_t Ref1);
  // Texture-matrix slots for the specular and reflection matrices that Apply
  // loads; GX_IDENTITY means none.
  void SetSpecularShader(uint32_t MtxID) { m_SpecularMatrixID = static_cast<GXTexMtx>(MtxID); }
  void SetReflectionShader(uint32_t MtxID) { m_ReflectionMatrixID = static_cast<GXTexMtx>(MtxID); }
  GXTexMtx GetSpecularMtxID() const { return m_SpecularMatrixID; }
  GXTexMtx GetReflectionMtxID() const { return m_ReflectionMatrixID; }

  // Answers the table's index.
  int32_t AddSwapTable(GXTevColorChan Red, GXTevColorChan Green, GXTevColorChan Blue, GXTevColorChan Alpha);
  tSwapTable* GetSwapTable(int32_t iTable);
  int32_t GetNumSwapTables() const { return m_NumSwapTables; }

  // Answers the texture map; a null texture binds the default texture.
  GXTexMapID AddTexture(tWIIBitmap* pTexture);
  tWIIBitmap* GetTexture(int32_t iTexture) const;
  void SetTexture(int32_t iTexture, tWIIBitmap* pTexture);
  int32_t GetNumTextures() const { return m_NumTextures; }
  int32_t GetNumRemainingTextures() const { return MAX_TEXTURES - m_NumTextures; }

  // Answers the texture coordinate.
  GXTexCoordID AddTexCoordGen(GXTexGenType Func, GXTexGenSrc SrcParam, uint32_t MtxID, GXBool Normalise,
                              uint32_t PTMtxID);
  tTexGen* GetTexGen(int32_t iCoord);
  int32_t GetNumTexGens() const { return m_NumTexGens; }
  int32_t GetNumRemainingTexGens() const { return MAX_TEXCOORDS - m_NumTexGens; }
  // Orders the generators as the hardware needs them (matrix 3×4, matrix
  // 2×4, bump, SRTG) and re-points the coordinates that name them.
  void SortTexCoordGens();

  // The next slot, reset.
  tStage* AddStage();
  tStage* GetStage(int32_t iStage);
  int32_t GetNumStages() const { return m_NumStages; }
  int32_t GetNumRemainingStages() const { return MAX_STAGES - m_NumStages; }

  tIndirectStage* AddIndirectStage();
  tIndirectMatrix* AddIndirectMatrix();
  tIndirectStage* GetIndirectStage(int32_t iStage);
  tIndirectMatrix* GetIndirectMatrix(int32_t iMatrix);
  int32_t GetNumIndirectStages() const { return m_NumIndirectStages; }
  int32_t GetNumIndirectMatrices() const { return m_NumIndirectMatrices; }
  int32_t GetNumRemainingIndirectStages() const { return MAX_INDIRECTSTAGES - m_NumIndirectStages; }

  // Konstant colours.  Selectors: 0-7 the fixed fractions 8/8 to 1/8, 12 + k
  // all of register k, 16/20/24/28 + k its red/green/blue/alpha channel.  An
  // add answers true and writes the selectors to the non-null out-pointers,
  // or false when no register is left.  Equal 8-bit values share a channel.
  bool AddKonstant8(uint8_t Value, GXTevKColorSel* pTevKColorSel, GXTevKAlphaSel* pTevKAlphaSel);
  bool AddKonstant24(const GXColor& rColour, GXTevKColorSel* pTevKColorSel);
  // bOptimiseRegisters: share channels with other konstants where possible.
  bool AddKonstant32(const GXColor& rColour, GXTevKColorSel* pTevKColorSel, GXTevKAlphaSel* pTevKAlphaSel,
                     bool bOptimiseRegisters);
  // Change the value behind a selector already handed out.
  bool SetKonstant32(const GXColor& rColour, GXTevKColorSel TevKColorSel);
  bool SetKonstantColour8(uint8_t Value, GXTevKColorSel TevKColorSel);
  void ClearKonstants();
  int32_t GetNumKonstants() const { return m_NumKonstants; }
  uint32_t GetKonstantMask(int32_t i) const { return i >= 0 && i < MAX_KONSTANTS ? m_KonstantMask[i] : 0; }
  GXColor GetKonstant(int32_t i) const { return i >= 0 && i < MAX_KONSTANTS ? m_Konstants[i] : GXColor{0, 0, 0, 0}; }

  // Programs one stage from a material map's blend; false for a blend this
  // console does not combine this way, or when no konstant is free (the
  // stage is then unchanged).
  bool SetBlendSettings(tStage* pStage, const tQFMaterial::tEffect::tMaterialBlend* pBlend, GXTevColorArg PrevC,
                        GXTevColorArg TexC, GXTevColorArg TexA, GXTevRegID OutputReg);
  // Makes this set-up the light-buffer version of another: its alpha test and
  // its first textured stage with the texture and generator behind it.
  void CopyLightBufferParams(const tTEV* pSrc);
  // Load the specular look-up and reflection matrices for one draw.
  void SetupSpecularShader(tWIIModel* pModel, tWIIMaterial* pMaterial) const;
  void SetupReflectionShader(const msmatrix* pModelView) const;

  // Loads the set-up for one draw.  BiasZ (low 24 bits) is added to the
  // depth of every pixel; a model or material may switch the depth test or
  // depth writes off; pModel, pMaterial and pModelView feed the specular and
  // reflection matrices.
  void Apply(uint32_t BiasZ = 0, tWIIModel* pModel = nullptr, tWIIMaterial* pMaterial = nullptr,
             const msmatrix* pModelView = nullptr);

  bool IsModified() const { return m_bModified; }
  GXBlendMode GetBlendType() const { return m_BlendType; }
  GXBlendFactor GetBlendSrcFactor() const { return m_BlendSrcFactor; }
  GXBlendFactor GetBlendDstFactor() const { return m_BlendDstFactor; }
  GXLogicOp GetBlendLogicOp() const { return m_BlendLogicOp; }
  GXBool GetColourUpdate() const { return m_ColourUpdate; }
  GXBool GetAlphaUpdate() const { return m_AlphaUpdate; }
  GXBool GetDstAlphaEnable() const { return m_DstAlpha_Enable; }
  uint8_t GetDstAlphaValue() const { return m_DstAlpha_Value; }
  GXBool GetZTestEnable() const { return m_ZTest_Enable; }
  GXCompare GetZTestFunc() const { return m_ZTest_Func; }
  GXBool GetZTestWrite() const { return m_ZTest_Write; }
  bool IsAlphaTestActive() const { return m_bAlphaTest; }
  GXCompare GetAlphaComp0() const { return m_AlphaTest_Comp0; }
  uint8_t GetAlphaRef0() const { return m_AlphaTest_Ref0; }
  GXAlphaOp GetAlphaOp() const { return m_AlphaTest_Op; }
  GXCompare GetAlphaComp1() const { return m_AlphaTest_Comp1; }
  uint8_t GetAlphaRef1() const { return m_AlphaTest_Ref1; }

 private:
  // The channel colours last sent through SetChanMatColor and
  // SetChanAmbColor: [GX_COLOR0A0 or GX_COLOR1A1][material, ambient] as
  // 0xRRGGBBAA, each valid while its bit (1 << (Pair * 2 + Kind)) is set in
  // m_Known.  Materials send theirs for every pass they apply, so the check
  // is inline.
  struct tChanMirror {
    uint32_t m_Colour[2][2];
    uint32_t m_Known;
  };
  static tChanMirror s_ChanMirror;
  static uint32_t PackColour(GXColor c) {
    return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 | static_cast<uint32_t>(c.b) << 8 | c.a;
  }
  static bool IsChanColourKnown(GXChannelID Chan, int32_t Kind, GXColor Colour) {
    const int32_t Pair = static_cast<int32_t>(Chan) - static_cast<int32_t>(GX_COLOR0A0);
    return (Pair == 0 || Pair == 1) && (s_ChanMirror.m_Known >> (Pair * 2 + Kind) & 1u) &&
           s_ChanMirror.m_Colour[Pair][Kind] == PackColour(Colour);
  }
  static void SendChanColour(GXChannelID Chan, int32_t Kind, GXColor Colour);
  static void SendPassChanColours(uint32_t Mat0, uint32_t Mat1, uint32_t Amb1);

  void LoadShaderMatrices(tWIIModel* pModel, tWIIMaterial* pMaterial, const msmatrix* pModelView) const;
  // The parts of a full Apply, each sending what differs from the mirror s
  // (everything when bDirty) and bringing the mirror up to date.
  void ApplySwapTablesAndKonstants(tTEV& s, bool bDirty) const;
  void ApplyTexturing(tTEV& s, bool bDirty, int32_t BiasExtra) const;
  int32_t ApplyColourStages(tTEV& s, bool bDirty, int32_t BiasExtra) const;
  void ApplyDepthBias(uint32_t BiasZ, int32_t NumColourStages, bool bMayHaveBias) const;
  void ApplyAlphaTest(tTEV& s, bool bDirty, uint32_t BiasZ) const;
  void ApplyBlendAndWriteMasks(tTEV& s, bool bDirty) const;

  bool m_bModified;
  GXBlendMode m_BlendType;
  GXBlendFactor m_BlendSrcFactor;
  GXBlendFactor m_BlendDstFactor;
  GXLogicOp m_BlendLogicOp;
  GXBool m_ColourUpdate;
  GXBool m_AlphaUpdate;
  GXBool m_DstAlpha_Enable;
  uint8_t m_DstAlpha_Value;
  GXBool m_ZTest_Enable;
  GXCompare m_ZTest_Func;
  GXBool m_ZTest_Write;
  bool m_bAlphaTest;
  GXCompare m_AlphaTest_Comp0;
  uint8_t m_AlphaTest_Ref0;
  GXAlphaOp m_AlphaTest_Op;
  GXCompare m_AlphaTest_Comp1;
  uint8_t m_AlphaTest_Ref1;
  GXTexMtx m_SpecularMatrixID;
  GXTexMtx m_ReflectionMatrixID;
  int32_t m_NumSwapTables;
  tSwapTable m_SwapTables[MAX_SWAPTABLES];
  int32_t m_NumKonstants;
  uint32_t m_KonstantMask[MAX_KONSTANTS];
  GXColor m_Konstants[MAX_KONSTANTS];
  int32_t m_NumTextures;
  tWIIBitmap* m_pTextures[MAX_TEXTURES];
  int32_t m_NumTexGens;
  tTexGen m_TexGens[MAX_TEXCOORDS];
  int32_t m_NumStages;
  tStage m_Stages[MAX_STAGES];
  int32_t m_NumIndirectStages;
  tIndirectStage m_IndirectStages[MAX_INDIRECTSTAGES];
  int32_t m_NumIndirectMatrices;
  tIndirectMatrix m_IndirectMatrices[MAX_INDIRECTMATRICES];
};
