"""Lays every skin bitmap out on one PNG with its id and size, for review.

Usage: contact_sheet.py RES_DIR OUT.png"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

SHEET_W = 1600
PAD = 14
LABEL_H = 16
MAX_W = 1000  # very wide bars are cut, never scaled, so pixels stay true


def load(res):
    bmp_dir = os.path.join(res, "bmp")
    items = []
    for name in sorted(os.listdir(bmp_dir), key=lambda n: (len(n), n)):
        if name.endswith(".bmp"):
            items.append((name[:-4], Image.open(os.path.join(bmp_dir, name)).convert("RGB")))
    items.append(("bg_music", Image.open(os.path.join(res, "bg_music.bmp")).convert("RGB")))
    return items


def layout(items):
    x, y, row_h, places = PAD, PAD, 0, []
    for label, img in items:
        w = min(img.width, MAX_W)
        cell_w = max(w, 64)
        if x + cell_w > SHEET_W - PAD:
            x, y, row_h = PAD, y + row_h + PAD, 0
        places.append((label, img, x, y))
        x += cell_w + PAD
        row_h = max(row_h, img.height + LABEL_H)
    return places, y + row_h + PAD


def main():
    res, out = sys.argv[1], sys.argv[2]
    places, height = layout(load(res))
    sheet = Image.new("RGB", (SHEET_W, height), (92, 94, 98))
    draw = ImageDraw.Draw(sheet)
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11)
    except OSError:
        font = ImageFont.load_default()
    for label, img, x, y in places:
        part = img.crop((0, 0, min(img.width, MAX_W), img.height))
        sheet.paste(part, (x, y))
        draw.text((x, y + img.height + 2), f"{label}  {img.width}x{img.height}",
                  fill=(240, 240, 240), font=font)
    sheet.save(out)
    print(f"contact sheet: {len(places)} bitmaps in {out}")


if __name__ == "__main__":
    main()
