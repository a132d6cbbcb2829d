// The pictures and clips of an animal table, as descriptions for samplegen
// (pictures), bmpack (their bitmaps) and moviemake (clips).  Each animal is a
// figure of plain shapes, by its look, in front of its home's colours.
#include <cstdio>
#include <string>
#include <vector>

#include "QuizTableAnimals.h"

namespace {

// A shape in a figure's own frame: 64 units wide, standing on y = 40
// (a long neck reaches above y = 0).
struct tShape {
  enum tKind { RECT, ROUNDRECT, DISC, RING, GLOW } m_Kind;
  // For RECT and ROUNDRECT, x and y are the top left corner and r is the corner radius; for the
  // round kinds they are the centre and r is the radius. RING keeps its inner radius in w and its
  // outer one in r. FigureCommands relies on this split when it mirrors and prints a shape.
  double x, y, w, h, r;
  unsigned m_Colour;
};

// Takes each colour channel to three quarters, rounding down, and leaves the alpha in the low byte
// alone: 0x80 becomes 0x60.
unsigned Darker(unsigned c) {
  unsigned Out = c & 0xFFu;
  for (int Shift = 8; Shift < 32; Shift += 8) Out |= ((((c >> Shift) & 0xFFu) * 3 / 4) << Shift);
  return Out;
}
// Moves each colour channel halfway to 255 and keeps the alpha: 0x80 gives 128 + 127 / 2 = 191, or
// 0xBF. The result cannot pass 255, so no channel carries into its neighbour.
unsigned Lighter(unsigned c) {
  unsigned Out = c & 0xFFu;
  for (int Shift = 8; Shift < 32; Shift += 8) {
    const unsigned v = (c >> Shift) & 0xFFu;
    Out |= ((v + (255 - v) / 2) << Shift);
  }
  return Out;
}
constexpr unsigned EYE = 0x101010FFu;
constexpr unsigned WHITE = 0xF4F4F4FFu;

// Builds a figure as a list of shapes from back to front: a later shape covers an earlier one, so
// the order of the calls in each method is part of the drawing. A feature that the chosen shape's
// method does not ask for is left out without a message. Shapes() appends to the list, so it is to
// be called once for each figure; a second call would return every shape twice.
class tFigure {
 public:
  explicit tFigure(const tAnimalLook& Look) : m_Look(Look), C(Look.m_Colour) {}

  std::vector<tShape> Shapes() {
    const std::string& s = m_Look.m_Shape;
    if (s == "beast") Beast();
    else if (s == "bird") Bird();
    else if (s == "penguin") Penguin();
    else if (s == "fish") Fish();
    else if (s == "eel") Eel();
    else if (s == "ray") Ray();
    else if (s == "seahorse") Seahorse();
    else if (s == "whale") Whale();
    else if (s == "seal") Seal();
    else if (s == "lizard") Lizard();
    else if (s == "frog") Frog();
    else if (s == "turtle") Turtle();
    else if (s == "insect") Insect();
    else if (s == "octopus") Octopus();
    else if (s == "scorpion") Scorpion();
    else Bat();
    // Returned by value, so the list stays good after the figure itself is gone.
    return m_Shapes;
  }

 private:
  bool Has(const char* pName) const { return Feature(pName) != 0; }
  // 0 stands for "not there", so a feature given the colour 0x00000000 counts as missing. If a
  // feature is listed twice, the first one wins.
  unsigned Feature(const char* pName) const {
    for (const auto& r : m_Look.m_Features)
      if (r.first == pName) return r.second;
    return 0;
  }
  void Rect(double x, double y, double w, double h, unsigned c) { m_Shapes.push_back({tShape::RECT, x, y, w, h, 0, c}); }
  void Round(double x, double y, double w, double h, double r, unsigned c) {
    m_Shapes.push_back({tShape::ROUNDRECT, x, y, w, h, r, c});
  }
  void Disc(double x, double y, double r, unsigned c) { m_Shapes.push_back({tShape::DISC, x, y, 0, 0, r, c}); }
  void Ring(double x, double y, double Inner, double Outer, unsigned c) {
    m_Shapes.push_back({tShape::RING, x, y, Inner, 0, Outer, c});
  }
  // Does nothing without the "spots" feature, so the shape methods call it without asking first.
  void Spots(const std::vector<std::pair<double, double>>& At, double r) {
    if (Has("spots"))
      for (const auto& p : At) Disc(p.first, p.second, r, Feature("spots"));
  }
  void Eye(double x, double y) { Disc(x, y, 1.6, EYE); }

  void Beast() {
    const bool bTall = Has("tall");
    // The centre of the head. The head's features are placed from it, so they follow when "tall"
    // lifts the head from y = 12 to y = -14.
    const double hx = bTall ? 56 : 54, hy = bTall ? -14 : 12;
    // Comes before the body, which starts at y = 10 and hides the lower part; the hump shows from
    // y = 1 to there.
    if (Has("hump")) Disc(26, 11, 10, Feature("hump"));
    Rect(0, 14, 10, 3, C);
    if (Has("tail")) Disc(4, 16, 6, Feature("tail"));
    // Legs run from y = 28 to 40, the line the figure stands on; the body drawn next covers their
    // tops, as it ends at y = 30.
    for (double x : {12.0, 20.0, 38.0, 46.0}) Rect(x, 28, 5, 12, Darker(C));
    Round(8, 10, 44, 20, 8, C);
    if (Has("belly")) Round(12, 22, 36, 8, 4, Feature("belly"));
    if (bTall) Rect(50, -12, 8, 30, Feature("tall"));
    // Four units wider than the head's radius of 9 and drawn before it, so a rim of mane is left
    // around the head.
    if (Has("mane")) Disc(hx, hy, 13, Feature("mane"));
    if (Has("ears")) {
      Disc(hx - 5, hy - 7, 3.5, Feature("ears"));
      Disc(hx + 4, hy - 7, 3.5, Feature("ears"));
    }
    if (Has("horns")) {
      Rect(hx - 5, hy - 17, 3, 10, Feature("horns"));
      Rect(hx + 3, hy - 17, 3, 10, Feature("horns"));
    }
    Disc(hx, hy, 9, C);
    if (Has("stripes"))
      for (double x : {14.0, 22.0, 30.0, 38.0, 46.0}) Rect(x, 10, 3, 20, Feature("stripes"));
    Spots({{16, 16}, {26, 22}, {36, 15}, {44, 23}, {22, 13}, {40, 20}}, 2.5);
    // Two more spots for the neck, which is there only on a tall beast.
    if (bTall) Spots({{54, 2}, {53, -6}}, 2.5);
    if (Has("mask")) Disc(hx + 2, hy - 1, 5, Feature("mask"));
    if (Has("trunk")) Rect(hx + 6, hy + 2, 4, 20, Feature("trunk"));
    if (Has("tusks")) {
      Rect(hx + 1, hy + 5, 2, 11, Feature("tusks"));
      Rect(hx + 5, hy + 4, 2, 11, Feature("tusks"));
    }
    if (Has("ring")) Ring(hx - 4, hy + 6, 5, 8, Feature("ring"));
    Eye(hx + 4, hy - 2);
  }
  void Bird() {
    const bool bTall = Has("tall");
    const double hx = bTall ? 50 : 48, hy = bTall ? -12 : 8;
    // Legs are measured up from y = 40, so the feet stay on the ground at either length. They
    // start at 24 for a tall bird and 28 otherwise, where they meet the body's lower edge at 26 or
    // 28.
    const double Legs = bTall ? 16 : 12;
    Rect(26, 40 - Legs, 2, Legs, 0x604020FFu);
    Rect(34, 40 - Legs, 2, Legs, 0x604020FFu);
    Round(14, bTall ? 6 : 8, 34, 20, 10, C);
    if (Has("belly")) Round(18, bTall ? 14 : 16, 26, 10, 5, Feature("belly"));
    // Laid over the belly, which still shows below it.
    Round(18, bTall ? 9 : 11, 20, 11, 5, Darker(C));
    if (bTall) Rect(47, -10, 6, 22, Feature("tall"));
    if (Has("ring")) Ring(hx - 5, hy + 6, 4, 8, Feature("ring"));
    Disc(hx, hy, 8, C);
    if (Has("mask")) Disc(hx + 1, hy - 1, 5, Feature("mask"));
    if (Has("stripes")) {
      Rect(hx - 7, hy - 6, 12, 2, Feature("stripes"));
      Rect(hx - 7, hy - 2, 12, 2, Feature("stripes"));
    }
    Spots({{22, 14}, {30, 20}, {38, 14}}, 2);
    if (Has("beak")) Round(hx + 6, hy - 2, 11, 5, 2, Feature("beak"));
    Eye(hx + 3, hy - 2);
  }
  void Penguin() {
    Rect(24, 37, 7, 3, 0xF0A020FFu);
    Rect(34, 37, 7, 3, 0xF0A020FFu);
    Round(20, 0, 24, 40, 12, C);
    Round(24, 9, 16, 29, 8, Has("belly") ? Feature("belly") : WHITE);
    Disc(32, 4, 9, C);
    if (Has("beak")) Rect(38, 3, 9, 3, Feature("beak"));
    Eye(35, 2);
  }
  void Fish() {
    Round(0, 12, 14, 18, 4, Darker(C));
    Rect(26, 4, 12, 8, Darker(C));
    Round(10, 8, 44, 24, 12, C);
    if (Has("beak")) Rect(52, 18, 14, 3, Feature("beak"));
    if (Has("belly")) Round(14, 22, 36, 9, 4, Feature("belly"));
    if (Has("stripes"))
      for (double x : {22.0, 36.0}) Rect(x, 9, 4, 22, Feature("stripes"));
    Spots({{20, 16}, {30, 22}, {38, 14}, {44, 24}}, 2);
    if (Has("lure")) {
      Rect(50, -2, 2, 12, Feature("lure"));
      Disc(51, -4, 3.5, Feature("lure"));
    }
    Eye(46, 16);
  }
  void Eel() {
    Round(0, 18, 60, 10, 5, C);
    Disc(58, 23, 6, C);
    Spots({{14, 23}, {28, 23}, {42, 23}}, 2);
    Eye(60, 21);
  }
  void Ray() {
    Rect(0, 20, 12, 2, Darker(C));
    Disc(12, 22, 8, C);
    Disc(52, 22, 8, C);
    Round(8, 14, 48, 16, 8, C);
    if (Has("belly")) Round(14, 22, 36, 6, 3, Feature("belly"));
    Spots({{24, 20}, {40, 20}}, 2);
    Eye(50, 18);
  }
  void Seahorse() {
    Round(28, 26, 7, 14, 3, C);
    Round(30, 8, 14, 22, 7, C);
    Rect(42, 2, 12, 3, C);
    Disc(40, 4, 6, C);
    if (Has("stripes"))
      for (double y : {12.0, 18.0, 24.0}) Rect(30, y, 14, 2, Feature("stripes"));
    Spots({{36, 14}, {36, 22}}, 1.5);
    Eye(42, 3);
  }
  void Whale() {
    Round(0, 8, 9, 8, 3, Darker(C));
    Round(0, 26, 9, 8, 3, Darker(C));
    Rect(30, 2, 8, 8, Darker(C));
    Round(6, 8, 58, 26, 13, C);
    // Reaches x = 78, past the 64 unit frame. The placings in AnimalTable_Media leave room for it:
    // at the end of a clip to the right it comes to 128 + 78 * 1.5 = 245 of 256 pixels.
    if (Has("tusks")) Rect(62, 19, 16, 2, Feature("tusks"));
    if (Has("belly")) Round(12, 24, 48, 9, 4, Feature("belly"));
    Spots({{20, 14}, {32, 18}, {44, 14}, {26, 22}}, 2);
    Eye(54, 19);
  }
  void Seal() {
    Rect(20, 32, 10, 6, Darker(C));
    Rect(40, 32, 10, 6, Darker(C));
    Round(4, 16, 50, 20, 10, C);
    Disc(54, 20, 9, C);
    Spots({{14, 22}, {26, 26}, {38, 22}, {46, 28}}, 2);
    if (Has("tusks")) {
      Rect(54, 25, 2, 12, Feature("tusks"));
      Rect(58, 24, 2, 12, Feature("tusks"));
    }
    Eye(58, 18);
  }
  void Lizard() {
    Rect(0, 24, 18, 4, C);
    for (double x : {20.0, 38.0}) Rect(x, 28, 3, 10, Darker(C));
    Round(16, 20, 30, 10, 5, C);
    Disc(48, 24, 6, C);
    Spots({{22, 24}, {30, 25}, {38, 24}}, 2);
    Eye(50, 22);
  }
  void Frog() {
    Round(12, 30, 16, 10, 5, Darker(C));
    Round(36, 30, 16, 10, 5, Darker(C));
    Disc(32, 24, 14, C);
    Disc(25, 11, 5, C);
    Disc(39, 11, 5, C);
    Spots({{26, 24}, {36, 28}, {32, 18}, {40, 22}}, 2.5);
    // The pupils are drawn directly, as Eye() would make them smaller, with a radius of 1.6.
    Disc(25, 11, 2, EYE);
    Disc(39, 11, 2, EYE);
  }
  void Turtle() {
    // Here "belly" colours the legs and head; without it they take a lighter shade of the shell.
    const unsigned Skin = Has("belly") ? Feature("belly") : Lighter(C);
    Round(10, 30, 14, 8, 4, Skin);
    Round(40, 30, 14, 8, 4, Skin);
    Disc(54, 24, 6, Skin);
    Disc(32, 22, 16, C);
    Spots({{26, 16}, {38, 16}, {32, 26}, {24, 26}, {40, 26}}, 3);
    Eye(56, 22);
  }
  void Insect() {
    const unsigned Body = 0x242424FFu;
    Disc(22, 14, 12, C);
    Disc(42, 14, 12, C);
    if (Has("stripes")) {
      Rect(18, 4, 3, 20, Feature("stripes"));
      Rect(42, 4, 3, 20, Feature("stripes"));
    }
    Spots({{20, 12}, {44, 12}}, 2);
    // Pushed before the body's discs so that they lie on top of the glow.
    if (Has("glow")) m_Shapes.push_back({tShape::GLOW, 12, 26, 0, 0, 9, Feature("glow")});
    Disc(20, 26, 5, Body);
    Disc(31, 26, 5, Body);
    Disc(42, 26, 6, Body);
    Rect(46, 12, 2, 10, Body);
    Rect(50, 12, 2, 10, Body);
  }
  void Octopus() {
    // Seven arms, 6 units apart, from x = 14 to 54; the head drawn next covers their tops down to
    // y = 28 at its middle.
    for (int k = 0; k < 7; ++k) Rect(14 + 6 * k, 18, 4, 22, Darker(C));
    Disc(32, 14, 14, C);
    Spots({{26, 8}, {38, 8}, {32, 4}}, 2);
    Disc(27, 16, 2.5, WHITE);
    Disc(37, 16, 2.5, WHITE);
    Eye(27, 16);
    Eye(37, 16);
  }
  void Scorpion() {
    Rect(4, 12, 5, 16, C);
    Rect(4, 8, 14, 5, C);
    Disc(19, 10, 3, Darker(C));
    for (double x : {14.0, 22.0, 30.0, 38.0}) Rect(x, 30, 2, 8, Darker(C));
    Round(8, 22, 34, 10, 5, C);
    Rect(40, 22, 12, 3, C);
    Rect(40, 31, 12, 3, C);
    Disc(52, 21, 5, C);
    Disc(52, 33, 5, C);
  }
  void Bat() {
    Round(4, 10, 26, 16, 6, Darker(C));
    Round(34, 10, 26, 16, 6, Darker(C));
    Disc(28, 11, 3, C);
    Disc(36, 11, 3, C);
    Disc(32, 20, 8, C);
    Eye(29, 18);
    Eye(35, 18);
  }

  // A reference, not a copy: the look must outlive the figure.
  const tAnimalLook& m_Look;
  unsigned C;
  std::vector<tShape> m_Shapes;
};

// Always eight digits, so leading zeros and the alpha are kept: 0x06080EFF, not 0x6080EFF.
std::string Hex(unsigned c) {
  char Text[16];
  std::snprintf(Text, sizeof(Text), "0x%08X", c);
  return Text;
}
// "%g" drops trailing zeros and keeps six significant digits: 34 is written "34" and 1.5 "1.5".
std::string N(double v) {
  char Text[32];
  std::snprintf(Text, sizeof(Text), "%g", v);
  return Text;
}

// The figure's shapes as commands, placed at (X, Y), Scale times its size,
// facing right (or left, mirrored); Move follows each shape ("" for none).
std::string FigureCommands(const tAnimalLook& Look, double X, double Y, double Scale, bool bLeft, const std::string& Move) {
  std::string Out;
  // The temporary figure is gone before the first pass of the loop; this works because Shapes()
  // returns its own list rather than a reference into the figure.
  for (const tShape& r : tFigure(Look).Shapes()) {
    const bool bBox = r.m_Kind == tShape::RECT || r.m_Kind == tShape::ROUNDRECT;
    // Mirrors within the 64 unit frame. A box is placed by its left edge, so its width comes off
    // too: x = 50, w = 8 goes to 6. A disc is placed by its centre, so 54 goes to 10.
    const double x = bLeft ? (bBox ? 64 - r.x - r.w : 64 - r.x) : r.x;
    const double px = X + x * Scale, py = Y + r.y * Scale;
    switch (r.m_Kind) {
      case tShape::RECT:
        Out += "rect " + N(px) + " " + N(py) + " " + N(r.w * Scale) + " " + N(r.h * Scale) + " " + Hex(r.m_Colour);
        break;
      case tShape::ROUNDRECT:
        Out += "roundrect " + N(px) + " " + N(py) + " " + N(r.w * Scale) + " " + N(r.h * Scale) + " " + N(r.r * Scale) +
               " " + Hex(r.m_Colour);
        break;
      case tShape::DISC:
        Out += "disc " + N(px) + " " + N(py) + " " + N(r.r * Scale) + " " + Hex(r.m_Colour);
        break;
      case tShape::RING:
        Out += "ring " + N(px) + " " + N(py) + " " + N(r.w * Scale) + " " + N(r.r * Scale) + " " + Hex(r.m_Colour);
        break;
      case tShape::GLOW:
        // The second colour is the first with its alpha cleared.
        Out += "glow " + N(px) + " " + N(py) + " " + N(r.r * Scale) + " " + Hex(r.m_Colour) + " " +
               Hex(r.m_Colour & 0xFFFFFF00u);
        break;
    }
    // Move is added as it stands, so it must end its own line.
    Out += "\n" + Move;
  }
  return Out;
}

const tAnimalHome& HomeOf(const tAnimalTable& T, const std::string& Name) {
  for (const tAnimalHome& r : T.m_Homes)
    if (r.m_Name == Name) return r;
  // A name that matches no home gets the first one, so the table must hold at least one home.
  return T.m_Homes[0];
}

std::string Bitmap(int ID, const std::string& What, const std::string& Table) {
  const std::string Name = std::to_string(ID);
  return "# Content picture " + Name + ": " + What + ", made by quiztable --media from " + Table +
         ".\n# The build writes images/1/" + Name +
         ".ast with bmpack; the bitmap is named by the picture's id.\nbitmap \"" + Name + "\"\n  picture \"" + Name +
         ".png\"\n  format CMPR\n  filter 1\n  version 4\n";
}

// The sky of a clip: the colour a player names, and a lighter band below.
void Sky(const std::string& Name, unsigned& rTop, unsigned& rBottom) {
  if (Name == "orange") {
    rTop = 0xE8802CFFu;
    rBottom = 0xF8C880FFu;
  } else if (Name == "grey") {
    rTop = 0x7C8490FFu;
    rBottom = 0xB8BCC4FFu;
  } else if (Name == "black") {
    rTop = 0x06080EFFu;
    rBottom = 0x1C2030FFu;
  } else {
    // "blue", and any name not tested above, comes out blue.
    rTop = 0x4C9CE8FFu;
    rBottom = 0xB8DCF8FFu;
  }
}

}  // namespace

// Makes a picture and its bitmap for each animal, then a movie, a still and the still's bitmap for
// each clip. Files are keyed by picture id and assigned, so an id shared by two of them would
// leave just the later one; entries already in rFiles under other paths are kept.
void AnimalTable_Media(const tAnimalTable& T, std::map<std::string, std::string>& rFiles) {
  // The file name alone. Without a '/' the search gives npos, and adding 1 wraps to 0, which keeps
  // the whole path.
  const std::string Table = T.m_Path.substr(T.m_Path.find_last_of('/') + 1);
  for (const tAnimal& r : T.m_Animals) {
    const tAnimalHome& rHome = HomeOf(T, r.m_Home);
    const std::string ID = std::to_string(r.m_Picture);
    // The ground starts at y = 72 and the figure's feet come to 34 + 40 = 74, just inside it. At x
    // = 32 the 64 unit frame is centred in the 128 pixels.
    rFiles["images/1/" + ID + ".picture"] =
        "# Picture " + ID + "'s texture (see " + ID + ".bmpack), drawn by samplegen into the build\n# tree as " + ID +
        ".png: the " + r.m_Name + " " + rHome.m_Lives + ".\nsize 128 96\ngradient vertical " + Hex(rHome.m_Sky) + " " +
        Hex(Lighter(rHome.m_Sky)) + "\nrect 0 72 128 24 " + Hex(rHome.m_Ground) + "\n" +
        FigureCommands(r.m_Look, 32, 34, 1, false, "");
    rFiles["images/1/" + ID + ".bmpack"] = Bitmap(r.m_Picture, "the " + r.m_Name, Table);
  }
  for (const tAnimalClip& rClip : T.m_Clips) {
    const tAnimal& r = T.m_Animals[static_cast<size_t>(rClip.m_Animal)];
    const tAnimalHome& rHome = HomeOf(T, r.m_Home);
    const std::string ID = std::to_string(rClip.m_Still);
    unsigned Top = 0, Bottom = 0;
    Sky(rClip.m_Sky, Top, Bottom);
    const std::string Way = rClip.m_bRight ? "left to right" : "right to left";
    // Shared by the movie and its still, so both show the same background. The ground's top at y =
    // 104 is where the animal stands: 44 + 40 * 1.5.
    const std::string Scene = "gradient vertical " + Hex(Top) + " " + Hex(Bottom) + "\nrect 0 104 256 40 " +
                              Hex(rHome.m_Ground) + "\n";
    // The animal crosses 120 pixels in six pictures; the birds fly the other
    // way above it.
    const double X = rClip.m_bRight ? 8 : 152, Step = rClip.m_bRight ? 24 : -24;
    // Birds show dark against a day sky and light against the night.
    const std::string BirdColour = rClip.m_Sky == "black" ? "0xE8E8E8FF" : "0x202020FF";
    auto Birds = [&](const std::string& Move) {
      std::string Out;
      for (int b = 0; b < rClip.m_Birds; ++b) {
        // Birds are 12 wide and 40 apart, so they stay separate and can be counted, and every
        // second one is 9 lower. Four of them going left start at 200, 160, 120 and 80 and move 60
        // in all, so the last ends at 20, still in view.
        const double x = rClip.m_bRight ? 200 - 40 * b : 20 + 40 * b, y = 16 + 9 * (b % 2);
        Out += "roundrect " + N(x) + " " + N(y) + " 12 4 2 " + BirdColour + "\n" + Move;
      }
      return Out;
    };
    // The same figure at the same starting place as the moving one, so the still matches the
    // clip's first picture.
    const std::string Animal = FigureCommands(r.m_Look, X, 44, 1.5, !rClip.m_bRight, "");
    // The move is repeated after each shape, so that all parts of the animal travel together.
    const std::string Moving = FigureCommands(r.m_Look, X, 44, 1.5, !rClip.m_bRight, "move " + N(Step) + " 0\n");
    const std::string Counted = std::to_string(rClip.m_Birds) + (rClip.m_Birds == 1 ? " bird" : " birds");
    const std::string What = "the " + r.m_Name + " going " + Way + " under a " + rClip.m_Sky + " sky, " + Counted +
                             " flying over";
    // Shares its id with the still. The birds move by -Step / 2, half the animal's speed the other
    // way: -12 a picture when it goes right.
    rFiles["video/1/" + ID + ".movie"] = "# The clip of picture " + ID + ", asked about by a chain of " +
                                         (rClip.m_bObservation ? "observation" : "memory") + " questions: " + What +
                                         ";\n# three seconds at two pictures a second, made by quiztable --media from " +
                                         Table + ".\nsize 256 144\nrate 2\nframes 6\n" + Scene + Moving +
                                         Birds("move " + N(-Step / 2) + " 0\n");
    rFiles["images/1/" + ID + ".picture"] = "# Picture " + ID + "'s texture (see " + ID +
                                            ".bmpack), the still of its clip: " + What + ".\nsize 256 144\n" + Scene +
                                            Animal + Birds("");
    rFiles["images/1/" + ID + ".bmpack"] = Bitmap(rClip.m_Still, "the still of a clip", Table);
  }
}
