// Host-only calls of the graphics layer: choosing the back end, reading the
// picture back, PNG output, test switches and the recording back end.
//
// These are ours alone (the "Host" prefix); the engine's drawing code uses
// GX.h, VI.h and GD.h.  Read-back calls run on the graphics thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/GX.h"

// ---------------------------------------------------------------------------
// Back ends
// ---------------------------------------------------------------------------
enum class HostGXBackendKind {
  Auto,            // OpenGL: headless when the configuration says so (or no display), else a window
  OpenGLWindow,    // SDL2 window with an OpenGL 3.3 core context
  OpenGLHeadless,  // EGL surfaceless (Mesa), OpenGL 3.3 core
  Recording,       // records calls and draws (tests)
  Null,            // accepts everything, draws nothing
};

// Chooses the back end the next GXInit starts.
void HostGXSetBackend(HostGXBackendKind kind);
// The back end in use (Auto before GXInit).
HostGXBackendKind HostGXGetBackend();
// Ends the layer: the back end, its caches and the thread binding.  The next
// GXInit starts afresh (the GL context is kept for reuse).
void HostGXShutdown();
bool HostGXIsInitialised();
// True on the thread that called GXInit.
bool HostGXIsGraphicsThread();

// ---------------------------------------------------------------------------
// Read-back and pictures (rows top-down, RGBA8)
// ---------------------------------------------------------------------------
// A rectangle of the embedded frame buffer; alpha reads 255.
bool HostGXReadEFB(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t* rgba);
// Its 24-bit depths.
bool HostGXReadEFBDepth(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t* depth);
// The picture the video output shows now, after the gamma (black while the
// output is blanked), at the external frame buffer's size.
bool HostGXReadShownPicture(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);
bool HostGXWritePNG(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height);
// Two pictures of the same frame, drawn by Mesa's software renderer through
// different contexts (a window's and the headless one), agree within this
// much per channel: texture filtering is where they may round apart.
constexpr int HOST_GX_PICTURE_TOLERANCE = 4;
// The shown picture as a PNG file.
bool HostGXSaveScreenshot(const std::string& path);
// Writes an external frame buffer's YUV bytes into its memory.  Display
// copies keep the picture on the GPU; call this before the CPU reads the
// buffer (a frame snapshot).
void HostGXSyncXFBMemory(const void* xfb);

// Test switch: texture copies also write the console-layout bytes into the
// destination memory.
void HostGXSetCopyWritesMemory(bool on);

// Switch for frames nobody sees: while on, every draw is taken (its vertices
// read, its state resolved) and dropped before the back end, so it writes no
// pixel, and a copy only clears what it is asked to clear (its destination
// keeps what it held, and counts as copied); texture loads and the rest go
// on as usual.  A headless run that draws a frame only for what drawing does
// to the game (controls that act as they are drawn) saves the software
// renderer's work.  Kept across shutdowns; off at start.
void HostGXSetDrawsDiscarded(bool on);
bool HostGXDrawsDiscarded();

// Statistics: shader programs compiled, programs cached, textures decoded.
uint32_t HostGXProgramCompileCount();
uint32_t HostGXProgramCacheSize();
uint32_t HostGXTextureDecodeCount();
// Benchmark reference: seconds that `quads` single-quad draws (4 coloured
// vertices each, one program) take in plain OpenGL on the layer's context,
// to the end of drawing; −1 without the OpenGL back end.
double HostGXPlainGLQuadsSeconds(uint32_t quads);
// Benchmark reference: seconds that `copies` plain copies of a 640 × 480
// picture into a texture take on the layer's context (one texel fetched a
// pixel, the cheapest full-screen pass), to the end of drawing; −1 without
// the OpenGL back end.
double HostGXPlainGLCopySeconds(uint32_t copies);
// The OpenGL renderer that draws and the threads it started for its own
// rasterizing; false for the null and recording back ends.
bool HostGXRenderer(std::string& name, int& threads);

// ---------------------------------------------------------------------------
// Recording back end
// ---------------------------------------------------------------------------
struct HostGXRecordedVertex {
  float pos[3];
  float nrm[3];
  float tangent[3];
  float binormal[3];
  uint8_t color[2][4];
  float tex[8][2];
  uint32_t present;  // bit 0 pos, 1 nrm, 2 tangent, 3 binormal, 4-5 colours, 6-13 texture coordinates
};

struct HostGXRecordedTexture {
  uint32_t map;
  const void* image;
  uint16_t width, height;
  uint32_t format;
  uint32_t levels;
  bool valid;
};

struct HostGXRecordedDraw {
  uint32_t primitive;  // GXPrimitive
  uint32_t vtxFmt;
  std::vector<HostGXRecordedVertex> vertices;
  float projection[4][4];
  uint32_t projectionType;
  float posMtx[3][4];  // the current position matrix
  float nrmMtx[3][3];
  float texMtx[10][3][4];   // GX_TEXMTX0..9
  float postMtx[20][3][4];  // GX_PTTEXMTX0..19
  std::vector<HostGXRecordedTexture> textures;  // bound maps that a stage uses
  std::string state;   // the resolved pipeline state as text
};

struct HostGXRecordedCall {
  std::string name;
  std::string args;
};

struct HostGXRecording {
  std::vector<HostGXRecordedCall> calls;
  std::vector<HostGXRecordedDraw> draws;
  void Clear();
  // Number of recorded calls of that name.
  size_t Count(const std::string& name) const;
  // The last call of that name, or null.
  const HostGXRecordedCall* Last(const std::string& name) const;
  // Calls and draws as text, one line per call, draws with their vertices.
  std::string Text() const;
};

// The recording of the recording back end (null with another back end).
HostGXRecording* HostGXGetRecording();

// ---------------------------------------------------------------------------
// Texture codecs (any thread): the console's tiled layouts to and from
// linear RGBA8 (rows top-down).  Tiles go row by row, texels row by row in a
// tile: 4-bit 8×8, 8-bit 8×4, 16-bit 4×4, each 32 bytes; RGBA8 and Z24X8
// 4×4 in two 32-byte halves (alpha-red pairs, then green-blue); CMPR 8×8
// tiles of four big-endian DXT1 blocks.  The first 4-bit texel of a byte is
// its high nibble; IA4 keeps alpha in the high nibble, IA8 alpha first;
// RGB5A3 with the top bit set is 5-5-5 opaque, else 3-4-4-4.  I decodes to
// (I, I, I, I), IA to (I, I, I, A), Z formats to their top 8 bits everywhere,
// C14X2 uses the low 14 bits of each index.
// ---------------------------------------------------------------------------
// Bytes of one level (tile-padded).
uint32_t HostGXLevelSize(uint32_t format, uint32_t width, uint32_t height);
// Decodes one level.  Colour-index formats need a palette (entries in host
// order); an index past the palette decodes as 0.  False for an unknown
// format or too few source bytes.
bool HostGXDecodeTexture(uint32_t format, const void* src, uint32_t srcSize, uint32_t width, uint32_t height,
                         uint8_t* rgba, const uint16_t* tlut = nullptr, uint32_t tlutFormat = GX_TL_RGB5A3,
                         uint32_t tlutEntries = 0);
// Encodes one level of a direct (non-index) format; false for an index or
// unknown format or too small a destination.  Unused tile texels are 0.  I
// and IA formats take the luminance (0.299 R + 0.587 G + 0.114 B); copy
// formats encode as the texture format they are read as; depth formats take
// the depth's bytes from the top in R, G and B.
bool HostGXEncodeTexture(uint32_t format, const uint8_t* rgba, uint32_t width, uint32_t height, void* dst,
                         uint32_t dstSize);
// Encodes `levels` levels, each a 2×2 box reduction of the one before.
bool HostGXEncodeTextureLevels(uint32_t format, const uint8_t* rgba, uint32_t width, uint32_t height,
                               uint32_t levels, void* dst, uint32_t dstSize);
// Encodes indices (one per texel) into C4, C8 or C14X2.
bool HostGXEncodeIndexTexture(uint32_t format, const uint16_t* indices, uint32_t width, uint32_t height, void* dst,
                              uint32_t dstSize);
// One palette entry to and from RGBA8.
uint16_t HostGXEncodePaletteEntry(uint32_t tlutFormat, const uint8_t rgba[4]);
void HostGXDecodePaletteEntry(uint32_t tlutFormat, uint16_t value, uint8_t rgba[4]);
// 2×2 box reduction to max(1, w/2) × max(1, h/2).
void HostGXReduceRGBA(const uint8_t* src, uint32_t width, uint32_t height, uint8_t* dst);
