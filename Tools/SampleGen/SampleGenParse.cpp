/*
 * Cuts a description into numbered lines of words and converts single words to numbers or colours.
 * StartsWith splits the text and checks its opening command; the caller then walks the lines,
 * reads words with ReadNumber and ReadColour, and reports faults through LineError.
 */
#include "SampleGenParse.h"

#include <cmath>
#include <cstdlib>

#include "Platform/HostText.h"

namespace samplegen {

std::vector<tLine> SplitLines(const std::string& Text) {
  std::vector<tLine> Lines;
  size_t At = 0;
  int32_t Number = 0;
  while (At <= Text.size()) {
    size_t End = Text.find('\n', At);
    if (End == std::string::npos) End = Text.size();
    // Blank and comment lines are counted too, though they are dropped below, so an error names
    // the line as an editor shows it.
    ++Number;
    std::string Line = Text.substr(At, End - At);
    const size_t Hash = Line.find('#');
    if (Hash != std::string::npos) Line.resize(Hash);
    tLine Parsed;
    Parsed.m_Number = Number;
    size_t Word = 0;
    while (Word < Line.size()) {
      while (Word < Line.size() && (Line[Word] == ' ' || Line[Word] == '\t' || Line[Word] == '\r')) ++Word;
      size_t WordEnd = Word;
      while (WordEnd < Line.size() && Line[WordEnd] != ' ' && Line[WordEnd] != '\t' && Line[WordEnd] != '\r') {
        ++WordEnd;
      }
      if (WordEnd > Word) Parsed.m_Words.push_back(Line.substr(Word, WordEnd - Word));
      Word = WordEnd;
    }
    if (!Parsed.m_Words.empty()) Lines.push_back(Parsed);
    At = End + 1;
  }
  return Lines;
}

bool ReadNumber(const std::string& Word, double& rValue) {
  if (Word.empty()) return false;
  char* pEnd = nullptr;
  rValue = std::strtod(Word.c_str(), &pEnd);
  // strtod stops at the first character it cannot use, so "12px" is refused by the end test and
  // "1e999" by the finite one.
  return pEnd == Word.c_str() + Word.size() && std::isfinite(rValue);
}

bool ReadColour(const std::string& Word, uint32_t& rColour) {
  if (Word.size() != 10 || Word[0] != '0' || (Word[1] != 'x' && Word[1] != 'X')) return false;
  return HostReadHexColour(Word.c_str() + 2, 8, rColour);
}

std::string LineError(const tLine& Line, const std::string& Message) {
  return "line " + std::to_string(Line.m_Number) + ": " + Message;
}

bool StartsWith(const std::string& Text, const char* pFirst, const char* pUsage, std::vector<tLine>& rLines,
                std::string& rError) {
  rLines = SplitLines(Text);
  // SplitLines keeps no line without words, so m_Words[0] exists.
  if (!rLines.empty() && rLines[0].m_Words[0] == pFirst) return true;
  rError = rLines.empty() ? std::string("line 1: ") + pUsage : LineError(rLines[0], pUsage);
  return false;
}

}  // namespace samplegen
