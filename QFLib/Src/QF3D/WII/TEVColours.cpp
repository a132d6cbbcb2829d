// The pixel-pipeline set-up's konstant colours: allocation of 8-, 24- and
// 32-bit values to the four konstant registers and changes to them.
#include "QF3D/TEV.h"

#include "QFDebug/QFDebug.h"

namespace {

// The konstant values that have a fixed selector (8/8 to 1/8).
const uint8_t s_FixedKonstant[8] = {0xFF, 0xE0, 0xC0, 0xA0, 0x80, 0x60, 0x40, 0x20};

// Konstant channels in the order they are searched and allocated.
struct tKChannel {
  uint32_t m_Mask;     // bits of the register's allocation mask
  int m_Byte;          // 0 red, 1 green, 2 blue, 3 alpha
  // Adding a register number gives that register's selector, as the four registers of one channel
  // have consecutive selectors.
  uint32_t m_SelBase;  // selector of register 0's channel
};
// Alpha comes first so that 8-bit values fill the alpha bytes before they break into red, green
// and blue: AddKonstant24 can only use a register where those three are all free or already match.
const tKChannel s_KChannels[4] = {
    {0xFF000000u, 3, GX_TEV_KCSEL_K0_A},
    {0x00FF0000u, 0, GX_TEV_KCSEL_K0_R},
    {0x0000FF00u, 1, GX_TEV_KCSEL_K0_G},
    {0x000000FFu, 2, GX_TEV_KCSEL_K0_B},
};
constexpr uint32_t kRGBMask = 0x00FFFFFFu;

// Returns a reference, so one lookup serves both to compare a channel and to write it. A number
// other than 0 to 2 means alpha.
uint8_t& ColourByte(GXColor& rColour, int Byte) {
  switch (Byte) {
    case 0:
      return rColour.r;
    case 1:
      return rColour.g;
    case 2:
      return rColour.b;
    default:
      return rColour.a;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Konstants
// ---------------------------------------------------------------------------
bool tTEV::AddKonstant8(uint8_t Value, GXTevKColorSel* pTevKColorSel, GXTevKAlphaSel* pTevKAlphaSel) {
  // The sources are tried from cheapest to dearest: a fixed fraction, a channel that already holds
  // the value, a free channel, and a new register last. Colour and alpha selectors have the same
  // numbers for all of these, so one Sel serves both.
  uint32_t Sel = 0;
  bool bFound = false;
  for (uint32_t i = 0; i < 8 && !bFound; ++i)
    if (s_FixedKonstant[i] == Value) {
      // The table index is itself the selector: 0xC0 is found at index 2, which selects 6/8 and
      // takes no register.
      Sel = i;
      bFound = true;
    }
  // A channel already holding the value.
  for (int32_t k = 0; k < m_NumKonstants && !bFound; ++k)
    for (const tKChannel& Ch : s_KChannels)
      if ((m_KonstantMask[k] & Ch.m_Mask) && ColourByte(m_Konstants[k], Ch.m_Byte) == Value) {
        // The channel is now shared, so a later SetKonstantColour8 on this selector changes the
        // value for each stage that uses it.
        Sel = Ch.m_SelBase + k;
        bFound = true;
        break;
      }
  // A free channel of a register in use.
  for (int32_t k = 0; k < m_NumKonstants && !bFound; ++k)
    for (const tKChannel& Ch : s_KChannels)
      if (!(m_KonstantMask[k] & Ch.m_Mask)) {
        // The mask decides whether a byte counts. Without this bit the search above would miss the
        // value and the next call could overwrite it.
        m_KonstantMask[k] |= Ch.m_Mask;
        ColourByte(m_Konstants[k], Ch.m_Byte) = Value;
        Sel = Ch.m_SelBase + k;
        bFound = true;
        break;
      }
  if (!bFound) {
    if (m_NumKonstants >= MAX_KONSTANTS) return false;
    const int32_t k = m_NumKonstants++;
    // Using alpha leaves the other three bytes free for one 24-bit colour or three more 8-bit
    // values.
    m_Konstants[k] = GXColor{0, 0, 0, Value};
    m_KonstantMask[k] = 0xFF000000u;
    Sel = GX_TEV_KCSEL_K0_A + k;
  }
  if (pTevKColorSel) *pTevKColorSel = static_cast<GXTevKColorSel>(Sel);
  if (pTevKAlphaSel) *pTevKAlphaSel = static_cast<GXTevKAlphaSel>(Sel);
  m_bModified = true;
  return true;
}

bool tTEV::AddKonstant24(const GXColor& rColour, GXTevKColorSel* pTevKColorSel) {
  // A channel selector repeats its byte over red, green and blue, so a grey needs only one byte:
  // 0x80 three times becomes the fixed 4/8.
  if (rColour.r == rColour.g && rColour.g == rColour.b) return AddKonstant8(rColour.r, pTevKColorSel, nullptr);
  int32_t Register = -1;
  for (int32_t k = 0; k < m_NumKonstants && Register < 0; ++k) {
    const GXColor& c = m_Konstants[k];
    // Matching bytes are not enough: unless all three are allocated, a later AddKonstant8 may
    // overwrite one.
    if ((m_KonstantMask[k] & kRGBMask) == kRGBMask && c.r == rColour.r && c.g == rColour.g && c.b == rColour.b)
      Register = k;
  }
  for (int32_t k = 0; k < m_NumKonstants && Register < 0; ++k)
    if ((m_KonstantMask[k] & kRGBMask) == 0) {
      // Alpha is left alone, since an 8-bit konstant may already live there.
      m_Konstants[k].r = rColour.r;
      m_Konstants[k].g = rColour.g;
      m_Konstants[k].b = rColour.b;
      m_KonstantMask[k] |= kRGBMask;
      Register = k;
    }
  if (Register < 0) {
    if (m_NumKonstants >= MAX_KONSTANTS) return false;
    Register = m_NumKonstants++;
    // The alpha byte comes along but stays free for an 8-bit konstant.
    m_Konstants[Register] = rColour;
    m_KonstantMask[Register] = kRGBMask;
  }
  if (pTevKColorSel) *pTevKColorSel = static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0 + Register);
  m_bModified = true;
  return true;
}

bool tTEV::AddKonstant32(const GXColor& rColour, GXTevKColorSel* pTevKColorSel, GXTevKAlphaSel* pTevKAlphaSel,
                         bool bOptimiseRegisters) {
  if (bOptimiseRegisters) {
    if (rColour.r == rColour.g && rColour.g == rColour.b && rColour.b == rColour.a)
      return AddKonstant8(rColour.r, pTevKColorSel, pTevKAlphaSel);
    // With no register in use, {10, 20, 30, 40} ends up wholly in register 0: the colour takes
    // red, green and blue, then 40 finds alpha free. The selectors are K0 and K0_A.
    return AddKonstant24(rColour, pTevKColorSel) && AddKonstant8(rColour.a, nullptr, pTevKAlphaSel);
  }
  if (m_NumKonstants >= MAX_KONSTANTS) return false;
  const int32_t k = m_NumKonstants++;
  m_Konstants[k] = rColour;
  // With all four channels marked, later additions may share these bytes but cannot overwrite
  // them.
  m_KonstantMask[k] = 0xFFFFFFFFu;
  if (pTevKColorSel) *pTevKColorSel = static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0 + k);
  if (pTevKAlphaSel) *pTevKAlphaSel = static_cast<GXTevKAlphaSel>(GX_TEV_KASEL_K0_A + k);
  m_bModified = true;
  return true;
}

bool tTEV::SetKonstantColour8(uint8_t Value, GXTevKColorSel TevKColorSel) {
  const uint32_t Sel = TevKColorSel;
  // Only channel selectors name one byte; the fixed fractions and whole
  // registers have none to write.
  if (Sel < GX_TEV_KCSEL_K0_R || Sel > GX_TEV_KCSEL_K3_A) {
    QFFAILL(ASSERT_ERROR, "SetKonstant: Invalid Register (READONLY)");
    return false;
  }
  // Selectors run channel by channel, four registers each. K2_G is K0_R + 6: the low two bits give
  // register 2, and 6 >> 2 gives group 1, green.
  const int32_t k = static_cast<int32_t>(Sel & 3);
  const uint32_t Group = (Sel - GX_TEV_KCSEL_K0_R) >> 2;  // 0 red, 1 green, 2 blue, 3 alpha
  const uint32_t Masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
  if (k >= m_NumKonstants || !(m_KonstantMask[k] & Masks[Group])) {
    QFFAILL(ASSERT_ERROR, "SetKonstant: Konstant has not been added to TEV");
    return false;
  }
  ColourByte(m_Konstants[k], static_cast<int>(Group)) = Value;
  return true;
}

bool tTEV::SetKonstant32(const GXColor& rColour, GXTevKColorSel TevKColorSel) {
  const uint32_t Sel = TevKColorSel;
  if (Sel >= GX_TEV_KCSEL_K0 && Sel <= GX_TEV_KCSEL_K3) {
    const uint32_t k = Sel - GX_TEV_KCSEL_K0;
    // Each channel is tried even after one has failed. A register whose alpha is not allocated
    // still takes the new red, green and blue, but the result is false.
    bool bOK = SetKonstantColour8(rColour.r, static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0_R + k));
    bOK &= SetKonstantColour8(rColour.g, static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0_G + k));
    bOK &= SetKonstantColour8(rColour.b, static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0_B + k));
    bOK &= SetKonstantColour8(rColour.a, static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0_A + k));
    return bOK;
  }
  if (Sel >= GX_TEV_KCSEL_K0_R && Sel <= GX_TEV_KCSEL_K3_A) {
    GXColor Colour = rColour;
    // A channel selector takes only its own byte of the colour: K1_B writes blue to register 1.
    return SetKonstantColour8(ColourByte(Colour, static_cast<int>((Sel - GX_TEV_KCSEL_K0_R) >> 2)), TevKColorSel);
  }
  QFFAILL(ASSERT_ERROR, "SetKonstant: Invalid Register (READONLY)");
  return false;
}

// Selectors handed out earlier lose their channels: SetKonstantColour8 refuses them until the
// channels are allocated again.
void tTEV::ClearKonstants() {
  m_NumKonstants = 0;
  for (int32_t k = 0; k < MAX_KONSTANTS; ++k) {
    m_KonstantMask[k] = 0;
    m_Konstants[k] = GXColor{0, 0, 0, 0};
  }
  m_bModified = true;
}
