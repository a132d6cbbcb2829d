// A pin: a place on the globe (home, an episode, a puzzle or a cryptic clue)
// with what it stands for.  The fields and accessors the manager reads and
// writes so far; the pins' own module completes the record.
//
//   tGlobePosition& rPin = m_PositionList[n];
//   rPin.SetLocation(pvector2d(fLong, fLat));        // radians
//   if (rPin.IsVisible()) ... rPin.GetLocation() ...
//
// A plain record: the manager's pin array owns its pins.
#pragma once

#include <cstdint>

#include "Util/ValueTypes.h"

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

  void SetLocation(const pvector2d& vLocation) { m_Location = vLocation; }
  const pvector2d& GetLocation() const { return m_Location; }
  void SetVisible(bool bVisible) { m_bVisible = bVisible; }
  bool IsVisible() const { return m_bVisible; }
  void SetObject(const void* pObject) { m_Object = pObject; }
  const void* GetObject() const { return m_Object; }
  // Also where the pin's icon text is made; its text is not kept yet.
  void SetObjectType(tObjectType Type) { m_ObjectType = Type; }
  tObjectType GetObjectType() const { return m_ObjectType; }

  bool m_bAnimating = false;
  bool m_bVisible = false;
  pvector2d m_Location;
  // The episode, puzzle or clue record; null for home.
  const void* m_Object = nullptr;
  tObjectType m_ObjectType = OBJECT_TYPE_UNKNOWN;
};
