// XML documents: arbitrary bytes as a file on the disc, through the loader,
// then a walk of every element and attribute of what TinyXML built.  The walk
// also checks the nesting scan against TinyXML: no tree may be deeper than
// the scan counted, or a deep file could reach TinyXML's recursion.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "QFXml/QFXml.h"
#include "Support/FuzzFileLayer.h"

namespace {
struct tFixture {
  TempFolder m_Root{"orbian-fuzz-xml"};
  tFixture() { FuzzFileLayer_Start(m_Root); }
};

volatile size_t s_Sink;
void Use(const char* p) {
  if (p) s_Sink = s_Sink + std::strlen(p);
}

// Depth-first without recursion: the tree is the data under test.
int32_t Walk(const TiXmlNode& rDocument) {
  int32_t Deepest = 0;
  std::vector<std::pair<const TiXmlElement*, int32_t>> Stack;
  for (const TiXmlElement* p = rDocument.FirstChildElement(); p; p = p->NextSiblingElement()) Stack.push_back({p, 1});
  while (!Stack.empty()) {
    const auto [pElement, Depth] = Stack.back();
    Stack.pop_back();
    if (Depth > Deepest) Deepest = Depth;
    Use(pElement->Value());
    Use(pElement->GetText());
    for (const TiXmlAttribute* a = pElement->FirstAttribute(); a; a = a->Next()) {
      Use(a->Name());
      Use(a->Value());
    }
    for (const TiXmlElement* c = pElement->FirstChildElement(); c; c = c->NextSiblingElement())
      Stack.push_back({c, Depth + 1});
  }
  return Deepest;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > (1u << 20)) return 0;
  s_Fixture.m_Root.WriteBytes("disc/fuzz.xml", pData, Size);
  TiXmlDocument Document;
  const bool bLoaded = QFXml_Load("fuzz.xml", Document);
  const int32_t Scanned = QFXml_NestingDepth(reinterpret_cast<const char*>(pData), static_cast<int32_t>(Size),
                                             QFXML_MAX_DEPTH);
  // What TinyXML built, accepted or not, must lie within the scan's count.
  if (Walk(Document) > Scanned) __builtin_trap();
  if (bLoaded && Scanned > QFXML_MAX_DEPTH) __builtin_trap();
  return 0;
}
