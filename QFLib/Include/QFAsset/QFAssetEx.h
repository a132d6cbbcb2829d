// Assets that are nothing but a variable set, and two ready-made kinds: a
// 4x4 matrix ('AMTX') and a four-component position ('AVEC').
//
//   tQFAssetMatrix* pCam = tQFAssetPool::Find<tQFAssetMatrix>("cameras/intro");
//   msmatrix m;
//   pCam->GetMSMatrix(tQFAssetMatrix::VAR_ID, &m);
//
// A record of type 'ASTX', 'AMTX' or 'AVEC' carries a variable block as its
// asset data (QFAsset/QFVars.h).  The matrix and vector type records define
// one variable that every asset of the kind inherits; each asset's record
// gives its value in the inherited list ('MT44' and 16 words in the engine's
// row-major layout, or 'POS4' and 4 words).  The menu library's data sources
// derive from tQFAssetEx.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFAsset/QFVars.h"

class tQFAssetEx : public tQFAsset, public tQFVars {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("ASTX");

  // An asset type record that carries a variable set of its own: the
  // variables the type's assets inherit.
  class tType : public tQFAsset::tType, public tQFVars {
   public:
    tType(uint32_t ID, const char* pName) : tQFAsset::tType(ID, pName) {}
    ~tType() override;
    // A new tQFAssetEx (claimed with XQMEM_NORMAL).
    tQFAsset* DoCreate(const char* pName) override;
  };

  // An empty asset with an empty variable set.
  explicit tQFAssetEx(const char* pName) : tQFAsset(pName) {}
  ~tQFAssetEx() override;

  tQFAssetEx* GetAssetEx() override { return this; }
  // Lines of the variables (PreviewLines), drawn from (rX, rY) down in the
  // default font, each its gap below the one before; rY ends below the last
  // line.
  void Preview(float& rX, float& rY) override;
  // The asset object plus the value block's claim.
  int32_t DoGetSize() override;
  // The asset data is a variable block.
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  tQFAsset::tType* GetType() const override { return &m_Type; }

  // Registers the generic type record with the pool.
  static void Initialise();

  static tType m_Type;
};

// The matrix and vector kinds: assets whose type record defines one variable
// (T::VAR_TYPE, T::VAR_NAME, T::VAR_ID, T::VAR_BYTES of value space) that
// every asset of the kind inherits.
template <class T>
class tQFAssetExKind : public tQFAssetEx {
 public:
  // Registers itself with the pool and defines the variable.
  class tType : public tQFAssetEx::tType {
   public:
    tType(uint32_t ID, const char* pName);
    // A new T (claimed with XQMEM_NORMAL).
    tQFAsset* DoCreate(const char* pName) override;
  };

  explicit tQFAssetExKind(const char* pName) : tQFAssetEx(pName) {}
  int32_t DoGetSize() override { return tQFAssetEx::DoGetSize(); }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override {
    return tQFAssetEx::StartLoad(rFile, DataSize, Version);
  }
  tQFAsset::tType* GetType() const override { return &T::m_Type; }
  tQFVars* GetInheritedVars() override { return &T::m_Type; }

  // Nothing to do: the type record registers itself when it is built.
  static void Initialise() {}
};

class tQFAssetMatrix : public tQFAssetExKind<tQFAssetMatrix> {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("AMTX");
  // The inherited variable "Matrix", a TYPE_MATRIX44.
  static constexpr uint32_t VAR_ID = QFAsset_FourCC("MT44");
  static constexpr int32_t VAR_TYPE = tQFVars::tVar::TYPE_MATRIX44;
  static constexpr const char* VAR_NAME = "Matrix";
  static constexpr int32_t VAR_BYTES = 64;

  explicit tQFAssetMatrix(const char* pName) : tQFAssetExKind(pName) {}
  ~tQFAssetMatrix() override;

  static tType m_Type;
};

class tQFAssetVector : public tQFAssetExKind<tQFAssetVector> {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("AVEC");
  // The inherited variable "Position", a TYPE_VECTOR4.
  static constexpr uint32_t VAR_ID = QFAsset_FourCC("POS4");
  static constexpr int32_t VAR_TYPE = tQFVars::tVar::TYPE_VECTOR4;
  static constexpr const char* VAR_NAME = "Position";
  static constexpr int32_t VAR_BYTES = 16;

  explicit tQFAssetVector(const char* pName) : tQFAssetExKind(pName) {}
  ~tQFAssetVector() override;

  static tType m_Type;
};
