// Model packages (".ast" with models and skeletons) from a small readable
// source.
//
//   std::string Desc, Error;
//   if (!MdlPack_Describe(Source, "box.mdl", Desc, Error)) ...   // "box.mdl:3: ..."
//   std::vector<uint8_t> Bytes;
//   MdlPack_Build(Source, "box.mdl", Bytes, Error);              // the package
//
// The description is astpack's (Tools/AstPack/AstPack.h) in the form its
// lister prints: every record and chunk as bytes, so that listing the package
// gives the description again, and a test can edit one line of it to make a
// broken file.
//
// The source is UTF-8, one statement a line; '#' starts a comment outside
// quotes.  Words are separated by blanks; a word or an option's value may be
// quoted ("two words", with \" and \\).  Options are KEY=VALUE; lists are
// joined by commas; a vector is X,Y,Z.  Every chunk is written in its newest
// layout unless version= asks for an older one.
//
//   set QFAS|SAFQ
//       The byte order: "QFAS" big-endian (the default), "SAFQ" little-endian.
//       Before anything else.
//   astpack "FILE"
//   astpack ... end
//       Records of an astpack description (a file beside the source, or the
//       lines up to "end"), written before the skeletons and models:
//       materials, lights, world nodes.
//   skeleton NAME [version=0|1]
//     bone NAME PARENT|- LENGTH [at=X,Y,Z] [matrix=16 values row by row]
//       A skeleton; a bone's parent is an earlier bone.  Its bind matrix is
//       the identity moved to at=, or matrix=.
//   model NAME [version=0..7] [flags=N|NAME|NAME...] [shadowflags=N]
//              [shadow=NAME] [permit=N] [groups=N] [pose=SKELETON]
//       A model (flag names: NOTSHADOWED XRAYALPHA BILLBOARD COLLISION
//       STENCILED STENCILED_NODRAW CONSIDER_SOFTCLIP RECEIVES_SHADOW and the
//       others of the engine's model flags).  pose= takes the rest pose from
//       a skeleton's bind matrices; "pose" lines give it instead.  The
//       statements below belong to the last model.
//     pose 16 values                  one rest-pose matrix, row by row
//     instances COUNT KIND,KIND...    the instancing block (header version 7);
//                                     kinds position matrix uvoffset uvscale
//                                     colour pickingcol vector
//     instance VALUES...              one instance's records in list order
//                                     (a matrix row by row); with none, no
//                                     stream is stored
//     data ID streams=pos,norm,rgba,uv,bump,tan [flags=editable|keyframed|delta]
//          [weights=ID] [version=0|1]
//       v VALUES...                   one vertex: each stream's values (a
//                                     colour one word, 0xAABBGGRR: red in
//                                     the low byte, as the engine reads it)
//       morph ID,ID... verts=V,V...|all [drawn]
//                                     a delta group: the targets' ids (target
//                                     0, the base, is added) and its vertices
//                                     (all: every vertex of the chunk);
//                                     drawn: the meshes index the group's
//                                     morph points in place of its vertices
//                                     (an unskinned chunk morphs those
//                                     points, after the chunk's vertices)
//       move X Y Z                    the next target moves the group's
//                                     positions by (X, Y, Z)
//       scale X Y Z [at=V]            or scales them about at= (the origin),
//                                     turning the normals to match
//                                     Both take colour=0xRRGGBBAA (the
//                                     target's colour) in a key-framed chunk,
//                                     where each target is a whole key.
//       delta VALUES...               or: the next record of the targets
//                                     (target by target, vertex by vertex)
//     weights ID [version=1|2] [root=N]
//       w BONE:WEIGHT...              one vertex (bone numbers as stored)
//       band x|y|z FROM TO BONE:WEIGHT...
//                                     or: every vertex of the data chunk that
//                                     names these weights whose coordinate on
//                                     the axis lies in [FROM, TO) and no
//                                     earlier band holds (one with none has no
//                                     bone)
//     mesh ID material=NAME [version=0..5] [biasz=N] [biassort=X] [wedge=N]
//       use DATA [count=N] [index=0|1|2|4] [platform=N] [offset=N]
//                                     the next data references (count: the
//                                     chunk's streams); data reference i
//                                     draws stream i of its chunk
//       strip I I I...  /  tris I I I...
//                                     a primitive; each I is one vertex for
//                                     every reference, or A/B/... one each
//     lod ID distance=X meshes=M,M... [skeleton=NAME] [groups=G] [version=2]
//       group DATA R R...             a group record of G range values
//     bounds [version=0..3] [box] [min=V max=V centre=V radius=X]
//            [groupmin=V groupmax=V groupcentre=V groupradius=X]
//       Computed from LOD 0 unless given; box culls with the box.
//     info [version=0|1] [date= time= user= exporter= exporterversion= comment=]
//     rtree [version=0|1] [flags=N] [root=N]
//       record MINX MINY MINZ INDEX MAXX MAXY MAXZ SIBLING CHILD
//       Built from LOD 0's triangles as the engine's collision builder meets
//       them unless records are given: one root over every leaf, the leaves
//       chained as its children (0xFFFF for no child or sibling).
//     box ID material=NAME [size=V] [centre=V] [streams=pos,norm,uv]
//     sphere ID material=NAME [radius=X] [rings=N] [segments=N] [frame=default|globe] [streams=...]
//       (v = 0 at +z; u = 0 at +x, turning towards +y; frame=globe turns
//       it a quarter turn about z, u = 0 at +y turning towards -x, so that
//       the texel of an equirectangular map at longitude λ = 2π·u - π and
//       latitude φ = π/2 - π·v lies at R·(cos φ·sin λ, -cos φ·cos λ, sin φ):
//       the north pole at +z, (0°, 0°) at -y, longitude +90° at +x, where
//       the globe draws its places)
//     cone ID material=NAME [radius=X] [height=X] [segments=N] [streams=...]
//     tube ID material=NAME [radius=X] [height=X] [rings=N] [segments=N] [streams=...]
//       (a cylinder along z with both ends capped)
//     grid ID material=NAME [size=W,H] [cells=X,Y] [streams=...]
//       A shape: data chunk ID and mesh chunk ID of one strip (the shape's
//       strips joined by degenerate triangles); the data statements (morph)
//       that follow belong to its data chunk.  Options of data and mesh
//       (flags, weights, index, platform, version) apply to the two chunks;
//       streams are pos first, then norm, uv and rgba (white).
//
// Chunks are written in the order of the source, so the last LOD chunk is
// LOD 0.  The skeletons come after the astpack records and before the models;
// a model that another names as its shadow is written before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The astpack description of the source.  False with "FILE:LINE: ..." in
// Error on a fault.  "astpack" files are found beside FileName.
bool MdlPack_Describe(const std::string& Source, const std::string& FileName, std::string& Description,
                      std::string& Error);
// The package of the source.
bool MdlPack_Build(const std::string& Source, const std::string& FileName, std::vector<uint8_t>& Out,
                   std::string& Error);
