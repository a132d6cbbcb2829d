// Named functions: small assets in the asset tree whose path a screen
// description names and which code fills with a function pointer.  This is
// how the menus reach game code: a select function of a control, a screen
// event handler, a render routine of a hook control.
//
//   typedef tMLFuncFourParams<void, tMLBaseControl*, tMLBaseControl*, tAction, int32_t> tSelectFn;
//   void OnPlay(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User, void* pData);
//   tSelectFn::Create("//MenuLib/Main/startmenu/Play", OnPlay);   // found or made, given the function
//   tSelectFn* pFn = tSelectFn::Find("//menulib/main/startmenu/play");   // one reference; never made
//   pFn->Call(pCtrl, nullptr, ACTION_MAINACTION, 0);               // OnPlay(..., pFn->GetData())
//
// A function asset holds at most one function: the plain form (the
// arguments only) or the data form (the arguments and the asset's user
// value, SetData).  Installing one clears the other.  An asset that no code
// has filled is called as nothing and answers null, false or 0.
//
// The asset type id of a signature is 0x5A000000 with the return type's
// index in bits 0-3 and the arguments' indices in the following 4-bit
// fields (void 0, bool 1, uint32 2, sint32 3, any pointer 10, tAction 11,
// tMLBaseControl* 12), so an asset found under a name with another
// signature is a different asset.  The engine's `long` is int32_t here and
// `unsigned long` uint32_t, so the ids do not depend on the host.
//
// Lookups and creation resolve the path through the asset pool (paths start
// with "//", use '/' between groups and compare without regard to case).
#pragma once

#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "QFAsset/QFAssetPool.h"
#include "QFAsset/QFAssetTemplated.h"
#include "QFDebug/QFDebug.h"

class tMLBaseControl;

// Why a select function is called.
enum tAction : int32_t {
  ACTION_MAINACTION = 0,  // the control was chosen
  ACTION_SECONDACTION = 1,
  ACTION_AUTOCLICK = 2,
  ACTION_TOOLTIP = 3,
  ACTION_PREGAINFOCUS = 4,
  ACTION_GAINEDFOCUS = 5,  // the control became highlighted
  ACTION_LOSTFOCUS = 6,
  ACTION_EDITDELETEDEFAULT = 7,
  ACTION_GETMENU = 8,
  ACTION_PREMOVEMENT = 9,
  ACTION_PRESCREEN = 10,
  ACTION_OPENSUBMENU = 11,
  ACTION_PREAUTOMENU = 12,
  ACTION_CHECKED = 13,
  ACTION_ANIMCOMPLETE = 14,
  ACTION_ANIMEVENTTRIGGER = 15,
  ACTION_POSTREADINPUT = 16,  // every frame after input is read
};

// The index and the name of an argument or return type in a signature.
template <class T>
struct tMLFuncArgType;
template <>
struct tMLFuncArgType<void> {
  static constexpr uint32_t GetTypeIndex() { return 0; }
  static constexpr const char* GetTypeName() { return "void"; }
};
template <>
struct tMLFuncArgType<bool> {
  static constexpr uint32_t GetTypeIndex() { return 1; }
  static constexpr const char* GetTypeName() { return "bool"; }
};
template <>
struct tMLFuncArgType<uint32_t> {
  static constexpr uint32_t GetTypeIndex() { return 2; }
  static constexpr const char* GetTypeName() { return "uint32"; }
};
template <>
struct tMLFuncArgType<int32_t> {
  static constexpr uint32_t GetTypeIndex() { return 3; }
  static constexpr const char* GetTypeName() { return "sint32"; }
};
template <class T>
struct tMLFuncArgType<T*> {
  static constexpr uint32_t GetTypeIndex() { return 10; }
  static constexpr const char* GetTypeName() { return "ptr"; }
};
template <>
struct tMLFuncArgType<tAction> {
  static constexpr uint32_t GetTypeIndex() { return 11; }
  static constexpr const char* GetTypeName() { return "tAction"; }
};
template <>
struct tMLFuncArgType<tMLBaseControl*> {
  static constexpr uint32_t GetTypeIndex() { return 12; }
  static constexpr const char* GetTypeName() { return "tMLBaseControl*"; }
};

// The type id and the type name of a signature; absent arguments are void.
template <class R, class A1 = void, class A2 = void, class A3 = void, class A4 = void, class A5 = void>
struct tMLFuncArgTypeCalc {
  static constexpr uint32_t TypeID =
      0x5A000000u | tMLFuncArgType<R>::GetTypeIndex() | (tMLFuncArgType<A1>::GetTypeIndex() << 4) |
      (tMLFuncArgType<A2>::GetTypeIndex() << 8) | (tMLFuncArgType<A3>::GetTypeIndex() << 12) |
      (tMLFuncArgType<A4>::GetTypeIndex() << 16) | (tMLFuncArgType<A5>::GetTypeIndex() << 20);

  // "MLFuncGeneric %s (%s,%s,%s,%s,%s)", formatted once, on first use, into
  // one buffer per signature.
  static const char* GetTypeName() {
    struct tBuffer {
      char m_Text[128];
      tBuffer() {
        std::snprintf(m_Text, sizeof(m_Text), "MLFuncGeneric %s (%s,%s,%s,%s,%s)", tMLFuncArgType<R>::GetTypeName(),
                      tMLFuncArgType<A1>::GetTypeName(), tMLFuncArgType<A2>::GetTypeName(),
                      tMLFuncArgType<A3>::GetTypeName(), tMLFuncArgType<A4>::GetTypeName(),
                      tMLFuncArgType<A5>::GetTypeName());
      }
    };
    static const tBuffer s_Name;
    return s_Name.m_Text;
  }
};

// A signature's TypeName: the asset type record reads it as a text when it
// is built, which formats it then (so no order of static initialisation
// matters).
template <class Calc>
struct tMLFuncTypeName {
  constexpr tMLFuncTypeName() {}
  operator const char*() const { return Calc::GetTypeName(); }
};

// The function asset of signature record F, whose plain form is Fn and whose
// data form FnWithData (Fn with a trailing void*).
template <class F, class Fn, class FnWithData>
class tMLFuncGeneric : public tQFAssetTemplated<F> {
 public:
  typedef Fn tFn;
  typedef FnWithData tFnWithData;

  explicit tMLFuncGeneric(const char* pName)
      : tQFAssetTemplated<F>(pName), m_pData(nullptr), m_pFunc(nullptr), m_pFuncWithVoid(nullptr) {}
  ~tMLFuncGeneric() override {}

  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(F)); }

  // Makes the asset type known to the asset pool (once), so that assets of
  // the signature can be made by path.
  static void RegisterType() {
    static const bool s_bRegistered = (tQFAssetPool::RegisterAssetType<F>(), true);
    (void)s_bRegistered;
  }
  // The function asset at that path, with one reference; null when there is
  // none (never made).
  static F* Find(const char* pName) { return tQFAssetPool::Find<F>(pName); }
  // The function asset at that path, with one reference, made empty (no
  // function) when missing; null only when it cannot be made.
  static F* FindOrCreate(const char* pName) {
    RegisterType();
    return tQFAssetPool::FindOrCreate<F>(pName);
  }
  // Finds or makes the asset and installs Fn in the data form; the asset
  // keeps the lookup's reference for the rest of the run.  A function already
  // installed is replaced after a warning.  The user value stays as it was.
  static F* Create(const char* pName, FnWithData pFn) {
    return CreateWithTexts(pName, pFn, "Warning creating tMLFunc when one already exists with a function pointer assigned!",
                           "Failed to create tMLFunc");
  }
  // Create with the caller's own messages (tMLBaseControl::CreateFunction).
  static F* CreateWithTexts(const char* pName, FnWithData pFn, const char* pReplaceText, const char* pFailText) {
    F* pFunc = Find(pName);
    if (pFunc) {
      QFASSERTL(!pFunc->HasFunction(), ASSERT_WARNING, pReplaceText);
    } else {
      pFunc = FindOrCreate(pName);
    }
    if (!pFunc) {
      QFFAILL(ASSERT_DEFAULT, pFailText);
      return nullptr;
    }
    pFunc->SetFn(pFn);
    return pFunc;
  }

  void SetFn(Fn pFn) {
    m_pFunc = pFn;
    m_pFuncWithVoid = nullptr;
  }
  void SetFn(FnWithData pFn) {
    m_pFuncWithVoid = pFn;
    m_pFunc = nullptr;
  }
  // Copies pOther's function (whichever form it has) and its user value.
  void SetFn(const F* pOther) {
    m_pFunc = pOther->m_pFunc;
    m_pFuncWithVoid = pOther->m_pFuncWithVoid;
    m_pData = pOther->m_pData;
  }
  void SetData(void* pData) { m_pData = pData; }
  void* GetData() const { return m_pData; }
  bool HasFunction() const { return m_pFunc != nullptr || m_pFuncWithVoid != nullptr; }
  // Whether both call the same function (user values are not compared); true
  // when this one has none.
  bool IsSameFunctionAs(const F* pOther) const {
    if (m_pFunc) return pOther->m_pFunc == m_pFunc;
    if (m_pFuncWithVoid) return pOther->m_pFuncWithVoid == m_pFuncWithVoid;
    return true;
  }
  Fn GetFn() const { return m_pFunc; }
  FnWithData GetFnWithData() const { return m_pFuncWithVoid; }

  void* m_pData;
  Fn m_pFunc;
  FnWithData m_pFuncWithVoid;
};

// Calls the installed function of an asset: the plain form with the
// arguments, else the data form with the arguments and the user value, else
// nothing and the zero value of R.
template <class R, class Asset, class... Args>
R MLFunc_Call(const Asset& rFunc, Args... args) {
  if (rFunc.m_pFunc) return rFunc.m_pFunc(args...);
  if (rFunc.m_pFuncWithVoid) return rFunc.m_pFuncWithVoid(args..., rFunc.m_pData);
  if constexpr (!std::is_void_v<R>) return R();
}

template <class R, class A1, class A2>
class tMLFuncTwoParams : public tMLFuncGeneric<tMLFuncTwoParams<R, A1, A2>, R (*)(A1, A2), R (*)(A1, A2, void*)> {
 public:
  typedef tMLFuncArgTypeCalc<R, A1, A2> tCalc;
  static constexpr uint32_t TypeID = tCalc::TypeID;
  static constexpr tMLFuncTypeName<tCalc> TypeName{};

  explicit tMLFuncTwoParams(const char* pName)
      : tMLFuncGeneric<tMLFuncTwoParams, R (*)(A1, A2), R (*)(A1, A2, void*)>(pName) {}
  R Call(A1 a1, A2 a2) const { return MLFunc_Call<R>(*this, a1, a2); }
};

template <class R, class A1, class A2, class A3>
class tMLFuncThreeParams
    : public tMLFuncGeneric<tMLFuncThreeParams<R, A1, A2, A3>, R (*)(A1, A2, A3), R (*)(A1, A2, A3, void*)> {
 public:
  typedef tMLFuncArgTypeCalc<R, A1, A2, A3> tCalc;
  static constexpr uint32_t TypeID = tCalc::TypeID;
  static constexpr tMLFuncTypeName<tCalc> TypeName{};

  explicit tMLFuncThreeParams(const char* pName)
      : tMLFuncGeneric<tMLFuncThreeParams, R (*)(A1, A2, A3), R (*)(A1, A2, A3, void*)>(pName) {}
  R Call(A1 a1, A2 a2, A3 a3) const { return MLFunc_Call<R>(*this, a1, a2, a3); }
};

template <class R, class A1, class A2, class A3, class A4>
class tMLFuncFourParams : public tMLFuncGeneric<tMLFuncFourParams<R, A1, A2, A3, A4>, R (*)(A1, A2, A3, A4),
                                                R (*)(A1, A2, A3, A4, void*)> {
 public:
  typedef tMLFuncArgTypeCalc<R, A1, A2, A3, A4> tCalc;
  static constexpr uint32_t TypeID = tCalc::TypeID;
  static constexpr tMLFuncTypeName<tCalc> TypeName{};

  explicit tMLFuncFourParams(const char* pName)
      : tMLFuncGeneric<tMLFuncFourParams, R (*)(A1, A2, A3, A4), R (*)(A1, A2, A3, A4, void*)>(pName) {}
  R Call(A1 a1, A2 a2, A3 a3, A4 a4) const { return MLFunc_Call<R>(*this, a1, a2, a3, a4); }
};

class tMLScreen;
class tMLAnimTransition;

// The function types of the menus.
// A control's select function: (control, parent, action, menu user).
typedef tMLFuncFourParams<void, tMLBaseControl*, tMLBaseControl*, tAction, int32_t> tMLSelectFunc;
// A screen event handler: (screen, parameter, pointer, pointer) -> pointer.
typedef tMLFuncFourParams<void*, tMLScreen*, int32_t, void*, void*> tMLScreenEventFunc;
// A render function of a hook or 3D control: (control, modulate colour) ->
// whether the control is also drawn the ordinary way.
typedef tMLFuncTwoParams<bool, tMLBaseControl*, uint32_t> tMLRenderFunc;
// Minimum width and height functions of hook controls: (control, width or 0) -> size.
typedef tMLFuncTwoParams<int32_t, tMLBaseControl*, int32_t> tMLMinSizeFunc;
// A style's transition function and transition timing function.
typedef tMLFuncTwoParams<void, tMLBaseControl*, tMLAnimTransition*> tMLTransitionFunc;
typedef tMLFuncThreeParams<void, tMLBaseControl*, int32_t, uint32_t> tMLTransitionTimingFunc;
