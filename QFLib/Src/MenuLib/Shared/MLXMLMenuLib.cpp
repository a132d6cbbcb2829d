// The description reader's root element "MenuLib" and its load elements:
// "loadasset", "loadfont", "setnumfonts", "loadscreen" and "linkfn".
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetEx.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"

namespace {

// Walks the children of the root element and carries out the load elements among them.
// ParseMenuLibTag applies the root's attributes, then fetches one child at a time and passes it to
// ParseMenuLibChild, which picks a handler by name or offers the tag to the control parser. The
// load handlers share one order: fetch the attributes, consume the element with SkipBody, check
// what is required, then act, so a refused element is still read past. Loads that can change the
// pool's current group save it first and put it back afterwards. The menu lock is held for short
// steps and is not held here across a package load or a nested screen load.
bool IsTag(const char* pTag, const char* pName) { return strcasecmp(pTag, pName) == 0; }

// The screen's description file, "Screens/<name>.xml"; false when it does
// not fit.
bool ScreenPath(const char* pName, char (&Path)[tMLXML::MAXPATH]) {
  // snprintf answers the length the whole path needs, not what it stored, so a result of at least
  // the array's size means the path was cut. The name "Main" gives "Screens/Main.xml", which is 16
  // characters and a terminator.
  const int32_t Length = snprintf(Path, sizeof(Path), "Screens/%s.xml", pName);
  return Length > 0 && Length < static_cast<int32_t>(sizeof(Path));
}

// "Platforms": an asset's integer variable ("path/variable") when the asset
// exists, else whether the value names "WII" (letter case counts).
bool PlatformWanted(const char* pPlatforms) {
  const char* pSlash = strrchr(pPlatforms, '/');
  const char* pBackSlash = strrchr(pPlatforms, '\\');
  // The later of the two separators splits path from variable: "Data/Flags/Intro" looks for the
  // asset "Data/Flags" and its variable "Intro". A prefix too long for the path array goes
  // straight to the text test at the end.
  const char* pSeparator = pSlash > pBackSlash ? pSlash : pBackSlash;
  if (pSeparator && pSeparator - pPlatforms < tMLXML::MAXPATH) {
    char Path[tMLXML::MAXPATH];
    snprintf(Path, sizeof(Path), "%.*s", static_cast<int>(pSeparator - pPlatforms), pPlatforms);
    // Once the asset is found its answer is final: a missing variable or a zero means not wanted,
    // and the text test is not tried. The reference from Find is dropped before returning.
    if (tQFAsset* pAsset = tQFAssetPool::Find(Path, 0, false)) {
      tQFAssetEx* pVars = pAsset->GetAssetEx();
      const bool Wanted = pVars && pVars->FindVar(pSeparator + 1) && pVars->GetInteger(pSeparator + 1) != 0;
      pAsset->DecRef();
      return Wanted;
    }
  }
  return strstr(pPlatforms, "WII") != nullptr;
}

// The last component of a path.
const char* LastComponent(const char* pPath) {
  // Both kinds of slash count, so "A/B\C" gives "C". A path without one is returned whole, and a
  // path ending in one gives an empty string. The result points into the argument.
  const char* pName = pPath;
  for (const char* p = pPath; *p; ++p)
    if (*p == '/' || *p == '\\') pName = p + 1;
  return pName;
}

}  // namespace

void tMLXML::ParseMenuLibTag(char*) {
  if (const char* pGridSize = FindAttribute("GridSize")) tMenuLib::SetGridSize(ToSInt32(pGridSize));
  if (const char* pGridOnOff = FindAttribute("GridOnOff")) tMenuLib::SetGridOnOff(strcasecmp(pGridOnOff, "true") == 0);
  if (const char* pVersion = FindAttribute("Version")) {
    if (m_pTextFile) m_pTextFile->m_Version = ToSInt32(pVersion);
  }
  // The loop ends at the CLOSED answer. A null tag means no element was found: stray text is
  // reported, and reading goes on with the next item.
  for (;;) {
    char* pContents = nullptr;
    char* pTag = Parse(&pContents, "MenuLib");
    if (pTag == CLOSED) break;
    if (!pTag) {
      if (pContents)
        QFFAILF("1;<MenuLib> tag should not contain any data other than style, loadasset or control tags on line %d "
                "of %s",
                GetLineNumber(), GetPath());
      continue;
    }
    // The tag's name is kept: reading its body rewrites the text it stands in.
    char Tag[MAXNAME];
    snprintf(Tag, sizeof(Tag), "%s", pTag);
    // This must come before the dispatch, because the handlers call FindAttribute without reading
    // the attributes themselves.
    ReadAttributes(&pContents);
    ParseMenuLibChild(Tag, pContents);
  }
}

void tMLXML::ParseMenuLibChild(char* pTag, char* pContents) {
  // A nested load takes the menu lock element by element itself, and a
  // package is read without it; any other child is one step under it, so the
  // main thread waits for at most one element.
  if (IsTag(pTag, "loadscreen")) {
    ParseLoadScreenTag();
    return;
  }
  if (IsTag(pTag, "loadasset")) {
    ParseLoadAssetTag();
    return;
  }
  // Held until the function returns, so it covers whichever branch runs below. The two load
  // elements above have to return before this point.
  tMenuLib::tLock Lock;
  if (IsTag(pTag, "settings")) {
    if (m_pScreen) {
      m_pScreen->ParseXMLSettingsTag(this, pContents);
    } else {
      SkipBody(pTag);
    }
  } else if (IsTag(pTag, "style")) {
    ParseStyleTag(pContents);
  } else if (IsTag(pTag, "anim")) {
    ParseAnimTag(pContents);
  } else if (IsTag(pTag, "include")) {
    ParseIncludeTag(pContents);
  } else if (IsTag(pTag, "loadfont")) {
    ParseLoadFontTag();
  } else if (IsTag(pTag, "setnumfonts")) {
    ParseSetNumFontsTag();
  } else if (IsTag(pTag, "linkfn")) {
    ParseLinkFnTag();
  } else if (!ParseTagForControls(pTag, pContents, m_pParent)) {
    // The body of an unknown element is skipped as well, otherwise its children would be taken for
    // children of the root.
    QFFAILF("1;Unknown Tag '%s' on line %d of %s", pTag, GetLineNumber(), GetPath());
    SkipBody(pTag);
  }
}

void tMLXML::ParseLoadAssetTag() {
  const char* pFile = FindAttribute("File");
  const char* pGroup = FindAttribute("Group");
  const char* pGroup2 = FindAttribute("Group2");
  if (SkipBody("loadasset"))
    QFFAILF("5;loadasset tag should not contain any data or tags on line %d of %s", GetLineNumber(), GetPath());
  if (!pFile) {
    QFFAILF("7;loadasset tag must contain a File attribute on line %d of %s", GetLineNumber(), GetPath());
    return;
  }
  // The progress callback gets the percentage left by the latest "loadscreen" that had a Percent
  // attribute; loading a package does not advance it.
  if (m_pPollLoadFn) m_pPollLoadFn(m_PercentLoaded, m_pLoadFnData);
  // Fetched before CreateGroup handles the Group attribute, because the load below goes to
  // whatever group is current by then. The last line of the method puts this one back.
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  tQFAssetGroup* pSecondary = pGroup2 ? tQFAssetPool::CreateGroup(pGroup2, false) : nullptr;
  if (pGroup) tQFAssetPool::CreateGroup(pGroup, true);
  if (g_pLoadingManager) {
    // On the loading thread the manager loads the package at once.  The
    // screen being read keeps the request's reference, so no flush of the
    // manager's cache takes the package away while the screen lives.
    if (tLMFile* pLoaded = g_pLoadingManager->LoadFile(pFile, tQFAssetPool::GetCurrentGroup(), pSecondary, nullptr,
                                                        nullptr)) {
      // With no screen being read there is nobody to keep the request's reference, so it is
      // dropped at once.
      if (m_pScreen)
        m_pScreen->HoldFile(pLoaded);
      else
        pLoaded->DecRef();
    }
  } else {
    // Without a manager the secondary group cannot be passed as an argument, so it is set on the
    // pool for the length of the load and then restored. Without Group2 the pool's setting is left
    // alone.
    tQFAssetGroup* pSavedSecondary = tQFAssetPool::GetSecondarySearchGroup();
    if (pGroup2) tQFAssetPool::SetSecondarySearchGroup(pSecondary);
    tQFAssetPool::Load(pFile);
    if (pGroup2) tQFAssetPool::SetSecondarySearchGroup(pSavedSecondary);
  }
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
}

void tMLXML::ParseLoadFontTag() {
  const char* pFile = FindAttribute("File");
  const char* pSize = FindAttribute("Size");
  const char* pStyle = FindAttribute("Style");
  const char* pXScale = FindAttribute("XScale");
  const char* pYScale = FindAttribute("YScale");
  const char* pItalic = FindAttribute("Italic");
  if (SkipBody("loadfont"))
    QFFAILF("5;loadfont tag should not contain any data or tags on line %d of %s", GetLineNumber(), GetPath());
  if (!pFile || !pSize || !pStyle) {
    QFFAILF("7;loadfont tag must contain a File, size and style attribute on line %d of %s", GetLineNumber(),
            GetPath());
    return;
  }
  // Tested after the element has been consumed, so ignoring assets does not disturb the reading
  // position. The two scales and the italic value fall back to 1.0 when absent.
  if (m_IgnoreAssets) return;
  tMLStyle::LoadFont(ToSInt32(pSize), ToSInt32(pStyle), pFile, pXScale ? ToFloat(pXScale) : 1.0f,
                     pYScale ? ToFloat(pYScale) : 1.0f, pItalic ? ToFloat(pItalic) : 1.0f);
}

void tMLXML::ParseSetNumFontsTag() {
  const char* pSizes = FindAttribute("Sizes");
  const char* pStyles = FindAttribute("Styles");
  if (SkipBody("setnumfonts"))
    QFFAILF("5;setnumfonts tag should not contain any data or tags on line %d of %s", GetLineNumber(), GetPath());
  if (!pSizes || !pStyles) {
    QFFAILF("7;setnumfonts tag must contain a sizes and styles attribute on line %d of %s", GetLineNumber(),
            GetPath());
    return;
  }
  if (!m_IgnoreAssets) tMLStyle::SetNumFonts(ToSInt32(pSizes), ToSInt32(pStyles));
}

void tMLXML::ParseLoadScreenTag() {
  // Every attribute is taken before the nested load, which reuses the text
  // buffer.
  char Screen[MAXPATH] = {};
  bool HasScreen = false;
  if (const char* pScreen = FindAttribute("Screen")) {
    HasScreen = true;
    snprintf(Screen, sizeof(Screen), "%s", pScreen);
  }
  const char* pMax = FindAttribute("MaxLoadPercent");
  const char* pMin = FindAttribute("MinLoadPercent");
  const char* pPercent = FindAttribute("Percent");
  const char* pPlatforms = FindAttribute("Platforms");
  // No Platforms attribute means the screen is wanted. The answer is worked out here, while the
  // attribute text is still at hand, but applied after the progress update below, so an unwanted
  // screen still moves the bar.
  const bool Wanted = !pPlatforms || PlatformWanted(pPlatforms);
  if (SkipBody("loadscreen"))
    QFFAILF("5;loadscreen tag should not contain any data or tags on line %d of %s", GetLineNumber(), GetPath());
  {
    // The block ends the lock before the nested load. New limits are stored before Percent is
    // used, so one element can set the range and its position in it.
    tMenuLib::tLock Lock;
    if (pMax) {
      m_MaxLoadPercent = ToSInt32(pMax);
      tMLProgress::SetTimerBarMax(m_MaxLoadPercent);
    }
    if (pMin) {
      m_MinLoadPercent = ToSInt32(pMin);
      tMLProgress::SetTimerBarMin(m_MinLoadPercent);
    }
    if (pPercent) {
      const int32_t Percent = ToSInt32(pPercent);
      // Percent is a position between the two limits: with a minimum of 20, a maximum of 60 and a
      // Percent of 50 the result is 20 + 50 * 40 / 100 = 40. The sum is done in 64 bits and then
      // held to the 32-bit range. The bar itself is given the unscaled Percent.
      const int64_t Loaded = static_cast<int64_t>(m_MinLoadPercent) +
                             static_cast<int64_t>(Percent) * (static_cast<int64_t>(m_MaxLoadPercent) - m_MinLoadPercent) / 100;
      m_PercentLoaded = Loaded > INT32_MAX ? INT32_MAX : Loaded < INT32_MIN ? INT32_MIN : static_cast<int32_t>(Loaded);
      tMLProgress::SetTimerBarValue(Percent);
    }
  }
  if (!HasScreen) {
    QFFAILF("5;loadscreen tag must contain a Screen attribute on line %d of %s", GetLineNumber(), GetPath());
    return;
  }
  if (!Wanted) return;
  if (GetLoadDepth() >= MAXSCREENLOADS) {
    QFFAILF("6;Screen loads nested deeper than %d: '%s' on line %d of %s is not loaded", MAXSCREENLOADS, Screen,
            GetLineNumber(), GetPath());
    return;
  }
  // A screen whose load encloses this one would load itself without end.
  char Path[MAXPATH];
  // Loads are compared by description path, so "Menus/Main" is checked as "Screens/Main.xml". When
  // that path does not fit, this check is passed over and the depth limit above still applies.
  if (ScreenPath(LastComponent(Screen), Path) && IsLoading(Path)) {
    QFFAILF("6;Screen '%s' loads itself from '%s' on line %d of %s (not loaded)", Screen, Path, GetLineNumber(),
            GetPath());
    return;
  }
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  tMLScreen* pNested = nullptr;
  {
    tMenuLib::tLock Lock;
    // The lock covers the lookup and later the DecRef, but not Load, because a nested load takes
    // it element by element itself.
    pNested = tQFAssetPool::FindOrCreate<tMLScreen>(Screen);
  }
  if (pNested) {
    pNested->Load(false);
    tMenuLib::tLock Lock;
    pNested->DecRef();
  }
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
}

void tMLXML::ParseLinkFnTag() {
  const char* pEvent = FindAttribute("Event");
  const char* pFunction = FindAttribute("Function");
  if (SkipBody("linkfn"))
    QFFAILF("5;linkfn tag should not contain any data or tags on line %d of %s", GetLineNumber(), GetPath());
  if (!pEvent) {
    QFFAILF("5;linkfn tag must contain an Event attribute on line %d of %s", GetLineNumber(), GetPath());
    return;
  }
  if (!pFunction) {
    QFFAILF("5;linkfn tag must contain a Function attribute on line %d of %s", GetLineNumber(), GetPath());
    return;
  }
  tMLScreenEventFunc* pFunc = tMLScreenEventFunc::Find(pFunction);
  if (!pFunc) {
    QFFAILF("5;Event function '%s' is not defined but called at line %d of %s", pFunction, GetLineNumber(),
            GetPath());
    // A function that is not defined yet is reported and then created under that name, so the
    // event can still be linked.
    pFunc = tMLScreenEventFunc::FindOrCreate(pFunction);
  }
  if (!pFunc) {
    QFFAILF("1;LinkFn tried to link function '%s' which could not be found on line %d of %s", pFunction,
            GetLineNumber(), GetPath());
    return;
  }
  // Running off the table leaves Event equal to EVENT_NUMEVENTS, which the test below uses as the
  // mark of an unknown event.
  int32_t Event = 0;
  while (Event < tMenuLib::EVENT_NUMEVENTS && strcasecmp(tMenuLib::s_pEventNames[Event], pEvent) != 0) ++Event;
  if (!m_pScreen) {
    QFFAILF("1;LinkFn tried to link function when no screen is currently being defined on line %d of %s",
            GetLineNumber(), GetPath());
  } else if (Event == tMenuLib::EVENT_NUMEVENTS) {
    QFFAILF("1;LinkFn tried to link function to an unknown event (%s) on line %d of %s.", pEvent, GetLineNumber(),
            GetPath());
  } else {
    const tMenuLib::tEvents Which = static_cast<tMenuLib::tEvents>(Event);
    if (m_pScreen->GetScreenEvent(Which))
      QFFAILF("1;%s fn already linked to screen %s on line %d of %s. (New link will override it)", pEvent,
              m_pScreen->GetName(), GetLineNumber(), GetPath());
    m_pScreen->SetScreenEvent(Which, pFunc);
  }
  // Gives back the reference from Find or FindOrCreate, also when no link was made.
  pFunc->DecRef();
}
