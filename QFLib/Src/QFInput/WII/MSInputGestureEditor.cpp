// The gesture editor of the development tools: a modal loop that records
// gestures with user 0's remote, averages accepted ones, edits them value by
// value and saves them.
#include <cstdio>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QF2D/QF2D.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "QFInput/MSInput.h"
#include "QFInput/QFInput.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"

// Runs a blocking loop on user 0's remote in which finished gestures are accepted, averaged,
// edited and written to disc. Polling fills m_Samples; accepting copies them into a stored
// gesture, directly or through a list of recent ones, and saving writes that stored copy. Edits
// change m_Samples, so they reach a file once the gesture is accepted after editing. IgnoreSamples
// is shared by all recorders and keeps polling from overwriting the samples during an edit. The
// save counter lives on between calls.
int32_t tMSInputGestureRecorder::s_SaveCounter = 0;

namespace {

constexpr int32_t AVERAGE_COUNT = 64;
// The edit cursor runs through all x values, then all y, then all z, so one index covers the whole
// gesture.
constexpr int32_t EDIT_VALUES = 3 * MSINPUT_GESTURE_SAMPLES;
constexpr float EDIT_STEP = 0.005f;
constexpr uint32_t SAVED_NOTICE_MS = 1000;
// Gesture numbers run to three digits in the file name.
constexpr int32_t MAX_GESTURE_FILES = 1000;
constexpr uint32_t AXIS_COLOURS[3] = {0xFF4040FF, 0x40FF40FF, 0x4080FFFF};
constexpr uint32_t BOX_COLOUR = 0x808080FF;

typedef float tGesture[MSINPUT_GESTURE_SAMPLES][3];

bool AllZero(const tGesture& g) {
  for (const auto& Sample : g)
    for (float v : Sample)
      if (v != 0.0f) return false;
  return true;
}

// The 64 gestures accepted last in averaging mode, oldest first.
struct tAverageList {
  tGesture m_Gestures[AVERAGE_COUNT];
  int32_t m_Count = 0;

  void Add(const tGesture& g) {
    if (m_Count == AVERAGE_COUNT) {
      // The 63 newer gestures move down one slot, dropping the oldest. Source and target overlap,
      // so memcpy would not do.
      std::memmove(m_Gestures[0], m_Gestures[1], sizeof(tGesture) * (AVERAGE_COUNT - 1));
      --m_Count;
    }
    std::memcpy(m_Gestures[m_Count++], g, sizeof(tGesture));
  }
  // Each gesture is divided by the count before it is added: 0.4 and 0.8 give 0.2 + 0.4 = 0.6. An
  // empty list leaves Out at zero without dividing.
  void Average(tGesture& Out) const {
    std::memset(Out, 0, sizeof(tGesture));
    for (int32_t k = 0; k < m_Count; ++k)
      for (int32_t i = 0; i < MSINPUT_GESTURE_SAMPLES; ++i)
        for (int32_t Axis = 0; Axis < 3; ++Axis) Out[i][Axis] += m_Gestures[k][i][Axis] / m_Count;
  }
};

const char* SpriteOf(tQFInput::tUser* pUser, tQFInput::tAction Action) { return pUser->ActionToSpriteName(Action); }

}  // namespace

// Writes the sample count, three axis flags and then the chosen axes, interleaved by sample, all
// big-endian. Returns false on null samples, when the numbers run out, or when creating or writing
// fails.
bool tMSInputGestureRecorder::SaveGesture(const float (*pSamples)[3], bool bSaveX, bool bSaveY, bool bSaveZ) {
  if (!pSamples) return false;
  char Name[64];
  // The search goes on from the counter and steps over existing files instead of overwriting them;
  // counter 7 gives gesture_007.ges. Numbers below the counter are not tried again, even if their
  // files have been deleted.
  for (; s_SaveCounter < MAX_GESTURE_FILES; ++s_SaveCounter) {
    std::snprintf(Name, sizeof(Name), "gestures/temp/gesture_%03d.ges", static_cast<int>(s_SaveCounter));
    if (!QFFile_Exists(Name)) break;
  }
  if (s_SaveCounter >= MAX_GESTURE_FILES) {
    QFFAIL("Every gesture file number is taken: clear gestures/temp");
    return false;
  }
  const uint32_t File = QFFile_Create(Name);
  if (File == 0) {
    QFFAILF("The gesture file %s could not be created", Name);
    return false;
  }
  const bool abSave[3] = {bSaveX, bSaveY, bSaveZ};
  // Sized for all three axes. A skipped axis leaves its bytes out, so the written size is taken
  // from p.
  uint8_t Buffer[MSINPUT_GESTURE_FILE_HEADER + MSINPUT_GESTURE_SAMPLES * 3 * 4];
  uint8_t* p = Buffer;
  ByteOrder_StoreBE32(p, MSINPUT_GESTURE_SAMPLES);
  p += 4;
  for (bool bSave : abSave) {
    ByteOrder_StoreBE32(p, bSave ? 1u : 0u);
    p += 4;
  }
  for (int32_t i = 0; i < MSINPUT_GESTURE_SAMPLES; ++i)
    for (int32_t Axis = 0; Axis < 3; ++Axis) {
      if (!abSave[Axis]) continue;
      uint32_t Bits;
      std::memcpy(&Bits, &pSamples[i][Axis], sizeof(Bits));
      ByteOrder_StoreBE32(p, Bits);
      p += 4;
    }
  const int32_t Size = static_cast<int32_t>(p - Buffer);
  // The disc layer answers the records written (the whole buffer is one),
  // 0 on a failure.
  const bool bWritten = QFFile_WriteBytes(File, Buffer, Size) != 0;
  QFFile_CloseCreate(File);
  QFASSERTF(bWritten, "The gesture file %s could not be written whole", Name);
  ++s_SaveCounter;
  return bWritten;
}

// Plots values around a middle line, +1 on the top edge and -1 on the bottom: with Y 120 and
// Height 200, 0.5 lies at 220 - 50 = 170. Larger values are drawn outside the box.
void tMSInputGestureRecorder::RenderSampling(const float (*pSamples)[3], int32_t Count, float X, float Y,
                                             float Width, float Height, const char* pLabel) {
  const tQF2DCoord Corners[4] = {{X, Y}, {X + Width, Y}, {X + Width, Y + Height}, {X, Y + Height}};
  for (int32_t i = 0; i < 4; ++i) QF2D_PlotLine(&Corners[i], &Corners[(i + 1) % 4], BOX_COLOUR, 1.0f);
  const float Middle = Y + Height * 0.5f;
  const tQF2DCoord Left = {X, Middle}, Right = {X + Width, Middle};
  QF2D_PlotLine(&Left, &Right, BOX_COLOUR, 1.0f);
  if (pSamples && Count > 1) {
    const float Step = Width / static_cast<float>(Count - 1);
    for (int32_t Axis = 0; Axis < 3; ++Axis)
      for (int32_t i = 0; i + 1 < Count; ++i) {
        const tQF2DCoord From = {X + Step * i, Middle - pSamples[i][Axis] * Height * 0.5f};
        const tQF2DCoord To = {X + Step * (i + 1), Middle - pSamples[i + 1][Axis] * Height * 0.5f};
        QF2D_PlotLine(&From, &To, AXIS_COLOURS[Axis], 2.0f);
      }
  }
  float TextY = QFFont_DrawString(X, Y + Height + 4.0f, "%s", pLabel ? pLabel : "");
  QFFont_DrawString(X, TextY, "x  y  z");
}

void tMSInputGestureRecorder::RecordGesture(bool bAverage, bool bSaveX, bool bSaveY, bool bSaveZ) {
  tQFInput* pInput = tQFInput::Get();
  tQFInput::tUser* pUser = pInput ? pInput->GetUser(0) : nullptr;
  if (!pUser) return;
  // Static, so gestures accepted in an earlier call still count in the average, while Stored
  // starts at zero with each call.
  static tAverageList s_Average;
  tGesture Stored = {};
  // bAllReleased starts false so that a button still held on entry is not taken as a press.
  bool bRecording = false, bEditing = false, bAllReleased = false;
  int32_t Cursor = 0;
  for (;;) {
    const uint32_t Pressed = pUser->ReadInput()->m_Pressed;
    // A press counts only after a frame with everything released.
    const uint32_t Presses = bAllReleased ? Pressed : 0;
    bAllReleased = Pressed == 0;
    if (Presses & tQFInput::ACTION_BUTTON1) {
      bRecording = !bRecording;
      if (bRecording) {
        bEditing = false;
        IgnoreSamples = false;
      }
    }
    if (Presses & tQFInput::ACTION_START) {
      bEditing = !bEditing;
      if (bEditing) bRecording = false;
      // PollGestures returns early while this is set, so a new gesture cannot clear m_Samples
      // under the cursor. After editing, the changed values stay until the next gesture starts.
      IgnoreSamples = bEditing;
    }
    if (Presses & tQFInput::ACTION_BUTTON2) break;
    // The recorder zeroes the running count when a gesture ends but keeps the total, so this pair
    // tells a finished gesture from one still running.
    const bool bFinished = m_TotalSamplesRecorded > 0 && m_NumSamplesRecorded == 0;
    if (!bEditing && bFinished && (Presses & tQFInput::ACTION_WINGLEFT)) {
      tGesture Current;
      std::memcpy(Current, m_Samples, sizeof(Current));
      if (bAverage) {
        s_Average.Add(Current);
        s_Average.Average(Stored);
      } else {
        std::memcpy(Stored, Current, sizeof(Stored));
      }
    }
    if (Presses & tQFInput::ACTION_WINGRIGHT) {
      if (AllZero(Stored)) {
        QFFAIL("The stored gesture is all zero: accept a gesture before saving");
      } else if (SaveGesture(Stored, bSaveX, bSaveY, bSaveZ)) {
        const uint32_t Start = QFSys_GetTime();
        while (QFSys_TimeDiff(Start, QFSys_GetTime()) < SAVED_NOTICE_MS) {
          MSScreen_Set2D(true, true);
          QFFont_DrawString(320.0f - 48.0f, 232.0f, "Gesture Saved");
          QFScreen_Ready();
        }
        break;
      }
    }
    if (bEditing) {
      // Bound before the cursor moves, so a change in the same frame acts on the old position. A
      // Cursor of MSINPUT_GESTURE_SAMPLES is the first y value: remainder 0, quotient 1.
      float& rValue = m_Samples[Cursor % MSINPUT_GESTURE_SAMPLES][Cursor / MSINPUT_GESTURE_SAMPLES];
      if (Presses & tQFInput::ACTION_LEFT) Cursor = Cursor == 0 ? EDIT_VALUES - 1 : Cursor - 1;
      if (Presses & tQFInput::ACTION_RIGHT) Cursor = Cursor == EDIT_VALUES - 1 ? 0 : Cursor + 1;
      if (Presses & tQFInput::ACTION_STOP) rValue = 0.0f;
      // Value changes act every frame the button is held.
      if (Pressed & tQFInput::ACTION_UP) rValue = rValue - EDIT_STEP < -1.0f ? -1.0f : rValue - EDIT_STEP;
      if (Pressed & tQFInput::ACTION_DOWN) rValue += EDIT_STEP;
    }
    // The frame.
    MSScreen_Set2D(true, true);
    char Help[512];
    std::snprintf(Help, sizeof(Help),
                  "{controller/%s} Record: %s {controller/%s} Edit: %s {controller/%s} Clear {controller/%s} Back "
                  "{controller/%s} Accept {controller/%s} Save",
                  SpriteOf(pUser, tQFInput::ACTION_BUTTON1), bRecording ? "ON" : "OFF",
                  SpriteOf(pUser, tQFInput::ACTION_START), bEditing ? "ON" : "OFF",
                  SpriteOf(pUser, tQFInput::ACTION_STOP), SpriteOf(pUser, tQFInput::ACTION_BUTTON2),
                  SpriteOf(pUser, tQFInput::ACTION_WINGLEFT), SpriteOf(pUser, tQFInput::ACTION_WINGRIGHT));
    float TextY = QFFont_DrawString(40.0f, 40.0f, "%s", Help);
    QFFont_DrawString(40.0f, TextY, "Gestures Saved To \"cd\\wii\\gestures\\temp\" - directory must exist!");
    // The total can grow up to MSINPUT_GESTURE_MAX_SAMPLES while a gesture runs, so the count is
    // capped at the normalised length.
    RenderSampling(m_Samples, m_TotalSamplesRecorded < MSINPUT_GESTURE_SAMPLES ? m_TotalSamplesRecorded
                                                                                : MSINPUT_GESTURE_SAMPLES,
                   60.0f, 120.0f, 240.0f, 200.0f, "Current Gesture");
    RenderSampling(Stored, MSINPUT_GESTURE_SAMPLES, 340.0f, 120.0f, 240.0f, 200.0f, "Stored Gesture");
    if (bEditing) {
      // Uses the left edge, width and spacing of the Current Gesture box, so the line stands on
      // the edited sample.
      const float X = 60.0f + 240.0f * static_cast<float>(Cursor % MSINPUT_GESTURE_SAMPLES) /
                                   (MSINPUT_GESTURE_SAMPLES - 1);
      const tQF2DCoord Top = {X, 120.0f}, Bottom = {X, 320.0f};
      QF2D_PlotLine(&Top, &Bottom, AXIS_COLOURS[Cursor / MSINPUT_GESTURE_SAMPLES], 1.0f);
    }
    QFScreen_Ready();
  }
  // Leaving during an edit would otherwise keep every recorder ignoring its samples.
  IgnoreSamples = false;
}
