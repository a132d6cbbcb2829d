// A global list joined from a static initialiser of this file, which may run
// before or after that of the callback module: the lists are constant-
// initialised, so the registration is kept either way.
#include <gtest/gtest.h>

#include "QFCallBack/QFCallBack.h"

namespace {

int s_Calls = 0;
int s_UserData = 0;

int32_t StaticJoinFn(void* pSystemData, void* pUserData) {
  if (pUserData == &s_UserData) ++s_Calls;
  return pSystemData == &s_Calls ? 3 : 0;
}

const bool s_bJoined = g_QFCB_VSync.AddFn(StaticJoinFn, &s_UserData);

}  // namespace

TEST(QFCallBackStaticTest, ListJoinedFromAStaticInitialiserIsJoined) {
  EXPECT_TRUE(s_bJoined);
  EXPECT_EQ(g_QFCB_VSync.CallFns(&s_Calls), 3);
  EXPECT_EQ(s_Calls, 1);
}
