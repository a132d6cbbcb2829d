// Asset packages (".ast") from readable descriptions, and back.
//
//   std::vector<uint8_t> Bytes;
//   std::string Error;
//   if (!AstPack_Build(Text, Bytes, Error)) ...      // "line 3: ..." on a fault
//   std::string Again = AstPack_List(Bytes);          // the description form
//
// A description is read line by line; '#' starts a comment outside quotes.
// Numbers are decimal (a leading '-' allowed) or hexadecimal with "0x".  A
// four-character id is written as its four characters (MTRL) or as a number
// with "0x".  Texts are quoted, with the escapes \\ \" \n \t \r \0 and \xHH.
// Everything is written in the order given; a size or count that a line does
// not give is worked out when the part it measures ends.
//
//   set QFAS|SAFQ [version=1] [count=N] [setf=ID]
//       A set: "QFAS" writes big-endian words, "SAFQ" little-endian ones.
//       count, when given, is written in place of the number of records.
//   asset TYPE "name" [version=1] [mask=N] [unused=N] [word=N] [datasize=N] [chunksize=N]
//   append TYPE "name" ...             (the same; an 'APP@' record)
//   ref TYPE "name" parent="name" [flags=N] ...   (a 'REF@' record; its data
//       lines are the reference data)
//       A record.  version is the low 16 bits of the version word, unused
//       bits 16-23, mask the platform mask in bits 24-31; word gives the whole
//       word.  datasize and chunksize replace the sizes worked out.
//       Readers ignore a reference record's two size words (they are written
//       as the data's size and 0): its reference data is what the type's
//       reference loader reads, and the next record follows it.  A model
//       ('MDL' and a zero byte, written 0x4d444c00) reads a stack size word
//       and that many matrices of 16 floats; no other type reads any.
//   chunk TYPE [id=0] [version=1] [size=N]
//       A chunk entry of the record; the data lines after it are its data.
//   tail
//       The data lines after it end the record's chunk data without an entry.
//   raw
//       Ends the record; the data lines after it are written as they stand.
//
// Data lines, each adding to the current record, chunk, tail or raw part:
//   u8|s8|u16|s16|u32|s32 N...   integers in the set's byte order
//   f32 X...                     floats (0x... gives the bits)
//   id ID...                     four-character ids as words
//   str "text"                   text, a zero byte, zero padding to 4 bytes
//   cstr "text"                  text and a zero byte
//   text "text"                  the text's bytes only
//   bytes HH...                  bytes in hexadecimal
//   file "path"                  a file's bytes (relative to the description)
//
// A variable block (version 2) as data:
//   vars [locals=N] [space=N] [strings=N]
//   inherit ID TYPE VALUE... [count=N]     a value for a variable of the parent
//   var TYPE NAME ID [flags=N] [flagword=N] [count=N] VALUE...
// TYPE is one of conststring integer float vector2 vector3 vector4 matrix22
// matrix33 matrix43 matrix44 data intarray stringarray box string, or a type
// number, whose values are then written as they stand (as words, with no
// count word).  A named type takes its own number of values (any number for
// data, intarray and stringarray, which get their count word unless count=
// gives it).  Values are integers, floats or quoted texts by type; NAME is a
// quoted text; a text may be given as @N instead, an offset into the string
// data.  flags gives the flag bits beside the type, flagword the whole word.
// Texts go into the string data in order: inherited texts first, then each
// local variable's name and texts.  The header's counts are worked out unless
// given.  Data lines after the variables follow the block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the package that a description describes.  BaseDir is where "file"
// lines are found.  False with "line N: ..." in Error on a fault.
bool AstPack_Build(const std::string& Text, std::vector<uint8_t>& Out, std::string& Error,
                   const std::string& BaseDir = std::string());

// The description of a package's bytes, which AstPack_Build turns into the
// same bytes.  Sets, records, chunks and the variable blocks of 'ASTX', 'AMTX'
// and 'AVEC' records are shown as such where they are well formed; anything
// else is shown as bytes.  Records are read as the engine reads them, a
// reference record's sizes included.
std::string AstPack_List(const std::vector<uint8_t>& Bytes);
