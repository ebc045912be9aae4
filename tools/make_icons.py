#!/usr/bin/env python3
"""Writes the programs' icons: simple geometric art, drawn here, no image tools needed.

    make_icons.py OUTDIR

writes OUTDIR/setup.ico, Setup's icon: 16 and 32 pixels square at 4 bits per pixel.
The Launcher's two icon groups show the same eight images (16, 32 and 48 pixels square at 8
and 32 bits per pixel, 16 and 32 pixels at 4 bits per pixel), and the program carries them
once: OUTDIR/launcher-1.bin to launcher-8.bin are the images as icon resources 1 to 8, and
OUTDIR/launcher-group.bin is the icon group directory that names them, the one directory of
both groups. The output depends on nothing but this script, so every build makes the same
bytes.
"""
import os
import struct
import sys

# The 16 colours of the classic 4-bit palette, as (red, green, blue).
PALETTE_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# (size, bits per pixel) of each program's images, in the order the icon lists them.
SETUP_IMAGES = [(32, 4), (16, 4)]
LAUNCHER_IMAGES = [(48, 32), (32, 32), (16, 32), (48, 8), (32, 8), (16, 8), (32, 4), (16, 4)]

SUPERSAMPLE = 4  # samples per pixel side for the soft edges of the 32-bit images


def setup_art(x, y):
    """A blue disc holding a white arrow that points down into a tray: an installer.

    x and y run from 0 to 1, y downwards. Returns (r, g, b) or None where transparent."""
    dx, dy = x - 0.5, y - 0.5
    if dx * dx + dy * dy > 0.47 * 0.47:
        return None
    white = (255, 255, 255)
    if abs(dx) < 0.09 and 0.18 < y < 0.52:
        return white  # the arrow's shaft
    if 0.45 <= y < 0.68 and abs(dx) < (0.68 - y) * 1.0:
        return white  # the arrow's head
    if 0.72 < y < 0.80 and abs(dx) < 0.28:
        return white  # the tray
    return (0, 0, 192)


def launcher_art(x, y):
    """A green rounded square with a white triangle pointing right: a start button."""
    margin, radius = 0.04, 0.18
    cx = min(max(x, margin + radius), 1 - margin - radius)
    cy = min(max(y, margin + radius), 1 - margin - radius)
    if (x - cx) ** 2 + (y - cy) ** 2 > radius * radius:
        return None
    if 0.34 < x < 0.76 and abs(y - 0.5) < (0.76 - x) * 0.62:
        return (255, 255, 255)
    return (0, 144, 48)


def palette_for(bpp, art):
    """The palette of an indexed image: the 4-bit one, or the colours the art uses."""
    if bpp == 4:
        return PALETTE_16
    colours = []
    steps = 64
    for j in range(steps):
        for i in range(steps):
            c = art((i + 0.5) / steps, (j + 0.5) / steps)
            if c is not None and c not in colours:
                colours.append(c)
    return [(0, 0, 0)] + colours + [(0, 0, 0)] * (256 - 1 - len(colours))


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda k: sum((a - b) ** 2 for a, b in zip(palette[k], colour)))


def sample(art, size, px, py):
    """Colour and coverage (0..1) of one pixel, from a grid of samples inside it."""
    hits, total = [], SUPERSAMPLE * SUPERSAMPLE
    for j in range(SUPERSAMPLE):
        for i in range(SUPERSAMPLE):
            c = art((px + (i + 0.5) / SUPERSAMPLE) / size, (py + (j + 0.5) / SUPERSAMPLE) / size)
            if c is not None:
                hits.append(c)
    if not hits:
        return None, 0.0
    mean = tuple(sum(c[k] for c in hits) // len(hits) for k in range(3))
    return mean, len(hits) / total


def row_bytes(bits):
    """Bytes of one bitmap row of `bits` bits, padded to a 4-byte boundary."""
    return (bits + 31) // 32 * 4


def image(art, size, bpp):
    """One icon image: BITMAPINFOHEADER, palette, colour bitmap, then the 1-bit mask;
    rows bottom-up as bitmaps store them."""
    palette = palette_for(bpp, art) if bpp <= 8 else []
    xor_rows, and_rows = [], []
    for py in reversed(range(size)):
        indices, pixels, mask = [], bytearray(), 0
        for px in range(size):
            if bpp == 32:
                colour, cover = sample(art, size, px, py)
                transparent = cover == 0.0
                r, g, b = colour if colour else (0, 0, 0)
                pixels += bytes((b, g, r, round(cover * 255)))
            else:
                colour = art((px + 0.5) / size, (py + 0.5) / size)
                transparent = colour is None
                indices.append(0 if transparent else nearest(palette, colour))
            mask = (mask << 1) | (1 if transparent else 0)
        if bpp == 8:
            pixels = bytearray(indices)
        elif bpp == 4:
            pixels = bytearray((indices[k] << 4) | indices[k + 1] for k in range(0, size, 2))
        xor_rows.append(bytes(pixels).ljust(row_bytes(size * bpp), b"\0"))
        and_rows.append(mask.to_bytes((size + 7) // 8, "big").ljust(row_bytes(size), b"\0"))
    bits = b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0, len(bits), 0, 0, 0, 0)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + colours + bits


def images(art, sizes):
    """[(size, bits per pixel, image bytes)] for each (size, bits per pixel) of `sizes`."""
    return [(size, bpp, image(art, size, bpp)) for size, bpp in sizes]


def entry_head(size, bpp, data):
    """The fields that an .ico entry and an icon group entry share: width, height, colour
    count, reserved, planes, bits per pixel, bytes of the image."""
    colour_count = 16 if bpp == 4 else 0
    return struct.pack("<BBBBHHI", size, size, colour_count, 0, 1, bpp, len(data))


def icon_file(drawn):
    """The .ico file: ICONDIR, one ICONDIRENTRY per image (ending in the image's offset in the
    file), then the images."""
    out = struct.pack("<HHH", 0, 1, len(drawn))
    offset = 6 + 16 * len(drawn)
    for size, bpp, data in drawn:
        out += entry_head(size, bpp, data) + struct.pack("<I", offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in drawn)


def group_directory(drawn, first_id):
    """An icon group resource: the header, then one entry per image (ending in the id of its
    icon resource); the images are icon resources first_id, first_id + 1, ..."""
    out = struct.pack("<HHH", 0, 1, len(drawn))
    for ident, (size, bpp, data) in enumerate(drawn, first_id):
        out += entry_head(size, bpp, data) + struct.pack("<H", ident)
    return out


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: make_icons.py OUTDIR")
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "setup.ico"), icon_file(images(setup_art, SETUP_IMAGES)))
    launcher = images(launcher_art, LAUNCHER_IMAGES)
    for ident, (_, _, data) in enumerate(launcher, 1):
        write(os.path.join(out, "launcher-%d.bin" % ident), data)
    write(os.path.join(out, "launcher-group.bin"), group_directory(launcher, 1))


if __name__ == "__main__":
    main(sys.argv)
