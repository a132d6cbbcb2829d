// ovltool's library: overlay files from a readable source.  The tool and the
// tests link it; the programs never do.
//
//   std::vector<uint8_t> Out;
//   std::string Error;
//   if (!OvlTool_Build(Source, "fade.ovl", Out, Error)) { print Error ("fade.ovl:12: ..."); fail }
//
// The source is UTF-8 text, one statement a line, '#' starting a comment.
// Numbers are decimal, or hexadecimal after "0x".  Statements, in any order
// except that a node's lines follow it and a material's follow it:
//   version N                      3000 (vertices packed in one word) to 3010
//   frames N                       the frame count (default 1)
//   fps X                          the frame rate (default 30)
//   material NAME
//     colour 0xRRGGBBAA...         one word per frame; the last repeats
//     texture INDEX [channel=N] [blend=N] [amount=A,A,...]
//                                  a texture instance (-1: none); amounts
//                                  per frame, the last repeating (255)
//   texture NAME                   a texture by bitmap name ("" for none;
//                                  after a material's lines, a name that
//                                  does not start with a digit or '-')
//   group [id=N] [flags=N] [slider=MINF,MAXF,MINV,MAXV]
//         [links=NODES,SELECTABLE,CURRENT,PARENT,CHILD,PREV,NEXT]
//   node NAME [flags=N] [active=START,END] [clip=N] [select=NAME] [goto=NAME]
//        [selectframe=N] [value=N] [materials=COUNT,MASK]
//        [links=PARENT,SIBLING,CHILD,GROUP,NEXTINGROUP,SELECTGROUP,PREV,NEXT]
//     pos X Y ALPHA                one per frame; the last repeats
//     bounds X0 Y0 X1 Y1           one per frame; the last repeats
//     string ID [flags=N] [font=N] the node is a string
//     list [flags=N] [font=N] [offset=X,Y] [highlight=N]   or a list
//     facedata                     or geometry: a face data block
//       v X Y ALPHA                a vertex of the last face data or mapping
//       f A B C                    a face of the last face data or mapping
//     mapping                      a mapping block
//       uv U V                     one of its texture vertices
//     frame FACEDATA [MAP,MAP...]  one per frame; the last repeats
//   draw N N N...                  one frame's draw order (default: each
//                                  frame draws the nodes in order)
//   datarow N [E...]               a data row: its item count, up to ten entries
//   font NAME SIZE
// Links are -1 (none) or a number in their array; names are at most 31 bytes.
// In version 3000 vertex coordinates are multiples of 32 in [-65536, 65504]
// and alphas in [-128, 127].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool OvlTool_Build(const std::string& Source, const std::string& FileName, std::vector<uint8_t>& rOut,
                   std::string& rError);
