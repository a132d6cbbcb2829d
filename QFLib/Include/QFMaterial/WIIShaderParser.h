// The shader-script parser: an XML file of pixel-pipeline commands, one
// element a command, walked in document order.  Attribute values are
// constant names (the console graphics library's names without "GX_"),
// decimal integers or decimal floats.
//
//   <WiiShader>
//     <Pass>
//       <Texture src="Texture0"/>
//       <TexCoord func="TG_MTX2x4" src_param="TG_TEX0" mtx="IDENTITY" normalize="FALSE" postmtx="PTIDENTITY"/>
//       <TevStage>
//         <TevOrder coord="TEXCOORD0" map="TEXMAP0" color="COLOR0A0"/>
//         <TevOp mode="MODULATE"/>
//       </TevStage>
//     </Pass>
//   </WiiShader>
//
// A pass's set-up starts with the identity swap table as table 0, so a
// script's first "SwapTable" is TEV_SWAP1.  Reports of a script's faults are
// level 8: a development build halts on them.
#pragma once

#include <cstddef>
#include <cstdint>

class tWIIShader;
class TiXmlElement;
struct tTEVPass;

class tWIIShaderParser {
 public:
  struct tContext;
  typedef bool (*tHandler)(tContext* pContext, const TiXmlElement* pXml);

  struct tContext {
    tWIIShader* pShader;
    int32_t nAllocatedTEVs;
    int32_t iPass;  // the current pass, or -1 (held by index: "Pass" may move the array)
    int32_t iTEVStage;  // the current colour stage of the current pass, or -1
    int32_t iIndTexStage;  // the current indirect stage, or -1
    tWIIShaderParser* pParser;
    bool bTooManyTextures;  // the current pass's ninth "Texture" was reported
    tTEVPass* Pass() const;
  };

  tWIIShaderParser();
  ~tWIIShaderParser();

  // Reads "MShader/MS<name>.tev" into the shader, with room for Reserve
  // passes (0 counts as 1); false when the file could not be read.
  bool Parse(const char* pShaderName, tWIIShader* pShader, int32_t Reserve);
  // Parses a script held in memory (Size bytes and a zero) in the same way.
  bool ParseText(const char* pText, int32_t Size, const char* pName, tWIIShader* pShader, int32_t Reserve);
  bool RecurseParse(tContext* pContext, const TiXmlElement* pXml);

  uint32_t ReadConstant(const TiXmlElement* pXml, const char* pName) const;
  static int32_t ReadInteger(const TiXmlElement* pXml, const char* pName);
  static float ReadFloat(const TiXmlElement* pXml, const char* pName);

  // The constant table: a name's value, or 0 when absent (bFound false).
  uint32_t LookUpConstant(const char* pName, bool* pFound = nullptr) const;
  size_t GetNumConstants() const { return m_ConstantBindings.Size; }
  size_t GetNumHandlers() const { return m_FunctionBindings.Size; }

  // One name of a table and what it stands for.
  template <class T>
  struct tBinding {
    const char* pName;
    T Value;
  };
  // A table of names ordered by byte value, each name once, looked up
  // exactly: an ordered map that every parser shares.  The tables are built
  // once, on the first parser's construction, and never change after.
  template <class T>
  struct tBindings {
    const tBinding<T>* pEntries = nullptr;
    size_t Size = 0;
    // The entry named pName, or null.
    const tBinding<T>* Find(const char* pName) const;
  };

 private:
  void BindFunctions();
  void BindConstants();
  bool Begin(tWIIShader* pShader, int32_t Reserve, tContext& rContext);

  tBindings<tHandler> m_FunctionBindings;
  tBindings<uint32_t> m_ConstantBindings;
};
