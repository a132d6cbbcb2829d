// The profile-name keyboard: the console layer's text-input kit, opened for
// a new profile's name, fed the main pointer and buttons every frame, kept
// within the profile name bar's width, and read back in the engine's text
// encoding.
//
//   tKeyboardManager::LoadResourceFiles();            // the title screen, on entry
//   if (!tKeyboardManager::BusyLoadingFiles()) {       // choosing an empty slot
//     tKeyboardManager* pKb = GetKeyboard();
//     pKb->LoadKeyboardResources();
//     pKb->InitKeyboard();
//     pKb->SetUserIndex(tMenuLib::GetCurrentUser(User));
//   }
//   every frame while open: pKb->ProcessKeyboard();   // tMain::GameRenders
//   if (pKb->IsClosed()) Name = pKb->GetInputText();   // the profile screen
//
// One instance for the run, built on first use.  Main thread only, except
// the release build's font load, whose loader runs on the loading thread and
// hands the block over when the load completes.  While the keyboard is open
// the menu library ignores input.
#pragma once

#include <cstdint>

#include "Platform/MEM.h"
#include "Platform/TextInput.h"
#include "QFSys/QFSys.h"

class tLMFile;
struct tLMCustomLoadParams;
enum tLMFileResult : int32_t;
namespace lyt {
class ArcResourceLink;
class MultiArcResourceAccessor;
class ResFont;
class FontRefLink;
}  // namespace lyt

class tKeyboardManager {
 public:
  static constexpr int32_t TEXT_SIZE = 49;
  static constexpr int32_t INPUT_BUFFER_UNITS = 16;
  static constexpr int32_t NAME_CHARACTERS = 12;
  static constexpr float NAME_BAR_WIDTH = 350.0f;
  static constexpr int32_t PROFILE_LAYOUT = 5;
  static constexpr const char* ARCHIVE_PATH = "gui/sofkeybd.arc";
  static constexpr const char* FONT_PATH = "gui/WiiBitmapFontType1.brfnt";
  static constexpr const char* FONT_LOAD_NAME = "Keyboard Font";
  static constexpr const char* NAME_BAR_STYLE = "//menulib/main/profile/profile_name_bar";
  // Claim flag words: normal memory 4- and 32-byte aligned, and the font
  // file's block.
  static constexpr int32_t CLAIM_ALIGN4 = static_cast<int32_t>(0x80000200u);
  static constexpr int32_t CLAIM_ALIGN32 = static_cast<int32_t>(0x80000500u);
  static constexpr int32_t CLAIM_FONT = static_cast<int32_t>(0x80200500u);
  static constexpr uint32_t HID_WORK_SIZE = 0x47A0;

  // Receives the kit's OK and cancel.
  class tEventObserver : public textinput::EventObserver {
   public:
    void onOK() override;
    void onCancel() override;
  };

  // Measures engine text as the profile name bar shows it (the bar's style
  // font); tests install their own.
  typedef float (*tMeasureFn)(const char* pText);

  tKeyboardManager();
  ~tKeyboardManager();
  tKeyboardManager(const tKeyboardManager&) = delete;
  tKeyboardManager& operator=(const tKeyboardManager&) = delete;

  static tKeyboardManager* Get();

  void SetLanguage(tQFSysLanguage Language) { m_Language = Language; }
  void SetLocality(tQFSysLocality Locality) { m_Locality = Locality; }
  tQFSysLanguage GetLanguage() const { return m_Language; }
  tQFSysLocality GetLocality() const { return m_Locality; }
  // Queues the loads of the two files when neither load exists yet.
  static void LoadResourceFiles();
  // Either load is still pending (false when a handle is missing).
  static bool BusyLoadingFiles();
  // Builds the kit objects (only when none exist).
  void LoadKeyboardResources();
  // Opens the keyboard.
  void InitKeyboard();
  void SetUserIndex(int32_t User) { m_UserIndex = User; }
  int32_t GetUserIndex() const { return m_UserIndex; }
  // UpdateKeyboard then RenderKeyboard; once a frame while open.
  void ProcessKeyboard();
  // No kit keyboard, or the kit is closed.
  bool IsClosed();
  const char* GetInputText() const { return m_KbText; }
  void ClearInputTextBuffer();
  bool InputCancelled() const { return m_bInputCancelled; }
  void SetInputCancelled(bool bCancelled) { m_bInputCancelled = bCancelled; }
  // Back to the closed, empty state; unless Initial, every kit object is
  // destroyed and its memory returned.
  void Reset(bool Initial);

  void UpdateKeyboard();
  void RenderKeyboard();
  void CloseKeyboard();
  // Drops the name's last characters while it is wider than the name bar.
  void CheckStringWidthAndSave();
  void ChangeLanguage();

  // The kit's button bits that user 0's held inputs give (the first of the
  // fixed order only).
  static uint32_t ButtonsFromHeld(const bool* pHeld);
  // A screen position in the kit's layout space (y not yet negated).
  static void MapPointer(float X, float Y, float Width, float Height, bool bWide, float& rX, float& rY);
  static void SetMeasureFn(tMeasureFn pFn) { s_pMeasureFn = pFn ? pFn : MeasureWithNameBar; }
  static float MeasureWithNameBar(const char* pText);

  // The release build's font loader (loading thread).
  static tLMFileResult LMInitialisePreLoad(tLMCustomLoadParams& rParams);

  // For tests: the kit objects.
  textinput::extend::memo::Manager* GetKit() const { return m_pManager; }
  textinput::input::HKBManager* GetHKB() const { return m_pHKBMgr; }
  int32_t GetLayout() const { return m_Layout; }
  uint32_t GetTrigger() const { return static_cast<uint32_t>(m_Trigger); }
  uint32_t GetHold() const { return static_cast<uint32_t>(m_Hold); }
  uint32_t GetRelease() const { return static_cast<uint32_t>(m_Release); }
  const void* GetFontData() const;

 private:
  static void* Alloc4(MEMAllocator* pAllocator, uint32_t Size);
  static void* Alloc32(MEMAllocator* pAllocator, uint32_t Size);
  static void Free(MEMAllocator* pAllocator, void* pBlock);
  void FeedPointer();
  void EncodeKitText();
  template <typename T>
  void Destroy(T*& rpObject);

  bool m_bClosed;
  bool m_bInputCancelled;
  char m_KbText[TEXT_SIZE];
  char16_t m_awcInputBuffer[INPUT_BUFFER_UNITS];
  int32_t m_Layout;
  bool m_WideScreen;
  int32_t m_Release;
  int32_t m_Trigger;
  int32_t m_Hold;
  textinput::input::HKBManager* m_pHKBMgr;
  textinput::extend::memo::Manager* m_pManager;
  textinput::MemoSetting m_SaveData;
  lyt::MultiArcResourceAccessor* m_pResAccessor;
  lyt::ArcResourceLink* m_pArcResLink;
  lyt::ResFont* m_pResFont1;
  lyt::FontRefLink* m_pGothicLink;
  void* m_pHIDMem;
  tLMFile* m_pFileKbArc;
  tLMFile* m_pFileBMPFont;
#if ORBIAN_RELEASE_BUILD
  void* m_pBMPFontData;
  uint32_t m_BMPFontBytes;
#endif
  tEventObserver m_EventObserver;
  tQFSysLanguage m_Language;
  tQFSysLocality m_Locality;
  int32_t m_UserIndex;

  static int8_t m_sCloseRequest;
  static MEMAllocator m_sAllocator1;
  static MEMAllocator m_sAllocator2;
  static tMeasureFn s_pMeasureFn;
};

tKeyboardManager* GetKeyboard();
