// Writes the engine's string-table files (".dat") from readable sources.
//
// Source: UTF-8 text, one string a line, numbered from 0 in order.  A line is
// a textual ID (or "-" for none) and one or more phrases, separated by single
// tabs.  Lines starting with '#' are comments and empty lines are skipped;
// "@version <n>" sets the table version (default 0) and "@fileversion 0|1"
// the file version (default 1).  Phrases are converted to the engine's text
// encoding; placeholders and backslash sequences stay as written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tTextTableString {
  std::string m_ID;                     // empty: none
  std::vector<std::string> m_Phrases;   // in the engine's text encoding
  int32_t m_Line = 0;                   // of the source, for reports
};

struct tTextTableSource {
  uint32_t m_Version = 0;
  uint32_t m_FileVersion = 1;
  std::vector<tTextTableString> m_Strings;
};

// Reads a source; false with a message naming the line when it is refused.
bool TextTable_ParseSource(const std::string& Text, tTextTableSource& Out, std::string& Error);
// Lays the strings out as a string-table file; false with a message naming
// the line when the layout cannot hold them (duplicate IDs, more than 255
// phrases, offsets beyond their 16- or 24-bit fields).
bool TextTable_Write(const tTextTableSource& Source, std::vector<uint8_t>& Out, std::string& Error);
// Both, from source text to file bytes.
bool TextTable_Build(const std::string& SourceText, std::vector<uint8_t>& Out, std::string& Error);
// Engine text to UTF-8 (for listings).
std::string TextTable_ToUTF8(const char* pEngineText);
