// Blend graphs: the graph and node bases, control variables, the arguments of
// one evaluation with their cycle timing, and the animation graph that poses
// a display frame from a net of node assets.
//
//   tQFAnimationGraph* pSource = tQFAnimationGraph::Find("//chars/walk");  // one reference
//   tQFAnimationGraph* pMine = static_cast<tQFAnimationGraph*>(pSource->CreateReference());
//   tQFBlendArgs Args;
//   pMine->Start(&Frame, Args);
//   Args.UpdateTime(16.667f);
//   pMine->Evaluate(&Frame, Args);                                         // once per update
//   pMine->Release();
//
// Graphs and nodes are loaded from packages (node assets before the graphs
// that list them); each user evaluates its own instance, whose node instances
// live in a group "<instance>Data" below the instance.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"

class tQFAnimList;
class tQFAssetFile;
class tQFDisplayFrame;
class tQFBlendArgs;
class tQFAnimationGraph;

// A control variable of a graph.
class tQFGraphValue {
 public:
  // One record: an unused word, 32 bytes of name, minimum, maximum, value.
  // False when the record does not fit the bytes left (Left) or its name
  // lacks its zero byte; floats that are not finite read as 0.
  bool Load(tQFAssetFile& rFile, int32_t Left);
  const char* Name() const { return m_Name; }
  float MinValue() const { return m_fMinValue; }
  float MaxValue() const { return m_fMaxValue; }
  float& Value() { return m_fValue; }
  float Value() const { return m_fValue; }
  float Range() const { return m_fMaxValue - m_fMinValue; }
  // The value clamped between the bounds (the larger of the two is the top).
  void SetValue(float Value);

  static constexpr int32_t RECORD_BYTES = 48;

  char m_Name[32] = {};
  float m_fMinValue = 0.0f;
  float m_fMaxValue = 0.0f;
  float m_fValue = 0.0f;
};

// The timing of a cycle: its length and its events' positions (0 to 1).
class tQFTimeWarp {
 public:
  static constexpr int32_t MAX_EVENTS = 10;
  // This warp becomes a blended towards b by t (b's event count).
  void Blend(const tQFTimeWarp& a, const tQFTimeWarp& b, float t);
  // A cycle position of rSource's event timing mapped onto this warp's.
  float MapTo(const tQFTimeWarp& rSource, float Position) const;

  float m_fDurationMS = 0.0f;
  int32_t m_nEvents = 0;
  float m_fEvents[MAX_EVENTS] = {};
};

// The state of one evaluation of an animation graph.
class tQFBlendArgs {
 public:
  tQFBlendArgs() { Reset(); }
  // Times and offsets 0, no active-node array, not finished, no variables, no
  // event track, the reset flag set; the loop-tick flag is left alone.
  void Reset();
  void UpdateTime(float TimeMS);
  // Moves the cycle position on by the elapsed time (a duration not above 0
  // leaves it where it is).
  void UpdateAnimOffset(bool bLoop);
  float GetAnimationDuration() const { return m_TimeWarp.m_fDurationMS; }
  // Variable Index (its normalised value); out of range: a report and 0.0.
  float GetValue(int32_t Index) const;
  float GetNormalisedValue(int32_t Index) const;

  float m_fAnimationOffset = 0.0f;
  float m_fNextOffset = 0.0f;
  float m_fElapsedTime = 0.0f;
  float m_fTime = 0.0f;
  tQFTimeWarp m_TimeWarp;
  const uint8_t* m_pActiveNodes = nullptr;
  bool m_bFinished = false;
  bool m_bLoopTick = false;
  bool m_bReset = true;
  int32_t m_nEvents = 0;
  const char* m_pEventTrackName = nullptr;
  int32_t m_nVariables = 0;
  tQFGraphValue* m_pVariables = nullptr;

  // How deep the evaluation has descended through node inputs, and whether a
  // descent past the limit has been reported.
  static constexpr int32_t MAX_DEPTH = 32;
  int32_t m_Depth = 0;
  bool m_bDepthReported = false;
};

// A connection point of a node, relative to its rectangle's corner.
struct tQFNodePlug {
  float m_fX;
  float m_fY;
};

// The base of every node kind.
class tQFGraphNode : public tQFAssetReferenceable {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("GRND");
  static constexpr int32_t ENTRY_BYTES = 36;  // a node reference: name and type code
  static tQFAsset::tType* GetAssetType();
  // True for the type codes of the ten node kinds.
  static bool IsNodeType(uint32_t Type);

  explicit tQFGraphNode(const char* pName);
  ~tQFGraphNode() override;

  void Preview(float& rX, float& rY) override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool ChunkFailed) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  bool EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) override;

  virtual void Start(tQFBlendArgs& rArgs);
  virtual void End();
  virtual const char* GetNodeDescription() const = 0;
  virtual void CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) = 0;
  virtual void Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) = 0;
  virtual float GetValue(long Index);
  virtual float GetNormalisedValue(long Index);
  // A new instance of this node in the calling thread's current group, named
  // like it (one reference), or null.
  virtual tQFGraphNode* CreateReference();

  void DrawRect(float X, float Y, float Width, float Height, uint32_t Colour, bool bFilled);
  bool IsInstance() const { return m_bInstance; }

  // An input's cycle timing and pose, descending at most MAX_DEPTH nodes.
  static void ComputeInput(tQFGraphNode* pInput, tQFBlendArgs& rArgs, tQFTimeWarp* pWarp);
  static void EvaluateInput(tQFGraphNode* pInput, tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs);
  // The node of an input reference (32 bytes of name, the type code) found
  // without creating it: the kinds' own codes only, never pSelf.
  static tQFGraphNode* FindInput(const char* pName, uint32_t Type, const tQFGraphNode* pSelf);
  // The input of an instance: the node of rSource's name and type among the
  // node instances already made in the current group (one reference), or null.
  static tQFGraphNode* FindInstanceInput(const tQFGraphNode* pSource);
  static void ReleaseInput(tQFGraphNode*& rpInput);

  float m_fX = 0.0f, m_fY = 0.0f, m_fWidth = 0.0f, m_fHeight = 0.0f;
  int32_t m_nPlugs = 0;
  tQFNodePlug* m_pPlugs = nullptr;
  float m_fWeight = 0.0f;
  bool m_bActive = false;
  bool m_bInstance = false;

  static float m_fDisplayScale;

 protected:
  // The kind's version (the version word's bits above the low 8), set by
  // the base load.
  int32_t m_KindVersion = 0;
};

// The base of graphs: a list of node assets over an animation list.
class tQFGraph : public tQFAssetReferenceable {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("GRPH");
  static tQFAsset::tType* GetAssetType();

  explicit tQFGraph(const char* pName);
  ~tQFGraph() override;

  void Preview(float& rX, float& rY) override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool ChunkFailed) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  bool EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) override;

  virtual int32_t GetNumNodes() { return m_nNodes; }
  virtual tQFGraphNode* GetNode(long Index);
  virtual void Debug(float X, float Y);
  // A new instance of this graph through the asset pool (one reference), or
  // null.
  virtual tQFGraph* CreateReference();

  bool IsInstance() const { return m_bInstance; }

  char m_AnimationListAssetName[32] = {};
  tQFAnimList* m_pAnimList = nullptr;
  int32_t m_nNodes = 0;
  tQFGraphNode** m_pNodes = nullptr;
  bool m_bInstance = false;

 protected:
  // Which node entries a graph kind accepts (by type code).
  virtual bool AcceptsNode(uint32_t Type) const { return tQFGraphNode::IsNodeType(Type); }
};

// A graph that poses a display frame through its output node.
class tQFAnimationGraph : public tQFGraph {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("AGPH");
  static tQFAsset::tType* GetAssetType();
  // The loaded animation graph of that path (one reference), or null.
  static tQFAnimationGraph* Find(const char* pName);

  explicit tQFAnimationGraph(const char* pName);
  ~tQFAnimationGraph() override;

  void Preview(float& rX, float& rY) override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool ChunkFailed) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  bool EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) override;
  void Debug(float X, float Y) override;

  void Start(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs);
  void End();
  void Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs);
  bool GetLoop() const { return m_bLoop; }
  void SetLoop(bool bLoop) { m_bLoop = bLoop; }
  const char* GetEventTrackName() const { return m_EventTrackName; }
  int32_t GetNumEvents() const { return m_nExpectedEvents; }

  tQFGraphNode* m_pOutputNode = nullptr;
  tQFGraphNode* m_pControlVarsNode = nullptr;
  float m_fLoopDuration = 0.0f;
  bool m_bLoop = false;
  char m_EventTrackName[32] = {};
  int32_t m_nExpectedEvents = 0;
  bool m_bUseEventTrack = false;

 protected:
  bool AcceptsNode(uint32_t Type) const override;

 private:
  void FindSpecialNodes();
};
