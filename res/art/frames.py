"""Title bar, control bar, floating icon, the program icon and the audio backdrop."""

import math

import cairo

import glyphs
from buttons import bar, button_set, divider, face, well
from canvas import (CURSOR, RECORD_RED, FONT_CONDENSED, TEXT_HI, crop, darker, font, hline, lighter,
                    rgb, rounded, surface, text_centered, to_image, vsource)

TITLE_H = 60
TITLE_STOPS = [(0, (24, 62, 150)), (0.5, (12, 42, 118)), (1, (5, 26, 82))]
TITLE_FACE = ((44, 82, 168), (18, 48, 124))


def title_back(w):
    s, ctx = surface(w, TITLE_H)
    ctx.rectangle(0, 0, w, TITLE_H)
    ctx.set_source(vsource(0, TITLE_H, TITLE_STOPS))
    ctx.fill()
    hline(ctx, 0, 0, w, (64, 104, 196))
    hline(ctx, 0, TITLE_H - 1, w, (2, 12, 40))
    return s, ctx


def lens(ctx, cx, cy, r):
    """The program's mark: a camera lens with a blue glass and a glint."""
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb((236, 240, 248)))
    ctx.fill()
    ctx.arc(cx, cy, r * 0.78, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb((14, 22, 44)))
    ctx.fill()
    g = cairo.RadialGradient(cx - r * 0.2, cy - r * 0.2, r * 0.05, cx, cy, r * 0.58)
    g.add_color_stop_rgb(0, *rgb(lighter(CURSOR, 0.55))[:3])
    g.add_color_stop_rgb(1, *rgb(darker(CURSOR, 0.2))[:3])
    ctx.arc(cx, cy, r * 0.56, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    ctx.arc(cx - r * 0.2, cy - r * 0.22, r * 0.14, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.fill()


def title_bar():
    out = {}
    left, ctx = title_back(2000)
    lens(ctx, 30, 30, 17)
    # the word mark ends well before the version text the frame puts at x 180
    size = 22
    while _word_mark(ctx, size, draw=False) > 168:
        size -= 1
    _word_mark(ctx, size, draw=True)
    out[11000] = to_image(left)

    right, ctx = title_back(115)
    # a faint divider keeps the two window keys apart from the band
    divider(ctx, 0, 10, 40, 0.35, 0.08)
    out[11001] = to_image(right)

    def minimise(c, w, h, col, st):
        c.rectangle(14, 30, 20, 4)
        c.set_source_rgba(*rgb(col))
        c.fill()

    def close(c, w, h, col, st):
        glyphs.cross(c, w / 2, h / 2, 16, col, 3.5)

    out[11002], out[11003] = button_set(right, 6, 6, 48, 48, minimise, r=8, base=TITLE_FACE)
    # settings sits on the long background just left of the window keys; its columns are
    # all alike there, so any x past the word mark gives the same picture
    settings = lambda c, w, h, col, st: glyphs.gear(c, w, h, w / 2, h / 2, 24, col)
    out[11006], out[11007] = button_set(left, 1000, 6, 48, 48, settings, r=8, base=TITLE_FACE)
    out[11004], out[11005] = _exit_buttons(right, close)
    return out


def _word_mark(ctx, size, draw):
    """'kestu' bold in white, 'Cam' light in pale blue, from x 56; returns the end x."""
    font(ctx, size, True)
    y = round(30 + ctx.text_extents("H").height / 2)
    x = 56 + ctx.text_extents("kestu ").x_advance
    if draw:
        ctx.move_to(56, y)
        ctx.set_source_rgba(*rgb((255, 255, 255)))
        ctx.show_text("kestu")
    font(ctx, size, False)
    if draw:
        ctx.move_to(round(x), y)
        ctx.set_source_rgba(*rgb(lighter(CURSOR, 0.55)))
        ctx.show_text("Cam")
    return x + ctx.text_extents("Cam").x_advance


def _exit_buttons(right, glyph):
    """Exit lights up in a warning red, not the accent, when pressed."""
    normal = button_set(right, 60, 6, 48, 48, glyph, ("normal",), r=8, base=TITLE_FACE)[0]
    s, ctx = crop(right, 60, 6, 48, 48)
    face(ctx, 1, 1, 46, 46, "normal", 8, ((214, 70, 64), (160, 36, 34)))
    glyph(ctx, 48, 48, (255, 255, 255), "pressed")
    return normal, to_image(s)


def _resolution_label(text):
    def draw(c, w, h, col, st):
        text_centered(c, text, w / 2, h / 2, col, 12, True, FONT_CONDENSED, max_width=w - 8)
    return draw


def control_bar():
    out = {}
    # seek row: light boxes carry the dark time texts
    box, ctx = surface(70, 16)
    rounded(ctx, 0.5, 0.5, 69, 15, 3)
    ctx.set_source(vsource(0, 16, [(0, (222, 226, 218)), (1, (186, 190, 182))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((120, 124, 116)))
    ctx.set_line_width(1)
    ctx.stroke()
    out[12000] = out[12002] = to_image(box)
    seek, ctx = surface(2000, 16)
    ctx.rectangle(0, 0, 2000, 16)
    ctx.set_source(vsource(0, 16, [(0, (222, 226, 218)), (1, (186, 190, 182))]))
    ctx.fill()
    ctx.rectangle(0, 6, 2000, 4)
    ctx.set_source_rgba(*rgb((96, 100, 92)))
    ctx.fill()
    hline(ctx, 0, 10, 2000, (240, 242, 236))
    out[12001] = to_image(seek)
    thumb, ctx = surface(8, 16, (96, 100, 92))
    rounded(ctx, 0.5, 0.5, 7, 15, 2)
    ctx.set_source(vsource(0, 16, [(0, lighter(CURSOR, 0.3)), (1, darker(CURSOR, 0.2))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((20, 40, 80)))
    ctx.stroke()
    out[12101] = to_image(thumb)

    main, ctx = bar(2000, 57)
    well(ctx, 48, 9, 76, 38)
    well(ctx, 140, 9, 124, 38)
    out[12003] = to_image(main)

    action, ctx = bar(268, 57)
    divider(ctx, 0, 2, 55, 0.5, 0.06)
    # play, pause and the play list key stand on the bar itself: no empty well shows while play is hidden
    # the socket the shutter sits in
    ctx.arc(200, 28, 24, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb((10, 11, 13)))
    ctx.fill()
    ctx.arc(200, 28.5, 24, 0.1 * math.pi, 0.9 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.10)
    ctx.set_line_width(1)
    ctx.stroke()
    out[12004] = to_image(action)

    modes = ("normal", "pressed", "selected")
    photo = lambda c, w, h, col, st: glyphs.camera(c, w, h, w / 2, h / 2, 20, col)
    video = lambda c, w, h, col, st: glyphs.camcorder(c, w, h, w / 2, h / 2, 22, col)
    out[12026], out[12027], out[12028] = button_set(main, 48, 9, 38, 38, photo, modes)
    out[12029], out[12030], out[12031] = button_set(main, 86, 9, 38, 38, video, modes)
    for base_id, x, text in ((12017, 140, "QVGA"), (12020, 183, "VGA"), (12023, 226, "1.3M")):
        imgs = button_set(main, x, 9, 38, 38, _resolution_label(text), modes)
        for i, img in enumerate(imgs):
            out[base_id + i] = img

    play = lambda c, w, h, col, st: glyphs.play(c, w / 2, h / 2, 16, col)
    pause = lambda c, w, h, col, st: glyphs.pause(c, w / 2, h / 2, 16, col)
    out[12005], out[12006] = button_set(action, 56, 9, 38, 38, play)
    out[12007], out[12008] = button_set(action, 56, 9, 38, 38, pause)
    def play_list(c, w, h, col, st):
        # rows with a play mark on the last: the list that plays, not the choice among lists that the
        # panel's own list key opens
        x = round(w / 2 - 10)
        for i, width in enumerate((20, 20, 9)):
            c.rectangle(x, round(h / 2 - 8 + 7 * i), width, 3)
        c.set_source_rgba(*rgb(col))
        c.fill()
        glyphs.triangle(c, w / 2 + 6, h / 2 + 7, 10, col, "right")
    out[12040], out[12041] = button_set(action, 99, 9, 38, 38, play_list)

    # the shutter's socket holds stop while a file plays
    for base_id, inner in ((12032, "shutter"), (12034, "record"), (12036, "stop"), (12009, "halt")):
        out[base_id] = _round_key(action, inner, False)
        out[base_id + 1] = _round_key(action, inner, True)

    # while a file plays the mode well holds previous and next, and the bar's free
    # stretch the volume and the media info key
    previous = lambda c, w, h, col, st: glyphs.skip(c, w / 2, h / 2, 16, col, "left")
    following = lambda c, w, h, col, st: glyphs.skip(c, w / 2, h / 2, 16, col, "right")
    out[12042], out[12043] = button_set(main, 48, 9, 38, 38, previous)
    out[12044], out[12045] = button_set(main, 86, 9, 38, 38, following)
    info = lambda c, w, h, col, st: glyphs.info(c, w / 2, h / 2, 22, col)
    out[12046], out[12047] = button_set(main, 600, 9, 38, 38, info)
    out[12048] = _volume(main, False)
    out[12049] = _volume(main, True)
    return out


VOLUME_W = 190
VOLUME_BARS = 12


def _volume(main, lit):
    """The volume control, 190 x 38: a speaker and a row of rising bars. The program
    shows the lit picture from the left edge up to the level over the plain one."""
    s, ctx = crop(main, 300, 9, VOLUME_W, 38)
    rounded(ctx, 0.5, 0.5, VOLUME_W - 1, 37, 8)
    ctx.set_source_rgba(*rgb((12, 13, 15), 0.55))
    ctx.fill()
    glyphs.speaker(ctx, 19, 19, 18, TEXT_HI if lit else DIM_GLYPH)
    x0, x1 = VOLUME_X0, VOLUME_W - 10
    step = (x1 - x0) / VOLUME_BARS
    for i in range(VOLUME_BARS):
        bh = round(6 + 20 * (i + 1) / VOLUME_BARS)
        rounded(ctx, round(x0 + i * step) + 1, 30 - bh, round(step) - 3, bh, 1.5)
        if lit:
            ctx.set_source(vsource(30 - bh, bh, [(0, lighter(CURSOR, 0.45)), (1, CURSOR)]))
        else:
            ctx.set_source_rgba(*rgb((58, 61, 68)))
        ctx.fill()
    return to_image(s)


# where the bars start in the volume picture; the program maps taps from here
VOLUME_X0 = 40
DIM_GLYPH = (120, 124, 132)


def _round_key(action, inner, pressed):
    """Shutter, record and record-stop: one round key in the socket at (180, 8)."""
    s, ctx = crop(action, 180, 8, 40, 40)
    cx = cy = 20
    ctx.arc(cx, cy, 19.5, 0, 2 * math.pi)
    ring = [(0, (236, 238, 242)), (1, (150, 154, 162))]
    if pressed:
        ring = [(0, (170, 174, 182)), (1, (110, 114, 122))]
    ctx.set_source(vsource(0, 40, ring))
    ctx.fill()
    ctx.arc(cx, cy, 15.5, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb((22, 23, 26)))
    ctx.fill()
    if inner == "shutter":
        disc = [(0, (250, 250, 252)), (1, (200, 204, 212))]
        if pressed:
            disc = [(0, lighter(CURSOR, 0.4)), (1, CURSOR)]
        ctx.arc(cx, cy, 13, 0, 2 * math.pi)
        ctx.set_source(vsource(7, 26, disc))
        ctx.fill()
    elif inner == "record":
        ctx.arc(cx, cy, 10 if not pressed else 9, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb(RECORD_RED if not pressed else darker(RECORD_RED, 0.25)))
        ctx.fill()
    elif inner == "halt":
        glyphs.stop(ctx, cx, cy, 12 if not pressed else 11,
                    (236, 238, 242) if not pressed else lighter(CURSOR, 0.3), 2)
    else:
        glyphs.stop(ctx, cx, cy, 14 if not pressed else 12,
                    RECORD_RED if not pressed else darker(RECORD_RED, 0.25), 3)
    return to_image(s)


NOTICE_W, NOTICE_H = 420, 100
METER_X, METER_Y, METER_W, METER_H = 40, 62, 340, 18


def notice():
    """The notice over the movie area: a dark card with an accent edge, and the level
    meter the volume notice shows on it (plain and lit, lit drawn up to the level)."""
    out = {}
    s, ctx = surface(NOTICE_W, NOTICE_H, (0, 0, 0))
    rounded(ctx, 0.5, 0.5, NOTICE_W - 1, NOTICE_H - 1, 6)
    ctx.set_source(vsource(0, NOTICE_H, [(0, (40, 42, 48)), (1, (24, 25, 29))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(CURSOR))
    ctx.set_line_width(1)
    ctx.stroke()
    hline(ctx, 8, 1, NOTICE_W - 16, lighter(CURSOR, 0.35))
    out[19000] = to_image(s)
    for ident, lit in ((19001, False), (19002, True)):
        m, mctx = crop(s, METER_X, METER_Y, METER_W, METER_H)
        rounded(mctx, 0.5, 0.5, METER_W - 1, METER_H - 1, 4)
        if lit:
            mctx.set_source(vsource(0, METER_H, [(0, lighter(CURSOR, 0.45)), (1, darker(CURSOR, 0.1))]))
        else:
            mctx.set_source_rgba(*rgb((12, 13, 15)))
        mctx.fill()
        # grooves every tenth of the way read as steps
        for i in range(1, 10):
            mctx.rectangle(round(METER_W * i / 10), 2, 1, METER_H - 4)
            mctx.set_source_rgba(0, 0, 0, 0.35)
            mctx.fill()
        out[ident] = to_image(m)
    return out


def floating_icon():
    s, ctx = surface(42, 42, (0, 0, 0))
    ctx.arc(21, 21, 20.5, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb((230, 234, 242)))
    ctx.fill()
    ctx.arc(21, 21, 18.5, 0, 2 * math.pi)
    ctx.set_source(vsource(2, 38, [(0, lighter(CURSOR, 0.2)), (1, darker(CURSOR, 0.3))]))
    ctx.fill()
    # four corners turned inward: back from the full view
    ctx.set_line_width(3)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(1, 1, 1, 1)
    for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        x, y = 21 + sx * 4, 21 + sy * 4
        ctx.move_to(x + sx * 6, y)
        ctx.line_to(x, y)
        ctx.line_to(x, y + sy * 6)
        ctx.stroke()
    return {17000: to_image(s)}


def program_icon():
    s, ctx = surface(48, 48, (0, 0, 0))
    rounded(ctx, 1, 1, 46, 46, 10)
    ctx.set_source(vsource(0, 48, TITLE_STOPS))
    ctx.fill()
    lens(ctx, 24, 25, 16)
    return {101: to_image(s)}


def music_backdrop():
    """Shown behind audio playback: a dark stage with a record and a note in its centre."""
    w, h = 800, 480
    s, ctx = surface(w, h)
    g = cairo.RadialGradient(400, 240, 20, 400, 240, 520)
    g.add_color_stop_rgb(0, *rgb((28, 44, 86))[:3])
    g.add_color_stop_rgb(0.45, *rgb((12, 18, 36))[:3])
    g.add_color_stop_rgb(1, *rgb((4, 5, 9))[:3])
    ctx.set_source(g)
    ctx.paint()
    cx, cy = 400, 240
    ctx.arc(cx, cy, 118, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb((10, 11, 14)))
    ctx.fill()
    ctx.set_line_width(1)
    for r in range(50, 116, 5):
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 0.035 if r % 10 else 0.06)
        ctx.stroke()
    # a sheen across the grooves
    ctx.move_to(cx, cy)
    ctx.arc(cx, cy, 116, -0.85 * math.pi, -0.6 * math.pi)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.05)
    ctx.fill()
    ctx.arc(cx, cy, 46, 0, 2 * math.pi)
    ctx.set_source(vsource(cy - 46, 92, [(0, lighter(CURSOR, 0.15)), (1, darker(CURSOR, 0.35))]))
    ctx.fill()
    glyphs.note(ctx, cx, cy, 52, (238, 242, 250))
    ctx.arc(cx, cy, 118, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb(CURSOR, 0.5))
    ctx.set_line_width(2)
    ctx.stroke()
    # quiet level bars below the record
    for i in range(23):
        level = (math.sin(i * 0.9) * 0.5 + 0.5) * 0.7 + 0.3 * math.sin(i * 2.3) ** 2
        bh = round(6 + 26 * level)
        x = cx - 23 * 7 // 2 + i * 7
        ctx.rectangle(x, 410 - bh, 4, bh)
        ctx.set_source_rgba(*rgb(lighter(CURSOR, 0.3), 0.35))
        ctx.fill()
    return to_image(s)
