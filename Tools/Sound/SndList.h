// Reading the sound files back through the engine's parsers, into the
// description form.  Links the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sndtool {
// The description of a definition file or sound block (by its magic), or
// false with the reason.
bool ListFile(const std::vector<uint8_t>& Bytes, std::string& rText, std::string& rError);
}  // namespace sndtool
