#pragma once
// Building a frame's tree from skin bitmaps: a child attached to its parent in one step, icons by resource id,
// and buttons whose bitmaps have consecutive ids (normal, pressed and, for a selectable one, selected).

#include "platform/gdi/ResourceTable.h"
#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyIcon.h"

// The parent takes the child over; the typed pointer comes back for the frame's non-owning fields.
template <class W>
W* AddWidget(CEkEasyWnd* parent, W* child) {
  return static_cast<W*>(parent->AddChild(child));
}

inline CEkEasyIcon* AddSkinIcon(HINSTANCE instance, CEkEasyWnd* parent, int id) {
  return AddWidget(parent, new CEkEasyIcon(LoadBitmap(instance, id)));
}

inline CEkEasyButton* AddSkinButton(HINSTANCE instance, CEkEasyWnd* parent, int firstId, bool selectable) {
  return AddWidget(parent, new CEkEasyButton(LoadBitmap(instance, firstId), LoadBitmap(instance, firstId + 1),
                                             selectable ? LoadBitmap(instance, firstId + 2) : nullptr));
}
