// The model viewer's menu, lights and morph control, the preview pages'
// texts and the skeleton drawing's label placement, run frame by frame with
// remote 0's record written by the test, on the recording back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ModelFixture.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFont.h"
#include "QFInput/QFInput.h"
#include "QFLight/QFLight.h"
#include "QFModel/QFModel.h"
#include "QFModel/QFModelViewer.h"
#include "QFModel/Shared/Debug/QFModelViewerInternal.h"
#include "QFProfile/QFProfile.h"
#include "QFScript/QFScript.h"
#include "Support/ToolDriver.h"
#include "XQMem/XQMem.h"

namespace {

using tV = tQFModelViewer;

// A model with levels of detail, morph targets and flags and nothing else;
// key-frame morphs are recorded.
class ViewModel : public tQFModel {
 public:
  ViewModel(int32_t LODs, int32_t Targets, int32_t Kind) : tQFModel("view_model"), m_Targets(Targets) {
    m_NumLODs = static_cast<int16_t>(LODs);
    m_MorphType = Kind;
  }
  int32_t GetNumMorphTargets() override { return m_Targets; }
  void* GetMorph() override { return nullptr; }
  void Morph(const float* pWeights) override { m_Weights.assign(pWeights, pWeights + 32); }
  void KeyFrameMorph(int32_t A, int32_t, float) override { m_Keys.push_back(A); }
  void ProcessSortBin(void*, int32_t) override {}
  tType* GetType() const override { return nullptr; }
  // A stream list the model does not own.
  void SetStreams(int8_t* pList) { m_pInstancedStreams = pList; }
  int32_t m_Targets;
  std::vector<float> m_Weights;
  std::vector<int32_t> m_Keys;
};

// The texts drawn while it lives, in order.
class PlottedTexts : public tQFFontPlotObserver {
 public:
  PlottedTexts() { QFFont_SetPlotObserverForTest(this); }
  ~PlottedTexts() override { QFFont_SetPlotObserverForTest(nullptr); }
  void Plotted(const char* pText, float, float) override { m_Texts.emplace_back(pText); }
  bool Has(const std::string& rText) const { return std::find(m_Texts.begin(), m_Texts.end(), rText) != m_Texts.end(); }
  // The text drawn just after the first rText, or "" when there is none.
  std::string After(const std::string& rText) const {
    auto i = std::find(m_Texts.begin(), m_Texts.end(), rText);
    return i == m_Texts.end() || i + 1 == m_Texts.end() ? std::string() : *(i + 1);
  }
  std::vector<std::string> m_Texts;
};

std::vector<std::string> Titles(const tMenu& rMenu) {
  std::vector<std::string> t;
  for (int32_t i = 0; i < rMenu.MaxOption; ++i) t.push_back(rMenu.Option[i].pTitle);
  return t;
}

int32_t IndexOf(const tMenu& rMenu, const char* pTitle, int32_t From = 0) {
  for (int32_t i = From; i < rMenu.MaxOption; ++i)
    if (std::strcmp(rMenu.Option[i].pTitle, pTitle) == 0) return i;
  return -1;
}

class ModelViewer : public ::testing::Test {
 protected:
  ModelViewer() {
    tV::s_MenuMode = 2;
    tV::s_Debounce = 20;
    tV::s_LightMode = tV::s_Profile = tV::s_Screenshot = 0;
    tV::s_FixedLOD = tV::s_CurrentLOD = 0;
    tV::s_MorphMode = 0;
    tV::s_MorphTarget = tV::s_MorphValue = 0;
    std::memset(tV::s_Weights, 0, sizeof(tV::s_Weights));
    std::memset(&g_ModelViewerRead, 0, sizeof(g_ModelViewerRead));
  }
  // One frame of the menu with these buttons held (and analogue values of 1).
  void Frame(tQFModel& rModel, uint32_t Held) {
    g_ModelViewerRead.m_Pressed = Held;
    for (float& a : g_ModelViewerRead.m_AnalogueValues) a = 1.0f;
    QFModel_Menu(&rModel);
  }
  ToolDriver m_Driver;
};

}  // namespace

TEST_F(ModelViewer, LevelOfDetailOptionsOnlyForModelsOfSeveral) {
  ViewModel One(1, 0, 0), Two(2, 3, tQFModel::MORPH_DELTA);
  QFModel_CreateMenu(&One);
  const std::vector<std::string> OneTitles = Titles(tV::s_Menu);
  EXPECT_EQ(IndexOf(tV::s_Menu, "Fixed LOD:"), -1);
  EXPECT_EQ(IndexOf(tV::s_Menu, "LOD:"), -1);
  EXPECT_EQ(IndexOf(tV::s_Menu, "Morph Mode:"), -1);
  EXPECT_EQ(OneTitles.back(), "Screenshot");
  {
    PlottedTexts Texts;
    QFModel_Menu(&One);
    EXPECT_EQ(Texts.After("LOD:"), "0 / 1") << "the statistics still show the one level";
  }

  QFModel_CreateMenu(&Two);
  EXPECT_EQ(IndexOf(tV::s_Menu, "Fixed LOD:"), 2);
  EXPECT_EQ(IndexOf(tV::s_Menu, "LOD:"), 3);
  EXPECT_NE(IndexOf(tV::s_Menu, "Morph Value:"), -1);
}

TEST_F(ModelViewer, ChangingTheLevelOfDetailFixesIt) {
  ViewModel Two(2, 0, 0);
  QFModel_MenuInit(&Two);
  tV::s_Menu.CurrentOption = IndexOf(tV::s_Menu, "LOD:");
  Frame(Two, tQFInput::ACTION_RIGHT);
  EXPECT_EQ(tV::s_CurrentLOD, 1);
  EXPECT_EQ(tV::s_FixedLOD, 1);
  // A slider that does not wrap stays at its end.
  Frame(Two, 0);
  Frame(Two, tQFInput::ACTION_RIGHT);
  EXPECT_EQ(tV::s_CurrentLOD, 1);
}

TEST_F(ModelViewer, TheLightPageSkipsTheHiddenLightAndWrapsToBack) {
  ViewModel One(1, 0, 0);
  QFModel_MenuInit(&One);
  tV::s_LightMode = 1;
  tV::s_LightNumber = 1;
  tMenu& m = tV::s_LightMenu;
  m.CurrentOption = 0;
  Frame(One, tQFInput::ACTION_UP);
  EXPECT_STREQ(m.Option[m.CurrentOption].pTitle, "Back");
  Frame(One, 0);
  m.CurrentOption = IndexOf(m, "Light Number:");
  Frame(One, tQFInput::ACTION_DOWN);
  // Light 0's options come first and are hidden: the second "Light Type:".
  EXPECT_EQ(m.CurrentOption, IndexOf(m, "Light Type:", IndexOf(m, "Light Type:") + 1));
  // The cut-off's top step shows a quarter turn.
  char Text[32];
  tV::s_Lights[1].CutOff = 359;
  QFModel_OptionText(m.Option[IndexOf(m, "Light Spot Cut Off:", m.CurrentOption)], Text, sizeof(Text));
  EXPECT_STREQ(Text, "90.00000");
}

TEST_F(ModelViewer, HoldingRightStepsOnceWaitsThenRunsAndStopsAtTheEnd) {
  ViewModel One(1, 2, tQFModel::MORPH_DELTA);
  QFModel_MenuInit(&One);
  tV::s_NumMorphTargets = 2;
  tV::s_Menu.CurrentOption = IndexOf(tV::s_Menu, "Morph Speed:");
  tV::s_MorphSpeed = 0;
  Frame(One, tQFInput::ACTION_RIGHT);
  EXPECT_EQ(tV::s_MorphSpeed, 1);
  for (int32_t i = 0; i < 19; ++i) Frame(One, tQFInput::ACTION_RIGHT);
  EXPECT_EQ(tV::s_MorphSpeed, 1) << "19 frames of waiting";
  Frame(One, tQFInput::ACTION_RIGHT);
  EXPECT_EQ(tV::s_MorphSpeed, 6) << "then 5 x a^2 a frame";

  // A wrapping choice reached by the held button stops at its last value.
  Frame(One, 0);
  tV::s_Menu.CurrentOption = IndexOf(tV::s_Menu, "Camera Mode:");
  tV::s_CameraMode = 0;
  for (int32_t i = 0; i < 25; ++i) Frame(One, tQFInput::ACTION_RIGHT);
  EXPECT_EQ(tV::s_CameraMode, 3);
  tV::s_CameraMode = 0;
}

TEST_F(ModelViewer, LightFileKeysAndTheirClamps) {
  tV::s_AmbientCol[3] = 256;
  tV::s_Lights[0].Col[0] = 0;
  char Script[] = "LIGHTMULT 3 ; the clamp\nlight1r 256\nambientg 64\nlight2angle 90\nunknown 7\nlight2height";
  QFScript_SetData(Script, static_cast<int32_t>(std::strlen(Script)));
  QFModel_ParseLights();
  EXPECT_EQ(tV::s_AmbientCol[3], 511);
  EXPECT_EQ(tV::s_Lights[0].Col[0], 100);
  EXPECT_EQ(tV::s_AmbientCol[1], 64);
  EXPECT_EQ(tV::s_Lights[1].Angle, 90);
}

TEST_F(ModelViewer, AutomaticMorphSteps) {
  ViewModel Keys(1, 4, tQFModel::MORPH_KEYFRAME);
  QFModel_MenuInit(&Keys);
  tV::s_NumMorphTargets = 4;
  tV::s_MorphSpeed = 255;
  QFModelViewer_ResetMorph();
  g_ModelViewerRead.m_Pressed = 0;
  tV::s_Profile = 1;  // no speed change by the stick, no bars
  QFModel_MorphDebug(&Keys);
  EXPECT_EQ(tV::s_MorphValue, 64);
  QFModel_MorphDebug(&Keys);
  EXPECT_EQ(tV::s_MorphValue, 128);
  EXPECT_EQ(Keys.m_Keys, (std::vector<int32_t>{0, 1}));

  // A delta morph running down to 0 clears its target and moves on.
  ViewModel Delta(1, 3, tQFModel::MORPH_DELTA);
  tV::s_NumMorphTargets = 3;
  tV::s_MorphSpeed = 200;
  tV::s_MorphValue = 0;
  tV::s_MorphTarget = 0;
  QFModelViewer_ResetMorph();
  for (int32_t i = 0; i < 3; ++i) QFModel_MorphDebug(&Delta);  // 200, 255, 55 (falling)
  EXPECT_EQ(tV::s_MorphTarget, 0);
  EXPECT_GT(tV::s_Weights[0], 0.0f);
  QFModel_MorphDebug(&Delta);
  EXPECT_EQ(tV::s_MorphTarget, 1);
  EXPECT_EQ(tV::s_Weights[0], 0.0f);
  ASSERT_EQ(Delta.m_Weights.size(), 32u);
  EXPECT_EQ(Delta.m_Weights[0], 0.0f);
  tV::s_Profile = 0;
}

TEST_F(ModelViewer, AOneKeyBarPutsItsTickAtTheLeft) {
  ViewModel One(1, 1, tQFModel::MORPH_KEYFRAME);
  tV::s_NumMorphTargets = 1;
  tV::s_Profile = 0;
  QFModelViewer_ResetMorph();
  m_Driver.Recording().Clear();
  QFModel_MorphDebug(&One);
  size_t Vertices = 0;
  for (const HostGXRecordedDraw& d : m_Driver.Recording().draws)
    for (const HostGXRecordedVertex& v : d.vertices) {
      ++Vertices;
      EXPECT_TRUE(std::isfinite(v.pos[0]) && std::isfinite(v.pos[1])) << "no place divided by T - 1 = 0";
    }
  EXPECT_GT(Vertices, 0u);
}

TEST(ModelPreview, FlagAndStreamDescriptions) {
  struct tCase {
    uint32_t m_Flags;
    const char* m_pText;
  };
  const tCase Cases[] = {
      {0x1041, "NOTSHADOWED, MULTIPLEINSTANCE, RECEIVES_SHADOW"},
      {0, "NONE"},
      {0x80000000u, "NONE"},  // a bit past the names
      {0x30, "(unused flag), (unused flag)"},
  };
  ViewModel Model(1, 0, 0);
  for (const tCase& c : Cases) {
    Model.SetModelFlags(c.m_Flags);
    EXPECT_STREQ(Model.GetModelFlagDescription(), c.m_pText) << std::hex << c.m_Flags;
  }
  char Text[64];
  const int8_t Streams[] = {tQFModel::INSTANCED_MATRIX, tQFModel::INSTANCED_COLOUR, tQFModel::INSTANCED_END};
  QFModel_InstancedStreamText(Streams, Text, sizeof(Text));
  EXPECT_STREQ(Text, "MATRIX | COLOURMOD");

  // The model's page draws the names and, for a model of many instances,
  // its streams.
  ToolDriver Driver;
  int8_t Own[3] = {Streams[0], Streams[1], Streams[2]};
  Model.SetModelFlags(0x1041);
  Model.SetStreams(Own);
  PlottedTexts Texts;
  float X = 300.0f, Y = 40.0f;
  Model.Preview(X, Y);
  Model.SetStreams(nullptr);
  EXPECT_TRUE(Texts.Has("\t(NOTSHADOWED, MULTIPLEINSTANCE, RECEIVES_SHADOW)"));
  EXPECT_TRUE(Texts.Has("Instanced Streams:\tMATRIX | COLOURMOD"));
}

// How far down a page went from y = 40.
template <class T>
float PageDown(T& rItem) {
  float X = 300.0f, Y = 40.0f;
  rItem.Preview(X, Y);
  return Y - 40.0f;
}

TEST(ModelPreview, PagesLeaveOutTheirConditionalLines) {
  ToolDriver Driver;
  const float Line = QFFont_DrawString(0.0f, 0.0f, "x");
  ViewModel Model(1, 0, 0);

  tQFModel::tBounds Cube(1, Model), Flat(2, Model);
  Cube.m_Min = Flat.m_Min = qfvector(-1.0f, -1.0f, -1.0f);
  Cube.m_Max = qfvector(1.0f, 1.0f, 1.0f);
  Flat.m_Max = qfvector(1.0f, 1.0f, -1.0f);
  Cube.m_Radius = Flat.m_Radius = 1.7f;
  EXPECT_FLOAT_EQ(PageDown(Cube) - PageDown(Flat), Line) << "a flat box has no \"Sphere / Box:\" line";

  // The degenerate share and strip length need polygons and primitives.
  tQFModel::tMesh Mesh(3, Model), Empty(4, Model);
  Mesh.m_MeshPolys = 100;
  Mesh.m_NumDegens = 20;
  Mesh.m_NumPrims = 4;
  Empty.m_MeshPolys = Empty.m_NumDegens = Empty.m_NumPrims = 0;
  EXPECT_FLOAT_EQ(PageDown(Mesh) - PageDown(Empty), 2.0f * Line);
  {
    PlottedTexts Texts;
    PageDown(Mesh);
    EXPECT_TRUE(Texts.Has("Degenerate %:\t16.7"));
    EXPECT_TRUE(Texts.Has("Strip length:\t30.00"));
  }
  EXPECT_EQ(g_MeshPolys, 100);
  EXPECT_EQ(g_Degens, 20);
  EXPECT_EQ(g_Prims, 4);

  // A mesh of a model that is not drawn shows nothing at all.
  Model.SetModelFlags(tQFModel::NOTRENDERABLE);
  Driver.Recording().Clear();
  EXPECT_EQ(PageDown(Mesh), 0.0f);
  EXPECT_TRUE(Driver.Recording().draws.empty());
}

TEST(SkeletonViewer, LabelsAtOnePointStackDownward) {
  const tQFLabelBox First{100.0f, 50.0f, 160.0f, 70.0f};
  const tQFLabelBox Second = QFModel_PlaceLabel(First, &First, 1);
  EXPECT_EQ(Second.l, First.l);
  EXPECT_GT(Second.t, First.t) << "directly below the first";
  EXPECT_LE(First.b - Second.t, 3.0f);
  EXPECT_GT(First.b - Second.t, 0.0f) << "overlapping by at most 3 units";
  // A label clear of the others stays where it is.
  const tQFLabelBox Away{300.0f, 50.0f, 360.0f, 70.0f};
  EXPECT_EQ(QFModel_PlaceLabel(Away, &First, 1).t, Away.t);
}

namespace {
class ModelViewerLoop : public ModelTest {};
}  // namespace

// The whole viewer over a loaded model, as a player runs it: B leaves at
// once, and the input link setting and the model's loaded matrix stack come
// back as they were.
TEST_F(ModelViewerLoop, BackLeavesAndTheLinkSettingAndLoadedStackComeBack) {
  using ModelDesc::Edit;
  const std::string Skeleton = "skeleton sk2\n  bone b0 - 1\n  bone b1 b0 2 at=1,0,0\n";
  ASSERT_TRUE(LoadSource(Skeleton + Edit(Edit(ModelDesc::OneMesh("viewed", "version=6"), "meshes=1",
                                              "meshes=1 skeleton=sk2"),
                                         "  data 1",
                                         "  pose 1 0 0 4 0 1 0 5 0 0 1 6 0 0 0 1\n"
                                         "  pose 1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1\n  data 1")));
  tWIIModel* pModel = Model("viewed");
  ASSERT_NE(pModel, nullptr);
  ASSERT_EQ(pModel->GetLoadedStackSize(), 2);
  ToolDriver Driver;
  tQFInput::tUser* pUser = tQFInput::Get()->GetUser(0);
  for (const bool bLink : {true, false}) {
    pUser->AllowLink(bLink);
    Place(pModel, 50.0f, 60.0f, 70.0f);
    Driver.Restart();
    Driver.Hold(0, 4);
    Driver.Press(KPAD_BUTTON_B);
    EXPECT_EQ(tQFModel::DisplayModel(pModel), tQFAssetDebugList::RETTYPE_NONE);
    EXPECT_LT(Driver.Frame(), Driver.Length() + 3);
    EXPECT_EQ(pUser->GetAllowLink(), bLink);
    EXPECT_EQ(std::memcmp(pModel->GetMatrixStack(), pModel->GetLoadedStack(), 2 * sizeof(msmatrix)), 0)
        << "the stack is the loaded one again";
  }
}

// Bones from 128 on get their crosses and links but no label (the labels'
// table holds 128).
TEST_F(ModelViewerLoop, BonesFrom128OnHaveNoLabel) {
  ASSERT_TRUE(Load(ModelDesc::Skeleton("full", 128) + ModelDesc::Skeleton("over", 130)));
  tQFSkeleton* pFull = Skel("full");
  tQFSkeleton* pOver = Skel("over");
  ASSERT_NE(pFull, nullptr);
  ASSERT_NE(pOver, nullptr);
  ToolDriver Driver;
  qfcamera Camera;
  QFModelViewer_SetCamera(Camera, qfvector(64.0f, -400.0f, 0.0f), qfvector(64.0f, 0.0f, 0.0f), 130.0f);
  const int32_t SavedNames = tQFSkeleton::s_Names;
  auto Draws = [&](tQFSkeleton* pSkel, int32_t Names) {
    tQFSkeleton::s_Names = Names;
    Driver.Recording().Clear();
    pSkel->DrawSkeleton();
    return Driver.Recording().draws.size();
  };
  const size_t FullLines = Draws(pFull, 0), OverLines = Draws(pOver, 0);
  const size_t FullLabels = Draws(pFull, 1) - FullLines, OverLabels = Draws(pOver, 1) - OverLines;
  tQFSkeleton::s_Names = SavedNames;
  EXPECT_GT(OverLines, FullLines) << "bones 128 and 129 are drawn";
  EXPECT_GT(FullLabels, 0u);
  EXPECT_EQ(OverLabels, FullLabels) << "but not labelled";
}

// The light page's cut-off runs 0 to 359 in steps of the viewer's own; the
// light it plots takes the console's 1,024 steps a turn, so the top step
// shows a quarter turn and plots 1021.
TEST_F(ModelViewerLoop, TheTopCutOffStepPlotsTheLightAt1021) {
  const char* const Paths[2] = {"//Vantrel/Lights/Default01", "//Vantrel/Lights/Default02"};
  tQFLight* pLights[2];
  for (int32_t i = 0; i < 2; ++i) {
    pLights[i] = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "ModelViewerTest") tQFLight(Paths[i] + 17);
    tQFAssetPool::RegisterAsset(*pLights[i], Paths[i]);
    pLights[i]->SetFlags(static_cast<uint8_t>(pLights[i]->GetFlags() | tQFAsset::FLAG_FINALISED));
    pLights[i]->IncRef();  // the test's own, beside the viewer's find and release
  }
  tV::s_Lights[1].Type = tQFLight::SPOT;
  for (const auto& [CutOff, Plotted] : {std::pair{359, 1021}, std::pair{0, 0}, std::pair{180, 512}}) {
    tV::s_Lights[1].CutOff = CutOff;
    QFModel_CreateLight();
    EXPECT_EQ(pLights[1]->GetSpotCutOff(), Plotted) << CutOff;
  }
  tQFLight::ClearLights();
  for (tQFLight* p : pLights) p->DecRef();
}

// "Display number:" plots the model that many times a frame (a plot poses
// the model's stack); at 0 the model is never plotted, and the frames still
// have their overlays and menu.
TEST_F(ModelViewerLoop, DisplayNumberZeroDrawsTheFrameWithoutTheModel) {
  ASSERT_TRUE(LoadSource(ModelDesc::OneMesh("counted")));
  tWIIModel* pModel = Model("counted");
  ASSERT_NE(pModel, nullptr);
  ASSERT_EQ(pModel->GetLoadedStack(), nullptr) << "nothing to put back on closing";
  ToolDriver Driver;
  for (const int32_t Times : {0, 1}) {
    size_t Draws = 0;
    Driver.Restart();
    Driver.Hold(0, 4);
    Driver.Press(KPAD_BUTTON_B);
    Driver.OnFrame([&](size_t Frame) {
      if (Frame == 2) Draws = Driver.Recording().draws.size();
      Driver.Recording().Clear();
    });
    Place(pModel, 50.0f, 60.0f, 70.0f);
    tV::s_DisplayNum = Times;
    tQFModel::DisplayModel(pModel);
    Driver.OnFrame(nullptr);
    EXPECT_GT(Draws, 0u) << Times;
    EXPECT_EQ(pModel->GetMatrixStack()[0].m[0][3] == 50.0f, Times == 0) << Times;
  }
  tV::s_DisplayNum = 1;
}

// A profiled viewer turns the profiler's timers on at 350, 16 and puts lane 0
// around each frame's draws: every model drawn names a tag (the model alone
// takes the fixed "Model"; with the whole group shown, every model its own
// name), and the frame's stop charges the last one.  Closing gives back the
// display setting found on opening.  The release build has no profiler and
// the same keys simply run the viewer.
TEST_F(ModelViewerLoop, AProfiledFrameTimesItsDrawsAndClosingRestoresTheDisplay) {
  ASSERT_TRUE(LoadSource(ModelDesc::OneMesh("profiled") + ModelDesc::OneMesh("beside")));
  tWIIModel* pModel = Model("profiled");
  ASSERT_NE(pModel, nullptr);
  ToolDriver Driver;
  for (const auto& [bAll, Before] : {std::pair{0, 0}, std::pair{1, 2}}) {
#if !ORBIAN_RELEASE_BUILD
    QFProfile_DisplayTimers(Before);
    QFProfile_Reset();
#else
    (void)Before;
#endif
    tV::s_Profile = 1;
    tV::s_DisplayAll = bAll;
    Driver.Restart();
    Driver.Hold(0, 4);
    Driver.Press(KPAD_BUTTON_B);
    Place(pModel, 50.0f, 60.0f, 70.0f);
    EXPECT_EQ(tQFModel::DisplayModel(pModel), tQFAssetDebugList::RETTYPE_NONE);
    EXPECT_LT(Driver.Frame(), Driver.Length() + 3);
#if !ORBIAN_RELEASE_BUILD
    EXPECT_EQ(QFProfile_GetTimers(), Before) << "the display setting comes back";
    const msprofile_perf* pPerf = QFProfile_GetPerf();
    const uint32_t Frames = pPerf->Timers[0].Index;
    EXPECT_GE(Frames, 4u) << "a mark a frame";
    EXPECT_EQ(pPerf->Timers[1].Index + pPerf->Timers[2].Index, 0u);
    for (uint32_t f = 0; f < Frames; ++f) EXPECT_EQ(pPerf->Timers[0].Times[f].Colour, 0xFF0000FFu) << f;
    const int32_t PerFrame = bAll ? 2 : 1;
    ASSERT_EQ(QFProfile_GetNumTags(), std::min<int32_t>(PerFrame * static_cast<int32_t>(Frames), QFPROFILE_TAGS - 1));
    const msprofile_tag* pOther = QFProfile_GetTag(0);
    const msprofile_tag* pOwn = QFProfile_GetTag(PerFrame - 1);
    EXPECT_STREQ(pOwn->Name, bAll ? "profiled" : "Model");
    EXPECT_EQ(pOwn->Colour, 0xFF0000FFu) << "the stop after the draws charges the model's tag";
    EXPECT_EQ(pOwn->Timer, 0);
    if (bAll) {
      EXPECT_STREQ(pOther->Name, "beside");
      EXPECT_EQ(pOther->Colour, 0u) << "a tag set before the model's is never charged";
    }
    float X = 0.0f, Y = 0.0f;
    QFProfile_GetTagPosition(&X, &Y);
    EXPECT_EQ(X, 350.0f);
    EXPECT_EQ(Y, 16.0f);
#endif
  }
  tV::s_Profile = tV::s_DisplayAll = 0;
#if !ORBIAN_RELEASE_BUILD
  QFProfile_DisplayTimers(0);
  QFProfile_Reset();
#endif
}

// In screenshot mode a frame is the model alone: with the box, the sphere and
// the pivot asked for, a frame draws what its clear draws and, when it plots
// the model, the model's lists, and writes no text.  B ends the mode, then
// closes.
TEST_F(ModelViewerLoop, ScreenshotModeDrawsTheModelAlone) {
  ASSERT_TRUE(LoadSource(ModelDesc::OneMesh("shot")));
  tWIIModel* pModel = Model("shot");
  ASSERT_NE(pModel, nullptr);
  ToolDriver Driver;
  Driver.Recording().Clear();
  QF2D_Clear(0xFFFFFFFFu, 0xC);
  const size_t ClearDraws = Driver.Recording().draws.size();
  auto Lists = [&] {
    const auto& c = Driver.Recording().calls;
    return std::count_if(c.begin(), c.end(), [](const HostGXRecordedCall& r) { return r.name == "GXCallDisplayList"; });
  };
  tV::s_DrawBox = tV::s_DrawSphere = tV::s_DrawPivot = 1;
  for (const int32_t Times : {0, 1}) {
    PlottedTexts Texts;
    size_t Draws = 0, Plotted = 0;
    std::ptrdiff_t Plots = 0;
    Driver.Restart();
    Driver.Hold(0, 4);
    for (int32_t i = 0; i < 3; ++i) Driver.Press(KPAD_BUTTON_B);
    Driver.OnFrame([&](size_t Frame) {
      if (Frame == 2) {
        Draws = Driver.Recording().draws.size();
        Plotted = Texts.m_Texts.size();
        Plots = Lists();
      }
      Driver.Recording().Clear();
      Texts.m_Texts.clear();
    });
    Place(pModel, 0.0f, 0.0f, 0.0f);
    tV::s_DisplayNum = Times;
    tV::s_Screenshot = 1;
    EXPECT_EQ(tQFModel::DisplayModel(pModel), tQFAssetDebugList::RETTYPE_NONE);
    Driver.OnFrame(nullptr);
    EXPECT_EQ(tV::s_Screenshot, 0);
    EXPECT_LT(Driver.Frame(), Driver.Length() + 3);
    EXPECT_EQ(Plotted, 0u) << Times;
    EXPECT_EQ(Draws, ClearDraws) << Times;
    EXPECT_EQ(Plots > 0, Times == 1) << Times;
  }
  tV::s_DisplayNum = 1;
  tV::s_DrawSphere = tV::s_DrawPivot = 0;
}

// A model page over a skeleton of 80 bones poses every bone: each of the 80
// matrices plotted is its bone's, turned by the page's rotation.
TEST_F(ModelViewerLoop, TheModelPagePosesAllEightyBones) {
  std::string Skeleton = "skeleton sk80\n  bone b0 - 1\n";
  for (int32_t i = 1; i < 80; ++i)
    Skeleton += "  bone b" + std::to_string(i) + " b" + std::to_string(i - 1) + " 1 at=" + std::to_string(i) + ",0,0\n";
  ASSERT_TRUE(LoadSource(Skeleton + ModelDesc::Edit(ModelDesc::OneMesh("posed", "version=6"), "meshes=1",
                                                    "meshes=1 skeleton=sk80")));
  tWIIModel* pModel = Model("posed");
  tQFSkeleton* pSkel = Skel("sk80");
  ASSERT_NE(pModel, nullptr);
  ASSERT_NE(pSkel, nullptr);
  ASSERT_EQ(pSkel->GetNumBones(), 80);
  ASSERT_GE(pModel->GetStackSize(), 80);
  ToolDriver Driver;
  float X = 300.0f, Y = 40.0f;
  pModel->Preview(X, Y);
  const msmatrix* pStack = pModel->GetMatrixStack();
  const msmatrix* pUnity = QFMatrix_GetUnity();
  auto Reach = [](const msmatrix& m) {
    return std::sqrt(m.m44[0][3] * m.m44[0][3] + m.m44[1][3] * m.m44[1][3] + m.m44[2][3] * m.m44[2][3]);
  };
  for (int32_t i = 0; i < 80; ++i) {
    EXPECT_NE(std::memcmp(&pStack[i], pUnity, sizeof(msmatrix)), 0) << "bone " << i << " is posed";
    EXPECT_NEAR(Reach(pStack[i]), Reach(*pSkel->GetBone(i)), 1e-3f * (1.0f + Reach(*pSkel->GetBone(i)))) << i;
  }
}
