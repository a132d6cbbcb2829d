// What the control-tree fuzz targets share: a tree of at most 64 controls and
// depth 8 built from the input over up to four styles made in code
// (paddings, margins, justification, rotation, multi-line, line spacing,
// ignored contents, alternate lines, images, transition speeds, highlight,
// checked and transition animations with key frames of any time order and
// any float values, and whether the style takes the highlight), with
// declared sizes and line heights of any 16-bit value, breaks,
// auto-positioning, scroll modes, hidden controls, states, offsets, texts
// (templates with markup and links in the fixture font, or the input's own
// bytes) and data types of every index bound to variables of every kind.
//
//   static FuzzControlTree s_Tree("//fuzzlayout");   // fonts, data source, group
//   FuzzInput In{pData, Size};
//   s_Tree.Build(In);                                 // styles, then controls
//   s_Tree.SetValues(In);                             // the variables' values
//   s_Tree.Root()->SetTextFromData(true);
//   s_Tree.Release();                                 // every claim given back
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QFAsset/QFVars.h"
#include "Support/FuzzFonts.h"
#include "Support/FuzzInput.h"

class tMLAnim;
class tMLBaseControl;
class tMLDS;
class tMLStyle;

class FuzzControlTree {
 public:
  static constexpr int32_t MAX_CONTROLS = 64;
  static constexpr int32_t MAX_DEPTH = 8;
  static constexpr int32_t MAX_STYLES = 4;

  // The fixture font (and the hyperlink style), the group pGroup and a data
  // source of one variable of every kind, kept for the run.
  explicit FuzzControlTree(const char* pGroup);
  // Makes the control of that name and style for a kind byte of the input
  // (null: a plain control); it may read more of the input.
  typedef tMLBaseControl* (*tMakeFn)(FuzzInput& In, uint8_t Kind, const char* pName, tMLStyle* pStyle);
  // Styles, then controls "c0" ... in the group, the first the root; each
  // made by pMake when given.
  void Build(FuzzInput& In, tMakeFn pMake = nullptr);
  // New values of every bound variable.
  void SetValues(FuzzInput& In);
  // Every control, style and animation released; aborts when a control
  // outlives its release.
  void Release();
  tMLBaseControl* Root() const { return m_Ctrls.empty() ? nullptr : m_Ctrls[0]; }
  const char* Group() const { return m_pGroup; }

  std::vector<tMLStyle*> m_Styles;
  std::vector<tMLAnim*> m_Anims;
  std::vector<tMLBaseControl*> m_Ctrls;
  std::vector<int32_t> m_Depth;

 private:
  enum tVarIndex : int32_t { VAR_INT, VAR_FLOAT, VAR_STRING, VAR_CONST, VAR_INTS, VAR_STRINGS, NUM_VARS };
  tMLStyle* MakeStyle(FuzzInput& In, int32_t Index);
  tMLAnim* MakeAnim(FuzzInput& In);
  std::string ReadString(FuzzInput& In);
  const char* ReadConstString(FuzzInput& In);

  const char* m_pGroup;
  FuzzFonts m_Fonts;
  tMLDS* m_pDS = nullptr;
  tQFVars::tVar* m_pVars[NUM_VARS] = {};
  // The strings the constant-string variables point at during one input.
  std::vector<std::string> m_ConstStrings;
};

// Stops the run with the message when the condition fails.
void FuzzControlTree_Check(bool bCondition, const char* pWhat);
