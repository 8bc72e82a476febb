#pragma once
// Tells whether a SAMI file without a byte-order mark is UTF-8: every byte sequence is well-formed UTF-8,
// at least one character takes more than a byte, and the non-ASCII text is not valid in CP949 (nor in the
// system's own code page where that is another double-byte one), whose files could otherwise read as UTF-8
// by chance.

#include "platform/base/Types.h"

#include <string>

class CEkSmiUtf8Check {
 public:
  explicit CEkSmiUtf8Check(UINT uSystemCodePage);

  // Takes the file's next bytes, in order.
  void Feed(const BYTE* p, int iCount);
  // False once the bytes fed rule UTF-8 out, so the rest of the file need not be read.
  bool MayBeUtf8() const { return m_bWellFormed; }
  // The answer, after the last bytes were fed. A character cut off by the end of the file does not count
  // against UTF-8.
  bool IsUtf8();

 private:
  static constexpr int kMaxCodePages = 2;
  // A run is checked in one piece when it grows this long without a byte that ends it.
  static constexpr size_t kMaxRunBytes = size_t{1} << 20;

  void CheckRun();

  bool m_bWellFormed = true;  // no sequence so far broke UTF-8's rules
  bool m_bMultiByte = false;  // a character of two or more bytes was seen
  int m_iPending = 0;         // continuation bytes the current character still needs
  BYTE m_low = 0x80;          // the range the next continuation byte must lie in
  BYTE m_high = 0xBF;
  UINT m_codePages[kMaxCodePages] = {};  // double-byte code pages whose text the bytes may still be
  int m_iCodePages = 0;
  // Bytes from the first one above 0x7F up to the next byte below 0x40: no double-byte code page uses such
  // a byte inside a character, so a run always starts and ends on a character boundary.
  std::string m_run;
};
