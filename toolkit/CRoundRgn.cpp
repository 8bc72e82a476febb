#include "toolkit/CRoundRgn.h"

#include "platform/gdi/Region.h"

CRoundRgn::~CRoundRgn() { DeleteRows(); }

// The first region went to the caller, who may have handed it to a window that now owns and deletes it.
void CRoundRgn::DeleteRows() {
  for (int i = 1; i < m_nCount; ++i) DeleteObject(m_hRgns[i]);
  for (int i = 0; i < m_nCount; ++i) m_hRgns[i] = nullptr;
  m_nCount = 0;
}

HRGN CRoundRgn::Create(int x, int y, int width, int height, int rows, const int* insets) {
  DeleteRows();
  if (!insets || rows < 1) {
    m_hRgns[m_nCount++] = CreateRectRgn(x, y, x + width, y + height);
    return m_hRgns[0];
  }
  if (rows > kMaxRegions - 1) rows = kMaxRegions - 1;
  HRGN result = CreateRectRgn(0, 0, 0, 0);
  m_hRgns[m_nCount++] = result;
  for (int i = 0; i < rows; ++i) {
    HRGN row = CreateRectRgn(x + insets[i], y + i, x + width - insets[i], y + height - i);
    m_hRgns[m_nCount++] = row;
    CombineRgn(result, result, row, RGN_OR);
  }
  return result;
}
