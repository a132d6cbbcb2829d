/*
 * Reads a text table of animals, homes, fact files and clips, checks it line by line, and turns it
 * into quiz questions and package records. AnimalTable_Read fills the table or stops with an error
 * naming the path, and for a bad record also its line. AnimalTable_Make then hands the table to
 * tMaker, which builds each kind of question at three difficulties, drops those that give
 * themselves away, adds the linked clip questions, flags the quests and writes the picture and
 * fact file text. Random-looking choices come from hashes of the series number, the kind of
 * question, the difficulty and an index, so the same table gives the same questions. The makers
 * lean on limits that the reader enforces, such as eight animals, four homes and three clues, so
 * reading has to succeed first.
 */
#include "QuizTableAnimals.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Question types, as the content package numbers them.
enum : int {
  // These values go straight into m_Type, so each is a fixed number and not a position in a list;
  // 7 has no name here.
  STANDARD = 0,
  OBSERVATION = 1,
  WHATISIT = 2,
  HOMELOCATION = 3,
  LOST = 4,
  ODDONEOUT = 5,
  FACTS = 6,
  HIGHERORLOWER = 8,
  SIZEMEUP = 9,
  FASTFOCUS = 10,
  MEMORYTEST = 11,
  ANIMALCLASSES = 12,
  GEOCHALLENGE = 13,
  ANAGRAM = 14,
  TRUEORFALSE = 15,
  STANDARD2 = 16,
  STANDARD3 = 17,
};
// Difficulties run from 0 to 2 and index the wrong-value factors, the question wordings and the
// three clues of an animal, so a change here touches all of those.
constexpr int NUM_DIFFICULTIES = 3;
// Questions made of each kind at each difficulty where the animals allow:
// one quiz can ask a special kind in all five rounds (four questions each)
// without asking a question twice.
constexpr int PER_KIND = 20;
// These index m_Stats and the word tables kStatLong, kStatShort, kMore, kLess and kCompare, and
// they follow the order of fields 5 to 7 of an animal record.
constexpr int LENGTH = 0, SPEED = 1, WEIGHT = 2;
// The letter slots of a word jumble.
constexpr size_t JUMBLE_LETTERS = 21;

// The classes in the order the class questions offer them.
const char* const kClasses[] = {"mammal", "bird", "reptile", "fish", "amphibian", "insect", "mollusc", "arachnid"};
// The list serves twice: the reader refuses a clip whose sky is not in it, and Clips offers all
// four as answers, so the right one is sure to be among them.
const char* const kSkies[] = {"blue", "orange", "grey", "black"};
// Index b stands for b + 1 birds, which is why the reader holds a clip to 1 to 4 birds.
const char* const kCounts[] = {"One", "Two", "Three", "Four"};
// Clips marks entry 0 right for a clip that goes right and entry 1 for one that goes left; the
// last two only serve as wrong answers.
const char* const kWays[] = {"Left to right", "Right to left", "Towards us", "Away from us"};

// The whole text has to be consumed: "12" passes, while "12kg" leaves pEnd on the "k" and fails.
// rOut is written even then, so a caller may use it only after true.
bool Number(const std::string& Text, double& rOut) {
  if (Text.empty()) return false;
  char* pEnd = nullptr;
  rOut = std::strtod(Text.c_str(), &pEnd);
  return *pEnd == '\0';
}

// Takes exactly "0x" and eight more characters, all of which strtoul has to accept as hexadecimal;
// a six-digit colour fails on its length.
bool Colour(const std::string& Text, unsigned& rOut) {
  if (Text.size() != 10 || Text.compare(0, 2, "0x") != 0) return false;
  char* pEnd = nullptr;
  rOut = static_cast<unsigned>(std::strtoul(Text.c_str() + 2, &pEnd, 16));
  return *pEnd == '\0';
}

// The cast to unsigned char matters because toupper is undefined for negative values, which a
// plain char holding a non-ASCII byte can have.
std::string Cap(std::string Text) {
  if (!Text.empty()) Text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Text[0])));
  return Text;
}

// "a lion", "an ostrich".
std::string A(const std::string& Noun) {
  // The article follows the first letter, not the sound. An empty noun is treated as starting with
  // a consonant, so that Noun[0] is not used.
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(Noun.empty() ? 'x' : Noun[0])));
  return (std::string("aeiou").find(c) != std::string::npos ? "an " : "a ") + Noun;
}

// --- Deterministic choices ---

uint32_t Mix(uint32_t a, uint32_t b) {
  // Unsigned arithmetic wraps by definition, so the same inputs give the same hash on every
  // platform. Changing a constant or a shift here reshuffles the answers and pairings of every
  // table.
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}
// The calls are nested so that the position of each number counts: swapping two of the arguments
// leads to another seed.
uint32_t Seed(int a, int b, int c, int d) {
  return Mix(Mix(Mix(static_cast<uint32_t>(a), static_cast<uint32_t>(b)), static_cast<uint32_t>(c)),
             static_cast<uint32_t>(d));
}
// The list shuffled by a seed.
std::vector<int> Shuffled(std::vector<int> List, uint32_t State) {
  // Walks from the end and swaps each place with one at or before it. State is mixed with i at
  // each step, so State % i picks an index from 0 to i - 1. Lists of no or one entry come back as
  // they are.
  for (size_t i = List.size(); i > 1; --i) {
    State = Mix(State, static_cast<uint32_t>(i));
    std::swap(List[i - 1], List[State % i]);
  }
  return List;
}

// --- Quantities as the package shows them ---

// A value with two significant figures at most, as a reader writes it
// ("2.5", "190", "1,200", "0.04").
std::string Figure(double Value) {
  // Guards the logarithm below, which has no finite result for zero or less.
  if (Value <= 0) return "0";
  // Magnitude is the place value of the second figure. For 1234 the logarithm floors to 3, so
  // Magnitude is 100 and 12.34 rounds to 12, giving 1200.
  const double Magnitude = std::pow(10.0, std::floor(std::log10(Value)) - 1);
  const double Rounded = std::round(Value / Magnitude) * Magnitude;
  char Text[64];
  // The branches test the rounded value, not the original: 999 rounds to 1000 and so gets its
  // comma, and 9.96 becomes 10 and is shown without decimals.
  if (Rounded >= 1000) {
    const long long Whole = std::llround(Rounded);
    std::string Digits = std::to_string(Whole);
    // Commas go in from the right so that the positions still to come stay valid: "1200000"
    // becomes "1200,000" and then "1,200,000".
    for (int i = static_cast<int>(Digits.size()) - 3; i > 0; i -= 3) Digits.insert(static_cast<size_t>(i), ",");
    return Digits;
  }
  if (Rounded >= 10) {
    std::snprintf(Text, sizeof(Text), "%lld", std::llround(Rounded));
  } else {
    // Below 1, the decimals reach to the second figure: 0.04 has a logarithm that floors to -2, so
    // three decimals give "0.040", which the loop below trims to "0.04".
    const int Decimals = Rounded >= 1 ? 1 : static_cast<int>(-std::floor(std::log10(Rounded))) + 1;
    std::snprintf(Text, sizeof(Text), "%.*f", Decimals, Rounded);
    // Zeros are trimmed only while a point is present, so "5.0" goes to "5." and then "5" and
    // stops there.
    std::string Out = Text;
    while (Out.find('.') != std::string::npos && (Out.back() == '0' || Out.back() == '.')) Out.pop_back();
    return Out;
  }
  return Text;
}

// A statistic in the unit block of the package's texts: the metric form,
// then the imperial one, under the option that governs it.
std::string Quantity(int Stat, double Value) {
  // Both units are worked out from the raw value and rounded apart, so one is not a rounding of
  // the other: 0.5 m gives "#m;50 cm;20 in#". Lengths under a metre and weights under a kilogram
  // change to the smaller units.
  switch (Stat) {
    case LENGTH:
      if (Value < 1) return "#m;" + Figure(Value * 100) + " cm;" + Figure(Value * 39.37) + " in#";
      return "#m;" + Figure(Value) + " m;" + Figure(Value * 3.28084) + " ft#";
    case SPEED:
      return "#s;" + Figure(Value) + " km/h;" + Figure(Value * 0.621371) + " mph#";
    default:
      if (Value < 1) return "#m;" + Figure(Value * 1000) + " g;" + Figure(Value * 35.274) + " oz#";
      return "#m;" + Figure(Value) + " kg;" + Figure(Value * 2.20462) + " lb#";
  }
}

// Three wrong values near a right one, the further off the younger the
// players: none of them shows as the right one does.
std::vector<std::string> WrongQuantities(int Stat, double Value, int Difficulty) {
  // One row for each difficulty, tried from left to right. A speed of 50 km/h at difficulty 2
  // gives 25, 100 and 200 km/h; the later factors stand by in case an earlier text is refused.
  static const double Factors[NUM_DIFFICULTIES][6] = {
      {0.1, 5, 20, 0.05, 40, 100}, {0.3, 3, 8, 0.15, 12, 20}, {0.5, 2, 4, 0.25, 6, 10}};
  std::vector<std::string> Out;
  const std::string Right = Quantity(Stat, Value);
  for (double Factor : Factors[Difficulty]) {
    const std::string Text = Quantity(Stat, Value * Factor);
    // Compares the finished texts and not the numbers, since two different numbers can round to
    // the same figures and would look like the same answer twice.
    if (Text != Right && std::find(Out.begin(), Out.end(), Text) == Out.end()) Out.push_back(Text);
    if (Out.size() == 3) break;
  }
  return Out;
}

// A flat distance in degrees, not one along the globe's surface, so the limits of 10 and 30 used
// by Places and FarAnimal are degrees too.
double Distance(const tAnimal& a, const tAnimal& b) {
  const double dLat = a.m_Latitude - b.m_Latitude;
  double dLong = std::fabs(a.m_Longitude - b.m_Longitude);
  // Takes the short way round the 180 degree line: longitudes 170 and -170 differ by 340, which
  // becomes 20.
  if (dLong > 180) dLong = 360 - dLong;
  return std::sqrt(dLat * dLat + dLong * dLong);
}

// Puts the coordinates in brackets after the place, to one decimal. The reader keeps brackets out
// of place names, so the only ones in the text are these.
std::string PlaceAnswer(const tAnimal& r) {
  char Text[64];
  std::snprintf(Text, sizeof(Text), " [%.1f,%.1f]", r.m_Latitude, r.m_Longitude);
  return r.m_Place + Text;
}

// --- Reading ---

bool ReadLook(const std::string& Text, tAnimalLook& rOut) {
  // Reads words parted by white space: a shape, its colour, then pairs of feature and colour. A
  // shape with no features is complete; a feature without a colour is refused. On failure rOut may
  // be partly filled, and the reader then abandons the whole table.
  std::istringstream In(Text);
  std::string Colour0;
  if (!(In >> rOut.m_Shape >> Colour0) || !Colour(Colour0, rOut.m_Colour)) return false;
  static const std::set<std::string> Shapes = {"beast", "bird",  "penguin", "fish",   "eel",    "ray",
                                               "seahorse", "whale", "seal",  "lizard", "frog",  "turtle",
                                               "insect", "octopus", "scorpion", "bat"};
  static const std::set<std::string> Features = {"tail", "stripes", "spots", "mane", "tall", "hump",  "tusks", "horns", "ears",
                                                 "mask",    "belly", "trunk", "beak", "ring",  "lure",  "glow"};
  if (!Shapes.count(rOut.m_Shape)) return false;
  std::string Name, Value;
  while (In >> Name) {
    unsigned c = 0;
    if (!(In >> Value) || !Features.count(Name) || !Colour(Value, c)) return false;
    rOut.m_Features.push_back({Name, c});
  }
  return true;
}

// Returns the first animal with exactly this name, or -1. Only animals read so far are in the
// table, so a fact file or clip has to stand below its animal.
int AnimalIndex(const tAnimalTable& T, const std::string& Name) {
  for (size_t i = 0; i < T.m_Animals.size(); ++i)
    if (T.m_Animals[i].m_Name == Name) return static_cast<int>(i);
  return -1;
}

// Case counts here: a class has to be written just as in kClasses, because Classes and
// ClassChoices later compare the same texts.
bool IsClass(const std::string& Name) {
  for (const char* p : kClasses)
    if (Name == p) return true;
  return false;
}

}  // namespace

// Reading stops at the first bad record and returns false with rError set. rOut is then left half
// filled and is not fit for AnimalTable_Make.
bool AnimalTable_Read(const std::string& Path, tAnimalTable& rOut, std::string& rError) {
  std::ifstream In(Path);
  if (!In) {
    rError = "cannot read " + Path;
    return false;
  }
  // Clears whatever the caller's table held, so that reading into a used table does not add to its
  // animals or clips.
  rOut = tAnimalTable();
  rOut.m_Path = Path;
  std::string Line;
  for (int LineNumber = 1; std::getline(In, Line); ++LineNumber) {
    // A '#' starts a comment anywhere in a line, so no field can contain one.
    const size_t Hash = Line.find('#');
    const std::string Text = QuizTable_Trim(Hash == std::string::npos ? Line : Line.substr(0, Hash));
    if (Text.empty()) continue;
    // Returns false itself so that a check can set the error and leave the function in one
    // statement, as in return Fail(...).
    auto Fail = [&](const std::string& What) {
      rError = Path + ":" + std::to_string(LineNumber) + ": " + What;
      return false;
    };
    // The key ends at the first space and the rest is split at '|'. A key followed by a tab would
    // not be parted from its fields.
    const size_t Space = Text.find(' ');
    const std::string Key = Text.substr(0, Space);
    const std::vector<std::string> Fields = QuizTable_Split(Space == std::string::npos ? "" : QuizTable_Trim(Text.substr(Space)), '|');
    double Value = 0;
    if (Key == "series" || Key == "ids" || Key == "pictures") {
      // The number of fields is tested before Fields[0] is touched, and the value only after
      // Number has accepted it; the other records keep the same order.
      if (Fields.size() != 1 || !Number(Fields[0], Value) || Value <= 0) return Fail(Key + " takes a number above 0");
      (Key == "series" ? rOut.m_Series : Key == "ids" ? rOut.m_FirstID : rOut.m_FirstPicture) = static_cast<int>(Value);
    } else if (Key == "home") {
      tAnimalHome Home;
      if (Fields.size() != 4 || Fields[0].empty() || Fields[1].empty() || !Colour(Fields[2], Home.m_Sky) ||
          !Colour(Fields[3], Home.m_Ground))
        return Fail("a home is NAME | LIVES | SKY | GROUND");
      Home.m_Name = Fields[0];
      Home.m_Lives = Fields[1];
      rOut.m_Homes.push_back(Home);
    } else if (Key == "animal") {
      if (Fields.size() != 13) return Fail("an animal has 13 fields");
      tAnimal A;
      A.m_Name = Fields[0];
      A.m_Class = Fields[1];
      A.m_Home = Fields[2];
      A.m_Food = Fields[3];
      A.m_Place = Fields[8];
      if (A.m_Name.empty() || A.m_Food.empty() || A.m_Place.empty()) return Fail("an animal has a name, food and place");
      if (!IsClass(A.m_Class)) return Fail("unknown class " + A.m_Class);
      // The home has to be known already. This is what lets HomeOf find a match for every animal
      // later on.
      bool bHome = false;
      for (const tAnimalHome& rHome : rOut.m_Homes) bHome = bHome || rHome.m_Name == A.m_Home;
      if (!bHome) return Fail("the home " + A.m_Home + " is not listed before the animal");
      if (!Number(Fields[4], Value)) return Fail("the episode is a number");
      A.m_Episode = static_cast<int>(Value);
      // Fields 5, 6 and 7 are length, speed and weight. A '-' leaves the animal's initial value in
      // place; the makers use a statistic only when it is above 0.
      for (int s = 0; s < 3; ++s) {
        if (Fields[5 + s] == "-") continue;
        if (!Number(Fields[5 + s], A.m_Stats[s]) || A.m_Stats[s] <= 0) return Fail("a statistic is above 0 or '-'");
      }
      if (!Number(Fields[9], A.m_Latitude) || !Number(Fields[10], A.m_Longitude) || std::fabs(A.m_Latitude) > 90 ||
          std::fabs(A.m_Longitude) > 180)
        return Fail("the place's latitude and longitude are degrees on the globe");
      if (!ReadLook(Fields[11], A.m_Look)) return Fail("the look is SHAPE COLOUR [FEATURE COLOUR]...");
      A.m_Clues = QuizTable_Split(Fields[12], ';');
      // Clues picks the clue with the number of the difficulty, so exactly one is needed for each
      // of the three.
      if (A.m_Clues.size() != 3) return Fail("an animal has three clues");
      // Names and places are later set inside quoted strings, bracketed coordinates and fact texts
      // divided by '|', where these characters would end or split the text early.
      for (const std::string& rText : {A.m_Name, A.m_Place})
        if (rText.find_first_of("\"[]#|;") != std::string::npos) return Fail("names hold none of \" [ ] # | ;");
      // The picture number is the first number plus the animal's position: with 1000 as the first,
      // the third animal gets 1002. It is worked out from the value read so far, so the pictures
      // record has to stand above the animals.
      A.m_Picture = rOut.m_FirstPicture + static_cast<int>(rOut.m_Animals.size());
      rOut.m_Animals.push_back(A);
    } else if (Key == "factfile") {
      if (Fields.size() != 2 || !Number(Fields[0], Value) || Value <= 0) return Fail("a fact file is ID | ANIMAL");
      const int i = AnimalIndex(rOut, Fields[1]);
      if (i < 0) return Fail("no animal " + Fields[1] + " before the fact file");
      // A second fact file for the same animal replaces the first number, as an animal holds only
      // one.
      rOut.m_Animals[static_cast<size_t>(i)].m_FactFile = static_cast<int>(Value);
    } else if (Key == "memory" || Key == "observation") {
      tAnimalClip Clip;
      Clip.m_bObservation = Key == "observation";
      if (Fields.size() != 4) return Fail("a clip is ANIMAL | DIRECTION | BIRDS | SKY");
      Clip.m_Animal = AnimalIndex(rOut, Fields[0]);
      if (Clip.m_Animal < 0) return Fail("no animal " + Fields[0] + " before the clip");
      if (Fields[1] != "left" && Fields[1] != "right") return Fail("a clip goes left or right");
      Clip.m_bRight = Fields[1] == "right";
      if (!Number(Fields[2], Value) || Value < 1 || Value > 4) return Fail("a clip has 1 to 4 birds");
      Clip.m_Birds = static_cast<int>(Value);
      Clip.m_Sky = Fields[3];
      // The sky is compared as written, so "Blue" is refused; Clips relies on an exact match to
      // mark the right answer.
      if (std::find(std::begin(kSkies), std::end(kSkies), Clip.m_Sky) == std::end(kSkies))
        return Fail("a clip's sky is blue, orange, grey or black");
      rOut.m_Clips.push_back(Clip);
    } else {
      return Fail("unknown record " + Key);
    }
  }
  // Tested after the loop because these records may be missing altogether, which no single line
  // can show. It also catches a fraction such as 0.5, which passes above and is then cut to 0.
  if (rOut.m_Series <= 0 || rOut.m_FirstID <= 0 || rOut.m_FirstPicture <= 0) {
    rError = Path + ": the table names its series, ids and pictures";
    return false;
  }
  // TileSets steps up to 7 places round the list and needs eight animals to reach four different
  // ones, while Lost needs four homes to fill its answers.
  if (rOut.m_Animals.size() < 8 || rOut.m_Homes.size() < 4) {
    rError = Path + ": a table has eight animals and four homes at least";
    return false;
  }
  // Clip stills start 50 above the first picture. With 1000 as the first, animals take 1000 to
  // 1049 and clips 1050 to 1099.
  for (size_t c = 0; c < rOut.m_Clips.size(); ++c)
    rOut.m_Clips[c].m_Still = rOut.m_FirstPicture + 50 + static_cast<int>(c);
  // Without the first limit, animal 51 would take the picture number of the first clip's still;
  // the second keeps the table within a block of 100 numbers.
  if (rOut.m_Animals.size() > 50 || rOut.m_Clips.size() > 50) {
    rError = Path + ": a table has at most 50 animals and 50 clips";
    return false;
  }
  return true;
}

// --- Making the questions ---

namespace {

// These five tables are indexed by LENGTH, SPEED and WEIGHT and have to keep that order.
const char* const kStatLong[3] = {"longest", "fastest", "heaviest"};
const char* const kStatShort[3] = {"shortest", "slowest", "lightest"};
const char* const kMore[3] = {"Longer", "Faster", "Heavier"};
const char* const kLess[3] = {"Shorter", "Slower", "Lighter"};
const char* const kCompare[3] = {"longer or shorter", "faster or slower", "heavier or lighter"};

// Builds all output for one table. It keeps references to the table and the output, so both have
// to outlive it, and numbers the questions from the table's first ID in the order they are made.
// The makers share the small helpers for choosing animals and words and for adding answers, and
// skip a question when the table cannot supply it.
class tMaker {
 public:
  tMaker(const tAnimalTable& Table, tAnimalOutput& rOut) : T(Table), m_rOut(rOut), m_NextID(Table.m_FirstID) {}

  // The order fixes the IDs: a new maker placed early moves the ID of each question after it.
  // DropGiveaways runs before Clips because clip questions are linked by ID and found as four
  // neighbours, which a removal would break. ChooseQuests comes after both, so that it flags only
  // questions that remain.
  void Make() {
    for (int d = 0; d < NUM_DIFFICULTIES; ++d) {
      Clues(d);
      Homes(d);
      Classes(d);
      Extremes(d);
      Values(d);
      Foods(d);
      PictureQuestions(d);
      TileSets(d);
      HomeLocations(d);
      Lost(d);
      OddOneOut(d);
      FactQuestions(d);
      HigherLower(d);
      SizeMeUp(d);
      ClassQuestions(d);
      Places(d);
      TrueFalse(d);
      FactSheets(d);
    }
    DropGiveaways();
    Clips();
    ChooseQuests();
    Records();
  }

 private:
  int N() const { return static_cast<int>(T.m_Animals.size()); }
  const tAnimal& At(int i) const { return T.m_Animals[static_cast<size_t>(i)]; }
  // The last line is a fallback that keeps the reference valid; the reader has made sure that each
  // animal's home is listed and that there are at least four homes.
  const tAnimalHome& HomeOf(const std::string& Name) const {
    for (const tAnimalHome& r : T.m_Homes)
      if (r.m_Name == Name) return r;
    return T.m_Homes[0];
  }
  // Family is a number of its own for each kind of question, so that two kinds with the same
  // difficulty and index do not draw the same order. Changing one reshuffles that kind.
  uint32_t S(int Family, int d, int k) const { return Seed(T.m_Series, Family, d, k); }

  // The reference points into the vector of questions and may dangle after the next call, since
  // push_back can move them. Finish one question before starting another.
  tQuizQuestion& New(int Type, int d, int Episode, const std::string& Text) {
    tQuizQuestion Q;
    Q.m_ID = m_NextID++;
    Q.m_Type = Type;
    Q.m_Difficulty = d;
    Q.m_Episode = Episode;
    Q.m_Text = Text;
    Q.m_bInQuest = false;
    m_rOut.m_Questions.push_back(Q);
    return m_rOut.m_Questions.back();
  }
  // m_Order starts as the position in the list. SizeMeUp overwrites it with a rank. A picture of
  // -1 is passed for answers without one.
  static void Add(tQuizQuestion& rQ, const std::string& Text, bool bCorrect, int Picture = -1) {
    tQuizAnswer A;
    A.m_Text = Text;
    A.m_bCorrect = bCorrect;
    A.m_Order = static_cast<int>(rQ.m_Answers.size());
    A.m_Picture = Picture;
    rQ.m_Answers.push_back(A);
  }
  // Up to Count animals other than Not (and Not2) that pass the test, in an
  // order drawn from the seed.
  template <typename tTest>
  std::vector<int> Others(int Not, int Count, uint32_t State, tTest Test, int Not2 = -1) const {
    // Candidates are gathered in table order and then shuffled. The result can be shorter than
    // Count or empty, so callers whose test may fail for many animals check its size.
    std::vector<int> All;
    for (int j = 0; j < N(); ++j)
      if (j != Not && j != Not2 && Test(j)) All.push_back(j);
    All = Shuffled(All, State);
    if (static_cast<int>(All.size()) > Count) All.resize(static_cast<size_t>(Count));
    return All;
  }
  // The reader's minimum of eight animals leaves at least seven others, so three are found every
  // time.
  std::vector<int> AnyOthers(int Not, uint32_t State) const {
    return Others(Not, 3, State, [](int) { return true; });
  }
  // The right animal and three others as answers, with their pictures.
  void AnimalAnswers(tQuizQuestion& rQ, int Right, const std::vector<int>& Wrong, bool bPictures = true) const {
    // The right animal goes in first, so its m_Order is 0; anything that shows the answers in list
    // order would put it at the top.
    Add(rQ, Cap(At(Right).m_Name), true, bPictures ? At(Right).m_Picture : -1);
    for (int j : Wrong) Add(rQ, Cap(At(j).m_Name), false, bPictures ? At(j).m_Picture : -1);
  }
  // Three wrong words of a kind: others of the series first, then of the list.
  std::vector<std::string> WrongWords(const std::string& Right, std::vector<std::string> Pool, uint32_t State) const {
    // The indices of the whole pool are shuffled, so a word's place in the pool gives it no
    // preference. Words are compared exactly, before Cap is applied. Fewer than three come back
    // when the pool has too few different words.
    std::vector<int> Order;
    for (size_t i = 0; i < Pool.size(); ++i) Order.push_back(static_cast<int>(i));
    Order = Shuffled(Order, State);
    std::vector<std::string> Out;
    for (int i : Order) {
      const std::string& rWord = Pool[static_cast<size_t>(i)];
      if (rWord != Right && std::find(Out.begin(), Out.end(), rWord) == Out.end()) Out.push_back(rWord);
      if (Out.size() == 3) break;
    }
    return Out;
  }
  // The six stock words guarantee at least six different foods even when all the animals eat the
  // same, so five or more remain besides the right one.
  std::vector<std::string> FoodPool() const {
    std::vector<std::string> Out;
    for (const tAnimal& r : T.m_Animals)
      if (std::find(Out.begin(), Out.end(), r.m_Food) == Out.end()) Out.push_back(r.m_Food);
    for (const char* p : {"meat", "plants", "fish", "insects", "seeds", "fruit"})
      if (std::find(Out.begin(), Out.end(), p) == Out.end()) Out.push_back(p);
    return Out;
  }
  std::vector<std::string> HomeNames() const {
    std::vector<std::string> Out;
    for (const tAnimalHome& r : T.m_Homes) Out.push_back(r.m_Name);
    return Out;
  }
  // The class answers: the animal's class and the first three others of
  // the class list, in its order (the folders keep their order).
  static std::vector<std::string> ClassChoices(const std::string& Right) {
    // Room is kept for the right class wherever it stands: "bird" gives mammal, bird, reptile,
    // fish, while "insect" gives mammal, bird, reptile, insect. The reader has checked the class,
    // so there are four.
    std::vector<std::string> Out;
    int Others = 0;
    for (const char* p : kClasses) {
      if (Right == p) {
        Out.push_back(p);
      } else if (Others < 3) {
        Out.push_back(p);
        ++Others;
      }
    }
    return Out;
  }

  // "Which animal lives in groups called prides?": each animal's clue d.
  void Clues(int d) {
    for (int i = 0; i < N(); ++i) {
      // The clue has to read on from "Which animal", and it also serves after "It" in
      // FactQuestions, FactSheets and Records, so it is written without a subject.
      tQuizQuestion& Q = New(STANDARD, d, At(i).m_Episode, "Which animal " + At(i).m_Clues[static_cast<size_t>(d)] + "?");
      AnimalAnswers(Q, i, AnyOthers(i, S(1, d, i)));
    }
  }
  // "Which of these animals lives in the Arctic?": one animal of each home.
  void Homes(int d) {
    for (size_t h = 0; h < T.m_Homes.size(); ++h) {
      const tAnimalHome& rHome = T.m_Homes[h];
      std::vector<int> In;
      for (int i = 0; i < N(); ++i)
        if (At(i).m_Home == rHome.m_Name) In.push_back(i);
      // No index is excluded here, hence the -1: the test itself keeps out all animals of this
      // home, so that only one answer can be right.
      const std::vector<int> Out = Others(-1, 3, S(2, d, static_cast<int>(h)),
                                          [&](int j) { return At(j).m_Home != rHome.m_Name; });
      if (In.empty() || Out.size() < 3) continue;
      // Moves on through the home's animals with the difficulty and wraps round: with two of them,
      // difficulties 0, 1 and 2 ask for the first, the second and the first again.
      const int Right = In[static_cast<size_t>(d) % In.size()];
      tQuizQuestion& Q = New(STANDARD, d, At(Right).m_Episode, "Which of these animals lives " + rHome.m_Lives + "?");
      AnimalAnswers(Q, Right, Out);
    }
  }
  // "Which of these animals is a bird?": one animal of each class.
  void Classes(int d) {
    for (int c = 0; c < static_cast<int>(sizeof(kClasses) / sizeof(kClasses[0])); ++c) {
      const std::string Class = kClasses[c];
      std::vector<int> In;
      for (int i = 0; i < N(); ++i)
        if (At(i).m_Class == Class) In.push_back(i);
      const std::vector<int> Out = Others(-1, 3, S(3, d, c), [&](int j) { return At(j).m_Class != Class; });
      // A class with no animal in the table, or one that leaves fewer than three outside it, gets
      // no question.
      if (In.empty() || Out.size() < 3) continue;
      const int Right = In[static_cast<size_t>(d) % In.size()];
      tQuizQuestion& Q = New(STANDARD, d, At(Right).m_Episode, "Which of these animals is " + A(Class) + "?");
      AnimalAnswers(Q, Right, Out);
    }
  }
  // Four animals whose statistic differs, drawn from a seed.
  std::vector<int> FourWithStat(int Stat, uint32_t State) const {
    std::vector<int> All;
    for (int i = 0; i < N(); ++i)
      if (At(i).m_Stats[Stat] > 0) All.push_back(i);
    All = Shuffled(All, State);
    std::vector<int> Out;
    for (int i : All) {
      bool bSame = false;
      // Compares values as the player reads them. Speeds of 101 and 102 km/h both show as 100 km/h
      // and 63 mph, so only the first drawn is kept; otherwise two answers would look alike and
      // still be ranked.
      for (int j : Out) bSame = bSame || Quantity(Stat, At(i).m_Stats[Stat]) == Quantity(Stat, At(j).m_Stats[Stat]);
      if (!bSame) Out.push_back(i);
      if (Out.size() == 4) break;
    }
    return Out;
  }
  // "Which of these animals is the longest?" (and the shortest, ...).
  void Extremes(int d) {
    // Six questions at most for each difficulty, a highest and a lowest for each statistic. The
    // four shown values differ, so the real ones do too and there is a single extreme.
    for (int s = 0; s < 3; ++s) {
      for (int Most = 0; Most < 2; ++Most) {
        const std::vector<int> Four = FourWithStat(s, S(4, d, s * 2 + Most));
        if (Four.size() < 4) continue;
        int Right = Four[0];
        for (int i : Four)
          if (Most ? At(i).m_Stats[s] > At(Right).m_Stats[s] : At(i).m_Stats[s] < At(Right).m_Stats[s]) Right = i;
        std::vector<int> Wrong;
        for (int i : Four)
          if (i != Right) Wrong.push_back(i);
        tQuizQuestion& Q = New(STANDARD, d, At(Right).m_Episode,
                               std::string("Which of these animals is the ") + (Most ? kStatLong[s] : kStatShort[s]) + "?");
        AnimalAnswers(Q, Right, Wrong);
      }
    }
  }
  static std::string ValueQuestion(int Stat, const std::string& Subject) {
    switch (Stat) {
      case LENGTH: return "How long can " + Subject + " grow?";
      case SPEED: return "How fast can " + Subject + " move?";
      default: return "How heavy can " + Subject + " grow?";
    }
  }
  // The right value goes in first and the wrong ones follow, scaled to suit the difficulty.
  void ValueAnswers(tQuizQuestion& rQ, int Stat, double Value, int d) const {
    Add(rQ, Quantity(Stat, Value), true);
    for (const std::string& rWrong : WrongQuantities(Stat, Value, d)) Add(rQ, rWrong, false);
  }
  // "How long can a lion grow?": each animal's statistics, one difficulty each.
  void Values(int d) {
    for (int i = 0; i < N(); ++i)
      for (int s = 0; s < 3; ++s) {
        // Spreads an animal's statistics over the difficulties: for animal 4, length falls to
        // difficulty 1, speed to 2 and weight to 0. Each known statistic is thus asked once here,
        // not three times.
        if ((i + s) % NUM_DIFFICULTIES != d || At(i).m_Stats[s] <= 0) continue;
        tQuizQuestion& Q = New(STANDARD, d, At(i).m_Episode, ValueQuestion(s, A(At(i).m_Name)));
        ValueAnswers(Q, s, At(i).m_Stats[s], d);
      }
  }
  // "What does a lion mostly eat?"
  void Foods(int d) {
    const std::vector<std::string> Pool = FoodPool();
    for (int i = 0; i < N(); ++i) {
      // Each animal gets its food question at a single difficulty, in turn by its index.
      if (i % NUM_DIFFICULTIES != d) continue;
      tQuizQuestion& Q = New(STANDARD, d, At(i).m_Episode, "What does " + A(At(i).m_Name) + " mostly eat?");
      Add(Q, Cap(At(i).m_Food), true);
      for (const std::string& rWrong : WrongWords(At(i).m_Food, Pool, S(6, d, i))) Add(Q, Cap(rWrong), false);
    }
  }
  // The picture questions: the animal's own picture and four names.
  void PictureQuestions(int d) {
    static const char* const Texts[NUM_DIFFICULTIES] = {"Which animal is in this picture?",
                                                        "Which animal does this picture show?",
                                                        "Whose picture is this?"};
    for (int i = 0; i < N(); ++i) {
      tQuizQuestion& Q = New(STANDARD2, d, At(i).m_Episode, Texts[d]);
      Q.m_Picture = At(i).m_Picture;
      // The answers carry no pictures, since the right one would show the same image as the
      // question.
      AnimalAnswers(Q, i, AnyOthers(i, S(7, d, i)), false);
    }
  }
  // Four animals for the questions that draw their subject at each load:
  // what-is-it, fast focus and word jumbles.
  void TileSets(int d) {
    // Indexed by kind, then difficulty: how far the other three animals stand from the first. The
    // steps in a row differ and stay below 8, so at least eight animals give four different ones.
    static const int Steps[3][NUM_DIFFICULTIES][3] = {
        {{1, 2, 3}, {2, 4, 7}, {3, 5, 6}}, {{1, 3, 4}, {2, 3, 5}, {1, 4, 6}}, {{2, 3, 6}, {1, 2, 5}, {3, 4, 7}}};
    static const int Types[3] = {WHATISIT, FASTFOCUS, ANAGRAM};
    static const char* const Texts[3] = {"What is hidden under the tiles?", "Which animal is coming into focus?",
                                         "Which animal do the jumbled letters spell?"};
    for (int t = 0; t < 3; ++t) {
      for (int k = 0; k < N(); ++k) {
        const int* pStep = Steps[t][d];
        // Wraps round the table: with eight animals, k = 6 and steps 2, 4, 7, the set is 6, 0, 2
        // and 5.
        const int Set[4] = {k, (k + pStep[0]) % N(), (k + pStep[1]) % N(), (k + pStep[2]) % N()};
        bool bFits = true;
        // Any of the four may become the jumbled word, so all of them have to fit the letter
        // slots, not just the first. Spaces count towards the length as well.
        for (int i : Set) bFits = bFits && (Types[t] != ANAGRAM || At(i).m_Name.size() <= JUMBLE_LETTERS);
        if (!bFits) continue;
        tQuizQuestion& Q = New(Types[t], d, At(k).m_Episode, Texts[t]);
        AnimalAnswers(Q, Set[0], {Set[1], Set[2], Set[3]});
      }
    }
  }
  // The animal farthest from i among a seed's order, at least 30 degrees off.
  int FarAnimal(int i, uint32_t State) const {
    // Takes the first animal in the shuffled order that is at least 30 degrees away; it does not
    // look for the greatest distance. The result is -1 when there is none.
    const std::vector<int> Far = Others(i, 1, State, [&](int j) { return Distance(At(i), At(j)) >= 30; });
    return Far.empty() ? -1 : Far[0];
  }
  // "Does the lion live here?" on the globe at the animal's place (yes) or at
  // another animal's far away (no).
  void HomeLocations(int d) {
    for (int i = 0; i < N(); ++i) {
      // Difficulty 0 is all yes, difficulty 1 all no, and difficulty 2 says yes for animals with
      // an odd index.
      const bool bYes = d == 0 || (d == 2 && i % 2 == 1);
      const int Shown = bYes ? i : FarAnimal(i, S(10, d, i));
      // A "no" question needs somewhere clearly wrong to show, so it is left out when no animal
      // lives far enough away.
      if (Shown < 0) continue;
      tQuizQuestion& Q = New(HOMELOCATION, d, At(i).m_Episode, "Does the " + At(i).m_Name + " live here?");
      Q.m_Picture = At(i).m_Picture;
      char Tag[64];
      std::snprintf(Tag, sizeof(Tag), "[%.1f,%.1f]", At(Shown).m_Latitude, At(Shown).m_Longitude);
      Q.m_Tag = Tag;
      Add(Q, bYes ? "Yes: the " + At(i).m_Name + " lives in " + At(i).m_Place + "."
                  : "No: the " + At(i).m_Name + " lives in " + At(i).m_Place + ", far from " + At(Shown).m_Place + ".",
          bYes);
      // The first answer carries the truth and the explanation; the second
      // only names the other button.
      Add(Q, bYes ? "No" : "Yes", false);
    }
  }
  // "The lion is lost. Which home does it belong to?" among the homes.
  void Lost(int d) {
    static const char* const Texts[NUM_DIFFICULTIES][2] = {{"The ", " is lost. Which home does it belong to?"},
                                                           {"Help the lost ", " find its way home."},
                                                           {"Which home should the lost ", " go back to?"}};
    for (int i = 0; i < N(); ++i) {
      tQuizQuestion& Q = New(LOST, d, At(i).m_Episode, Texts[d][0] + At(i).m_Name + Texts[d][1]);
      Q.m_Picture = At(i).m_Picture;
      // The animal's home and the first three others, in the table's order.
      int Others = 0;
      // Takes homes in table order but keeps a place for the right one: if it is the sixth, the
      // answers are homes 1, 2, 3 and 6. No more than three wrong ones are taken, so the fourth
      // answer cannot come before the right one is in.
      for (const tAnimalHome& rHome : T.m_Homes) {
        const bool bRight = rHome.m_Name == At(i).m_Home;
        if (!bRight && Others == 3) continue;
        if (!bRight) ++Others;
        Add(Q, Cap(rHome.m_Name), bRight);
        if (Q.m_Answers.size() == 4) break;
      }
    }
  }
  // "Which one is the odd one out?": three that share a class, home or food
  // and one that does not, with the reason as the tag.
  void OddOneOut(int d) {
    // Remembers the sets of four used at this difficulty, whatever attribute they were chosen by,
    // so the same animals do not return under another reason.
    std::set<std::vector<int>> Sets;
    int Made = 0;
    // Later rounds go over the same animals with other seeds to find new companions, until there
    // are enough questions or four rounds have passed.
    for (int Round = 0; Round < 4 && Made < PER_KIND; ++Round) {
      for (int a = 0; a < 3 && Made < PER_KIND; ++a) {
        // Each difficulty begins with another attribute: difficulty 1 tries home, then food, then
        // class. This matters because the limit may be reached before the last one.
        const int Attribute = (d + a) % 3;
        for (int i = 0; i < N() && Made < PER_KIND; ++i) {
          auto Of = [&](int j) -> const std::string& {
            return Attribute == 0 ? At(j).m_Class : Attribute == 1 ? At(j).m_Home : At(j).m_Food;
          };
          // The largest group the odd one is not in.
          std::map<std::string, int> Count;
          for (int j = 0; j < N(); ++j) ++Count[Of(j)];
          // An empty Group means none found yet. The group needs at least three members and must
          // not be the odd animal's own; on a tie the alphabetically first stays, because the map
          // is sorted and only a larger count replaces it.
          std::string Group;
          for (const auto& rEntry : Count)
            if (rEntry.first != Of(i) && rEntry.second >= 3 && (Group.empty() || rEntry.second > Count[Group]))
              Group = rEntry.first;
          if (Group.empty()) continue;
          const std::vector<int> Three = Others(i, 3, S(12, d * 8 + Round, i * 3 + a), [&](int j) { return Of(j) == Group; });
          // Sorting makes the key the same for the same four animals in any order, including when
          // another of them is the odd one.
          std::vector<int> Key = Three;
          Key.push_back(i);
          std::sort(Key.begin(), Key.end());
          if (Three.size() < 3 || !Sets.insert(Key).second) continue;
          tQuizQuestion& Q = New(ODDONEOUT, d, At(i).m_Episode, "Which one is the odd one out?");
          Q.m_Tag = Attribute == 0   ? "The " + At(i).m_Name + " is the only one that is not " + A(Group) + "."
                    : Attribute == 1 ? "The " + At(i).m_Name + " is the only one that does not live " +
                                           HomeOf(Group).m_Lives + "."
                                     : "The " + At(i).m_Name + " is the only one that does not mostly eat " + Group + ".";
          AnimalAnswers(Q, i, Three);
          ++Made;
        }
      }
    }
  }
  // "Which animal do these clues describe?": its three clues, and its class,
  // home or food by difficulty, shown last.
  void FactQuestions(int d) {
    for (int i = 0; i < N(); ++i) {
      tQuizQuestion& Q = New(FACTS, d, At(i).m_Episode, "Which animal do these clues describe?");
      // The general fact is stored at index 0, ahead of the three clues.
      Q.m_Facts.push_back(d == 0   ? "It is " + A(At(i).m_Class) + "."
                          : d == 1 ? "It lives " + HomeOf(At(i).m_Home).m_Lives + "."
                                   : "It mostly eats " + At(i).m_Food + ".");
      for (const std::string& rClue : At(i).m_Clues) Q.m_Facts.push_back("It " + rClue + ".");
      AnimalAnswers(Q, i, AnyOthers(i, S(13, d, i)));
    }
  }
  // "Is the lion longer or shorter than the zebra?": pairs that differ most
  // for the youngest players, least for adults.
  void HigherLower(int d) {
    struct tPair {
      int a, b, s;
      double Ratio;
    };
    std::vector<tPair> Pairs;
    // Collects each pair once for each statistic that both have, since b starts after a. Pairs
    // that show the same quantity are left out, as neither could fairly be called more.
    for (int s = 0; s < 3; ++s)
      for (int a = 0; a < N(); ++a)
        for (int b = a + 1; b < N(); ++b) {
          const double x = At(a).m_Stats[s], y = At(b).m_Stats[s];
          if (x <= 0 || y <= 0 || Quantity(s, x) == Quantity(s, y)) continue;
          Pairs.push_back({a, b, s, std::max(x, y) / std::min(x, y)});
        }
    // The ratio is larger over smaller, so at least 1. Lengths of 6 m and 2 m give 3 and go to
    // difficulty 0, a ratio of exactly 1.6 goes to difficulty 1, and anything closer to difficulty
    // 2; no pair falls between bands.
    const auto InBand = [d](double Ratio) { return d == 0 ? Ratio >= 3 : d == 1 ? Ratio >= 1.6 && Ratio < 3 : Ratio < 1.6; };
    std::vector<int> Order;
    for (size_t p = 0; p < Pairs.size(); ++p)
      if (InBand(Pairs[p].Ratio)) Order.push_back(static_cast<int>(p));
    Order = Shuffled(Order, S(14, d, 0));
    // Counts the questions each animal appears in at this difficulty, over all statistics, so that
    // one animal with extreme values does not fill the list.
    std::map<int, int> Uses;
    int Made = 0;
    for (int p : Order) {
      const tPair& r = Pairs[static_cast<size_t>(p)];
      if (Uses[r.a] >= 3 || Uses[r.b] >= 3) continue;
      ++Uses[r.a];
      ++Uses[r.b];
      // Either animal comes first, so that either button may be right.
      const int First = Made % 2 ? r.b : r.a, Second = Made % 2 ? r.a : r.b;
      tQuizQuestion& Q = New(HIGHERORLOWER, d, At(First).m_Episode,
                             "Is the " + At(First).m_Name + " " + kCompare[r.s] + " than the " + At(Second).m_Name + "?");
      // The question asks about the first animal, so the first answer is right when it has more
      // and the second when it has less.
      const bool bMore = At(First).m_Stats[r.s] > At(Second).m_Stats[r.s];
      Add(Q, Cap(At(First).m_Name), bMore, At(First).m_Picture);
      Add(Q, Cap(At(Second).m_Name), !bMore, At(Second).m_Picture);
      // The order is fixed: the first animal's value, the second's, then the word for more and the
      // word for less.
      Q.m_Facts = {Quantity(r.s, At(First).m_Stats[r.s]), Quantity(r.s, At(Second).m_Stats[r.s]), kMore[r.s], kLess[r.s]};
      if (++Made == PER_KIND) break;
    }
  }
  // "Put these animals in order, longest first."
  void SizeMeUp(int d) {
    static const char* const Texts[3] = {"Put these animals in order, longest first.",
                                         "Put these animals in order, fastest first.",
                                         "Put these animals in order, heaviest first."};
    std::set<std::vector<int>> Sets;
    // Seven draws for each statistic, from (20 + 2) / 3 rounded down, so up to 21 questions and
    // never fewer than PER_KIND for want of draws; repeated sets lower the number.
    for (int s = 0; s < 3; ++s)
      for (int k = 0; k < (PER_KIND + 2) / 3; ++k) {
        std::vector<int> Four = FourWithStat(s, S(15, d * 3 + s, k));
        if (Four.size() < 4) continue;
        std::vector<int> Key = Four;
        std::sort(Key.begin(), Key.end());
        // Added after sorting so that it stays last and cannot be mixed up with an animal's index.
        // The same four may then be ordered by length and again by weight.
        Key.push_back(s);
        if (!Sets.insert(Key).second) continue;
        tQuizQuestion& Q = New(SIZEMEUP, d, At(Four[0]).m_Episode, Texts[s]);
        for (int i : Four) {
          // The rank is the number of animals in the set with a larger value: lengths 2, 6, 1 and
          // 4 get ranks 2, 0, 3 and 1. FourWithStat leaves no ties, so each rank from 0 to 3
          // occurs once.
          int Rank = 0;
          for (int j : Four) Rank += At(j).m_Stats[s] > At(i).m_Stats[s];
          // No answer is marked correct, because the solution lies in m_Order, which is replaced
          // on the next line.
          Add(Q, Cap(At(i).m_Name), false, At(i).m_Picture);
          Q.m_Answers.back().m_Order = Rank;
        }
      }
  }
  // "Which class does the lion belong to?" among four class folders.
  void ClassQuestions(int d) {
    static const char* const Texts[NUM_DIFFICULTIES][2] = {{"Which class does the ", " belong to?"},
                                                           {"Which group of animals is the ", " in?"},
                                                           {"To which class of animals does the ", " belong?"}};
    for (int i = 0; i < N(); ++i) {
      tQuizQuestion& Q = New(ANIMALCLASSES, d, At(i).m_Episode, Texts[d][0] + At(i).m_Name + Texts[d][1]);
      Q.m_Picture = At(i).m_Picture;
      // The right class can stand at any position here, so it is found by comparing and not by
      // being first.
      for (const std::string& rClass : ClassChoices(At(i).m_Class)) Add(Q, Cap(rClass), rClass == At(i).m_Class);
    }
  }
  // "Where in the world does the lion live?" among four places of the series.
  void Places(int d) {
    static const char* const Texts[NUM_DIFFICULTIES][2] = {{"Where in the world does the ", " live?"},
                                                           {"Where would you go to see the ", " in the wild?"},
                                                           {"Which of these places is home to the ", "?"}};
    for (int i = 0; i < N(); ++i) {
      std::vector<int> Wrong;
      for (int j : Shuffled(AllBut(i), S(17, d, i))) {
        // A wrong place has to be 10 degrees from the right one and from each wrong one already
        // taken, so the four can be told apart on the globe. Places are accepted greedily in the
        // shuffled order, and an animal that cannot get three has no question.
        bool bFar = Distance(At(i), At(j)) >= 10;
        for (int k : Wrong) bFar = bFar && Distance(At(k), At(j)) >= 10;
        if (bFar) Wrong.push_back(j);
        if (Wrong.size() == 3) break;
      }
      if (Wrong.size() < 3) continue;
      tQuizQuestion& Q = New(GEOCHALLENGE, d, At(i).m_Episode, Texts[d][0] + At(i).m_Name + Texts[d][1]);
      Q.m_Picture = At(i).m_Picture;
      Add(Q, PlaceAnswer(At(i)), true);
      for (int j : Wrong) Add(Q, PlaceAnswer(At(j)), false);
      // A fifth entry without coordinates: it is no choice of place but the sentence that explains
      // the answer.
      Add(Q, "The " + At(i).m_Name + " lives in " + At(i).m_Place + ".", false);
    }
  }
  std::vector<int> AllBut(int i) const {
    std::vector<int> Out;
    for (int j = 0; j < N(); ++j)
      if (j != i) Out.push_back(j);
    return Out;
  }
  // "The lion is a mammal. True or false?": its class, home or food, told
  // right or wrong in turn.
  void TrueFalse(int d) {
    std::vector<std::string> ClassPool(std::begin(kClasses), std::end(kClasses));
    for (int i = 0; i < N(); ++i) {
      // Alternates along the table and flips with the difficulty: animal 3 gets a false claim at
      // difficulty 0, a true one at 1 and a false one at 2.
      const bool bTrue = (i + d) % 2 == 0;
      std::string Claim;
      if (d == 0) {
        // Taking [0] needs at least one wrong word. The class list has eight words and the food
        // pool six or more; the home branch likewise needs another home name in the table.
        const std::string Class = bTrue ? At(i).m_Class : WrongWords(At(i).m_Class, ClassPool, S(18, d, i))[0];
        Claim = "The " + At(i).m_Name + " is " + A(Class) + ".";
      } else if (d == 1) {
        const std::string Home = bTrue ? At(i).m_Home : WrongWords(At(i).m_Home, HomeNames(), S(18, d, i))[0];
        Claim = "The " + At(i).m_Name + " lives " + HomeOf(Home).m_Lives + ".";
      } else {
        const std::string Food = bTrue ? At(i).m_Food : WrongWords(At(i).m_Food, FoodPool(), S(18, d, i))[0];
        Claim = "The " + At(i).m_Name + " mostly eats " + Food + ".";
      }
      tQuizQuestion& Q = New(TRUEORFALSE, d, At(i).m_Episode, Claim + " True or false?");
      Q.m_Picture = At(i).m_Picture;
      Add(Q, "True", bTrue);
      Add(Q, "False", !bTrue);
    }
  }
  // Questions on an episode's fact sheet: each fact of its fact animal.
  void FactSheets(int d) {
    for (int i = 0; i < N(); ++i) {
      const tAnimal& r = At(i);
      // A negative number marks an animal without a fact file; such animals get no sheet questions
      // here and no fact file in Records.
      if (r.m_FactFile < 0) continue;
      const std::string Lead = "The fact sheet tells of the " + r.m_Name + ". ";
      // Class, Home and Food are references from New, so each one's answers are added before the
      // next question is made.
      tQuizQuestion& Class = New(STANDARD3, d, r.m_Episode, Lead + "Which class is it?");
      Add(Class, Cap(r.m_Class), true);
      for (const std::string& rWrong : WrongWords(r.m_Class, std::vector<std::string>(std::begin(kClasses), std::end(kClasses)),
                                                  S(19, d, i)))
        Add(Class, Cap(rWrong), false);
      tQuizQuestion& Home = New(STANDARD3, d, r.m_Episode, Lead + "Where does it live?");
      Add(Home, Cap(r.m_Home), true);
      for (const std::string& rWrong : WrongWords(r.m_Home, HomeNames(), S(20, d, i))) Add(Home, Cap(rWrong), false);
      tQuizQuestion& Food = New(STANDARD3, d, r.m_Episode, Lead + "What does it mostly eat?");
      Add(Food, Cap(r.m_Food), true);
      for (const std::string& rWrong : WrongWords(r.m_Food, FoodPool(), S(21, d, i))) Add(Food, Cap(rWrong), false);
      static const char* const Asks[3] = {"How long does it grow?", "How fast can it move?", "How heavy can it grow?"};
      for (int s = 0; s < 3; ++s) {
        if (r.m_Stats[s] <= 0) continue;
        tQuizQuestion& Q = New(STANDARD3, d, r.m_Episode, Lead + Asks[s]);
        ValueAnswers(Q, s, r.m_Stats[s], d);
      }
      // Its clues, each against the clues of three others.
      for (size_t c = 0; c < r.m_Clues.size(); ++c) {
        tQuizQuestion& Q = New(STANDARD3, d, r.m_Episode, Lead + "Which of these is true of it?");
        Add(Q, "It " + r.m_Clues[c] + ".", true);
        // Wrong answers take the clue at the same position from other animals. The seed uses d * 4
        // + c, which differs for each mix of difficulty and clue.
        for (int j : AnyOthers(i, S(23, d * 4 + static_cast<int>(c), i))) Add(Q, "It " + At(j).m_Clues[c] + ".", false);
      }
    }
  }
  // Four questions on each clip, asked in turn as one multi-part question.
  void Clips() {
    int Number = 0;
    for (const tAnimalClip& rClip : T.m_Clips) {
      const tAnimal& r = At(rClip.m_Animal);
      const int Type = rClip.m_bObservation ? OBSERVATION : MEMORYTEST;
      // Clips take the difficulties in turn in table order, both kinds counted together, so the
      // fourth clip is back at difficulty 0.
      const int d = Number++ % NUM_DIFFICULTIES;
      // Read before the first call to New, this is the ID of the clip's first question; the other
      // three follow with the next numbers.
      const int First = m_NextID;
      tQuizQuestion& Which = New(Type, d, r.m_Episode, "Which animal did you see in the clip?");
      AnimalAnswers(Which, rClip.m_Animal, AnyOthers(rClip.m_Animal, S(22, d, First)), false);
      tQuizQuestion& Way = New(Type, d, r.m_Episode, "Which way was the " + r.m_Name + " going?");
      for (int w = 0; w < 4; ++w) Add(Way, kWays[w], w == (rClip.m_bRight ? 0 : 1));
      tQuizQuestion& Birds = New(Type, d, r.m_Episode, "How many birds flew over the " + r.m_Name + "?");
      for (int b = 0; b < 4; ++b) Add(Birds, kCounts[b], b + 1 == rClip.m_Birds);
      tQuizQuestion& Sky = New(Type, d, r.m_Episode, "What colour was the sky?");
      for (const char* pSky : kSkies) Add(Sky, Cap(pSky), rClip.m_Sky == pSky);
      // Links the four parts by ID, with 0 for no neighbour. If First is 500, part 500 has child
      // 501, part 501 has parent 500 and child 502, and part 503 has parent 502 and no child. The
      // parts are reached by position because the references above may no longer hold.
      for (int p = 0; p < 4; ++p) {
        tQuizQuestion& rPart = m_rOut.m_Questions[m_rOut.m_Questions.size() - 4 + static_cast<size_t>(p)];
        rPart.m_Picture = rClip.m_Still;
        rPart.m_Parent = p > 0 ? First + p - 1 : 0;
        rPart.m_Child = p < 3 ? First + p + 1 : 0;
      }
    }
  }

  // Whether a text names a word or phrase, whole and in any case.
  static bool Names(const std::string& Text, const std::string& Name) {
    auto Lower = [](std::string t) {
      for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return t;
    };
    const std::string t = Lower(Text), n = Lower(Name);
    // Looks at every occurrence, as an early one may lie inside a longer word: "ant" in "elephant"
    // follows a letter and does not count, but a later "ant" between spaces does.
    for (size_t At = t.find(n); At != std::string::npos; At = t.find(n, At + 1)) {
      const bool bStart = At == 0 || !std::isalnum(static_cast<unsigned char>(t[At - 1]));
      const bool bEnd = At + n.size() == t.size() || !std::isalnum(static_cast<unsigned char>(t[At + n.size()]));
      if (bStart && bEnd) return true;
    }
    return false;
  }
  // A question whose text names its right answer ("What does a dung beetle
  // mostly eat?") gives it away: it is not asked.
  void DropGiveaways() {
    std::vector<tQuizQuestion>& rList = m_rOut.m_Questions;
    rList.erase(std::remove_if(rList.begin(), rList.end(),
                               [](const tQuizQuestion& rQ) {
                                 // These types are exempt because their wording would match by
                                 // design: a true-or-false text ends with "True or false?", and a
                                 // higher-or-lower text names both animals.
                                 if (rQ.m_Type == TRUEORFALSE || rQ.m_Type == HOMELOCATION ||
                                     rQ.m_Type == HIGHERORLOWER || rQ.m_Type == SIZEMEUP)
                                   return false;
                                 // Only right answers are checked, so a wrong answer named in the
                                 // text does no harm. Removal keeps the order and IDs of the rest,
                                 // which leaves gaps in the numbering.
                                 for (const tQuizAnswer& rA : rQ.m_Answers)
                                   if (rA.m_bCorrect && Names(rQ.m_Text, rA.m_Text)) return true;
                                 return false;
                               }),
                rList.end());
  }

  // Each episode's quest: at every difficulty one question of each of these
  // types, and one clip's four questions.
  void ChooseQuests() {
    static const int QuestTypes[] = {STANDARD2, STANDARD3, WHATISIT, TRUEORFALSE, GEOCHALLENGE, HIGHERORLOWER,
                                     ANIMALCLASSES, FACTS, SIZEMEUP, STANDARD, FASTFOCUS};
    // A set, so that an episode shared by several animals is handled once.
    std::set<int> Episodes;
    for (const tAnimal& r : T.m_Animals) Episodes.insert(r.m_Episode);
    for (int Episode : Episodes) {
      // The break leaves only the innermost loop, so the first question in list order is flagged
      // for each type and difficulty. A type with no question for the episode is passed over.
      for (int d = 0; d < NUM_DIFFICULTIES; ++d)
        for (int Type : QuestTypes)
          for (tQuizQuestion& rQ : m_rOut.m_Questions)
            if (rQ.m_Episode == Episode && rQ.m_Difficulty == d && rQ.m_Type == Type) {
              rQ.m_bInQuest = true;
              break;
            }
      for (size_t q = 0; q < m_rOut.m_Questions.size(); ++q) {
        const tQuizQuestion& rQ = m_rOut.m_Questions[q];
        if (rQ.m_Episode != Episode || (rQ.m_Type != MEMORYTEST && rQ.m_Type != OBSERVATION)) continue;
        // The first clip question found is the first of its four, since Clips adds them together
        // and nothing is removed afterwards; that is what makes q + 3 a valid index. One clip is
        // taken for the episode, whatever its difficulty.
        for (size_t p = q; p < q + 4; ++p) m_rOut.m_Questions[p].m_bInQuest = true;
        break;
      }
    }
  }

  // The pictures of the animals and the clips, and the fact files.
  void Records() {
    // Text is appended to what the output already holds. This step reads only the table, not the
    // questions.
    std::string& rOut = m_rOut.m_Records;
    rOut += "\n# The pictures, clips and fact files of the animals of series " + std::to_string(T.m_Series) +
            " (from " + T.m_Path.substr(T.m_Path.find_last_of('/') + 1) + ").\n";
    // For pictures of 128 by 96, which is 4:3: aspect 7 uses the whole image, and aspect 8 cuts an
    // eighth off the top and bottom, leaving 128 by 72, which is 16:9. The string also closes the
    // picture record.
    const std::string Aspects =
        "\n          aspect { aspect 7 x 0.0 y 0.0 width 1.0 height 1.0 } aspect { aspect 8 x 0.0 y 0.125 width 1.0 height 0.75 } }\n";
    // The reverse for stills of 256 by 144: aspect 8 uses all of it, and aspect 7 cuts the sides
    // to 192 by 144, which is 4:3.
    const std::string WideAspects =
        "\n          aspect { aspect 7 x 0.125 y 0.0 width 0.75 height 1.0 } aspect { aspect 8 x 0.0 y 0.0 width 1.0 height 1.0 } }\n";
    for (const tAnimal& r : T.m_Animals) {
      const std::string ID = std::to_string(r.m_Picture);
      rOut += "picture { picture_id " + ID + " asset_file_name \"images/1/" + ID +
              "\" width 128 height 96 thumbnail_width 64 thumbnail_height 48" + Aspects;
      m_rOut.m_EpisodePictures[r.m_Episode].push_back(r.m_Picture);
    }
    for (const tAnimalClip& rClip : T.m_Clips) {
      const std::string ID = std::to_string(rClip.m_Still);
      rOut += "picture { picture_id " + ID + " asset_file_name \"images/1/" + ID +
              "\" width 256 height 144 thumbnail_width 64 thumbnail_height 36 has_video 1" + WideAspects;
    }
    for (const tAnimal& r : T.m_Animals) {
      if (r.m_FactFile < 0) continue;
      std::string Sheet = Cap(A(r.m_Name)) + " lives in " + r.m_Place + ".";
      int n = 0;
      // Wraps each fact in its number on both sides, as in " |1|It is a mammal.|1|". The number
      // grows only when a fact is added, so missing statistics leave no gap.
      auto Fact = [&](const std::string& Text) {
        ++n;
        Sheet += " |" + std::to_string(n) + "|" + Text + "|" + std::to_string(n) + "|";
      };
      Fact("It is " + A(r.m_Class) + ".");
      Fact("It lives " + HomeOf(r.m_Home).m_Lives + ".");
      Fact("It mostly eats " + r.m_Food + ".");
      if (r.m_Stats[LENGTH] > 0) Fact("It grows to " + Quantity(LENGTH, r.m_Stats[LENGTH]) + " long.");
      if (r.m_Stats[SPEED] > 0) Fact("It can move at " + Quantity(SPEED, r.m_Stats[SPEED]) + ".");
      if (r.m_Stats[WEIGHT] > 0) Fact("It weighs up to " + Quantity(WEIGHT, r.m_Stats[WEIGHT]) + ".");
      for (const std::string& rClue : r.m_Clues) Fact("It " + rClue + ".");
      char Position[96];
      std::snprintf(Position, sizeof(Position), "position { latitude %.1f longitude %.1f }", r.m_Latitude, r.m_Longitude);
      rOut += "fact_file { fact_file_id " + std::to_string(r.m_FactFile) + " name_string_id \"" + Cap(r.m_Name) +
              "\" description_string_id \"" + Cap(r.m_Name) + "\" long_description_string_id \"" + Sheet +
              "\" package_id 1\n            " + Position;
      // The card statistics: length (metres, feet), top speed (km/h, mph)
      // and the home as text.
      char Stat[160];
      // The two numeric statistics are written even when unknown, with 0 as the value, whereas the
      // sheet text above leaves such a fact out.
      const double Length = r.m_Stats[LENGTH] > 0 ? r.m_Stats[LENGTH] : 0;
      const double Speed = r.m_Stats[SPEED] > 0 ? r.m_Stats[SPEED] : 0;
      // The metric value is written as the table has it and the imperial one is rounded, feet to a
      // tenth and mph below to a whole number: 2.5 m gives 8.2 ft and 80 km/h gives 50 mph.
      std::snprintf(Stat, sizeof(Stat), "\n            stat { stat_id 1 imperial_value %g metric_value %g string_id -1 }",
                    std::round(Length * 3.28084 * 10) / 10, Length);
      rOut += Stat;
      std::snprintf(Stat, sizeof(Stat), "\n            stat { stat_id 2 imperial_value %g metric_value %g string_id -1 }",
                    std::round(Speed * 0.621371), Speed);
      rOut += Stat;
      rOut += "\n            stat { stat_id 3 string_id \"" + Cap(r.m_Home) + "\" }\n            series_ids [" +
              std::to_string(T.m_Series) + "] }\n";
    }
  }

  const tAnimalTable& T;
  tAnimalOutput& m_rOut;
  // The ID for the next question. Only New raises it, and dropped questions do not give theirs
  // back.
  int m_NextID;
};

}  // namespace

// Expects a table that AnimalTable_Read accepted. Questions and records are added to rOut without
// clearing it, so an output that already holds some keeps them.
void AnimalTable_Make(const tAnimalTable& Table, tAnimalOutput& rOut) { tMaker(Table, rOut).Make(); }
