// The mascot suites' fixture.
#include "Mascot/MascotFixture.h"

#include <cstdio>

#include "Mascot/MascotStates.h"
#include "Messaging/StateMachine.h"
#include "QFMaths/QFTrig.h"
#include "QFAnimBlender/QFGraph.h"

namespace {

// The skeleton's nodes under each root name: the body has two more.
void WriteSkeleton(std::ostringstream& s, const std::vector<std::string>& Roots) {
  s << "skeleton frog\n";
  // Roots are written in the order given, so with the default options "c_loc" is root 0 and
  // "pelvis" root 1, and the skeleton has four nodes in all.
  for (const std::string& Root : Roots) {
    s << "node " << Root << " none\n";
    if (Root == "pelvis") s << "node spine pelvis tran=0,4,0\nnode head spine tran=0,4,1\n";
  }
}

bool HasRoot(const std::vector<std::string>& Roots, const char* pName) {
  for (const std::string& r : Roots)
    if (r == pName) return true;
  return false;
}

// Moving frames, then Still frames without velocity.  The turns are the
// disc's (mascot_anims.anim says why): 22 turning frames of 30 at the
// velocity that 50 updates a second add up to the turn's angle, and a default
// transition of 60 ms back to idle at the cycle's end.
void WriteRaw(std::ostringstream& s, const std::vector<std::string>& Roots, int Id, int Moving,
              const std::string& Velocity, int Morphs, int Still = 0) {
  const int Frames = Moving + Still;
  s << "raw " << Id << " frog " << Frames << " 30\n";
  // The moving frames come first. A turn with Moving 22 and Still 8 writes 30 velocity lines, of
  // which the last eight turn nothing.
  for (int f = 0; f < Frames; ++f) s << "velocity " << (f < Moving ? Velocity : "0 0 0 0 0 1 0") << "\n";
  // The morph channel names the pelvis node, so it is written only when the skeleton has that
  // root. A morph count of zero leaves the channel out too.
  if (Morphs > 0 && HasRoot(Roots, "pelvis")) {
    s << "channel pelvis morph\n";
    for (int f = 0; f < Frames; ++f) {
      // Each frame has one weight per target. The idle animation (Id 0) keeps them all at 0, while
      // the others write 51, 102 and so on, so a test can tell from the weights which animation
      // plays.
      for (int m = 0; m < Morphs; ++m) s << (m ? " " : "") << (Id == 0 ? 0 : 51 * (m + 1));
      s << "\n";
    }
  }
  // Each animation takes the raw of its own number, so one Id serves for both. Only Id 1, the
  // walk, gets flags.
  s << "anim " << Id << " raw=" << Id << " flags=" << (Id == 1 ? 8 : 0) << "\n";
}

void TraceHook(const tMascot*, const char* pKind, const char* pName, float Value) {
  // Longer texts are cut at 95 characters by snprintf. A command drops Value; a variable prints it
  // with %g, so 1.0 is recorded as "variable idle=1".
  char Text[96];
  if (std::strcmp(pKind, "command") == 0)
    std::snprintf(Text, sizeof(Text), "command %s", pName);
  else
    std::snprintf(Text, sizeof(Text), "variable %s=%g", pName, static_cast<double>(Value));
  MascotFixture_Trace().push_back(Text);
}

}  // namespace

std::vector<std::string>& MascotFixture_Trace() {
  // One list serves the whole process, because the hook is a plain function with no fixture to
  // write to. Entries outlive a test, which is why SetUp clears them.
  static std::vector<std::string> s_Trace;
  return s_Trace;
}
std::vector<std::string>& MascotFixture::Trace() { return MascotFixture_Trace(); }

std::string MascotFixture::Joined() {
  std::string Out;
  // The separator goes before every entry but the first, so two entries read "command Go; variable
  // idle=1" and an empty trace gives "".
  for (const std::string& t : Trace()) Out += (Out.empty() ? "" : "; ") + t;
  return Out;
}

std::string MascotAnimSource(const MascotAnimOptions& Options) {
  std::ostringstream s;
  s << "list mascot_anims\n";
  WriteSkeleton(s, Options.m_Roots);
  // The Ids given here, 0 to 6, are what the groups and animnodes below refer to, so a renumbered
  // animation must be changed there as well.
  WriteRaw(s, Options.m_Roots, 0, 1, "0 0 0 0 0 1 0", Options.m_PelvisMorphs);           // idle
  WriteRaw(s, Options.m_Roots, 1, 30, "500 0 0 0 0 -1 0", Options.m_PelvisMorphs);        // walk: steers right for a positive "direction"
  WriteRaw(s, Options.m_Roots, 2, 40, "1422.96 0 0 0 0 1 0", Options.m_PelvisMorphs);     // jump
  // Right turns have a negative last velocity component and left turns a positive one. The 90
  // degree turns run at twice the 45 degree velocity over the same 22 frames, which doubles the
  // angle.
  WriteRaw(s, Options.m_Roots, 3, 22, "0 0 0 0 0 1 -1.046085", Options.m_PelvisMorphs, 8);   // right 45
  WriteRaw(s, Options.m_Roots, 4, 22, "0 0 0 0 0 1 -2.092171", Options.m_PelvisMorphs, 8);   // right 90
  WriteRaw(s, Options.m_Roots, 5, 22, "0 0 0 0 0 1 1.046085", Options.m_PelvisMorphs, 8);    // left 45
  WriteRaw(s, Options.m_Roots, 6, 22, "0 0 0 0 0 1 2.092171", Options.m_PelvisMorphs, 8);    // left 90
  s << "tree mascot_anims\n";
  // Without m_IdleGroup the same animation sits in a group called "still". A lookup of "idle" in
  // the tree then fails, while the graphs still work, since they name animations by number.
  s << (Options.m_IdleGroup ? "group idle anims=0\n" : "group still anims=0\n");
  s << "group moves anims=1,2,3,4,5,6\n";
  // The var numbers count the state graph's variables from 0 in the order they are declared at the
  // end: var=1 is "direction" and, for the turns below, var=2 is "direction_adjust". Reordering
  // the variables would steer by the wrong one.
  s << "animnode idle_anim anim=0\noutputnode idle_out input=idle_anim\n"
       "animgraph idle list=mascot_anims nodes=idle_anim,idle_out\n"
       "animnode walk_anim anim=1\ndirectionnode walk_steer input=walk_anim var=1 mode=persecond\n"
       "outputnode movement_out input=walk_steer\n"
       "animgraph movement list=mascot_anims nodes=walk_anim,walk_steer,movement_out\n"
       "animnode jump_anim anim=2\noutputnode jump_out input=jump_anim\n"
       "animgraph jump list=mascot_anims nodes=jump_anim,jump_out\n";
  // The order must match animations 3 to 6, because the loop below computes the number as 3 + t: t
  // = 2 gives "turn_left_45" animation 5.
  const char* const Turns[4] = {"turn_right_45", "turn_right_90", "turn_left_45", "turn_left_90"};
  for (int t = 0; t < 4; ++t)
    s << "animnode " << Turns[t] << "_anim anim=" << 3 + t << "\ndirectionnode " << Turns[t] << "_adjust input="
      << Turns[t] << "_anim var=2 mode=perloop\noutputnode " << Turns[t] << "_out input=" << Turns[t]
      << "_adjust\nanimgraph " << Turns[t] << " list=mascot_anims nodes=" << Turns[t] << "_anim," << Turns[t]
      << "_adjust," << Turns[t] << "_out\n";
  // Idle and movement loop until a command comes, while jump takes its default "Land" at the end
  // of its cycle. The turn commands leave only from idle, and with a time of 0 they start without
  // a blend.
  s << "statenode idle graph=idle loop\n"
       "transition Go 290 movement\ntransition Jump 150 jump\ntransition jump_quick_in 100 jump\n"
       "transition TurnRight45 0 turn_right_45\ntransition TurnRight90 0 turn_right_90\n"
       "transition TurnLeft45 0 turn_left_45\ntransition TurnLeft90 0 turn_left_90\n"
       "statenode movement graph=movement loop\ntransition Stop 290 idle\ntransition Jump 150 jump\n"
       "statenode jump graph=jump default=Land\ntransition jump_quick_in 100 jump\n"
       "transition CancelJump 200 idle\ntransition Land 200 idle\n";
  for (int t = 0; t < 4; ++t)
    s << "statenode " << Turns[t] << " graph=" << Turns[t] << " default=Done\ntransition Done 60 idle\n";
  // Idle is listed first, which makes it the starting node. Each variable gives its minimum,
  // maximum and starting value, so "idle" starts at 1 and both direction variables at 0.
  s << "statgraph Root list=mascot_anims nodes=idle,movement,jump,turn_right_45,turn_right_90,turn_left_45,"
       "turn_left_90\n"
       "variable idle 0 1 1\nvariable direction -90 90 0\nvariable direction_adjust -45 45 0\n";
  return s.str();
}

std::string MascotModeSource(const std::string& Name, const std::vector<MascotGraphState>& States,
                             const std::vector<std::string>& Variables) {
  std::ostringstream s;
  s << "list " << Name << "\n";
  WriteSkeleton(s, {"c_loc", "pelvis"});
  s << "raw 0 frog 1 30\nvelocity 0 0 0 0 0 1 0\nanim 0 raw=0\n";
  s << "tree " << Name << "\ngroup idle anims=0\n";
  s << "animnode still_anim anim=0\noutputnode still_out input=still_anim\n"
    << "animgraph still list=" << Name << " nodes=still_anim,still_out\n";
  std::string Nodes;
  for (const MascotGraphState& State : States) {
    // All states share the one still graph and loop, so they differ only in name and transitions,
    // and a state is left only by a command.
    s << "statenode " << State.m_Name << " graph=still loop\n";
    // The text is split at its first space: "point idle" becomes "transition point 0 idle". With
    // no space, npos + 1 wraps to 0 and the whole text serves as both command and destination.
    for (const std::string& t : State.m_Transitions) s << "transition " << t.substr(0, t.find(' ')) << " 0 "
                                                       << t.substr(t.find(' ') + 1) << "\n";
    Nodes += (Nodes.empty() ? "" : ",") + State.m_Name;
  }
  s << "statgraph Root list=" << Name << " nodes=" << Nodes << "\n";
  for (const std::string& v : Variables) s << "variable " << v << "\n";
  return s.str();
}

std::string MascotModelSource(int Bones) {
  std::ostringstream s;
  const char* const Material =
      "  u32 0x20202020 0xFFFFFFFF 0x00000000\n  f32 1 1\n  s32 1 1\n  chunk EFCT id=1 version=1\n"
      "  str \"TEXTURED\"\n  s32 1\n  str \"%s\"\n  s32 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "  s32 1 0 2 0 4 0 -128 0\n  s32 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "  f32 0 0 0 0 0 0 0 0\n";
  char Skin[1024], Eye[1024];
  // The texture names must be those of the bitmaps LoadFrog makes in "//mascot". The material is
  // called "frog_skin!1!", but its texture has an underscore before the "!1!".
  std::snprintf(Skin, sizeof(Skin), Material, "//mascot/frog_skin_!1!");
  std::snprintf(Eye, sizeof(Eye), Material, "//mascot/frog_eye");
  s << "set QFAS\nastpack\nasset MTRL \"frog_skin!1!\" version=4\n" << Skin << "asset MTRL \"frog_eye\" version=4\n"
    << Eye << "end\n";
  s << "skeleton frog_skel\n  bone b0 - 1\n";
  // The bones form a chain, each the child of the one before: with Bones 6, b5 hangs from b4. The
  // vertex weights below stay the same for any count, so Bones changes the skeleton's size and not
  // the skinning.
  for (int b = 1; b < Bones; ++b) s << "  bone b" << b << " b" << b - 1 << " 1 at=" << b << ",0,0\n";
  // Both meshes draw from data 1: the skin uses all four vertices as a strip, the eyes the first
  // three. The two morph targets each move vertices 0 and 1 only.
  s << "model mascot pose=frog_skel\n"
       "  data 1 streams=pos,norm,uv flags=delta weights=1\n"
       "    v 0 0 0  0 0 1  0 0\n    v 100 0 0  0 0 1  1 0\n    v 0 50 0  0 0 1  0 1\n    v 100 50 0  0 0 1  1 1\n"
       "    morph 1,2 verts=0,1\n    move 0 0 5\n    move 5 0 0\n"
       "  weights 1\n    w 0:1\n    w 0:1\n    w 0:1\n    w 0:1\n"
       "  mesh 1 material=frog_skin!1!\n    use 1\n    strip 0 1 2 3\n"
       "  mesh 2 material=frog_eye\n    use 1\n    strip 0 1 2\n"
       "  lod 1 distance=100000 meshes=1,2 skeleton=frog_skel\n  bounds\n";
  return s.str();
}

void MascotFixture::SetUp() {
  PackageTest::SetUp();
  QFAnim_Initialise();
  QFAnimBlender_Initialise();
  // The start-up's trigonometry tables (the integer Euler turns read them).
  if (!gQFTrig.pSinTable) QFTrig_Initialise();
  // The frame rate and frame time are globals shared with other suites, so the old values are kept
  // here and put back by TearDown.
  m_KeepFPS = FPS;
  m_KeepFrameTime = g_fFrameTime;
  // The two values must agree: 1000 ms / 50 = 20 ms. The turn velocities above are worked out for
  // this rate.
  FPS = 50.0f;
  g_fFrameTime = 20.0f;
  // A fixed seed makes random choices the same on every run.
  QFAlgebra_SetRand(1234);
  ClearTrace();
  tMascot::SetGraphTrace(TraceHook);
}

void MascotFixture::TearDown() {
  // The hook goes first, so that deleting the mascots records nothing.
  tMascot::SetGraphTrace(nullptr);
  // Mascots go before the packages whose models and graphs they use. A derived fixture that has
  // already deleted them must clear the list, or they would be deleted twice here.
  for (tMascot* p : m_Mascots) QFDelete(p);
  m_Mascots.clear();
  for (auto& p : m_Blocks) p->Release();
  m_Blocks.clear();
  // The packages were loaded from these bytes through memory paths, so the memory is released only
  // after the blocks.
  for (void* p : m_Bytes) tXQMem::Release(p);
  m_Bytes.clear();
  TestBitmap_ReleaseAll();
  TestAnim_Reset();
  FPS = m_KeepFPS;
  g_fFrameTime = m_KeepFrameTime;
  PackageTest::TearDown();
}

bool MascotFixture::LoadBytes(const std::vector<uint8_t>& Bytes, const char* pGroup) {
  void* p = tXQMem::Claim(static_cast<int32_t>(Bytes.size()), XQMEM_NORMAL, __LINE__, "MascotFixture");
  std::memcpy(p, Bytes.data(), Bytes.size());
  // Recorded before the load, so TearDown releases the memory even when the load fails.
  m_Bytes.push_back(p);
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(p, static_cast<int32_t>(Bytes.size()), Path);
  // The load needs pGroup as the current group, so the caller's group is kept and set again
  // whether or not the load succeeds.
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::CreateGroup(pGroup, true);
  m_Blocks.push_back(std::make_unique<tQFAssetBlock>());
  const bool bLoaded = tQFAssetPool::Load(Path, m_Blocks.back().get(), true);
  tQFAssetPool::SetGroup(pKeep);
  return bLoaded;
}

bool MascotFixture::LoadAnims(const std::string& Source, const char* pGroup) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  // A source that does not build is a mistake in the test and is reported at once. A package that
  // builds but does not load only returns false, so the caller decides what that means.
  if (!AnimPack_Build(Source, "fixture.anim", Bytes, Error)) {
    ADD_FAILURE() << Error;
    return false;
  }
  return LoadBytes(Bytes, pGroup);
}

bool MascotFixture::LoadFrog(const MascotAnimOptions& Options, int Bones, bool bModel) {
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup("//mascot", false);
  tQFAssetPool::SetGroup(pKeep);
  // The pictures are made before the model, whose materials name two of them, the "!1!" skin and
  // the eye.
  for (const char* pName : {"frog_skin_!1!", "frog_skin_red", "frog_skin_blue", "frog_skin_green", "frog_eye"})
    if (!TestBitmap_New(pName, pGroup)) return false;
  // With bModel false the pictures and animations are still loaded, which gives a test a
  // "//mascot" group without a model.
  if (bModel) {
    std::vector<uint8_t> Bytes;
    std::string Error;
    if (!MdlPack_Build(MascotModelSource(Bones), "mascot.mdl", Bytes, Error)) {
      ADD_FAILURE() << Error;
      return false;
    }
    if (!LoadBytes(Bytes, "//mascot")) return false;
  }
  return LoadAnims(MascotAnimSource(Options), "//mascot");
}

bool MascotFixture::LoadCardGame() {
  // The graph starts in "idle", the first state. A card's path runs in a circle: "jump_card_1" to
  // card_1_idle_1, "change_idle_1" to card_1_idle_2, then "point" back to idle.
  std::vector<MascotGraphState> States = {
      {"idle", {"jump_card_1 card_1_idle_1", "jump_card_3 card_3_idle_1", "go_fwd move_fwd", "hand_lose_in hand_lose_idle",
                "celebrate game_win_idle", "start_game_jump_off_in jump_on"}},
      {"card_1_idle_1", {"change_idle_1 card_1_idle_2"}},
      {"card_3_idle_1", {"change_idle_3 card_3_idle_2"}},
      {"card_1_idle_2", {"point idle"}},
      {"card_3_idle_2", {"point idle"}},
      {"move_fwd", {"go_back idle"}},
      {"hand_lose_idle", {"hand_lose_out idle"}},
      {"game_win_idle", {"game_over idle"}},
      {"jump_on", {"go_back idle"}},
  };
  return LoadAnims(MascotModeSource("zantic_mascot_anims", States,
                                    {"look 0 1 0", "look_direction -1 1 0", "idle 0 1 0", "anxiety 0 1 0",
                                     "player 0 4 0", "yawn 0 1 0"}),
                   "//zantic");
}

bool MascotFixture::LoadQuiz() {
  // The frog starts hidden. "unhide_neutral" followed by "screen_on" brings it to idle, while
  // "unhide_win_round" goes there directly. Commands such as "answer_right" lead from idle back to
  // idle, so they are accepted without changing the node.
  std::vector<MascotGraphState> States = {
      {"hidden", {"unhide_neutral screen_on_neutral", "unhide_win_round idle"}},
      {"screen_on_neutral", {"screen_on idle"}},
      {"idle", {"screen_off hidden", "answer_right idle", "clicked_in idle", "yawn_in idle"}},
  };
  return LoadAnims(MascotModeSource("quiz_mascot_anims", States, {"idle 0 1 0"}), "//quiz/mascots");
}

bool MascotFixture::LoadTeamSelect() {
  std::vector<MascotGraphState> States = {
      {"idle", {"select_transition select_idle", "yawn_in idle"}},
      {"select_idle", {"deselect idle", "select select_idle"}},
  };
  return LoadAnims(MascotModeSource("team_select_anims", States, {"idle 0 1 0", "colour 0 4 0"}), "//team_select");
}

tMascot* MascotFixture::NewMascot(tMascot::tAnimationMode Mode) {
  tMascot* p = tMascot::CreateMascot();
  // Listed before Initialise, so that TearDown deletes the mascot even if a broken package keeps
  // it from getting ready.
  m_Mascots.push_back(p);
  p->Initialise(Mode);
  return p;
}

tMascot* MascotFixture::NewWalker() {
  tMascot* p = tMascot::CreateMascot();
  m_Mascots.push_back(p);
  // The AI is tied to the mascot by its constructor argument alone, before Initialise runs; the
  // fixture keeps no pointer to it.
  new (XQMEM_NORMAL, __LINE__, __FILE__) tMascotAI(p);
  p->Initialise(tMascot::MODE_GLOBAL);
  return p;
}

void MascotFixture::Delete(tMascot* pMascot) {
  // The mascot leaves the list before it is deleted, or TearDown would delete it a second time.
  for (size_t i = 0; i < m_Mascots.size(); ++i)
    if (m_Mascots[i] == pMascot) m_Mascots.erase(m_Mascots.begin() + static_cast<long>(i));
  QFDelete(pMascot);
}

std::string MascotFixture::Node(tMascot* pMascot, tMascot::tAnimationMode Mode) {
  tQFStateGraph* pGraph = pMascot->GetStateGraph(Mode);
  // A mode without a graph, a graph without a last state and a state without a node all give "",
  // so tests can compare the result without checking for null.
  const tQFStateGraph::tState* pLast = pGraph ? pGraph->GetLastState() : nullptr;
  return pLast && pLast->GetStateNode() ? pLast->GetStateNode()->GetName() : "";
}

float MascotFixture::Turn(tMascot* pMascot, float Angle) {
  Frame(pMascot);
  const qfvector Before = pMascot->GetCurrentDirection();
  // The angle is set before the walk state is entered, so it is already there when that state
  // starts.
  pMascot->SetRotateAngle(Angle);
  pMascot->GetStateMachine()->ChangeState(tMascotStates::tMascotWalk::Instance());
  // The turn is over when the animation state machine is idle again; 600 updates, 12 seconds at 20
  // ms, bound the wait. Only the animation and its state machine are updated, not the mascot's own
  // Update as in Frame.
  for (int f = 0; f < 600 && !pMascot->GetAnimStateMachine()->IsState(tMascotAnimStates::tIdle::Instance()); ++f) {
    pMascot->UpdateAnimation(nullptr);
    pMascot->GetAnimStateMachine()->Update();
  }
  // Another 600 ms of animation lets the 60 ms blend back to idle finish before the heading is
  // read.
  for (int f = 0; f < 30; ++f) pMascot->UpdateAnimation(nullptr);
  pMascot->GetStateMachine()->ChangeState(tMascotStates::tMascotIdle::Instance());
  const qfvector After = pMascot->GetCurrentDirection();
  // The remainder takes out the jump of atan2 at 180 degrees: from 170 to -145 the difference is
  // -315, which becomes 45. A turn beyond half a circle therefore reads as the shorter one the
  // other way, 270 as -90.
  return std::remainder((std::atan2(After.Y, After.X) - std::atan2(Before.Y, Before.X)) * 57.2958f, 360.0f);
}
