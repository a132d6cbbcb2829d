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
//
// Graph statements (blend graphs and state graphs).  Every node statement
// takes [rect=X,Y,W,H] [plugs=X:Y,...] (plugs relative to the rectangle's
// centre) and [version=N] (its kind's version; the newest by default).  An
// input or node entry names an asset of the source, NAME@CODE one outside it
// (CODE its four-character type), and - none.
//
//   animnode NAME anim=ID                                   version 0-1
//   blendnode|multiblendnode NAME inputs=A,B,... var=N [ranges=S:E,...]
//       [ease=0|1] [mode=normal|add|subtract|N] [morphmode=...]  version 5-7
//   feathernode NAME inputs=A,B var=N channels=W,... [morphs=W,...] [mode=...]
//       [morphmode=...]                                     version 5-6
//   controlvarsnode NAME                                    version 2
//   directionnode NAME input=A var=N [mode=persecond|perloop]   version 5-6
//   operationnode NAME a=A [b=B] [mode=subtract|add]        version 0-2
//   outputnode NAME input=A                                 version 0-1
//   randomnode NAME inputs=A:W0:W1,... var=N [start=N] [fade=MS] [norepeat]
//   statenode NAME graph=ANIMGRAPH [loop] [default=TRANSITION]   version 1-3
//     transition NAME TIME_MS DESTINATION [from=N] [to=N]
//   graph NAME list=LIST nodes=A,B,...
//   animgraph NAME list=LIST nodes=A,B,... [events=TRACK:COUNT]  version 1-3
//   statgraph NAME list=LIST nodes=STATE,...                version 2
//     variable NAME MIN MAX VALUE
//
// They are written after the lists and trees, every asset after the assets
// it needs (inputs, listed nodes, played graphs) and a graph's node entries
// each after the entries it takes as inputs; a loop is refused, as is a
// graph that lists a node without the nodes it takes from the source.
// Names hold at most 31 characters.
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
