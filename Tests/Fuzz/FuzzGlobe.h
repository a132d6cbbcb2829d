// The globe of the globe fuzz targets: the file layer over an empty disc,
// the menus with the main cursor, and the globe manager bound to two world
// lists of its own (no screen: the arcs' lines hang nowhere).
#pragma once

#include "Cursor/Cursor.h"
#include "Globe/GlobeMgr.h"
#include "MenuLib/MenuLib.h"
#include "QFWorld/QFWorld.h"
#include "Support/FuzzFileLayer.h"
#include "XQMem/XQMem.h"

struct tFuzzGlobe {
  TempFolder m_Root;
  tCursor* m_pCursor = nullptr;
  tQFWorldNode_List* m_pGlobeNode = nullptr;
  tQFWorldNode_List* m_pWorldNode = nullptr;

  explicit tFuzzGlobe(const char* pTag) : m_Root(pTag) {
    FuzzFileLayer_Start(m_Root);
    tMenuLib* pLib = tMenuLib::Get();
    pLib->Initialise(nullptr, false);
    m_pCursor = tCursor::Claim();
    if (!m_pCursor) __builtin_trap();
    m_pCursor->SetUser(0);
    pLib->SetCursor(0, m_pCursor);
    m_pWorldNode = new (XQMEM_NORMAL, __LINE__, "fuzz_globe") tQFWorldNode_List("fuzz_world");
    m_pGlobeNode = new (XQMEM_NORMAL, __LINE__, "fuzz_globe") tQFWorldNode_List("fuzz_globe");
    m_pWorldNode->AddChild(m_pGlobeNode);
  }

  // Binds the globe as the globe menu binds it (the pins made again for
  // the content loaded now).
  void Bind(bool bShowGlobeExtras) {
    tGlobeMgr* pGlobe = tGlobeMgr::Instance();
    pGlobe->CreateLocations();
    pGlobe->Initialise(m_pGlobeNode, m_pWorldNode, true, true, bShowGlobeExtras, false);
  }

  void SetHeight(float fHeight) { m_pCursor->SetCameraHeightOnly(fHeight); }
};
