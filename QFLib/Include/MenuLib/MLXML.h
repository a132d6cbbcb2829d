// The screen-description reader: reads the "Screens/%s.xml" files that
// describe every menu screen, with their styles, animations and controls.
//
//   tMLXML XML;                                   // one per load, on the stack
//   XML.Load("Screens/startmenu.xml", false, nullptr, pScreen);
//   ...                                           // nested loads ("loadscreen") share the cache
//   tMLXML::ReleaseCache();                       // when the outermost screen load ends
//
// An element reader takes the tags of an element's body one by one:
//
//   char* pContents = nullptr;
//   for (char* pTag = pXML->Parse(&pContents, "MyTag"); pTag != tMLXML::CLOSED;
//        pTag = pXML->Parse(&pContents, "MyTag")) {
//     if (!pTag) continue;                          // data between tags
//     pXML->ReadAttributes(&pContents);
//     const char* pId = pXML->FindAttribute("Id");  // each attribute is taken once
//     ...
//   }
//
// The reader is not a general XML parser: each file is read whole into one
// claim and tokenised in place.  Element and attribute names and keywords
// compare without letter case.  Problems are reported through the assertion
// service with "line %d of %s" (the current source's line and path) and
// reading goes on; the release build reads the same and reports nothing.
//
// Threads.  The class-wide state (include cache, templates, defines,
// placeholders, text and parameter buffers, percentages, the screen being
// loaded) belongs to one outermost load at a time: Load holds the recursive
// "MLXMLMutex" from the start to the end of the outermost load, and nested
// loads on the same thread enter it again.  The lock order is "MLXMLMutex",
// then the menu lock (tMenuLib::tLock), then the loading manager's mutex,
// "AssetMutex" and the asset tree's lock.
#pragma once

#include <cstdint>

#include "QFList/QFPrevNext.h"

class tMLAnim;
class tMLBaseControl;
class tMLScreen;
class tMLStyle;
class tQFMutex;

class tMLXML {
 public:
  // Attribute slots of a tag; at most MAXKEPTATTRIBUTES are kept.
  static constexpr int32_t MAXATTRIBUTES = 32;
  static constexpr int32_t MAXKEPTATTRIBUTES = MAXATTRIBUTES - 1;
  // Element names, parameter names: 31 characters and a terminator.
  static constexpr int32_t MAXNAME = 32;
  // Paths and template names: 255 characters and a terminator.
  static constexpr int32_t MAXPATH = 256;
  // Quotations nest at most this deep.
  static constexpr int32_t MAXQUOTES = 5;
  // The parameter value buffer shared by the parameters of one "usetemplate".
  static constexpr int32_t PARAMETERBUFFERSIZE = 1024;
  // The text buffer grows by blocks of this size; stored values never move.
  static constexpr int32_t TEXTBLOCKSIZE = 1024;
  // XMLSafeEncodeString's buffer (per thread), terminator included.
  static constexpr int32_t ENCODEBUFFERSIZE = 1024;
  // A recorded template body holds at most this many levels of elements.
  static constexpr int32_t MAXTEMPLATEDEPTH = 31;
  // Element bodies nest at most this deep; a deeper element is reported and
  // its content is read without building anything.
  static constexpr int32_t MAXELEMENTDEPTH = 64;
  // Screen loads nest at most this deep ("loadscreen" deeper is refused).
  static constexpr int32_t MAXSCREENLOADS = 16;

  // Parse's answer when the open element closes (its closing tag, the end of
  // an empty-element tag, or the end of all text).  A sentinel: compared,
  // never read.
  static char* const CLOSED;

  // The poll function: called with the load percentage and its data.
  typedef bool (*tPollLoadFn)(int32_t Percent, void* pData);

  // One text source: a description file or a template.
  class tTextFile {
   public:
    // One parameter of a template.
    class tParameter {
     public:
      char m_Name[MAXNAME];  // up to 31 characters
      char* m_pValue;        // into the parameter value buffer; null while unset
      int32_t m_TimesUsed;   // references in the body
    };

    // A file source: the whole file is read into one claim (with Cache, an
    // untouched copy of the text follows it, aligned to 4).  The poll function
    // is called first.  A file that cannot be read is reported ("Could not
    // load screen '%s'") and reads as empty.
    tTextFile(tMLXML* pMLXML, const char* pPath, tTextFile* pPreviousFile, bool Cache);
    // A template source named pName with room for NumParameters parameters;
    // it has no text until SetContent.
    tTextFile(tMLXML* pMLXML, const char* pName, int32_t NumParameters);
    // Releases the text, the recorded body and the parameters, and destroys
    // every template defined in this source.
    ~tTextFile();
    tTextFile(const tTextFile&) = delete;
    tTextFile& operator=(const tTextFile&) = delete;

    // A cached file: the untouched copy back over the text, line 1, read from
    // the start, pPreviousFile to return to.  A template: its body expanded
    // with the current parameter values, line 1, pPreviousFile to return to.
    void UseAgain(tTextFile* pPreviousFile);
    // A template's recorded body (Length bytes), defined in pContainedWithin
    // (null: none); registers the parameters it names.
    void SetContent(const char* pText, int32_t Length, tTextFile* pContainedWithin);
    // The parameter of that name (letter case free), or null.
    tParameter* FindParameter(const char* pName);
    // Destroys every template (of the class-wide list) defined in pSource.
    static void ReleaseTemplatesThatUse(tTextFile* pSource);
    // No text is left to read.
    bool IsUsedUp() const { return m_pFile >= m_pEnd; }

    int32_t m_Version;
    bool m_Template;
    char m_Path[MAXPATH];
    int32_t m_ParameterNum;
    int32_t m_NumParameters;
    char* m_pData;
    char* m_pCache;
    tTextFile* m_pCacheContainedWithin;
    char* m_pFile;
    char* m_pEnd;
    char* m_pLine;
    bool m_LoadedAssets;
    tParameter* m_pParameters;
    int32_t m_LineNumber;
    tTextFile* m_pPreviousFile;
    tTextFile* m_pNextTemplate;
    tMLXML* m_pMLXML;
    int32_t m_NonParameterCharacterCount;
    // Bytes of m_pCache (a template's body).
    int32_t m_CacheLength;
    // A file source of the include cache (its untouched copy follows the text).
    bool m_Cached;
    // The token before ended at a '<' that its terminator overwrote: the next
    // token starts with it.
    bool m_OpenPending;
  };

  // A define: a named text replaced inside attribute values ("|name|").  It
  // lives until the element whose body holds it closes.
  class tDefine : public tQFTypedPrevNext<tDefine> {
   public:
    // Both strings in one claim, at the current nesting level, at the head of
    // m_pList.  IsValid is false when the claim failed.
    tDefine(const char* pID, const char* pValue);
    virtual ~tDefine();
    bool IsValid() const { return m_pID != nullptr; }
    // The newest define with exactly that id (letter case counts), or null;
    // Length characters of pID (-1: up to its terminator).
    static tDefine* Find(const char* pID, int32_t Length = -1);
    // Sets the nesting level and destroys every define made deeper.
    static void SetLevel(int32_t Level);
    static int32_t GetLevel() { return m_GlobalLevel; }
    // Destroys every define.
    static void ReleaseAll();

    char* m_pID;
    char* m_pValue;
    int32_t m_Level;
    static tDefine* m_pList;
    static int32_t m_GlobalLevel;
  };

  // A pending report of a style or animation that was named before it was
  // defined: the placeholder asset made for the name and the report to make
  // when the name is still missing at the end of the outermost load.
  class tPlaceHolder : public tQFTypedPrevNext<tPlaceHolder> {
   public:
    tPlaceHolder(void* pData, const char* pError);
    virtual ~tPlaceHolder();
    // The newest record of pAsset is destroyed; false when there is none.
    static bool Release(void* pAsset);
    // Reports every pending record (level 7); with bRelease they are destroyed.
    static void ReportErrors(bool bRelease);

    void* m_pData;
    char m_Error[256];
    static tPlaceHolder* m_pList;
  };

  // Claims the parameter value buffer when no other reader is alive.
  tMLXML();
  // Releases it when this was the last reader.
  ~tMLXML();
  tMLXML(const tMLXML&) = delete;
  tMLXML& operator=(const tMLXML&) = delete;

  // --- Loading ---
  // Reads the file at pPath and everything it includes; top-level controls go
  // inside pParent (null for a screen); pScreen is the screen described.
  // With IgnoreAssets "loadfont" and "setnumfonts" load nothing.
  void Load(const char* pPath, bool IgnoreAssets, tMLBaseControl* pParent, tMLScreen* pScreen);
  // Destroys every cached include (and the templates defined in each).
  static void ReleaseCache();
  static void SetLoadPollFn(tPollLoadFn pFn, void* pData);
  static tPollLoadFn GetLoadPollFn() { return m_pPollLoadFn; }
  // The screen being loaded, or null.
  static tMLScreen* GetCurrentLoadingScreen() { return m_pScreen; }
  // The reader's mutex "MLXMLMutex" (recursive), held by the outermost Load.
  static tQFMutex& GetMutex();
  // True while a load of that file (letter case free) runs on this thread's
  // chain of nested loads; a description cannot load itself.
  static bool IsLoading(const char* pPath);
  // Loads running now (nested "loadscreen" loads count each).
  static int32_t GetLoadDepth();

  // --- Tokens and attributes ---
  // The next token of the current source inside the open element
  // pOpenElement (null at top level; "all" accepts any closing tag): a child
  // tag's name with *ppContents its attribute text (or null), 0 for data with
  // *ppContents the data (or null), or CLOSED with *ppContents null.
  char* Parse(char** ppContents, const char* pOpenElement);
  // Splits the attribute text into the current tag's attributes (values
  // decoded into the text buffer).
  void ReadAttributes(char** ppContents);
  // The value of the untaken attribute of that name (letter case free),
  // which becomes taken; null when there is none.
  char* FindAttribute(const char* pName);
  // Reports every untaken attribute of the current tag.
  void CheckAttributesUsed(const char* pTagName);
  // Reads the body of the element pName just opened up to its end, building
  // nothing; answers whether it held any data or tag.  Reads iteratively, so
  // any depth of nesting is safe.
  bool SkipBody(const char* pName);
  // Readers of elements whose controls are not built yet: the current tag's
  // attributes are dropped and the element pName just opened is read to its
  // end, building nothing.  DiscardElement leaves the element closed for the
  // element reader, which then finds its body empty.
  void DiscardBody(const char* pName) {
    m_NumAttributes = 0;
    SkipBody(pName);
  }
  void DiscardElement(const char* pName) {
    DiscardBody(pName);
    m_AutoClose = true;
  }
  // The current source's line and path (every report quotes them).
  int32_t GetLineNumber() const;
  const char* GetPath() const;
  tTextFile* GetTextFile() const { return m_pTextFile; }

  // --- The text buffer ---
  // Empties it (stored values stay readable until overwritten).
  static void EmptyTextBuffer();
  // Copies Length bytes and a terminator into it; null when no room can be
  // claimed.
  static char* AddText(const char* pText, int32_t Length);

  // --- Values ---
  // "%d" and "%f": leading white space skipped, reading stops at the first
  // character that does not fit, 0 when no number; beyond 32 bits saturates.
  static int32_t ToSInt32(const char* pText);
  static float ToFloat(const char* pText);
  // "%x" (an optional "0x"), the same rules.
  static int32_t ToHex(const char* pText);
  // The same conversions from *ppText, which moves past what was read;
  // false (nothing stored, *ppText unchanged) when no number starts there.
  static bool ScanSInt32(const char** ppText, int32_t* pValue);
  static bool ScanHex(const char** ppText, int32_t* pValue);
  static bool ScanFloat(const char** ppText, float* pValue);
  // Widths and heights of the description files: "screen", "safe" and
  // "menulib" (letter case free), else the number scaled to the menu screen;
  // saturated to the signed 16-bit range.
  static int32_t ParseWidth(const char* pText);
  static int32_t ParseHeight(const char* pText);
  // pText with '&', '<', '>', '"' and '\'' written as entities, in a buffer of
  // the calling thread valid until its next call; the text stops before the
  // first character or entity that would not fit.
  static const char* XMLSafeEncodeString(const char* pText);
  // A text reference ("Text", "SubText") of the control pCtrl: "TRC:" (letter
  // case free) and an id name a message of the console-requirement table
  // (the control is then marked as using it), any other value a message of
  // the screens' main table.  Answers the message with *pID its id, or the
  // value itself with *pID 0xFFFF when the id is unknown or there is no
  // table.  With bText an unknown id is reported, unless the control's name
  // starts with "NoAssert" (letter case free), the value is a single space or
  // bHasData (the control has "Data").
  const char* LookUpText(const char* pValue, tMLBaseControl* pCtrl, bool bText, bool bHasData, uint16_t* pID);

  // --- Structural elements (called by the element reader) ---
  void ParseIncludeTag(char* pContents);
  void ParseDefineTag(char* pContents);
  void ParseTemplateTag(char* pContents);
  void ParseUseTemplateTag(char* pContents);
  void ParseParamTag(char* pContents);
  // Template recording: a child tag written as text ("<%s %s> " or "<%s > "),
  // the close of a recorded element ("</all>"), and the end of the "template"
  // element (the recorded text becomes the template's body).
  void RecordTag(const char* pName, const char* pContents);
  void RecordClose();
  void EndTemplate();
  // The end of a "usetemplate" element: the template is expanded and reading
  // goes on inside it.
  void UseTemplate();
  bool IsRecordingTemplate() const { return m_pParsingTemplate != nullptr; }

  // --- The element reader: controls and their common attributes ---
  // Reads one tag (attributes already read) and its body with pParent as the
  // enclosing control; false for a tag no reader knows.
  bool ParseTagForControls(char* pTag, char* pContents, tMLBaseControl* pParent);
  tMLBaseControl* ReadTag(int32_t Kind, char* pContents, tMLBaseControl* pParent, int32_t* pRepeatCount,
                          char* pRepeatPrefix);
  tMLBaseControl* ParseBaseCtrlTag(char* pContents, tMLBaseControl* pParent);
  tMLBaseControl* ParseCopyCtrlTag(char* pContents, tMLBaseControl* pParent);
  void ParseDefaultAttributes(tMLBaseControl* pCtrl, tMLBaseControl* pParent);
  // The style of that name, made as a placeholder (with a pending report)
  // when missing.
  tMLStyle* GetPlaceHolderStyle(const char* pName);
  // The animation of that name, made as a placeholder (with a pending
  // report) when missing.
  tMLAnim* FindAnim(const char* pName);

  // --- Composite controls: each answers the control made, or pParent ---
  tMLBaseControl* ParseHooksTag(char* pContents, tMLBaseControl* pParent);
  tMLBaseControl* ParseSliderTag(char* pContents, tMLBaseControl* pParent);
  tMLBaseControl* ParseTabTag(char* pContents, tMLBaseControl* pParent);
  tMLBaseControl* ParseTabContainerTag(char* pContents, tMLBaseControl* pParent);
  tMLBaseControl* ParseTableTag(char* pContents, tMLBaseControl* pParent);
  tMLBaseControl* ParseTRTag(char* pContents, tMLBaseControl* pParent);
  tMLBaseControl* ParseTDTag(char* pContents, tMLBaseControl* pParent);
  tMLBaseControl* ParseMenuTag(char* pContents, tMLBaseControl* pParent);
  tMLBaseControl* ParseMenuItemTag(char* pContents, tMLBaseControl* pParent);
  tMLBaseControl* ParseSeperatorTag(char* pContents, tMLBaseControl* pParent);
  // The number of copies to make; pPrefix (MAXNAME bytes) receives the prefix.
  int32_t ParseRepeatTag(char* pContents, char* pPrefix);

  // --- Styles, states and animations ---
  void ParseStyleTag(char* pContents);
  void ParseStateTag(char* pContents, tMLStyle* pStyle);
  void ParseAnimTag(char* pContents);
  void ParseAnimKeyTag(char* pContents, tMLAnim* pAnim);

  // --- The reader ---
  tTextFile* m_pTextFile;
  tTextFile* m_pParsingTemplate;
  tTextFile* m_pUsingTemplate;
  bool m_IgnoreTags;
  int32_t m_NumAttributes;
  bool m_IgnoreAssets;
  bool m_AutoClose;
  char* m_pAttributes[MAXATTRIBUTES];
  char* m_pValues[MAXATTRIBUTES];
  // The enclosing control of top-level controls (Load's pParent).
  tMLBaseControl* m_pParent;
  // The last child of the control whose body is being read (null when not
  // known): a childless control made for that body is attached after it,
  // which puts it at the end of the children as attaching it inside does,
  // without a walk along every sibling made before it.
  tMLBaseControl* m_pAttachAfter;

  // --- Class-wide state (one outermost load at a time) ---
  static tMLScreen* m_pScreen;
  static tTextFile* m_pCachedIncludes;
  static tTextFile* m_pTemplates;
  static tPollLoadFn m_pPollLoadFn;
  static void* m_pLoadFnData;
  static int32_t m_MinLoadPercent;
  static int32_t m_MaxLoadPercent;
  static int32_t m_PercentLoaded;
  static char* m_pTextBuffer;
  static char* m_pTextBufferEnd;
  static char* m_pCurrentTextBufferPos;
  static int32_t m_Level;
  // The parameter value buffer.
  static char* m_pBuffer;
  static char* m_pBufferStart;
  static char* m_pBufferEnd;
  // The element reader's repeat depth.
  static int32_t m_RepeatStack;
  // Releases the parameter value buffer and claims Size bytes (0: none).
  static void ClaimBuffer(int32_t Size);

 private:
  // The attributes of a "style" element, applied in their fixed order.
  void ApplyStyleAttributes(tMLStyle& rStyle);
  // The body of a "MenuLib" element.
  void ParseMenuLibTag(char* pContents);
  // One child of a "MenuLib" body (attributes read).
  void ParseMenuLibChild(char* pTag, char* pContents);
  void ParseLoadAssetTag();
  void ParseLoadFontTag();
  void ParseSetNumFontsTag();
  void ParseLoadScreenTag();
  void ParseLinkFnTag();
  // Skips white space of the current source, counting carriage returns.
  void SkipWhiteSpace();
  // The current source is used up: the next one, or false at the end of all.
  bool NextSource();
};
