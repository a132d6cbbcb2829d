// ovltool: overlay files from readable sources, and their structure as the
// game's loader reads it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Overlay/Overlay.h"
#include "OvlTool.h"
#include "ToolCommon.h"
#include "ToolEngine.h"

namespace {
// Shared by Usage and by the help check in main, so both show the same text.
const char kUsage[] =
    "usage: ovltool build <source> <out.dat>   write an overlay file from its source\n"
    "       ovltool list <file.dat>            print the file as the game's loader reads it\n";

// Status 2 marks a wrong command line, apart from the 1 that Build and List return when the work
// itself fails.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Builds the whole file in memory and writes it last, so a source that OvlTool_Build refuses
// leaves an existing output file untouched. pSource is passed on as the name shown in front of
// line numbers in errors.
int Build(const char* pSource, const char* pOut) {
  std::string Source;
  if (!ToolCommon_ReadFile(pSource, Source)) {
    std::fprintf(stderr, "ovltool: cannot read %s (%s)\n", pSource, std::strerror(errno));
    return 1;
  }
  std::vector<uint8_t> Out;
  std::string Error;
  if (!OvlTool_Build(Source, pSource, Out, Error)) {
    std::fprintf(stderr, "%s\n", Error.c_str());
    return 1;
  }
  if (!ToolCommon_WriteFile(pOut, Out)) {
    std::fprintf(stderr, "ovltool: cannot write %s (%s)\n", pOut, std::strerror(errno));
    return 1;
  }
  return 0;
}

// Prints a loaded node: header, links, one line a frame, and then whichever string, list or
// geometry data it holds. Types above 1 are all shown as "geometry", which also keeps the index
// inside s_Types.
void ListNode(const tOverlay& o, uint32_t Index) {
  const tOverlay::tNode& n = o.m_pNodes[Index];
  static const char* const s_Types[] = {"list", "string", "geometry"};
  std::printf("node %u \"%s\" %s flags=0x%X active=%u,%u materials=%u\n", Index, n.m_Name,
              s_Types[n.m_NodeType < 2 ? n.m_NodeType : 2], n.m_Flags, n.m_ActiveStart, n.m_ActiveEnd, n.m_NumMaterials);
  // Links 0 to 4 are shown by role, and the clip is read from index 8, although the source gives
  // it as an option apart from its eight links.
  std::printf("  links parent=%d sibling=%d child=%d group=%d next=%d clip=%d\n", n.m_Links[0], n.m_Links[1],
              n.m_Links[2], n.m_Links[3], n.m_Links[4], n.m_Links[8]);
  for (uint32_t f = 0; f < o.m_NumFrames; ++f) {
    const tOverlay::tBound& b = n.m_pBounds[f];
    std::printf("  frame %u pos %d %d alpha %d bounds %d %d %d %d", f, n.m_pPos[f].X, n.m_pPos[f].Y, n.m_pPos[f].Alpha,
                b.m_Min.X, b.m_Min.Y, b.m_Max.X, b.m_Max.Y);
    // Tested for each frame because m_pFrames may be shorter than the frame count, while positions
    // and bounds are read for every frame.
    if (f < n.m_pFrames.size()) {
      const tOverlay::tFrame& fr = n.m_pFrames[f];
      // The face data number is recovered as the distance from the start of m_pUniqueFaceData,
      // which works as long as the pointer refers to an element of that array. A null pointer
      // prints as -1, the number a source uses in its "frame" line.
      std::printf(" facedata %d maps %u",
                  fr.m_pFaceData ? int32_t(fr.m_pFaceData - n.m_pUniqueFaceData.data()) : -1, fr.m_MappingData.m_nMaps);
    }
    std::printf("\n");
  }
  if (n.m_pString)
    std::printf("  string \"%s\" flags=0x%X font=%u\n", n.m_pString->m_ID, n.m_pString->m_Flags, n.m_pString->m_Font);
  if (n.m_pList)
    std::printf("  list flags=0x%X font=%u offset=%d,%d highlight=%d\n", n.m_pList->m_Flags, n.m_pList->m_FontIndex,
                n.m_pList->m_OffsetX, n.m_pList->m_OffsetY, n.m_pList->m_HighlightIndex);
  for (size_t d = 0; d < n.m_pUniqueFaceData.size(); ++d) {
    const tOverlay::tFaceData& fd = n.m_pUniqueFaceData[d];
    std::printf("  facedata %zu: %u vertices, %u faces\n", d, fd.m_NumVerts, fd.m_NumFaces);
    // Vertices and faces are printed in the form of the source's "v" and "f" lines; mappings below
    // get only their counts.
    for (const tOverlay::tVert& v : fd.m_pVerts) std::printf("    v %d %d %d\n", v.X, v.Y, v.Alpha);
    for (const tOverlay::tFace& t : fd.m_pFaces) std::printf("    f %u %u %u\n", t.v0, t.v1, t.v2);
  }
  for (size_t m = 0; m < n.m_pUniqueMappingData.size(); ++m)
    std::printf("  mapping %zu: %u UVs, %u faces\n", m, n.m_pUniqueMappingData[m].m_nTVerts,
                n.m_pUniqueMappingData[m].m_nTFaces);
}

// Loads the file through tOverlay, so the listing shows what the loader made of the bytes and not
// the bytes themselves. The text goes to stdout and errors to stderr.
int List(const char* pPath) {
  std::string Bytes;
  if (!ToolCommon_ReadFile(pPath, Bytes)) {
    std::fprintf(stderr, "ovltool: cannot read %s (%s)\n", pPath, std::strerror(errno));
    return 1;
  }
  ToolEngine_Start("ovltool");
  ToolEngine_StartFiles(pPath);
  // Bytes lives until the function returns, after Release, so the buffer stays valid for as long
  // as the overlay is in use.
  tOverlay* pOverlay =
      tOverlay::LoadFromMemory(reinterpret_cast<const uint8_t*>(Bytes.data()), uint32_t(Bytes.size()), pPath);
  if (!pOverlay) {
    std::fprintf(stderr, "ovltool: %s does not load\n", pPath);
    return 1;
  }
  const tOverlay& o = *pOverlay;
  std::printf("overlay version %d, %u frames at %g fps\n", o.m_nVersion, o.m_NumFrames, double(o.m_fFps));
  for (uint32_t m = 0; m < o.m_NumMaterials; ++m) {
    const tOverlay::tMaterial& mat = o.m_pMaterials[m];
    std::printf("material %u \"%s\" frames=%u textures=%u\n", m, mat.m_Name, mat.m_nFrames, mat.m_nTextures);
    for (const tOverlay::tTextureInstance& t : mat.m_pTextures)
      std::printf("  texture %d channel=%u blend=%u\n", t.m_TextureIndex, t.m_MappingChannel, t.m_BlendMode);
  }
  // A texture without a bitmap is only noted in the listing; the status stays 0.
  for (uint32_t t = 0; t < o.m_NumTextures; ++t)
    std::printf("texture %u \"%s\" %s\n", t, o.m_pTextures[t].m_Name, o.m_pTextures[t].m_pBitmap ? "loaded" : "not loaded");
  for (uint32_t g = 0; g < o.m_NumGroups; ++g) {
    // Link 3 is the parent, the same link OvlTool_Build tests for -1 when it counts root groups.
    const int32_t* L = o.m_pGroups[g].m_Links;
    std::printf("group %u id=%d flags=0x%X nodes=%d parent=%d\n", g, o.m_pGroups[g].m_GroupID, o.m_pGroups[g].m_Flags,
                L[0], L[3]);
  }
  for (uint32_t n = 0; n < o.m_NumNodes; ++n) ListNode(o, n);
  std::printf("draw order:");
  // A built file stores one order per frame, each with as many numbers as there are nodes. The
  // line printed here does not mark where one frame's order ends.
  for (uint16_t d : o.m_pDrawOrder) std::printf(" %u", d);
  std::printf("\n%u data rows, %u fonts\n", o.m_NumDataRows, o.m_NumFonts);
  for (const tOverlay::tFont& f : o.m_pFonts) std::printf("font \"%s\" %g\n", f.m_Name, double(f.m_fSize));
  // Has to stay after the last use of o, which refers to the same overlay.
  tOverlay::Release(pOverlay);
  return 0;
}
}  // namespace

// The argument count has to match exactly, so "build" without an output path or "list" with two
// files ends in the usage text and status 2.
int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc == 4 && std::strcmp(argv[1], "build") == 0) return Build(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
  return Usage();
}
