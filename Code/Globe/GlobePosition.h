// A pin: a place on the globe (home, an episode, a puzzle or a cryptic clue)
// with what it stands for and the icon text the episode locator draws for
// it.  Pins are no scene objects: the locator draws each shown pin's icon
// text at the matrix the globe manager gives.
//
//   tGlobePosition& rPin = m_PositionList[n];
//   rPin.SetObject(pEpisode);
//   rPin.SetObjectType(tGlobePosition::OBJECT_TYPE_EPISODE);   // makes the icon text
//   rPin.SetLocation(pvector2d(fLong, fLat));                  // radians
//   if (rPin.IsVisible()) ... rPin.GetIconStr() ...
//
// A plain record: the manager's pin array owns its pins.  Main thread only
// (the icon text reads the progression).
#pragma once

#include <cstdint>

#include "Util/ValueTypes.h"

class tQFModel;
class tQFWorldNode_List;

class tGlobePosition {
 public:
  enum tObjectType : int32_t {
    OBJECT_TYPE_EPISODE = 0,
    OBJECY_TYPE_FACTFILE = 1,
    OBJECT_TYPE_SLIDEPUZZLE = 2,
    OBJECT_TYPE_JIGSAWPUZZLE = 3,
    OBJECT_TYPE_SQUAREPUZZLE = 4,
    OBJECT_TYPE_HOME = 5,
    OBJECT_TYPE_JIGSAWPUZZLEPIECE = 6,
    OBJECT_TYPE_ZANTICCARD = 7,
    OBJECT_TYPE_CRYPTIC = 8,
    OBJECT_TYPE_UNKNOWN = 9,
  };

  static constexpr int32_t ICON_STR_SIZE = 256;
  // The icon texts name bitmaps of "gui/ingame.ast" with this prefix.
  static constexpr const char* ICON_PREFIX = "//gui/ingame/episode_icon_";

  tGlobePosition();

  // The type, and the icon text made again for it.
  void SetObjectType(tObjectType Type) {
    m_ObjectType = Type;
    SetIconStr();
  }
  // The icon text of the type: an episode's names its best score in tenths
  // of the questions (no change while the pin has no episode).
  void SetIconStr();
  void SetObject(const void* pObject) { m_Object = pObject; }
  void SetLocation(const pvector2d& vLocation) { m_Location = vLocation; }
  void SetVisible(bool bVisible) { m_bVisible = bVisible; }
  void SetPinModel(tQFModel* pModel) { m_pPinModel = pModel; }
  void SetPinNode(tQFWorldNode_List* pNode) { m_pPinNode = pNode; }
  void SetAnimating(bool bAnimating) { m_bAnimating = bAnimating; }
  void SetAnimTarget(const pvector2d& v) { m_AnimTarget = v; }
  void SetAnimLocation(const pvector2d& v) { m_AnimLocation = v; }
  void SetAnimDelta(const pvector2d& v) { m_AnimDelta = v; }

  const char* GetIconStr() const { return m_szIconStr; }
  const void* GetObject() const { return m_Object; }
  tObjectType GetObjectType() const { return m_ObjectType; }
  const pvector2d& GetLocation() const { return m_Location; }
  const pvector2d& GetAnimLocation() const { return m_AnimLocation; }
  const pvector2d& GetAnimDelta() const { return m_AnimDelta; }
  const pvector2d& GetAnimTarget() const { return m_AnimTarget; }
  bool GetAnimating() const { return m_bAnimating; }
  bool IsVisible() const { return m_bVisible; }
  tQFModel* GetPinModel() const { return m_pPinModel; }
  tQFWorldNode_List* GetPinNode() const { return m_pPinNode; }

  // The place is animated by the unlock display.
  bool m_bAnimating;
  bool m_bVisible;
  char m_szIconStr[ICON_STR_SIZE];
  // x longitude, y latitude (radians): the place, and its animated place,
  // step and goal.
  pvector2d m_Location, m_AnimLocation, m_AnimDelta, m_AnimTarget;
  // A model and node the globe never makes itself; rebuilding releases any
  // that are set.
  tQFModel* m_pPinModel;
  tQFWorldNode_List* m_pPinNode;
  // The episode, puzzle or clue record; null for home.
  const void* m_Object;
  tObjectType m_ObjectType;
};
