// Recording key-frame animations for the style suites.
#include "Support/Fakes/FakeStyleNeighbours.h"

#include "MenuLib/MLBaseControl.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> s_Log;
  return s_Log;
}

class tFakeAnimType : public tQFAsset::tType {
 public:
  tFakeAnimType() : tQFAsset::tType(tMLAnim::TypeID, "MLAnim") {}
  tQFAsset* DoCreate(const char* pName) override {
    return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim(pName, false);
  }
};

// The type record, built on first use.
tQFAsset::tType& AnimTypeRecord() {
  static tFakeAnimType s_Type;
  return s_Type;
}

}  // namespace

void FakeStyle_Reset() { Log().clear(); }

void FakeStyle_Record(const std::string& Text) { Log().push_back(Text); }

const std::vector<std::string>& FakeStyle_Log() { return Log(); }

// ---------------------------------------------------------------------------
// tMLAnim
// ---------------------------------------------------------------------------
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

void tMLAnim::DoAnim(tMLBaseControl* pCtrl, tMLAnimTransition&, int32_t Time, uint32_t Parts) {
  Log().push_back("DoAnim " + std::string(pCtrl ? pCtrl->GetName() : "null") + " " + std::to_string(Time) + " " +
                  std::to_string(Parts));
}
