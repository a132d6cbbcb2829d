// The globe's unlock announcements over a content package: arbitrary bytes
// read as package 1 (as fuzz_content_package reads them), then unlock events
// of every kind with records the bytes pick queued (up to the queue's 50),
// the display started facing a pin and run on a fake clock at 10 ms a frame
// for at most 20,000 frames.  It must finish (or stand in the series or
// credits stage when the turn home is refused), and never have more icons
// than its list holds.
#include <cstddef>
#include <cstdint>

#include "DB/DBEpisode.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "FuzzGlobe.h"
#include "Support/FakeClock.h"
#include "Support/FreshContent.h"
#include "Support/GlobeMgrTestAccess.h"

namespace {

typedef tGlobeUnlockDisplay tUD;
constexpr int32_t MAX_FRAMES = 20000;
constexpr int32_t MAX_EVENTS = 50;

// The record an event of Type takes, picked by n (null when the content has
// none).
const void* PickRecord(tDBPackage& rDB, int32_t Type, uint32_t n) {
  const int32_t Episodes = rDB.GetEpisodeCount();
  const tDBEpisode* pEpisode = Episodes > 0 ? rDB.GetEpisodeByIndex(static_cast<int32_t>(n % Episodes)) : nullptr;
  switch (Type) {
    case tDBPackage::EpisodeUnlocked:
      return pEpisode;
    case tDBPackage::JigsawPieceUnlocked:
      return pEpisode ? pEpisode->GetPuzzlePieceByIndex(static_cast<int32_t>(n % tDBEpisode::NUM_PUZZLE_UNLOCKS))
                      : nullptr;
    case tDBPackage::CrypticClueCompleted:
      return pEpisode ? pEpisode->GetCrypticClue() : nullptr;
    case tDBPackage::PuzzleUnlocked: {
      const tDBSeries* pSeries = rDB.GetSeriesCount() > 0 ? rDB.GetSeries(0) : nullptr;
      const int32_t Puzzles = pSeries ? pSeries->GetPuzzleCount() : 0;
      return Puzzles > 0 ? pSeries->GetPuzzleByIndex(static_cast<int32_t>(n % Puzzles)) : nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFuzzGlobe s_Globe("orbian-fuzz-unlock-display");
  if (Size > (1u << 22)) return 0;
  if (!FreshContent_Load(pData, Size)) return 0;
  tDBPackage& rDB = tDBPackage::Get();
  tDBPackage::tProgression& rProgression = rDB.GetProgression();
  for (int32_t s = 0; s < rDB.GetSeriesCount(); ++s) rProgression.UnlockAllEpisodesByCheating(rDB.GetSeries(s));
  FakeClock Clock;
  s_Globe.Bind(true);
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();

  // The events: the last bytes of the input pick their kinds and records.
  rProgression.ClearEvents();
  const size_t Events = Size < static_cast<size_t>(MAX_EVENTS) ? Size : static_cast<size_t>(MAX_EVENTS);
  for (size_t i = 0; i < Events; ++i) {
    const uint8_t b = pData[Size - 1 - i];
    const int32_t Type = b % 8;
    rProgression.EnqueueEvent(static_cast<tDBPackage::tUnlockEventType>(Type), PickRecord(rDB, Type, b / 8u));
  }
  const uint8_t First = Size > 0 ? pData[0] : 0;
  const int32_t Pins = pGlobe->GetNumPoints();
  tGlobeMgrTestAccess::NearestTarget(pGlobe) = (First & 0x80) || Pins <= 0 ? -1 : First % Pins;
  pGlobe->StartUnlockDisplay(static_cast<tUD::tPuzzleUnlock>(First % 4));

  const tUD& rUD = tGlobeMgrTestAccess::UnlockDisplay(pGlobe);
  for (int32_t f = 0; f < MAX_FRAMES && !pGlobe->HasUnlockDisplayFinished(); ++f) {
    Clock.AdvanceMilliseconds(10);
    pGlobe->UpdateGlobe(false, true);
    if (rUD.m_nAnimatingIcons < 0 || rUD.m_nAnimatingIcons > tUD::MAX_ICONS) __builtin_trap();
  }
  if (!pGlobe->HasUnlockDisplayFinished() && rUD.m_eState != tUD::UNLOCK_STATE_SERIES &&
      rUD.m_eState != tUD::UNLOCK_STATE_CREDITS)
    __builtin_trap();
  rProgression.ClearEvents();
  return 0;
}
