// The box rule of the intro pictures, apart from the intro itself: the
// engine's first intro screen is sized by it too.
#include "Main/Main.h"
#include "Main/StartUp.h"
#include "QFScreen/MSScreenRecord.h"

void tStartUp::SetUpBox(tQF2DBox& rBox, tQFBitmap*, int32_t Width, int32_t Height) {
  const int32_t HalfScreenW = __QFScreen.Width / 2, HalfScreenH = __QFScreen.Height / 2;
  const float DisplayAspect = tMain::RunningInWideScreen() ? 16.0f / 9.0f : 4.0f / 3.0f;
  // Guards against a screen or picture without size (callers pass such
  // pictures over): the display's own proportions stand in.
  const float ScreenAspect =
      HalfScreenH > 0 ? static_cast<float>(HalfScreenW) / static_cast<float>(HalfScreenH) : DisplayAspect;
  const float Correction = DisplayAspect / ScreenAspect;
  const float PictureAspect =
      Width > 0 && Height > 0 ? static_cast<float>(Width) / static_cast<float>(Height) : DisplayAspect;
  float HalfWidth, HalfHeight;
  if (DisplayAspect <= PictureAspect) {
    HalfHeight = static_cast<float>(HalfScreenH);
    HalfWidth = static_cast<float>(HalfScreenH) * PictureAspect / Correction;
  } else {
    HalfWidth = static_cast<float>(HalfScreenW);
    HalfHeight = static_cast<float>(HalfScreenW) / PictureAspect * Correction;
  }
  rBox.Set(320.0f - HalfWidth, 240.0f - HalfHeight, 320.0f + HalfWidth, 240.0f + HalfHeight);
}
