// The delivery of telegrams.
#include "Messaging/MessageDispatcher.h"

// Carries a message from one entity to another by running the receiver's handler before returning.
tMessageDispatcher* tMessageDispatcher::Instance() {
  static tMessageDispatcher s_Dispatcher;
  return &s_Dispatcher;
}

void tMessageDispatcher::SendMessage(tMessageEntity* pSender, tMessageEntity* pReceiver, tMessage Msg,
                                     void* pExtraInfo) {
  if (!pSender || !pReceiver) return;
  // Lives only until this call returns, so a handler must not keep its address.
  tTelegram Telegram(pSender->ID(), pReceiver->ID(), Msg, pExtraInfo);
  Send(pReceiver, Telegram);
}

void tMessageDispatcher::Send(tMessageEntity* pReceiver, tTelegram& Telegram) { pReceiver->HandleMessage(Telegram); }
