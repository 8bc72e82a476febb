/*
 * Builds a bar with three radio buttons and a text, plus a shutter, places them for the frame's
 * size and logs each click on a button with the message that brought it. The widget pointers are
 * set in Build and nulled in Clear, and Layout relies on that to know whether there is anything to
 * place.
 */
#include "tests/toolkit/SampleFrame.h"

#include "platform/gdi/Gdi.h"

void CSampleFrame::Build(HWND hWnd) {
  CEkFrameWnd::Build(hWnd);
  m_pBar = static_cast<CEkEasyIcon*>(m_pRoot->AddChild(new CEkEasyIcon(LoadBitmap(nullptr, 12003))));
  const int firstRes = 12017;
  for (int i = 0; i < 3; ++i) {
    // Each button takes three consecutive bitmaps: i = 2 uses 12023, 12024 and 12025.
    const int id = firstRes + 3 * i;
    m_pRes[i] = static_cast<CEkEasyButton*>(m_pBar->AddChild(
        new CEkEasyButton(LoadBitmap(nullptr, id), LoadBitmap(nullptr, id + 1), LoadBitmap(nullptr, id + 2))));
  }
  m_pShutter = static_cast<CEkEasyButton*>(
      m_pRoot->AddChild(new CEkEasyButton(LoadBitmap(nullptr, 12032), LoadBitmap(nullptr, 12033), nullptr)));
  m_pLabel = static_cast<CEkEasyText*>(
      m_pBar->AddChild(new CEkEasyText(u"kestu Cam 한국어", RGB(233, 233, 233), u"", 12, 700, 0, 0, 1)));
}

void CSampleFrame::Clear() {
  m_pRes[0] = m_pRes[1] = m_pRes[2] = nullptr;
  m_pShutter = nullptr;
  m_pLabel = nullptr;
  m_pBar = nullptr;
  CEkFrameWnd::Clear();
}

void CSampleFrame::Layout(int width, int height) {
  // m_pBar answers for the other pointers too, since Build and Clear set them together.
  if (!m_pBar) return;
  m_pBar->Move(0, height - 57, width, 57);
  for (int i = 0; i < 3; ++i) m_pRes[i]->Move(140 + 43 * i, 9, 38, 38);
  m_pShutter->Move(width / 2 - 20, 40, 40, 40);
  m_pLabel->Move(300, 0, 300, 57);
}

void CSampleFrame::OnClick(HWND, UINT message, int, int) {
  for (int i = 0; i < 3; ++i) {
    if (m_pPressed == m_pRes[i]) {
      m_clicks.push_back(i);
      m_clickMessages.push_back(message);
      return;
    }
  }
  if (m_pPressed == m_pShutter) {
    m_clicks.push_back(3);
    m_clickMessages.push_back(message);
  }
}
