// The disc's paths: the disc service and the archives fold letter case, so
// two spellings of one name would hide each other, and a name written both
// loose and into an archive would be read from the archive only.
#include <cctype>
#include <map>

#include "SampleGen.h"

namespace {

std::string Fold(const std::string& Text) {
  std::string Out = Text;
  for (char& c : Out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return Out;
}

struct tEntry {
  std::string m_Where, m_Path, m_Source;
};

}  // namespace

std::string SampleGen_CheckPaths(const std::string& List) {
  std::string Faults;
  auto Fault = [&](const std::string& Line) { Faults += Line + "\n"; };
  std::vector<tEntry> Entries;
  size_t At = 0;
  while (At < List.size()) {
    size_t End = List.find('\n', At);
    if (End == std::string::npos) End = List.size();
    const std::string Line = List.substr(At, End - At);
    At = End + 1;
    if (Line.empty()) continue;
    const size_t Tab1 = Line.find('\t');
    const size_t Tab2 = Tab1 == std::string::npos ? std::string::npos : Line.find('\t', Tab1 + 1);
    if (Tab2 == std::string::npos) {
      Fault("malformed entry \"" + Line + "\" (expected WHERE, a tab, the disc path, a tab, the source)");
      continue;
    }
    Entries.push_back({Line.substr(0, Tab1), Line.substr(Tab1 + 1, Tab2 - Tab1 - 1), Line.substr(Tab2 + 1)});
  }

  // Every prefix of every path (its folders and itself), folded, with the
  // first spelling met and the entry that gave it.
  std::map<std::string, std::pair<std::string, const tEntry*>> Spellings;
  // Every path, folded, with the entry that first wrote it.
  std::map<std::string, const tEntry*> Written;
  for (const tEntry& Entry : Entries) {
    if (Entry.m_Path.find('\\') != std::string::npos || Entry.m_Source.find('\\') != std::string::npos) {
      Fault("\"" + Entry.m_Source + "\": a path with '\\' (folders are separated by '/')");
      continue;
    }
    if (Entry.m_Path.empty() || Entry.m_Path.front() == '/' || Entry.m_Path.back() == '/' ||
        Entry.m_Path.find("//") != std::string::npos) {
      Fault("\"" + Entry.m_Path + "\" (from \"" + Entry.m_Source + "\"): not a relative path of named components");
      continue;
    }
    size_t Start = 0;
    bool bGood = true;
    while (Start <= Entry.m_Path.size()) {
      size_t Slash = Entry.m_Path.find('/', Start);
      if (Slash == std::string::npos) Slash = Entry.m_Path.size();
      if (Slash - Start > SAMPLEGEN_MAX_COMPONENT) {
        Fault("\"" + Entry.m_Path + "\" (from \"" + Entry.m_Source + "\"): a component over 255 characters");
        bGood = false;
        break;
      }
      const std::string Prefix = Entry.m_Path.substr(0, Slash);
      const auto Found = Spellings.emplace(Fold(Prefix), std::make_pair(Prefix, &Entry));
      if (!Found.second && Found.first->second.first != Prefix) {
        Fault("\"" + Prefix + "\" (from \"" + Entry.m_Source + "\") and \"" + Found.first->second.first +
              "\" (from \"" + Found.first->second.second->m_Source +
              "\") differ only in letter case: one would hide the other");
        bGood = false;
        break;
      }
      Start = Slash + 1;
    }
    if (!bGood) continue;
    const auto Found = Written.emplace(Fold(Entry.m_Path), &Entry);
    if (!Found.second) {
      const tEntry& First = *Found.first->second;
      Fault("\"" + Entry.m_Path + "\" is written " + (First.m_Where == Entry.m_Where ? "twice " : "") + "into " +
            First.m_Where + " (from \"" + First.m_Source + "\") and into " + Entry.m_Where + " (from \"" +
            Entry.m_Source + "\")");
    }
  }
  return Faults;
}
