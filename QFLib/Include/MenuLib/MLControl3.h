// The menus' 3D control: a control of the tree that owns a world node in the
// screen's scene graph and, below it, an animation node carrying the models,
// lights and emitters of its model prefix.  Its rectangle is mapped onto the
// node's scale and position; its 2D children may ride on the moving node;
// triggers play animation groups through two controllers the game supplies.
//
//   tMLControl3::Initialise();   // once, from tMenuLib::Initialise
//   tMLControl3::SetAnimControllerFactory(tAnimControl::CreateAnimControlFn);  // the game, at start-up
//   tMLControl3* pOrb = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("//MenuLib/Main/t/orb", pStyle);
//   pOrb->SetModelPrefix("models/Orb", false);      // every model "Orb..." of the group "models"
//   pOrb->SetReplaceTextureString("Gold", nullptr);  // material "Orb!1" takes the picture "OrbGold"
//   tMLControl3::tTrigger* pSpin = pOrb->AddTrigger("orb_anims:world_node spin", "spin");
//   pSpin->SetStates("Norm,Over");
//
// Main thread only.  The control holds one reference on each of its nodes and
// their bounding boxes, on what its prefix loaded, on each bound data source
// and on each trigger's animation tree; all go back when it is destroyed.
#pragma once

#include <cstdint>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLStyle.h"
#include "QF2D/QF2DTypes.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFVars.h"
#include "QFBinSort/QFBinSort.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"

class tMLAnimControlBase;
class tMLDS;
class tMLScreen;
class tMLXML;
class tQFAnimGroup;
class tQFAnimTree;
class tQFAsset;
class tQFAssetGroup;
class tQFAssetName;
class tQFBitmap;
class tQFCullBox;
class tQFLocator;
class tQFModel;
class tQFWorldNode_Base;
class tQFWorldNode_List;
class tQFWorldProcessAPI;

class tMLControl3 : public tMLBaseControl {
 public:
  // Which node the children ride on.
  enum tNode : int32_t { NODE_NONE = 0, NODE_WORLD = 1, NODE_ANIM = 2 };
  // The control variables (indices of m_pDS, m_pVariable and XMLTags).
  enum tVarName : int32_t { VAR_MODELS = 0, VAR_MATRIX = 1, VAR_REPLACE_TEXTURE = 2, VAR_UVS = 3, VAR_ORIGIN = 4, VAR_MAX = 5 };
  // The attribute names of the variables, ending with null.
  static const char* const XMLTags[VAR_MAX + 1];

#if ORBIAN_RELEASE_BUILD
  static constexpr int32_t MAX_TRIGGERS = 50;
#else
  static constexpr int32_t MAX_TRIGGERS = 10;
#endif
  static constexpr int32_t MAX_FIRST_MODELS = 4;
  // Texts copied from descriptions and data: an asset path, one entry of a
  // replacement list, a material name, one item of a state list.
  static constexpr int32_t MAX_PATH = 255;
  static constexpr int32_t MAX_ENTRY = 63;
  static constexpr int32_t MAX_MATERIAL_NAME = 31;
  static constexpr int32_t MAX_STATE_ITEM = 255;
  // The depth of the screen-space frame.
  static constexpr float SCREEN_SPACE_DEPTH = 50.0f;

  // The controller of a trigger's animation: where the event of a keyed
  // event track is reported (the select function's control argument).
  struct tEventInfo {
    int32_t m_TriggerIndex;
    int32_t m_EventIndex;
    const char* m_pEventTrackName;
  };

  // One animation trigger: an animation group played while the control's
  // render state (and optionally a data variable) says so, or posed along
  // the control's appearing transition.
  class tTrigger {
   public:
    // Bits of m_Flags.
    enum : uint32_t {
      LOGIC_MASK = 0xF,
      FLAG_MODELS = 0x20,
      STATES_SHIFT = 6,
      STATES_MASK = 0x7F,
      FLAG_OVERRIDE_PARAM = 0x2000,
      BLEND_SHIFT = 14,
      BLEND_MASK = 0x2F,
      FLAG_EMPTY = 0x100000,
    };
    // The state bits.
    enum : uint32_t {
      STATE_NORM = 0x01,
      STATE_OVER = 0x02,
      STATE_CLIC = 0x04,
      STATE_DISA = 0x08,
      STATE_CHEC = 0x10,
      STATE_UNCHECKED = 0x20,
      STATE_ON = 0x40,
    };
    // The state names of description files beside their bits (ending -1).
    static const char* const TriggerNames[];
    static const int32_t TriggerBits[];

    // Empty, start frame 0, blend time 500 ms, BLEND_CONTINUOUS_SMOOTH.
    tTrigger();

    // The states from a comma-separated list of names (letter case free).
    void SetStates(const char* pText);
    // Replaces the state field.
    void SetStates(uint32_t States);
    uint32_t GetStates() const { return (m_Flags >> STATES_SHIFT) & STATES_MASK; }
    void SetLogic(tMenuLib::tLogic Logic) {
      m_Flags = (m_Flags & ~LOGIC_MASK) | (static_cast<uint32_t>(Logic) & LOGIC_MASK);
    }
    tMenuLib::tLogic GetLogic() const { return static_cast<tMenuLib::tLogic>(m_Flags & LOGIC_MASK); }
    // A logic prefix, then a data variable's path.
    void SetVariable(const char* pName);
    void SetAnimateModels(bool Models) { SetFlag(FLAG_MODELS, Models); }
    bool GetAnimateModels() const { return (m_Flags & FLAG_MODELS) != 0; }
    void SetOverrideSelectParam(bool Override) { SetFlag(FLAG_OVERRIDE_PARAM, Override); }
    // Sets the override bit and stores Value.
    void SetSelectFnParam(int32_t Value) {
      SetOverrideSelectParam(true);
      m_SelectFnParam = Value;
    }
    // The trigger's own value with the override bit, else pCtrl's (0 without).
    int32_t GetSelectFnParam(tMLBaseControl* pCtrl) const;
    // Only the bits of the blend field's mask are kept.
    void SetBlendType(uint32_t Type);
    uint32_t GetBlendType() const { return (m_Flags >> BLEND_SHIFT) & BLEND_MASK; }
    void SetBlendDuration(int32_t Duration) { m_BlendDuration = static_cast<float>(Duration); }
    int32_t GetBlendDuration() const { return static_cast<int32_t>(m_BlendDuration); }
    void SetStartFrame(float StartFrame) { m_StartFrame = StartFrame; }
    float GetStartFrame() const { return m_StartFrame; }
    void SetEmpty(bool Set) { SetFlag(FLAG_EMPTY, Set); }
    bool GetEmpty() const { return (m_Flags & FLAG_EMPTY) != 0; }
    // Finds "tree:group" in the control's group (null or empty: none).
    void LookUpAnim(tMLControl3* pCtrl3, const char* pAnimPath);
    // Whether the trigger passes for the control now.
    bool TestTrigger(tMLControl3* pCtrl);

    tQFAnimGroup* m_pAnimGroups;
    int32_t m_nAnimIndex;
#if ORBIAN_RELEASE_BUILD
    int32_t m_NumAnims;
#endif
    tQFAnimTree* m_pAnimTrees;
    tMLDS* m_pDS;
    tQFVars::tVar* m_pVariable;
    float m_BlendDuration;
    uint32_t m_Flags;
    float m_StartFrame;
    int32_t m_SelectFnParam;

   private:
    void SetFlag(uint32_t Mask, bool On) { m_Flags = On ? (m_Flags | Mask) : (m_Flags & ~Mask); }
  };

  // A registered control of kind CONTROL3 with its two nodes found or made.
  tMLControl3(const char* pName, tMLStyle* pStyle);
  ~tMLControl3() override;

  // --- Overridden operations of the control ---
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  tInside IsPointInside(const tMLCursorInfo& rCursor) override;
  void ReleaseResources() override;
  void LinkToScreen(tMLScreen* pScreen) override;
  int16_t GetMinWidth() override;
  int16_t GetMinHeight(int16_t Width) override;
  void Render(uint32_t ModulateColour) override;
  bool SetVerticalPosition() override;
  void CopyFrom(tMLBaseControl* pFromCtrl) override;
  tMLBaseControl* CreateCopy(const char* pName) override;
  bool Unlink() override;
  void SetDeleted(bool Deleted) override;
  void SetTextFromData(bool UpdateThisControl) override;
  void VisibilityChanged(bool Visible, bool ResetNonVisibleTransitions) override;
  void UpdatePosition() override;
  bool AddControlAfter(tMLBaseControl* pControl) override;
  bool AddControlBefore(tMLBaseControl* pControl) override;
  bool AddControlInside(tMLBaseControl* pControl) override;
  uint8_t Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) override;
  void TransformCursor(tMLCursorInfo& rCursor) override;

  // --- Construction and description ---
  // With Recurse the base control is set up again first; then no render
  // function and, with a factory, both controllers made afresh.
  void Init(tMLStyle* pStyle, bool Recurse);
  // The shared start-up: the flip matrix and the control's own sort bin.
  static void Initialise();
  // The readers of a description's "control3" element and of a "trigger"
  // element inside one: ParseXML answers the control made, or pParent when
  // none was made.
  static tMLBaseControl* ParseXML(tMLXML* pXML, char* pContents, tMLBaseControl* pParent);
  static void ParseTriggerTag(tMLXML* pXML, char* pContents, tMLBaseControl* pControl3);

  // --- Animation controllers ---
  // Makes an animation controller for a 3D control (null when it cannot).
  typedef tMLAnimControlBase* (*tAnimCtrlFactory)();
  // Installs the factory that every 3D control calls for its two animation
  // controllers (null: the controls animate nothing).
  static void SetAnimControllerFactory(tAnimCtrlFactory pFn);
  static tAnimCtrlFactory s_pAnimCtrlFactory;
#if ORBIAN_RELEASE_BUILD
  // Empties the blend queues of both controllers, each when held.
  void ClearAnimations();
#endif

  // --- Accessors ---
  tQFWorldNode_List* GetWorldNode() const { return m_pWorldNode; }
  tQFWorldNode_List* GetAnimNode() const { return m_pAnimNode; }
  // The animation node with NODE_ANIM, else the world node.
  tQFWorldNode_List* GetChildNode() const { return m_Node == NODE_ANIM ? m_pAnimNode : m_pWorldNode; }
  // The world node's locator (null without a world node).
  tQFLocator* GetLocator() const;
  // Entry Index of the first models; null outside 0 .. count - 1.
  tQFModel* GetModel(int32_t Index) const;
  tNode GetControl3Node() const { return m_Node; }
  void SetControl3Node(tNode Node) { m_Node = Node; }
  bool GetScreenSpace() const { return m_ScreenSpace; }
  void SetScreenSpace(bool ScreenSpace) { m_ScreenSpace = ScreenSpace; }
  bool GetResizeToFullScreen() const { return m_ResizeToFullScreen; }
  void SetResizeToFullScreen(bool Resize) { m_ResizeToFullScreen = Resize; }
  void SetRenderFn(tMLRenderFunc* pFn) { m_pRender = pFn; }
  float GetInternalWidth() const { return m_InternalWidth; }
  static const msmatrix* GetNegateMatrix() { return &m_Negate; }
  int32_t GetNumTriggers() const { return m_NumTriggers; }
  // Null outside 0 .. count - 1.
  tTrigger* GetTrigger(int32_t Index);
  tQFAnimTree* GetAnimTree(int32_t Index);
  tMLAnimControlBase* GetContainerController() const { return m_pAnimCtrl_Container; }
  tMLAnimControlBase* GetModelsController() const { return m_pAnimCtrl_Models; }
  const char* GetModelPrefix() const { return m_pModelPrefix; }
  const char* GetReplaceTextureString() const { return m_pReplaceTextureString; }
  bool GetTransformUVs() const { return m_TransformUVs; }
  const tQF2DBox& GetUVTransform() const { return m_UVTransform; }
  bool GetIncludeLights() const { return m_IncludeLights; }
  bool GetDoSeperateWorldPlot() const { return m_SeperateWorldPlot; }
  float GetInitialDepth() const { return m_InitialDepth; }
  void SetInitialDepth(float Depth) { m_InitialDepth = Depth; }
  int32_t GetCurrentAnimType() const { return m_CurrentAnimType; }
  tQFAssetBlock& GetMaterials() { return m_Materials; }
  float GetScaleU() const { return m_ScaleU; }
  float GetScaleV() const { return m_ScaleV; }

  // The same for any control of the tree: a control that is not a 3D
  // control answers no node, NODE_NONE, false and null.
  static tMLControl3* Cast(tMLBaseControl* pCtrl);
  static tQFWorldNode_Base* GetWorldNode(tMLBaseControl* pCtrl);
  static int32_t GetControl3Node(tMLBaseControl* pCtrl);
  static bool GetScreenSpace(tMLBaseControl* pCtrl);
  static tQFWorldNode_Base* GetAnimNode(tMLBaseControl* pCtrl);
  static const msmatrix* GetNegateMatrix(tMLBaseControl* pCtrl);

  // --- Settings ---
  void SetIncludeLights(bool Include);
  void SetDoSeperateWorldPlot(bool Seperate);
  void SetInternalSize(float W, float H, float D);
  void SetModelPrefix(const char* pPrefix, bool ForceUpdate);
  // The folder part of the prefix (MAX_PATH + 1 bytes).
  void GetModelPrefixAssetPath(char* pAssetPath) const;
  void SetReplaceTextureString(const char* pString, tQF2DBox* pUVTransform);
  // Binds the variable to a data variable of that path, or takes pName as a
  // literal value.
  void SetControl3Variable(tVarName VariableName, const char* pName);

  // --- Screen and tree ---
  void UnLinkFromScreen();
  void CheckLinkedToScrenWorldNode();
  void DoVisibilityChanged(bool Visible);

  // --- Triggers and animation ---
  tTrigger* AddTrigger(const char* pAnim, const char* pId);
  void ReleaseAnims();
  void CopyTriggers(tMLControl3* pFrom);
  void PlayAnim(int32_t Index);
  void Animate(float fTimeStepMS);

  // --- Layout, drawing and hit testing ---
  void CalculateScale();
  void RenderModel();
  static void TestCoord(const msmatrix* pMatrix, float X, float Y, tQF2DBox& rMinMax);
  static bool IntersectLineBox(const qfvector* pvLineStart, const qfvector* pvLineDir, const tQFCullBox& rBox);

  // --- Models and texture replacement ---
  // The new name a material takes from a list: the name up to its marker
  // and the entry (or "FPath" for a full path), '*' in front for an entry
  // without window.  pNewName holds NEW_NAME_SIZE bytes; false when the
  // material is left alone.
  static constexpr int32_t NEW_NAME_SIZE = MAX_MATERIAL_NAME + MAX_ENTRY + 2;
  static bool ReplaceMaterialName(char* pNewName, const char* pName, const char* pReplaceTextureString,
                                  tQFBitmap*& rNewBitmap);
  void ReplaceTextureString(const char* pReplaceTextureString, tQFBitmap* pExplicitBitmap, tQF2DBox* pUVTransform);
  void UpdateUVs();

  // --- The record ---
  tMLRenderFunc* m_pRender;
  void* m_pPreMove;
  float m_InternalWidth;
  float m_InternalHeight;
  float m_InternalDepth;
  float m_InitialDepth;
  bool m_IncludeLights;
  bool m_ScreenSpace;
  bool m_ResizeToFullScreen;
  bool m_SeperateWorldPlot;
  tMLJustification m_Origin;
  tQFModel* m_pFirstModels[MAX_FIRST_MODELS];
  int32_t m_NumFirstModels;
  int32_t m_CurrentAnimType;
  int32_t m_NumTriggers;
  tQFAssetBlock m_Materials;
  tMLDS* m_pDS[VAR_MAX];
  tQFVars::tVar* m_pVariable[VAR_MAX];
  tQFWorldNode_List* m_pWorldNode;
  tQFWorldNode_List* m_pAnimNode;
  bool m_TransformUVs;
  tQF2DBox m_UVTransform;
  float m_ScaleU;
  float m_ScaleV;
  tMLBaseControl* m_pMoveDirection[4];
  tTrigger m_Triggers[MAX_TRIGGERS];
  char* m_pModelPrefix;
  char* m_pReplaceTextureString;
  tMLAnimControlBase* m_pAnimCtrl_Container;
  tMLAnimControlBase* m_pAnimCtrl_Models;
  tNode m_Node;
#if ORBIAN_RELEASE_BUILD
  bool m_UpdatePosition;
  bool m_PositionSet;
#endif

  // --- Statics ---
  static int32_t s_SequenceNum;
  static tQFBinSort m_SortBin;
  static tEventInfo s_EventInfo;
  static msmatrix m_Negate;

 private:
  // Drops the data source of a control variable.
  void ClearVariable(tVarName Var);
  // The target node of linking: the nearest 3D ancestor's child node, else
  // the screen's world node.
  tQFWorldNode_List* FindTargetNode(tMLScreen* pScreen);
  // The corner the control is placed and drawn from, in the frame it is
  // placed in: the screen's, or relative to its nearest 3D ancestor's corner
  // (the release build's own reckoning from its parent's content).
  void GetPlacingCorner(float& rX, float& rY);
  // Controller and root node of a trigger.
  tMLAnimControlBase* ControllerOf(const tTrigger& rTrigger) const;
  tQFWorldNode_List* RootNodeOf(const tTrigger& rTrigger) const;
  // Hangs an asset's node under the animation node.
  template <class T>
  void AddAssets(tQFAssetGroup* pGroup, int32_t PrefixLen, const tQFAssetName& Name);
  void AddAssetsHelper(tQFAsset* pAsset, tQFWorldProcessAPI* pAPI, int32_t PrefixLen, const tQFAssetName& Name);
  // Removes and releases every loaded child of the animation node.
  void ReleaseLoadedNodes();
};
