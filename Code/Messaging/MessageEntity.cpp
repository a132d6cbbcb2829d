// The registry of message entities, sends and broadcasts.
#include "Messaging/MessageEntity.h"

#include "Messaging/MessageDispatcher.h"
#include "QFDebug/QFDebug.h"

tMessageEntity* tMessageEntity::m_pEntityList[MAX_ENTITIES];
uint32_t tMessageEntity::m_TotalEver;
uint32_t tMessageEntity::m_NextUniqueID;
tMessageEntity* tMessageEntity::m_pEntities;

namespace {

// One running broadcast, kept on the broadcasting call's stack and chained to
// the broadcasts it runs inside (a handler may broadcast in turn).  An
// entity's destructor moves every walk that would visit it next past it, and
// marks the walks it sends, so that no walk reads a destroyed entity.
struct tBroadcastWalk {
  const tMessageEntity* m_pSender;
  tMessageEntity* m_pNext;  // the entity the walk visits next
  bool m_bSenderGone;
  tBroadcastWalk* m_pOuter;
};
tBroadcastWalk* s_pWalks = nullptr;  // the innermost running broadcast

class tBroadcastScope {
 public:
  explicit tBroadcastScope(const tMessageEntity* pSender) : m_Walk{pSender, nullptr, false, s_pWalks} {
    s_pWalks = &m_Walk;
  }
  ~tBroadcastScope() { s_pWalks = m_Walk.m_pOuter; }
  tBroadcastScope(const tBroadcastScope&) = delete;
  tBroadcastScope& operator=(const tBroadcastScope&) = delete;
  tBroadcastWalk m_Walk;
};

}  // namespace

tMessageEntity::tMessageEntity() : m_ID(MAX_ENTITIES), m_pNextEntity(nullptr) {
  uint32_t NewID;
  if (m_TotalEver < MAX_ENTITIES && !m_pEntityList[m_TotalEver]) {
    NewID = m_TotalEver;
  } else {
    if (m_NextUniqueID >= MAX_ENTITIES) m_NextUniqueID = 0;
    for (uint32_t Probed = 0; m_pEntityList[m_NextUniqueID] && Probed < MAX_ENTITIES; ++Probed)
      m_NextUniqueID = (m_NextUniqueID + 1) % MAX_ENTITIES;
    if (m_pEntityList[m_NextUniqueID]) {
      // Taking a slot in use would let Get find this entity in place of its
      // holder, and the holder's destructor would free the slot under it.
      ++m_TotalEver;
      QFFAIL("6msg;All 4096 message entity slots are taken: this entity stays unregistered");
      return;
    }
    NewID = m_NextUniqueID;
  }
  m_ID = NewID;
  m_pEntityList[NewID] = this;
  ++m_TotalEver;
  ++m_NextUniqueID;
  m_pNextEntity = m_pEntities;
  m_pEntities = this;
}

tMessageEntity::~tMessageEntity() {
  for (tMessageEntity** ppLink = &m_pEntities; *ppLink; ppLink = &(*ppLink)->m_pNextEntity) {
    if (*ppLink == this) {
      *ppLink = m_pNextEntity;
      break;
    }
  }
  for (tBroadcastWalk* pWalk = s_pWalks; pWalk; pWalk = pWalk->m_pOuter) {
    if (pWalk->m_pNext == this) pWalk->m_pNext = m_pNextEntity;
    if (pWalk->m_pSender == this) pWalk->m_bSenderGone = true;
  }
  if (m_ID < MAX_ENTITIES && m_pEntityList[m_ID] == this) m_pEntityList[m_ID] = nullptr;
}

tMessageEntity* tMessageEntity::Get(uint32_t EntityID) {
  return EntityID < MAX_ENTITIES ? m_pEntityList[EntityID] : nullptr;
}

void tMessageEntity::SendMessage(uint32_t ReceiverID, tMessage Msg, void* pData) {
  SendMessage(Get(ReceiverID), Msg, pData);
}

void tMessageEntity::SendMessage(tMessageEntity* pReceiver, tMessage Msg, void* pData) {
  tMessageDispatcher* pDispatcher = tMessageDispatcher::Instance();
  if (pReceiver) {
    pDispatcher->SendMessage(this, pReceiver, Msg, pData);
    return;
  }
  tBroadcastScope Scope(this);
  tBroadcastWalk& Walk = Scope.m_Walk;
  for (tMessageEntity* pEntity = m_pEntities; pEntity; pEntity = Walk.m_pNext) {
    Walk.m_pNext = pEntity->m_pNextEntity;
    pDispatcher->SendMessage(this, pEntity, Msg, pData);
    // This entity may no longer exist: touch nothing of it.
    if (Walk.m_bSenderGone) return;
  }
}
