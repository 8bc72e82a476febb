/*
 * Draws a button in the image its state bits ask for and turns mouse events into those bits. A
 * press arms the button, the pressed look follows the pointer while it stays armed, and a release
 * on an armed button with a selected image resets the siblings and selects it. Each change is
 * painted at once if there is a window.
 */
#include "toolkit/CEkEasyButton.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

CEkEasyButton::CEkEasyButton(HBITMAP hNormal, HBITMAP hPressed, HBITMAP hSelected)
    : CEkEasyIcon(hNormal), m_nState(0), m_hBmpPressed(hPressed), m_hBmpSelected(hSelected) {}

CEkEasyButton::~CEkEasyButton() {
  if (m_hBmpPressed) DeleteObject(m_hBmpPressed);
  if (m_hBmpSelected) DeleteObject(m_hBmpSelected);
}

void CEkEasyButton::Draw(HWND hWnd, HDC hDC) {
  if (!IsShown()) return;
  HDC hOwnDC = nullptr;
  if (!hDC) hDC = hOwnDC = GetDC(hWnd);
  if (!hDC) return;
  // The pressed look wins over the selection: with both bits set the pressed image is drawn. A
  // missing image falls through to the next choice.
  if ((m_nState & kPressedLook) && m_hBmpPressed)
    DrawImage(hWnd, hDC, m_hBmpPressed);
  else if ((m_nState & kSelected) && m_hBmpSelected)
    DrawImage(hWnd, hDC, m_hBmpSelected);
  else
    DrawImage(hWnd, hDC, m_hBitmap);
  CEkEasyWnd::Draw(hWnd, hDC);
  if (hOwnDC) ReleaseDC(hWnd, hOwnDC);
}

void CEkEasyButton::Repaint(HWND hWnd) {
  if (hWnd) Draw(hWnd, nullptr);
}

void CEkEasyButton::ResetSiblings(HWND hWnd) {
  // Relies on the siblings forming a closed ring, as the walk ends only on coming back to this
  // button.
  for (CEkEasyWnd* w = m_pNext; w != this; w = w->m_pNext) w->Reset(hWnd);
}

CEkEasyWnd* CEkEasyButton::HitTest(HWND hWnd, int x, int y, int event) {
  CEkEasyWnd* result = CEkEasyWnd::HitTest(hWnd, x, y, event);
  if (result == this && event == kEasyDown) {
    m_nState |= kArmed;
    if (m_hBmpPressed) {
      m_nState |= kPressedLook;
      Repaint(hWnd);
    }
  } else if (result == this && event == kEasyMove) {
    if ((m_nState & kArmed) && m_hBmpPressed) {
      m_nState |= kPressedLook;
      Repaint(hWnd);
    }
  } else if (result == this && event == kEasyUp) {
    // The armed bit shows the press began on this button, so a release after a press elsewhere
    // selects nothing.
    if ((m_nState & kArmed) && m_hBmpSelected) {
      ResetSiblings(hWnd);
      m_nState &= ~kPressedLook;
      m_nState |= kSelected;
      Repaint(hWnd);
    }
    m_nState &= ~kArmed;
    if (m_nState & kPressedLook) {
      m_nState &= ~kPressedLook;
      Repaint(hWnd);
    }
  } else if (result != this) {
    // Only a release disarms; sliding off just drops the look, so sliding back can restore it.
    if (event == kEasyUp) m_nState &= ~kArmed;
    if (m_nState & kPressedLook) {
      m_nState &= ~kPressedLook;
      Repaint(hWnd);
    }
  } else if (m_nState & kPressedLook) {
    m_nState &= ~kPressedLook;
    Repaint(hWnd);
  }
  return result;
}

void CEkEasyButton::Reset(HWND hWnd) {
  if (m_nState & (kPressedLook | kSelected)) {
    m_nState = 0;
    Repaint(hWnd);
  }
}

void CEkEasyButton::Select(HWND hWnd) {
  ResetSiblings(hWnd);
  m_nState &= ~kPressedLook;
  m_nState |= kSelected;
  Repaint(hWnd);
}
