"""Symbols drawn on buttons and icons. Each takes a cairo context, a centre and a size
(the height of the symbol's box in pixels) and draws with solid strokes that stay
legible at arm's length."""

import math

import cairo

from canvas import rgb, rounded, surface, FONT, font


def stamp(ctx, w, h, draw):
    """Draw a symbol with cut-outs on its own layer, then lay it over ctx."""
    s, t = surface(w, h)
    draw(t)
    ctx.set_source_surface(s, 0, 0)
    ctx.paint()


def cut(t):
    t.set_operator(cairo.OPERATOR_CLEAR)


def solid(t):
    t.set_operator(cairo.OPERATOR_OVER)


def plus(ctx, cx, cy, s, c, w=None):
    w = w or max(2, round(s / 5))
    h = s / 2
    ctx.rectangle(round(cx - h), round(cy - w / 2), round(2 * h), w)
    ctx.rectangle(round(cx - w / 2), round(cy - h), w, round(2 * h))
    ctx.set_source_rgba(*rgb(c))
    ctx.fill()


def minus(ctx, cx, cy, s, c, w=None):
    w = w or max(2, round(s / 5))
    h = s / 2
    ctx.rectangle(round(cx - h), round(cy - w / 2), round(2 * h), w)
    ctx.set_source_rgba(*rgb(c))
    ctx.fill()


def cross(ctx, cx, cy, s, c, w=3.0):
    h = s / 2
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(cx - h, cy - h)
    ctx.line_to(cx + h, cy + h)
    ctx.move_to(cx + h, cy - h)
    ctx.line_to(cx - h, cy + h)
    ctx.set_line_width(w)
    ctx.set_source_rgba(*rgb(c))
    ctx.stroke()


def play(ctx, cx, cy, s, c):
    h = s / 2
    # optical centre of a triangle lies left of its box centre
    x0 = cx - h * 0.75
    ctx.move_to(x0, cy - h)
    ctx.line_to(x0 + h * 1.8, cy)
    ctx.line_to(x0, cy + h)
    ctx.close_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(*rgb(c))
    ctx.fill_preserve()
    ctx.set_line_width(1.5)
    ctx.stroke()


def pause(ctx, cx, cy, s, c):
    bw = round(s * 0.3)
    gap = round(s * 0.24)
    top = round(cy - s / 2)
    rounded(ctx, round(cx - gap / 2 - bw), top, bw, round(s), 1.5)
    rounded(ctx, round(cx + gap / 2), top, bw, round(s), 1.5)
    ctx.set_source_rgba(*rgb(c))
    ctx.fill()


def stop(ctx, cx, cy, s, c, r=2.5):
    rounded(ctx, round(cx - s / 2), round(cy - s / 2), round(s), round(s), r)
    ctx.set_source_rgba(*rgb(c))
    ctx.fill()


def camera(ctx, w, h, cx, cy, s, c):
    """A still camera: body, viewfinder hump, lens."""
    def draw(t):
        bw, bh = s * 1.25, s * 0.82
        x, y = cx - bw / 2, cy - bh / 2 + s * 0.08
        rounded(t, x, y, bw, bh, s * 0.14)
        t.move_to(cx - s * 0.30, y + 1)
        t.line_to(cx - s * 0.20, y - s * 0.18)
        t.line_to(cx + s * 0.20, y - s * 0.18)
        t.line_to(cx + s * 0.30, y + 1)
        t.close_path()
        t.set_source_rgba(*rgb(c))
        t.fill()
        cut(t)
        t.arc(cx, y + bh / 2, s * 0.30, 0, 2 * math.pi)
        t.fill()
        solid(t)
        t.arc(cx, y + bh / 2, s * 0.18, 0, 2 * math.pi)
        t.set_source_rgba(*rgb(c))
        t.fill()
        cut(t)
        t.arc(x + bw - s * 0.17, y + s * 0.16, s * 0.065, 0, 2 * math.pi)
        t.fill()
    stamp(ctx, w, h, draw)


def camcorder(ctx, w, h, cx, cy, s, c):
    """A video camera: body with a lens cone on its right."""
    def draw(t):
        bw, bh = s * 0.86, s * 0.74
        x, y = cx - s * 0.62, cy - bh / 2
        rounded(t, x, y, bw, bh, s * 0.13)
        t.move_to(x + bw + s * 0.06, cy - s * 0.08)
        t.line_to(x + bw + s * 0.40, cy - s * 0.32)
        t.line_to(x + bw + s * 0.40, cy + s * 0.32)
        t.line_to(x + bw + s * 0.06, cy + s * 0.08)
        t.close_path()
        t.set_source_rgba(*rgb(c))
        t.fill()
        cut(t)
        t.arc(x + s * 0.2, y + s * 0.2, s * 0.08, 0, 2 * math.pi)
        t.fill()
    stamp(ctx, w, h, draw)


def lines(ctx, x, cy, w, s, c, count=3, bullets=True):
    """A list: rows of bars, optionally with bullets in front."""
    step = s / (count - 1) if count > 1 else 0
    th = max(2, round(s / 6))
    for i in range(count):
        y = round(cy - s / 2 + i * step - th / 2)
        if bullets:
            ctx.rectangle(round(x), y, th + 1, th)
            ctx.rectangle(round(x + th + 4), y, round(w - th - 4), th)
        else:
            ctx.rectangle(round(x), y, round(w), th)
    ctx.set_source_rgba(*rgb(c))
    ctx.fill()


def arrow(ctx, cx, cy, s, c, up=True, w=3.0):
    """A straight arrow with a chevron head."""
    d = -1 if up else 1
    h = s / 2
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.move_to(cx, cy - d * h)
    ctx.line_to(cx, cy + d * h)
    ctx.move_to(cx - h * 0.6, cy + d * h * 0.4)
    ctx.line_to(cx, cy + d * h)
    ctx.line_to(cx + h * 0.6, cy + d * h * 0.4)
    ctx.set_line_width(w)
    ctx.set_source_rgba(*rgb(c))
    ctx.stroke()


def chevron(ctx, cx, cy, s, c, direction, w=3.5):
    """An open chevron pointing 'up', 'down', 'left' or 'right'."""
    h = s / 2
    pts = {
        "up": [(-h, h / 2), (0, -h / 2), (h, h / 2)],
        "down": [(-h, -h / 2), (0, h / 2), (h, -h / 2)],
        "left": [(h / 2, -h), (-h / 2, 0), (h / 2, h)],
        "right": [(-h / 2, -h), (h / 2, 0), (-h / 2, h)],
    }[direction]
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.move_to(cx + pts[0][0], cy + pts[0][1])
    for px, py in pts[1:]:
        ctx.line_to(cx + px, cy + py)
    ctx.set_line_width(w)
    ctx.set_source_rgba(*rgb(c))
    ctx.stroke()


def triangle(ctx, cx, cy, s, c, direction):
    """A solid triangle pointing 'left' or 'right'."""
    h = s / 2
    d = 1 if direction == "right" else -1
    ctx.move_to(cx - d * h * 0.6, cy - h)
    ctx.line_to(cx + d * h * 0.7, cy)
    ctx.line_to(cx - d * h * 0.6, cy + h)
    ctx.close_path()
    ctx.set_source_rgba(*rgb(c))
    ctx.fill()


def folder(ctx, x, y, w, h, body, tab, front=None, opened=False):
    """A file folder: a back with a tab and, when opened, a front leaning forward."""
    tw = w * 0.42
    ctx.move_to(x, y + 2)
    ctx.line_to(x + 2, y)
    ctx.line_to(x + tw - 3, y)
    ctx.line_to(x + tw + 1, y + h * 0.16)
    ctx.line_to(x + w - 2, y + h * 0.16)
    ctx.line_to(x + w, y + h * 0.16 + 2)
    ctx.line_to(x + w, y + h - 2)
    ctx.line_to(x + w - 2, y + h)
    ctx.line_to(x + 2, y + h)
    ctx.line_to(x, y + h - 2)
    ctx.close_path()
    ctx.set_source_rgba(*rgb(tab))
    ctx.fill()
    top = y + h * 0.32
    if opened:
        ctx.move_to(x + w * 0.16, top)
        ctx.line_to(x + w + w * 0.08, top)
        ctx.line_to(x + w - w * 0.10, y + h)
        ctx.line_to(x, y + h)
        ctx.close_path()
    else:
        rounded(ctx, x, top, w, y + h - top, 2)
    ctx.set_source_rgba(*rgb(front or body))
    ctx.fill()


def note(ctx, cx, cy, s, c):
    """A pair of beamed music notes."""
    r = s * 0.16
    x0, x1 = cx - s * 0.28, cx + s * 0.30
    y0, y1 = cy + s * 0.30, cy + s * 0.22
    ctx.save()
    for x, y in ((x0, y0), (x1, y1)):
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(1.25, 1.0)
        ctx.arc(0, 0, r, 0, 2 * math.pi)
        ctx.restore()
    ctx.set_source_rgba(*rgb(c))
    ctx.fill()
    sw = max(2, s * 0.08)
    ctx.rectangle(x0 + r * 1.25 - sw, cy - s * 0.40, sw, y0 - (cy - s * 0.40))
    ctx.rectangle(x1 + r * 1.25 - sw, cy - s * 0.48, sw, y1 - (cy - s * 0.48))
    ctx.fill()
    ctx.move_to(x0 + r * 1.25 - sw, cy - s * 0.40)
    ctx.line_to(x1 + r * 1.25, cy - s * 0.48)
    ctx.line_to(x1 + r * 1.25, cy - s * 0.30)
    ctx.line_to(x0 + r * 1.25 - sw, cy - s * 0.22)
    ctx.close_path()
    ctx.fill()
    ctx.restore()


def check(ctx, cx, cy, s, c, w=2.5):
    h = s / 2
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.move_to(cx - h, cy)
    ctx.line_to(cx - h * 0.25, cy + h * 0.7)
    ctx.line_to(cx + h, cy - h * 0.7)
    ctx.set_line_width(w)
    ctx.set_source_rgba(*rgb(c))
    ctx.stroke()


def word(ctx, text, cx, cy, c, size):
    font(ctx, size, True, FONT)
    ext = ctx.text_extents(text)
    cap = ctx.text_extents("H").height
    ctx.move_to(round(cx - ext.x_advance / 2), round(cy + cap / 2))
    ctx.set_source_rgba(*rgb(c))
    ctx.show_text(text)


def gear(ctx, w, h, cx, cy, s, c, teeth=8):
    """A cog wheel with a hole: the settings."""
    def draw(t):
        ro, ri = s / 2, s * 0.36
        for i in range(teeth):
            a = 2 * math.pi * i / teeth
            t.save()
            t.translate(cx, cy)
            t.rotate(a)
            t.rectangle(-s * 0.09, -ro, s * 0.18, ro - ri + 1)
            t.restore()
        t.arc(cx, cy, ri + 0.5, 0, 2 * math.pi)
        t.set_source_rgba(*rgb(c))
        t.fill()
        cut(t)
        t.arc(cx, cy, s * 0.15, 0, 2 * math.pi)
        t.fill()
    stamp(ctx, w, h, draw)


def skip(ctx, cx, cy, s, c, direction):
    """Next or previous entry: a triangle against a bar."""
    h = s / 2
    d = 1 if direction == "right" else -1
    ctx.move_to(cx - d * h * 0.7, cy - h)
    ctx.line_to(cx + d * h * 0.45, cy)
    ctx.line_to(cx - d * h * 0.7, cy + h)
    ctx.close_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(*rgb(c))
    ctx.fill()
    bw = max(3, round(s * 0.18))
    x = cx + d * h * 0.5 if d > 0 else cx + d * h * 0.5 - bw
    ctx.rectangle(round(x), round(cy - h), bw, round(s))
    ctx.fill()


def info(ctx, cx, cy, s, c):
    """The letter i in a ring: facts about the file."""
    ctx.arc(cx, cy, s / 2 - 1, 0, 2 * math.pi)
    ctx.set_line_width(2.2)
    ctx.set_source_rgba(*rgb(c))
    ctx.stroke()
    ctx.arc(cx, cy - s * 0.22, s * 0.08, 0, 2 * math.pi)
    ctx.fill()
    ctx.rectangle(round(cx - s * 0.07), round(cy - s * 0.08), max(2, round(s * 0.14)), round(s * 0.36))
    ctx.fill()


def speaker(ctx, cx, cy, s, c):
    """A loudspeaker: a box with a cone."""
    h = s / 2
    ctx.move_to(cx - h, cy - h * 0.35)
    ctx.line_to(cx - h * 0.45, cy - h * 0.35)
    ctx.line_to(cx + h * 0.15, cy - h)
    ctx.line_to(cx + h * 0.15, cy + h)
    ctx.line_to(cx - h * 0.45, cy + h * 0.35)
    ctx.line_to(cx - h, cy + h * 0.35)
    ctx.close_path()
    ctx.set_source_rgba(*rgb(c))
    ctx.fill()
    ctx.set_line_width(2)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for r in (h * 0.5, h * 0.9):
        ctx.arc(cx + h * 0.2, cy, r, -0.28 * math.pi, 0.28 * math.pi)
        ctx.stroke()
