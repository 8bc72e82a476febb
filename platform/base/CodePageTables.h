#pragma once
// Decoding tables of the ANSI code pages, made from the C library's converters when the layer is built
// (gen/MakeCodePageTables.cpp), so that decoding loads no converter module at run time. Code pages whose
// converter a table cannot describe (1255 and 1258 compose characters) are not among them.

namespace kestu {

inline constexpr char16_t kTableLead = 0xFFFE;         // in m_pSingle: the byte starts a two-byte sequence
inline constexpr char16_t kTableInvalid = 0xFFFF;      // the byte stands for nothing; in m_pPairs: the lead alone
inline constexpr char16_t kTableInvalidPair = 0xFFFE;  // in m_pPairs: the two bytes together stand for nothing

struct CodePageTable {
  unsigned m_uCodePage;             // 874, 932, ...; 0 ends the list
  const char16_t* m_pSingle;        // 256: the character of each byte, kTableLead or kTableInvalid
  const unsigned char* m_pLeadRow;  // 256: the row of m_pPairs of each lead byte
  const char16_t* m_pPairs;         // 256 a row: the character of a lead byte and a trail byte, or a kTable value
};

// Ends with an entry for code page 0.
extern const CodePageTable kCodePageTables[];

}  // namespace kestu
