// The command layer: connections, commands, handlers and awaited responses.
// Everything here runs on the main thread.
#include "QFComm/QFComm.h"

#include <new>

#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {
// Passes named commands over connections and hands received ones to the handler registered for the
// name. Connections, handlers and awaited responses each sit in an intrusive list headed here:
// connections and handlers link themselves in their constructors and unlink in their destructors,
// while response records are claimed by the sending code. Send marks the command and passes it to
// the connection's Transmit; Receive looks up a handler by name. Poll has to be called regularly,
// as it runs the transport and closes connections that have been silent for too long.
tQFComm::tConnection* s_pFirstConnection = nullptr;
tQFComm::tCommandHandler* s_pFirstHandler = nullptr;
tQFComm::tResponse* s_pFirstResponse = nullptr;
uint32_t s_NextResponseID = 0;

void ReleaseResponse(tQFComm::tResponse* pResponse) {
  // Walking the links themselves rather than the nodes lets the head be unlinked like any other
  // entry.
  for (tQFComm::tResponse** pp = &s_pFirstResponse; *pp; pp = &(*pp)->m_pNext) {
    if (*pp == pResponse) {
      *pp = pResponse->m_pNext;
      break;
    }
  }
  // The record was built by placement new in claimed memory, so it is destroyed and released in
  // two steps.
  pResponse->~tResponse();
  tXQMem::Release(pResponse);
}
}  // namespace

// ---------------------------------------------------------------------------
// The layer
// ---------------------------------------------------------------------------
tQFComm& tQFComm::Get() {
  static tQFComm s_Comm;
  return s_Comm;
}

uint32_t tQFComm::Htonl(uint32_t Value) { return ByteOrder_From32(Value, false); }

tQFComm::tConnection* tQFComm::GetFirstConnection() { return s_pFirstConnection; }
tQFComm::tResponse* tQFComm::GetFirstResponse() { return s_pFirstResponse; }

void tQFComm::Poll() {
  // The transport runs before the timeouts are checked, so what it receives in this call can still
  // count.
  if (m_pTransportPoll) m_pTransportPoll();
  const OSTime Now = OSGetTime();
  for (tConnection* pConnection = s_pFirstConnection; pConnection;) {
    tConnection* pNext = pConnection->GetNext();
    // A timeout of 0 turns the check off, and connections in other states are never timed out
    // here. With 5000, the connection closes once more than five seconds have passed since the
    // last packet.
    if (pConnection->m_State == tConnection::STATE_CONNECTED && pConnection->m_DisconnectTimeout != 0 &&
        Now - pConnection->m_PacketLastReceived > OSMillisecondsToTicks(pConnection->m_DisconnectTimeout))
      pConnection->Disconnect();
    pConnection = pNext;
  }
}

bool tQFComm::Receive(tCommand& rCommand) {
  tCommandHandler* pHandler = tCommandHandler::Find(rCommand.GetName());
  // False tells the caller that nothing dealt with the command, either for want of a handler or
  // because the handler has no function.
  if (!pHandler || !pHandler->m_pResponseFn) return false;
  pHandler->m_pResponseFn(rCommand, pHandler->m_pUser);
  return true;
}

// ---------------------------------------------------------------------------
// Connections
// ---------------------------------------------------------------------------
tQFComm::tConnection::tConnection() : m_PacketLastReceived(OSGetTime()) {
  m_pNext = s_pFirstConnection;
  s_pFirstConnection = this;
}

tQFComm::tConnection::~tConnection() {
  for (tConnection** pp = &s_pFirstConnection; *pp; pp = &(*pp)->m_pNext) {
    if (*pp == this) {
      *pp = m_pNext;
      break;
    }
  }
  // Replies can no longer come over this link.
  for (tResponse* pResponse = s_pFirstResponse; pResponse;) {
    // The next record is read first because ReleaseResponse frees the current one.
    tResponse* pNext = pResponse->m_pNext;
    if (pResponse->m_pSentTo == this) ReleaseResponse(pResponse);
    pResponse = pNext;
  }
}

// Only the state changes: the connection stays listed, and its awaited responses stay with it
// until it is destroyed.
void tQFComm::tConnection::Disconnect() { m_State = STATE_NONE; }

// This base version has no link to send over, so a Send that ends up here reports failure.
bool tQFComm::tConnection::Transmit(tCommand&, bool, bool) { return false; }

bool tQFComm::tConnection::Send(tConnection* pConnection, tCommand& rCommand, bool bReliable, bool bSequential) {
  const char* pName = rCommand.GetName().GetName();
  if (!pConnection) {
    QFDebug_Printf("tQFComm: command '%s' not sent: no connection\n", pName);
    return false;
  }
  // The flags given to this call replace those the command was constructed with.
  rCommand.m_Header.m_Reliable = bReliable;
  rCommand.m_Header.m_Sequential = bSequential;
  // Other states, such as one still connecting, are left to Transmit to accept or refuse. A failed
  // Transmit also disconnects, so later sends stop at the state test.
  if (pConnection->m_State == STATE_NONE || pConnection->m_State == STATE_CLOSING ||
      !pConnection->Transmit(rCommand, bReliable, bSequential)) {
    QFDebug_Printf("tQFComm: command '%s' not sent: the connection is closed\n", pName);
    pConnection->Disconnect();
    return false;
  }
  return true;
}

bool tQFComm::tConnection::Send(tConnection* pConnection, tCommand& rCommand, tResponseFn pFn, void* pUser,
                                bool bReliable, bool bSequential) {
  void* pClaim = tXQMem::Claim(static_cast<int32_t>(sizeof(tResponse)), XQMEM_NORMAL, __LINE__, "QFComm");
  tResponse* pResponse = pClaim ? new (pClaim) tResponse() : nullptr;
  if (pResponse) {
    pResponse->m_pResponseFn = pFn;
    // The record keeps the address of the command and not a copy, so the pointer is good only as
    // long as the caller's command lives.
    pResponse->m_pCommand = &rCommand;
    // Incrementing first makes the first ID 1.
    pResponse->m_OurID = ++s_NextResponseID;
    pResponse->m_pSentTo = pConnection;
    pResponse->m_pUser = pUser;
    pResponse->m_pNext = s_pFirstResponse;
    s_pFirstResponse = pResponse;
    // The ID must be in the header, and the record in the list, before the command is sent: a
    // reply can then be matched however early it comes.
    rCommand.m_Header.m_OurID = pResponse->m_OurID;
  }
  if (Send(pConnection, rCommand, bReliable, bSequential)) return true;
  // No reply can come for a command that never left.
  if (pResponse) ReleaseResponse(pResponse);
  return false;
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------
tQFComm::tCommand::tCommand(const char* pName, void* pData, int32_t Size, bool bAutoFree, bool bReliable,
                            bool bSequential) {
  m_Header.m_CommandName.SetName(pName);
  m_Header.m_Reliable = bReliable;
  m_Header.m_Sequential = bSequential;
  SetData(pData, Size, bAutoFree);
}

tQFComm::tCommand::~tCommand() { SetData(nullptr, 0, false); }

void tQFComm::tCommand::SetData(void* pData, int32_t Size, bool bAutoFree) {
  // A buffer held with auto-free is released when it is replaced, but not when the same pointer is
  // set again, which only updates size and ownership. Auto-free data must therefore come from
  // tXQMem. The destructor relies on this by setting a null pointer.
  if (m_AutoFree && m_pData && m_pData != pData) tXQMem::Release(m_pData);
  m_pData = pData;
  // Null data or a size of zero or less is recorded as size 0.
  m_Header.m_DataSize = pData && Size > 0 ? static_cast<uint32_t>(Size) : 0;
  m_AutoFree = bAutoFree;
}

bool tQFComm::tCommand::Return() {
  // Sends this same command back over the connection stored in it, with its own flags; Send
  // returns false if there is none.
  return tConnection::Send(m_pConnection, *this, m_Header.m_Reliable, m_Header.m_Sequential);
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------
tQFComm::tCommandHandler::tCommandHandler(const char* pCommand, tResponseFn pFn, void* pUser)
    : m_Command(pCommand), m_pUser(pUser), m_pResponseFn(pFn) {
  // The search comes before linking, so it cannot find this object. The first handler of a name
  // stays in force, and a second one remains unlinked, which its destructor recognises by
  // m_bLinked.
  if (Find(m_Command)) {
    QFFAILF("A handler of the command '%s' exists already", m_Command.GetName());
    return;
  }
  m_pNext = s_pFirstHandler;
  s_pFirstHandler = this;
  m_bLinked = true;
}

tQFComm::tCommandHandler::~tCommandHandler() {
  if (!m_bLinked) return;
  for (tCommandHandler** pp = &s_pFirstHandler; *pp; pp = &(*pp)->m_pNext) {
    if (*pp == this) {
      *pp = m_pNext;
      break;
    }
  }
}

tQFComm::tCommandHandler* tQFComm::tCommandHandler::Find(const tQFAssetName& Command) {
  for (tCommandHandler* p = s_pFirstHandler; p; p = p->m_pNext)
    if (p->m_Command == Command) return p;
  return nullptr;
}

tQFComm::tCommandHandler* tQFComm::tCommandHandler::Find(const char* pCommand) {
  return Find(tQFAssetName(pCommand));
}
