// Messages between game objects: every object derived from tMessageEntity
// gets an ID in a registry of 4,096 slots and can be sent a tTelegram,
// directly, by ID, or to every live entity at once.
//
//   class tGallery : public tMessageEntity {
//     bool HandleMessage(tTelegram& Msg) override { return m_FSM.HandleMessage(Msg); }
//     ...
//   };
//   tGallery* pGallery = new (XQMEM_NORMAL, __LINE__, "Gallery.cpp") tGallery;
//   pGallery->SendMessage(pGallery, Msg_ReleasedButtons, nullptr);   // to itself
//   pGallery->SendMessage(OtherID, Msg_Buttons, nullptr);            // by ID
//   pGallery->SendMessage(static_cast<tMessageEntity*>(nullptr), Msg_Buttons, nullptr);  // to all
//   QFDelete(pGallery);
//
// Delivery is synchronous: the receiver's HandleMessage runs inside the send.
// A send by an ID whose slot is free (or by an ID of 4,096 or more) is a
// broadcast.  A broadcast reaches the entities live when it began, newest
// first and the sender included; a handler may destroy entities (itself, the
// sender, the next one): those not yet reached are skipped, and the broadcast
// ends when its sender is destroyed.  Entities made during a broadcast are
// not reached by it.
//
// The first 4,096 entities ever made get the IDs 0 to 4,095 in order; after
// that a new entity takes the first free slot at or after the slot following
// the last one handed out.  With all 4,096 slots taken, a new entity is
// reported and stays unregistered: its ID is 4,096, Get finds nothing there
// and no broadcast reaches it.
//
// Main thread only; nothing is locked.
#pragma once

#include <cstdint>

// The message kinds.
enum tMessage : int32_t {
  Msg_QE_Start = 0,
  Msg_QE_NextQuestion = 1,
  Msg_QE_FactFile = 2,
  Msg_QE_QuizComplete = 3,
  // A screen tells an entity that menu user 0 released buttons this frame;
  // the receiving state reads and consumes them from the menu library.
  Msg_ReleasedButtons = 4,
  Msg_Buttons = 5,
};

// One message.  Telegrams live on the stack for the length of a send.
struct tTelegram {
  uint32_t m_SenderID;
  uint32_t m_RecieverID;
  tMessage m_Msg;
  void* m_pExtraInfo;  // passed through; never owned, read or freed here

  tTelegram() {}  // fields unset
  tTelegram(uint32_t SenderID, uint32_t RecieverID, tMessage Msg, void* pExtraInfo)
      : m_SenderID(SenderID), m_RecieverID(RecieverID), m_Msg(Msg), m_pExtraInfo(pExtraInfo) {}
};

class tMessageEntity {
 public:
  static constexpr uint32_t MAX_ENTITIES = 4096;

  // Gives the entity an ID and registers it.
  tMessageEntity();
  // Unregisters the entity; a running broadcast skips it from now on.
  virtual ~tMessageEntity();
  tMessageEntity(const tMessageEntity&) = delete;
  tMessageEntity& operator=(const tMessageEntity&) = delete;

  // True when the message was handled.
  virtual bool HandleMessage(tTelegram& Msg) = 0;
  // Sends to the entity registered under ReceiverID; a free slot or an ID of
  // MAX_ENTITIES or more makes it a broadcast.
  virtual void SendMessage(uint32_t ReceiverID, tMessage Msg, void* pData);
  // Sends to pReceiver, or with null to every live entity.
  virtual void SendMessage(tMessageEntity* pReceiver, tMessage Msg, void* pData);

  uint32_t ID() const { return m_ID; }
  // The entity registered under EntityID; null for a free slot and for an ID
  // of MAX_ENTITIES or more.
  static tMessageEntity* Get(uint32_t EntityID);

 protected:
  // The registry, class-wide.  Zero-initialised, so it is ready before any
  // static object registers itself.
  static tMessageEntity* m_pEntityList[MAX_ENTITIES];  // by ID; null: free
  static uint32_t m_TotalEver;     // entities ever constructed; never decreases (but wraps)
  static uint32_t m_NextUniqueID;  // where the next search for a free slot starts
  static tMessageEntity* m_pEntities;  // the live entities, newest first

 private:
  uint32_t m_ID;
  tMessageEntity* m_pNextEntity;
};
