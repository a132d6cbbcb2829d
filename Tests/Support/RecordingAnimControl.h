// A recording animation controller for the menus' 3D controls, installed
// through the controller factory: every call the control makes becomes a
// line of the shared log, and the answers are what the test sets.
//
//   RecordingAnimControl::Install();                   // the factory, log cleared
//   ... a 3D control made: Made()[0] its container's controller, [1] its models'
//   RecordingAnimControl::Made()[0]->m_Complete = true;
//   EXPECT_EQ(RecordingAnimControl::Log()[0], "0 SetAnim spin container 0 33 500 30 4");
//   RecordingAnimControl::Uninstall();
//
// Animations are named in the log by the names the test gives them (Name);
// an unnamed one is "?".
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MenuLib/MLAnimControlBase.h"

class RecordingAnimControl : public tMLAnimControlBase {
 public:
  RecordingAnimControl();
  ~RecordingAnimControl() override;

  void Release() override;
  bool IsInitialised() override { return m_Initialised; }
  void InitialiseAnimation(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer) override;
#if ORBIAN_RELEASE_BUILD
  void SetAnim(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer, float StartFrame, tBlendFlags BlendType,
               int32_t BlendDuration, int32_t NumAnimsInGroup, tQFAnimGroup* pGroup, float AnimSpeed,
               uint32_t AnimMode) override;
  void ClearBlendQueue() override { Write("ClearBlendQueue"); }
  float GetPlaybackPercentForLastChild() override { return 0.0f; }
#else
  void SetAnim(tQFAnim* pAnim, tQFWorldNode_Base* pRootNode, bool IsContainer, float StartFrame, tBlendFlags BlendType,
               int32_t BlendDuration, float AnimSpeed, uint32_t AnimMode) override;
#endif
  void SetUnityAnimation(bool IsContainer) override;
  void Animate(tQFWorldNode_List* pWorldNode, float fTimeStepMS) override;
  void SetTransitionFrame(tQFAnim* pAnim, uint8_t Transition) override;
  void SetPosition(const qfvector&) override {}
  void SetRotation(const qfquat&) override {}
  void SetVisible(bool) override {}
  bool IsComplete() override { return m_Complete; }
  int32_t GetEventTriggered(int32_t TrackIndex) override;
  bool IsAnimInQueue(tQFAnim* pAnim) override { return m_Queued.count(pAnim) != 0; }

  // The factory: a new controller, numbered in Made() order.
  static tMLAnimControlBase* Create();
  // Installs the factory and clears the log and the list.
  static void Install();
  static void Uninstall();
  static std::vector<std::string>& Log();
  // The controllers made since Install (null once destroyed).
  static std::vector<RecordingAnimControl*>& Made();
  static std::map<const tQFAnim*, std::string>& Names();
  // The factory answers null (a controller that could not be made) for the
  // controller that would be number RefuseAt() in Made(); -1: never.
  static int32_t& RefuseAt();

  int32_t m_Index;
  bool m_Initialised = false;
  bool m_Complete = false;
  // The animations IsAnimInQueue answers true for (SetAnim adds its own).
  std::set<const tQFAnim*> m_Queued;
  // Track index -> the event value fired in the last Animate.
  std::map<int32_t, int32_t> m_Events;

 private:
  void Write(const std::string& Line);
  static std::string NameOf(const tQFAnim* pAnim);
};
