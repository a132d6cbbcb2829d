// INI files: sections of "name = value ; comment" lines, read into a tree
// that callers query by section and variable name without regard to case.
//
//   tQFIni Ini("local.ini");
//   if (tQFIni::tSection* pSection = Ini.GetSection("Local"))
//     if (tQFIni::tVariable* pVar = pSection->GetVariable("SkipLogos"))
//       bSkip = pVar->GetInteger() != 0;
//
// Lines end with LF, CR or CR LF.  Bytes up to 32 and from 128 up are blanks
// around names and values.  A value ends at ';' or the line end; quotes are
// part of it.  A later section of the same name hides an earlier one, and a
// later variable of a section hides an earlier one of the same name.  The
// tree is never written back.
#pragma once

#include <cstdint>

#include "QFList/QFPrevNext.h"

class tQFIni {
 public:
  class tVariable : public tQFPrevNext {
   public:
    tVariable(const char* pName, const char* pValue, const char* pComment);
    ~tVariable() override;

    const char* GetName() const { return m_pName; }
    const char* GetString() const { return m_pValue; }
    const char* GetComment() const { return m_pComment; }
    // Each copies its text (null stores null), releasing the old copy.
    void SetName(const char* pName);
    void SetString(const char* pValue);
    void SetComment(const char* pComment);
    // "TRUE"/"YES" 1, "FALSE"/"NO" 0 (any case); otherwise the decimal
    // number the value begins with (held to the 32-bit range), else 0.
    int32_t GetInteger() const;

    tVariable* GetNextVariable() { return static_cast<tVariable*>(GetNext()); }

   private:
    char* m_pName = nullptr;
    char* m_pComment = nullptr;
    char* m_pValue = nullptr;
  };

  class tSection : public tQFPrevNext {
   public:
    explicit tSection(const char* pName);
    ~tSection() override;

    const char* GetName() const { return m_pName; }
    // The newest variable of that name, or null.
    tVariable* GetVariable(const char* pName);
    // Makes a new variable the section's newest.
    tVariable* AddVariable(const char* pName, const char* pValue, const char* pComment);
    // The newest variable; older ones follow through GetNextVariable.
    tVariable* GetFirstVariable() { return m_pVariable; }
    tSection* GetNextSection() { return static_cast<tSection*>(GetNext()); }

   private:
    char* m_pName = nullptr;
    tVariable* m_pVariable = nullptr;
  };

  // Reads the file whole through the file chain and parses it; a file that
  // cannot be read gives an empty tree.
  explicit tQFIni(const char* pFileName);
  // An empty tree, for Parse.
  tQFIni();
  ~tQFIni();
  tQFIni(const tQFIni&) = delete;
  tQFIni& operator=(const tQFIni&) = delete;

  // Adds the sections and variables of Size bytes of INI text.
  void Parse(const char* pText, int32_t Size);

  // The newest section of that name, or null.
  tSection* GetSection(const char* pName);
  // The newest section; older ones follow through GetNextSection.
  tSection* GetFirstSection() { return m_pRootSection; }

 private:
  // Parses the text between m_pTextStart and m_pTextEnd, which must be
  // followed by a zero byte; the text is changed in place.
  void ParseText();
  // Skips blanks (but not line breaks) from p; stops at the end of the text.
  char* SkipWhiteSpace(char* p);
  // Writes a zero at p and over every blank before it, back to a line break
  // or the start of the text.
  void TerminateAndTruncateString(char* p);
  tSection* AddSection(const char* pName);

  tSection* m_pRootSection = nullptr;
  char* m_pTextStart = nullptr;
  char* m_pTextEnd = nullptr;
};

// The decimal number a text begins with, as "%d" reads it (blanks, a sign,
// digits): 0 without digits, and a number beyond 32 bits held at the limit.
int32_t QFIni_ParseInteger(const char* pText);
