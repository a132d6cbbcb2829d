// Remote recording and playback of a run's inputs.
#include "QFDebug/QFDebugRemote.h"

#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "XQMem/XQMem.h"

namespace {
constexpr int32_t LIST_BYTES = tQFDebugRemote::MAX_PACKETS * tQFDebugRemote::PACKET_BYTES;

// A missing, unused or closing link counts as dead; a link in any other state counts as live.
bool Connected(const tQFComm::tConnection* pConnection) {
  return pConnection && pConnection->m_State != tQFComm::tConnection::STATE_NONE &&
         pConnection->m_State != tQFComm::tConnection::STATE_CLOSING;
}
}  // namespace

// Recording and playback share this one object, reaching its connection and its frame poll
// registration through it.
tQFDebugRemote& tQFDebugRemote::Get() {
  static tQFDebugRemote s_Remote;
  return s_Remote;
}

// Drops a recording without sending its remaining packets or an RT_END, unlike Stop. The recording
// is made inactive before End, whose UpdateFramePoll then finds neither side active and removes
// the frame callback.
void tQFDebugRemote::Reset() {
  m_Record.m_bActive = false;
  m_Record.ReleaseLists();
  m_Playback.End();
  m_pConnection = nullptr;
}

// Called after each start and stop so that the callback is registered only while one side is
// active. m_bPolling keeps AddFn's answer, which stops a second registration.
void tQFDebugRemote::UpdateFramePoll() {
  const bool bWanted = m_Record.IsActive() || m_Playback.IsActive();
  if (bWanted && !m_bPolling)
    m_bPolling = g_QFCB_FrameSwap.AddFn(QFDebugRemote_Poll, nullptr);
  else if (!bWanted && m_bPolling) {
    g_QFCB_FrameSwap.RemoveFn(QFDebugRemote_Poll, nullptr);
    m_bPolling = false;
  }
}

int32_t QFDebugRemote_Poll(void* pSystemData, void* pUserData) {
  (void)pSystemData;
  (void)pUserData;
  tQFDebugRemote& Remote = tQFDebugRemote::Get();
  if (!Remote.m_pConnection) return 0;
  // The link is polled first, and each side is asked afterwards whether it is active.
  tQFComm::Get().Poll();
  if (Remote.m_Record.IsActive()) Remote.m_Record.Poll();
  if (Remote.m_Playback.IsActive()) Remote.m_Playback.Poll();
  return 0;
}

// ---------------------------------------------------------------------------
// Packet lists
// ---------------------------------------------------------------------------
tQFDebugRemote::tCmdBase::~tCmdBase() { ReleaseLists(); }

// Claims both lists or none: if one claim fails, the other list is released too. Lists already
// held are reused.
bool tQFDebugRemote::tCmdBase::ClaimLists() {
  for (tRemotePacket*& pList : m_PacketList) {
    if (!pList) pList = static_cast<tRemotePacket*>(tXQMem::Claim(LIST_BYTES, XQMEM_NORMAL, __LINE__, "QFDebugRemote"));
    if (!pList) {
      ReleaseLists();
      return false;
    }
  }
  m_NumPackets = 0;
  m_ListToUse = 0;
  // -1 means no list. A recording keeps the last list sent here, while playback keeps the received
  // list that waits to be read.
  m_ListSent = -1;
  return true;
}

void tQFDebugRemote::tCmdBase::ReleaseLists() {
  for (tRemotePacket*& pList : m_PacketList) {
    if (pList) tXQMem::Release(pList);
    pList = nullptr;
  }
  m_NumPackets = 0;
}

// ---------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------
void tQFDebugRemote::tRecord::Send(tRemoteType Type, tRemoteValue Value) {
  if (Type >= NUM_REMOTE_TYPES) {
    QFFAIL("Invalid type");
    return;
  }
  // RT_START claims the lists, then falls through to be stored as the first packet, by which
  // ReceiveCmd recognises a new run. Other types are dropped silently while no recording is
  // active.
  if (Type == RT_START) {
    if (m_bActive) {
      QFFAIL("Illegal remote type of start being sent");
      return;
    }
    if (!ClaimLists()) return;
    m_bActive = true;
    tQFDebugRemote::Get().UpdateFramePoll();
  } else if (!m_bActive) {
    return;
  }
  // Polling a full list sends it and switches to the other one. If the count is still full
  // afterwards, the send failed and this packet is refused.
  if (m_NumPackets >= m_MaxNumPackets) Poll();
  if (m_NumPackets >= m_MaxNumPackets) {
    QFFAIL("Too many packets!!");
    return;
  }
  tRemotePacket& Packet = m_PacketList[m_ListToUse][m_NumPackets++];
  Packet.m_Type = Type;
  // Each recorded packet draws one random number, and playback's Get draws one for each packet it
  // hands out, so both runs advance the generator equally.
  Packet.m_Rnd = static_cast<uint8_t>(QFAlgebra_Rnd(255));
  Packet.m_Pad[0] = Packet.m_Pad[1] = 0;
  Packet.m_Value = Value;
}

void tQFDebugRemote::tRecord::Poll() {
  if (!m_bActive) {
    QFFAIL("tQFDebugRemote::tRecord is not yet active");
    return;
  }
  // Only full lists go out from here; a part-filled one waits for Stop.
  if (m_NumPackets >= m_MaxNumPackets) SendList();
}

// The packets are written byte by byte: type, random byte, two zeros, then the value with its high
// byte first. A value of 1 ends in 0, 0, 0, 1 whatever the machine's byte order.
bool tQFDebugRemote::tRecord::SendList() {
  const int32_t Bytes = m_NumPackets * PACKET_BYTES;
  uint8_t* pData = static_cast<uint8_t*>(tXQMem::Claim(Bytes, XQMEM_NORMAL, __LINE__, "QFDebugRemote"));
  if (!pData) return false;
  for (int32_t i = 0; i < m_NumPackets; ++i) {
    const tRemotePacket& Packet = m_PacketList[m_ListToUse][i];
    uint8_t* p = pData + i * PACKET_BYTES;
    p[0] = Packet.m_Type;
    p[1] = Packet.m_Rnd;
    p[2] = p[3] = 0;
    ByteOrder_StoreBE32(p + 4, Packet.m_Value.m_UInt);
  }
  tQFComm::tCommand Command("!PClientRecordReceive", pData, Bytes, true, true, true);
  // On failure the list and its count are left alone, so a later poll can send the same packets
  // again.
  if (!tQFComm::tConnection::Send(tQFDebugRemote::Get().m_pConnection, Command, true, true)) return false;
  m_ListSent = m_ListToUse;
  m_ListToUse = static_cast<int8_t>(m_ListToUse ^ 1);
  m_NumPackets = 0;
  return true;
}

void tQFDebugRemote::tRecord::Stop() {
  if (!m_bActive) return;
  // The end packet must be stored while the recording is still active, since Send ignores it
  // otherwise. Whatever is left in the list is then sent before the lists are released.
  Send(RT_END, tRemoteValue(0u));
  if (m_NumPackets > 0) SendList();
  m_bActive = false;
  ReleaseLists();
  tQFDebugRemote::Get().UpdateFramePoll();
}

// ---------------------------------------------------------------------------
// Playback
// ---------------------------------------------------------------------------
void tQFDebugRemote::tPlayback::ReceiveCmd(tQFComm::tCommand& rCommand) {
  const uint8_t* pData = static_cast<const uint8_t*>(rCommand.GetData());
  const int32_t Bytes = rCommand.GetDataSize();
  // The list came over the link: whole packets, no more than a list holds,
  // known types, or nothing of it is taken.
  if (!pData || Bytes <= 0 || Bytes % PACKET_BYTES != 0 || Bytes / PACKET_BYTES > m_MaxNumPackets) {
    QFFAILF("Debug playback packet list of %d bytes refused", static_cast<int>(Bytes));
    return;
  }
  const int32_t Count = Bytes / PACKET_BYTES;
  // All types are checked before anything is stored, so a refused list leaves the playback state
  // untouched.
  for (int32_t i = 0; i < Count; ++i) {
    if (pData[i * PACKET_BYTES] >= NUM_REMOTE_TYPES) {
      QFFAILF("Debug playback packet list refused: packet %d has the type %d", static_cast<int>(i),
              static_cast<int>(pData[i * PACKET_BYTES]));
      return;
    }
  }

  int32_t List;
  // The first packet decides: RT_START opens a new playback in list 0, ready to read at once, and
  // anything else continues a running one.
  if (pData[0] == RT_START) {
    if (m_bActive) {
      QFFAIL("tQFDebugRemote::tPlayback is already active.");
      return;
    }
    if (!ClaimLists()) return;
    List = 0;
    m_NumPackets = Count;
    m_CurPacket = 0;
    m_bRequested = false;
    m_bActive = true;
    tQFDebugRemote::Get().UpdateFramePoll();
  } else {
    if (!m_bActive) return;
    if (m_ListSent >= 0) {
      QFFAIL("Debug playback packets arrived before the last ones were used");
      return;
    }
    // Goes into the list not being read, so the current packets stay valid. Its length is held in
    // m_NumReceived because m_NumPackets still counts the current list; WaitForPacket swaps both
    // in.
    List = m_ListToUse ^ 1;
    m_ListSent = static_cast<int8_t>(List);
    m_NumReceived = Count;
    m_bRequested = false;
  }
  for (int32_t i = 0; i < Count; ++i) {
    const uint8_t* p = pData + i * PACKET_BYTES;
    tRemotePacket& Packet = m_PacketList[List][i];
    Packet.m_Type = p[0];
    Packet.m_Rnd = p[1];
    Packet.m_Pad[0] = Packet.m_Pad[1] = 0;
    Packet.m_Value.m_UInt = ByteOrder_LoadBE32(p + 4);
  }
}

// Asks for more only when the current list is used up, none is waiting and no request is
// outstanding. A failed send leaves m_bRequested false, so the next poll asks again.
void tQFDebugRemote::tPlayback::Poll() {
  if (!m_bActive || m_CurPacket < m_NumPackets || m_ListSent >= 0 || m_bRequested) return;
  tQFComm::tCommand Command("!PClientPlaybackReceive", nullptr, 0, false, true, true);
  m_bRequested = tQFComm::tConnection::Send(tQFDebugRemote::Get().m_pConnection, Command, true, true);
}

// Blocks the caller until a packet can be read, and returns false once playback ends or the link
// is gone.
bool tQFDebugRemote::tPlayback::WaitForPacket() {
  // Without a live link no packet can come: answer at once instead of
  // waiting for ever.
  if (!m_bActive || !Connected(tQFDebugRemote::Get().m_pConnection)) return false;
  while (m_CurPacket >= m_NumPackets) {
    if (m_ListSent >= 0) {
      m_ListToUse = m_ListSent;
      m_ListSent = -1;
      m_NumPackets = m_NumReceived;
      m_CurPacket = 0;
      continue;
    }
    tQFComm::Get().Poll();
    Poll();
    // Checked again on every round, as the link may drop or playback may end during the polls
    // above.
    if (!m_bActive || !Connected(tQFDebugRemote::Get().m_pConnection)) return false;
    if (m_ListSent < 0) OSSleepMilliseconds(1);
  }
  return true;
}

// Leaves the packet in place, so the next Get still returns it.
bool tQFDebugRemote::tPlayback::Peek(tRemoteType& rType) {
  if (!WaitForPacket()) return false;
  rType = static_cast<tRemoteType>(m_PacketList[m_ListToUse][m_CurPacket].m_Type);
  return true;
}

// The caller passes the type it expects. RT_INPUT_RETRIEVE accepts any packet of the input range,
// and rType then returns the actual type. On a mismatch the packet is not consumed.
bool tQFDebugRemote::tPlayback::Get(tRemoteType& rType, tRemoteValue& rValue) {
  if (!WaitForPacket()) return false;
  const tRemotePacket& Packet = m_PacketList[m_ListToUse][m_CurPacket];
  if (Packet.m_Type == RT_END) {
    // End releases the lists, so Packet must not be touched after this.
    End();
    return false;
  }
  const bool bMatch = rType == RT_INPUT_RETRIEVE
                          ? Packet.m_Type >= RT_INPUT_RETRIEVE && Packet.m_Type <= RT_INPUT_ANALOGUEVALUE25
                          : Packet.m_Type == rType;
  if (!bMatch) {
    QFFAIL("Packet type different in debug playback!!");
    return false;
  }
  if (rType == RT_INPUT_RETRIEVE) rType = static_cast<tRemoteType>(Packet.m_Type);
  rValue = Packet.m_Value;
  ++m_CurPacket;
  QFAlgebra_Rnd(255);
  return true;
}

// A request or list still outstanding is forgotten; ReceiveCmd ignores later lists until one
// begins with RT_START.
void tQFDebugRemote::tPlayback::End() {
  m_bActive = false;
  m_ListSent = -1;
  ReleaseLists();
  tQFDebugRemote::Get().UpdateFramePoll();
}
