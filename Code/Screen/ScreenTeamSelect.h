// The team select screen "//MenuLib/Main/teamselect": before a multi-team
// quiz or a card game each connected controller points at one of four teams
// (or none), one frog per team reacting as controllers join it; the start
// control makes the game session with those teams and enters the game.
//
//   tScreenTeamSelect::SetNextScreen(tScreenTeamSelect::ZanticScreen);   // the hub, for the card game
//   tScreenTeamSelect::InitialisePreLoad();    // data source and functions, before the files
//   tScreenTeamSelect::InitialisePostLoad();   // the screen's handlers and its assets, after them
//
// Teams are numbered 0 (no team), 1 red, 2 blue, 3 yellow, 4 green; team
// n > 0 is the session's team n - 1.  Controllers are ports 0-3.  A team
// parameter outside 0-4 from a description is ignored.  Main thread only,
// except the pre-load (loading thread, menu lock held) and the loading
// callback (loading thread).
#pragma once

#include <atomic>
#include <cstdint>

#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "QFAsset/QFFourCC.h"

class tMLScreen;
class tMascot;

class tScreenTeamSelect {
 public:
  // Where team select goes on to once the teams are chosen.
  enum tNextScreen : int32_t { QuizScreen = 1, ZanticScreen = 2 };
  static constexpr int32_t CONTROLLERS = 4;
  static constexpr int32_t TEAMS = 5;  // no team and the four colours
  static constexpr const char* SCREEN_PATH = "//MenuLib/Main/teamselect";
  static constexpr const char* DS_PATH = "//Menulib/Main/profile/TeamSelectDS";
  static constexpr const char* ASSET_GROUP = "//team_select";
  static constexpr const char* ANIMS_FILE = "activities/team_select/team_select_anims";
  static constexpr const char* ICON_PATH = "../../../menu/media/controller_icon/controller_icon";
  static constexpr const char* SPECIAL_ICON_PATH = "../../../menu/media/controller_icon/controller_special_icon";

  static constexpr uint32_t ID_SIVI = QFAsset_FourCC("SIVi");
  static constexpr uint32_t ID_SVIS = QFAsset_FourCC("SVis");
  static constexpr uint32_t ID_DOVR = QFAsset_FourCC("Dovr");
  static constexpr uint32_t ID_SBUT = QFAsset_FourCC("SBut");
  // "Profile<n>", "Controller<n>Dissabled" and "Controller<n>Team" of controller 0-3.
  static uint32_t ProfileID(int32_t Controller) { return QFAsset_FourCC("PRO1") + static_cast<uint32_t>(Controller); }
  static uint32_t DisabledID(int32_t Controller) { return QFAsset_FourCC("CDi1") + static_cast<uint32_t>(Controller); }
  static uint32_t TeamID(int32_t Controller) { return QFAsset_FourCC("CTe1") + static_cast<uint32_t>(Controller); }

  struct tPlayer {
    bool m_Connected;
    int32_t m_UserIndex;
    int32_t m_TeamNumber;
  };

  class tScreenTeamSelectDS : public tMLDS {
   public:
    tScreenTeamSelectDS(const char* pName, bool bRegister);
    tMLSelectFunc* m_pTeamSelect;
    tMLSelectFunc* m_pSignInPlayer;
  };

  static void InitialisePreLoad();
  static void InitialisePostLoad();

  static void SetNextScreen(tNextScreen Next) { m_NextScreen = Next; }
  static tNextScreen GetNextScreen() { return m_NextScreen; }
  static bool AssetsLoaded() { return m_bLoaded.load(std::memory_order_acquire); }
  static bool IsOnePlayerInATeam();

  // Named functions.
  static void SelectTeamFn(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void MouseOverTeam(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void StartGame(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void SignInPlayer(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

  // Menu user User's controller joins a team (nothing for a missing team
  // control or a team outside 0-4).
  static void SelectTeam(int32_t User, int32_t Team);
  // The big-button pad's fixed team for its port (back to no team when in one).
  static void PressBigButton(int32_t User);
  static void CreateGameSession();
  static void ResetController(int32_t Port);
  static void UpdateBigButtonController(bool bForce);

  // Handlers.
  static void* Enter(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* Leave(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static void* Update(tMLScreen* pScreen, int32_t Param1, void* p2, void* p3, void* pData);
  static int32_t UserSignInChange(void* pSystemData, void* pUserData);
  static tLMFileResult LoadCallback(tLMCustomLoadParams& rParams);

  static tScreenTeamSelectDS* GetDataSource() { return m_pTeamSelectDS; }
  static tMLScreen* GetScreen() { return m_pScreen; }
  static const tPlayer& GetPlayer(int32_t Port) { return m_Player[Port & 3]; }
  static uint32_t GetTeamHoverMask() { return m_TeamHoverMask; }
  // The command state each team's frog was last given (-1 before any).
  static int32_t GetMascotState(int32_t TeamIndex) { return m_MascotState[TeamIndex & 3]; }
  static int32_t GetCroaks() { return m_Croaks; }
  static tMascot* GetMascot(int32_t TeamIndex) { return m_pMascots[TeamIndex & 3]; }
  // Marks the assets as loaded or not (the release of the card game's
  // assets and the tests).
  static void SetAssetsLoaded(bool bLoaded) { m_bLoaded.store(bLoaded, std::memory_order_release); }
  // The device type the screen takes for a port in place of the input
  // layer's (-1: the input layer's again).  This console's input reports no
  // big-button pad, so the tests put one in place here.
  static void SetPortTypeForTest(int32_t Port, int32_t Type) { m_PortTypeForTest[Port & 3] = Type; }

 private:
  static void Refresh();
  static tMLBaseControl* FindControl(const char* pFormat, int32_t n);
  static bool IsBigButtonPad(int32_t Port);
  static bool CanStart();

  static tPlayer m_Player[CONTROLLERS];
  static tMascot* m_pMascots[CONTROLLERS];
  static char m_Profiles[CONTROLLERS][16];
  static tNextScreen m_NextScreen;
  static uint32_t m_TeamHoverMask;
  static bool m_AllowBigButtonDownToRed[CONTROLLERS];
  static bool m_UsingBigButton;
  static bool m_UpdateProfiles;
  static tLMFile* m_pFiles;
  static std::atomic<bool> m_bLoaded;
  static tMLScreen* m_pScreen;
  static tScreenTeamSelectDS* m_pTeamSelectDS;
  static int32_t m_MascotState[CONTROLLERS];
  static int32_t m_Croaks;
  static char m_DovrinPath[80];
  static int32_t m_PortTypeForTest[CONTROLLERS];
};
