// The input manager's implementation: the users and the manager object.
// Code outside the input module reads users through tQFInput (QFInput.h);
// this header is for the module and its tests.
#pragma once

#include <cstdint>

#include "QF2D/QF2DTypes.h"
#include "QFInput/QFInput.h"

class tMSInput;
class tQFInputI;

class tUserI : public tQFInput::tUser {
 public:
  tUserI();
  ~tUserI() override;

  void SetID(int32_t ID) override { m_UserID = ID; }
  int32_t GetID() override { return m_UserID; }
  tQFInput::tReadData* ReadInput() override;
  tQFInput::tMappingArray* GetMapping() override { return &m_Mapping; }
  void SetMapping(const tQFInput::tMappingArray& rMapping) override;
  void EnablePressedHistory(bool bEnable, uint32_t Count) override;
  void GetKeyPressedHistory(int32_t* pCount, tQFInput::tKeyHistory* pHistory) override;
  void Vibrate(float Strength, int32_t Time) override;
  void UseVibrate(bool bUse) override;
  void PollVibrate() override;
  bool IsInputConnected() override;
  bool IsPowerLow() override;
  bool AllowLink(bool bAllow) override;
  bool GetAllowLink() override { return m_AllowLink; }
  const char* ActionToSpriteName(tQFInput::tAction Action) override;
  void SetDeadZone1(float DeadZone) override { m_DeadZone1 = DeadZone; }
  void SetDeadZone2(float DeadZone) override { m_DeadZone2 = DeadZone; }
  void SetButtonRange(uint8_t Range) override { m_AnalogueButtonRange = Range; }
  void SetCursorRange(float X, float Y) override {
    m_CursorRange.X = X;
    m_CursorRange.Y = Y;
  }
  float GetDeadZone1() override { return m_DeadZone1; }
  float GetDeadZone2() override { return m_DeadZone2; }
  uint8_t GetButtonRange() override { return m_AnalogueButtonRange; }
  float GetCursorRangeX() override { return m_CursorRange.X; }
  float GetCursorRangeY() override { return m_CursorRange.Y; }

  float m_DeadZone1 = 48.0f;  // 1/128 units
  float m_DeadZone2 = 48.0f;
  uint8_t m_AnalogueButtonRange = 64;
  tQFInput::tMappingArray m_Mapping = {};
  // For each analogue half-axis (index 26 + k), the mapping index merged
  // with it, or -1.
  int32_t m_Linked[tQFInput::NUM_ANALOGUE];
  bool m_AllowLink = true;
  int32_t m_NumPorts = 0;
  int32_t m_PortIndices[tQFInput::NUM_PORTS];  // ascending; -1 past m_NumPorts
  uint32_t m_VibrateLength = 0;  // ms; 0 when no rumble runs
  uint32_t m_VibrateStartTime = 0;
  bool m_bUseVibrate = true;
  tQF2DCoord m_CursorRange = {1.0f, 1.0f};
  tQFInput::tReadData m_ReadData = {};
  int32_t m_UserID = 0;
  tQFInputI* m_pQFInputI = nullptr;

 private:
  void Assemble();
};

class tQFInputI : public tQFInput {
 public:
  tQFInputI();
  ~tQFInputI() override;

  tUser* GetUser(int32_t Index) override;
  tPort* GetPort(int32_t Index) override;
  tQFCallBack* GetCallBackList() override { return &m_CBL; }
  void ScanPorts() override;

  void SetReadFlag(int32_t User, bool bRead);
  bool GetReadFlag(int32_t User) const;
  // After a poll: the read flags clear and the frame counter moves on.
  void PostPoll();

  tUserI* m_pUsers;  // NUM_USERS, owned
  tQFCallBack m_CBL;
  tMSInput* m_pMSInput;  // not owned
  bool m_ReadFlag[NUM_USERS];
  uint32_t m_FrameCounter;
};
