#!/usr/bin/env python3
"""Writes content for the asset services: bundle files and the bundle manifest.

  assetpack.py bundle OUT [--kind KIND] NAME=FILE ...
      A bundle file: the 89-byte packed-file prefix (zeros), then the bundle (magic
      "VNBUNDLE", version 1, entries of name, kind and data). --kind applies to the
      entries after it (default TextFile).
  assetpack.py manifest OUT VERSION ASSET=BUNDLE[,BUNDLE...] ...
      The manifest: UTF-8 JSON {"version", "nameWithBundles"} as one LZ4 frame, using the
      lz4 command. Asset paths get "Assets/" in front when they lack it.
  assetpack.py hotupdate OUT NAME=FILE ...
      A hot-update package: the MD5 digest of the rest of the file (16 bytes), then a ZIP
      archive whose entry NAME holds FILE ("/"-separated names relative to the target).

  assetpack.py bakeresults OUT VERSION [MATERIAL=PNG ...] [--entry MATERIAL=X,Y,W,H[,SRC] ...]
               [--result COMBINED=SOURCE[,SOURCE...] ...]
      Texture-bake results (the data of a BakeResultsAsset bundle entry): source materials
      with their PNG textures, their atlas rectangles (UV units) and the combined materials.
  assetpack.py atlas OUT [--tag TAG] SPRITE=PNG[,PIVOTX,PIVOTY[,PIXELSPERUNIT]] ...
      A sprite atlas (the data of a SpriteAtlas bundle entry): the PNG images packed into one
      page in rows, tallest first, 1 pixel apart, the page as wide as the smallest power of
      two that holds them; each sprite's rectangle in pixels from the page's bottom-left
      corner. Reads 8-bit PNG images (grey, RGB, with or without alpha; not interlaced).

Entry kinds a bundle can hold: TextFile (bytes), SpriteAtlas (data: the tag, or see atlas),
BakeResultsAsset (JSON, see bakeresults), ObjectTemplate (lines "name N", "position X Y Z", "rotation QX QY QZ QW", "scale X Y Z",
"child N [X Y Z]").
"""
import base64
import hashlib
import io
import zipfile
import json
import struct
import subprocess
import sys
import zlib

PREFIX = 89


def bundle(out, args):
    kind = "TextFile"
    entries = []
    i = 0
    while i < len(args):
        if args[i] == "--kind":
            kind = args[i + 1]
            i += 2
            continue
        name, _, path = args[i].partition("=")
        if not name or not path:
            sys.exit("bad entry (NAME=FILE): " + args[i])
        with open(path, "rb") as f:
            entries.append((name, kind, f.read()))
        i += 1
    names = [e[0] for e in entries]
    if len(set(names)) != len(names):
        sys.exit("duplicate asset names")
    data = bytearray(b"VNBUNDLE" + struct.pack("<II", 1, len(entries)))
    for name, k, payload in entries:
        n, kb = name.encode("utf-8"), k.encode("utf-8")
        data += struct.pack("<I", len(n)) + n + struct.pack("<I", len(kb)) + kb
        data += struct.pack("<Q", len(payload)) + payload
    with open(out, "wb") as f:
        f.write(bytes(PREFIX) + bytes(data))


def manifest(out, version, args):
    names = {}
    for a in args:
        path, _, bundles = a.partition("=")
        if not path or not bundles:
            sys.exit("bad asset (ASSET=BUNDLE[,BUNDLE...]): " + a)
        if not path.startswith("Assets/"):
            path = "Assets/" + path
        names[path] = bundles.split(",")
    text = json.dumps({"version": version, "nameWithBundles": names}, ensure_ascii=False).encode("utf-8")
    frame = subprocess.run(["lz4", "-q", "-c", "--content-size", "-"], input=text, capture_output=True, check=True).stdout
    with open(out, "wb") as f:
        f.write(frame)


def hotupdate(out, args):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for a in args:
            name, _, path = a.partition("=")
            if not name or not path or name.startswith("/") or "\\" in name or ".." in name.split("/"):
                sys.exit("bad entry (NAME=FILE, a relative name): " + a)
            with open(path, "rb") as f:
                z.writestr(name, f.read())
    data = buf.getvalue()
    with open(out, "wb") as f:
        f.write(hashlib.md5(data).digest() + data)


def bakeresults(out, version, args):
    materials, entries, results = [], [], []
    mode = None
    for a in args:
        if a in ("--entry", "--result"):
            mode = a
            continue
        key, _, value = a.partition("=")
        if not key or not value:
            sys.exit("bad argument: " + a)
        if mode == "--entry":
            parts = value.split(",")
            if len(parts) not in (4, 5):
                sys.exit("bad entry (MATERIAL=X,Y,W,H[,SRC]): " + a)
            entries.append({"material": key, "atlasRect": [float(v) for v in parts[:4]],
                            "srcObjName": parts[4] if len(parts) == 5 else key})
            mode = None
        elif mode == "--result":
            results.append({"combinedMaterial": key, "sourceMaterials": value.split(",")})
            mode = None
        else:
            with open(value, "rb") as f:
                materials.append({"name": key, "texture": base64.b64encode(f.read()).decode("ascii")})
    with open(out, "w") as f:
        json.dump({"resVersion": int(version), "materials": materials, "materialsAndUVRects": entries,
                   "resultMaterials": results}, f)


def read_png(path):
    """(width, height, rows of RGBA bytes, top row first) of an 8-bit, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(path + ": not a PNG image")
    at, idat, header = 8, b"", None
    while at < len(data):
        (n,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if not header:
        sys.exit(path + ": no image header")
    w, h, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        sys.exit(path + ": only 8-bit grey, RGB or RGBA images without interlacing are read")
    raw, stride, rows, prev = zlib.decompress(idat), w * channels, [], bytearray(w * channels)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rgba = bytearray()
        for x in range(w):
            px = line[x * channels:(x + 1) * channels]
            if channels == 1:
                rgba += bytes([px[0], px[0], px[0], 255])
            elif channels == 2:
                rgba += bytes([px[0], px[0], px[0], px[1]])
            elif channels == 3:
                rgba += px + b"\xff"
            else:
                rgba += px
        rows.append(bytes(rgba))
    return w, h, rows


def write_png(w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def atlas(out, args):
    tag, sprites, i = None, [], 0
    while i < len(args):
        if args[i] == "--tag":
            tag = args[i + 1]
            i += 2
            continue
        name, _, value = args[i].partition("=")
        parts = value.split(",")
        if not name or not parts[0] or len(parts) not in (1, 3, 4) or any(c.isspace() for c in name):
            sys.exit("bad sprite (SPRITE=PNG[,PIVOTX,PIVOTY[,PIXELSPERUNIT]]): " + args[i])
        w, h, rows = read_png(parts[0])
        sprites.append({"name": name, "w": w, "h": h, "rows": rows, "extra": parts[1:]})
        i += 1
    names = [s["name"] for s in sprites]
    if not sprites or len(set(names)) != len(names):
        sys.exit("an atlas needs sprites with unique names")
    order = sorted(sprites, key=lambda s: -s["h"])
    area = sum((s["w"] + 1) * (s["h"] + 1) for s in sprites)
    width = 1
    while width < max(max(s["w"] for s in sprites), int(area ** 0.5) + 1):
        width *= 2
    x = y = shelf = 0
    for s in order:  # top-left placement, rows from the top
        if x + s["w"] > width:
            x, y, shelf = 0, y + shelf + 1, 0
        s["x"], s["y"] = x, y
        x += s["w"] + 1
        shelf = max(shelf, s["h"])
    height = y + shelf
    page = [bytearray(width * 4) for _ in range(height)]
    for s in sprites:
        for r in range(s["h"]):
            page[s["y"] + r][s["x"] * 4:(s["x"] + s["w"]) * 4] = s["rows"][r]
    png = write_png(width, height, [bytes(r) for r in page])
    lines = ["spriteatlas 1"] + (["tag " + tag] if tag else [])
    for s in sprites:  # rectangles from the bottom-left corner
        lines.append(" ".join(["sprite", s["name"], str(s["x"]), str(height - s["y"] - s["h"]), str(s["w"]),
                               str(s["h"])] + s["extra"]))
    with open(out, "wb") as f:
        f.write(("\n".join(lines) + "\npng %d\n" % len(png)).encode("utf-8") + png)


def main(argv):
    if len(argv) >= 3 and argv[1] == "bundle":
        bundle(argv[2], argv[3:])
    elif len(argv) >= 4 and argv[1] == "bakeresults":
        bakeresults(argv[2], argv[3], argv[4:])
    elif len(argv) >= 4 and argv[1] == "atlas":
        atlas(argv[2], argv[3:])
    elif len(argv) >= 3 and argv[1] == "hotupdate":
        hotupdate(argv[2], argv[3:])
    elif len(argv) >= 4 and argv[1] == "manifest":
        manifest(argv[2], argv[3], argv[4:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
