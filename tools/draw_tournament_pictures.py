# Draws the three seeded tournament pictures (server/static/tournaments): a cup on a
# glowing background. Usage: python3 tools/draw_tournament_pictures.py server/static/tournaments
import math, struct, zlib, sys

W, H, S = 600, 340, 3  # size and supersampling

def png(path, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

def star(px, py, cx, cy, r):
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.42
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    inside = False
    for k in range(10):
        (x1, y1), (x2, y2) = pts[k], pts[(k + 1) % 10]
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside

def cup(px, py, cx, cy, s):
    # bowl: lower half ellipse under a rim
    x, y = (px - cx) / s, (py - cy) / s
    if -1.0 <= x <= 1.0 and -0.95 <= y <= -0.8: return "rim"
    if y > -0.8 and (x * x) / 0.9 + ((y + 0.8) ** 2) / 1.1 < 1 and y < 0.25: return "bowl"
    # handles: rings at the sides
    for sx in (-1, 1):
        d = math.hypot(x - sx * 0.95, y + 0.35)
        if 0.22 < d < 0.36 and x * sx > 0.85: return "bowl"
    if abs(x) < 0.14 and 0.2 <= y < 0.62: return "stem"
    if abs(x) < 0.55 and 0.62 <= y < 0.8: return "base"
    if abs(x) < 0.75 and 0.8 <= y < 0.95: return "base"
    return None

def picture(path, bg1, bg2, metal, shade):
    rows = []
    cx, cy, s = W / 2, H * 0.47, H * 0.36
    for j in range(H):
        row = []
        for i in range(W):
            acc = [0, 0, 0]
            for a in range(S):
                for b in range(S):
                    px, py = i + (a + 0.5) / S, j + (b + 0.5) / S
                    d = min(1.0, math.hypot(px - cx, py - cy) / (W * 0.6))
                    col = [bg1[k] * (1 - d) + bg2[k] * d for k in range(3)]
                    # rays
                    ang = math.atan2(py - cy, px - cx)
                    if math.sin(ang * 12) > 0.6:
                        col = [c * 0.92 + 255 * 0.08 for c in col]
                    part = cup(px, py, cx, cy, s)
                    if part:
                        light = 0.75 + 0.35 * max(-1, min(1, -(px - cx) / s))
                        base = shade if part in ("stem", "base") else metal
                        col = [min(255, c * light) for c in base]
                        if part == "bowl" and star(px, py, cx, cy - s * 0.3, s * 0.4):
                            col = [255, 244, 224]
                    for k in range(3):
                        acc[k] += col[k]
            row += [int(acc[k] / (S * S)) for k in range(3)]
        rows.append(row)
    png(path, rows)

out = sys.argv[1]
picture(out + "/tournament_1.png", (120, 200, 120), (40, 110, 60), (205, 127, 50), (150, 90, 35))
picture(out + "/tournament_2.png", (110, 170, 230), (35, 60, 130), (200, 205, 215), (130, 135, 150))
picture(out + "/tournament_3.png", (200, 120, 220), (90, 40, 140), (245, 184, 61), (200, 130, 20))
