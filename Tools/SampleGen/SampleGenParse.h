// The descriptions' shared reading: lines of blank-separated words, '#'
// comments, numbers and colours checked whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samplegen {

struct tLine {
  int32_t m_Number = 0;
  std::vector<std::string> m_Words;
};

// Every line that holds a word, in order.
std::vector<tLine> SplitLines(const std::string& Text);
// A finite decimal number, whole.
bool ReadNumber(const std::string& Word, double& rValue);
// 0xRRGGBBAA (eight hexadecimal digits after "0x").
bool ReadColour(const std::string& Word, uint32_t& rColour);
std::string LineError(const tLine& Line, const std::string& Message);
// The description's lines, which must start with the command First; false,
// with "line N: <Usage>", when they do not.
bool StartsWith(const std::string& Text, const char* pFirst, const char* pUsage, std::vector<tLine>& rLines,
                std::string& rError);

}  // namespace samplegen
