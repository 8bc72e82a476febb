#pragma once
// Builds rounded window outlines: a rectangle whose corners are cut along a profile of insets.

#include "platform/base/Types.h"

class CRoundRgn {
 public:
  CRoundRgn() = default;
  virtual ~CRoundRgn();
  CRoundRgn(const CRoundRgn&) = delete;
  CRoundRgn& operator=(const CRoundRgn&) = delete;

  // Row i from the top and from the bottom is narrowed by insets[i] on each side; with no insets or rows below 1,
  // the plain rectangle. The returned region belongs to the caller (who usually gives it to a window); the
  // builder keeps and later deletes only the row rectangles. At most 99 rows are used.
  HRGN Create(int x, int y, int width, int height, int rows, const int* insets);

  static constexpr int kMaxRegions = 100;

 private:
  void DeleteRows();

  HRGN m_hRgns[kMaxRegions] = {};  // every region created by the last Create; [0] is the one returned
  int m_nCount = 0;                // number of handles in use
};
