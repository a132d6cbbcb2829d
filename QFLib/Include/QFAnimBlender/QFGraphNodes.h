// The node kinds of animation graphs: play an animation, blend a list of
// inputs by a control value, feather two inputs node by node, add or
// subtract, pass to the output, pick inputs at random with cross-fades, turn
// the character, and the control-variables marker.
//
// Each kind is an asset type of its own; ending a load or an instance is the
// base node's for every kind.  A node's record is the base node's
// (rectangle and plugs) followed by its kind's fields; the version word's low
// 8 bits are the base node's version and the bits above the kind's.  Inputs
// are other nodes of the same package, found by name and type code when the
// node loads, so the package holds every node after its inputs.
#pragma once

#include <cstdint>

#include "QFAnim/QFDisplayFrame.h"
#include "QFAnimBlender/QFGraph.h"

class tQFAnim;
class tQFAnimList;

enum tBlendOperation : int32_t { BlendOp_Normal = 0, BlendOp_Add = 1, BlendOp_Subtract = 2 };

// The display-frame blend mode of a node's blend operation, or -1 (none).
int32_t QFAnimBlender_BlendMode(int32_t Operation);

class tQFAnimationNode : public tQFGraphNode {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("NDAN");
  static tQFAsset::tType* GetAssetType();
  explicit tQFAnimationNode(const char* pName) : tQFGraphNode(pName) {}
  ~tQFAnimationNode() override;

  void Reset() override;
  void Preview(float& rX, float& rY) override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  const char* GetNodeDescription() const override { return "QFAnimationNode"; }
  void CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) override;
  void Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) override;

  // The node plays animation m_AnimID of the list (none: no animation).  It
  // holds a reference to the list and finds the animation in it at each use,
  // never keeping a pointer into the list's arrays: the list stays while the
  // node does, even when the graph that gave it goes, and a list loaded again
  // in place (new arrays, perhaps fewer animations) is read as it now is.
  void SetAnim(tQFAnimList* pList);
  // The animation played, or null (no list, or an id past the list's end).
  tQFAnim* GetAnim() const;
  int32_t GetAnimID() const { return m_AnimID; }

  int32_t m_AnimID = 0;
  tQFAnimList* m_pAnimList = nullptr;
  float m_fFrame = 0.0f;
  tQFTimeWarp m_TimeWarp;
};

class tQFBlendNode : public tQFGraphNode {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("NDBL");
  static tQFAsset::tType* GetAssetType();
  struct tMapping {
    float m_fStart = 0.0f;
    float m_fEnd = 1.0f;
  };
  struct tInput {
    tQFGraphNode* m_pInputNode = nullptr;
    tMapping m_Mapping;
  };

  explicit tQFBlendNode(const char* pName);
  ~tQFBlendNode() override;

  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  const char* GetNodeDescription() const override { return "QFBlendNode"; }
  void CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) override;
  void Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) override;
  virtual void CalculateDefaultInputMapping();

  int32_t m_nInputs = 0;
  tInput* m_pInputs = nullptr;
  int32_t m_WeightVarIndex = 0;
  bool m_bEaseInOut = true;
  tInput* m_pActive[2] = {nullptr, nullptr};
  float m_fBlendValue = 0.0f;
  int32_t m_NodeBlendMode = BlendOp_Normal;
  int32_t m_MorphBlendMode = BlendOp_Normal;
  tQFDisplayFrame m_TempDF;
};

class tQFMultiBlendNode : public tQFBlendNode {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("NDMB");
  static tQFAsset::tType* GetAssetType();
  explicit tQFMultiBlendNode(const char* pName) : tQFBlendNode(pName) {}
  ~tQFMultiBlendNode() override;
  tQFAsset::tType* GetType() const override;
  const char* GetNodeDescription() const override { return "QFMultiBlendNode"; }
};

class tQFFeatherBlendNode : public tQFGraphNode {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("NDFT");
  static tQFAsset::tType* GetAssetType();
  explicit tQFFeatherBlendNode(const char* pName);
  ~tQFFeatherBlendNode() override;

  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  const char* GetNodeDescription() const override { return "QFFeatherBlendNode"; }
  void CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) override;
  void Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) override;

  // Entries of the active-node array: every node a scratch frame holds, or
  // the channel count when that is more.
  int32_t ActiveNodeCount() const;

  tQFGraphNode* m_pInputs[2] = {nullptr, nullptr};
  int32_t m_WeightVarIndex = 0;
  bool m_bEaseInOut = true;
  int32_t m_nNodeChannels = 0;
  float* m_pNodeChannels = nullptr;
  int32_t m_nMorphChannels = 0;
  float* m_pMorphChannels = nullptr;
  int32_t m_NodeBlendMode = BlendOp_Normal;
  int32_t m_MorphBlendMode = BlendOp_Normal;
  uint8_t* m_pActiveNodes = nullptr;
  float m_fBlendValue = 0.0f;
  tQFDisplayFrame m_TempDF;
};

class tQFControlVarsNode : public tQFGraphNode {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("NDCV");
  static tQFAsset::tType* GetAssetType();
  explicit tQFControlVarsNode(const char* pName) : tQFGraphNode(pName) {}
  ~tQFControlVarsNode() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  tQFAsset::tType* GetType() const override;
  const char* GetNodeDescription() const override { return "QFControlVarsNode"; }
  void CalculateAnimationDuration(tQFBlendArgs&, tQFTimeWarp*) override {}
  void Evaluate(tQFDisplayFrame*, tQFBlendArgs&) override {}
};

enum tDirectionChangeMode : int32_t { PerSecond = 0, PerLoop = 1 };

class tQFDirectionChangeNode : public tQFGraphNode {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("NDDC");
  static tQFAsset::tType* GetAssetType();
  explicit tQFDirectionChangeNode(const char* pName) : tQFGraphNode(pName) {}
  ~tQFDirectionChangeNode() override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  const char* GetNodeDescription() const override { return "QFDirectionChangeNode"; }
  void CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) override;
  void Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) override;

  tQFGraphNode* m_pInput = nullptr;
  int32_t m_WeightVarIndex = 0;
  int32_t m_Mode = PerSecond;
};

enum tOperationMode : int32_t { Mode_Subtract = 0, Mode_Add = 1 };

class tQFOperationNode : public tQFGraphNode {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("NDOP");
  static tQFAsset::tType* GetAssetType();
  explicit tQFOperationNode(const char* pName);
  ~tQFOperationNode() override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  const char* GetNodeDescription() const override { return "QFOperationNode"; }
  void CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) override;
  void Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) override;

  tQFGraphNode* m_pInputA = nullptr;
  tQFGraphNode* m_pInputB = nullptr;
  int32_t m_Operation = Mode_Subtract;
  tQFDisplayFrame m_TempDF;
};

class tQFOutputNode : public tQFGraphNode {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("NDOU");
  static tQFAsset::tType* GetAssetType();
  explicit tQFOutputNode(const char* pName) : tQFGraphNode(pName) {}
  ~tQFOutputNode() override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  const char* GetNodeDescription() const override { return "QFOutputNode"; }
  void CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) override;
  void Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) override;

  tQFGraphNode* m_pInput = nullptr;
};

class tQFRandomizeNode : public tQFGraphNode {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("NDRD");
  static tQFAsset::tType* GetAssetType();
  struct tInput {
    tQFGraphNode* m_pNode = nullptr;
    float m_fWeight0 = 0.0f;
    float m_fWeight1 = 0.0f;
    float GetWeight(float v) const { return m_fWeight0 + v * (m_fWeight1 - m_fWeight0); }
  };

  explicit tQFRandomizeNode(const char* pName);
  ~tQFRandomizeNode() override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  void Start(tQFBlendArgs& rArgs) override;
  const char* GetNodeDescription() const override { return "QFRandomizeNode"; }
  void CalculateAnimationDuration(tQFBlendArgs& rArgs, tQFTimeWarp* pWarp) override;
  void Evaluate(tQFDisplayFrame* pFrame, tQFBlendArgs& rArgs) override;
  int32_t SelectInput(tQFBlendArgs& rArgs);

  int32_t m_nInputs = 0;
  tInput* m_pInputs = nullptr;
  int32_t m_WeightVarIndex = 0;
  float m_fWeight0Total = 0.0f;
  float m_fWeight1Total = 0.0f;
  bool m_bNoRepeat = false;
  float m_fBlendDuration = 250.0f;
  int32_t m_StartingInput = -1;
  int32_t m_CurrentInput = -1;
  int32_t m_LastInput = -1;
  float m_fBlendTime = 0.0f;
  float m_fBlendValue = 0.0f;
  float m_fLastAnimLength = 0.0f;
  tInput* m_pActive[2] = {nullptr, nullptr};
  tQFDisplayFrame m_TempDF;

 private:
  tQFGraphNode* InputNode(int32_t Index) const;
  // Weight of input Index at value v (0 for an entry without a node).
  float WeightOf(int32_t Index, float v) const;
};
