#pragma once
// SAMI subtitles: caption classes from the STYLE block and timed texts from the SYNC blocks,
// answering which text is shown at a given time for the selected class.

#include "platform/base/Types.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class CEkLanguage;
class CEkSmiTextStore;

class CEkSmi2 {
 public:
  static constexpr int kMaxClasses = 100;
  static constexpr int kMaxEntries = 10000;
  static constexpr int kTextCapacity = 2000;  // what the movie player passes to GetText

  // One caption class; record 0 is always the built-in "NONE".
  struct ClassRecord {
    std::u16string m_strCode;  // style selector without its '.', lower case (krcc)
    std::u16string m_strName;  // display name
    std::u16string m_strLang;  // language tag (ko-kr)
    std::u16string m_strFont;  // font face from the language table
    int m_iCodePage = 0;       // text code page of the class; 0 = unknown
  };

  // One rule of a style sheet, both parts lower-cased.
  struct StyleRule {
    std::u16string m_strSelector;  // ".krcc" or "p"
    std::u16string m_strBody;      // "{ name:korean; ... }", braces included
  };

  CEkSmi2();
  virtual ~CEkSmi2();
  CEkSmi2(const CEkSmi2&) = delete;
  CEkSmi2& operator=(const CEkSmi2&) = delete;

  // 1 on success, 0 when the file cannot be opened. Replaces the whole content.
  int Load(LPCWSTR path);
  // Writes the text shown at iTimeMs for the current class (cut to capacity) and returns true when
  // the entry found differs from the one found by the previous call.
  bool GetText(int iTimeMs, WCHAR* pText, int iCapacity = kTextCapacity);
  void CycleClass(int iDirection);
  LPCWSTR GetClassName() const;
  LPCWSTR GetClassFont() const;
  void Clear();

  int GetClassCount() const { return m_iClassCount; }
  int GetCurrentClass() const { return m_iCurClass; }
  const ClassRecord* GetClassRecord(int index) const;
  // -1 before the first load.
  int GetEntryCount() const { return m_iEntryCount; }
  int GetEntryStart(int index) const;
  int GetEntryClass(int index) const;
  // Empty for an index out of range.
  std::u16string GetEntryText(int index) const;

  // Parses one rule from the front of the text; returns the characters consumed and whether a rule
  // (selector and body) was found.
  static int ParseStyleRule(std::u16string_view text, StyleRule* pRule, bool* pFound);
  // Joins a fragment to an entry text: a space between unless the fragment starts with a line feed.
  static void AppendText(std::u16string& old, std::u16string_view fragment);

 private:
  void ResetNone();
  void ParseStyle(const std::u16string& text, CEkLanguage& lang);

  std::array<ClassRecord, kMaxClasses> m_classes;  // caption classes; [0] is "NONE"
  int m_iCurClass = 0;                             // selected class index
  int m_iClassCount = 0;                           // records in use
  std::unique_ptr<CEkSmiTextStore> m_pEntries;     // start times, classes and texts (at most 10000)
  int m_iCurEntry = -1;                            // index found by the last GetText
  int m_iEntryCount = -1;                          // entries in use; -1 before the first load
};
