// picture_demo: content pictures through a media item set and the
// full-screen render image, as the game's gallery shows them.  Windowed
// until the window is closed, or headless with a screenshot:
//
//   picture_demo [--headless] [--frames N] [--screenshot FILE.png] [--expect STORED.png]
//                [--aspect 4:3|16:9] [--disc DIR] [--images LIST] [--alpha N]
//                [--input-script FILE]
//
// The disc is the sample disc the build writes (../disc beside the program)
// unless --disc names another.  --images lists the content pictures to load
// (default "64,701,702,703": the stand-by picture and the slideshow's);
// before the first frame the demo waits until none is pending and prints one
// line per picture.  The first loaded one is shown over a dark green clear
// at --alpha (default 255); remote 0's Right and Left slide to the next or
// previous picture from the right or left.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "DB/DBPackage.h"
#include "FE/FEMediaItem.h"
#include "FE/FERenderImage.h"
#include "LoadingManager/LoadingManager.h"
#include "QF2D/QF2D.h"
#include "QFDebug/QFDebug.h"
#include "QFAsset/QFAsset.h"
#include "QFInput/QFInput.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "Support/DemoRun.h"
#include "Support/MainTestHook.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

namespace {

constexpr uint32_t CLEAR_COLOUR = 0x183818FF;

bool ReadImages(const std::string& List, std::vector<int32_t>& rIds) {
  rIds.clear();
  size_t At = 0;
  while (At <= List.size()) {
    const size_t Comma = List.find(',', At);
    const std::string Item = List.substr(At, Comma == std::string::npos ? std::string::npos : Comma - At);
    char* pEnd = nullptr;
    const long Id = std::strtol(Item.c_str(), &pEnd, 10);
    if (Item.empty() || *pEnd || Id < 0 || Id > 0x7FFFFFFF) return false;
    rIds.push_back(static_cast<int32_t>(Id));
    if (Comma == std::string::npos) break;
    At = Comma + 1;
  }
  return !rIds.empty();
}

// The loads run on the loading thread; their assets are finalised on this
// one, as the end of a frame does.
void WaitForPictures(tFEMediaItemSet& rSet) {
  for (;;) {
    g_pLoadingManager->Update();
    tQFAsset::FlushFinaliseList();
    rSet.Update();
    if (!rSet.AreAnyPending()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The next loaded item after (or before) pFrom, round the set; null when
// there is none but pFrom.
tFEMediaItem* NextLoaded(tFEMediaItemSet& rSet, tFEMediaItem* pFrom, bool bForward) {
  tFEMediaItem* p = pFrom;
  for (int32_t i = 0; i < rSet.GetItemCount(); ++i) {
    p = bForward ? rSet.GetNextItem(p) : rSet.GetPrevItem(p);
    if (!p) {
      p = rSet.GetFirstItem();
      if (!bForward)
        while (rSet.GetNextItem(p)) p = rSet.GetNextItem(p);
    }
    if (p == pFrom) return nullptr;
    if (p->IsLoaded()) return p;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  tDemoRun Run("picture_demo", "[--images LIST] [--alpha N] [--input-script FILE]",
               "Remote 0's Right and Left (the arrow keys) slide to the next or previous picture.\n");
  Run.m_Disc = tDemoRun::BesideProgram("../disc");
  std::string Images = "64,701,702,703";
  std::string Script;
  int32_t Alpha = 255;
  bool bBadAlpha = false;
  const int Exit = Run.ReadOptions(argc, argv, [&](int& i, int Count, char** ppArgs) {
    const std::string Option = ppArgs[i];
    if (i + 1 >= Count) return false;
    if (Option == "--images") {
      Images = ppArgs[++i];
    } else if (Option == "--input-script") {
      Script = ppArgs[++i];
    } else if (Option == "--alpha") {
      char* pEnd = nullptr;
      const long Value = std::strtol(ppArgs[++i], &pEnd, 10);
      bBadAlpha = *pEnd || Value < 0 || Value > 255;
      Alpha = static_cast<int32_t>(Value);
    } else {
      return false;
    }
    return true;
  });
  if (Exit >= 0) return Exit;
  std::vector<int32_t> Ids;
  if (!ReadImages(Images, Ids)) return Run.Usage("--images takes picture ids separated by commas");
  if (bBadAlpha) return Run.Usage("--alpha takes a value from 0 to 255");
  if (!Run.PlayInputScript(Script)) return 2;

  if (!Run.StartScreen(10)) return 1;
  // Reports are shown from here on (the development build), those of the
  // loading thread from the frame swap.
  QFDebug_Initialise();
  // The game's start-up: 2D drawing fills the display, and pictures take
  // the crop of the display's aspect.
  MSScreen_EnableWideScreenSquash(false);
  tMainTestHook::SetWideScreen(MSScreen_IsWideScreen());
  Units_SetFPS(60.0f);
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
  // The English content package (the game shell picks the language's; its
  // stand-in here names none).
  std::ifstream In(Run.m_Disc + "/DB/package_1_enGB.dat", std::ios::binary);
  const std::vector<uint8_t> Content((std::istreambuf_iterator<char>(In)), {});
  if (Content.empty() || !tDBPackage::Get().AddFromBuffer(1, Content.data(), static_cast<int32_t>(Content.size()))) {
    std::fprintf(stderr, "picture_demo: no content package on the disc %s\n", Run.m_Disc.c_str());
    return 1;
  }

  tFEMediaItemSet* pSet = new (XQMEM_NORMAL, __LINE__, "picture_demo") tFEMediaItemSet();
  std::vector<tFEMediaItem*> Items;  // null for an id the content does not hold
  for (const int32_t Id : Ids) Items.push_back(pSet->AddImage(Id, true));
  WaitForPictures(*pSet);
  tFEMediaItem* pShown = nullptr;
  for (size_t i = 0; i < Ids.size(); ++i) {
    tFEMediaItem* p = Items[i];
    const int32_t Asked = Ids[i];
    if (!p || !p->IsLoaded())
      std::printf("picture %d: not loaded\n", static_cast<int>(Asked));
    else if (p->GetImageID() != Asked)
      std::printf("picture %d: loaded as %d\n", static_cast<int>(Asked), static_cast<int>(p->GetImageID()));
    else
      std::printf("picture %d: loaded\n", static_cast<int>(Asked));
    if (!pShown && p->IsLoaded()) pShown = p;
  }
  std::fflush(stdout);

  tFERenderImage* pImage = new (XQMEM_NORMAL, __LINE__, "picture_demo") tFERenderImage();
  pImage->SetAlpha(static_cast<uint8_t>(Alpha));
  if (pShown) pImage->SetRenderImage(pShown);
  tQFInput* pInput = tQFInput::Get();
  uint32_t Held = 0;
  for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
    const uint32_t Pressed = pInput->GetUser(0)->ReadInput()->m_Pressed;
    const uint32_t New = Pressed & ~Held;
    Held = Pressed;
    if (pShown && !pImage->IsTransitioning() && (New & (tQFInput::ACTION_RIGHT | tQFInput::ACTION_LEFT))) {
      const bool bForward = (New & tQFInput::ACTION_RIGHT) != 0;
      if (tFEMediaItem* pNext = NextLoaded(*pSet, pShown, bForward)) {
        pImage->BeginImageTransition(pNext, bForward ? tFERenderImage::TRANSITION_FROM_RIGHT
                                                     : tFERenderImage::TRANSITION_FROM_LEFT);
        pShown = pNext;
      }
    }
    g_pLoadingManager->Update();
    pSet->Update();
    pImage->Update();
    QF2D_Clear(CLEAR_COLOUR, 7);
    tFERenderImage::RenderImageFn(nullptr, 0xFFFFFFFF);
    QFScreen_Ready();
  }

  const int Status = Run.Finish();
  QFDelete(pImage);
  QFDelete(pSet);
  tLoadingManager::Shutdown();
  QFInput_DestroyForTests();
  tDemoRun::StopScreen();
  return Status;
}
