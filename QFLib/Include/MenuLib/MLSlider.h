// Slider controls (SLIDER): one or more values between a minimum and a
// maximum, each shown as a bar from the left edge of the box, bound to a
// data-source variable or given as a constant, over an optional back style.
//
//   tMLSlider* pVolume = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLSlider("volume", pStyle);
//   pVolume->SetSliderNumParts(2);                          // parts at 1/3 and 2/3 of the range
//   pVolume->SetSliderVariable("//Main/OptionsDS/Music", 0);
//   pVolume->SetSliderColourVariable("FF0000FF", 1);        // no such variable: opaque red
//
// References: the slider holds one usage of each part's bitmap, one
// reference on its back style and one on each data source a part is bound
// to; it gives them back when they are replaced and when it is destroyed.
// Drawing: the back style's box, then each part's bar from where the
// previous one ended (a bar ending before it draws nothing) to
// left + width x (value - min) / (max - min), never beyond the right edge,
// then the style's side images; a range that is not above 0 (or not finite)
// draws no bar.  Main thread (or the description reader, under the menu lock).
#pragma once

#include <cstdint>

#include "MenuLib/MLBaseControl.h"

class tMLBitmap;
class tMLDS;

class tMLSlider : public tMLBaseControl {
 public:
  // One bar.
  struct tSliderPart {
    tMLDS* m_pColourDS;
    tQFVars::tVar* m_pColourVariable;
    uint32_t m_RGBA;
    tMLBitmap* m_pBitmap;
    tMLDS* m_pSliderDS;
    tQFVars::tVar* m_pSliderVariable;
    float m_Value;
  };

  // Registered in the current group; one part at the middle of 0 ... 100.
  tMLSlider(const char* pName, tMLStyle* pInitialStyle);
  ~tMLSlider() override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  // From another slider: its parts, count, back style and minimum.
  void CopyFrom(tMLBaseControl* pSrc) override;
  // An empty slider without style.
  tMLBaseControl* CreateCopy(const char* pName) override;
  // Bound parts read their values (float, integer, or the integer array's
  // element at the select parameter) and colours (an integer), then the
  // plain update runs.
  void SetTextFromData(bool UpdateThisControl) override;
  void Draw_Background(const tMLAnimTransition& rTransition, tMLState State, float Fraction) override;

  // With Recurse the plain control is set up again first; then no parts,
  // minimum 0.0, maximum 100.0, no back style, and one part.
  void Init(tMLStyle* pStyle, bool Recurse);

  // Existing parts keep their values; each new part b of n gets no
  // bindings, colour 0xFFFFFFFF, the empty bitmap and the value
  // min + (max - min) x (b + 1) / (n + 1).  False (nothing changed) for a
  // count below 1 or when memory runs out.
  bool SetSliderNumParts(int32_t NumParts);
  int32_t GetSliderNumParts() const { return m_NumParts; }
  // The part's bitmap: the slider takes over the caller's usage and gives
  // back the one it replaces (a part that does not exist gives back pBitmap).
  void SetSliderBitmap(tMLBitmap* pBitmap, int32_t PartIndex);
  tMLBitmap* GetSliderBitmap(int32_t PartIndex) const;
  // The slider keeps the caller's reference and drops the old style's.
  void SetSliderBackStyle(tMLStyle* pStyle);
  tMLStyle* GetSliderBackStyle() const { return m_pBackStyle; }
  void SetSliderMinMax(float Min, float Max) {
    m_MinValue = Min;
    m_MaxValue = Max;
  }
  float GetSliderMin() const { return m_MinValue; }
  float GetSliderMax() const { return m_MaxValue; }
  // The part's value binding: the data-source variable named, else the text
  // read as "%f" into the value.  The colour the same, read as "%x".
  void SetSliderVariable(const char* pName, int32_t PartIndex);
  void SetSliderColourVariable(const char* pName, int32_t PartIndex);
  uint32_t GetSliderColour(int32_t PartIndex) const;
  float GetSliderValue(int32_t PartIndex) const;
  const tSliderPart* GetSliderPart(int32_t PartIndex) const {
    return PartIndex >= 0 && PartIndex < m_NumParts ? &m_pParts[PartIndex] : nullptr;
  }

  // A snapshot of the part count, back style, minimum and parts, claimed for
  // the caller (tXQMem::Release), its size in rSize; null when memory runs
  // out.  The snapshot holds no references.
  void* GetSliderUndoData(int32_t& rSize);
  // The slider's parts, count, back style and minimum from a snapshot (the
  // maximum is not in it); false for null, for a count below 1 ("Undo data
  // is corrupt") or when memory runs out, the slider unchanged.
  bool SliderUndo(const void* pData);

  tSliderPart* m_pParts;
  int32_t m_NumParts;
  tMLStyle* m_pBackStyle;
  float m_MinValue;
  float m_MaxValue;

 private:
  // Gives back what the parts hold and releases the array.
  void ReleaseParts();
};
