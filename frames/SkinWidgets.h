#pragma once
// Building a frame's widget tree from skin bitmaps, shared by the frames.

#include "app/AppGlobals.h"
#include "platform/gdi/Gdi.h"
#include "toolkit/CEkEasyButton.h"

// Adds child to parent (which takes it over) and returns it with its own type.
template <class W>
W* AddWidget(CEkEasyWnd* parent, W* child) {
  return static_cast<W*>(parent->AddChild(child));
}

// A button from consecutive bitmap ids: normal, pressed and, when selectable, selected.
inline CEkEasyButton* AddSkinButton(CEkEasyWnd* parent, int firstId, bool selectable) {
  return AddWidget(parent, new CEkEasyButton(LoadBitmap(g_hInstance, firstId), LoadBitmap(g_hInstance, firstId + 1),
                                             selectable ? LoadBitmap(g_hInstance, firstId + 2) : nullptr));
}
