// A log the style suites write their own lines into.
#include "StyleLog.h"

namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> s_Log;
  return s_Log;
}

}  // namespace

void FakeStyle_Reset() { Log().clear(); }

void FakeStyle_Record(const std::string& Text) { Log().push_back(Text); }

const std::vector<std::string>& FakeStyle_Log() { return Log(); }
