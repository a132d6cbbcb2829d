// Message entities: the registry of IDs, sends, broadcasts and entities
// destroyed while a broadcast runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Messaging/MessageDispatcher.h"
#include "Messaging/MessageEntity.h"
#include "Support/AssertRecorder.h"
#include "XQMem/XQMem.h"

namespace {

// A copy of one telegram's fields with the receiver's name, so that the log can still be read
// after the receiver has been destroyed.
struct tDelivery {
  std::string m_Receiver;
  uint32_t m_SenderID;
  uint32_t m_RecieverID;
  tMessage m_Msg;
  void* m_pExtraInfo;
};

class tTestEntity;
// The entities a test made that still exist.
std::set<tTestEntity*>* s_pLive = nullptr;

// An entity that records what it receives and may run an action then.
class tTestEntity : public tMessageEntity {
 public:
  tTestEntity(std::vector<tDelivery>* pLog, std::string Name) : m_pLog(pLog), m_Name(std::move(Name)) {
    if (s_pLive) s_pLive->insert(this);
  }
  // Leaving the live set here is what lets the tests see that an entity is gone, and what ends the
  // deleting loop in TearDown.
  ~tTestEntity() override {
    if (s_pLive) s_pLive->erase(this);
  }

  bool HandleMessage(tTelegram& Msg) override {
    // Logged before the action runs, so an entity that destroys itself in its handler still shows
    // up as reached.
    if (m_pLog) m_pLog->push_back(tDelivery{m_Name, Msg.m_SenderID, Msg.m_RecieverID, Msg.m_Msg, Msg.m_pExtraInfo});
    // The action may destroy this entity: it runs from a copy, and nothing
    // of the entity is touched after it.
    const std::function<void(tTelegram&)> Action = m_OnMessage;
    if (Action) Action(Msg);
    return true;
  }

  // The registry as before the first entity, with no entity alive.
  static void ResetRegistry() {
    // The loop variable is a reference to the slot; a plain pointer copy would leave the registry
    // unchanged.
    for (tMessageEntity*& pSlot : m_pEntityList) pSlot = nullptr;
    m_TotalEver = 0;
    m_NextUniqueID = 0;
    m_pEntities = nullptr;
  }
  // Lets a test put the creation count just before its 32-bit wrap without making billions of
  // entities.
  static void SetTotalEver(uint32_t Total) { m_TotalEver = Total; }
  static uint32_t TotalEver() { return m_TotalEver; }

  std::vector<tDelivery>* m_pLog;
  std::string m_Name;
  std::function<void(tTelegram&)> m_OnMessage;
};

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    tTestEntity::ResetRegistry();
    s_pLive = &m_Live;
    m_Log.clear();
  }
  void TearDown() override {
    while (!m_Live.empty()) QFDelete(*m_Live.begin());
    // Cleared only after the loop above: each destructor erases its entity through s_pLive, and
    // without that m_Live would never become empty.
    s_pLive = nullptr;
    tTestEntity::ResetRegistry();
  }

  tTestEntity* Make(const std::string& Name = "") {
    return new (XQMEM_NORMAL, __LINE__, "MessagesTest") tTestEntity(&m_Log, Name);
  }
  // Makes entities until Count have been made since the registry was reset.
  std::vector<tTestEntity*> MakeUpTo(uint32_t Count) {
    // The count is of entities ever made, not of those alive, so entities made earlier in the test
    // count too, even if they have been destroyed.
    std::vector<tTestEntity*> Made;
    while (tTestEntity::TotalEver() < Count) Made.push_back(Make());
    return Made;
  }
  std::vector<std::string> Receivers() const {
    std::vector<std::string> Names;
    for (const tDelivery& d : m_Log) Names.push_back(d.m_Receiver);
    return Names;
  }

  std::set<tTestEntity*> m_Live;
  std::vector<tDelivery> m_Log;
  AssertRecorder m_Asserts;
};

TEST_F(Messages, TheFirstEntitiesTakeIDsInCreationOrder) {
  tTestEntity* pA = Make();
  tTestEntity* pB = Make();
  // Slot 0 is free again, yet the next entity takes 2: slots are not reused while some have never
  // been handed out.
  QFDelete(pA);
  tTestEntity* pC = Make();
  EXPECT_EQ(pB->ID(), 1u);
  EXPECT_EQ(pC->ID(), 2u) << "not the slot that entity 0 left";
  EXPECT_EQ(tMessageEntity::Get(0), nullptr);
  EXPECT_EQ(tMessageEntity::Get(1), pB);
  EXPECT_EQ(tMessageEntity::Get(2), pC);
}

TEST_F(Messages, AfterAllSlotsHaveBeenUsedIDsGoRoundRobin) {
  std::vector<tTestEntity*> All = MakeUpTo(tMessageEntity::MAX_ENTITIES);
  ASSERT_EQ(All[4095]->ID(), 4095u);
  // The last ID handed out was 4095, so the search wraps to 0 and stops at 5, the only free slot.
  QFDelete(All[5]);
  EXPECT_EQ(Make()->ID(), 5u);
  QFDelete(All[3]);
  // Slot 5 was handed out last, so with 3 and 9 free the search begins at 6 and meets 9 first; the
  // next one runs past the end and finds 3.
  QFDelete(All[9]);
  EXPECT_EQ(Make()->ID(), 9u) << "the search starts after the slot handed out last";
  EXPECT_EQ(Make()->ID(), 3u) << "and wraps";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(Messages, AFullRegistryLeavesTheNewcomerUnregistered) {
  std::vector<tTestEntity*> All = MakeUpTo(tMessageEntity::MAX_ENTITIES);
  tTestEntity* pExtra = Make("extra");
  // MAX_ENTITIES is one past the last slot and marks an entity that has no place in the registry.
  EXPECT_EQ(pExtra->ID(), tMessageEntity::MAX_ENTITIES);
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1) << m_Asserts.Describe();
  for (uint32_t ID = 0; ID < tMessageEntity::MAX_ENTITIES; ++ID) ASSERT_EQ(tMessageEntity::Get(ID), All[ID]) << ID;
  EXPECT_EQ(tMessageEntity::Get(tMessageEntity::MAX_ENTITIES), nullptr);

  All[0]->m_Name = "first";
  All[0]->SendMessage(static_cast<tMessageEntity*>(nullptr), Msg_Buttons, nullptr);
  // The sender is among the receivers, so the log holds exactly one entry per slot.
  EXPECT_EQ(m_Log.size(), tMessageEntity::MAX_ENTITIES) << "the broadcast reaches every registered entity";
  for (const tDelivery& d : m_Log) EXPECT_NE(d.m_Receiver, "extra");

  QFDelete(pExtra);
  // Destroying the unregistered entity must not clear a slot that belongs to another.
  for (uint32_t ID = 0; ID < tMessageEntity::MAX_ENTITIES; ++ID) ASSERT_EQ(tMessageEntity::Get(ID), All[ID]) << ID;
  QFDelete(All[7]);
  EXPECT_EQ(Make()->ID(), 7u);
}

TEST_F(Messages, ATakenSlotIsNotHandedOutAfterTheCountWraps) {
  tTestEntity* pFirst = Make();
  // The next creation takes the count from 0xFFFFFFFF to 0. A count of 0 would suggest slot 0 for
  // the third entity, but the first one still lives there, so the search moves on to 2.
  tTestEntity::SetTotalEver(0xFFFFFFFFu);
  tTestEntity* pSecond = Make();
  EXPECT_EQ(pSecond->ID(), 1u);
  EXPECT_EQ(tTestEntity::TotalEver(), 0u);
  tTestEntity* pThird = Make();
  EXPECT_EQ(pThird->ID(), 2u) << "slot 0 is taken";
  EXPECT_EQ(tMessageEntity::Get(0), pFirst);
}

TEST_F(Messages, GetOutsideTheRegistryFindsNothing) {
  Make();
  EXPECT_EQ(tMessageEntity::Get(tMessageEntity::MAX_ENTITIES), nullptr);
  EXPECT_EQ(tMessageEntity::Get(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(tMessageEntity::Get(1), nullptr);
}

TEST_F(Messages, ABroadcastReachesEveryEntityNewestFirst) {
  tTestEntity* pA = Make("A");
  Make("B");
  Make("C");
  // Only its address matters: each receiver must get the very pointer that was sent.
  int Extra = 0;
  pA->SendMessage(static_cast<tMessageEntity*>(nullptr), Msg_QE_FactFile, &Extra);
  EXPECT_EQ(Receivers(), (std::vector<std::string>{"C", "B", "A"}));
  for (const tDelivery& d : m_Log) {
    EXPECT_EQ(d.m_SenderID, 0u);
    EXPECT_EQ(d.m_Msg, Msg_QE_FactFile);
    EXPECT_EQ(d.m_pExtraInfo, &Extra);
  }
  // The log runs newest first, so entry 0 is C with ID 2 and entry 2 is A with ID 0. Each telegram
  // carries the ID of its actual receiver, although the send named none.
  EXPECT_EQ(m_Log[0].m_RecieverID, 2u);
  EXPECT_EQ(m_Log[2].m_RecieverID, 0u);
}

TEST_F(Messages, SendsByID) {
  tTestEntity* pA = Make("A");
  tTestEntity* pB = Make("B");
  Make("C");
  pA->SendMessage(pB->ID(), Msg_ReleasedButtons, nullptr);
  EXPECT_EQ(Receivers(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(m_Log[0].m_SenderID, 0u);
  EXPECT_EQ(m_Log[0].m_RecieverID, 1u);
  EXPECT_EQ(m_Log[0].m_Msg, Msg_ReleasedButtons);

  // 7 is a valid slot with nobody in it, and the other two lie outside the registry. None of them
  // finds a receiver, so the send goes to everybody, the sender included.
  for (const uint32_t ID : {7u, tMessageEntity::MAX_ENTITIES, 0xFFFFFFFFu}) {
    m_Log.clear();
    pA->SendMessage(ID, Msg_Buttons, nullptr);
    EXPECT_EQ(Receivers(), (std::vector<std::string>{"C", "B", "A"})) << "ID " << ID << " is a broadcast";
  }
}

TEST_F(Messages, TheDispatcherDropsANullSenderOrReceiver) {
  tTestEntity* pA = Make("A");
  tMessageDispatcher* pDispatcher = tMessageDispatcher::Instance();
  EXPECT_EQ(tMessageDispatcher::Instance(), pDispatcher);
  // Unlike an entity's own SendMessage, where a null receiver means a broadcast, the dispatcher
  // delivers nothing if either end is null.
  pDispatcher->SendMessage(nullptr, pA, Msg_Buttons, nullptr);
  pDispatcher->SendMessage(pA, nullptr, Msg_Buttons, nullptr);
  EXPECT_TRUE(m_Log.empty());
  pDispatcher->SendMessage(pA, pA, Msg_QE_Start, nullptr);
  EXPECT_EQ(Receivers(), (std::vector<std::string>{"A"}));
}

TEST_F(Messages, EntitiesDestroyedDuringABroadcastAreSkipped) {
  // Each row: who destroys whom when it receives the broadcast from A; the
  // entities are made A, B, C, D, so the walk visits D, C, B, A.
  struct tCase {
    const char* m_pName;
    const char* m_pHandler;
    const char* m_pVictim;
    std::vector<std::string> m_Reached;
  };
  // Losing B only removes B from the walk, which goes on to A. Losing A, the sender, ends the
  // walk, so B is not reached although it is still alive.
  const tCase Cases[] = {
      {"a handler destroys itself", "C", "C", {"D", "C", "B", "A"}},
      {"a handler destroys the next entity", "C", "B", {"D", "C", "A"}},
      {"a handler destroys an entity already reached", "B", "D", {"D", "C", "B", "A"}},
      {"a handler destroys the sender", "C", "A", {"D", "C"}},
      {"the sender destroys itself", "A", "A", {"D", "C", "B", "A"}},
  };
  for (const tCase& c : Cases) {
    // All cases share one test body, so each begins with a fresh registry and an empty log; the
    // four entities get IDs 0 to 3 again.
    TearDown();
    SetUp();
    std::map<std::string, tTestEntity*> Entity;
    for (const char* pName : {"A", "B", "C", "D"}) Entity[pName] = Make(pName);
    tTestEntity* pVictim = Entity[c.m_pVictim];
    Entity[c.m_pHandler]->m_OnMessage = [pVictim](tTelegram&) { QFDelete(pVictim); };
    Entity["A"]->SendMessage(static_cast<tMessageEntity*>(nullptr), Msg_Buttons, nullptr);
    EXPECT_EQ(Receivers(), c.m_Reached) << c.m_pName;
    // Only the pointer's value is looked up; the destroyed entity is not touched.
    EXPECT_EQ(m_Live.count(pVictim), 0u) << c.m_pName;
  }
}

TEST_F(Messages, ABroadcastReachesOnlyTheEntitiesLiveWhenItBegan) {
  tTestEntity* pA = Make("A");
  tTestEntity* pB = Make("B");
  tTestEntity* pC = Make("C");
  // B makes a new entity and, through a broadcast of its own, has C destroy
  // A (the outer broadcast's sender) and itself.
  pC->m_OnMessage = [pA, pC](tTelegram& Msg) {
    // C lets the outer Msg_Buttons pass and acts only on B's inner broadcast.
    if (Msg.m_Msg != Msg_QE_Start) return;
    QFDelete(pA);
    QFDelete(pC);
  };
  pB->m_OnMessage = [this, pB](tTelegram& Msg) {
    // B receives its own inner broadcast as well; without this check it would make another entity
    // and broadcast again without end.
    if (Msg.m_Msg != Msg_Buttons) return;
    // Made after the outer broadcast began but before the inner one, so only the inner one reaches
    // it.
    Make("new");
    pB->SendMessage(static_cast<tMessageEntity*>(nullptr), Msg_QE_Start, nullptr);
  };
  pA->SendMessage(static_cast<tMessageEntity*>(nullptr), Msg_Buttons, nullptr);
  // Outer: C, then B, whose inner broadcast reaches new, C (which destroys A
  // and itself) and B; the outer walk ends there, its sender being gone.
  EXPECT_EQ(Receivers(), (std::vector<std::string>{"C", "B", "new", "C", "B"}));
  // Four entities were made and A and C were destroyed, which leaves B and the new one.
  EXPECT_EQ(m_Live.size(), 2u);
}

}  // namespace
