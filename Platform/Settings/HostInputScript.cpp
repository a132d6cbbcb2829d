// Input scripts (see HostInputScript.h): the parser and the script in force.
#include "Platform/HostInputScript.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Platform/KPAD.h"

namespace {

// A bit of 0 must not be used in the table, because ParseStep takes 0 to mean that no name
// matched.
struct ButtonName {
  const char* name;
  uint32_t bit;
};
// Names are kept in capitals, as SameNoCase raises only the script's text and not these.
constexpr ButtonName kButtons[] = {
    {"A", KPAD_BUTTON_A},         {"B", KPAD_BUTTON_B},       {"1", KPAD_BUTTON_1},
    {"2", KPAD_BUTTON_2},         {"PLUS", KPAD_BUTTON_PLUS}, {"MINUS", KPAD_BUTTON_MINUS},
    {"HOME", KPAD_BUTTON_HOME},   {"Z", KPAD_BUTTON_Z},       {"C", KPAD_BUTTON_C},
    {"LEFT", KPAD_BUTTON_LEFT},   {"RIGHT", KPAD_BUTTON_RIGHT}, {"UP", KPAD_BUTTON_UP},
    {"DOWN", KPAD_BUTTON_DOWN},
};

// Raises a to capitals letter by letter, so b must already be in capitals. Only ASCII letters
// change, whatever the locale.
bool SameNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  // Both strings must end together, so "LEF" does not match "LEFT".
  return i == a.size() && b[i] == '\0';
}

// A whole token as a decimal integer in [low, high].
bool ParseInt(const std::string& token, long low, long high, int32_t& out) {
  // Twelve characters are enough for any int32_t, whose longest form, -2147483648, has eleven.
  if (token.empty() || token.size() > 12) return false;
  // strtol would also accept leading spaces and a plus sign; this allows digits and one leading
  // minus. A lone "-" gets through, but strtol then consumes nothing and the end test refuses it.
  for (size_t i = 0; i < token.size(); ++i)
    if (!(token[i] >= '0' && token[i] <= '9') && !(i == 0 && token[i] == '-')) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(token.c_str(), &end, 10);
  if (errno != 0 || end != token.c_str() + token.size() || v < low || v > high) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// A whole token as a finite decimal number in [low, high] (no "nan", "inf"
// or hexadecimal forms).
bool ParseFloat(const std::string& token, float low, float high, float& out) {
  if (token.empty() || token.size() > 32) return false;
  for (char c : token)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(token.c_str(), &end);
  // The end test refuses text that is only partly a number, such as "1e" or "1.2.3". The range is
  // checked as a double, before narrowing to float.
  if (errno != 0 || end != token.c_str() + token.size() || !std::isfinite(v) || v < low || v > high) return false;
  out = static_cast<float>(v);
  return true;
}

// The script in force and the lock HostSetInputScript takes to replace it.
struct ScriptState {
  std::mutex lock;
  std::vector<HostInputStep> steps;
};
ScriptState& Script() {
  static ScriptState* s = new ScriptState();  // never destroyed: read until exit
  return *s;
}

// Parses one line's tokens into a step; false with `what` set.
bool ParseStep(const std::vector<std::string>& t, int32_t previousFrame, HostInputStep& step, std::string& what) {
  // Starts from a blank step. After a refusal it may be half filled, and HostParseInputScript
  // drops it.
  step = HostInputStep{};
  if (t.size() < 3) {
    what = "a step needs a frame, a channel and an action";
    return false;
  }
  if (!ParseInt(t[0], 0, INT32_MAX, step.frame)) {
    what = "frame \"" + t[0] + "\" is not a number from 0 to 2147483647";
    return false;
  }
  // Equal frames are allowed, so several steps can share one frame and keep their written order:
  // after 60, another 60 passes and 59 is refused.
  if (step.frame < previousFrame) {
    what = "frame " + t[0] + " comes before the previous step's frame " + std::to_string(previousFrame);
    return false;
  }
  if (!ParseInt(t[1], 0, 3, step.channel)) {
    what = "channel \"" + t[1] + "\" is not 0, 1, 2 or 3";
    return false;
  }
  const std::string& action = t[2];
  // Cannot wrap, because fewer than three tokens were refused above.
  const size_t args = t.size() - 3;
  if (SameNoCase(action, "POINTER")) {
    // The one-word form is tried before the count of two coordinates is enforced.
    if (args == 1 && SameNoCase(t[3], "OFF")) {
      step.kind = HostInputStep::PointerOff;
      return true;
    }
    step.kind = HostInputStep::Pointer;
    if (args != 2) {
      what = "pointer takes X and Y in screen pixels, or off";
      return false;
    }
    if (!ParseFloat(t[3], -HOST_INPUT_SCRIPT_MAX_PIXEL, HOST_INPUT_SCRIPT_MAX_PIXEL, step.x) ||
        !ParseFloat(t[4], -HOST_INPUT_SCRIPT_MAX_PIXEL, HOST_INPUT_SCRIPT_MAX_PIXEL, step.y)) {
      // These limits are typed by hand and must change along with HOST_INPUT_SCRIPT_MAX_PIXEL.
      what = "pointer position \"" + t[3] + " " + t[4] + "\" is not two numbers from -4096 to 4096";
      return false;
    }
    return true;
  }
  if (SameNoCase(action, "PRESS") || SameNoCase(action, "RELEASE")) {
    step.kind = SameNoCase(action, "PRESS") ? HostInputStep::Press : HostInputStep::Release;
    if (args == 0) {
      what = action + " names no button";
      return false;
    }
    for (size_t i = 3; i < t.size(); ++i) {
      uint32_t bit = 0;
      for (const ButtonName& b : kButtons)
        if (SameNoCase(t[i], b.name)) bit = b.bit;
      if (bit == 0) {
        what = "unknown button \"" + t[i] + "\" (A B 1 2 PLUS MINUS HOME Z C LEFT RIGHT UP DOWN)";
        return false;
      }
      // One line may name several buttons: "10 0 press A B" gives a single step with both bits
      // set, and a repeated name changes nothing.
      step.buttons |= bit;
    }
    return true;
  }
  if (SameNoCase(action, "STICK")) {
    // As with the pointer, off is a kind of its own and differs from a stick held at 0, 0.
    if (args == 1 && SameNoCase(t[3], "OFF")) {
      step.kind = HostInputStep::StickOff;
      return true;
    }
    step.kind = HostInputStep::Stick;
    if (args != 2 || !ParseFloat(t[3], -1.0f, 1.0f, step.x) || !ParseFloat(t[4], -1.0f, 1.0f, step.y)) {
      what = "stick takes X and Y from -1 to 1, or off";
      return false;
    }
    return true;
  }
  if (SameNoCase(action, "CONNECT") || SameNoCase(action, "REMOVE")) {
    step.kind = SameNoCase(action, "CONNECT") ? HostInputStep::Connect : HostInputStep::Remove;
    if (args != 0) {
      what = action + " takes nothing more";
      return false;
    }
    return true;
  }
  what = "unknown action \"" + action + "\" (pointer, press, release, stick, connect, remove)";
  return false;
}

}  // namespace

// Collects the steps in a local list and hands them over only after the last line has passed, so a
// refused script leaves steps as it was.
bool HostParseInputScript(const std::string& text, const std::string& name, std::vector<HostInputStep>& steps,
                          std::string& message) {
  std::vector<HostInputStep> parsed;
  message.clear();
  int32_t lineNumber = 0;
  int32_t previousFrame = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line needs no newline; start then moves past the end of the text and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Blank lines and comments are counted too, so the number in a message matches what an editor
    // shows.
    ++lineNumber;
    // Removes the carriage return of a CR LF line ending, which would otherwise be refused as
    // unprintable.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto refuse = [&](const std::string& what) {
      message = name + " line " + std::to_string(lineNumber) + ": " + what;
      return false;
    };
    // The number in the message is fixed text, to be kept in step with HOST_INPUT_SCRIPT_MAX_LINE.
    if (line.size() > HOST_INPUT_SCRIPT_MAX_LINE) return refuse("the line is longer than 256 characters");
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (c == ' ' || c == '\t') {
        ++i;
        continue;
      }
      // Bytes outside printable ASCII are refused rather than guessed at.
      if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
        return refuse("a character that is not printable text");
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
      tokens.push_back(line.substr(i, j - i));
      i = j;
    }
    // A # starts a comment only at the first token; after a step it is one more argument. Comment
    // lines still have to pass the length and character checks above.
    if (tokens.empty() || tokens[0][0] == '#') continue;
    HostInputStep step;
    std::string what;
    if (!ParseStep(tokens, previousFrame, step, what)) return refuse(what);
    previousFrame = step.frame;
    parsed.push_back(step);
  }
  steps.swap(parsed);
  return true;
}

bool HostLoadInputScript(const std::string& path, std::vector<HostInputStep>& steps, std::string& message) {
  // A folder opens as a file does and fails at its first read: every read
  // is checked, so that it is refused rather than played as an empty script.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text;
  bool read = file != nullptr;
  if (file) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    read = !std::ferror(file);
  }
  // Saved before fclose, which may overwrite errno.
  const int why = errno;
  if (file) std::fclose(file);
  if (!read) {
    message = path + ": the input script cannot be read (" + std::strerror(why) + ")";
    return false;
  }
  // The path serves as the script's name, so a refusal reads as the path followed by the line
  // number.
  return HostParseInputScript(text, path, steps, message);
}

// Stores a copy and replaces the whole script; an empty list leaves no script in force.
void HostSetInputScript(const std::vector<HostInputStep>& steps) {
  ScriptState& s = Script();
  std::lock_guard<std::mutex> lk(s.lock);
  s.steps = steps;
}

const std::vector<HostInputStep>& HostGetInputScript() { return Script().steps; }
