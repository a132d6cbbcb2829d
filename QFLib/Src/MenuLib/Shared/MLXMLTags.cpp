// The element reader of the screen descriptions: one tag and its body, the
// plain control tags "basectrl" and "copyctrl", and the placeholders that let
// a control name a style or an animation defined later in the same load.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLVideo.h"
#include "MenuLib/MLXML.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

constinit tMLXML::tPlaceHolder* tMLXML::tPlaceHolder::m_pList = nullptr;
constinit int32_t tMLXML::m_RepeatStack = 0;

namespace {

// The style a control gets when its own cannot even be made as a
// placeholder: red in every state of every set.
constexpr const char* SERROR_GROUP = "//menulib/";
constexpr const char* SERROR_NAME = "serror";
constexpr const char* SERROR_PATH = "//menulib/serror";
constexpr uint32_t SERROR_COLOUR = 0xFF0000FF;

// The tags the element reader knows.
enum tTagKind : int32_t {
  TAG_BASECTRL,
  TAG_COPYCTRL,
  TAG_TEMPLATE,
  TAG_DEFINE,
  TAG_USETEMPLATE,
  TAG_PARAM,
  TAG_TABCONTAINER,
  TAG_MENU,
  TAG_SEPERATOR,
  TAG_MENUITEM,
  TAG_TAB,
  TAG_TABLE,
  TAG_TD,
  TAG_TR,
  TAG_HOOKS,
  TAG_CONTROL3,
  TAG_VIDEO,
  TAG_SLIDER,
  TAG_TRIGGER,
  TAG_REPEAT,
  TAG_INCLUDE,
  TAG_BREAKPOINT,
  TAG_COMMENTSTART,
  TAG_COMMENTEND,
  TAG_UNKNOWN,
};

struct tTag {
  const char* m_pName;
  tTagKind m_Kind;
};

const tTag s_Tags[] = {
    {"basectrl", TAG_BASECTRL},
    {"copyctrl", TAG_COPYCTRL},
    {"template", TAG_TEMPLATE},
    {"define", TAG_DEFINE},
    {"usetemplate", TAG_USETEMPLATE},
    {"param", TAG_PARAM},
    {"tabcontainer", TAG_TABCONTAINER},
    {"menu", TAG_MENU},
    {"seperator", TAG_SEPERATOR},
    {"menuitem", TAG_MENUITEM},
    {"tab", TAG_TAB},
    {"table", TAG_TABLE},
    {"td", TAG_TD},
    {"tr", TAG_TR},
    {"hooks", TAG_HOOKS},
    {"control3", TAG_CONTROL3},
    {"video", TAG_VIDEO},
    {"slider", TAG_SLIDER},
    {"trigger", TAG_TRIGGER},
    {"repeat", TAG_REPEAT},
    {"include", TAG_INCLUDE},
    {"breakpoint", TAG_BREAKPOINT},
    {"commentstart", TAG_COMMENTSTART},
    {"commentend", TAG_COMMENTEND},
};

tTagKind KindOf(const char* pName) {
  for (const tTag& rTag : s_Tags)
    if (strcasecmp(rTag.m_pName, pName) == 0) return rTag.m_Kind;
  return TAG_UNKNOWN;
}

// Element names are kept to 31 characters.
void CopyName(char (&Dest)[tMLXML::MAXNAME], const char* pName) {
  std::strncpy(Dest, pName, tMLXML::MAXNAME - 1);
  Dest[tMLXML::MAXNAME - 1] = 0;
}

// The element reader calls itself for every element body, so the nesting of
// a file is the depth of the stack: it is bounded.
int32_t s_ElementDepth = 0;
struct tElementDepth {
  tElementDepth() { ++s_ElementDepth; }
  ~tElementDepth() { --s_ElementDepth; }
};

// No source has text left.
bool AtEndOfText(const tMLXML& rXML) {
  for (const tMLXML::tTextFile* p = rXML.m_pTextFile; p; p = p->m_pPreviousFile)
    if (!p->IsUsedUp()) return false;
  return true;
}

// The controls one "repeat" may make: each copy of a child counts with its
// descendants, so repeats of repeats cannot exhaust the heap.
constexpr int64_t MAX_REPEAT_COPIES = 4096;

// pCtrl and its descendants, counted up to Limit (the walk stops there).
int64_t CountWithDescendants(tMLBaseControl* pCtrl, int64_t Limit) {
  int64_t Count = 0;
  tMLBaseControl* p = pCtrl;
  while (p && Count <= Limit) {
    ++Count;
    if (p->GetChild()) {
      p = p->GetChild();
      continue;
    }
    while (p != pCtrl && !p->GetNext()) p = p->GetParent();
    if (p == pCtrl) break;
    p = p->GetNext();
  }
  return Count;
}

// After the body of a "repeat" element whose count is Count: Count copies of
// the children of pParent (as they stand now) follow its last child.  A
// repeat that would make more than MAX_REPEAT_COPIES controls makes none.
void MakeRepeatCopies(const tMLXML& rXML, tMLBaseControl* pParent, int32_t Count, const char* pPrefix) {
  if (Count <= 0 || !pParent || !pParent->GetChild()) return;
  tMLBaseControl* pFirst = pParent->GetChild();
  tMLBaseControl* pLast = pFirst;
  int64_t PerCopy = 0;
  for (tMLBaseControl* p = pFirst; p && PerCopy <= MAX_REPEAT_COPIES; p = p->GetNext())
    PerCopy += CountWithDescendants(p, MAX_REPEAT_COPIES);
  while (pLast->GetNext()) pLast = pLast->GetNext();
  const int64_t Total = PerCopy * static_cast<int64_t>(Count);
  if (Total > MAX_REPEAT_COPIES) {
    QFFAILF("6;<Repeat> would make more than %d controls on line %d of %s (nothing is copied)",
            static_cast<int32_t>(MAX_REPEAT_COPIES), rXML.GetLineNumber(), rXML.GetPath());
    return;
  }
  ++tMLXML::m_RepeatStack;
  tMLBaseControl* pInsertAfter = pLast;
  for (int32_t k = 1; k <= Count; ++k) {
    char Postfix[tMLXML::MAXNAME];
    std::snprintf(Postfix, sizeof(Postfix), "[%d:%d]", tMLXML::m_RepeatStack, k);
    for (tMLBaseControl* p = pFirst;; p = p->GetNext()) {
      if (tMLBaseControl* pCopy = p->Copy(pPrefix, Postfix, true, nullptr)) {
        pCopy->AddControlAfter(pInsertAfter);
        pInsertAfter = pCopy;
      }
      if (p == pLast) break;
    }
  }
  --tMLXML::m_RepeatStack;
}

// The open element at a depth of a recorded body; beyond the names kept,
// any closing tag.
const char* OpenName(const char (&Names)[tMLXML::MAXTEMPLATEDEPTH + 1][tMLXML::MAXNAME], int32_t Level) {
  return Level <= tMLXML::MAXTEMPLATEDEPTH ? Names[Level] : "all";
}

// A pending report of an asset made as a placeholder for a missing name.
void AddPlaceHolder(const tMLXML& rXML, void* pAsset, const char* pWhat, const char* pName) {
  char Error[sizeof(tMLXML::tPlaceHolder::m_Error)];
  std::snprintf(Error, sizeof(Error), "%s %s not found on line %d of %s", pWhat, pName, rXML.GetLineNumber(),
                rXML.GetPath());
  // A record that cannot be made only loses its report.
  new (XQMEM_NORMAL, __LINE__, __FILE__) tMLXML::tPlaceHolder(pAsset, Error);
}

// The style a control tag names: found, else a placeholder, else the error
// style (made when missing).  One reference for the caller.
tMLStyle* FindControlStyle(tMLXML& rXML, const char* pStyleName, const char* pTagName, const char* pId) {
  tMLStyle* pStyle = tMLStyle::Find(pStyleName, false);
  if (!pStyle) pStyle = rXML.GetPlaceHolderStyle(pStyleName);
  if (pStyle) return pStyle;
  QFFAILF(
      "6;Style '%s' not found for %s '%s' on line %d of %s. Will replace with serror style, Do not save this "
      "screen without fixing this assert.",
      pStyleName, pTagName, pId, rXML.GetLineNumber(), rXML.GetPath());
  pStyle = tMLStyle::Find(SERROR_PATH, false);
  if (pStyle) return pStyle;
  tQFAssetGroup* pCurrent = tQFAssetPool::GetCurrentGroup();
  if (tQFAssetPool::CreateGroup(SERROR_GROUP, true)) {
    pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(SERROR_NAME, "", true, 1, 60);
    if (pStyle) {
      pStyle->SetColour(SERROR_COLOUR, MAXSTATES, tMLStyle::ALL_SETS);
      // The group keeps the registration's reference; this one is the caller's.
      pStyle->IncRef();
    }
  }
  tQFAssetPool::SetGroup(pCurrent);
  return pStyle;
}

}  // namespace

// ---------------------------------------------------------------------------
// The element reader
// ---------------------------------------------------------------------------
// The reader of one element kind: the control it made (null, or the
// enclosing control, when it made none); a repeat's count and prefix.
tMLBaseControl* tMLXML::ReadTag(int32_t Kind, char* pContents, tMLBaseControl* pParent, int32_t* pRepeatCount,
                                char* pRepeatPrefix) {
  tMLBaseControl* pCtrl = nullptr;
  switch (static_cast<tTagKind>(Kind)) {
    case TAG_BASECTRL:
      pCtrl = ParseBaseCtrlTag(pContents, pParent);
      break;
    case TAG_COPYCTRL:
      pCtrl = ParseCopyCtrlTag(pContents, pParent);
      break;
    case TAG_TEMPLATE:
      ParseTemplateTag(pContents);
      break;
    case TAG_DEFINE:
      ParseDefineTag(pContents);
      break;
    case TAG_USETEMPLATE:
      ParseUseTemplateTag(pContents);
      break;
    case TAG_PARAM:
      ParseParamTag(pContents);
      break;
    case TAG_TABCONTAINER:
      pCtrl = ParseTabContainerTag(pContents, pParent);
      break;
    case TAG_MENU:
      pCtrl = ParseMenuTag(pContents, pParent);
      break;
    case TAG_SEPERATOR:
      pCtrl = ParseSeperatorTag(pContents, pParent);
      break;
    case TAG_MENUITEM:
      pCtrl = ParseMenuItemTag(pContents, pParent);
      break;
    case TAG_TAB:
      pCtrl = ParseTabTag(pContents, pParent);
      break;
    case TAG_TABLE:
      pCtrl = ParseTableTag(pContents, pParent);
      break;
    case TAG_TD:
      pCtrl = ParseTDTag(pContents, pParent);
      break;
    case TAG_TR:
      pCtrl = ParseTRTag(pContents, pParent);
      break;
    case TAG_HOOKS:
      pCtrl = ParseHooksTag(pContents, pParent);
      break;
    case TAG_CONTROL3:
      pCtrl = tMLControl3::ParseXML(this, pContents, pParent);
      break;
    case TAG_VIDEO:
      pCtrl = tMLVideo::ParseXML(this, pContents, pParent);
      break;
    case TAG_SLIDER:
      pCtrl = ParseSliderTag(pContents, pParent);
      break;
    case TAG_TRIGGER:
      if (pParent && pParent->GetCtrlType() == tMLBaseControl::CONTROL3) {
        tMLControl3::ParseTriggerTag(this, pContents, pParent);
      } else {
        QFFAILF("1;trigger only supported within control3 at line %d of %s", GetLineNumber(), GetPath());
      }
      break;
    case TAG_REPEAT:
      *pRepeatCount = ParseRepeatTag(pContents, pRepeatPrefix);
      break;
    case TAG_INCLUDE:
      ParseIncludeTag(pContents);
      break;
    case TAG_BREAKPOINT:
      QFFAILF("7;Breakpoint reached on line %d of file %s", GetLineNumber(), GetPath());
      break;
    case TAG_COMMENTSTART:
      m_IgnoreTags = true;
      break;
    case TAG_COMMENTEND:
      m_IgnoreTags = false;
      break;
    case TAG_UNKNOWN:
      break;
  }
  return pCtrl;
}

bool tMLXML::ParseTagForControls(char* pTag, char* pContents, tMLBaseControl* pParent) {
  if (!pTag) {
    QFFAILF("6;tMLXML::ParseTagForControls, pTag is NULL");
    return true;
  }
  if (pTag == CLOSED) {
    QFFAILF("6;tMLXML::ParseTagForControls, pTag is bad (-1)");
    return true;
  }
  // Names[d]: the open element at depth d of a recorded template body (0:
  // this element).
  char Names[MAXTEMPLATEDEPTH + 1][MAXNAME];
  CopyName(Names[0], pTag);
  const tTagKind Kind = KindOf(Names[0]);
  if (Kind == TAG_UNKNOWN) return false;

  if (s_ElementDepth >= MAXELEMENTDEPTH) {
    QFFAILF("6;Element '%s' nested deeper than %d levels on line %d of %s (its content is skipped)", Names[0],
            MAXELEMENTDEPTH, GetLineNumber(), GetPath());
    m_NumAttributes = 0;
    SkipBody(Names[0]);
    return true;
  }
  const tElementDepth Depth;

  // The control the tag made (none when the reader made none).
  int32_t RepeatCount = 0;
  char RepeatPrefix[MAXNAME] = "";
  tMLBaseControl* pCtrl = ReadTag(Kind, pContents, pParent, &RepeatCount, RepeatPrefix);
  // A reader that made nothing answers the enclosing control.
  if (pCtrl == pParent) pCtrl = nullptr;
  CheckAttributesUsed(Names[0]);
  // The include's reader has read its body and switched the source.
  if (Kind == TAG_INCLUDE) return true;

  char* pChildContents = nullptr;
  char* pToken = Parse(&pChildContents, Names[0]);
  // Attached after its own attributes and before its children.
  if (pCtrl && Kind != TAG_REPEAT && pParent) {
    tMLBaseControl* pAfter = m_pAttachAfter;
    if (pAfter && pAfter != pCtrl && !pCtrl->GetChild() && pAfter->GetParent() == pParent && !pAfter->GetNext())
      pCtrl->AddControlAfter(pAfter);
    else
      pCtrl->AddControlInside(pParent);
  }
  tMLBaseControl* pEnclosing = pCtrl ? pCtrl : pParent;
  // The enclosing control's last child, followed as its children are read.
  tMLBaseControl* pLastChild = nullptr;

  EmptyTextBuffer();
  int32_t Level = 0;
  tDefine::SetLevel(tDefine::GetLevel() + 1);
  while (pToken != CLOSED) {
    ++Level;
    if (!pToken) {
      QFFAILF("9;NULL pTag");
      --Level;
    } else if (m_IgnoreTags) {
      --Level;
    } else if (!m_pParsingTemplate) {
      CopyName(Names[Level], pToken);
      ReadAttributes(&pChildContents);
      if (pEnclosing) {
        if (!pLastChild || pLastChild->GetParent() != pEnclosing) pLastChild = pEnclosing->GetChild();
        while (pLastChild && pLastChild->GetNext()) pLastChild = pLastChild->GetNext();
      }
      m_pAttachAfter = pLastChild;
      if (!ParseTagForControls(Names[Level], pChildContents, pEnclosing)) {
        if (pCtrl) {
          QFFAILF("1;%s tag not supported inside a control (%s) at line %d of %s. The %s will have been ignored!",
                  Names[Level], pCtrl->GetName(), GetLineNumber(), GetPath(), Names[Level]);
        } else {
          QFFAILF("1;%s tag not supported inside a control at line %d of %s. The %s will have been ignored!",
                  Names[Level], GetLineNumber(), GetPath(), Names[Level]);
        }
        // Its body would otherwise be read as this element's.
        SkipBody(Names[Level]);
      }
      --Level;
    } else {
      // The recorder reports a body nested too deep and drops the template;
      // the names of deeper elements are not kept, any closing tag closes them.
      if (Level <= MAXTEMPLATEDEPTH) CopyName(Names[Level], pToken);
      RecordTag(pToken, pChildContents);
    }
    // Comment skipping: everything up to "commentend" is discarded, closing
    // tags too; the end of all text ends it.
    while (m_IgnoreTags && !AtEndOfText(*this)) {
      char* pSkipped = Parse(&pChildContents, "all");
      if (pSkipped && pSkipped != CLOSED && strcasecmp(pSkipped, "commentend") == 0) {
        m_IgnoreTags = false;
        // The end of the empty "commentend" element.
        Parse(&pChildContents, "all");
      }
    }
    pToken = Parse(&pChildContents, OpenName(Names, Level));
    if (m_pParsingTemplate) {
      while (pToken == CLOSED && Level > 0) {
        RecordClose();
        --Level;
        pToken = Parse(&pChildContents, OpenName(Names, Level));
      }
    }
  }
  tDefine::SetLevel(tDefine::GetLevel() - 1);

  if (Kind == TAG_REPEAT) MakeRepeatCopies(*this, pParent, RepeatCount, RepeatPrefix);
  if (Kind == TAG_TEMPLATE) EndTemplate();
  if (Kind == TAG_USETEMPLATE) UseTemplate();
  return true;
}

// ---------------------------------------------------------------------------
// "basectrl" and "copyctrl"
// ---------------------------------------------------------------------------
tMLBaseControl* tMLXML::ParseBaseCtrlTag(char*, tMLBaseControl* pParent) {
  const char* pId = FindAttribute("Id");
  const char* pStyleName = FindAttribute("Style");
  if (!pId) {
    QFFAILF("7;<BaseControl> tag must contain an id attribute on line %d of %s", GetLineNumber(), GetPath());
    return pParent;
  }
  if (!pStyleName) {
    QFFAILF("7;<BaseControl> tag '%s' must contain a style attribute on line %d of %s", pId, GetLineNumber(),
            GetPath());
    return pParent;
  }
  tMLStyle* pStyle = FindControlStyle(*this, pStyleName, "<BaseControl>", pId);
  tMLBaseControl* pCtrl = tMLBaseControl::Find(pId, false);
  if (pCtrl) {
    // A screen read again: the same control, set up afresh.  Its group
    // holds it.
    pCtrl->DecRef();
    pCtrl->Init(pStyle);
  } else {
    pCtrl = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(pId, pStyle, tMLBaseControl::BASE, true);
  }
  // The control holds its own reference on the style.
  if (pStyle) pStyle->DecRef();
  if (!pCtrl) return pParent;
  ParseDefaultAttributes(pCtrl, pParent);
  return pCtrl;
}

tMLBaseControl* tMLXML::ParseCopyCtrlTag(char*, tMLBaseControl* pParent) {
  const char* pId = FindAttribute("Id");
  const char* pFrom = FindAttribute("From");
  const char* pPrefix = FindAttribute("Prefix");
  const char* pPostfix = FindAttribute("Postfix");
  if (!pId) {
    QFFAILF("7;<CopyCtrl> tag must contain an id attribute on line %d of %s", GetLineNumber(), GetPath());
    return pParent;
  }
  if (!pFrom) {
    QFFAILF("7;<CopyCtrl> tag '%s' must contain a From attribute on line %d of %s", pId, GetLineNumber(), GetPath());
    return pParent;
  }
  tMLBaseControl* pSource = tMLBaseControl::Find(pFrom, false);
  if (!pSource) {
    QFFAILF("7;From control '%s' not found for <copyctrl> '%s' on line %d of %s", pFrom, pId, GetLineNumber(),
            GetPath());
    return pParent;
  }
  const bool Recurse = pPrefix || pPostfix;
  tMLBaseControl* pCopy = pSource->Copy(pPrefix ? pPrefix : "", pPostfix ? pPostfix : "", Recurse, pId);
  pSource->DecRef();
  if (!pCopy) return pParent;
  ParseDefaultAttributes(pCopy, pParent);
  return pCopy;
}

// ---------------------------------------------------------------------------
// Placeholders
// ---------------------------------------------------------------------------
tMLXML::tPlaceHolder::tPlaceHolder(void* pData, const char* pError) : m_pData(pData), m_Error() {
  std::snprintf(m_Error, sizeof(m_Error), "%s", pError ? pError : "");
  if (m_pList) LinkNodeBefore(*m_pList);
  m_pList = this;
}

tMLXML::tPlaceHolder::~tPlaceHolder() {
  if (m_pList == this) m_pList = GetNext();
  UnLinkNodeFwd();
}

bool tMLXML::tPlaceHolder::Release(void* pAsset) {
  for (tPlaceHolder* p = m_pList; p; p = p->GetNext()) {
    if (p->m_pData != pAsset) continue;
    QFDelete(p);
    return true;
  }
  return false;
}

void tMLXML::tPlaceHolder::ReportErrors(bool bRelease) {
  tPlaceHolder* p = m_pList;
  while (p) {
    tPlaceHolder* pNext = p->GetNext();
    QFFAILF("7;%s", p->m_Error);
    if (bRelease) QFDelete(p);
    p = pNext;
  }
}

tMLStyle* tMLXML::GetPlaceHolderStyle(const char* pName) {
  tMLStyle* pStyle = tMLStyle::Find(pName, true);
  if (pStyle) AddPlaceHolder(*this, pStyle, "Style", pName);
  return pStyle;
}

tMLAnim* tMLXML::FindAnim(const char* pName) {
  if (tMLAnim* pAnim = tMLAnim::Find(pName, false)) return pAnim;
  tMLAnim* pAnim = tMLAnim::Find(pName, true);
  if (pAnim) AddPlaceHolder(*this, pAnim, "Anim", pName);
  return pAnim;
}
