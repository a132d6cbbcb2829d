// Variable-set assets: the generic kind and the matrix and vector kinds.
#include "QFAsset/QFAssetEx.h"

#include <new>

#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFont.h"
#include "XQMem/XQMem.h"

// The generic record registers when the engine starts (Initialise); the
// matrix and vector records register while they are built.
tQFAssetEx::tType tQFAssetEx::m_Type(tQFAssetEx::TypeID, "AssetEx");
tQFAssetMatrix::tType tQFAssetMatrix::m_Type(tQFAssetMatrix::TypeID, "AssetMatrix");
tQFAssetVector::tType tQFAssetVector::m_Type(tQFAssetVector::TypeID, "AssetVector");

tQFAssetEx::tType::~tType() = default;

tQFAsset* tQFAssetEx::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, "QFAssetEx") tQFAssetEx(pName);
}

tQFAssetEx::~tQFAssetEx() = default;

void tQFAssetEx::Initialise() { tQFAssetPool::RegisterAssetType(m_Type); }

int32_t tQFAssetEx::DoGetSize() { return static_cast<int32_t>(sizeof(*this)) + GetBlockSize(); }

bool tQFAssetEx::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  return LoadVars(rFile, DataSize, Version);
}

void tQFAssetEx::Preview(float& rX, float& rY) {
  // Pos holds the addresses of the caller's rX and rY, so whatever the line callback writes
  // through them reaches the caller. It lives on this stack frame and must not be kept after
  // PreviewLines returns.
  tQFFontPreviewPos Pos{&rX, &rY};
  PreviewLines(QFFont_DrawPreviewLine, &Pos);
}

// The record's single variable is built from T's own constants, so a further kind has to supply
// VAR_BYTES, VAR_TYPE, VAR_NAME and VAR_ID to use this template.
template <class T>
tQFAssetExKind<T>::tType::tType(uint32_t ID, const char* pName) : tQFAssetEx::tType(ID, pName) {
  tQFAssetPool::RegisterAssetType(*this);
  CreateVars(1, T::VAR_BYTES);
  CreateVar(0, T::VAR_TYPE, T::VAR_NAME, static_cast<int32_t>(T::VAR_ID), 0);
}

template <class T>
tQFAsset* tQFAssetExKind<T>::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, "QFAssetEx") T(pName);
}

// The template's members are defined in this source file, so these instantiations emit them for
// use elsewhere; a further kind needs its own line here.
template class tQFAssetExKind<tQFAssetMatrix>;
template class tQFAssetExKind<tQFAssetVector>;

tQFAssetMatrix::~tQFAssetMatrix() = default;
tQFAssetVector::~tQFAssetVector() = default;
