// Slider controls: construction, parts, bindings, snapshots and copies.
#include "MenuLib/MLSlider.h"

#include <cmath>
#include <cstring>

#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "MLControlGeometry.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

// Keeps a slider as an array of parts, where a part has a bitmap, a colour and a value, the last
// two either fixed or bound to a data-source variable. Init builds the default slider by way of
// SetSliderNumParts, and the setters then fill single parts by index. SetTextFromData copies the
// bound variables into the parts, and Draw_Background turns those stored values into bars laid end
// to end across the box. The parts own references to their bitmaps and data sources, so a path
// that copies or drops parts has to keep the counts in step. Snapshots and CopyFrom share one
// block format, written by GetSliderUndoData and read by SliderUndo.
constexpr float DEFAULT_MIN = 0.0f;
constexpr float DEFAULT_MAX = 100.0f;
constexpr uint32_t DEFAULT_COLOUR = 0xFFFFFFFF;
// The bitmap of a new part: the empty record at the default rate.
constexpr int32_t PART_BITMAP_FRAMES = 1;
constexpr int32_t PART_BITMAP_RATE = 60;

// The head of a snapshot; the parts follow it.
struct tUndoHeader {
  // Written and read through memcpy inside one process, so raw pointers may stand here; the header
  // takes no reference for the style it names.
  int32_t m_NumParts;
  tMLStyle* m_pBackStyle;
  float m_MinValue;
};
// The parts follow the head at the alignment of a part.
constexpr size_t UNDO_PARTS_OFFSET =
    (sizeof(tUndoHeader) + alignof(tMLSlider::tSliderPart) - 1) / alignof(tMLSlider::tSliderPart) *
    alignof(tMLSlider::tSliderPart);

// What one part holds: its bitmap usage and its data sources' references.
void HoldPart(const tMLSlider::tSliderPart& rPart) {
  if (rPart.m_pBitmap) ++rPart.m_pBitmap->m_UsageCount;
  if (rPart.m_pColourDS) rPart.m_pColourDS->IncRef();
  if (rPart.m_pSliderDS) rPart.m_pSliderDS->IncRef();
}

// Gives back what HoldPart takes and nulls the pointers, so a second release of the same part does
// nothing. The variable pointers stay as they are, since the part holds no count on them.
void ReleasePart(tMLSlider::tSliderPart& rPart) {
  if (rPart.m_pBitmap) rPart.m_pBitmap->DecRef();
  if (rPart.m_pColourDS) rPart.m_pColourDS->DecRef();
  if (rPart.m_pSliderDS) rPart.m_pSliderDS->DecRef();
  rPart.m_pBitmap = nullptr;
  rPart.m_pColourDS = nullptr;
  rPart.m_pSliderDS = nullptr;
}

// The memory comes back unfilled: the caller has to write every part before ReleasePart may see
// it. Null means the claim failed.
tMLSlider::tSliderPart* ClaimParts(int32_t NumParts) {
  return static_cast<tMLSlider::tSliderPart*>(tXQMem::Claim(
      static_cast<int32_t>(sizeof(tMLSlider::tSliderPart)) * NumParts, XQMEM_NORMAL, __LINE__, "MLSlider parts"));
}

}  // namespace

tMLSlider::tMLSlider(const char* pName, tMLStyle* pInitialStyle)
    : tMLBaseControl(pName, pInitialStyle, SLIDER, true),
      m_pParts(nullptr),
      m_NumParts(0),
      m_pBackStyle(nullptr),
      m_MinValue(DEFAULT_MIN),
      m_MaxValue(DEFAULT_MAX) {
  // The base is already constructed, so Init must not run its Init again. The member list above
  // has to null the parts and the back style first, because Init releases both before it sets the
  // defaults.
  Init(pInitialStyle, false);
}

tMLSlider::~tMLSlider() {
  ReleaseParts();
  SetSliderBackStyle(nullptr);
}

// Also right for a slider without parts, and it leaves the slider in that state: null array and
// count 0, which the index checks and loops elsewhere accept.
void tMLSlider::ReleaseParts() {
  for (int32_t i = 0; i < m_NumParts; ++i) ReleasePart(m_pParts[i]);
  if (m_pParts) tXQMem::Release(m_pParts);
  m_pParts = nullptr;
  m_NumParts = 0;
}

void tMLSlider::Init(tMLStyle* pStyle, bool Recurse) {
  if (Recurse) tMLBaseControl::Init(pStyle);
  ReleaseParts();
  // The limits come before SetSliderNumParts, which places the new part's value between them.
  m_MinValue = DEFAULT_MIN;
  m_MaxValue = DEFAULT_MAX;
  SetSliderBackStyle(nullptr);
  SetSliderNumParts(1);
}

// Resizes the array and keeps the first parts with their bindings and values. A count below 1 or a
// failed claim returns false before anything has changed.
bool tMLSlider::SetSliderNumParts(int32_t NumParts) {
  if (NumParts < 1) return false;
  tSliderPart* pNew = ClaimParts(NumParts);
  if (!pNew) return false;
  const int32_t Kept = m_NumParts < NumParts ? m_NumParts : NumParts;
  // The kept parts move as raw bytes and their references move with them, so they are neither held
  // again nor released from the old array.
  if (Kept > 0) std::memcpy(pNew, m_pParts, sizeof(tSliderPart) * static_cast<size_t>(Kept));
  // Only the parts cut off by a smaller count give their references back.
  for (int32_t i = Kept; i < m_NumParts; ++i) ReleasePart(m_pParts[i]);
  for (int32_t b = Kept; b < NumParts; ++b) {
    tSliderPart& rPart = pNew[b];
    rPart.m_pColourDS = nullptr;
    rPart.m_pColourVariable = nullptr;
    rPart.m_RGBA = DEFAULT_COLOUR;
    rPart.m_pBitmap = tMLBitmap::MakeOrFind("", PART_BITMAP_FRAMES, PART_BITMAP_RATE);
    rPart.m_pSliderDS = nullptr;
    rPart.m_pSliderVariable = nullptr;
    // Spreads new parts evenly inside the limits without touching an end. With limits 0 and 100 a
    // single part gets 100 * 1 / 2 = 50; growing to three parts leaves that 50 alone and gives the
    // others 100 * 2 / 4 = 50 and 100 * 3 / 4 = 75.
    rPart.m_Value = m_MinValue + (m_MaxValue - m_MinValue) * static_cast<float>(b + 1) / static_cast<float>(NumParts + 1);
  }
  // Frees the block alone: its references now belong to the new array or were released above.
  if (m_pParts) tXQMem::Release(m_pParts);
  m_pParts = pNew;
  m_NumParts = NumParts;
  return true;
}

// Takes over the caller's usage of the bitmap, and null empties the slot. The caller must not
// release it afterwards, whatever the index was.
void tMLSlider::SetSliderBitmap(tMLBitmap* pBitmap, int32_t PartIndex) {
  if (PartIndex < 0 || PartIndex >= m_NumParts) {
    // The usage was handed over with the call, so it is given back even though no slot takes it.
    if (pBitmap) pBitmap->DecRef();
    return;
  }
  tMLBitmap*& rpSlot = m_pParts[PartIndex].m_pBitmap;
  // The same record again: the caller's usage replaces the slot's.
  if (rpSlot) rpSlot->DecRef();
  rpSlot = pBitmap;
}

// Lends the slot's pointer without adding a usage; a later SetSliderBitmap on the part may end it.
tMLBitmap* tMLSlider::GetSliderBitmap(int32_t PartIndex) const {
  return PartIndex >= 0 && PartIndex < m_NumParts ? m_pParts[PartIndex].m_pBitmap : nullptr;
}

// Adopts the caller's reference instead of adding one, so a caller that only borrows the style
// must call IncRef first, as SliderUndo does. Null just drops the present style.
void tMLSlider::SetSliderBackStyle(tMLStyle* pStyle) {
  if (m_pBackStyle) m_pBackStyle->DecRef();
  m_pBackStyle = pStyle;
}

namespace {

// A part's binding by name: the data-source variable found (its source
// holds one reference for the part), else nothing bound and false.  What
// the binding held before goes back.
bool Bind(const char* pName, tMLDS*& rpDS, tQFVars::tVar*& rpVar) {
  // The old source goes back before the search, so a failed search still ends the old binding.
  if (rpDS) rpDS->DecRef();
  rpDS = nullptr;
  rpVar = nullptr;
  if (tMLBaseControl::FindVar(pName, &rpDS, &rpVar)) return true;
  rpDS = nullptr;
  rpVar = nullptr;
  return false;
}

}  // namespace

// A name that matches no variable is read as a number and becomes the fixed value. When a variable
// is found, the value stays as it was until SetTextFromData reads the source.
void tMLSlider::SetSliderVariable(const char* pName, int32_t PartIndex) {
  if (PartIndex < 0 || PartIndex >= m_NumParts || !pName) return;
  tSliderPart& rPart = m_pParts[PartIndex];
  const char* pText = pName;
  if (!Bind(pName, rPart.m_pSliderDS, rPart.m_pSliderVariable)) tMLXML::ScanFloat(&pText, &rPart.m_Value);
}

void tMLSlider::SetSliderColourVariable(const char* pName, int32_t PartIndex) {
  if (PartIndex < 0 || PartIndex >= m_NumParts || !pName) return;
  tSliderPart& rPart = m_pParts[PartIndex];
  const char* pText = pName;
  int32_t Colour = 0;
  // Text that is neither a variable nor a hex number leaves the part unbound with its former
  // colour.
  if (!Bind(pName, rPart.m_pColourDS, rPart.m_pColourVariable) && tMLXML::ScanHex(&pText, &Colour))
    rPart.m_RGBA = static_cast<uint32_t>(Colour);
}

uint32_t tMLSlider::GetSliderColour(int32_t PartIndex) const {
  return PartIndex >= 0 && PartIndex < m_NumParts ? m_pParts[PartIndex].m_RGBA : DEFAULT_COLOUR;
}

float tMLSlider::GetSliderValue(int32_t PartIndex) const {
  return PartIndex >= 0 && PartIndex < m_NumParts ? m_pParts[PartIndex].m_Value : 0.0f;
}

// The caller releases the block with tXQMem::Release. No references are taken for the pointers
// inside, so the block may be restored only while the objects it names are still alive.
void* tMLSlider::GetSliderUndoData(int32_t& rSize) {
  // Sized from this host's part record (pointers are 8 bytes here); the
  // block never leaves memory.
  const size_t Bytes = UNDO_PARTS_OFFSET + sizeof(tSliderPart) * static_cast<size_t>(m_NumParts);
  uint8_t* pBlock = static_cast<uint8_t*>(
      tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL, __LINE__, "MLSlider undo"));
  if (!pBlock) {
    rSize = 0;
    return nullptr;
  }
  tUndoHeader Header{m_NumParts, m_pBackStyle, m_MinValue};
  std::memcpy(pBlock, &Header, sizeof(Header));
  if (m_NumParts > 0)
    std::memcpy(pBlock + UNDO_PARTS_OFFSET, m_pParts, sizeof(tSliderPart) * static_cast<size_t>(m_NumParts));
  rSize = static_cast<int32_t>(Bytes);
  return pBlock;
}

// Replaces the parts, the back style and the minimum with those of a snapshot. The block stays
// with the caller, and a false return leaves the slider unchanged.
bool tMLSlider::SliderUndo(const void* pData) {
  if (!pData) return false;
  const uint8_t* pBlock = static_cast<const uint8_t*>(pData);
  tUndoHeader Header;
  std::memcpy(&Header, pBlock, sizeof(Header));
  if (Header.m_NumParts < 1) {
    QFFAILF("4;Undo data is corrupt");
    return false;
  }
  tSliderPart* pNew = ClaimParts(Header.m_NumParts);
  if (!pNew) return false;
  std::memcpy(pNew, pBlock + UNDO_PARTS_OFFSET, sizeof(tSliderPart) * static_cast<size_t>(Header.m_NumParts));
  // The new references are taken before the old ones are dropped: a snapshot often names the same
  // bitmaps, and releasing first could destroy one whose last reference this slider holds.
  for (int32_t i = 0; i < Header.m_NumParts; ++i) HoldPart(pNew[i]);
  if (Header.m_pBackStyle) Header.m_pBackStyle->IncRef();
  ReleaseParts();
  m_pParts = pNew;
  m_NumParts = Header.m_NumParts;
  // Passes on the reference taken above; the setter adds none of its own.
  SetSliderBackStyle(Header.m_pBackStyle);
  m_MinValue = Header.m_MinValue;
  return true;
}

void tMLSlider::CopyFrom(tMLBaseControl* pSrc) {
  tMLBaseControl::CopyFrom(pSrc);
  tMLSlider* pSlider = dynamic_cast<tMLSlider*>(pSrc);
  // A source of another control type gets only the base copy. A slider copied onto itself has
  // nothing left to do.
  if (!pSlider || pSlider == this) return;
  int32_t Size = 0;
  void* pData = pSlider->GetSliderUndoData(Size);
  if (!pData) return;
  SliderUndo(pData);
  // SliderUndo has taken references of its own, so the temporary block can be freed without
  // touching the parts in it.
  tXQMem::Release(pData);
}

// Carries over neither style nor parts; CopyFrom does the filling.
tMLBaseControl* tMLSlider::CreateCopy(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLSlider(pName, nullptr);
}

// ---------------------------------------------------------------------------
// Text update and drawing
// ---------------------------------------------------------------------------
void tMLSlider::SetTextFromData(bool UpdateThisControl) {
  // The part values are refreshed on a direct request, on a pending flag or when the control
  // updates per frame; the base call at the end runs in all cases.
  const bool bRun = UpdateThisControl || (m_Flags & FLAG_TEXT_PENDING) || GetUpdateTextPerFrame();
  if (bRun) {
    for (int32_t i = 0; i < m_NumParts; ++i) {
      tSliderPart& rPart = m_pParts[i];
      if (rPart.m_pSliderVariable && rPart.m_pSliderDS) {
        const tQFVars::tValue* pValues = rPart.m_pSliderDS->GetValues();
        switch (rPart.m_pSliderVariable->GetVarType()) {
          case tQFVars::tVar::TYPE_FLOAT:
            rPart.m_Value = rPart.m_pSliderVariable->GetFloat(pValues);
            break;
          case tQFVars::tVar::TYPE_INTEGER:
            // A float holds whole numbers exactly only up to 16777216, so a larger integer may be
            // rounded.
            rPart.m_Value = static_cast<float>(rPart.m_pSliderVariable->GetInteger(pValues));
            break;
          case tQFVars::tVar::TYPE_INTEGERARRAY:
            // For an array the control's select parameter picks the element.
            rPart.m_Value = static_cast<float>(rPart.m_pSliderVariable->GetInteger(pValues, GetSelectFnParam()));
            break;
          default:
            // The part keeps its last value when the variable has a type a bar cannot show.
            QFFAILF("4;Invalid datatype used for SLIDER part");
            break;
        }
      }
      if (rPart.m_pColourVariable && rPart.m_pColourDS)
        rPart.m_RGBA = static_cast<uint32_t>(rPart.m_pColourVariable->GetInteger(rPart.m_pColourDS->GetValues()));
    }
  }
  tMLBaseControl::SetTextFromData(UpdateThisControl);
}

void tMLSlider::Draw_Background(const tMLAnimTransition& rTransition, tMLState State, float Fraction) {
  // Without a style there is no background colour to tint with, so not even the back style is
  // drawn.
  if (!m_pStyle) return;
  const tMLAnimTransition::tCombined& r = rTransition.m_Combined;
  const uint32_t Colour = m_pStyle->GetBGColour(State, m_StateSet, Fraction, r.m_Modulate, true);
  const int32_t BoxLeft = MLGeometry_Int(r.m_Box.TopLeft.X);
  const int32_t BoxTop = MLGeometry_Int(r.m_Box.TopLeft.Y);
  const int32_t BoxRight = MLGeometry_Int(r.m_Box.BotRight.X);
  const int32_t BoxBottom = MLGeometry_Int(r.m_Box.BotRight.Y);
  // The back style is drawn first so that the bars lie on top of it.
  if (m_pBackStyle)
    m_pBackStyle->Draw(MLGeometry_Short(BoxLeft), MLGeometry_Short(BoxTop), MLGeometry_Short(BoxRight - BoxLeft),
                       MLGeometry_Short(BoxBottom - BoxTop), State, m_StateSet, Fraction, r.m_Modulate, false);
  const float Range = m_MaxValue - m_MinValue;
  // Equal limits (or infinite ones) place no bar end.
  if (Range > 0.0f && std::isfinite(Range)) {
    // The width stays unrounded so that rounding happens once per bar end and doesn't add up along
    // the row.
    const float Width = r.m_Box.BotRight.X - r.m_Box.TopLeft.X;
    int32_t Left = BoxLeft;
    for (int32_t i = 0; i < m_NumParts; ++i) {
      const tSliderPart& rPart = m_pParts[i];
      // NaN has no place on the scale; the part is passed over and the next bar starts from the
      // same left edge.
      if (std::isnan(rPart.m_Value)) continue;
      // A value marks where a bar ends, not how long it is. In a box from 10 to 210 with limits 0
      // and 100, the values 25 and 75 end at 10 + 2 * 25 = 60 and 10 + 2 * 75 = 160, giving bars
      // 10 to 60 and 60 to 160.
      int32_t Right = MLGeometry_Int(r.m_Box.TopLeft.X + Width / Range * (rPart.m_Value - m_MinValue));
      // A value at or below the end of the previous bar, or below the minimum, draws nothing.
      if (Right <= Left) continue;
      if (Right > BoxRight) Right = BoxRight;
      if (rPart.m_pBitmap)
        rPart.m_pBitmap->DrawScaled(static_cast<float>(Left), static_cast<float>(BoxTop), static_cast<float>(Right),
                                    static_cast<float>(BoxBottom), GetRenderState(),
                                    tMLStyle::Modulate(rPart.m_RGBA, Colour));
      // Moves on even when the part has no bitmap, which leaves a gap of that width.
      Left = Right;
    }
  }
  // The side and centre images come last, over the bars, and use the child box rather than the
  // whole box.
  if (m_pStyle->GetHasLCRImage())
    m_pStyle->DrawLCRImages(r.m_ChildBox.TopLeft.X, r.m_ChildBox.TopLeft.Y,
                            r.m_ChildBox.BotRight.X - r.m_ChildBox.TopLeft.X,
                            r.m_ChildBox.BotRight.Y - r.m_ChildBox.TopLeft.Y, State, m_StateSet, r.m_Modulate);
}
