// An input user: its mapping, the assembly of its record once a frame, the
// soak-test input, the remote debug record and playback, and the rumble.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugRemote.h"
#include "QFInput/MSInput.h"
#include "QFInput/QFInputI.h"
#include "QFInput/Shared/QFInputInternal.h"
#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFTrig.h"
#include "QFSys/QFSys.h"

namespace {

// A digital input counts as pressed above this analogue value.
constexpr float PRESS_THRESHOLD = 0.1f;

// The soak test's generated input for user 0 (registry "soaktest").
struct tDebugAutoInput {
  bool m_On = false;
  // Counts the reads for which the chosen moves stay held. SoakTest clears the moves when it
  // reaches 0 and draws new ones once it falls below 0.
  int32_t m_MoveTimer = 0;
  uint32_t m_MoveButton = 0;
  int32_t m_ButtonTimer = 0;
  uint32_t m_Button = 0;
  // Shared by buttons and moves: whichever was drawn last sets the value for both.
  float m_AnalogueValue = 0.0f;
  uint32_t m_Seed = 0;
  // Reads still to wait: -1 is off, 0 generates input now, and a larger value drops by one on each
  // of user 0's assembled reads.
  int32_t m_Delay = -1;
};
tDebugAutoInput s_AutoInput;
bool s_bSoakRead = false;
int32_t s_SoakRegistry = -1;
// Kept between choices, so that a direction tends to repeat until ChooseMoves draws a new one.
int32_t s_MoveIndex = 0;

// The order is a weighting: ChooseButtons reaches low indices far more often, so SELECT comes up
// much more than the entries near the end.
constexpr uint32_t s_SoakButtons[18] = {
    tQFInput::ACTION_SELECT,    tQFInput::ACTION_BACK,       tQFInput::ACTION_BUTTON1,  tQFInput::ACTION_BUTTON2,
    tQFInput::ACTION_BUTTON3,   tQFInput::ACTION_BUTTON4,    tQFInput::ACTION_WINGLEFT, tQFInput::ACTION_WINGRIGHT,
    tQFInput::ACTION_START,     tQFInput::ACTION_BUTTON5,    tQFInput::ACTION_BUTTON6,  tQFInput::ACTION_BUTTON7,
    tQFInput::ACTION_BUTTON8,   tQFInput::ACTION_WINGLLEFT,  tQFInput::ACTION_WINGLRIGHT, tQFInput::ACTION_STOP,
    tQFInput::ACTION_STICK,     tQFInput::ACTION_STICK2};
constexpr uint32_t s_SoakMoves[8] = {tQFInput::ACTION_UP,   tQFInput::ACTION_DOWN,   tQFInput::ACTION_LEFT,
                                     tQFInput::ACTION_RIGHT, tQFInput::ACTION_UP2,   tQFInput::ACTION_DOWN2,
                                     tQFInput::ACTION_LEFT2, tQFInput::ACTION_RIGHT2};

int32_t Draw() { return QFAlgebra_StdRand(); }

// Long runs grow rarer by about half with each further count. Callers use this to make large
// numbers of buttons, or a change of direction, uncommon.
int32_t CountOddDraws() {
  int32_t n = 0;
  while (Draw() & 1) ++n;
  return n;
}

// Draws a set of buttons and how long to hold them. Odd counts round down, so a count of 0 or 1
// presses nothing and 5 gives two draws, which may name the same button.
void ChooseButtons(tDebugAutoInput& r) {
  const int32_t n = CountOddDraws() / 2;
  r.m_ButtonTimer = 1;
  for (int32_t i = 0; i < n; ++i) {
    // Each remainder of 2 adds 2 to k, and the first 0 or 1 ends the run. Remainders 2, 2, 1 give
    // 4 + 1 - 2 = 3, which is BUTTON2; a lone 1 gives -1, the long hold; a lone 0 gives -2, which
    // is raised to 0.
    int32_t k = 0;
    int32_t Rem = Draw() % 3;
    while (Rem == 2) {
      k += 2;
      Rem = Draw() % 3;
    }
    k = k + Rem - 2;
    if (k < -1) k = 0;
    // A very long run would index past the 18 entries, so it is replaced by an even draw over the
    // table.
    if (k > 17) k = Draw() % 18;
    // No button is added here; the set drawn so far, perhaps empty, is held for at least 50 reads.
    if (k == -1)
      r.m_ButtonTimer = 50;
    else
      r.m_Button |= s_SoakButtons[k];
  }
  // The value can lie below PRESS_THRESHOLD, which is why SoakTest also sets the pressed bits
  // itself.
  r.m_AnalogueValue = QFAlgebra_RndF(1.0f);
  while (Draw() % 3 != 0) ++r.m_ButtonTimer;
}

// Works like ChooseButtons, but adds directions. The same direction is added again unless three or
// more odd draws in a row ask for a new one.
void ChooseMoves(tDebugAutoInput& r) {
  int32_t NonZero = 0;
  while (QFAlgebra_Rnd(2) != 0) ++NonZero;
  const int32_t n = NonZero / 2;
  for (int32_t i = 0; i < n; ++i) {
    if (CountOddDraws() > 2) {
      s_MoveIndex = Draw() % 5;
      // The first draw favours the first four directions; only a 4 leads to the second draw, which
      // can also reach the second stick.
      if (s_MoveIndex == 4) s_MoveIndex = Draw() % 7;
    }
    r.m_MoveButton |= s_SoakMoves[s_MoveIndex];
  }
  r.m_AnalogueValue = QFAlgebra_RndF(1.0f);
  r.m_MoveTimer = 1;
  while (Draw() % 3 != 0) ++r.m_MoveTimer;
}

// Generated input for user 0 while no real input has been seen for the
// registry's number of reads.
void SoakTest(tQFInput::tReadData& rData) {
  tDebugAutoInput& r = s_AutoInput;
  // Input is not examined while the delay runs; the check for real input below happens on the
  // first read after it reaches 0.
  if (r.m_Delay != 0 && r.m_Delay != -1) {
    --r.m_Delay;
    return;
  }
  bool bReal = rData.m_Pressed != 0;
  for (int32_t i = 0; i < tQFInput::NUM_DIGITAL; ++i)
    if (rData.m_AnalogueValues[i] > PRESS_THRESHOLD) bReal = true;
  // Real input restarts the wait. With a registry value of 0 the delay stays 0, so generated input
  // is added on top of the real input.
  if (bReal) r.m_Delay = s_SoakRegistry;
  if (r.m_Delay != 0) return;
  // The generator is shared with the rest of the program, so the soak test restarts it from its
  // own saved seed on each generated read. Its sequence then does not depend on how often others
  // draw in between.
  QFAlgebra_StdSRand(r.m_Seed);
  Draw();
  r.m_Seed = static_cast<uint32_t>(Draw());
  // A timer of 3 holds the buttons for three reads counting the one that drew them. The fourth
  // read brings it to 0 and releases them, and the fifth brings it to -1 and draws again, so there
  // is one released read between two sets.
  if (--r.m_ButtonTimer <= 0) r.m_Button = 0;
  if (r.m_ButtonTimer < 0) ChooseButtons(r);
  rData.m_Pressed |= r.m_Button;
  if (--r.m_MoveTimer <= 0) r.m_MoveButton = 0;
  if (r.m_MoveTimer < 0) ChooseMoves(r);
  // START is sent without any direction; the dropped moves do not return until the next draw.
  if (r.m_Button & tQFInput::ACTION_START) r.m_MoveButton = 0;
  for (int32_t i = 0; i < tQFInput::NUM_DIGITAL; ++i)
    if ((r.m_MoveButton | r.m_Button) & (1u << i)) rData.m_AnalogueValues[i] = r.m_AnalogueValue;
  // Set directly, since the analogue value alone may be too small for Assemble to count as a
  // press.
  rData.m_Pressed |= r.m_MoveButton;
}

void ReadSoakSetting() {
  // The registry is read once, at the first assembled read; a later change has no effect until
  // QFInput_ResetUserStatics.
  if (s_bSoakRead) return;
  s_bSoakRead = true;
  s_SoakRegistry = QFSys_GetRegInt("soaktest", -1);
  // -1 is off and 0 or more a delay; a value below -1 would count down for
  // ever, so it switches nothing on.
  if (s_SoakRegistry < -1) {
    QFFAILF("The registry value soaktest is %d: -1 is off, 0 or more a delay in reads", s_SoakRegistry);
    s_SoakRegistry = -1;
  }
  s_AutoInput.m_On = s_SoakRegistry != -1;
  s_AutoInput.m_Delay = s_SoakRegistry;
}

// Drops the fraction, so 40.7 becomes 40. The negated test also turns a NaN into 0, which a plain
// comparison with 0 would let through.
uint8_t DeadZoneByte(float DeadZone) {
  // A float outside the byte's range has no defined conversion.
  if (!(DeadZone > 0.0f)) return 0;
  if (DeadZone > 255.0f) return 255;
  return static_cast<uint8_t>(DeadZone);
}

// Adds a quarter of the 4096-step turn and wraps to 0 to 4095: 3500 + 1024 = 4524 becomes 428. The
// mask also brings a negative sum into range.
int32_t AngleOf(float X, float Y) { return (QFTrig_ATan2(Y, X) + 1024) & 4095; }

float OffsetOf(float X, float Y) {
  const float Offset = std::sqrt(X * X + Y * Y);
  return Offset > 1.0f ? 1.0f : Offset;
}

#if !ORBIAN_RELEASE_BUILD
// The remote debug link's records: the last read sent (shared by every user)
// and the last read played back.
tQFInput::tReadData s_LastRecorded;
bool s_bRecordedOnce = false;
tQFInput::tReadData s_LastPlayedBack;

// Both values share one type, so the compiler picks the tRemoteValue constructor that fits the
// field. StoreValue must read the matching member back.
template <typename T>
void SendIfChanged(tRemoteType Type, T Now, T Was) {
  if (Now != Was) tQFDebugRemote::Get().m_Record.Send(Type, tRemoteValue(Now));
}

// Sends a start mark for each read and then only the fields that differ from the last read sent.
// As that last read is shared by all users, playback depends on users being read in the same order
// as in the recording.
void RecordRead(const tQFInput::tReadData& r) {
  tQFDebugRemote::tRecord& Record = tQFDebugRemote::Get().m_Record;
  if (!Record.IsActive()) return;
  if (!s_bRecordedOnce) {
    s_LastRecorded = r;
    s_bRecordedOnce = true;
  }
  const tQFInput::tReadData& w = s_LastRecorded;
  Record.Send(RT_INPUT_START, tRemoteValue(0.0f));
  SendIfChanged(RT_INPUT_DEADZONE1, r.m_DeadZone1, w.m_DeadZone1);
  SendIfChanged(RT_INPUT_DEADZONE2, r.m_DeadZone2, w.m_DeadZone2);
  SendIfChanged(RT_INPUT_ANALOGUEBUTTONRANGE, r.m_AnalogueButtonRange, w.m_AnalogueButtonRange);
  SendIfChanged(RT_INPUT_PADDING, r.m_Flags, w.m_Flags);
  SendIfChanged(RT_INPUT_PRESSED, r.m_Pressed, w.m_Pressed);
  SendIfChanged(RT_INPUT_ANGLE, r.m_Angle, w.m_Angle);
  SendIfChanged(RT_INPUT_OFFSET, r.m_Offset, w.m_Offset);
  SendIfChanged(RT_INPUT_ANGLE2, r.m_Angle2, w.m_Angle2);
  SendIfChanged(RT_INPUT_OFFSET2, r.m_Offset2, w.m_Offset2);
  SendIfChanged(RT_INPUT_XOFFSET, r.m_XOffset, w.m_XOffset);
  SendIfChanged(RT_INPUT_YOFFSET, r.m_YOffset, w.m_YOffset);
  SendIfChanged(RT_INPUT_XOFFSET2, r.m_XOffset2, w.m_XOffset2);
  SendIfChanged(RT_INPUT_YOFFSET2, r.m_YOffset2, w.m_YOffset2);
  for (int32_t i = 0; i < tQFInput::NUM_DIGITAL; ++i)
    SendIfChanged(static_cast<tRemoteType>(RT_INPUT_ANALOGUEVALUE0 + i), r.m_AnalogueValues[i],
                  w.m_AnalogueValues[i]);
  s_LastRecorded = r;
}

// The counterpart of RecordRead: a field added there needs a case here with the same value member.
// Kinds that are not known are ignored.
void StoreValue(tQFInput::tReadData& r, tRemoteType Type, const tRemoteValue& Value) {
  switch (Type) {
    case RT_INPUT_DEADZONE1:
      r.m_DeadZone1 = static_cast<uint8_t>(Value.m_UInt);
      break;
    case RT_INPUT_DEADZONE2:
      r.m_DeadZone2 = static_cast<uint8_t>(Value.m_UInt);
      break;
    case RT_INPUT_ANALOGUEBUTTONRANGE:
      r.m_AnalogueButtonRange = static_cast<uint8_t>(Value.m_UInt);
      break;
    case RT_INPUT_PADDING:
      r.m_Flags = static_cast<uint8_t>(Value.m_UInt);
      break;
    case RT_INPUT_PRESSED:
      r.m_Pressed = Value.m_UInt;
      break;
    case RT_INPUT_ANGLE:
      r.m_Angle = Value.m_Int;
      break;
    case RT_INPUT_OFFSET:
      r.m_Offset = Value.m_Float;
      break;
    case RT_INPUT_ANGLE2:
      r.m_Angle2 = Value.m_Int;
      break;
    case RT_INPUT_OFFSET2:
      r.m_Offset2 = Value.m_Float;
      break;
    case RT_INPUT_XOFFSET:
      r.m_XOffset = Value.m_Float;
      break;
    case RT_INPUT_YOFFSET:
      r.m_YOffset = Value.m_Float;
      break;
    case RT_INPUT_XOFFSET2:
      r.m_XOffset2 = Value.m_Float;
      break;
    case RT_INPUT_YOFFSET2:
      r.m_YOffset2 = Value.m_Float;
      break;
    default:
      if (Type >= RT_INPUT_ANALOGUEVALUE0 && Type <= RT_INPUT_ANALOGUEVALUE25)
        r.m_AnalogueValues[Type - RT_INPUT_ANALOGUEVALUE0] = Value.m_Float;
      break;
  }
}

// Replaces the live record while playback is active. It starts from the last record played,
// because the stream holds only changes; if no start mark is next, that record is repeated as it
// was.
void PlayBackRead(tQFInput::tReadData& r) {
  tQFDebugRemote::tPlayback& Playback = tQFDebugRemote::Get().m_Playback;
  if (!Playback.IsActive()) return;
  r = s_LastPlayedBack;
  tRemoteType Type = RT_INPUT_START;
  if (Playback.Peek(Type) && Type == RT_INPUT_START) {
    tRemoteValue Value;
    Playback.Get(Type, Value);
    // The read's values run until the next read's start (or another kind).
    while (Playback.Peek(Type) && Type >= RT_INPUT_RETRIEVE && Type <= RT_INPUT_ANALOGUEVALUE25) {
      // StoreValue has no case for this kind, so the loop relies on Get to write the kind of the
      // fetched value back into Type.
      Type = RT_INPUT_RETRIEVE;
      // Leaving here matters: a value that can be peeked but not fetched would otherwise keep the
      // loop running for ever.
      if (!Playback.Get(Type, Value)) break;
      StoreValue(r, Type, Value);
    }
  }
  s_LastPlayedBack = r;
}
#endif

}  // namespace

// Clearing s_bSoakRead makes the next assembled read fetch the registry value again.
void QFInput_ResetUserStatics() {
  s_AutoInput = tDebugAutoInput();
  s_bSoakRead = false;
  s_SoakRegistry = -1;
  s_MoveIndex = 0;
#if !ORBIAN_RELEASE_BUILD
  s_LastRecorded = tQFInput::tReadData();
  s_bRecordedOnce = false;
  s_LastPlayedBack = tQFInput::tReadData();
#endif
}

// -1 stands for no link, no port and no raw control.
tUserI::tUserI() {
  for (int32_t& Link : m_Linked) Link = -1;
  for (int32_t& Port : m_PortIndices) Port = -1;
  for (int32_t& Raw : m_RawMap) Raw = -1;
}

tUserI::~tUserI() = default;

// The manager pointer must be set first, as tQFInputI's constructor does; without it no port is
// attached and the user reads nothing. Calling this again rebuilds ports, raw indices and links
// from nothing.
void tUserI::SetMapping(const tQFInput::tMappingArray& rMapping) {
  // The mapping, with every port and raw index cleared.
  m_Mapping = rMapping;
  for (int32_t& Port : m_PortIndices) Port = -1;
  for (int32_t& Raw : m_RawMap) Raw = -1;
  m_NumPorts = 0;
  // The ports the mapping names.
  bool abUsed[tQFInput::NUM_PORTS] = {};
  for (int32_t i = 0; i < tQFInput::NUM_INDICES; ++i) {
    const tQFInput::tMapping& rEntry = m_Mapping.m_Map[i];
    if (rEntry.m_Port < 0 || rEntry.m_Port >= tQFInput::NUM_PORTS) {
      QFFAILF("Mapping entry %d names port %d; ports run from 0 to 15", i, static_cast<int>(rEntry.m_Port));
      continue;
    }
    // An unmapped entry does not attach its port, so a port named only by such entries is not read
    // at all.
    if (rEntry.m_ID != tQFInput::ID_NONE) abUsed[rEntry.m_Port] = true;
  }
  // Each used port fills its entries' raw masks.
  for (int32_t Port = 0; Port < tQFInput::NUM_PORTS; ++Port) {
    if (!abUsed[Port] || !m_pQFInputI) continue;
    tQFInput::tPort* pPort = m_pQFInputI->m_pMSInput ? m_pQFInputI->GetPort(Port) : nullptr;
    if (!pPort) continue;
    pPort->SetRawMapping(m_Mapping, m_RawMap, Port);
    // Ports are stored in rising order and once each, however many entries name them.
    m_PortIndices[m_NumPorts++] = Port;
  }
  // Links between the analogue half-axes and the digital inputs.
  for (int32_t& Link : m_Linked) Link = -1;
  for (int32_t k = 0; k < 4; ++k) {
    // These are defaults. A mapped half-axis that shares its control with a digital entry is
    // linked to that entry instead, and where several match, the highest digital index wins.
    m_Linked[k] = k;                                   // analogue left ... down: d-pad LEFT ... DOWN
    m_Linked[4 + k] = tQFInput::INDEX_LEFT2 + k;       // analogue left2 ... down2: LEFT2 ... DOWN2
  }
  // Entries that name one control of one port are linked.  Two unmapped
  // entries name no control: linking them would hand a stick's half-axis to
  // an unmapped button (the last one, ACTION_STICK2) and press it.
  for (int32_t g = 0; g < tQFInput::NUM_DIGITAL; ++g)
    for (int32_t m = tQFInput::NUM_DIGITAL; m < tQFInput::NUM_INDICES; ++m)
      if (m_Mapping.m_Map[m].m_ID != tQFInput::ID_NONE && m_Mapping.m_Map[g].m_ID == m_Mapping.m_Map[m].m_ID &&
          m_Mapping.m_Map[g].m_Port == m_Mapping.m_Map[m].m_Port)
        m_Linked[m - tQFInput::NUM_DIGITAL] = g;
  // Only half-axes beyond the first eight can still be without a link here. They are linked to
  // their own index, which lies outside the digital range and so never sets a pressed bit.
  for (int32_t m = tQFInput::NUM_DIGITAL; m < tQFInput::NUM_INDICES; ++m)
    if (m_Mapping.m_Map[m].m_ID != tQFInput::ID_NONE && m_Linked[m - tQFInput::NUM_DIGITAL] == -1)
      m_Linked[m - tQFInput::NUM_DIGITAL] = m;
}

// Assembles at most once a frame: the flag set by Assemble holds until PostPoll clears it at the
// frame's end. The record belongs to the user and is overwritten by the next assembly, so callers
// that compare frames must copy it.
tQFInput::tReadData* tUserI::ReadInput() {
  if (m_pQFInputI && m_pQFInputI->GetReadFlag(m_UserID)) return &m_ReadData;
  // Marks the main thread as busy, so that an assertion raised during the assembly reads the
  // remotes directly and does not start another poll.
  QFInput_EnterPoll();
  Assemble();
  QFInput_LeavePoll();
  return &m_ReadData;
}

// Builds the record in a fixed order: ports, half-axes, soak input, links, offsets, angles,
// pressed bits, then recording and playback. Each step uses what the earlier ones left in the
// record.
void tUserI::Assemble() {
  tQFInput::tReadData& r = m_ReadData;
  // The soak test's setting.
  ReadSoakSetting();
  // A cleared record with the dead zones.
  std::memset(&r, 0, sizeof(r));
  r.m_DeadZone1 = DeadZoneByte(m_DeadZone1);
  r.m_DeadZone2 = DeadZoneByte(m_DeadZone2);
  r.m_AnalogueButtonRange = m_AnalogueButtonRange;
  r.m_XCursorRange = m_CursorRange.X;
  r.m_YCursorRange = m_CursorRange.Y;
  // Every port adds to the record.
  for (int32_t i = 0; i < m_NumPorts && m_pQFInputI; ++i) {
    tQFInput::tPort* pPort = m_pQFInputI->m_pMSInput ? m_pQFInputI->m_pMSInput->GetPort(m_PortIndices[i]) : nullptr;
    if (pPort) PortRead(pPort, m_Mapping, r);
  }
  // Twelve half-axis values, each 0 or more.
  float h[tQFInput::NUM_ANALOGUE] = {};
  // Splits each signed offset into two directions so that each can be linked to a button: an X
  // offset of -0.6 gives h[0] = 0.6 and h[1] = 0.
  h[0] = r.m_XOffset < 0.0f ? -r.m_XOffset : 0.0f;
  h[1] = r.m_XOffset > 0.0f ? r.m_XOffset : 0.0f;
  h[2] = r.m_YOffset > 0.0f ? r.m_YOffset : 0.0f;
  h[3] = r.m_YOffset < 0.0f ? -r.m_YOffset : 0.0f;
  h[4] = r.m_XOffset2 < 0.0f ? -r.m_XOffset2 : 0.0f;
  h[5] = r.m_XOffset2 > 0.0f ? r.m_XOffset2 : 0.0f;
  h[6] = r.m_YOffset2 > 0.0f ? r.m_YOffset2 : 0.0f;
  h[7] = r.m_YOffset2 < 0.0f ? -r.m_YOffset2 : 0.0f;
  h[8] = r.m_ZOffset > 0.0f ? r.m_ZOffset : 0.0f;
  h[9] = r.m_ZOffset < 0.0f ? -r.m_ZOffset : 0.0f;
  h[10] = r.m_ZOffset2 > 0.0f ? r.m_ZOffset2 : 0.0f;
  h[11] = r.m_ZOffset2 < 0.0f ? -r.m_ZOffset2 : 0.0f;
  // The soak test's made-up input.
  if (m_UserID == 0 && s_AutoInput.m_On) SoakTest(r);
  // Linked values take the larger of the two.
  if (m_AllowLink)
    for (int32_t k = 0; k < tQFInput::NUM_ANALOGUE; ++k) {
      const int32_t L = m_Linked[k];
      if (L < 0 || L >= tQFInput::NUM_INDICES) continue;
      // The link works both ways. A stick at 0.6 left raises the LEFT value to 0.6, which later
      // sets the LEFT bit; a d-pad LEFT of 1.0 raises h[0] to 1.0, which gives an X offset of -1.
      const float Larger = h[k] > r.m_AnalogueValues[L] ? h[k] : r.m_AnalogueValues[L];
      h[k] = Larger;
      r.m_AnalogueValues[L] = Larger;
    }
  // The sticks' offsets.
  r.m_XOffset = h[1] - h[0];
  // Opposite directions held equally cancel to 0.
  r.m_YOffset = h[2] - h[3];
  r.m_XOffset2 = h[5] - h[4];
  r.m_YOffset2 = h[6] - h[7];
  r.m_ZOffset = h[9] - h[8];
  r.m_ZOffset2 = h[11] - h[10];
  // The sticks' angles and lengths.
  r.m_Angle = AngleOf(r.m_XOffset, r.m_YOffset);
  r.m_Offset = OffsetOf(r.m_XOffset, r.m_YOffset);
  r.m_Angle2 = AngleOf(r.m_XOffset2, r.m_YOffset2);
  r.m_Offset2 = OffsetOf(r.m_XOffset2, r.m_YOffset2);
  // Pressed bits from the analogue values.
  for (int32_t i = 0; i < tQFInput::NUM_DIGITAL; ++i)
    if (r.m_AnalogueValues[i] > PRESS_THRESHOLD) r.m_Pressed |= 1u << i;
  // The read is marked done.
  if (m_pQFInputI) m_pQFInputI->SetReadFlag(m_UserID, true);
  // Recording and playback.
#if !ORBIAN_RELEASE_BUILD
  RecordRead(r);
  // Comes after RecordRead, so the recording holds the live input and not the played one.
  PlayBackRead(r);
#endif
  // Published last, so that other threads see the pressed mask after playback has replaced it, as
  // the game does.
  QFInput_Publish(m_UserID, r.m_Pressed);
}

// Key history is taken from port 0 for every user, whatever ports the mapping names.
void tUserI::EnablePressedHistory(bool bEnable, uint32_t Count) {
  if (tQFInput::tPort* pPort = m_pQFInputI ? m_pQFInputI->GetPort(0) : nullptr)
    PortEnablePressedHistory(pPort, bEnable, Count);
}

void tUserI::GetKeyPressedHistory(int32_t* pCount, tQFInput::tKeyHistory* pHistory) {
  // Set first, so that the caller sees an empty history when there is no manager or port.
  if (pCount) *pCount = 0;
  if (tQFInput::tPort* pPort = m_pQFInputI ? m_pQFInputI->GetPort(0) : nullptr)
    PortGetKeyPressedHistory(pPort, pCount, pHistory);
}

// A Time of 0 sets no end: the rumble runs until another call changes it. A negative Time becomes
// a huge unsigned length, which has the same effect. The time is noted even while vibration is
// switched off.
void tUserI::Vibrate(float Strength, int32_t Time) {
  m_VibrateLength = static_cast<uint32_t>(Time);
  m_VibrateStartTime = QFSys_GetTime();
  if (!m_bUseVibrate || !m_pQFInputI) return;
  for (int32_t i = 0; i < m_NumPorts; ++i)
    if (tQFInput::tPort* pPort = m_pQFInputI->GetPort(m_PortIndices[i])) PortVibrate(pPort, Strength);
}

// Switching off stops a running rumble at once; switching on does not resume it.
void tUserI::UseVibrate(bool bUse) {
  m_bUseVibrate = bUse;
  if (bUse || !m_pQFInputI) return;
  for (int32_t i = 0; i < m_NumPorts; ++i)
    if (tQFInput::tPort* pPort = m_pQFInputI->GetPort(m_PortIndices[i])) PortVibrate(pPort, 0.0f);
}

// Called for each user at every poll. With a length of 200 the rumble stops at the first poll
// where more than 200 has passed; clearing the length then keeps the stop from being sent again.
void tUserI::PollVibrate() {
  if (m_VibrateLength == 0 || QFSys_TimeDiff(m_VibrateStartTime, QFSys_GetTime()) <= m_VibrateLength) return;
  for (int32_t i = 0; i < m_NumPorts && m_pQFInputI; ++i)
    if (tQFInput::tPort* pPort = m_pQFInputI->GetPort(m_PortIndices[i])) PortVibrate(pPort, 0.0f);
  m_VibrateLength = 0;
}

// One unconnected port is enough for false, while a user with no ports counts as connected. Each
// call adds one value to an active recording and may take one from playback, so the calls must
// come in the same order in both.
bool tUserI::IsInputConnected() {
  bool bConnected = true;
  for (int32_t i = 0; i < m_NumPorts && m_pQFInputI; ++i) {
    tQFInput::tPort* pPort = m_pQFInputI->GetPort(m_PortIndices[i]);
    if (!pPort || !pPort->IsDeviceConnected()) bConnected = false;
  }
#if !ORBIAN_RELEASE_BUILD
  tQFDebugRemote& Remote = tQFDebugRemote::Get();
  if (Remote.m_Record.IsActive()) Remote.m_Record.Send(RT_INPUT_CONNECTED, tRemoteValue(bConnected ? 1u : 0u));
  tRemoteType Type = RT_INPUT_CONNECTED;
  if (Remote.m_Playback.IsActive() && Remote.m_Playback.Peek(Type) && Type == RT_INPUT_CONNECTED) {
    tRemoteValue Value;
    if (Remote.m_Playback.Get(Type, Value)) bConnected = Value.m_UInt == 1;
  }
#endif
  return bConnected;
}

// Unlike the connection test, one port with low power decides the answer.
bool tUserI::IsPowerLow() {
  for (int32_t i = 0; i < m_NumPorts && m_pQFInputI; ++i) {
    tQFInput::tPort* pPort = m_pQFInputI->GetPort(m_PortIndices[i]);
    if (pPort && pPort->IsPowerLow()) return true;
  }
  return false;
}

// Returns the old setting so that a caller can restore it. A record already assembled this frame
// keeps its values.
bool tUserI::AllowLink(bool bAllow) {
  const bool bWas = m_AllowLink;
  m_AllowLink = bAllow;
  return bWas;
}

const char* tUserI::ActionToSpriteName(tQFInput::tAction Action) {
  int32_t Index = 0;
  // Finds the highest set bit: 0x10 gives 4, and a combined 0x30 gives 5, so only the highest
  // action of a combination is looked up.
  for (uint32_t Bits = Action; Bits > 1; Bits >>= 1) ++Index;
  const tQFInput::tMapping& rEntry = m_Mapping.m_Map[Index];
  // An entry whose port the manager does not have (SetMapping reported and
  // skipped it) names no button: the sprite tables' own text for an unknown id.
  if (!m_pQFInputI || rEntry.m_Port < 0 || rEntry.m_Port >= tQFInput::NUM_PORTS || !m_pQFInputI->m_pMSInput)
    return "ERR";
  tQFInput::tPort* pPort = m_pQFInputI->GetPort(rEntry.m_Port);
  return pPort ? pPort->IDToSpriteName(rEntry.m_ID) : "ERR";
}
