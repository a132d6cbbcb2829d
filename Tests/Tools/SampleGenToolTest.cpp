// samplegen: pictures drawn from descriptions (edges, outlines, blending,
// antialiasing), the sample disc's pictures that replace stored ones, tones
// that loop without a click, the descriptions it refuses, and the check of
// the disc's paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SampleGen.h"
#include "Support/StoredImage.h"
#include "Support/TempFolder.h"
#include "ToolRun.h"
#include "TestPaths.h"

namespace {

// The tests feed short descriptions to the SampleGen library and check the pixels, samples, error
// texts or bytes that come back. Pictures go through Draw, which parses and rasterises, and then
// through Pixel or a hash; tones are parsed and rendered to interleaved 16-bit samples at 32000
// Hz. Path lists, embedded arrays and UTF-16 text are checked as plain strings or bytes. One test
// runs the program itself, to cover its files and exit statuses. A description that does not parse
// fails the test here, and drawing goes on with whatever the parser left in Picture.
std::vector<uint8_t> Draw(const std::string& Description) {
  SampleGen_Picture Picture;
  std::string Error;
  EXPECT_TRUE(SampleGen_ParsePicture(Description, Picture, Error)) << Error;
  return SampleGen_DrawPicture(Picture);
}

// Packs the four bytes as 0xRRGGBBAA, the order in which descriptions write colours, so the two
// compare directly. Shifting right by 24 leaves red and masking with 0xFF leaves alpha. Width must
// be the picture's own, since the buffer carries no size of its own, and x and y must lie inside
// it.
uint32_t Pixel(const std::vector<uint8_t>& Rgba, int32_t Width, int32_t x, int32_t y) {
  const uint8_t* p = &Rgba[(static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4];
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

std::string ReadSource(const std::string& Rel) {
  std::ifstream In(std::string(ORBIAN_TEST_SOURCE_DIR) + "/" + Rel, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// 64-bit FNV-1a: the byte is XORed in before the multiplication, and the product wraps modulo
// 2^64. Swapping the two steps gives a different hash, and the stored values would no longer
// match.
uint64_t Fnv(const std::vector<uint8_t>& Bytes) {
  uint64_t Hash = 0xcbf29ce484222325ull;
  for (uint8_t b : Bytes) Hash = (Hash ^ b) * 0x100000001b3ull;
  return Hash;
}

TEST(SampleGen, HardEdgesFallOnThePixelCentres) {
  // With antialiasing off a pixel is filled when its centre, half a pixel in from its corner, lies
  // in the shape. The rectangle thus covers columns 2 to 5 and rows 3 to 7. Pixel (24, 20) has its
  // centre 4.5 right of and 0.5 below the disc's centre, about 4.53 away and inside radius 5. The
  // rounded corner has its centre at (4, 34); pixel (0, 30) lies about 4.95 from it, beyond radius
  // 4, so the fill shows.
  const std::vector<uint8_t> Rgba = Draw(
      "size 40 40\nantialias off\nfill 0x000000FF\n"
      "rect 2 3 4 5 0xFF0000FF\n"
      "disc 20 20 5 0x00FF00FF\n"
      "ring 20 20 8 10 0x0000FFFF\n"
      "roundrect 0 30 40 10 4 0xFFFFFFFF 2\n");
  struct {
    int32_t x, y;
    uint32_t Colour;
    const char* pWhat;
  } const Cases[] = {
      {2, 3, 0xFF0000FF, "a rectangle's first pixel"},    {5, 7, 0xFF0000FF, "its last"},
      {6, 7, 0x000000FF, "past its width"},              {5, 8, 0x000000FF, "past its height"},
      {24, 20, 0x00FF00FF, "a disc's centre 4.5 out"},    {25, 20, 0x000000FF, "5.5 out: outside radius 5"},
      {28, 20, 0x0000FFFF, "a ring at 8.5"},              {27, 20, 0x000000FF, "inside the ring's hole at 7.5"},
      {30, 20, 0x000000FF, "past the ring at 10.5"},      {20, 30, 0xFFFFFFFF, "the outline's top edge"},
      {20, 32, 0x000000FF, "inside the outline"},         {0, 30, 0x000000FF, "the rounded corner cut away"},
      {0, 35, 0xFFFFFFFF, "the outline's left edge"},     {2, 35, 0x000000FF, "within the outline's left edge"},
  };
  for (const auto& c : Cases) EXPECT_EQ(Pixel(Rgba, 40, c.x, c.y), c.Colour) << c.pWhat;
}

TEST(SampleGen, ShapesBlendByAlphaAndAntialiasTheirEdges) {
  // Half-transparent red over opaque blue; over nothing it keeps its colour
  // and its alpha.
  std::vector<uint8_t> Rgba = Draw("size 4 1\nfill 0x0000FFFF\nrect 0 0 2 1 0xFF000080\n");
  // Alpha 0x80 is 128/255: red gives 255 * 128 / 255 = 128 (0x80), the blue beneath keeps 255 *
  // 127 / 255 = 127 (0x7F), and the result stays opaque.
  EXPECT_EQ(Pixel(Rgba, 4, 0, 0), 0x80007FFFu);
  EXPECT_EQ(Pixel(Rgba, 4, 3, 0), 0x0000FFFFu);
  Rgba = Draw("size 2 1\nfill 0x00000000\nrect 0 0 1 1 0xFF000080\n");
  // Where the pixel beneath has alpha 0, its black must not darken the red, so the colour comes
  // out at full strength with the source's alpha.
  EXPECT_EQ(Pixel(Rgba, 2, 0, 0), 0xFF000080u);
  EXPECT_EQ(Pixel(Rgba, 2, 1, 0), 0x00000000u);
  // A rectangle edge through the middle of a pixel covers half its samples.
  Rgba = Draw("size 4 1\nfill 0x000000FF\nrect 0 0 1.5 1 0xFFFFFFFF\n");
  EXPECT_EQ(Pixel(Rgba, 4, 0, 0), 0xFFFFFFFFu);
  // Half coverage of white over black is 127.5, which rounds up to 128 (0x80).
  EXPECT_EQ(Pixel(Rgba, 4, 1, 0), 0x808080FFu);
  EXPECT_EQ(Pixel(Rgba, 4, 2, 0), 0x000000FFu);
  // A disc's rim is neither colour; its centre is the disc's.
  Rgba = Draw("size 21 21\nfill 0x000000FF\ndisc 10.5 10.5 8 0xFFFFFFFF\n");
  // The disc's left edge is at 10.5 - 8 = 2.5, in the middle of pixel 2, so that pixel is covered
  // only in part.
  const uint32_t Rim = Pixel(Rgba, 21, 2, 10) >> 24;
  EXPECT_GT(Rim, 0u);
  EXPECT_LT(Rim, 255u);
  EXPECT_EQ(Pixel(Rgba, 21, 10, 10), 0xFFFFFFFFu);
  // A gradient runs from its first colour at the first row to the second.
  Rgba = Draw("size 1 256\ngradient vertical 0x000000FF 0xFF0000FF\n");
  EXPECT_EQ(Pixel(Rgba, 1, 0, 0) >> 24, 0u);
  EXPECT_EQ(Pixel(Rgba, 1, 0, 255) >> 24, 255u);
  // There are 255 steps between 256 rows, so the red value equals the row number.
  EXPECT_EQ(Pixel(Rgba, 1, 0, 128) >> 24, 128u);
}

// A gradient rectangle gives its end colours to its first and last rows (or
// columns) of pixels; a transparent source leaves a transparent pixel's
// colour, so the trails' texture is white to its alpha-0 edges.
TEST(SampleGen, GradientRectanglesRunFromTheirFirstPixelsToTheirLast) {
  std::vector<uint8_t> Rgba =
      Draw("size 4 1\nantialias off\nfill 0x000000FF\ngradrect 0 0 4 1 horizontal 0x00000000 0xFF0000FF\n");
  EXPECT_EQ(Pixel(Rgba, 4, 0, 0), 0x000000FFu) << "alpha 0 at its first column: the fill shows";
  EXPECT_EQ(Pixel(Rgba, 4, 3, 0), 0xFF0000FFu);
  const std::vector<uint8_t> Swoosh = Draw(ReadSource("Data/Disc/Vantrel/swoosh.picture"));
  ASSERT_EQ(Swoosh.size(), 16u * 32u * 4u);
  // Alpha is 0 at both outer rows and full from row 7 to row 24. Columns 0 and 15 are both read to
  // show that a row is even across its width, and the colour has to be white even where alpha is
  // 0.
  const struct {
    int32_t y;
    uint32_t Alpha;
  } Rows[] = {{0, 0}, {7, 255}, {8, 255}, {23, 255}, {24, 255}, {31, 0}};
  for (const auto& r : Rows)
    for (int32_t x : {0, 15}) EXPECT_EQ(Pixel(Swoosh, 16, x, r.y), 0xFFFFFF00u | r.Alpha) << "row " << r.y;
  // Rows 1 to 6 must each be more opaque than the row above. Row y pairs with row 31 - y, for
  // example 1 with 30 and 6 with 25.
  for (int32_t y = 1; y < 7; ++y) {
    EXPECT_GT(Pixel(Swoosh, 16, 5, y) & 0xFF, Pixel(Swoosh, 16, 5, y - 1) & 0xFF) << "rising at row " << y;
    EXPECT_EQ(Pixel(Swoosh, 16, 5, y), Pixel(Swoosh, 16, 5, 31 - y)) << "mirrored at row " << y;
  }
}

// The sample disc's stand-by picture and specular highlight were pictures
// of their own before samplegen drew them: the descriptions give back the
// same texels, so the stored images drawn from them still hold.
TEST(SampleGen, TheDiscsDescriptionsGiveBackTheirFormerPictures) {
  struct {
    const char* pDescription;
    int32_t Width, Height;
    uint64_t Hash;  // of the former pictures' RGBA texels
  } const Cases[] = {
      {"Data/Disc/images/1/64.picture", 256, 256, 0x9828bf54084170a5ull},
      {"Data/Disc/Vantrel/specular.picture", 32, 32, 0x898d363ab7a241c5ull},
  };
  for (const auto& c : Cases) {
    SampleGen_Picture Picture;
    std::string Error;
    ASSERT_TRUE(SampleGen_ParsePicture(ReadSource(c.pDescription), Picture, Error)) << c.pDescription << ": " << Error;
    // The hash covers the bytes and not the shape, so 128 x 512 could give the same bytes as 256 x
    // 256; the sides are checked apart.
    EXPECT_EQ(Picture.m_Width, c.Width);
    EXPECT_EQ(Picture.m_Height, c.Height);
    // Any one changed byte changes the hash. A change to rounding, blending or edge sampling in
    // the drawing code therefore fails here even if the eye sees no difference.
    EXPECT_EQ(Fnv(SampleGen_DrawPicture(Picture)), c.Hash) << c.pDescription;
  }
}

TEST(SampleGen, LoopedTonesJoinWithoutAClick) {
  SampleGen_Tone Tone;
  std::string Error;
  // 0.3 s of 441 Hz is 132.3 cycles: rounded to 132 it ends where it began.
  ASSERT_TRUE(SampleGen_ParseTone("channels 2\ntone 0.3 0.5 0 0 441 loop\n", Tone, Error)) << Error;
  const std::vector<int16_t> Samples = SampleGen_RenderTone(Tone);
  // 0.3 s at 32000 Hz is 9600 samples a channel, and the two channels are interleaved.
  ASSERT_EQ(Samples.size(), 9600u * 2);
  int32_t Largest = 0;
  // Steps over whole left-right pairs, so i - 2 is the previous sample of the same channel.
  // Largest ends as the steepest step within the tone: at 440 Hz and level 0.5 about 1415.
  for (size_t i = 2; i < Samples.size(); i += 2) {
    EXPECT_EQ(Samples[i], Samples[i + 1]) << "both channels alike";
    Largest = std::max(Largest, std::abs(Samples[i] - Samples[i - 2]));
  }
  // The last left sample is at size() - 2, because the last element belongs to the right channel.
  const int32_t Join = std::abs(Samples[0] - Samples[Samples.size() - 2]);
  EXPECT_LE(Join, Largest + 2) << "the step from the last sample to the first is no larger than any other";
  EXPECT_EQ(Samples[0], 0);
  // Without "loop" the frequency is kept and the end does not meet the start.
  ASSERT_TRUE(SampleGen_ParseTone("channels 1\ntone 0.3 0.5 0 0 441\n", Tone, Error)) << Error;
  const std::vector<int16_t> Unrounded = SampleGen_RenderTone(Tone);
  // After 132.3 cycles the wave stops about 0.3 of a cycle in, close to its crest near 16000, far
  // more than one ordinary step from the 0 it starts at. This also shows that the check above can
  // tell a bad join from a good one.
  EXPECT_GT(std::abs(Unrounded[0] - Unrounded.back()), Largest);
}

TEST(SampleGen, TonesFadeAndKeepTheirLevel) {
  SampleGen_Tone Tone;
  std::string Error;
  ASSERT_TRUE(SampleGen_ParseTone("channels 1\nsilence 0.01\ntone 0.1 0.5 0.02 0.02 1000 1500\n", Tone, Error)) << Error;
  const std::vector<int16_t> Samples = SampleGen_RenderTone(Tone);
  // At 32000 Hz, 0.01 s of silence is 320 samples and 0.1 s of tone is 3200; the segments follow
  // one another without a gap.
  ASSERT_EQ(Samples.size(), 320u + 3200u);
  int32_t Peak = 0;
  for (size_t i = 0; i < 320; ++i) EXPECT_EQ(Samples[i], 0) << "silence at " << i;
  for (size_t i = 320; i < Samples.size(); ++i) Peak = std::max(Peak, std::abs(static_cast<int32_t>(Samples[i])));
  // Level 0.5 of the 16-bit range is 16384. Two sines at that level each would reach almost twice
  // as much, so they have to share it. The lower bound catches a chord that comes out too quiet.
  EXPECT_LE(Peak, 16384) << "a chord shares its level among its sines";
  EXPECT_GT(Peak, 12000);
  // The fade lasts 0.02 s, or 640 samples. Index 321 is the tone's second sample; the first would
  // prove little, as a sine starts at 0 anyway.
  EXPECT_LT(std::abs(Samples[321]), 200) << "faded in";
  EXPECT_LT(std::abs(Samples.back()), 200) << "faded out";
  const std::vector<uint8_t> Wav = SampleGen_WavFile(Samples, 1);
  // A 44-byte header, then two bytes a sample.
  ASSERT_EQ(Wav.size(), 44 + Samples.size() * 2);
  EXPECT_EQ(std::string(Wav.begin(), Wav.begin() + 4), "RIFF");
  // The rate is stored little-endian from byte 24. 32000 is 0x7D00, so three of its four bytes are
  // more than enough.
  EXPECT_EQ(Wav[24] | Wav[25] << 8 | Wav[26] << 16, 32000) << "the rate";
  EXPECT_EQ(Wav[34], 16) << "bits a sample";
}

TEST(SampleGen, RefusesMalformedDescriptionsWithTheirLine) {
  struct {
    bool bPicture;
    const char* pText;
    const char* pError;
  } const Cases[] = {
      {true, "", "line 1: a picture starts with \"size W H\""},
      {true, "fill 0xFFFFFFFF\n", "line 1: a picture starts"},
      {true, "size 0 4\n", "line 1: a picture is 1 to 4096"},
      {true, "size 5000 4\n", "line 1: a picture is 1 to 4096"},
      {true, "size 4 4\n\nrect 0 0 1\n", "line 3: expected \"rect"},
      {true, "size 4 4\nfill 0xFFFFFF\n", "line 2: expected \"fill"},
      {true, "size 4 4\nfill 0xGGFFFFFF\n", "line 2: expected \"fill"},
      {true, "size 4 4\nring 1 1 3 2 0xFFFFFFFF\n", "line 2: expected \"ring"},
      {true, "size 4 4\ndisc 1 1 nan 0xFFFFFFFF\n", "line 2: expected \"disc"},
      {true, "size 4 4\nstar 1 1\n", "line 2: unknown command \"star\""},
      {true, "size 4 4\nsize 4 4\n", "line 2: \"size\" given twice"},
      {false, "tone 1 1 0 0 440\n", "line 1: a tone starts with \"channels 1|2\""},
      {false, "channels 3\n", "line 1: expected \"channels 1|2\""},
      {false, "channels 1\n", "line 1: a tone has at least one segment"},
      {false, "channels 1\ntone 1 2 0 0 440\n", "line 2: a tone's level is 0 to 1"},
      {false, "channels 1\ntone 1 1 0.6 0.6 440\n", "line 2: the fades"},
      {false, "channels 1\ntone 1 1 0 0 20000\n", "line 2: \"20000\" is not a frequency"},
      {false, "channels 1\ntone 1 1 0 0 loop\n", "line 2: a tone has 1 to 8 frequencies"},
      {false, "channels 1\ntone 1 1 0 0 1 2 3 4 5 6 7 8 9\n", "line 2: a tone has 1 to 8 frequencies"},
      {false, "channels 1\nsilence 0.00001\n", "line 2: a segment shorter than one sample"},
      {false, "channels 1\nsilence 400\nsilence 400\n", "line 3: a tone lasts at most 600 seconds"},
  };
  for (const auto& c : Cases) {
    std::string Error;
    bool bParsed;
    if (c.bPicture) {
      SampleGen_Picture Picture;
      bParsed = SampleGen_ParsePicture(c.pText, Picture, Error);
    } else {
      SampleGen_Tone Tone;
      bParsed = SampleGen_ParseTone(c.pText, Tone, Error);
    }
    EXPECT_FALSE(bParsed) << c.pText;
    // rfind from position 0 can match only at the start, so the message must begin with the
    // expected text; what follows it is free to differ.
    EXPECT_EQ(Error.rfind(c.pError, 0), 0u) << c.pText << " gave: " << Error;
  }
}

TEST(SampleGen, ChecksTheDiscsPaths) {
  // An entry is the container, the path inside it and the source file, separated by tabs. An empty
  // result means that no fault was found. The cases below build on this list, so it has to pass by
  // itself first.
  const std::string Good =
      "loose\tSound/UI_MUSIC.EID\tData/Disc/Sound/UI_MUSIC.EID.txt\n"
      "orbian.wad\tSound/MixConfig.xml\tData/orbian/Sound/MixConfig.xml\n"
      "loose\tVantrel/def_font.fnt\tData/Fonts/sample.chars\n";
  EXPECT_EQ(SampleGen_CheckPaths(Good), "");
  const std::string Long(256, 'a');
  // Each entry is appended to Good, and several clash only with a path there. Letter case is
  // compared a component at a time: "SOUND" is reported against "Sound" without the file name. It
  // is also compared across containers, as for the loose "mixconfig.XML" against the one in
  // orbian.wad. The same path spelled alike is a fault too, worded by whether the containers
  // differ.
  struct {
    std::string List;
    const char* pFault;
  } const Cases[] = {
      {"loose\tSound\\a.EID\tData/Disc/Sound\\a.EID\n", "\"Data/Disc/Sound\\a.EID\": a path with '\\'"},
      {"loose\t" + Long + "/a\tx\n", "a component over 255 characters"},
      {"loose\tSOUND/a.EID\tData/Disc/SOUND/a.EID.txt\n",
       "\"SOUND\" (from \"Data/Disc/SOUND/a.EID.txt\") and \"Sound\" (from \"Data/Disc/Sound/UI_MUSIC.EID.txt\") differ only in letter case"},
      {"loose\tvantrel/DEF_FONT.fnt\tData/Disc/x\n", "\"vantrel\" (from \"Data/Disc/x\") and \"Vantrel\""},
      {"loose\tSound/mixconfig.XML\tData/Disc/Sound/mixconfig.XML\n",
       "\"Sound/mixconfig.XML\" (from \"Data/Disc/Sound/mixconfig.XML\") and \"Sound/MixConfig.xml\""},
      {"loose\tSound/MixConfig.xml\tData/Disc/Sound/MixConfig.xml\n",
       "\"Sound/MixConfig.xml\" is written into orbian.wad (from \"Data/orbian/Sound/MixConfig.xml\") and into loose"},
      {"loose\tSound/UI_MUSIC.EID\tData/Disc/Sound/UI_MUSIC.EID\n", "\"Sound/UI_MUSIC.EID\" is written twice into loose"},
      {"loose\t/abs\tx\n", "\"/abs\" (from \"x\"): not a relative path"},
      {"loose only two\n", "malformed entry"},
  };
  for (const auto& c : Cases) {
    const std::string Faults = SampleGen_CheckPaths(Good + c.List);
    EXPECT_NE(Faults.find(c.pFault), std::string::npos) << c.List << " gave: " << Faults;
  }
}

TEST(SampleGen, TheProgramWritesFilesAndFailsOnAFault) {
  TempFolder Folder;
  Folder.Write("a.picture", "size 8 4\nfill 0x102030FF\n");
  ToolRun Run = RunTool("samplegen", "picture " + (Folder / "a.picture") + " " + (Folder / "a.png"));
  ASSERT_EQ(Run.m_Status, 0) << Run.m_Err;
  std::vector<uint8_t> Rgba;
  uint32_t Width = 0, Height = 0;
  ASSERT_TRUE(StoredImage_ReadPNG(Folder / "a.png", Rgba, Width, Height));
  EXPECT_EQ(Width, 8u);
  EXPECT_EQ(Height, 4u);
  // The last pixel of the 8 x 4 picture, so the file must hold its full width and height.
  EXPECT_EQ(Pixel(Rgba, 8, 7, 3), 0x102030FFu);

  Folder.Write("a.tone", "channels 2\ntone 0.5 0.5 0 0 440\n");
  Run = RunTool("samplegen", "tone " + (Folder / "a.tone") + " " + (Folder / "a.wav"));
  ASSERT_EQ(Run.m_Status, 0) << Run.m_Err;
  // 0.5 s is 16000 samples, times two channels and two bytes, after the 44-byte header.
  EXPECT_EQ(Folder.Read("a.wav").size(), 44u + 16000u * 2 * 2);
  // The WAV file is what sndtool makes its Ogg Vorbis streams from.
  Run = RunTool("sndtool", "ogg " + (Folder / "a.wav") + " " + (Folder / "a.ogg"));
  EXPECT_EQ(Run.m_Status, 0) << Run.m_Err;

  Folder.Write("bad.picture", "size 8 4\nrect 1 2\n");
  Run = RunTool("samplegen", "picture " + (Folder / "bad.picture") + " " + (Folder / "bad.png"));
  EXPECT_EQ(Run.m_Status, 1);
  // The program puts the file's name in front of the parser's own message.
  EXPECT_NE(Run.m_Err.find("bad.picture: line 2: expected \"rect"), std::string::npos) << Run.m_Err;
  Folder.Write("paths.txt", "loose\ta/b\tx\nloose\tA/c\ty\n");
  Run = RunTool("samplegen", "check " + (Folder / "paths.txt"));
  EXPECT_EQ(Run.m_Status, 1);
  EXPECT_NE(Run.m_Err.find("differ only in letter case"), std::string::npos) << Run.m_Err;
  // An unknown command gives status 2, while a fault in the input gives 1.
  EXPECT_EQ(RunTool("samplegen", "paint x y").m_Status, 2);
}

TEST(SampleGen, EmbedsAFileAsAnAlignedArray) {
  std::vector<uint8_t> Bytes(17);
  // The values run from 0xF0 to 0xFF and the seventeenth wraps to 0x00. The first line of the
  // array is then full, and 0x00 must open the second.
  for (size_t i = 0; i < Bytes.size(); ++i) Bytes[i] = static_cast<uint8_t>(0xF0 + i);
  const std::string Source = SampleGen_EmbedSource("s_Blob", Bytes, "blob.bin");
  // A const object at namespace scope is local to its source file in C++ unless it is declared
  // extern, so the word is needed for other files to link to the array.
  EXPECT_NE(Source.find("alignas(32) extern const uint8_t s_Blob[] = {"), std::string::npos) << Source;
  EXPECT_NE(Source.find("0xf0, 0xf1,"), std::string::npos) << Source;
  EXPECT_NE(Source.find("\n    0x00,"), std::string::npos) << "sixteen bytes a line: " << Source;
  EXPECT_NE(Source.find("extern const uint32_t s_Blob_Size = 17;"), std::string::npos) << Source;
  // C++ has no arrays of length zero, so a single 0 takes the place of the contents.
  EXPECT_NE(SampleGen_EmbedSource("s_Empty", {}, "empty").find("s_Empty[] = {0\n};"), std::string::npos)
      << "an empty file still gives an array";
}

}  // namespace

// Text for the credits list: UTF-16 little-endian after a byte-order mark,
// characters past 0xFFFF as surrogate pairs; bad UTF-8 is refused.
TEST(SampleGenText, Utf8BecomesLittleEndianUtf16WithAByteOrderMark) {
  std::vector<uint8_t> Out;
  std::string Error;
  ASSERT_TRUE(SampleGen_Utf16File("h1.A\xc3\xa9\xe2\x82\xac\xf0\x9f\x90\xb8\n", Out, Error)) << Error;
  // The frog is U+1F438. Less 0x10000 that is 0xF438; its upper ten bits, 0x3D, give 0xD83D and
  // its lower ten, 0x38, give 0xDC38, each written low byte first.
  EXPECT_EQ(Out, (std::vector<uint8_t>{0xFF, 0xFE, 'h', 0, '1', 0, '.', 0, 'A', 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8,
                                       0x38, 0xDC, '\n', 0}));
  // In turn: a lead byte with nothing after it, a continuation byte without a lead, a three-byte
  // sequence cut after two, and a byte that UTF-8 never uses.
  for (const char* pBad : {"\xc3", "a\x80", "\xe2\x82", "\xff"}) {
    EXPECT_FALSE(SampleGen_Utf16File(pBad, Out, Error)) << pBad;
    EXPECT_NE(Error.find("bad UTF-8"), std::string::npos);
  }
}
