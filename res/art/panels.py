"""Play list and file browser bars, and the boxed panels: user list, settings, media info."""

import glyphs
from buttons import bar, button_set, plain_back
from canvas import (BLACK, CURSOR, LINE, ROW, TEXT, TEXT_HI, crop, darker, hline,
                    lighter, rgb, rounded, surface, text_centered, to_image, vsource)
from frames import TITLE_STOPS

BODY = (32, 33, 37)
EDGE = (72, 76, 86)
PILL = (18, 18, 20)
PILL_EDGE = (62, 64, 72)


def _close(back, x, y):
    word = lambda c, w, h, col, st: glyphs.word(c, "Close", w / 2, h / 2, col, 14)
    return button_set(back, x, y, 80, 30, word, r=7)


def _bar_buttons(back, table):
    """Buttons of a bottom bar: uniform columns, so every button is cut at x 0."""
    out = {}
    for base_id, draw in table:
        out[base_id], out[base_id + 1] = button_set(back, 0, 10, 56, 38, draw, r=7)
    return out


def _minus_all(c, w, h, col, st):
    glyphs.minus(c, w / 2, 12, 16, col, 3)
    glyphs.word(c, "all", w / 2, 26, col, 12)


def _list_glyph(c, w, h, col, st):
    glyphs.lines(c, w / 2 - 11, h / 2, 22, 14, col)


def _bottom_bar(first_id, buttons):
    """The bottom bar of a list panel: left part, right part, Close, then the buttons."""
    out = {}
    left, _ = bar(2000, 57)
    right, _ = bar(150, 57)
    out[first_id] = to_image(left)
    out[first_id + 1] = to_image(right)
    out[first_id + 2], out[first_id + 3] = _close(right, 49, 13)
    out.update(_bar_buttons(left, buttons))
    return out


def play_list_panel():
    return _bottom_bar(13000, [
        (13004, lambda c, w, h, col, st: glyphs.plus(c, w / 2, h / 2, 18, col, 4)),
        (13006, lambda c, w, h, col, st: glyphs.minus(c, w / 2, h / 2, 18, col, 4)),
        (13008, _minus_all),
        (13010, _list_glyph),
    ])


def _folder_up(c, w, h, col, st):
    def draw(t):
        glyphs.folder(t, w / 2 - 15, h / 2 - 7, 22, 17, col, col)
        # the arrow climbs out of the folder, with a gap cut around it
        glyphs.cut(t)
        glyphs.arrow(t, w / 2 + 10, h / 2 - 3, 18, col, True, 8)
        glyphs.solid(t)
        glyphs.arrow(t, w / 2 + 10, h / 2 - 3, 18, col, True, 3)
    glyphs.stamp(c, w, h, draw)


def _box_all(filled):
    def draw(c, w, h, col, st):
        rounded(c, 8.5, h / 2 - 6.5, 13, 13, 2.5)
        if filled:
            c.set_source_rgba(*rgb(col))
            c.fill()
            glyphs.check(c, 15, h / 2, 7, darker(CURSOR, 0.3) if st != "pressed" else CURSOR, 2.2)
        else:
            c.set_source_rgba(*rgb(col))
            c.set_line_width(1.5)
            c.stroke()
        glyphs.word(c, "All", 37, h / 2, col, 13)
    return draw


def _add_to_list(c, w, h, col, st):
    glyphs.play(c, 15, h / 2, 12, col)
    glyphs.lines(c, 25, h / 2, 20, 12, col, bullets=False)


def _sort(up):
    def draw(c, w, h, col, st):
        th = 3
        for i, lw in enumerate((18, 13, 8) if not up else (8, 13, 18)):
            c.rectangle(9, round(h / 2 - 8 + i * 7), lw, th)
        c.set_source_rgba(*rgb(col))
        c.fill()
        glyphs.arrow(c, 40, h / 2, 18, col, up, 3)
    return draw


def _page_button(up, pressed):
    """Half of a tall scroll key; the up and down halves meet to form one pill."""
    s, ctx = surface(36, 100, ROW)
    top, bottom = ((74, 78, 88), (46, 48, 55))
    if pressed:
        top, bottom = lighter(CURSOR, 0.18), darker(CURSOR, 0.25)
    y, h = (1, 98) if up else (1, 98)
    rounded(ctx, 1.5, y + 0.5, 33, h - 1, 9, top=up, bottom=not up)
    ctx.set_source_rgba(*rgb((14, 15, 17)))
    ctx.fill()
    rounded(ctx, 2, y + 1, 32, h - 2, 8.5, top=up, bottom=not up)
    ctx.set_source(vsource(y, h, [(0, top), (1, bottom)]))
    ctx.fill()
    if not up:
        hline(ctx, 2, y + 1, 32, lighter(top, 0.25), 0.6)
    glyphs.chevron(ctx, 18, 50, 16, (255, 255, 255) if pressed else TEXT_HI,
                   "up" if up else "down", 3.5)
    return to_image(s)


def file_browser_panel():
    out = _bottom_bar(16000, [
        (16004, _folder_up),
        (16006, _box_all(True)),
        (16008, _box_all(False)),
        (16010, _add_to_list),
        (16012, _sort(False)),
        (16014, _sort(True)),
    ])
    for base_id in (16016, 16020):
        out[base_id] = _page_button(True, False)
        out[base_id + 1] = _page_button(True, True)
        out[base_id + 2] = _page_button(False, False)
        out[base_id + 3] = _page_button(False, True)
    return out


def titled_box(w, h, title, glyph=None):
    """A dark card with a navy title band; the corners show the black panel behind."""
    s, ctx = surface(w, h, BLACK)
    rounded(ctx, 0.5, 0.5, w - 1, h - 1, 12)
    ctx.set_source_rgba(*rgb(BODY))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(EDGE))
    ctx.set_line_width(1)
    ctx.stroke()
    rounded(ctx, 1, 1, w - 2, 58, 11.5, bottom=False)
    ctx.set_source(vsource(1, 58, TITLE_STOPS))
    ctx.fill()
    hline(ctx, 12, 1, w - 24, (64, 104, 196))
    hline(ctx, 1, 59, w - 2, CURSOR)
    tw = 0
    if glyph:
        tw = 30
        glyph(ctx, w / 2 - _title_width(ctx, title) / 2 - 8, 30)
    text_centered(ctx, title, w / 2 + tw / 2, 30, (255, 255, 255), 20)
    return s, ctx


def _title_width(ctx, title):
    from canvas import font, text_width
    font(ctx, 20, True)
    return text_width(ctx, title)


def _pill(ctx, x, y, w, h):
    rounded(ctx, x + 0.5, y + 0.5, w - 1, h - 1, 9)
    ctx.set_source_rgba(*rgb(PILL))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(PILL_EDGE))
    ctx.set_line_width(1)
    ctx.stroke()


def _arrow_key(back, x, y, direction, pressed):
    """One end of a value pill: a chevron, lit in the accent colour when pressed."""
    s, ctx = crop(back, x, y, 38, 30)
    if pressed:
        left = direction == "left"
        ctx.save()
        rounded(ctx, 0.5, 0.5, 37, 29, 9)
        ctx.clip()
        ctx.rectangle(1 if left else 0, 1, 37, 28)
        ctx.set_source(vsource(0, 30, [(0, lighter(CURSOR, 0.18)), (1, darker(CURSOR, 0.2))]))
        ctx.fill()
        ctx.restore()
    glyphs.chevron(ctx, 19 if direction == "left" else 19, 15, 12,
                   (255, 255, 255) if pressed else TEXT_HI, direction, 3)
    return to_image(s)


def _tab_strip(ctx, x0, x1):
    """The accent rule the tabs stand on, rows 107 and 108 of a box."""
    ctx.rectangle(x0, 107, x1 - x0, 2)
    ctx.set_source_rgba(*rgb(CURSOR))
    ctx.fill()


def _tab(back, x, label):
    """A tab 90 x 38 cut from its box: its face stops above the accent rule, except
    when selected, where it is the accent colour down into the rule."""
    out = []
    for st in ("normal", "pressed", "selected"):
        s, ctx = crop(back, x, 71, 90, 38)
        if st == "selected":
            top, bottom, col = lighter(CURSOR, 0.12), CURSOR, (255, 255, 255)
            hgt = 38
        elif st == "pressed":
            top, bottom, col = (84, 88, 100), (60, 63, 72), (255, 255, 255)
            hgt = 36
        else:
            top, bottom, col = (54, 56, 63), (40, 42, 47), TEXT
            hgt = 36
        rounded(ctx, 0.5, 0.5, 89, hgt - 0.5, 8, bottom=False)
        ctx.set_source(vsource(0, hgt, [(0, top), (1, bottom)]))
        ctx.fill_preserve()
        if st != "selected":
            ctx.set_source_rgba(*rgb((20, 21, 24)))
            ctx.set_line_width(1)
            ctx.stroke()
        glyphs.word(ctx, label, 45, 18, col, 15)
        out.append(to_image(s))
    return out


def _black_close():
    return _close(plain_back(80, 30, BLACK), 0, 0)


def _list_title_glyph(ctx, x, cy):
    glyphs.lines(ctx, x - 14, cy, 20, 14, (255, 255, 255))


def user_list_panel():
    out = {}
    box, ctx = titled_box(340, 320, "Play Lists", _list_title_glyph)
    rounded(ctx, 15.5, 77.5, 309, 217, 4)
    ctx.set_source_rgba(*rgb(ROW))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((20, 20, 22)))
    ctx.stroke()
    for i in range(5):
        hline(ctx, 16, 78 + 36 * i + 35, 308, LINE)
    out[18000] = to_image(box)
    out[18001], out[18002] = _black_close()
    return out


def settings_panel():
    out = {}
    box, ctx = titled_box(340, 320, "Settings")
    _tab_strip(ctx, 12, 328)
    for y in (14, 56, 98):
        _pill(ctx, 138, 109 + y, 178, 30)
    out[14000] = to_image(box)
    # Close sits in the tab row, right of the tabs, cut from the box like them.
    out[14001], out[14002] = _close(box, 239, 74)
    out[14100], out[14101], out[14102] = _tab(box, 20, "Player")
    out[14200], out[14201], out[14202] = _tab(box, 112, "Caption")
    # right arrows take the lower ids of each row, left arrows the higher
    for row, y in enumerate((14, 56, 98)):
        for first in (14103, 14207):
            right_id = first + 4 * row
            out[right_id] = _arrow_key(box, 278, 109 + y, "right", False)
            out[right_id + 1] = _arrow_key(box, 278, 109 + y, "right", True)
            out[right_id + 2] = _arrow_key(box, 138, 109 + y, "left", False)
            out[right_id + 3] = _arrow_key(box, 138, 109 + y, "left", True)
    return out


def _page(w, h):
    s, ctx = surface(w, h, BODY)
    rounded(ctx, 0.5, -10, w - 1, h + 9.5, 8)
    ctx.set_source_rgba(*rgb(ROW))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((20, 20, 22)))
    ctx.set_line_width(1)
    ctx.stroke()
    ctx.rectangle(0, 0, w, 2)
    ctx.set_source_rgba(*rgb(CURSOR))
    ctx.fill()
    return s, ctx


def media_info_panel():
    out = {}
    box, ctx = titled_box(550, 340, "Media Info")
    _tab_strip(ctx, 10, 540)
    out[15000] = to_image(box)

    page, ctx = _page(530, 213)
    # label column and value rows, then the two stream selectors
    for y in (10, 48, 72, 96, 134, 158, 182):
        hline(ctx, 12, y + 22, 330 if y in (48, 72, 96) else 340, (36, 36, 40))
    ctx.rectangle(146, 12, 1, 192)
    ctx.set_source_rgba(*rgb((44, 44, 50)))
    ctx.fill()
    for y in (86, 163):
        _pill(ctx, 360, y, 158, 30)
    out[15001] = to_image(page)
    filt, ctx = _page(530, 213)
    rounded(ctx, 9.5, 13.5, 511, 187, 6)
    ctx.set_source_rgba(*rgb((18, 18, 20)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((44, 44, 50)))
    ctx.stroke()
    out[15002] = to_image(filt)

    # Close sits in the tab row, right of the tabs, cut from the box like them.
    out[15003], out[15004] = _close(box, 449, 74)
    files = _tab(box, 20, "File")
    filters = _tab(box, 112, "Filter")
    out[15005], out[15006], out[15007] = files
    out[15008], out[15009], out[15010] = filters
    for base_id, x, y, d in ((15011, 360, 86, "left"), (15013, 480, 86, "right"),
                             (15015, 360, 163, "left"), (15017, 480, 163, "right")):
        out[base_id] = _arrow_key(page, x, y, d, False)
        out[base_id + 1] = _arrow_key(page, x, y, d, True)
    return out
