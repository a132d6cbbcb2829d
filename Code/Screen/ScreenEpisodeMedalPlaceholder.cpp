// Placeholder of the episode screen's medal table until the episode screen
// is built (it moves there with the screen).
#include "Screen/ScreenEpisode.h"

const char* tScreenEpisode::GetMedal(int32_t Score) {
  if (Score < 0) Score = 0;
  if (Score > 10) Score = 10;
  if (Score <= 3) return "//menu/items/trophy_banana";
  if (Score <= 5) return "//menu/items/trophy_bronze";
  if (Score <= 7) return "//menu/items/trophy_silver";
  if (Score <= 9) return "//menu/items/trophy_gold";
  return "//menu/items/trophy_diamond";
}
