"""Drawing helpers shared by every skin painter: surfaces, gradients, shapes, text,
and the conversion to the 24-bit pictures and masks the program loads."""

import math

import cairo
from PIL import Image

# The skin's own colours (RGB).
ROW = (26, 26, 26)          # list and tree rows, panel fill
LINE = (54, 54, 54)         # row separators
CURSOR = (45, 94, 172)      # focused row, selected tab, accents
TEXT = (198, 198, 198)      # normal text
TEXT_HI = (233, 233, 233)   # highlighted text, glyphs
NAVY = (8, 36, 107)         # top band
BLACK = (0, 0, 0)

# Pure red is the see-through key of translucent frames; art never uses it by accident.
COLOR_KEY = (255, 0, 0)
RECORD_RED = (222, 46, 46)

FONT = "DejaVu Sans"
FONT_CONDENSED = "DejaVu Sans Condensed"


def rgb(c, a=1.0):
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, a)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def lighter(c, t):
    return mix(c, (255, 255, 255), t)


def darker(c, t):
    return mix(c, (0, 0, 0), t)


def surface(w, h, fill=None):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(s)
    opts = cairo.FontOptions()
    opts.set_antialias(cairo.ANTIALIAS_GRAY)
    opts.set_hint_style(cairo.HINT_STYLE_FULL)
    opts.set_hint_metrics(cairo.HINT_METRICS_ON)
    ctx.set_font_options(opts)
    if fill is not None:
        ctx.set_source_rgba(*rgb(fill))
        ctx.paint()
    return s, ctx


def vgradient(ctx, x, y, w, h, stops):
    """Fill a rectangle with a vertical gradient; stops are (offset, colour)."""
    g = cairo.LinearGradient(0, y, 0, y + h)
    for off, c in stops:
        g.add_color_stop_rgba(off, *rgb(c))
    ctx.rectangle(x, y, w, h)
    ctx.set_source(g)
    ctx.fill()


def vsource(y, h, stops, alpha=1.0):
    g = cairo.LinearGradient(0, y, 0, y + h)
    for off, c in stops:
        g.add_color_stop_rgba(off, *rgb(c, alpha))
    return g


def rounded(ctx, x, y, w, h, r, top=True, bottom=True):
    """Path of a rectangle with rounded corners (optionally only top or bottom)."""
    rt = r if top else 0
    rb = r if bottom else 0
    ctx.new_sub_path()
    ctx.move_to(x + rt, y)
    ctx.line_to(x + w - rt, y)
    if rt:
        ctx.arc(x + w - rt, y + rt, rt, -math.pi / 2, 0)
    ctx.line_to(x + w, y + h - rb)
    if rb:
        ctx.arc(x + w - rb, y + h - rb, rb, 0, math.pi / 2)
    ctx.line_to(x + rb, y + h)
    if rb:
        ctx.arc(x + rb, y + h - rb, rb, math.pi / 2, math.pi)
    ctx.line_to(x, y + rt)
    if rt:
        ctx.arc(x + rt, y + rt, rt, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def fill_rgb(ctx, c, a=1.0):
    ctx.set_source_rgba(*rgb(c, a))
    ctx.fill()


def line(ctx, x0, y0, x1, y1, c, width=1.0, a=1.0):
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.set_line_width(width)
    ctx.set_source_rgba(*rgb(c, a))
    ctx.stroke()


def hline(ctx, x, y, w, c, a=1.0):
    """A crisp one-pixel horizontal line covering pixel row y."""
    ctx.rectangle(x, y, w, 1)
    ctx.set_source_rgba(*rgb(c, a))
    ctx.fill()


def font(ctx, size, bold=True, face=FONT):
    ctx.select_font_face(face, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def text_width(ctx, text):
    return ctx.text_extents(text).x_advance


def text_centered(ctx, text, cx, cy, c, size, bold=True, face=FONT, max_width=None):
    """Draw text centred on (cx, cy) on whole pixels, shrinking it to max_width if given."""
    font(ctx, size, bold, face)
    while max_width and text_width(ctx, text) > max_width and size > 7:
        size -= 0.5
        font(ctx, size, bold, face)
    ext = ctx.text_extents(text)
    fe = ctx.font_extents()
    x = round(cx - ext.x_advance / 2)
    # centre the cap height rather than the full ascent, so words sit optically centred
    cap = ctx.text_extents("H").height
    y = round(cy + cap / 2)
    ctx.move_to(x, y)
    ctx.set_source_rgba(*rgb(c))
    ctx.show_text(text)
    return fe


def text_at(ctx, text, x, cy, c, size, bold=True, face=FONT):
    font(ctx, size, bold, face)
    cap = ctx.text_extents("H").height
    ctx.move_to(round(x), round(cy + cap / 2))
    ctx.set_source_rgba(*rgb(c))
    ctx.show_text(text)


def to_image(s):
    """Opaque RGB picture of a surface (transparent areas become black)."""
    s.flush()
    w, h = s.get_width(), s.get_height()
    img = Image.frombuffer("RGBA", (w, h), bytes(s.get_data()), "raw", "BGRA", s.get_stride(), 1)
    return _no_key(img.convert("RGB"))


def _no_key(img):
    """Nudge any pixel that equals the colour key so nothing turns into a hole by accident."""
    data = img.getdata()
    if COLOR_KEY not in set(data):
        return img
    img.putdata([(254, 0, 0) if p == COLOR_KEY else p for p in data])
    return img


def crop(s, x, y, w, h):
    """A new surface holding a copy of part of another (the background behind a button)."""
    out, ctx = surface(w, h)
    ctx.set_source_surface(s, -x, -y)
    ctx.paint()
    return out, ctx


def masked(s, back=ROW, threshold=0.08):
    """Split a transparent drawing into the picture and mask of a masked icon.

    The mask is white where the background stays and black where the icon covers it;
    the picture is black wherever the mask is white, and elsewhere the drawing blended
    over the background the icon is drawn on, so its soft edges match that background."""
    s.flush()
    w, h = s.get_width(), s.get_height()
    raw = Image.frombuffer("RGBA", (w, h), bytes(s.get_data()), "raw", "BGRA", s.get_stride(), 1)
    pic, mask = [], []
    for r, g, b, a in raw.getdata():  # cairo keeps colours premultiplied by alpha
        alpha = a / 255.0
        if alpha < threshold:
            pic.append((0, 0, 0))
            mask.append((255, 255, 255))
            continue
        out = (round(r + back[0] * (1 - alpha)),
               round(g + back[1] * (1 - alpha)),
               round(b + back[2] * (1 - alpha)))
        # a black icon pixel would read as background through OR; keep it visible
        if out == (0, 0, 0):
            out = (1, 1, 1)
        pic.append(out)
        mask.append((0, 0, 0))
    pimg = Image.new("RGB", (w, h))
    pimg.putdata(pic)
    mimg = Image.new("RGB", (w, h))
    mimg.putdata(mask)
    return _no_key(pimg), mimg
