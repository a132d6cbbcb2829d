// State graphs: states that each play an animation graph, commands that move
// between them, blending of newly entered states over older ones, and the
// character's movement by the pose's locator velocity.
//
//   tQFStateGraph* pLoaded = tQFStateGraph::Find("//mascot/Root");   // one reference
//   tQFStateGraph* pMine = static_cast<tQFStateGraph*>(pLoaded->CreateReference());  // in its first state
//   pMine->GetVariable("direction")->SetValue(30.0f);
//   pMine->Command("Go");
//   pMine->Evaluate(&Frame, 16.667f);                                  // once per update
//   pMine->Release();
#pragma once

#include <cstdint>

#include "QFAnim/QFDisplayFrame.h"
#include "QFAnimBlender/QFGraph.h"

// Ties animation graphs to named transitions and plays them through a list of running states. A
// state node holds one graph and an array of transitions, each naming its destination as text
// rather than by pointer. The state graph takes only such nodes and keeps what is playing apart
// from them: every slot has its own blend arguments, times and weight, and the list orders the
// slots in use. Command and the ChangeState overloads ask for moves, and Evaluate receives the
// frame and the time step. Slots, list and scratch frame are held by value, so two instances do
// not share them.
class tQFStateNode : public tQFGraphNode {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("NDST");
  static tQFAsset::tType* GetAssetType();

  class tTransition {
   public:
    // The fields below add up to 76 bytes (32 + 4 + 4 + 4 + 32), so this constant and
    // sizeof(tTransition) are not interchangeable.
    static constexpr int32_t RECORD_BYTES = 80;
    const char* Name() const { return m_Name; }
    float TransitionTime() const { return m_fTransitionTime; }
    const char* DestinationName() const { return m_DestinationState; }

    // None of these fields has an initialiser, so a new transition holds indeterminate values
    // until it is filled.
    char m_Name[32];
    float m_fTransitionTime;
    int32_t m_FromMode;
    int32_t m_ToMode;
    char m_DestinationState[32];
  };

  explicit tQFStateNode(const char* pName) : tQFGraphNode(pName) {}
  ~tQFStateNode() override;

  void Preview(float&, float&) override {}
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  const char* GetNodeDescription() const override { return "QFStateNode"; }
  // Leaves the arguments and the time warp untouched, so a caller gets no duration from a state
  // node.
  void CalculateAnimationDuration(tQFBlendArgs&, tQFTimeWarp*) override {}
  void Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) override;

  tQFAnimationGraph* GetGraph() const { return m_pGraph; }
  int32_t GetNumTransitions() const { return m_nTransitions; }
  tTransition* GetTransition(int32_t Index) const;
  tTransition* GetTransition(const char* pName) const;
  tTransition* GetDefaultTransition() const { return m_pDefaultTransition; }

  tQFAnimationGraph* m_pGraph = nullptr;
  int32_t m_nTransitions = 0;
  tTransition* m_pTransitions = nullptr;
  char m_DefaultTransition[32] = {};
  tTransition* m_pDefaultTransition = nullptr;
  bool m_bLoop = false;
};

class tQFStateGraph : public tQFGraph {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("SGPH");
  // Sizes both the slot pool and the list, so the list has room for every slot once.
  static constexpr int32_t MAX_STATES = 10;
  // With updates of 16.667 ms this spans about 15 of them.
  static constexpr float RETURN_TIME_MS = 250.0f;
  static tQFAsset::tType* GetAssetType();
  static void Initialise();
  // The loaded state graph of that path (one reference), or null.
  static tQFStateGraph* Find(const char* pName);

  class tState {
   public:
    tQFStateNode* GetStateNode() const { return m_pStateNode; }
    // Null in two cases: the slot has no node, or its node has no graph.
    tQFAnimationGraph* GetGraph() const { return m_pStateNode ? m_pStateNode->GetGraph() : nullptr; }

    tQFBlendArgs m_Args;
    tQFStateNode* m_pStateNode = nullptr;
    float m_fBlendDuration = 0.0f;
    float m_fBlendTime = 0.0f;
    float m_fBlendWeight = 0.0f;
    // A new slot starts out free, with no node and zero weight.
    bool m_bFree = true;
    bool m_bStart = false;
    tQFStateNode* m_pReturnStateNode = nullptr;
  };

  explicit tQFStateGraph(const char* pName);
  ~tQFStateGraph() override;

  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool ChunkFailed) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  bool EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) override;
  void Debug(float X, float Y) override;

  virtual int32_t GetNumStateNodes() { return m_nNodes; }
  // The index is a long, so a plain literal 0 is ambiguous with the name overload; write 0L.
  // ChangeState has the same trap.
  virtual tQFStateNode* GetStateNode(long Index);
  virtual tQFStateNode* GetStateNode(const char* pName);

  bool ChangeState(tQFStateNode* pNode, float BlendTimeMS);
  bool ChangeState(const char* pName, float BlendTimeMS);
  bool ChangeState(long Index, float BlendTimeMS);
  // Unlike the other overloads this one answers nothing, so the caller cannot tell from the call
  // whether the state changed.
  void ChangeState(const tQFStateNode::tTransition* pTransition);
  void Command(const char* pText);
  void Evaluate(tQFDisplayFrame* pFrame, float TimeStepMS);
  tQFGraphValue* GetVariable(const char* pName);
  // With three states in the list this is entry 2; an empty list gives null, so check before use.
  tState* GetLastState() const { return m_nStatesInList > 0 ? m_pStateList[m_nStatesInList - 1] : nullptr; }
  bool IsLastState(const char* pName, bool bOnlyState) const;
  int32_t GetNumStatesInList() const { return m_nStatesInList; }
  tState* GetStateInList(int32_t Index) const;
  int32_t GetNumVariables() const { return m_nVariables; }
  tQFGraphValue* GetVariable(int32_t Index) const;

  tState m_StatePool[MAX_STATES];
  tState* m_pStateList[MAX_STATES] = {};
  int32_t m_nStatesInList = 0;
  tQFDisplayFrame m_TempDF;
  int32_t m_nVariables = 0;
  tQFGraphValue* m_pVariables = nullptr;
  tQFGraphValue* m_pEditValue = nullptr;

 protected:
  // Compares the exact type id, so a node kind with an id of its own is turned down even if it
  // derives from the state node. GetNumStateNodes relies on this when it answers the plain node
  // count.
  bool AcceptsNode(uint32_t Type) const override { return Type == tQFStateNode::TypeID; }

 private:
  // Enters pNode with blend time t and return node pReturn.
  bool Enter(tQFStateNode* pNode, float BlendTimeMS, tQFStateNode* pReturn);
  void UpdateList(float TimeStepMS);
  void UpdatePosition(tQFDisplayFrame* pFrame, float TimeStepMS);
  void DisplayControlVars(float X, float Y);
};
