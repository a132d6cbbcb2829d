/*
 * Keeps two records of live entities: a slot table for lookup by id and a linked list with the
 * newest first. Constructors add to both and destructors take out again; pad inputs also join a
 * list of their own. All of it is shared static state with no locking here.
 */
#include "Render/Entity.h"

#include "QFDebug/QFDebug.h"

tBaseEntity* tBaseEntity::m_pEntityList[MAX_ENTITIES] = {};
uint32_t tBaseEntity::m_TotalEver = 0;
uint32_t tBaseEntity::m_NextUniqueID = 0;
tBaseEntity* tBaseEntity::m_pEntities = nullptr;

tBaseEntity::tBaseEntity() : m_ID(NO_SLOT) {
  uint32_t Slot = NO_SLOT;
  if (m_TotalEver < MAX_ENTITIES) {
    Slot = m_TotalEver;
  } else {
    uint32_t Index = m_NextUniqueID;
    // The search starts behind the last slot given out and tries each slot once; after slot 4095
    // it goes on at 0.
    for (uint32_t Try = 0; Try < MAX_ENTITIES; ++Try, ++Index) {
      Index %= MAX_ENTITIES;
      if (!m_pEntityList[Index]) {
        Slot = Index;
        break;
      }
    }
  }
  // A full registry is never overwritten: the entity lives without a slot.
  QFASSERT(Slot != NO_SLOT, "Entity registry full: the entity takes no slot");
  if (Slot != NO_SLOT) {
    m_ID = Slot;
    m_pEntityList[Slot] = this;
    ++m_TotalEver;
    m_NextUniqueID = (Slot + 1) % MAX_ENTITIES;
  }
  m_pNextEntity = m_pEntities;
  m_pEntities = this;
}

tBaseEntity::~tBaseEntity() {
  // NO_SLOT fails the range test, so an entity without a slot leaves the table alone.
  if (m_ID < MAX_ENTITIES && m_pEntityList[m_ID] == this) m_pEntityList[m_ID] = nullptr;
  for (tBaseEntity** pp = &m_pEntities; *pp; pp = &(*pp)->m_pNextEntity)
    if (*pp == this) {
      *pp = m_pNextEntity;
      break;
    }
}

tInput* tInput::m_pInputs = nullptr;

tInput::tInput() {
  m_bSnapShotEveryFrame = true;
  m_pNext = m_pInputs;
  m_pInputs = this;
  SetUser(-1);
}

tInput::~tInput() {
  for (tInput** pp = &m_pInputs; *pp; pp = &(*pp)->m_pNext)
    if (*pp == this) {
      *pp = m_pNext;
      break;
    }
}

void tInput::SetUser(int32_t User) {
  m_User = static_cast<int8_t>(User < 0 ? -1 : User);
  m_Owner = User < 0 ? 1 : 0;
  m_PadState = tPadState();
}

tInput* tInput::UserInput(int32_t Index) {
  static tInput s_UserInput[NUM_USER_INPUTS];
  return Index >= 0 && Index < NUM_USER_INPUTS ? &s_UserInput[Index] : nullptr;
}
