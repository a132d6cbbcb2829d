// Fakes of the animation data, display frames, trees, the model's posing
// members and the world nodes' drawing state (see FakeAnimNeighbours.h).
#include "Support/Fakes/FakeAnimNeighbours.h"

#include <cmath>
#include <map>
#include <memory>

namespace {
struct tAnimRecord {
  FakeAnimDesc m_Desc;
  tQFAnim m_Anim;
  tQFAnimSkel m_Skel;
  msnodedata m_Locator;
  msnodedata m_NodeTrack;
  std::vector<msnode> m_RootNodes;
  std::vector<tQFAnimEventTrack> m_Tracks;
};

struct tGroupRecord {
  std::map<std::string, tQFAnimGroup*> m_Groups;
  std::vector<tQFAnim*> m_Anims;
};

struct tFrameRecord {
  const tQFAnim* m_pBuilt = nullptr;
  int32_t m_NumNodes = 0;
  std::vector<tQFDisplayFrame::tMorph> m_Morph;
};

struct tFakes {
  std::vector<std::unique_ptr<tAnimRecord>> m_AnimRecords;
  std::map<const void*, const tAnimRecord*> m_ByPart;  // animation, skeleton and tracks
  std::map<const tQFAnimEventTrack*, const std::vector<FakeAnimEvent>*> m_EventTracks;
  std::vector<std::unique_ptr<tQFAnimGroup>> m_GroupObjects;
  std::map<const tQFAnimGroup*, tGroupRecord> m_Groups;
  std::map<std::string, tQFAnimTree*> m_Trees;
  std::map<int32_t, msmatrix> m_Pose;
  std::map<int32_t, uint8_t> m_Visibility;
  std::map<int32_t, std::vector<float>> m_Morphs;
  std::map<const tQFDisplayFrame*, tFrameRecord> m_Frames;
  std::vector<FakePoseCall> m_Calls;
  std::map<const tQFModel*, FakeModelState> m_Models;
};

tFakes& Fakes() {
  static tFakes* s_pFakes = new tFakes;  // kept to the end of the process
  return *s_pFakes;
}

const tAnimRecord* RecordOf(const void* pPart) {
  auto It = Fakes().m_ByPart.find(pPart);
  return It == Fakes().m_ByPart.end() ? nullptr : It->second;
}

const FakeAnimDesc& DescOf(const tQFAnim* pAnim) {
  static const FakeAnimDesc s_Empty = [] {
    FakeAnimDesc Desc;
    Desc.m_NumFrames = 0;
    Desc.m_bSkeleton = false;
    return Desc;
  }();
  const tAnimRecord* pRecord = RecordOf(pAnim);
  return pRecord ? pRecord->m_Desc : s_Empty;
}

int32_t NodeCount(const FakeAnimDesc& Desc) {
  if (Desc.m_NumNodes >= 0) return Desc.m_NumNodes;
  int32_t End = 0;
  for (const FakeAnimRoot& Root : Desc.m_Roots)
    if (Root.m_Offset + Root.m_Size > End) End = Root.m_Offset + Root.m_Size;
  return End;
}

// The keys' value at a frame, linear between whole frames.
qfvector TrackAt(const std::vector<qfvector>& Keys, float Frame) {
  if (Keys.empty()) return qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  float Last = static_cast<float>(Keys.size() - 1);
  if (!(Frame > 0.0f)) Frame = 0.0f;
  if (Frame > Last) Frame = Last;
  size_t Low = static_cast<size_t>(Frame);
  size_t High = Low + 1 < Keys.size() ? Low + 1 : Low;
  float t = Frame - static_cast<float>(Low);
  const qfvector& a = Keys[Low];
  const qfvector& b = Keys[High];
  return qfvector(a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t, a.Z + (b.Z - a.Z) * t, a.pad + (b.pad - a.pad) * t);
}

msmatrix DefaultPose(int32_t Node) {
  msmatrix M = *QFMatrix_GetUnity();
  M.m[0][3] = static_cast<float>(Node + 1);
  return M;
}

void RefreshMorph(const tQFDisplayFrame* pFrame, tFrameRecord& rRecord) {
  tQFDisplayFrame* pMutable = const_cast<tQFDisplayFrame*>(pFrame);
  if (Fakes().m_Morphs.empty() || rRecord.m_NumNodes <= 0) {
    pMutable->m_pMorph = nullptr;
    return;
  }
  rRecord.m_Morph.assign(static_cast<size_t>(rRecord.m_NumNodes), tQFDisplayFrame::tMorph{0, nullptr});
  for (const auto& Entry : Fakes().m_Morphs) {
    if (Entry.first < 0 || Entry.first >= rRecord.m_NumNodes) continue;
    rRecord.m_Morph[static_cast<size_t>(Entry.first)] =
        tQFDisplayFrame::tMorph{static_cast<uint16_t>(Entry.second.size()), Entry.second.data()};
  }
  pMutable->m_pMorph = rRecord.m_Morph.data();
}

FakePoseCall NewCall(const char* pWhat, const tQFDisplayFrame* pFrame) {
  FakePoseCall Call;
  Call.m_What = pWhat;
  Call.m_pFrame = pFrame;
  Call.m_pAnim = nullptr;
  Call.m_Frame = 0.0f;
  Call.m_Weight = 0.0f;
  Call.m_pSecond = nullptr;
  Call.m_Position = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  Call.m_Rotation = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  Call.m_Matrix = *QFMatrix_GetUnity();
  return Call;
}
}  // namespace

void FakeAnim_Reset() {
  tFakes& f = Fakes();
  f.m_ByPart.clear();
  f.m_EventTracks.clear();
  f.m_AnimRecords.clear();
  f.m_Groups.clear();
  f.m_Trees.clear();
  f.m_GroupObjects.clear();
  f.m_Pose.clear();
  f.m_Visibility.clear();
  f.m_Morphs.clear();
  f.m_Frames.clear();
  f.m_Calls.clear();
  f.m_Models.clear();
  tQFDisplayFrame::m_WorkingFrame.m_pMorph = nullptr;
}

// --- Animations -------------------------------------------------------------
tQFAnim* FakeAnim_New(const FakeAnimDesc& Desc) {
  std::unique_ptr<tAnimRecord> pRecord(new tAnimRecord);
  pRecord->m_Desc = Desc;
  for (const FakeAnimRoot& Root : pRecord->m_Desc.m_Roots) pRecord->m_RootNodes.push_back(msnode{Root.m_Name.c_str()});
  pRecord->m_Tracks.resize(Desc.m_EventTracks.size());
  tFakes& f = Fakes();
  f.m_ByPart[&pRecord->m_Anim] = pRecord.get();
  f.m_ByPart[&pRecord->m_Skel] = pRecord.get();
  f.m_ByPart[&pRecord->m_Locator] = pRecord.get();
  f.m_ByPart[&pRecord->m_NodeTrack] = pRecord.get();
  for (size_t i = 0; i < pRecord->m_Tracks.size(); ++i)
    f.m_EventTracks[&pRecord->m_Tracks[i]] = &pRecord->m_Desc.m_EventTracks[i];
  tQFAnim* pAnim = &pRecord->m_Anim;
  f.m_AnimRecords.push_back(std::move(pRecord));
  return pAnim;
}

const msnodedata* FakeAnim_NodeTrack(const tQFAnim* pAnim) {
  const tAnimRecord* pRecord = RecordOf(pAnim);
  return (pRecord && !pRecord->m_Desc.m_NodeTrack.empty()) ? &pRecord->m_NodeTrack : nullptr;
}

void msnodedata::GetPRS(float Frame, tQFRotTransScale& rOut) const {
  const tAnimRecord* pRecord = RecordOf(this);
  qfvector Key(0.0f, 0.0f, 0.0f, 0.0f);
  if (pRecord)
    Key = TrackAt(this == &pRecord->m_Locator ? pRecord->m_Desc.m_Locator : pRecord->m_Desc.m_NodeTrack, Frame);
  rOut.m_Position = qfvector(Key.X, Key.Y, Key.Z, 0.0f);
  // The heading in W as a turn about Z.
  rOut.m_Rotation = qfquat{0.0f, 0.0f, std::sin(Key.pad * 0.5f), std::cos(Key.pad * 0.5f)};
  rOut.m_Scale = qfvector(1.0f, 1.0f, 1.0f, 0.0f);
}

int32_t tQFAnimSkel::NumRoots() const {
  const tAnimRecord* pRecord = RecordOf(this);
  return pRecord ? static_cast<int32_t>(pRecord->m_Desc.m_Roots.size()) : 0;
}
int32_t tQFAnimSkel::NumNodes() const {
  const tAnimRecord* pRecord = RecordOf(this);
  return pRecord ? NodeCount(pRecord->m_Desc) : 0;
}
const msnode* tQFAnimSkel::RootNode(int32_t Root) const {
  const tAnimRecord* pRecord = RecordOf(this);
  return (pRecord && Root >= 0 && Root < NumRoots()) ? &pRecord->m_RootNodes[static_cast<size_t>(Root)] : nullptr;
}
uint16_t tQFAnimSkel::RootOffset(int32_t Root) const {
  const tAnimRecord* pRecord = RecordOf(this);
  if (!pRecord || Root < 0 || Root >= NumRoots()) return 0;
  return static_cast<uint16_t>(pRecord->m_Desc.m_Roots[static_cast<size_t>(Root)].m_Offset);
}
int32_t tQFAnimSkel::RootSize(int32_t Root) const {
  const tAnimRecord* pRecord = RecordOf(this);
  if (!pRecord || Root < 0 || Root >= NumRoots()) return 0;
  return pRecord->m_Desc.m_Roots[static_cast<size_t>(Root)].m_Size;
}

int32_t tQFAnimEventTrack::GetEventIndex(float FromFrame, float ToFrame) const {
  auto It = Fakes().m_EventTracks.find(this);
  if (It == Fakes().m_EventTracks.end()) return -1;
  for (const FakeAnimEvent& Event : *It->second)
    if (FromFrame < Event.m_Frame && Event.m_Frame <= ToFrame) return Event.m_Index;
  return -1;
}

int32_t tQFAnim::NumFrames() const { return DescOf(this).m_NumFrames; }
float tQFAnim::Fps() const { return DescOf(this).m_Fps; }
uint32_t tQFAnim::Flags() const { return DescOf(this).m_Flags; }
int32_t tQFAnim::ID() const { return DescOf(this).m_ID; }
float tQFAnim::Event1Frame() const { return DescOf(this).m_Event1; }
float tQFAnim::Event2Frame() const { return DescOf(this).m_Event2; }
const tQFAnimSkel* tQFAnim::Skeleton() const {
  const tAnimRecord* pRecord = RecordOf(this);
  return (pRecord && pRecord->m_Desc.m_bSkeleton) ? &pRecord->m_Skel : nullptr;
}
int32_t tQFAnim::NumNodes() const { return Skeleton() ? NodeCount(DescOf(this)) : 0; }
int32_t tQFAnim::NumRoots() const { return Skeleton() ? static_cast<int32_t>(DescOf(this).m_Roots.size()) : 0; }
const msnodedata* tQFAnim::GetCLocAnim() const {
  const tAnimRecord* pRecord = RecordOf(this);
  return (pRecord && !pRecord->m_Desc.m_Locator.empty()) ? &pRecord->m_Locator : nullptr;
}
int32_t tQFAnim::GetNumEventTracks() const { return static_cast<int32_t>(DescOf(this).m_EventTracks.size()); }
const tQFAnimEventTrack* tQFAnim::GetEventTrack(int32_t Index) const {
  const tAnimRecord* pRecord = RecordOf(this);
  if (!pRecord || Index < 0 || Index >= static_cast<int32_t>(pRecord->m_Tracks.size())) return nullptr;
  return &pRecord->m_Tracks[static_cast<size_t>(Index)];
}

float tQFAnim::NextFrame(float Frame, float Step, uint32_t& rMode) const {
  if (rMode == 0x100) return Frame;
  if (rMode & 0x1)
    rMode &= ~0x1u;
  else
    Frame += Step;
  float Last = static_cast<float>(NumFrames() - 1);
  if (rMode & 0x4) {
    if ((Flags() & LOOPING) && Last > 0.0f) {
      Frame = std::fmod(Frame, Last);
      if (Frame < 0.0f) Frame += Last;
    } else if (Frame > Last) {
      Frame = 0.0f;
    } else if (Frame < 0.0f) {
      Frame = Last > 0.0f ? Last : 0.0f;
    }
  } else if (Frame >= Last) {
    Frame = Last > 0.0f ? Last : 0.0f;
    rMode = 0x100;
  } else if (Frame < 0.0f) {
    Frame = 0.0f;
  }
  return Frame;
}

// --- Trees and groups -------------------------------------------------------
tQFAnimTree* FakeAnim_NewTree(const std::string& Path) {
  tQFAnimTree* pTree = new tQFAnimTree;
  Fakes().m_GroupObjects.emplace_back(pTree);
  Fakes().m_Groups[pTree];
  Fakes().m_Trees[Path] = pTree;
  return pTree;
}

tQFAnimGroup* FakeAnim_AddGroup(tQFAnimTree* pTree, const std::string& Name, const std::vector<tQFAnim*>& Anims) {
  tQFAnimGroup* pGroup = new tQFAnimGroup;
  Fakes().m_GroupObjects.emplace_back(pGroup);
  Fakes().m_Groups[pGroup].m_Anims = Anims;
  Fakes().m_Groups[pTree].m_Groups[Name] = pGroup;
  return pGroup;
}

tQFAnimGroup::tQFAnimGroup() {}
tQFAnimGroup::~tQFAnimGroup() {}

tQFAnimGroup* tQFAnimGroup::Get(const char* pPath, bool) {
  auto It = Fakes().m_Groups.find(this);
  if (It == Fakes().m_Groups.end() || !pPath) return nullptr;
  auto Child = It->second.m_Groups.find(pPath);
  return Child == It->second.m_Groups.end() ? nullptr : Child->second;
}

int32_t tQFAnimGroup::NumAnims() {
  auto It = Fakes().m_Groups.find(this);
  return It == Fakes().m_Groups.end() ? 0 : static_cast<int32_t>(It->second.m_Anims.size());
}

tQFAnim* tQFAnimGroup::GetAnim(int32_t Index) {
  auto It = Fakes().m_Groups.find(this);
  if (It == Fakes().m_Groups.end() || Index < 0 || Index >= static_cast<int32_t>(It->second.m_Anims.size()))
    return nullptr;
  return It->second.m_Anims[static_cast<size_t>(Index)];
}

tQFAnimTree* tQFAnimTree::Find(const char* pPath) {
  auto It = Fakes().m_Trees.find(pPath ? pPath : "");
  return It == Fakes().m_Trees.end() ? nullptr : It->second;
}

// --- Display frames ---------------------------------------------------------
void FakePose_SetMatrix(int32_t Node, const msmatrix& Matrix) { Fakes().m_Pose[Node] = Matrix; }

msmatrix FakePose_Matrix(int32_t Node) {
  auto It = Fakes().m_Pose.find(Node);
  return It == Fakes().m_Pose.end() ? DefaultPose(Node) : It->second;
}

void FakePose_SetVisibility(int32_t Node, uint8_t Visibility) { Fakes().m_Visibility[Node] = Visibility; }

void FakePose_SetMorph(int32_t Node, const std::vector<float>& Weights) { Fakes().m_Morphs[Node] = Weights; }

const std::vector<FakePoseCall>& FakePose_Calls() { return Fakes().m_Calls; }

void FakePose_ClearCalls() { Fakes().m_Calls.clear(); }

tQFDisplayFrame tQFDisplayFrame::m_WorkingFrame;
tQFDisplayFrame::tQFDisplayFrame() : m_pMorph(nullptr), m_bFlip(false) {}
tQFDisplayFrame::~tQFDisplayFrame() {}

void tQFDisplayFrame::Initialise(int32_t NumNodes, int32_t) {
  tFrameRecord& rRecord = Fakes().m_Frames[this];
  rRecord.m_NumNodes = NumNodes;
  RefreshMorph(this, rRecord);
}

void tQFDisplayFrame::Release() {
  Fakes().m_Frames.erase(this);
  m_pMorph = nullptr;
}

void tQFDisplayFrame::Build(const tQFAnim* pAnim, float Frame, const uint32_t*) {
  tFrameRecord& rRecord = Fakes().m_Frames[this];
  rRecord.m_pBuilt = pAnim;
  RefreshMorph(this, rRecord);
  FakePoseCall Call = NewCall("Build", this);
  Call.m_pAnim = pAnim;
  Call.m_Frame = Frame;
  Fakes().m_Calls.push_back(Call);
}

void tQFDisplayFrame::Blend(tQFDisplayFrame* pResult, tQFDisplayFrame*, tQFDisplayFrame* pSecond, float Weight,
                            const float*, const void*) {
  FakePoseCall Call = NewCall("Blend", pResult);
  Call.m_pSecond = pSecond;
  Call.m_Weight = Weight;
  Fakes().m_Calls.push_back(Call);
}

void tQFDisplayFrame::SetPosition(const qfvector& Position, const qfvector& Rotation) {
  FakePoseCall Call = NewCall("SetPosition", this);
  Call.m_Position = Position;
  Call.m_Rotation = Rotation;
  Fakes().m_Calls.push_back(Call);
}

void tQFDisplayFrame::SetPosition(const qfvector& Position, const qfquat& Orientation) {
  FakePoseCall Call = NewCall("SetPositionQuat", this);
  Call.m_Position = Position;
  Call.m_Rotation = qfvector(Orientation.X, Orientation.Y, Orientation.Z, Orientation.W);
  Fakes().m_Calls.push_back(Call);
}

void tQFDisplayFrame::SetPosition(const msmatrix& Matrix) {
  FakePoseCall Call = NewCall("SetPositionMatrix", this);
  Call.m_Matrix = Matrix;
  Fakes().m_Calls.push_back(Call);
}

void tQFDisplayFrame::BuildMatrixStack(msmatrix** ppRootMatrices, const float*) {
  Fakes().m_Calls.push_back(NewCall("BuildMatrixStack", this));
  const tFrameRecord& rRecord = Fakes().m_Frames[this];
  const tQFAnimSkel* pSkel = rRecord.m_pBuilt ? rRecord.m_pBuilt->Skeleton() : nullptr;
  if (!pSkel || !ppRootMatrices) return;
  for (int32_t r = 0; r < pSkel->NumRoots(); ++r) {
    if (!ppRootMatrices[r]) continue;
    for (int32_t k = 0; k < pSkel->RootSize(r); ++k) ppRootMatrices[r][k] = FakePose_Matrix(pSkel->RootOffset(r) + k);
  }
}

uint8_t tQFDisplayFrame::Visibility(int32_t Node) const {
  auto It = Fakes().m_Visibility.find(Node);
  return It == Fakes().m_Visibility.end() ? 255 : It->second;
}

// --- Models -----------------------------------------------------------------
void FakeModel_Set(const tQFModel* pModel, const FakeModelDesc& Desc) {
  FakeModelState& rState = Fakes().m_Models[pModel];
  rState = FakeModelState();
  rState.m_Desc = Desc;
  rState.m_InstanceData.assign(static_cast<size_t>(Desc.m_MaxInstances) * static_cast<size_t>(Desc.m_Stride > 0 ? Desc.m_Stride : 0), 0);
}

FakeModelState& FakeModel_State(const tQFModel* pModel) { return Fakes().m_Models[pModel]; }

msmatrix* tQFModel::GetMatrixStack() { return FakeModel_State(this).m_Desc.m_pStack; }
tQFModel::tBounds* tQFModel::GetBound() { return nullptr; }
const qfvector& tQFModel::tBounds::GetCentre() const {
  static const qfvector s_Origin(0.0f, 0.0f, 0.0f);
  return s_Origin;
}
void tQFModel::StartScene() {}
void tQFModel::EndScene() {}
int32_t tQFModel::GetMatrixStackSize() { return FakeModel_State(this).m_Desc.m_StackSize; }
int32_t tQFModel::GetNumMorphTargets() { return FakeModel_State(this).m_Desc.m_MorphTargets; }
void tQFModel::Morph(const float* pWeights) {
  FakeModelState& rState = FakeModel_State(this);
  ++rState.m_MorphCalls;
  rState.m_Morph.assign(pWeights, pWeights + rState.m_Desc.m_MorphTargets);
}
void tQFModel::SetAlpha(uint8_t Alpha) {
  FakeModelState& rState = FakeModel_State(this);
  ++rState.m_AlphaCalls;
  rState.m_Alpha = Alpha;
}
uint32_t tQFModel::GetModelFlags() { return FakeModel_State(this).m_Desc.m_Flags; }
uint16_t tQFModel::GetMaxInstances() { return FakeModel_State(this).m_Desc.m_MaxInstances; }
uint32_t tQFModel::GetPickingCol() { return FakeModel_State(this).m_Desc.m_PickingCol; }
void tQFModel::SetPickingCol(uint32_t Colour) { FakeModel_State(this).m_Desc.m_PickingCol = Colour; }
uint8_t tQFModel::GetInstancedStreams() { return FakeModel_State(this).m_Desc.m_Streams; }
int32_t tQFModel::GetInstancedStride() { return FakeModel_State(this).m_Desc.m_Stride; }
void* tQFModel::GetInstancedData() {
  std::vector<uint8_t>& rData = FakeModel_State(this).m_InstanceData;
  return rData.empty() ? nullptr : rData.data();
}
void tQFModel::SetUpdatedInstanceData() { ++FakeModel_State(this).m_InstanceUpdates; }
