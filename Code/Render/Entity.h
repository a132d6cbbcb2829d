// Recordable entities: every tBaseEntity takes a slot of a registry of 4,096
// so that a recorder can find it by id; tInput is the pad entity.
//
//   tInput Pad;                 // registered, bound to no user
//   Pad.SetUser(0);             // follows input user 0
//
// While fewer than 4,096 entities were ever registered, an entity's slot is
// the registration count; afterwards a rolling index (wrapping at 4,096)
// looks for a free slot.  With every slot live a new entity gets the id
// NO_SLOT, overwrites nothing and frees nothing when destroyed.
#pragma once

#include <cstdint>

class tBaseEntity {
 public:
  static constexpr uint32_t MAX_ENTITIES = 4096;
  static constexpr uint32_t NO_SLOT = 0xFFFFFFFFu;

  tBaseEntity();
  virtual ~tBaseEntity();
  tBaseEntity(const tBaseEntity&) = delete;
  tBaseEntity& operator=(const tBaseEntity&) = delete;

  virtual uint32_t SnapShotSize() { return 0; }
  virtual uint32_t SnapShot(uint8_t*) { return 0; }
  virtual uint32_t Restore(const uint8_t*) { return 0; }

  uint32_t GetID() const { return m_ID; }
  static tBaseEntity* GetEntity(uint32_t ID) { return ID < MAX_ENTITIES ? m_pEntityList[ID] : nullptr; }

  uint32_t m_ID;
  tBaseEntity* m_pNextEntity = nullptr;
  bool m_bSnapShotEveryFrame = false;
  bool m_bExcludeFromReplay = false;
  float m_fTimer = 0.0f;

  static tBaseEntity* m_pEntityList[MAX_ENTITIES];
  static uint32_t m_TotalEver;
  static uint32_t m_NextUniqueID;
  static tBaseEntity* m_pEntities;
};

// The pad entity: a user's buttons as the recorder sees them.
class tInput : public tBaseEntity {
 public:
  static constexpr int32_t NUM_USER_INPUTS = 8;
  struct tPadState {
    uint32_t m_Rand = 0, m_Released = 0, m_Pressed = 0, m_State = 0, m_LastState = 0;
    float m_fCamAngle = 0.0f;
    float m_Offset = 0.0f, m_Angle = 0.0f, m_Offset2 = 0.0f, m_Angle2 = 0.0f;
    uint32_t m_ButtonTime[13] = {};
  };

  tInput();
  ~tInput() override;
  // -1: no user (the input is its own owner).
  void SetUser(int32_t User);
  int32_t GetUser() const { return m_User; }
  void SetOwner(bool bOwner) { m_Owner = bOwner ? 1 : 0; }
  void SetCameraAlign(bool bAlign) { m_bCameraAlign = bAlign ? 1 : 0; }

  tInput* m_pNext = nullptr;
  int8_t m_User = -1;
  int8_t m_Owner = 1;
  int8_t m_Index = 0;
  int8_t m_bCameraAlign = 0;
  tPadState m_PadState;

  static tInput* m_pInputs;
  // The eight inputs of the users, made on first use.
  static tInput* UserInput(int32_t Index);
};
