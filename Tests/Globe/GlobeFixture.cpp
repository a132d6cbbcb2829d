/*
 * Builds a small working globe for a test: a temporary disc, content and asset packages, menu
 * screens, a cursor and a camera, with the globe manager bound to the screen's control. SetUp
 * fills in defaults, the test changes the options it cares about, and Open reads them, so changes
 * to the disc, content or screens have to come before Open. From then on Frame drives everything:
 * it moves the fake clock, injects the remote's sample and polls the menus, whose screen event
 * runs the globe's update. That event is a plain function and reaches the running test through one
 * file-wide pointer, set in SetUp and cleared in TearDown. The remaining helpers turn places and
 * model points into what is seen on the screen.
 */
#include "GlobeFixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "DB/DBPackage.h"
#include "Globe/GlobeUtils.h"
#include "Jigsaw/JigsawManager.h"
#include "Main/Main.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MenuLib.h"
#include "Platform/DVD.h"
#include "Platform/KPAD.h"
#include "Platform/WPAD.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Support/FileLayerFixture.h"
#include "Support/FreshContent.h"
#include "Support/MainTestHook.h"
#include "Support/MenuScreens.h"
#include "Support/TempFolder.h"
#include "Support/TestModels.h"
#include "TestPaths.h"
#include "Util/Units.h"
#include "Util/Util.h"
#include "XQMem/XQMem.h"

namespace {

// The fixture of the running test, for UpdateEvent, which gets no fixture passed to it. It is null
// outside SetUp to TearDown, and the event then does nothing.
GlobeFixture* s_pFixture = nullptr;

// The globe screen: the sample disc's layout, a 600 × 600 control whose
// centre stands at the plane's origin, drawing its own world; with the
// sample disc's package, the globe's own light hung in the scene too, as
// the disc's screen file hangs it.
std::string ScreenFile(bool bSampleDisc) {
  // The root starts at (-960, -742). The globe control sits at (660, 442) with half its size, 300,
  // to its centre, which gives (960, 742) and so the origin. The light lands there too: 959 + 1
  // and 741 + 1.
  return std::string(
             "<MenuLib><style Id='s'/>"
             "<Settings MinCamDist='170' MaxCamDist='427' DefCamDist='427'/>"
             "<basectrl Id='croot' Style='s' Width='1920' Height='1485' Pos='-960,-742' AutoPosChildren='false'>"
             "<control3 Id='globecontrol' Style='s' Width='600' Height='600' Pos='660,442' Models='//menu/globe/globe'"
             " SeperateWorldPlot='true' Node='Anim'/>") +
         (bSampleDisc ? "<control3 Id='globelight' Style='s' Width='2' Height='2' Pos='959,741'"
                        " Models='//menu/globe/light' IncludeLights='true'/>"
                      : "") +
         "</basectrl></MenuLib>";
}

// The location window: a panel on the anchor matrix, opened and closed by
// its check box "control7", with the movie control "video" (400 × 300).
const char* const WINDOW_SCREEN_FILE =
    "<MenuLib><style Id='series'/><style Id='w'/>"
    "<basectrl Id='wroot' Style='w' Width='1920' Height='1485' Pos='-960,-742' AutoPosChildren='false'>"
    "<basectrl Id='control7' Style='w' Width='400' Height='400' Pos='760,542' Checkable='true'"
    " Checked='//Menulib/Main/episode_locator/globeds/Checked'>"
    "<basectrl Id='heading' Style='series' Width='400' Height='40' Pos='0,0'"
    " Data='//Menulib/Main/episode_locator/globeds/ObjectType' DataType='string'/>"
    "<video Id='video' Style='w' Width='400' Height='300' Pos='0,50'"
    " Path='//Menulib/Main/episode_locator/globeds/EpisodeImage'/>"
    "</basectrl></basectrl></MenuLib>";

// The globe menu: one plain button whose select parameter a test sets.
const char* const GLOBE_MENU_SCREEN_FILE =
    "<MenuLib><style Id='g'/>"
    "<basectrl Id='croot' Style='g' Width='1920' Height='1485' Pos='-960,-742' AutoPosChildren='false'>"
    "<basectrl Id='button' Style='g' Width='100' Height='40' Pos='0,0'/>"
    "<slider Id='cluecolour' Style='g' Width='100' Height='40' Pos='0,40' MinValue='0' MaxValue='1' PartVar0='1'"
    " PartCol0='//Menulib/Main/globemenu/CrypticDS/CrypticClueCol'/>"
    "</basectrl></MenuLib>";

// Text ids with the words they stand for. Open enters them in the main text table before it
// creates any screen.
const std::pair<const char*, const char*> WINDOW_TEXTS[] = {
    {"episode_heading", "Episode"}, {"multiple_heading", "Several episodes"}, {"slider_heading", "Slide puzzle"},
    {"jigsaw_heading", "Jigsaw"},   {"square_heading", "Squares"},            {"home_heading", "Home"},
    {"level_heading", "Level"},     {"cryptic_clue_number", "Clue %0 of %1"}};

// The sample disc's globe packages, its pictures first.
const char* const SAMPLE_PACKAGES[] = {"menu/globe_pictures.ast", "menu/globe.ast"};

// Model source for a single sphere with one level of detail. The material is named after the
// model, and pExtra is appended to the sphere's line, so it must begin with a space.
// Shape("globe", 110, 12, 24, " frame=globe") gives material globe_mat, radius 110 and the frame.
// Text beyond 255 characters would be cut off.
std::string Shape(const char* pName, float Radius, int32_t Rings, int32_t Segments, const char* pExtra = "") {
  char Text[256];
  std::snprintf(Text, sizeof(Text),
                "model %s\n  sphere 1 material=%s_mat radius=%g rings=%d segments=%d%s\n"
                "  lod 1 distance=1000 meshes=1\n  bounds\n",
                pName, pName, Radius, Rings, Segments, pExtra);
  return Text;
}

// Declared ahead because Open registers it, while its body stands after Frame.
void* UpdateEvent(tMLScreen*, int32_t, void*, void*, void*);

}  // namespace

// The puzzles stand inside the braces of their series. Type 0 is the jigsaw, which alone carries a
// level, type 1 the squares and type 2 the slide puzzle.
std::string GlobeFixture::PuzzleSeries() {
  return "series { series_id 1 name_string_id \"One\"\n"
         "  puzzle { series_id 1 name_string_id \"J\" type 0 jigsaw_level 1 progression_index 0"
         " latitude 20 longitude 20 picture_ids [] }\n"
         "  puzzle { series_id 1 name_string_id \"Q\" type 1 progression_index 0 latitude 30 longitude 30"
         " picture_ids [] }\n"
         "  puzzle { series_id 1 name_string_id \"S\" type 2 progression_index 0 latitude 10 longitude 10"
         " picture_ids [] }\n}\n";
}

// A light and a world list under the same name, the list's node with an identity matrix. The text
// closes its own block with "end", so that StandardPackage can append the model sources after it.
std::string GlobeFixture::LightRecords() {
  return "astpack\n"
         "asset LGHT \"light_globe\" version=3\n"
         "  f32 0 0 0  0 0.3 0.95\n"
         "  f32 0 0 0  1 0.95 0.85  1 1 1\n"
         "  f32 1 0 0\n  f32 0.7854\n  f32 2\n  s32 0\n  u32 0xFFFFFFFF 0\n"
         "asset WLST \"light_globe\" version=1\n"
         "  u32 16\n  f32 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1\n  u32 0\n  str \"\"\n  id NULL\n  str \"\"\n"
         "end\n";
}

// The radius has to match the 110 that the tests and DrawnPoint's default use, or points computed
// for the surface would miss the sphere.
std::string GlobeFixture::GlobeModel() { return Shape("globe", 110.0f, 12, 24, " frame=globe"); }

// Four units larger than the globe, so that it encloses the globe, the overlays and the lines at
// 111.
std::string GlobeFixture::AtmosphereModel() { return Shape("atmosphere", 114.0f, 6, 12); }

// Overlays lie at 110.3 and icons at 110.6, between the surface at 110 and the lines at 111, so
// the layers do not coincide. Skip names one model, overlay or icon, to leave out.
std::string GlobeFixture::OverlayModels(const std::string& Skip) {
  std::string Source;
  for (int32_t i = 0; i < tGlobeMgr::NUM_OVERLAYS; ++i)
    if (Skip != tGlobeMgr::szOverlayNames[i]) Source += Shape(tGlobeMgr::szOverlayNames[i], 110.3f, 4, 8);
  // Not every overlay needs an icon: an entry whose name is empty makes no model.
  for (int32_t i = 0; i < tGlobeMgr::NUM_OVERLAYS; ++i)
    if (tGlobeMgr::szOverlayIconNames[i][0] && Skip != tGlobeMgr::szOverlayIconNames[i])
      Source += Shape(tGlobeMgr::szOverlayIconNames[i], 110.6f, 4, 8);
  return Source;
}

// Ids count from 100 in the order given, while order and progression index count from 0. The
// second place thus becomes episode 101 with order 1 and progression index 1. No unlock lists are
// written.
std::string GlobeFixture::Content(const std::vector<std::pair<float, float>>& Places) {
  std::string Source = "series { series_id 1 name_string_id \"Series\" }\n";
  int32_t Id = 100;
  for (const auto& [Lat, Long] : Places) {
    char Text[256];
    std::snprintf(Text, sizeof(Text),
                  "episode { episode_id %d name_string_id \"Episode %d\" series_id 1 package_id 1 order %d"
                  " latitude %g longitude %g progression_index %d }\n",
                  Id, Id, Id - 100, Lat, Long, Id - 100);
    Source += Text;
    ++Id;
  }
  return Source;
}

// The fake clock starts at one second, and Frame moves it on from there.
GlobeFixture::GlobeFixture() : m_Clock(OSMillisecondsToTicks(1000)) {}

// Defined here and not in the header, where TempFolder is only declared: destroying the unique_ptr
// needs the complete type.
GlobeFixture::~GlobeFixture() = default;

// These are defaults that a test may overwrite in its body, since nothing is loaded until Open.
void GlobeFixture::SetUp() {
  s_pFixture = this;
  m_Package = StandardPackage();
  m_Content = Content({{1.0f, 36.0f}, {51.5f, 0.0f}, {-18.0f, 147.0f}});
  Units_SetFPS(60.0f);
  // Every jigsaw freshly cut: those past the first two levels locked until
  // one of their withheld pieces is handed out.
  JigsawManager::GenerateJigsaws();
  // Set after the jigsaws are generated, so that the locks of the fresh set count.
  g_JigsawManager.m_AllJigsawsUnlocked = false;
}

// The pointer is cleared first, so that an event arriving during the clean-up no longer reaches
// this fixture. Blocks are released before they are deleted.
void GlobeFixture::TearDown() {
  s_pFixture = nullptr;
  for (tQFAssetBlock* p : m_DiscBlocks) {
    p->Release();
    delete p;
  }
  m_DiscBlocks.clear();
  // Stays null when the sample disc's package was used or the source was not loaded.
  if (m_pPackageBytes) tXQMem::Release(m_pPackageBytes);
  m_pPackageBytes = nullptr;
}

// The order matters: files on the disc, then content, asset packages, menu library and cursor,
// data sources, screens, and the globe's binding last. A failed ASSERT returns from Open alone and
// leaves the later steps undone.
void GlobeFixture::Open(bool bAddLocInfo, bool bShowGlobeExtras, bool bQuizGlobe) {
  m_pDisc = std::make_unique<TempFolder>("orbian-globe");
  m_pDisc->Write("Screens/globe.xml", ScreenFile(m_bSampleDiscPackage));
  if (m_bWindowScreen) m_pDisc->Write("Screens/episode_locator.xml", WINDOW_SCREEN_FILE);
  if (m_bGlobeMenu) m_pDisc->Write("Screens/globemenu.xml", GLOBE_MENU_SCREEN_FILE);
  for (const std::string& Name : m_PlainScreens)
    m_pDisc->Write("Screens/" + Name + ".xml",
                   "<MenuLib><style Id='w'/><basectrl Id='root' Style='w' Width='10' Height='10'/></MenuLib>");
  // The sample disc's pictures give the arcs their line.
  const bool bPictures = m_bSampleDiscPackage || m_bLinePicture;
  for (const char* pName : SAMPLE_PACKAGES) {
    // With the sample disc's package both files are copied. With the line picture alone only the
    // first is, and with neither option the loop copies nothing.
    if (!bPictures || (!m_bSampleDiscPackage && std::string(pName) != SAMPLE_PACKAGES[0])) continue;
    {
      // Read as binary, so that the package's bytes reach the temporary disc unchanged.
      std::ifstream File(std::string(ORBIAN_TEST_BINARY_DIR "/disc/") + pName, std::ios::binary);
      ASSERT_TRUE(File.good()) << pName << ": the build writes the sample disc";
      m_pDisc->Write(pName, std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()));
    }
  }
  HostDVDSetFolders(m_pDisc->Path(), m_pDisc->Path() + "-out");
  EnsureFileLayer();

  std::string Error;
  // Content comes before the unlocking below, which walks the series that were just loaded.
  ASSERT_TRUE(FreshContent_LoadText(m_Content, Error)) << Error;
  if (m_bUnlockAll) {
    tDBPackage& rDB = tDBPackage::Get();
    for (int32_t s = 0; s < rDB.GetSeriesCount(); ++s) rDB.GetProgression().UnlockAllEpisodesByCheating(rDB.GetSeries(s));
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  // The new group is not made current by this call, so the branches below select it themselves or
  // pass it on.
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup(tGlobeMgr::ASSET_GROUP, false);
  if (m_bSampleDiscPackage) {
    tQFAssetPool::SetGroup(pGroup);
    for (const char* pName : SAMPLE_PACKAGES) {
      // The block is stored before the load is tried, so that TearDown frees it even when the load
      // fails.
      m_DiscBlocks.push_back(new tQFAssetBlock);
      ASSERT_TRUE(tQFAssetPool::Load(pName, m_DiscBlocks.back(), true)) << pName << "\n" << m_Asserts.Describe();
    }
  } else {
    if (m_bLinePicture) {
      tQFAssetPool::SetGroup(pGroup);
      m_DiscBlocks.push_back(new tQFAssetBlock);
      ASSERT_TRUE(tQFAssetPool::Load(SAMPLE_PACKAGES[0], m_DiscBlocks.back(), true)) << m_Asserts.Describe();
    }
    ASSERT_TRUE(TestModel_LoadSource(m_Package, pGroup, &m_pPackageBytes));
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());

  tMenuLib* pLib = tMenuLib::Get();
  pLib->Initialise(nullptr, false);
  // The window's texts in the menus' main table.
  for (const auto& [pID, pText] : WINDOW_TEXTS) tMainTestHook::SetMainText(pID, pText);
  tMLScreen::SetMainText(tMain::GetMainText());
  m_pCursor = tCursor::Claim();
  ASSERT_NE(m_pCursor, nullptr);
  m_pCursor->SetUser(0);
  // Cursor 0 belongs to user 0, and the mask 1 has just the bit of user 0 set.
  pLib->SetCursor(0, m_pCursor);
  pLib->SetCurrentUser(0, 0);
  pLib->SetAllowedUserMask(0, 1);
  qfcamera* pCam = pLib->GetCamera();
  QFCamera_Initialise(pCam);
  // The camera looks at the origin from 1150 units away. Its up vector is -Y, so Y grows downwards
  // on the screen, as the positions in the screen files do.
  pCam->Location = qfvector(0.0f, 0.0f, -1150.0f);
  pCam->Target = qfvector(0.0f, 0.0f, 0.0f);
  pCam->Up = qfvector(0.0f, -1.0f, 0.0f);
  QFCamera_SetCurrent(nullptr, pCam);
  m_Input.Connect(0);

  // The window's data source before any screen binds its variables.
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  Globe()->InitialisePreLoad();
  if (m_bGlobeMenu) {
    tScreenGlobeMenu::InitialisePreLoad();
    tScreenGlobeMenu::InitialisePreScreenFunctions();
  }
  // The new group becomes the current one. The screens have to be made under it, because the
  // globe's control is looked up below by its path in //MenuLib/Main.
  tQFAssetPool::CreateGroup("//MenuLib/Main", true);
  if (m_bWindowScreen) {
    m_pWindowScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("episode_locator", true, true);
    // Creating a screen may leave another group current, so the parent group is selected again
    // before the next one.
    tQFAssetPool::SetGroup(tQFAssetPool::GetGroup("//MenuLib/Main"));
  }
  m_pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("globe", true, true);
  if (m_bGlobeMenu) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetGroup("//MenuLib/Main"));
    m_pGlobeMenuScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("globemenu", true, true);
  }
  for (const std::string& Name : m_PlainScreens) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetGroup("//MenuLib/Main"));
    new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(Name.c_str(), true, true);
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tMLBaseControl* pCtrl = tMLBaseControl::Find("//menulib/main/globe/globecontrol", false);
  ASSERT_NE(pCtrl, nullptr);
  // Find hands out a counted reference, which is given back at once. The plain pointer kept in
  // m_pControl relies on the screen to keep the control alive.
  pCtrl->DecRef();
  m_pControl = tMLControl3::Cast(pCtrl);
  ASSERT_NE(m_pControl, nullptr);
  if (m_bGlobeMenu) {
    // The menu opens the globe screen, binds the globe and places the cursor.
    tScreenGlobeMenu::InitialisePostLoad();
    tMLHistory::GoTo(m_pGlobeMenuScreen, m_GlobeMenuParam, nullptr, true);
    // The wait for the camera is bounded: 240 frames of 16 ms are 3.84 seconds, after which the
    // loop ends even if the camera is still moving.
    for (int32_t i = 0; i < 240 && (m_pCursor->GetPendingCameraMove() || m_pCursor->GetCameraMoveInProgress()); ++i)
      Frame();
    // The menu has bound the globe itself, so the binding below is left out, and the two recorded
    // groups stay null on this path.
    return;
  }
  // The event is raised while the menus poll their input, which is how each Frame comes to update
  // the globe after the cursor.
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, UpdateEvent);
  tMLHistory::GoTo(m_pScreen, 0, nullptr, true);

  // The cursor's view of the globe, settled before the globe binds.
  tQFWorldNode_Base* pWorld = tMLControl3::GetWorldNode(m_pControl);
  pvector2d vPlane;
  pvector vDir;
  float fHeight = 0.0f;
  // The view depends on the kind of globe, so the quiz flag has to be the same one that is passed
  // to the binding below.
  tScreenGlobeMenu::GetCursorScreenEnterParams(pWorld, bQuizGlobe, &vPlane, &vDir, &fHeight);
  m_pCursor->ScreenEnter(m_pScreen, vPlane, vDir, fHeight, tCursor::DEFAULT_FOV);
  m_pCursor->SetEnableMotion(false);
  const bool bAllow = m_bAllowMovement;
  for (int32_t i = 0; i < 240 && (m_pCursor->GetPendingCameraMove() || m_pCursor->GetCameraMoveInProgress()); ++i)
    Frame();
  m_bAllowMovement = bAllow;
  ASSERT_FALSE(m_pCursor->GetCameraMoveInProgress());

  // A caller's group of its own, which the bind must give back.
  m_pGroupBeforeBind = tQFAssetPool::CreateGroup("//GlobeTestCaller", true);
  Globe()->Initialise(tMLControl3::GetAnimNode(m_pControl), pWorld, true, bAddLocInfo, bShowGlobeExtras, bQuizGlobe);
  // Read straight after the binding, before the root group is selected again and hides what the
  // binding left behind.
  m_pGroupAfterBind = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
}

// The clock moves first, so that everything polled in this frame sees the new time. The remote's
// sample has to be injected before the poll that reads it.
void GlobeFixture::Frame(int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) {
    m_Clock.AdvanceMilliseconds(m_FrameMs);
    KPADStatus k = InputFixture::Resting();
    k.hold = m_Remote.m_Hold;
    k.dpd_valid_fg = m_Remote.m_bPointerOn ? 1 : 0;
    // Pixels become the pointer range from -1 to 1: x = 0 gives -1 and x = 639 gives 1. The
    // default of 320 lies half a pixel right of the centre and gives about 0.0016.
    k.pos = KPADVec2{2.0f * (m_Remote.m_PointerX - 319.5f) / 639.0f, 2.0f * (m_Remote.m_PointerY - 239.5f) / 479.0f};
    // The stick extension is reported only while the stick is off centre. Otherwise the sample
    // keeps the resting device type.
    if (m_Remote.m_StickX != 0.0f || m_Remote.m_StickY != 0.0f) {
      k.dev_type = WPAD_DEV_STICK_EXTENSION;
      k.ex_status.stick_ext.stick = KPADVec2{m_Remote.m_StickX, m_Remote.m_StickY};
    }
    HostKPADInject(0, &k, 1);
    m_Input.Poll();
    // The menus' input: buttons, the cursors' poll, then the current
    // screen's event, where the globe updates.
    tMenuLib::Get()->PollInput();
  }
}

namespace {
void* UpdateEvent(tMLScreen*, int32_t, void*, void*, void*) {
  // Both flags are read anew at each event, so a test can change them between frames.
  if (s_pFixture) tGlobeMgr::Instance()->UpdateGlobe(s_pFixture->AllowMovement(), s_pFixture->FaceCamera());
  return nullptr;
}
}  // namespace

// Goes from the globe's frame to the world through the node's current matrix, then to pixels. The
// result holds for the present turn of the globe and has to be asked for again after it moves.
pvector2d GlobeFixture::ScreenPointOf(const pvector& vModel) {
  tQFWorldNode_List* pNode = tGlobeMgrTestAccess::GlobeNode(Globe());
  pvector vWorld;
  if (pNode) QFVector_TransformCoord(&vWorld, &vModel, pNode->GetWorldMatrix());
  return ScreenPointOfWorld(vWorld);
}

pvector2d GlobeFixture::ScreenPointOfWorld(const pvector& vWorld) {
  pvector vScreen;
  // ConvertTo2D is given no camera, so the menus' camera is made the current one first, and it
  // stays current afterwards.
  QFCamera_SetCurrent(nullptr, tMenuLib::Get()->GetCamera());
  tUtil::ConvertTo2D(vScreen, vWorld, nullptr);
  return pvector2d(vScreen.X, vScreen.Y);
}

pvector GlobeFixture::DrawnPoint(float fLongDeg, float fLatDeg, float fRadius) {
  pvector v;
  tGlobeUtils::ConvertLonLatToGlobePos(fLongDeg * tGlobeUtils::DEGREES_TO_RADIANS,
                                       fLatDeg * tGlobeUtils::DEGREES_TO_RADIANS, fRadius, v);
  // Negating the vector gives the opposite point of the sphere at the same radius.
  return -v;
}

// The rotation's X is the negative of the longitude in front, and its Y is the latitude as it
// stands: an X of -36 degrees means that longitude 36 faces the viewer.
pvector2d GlobeFixture::Front() {
  const pvector2d& r = Globe()->GetGlobeRotation();
  return pvector2d(-r.X, r.Y);
}
