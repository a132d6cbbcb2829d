// Input scripts: arbitrary bytes as a script.  A script is taken whole or
// refused whole with its file name and line number, and every step taken is
// in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/HostInputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 20)) return 0;
  const std::string Text(reinterpret_cast<const char*>(pData), Size);
  std::vector<HostInputStep> Steps;
  std::string Message;
  if (!HostParseInputScript(Text, "fuzz.txt", Steps, Message)) {
    if (!Steps.empty() || Message.compare(0, 14, "fuzz.txt line ") != 0) __builtin_trap();
    return 0;
  }
  if (!Message.empty()) __builtin_trap();
  int32_t Frame = 0;
  for (const HostInputStep& Step : Steps) {
    if (Step.frame < Frame || Step.channel < 0 || Step.channel > 3) __builtin_trap();
    Frame = Step.frame;
    if (!std::isfinite(Step.x) || !std::isfinite(Step.y)) __builtin_trap();
    if (Step.kind == HostInputStep::Stick && (std::fabs(Step.x) > 1.0f || std::fabs(Step.y) > 1.0f)) __builtin_trap();
    if ((Step.kind == HostInputStep::Press || Step.kind == HostInputStep::Release) && Step.buttons == 0)
      __builtin_trap();
  }
  return 0;
}
