// Placeholder of the key-frame animations until they are built: an
// animation is an asset without keys, and applying it changes nothing.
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
}  // namespace

tMLAnim::tMLAnim(const char* pName, bool Register) : tQFAsset(pName) {
  if (Register) {
    tQFAssetPool::RegisterAsset(*this, pName);
    IncRef();
  }
}

tMLAnim::~tMLAnim() {}

tQFAsset::tType* tMLAnim::GetType() const {
  static tAnimType s_Type;
  return &s_Type;
}

void tMLAnim::DoAnim(tMLBaseControl*, tMLAnimTransition&, int32_t, uint32_t) {}
