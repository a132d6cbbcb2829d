// The card game's animation control: the boxes, the cards on them and the
// pile of resolved cards on the card-game table.
//
//   tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl();
//   pAnims->Initialise(Series);                                   // a game starts
//   pAnims->PlayCardAnim(tZanticAnimControl::DECK3, tZanticAnimControl::FRONT,
//                        tZanticAnimControl::REVEAL_FRONT);
//   pAnims->Update();                                             // every frame
//   if (!pAnims->IsAnyAnimationPlaying()) ...                     // everything stopped
//   pAnims->Release();                                            // the game ends
//
// The table has four deck places, DECK1 and DECK2 at the back and DECK3 and
// DECK4 at the front; a two-deck game sits at DECK3 and DECK4.  GetColour
// answers a deck's team colour from the game session.  Main thread only.
#pragma once

#include <cstdint>

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "Session/GameSession.h"

class tLMFile;
class tQFAnim;
class tQFAnimGroup;
class tQFAnimList;
class tQFAnimSkel;
class tQFAnimTree;
class tQFDisplayFrame;
class tQFModel;
class tQFWorldNode_List;

class tZanticAnimControl {
 public:
  // The two loads: the animations at start-up, the rest on the way to a game.
  enum tLoadingIndex : int32_t { FIRST_LOAD = 0, SECOND_LOAD = 1 };
  static constexpr int32_t NUM_CARD_INSTANCES = 8;
  static constexpr int32_t NUM_BOX_INSTANCES = 12;
  static constexpr int32_t NUM_PARTS_PER_BOX = 3;
  static constexpr int32_t NUM_RESOLVE_INSTANCES = 20;
  static constexpr int32_t NUM_CARD_GROUPS = 52;
  static constexpr int32_t NUM_BOX_GROUPS = 36;
  // The most skeleton nodes a prop's animation may pose.
  static constexpr int32_t MAX_PROP_NODES = 16;
  // Names are formatted into buffers of this size; a longer one is not found.
  static constexpr int32_t NAME_SIZE = 128;
  static constexpr const char* ASSET_GROUP = "//zantic";
  static constexpr const char* ASSET_PATH = "activities/zantic/zantic";
  static constexpr const char* SCREEN_PATH = "//menulib/main/zantic";

  // One animated prop of the table.
  class tAnimInstance {
   public:
    tAnimInstance();
    ~tAnimInstance();
    tAnimInstance(const tAnimInstance&) = delete;
    tAnimInstance& operator=(const tAnimInstance&) = delete;

    // Frame 0, flags "started" and the new animation; a missing animation
    // leaves the instance complete (the prop does not move).
    void Start(tQFAnim* pAnim);
    // Poses the prop and advances its frame.
    void Update(float fElapsedTime);
    // Puts the pose on the world node (the last visible skeleton node wins).
    void Update(msmatrix* pStack);
    void Animate(float fElapsedTime);
    bool IsComplete() const { return m_AnimFlag == COMPLETE; }
    void Release();

    static constexpr uint32_t STARTED = 2;
    static constexpr uint32_t COMPLETE = 256;

    tQFWorldNode_List* m_pNode = nullptr;
    tQFAnim* m_pAnim = nullptr;
    const tQFAnimSkel* m_pSkeleton = nullptr;
    msmatrix* m_pInternalStack = nullptr;
    qfvector* m_pOffSet = nullptr;
    tQFDisplayFrame* m_pDF = nullptr;
    uint32_t m_AnimFlag = COMPLETE;
    float m_fFrame = 0.0f;
    float m_Speed = 1.0f;
    uint32_t m_CardType = 0;
    // A card sent to the pile that took a pile place (counted when it lands).
    bool m_bTakesPilePlace = false;
    // The model drawn by the node that this instance referenced (released with it).
    tQFModel* m_pModelRef = nullptr;
  };
  // The four deck places of the table.
  enum tDeckType : int32_t { DECK1 = 0, DECK2 = 1, DECK3 = 2, DECK4 = 3, NUM_DECKS = 4 };
  // A deck's two card positions: its top card and its second card.
  enum tCardType : int32_t { FRONT = 0, BACK = 1, NUM_CARDS_PER_DECK = 2 };
  enum tCardAnimType : int32_t {
    IN_BOX = 0,
    SELECT_FRONT = 1,
    SELECT_BACK = 2,
    NON_SELECT_FRONT = 3,
    NON_SELECT_BACK = 4,
    REVEAL_FRONT = 5,
    REVEAL_BACK = 6,
    RESOLVE = 7,
    RESELECT = 8,
    RESOLVE_TO_BOX = 9,
    REVEAL_FROM_BOX = 10,
    REVEAL_FROM_RESELECT = 11,
    NON_SELECT_TO_BOX = 12,
    NUM_ANIMS_PER_DECK = 13,
  };
  // Groups 7 and 8 of a box are its inner flap's opening and closing,
  // reached by OPEN and CLOSE with inner flaps.
  enum tBoxAnimType : int32_t {
    DROP = 0,
    GAME_OVER = 1,
    GAME_WIN = 2,
    SELECT = 3,
    SELECTED = 4,
    OPEN = 5,
    CLOSE = 6,
    NUM_ANIMS_PER_BOX = 9,
  };

  static void CreateZanticAnimControl();
  // The control (null before it is made).
  static tZanticAnimControl* GetZanticAnimControl();
  // Starts a load of its assets.
  void LoadAssets(tLoadingIndex Index);
  void LoadAssets(const char* pPath, tLoadingIndex Index);
  // Whether the second load's three files are all held and their loads have
  // ended (one that failed is reported: the game then goes without it).
  bool IsLoadComplete();
  // The tests' answer of IsLoadComplete (0 or 1; -1: the loads').
  void SetLoadCompleteForTest(int32_t State) { m_LoadCompleteForTest = State; }
  // Releases the assets of the second load.
  void ReleaseAssets();

  // A game's props for the series (index from 0); their release.
  void Initialise(int32_t SeriesIdx);
  void Release();
  // Once a frame while the card game runs.
  void Update();

  void PlayCardAnim(tDeckType Deck, tCardType Card, tCardAnimType Anim);
  // The deck's card played last as not chosen is dealt again (the round's
  // winner's with the winning animation).
  void PlayReselect(tDeckType Deck, bool Winner);
  void PlayReselectToBox(tDeckType Deck);
  // The cards sent to the pile since the last call go into the deck's box.
  void PlayResolveToBox(tDeckType Deck);
  // AnimIndex is the box part (0 the body, 1 and 2 the flaps).
  void PlayBoxAnim(tDeckType Deck, tBoxAnimType Anim, uint32_t AnimIndex, bool InnerFlaps, float Speed);
  void PlayCelebrationCamAnim(uint32_t NumPlayers);
  bool IsAnyAnimationPlaying();
  // The cards lying on the table's pile.
  uint32_t GetNumCardsInResolvedState();
  void SetDeckVisible(tDeckType Deck, bool Visible);
  void SetAllCardsHidden(bool Hidden);
  // Opens (the box records its opener) or closes a box's flap.
  void TriggerBoxOpenClose(tDeckType Deck, tBoxAnimType BoxAnimType, bool InnerFlaps);

  // Where the props stand: null while hidden, out of range or before a game.
  msmatrix* GetStack(tDeckType Deck, tCardType Card);
  msmatrix* GetBoxStack(tDeckType Deck);
  msmatrix* GetStack_ResolveState(uint32_t Index);

  // A deck's team colour, tTeamColour_Max for none: one team plays DECK3 in
  // its colour against the computer's DECK4 (Blue against a Red team, else
  // Red); two teams DECK3 and DECK4; three DECK1 to DECK3; four a deck each.
  static tGameSessionTeam::tTeamColour GetColour(tDeckType Deck);

  // The group names looked up in the card-game animation tree.
  static const char* const s_ppCardAnimGroupNames[NUM_CARD_GROUPS];
  static const char* const s_ppBoxAnimGroupNames[NUM_BOX_GROUPS];

  // Every operation the rules and states ask of the props goes through
  // here first, named with its arguments ("PlayCardAnim 2 0 5"); a call
  // made inside another operation is not named again (the tests listen
  // through it).
  typedef void (*tCallTrace)(const char* pCall);
  static void SetCallTrace(tCallTrace pTrace) { s_pCallTrace = pTrace; }

  // For the checks of the tests.
  tAnimInstance* GetCardInstance(tDeckType Deck, tCardType Card);
  tAnimInstance* GetBoxInstance(tDeckType Deck, int32_t Part);
  tAnimInstance* GetResolveInstance(uint32_t Index);
  bool IsBoxOpen(tDeckType Deck) const { return Deck >= DECK1 && Deck < NUM_DECKS && m_BoxOpened[Deck]; }
  uint32_t GetNumCardsBeingResolved() const { return m_NumCardsBeingResolved; }
  bool IsInitialised() const { return m_CardAnimInitialised; }

 private:
  tZanticAnimControl();
  ~tZanticAnimControl();
  tZanticAnimControl(const tZanticAnimControl&) = delete;
  tZanticAnimControl& operator=(const tZanticAnimControl&) = delete;

  void InitialiseCards(int32_t SeriesIdx);
  void InitialiseBoxes();
  void InitialiseResolveCards();
  tQFAnim* CardAnim(tDeckType Deck, tCardAnimType Anim) const;
  tQFAnim* BoxAnim(tDeckType Deck, tBoxAnimType Anim, uint32_t AnimIndex, bool InnerFlaps) const;
  // The node of that name under the screen's world node, drawn by pModel.
  tQFWorldNode_List* PlaceNode(const char* pName, tQFModel* pModel, tAnimInstance* pInstance, bool bReference);
  void ReleaseInstance(tAnimInstance* pInstance);
  // The instances, nodes and references of a game (the loads and the session stay).
  void ReleaseProps();
  bool IsAnyDecksAnim(const tQFAnim* pAnim, tCardAnimType Anim) const;
  // Names an outermost call to the trace.
  class tTraceScope {
   public:
    tTraceScope(tZanticAnimControl* pOwner, const char* pFormat, ...);
    ~tTraceScope() { --m_pOwner->m_TraceDepth; }
    tTraceScope(const tTraceScope&) = delete;
    tTraceScope& operator=(const tTraceScope&) = delete;

   private:
    tZanticAnimControl* m_pOwner;
  };
  int32_t m_TraceDepth = 0;
  int32_t m_LoadCompleteForTest = -1;
  static tCallTrace s_pCallTrace;

 public:
  tQFAnimTree* m_pAnimTree = nullptr;
  tQFAnimList* m_pAnimList = nullptr;
  tAnimInstance* m_ppCardAnimInstances = nullptr;
  tAnimInstance* m_ppBoxAnimInstances = nullptr;
  tAnimInstance* m_ppResolveStateAnimInstances = nullptr;
  tQFAnimGroup* m_pCardAnimGroups[NUM_CARD_GROUPS] = {};
  tQFAnimGroup* m_pBoxAnimGroups[NUM_BOX_GROUPS] = {};
  bool m_BoxOpened[NUM_DECKS] = {};
  bool m_BoxOpened_InnerFlap[NUM_DECKS] = {};
  tAnimInstance* m_pLastAnimInstanceToOpenBox[NUM_DECKS] = {};
  tAnimInstance* m_pNonSelectedAnimInstance[NUM_DECKS] = {};
  uint32_t m_NumCardsInResolveState = 0;
  uint32_t m_NumCardsBeingResolved = 0;
  qfvector m_ResolveStateOffset[NUM_RESOLVE_INSTANCES];
  tQFModel* m_pCardModelRef[NUM_CARD_INSTANCES] = {};
  tQFModel* m_pResolveCardModelRef[NUM_RESOLVE_INSTANCES] = {};
  int32_t m_CardAnimIndex = 0;
  int32_t m_BoxAnimIndex = 0;
  int32_t m_DeckIndex = 0;
  int32_t m_CardIndex = 0;
  bool m_CardAnimInitialised = false;
  bool m_BoxAnimInitialised = false;
  tLMFile* m_pFileMascotAnims = nullptr;
  tLMFile* m_pFileTextures = nullptr;
  tLMFile* m_pFileModels = nullptr;
  // The first load's file (the animations, kept for the run).
  tLMFile* m_pFileAnims = nullptr;
  // The screen whose world node holds the props (referenced while they stand).
  class tMLScreen* m_pScreen = nullptr;
};
