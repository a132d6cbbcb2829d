// Questions of every type made from a table of a series' animals, so that
// each question fits its type by construction: the compared quantities are
// the animals' own, the places are where they live, the pictures are theirs
// and the clips show what the questions about them ask.
//
//   tAnimalTable Table;
//   std::string Error;
//   if (!AnimalTable_Read("Data/DB/animals_1.animals", Table, Error)) ...
//   tAnimalOutput Out;
//   AnimalTable_Make(Table, Out);          // questions, pictures, fact files
//   AnimalTable_Media(Table, Files);       // picture and clip descriptions
//
// A table holds one record a line, its fields separated by '|' ('#' starts
// a comment, blank lines are skipped):
//
//   series ID                        the series the questions join
//   ids FIRST                        the first id of the questions made
//   pictures FIRST                   the first picture id: the animals'
//                                    pictures in order, then the clips' stills
//   home NAME | LIVES | SKY | GROUND a home, in the order the lost-animal
//                                    questions offer them: its name, the words
//                                    that complete "It lives ..." and the
//                                    colours of its pictures (0xRRGGBBAA)
//   animal NAME | CLASS | HOME | FOOD | EPISODE | LENGTH | SPEED | WEIGHT |
//          PLACE | LATITUDE | LONGITUDE | LOOK | CLUE; CLUE; CLUE
//                                    NAME as written inside a sentence
//                                    ("lion", "Arctic fox"); LENGTH in metres,
//                                    SPEED in km/h, WEIGHT in kg, '-' when not
//                                    known; PLACE where it lives in the wild;
//                                    LOOK draws its picture: SHAPE COLOUR
//                                    [FEATURE COLOUR]...; each CLUE completes
//                                    "Which animal ...?" and "It ..." without
//                                    naming it
//   factfile ID | ANIMAL             the animal's fact file (its episode's fact
//                                    sheet), written with its statistics
//   memory ANIMAL | DIRECTION | BIRDS | SKY
//   observation ANIMAL | DIRECTION | BIRDS | SKY
//                                    a clip for a chain of four memory (or
//                                    observation) questions: the animal going
//                                    "right" or "left", 1 to 4 birds flying
//                                    over, under a "blue", "orange", "grey"
//                                    or "black" sky
//
// Shapes: beast, bird, penguin, fish, eel, ray, seahorse, whale, seal,
// lizard, frog, turtle, insect, octopus, scorpion, bat.  Features: stripes,
// spots, mane, tall, hump, tusks, horns, ears, mask, belly, trunk, beak,
// ring, lure, glow, tail.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "QuizTableRecords.h"

struct tAnimalHome {
  std::string m_Name, m_Lives;
  unsigned m_Sky = 0, m_Ground = 0;
};

struct tAnimalLook {
  std::string m_Shape;
  unsigned m_Colour = 0;
  std::vector<std::pair<std::string, unsigned>> m_Features;
};

struct tAnimal {
  std::string m_Name, m_Class, m_Home, m_Food, m_Place;
  int m_Episode = 0;
  double m_Stats[3] = {-1, -1, -1};  // length m, speed km/h, weight kg; -1: not known
  double m_Latitude = 0, m_Longitude = 0;
  tAnimalLook m_Look;
  std::vector<std::string> m_Clues;
  int m_Picture = 0;
  int m_FactFile = -1;
};

struct tAnimalClip {
  bool m_bObservation = false;
  int m_Animal = 0;  // index in the table
  bool m_bRight = true;
  int m_Birds = 1;
  std::string m_Sky;
  int m_Still = 0;  // the still's picture id
};

struct tAnimalTable {
  std::string m_Path;
  int m_Series = 0;
  int m_FirstID = 0;
  int m_FirstPicture = 0;
  std::vector<tAnimalHome> m_Homes;
  std::vector<tAnimal> m_Animals;
  std::vector<tAnimalClip> m_Clips;
};

struct tAnimalOutput {
  std::vector<tQuizQuestion> m_Questions;
  // Records to add to the package source: pictures and fact files.
  std::string m_Records;
  // Picture ids each episode shows besides its own.
  std::map<int, std::vector<int>> m_EpisodePictures;
};

// Reads a table; false with "PATH:LINE: what is wrong".
bool AnimalTable_Read(const std::string& Path, tAnimalTable& rOut, std::string& rError);
// The questions and records a table makes.
void AnimalTable_Make(const tAnimalTable& Table, tAnimalOutput& rOut);
// The descriptions of its pictures and clips, by disc path ("images/1/3100.picture").
void AnimalTable_Media(const tAnimalTable& Table, std::map<std::string, std::string>& rFiles);
