// Content packages from a readable source, and back.
//
//   std::string Error;
//   DBPackSource Source;
//   if (DBPack_Parse(Text, Source, Error)) {
//     std::vector<uint8_t> Bytes;
//     DBPack_Write(Source, Bytes, Error);            // the package's bytes
//   }
//   std::string Back;
//   DBPack_Dump(Bytes.data(), Bytes.size(), 1, "en", Back, Error);   // the source again
//
// The source is a list of items, each a key with a value or a block:
//
//   package 1
//   language en
//   series {
//     series_id 1
//     name_string_id "Wildlife"         # a text: the tool gives it the next free string id
//     description_string_id 1001        # an explicit string id
//     light_colour_ambient 0xFF102030   # stored A, R, G, B
//     puzzle { type 0 jigsaw_level 2 picture_ids [5 6] }
//     question_ids [1 2 3]
//   }
//   string 1001 "A text of the table"
//   picture { picture_id 64 asset_file_name "images/1/64" }
//
// Records go to their sections (series, string, picture, video, stat,
// episode, fact_file, question, quiz, clue, template) in the package's order
// whatever their order in the source.  Keys are the fields of each record;
// a missing field is written as 0 (a marker as the marker word).  Texts given
// inline are numbered in ascending order after the highest explicit string
// id.  Raw values describe broken packages: "<list>.count N" and
// "<text>.length N" replace the count or length written before a list or a
// text, "<section>.count", "<section>.reserved [a b c]" and
// "<section>.marker" the section's own words, "strings.size" the text size,
// "marker" a record's closing word; "truncate N" keeps only the first N
// bytes and "append [w ...]" adds words at the end.  Floats are decimal or
// "bits:0x..." for their exact bits.  '#' starts a comment outside strings.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct DBPackItem;

struct DBPackValue {
  enum tKind { INT, FLOAT, TEXT, LIST, BLOCK };
  tKind m_Kind = INT;
  int64_t m_Int = 0;
  uint32_t m_FloatBits = 0;
  std::string m_Text;
  std::vector<DBPackValue> m_List;
  std::vector<DBPackItem> m_Block;

  // The first item of a block with that key, or null.
  const DBPackValue* Find(const std::string& Key) const;
};

struct DBPackItem {
  std::string first;  // the key
  DBPackValue second;
};

struct DBPackSource {
  int32_t m_Package = 1;
  std::string m_Language = "en";
  DBPackValue m_Root;  // a block of every item
};

bool DBPack_Parse(const std::string& Text, DBPackSource& rOut, std::string& rError);
bool DBPack_Write(const DBPackSource& Source, std::vector<uint8_t>& rOut, std::string& rError);
// Parses and writes in one step.
bool DBPack_WriteText(const std::string& Text, std::vector<uint8_t>& rOut, std::string& rError);
// The source of a package; false (with the reason) when the bytes are not a
// whole package.
bool DBPack_Dump(const uint8_t* pData, size_t Size, int32_t Package, const std::string& Language, std::string& rOut,
                 std::string& rError);
// "DB/package_%d_%s.dat".
std::string DBPack_FileName(int32_t Package, const std::string& Language);
