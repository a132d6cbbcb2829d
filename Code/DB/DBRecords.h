// The records of the content database, one header a family.  Each is read
// from the package by its own Load and refers to others by id; PostLoad turns
// the ids into pointers.  Accessors that take an index assert and answer null
// (or -1) outside the record's arrays: indices come from content and saved
// games.
//
// Include this header for all of them, or the family a file needs.
#pragma once

#include "DB/DBEpisode.h"
#include "DB/DBFactFile.h"
#include "DB/DBImage.h"
#include "DB/DBMinor.h"
#include "DB/DBQuestion.h"
#include "DB/DBSeries.h"
#include "DB/DBShift.h"
