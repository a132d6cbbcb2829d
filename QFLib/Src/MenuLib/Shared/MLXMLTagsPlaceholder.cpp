// Least bodies of the description reader's element reader, its control tags,
// the common attributes, the placeholders, the composite, style and animation
// tags and the screen's "Settings" element.  The element reader here takes
// "basectrl" (a bare control of the style), the structural tags, comment
// skipping and template recording; every other known tag is read to its end
// and makes nothing.
#include <strings.h>

#include <cstdio>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

// Turns the nested tags of a menu description into controls by recursion: ParseTagForControls
// picks a handler by tag name, puts a new control inside its parent, then reads the body and calls
// itself for the children. Handlers find the element's attributes already read, and return the
// parent they were given when they make nothing. Known tags without a handler go through SkipBody,
// so that reading can go on behind them. Placeholders for assets sit in a linked list headed by
// the static m_pList, from which they are released by asset or reported together.
tMLXML::tPlaceHolder* tMLXML::tPlaceHolder::m_pList = nullptr;
int32_t tMLXML::m_RepeatStack = 0;

namespace {

bool IsTag(const char* pTag, const char* pName) { return strcasecmp(pTag, pName) == 0; }

// Tags of later readers: read to their end, nothing made.
const char* const s_pSkippedTags[] = {"tabcontainer", "menu", "seperator", "menuitem", "tab",     "table",
                                      "td",           "tr",   "hooks",     "slider",   "control3", "video",
                                      "trigger",      "repeat"};

bool IsSkippedTag(const char* pTag) {
  for (const char* pName : s_pSkippedTags)
    if (IsTag(pTag, pName)) return true;
  return false;
}

void CopyName(char* pDest, const char* pName) {
  // pDest must have room for MAXNAME bytes; a longer name is cut to MAXNAME - 1 characters.
  snprintf(pDest, tMLXML::MAXNAME, "%s", pName);
}

}  // namespace

tMLXML::tPlaceHolder::tPlaceHolder(void* pData, const char* pError) : m_pData(pData), m_Error{} {
  snprintf(m_Error, sizeof(m_Error), "%s", pError ? pError : "");
  // The new entry goes in front of the old head, so the list runs from newest to oldest.
  if (m_pList) LinkNodeBefore(*m_pList);
  m_pList = this;
}

tMLXML::tPlaceHolder::~tPlaceHolder() {
  // The head moves on before the node is unlinked, while GetNext still gives its successor.
  if (m_pList == this) m_pList = GetNext();
  UnLinkNodeFwd();
}

// Deletes the newest entry that holds pAsset and stops there, so a second entry for the same asset
// stays listed. False means that none held it.
bool tMLXML::tPlaceHolder::Release(void* pAsset) {
  for (tPlaceHolder* p = m_pList; p; p = p->GetNext()) {
    if (p->m_pData == pAsset) {
      delete p;
      return true;
    }
  }
  return false;
}

void tMLXML::tPlaceHolder::ReportErrors(bool bRelease) {
  tPlaceHolder* p = m_pList;
  while (p) {
    // Fetched first, because p may be deleted before the loop moves on.
    tPlaceHolder* pNext = p->GetNext();
    QFFAILF("7;%s", p->m_Error);
    if (bRelease) delete p;
    p = pNext;
  }
}

// False means the tag was null, closed or unknown and none of its body was read, so the caller has
// to skip the body itself.
bool tMLXML::ParseTagForControls(char* pTag, char* pContents, tMLBaseControl* pParent) {
  if (!pTag || pTag == CLOSED) return false;
  // A private copy, because the name is still compared after nested Parse calls have produced
  // further tokens.
  char Name[MAXNAME];
  CopyName(Name, pTag);
  tMLBaseControl* pCtrl = nullptr;
  bool Skip = false;
  if (IsTag(Name, "basectrl")) {
    pCtrl = ParseBaseCtrlTag(pContents, pParent);
  } else if (IsTag(Name, "copyctrl")) {
    pCtrl = ParseCopyCtrlTag(pContents, pParent);
  } else if (IsTag(Name, "define")) {
    ParseDefineTag(pContents);
  } else if (IsTag(Name, "template")) {
    ParseTemplateTag(pContents);
  } else if (IsTag(Name, "usetemplate")) {
    ParseUseTemplateTag(pContents);
  } else if (IsTag(Name, "param")) {
    ParseParamTag(pContents);
  } else if (IsTag(Name, "include")) {
    ParseIncludeTag(pContents);
    CheckAttributesUsed(Name);
    return true;
  } else if (IsTag(Name, "commentstart")) {
    m_IgnoreTags = true;
  } else if (IsTag(Name, "commentend")) {
    m_IgnoreTags = false;
  } else if (IsTag(Name, "breakpoint")) {
  } else if (IsSkippedTag(Name)) {
    Skip = true;
  } else {
    return false;
  }
  // Done before the loop below reads the children's attributes, while this element's own are still
  // current.
  CheckAttributesUsed(Name);
  if (Skip) {
    SkipBody(Name);
    return true;
  }
  // A handler that made nothing returns pParent; without this test the parent would be added
  // inside itself.
  if (pCtrl == pParent) pCtrl = nullptr;
  if (pCtrl && pParent) pCtrl->AddControlInside(pParent);
  // Children of a tag that made no control go to the nearest control outside it.
  tMLBaseControl* pEnclosing = pCtrl ? pCtrl : pParent;
  const bool IsTemplate = IsTag(Name, "template");
  const bool IsUseTemplate = IsTag(Name, "usetemplate");

  // Names of the open elements of a recorded body (depth 0: this element).
  char Names[MAXTEMPLATEDEPTH + 1][MAXNAME];
  CopyName(Names[0], Name);
  int32_t Depth = 0;
  char* pChildContents = nullptr;
  char* pToken = Parse(&pChildContents, Names[0]);
  EmptyTextBuffer();
  // The level is both the scope of defines and the nesting count tested against MAXELEMENTDEPTH.
  // The early returns above come before this line, so raising and lowering stay paired.
  tDefine::SetLevel(tDefine::GetLevel() + 1);
  for (;;) {
    if (m_IgnoreTags) {
      // Everything up to "commentend" is discarded, closing tags included;
      // the end of all text ends it.
      if (pToken == CLOSED && (!m_pTextFile || (m_pTextFile->IsUsedUp() && !m_pTextFile->m_pPreviousFile))) break;
      if (pToken && pToken != CLOSED && IsTag(pToken, "commentend")) {
        m_IgnoreTags = false;
        // Takes one more token with the "all" filter before reading goes back to this element's
        // own name.
        Parse(&pChildContents, "all");
        pToken = Parse(&pChildContents, Names[0]);
      } else {
        pToken = Parse(&pChildContents, "all");
      }
      continue;
    }
    if (pToken == CLOSED) break;
    if (!pToken) {
      pToken = Parse(&pChildContents, Names[Depth]);
      continue;
    }
    // While a template is recorded, its tags are stored and not run. For a body of a with b
    // inside, Depth goes 1, 2, then back to 1 and 0 as the two close; the next CLOSED arrives at
    // depth 0 and ends the template element itself.
    if (m_pParsingTemplate) {
      if (Depth < MAXTEMPLATEDEPTH) ++Depth;
      CopyName(Names[Depth], pToken);
      RecordTag(pToken, pChildContents);
      pToken = Parse(&pChildContents, Names[Depth]);
      while (pToken == CLOSED && Depth > 0) {
        RecordClose();
        --Depth;
        pToken = Parse(&pChildContents, Names[Depth]);
      }
      continue;
    }
    char Child[MAXNAME];
    CopyName(Child, pToken);
    // Bounds the recursion: an element at the limit is reported and its whole body skipped, and
    // reading continues with its next sibling.
    if (tDefine::GetLevel() >= MAXELEMENTDEPTH) {
      QFFAILF("6;Elements nested too deep at '%s' on line %d of %s", Child, GetLineNumber(), GetPath());
      SkipBody(Child);
    } else {
      // Must come before the recursive call, whose handlers look their values up with
      // FindAttribute.
      ReadAttributes(&pChildContents);
      if (!ParseTagForControls(Child, pChildContents, pEnclosing)) {
        QFFAILF("1;%s tag not supported inside a control at line %d of %s. The %s will have been ignored!", Child,
                GetLineNumber(), GetPath(), Child);
        SkipBody(Child);
      }
    }
    pToken = Parse(&pChildContents, Names[0]);
  }
  tDefine::SetLevel(tDefine::GetLevel() - 1);
  if (IsTemplate) EndTemplate();
  // Waits until the body has been read, so that the param tags inside it have been handled first.
  if (IsUseTemplate) UseTemplate();
  return true;
}

tMLBaseControl* tMLXML::ParseBaseCtrlTag(char*, tMLBaseControl* pParent) {
  const char* pId = FindAttribute("Id");
  const char* pStyleName = FindAttribute("Style");
  // Without both an Id and a Style nothing is made, and the children go to the parent.
  if (!pId || !pStyleName) return pParent;
  tMLStyle* pStyle = tMLStyle::Find(pStyleName, false);
  if (!pStyle) pStyle = GetPlaceHolderStyle(pStyleName);
  tMLBaseControl* pCtrl = tMLBaseControl::Find(pId, false);
  // A control that already exists under this Id is set up again with the new style instead of
  // being duplicated; DecRef gives back the reference taken by Find.
  if (pCtrl) {
    pCtrl->DecRef();
    pCtrl->Init(pStyle);
  } else {
    pCtrl = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(pId, pStyle, tMLBaseControl::BASE, true);
  }
  if (pStyle) pStyle->DecRef();
  ParseDefaultAttributes(pCtrl, pParent);
  return pCtrl;
}

tMLBaseControl* tMLXML::ParseCopyCtrlTag(char*, tMLBaseControl* pParent) { return pParent; }

void tMLXML::ParseDefaultAttributes(tMLBaseControl*, tMLBaseControl*) {}

tMLStyle* tMLXML::GetPlaceHolderStyle(const char* pName) { return tMLStyle::Find(pName, true); }

tMLAnim* tMLXML::FindAnim(const char*) { return nullptr; }

tMLBaseControl* tMLXML::ParseHooksTag(char*, tMLBaseControl* pParent) { return pParent; }
tMLBaseControl* tMLXML::ParseSliderTag(char*, tMLBaseControl* pParent) { return pParent; }
tMLBaseControl* tMLXML::ParseTabTag(char*, tMLBaseControl* pParent) { return pParent; }
tMLBaseControl* tMLXML::ParseTabContainerTag(char*, tMLBaseControl* pParent) { return pParent; }
tMLBaseControl* tMLXML::ParseTableTag(char*, tMLBaseControl* pParent) { return pParent; }
tMLBaseControl* tMLXML::ParseTRTag(char*, tMLBaseControl* pParent) { return pParent; }
tMLBaseControl* tMLXML::ParseTDTag(char*, tMLBaseControl* pParent) { return pParent; }
tMLBaseControl* tMLXML::ParseMenuTag(char*, tMLBaseControl* pParent) { return pParent; }
tMLBaseControl* tMLXML::ParseMenuItemTag(char*, tMLBaseControl* pParent) { return pParent; }
tMLBaseControl* tMLXML::ParseSeperatorTag(char*, tMLBaseControl* pParent) { return pParent; }
// Reports zero repeats and an empty prefix; pPrefix may be null, otherwise it needs room for the
// terminator.
int32_t tMLXML::ParseRepeatTag(char*, char* pPrefix) {
  if (pPrefix) pPrefix[0] = 0;
  return 0;
}

void tMLXML::ParseStyleTag(char*) { SkipBody("style"); }
void tMLXML::ParseStateTag(char*, tMLStyle*) { SkipBody("state"); }
void tMLXML::ParseAnimTag(char*) { SkipBody("anim"); }
void tMLXML::ParseAnimKeyTag(char*, tMLAnim*) { SkipBody("AnimKey"); }

void tMLScreen::ParseXMLSettingsTag(tMLXML* pXML, char*) { pXML->SkipBody("Settings"); }
