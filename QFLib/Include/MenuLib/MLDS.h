// Data sources: the model side of a screen.  A data source is a named asset
// holding typed, named variables (QFAsset/QFVars.h) that the controls of a
// screen description show and edit by variable name.
//
//   class tScoresDS : public tMLDS {
//    public:
//     tScoresDS() : tMLDS("//Menulib/Main/Scores/ScoresDS", true) {   // registered: lives for the run
//       static const tQFVars::tVarCreationItem s_Vars[] = {
//           {tQFVars::tVar::TYPE_INTEGER, "Score", QFAsset_FourCC("Scor"), 0},
//           {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
//       CreateVarsFromList(s_Vars);
//     }
//     int32_t GetNumIndices(int32_t) override { return 10; }            // rows of a table
//     void SetIndex(int32_t Row, tMLTableR*) override { SetInteger(QFAsset_FourCC("Scor"), Row); }
//   };
//
// A data source behind a table tells it the number of rows (GetNumIndices)
// and loads the variables of each row (SetIndex) before the table reads them.
// The library's own data source, "//Vantrel/MLGlobalDS" (tMLGlobalDS), holds
// the variables every screen may use.
#pragma once

#include <cstdint>

#include "QFAsset/QFAssetEx.h"
#include "QFAsset/QFFourCC.h"
#include "QFDebug/QFDebug.h"

class tMLTableR;

class tMLDS : public tQFAssetEx {
 public:
  // The asset named pName; with Register it is registered at once.
  tMLDS(const char* pName, bool Register);
  ~tMLDS() override;

  // Inserts the data source into the group of the path (groups made along
  // it, from the calling thread's current group) and takes a reference, so
  // it lives for the rest of the run.  A data source already at the path is
  // a fatal development error ("tMLDS::RegisterAsset name already exists");
  // the release build registers it anyway.
  void RegisterAsset(const char* pName);

  // The five data-source operations (base behaviour in the comments).
  // Loads the variables of row Index (nothing).
  virtual void SetIndex(int32_t Index, tMLTableR* pRowCtrl);
  // Every variable zero, strings included.
  virtual void SetEmpty();
  // The number of rows (0).
  virtual int32_t GetNumIndices(int32_t Count);
  // Prepares the rows of one parent (nothing).
  virtual void SetMode(int32_t Mode);
  // No parent variable set.
  tQFVars* GetInheritedVars() override;
};

class tMLGlobalDS : public tMLDS {
 public:
  // The variable ids, in creation order.
  static constexpr uint32_t ID_NEXT = QFAsset_FourCC("NEXT");
  static constexpr uint32_t ID_PREV = QFAsset_FourCC("PREV");
  static constexpr uint32_t ID_TOOLTIP = QFAsset_FourCC("TTip");
  static constexpr uint32_t ID_DISPTITLE = QFAsset_FourCC("DTit");
  static constexpr uint32_t ID_TITLE = QFAsset_FourCC("Titl");
  static constexpr uint32_t ID_MESSAGE = QFAsset_FourCC("Mess");
  static constexpr uint32_t ID_DISPPROGRESSBAR = QFAsset_FourCC("DPBa");
  static constexpr uint32_t ID_PROGRESS = QFAsset_FourCC("Prog");
  static constexpr uint32_t ID_SHORTCUTS = QFAsset_FourCC("SCut");
  static constexpr uint32_t ID_CAPSLOCK = QFAsset_FourCC("CLoc");
  static constexpr uint32_t ID_ALLOWACCENTS = QFAsset_FourCC("Acce");
  static constexpr uint32_t ID_PLATFORM = QFAsset_FourCC("Plat");
  // "PSP" and a zero byte.
  static constexpr uint32_t ID_PLATFORMISPSP = 0x50535000u;
  static constexpr uint32_t ID_TESTARRAY = QFAsset_FourCC("TArr");
  static constexpr uint32_t ID_TESTSTRINGARRAY = QFAsset_FourCC("TSAr");
  static constexpr uint32_t ID_HIGHLIGHTED = QFAsset_FourCC("High");
  static constexpr uint32_t ID_ROWTEST = QFAsset_FourCC("RowT");
  static constexpr uint32_t ID_MATRIX = QFAsset_FourCC("Matr");
  static constexpr uint32_t ID_BUILDDATE = QFAsset_FourCC("BldD");
  static constexpr uint32_t ID_WIDESCREEN = QFAsset_FourCC("WScr");

  // The set's room: 19 variables and 172 bytes of values, and in the release
  // build, which adds "WideScreen", 20 and 176.
  static constexpr int32_t NUM_VARS = ORBIAN_RELEASE_BUILD ? 20 : 19;
  static constexpr int32_t VAR_BYTES = ORBIAN_RELEASE_BUILD ? 176 : 172;
  // The platform number the menus see.
  static constexpr int32_t PLATFORM = 16;

  tMLGlobalDS(const char* pName, bool Register);
  ~tMLGlobalDS() override;

  // The record plus the value block's claim.
  int32_t DoGetSize() override;
  // 'RowT' = Index x m_NumRows.
  void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;
  // Stores Count as the rows per index and answers it.
  int32_t GetNumIndices(int32_t Count) override;
  void SetMode(int32_t Mode) override;

  int32_t GetPlatform() { return GetInteger(static_cast<int32_t>(ID_PLATFORM)); }
  // 'SCut' = bShortcuts, or 1 while the library shows shortcut hints.
  void SetShortcuts(bool bShortcuts);
  void SetNextPrev(bool bNext, bool bPrev);
  void SetToolTip(const char* pText) { SetString(static_cast<int32_t>(ID_TOOLTIP), pText); }
  const char* GetToolTip() { return GetString(static_cast<int32_t>(ID_TOOLTIP)); }
  void SetCapsLock(int32_t CapsLock) { SetInteger(static_cast<int32_t>(ID_CAPSLOCK), CapsLock); }
  int32_t GetHighlight() { return GetInteger(static_cast<int32_t>(ID_HIGHLIGHTED)); }
  // The program's build date and time, "Mmm dd yyyy hh:mm:ss", into
  // m_BuildDate and 'BldD'.
  void SetBuildDate();
  const char* GetBuildDate() const { return m_BuildDate; }

  int32_t m_NumRows;
  char m_BuildDate[64];
};
