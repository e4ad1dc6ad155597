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

Entry kinds a bundle can hold: TextFile (bytes), SpriteAtlas (data: the tag),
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


def main(argv):
    if len(argv) >= 3 and argv[1] == "bundle":
        bundle(argv[2], argv[3:])
    elif len(argv) >= 4 and argv[1] == "bakeresults":
        bakeresults(argv[2], argv[3], argv[4:])
    elif len(argv) >= 3 and argv[1] == "hotupdate":
        hotupdate(argv[2], argv[3:])
    elif len(argv) >= 4 and argv[1] == "manifest":
        manifest(argv[2], argv[3], argv[4:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
