"""Masked icons of the list and tree rows: expand glyphs, folders, check boxes,
the media file and the play marker. Rows are RGB(26, 26, 26), so soft edges are
blended over that colour."""

import glyphs
from canvas import CURSOR, TEXT_HI, lighter, masked, rgb, rounded, surface

FOLDER_BACK = (196, 140, 40)
FOLDER_BODY = (234, 180, 66)
FOLDER_FRONT = (248, 204, 100)
MARKER = (96, 160, 250)

GLYPH_W, ROW_H = 24, 36
ICON_W = 36
CHECK_W = 16


def _pair(s):
    pic, mask = masked(s)
    return pic, mask


def expander(expanded):
    s, ctx = surface(GLYPH_W, ROW_H)
    rounded(ctx, 4.5, 11.5, 15, 15, 3)
    ctx.set_source_rgba(*rgb((44, 46, 52)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((150, 152, 160)))
    ctx.set_line_width(1.5)
    ctx.stroke()
    if expanded:
        glyphs.minus(ctx, 12, 19, 9, TEXT_HI, 2)
    else:
        glyphs.plus(ctx, 12, 19, 9, TEXT_HI, 2)
    return _pair(s)


def folder(opened):
    s, ctx = surface(ICON_W, ROW_H)
    if opened:
        glyphs.folder(ctx, 4, 8, 26, 20, FOLDER_BODY, FOLDER_BACK, FOLDER_FRONT, True)
    else:
        glyphs.folder(ctx, 5, 8, 26, 20, FOLDER_BODY, FOLDER_BACK)
    return _pair(s)


def check_box(checked):
    s, ctx = surface(CHECK_W, ROW_H)
    rounded(ctx, 1, 11, 14, 14, 2.5)
    if checked:
        ctx.set_source_rgba(*rgb(lighter(CURSOR, 0.15)))
        ctx.fill()
        glyphs.check(ctx, 8, 18, 8, (255, 255, 255), 2.2)
    else:
        ctx.set_source_rgba(*rgb((16, 16, 18)))
        ctx.fill()
        rounded(ctx, 1.75, 11.75, 12.5, 12.5, 2)
        ctx.set_source_rgba(*rgb((160, 162, 170)))
        ctx.set_line_width(1.5)
        ctx.stroke()
    return _pair(s)


def media_file():
    s, ctx = surface(ICON_W, ROW_H)
    x, y, w, h, fold = 8, 5, 21, 26, 7
    ctx.move_to(x, y)
    ctx.line_to(x + w - fold, y)
    ctx.line_to(x + w, y + fold)
    ctx.line_to(x + w, y + h)
    ctx.line_to(x, y + h)
    ctx.close_path()
    ctx.set_source_rgba(*rgb((214, 218, 226)))
    ctx.fill()
    ctx.move_to(x + w - fold, y)
    ctx.line_to(x + w - fold, y + fold)
    ctx.line_to(x + w, y + fold)
    ctx.close_path()
    ctx.set_source_rgba(*rgb((150, 156, 168)))
    ctx.fill()
    glyphs.play(ctx, x + w / 2, y + h / 2 + 2, 10, CURSOR)
    return _pair(s)


def play_marker():
    s, ctx = surface(32, 35)
    glyphs.play(ctx, 16, 17.5, 16, MARKER)
    return _pair(s)


def list_icons():
    out = {}
    out[10001], out[10002] = expander(False)
    out[10003], out[10004] = expander(True)
    out[10005], out[10006] = folder(False)
    out[10007], out[10008] = folder(True)
    out[10009], out[10010] = check_box(False)
    out[10011], out[10012] = check_box(True)
    out[10013], out[10014] = folder(False)
    out[10015], out[10016] = media_file()
    out[10017], out[10018] = play_marker()
    return out
