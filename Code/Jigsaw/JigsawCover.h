// The jigsaw's lid: the whole picture laid over the board, fading in and out.
//
//   GetJigsawCover()->FadeCover(false, 2000);        // fade out over 2 s
//   if (GetJigsawCover()->IsFadeComplete()) ...
#pragma once

#include <cstdint>

class JigsawLogic;

class JigsawCover {
 public:
  bool AddCover(JigsawLogic* pJigsaw);
  bool FadeCover(bool bFadeIn, int32_t TimeMs);
  bool IsFadeComplete();
  // Also reports whether the last fade requested was a fade-in.
  bool IsFadeComplete(bool* pbFadeToFullImage);
  void UpdatecoverPosition(JigsawLogic* pJigsaw);
  void RemoveModel();
  void ReleaseCover();
};

JigsawCover* GetJigsawCover();
