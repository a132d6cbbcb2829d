// The shader-script parser: the element walk, its handlers, the attribute
// readers and the constant table.
#include "QFMaterial/WIIShaderParser.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFMaterial/WIIShader.h"
#include "QFXml/QFXml.h"
#include "XQMem/XQMem.h"

namespace {

// Passed with __LINE__ to the tXQMem calls that claim and grow the pass array, so each block is
// tagged with the place that asked for it.
const char* const kFile = "WIIShaderParser";

using tContext = tWIIShaderParser::tContext;

// Constructs the TEV in place without running a destructor first, so it is meant for raw, newly
// claimed slots and not for a pass already in use. Texture slots start at -1 because 0 is a real
// source: the constant table maps Texture0 to 0.
void ResetPass(tTEVPass* pPass) {
  new (&pPass->TEV) tTEV();
  pPass->nTextures = 0;
  for (int32_t& r : pPass->TextureIndex) r = -1;
}

// The checks every handler makes: false when it has nothing to act on.
bool Valid(const tContext* pContext, const TiXmlElement* pXml) {
  // The asserts report the problem; the returned value is what makes a handler back out. The same
  // pairing is used in the context helpers below, so keep both halves when changing one.
  QFASSERTL(pXml != nullptr, ASSERT_LIFE, "Xml element is NULL");
  QFASSERTL(pContext != nullptr, ASSERT_LIFE, "pContext is NULL");
  return pXml && pContext;
}

// The pass is looked up again for each element and never kept, because a later Pass element may
// reallocate the array and move every pass. Null means there was no usable context, or no Pass
// element has succeeded yet.
tTEVPass* PassContext(tContext* pContext, const TiXmlElement* pXml) {
  if (!Valid(pContext, pXml)) return nullptr;
  tTEVPass* pPass = pContext->Pass();
  QFASSERTL(pPass != nullptr, ASSERT_LIFE, "No active TEV pass");
  return pPass;
}

// Gives the TEV stage that the current element configures. It demands a TEV stage index and no
// indirect stage index, since ParseTevStage and ParseIndTexStage each clear the other's index. An
// element that comes after an IndTexStage therefore gets null here and changes nothing.
tTEV::tStage* StageContext(tContext* pContext, const TiXmlElement* pXml) {
  tTEVPass* pPass = PassContext(pContext, pXml);
  if (!pPass) return nullptr;
  QFASSERTL(pContext->iTEVStage >= 0, ASSERT_LIFE, "No active TEV stage");
  QFASSERTL(pContext->iIndTexStage < 0, ASSERT_LIFE, "Indirect Texture stage cannot be active");
  if (pContext->iTEVStage < 0 || pContext->iIndTexStage >= 0) return nullptr;
  return pPass->TEV.GetStage(pContext->iTEVStage);
}

// The mirror of StageContext: it needs an active indirect stage and no active TEV stage. With
// iTEVStage at 2 and iIndTexStage at -1, for example, it reports and returns null.
tTEV::tIndirectStage* IndirectContext(tContext* pContext, const TiXmlElement* pXml) {
  tTEVPass* pPass = PassContext(pContext, pXml);
  if (!pPass) return nullptr;
  QFASSERTL(pContext->iTEVStage < 0, ASSERT_LIFE, "TEV stage cannot be active");
  QFASSERTL(pContext->iIndTexStage >= 0, ASSERT_LIFE, "No active Indirect Texture stage");
  if (pContext->iTEVStage >= 0 || pContext->iIndTexStage < 0) return nullptr;
  return pPass->TEV.GetIndirectStage(pContext->iIndTexStage);
}

// Goes through the parser held in the context because ReadConstant needs that parser's constant
// table, while ReadInteger and ReadFloat are static and are called directly by the handlers.
uint32_t Const(const tContext* pContext, const TiXmlElement* pXml, const char* pName) {
  return pContext->pParser->ReadConstant(pXml, pName);
}
// Keeps the low eight bits of the constant, which suits the flag names such as TRUE and ENABLE. A
// wider value loses its upper bits: CULL_ALL, 0xFFFFFFFF, would arrive as 255.
uint8_t Const8(const tContext* pContext, const TiXmlElement* pXml, const char* pName) {
  return static_cast<uint8_t>(Const(pContext, pXml, pName));
}
// The cast does no range or group check. All constants share one table, so a name from another
// group is accepted with its own number, and a missing or unknown name becomes the enumerator with
// value 0.
template <class E>
E ConstAs(const tContext* pContext, const TiXmlElement* pXml, const char* pName) {
  return static_cast<E>(Const(pContext, pXml, pName));
}

// --- Handlers (each answers true) ---

bool ParseWiiShader(tContext* pContext, const TiXmlElement* pXml) {
  // The handler sets nothing up, as the context was already prepared by Begin. Its checks only
  // report that a pass or stage was open before this element, and the walk goes on either way.
  if (!Valid(pContext, pXml)) return true;
  QFASSERTL(pContext->iPass < 0, ASSERT_LIFE, "TEV is not NULL");
  QFASSERTL(pContext->iTEVStage < 0, ASSERT_LIFE, "pTEVStage is not NULL");
  QFASSERTL(pContext->iIndTexStage < 0, ASSERT_LIFE, "pIndTexStage is not NULL");
  QFASSERTL(pContext->pShader->GetNumPasses() == 0, ASSERT_LIFE, "pShader->nPasses should be 0");
  return true;
}

bool ParsePass(tContext* pContext, const TiXmlElement* pXml);
bool ParseCullMode(tContext* pContext, const TiXmlElement* pXml);

bool ParseAlphaCompare(tContext* pContext, const TiXmlElement* pXml) {
  // The comparisons and the operator are constant names, but ref0 and ref1 are decimal numbers.
  // The references keep their low eight bits after the read, so 255 stays 255 and 256 becomes 0.
  if (tTEVPass* p = PassContext(pContext, pXml))
    p->TEV.SetAlphaCompare(ConstAs<GXCompare>(pContext, pXml, "comp0"),
                           static_cast<uint8_t>(tWIIShaderParser::ReadInteger(pXml, "ref0")),
                           ConstAs<GXAlphaOp>(pContext, pXml, "op"), ConstAs<GXCompare>(pContext, pXml, "comp1"),
                           static_cast<uint8_t>(tWIIShaderParser::ReadInteger(pXml, "ref1")));
  return true;
}

bool ParseAlphaUpdate(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEVPass* p = PassContext(pContext, pXml)) p->TEV.SetAlphaUpdate(Const8(pContext, pXml, "update_enable"));
  return true;
}

bool ParseColorUpdate(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEVPass* p = PassContext(pContext, pXml)) p->TEV.SetColourUpdate(Const8(pContext, pXml, "update_enable"));
  return true;
}

bool ParseBlendMode(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEVPass* p = PassContext(pContext, pXml))
    p->TEV.SetBlendMode(ConstAs<GXBlendMode>(pContext, pXml, "type"),
                        ConstAs<GXBlendFactor>(pContext, pXml, "src_factor"),
                        ConstAs<GXBlendFactor>(pContext, pXml, "dst_factor"),
                        ConstAs<GXLogicOp>(pContext, pXml, "op"));
  return true;
}

bool ParseDstAlpha(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEVPass* p = PassContext(pContext, pXml))
    p->TEV.SetDstAlpha(Const8(pContext, pXml, "enable"),
                       static_cast<uint8_t>(tWIIShaderParser::ReadInteger(pXml, "alpha")));
  return true;
}

bool ParseZMode(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEVPass* p = PassContext(pContext, pXml))
    p->TEV.SetZMode(Const8(pContext, pXml, "compare_enable"), ConstAs<GXCompare>(pContext, pXml, "func"),
                    Const8(pContext, pXml, "update_enable"));
  return true;
}

bool ParseTexture(tContext* pContext, const TiXmlElement* pXml) {
  tTEVPass* p = PassContext(pContext, pXml);
  if (!p) return true;
  // The source is read before the limit is tested, so a missing src attribute is reported even for
  // a texture that is then left out.
  const uint32_t Source = Const(pContext, pXml, "src");
  if (p->nTextures >= 8) {
    // The flag doubles as the assert condition: it is false for the ninth texture, which reports,
    // and true for the tenth and later, which stay quiet. The Pass handler clears it, so each pass
    // can report once.
    QFASSERTL(pContext->bTooManyTextures, ASSERT_LIFE, "More than eight textures in a pass: the rest are left out");
    pContext->bTooManyTextures = true;
    return true;
  }
  // Textures fill the slots in script order. A first Texture element with src Texture3 stores 3 in
  // slot 0 and raises nTextures to 1; slots past the count keep their -1.
  p->TextureIndex[p->nTextures++] = static_cast<int32_t>(Source);
  return true;
}

bool ParseKColor(tContext* pContext, const TiXmlElement* pXml) {
  tTEVPass* p = PassContext(pContext, pXml);
  if (!p) return true;
  const uint32_t Colour = static_cast<uint32_t>(tWIIShaderParser::ReadInteger(pXml, "colour"));
  // The packed number holds alpha in the top byte, then red, green and blue, while GXColor is
  // filled red first. ReadInteger takes signed decimal, so opaque blue, 0xFF0000FF, is written
  // -16776961 and unpacks to red 0, green 0, blue 255, alpha 255.
  const GXColor c{static_cast<uint8_t>(Colour >> 16), static_cast<uint8_t>(Colour >> 8),
                  static_cast<uint8_t>(Colour), static_cast<uint8_t>(Colour >> 24)};
  GXTevKColorSel ColourSel;
  GXTevKAlphaSel AlphaSel;
  // AddKonstant32 hands back selectors for the new colour, but they are dropped here. A script
  // names its selectors itself, through TevKColorSel and TevKAlphaSel on a stage.
  p->TEV.AddKonstant32(c, &ColourSel, &AlphaSel, false);
  return true;
}

bool ParseTexCoord(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEVPass* p = PassContext(pContext, pXml))
    p->TEV.AddTexCoordGen(ConstAs<GXTexGenType>(pContext, pXml, "func"),
                          ConstAs<GXTexGenSrc>(pContext, pXml, "src_param"), Const(pContext, pXml, "mtx"),
                          Const8(pContext, pXml, "normalize"), Const(pContext, pXml, "postmtx"));
  return true;
}

bool ParseTevStage(tContext* pContext, const TiXmlElement* pXml) {
  tTEVPass* p = PassContext(pContext, pXml);
  if (!p) return true;
  // Opening a TEV stage closes any indirect stage, which keeps at most one of the two indices
  // active as StageContext and IndirectContext require.
  pContext->iIndTexStage = -1;
  // The new stage is the last one, so a count of 3 after adding gives index 2. When no stage could
  // be added the index becomes -1, and the stage elements that follow are refused instead of
  // overwriting the previous stage.
  pContext->iTEVStage = p->TEV.AddStage() ? p->TEV.GetNumStages() - 1 : -1;
  return true;
}

bool ParseIndTexMtx(tContext* pContext, const TiXmlElement* pXml) {
  tTEVPass* p = PassContext(pContext, pXml);
  if (!p) return true;
  // Indexed by row and then column, in step with m below, so each attribute name must stay at the
  // position of the value it fills.
  static const char* const s_Names[2][3] = {{"m0_0", "m0_1", "m0_2"}, {"m1_0", "m1_1", "m1_2"}};
  float m[2][3];
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 3; ++c) m[r][c] = tWIIShaderParser::ReadFloat(pXml, s_Names[r][c]);
  // Narrowed to a signed byte after the read, so the usable range is -128 to 127; 200 would turn
  // into -56.
  const int8_t Scale = static_cast<int8_t>(tWIIShaderParser::ReadInteger(pXml, "scale"));
  // All attributes are read before the matrix is requested, so missing ones are still reported
  // when AddIndirectMatrix has none to give and the values are dropped.
  if (tTEV::tIndirectMatrix* pMatrix = p->TEV.AddIndirectMatrix()) pMatrix->SetParams(m, Scale);
  return true;
}

bool ParseIndTexStage(tContext* pContext, const TiXmlElement* pXml) {
  tTEVPass* p = PassContext(pContext, pXml);
  if (!p) return true;
  pContext->iTEVStage = -1;
  // Same scheme as ParseTevStage with the roles swapped: the index of the last indirect stage, or
  // -1 so that the elements after a failed add have nothing to change.
  pContext->iIndTexStage = p->TEV.AddIndirectStage() ? p->TEV.GetNumIndirectStages() - 1 : -1;
  return true;
}

bool ParseTevOrder(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEV::tStage* s = StageContext(pContext, pXml))
    s->SetTevOrder(ConstAs<GXTexCoordID>(pContext, pXml, "coord"), ConstAs<GXTexMapID>(pContext, pXml, "map"),
                   ConstAs<GXChannelID>(pContext, pXml, "color"));
  return true;
}

bool ParseTevOp(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEV::tStage* s = StageContext(pContext, pXml)) s->SetTevOp(ConstAs<GXTevMode>(pContext, pXml, "mode"));
  return true;
}

bool ParseTevColorIn(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEV::tStage* s = StageContext(pContext, pXml))
    s->SetTevColorIn(ConstAs<GXTevColorArg>(pContext, pXml, "a"), ConstAs<GXTevColorArg>(pContext, pXml, "b"),
                     ConstAs<GXTevColorArg>(pContext, pXml, "c"), ConstAs<GXTevColorArg>(pContext, pXml, "d"));
  return true;
}

bool ParseTevAlphaIn(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEV::tStage* s = StageContext(pContext, pXml))
    s->SetTevAlphaIn(ConstAs<GXTevAlphaArg>(pContext, pXml, "a"), ConstAs<GXTevAlphaArg>(pContext, pXml, "b"),
                     ConstAs<GXTevAlphaArg>(pContext, pXml, "c"), ConstAs<GXTevAlphaArg>(pContext, pXml, "d"));
  return true;
}

// One body serves both TevColorOp and TevAlphaOp, which carry the same five attributes. The
// template argument, fixed in the handler table, picks the setter, so a new attribute read here
// affects both elements.
template <bool bColour>
bool ParseTevCombinerOp(tContext* pContext, const TiXmlElement* pXml) {
  tTEV::tStage* s = StageContext(pContext, pXml);
  if (!s) return true;
  const GXTevOp Op = ConstAs<GXTevOp>(pContext, pXml, "op");
  const GXTevBias Bias = ConstAs<GXTevBias>(pContext, pXml, "bias");
  const GXTevScale Scale = ConstAs<GXTevScale>(pContext, pXml, "scale");
  const GXBool Clamp = Const8(pContext, pXml, "clamp");
  const GXTevRegID Out = ConstAs<GXTevRegID>(pContext, pXml, "out");
  if (bColour)
    s->SetTevColorOp(Op, Bias, Scale, Clamp, Out);
  else
    s->SetTevAlphaOp(Op, Bias, Scale, Clamp, Out);
  return true;
}

bool ParseTevKColorSel(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEV::tStage* s = StageContext(pContext, pXml))
    s->SetTevKColorSel(ConstAs<GXTevKColorSel>(pContext, pXml, "sel"));
  return true;
}

bool ParseTevKAlphaSel(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEV::tStage* s = StageContext(pContext, pXml))
    s->SetTevKAlphaSel(ConstAs<GXTevKAlphaSel>(pContext, pXml, "sel"));
  return true;
}

bool ParseSwapMode(tContext* pContext, const TiXmlElement* pXml) {
  // These two selectors belong to the active stage and choose among swap tables, whereas
  // ParseSwapTable adds a table to the whole pass and needs no stage.
  if (tTEV::tStage* s = StageContext(pContext, pXml)) {
    s->SetColorSwapTableID(ConstAs<GXTevSwapSel>(pContext, pXml, "ras_sel"));
    s->SetTextureSwapTableID(ConstAs<GXTevSwapSel>(pContext, pXml, "tex_sel"));
  }
  return true;
}

bool ParseIndTexOrder(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEV::tIndirectStage* s = IndirectContext(pContext, pXml))
    s->SetIndTexOrder(ConstAs<GXTexCoordID>(pContext, pXml, "tex_coord"),
                      ConstAs<GXTexMapID>(pContext, pXml, "tex_map"));
  return true;
}

bool ParseIndTexCoordScale(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEV::tIndirectStage* s = IndirectContext(pContext, pXml))
    s->SetIndTexCoordScale(ConstAs<GXIndTexScale>(pContext, pXml, "scale_s"),
                           ConstAs<GXIndTexScale>(pContext, pXml, "scale_t"));
  return true;
}

bool ParseTevIndirect(tContext* pContext, const TiXmlElement* pXml) {
  // Despite its name this element works on the indirect stage, not on an active TEV stage. The TEV
  // stage it applies to is given by the tev_stage attribute, so the element must come after an
  // IndTexStage.
  if (tTEV::tIndirectStage* s = IndirectContext(pContext, pXml))
    s->SetTevIndirect(ConstAs<GXTevStageID>(pContext, pXml, "tev_stage"),
                      ConstAs<GXIndTexFormat>(pContext, pXml, "format"),
                      ConstAs<GXIndTexBiasSel>(pContext, pXml, "bias_sel"),
                      ConstAs<GXIndTexMtxID>(pContext, pXml, "mtx"), ConstAs<GXIndTexWrap>(pContext, pXml, "wrap_s"),
                      ConstAs<GXIndTexWrap>(pContext, pXml, "wrap_t"), Const8(pContext, pXml, "add_prev"),
                      Const8(pContext, pXml, "utc_lod"), ConstAs<GXIndTexAlphaSel>(pContext, pXml, "alpha_sel"));
  return true;
}

bool ParseTexMtx(tContext* pContext, const TiXmlElement* pXml) {
  // The pass serves only as a check that the element is inside one. The matrix itself goes to the
  // static tTEV::SetTextureMtx during parsing and is not stored in that pass.
  if (!PassContext(pContext, pXml)) return true;
  msmatrix Matrix;
  float* pValues = &Matrix.m[0][0];
  // The script supplies three rows of four values, so the loops below write 12 of the 16 floats.
  // Clearing all of them first leaves the fourth row at zero instead of undefined.
  for (int32_t i = 0; i < 16; ++i) pValues[i] = 0.0f;
  char Name[8];
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 4; ++c) {
      // The names run from m0_0 to m2_3. Each takes four characters and a terminator, which fits
      // the eight bytes; larger row or column counts would need this checked again.
      std::snprintf(Name, sizeof(Name), "m%d_%d", r, c);
      Matrix.m[r][c] = tWIIShaderParser::ReadFloat(pXml, Name);
    }
  const uint32_t ID = Const(pContext, pXml, "mtxID");
  const GXTexMtxType Type = ConstAs<GXTexMtxType>(pContext, pXml, "type");
  tTEV::SetTextureMtx(ID, Type, &Matrix);
  return true;
}

bool ParseSpecularMtx(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEVPass* p = PassContext(pContext, pXml)) p->TEV.SetSpecularShader(Const(pContext, pXml, "mtxID"));
  return true;
}

bool ParseReflectionMtx(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEVPass* p = PassContext(pContext, pXml)) p->TEV.SetReflectionShader(Const(pContext, pXml, "mtxID"));
  return true;
}

bool ParseSwapTable(tContext* pContext, const TiXmlElement* pXml) {
  if (tTEVPass* p = PassContext(pContext, pXml))
    p->TEV.AddSwapTable(ConstAs<GXTevColorChan>(pContext, pXml, "red"),
                        ConstAs<GXTevColorChan>(pContext, pXml, "green"),
                        ConstAs<GXTevColorChan>(pContext, pXml, "blue"),
                        ConstAs<GXTevColorChan>(pContext, pXml, "alpha"));
  return true;
}

}  // namespace

// The handlers that reach the shader's private members.
class tWIIShaderParserAccess {
 public:
  static bool Pass(tContext* pContext, const TiXmlElement* pXml) {
    if (!Valid(pContext, pXml)) return true;
    tWIIShader* pShader = pContext->pShader;
    // The passes reserved by Begin are used first, and after that the array grows by one pass at a
    // time. With two reserved, the third Pass element sees 2 >= 2, asks for room for three, resets
    // slot 2 and makes it current.
    if (pShader->m_nPasses >= pContext->nAllocatedTEVs) {
      const int32_t Count = pContext->nAllocatedTEVs + 1;
      // Growth resizes the block without calling any tTEVPass move or copy code, so the type has
      // to tolerate being relocated as plain bytes. The result goes into a local first, which
      // leaves m_pPass and both counts unchanged on failure.
      void* p = tXQMem::Realloc(pShader->m_pPass, Count * static_cast<int32_t>(sizeof(tTEVPass)),
                                XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, kFile);
      if (!p) {
        // Without room the elements that follow have no pass to act on.
        pContext->iPass = -1;
        pContext->iTEVStage = pContext->iIndTexStage = -1;
        return true;
      }
      pShader->m_pPass = static_cast<tTEVPass*>(p);
      // Only the added slot is constructed. The earlier ones already hold parsed passes, and
      // resetting them would wipe their contents.
      ResetPass(&pShader->m_pPass[Count - 1]);
      pContext->nAllocatedTEVs = Count;
    }
    // The count is raised only once a slot is certain to exist, since PassOf treats every index
    // below m_nPasses as usable.
    pContext->iPass = pShader->m_nPasses++;
    // A stage of the previous pass is no stage of this one.
    pContext->iTEVStage = -1;
    pContext->iIndTexStage = -1;
    pContext->bTooManyTextures = false;
    return true;
  }

  static bool CullMode(tContext* pContext, const TiXmlElement* pXml) {
    if (!Valid(pContext, pXml)) return true;
    const uint32_t Mode = Const(pContext, pXml, "mode");
    tQFMaterial::tCullMode Cull;
    // The GX modes name the face to drop, while the engine's modes name a winding order: front
    // becomes CULL_CW and back becomes CULL_CCW.
    if (Mode == GX_CULL_NONE) {
      Cull = tQFMaterial::CULL_NONE;
    } else if (Mode == GX_CULL_FRONT) {
      Cull = tQFMaterial::CULL_CW;
    } else if (Mode == GX_CULL_BACK) {
      // This is the number the constant table gives to CULL_ALL in place of a GX value. The two
      // must stay equal, or the fallback to no culling would not be taken.
      Cull = tQFMaterial::CULL_CCW;
    } else if (Mode == 0xFFFFFFFFu) {
      QFFAILL(ASSERT_WARNING, "GX_CULL_ALL usupported in vantrel: using GX_CULL_NONE");
      Cull = tQFMaterial::CULL_NONE;
    } else {
      Cull = static_cast<tQFMaterial::tCullMode>(Mode);
    }
    pContext->pShader->m_CullMode = Cull;
    return true;
  }

  static bool Begin(tWIIShader* pShader, int32_t Reserve) {
    // A shader may be parsed again, so the counted passes from the earlier parse are destroyed
    // before their block is released. The count must still be the old one at this point.
    if (pShader->m_pPass) {
      for (int32_t i = 0; i < pShader->m_nPasses; ++i) pShader->m_pPass[i].~tTEVPass();
      tXQMem::Release(pShader->m_pPass);
    }
    // Cleared before the claim, so that a failed claim leaves a null array with a count of zero
    // and PassOf cannot hand out a pointer into it.
    pShader->m_nPasses = 0;
    pShader->m_pPass = static_cast<tTEVPass*>(tXQMem::Claim(Reserve * static_cast<int32_t>(sizeof(tTEVPass)),
                                                            XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, kFile));
    if (!pShader->m_pPass) return false;
    // Every reserved slot is made ready now, because the Pass handler hands out slots below the
    // allocated count without constructing them.
    for (int32_t i = 0; i < Reserve; ++i) ResetPass(&pShader->m_pPass[i]);
    return true;
  }

  // Turns the stored index into a pointer on demand. The context keeps an index because the array
  // may move when it grows. Before the first Pass element, or after a failed growth, iPass is -1
  // and the answer is null.
  static tTEVPass* PassOf(const tContext* pContext) {
    tWIIShader* pShader = pContext->pShader;
    return pShader && pContext->iPass >= 0 && pContext->iPass < pShader->m_nPasses ? &pShader->m_pPass[pContext->iPass]
                                                                                     : nullptr;
  }
};

namespace {

bool ParsePass(tContext* pContext, const TiXmlElement* pXml) { return tWIIShaderParserAccess::Pass(pContext, pXml); }
bool ParseCullMode(tContext* pContext, const TiXmlElement* pXml) {
  return tWIIShaderParserAccess::CullMode(pContext, pXml);
}

}  // namespace

tTEVPass* tWIIShaderParser::tContext::Pass() const { return tWIIShaderParserAccess::PassOf(this); }

// ---------------------------------------------------------------------------
// The parser
// ---------------------------------------------------------------------------
tWIIShaderParser::tWIIShaderParser() {
  BindFunctions();
  BindConstants();
}

tWIIShaderParser::~tWIIShaderParser() {
  // The bindings are views of shared static tables, so this drops the references and frees
  // nothing; other parsers go on using the same tables.
  m_FunctionBindings = {};
  m_ConstantBindings = {};
}

namespace {

// A shared name table: the entries in byte order of their names, a repeated
// name keeping its first entry (as inserting them into an ordered map would).
// Parsers are made for every scripted shader, on the loading thread as well,
// so the table is built once instead of per parser.
template <class T>
class tSharedBindings {
 public:
  // The sort has to be stable: std::unique keeps the first of each run of equal names, and only a
  // stable sort guarantees that this is the one listed first.
  tSharedBindings(std::initializer_list<tWIIShaderParser::tBinding<T>> Entries) : m_Entries(Entries) {
    std::stable_sort(m_Entries.begin(), m_Entries.end(), Before);
    m_Entries.erase(std::unique(m_Entries.begin(), m_Entries.end(),
                                [](const tWIIShaderParser::tBinding<T>& a, const tWIIShaderParser::tBinding<T>& b) {
                                  return std::strcmp(a.pName, b.pName) == 0;
                                }),
                    m_Entries.end());
  }
  // The view points into m_Entries, so the table must outlive every parser holding one and must
  // not change after construction. Both users declare it as a function-level static.
  tWIIShaderParser::tBindings<T> View() const { return {m_Entries.data(), m_Entries.size()}; }
  // Find searches with the same strcmp order. Changing one without the other would break the
  // binary search.
  static bool Before(const tWIIShaderParser::tBinding<T>& a, const tWIIShaderParser::tBinding<T>& b) {
    return std::strcmp(a.pName, b.pName) < 0;
  }

 private:
  std::vector<tWIIShaderParser::tBinding<T>> m_Entries;
};

}  // namespace

// Binary search for an exact, case-sensitive name. std::lower_bound gives the first entry not
// below the key, which may be a different name: "Pas" lands on "Pass", so the final strcmp is what
// turns it into null. A null name or an empty view also gives null.
template <class T>
const tWIIShaderParser::tBinding<T>* tWIIShaderParser::tBindings<T>::Find(const char* pName) const {
  if (!pName || !pEntries) return nullptr;
  const tBinding<T>* pEnd = pEntries + Size;
  const tBinding<T>* p = std::lower_bound(
      pEntries, pEnd, pName, [](const tBinding<T>& r, const char* pKey) { return std::strcmp(r.pName, pKey) < 0; });
  return p != pEnd && std::strcmp(p->pName, pName) == 0 ? p : nullptr;
}

void tWIIShaderParser::BindFunctions() {
  // The language guarantees that a function-level static is initialised once even when two threads
  // arrive together, so parsers may be made on both threads. To support a new element, add its
  // name and handler here; order does not matter.
  static const tSharedBindings<tHandler> s_Functions = {
      {"WiiShader", ParseWiiShader},
      {"Pass", ParsePass},
      {"CullMode", ParseCullMode},
      {"AlphaCompare", ParseAlphaCompare},
      {"AlphaUpdate", ParseAlphaUpdate},
      {"ColorUpdate", ParseColorUpdate},
      {"BlendMode", ParseBlendMode},
      {"DstAlpha", ParseDstAlpha},
      {"ZMode", ParseZMode},
      {"Texture", ParseTexture},
      {"KColor", ParseKColor},
      {"TexCoord", ParseTexCoord},
      {"TevStage", ParseTevStage},
      {"IndTexMtx", ParseIndTexMtx},
      {"IndTexStage", ParseIndTexStage},
      {"TevOrder", ParseTevOrder},
      {"TevOp", ParseTevOp},
      {"TevColorIn", ParseTevColorIn},
      {"TevAlphaIn", ParseTevAlphaIn},
      {"TevColorOp", ParseTevCombinerOp<true>},
      {"TevAlphaOp", ParseTevCombinerOp<false>},
      {"TevKColorSel", ParseTevKColorSel},
      {"TevKAlphaSel", ParseTevKAlphaSel},
      {"IndTexOrder", ParseIndTexOrder},
      {"IndTexCoordScale", ParseIndTexCoordScale},
      {"TevIndirect", ParseTevIndirect},
      {"TexMtx", ParseTexMtx},
      {"SpecularMtx", ParseSpecularMtx},
      {"ReflectionMtx", ParseReflectionMtx},
      {"SwapTable", ParseSwapTable},
      {"SwapMode", ParseSwapMode},
  };
  m_FunctionBindings = s_Functions.View();
}

void tWIIShaderParser::BindConstants() {
// Scripts use the names without the GX_ prefix: C(BL_ONE) gives the name "BL_ONE" with the value
// of GX_BL_ONE. Both preprocessor operators take the argument unexpanded, so C(TRUE) works even
// where TRUE is itself a macro.
#define C(Name) {#Name, static_cast<uint32_t>(GX_##Name)}
  // The entries at the end do not come from GX names: CULL_ALL is the marker the CullMode handler
  // tests for, and Texture0 to Texture7 and Specular give the numbers 0 to 8 that ParseTexture
  // stores as sources.
  static const tSharedBindings<uint32_t> s_Constants = {
    C(MODULATE), C(DECAL), C(REPLACE), C(BLEND), C(PASSCLR), C(CC_C0), C(CC_C1), C(CC_C2), C(CC_CPREV), C(CC_A0),
    C(CC_A1), C(CC_A2), C(CC_APREV), C(CC_TEXC), C(CC_TEXA), C(CC_RASC), C(CC_RASA), C(CC_ONE), C(CC_HALF),
    C(CC_ZERO), C(CC_KONST), C(CA_A0), C(CA_A1), C(CA_A2), C(CA_APREV), C(CA_TEXA), C(CA_RASA), C(CA_ONE),
    C(CA_ZERO), C(CA_KONST), C(TEV_ADD), C(TEV_SUB), C(TEV_COMP_R8_GT), C(TEV_COMP_R8_EQ), C(TEV_COMP_GR16_GT),
    C(TEV_COMP_GR16_EQ), C(TEV_COMP_BGR24_GT), C(TEV_COMP_BGR24_EQ), C(TEV_COMP_RGB8_GT), C(TEV_COMP_RGB8_EQ),
    C(TEV_COMP_A8_GT), C(TEV_COMP_A8_EQ), C(TB_ZERO), C(TB_ADDHALF), C(TB_SUBHALF), C(CS_SCALE_1), C(CS_SCALE_2),
    C(CS_SCALE_4), C(CS_DIVIDE_2), C(FALSE), C(TRUE), C(ENABLE), C(DISABLE), C(TEVPREV), C(TEVREG0), C(TEVREG1),
    C(TEVREG2), C(NEVER), C(LESS), C(LEQUAL), C(EQUAL), C(NEQUAL), C(GEQUAL), C(GREATER), C(ALWAYS), C(AOP_AND),
    C(AOP_OR), C(AOP_XOR), C(AOP_XNOR), C(TEV_KCSEL_K0), C(TEV_KCSEL_K1), C(TEV_KCSEL_K2), C(TEV_KCSEL_K3),
    C(TEV_KCSEL_K0_R), C(TEV_KCSEL_K1_R), C(TEV_KCSEL_K2_R), C(TEV_KCSEL_K3_R), C(TEV_KCSEL_K0_G),
    C(TEV_KCSEL_K1_G), C(TEV_KCSEL_K2_G), C(TEV_KCSEL_K3_G), C(TEV_KCSEL_K0_B), C(TEV_KCSEL_K1_B),
    C(TEV_KCSEL_K2_B), C(TEV_KCSEL_K3_B), C(TEV_KCSEL_K0_A), C(TEV_KCSEL_K1_A), C(TEV_KCSEL_K2_A),
    C(TEV_KCSEL_K3_A), C(TEV_KCSEL_8_8), C(TEV_KCSEL_7_8), C(TEV_KCSEL_6_8), C(TEV_KCSEL_3_4), C(TEV_KCSEL_5_8),
    C(TEV_KCSEL_4_8), C(TEV_KCSEL_3_8), C(TEV_KCSEL_2_8), C(TEV_KCSEL_1_8), C(TEV_KASEL_K0_R), C(TEV_KASEL_K1_R),
    C(TEV_KASEL_K2_R), C(TEV_KASEL_K3_R), C(TEV_KASEL_K0_G), C(TEV_KASEL_K1_G), C(TEV_KASEL_K2_G),
    C(TEV_KASEL_K3_G), C(TEV_KASEL_K0_B), C(TEV_KASEL_K1_B), C(TEV_KASEL_K2_B), C(TEV_KASEL_K3_B),
    C(TEV_KASEL_K0_A), C(TEV_KASEL_K1_A), C(TEV_KASEL_K2_A), C(TEV_KASEL_K3_A), C(TEV_KASEL_8_8), C(TEV_KASEL_7_8),
    C(TEV_KASEL_6_8), C(TEV_KASEL_3_4), C(TEV_KASEL_5_8), C(TEV_KASEL_4_8), C(TEV_KASEL_3_8), C(TEV_KASEL_2_8),
    C(TEV_KASEL_1_8), C(KCOLOR0), C(KCOLOR1), C(KCOLOR2), C(KCOLOR3), C(ITS_1), C(ITS_2), C(ITS_4), C(ITS_8),
    C(ITS_16), C(ITS_32), C(ITS_64), C(ITS_128), C(ITS_256), C(ITF_8), C(ITF_5), C(ITF_4), C(ITF_3), C(ITB_NONE),
    C(ITB_S), C(ITB_T), C(ITB_U), C(ITB_ST), C(ITB_SU), C(ITB_TU), C(ITB_STU), C(ITW_OFF), C(ITW_256), C(ITW_64),
    C(ITW_32), C(ITW_16), C(ITW_0), C(ITBA_OFF), C(ITBA_S), C(ITBA_T), C(ITBA_U), C(TG_MTX2x4), C(TG_MTX3x4),
    C(TG_BUMP0), C(TG_BUMP1), C(TG_BUMP2), C(TG_BUMP3), C(TG_BUMP4), C(TG_BUMP5), C(TG_BUMP6), C(TG_BUMP7),
    C(TG_SRTG), C(TG_POS), C(TG_NRM), C(TG_BINRM), C(TG_TANGENT), C(TG_TEX0), C(TG_TEX1), C(TG_TEX2), C(TG_TEX3),
    C(TG_TEX4), C(TG_TEX5), C(TG_TEX6), C(TG_TEX7), C(TG_TEXCOORD0), C(TG_TEXCOORD1), C(TG_TEXCOORD2),
    C(TG_TEXCOORD3), C(TG_TEXCOORD4), C(TG_TEXCOORD5), C(TG_TEXCOORD6), C(TG_COLOR0), C(TG_COLOR1), C(TEXMTX0),
    C(TEXMTX1), C(TEXMTX2), C(TEXMTX3), C(TEXMTX4), C(TEXMTX5), C(TEXMTX6), C(TEXMTX7), C(TEXMTX8), C(TEXMTX9),
    C(IDENTITY), C(ITM_0), C(ITM_2), C(ITM_S0), C(ITM_S1), C(ITM_S2), C(ITM_T0), C(ITM_T1), C(ITM_T2), C(ITM_OFF),
    C(ITM_1), C(TEVSTAGE0), C(TEVSTAGE1), C(TEVSTAGE2), C(TEVSTAGE3), C(TEVSTAGE4), C(TEVSTAGE5), C(TEVSTAGE6),
    C(TEVSTAGE7), C(TEVSTAGE8), C(TEVSTAGE9), C(TEVSTAGE10), C(TEVSTAGE11), C(TEVSTAGE12), C(TEVSTAGE13),
    C(TEVSTAGE14), C(TEVSTAGE15), C(INDTEXSTAGE0), C(INDTEXSTAGE1), C(INDTEXSTAGE2), C(INDTEXSTAGE3), C(TEXCOORD0),
    C(TEXCOORD1), C(TEXCOORD2), C(TEXCOORD3), C(TEXCOORD4), C(TEXCOORD5), C(TEXCOORD6), C(TEXCOORD7),
    C(TEXCOORD_NULL), C(TEXMAP0), C(TEXMAP1), C(TEXMAP2), C(TEXMAP3), C(TEXMAP4), C(TEXMAP5), C(TEXMAP6),
    C(TEXMAP7), C(TEXMAP_NULL), C(COLOR_NULL), C(COLOR0A0), C(COLOR1A1), C(COLOR_ZERO), C(ALPHA_BUMPN), C(BM_NONE),
    C(BM_BLEND), C(BM_LOGIC), C(BM_SUBTRACT), C(BL_ZERO), C(BL_ONE), C(BL_DSTCLR), C(BL_INVDSTCLR), C(BL_SRCALPHA),
    C(BL_INVSRCALPHA), C(BL_DSTALPHA), C(BL_INVDSTALPHA), C(LO_CLEAR), C(LO_SET), C(LO_COPY), C(LO_INVCOPY),
    C(LO_NOOP), C(LO_INV), C(LO_AND), C(LO_NAND), C(LO_OR), C(LO_NOR), C(LO_XOR), C(LO_EQUIV), C(LO_REVAND),
    C(LO_INVAND), C(LO_REVOR), C(LO_INVOR), C(PTIDENTITY), C(PTTEXMTX0), C(PTTEXMTX1), C(PTTEXMTX2), C(PTTEXMTX3),
    C(PTTEXMTX4), C(PTTEXMTX5), C(PTTEXMTX6), C(PTTEXMTX7), C(PTTEXMTX8), C(PTTEXMTX9), C(PTTEXMTX10),
    C(PTTEXMTX11), C(PTTEXMTX12), C(PTTEXMTX13), C(PTTEXMTX14), C(PTTEXMTX15), C(PTTEXMTX16), C(PTTEXMTX17),
    C(PTTEXMTX18), C(PTTEXMTX19), C(MTX2x4), C(MTX3x4), C(CH_RED), C(CH_GREEN), C(CH_BLUE), C(CH_ALPHA),
    C(TEV_SWAP0), C(TEV_SWAP1), C(TEV_SWAP2), C(TEV_SWAP3), C(CULL_NONE), C(CULL_FRONT), C(CULL_BACK),
      {"CULL_ALL", 0xFFFFFFFFu},
      {"Texture0", 0}, {"Texture1", 1}, {"Texture2", 2}, {"Texture3", 3}, {"Texture4", 4}, {"Texture5", 5},
      {"Texture6", 6}, {"Texture7", 7}, {"Specular", 8},
  };
#undef C
  m_ConstantBindings = s_Constants.View();
}

// The return value alone cannot tell an unknown name from one whose value is 0. Texture0 returns 0
// with the flag set, while an unlisted name returns 0 with the flag cleared. Callers that don't
// care may pass null for pFound.
uint32_t tWIIShaderParser::LookUpConstant(const char* pName, bool* pFound) const {
  const tBinding<uint32_t>* p = m_ConstantBindings.Find(pName);
  if (pFound) *pFound = p != nullptr;
  return p ? p->Value : 0;
}

namespace {

// The one place where a missing attribute is reported. It returns null in that case, and each
// reader then supplies zero, so a handler still runs with a full set of arguments.
const char* Attribute(const TiXmlElement* pXml, const char* pName) {
  const char* pText = pXml ? pXml->Attribute(pName) : nullptr;
  QFASSERTF(pText != nullptr, "8;%s variable not set: corrupt script file?", pName);
  return pText;
}

}  // namespace

// Passes no found flag, so an unlisted name reads as 0 without a report; only an absent attribute
// triggers the assert.
uint32_t tWIIShaderParser::ReadConstant(const TiXmlElement* pXml, const char* pName) const {
  const char* pText = Attribute(pXml, pName);
  return pText ? LookUpConstant(pText) : 0;
}

int32_t tWIIShaderParser::ReadInteger(const TiXmlElement* pXml, const char* pName) {
  const char* pText = Attribute(pXml, pName);
  if (!pText) return 0;
  errno = 0;
  // Reads decimal only and stops at the first character that doesn't fit, so "12px" gives 12 and
  // "0xFF" gives 0. The wide type lets the range tests below see an oversized number: "3000000000"
  // is clamped to 2147483647 rather than wrapping.
  const long long Value = std::strtoll(pText, nullptr, 10);
  if (Value > INT32_MAX) return INT32_MAX;
  if (Value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(Value);
}

float tWIIShaderParser::ReadFloat(const TiXmlElement* pXml, const char* pName) {
  const char* pText = Attribute(pXml, pName);
  // As with integers, text that is not a number reads as zero. The decimal point follows the C
  // locale in force.
  return pText ? std::strtof(pText, nullptr) : 0.0f;
}

bool tWIIShaderParser::Begin(tWIIShader* pShader, int32_t Reserve, tContext& rContext) {
  // Guarantees a claim for at least one pass, so a zero or negative Reserve never reaches the size
  // calculation.
  if (Reserve <= 0) Reserve = 1;
  const bool bClaimed = tWIIShaderParserAccess::Begin(pShader, Reserve);
  // After a failed claim the allocated count is 0, which makes the first Pass element try to grow
  // the array instead of using a slot that isn't there. The three -1 values mean no pass, no TEV
  // stage and no indirect stage.
  rContext = tContext{pShader, bClaimed ? Reserve : 0, -1, -1, -1, this, false};
  return true;
}

// Loads the script text and hands it to ParseText. A null shader or name returns before anything
// is touched, so the shader keeps its passes; a failed load does not, as it goes through Begin
// first.
bool tWIIShaderParser::Parse(const char* pShaderName, tWIIShader* pShader, int32_t Reserve) {
  QFASSERTL(pShader != nullptr, ASSERT_LIFE, "Invalid shader");
  if (!pShader) return false;
  if (!pShaderName) {
    QFFAILF("8^;%s", "Invalid filename (NULL)");
    return false;
  }
  char Path[600];
  // A shader named Water is read from MShader/MSWater.tev. A name too long for the buffer is cut
  // off by snprintf, not written past its end.
  std::snprintf(Path, sizeof(Path), "MShader/MS%s%s", pShaderName, ".tev");
  void* pText = nullptr;
  const int32_t Read = QFFile_ReadAll(Path, XQMEM_NORMAL, &pText, 1);
  // An empty file counts as a failure too. Begin still runs, so the shader ends up with no passes
  // rather than those of an earlier script.
  if (Read <= 0) {
    tXQMem::Release(pText);
    tContext Context;
    Begin(pShader, Reserve, Context);
    QFASSERTF(false, "6;Error loading file '%s'", Path);
    return false;
  }
  const bool bResult = ParseText(static_cast<const char*>(pText), Read, Path, pShader, Reserve);
  // The text can go now because the document built from it lives only inside ParseText and is
  // already destroyed.
  tXQMem::Release(pText);
  return bResult;
}

bool tWIIShaderParser::ParseText(const char* pText, int32_t Size, const char* pName, tWIIShader* pShader,
                                 int32_t Reserve) {
  if (!pShader) return false;
  tContext Context;
  // Comes before the text is checked, so null or empty text still clears out the shader's old
  // passes.
  Begin(pShader, Reserve, Context);
  if (!pText || Size <= 0) return false;
  TiXmlDocument Document;
  // The loader refuses a document nested deeper than it takes (it reports
  // so, and parses nothing): such a script is unreadable.  A document that
  // did not parse well (the loader reports that too) still has its elements
  // walked.
  if (!QFXml_Parse(pText, Size, pName, Document) && !Document.Error()) return false;
  return RecurseParse(&Context, Document.RootElement());
}

// Visits each element before its children and then moves to the next sibling. The context is not
// restored on leaving an element, so document order decides what a handler acts on: a TevOrder
// right after a TevStage works the same as one nested inside it.
bool tWIIShaderParser::RecurseParse(tContext* pContext, const TiXmlElement* pXml) {
  bool bResult = true;
  for (const TiXmlElement* p = pXml; p && bResult; p = p->NextSiblingElement()) {
    // An element without a handler is skipped, but its children are still walked, so extra
    // grouping elements in a script do no harm.
    const tBinding<tHandler>* pBinding = m_FunctionBindings.Find(p->Value() ? p->Value() : "");
    if (pBinding) bResult = pBinding->Value(pContext, p);
    // The children are walked even if the handler answered false; a false result only stops the
    // siblings that follow. Every handler in the table answers true, so bad attributes do not end
    // the walk.
    const bool bChildren = RecurseParse(pContext, p->FirstChildElement());
    bResult = bResult && bChildren;
  }
  return bResult;
}
