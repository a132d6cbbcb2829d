// The layout and font kit's resource side, as the text-input kit uses it:
// an archive link over a file in memory, a font resource over another, a
// multi-archive accessor that the kit reads both from, the allocator that the
// kit's layouts claim through, and the text box of an input form.
//
//   lyt::ArcResourceLink Link;
//   Link.Set(pArcData, ArcBytes, "arc");
//   lyt::MultiArcResourceAccessor Accessor;
//   Accessor.Attach(&Link);
//   lyt::ResFont Font;
//   Font.SetResource(pFontData, FontBytes);
//   lyt::FontRefLink FontLink;
//   FontLink.Set("WiiBitmapFontType1.brfnt", &Font);
//   Accessor.RegistFont(&FontLink);
//   lyt::Layout::SetAllocator(&Allocator);
//
// Nothing here copies or owns the files: they stay the caller's and must
// outlive the objects that point at them.  Main thread only.
#pragma once

#include <cstdint>

struct MEMAllocator;

namespace lyt {

// A file in memory mounted under a root name.
class ArcResourceLink {
 public:
  // False (and nothing set) for a null file or root.
  bool Set(const void* pData, uint32_t Size, const char* pRootName);
  const void* GetData() const { return m_pData; }
  uint32_t GetSize() const { return m_Size; }
  const char* GetRootName() const { return m_RootName; }
  ArcResourceLink* m_pNext = nullptr;

 private:
  const void* m_pData = nullptr;
  uint32_t m_Size = 0;
  char m_RootName[32] = {};
};

// A font file in memory.
class ResFont {
 public:
  // The file and its size in bytes (the size bounds every read of it).
  bool SetResource(void* pData, uint32_t Size);
  const void* GetData() const { return m_pData; }
  uint32_t GetSize() const { return m_Size; }

 private:
  const void* m_pData = nullptr;
  uint32_t m_Size = 0;
};

// A font registered with an accessor under a name.
class FontRefLink {
 public:
  void Set(const char* pName, ResFont* pFont);
  const char* GetName() const { return m_Name; }
  ResFont* GetFont() const { return m_pFont; }
  FontRefLink* m_pNext = nullptr;

 private:
  char m_Name[64] = {};
  ResFont* m_pFont = nullptr;
};

// The archives and fonts a kit reads its resources from.
class MultiArcResourceAccessor {
 public:
  void Attach(ArcResourceLink* pLink);
  void RegistFont(FontRefLink* pLink);
  // The archive mounted under that root, or null.
  const ArcResourceLink* FindArchive(const char* pRootName) const;
  // The font registered under that name, or null.
  const ResFont* FindFont(const char* pName) const;

 private:
  ArcResourceLink* m_pArcs = nullptr;
  FontRefLink* m_pFonts = nullptr;
};

// The allocator through which the kit's layouts claim.
class Layout {
 public:
  static void SetAllocator(MEMAllocator* pAllocator) { s_pAllocator = pAllocator; }
  static MEMAllocator* GetAllocator() { return s_pAllocator; }

 private:
  static MEMAllocator* s_pAllocator;
};

// A pane that shows a line of UTF-16 text.
class TextBox {
 public:
  static constexpr int32_t MAX_UNITS = 64;
  // Copies at most MAX_UNITS - 1 units (never half of a surrogate pair);
  // null empties it.
  void SetString(const char16_t* pText);
  const char16_t* GetString() const { return m_Text; }
  const char* GetName() const { return m_Name; }
  void SetName(const char* pName);

 private:
  char m_Name[32] = {};
  char16_t m_Text[MAX_UNITS] = {};
};

}  // namespace lyt
