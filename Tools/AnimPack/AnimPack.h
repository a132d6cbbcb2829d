// Animation lists and trees (".ast" packages) from a small readable source.
//
//   std::string Desc, Error;
//   if (!AnimPack_Describe(Source, "walk.anim", Desc, Error)) ...   // "walk.anim:3: ..."
//   std::vector<uint8_t> Bytes;
//   AnimPack_Build(Source, "walk.anim", Bytes, Error);              // the package
//
// The source is UTF-8, one statement a line; '#' starts a comment.  Names are
// single words.  Statements:
//
//   list NAME [version=4] [listversion=1] [skelversion=1]
//       Starts an animation list (an 'ALST' asset).  version is the 'DATA'
//       chunk's version (1 to 4: 2 adds velocity, 4 event tracks).
//   skeleton NAME
//       Starts a skeleton of the list.
//   node NAME PARENT|none [flip=NAME] [flags=N] [scale=X,Y,Z] [tran=X,Y,Z]
//       A node of the skeleton; its parent must come before it.
//   raw ID SKELETON|none FRAMES FPS
//       Starts a raw animation over a skeleton of the list.
//   velocity TX TY TZ QX QY QZ QW
//       One velocity entry of the raw animation (one a frame).
//   events NAME [FRAME:OFFSET]...
//       An event track of the raw animation.
//   channel NODE KIND [packed] [lut] [oldlayout]
//       A channel of a node (by name, or @N for node N): translation, rotation, morph, visibility, scale,
//       scaleorient or camera.  The rows that follow give one frame each:
//       x y z (translation, scale), x y z w (rotation, scaleorient), bytes
//       0-255 (morph: one per target; visibility: one), fov roll (camera).
//       packed writes packed keys (vectors and quaternions), lut stores each
//       distinct key once behind a look-up table, oldlayout writes the node
//       without channel headers (then every packed channel of a kind of the
//       node must agree).
//   anim ID [flags=N] [event1=F] [event2=F] raw=ID
//       A playable animation over a raw animation (by its id).
//   tree NAME
//       Starts an animation tree (an 'ATRE' asset).
//   group NAME... [enum=N] [groupids=N] [anims=I,J,...]
//       A group by its path of names; missing parents are made.  anims are
//       indices into the list of the tree's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The astpack description of the source (see Tools/AstPack/AstPack.h).  False
// with "FILE:LINE: ..." in Error on a fault.
bool AnimPack_Describe(const std::string& Source, const std::string& FileName, std::string& Description,
                       std::string& Error);
// The package of the source.
bool AnimPack_Build(const std::string& Source, const std::string& FileName, std::vector<uint8_t>& Out,
                    std::string& Error);
