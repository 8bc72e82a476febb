"""Paints every skin bitmap and writes them as 24-bit BMP files.

Usage: generate.py RES_DIR   (writes RES_DIR/bmp/<id>.bmp and RES_DIR/bg_music.bmp)"""

import os
import sys

import frames
import icons
import panels


def all_bitmaps():
    out = {}
    for part in (icons.list_icons, frames.title_bar, frames.control_bar, frames.floating_icon,
                 frames.program_icon, frames.notice, panels.play_list_panel, panels.file_browser_panel,
                 panels.user_list_panel, panels.settings_panel, panels.media_info_panel):
        made = part()
        clash = set(made) & set(out)
        if clash:
            raise SystemExit(f"ids painted twice: {sorted(clash)}")
        out.update(made)
    return out


def main():
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    bmp_dir = os.path.join(res, "bmp")
    os.makedirs(bmp_dir, exist_ok=True)
    bitmaps = all_bitmaps()
    wanted = {f"{i}.bmp" for i in bitmaps}
    for name in os.listdir(bmp_dir):
        if name.endswith(".bmp") and name not in wanted:
            os.remove(os.path.join(bmp_dir, name))
    for i, img in sorted(bitmaps.items()):
        img.save(os.path.join(bmp_dir, f"{i}.bmp"))
    frames.music_backdrop().save(os.path.join(res, "bg_music.bmp"))
    print(f"skin: wrote {len(bitmaps)} bitmaps to {bmp_dir} and bg_music.bmp")


if __name__ == "__main__":
    main()
