// XML documents (TinyXML): the one loader of every XML file the game and the
// engine read (award rules, shader scripts, sound mix levels, narration
// sequences).
//
//   TiXmlDocument Document;
//   if (QFXml_Load("awards/awards.xml", Document))
//     for (const TiXmlElement* p = Document.RootElement(); p; p = p->NextSiblingElement()) ...
//
// The file is read whole through the file layer (so its path is confined to
// the disc and a missing or unreadable file is a failed load) and released
// before the call returns, whatever the outcome.  Before TinyXML sees the
// bytes, a scan refuses a document whose elements nest deeper than
// QFXML_MAX_DEPTH: TinyXML's parser recurses once per level, and a deep file
// would overflow the loading thread's stack.  Every failure is a level-6
// report naming the file, and false; the document then holds nothing that a
// caller may rely on.
//
// Documents are parsed byte for byte (TinyXML's legacy encoding): names and
// texts keep the bytes of the file, in the engine's text encoding.  TinyXML
// claims its nodes from the C++ runtime's allocator, never from the heaps.
#pragma once

#include <tinyxml.h>

#include <cstdint>

// The deepest element nesting a document may have (the root is level 1).
constexpr int32_t QFXML_MAX_DEPTH = 64;

// Loads and parses a file into rDocument (cleared first).
bool QFXml_Load(const char* pFilename, TiXmlDocument& rDocument);

// The same from bytes already in memory: pText holds Size bytes followed by a
// zero byte.  pName names the document in reports.
bool QFXml_Parse(const char* pText, int32_t Size, const char* pName, TiXmlDocument& rDocument);

// The deepest element nesting in the bytes, counted as TinyXML will parse
// them (comments, CDATA sections, declarations, processing instructions and
// quoted attribute values hold no elements), up to the first zero byte.  The
// count stops rising once it passes Limit, so the scan always ends.
int32_t QFXml_NestingDepth(const char* pText, int32_t Size, int32_t Limit);
