// The shader asset ('SHDR', "Shader"): how one effect of a material becomes
// stages of a pixel-pipeline set-up.  A shader holds no file data: it is
// made from its name alone.  Thirteen built-in kinds live in "//Vantrel" for
// the whole run; any other name is a shader script (QFMaterial/WIIShader.h).
//
//   tQFShader* pShader = tQFShader::Find("TEXTURED", false);   // one reference
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"

class tQFShader : public tQFAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("SHDR");

  class tType : public tQFAsset::tType {
   public:
    tType() : tQFAsset::tType(TypeID, "Shader") {}
  };

  explicit tQFShader(const char* pName) : tQFAsset(pName) {}
  ~tQFShader() override;

  // The shader of that path (one reference), made from its name when missing
  // and bCreatePlaceHolder is set.
  static tQFShader* Find(const char* pName, bool bCreatePlaceHolder);
  bool EndLoad(bool ChunkFailed) override;
};
