#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes both programs' icons from one description of their shapes: NAME.svg and NAME-SIZE.png for
each hicolor size, with the standard library only. Run it again after changing a shape:
    python3 packaging/icons/render_icons.py
Shapes are in a 0..64 square: ("rect", x, y, w, h, radius), ("circle", cx, cy, r),
("arc", cx, cy, r, width, from_deg, to_deg) and ("poly", [(x, y), ...]), each with a colour."""
import math
import os
import struct
import zlib

SIZES = [16, 22, 24, 32, 48, 64, 128, 256]

def waves(cx, cy, side):
    """Two arcs on one side of (cx, cy), the radio's waves; side 0 is right, 180 left."""
    return [("arc", cx, cy, r, 3.2, side - 38, side + 38, "#ffffff") for r in (9, 16)]

ICONS = {
    "corvgate": [("rect", 2, 2, 60, 60, 12, "#1d4e89"),
                 ("poly", [(32, 16), (24, 56), (28, 56), (32, 36), (36, 56), (40, 56)], "#ffffff"),
                 ("circle", 32, 16, 4, "#ffd54f")] + waves(32, 16, 0) + waves(32, 16, 180),
    "corvterm": [("rect", 2, 2, 60, 60, 12, "#2e6b30"),
                 ("rect", 9, 24, 38, 30, 4, "#ffffff"),
                 ("rect", 13, 30, 22, 3.5, 1, "#2e6b30"),
                 ("rect", 13, 37, 28, 3.5, 1, "#2e6b30"),
                 ("rect", 13, 44, 16, 3.5, 1, "#2e6b30"),
                 ("circle", 46, 18, 3.5, "#ffd54f")] + [("arc", 46, 18, r, 3, 0, 90, "#ffffff") for r in (8, 13)],
}

def colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))

def inside(shape, x, y):
    kind = shape[0]
    if kind == "rect":
        _, rx, ry, w, h, r, _ = shape
        if not (rx <= x <= rx + w and ry <= y <= ry + h):
            return False
        dx = max(rx + r - x, 0, x - (rx + w - r))
        dy = max(ry + r - y, 0, y - (ry + h - r))
        return dx * dx + dy * dy <= r * r
    if kind == "circle":
        _, cx, cy, r, _ = shape
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "arc":
        _, cx, cy, r, width, start, end, _ = shape
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx))  # counter-clockwise from the right, y up
        return any(start <= a <= end for a in (angle, angle + 360, angle - 360))
    points = shape[1]
    hit = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit

def render(shapes, size, samples=4):
    rows = []
    scale = 64.0 / size
    for py in range(size):
        row = bytearray([0])  # PNG filter type 0
        for px in range(size):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    for shape in reversed(shapes):
                        if inside(shape, x, y):
                            r, g, b = colour(shape[-1])
                            total[0] += r; total[1] += g; total[2] += b; total[3] += 1
                            break
            n = samples * samples
            alpha = total[3] / n
            rgb = [round(c / total[3]) if total[3] else 0 for c in total[:3]]
            row += bytes(rgb + [round(alpha * 255)])
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))

def svg(shapes):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">']
    for shape in shapes:
        kind, fill = shape[0], shape[-1]
        if kind == "rect":
            _, x, y, w, h, r, _ = shape
            parts.append(f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{fill}"/>')
        elif kind == "circle":
            _, cx, cy, r, _ = shape
            parts.append(f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}"/>')
        elif kind == "arc":
            _, cx, cy, r, width, start, end, _ = shape
            def point(deg):
                return cx + r * math.cos(math.radians(deg)), cy - r * math.sin(math.radians(deg))
            (x1, y1), (x2, y2) = point(start), point(end)
            large = 1 if end - start > 180 else 0
            parts.append(f'  <path d="M {x1:.3f} {y1:.3f} A {r} {r} 0 {large} 0 {x2:.3f} {y2:.3f}" fill="none" '
                         f'stroke="{fill}" stroke-width="{width}"/>')
        else:
            points = " ".join(f"{x},{y}" for x, y in shape[1])
            parts.append(f'  <polygon points="{points}" fill="{fill}"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"

here = os.path.dirname(os.path.abspath(__file__))
for name, shapes in ICONS.items():
    with open(os.path.join(here, name + ".svg"), "w") as out:
        out.write(svg(shapes))
    for size in SIZES:
        with open(os.path.join(here, f"{name}-{size}.png"), "wb") as out:
            out.write(render(shapes, size))
