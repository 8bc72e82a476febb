"""Bars and button faces. Buttons are plain copies on screen (no transparency), so each
button picture is cut from the very background it sits on and the face drawn over it."""

from canvas import (CURSOR, TEXT_HI, crop, darker, hline, lighter, rgb, rounded,
                    surface, to_image, vsource)

BAR_TOP = (50, 53, 60)
BAR_BOTTOM = (20, 21, 24)
FACE_TOP = (74, 78, 88)
FACE_BOTTOM = (46, 48, 55)
FACE_EDGE = (16, 17, 19)
DIM = (104, 108, 116)
WHITE = (255, 255, 255)

GLYPH = {"normal": TEXT_HI, "pressed": WHITE, "selected": DIM}


def bar(w, h, accent=True):
    """The dark strip of the control bar and the panels' bottom bars: an accent line on
    top, then a soft vertical gradient, the same in every column so any width of it
    lines up with its neighbours."""
    s, ctx = surface(w, h)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(vsource(0, h, [(0, BAR_TOP), (0.55, (34, 36, 41)), (1, BAR_BOTTOM)]))
    ctx.fill()
    if accent:
        hline(ctx, 0, 0, w, CURSOR)
        hline(ctx, 0, 1, w, (74, 78, 88))
    else:
        hline(ctx, 0, 0, w, (74, 78, 88))
    return s, ctx


def divider(ctx, x, y, h, shade=0.4, light=0.07):
    """A vertical groove: a dark line with a faint light line beside it."""
    ctx.rectangle(x, y, 1, h)
    ctx.set_source_rgba(0, 0, 0, shade)
    ctx.fill()
    ctx.rectangle(x + 1, y, 1, h)
    ctx.set_source_rgba(1, 1, 1, light)
    ctx.fill()


def well(ctx, x, y, w, h, r=8):
    """A recessed area that groups buttons on a bar."""
    rounded(ctx, x - 3, y - 3, w + 6, h + 6, r)
    ctx.set_source_rgba(*rgb((12, 13, 15), 0.55))
    ctx.fill()
    rounded(ctx, x - 3, y - 2, w + 6, h + 5, r)
    ctx.set_source_rgba(*rgb((255, 255, 255), 0.05))
    ctx.set_line_width(1)
    ctx.stroke()


def face(ctx, x, y, w, h, state, r=6, base=None):
    """A raised key in the normal state, lit in the accent colour when pressed, and
    sunk and dimmed when it is the current choice."""
    top, bottom = (base or (FACE_TOP, FACE_BOTTOM))
    if state == "pressed":
        top, bottom = lighter(CURSOR, 0.18), darker(CURSOR, 0.25)
    elif state == "selected":
        top, bottom = (24, 25, 28), (34, 35, 39)
    rounded(ctx, x + 0.5, y + 0.5, w - 1, h - 1, r)
    ctx.set_source_rgba(*rgb(FACE_EDGE))
    ctx.fill()
    rounded(ctx, x + 1, y + 1, w - 2, h - 2, r - 0.5)
    ctx.set_source(vsource(y + 1, h - 2, [(0, top), (1, bottom)]))
    ctx.fill()
    if state == "selected":
        # inner shadow at the top edge reads as pressed in
        hline(ctx, x + r, y + 1, w - 2 * r, (8, 8, 10))
        ctx.rectangle(x + 5, y + h - 4, w - 10, 2)
        ctx.set_source_rgba(*rgb(darker(CURSOR, 0.1)))
        ctx.fill()
    else:
        hline(ctx, x + r, y + 1, w - 2 * r, lighter(top, 0.25), 0.9)


def button_set(back, x, y, w, h, glyph, states=("normal", "pressed"), r=6, inset=1, base=None):
    """Pictures of one button in each state, cut from `back` at (x, y).

    glyph(ctx, w, h, colour, state) draws the symbol centred in a w x h box."""
    out = []
    for st in states:
        s, ctx = crop(back, x, y, w, h)
        face(ctx, inset, inset, w - 2 * inset, h - 2 * inset, st, r, base)
        glyph(ctx, w, h, GLYPH[st], st)
        out.append(to_image(s))
    return out


def plain_back(w, h, colour):
    s, ctx = surface(w, h, colour)
    return s
