// The screen-description reader (being built).
#include "MenuLib/MLXML.h"

#include "MenuLib/MLScreen.h"
#include "QFThread/QFMutex.h"

char* const tMLXML::CLOSED = reinterpret_cast<char*>(static_cast<intptr_t>(-1));

tMLScreen* tMLXML::m_pScreen = nullptr;
tMLXML::tTextFile* tMLXML::m_pCachedIncludes = nullptr;
tMLXML::tTextFile* tMLXML::m_pTemplates = nullptr;
tMLXML::tPollLoadFn tMLXML::m_pPollLoadFn = nullptr;
void* tMLXML::m_pLoadFnData = nullptr;
int32_t tMLXML::m_MinLoadPercent = 0;
int32_t tMLXML::m_MaxLoadPercent = 100;
int32_t tMLXML::m_PercentLoaded = 0;
char* tMLXML::m_pTextBuffer = nullptr;
char* tMLXML::m_pTextBufferEnd = nullptr;
char* tMLXML::m_pCurrentTextBufferPos = nullptr;
int32_t tMLXML::m_Level = 0;
char* tMLXML::m_pBuffer = nullptr;
char* tMLXML::m_pBufferStart = nullptr;
char* tMLXML::m_pBufferEnd = nullptr;
tMLXML::tDefine* tMLXML::tDefine::m_pList = nullptr;
int32_t tMLXML::tDefine::m_GlobalLevel = 0;

tMLXML::tTextFile::tTextFile(tMLXML*, const char*, tTextFile*, bool) {}
tMLXML::tTextFile::tTextFile(tMLXML*, const char*, int32_t) {}
tMLXML::tTextFile::~tTextFile() {}
void tMLXML::tTextFile::UseAgain(tTextFile*) {}
void tMLXML::tTextFile::SetContent(const char*, int32_t, tTextFile*) {}
tMLXML::tTextFile::tParameter* tMLXML::tTextFile::FindParameter(const char*) { return nullptr; }
void tMLXML::tTextFile::ReleaseTemplatesThatUse(tTextFile*) {}
tMLXML::tDefine::tDefine(const char*, const char*) : m_pID(nullptr), m_pValue(nullptr), m_Level(0) {}
tMLXML::tDefine::~tDefine() {}
tMLXML::tDefine* tMLXML::tDefine::Find(const char*, int32_t) { return nullptr; }
void tMLXML::tDefine::SetLevel(int32_t Level) { m_GlobalLevel = Level; }
void tMLXML::tDefine::ReleaseAll() {}
tMLXML::tMLXML()
    : m_pTextFile(nullptr),
      m_pParsingTemplate(nullptr),
      m_pUsingTemplate(nullptr),
      m_IgnoreTags(false),
      m_NumAttributes(0),
      m_IgnoreAssets(false),
      m_AutoClose(false),
      m_pAttributes{},
      m_pValues{},
      m_pParent(nullptr) {}
tMLXML::~tMLXML() {}
void tMLXML::Load(const char*, bool, tMLBaseControl*, tMLScreen*) {}
void tMLXML::ReleaseCache() {}
void tMLXML::SetLoadPollFn(tPollLoadFn pFn, void* pData) {
  m_pPollLoadFn = pFn;
  m_pLoadFnData = pData;
}
tQFMutex& tMLXML::GetMutex() {
  static tQFMutex s_Mutex("MLXMLMutex");
  return s_Mutex;
}
char* tMLXML::Parse(char** ppContents, const char*) {
  *ppContents = nullptr;
  return CLOSED;
}
void tMLXML::ReadAttributes(char**) {}
char* tMLXML::FindAttribute(const char*) { return nullptr; }
void tMLXML::CheckAttributesUsed(const char*) {}
bool tMLXML::SkipBody(const char*) { return false; }
int32_t tMLXML::GetLineNumber() const { return 0; }
const char* tMLXML::GetPath() const { return ""; }
void tMLXML::EmptyTextBuffer() {}
char* tMLXML::AddText(const char*, int32_t) { return nullptr; }
int32_t tMLXML::ToSInt32(const char*) { return 0; }
float tMLXML::ToFloat(const char*) { return 0.0f; }
int32_t tMLXML::ToHex(const char*) { return 0; }
bool tMLXML::ScanSInt32(const char**, int32_t*) { return false; }
bool tMLXML::ScanHex(const char**, int32_t*) { return false; }
bool tMLXML::ScanFloat(const char**, float*) { return false; }
int32_t tMLXML::ParseWidth(const char*) { return 0; }
int32_t tMLXML::ParseHeight(const char*) { return 0; }
const char* tMLXML::XMLSafeEncodeString(const char*) { return ""; }
void tMLXML::ParseIncludeTag(char*) {}
void tMLXML::ParseDefineTag(char*) {}
void tMLXML::ParseTemplateTag(char*) {}
void tMLXML::ParseUseTemplateTag(char*) {}
void tMLXML::ParseParamTag(char*) {}
void tMLXML::RecordTag(const char*, const char*) {}
void tMLXML::RecordClose() {}
void tMLXML::EndTemplate() {}
void tMLXML::UseTemplate() {}
void tMLXML::ClaimBuffer(int32_t) {}
void tMLXML::ParseMenuLibTag(char*) {}
void tMLXML::ParseMenuLibChild(char*, char*) {}
void tMLXML::ParseLoadAssetTag() {}
void tMLXML::ParseLoadFontTag() {}
void tMLXML::ParseSetNumFontsTag() {}
void tMLXML::ParseLoadScreenTag() {}
void tMLXML::ParseLinkFnTag() {}
void tMLXML::SkipWhiteSpace() {}
bool tMLXML::NextSource() { return false; }

tLMFileResult tMLScreen::LMLoadFn(tLMCustomLoadParams&) { return LM_RESULT_NO_FILE; }
void tMLScreen::Load(bool) {}
void tMLScreen::Release(tQFAssetGroup*) {}
int16_t tMLScreen::ScaleAllowNegX(float) { return 0; }
int16_t tMLScreen::ScaleAllowNegY(float) { return 0; }
bool tMLXML::IsLoading(const char*) { return false; }
int32_t tMLXML::GetLoadDepth() { return 0; }
