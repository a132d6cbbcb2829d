/*
 * Creates styles, pictures and bitmap records for a test and turns the graphics recording into a
 * simple list of draws. Picture remembers which image data belongs to which name, and Draws uses
 * that map to name the textures of each recorded draw. The fixture keeps the styles and records it
 * makes and gives them up in TearDown, in the order their references require.
 */
#include "StyleTestSupport.h"

#include <algorithm>

#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "Support/TestBitmaps.h"
#include "XQMem/XQMem.h"

void StyleFixture::SetUp() {
  ControlFixture::SetUp();
  FakeStyle_Reset();
  m_pDrawing = std::make_unique<MenuLibDrawing>();
}

void StyleFixture::TearDown() {
  // The controls go first with their references on the styles, then the
  // styles with theirs on the records, then the records with theirs on the
  // pictures.
  ControlFixture::TearDown();
  for (tMLStyle* p : m_Styles) p->Release();
  m_Styles.clear();
  for (tMLBitmap* p : m_Bitmaps) p->DecRef();
  m_Bitmaps.clear();
  TestBitmap_ReleaseAll();
  m_Images.clear();
  m_pDrawing.reset();
}

tMLStyle* StyleFixture::MakeStyle(const std::string& Name, const char* pBitmapName) {
  // The current group is shared state, so it is selected again before each asset is made.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLStyle* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(Name.c_str(), pBitmapName, true, 1, 60);
  m_Styles.push_back(p);
  return p;
}

tWIIBitmap* StyleFixture::Picture(const std::string& Name, int32_t Width, int32_t Height) {
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tWIIBitmap* p = TestBitmap_New(Name.c_str(), nullptr);
  if (!p) return nullptr;
  if (Width > 0 && Height > 0) TestBitmap_SetSize(p, 8, 8, Width, Height, tQFBitmap::BITMAP_SPRITE);
  // The image pointer is taken after the size is set, so the map holds the data the picture ends
  // up with.
  m_Images[p->GetImageData()] = Name;
  return p;
}

tMLBitmap* StyleFixture::Bitmap(const std::string& Name, float Width, float Height) {
  // The picture has to exist before the record is looked up or made. Fractions are cut off, so a
  // width of 8.5 becomes 8.
  Picture(Name, static_cast<int32_t>(Width), static_cast<int32_t>(Height));
  tMLBitmap* p = tMLBitmap::MakeOrFind(Name.c_str(), 1, 60);
  m_Bitmaps.push_back(p);
  return p;
}

std::string StyleFixture::BitmapName(const tMLBitmap* pMap) {
  if (!pMap) return "";
  if (pMap->GetHasBitmap()) return pMap->GetQFBitmap(NORMAL)->GetName();
  return pMap->m_pBitmap ? static_cast<const char*>(pMap->m_pBitmap) : "";
}

std::vector<tStyleDraw> StyleFixture::Draws() {
  std::vector<tStyleDraw> Out;
  for (const HostGXRecordedDraw& d : m_pDrawing->Recording().draws) {
    tStyleDraw s{};
    if (!d.vertices.empty()) {
      // The box starts at the first point, not at zero; otherwise a draw spanning 10 to 50 would
      // report a left edge of 0. A draw without points keeps an all-zero box and colour.
      s.m_L = s.m_R = d.vertices[0].pos[0];
      s.m_T = s.m_B = d.vertices[0].pos[1];
      const uint8_t* c = d.vertices[0].color[0];
      // The first component goes in the top byte: 255, 128, 0, 255 becomes 0xFF8000FF.
      s.m_Colour = (uint32_t(c[0]) << 24) | (uint32_t(c[1]) << 16) | (uint32_t(c[2]) << 8) | c[3];
    }
    for (const HostGXRecordedVertex& v : d.vertices) {
      s.m_L = std::min(s.m_L, v.pos[0]);
      s.m_R = std::max(s.m_R, v.pos[0]);
      s.m_T = std::min(s.m_T, v.pos[1]);
      s.m_B = std::max(s.m_B, v.pos[1]);
    }
    for (const HostGXRecordedTexture& t : d.textures) {
      auto It = m_Images.find(t.image);
      // A texture whose image did not come from Picture is listed as "?", so the list still has
      // one entry per texture.
      s.m_Textures.push_back(It == m_Images.end() ? std::string("?") : It->second);
    }
    if (!s.m_Textures.empty()) s.m_Name = s.m_Textures[0];
    Out.push_back(s);
  }
  return Out;
}

void StyleFixture::ClearDraws() { m_pDrawing->Recording().Clear(); }

HostGXRecording& StyleFixture::Recording() { return m_pDrawing->Recording(); }
