// Placeholder of the key-frame animations until they are built: an
// animation is an asset without keys, found or made by path, and applying it
// changes nothing.
#include "MenuLib/MLAnim.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

namespace {
class tAnimType : public tQFAsset::tType {
 public:
  tAnimType() : tQFAsset::tType(tMLAnim::TypeID, "MLAnim") {}
  tQFAsset* DoCreate(const char* pName) override {
    return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim(pName, false);
  }
};

// The type record, built on first use.
tQFAsset::tType& AnimTypeRecord() {
  static tAnimType s_Type;
  return s_Type;
}
}  // namespace

tMLAnim::tMLAnim(const char* pName, bool Register) : tQFAsset(pName) {
  if (Register) {
    tQFAssetPool::RegisterAsset(*this, pName);
    IncRef();
  }
}

tMLAnim::~tMLAnim() {}

tQFAsset::tType* tMLAnim::GetType() const { return &AnimTypeRecord(); }

tMLAnim* tMLAnim::Find(const char* pName, bool PlaceHolder) {
  // The pool makes a placeholder only of a type it knows.
  if (PlaceHolder) tQFAssetPool::RegisterAssetType(AnimTypeRecord());
  return static_cast<tMLAnim*>(tQFAssetPool::Find(pName, TypeID, PlaceHolder));
}

void tMLAnim::DoAnim(tMLBaseControl*, tMLAnimTransition&, int32_t, uint32_t) {}
