#!/usr/bin/env python3
"""Writes skeleton data in the JSON form of docs/skeleton-data.md.

  skeleton.py chain OUT --bones N [--name NAME] [--length L] [--animation NAME:SECONDS:DEGREES ...]
      A chain of N bones ("b0" the root, each next one L units along its parent), one slot
      per bone showing a region attachment of its name, and for each --animation a loop
      that turns every bone but the root from 0 to DEGREES over SECONDS.
  skeleton.py check FILE
      Reads FILE and reports the first rule of the form it breaks.
"""
import json
import sys

MAX_BONES = 1024


def chain(out, args):
    name, bones, length, animations = "chain", None, 1.0, []
    i = 0
    while i < len(args):
        flag, value = args[i], args[i + 1] if i + 1 < len(args) else None
        if value is None:
            sys.exit(f"skeleton.py: {flag} needs a value")
        if flag == "--bones":
            bones = int(value)
        elif flag == "--name":
            name = value
        elif flag == "--length":
            length = float(value)
        elif flag == "--animation":
            anim, seconds, degrees = value.split(":")
            animations.append((anim, float(seconds), float(degrees)))
        else:
            sys.exit(f"skeleton.py: unknown option {flag}")
        i += 2
    if bones is None or not 1 <= bones <= MAX_BONES:
        sys.exit(f"skeleton.py: --bones must be 1 to {MAX_BONES}")
    data = {"name": name, "bones": [{"name": "b0"}], "slots": [], "skins": [], "animations": []}
    for b in range(1, bones):
        data["bones"].append({"name": f"b{b}", "parent": f"b{b - 1}", "x": length})
    data["slots"] = [{"name": f"s{b}", "bone": f"b{b}", "attachment": f"s{b}"} for b in range(bones)]
    data["skins"] = [{"name": "default", "attachments": {f"s{b}": {f"s{b}": {"width": length, "height": 0.2}}
                                                         for b in range(bones)}}]
    for anim, seconds, degrees in animations:
        data["animations"].append({
            "name": anim, "duration": seconds,
            "bones": {f"b{b}": {"rotate": [[0, 0], [seconds, degrees]]} for b in range(1, bones)}})
    with open(out, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)


def check(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    bones = [b["name"] for b in data.get("bones", [])]
    if len(set(bones)) != len(bones):
        sys.exit("two bones share a name")
    for i, b in enumerate(data.get("bones", [])):
        parent = b.get("parent")
        if (parent is None) != (i == 0) or (parent is not None and parent not in bones[:i]):
            sys.exit(f"bone '{b['name']}': only the first bone is a root, and a parent comes first")
    for s in data.get("slots", []):
        if s.get("bone") not in bones:
            sys.exit(f"slot '{s.get('name')}' names no bone '{s.get('bone')}'")
    print(f"{path}: {len(bones)} bones, {len(data.get('slots', []))} slots, "
          f"{len(data.get('animations', []))} animations")


def main(argv):
    if len(argv) >= 3 and argv[1] == "chain":
        chain(argv[2], argv[3:])
    elif len(argv) == 3 and argv[1] == "check":
        check(argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
