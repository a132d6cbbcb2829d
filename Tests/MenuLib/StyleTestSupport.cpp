#include "StyleTestSupport.h"

#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

void StyleFixture::SetUp() {
  ControlFixture::SetUp();
  FakeStyle_Reset();
}

void StyleFixture::TearDown() {
  // The controls go first with their references on the styles.
  ControlFixture::TearDown();
  for (tMLStyle* p : m_Styles) p->Release();
  m_Styles.clear();
  for (tMLBitmap* p : m_Bitmaps) p->DecRef();
  m_Bitmaps.clear();
}

tMLStyle* StyleFixture::MakeStyle(const std::string& Name, const char* pBitmapName) {
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLStyle* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(Name.c_str(), pBitmapName, true, 1, 60);
  m_Styles.push_back(p);
  return p;
}

tMLBitmap* StyleFixture::Bitmap(const std::string& Name, float Width, float Height) {
  tMLBitmap* p = tMLBitmap::MakeOrFind(Name.c_str(), 1, 60);
  FakeStyle_SetSize(p, Width, Height);
  m_Bitmaps.push_back(p);
  return p;
}
