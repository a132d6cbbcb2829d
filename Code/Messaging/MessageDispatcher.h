// The delivery of telegrams between message entities.
//
//   tMessageDispatcher::Instance()->SendMessage(pSender, pReceiver, Msg_Buttons, nullptr);
//
// Delivery is immediate: the receiver's HandleMessage runs inside the call
// and its answer is not used.  A null sender or receiver drops the message.
#pragma once

#include "Messaging/MessageEntity.h"

class tMessageDispatcher {
 public:
  // The dispatcher, built on the first call.
  static tMessageDispatcher* Instance();

  // Builds the telegram (the sender's and the receiver's IDs, Msg,
  // pExtraInfo) and delivers it.
  void SendMessage(tMessageEntity* pSender, tMessageEntity* pReceiver, tMessage Msg, void* pExtraInfo);
  // Hands the telegram to the receiver's HandleMessage.
  static void Send(tMessageEntity* pReceiver, tTelegram& Telegram);

  tMessageDispatcher(const tMessageDispatcher&) = delete;
  tMessageDispatcher& operator=(const tMessageDispatcher&) = delete;

 private:
  tMessageDispatcher() {}

  static constexpr int MESSAGE_QUEUE_SIZE = 20;
  // Room for delayed telegrams; there is no delayed delivery, so nothing
  // reads or writes it.
  tTelegram m_MessageQueue[MESSAGE_QUEUE_SIZE];
};
