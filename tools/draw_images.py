#!/usr/bin/env python3
"""Draws the program's images and writes them into ui/res/.

    python3 tools/draw_images.py [--out DIR]

magnifier.bmp  48 x 48, 24 bits per pixel, on white: the picture the user drags onto a window.
ulmora.ico     one 32 x 32 image, 8 bits per pixel with a 256-colour table and an AND mask:
               the program's icon.
ulmora_icon.dib  the same image without the icon file's 22-byte directory. The resource script
               stores it as the icon image itself, so that its id can be the fixed 30001 the
               icon group names (an ICON statement numbers images on its own).
ulmora_sending.ico, ulmora_sending_icon.dib  the same icon with a green round mark and a white
               arrow at its lower right: the notification-area icon while the lines go out.

Standard library only, so anyone can redraw them; the results are committed, so a build needs
no image tools. The drawing is plain geometry: every shape is a signed distance (negative
inside), each pixel is sampled on an 8 x 8 grid and averaged, which gives smooth edges.
"""

import argparse
import math
import os
import struct

SUPERSAMPLE = 8

WHITE = (255, 255, 255)


# ---------------------------------------------------------------------------------------------
# Geometry and colour helpers

def mix(a, b, t):
    """Blend colour a toward b by t (0..1)."""
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def smooth(edge0, edge1, x):
    t = max(0.0, min(1.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3.0 - 2.0 * t)


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def rounded_box(lx, ly, half_w, half_h, radius):
    """Distance to a box centred on the origin with rounded corners."""
    qx = abs(lx) - half_w + radius
    qy = abs(ly) - half_h + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - radius


def ellipse(lx, ly, a, b):
    """Approximate distance to an ellipse with semi-axes a, b (good enough near the edge)."""
    k = math.hypot(lx / a, ly / b)
    if k == 0.0:
        return -min(a, b)
    return (k - 1.0) * min(a, b)


def rotate(px, py, cx, cy, degrees):
    """The point in a frame centred on (cx, cy) and turned by degrees (clockwise on screen)."""
    a = math.radians(degrees)
    dx, dy = px - cx, py - cy
    return dx * math.cos(a) + dy * math.sin(a), -dx * math.sin(a) + dy * math.cos(a)


def along(px, py, x0, y0, x1, y1):
    """Position along the segment from (x0, y0) to (x1, y1) (u, in pixels) and across it (v)."""
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    dx, dy = px - x0, py - y0
    return dx * ux + dy * uy, -dx * uy + dy * ux, length


def render(width, height, shade):
    """Samples shade(x, y) -> (rgb, covered) on a fine grid.

    Returns rows of (rgb, coverage): rgb is the mean over the covered samples, coverage the
    fraction of samples that were covered.
    """
    rows = []
    step = 1.0 / SUPERSAMPLE
    for y in range(height):
        row = []
        for x in range(width):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    rgb = shade(x + (sx + 0.5) * step, y + (sy + 0.5) * step)
                    if rgb is None:
                        continue
                    covered += 1
                    for i in range(3):
                        total[i] += rgb[i]
            n = SUPERSAMPLE * SUPERSAMPLE
            if covered:
                rgb = tuple(int(round(c / covered)) for c in total)
            else:
                rgb = (0, 0, 0)
            row.append((rgb, covered / n))
        rows.append(row)
    return rows


# ---------------------------------------------------------------------------------------------
# The magnifier: a pale-blue lens in a steel-blue rim, a white highlight at the upper left, and a
# gold collar with a brown grip running to the lower right.

LENS_X, LENS_Y = 19.0, 19.0
GLASS_R = 12.4
RIM_R = 15.4
HANDLE_FROM = (LENS_X, LENS_Y)
HANDLE_TO = (42.9, 42.9)            # rounded end of the grip
NECK_END, COLLAR_END = 18.6, 23.6    # distances from the lens centre along the handle


def handle_halfwidth(u):
    if u < NECK_END:
        return 2.3
    if u < COLLAR_END:
        return 3.7
    return 3.9


def handle_distance(px, py):
    u, v, length = along(px, py, *HANDLE_FROM, *HANDLE_TO)
    if u < RIM_R - 1.5:
        return 1e9, u, v
    end = u - length                    # past the rounded end, a half circle
    if end > 0:
        return math.hypot(end, v) - handle_halfwidth(u), u, v
    return abs(v) - handle_halfwidth(u), u, v


def cylinder(base, light, dark, v, halfwidth):
    """Shading across a round bar lit from the upper left (v < 0 is the lit side)."""
    t = v / halfwidth
    if t < -0.25:
        return mix(light, base, (t + 1.0) / 0.75)
    return mix(base, dark, (t + 0.25) / 1.25)


def magnifier_shade(px, py):
    colour = WHITE

    # A soft shadow to the lower right lifts the drawing off the white ground.
    sx, sy = px - 1.6, py - 1.6
    shadow = min(circle(sx, sy, LENS_X, LENS_Y, RIM_R), handle_distance(sx, sy)[0])
    colour = mix(colour, (200, 205, 215), (1.0 - smooth(-0.5, 1.8, shadow)) * 0.55)

    hd, u, v = handle_distance(px, py)
    if hd < 0:
        hw = handle_halfwidth(u)
        if u < NECK_END:
            colour = cylinder((214, 160, 40), (250, 222, 130), (150, 100, 20), v, hw)
        elif u < COLLAR_END:
            colour = cylinder((232, 182, 48), (255, 238, 150), (160, 110, 18), v, hw)
            # Two grooves round the collar.
            for groove in (NECK_END + 1.6, COLLAR_END - 1.6):
                colour = mix(colour, (130, 90, 20), (1.0 - smooth(0.25, 0.65, abs(u - groove))) * 0.7)
        else:
            colour = cylinder((128, 72, 32), (190, 124, 68), (70, 36, 14), v, hw)
        if hd > -0.8:
            colour = mix(colour, (72, 44, 16), 0.55)

    d = circle(px, py, LENS_X, LENS_Y, RIM_R)
    if d < 0:
        r = math.hypot(px - LENS_X, py - LENS_Y)
        # Light from the upper left across the whole lens.
        lit = ((px - LENS_X) + (py - LENS_Y)) / (2.0 * RIM_R)
        if r > GLASS_R:
            colour = mix((120, 160, 205), (48, 78, 128), lit + 0.5)
            if d > -0.7 or r < GLASS_R + 0.6:
                colour = mix(colour, (36, 58, 100), 0.5)
        else:
            colour = mix((222, 240, 252), (150, 198, 236), lit + 0.55)
            # The highlight: a white streak along the upper-left edge and a small spot below it.
            hx, hy = rotate(px, py, LENS_X - 5.6, LENS_Y - 5.6, 45.0)
            streak = ellipse(hx, hy, 1.9, 4.8)
            hx, hy = rotate(px, py, LENS_X - 2.0, LENS_Y - 8.0, 45.0)
            spot = circle(hx, hy, 0.0, 0.0, 1.2)
            glow = 1.0 - smooth(-0.6, 0.5, min(streak, spot))
            colour = mix(colour, WHITE, glow)
    return colour


# ---------------------------------------------------------------------------------------------
# The icon: a blue tile turned slightly, with yellow corners and a pale panel, and a yellow pencil
# with a red end lying across it from the upper right.

TILE_X, TILE_Y = 14.6, 17.2
TILE_HALF = 11.6
TILE_TURN = -9.0
PENCIL_END = (29.4, 2.6)     # the red end, upper right
PENCIL_TIP = (8.8, 23.2)     # the graphite point
PENCIL_HALF = 2.9


def tile_shade(px, py):
    lx, ly = rotate(px, py, TILE_X, TILE_Y, TILE_TURN)
    d = rounded_box(lx, ly, TILE_HALF, TILE_HALF, 2.0)
    if d >= 0:
        return None
    corner = (TILE_HALF - abs(lx)) + (TILE_HALF - abs(ly))
    if corner < 7.5:
        colour = mix((255, 226, 90), (236, 176, 20), (lx + ly) / (4 * TILE_HALF) + 0.5)
        if corner > 6.6:
            colour = (196, 140, 16)
        if d > -0.9:
            colour = (150, 100, 10)
        return colour
    colour = mix((72, 136, 226), (30, 78, 176), (lx + ly) / (4 * TILE_HALF) + 0.5)
    if d > -0.9:
        return (20, 48, 120)
    panel = rounded_box(lx, ly, 7.2, 7.2, 1.2)
    if panel < 0:
        colour = (238, 245, 253)
        if panel > -0.8:
            colour = (140, 172, 220)
        # Three lines of text on the panel, the last one shorter.
        for row, reach in ((-3.3, 5.0), (-0.1, 5.0), (3.1, 2.4)):
            if abs(ly - row) < 0.65 and -5.0 < lx < reach:
                colour = (150, 182, 228)
    elif panel < 0.9:
        colour = mix(colour, (18, 52, 130), 0.5)
    return colour


def pencil_shade(px, py):
    u, v, length = along(px, py, *PENCIL_END, *PENCIL_TIP)
    cone_start = length - 7.2
    lead_start = length - 2.4
    if u < 0 or u > length:
        return None
    half = PENCIL_HALF
    if u > cone_start:
        half = PENCIL_HALF * (length - u) / (length - cone_start)
    if u < 1.5:                        # round off the eraser's corners
        half = min(half, 1.5 + math.sqrt(max(0.0, 1.5 * 1.5 - (1.5 - u) ** 2)))
    if abs(v) >= half:
        return None
    edge = half - abs(v) < 0.75 or u < 0.7
    if u < 4.2:
        colour = cylinder((222, 46, 40), (250, 120, 110), (150, 20, 20), v, PENCIL_HALF)
        if edge:
            colour = (110, 16, 16)
    elif u < 6.4:
        colour = cylinder((190, 192, 204), (244, 246, 250), (116, 118, 132), v, PENCIL_HALF)
        if abs(u - 5.3) < 0.35:
            colour = mix(colour, (90, 92, 104), 0.6)
        if edge:
            colour = (70, 72, 84)
    elif u < cone_start:
        colour = cylinder((250, 202, 32), (255, 236, 120), (206, 146, 8), v, PENCIL_HALF)
        if edge:
            colour = (130, 86, 0)
    elif u < lead_start:
        colour = mix((244, 214, 164), (214, 170, 112), v / PENCIL_HALF + 0.5)
        if edge:
            colour = (140, 100, 50)
    else:
        colour = (52, 52, 60)
    return colour


def icon_shade(px, py):
    colour = pencil_shade(px, py)
    if colour is not None:
        return colour
    return tile_shade(px, py)


# The mark of the sending icon: a green disc in a white ring over the lower right quarter, with a
# white arrow pointing right, large enough to stay a clear dot at 16 x 16.
BADGE_X, BADGE_Y = 23.0, 23.0
BADGE_R = 8.6
RING = 1.4


def badge_shade(px, py):
    d = circle(px, py, BADGE_X, BADGE_Y, BADGE_R)
    if d >= 0:
        return None
    if d > -RING:
        return WHITE
    colour = mix((80, 200, 90), (20, 130, 40), ((px - BADGE_X) + (py - BADGE_Y)) / (2 * BADGE_R) + 0.5)
    # The arrow: a triangle with its point to the right.
    lx, ly = px - BADGE_X, py - BADGE_Y
    if -2.6 < lx < 3.6 and abs(ly) < (3.6 - lx) * 0.72:
        return WHITE
    return colour


def sending_icon_shade(px, py):
    colour = badge_shade(px, py)
    if colour is not None:
        return colour
    return icon_shade(px, py)


# ---------------------------------------------------------------------------------------------
# Colour reduction for the icon: median cut down to the table's free entries.

def median_cut(weighted, count):
    """weighted: {rgb: pixels}. Returns at most count colours."""
    boxes = [list(weighted.items())]

    def spread(box):
        ranges = [max(c[i] for c, _ in box) - min(c[i] for c, _ in box) for i in range(3)]
        return max(ranges), ranges.index(max(ranges))

    while len(boxes) < count:
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break
        box = max(splittable, key=lambda b: spread(b)[0] * sum(w for _, w in b))
        boxes.remove(box)
        channel = spread(box)[1]
        box.sort(key=lambda item: item[0][channel])
        half, seen, cut = sum(w for _, w in box) / 2.0, 0, 1
        for i, (_, w) in enumerate(box):
            seen += w
            if seen >= half:
                cut = max(1, min(len(box) - 1, i + 1))
                break
        boxes += [box[:cut], box[cut:]]

    palette = []
    for box in boxes:
        total = sum(w for _, w in box)
        palette.append(tuple(int(round(sum(c[i] * w for c, w in box) / total)) for i in range(3)))
    return palette


def nearest(palette, rgb):
    return min(range(len(palette)),
               key=lambda i: sum((palette[i][k] - rgb[k]) ** 2 for k in range(3)))


# ---------------------------------------------------------------------------------------------
# File writers

def bitmap_info_header(width, height, bits, image_size):
    # BITMAPINFOHEADER: 40 bytes, uncompressed, 96 dots per inch.
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 3780, 3780, 0, 0)


def write_bmp24(path, rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):                       # bottom-up
        line = bytearray()
        for rgb in row:
            line += bytes((rgb[2], rgb[1], rgb[0]))
        line += bytes(stride - len(line))
        pixels += line
    header = bitmap_info_header(width, height, 24, len(pixels))
    offset = 14 + len(header)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(file_header + header + pixels)


def write_ico8(path, dib_path, indices, opaque, palette):
    """One 32 x 32 image: colour indices, an AND mask (1 = transparent), 256 table entries."""
    size = len(indices)
    table = bytearray()
    for i in range(256):
        r, g, b = palette[i] if i < len(palette) else (0, 0, 0)
        table += bytes((b, g, r, 0))
    xor = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        xor += bytes(indices[y])
        bits = bytearray(mask_stride)
        for x in range(size):
            if not opaque[y][x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    # An icon's height counts the colour image and the mask together.
    dib = bitmap_info_header(size, size * 2, 8, len(xor) + len(mask)) + table + xor + mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    # Colour count 0 means 256 or more.
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(dib), 6 + 16)
    with open(path, "wb") as f:
        f.write(icondir + entry + dib)
    with open(dib_path, "wb") as f:
        f.write(dib)


# ---------------------------------------------------------------------------------------------

def draw_magnifier(path):
    rows = render(48, 48, magnifier_shade)
    write_bmp24(path, [[rgb for rgb, _ in row] for row in rows])


def draw_icon(path, dib_path, shade=icon_shade):
    rows = render(32, 32, shade)
    opaque = [[cov >= 0.5 for _, cov in row] for row in rows]
    weighted = {}
    for y, row in enumerate(rows):
        for x, (rgb, _) in enumerate(row):
            if opaque[y][x]:
                weighted[rgb] = weighted.get(rgb, 0) + 1
    # Entry 0 stays black: transparent pixels point at it, which leaves the screen unchanged
    # under the mask.
    palette = [(0, 0, 0)] + median_cut(weighted, 255)
    lookup = {rgb: 1 + nearest(palette[1:], rgb) for rgb in weighted}
    indices = [[lookup[rgb] if opaque[y][x] else 0 for x, (rgb, _) in enumerate(row)]
               for y, row in enumerate(rows)]
    write_ico8(path, dib_path, indices, opaque, palette)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "ui", "res"),
                        help="folder for the images (default: ui/res)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    draw_magnifier(os.path.join(args.out, "magnifier.bmp"))
    draw_icon(os.path.join(args.out, "ulmora.ico"), os.path.join(args.out, "ulmora_icon.dib"))
    draw_icon(os.path.join(args.out, "ulmora_sending.ico"), os.path.join(args.out, "ulmora_sending_icon.dib"),
              sending_icon_shade)


if __name__ == "__main__":
    main()
