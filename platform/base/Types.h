/*
 * Defines the Windows-style integer names, handles, structures, result codes and bit-packing
 * helpers in one header. The fixed-width aliases keep 32-bit LONG and DWORD even where the
 * platform's long has 64 bits, and WCHAR is a 16-bit unit. Constants and functions are inline or
 * constexpr, so many source files can include them without duplicate definitions. Message
 * parameters are pointer-sized, while the packing helpers use only their low 32 bits.
 */
#pragma once
// The layer's basic types: the names, sizes and values the system's code relies on.

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using LANGID = WORD;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = std::int32_t;
using COLORREF = DWORD;
using ATOM = WORD;
using REFERENCE_TIME = LONGLONG;

// BOOL is a plain int, so a value such as 2 is true in a condition yet differs from TRUE in a
// comparison.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are pointers to distinct incomplete types, so that a brush cannot be passed where a window is expected.
#define KESTU_DECLARE_HANDLE(name) \
  struct name##__;                 \
  using name = name##__*
// Expands to a declaration of struct HWND__ and the alias HWND for a pointer to it. The struct is
// never defined here, so a handle can be passed around but not dereferenced.
KESTU_DECLARE_HANDLE(HWND);
KESTU_DECLARE_HANDLE(HDC);
KESTU_DECLARE_HANDLE(HBITMAP);
KESTU_DECLARE_HANDLE(HFONT);
KESTU_DECLARE_HANDLE(HBRUSH);
KESTU_DECLARE_HANDLE(HPEN);
KESTU_DECLARE_HANDLE(HRGN);
KESTU_DECLARE_HANDLE(HKEY);
KESTU_DECLARE_HANDLE(HINSTANCE);
KESTU_DECLARE_HANDLE(HCURSOR);
KESTU_DECLARE_HANDLE(HICON);
KESTU_DECLARE_HANDLE(HMONITOR);
KESTU_DECLARE_HANDLE(HMENU);
#undef KESTU_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HANDLE = void*;
using HGDIOBJ = void*;
using FARPROC = void (*)();

// Not constexpr, because reinterpret_cast is not allowed in a constant expression. The value is
// not null, so a null test does not catch it.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
// Data1 to Data3 are compared first, so the byte loop runs only when they agree.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// HRESULT values.
inline constexpr HRESULT S_OK = 0;
// Not negative, so SUCCEEDED accepts it; a caller that must tell it from S_OK has to compare the
// value.
inline constexpr HRESULT S_FALSE = 1;
// The top bit is set, so the cast to a signed 32-bit HRESULT gives a negative number, which is
// what FAILED tests.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
// The low 16 bits, 0x0057, are 87, the same number as ERROR_INVALID_PARAMETER.
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Error codes the system checks.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_MORE_DATA = 234;

inline constexpr int MAX_PATH = 260;

// Colours are 0x00BBGGRR.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  // Each byte is widened before its shift. RGB(0x12, 0x34, 0x56) gives 0x00563412, with red in the
  // lowest byte.
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
// Takes bits 16 to 31 only; on a 64-bit system the upper half of the value is ignored.
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Masking keeps a negative lo from spilling into the high half: lo -1 and hi 5 give 0x0005FFFF,
// from which GET_X_LPARAM reads -1 again. Passing through DWORD leaves the upper bits of a 64-bit
// LPARAM zero.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(lo) & 0xFFFF) | ((static_cast<DWORD>(hi) & 0xFFFF) << 16)));
}
// Client coordinates in lParam are signed 16-bit values.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lp))); }
// The primary language takes the low 10 bits and must stay below 0x400, or it would overlap sub.
// Primary 0x12 with sub 1 gives 0x0412.
constexpr WORD MAKELANGID(WORD primary, WORD sub) { return static_cast<WORD>((sub << 10) | primary); }
