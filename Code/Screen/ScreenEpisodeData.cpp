// The episode screen's answers about an episode: its video, its medal and
// its screen parameter.
#include <cstring>

#include "DB/DBEpisode.h"
#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "QFDebug/QFDebug.h"
#include "Screen/ScreenEpisode.h"

namespace {

// Answers questions about an episode from the content database, keeping no state but one static
// path buffer. The movie search walks the episode's pictures in order and falls back to this
// sting. The two parameter functions are inverses: index 0 travels as 1, which leaves 0 free for
// no episode.
void SetFallbackVideo(char (&rPath)[tScreenEpisode::VIDEO_PATH_SIZE]) {
  std::strncpy(rPath, tScreenEpisode::FALLBACK_VIDEO_PATH, sizeof(rPath) - 1);
  rPath[sizeof(rPath) - 1] = '\0';
}

}  // namespace

const char* tScreenEpisode::GetVideoPathForEpisode(const tDBEpisode* pEpisode) {
  static char s_VideoPath[VIDEO_PATH_SIZE];
  s_VideoPath[0] = '\0';
  const tDBPackage& rDB = tDBPackage::Get();
  const int32_t Count = pEpisode ? pEpisode->GetImageCount() : 0;
  for (int32_t n = 0; n < Count; ++n) {
    const tDBImage* pImage = rDB.GetImageByID(pEpisode->GetImageID(n));
    if (!pImage) continue;
    if (pImage->GetWidth() == 0 && pImage->GetHeight() == 0) {
      QFFAIL("6;Image set to have no width. This means that the .usm is not present. (HACK)!");
      // Provisional: the loop goes on, and a later picture whose movie name can be formed
      // overwrites the sting.
      SetFallbackVideo(s_VideoPath);
      continue;
    }
    if (!pImage->GetHasVideo()) continue;
    // A name that cannot be formed (or does not fit) names no movie.
    if (pImage->GetAssetFilenameForVideo(s_VideoPath, VIDEO_PATH_SIZE)) return s_VideoPath;
    s_VideoPath[0] = '\0';
  }
  if (s_VideoPath[0] == '\0') SetFallbackVideo(s_VideoPath);
  return s_VideoPath;
}

const char* tScreenEpisode::GetMedal(int32_t Score) {
  // Clamping first lets the steps below cover any score: -2 becomes 0 and gives the banana, 4
  // gives bronze, 12 becomes 10 and gives the diamond.
  if (Score < 0) Score = 0;
  if (Score > 10) Score = 10;
  if (Score <= 3) return "//menu/items/trophy_banana";
  if (Score <= 5) return "//menu/items/trophy_bronze";
  if (Score <= 7) return "//menu/items/trophy_silver";
  if (Score <= 9) return "//menu/items/trophy_gold";
  return "//menu/items/trophy_diamond";
}

int32_t tScreenEpisode::EpisodeToParam(const tDBEpisode* pEpisode) {
  if (!pEpisode) return 0;
  const int32_t Index = tDBPackage::Get().GetEpisodeIndex(pEpisode);
  // A negative index means the episode was not found, and it travels as none.
  return Index >= 0 ? Index + 1 : 0;
}

const tDBEpisode* tScreenEpisode::ParamToEpisode(int32_t Param) {
  const tDBPackage& rDB = tDBPackage::Get();
  if (Param < 1 || Param > rDB.GetEpisodeCount()) return nullptr;
  return rDB.GetEpisodeByIndex(Param - 1);
}
