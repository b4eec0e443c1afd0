#!/usr/bin/env python3
"""Checks the floors of the tree: what each folder may include and link.

Floors, from the bottom (DESIGN.md, "Shape of the system"):
  platform/<layer>   stand-ins for what the system takes from outside; a
                     layer uses only layers of a lower rank (PLATFORM_RANKS)
  common/<library>   the system's own shared code
  standins/<name>    outside libraries loaded by name that use common code
  mgmtshared/<part>  the management family's middle layer
  components         one unit each (UNITS below); a unit uses the floors
                     below it and its own files, never another unit's
Test folders (tests/, */tests/), examples/ and bench/ may use anything.
On every floor, two subfolders of one unit (a platform layer, a library, a
component) never include each other both ways (the unit's top folder,
which assembles it, aside).

An #include "x/y.h" of a non-test source, and a link between two targets
(read from the file the configure step writes, --links), pass when the
user's floor may use the used one's. Each finding names the file and line
(or the target) and the rule; the exit status is 1 when there is one.

  check_layering.py [--links build/<preset>/layering_links.txt] SOURCE_ROOT
"""

import argparse
import os
import re
import sys

PLATFORM, COMMON, STANDINS, MIDDLE, COMPONENT, FREE = range(6)
FLOOR_NAMES = ["platform", "common", "stand-in", "middle layer", "component", "test"]

# Folders whose first two path parts name a component (the others: the first).
TWO_PART_UNITS = ("driverhelpers", "printdata", "addressbook")
# addressbook/sources/<name> is one unit per source library.
THREE_PART_UNITS = ("addressbook/sources",)

# Platform layers in order, from the DESIGN.md table and the layers' links:
# a layer may use the layers of a lower rank only, never one of its own rank.
# A new layer gets its rank here before it uses another layer.
PLATFORM_RANKS = {
    "platform/base": 0,  # result type, export marker
    "platform/win32": 1,  # base types, text, threads, the POSIX kit
    "platform/dib": 2,
    "platform/fonts": 2,
    "platform/ftp": 2,
    "platform/java": 2,
    "platform/ldap": 2,
    "platform/net": 2,
    "platform/pclxl": 2,
    "platform/registry": 2,
    "platform/snmp": 2,
    "platform/twain": 2,
    "platform/boxaccess": 3,  # dib
    "platform/com": 3,  # registry
    "platform/locale": 3,  # registry
    "platform/spooler": 3,  # registry
    "platform/ui": 4,  # com, dib, fonts, locale
    "platform/driverui": 5,  # spooler, ui
}

# The components that may use the management family's middle layer.
MIDDLE_LAYER_USERS = {"mgmthost", "mgmthost3", "printassist", "addressbook/viewer"}

# A component's exported interface that another component links at load
# time, as the overview says (boxscan links boxlib's exports), or binds by
# name at run time (boxlaunch): the user, and the header and the library
# target it may use.
EXPORTED_INTERFACES = {
    "twain": {"boxclient/boxlib.h", "boxlib"},
    "launchers": {"boxclient/boxlib.h"},
}

INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".cc", ".cpp", ".inc")


def unit_of(path):
    """(floor, unit name) of a path relative to the source root."""
    parts = path.split("/")
    if parts[0] in ("tests", "examples", "bench") or "tests" in parts[:-1]:
        return FREE, parts[0]
    if parts[0] == "platform":
        return PLATFORM, "/".join(parts[:2])
    if parts[0] == "common":
        return COMMON, "/".join(parts[:2])
    if parts[0] == "standins":
        return STANDINS, "/".join(parts[:2])
    if parts[0] == "mgmtshared":
        return MIDDLE, "mgmtshared"
    for prefix in THREE_PART_UNITS:
        if path.startswith(prefix + "/") and len(parts) > 3:
            return COMPONENT, "/".join(parts[:3])
    if parts[0] in TWO_PART_UNITS and len(parts) > 2:
        return COMPONENT, "/".join(parts[:2])
    return COMPONENT, parts[0]


def refusal(user, used):
    """Why `user` may not use `used` ((floor, unit) pairs), or None."""
    user_floor, user_unit = user
    used_floor, used_unit = used
    if user_floor == FREE:
        return None
    if used_floor == FREE:
        return "non-test code uses test code"
    if used_floor > user_floor:
        return "a %s uses the floor above it (%s %s)" % (
            FLOOR_NAMES[user_floor], FLOOR_NAMES[used_floor], used_unit)
    if used_floor == STANDINS and user_floor != STANDINS:
        return "stand-ins are loaded by name, never used directly (%s)" % used_unit
    if used_floor == MIDDLE and user_floor == COMPONENT and user_unit not in MIDDLE_LAYER_USERS:
        return "%s is not among the middle layer's users" % user_unit
    if used_floor == user_floor and used_floor in (COMPONENT, STANDINS) and used_unit != user_unit:
        return "%s reaches into another component's internals (%s)" % (user_unit, used_unit)
    if used_floor == user_floor == PLATFORM and used_unit != user_unit:
        return platform_order_refusal(user_unit, used_unit)
    return None


def platform_order_refusal(user_unit, used_unit):
    """Why platform layer `user_unit` may not use `used_unit`, or None."""
    for unit in (user_unit, used_unit):
        if unit not in PLATFORM_RANKS:
            return "%s has no rank in the checker's table of platform layers" % unit
    if PLATFORM_RANKS[used_unit] >= PLATFORM_RANKS[user_unit]:
        return "%s (rank %d) uses %s, which is not below it (rank %d)" % (
            user_unit, PLATFORM_RANKS[user_unit], used_unit, PLATFORM_RANKS[used_unit])
    return None


def subfolder_of(path, unit):
    """The first folder of `path` inside `unit`, or None for the unit's top."""
    inside = path[len(unit) + 1:].split("/")
    return inside[0] if len(inside) > 1 else None


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if not d.startswith((".", "build")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root)


def includes(root):
    """(path, line number, included path, user, used) of each include of ours."""
    for path in source_files(root):
        user = unit_of(path)
        if user[0] == FREE:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                if not os.path.exists(os.path.join(root, match.group(1))):
                    continue  # a header of the library or generated: not ours
                yield path, number, match.group(1), user, unit_of(match.group(1))


def include_findings(root):
    for path, number, included, user, used in includes(root):
        if included in EXPORTED_INTERFACES.get(user[1], ()):
            continue
        why = refusal(user, used)
        if why:
            yield "%s:%d: includes %s: %s" % (path, number, included, why)


def subfolder_cycle_findings(root):
    """One finding for each two subfolders of a unit that include each other."""
    first = {}  # (unit, from, to) -> "path:line" of the first such include
    for path, number, included, user, used in includes(root):
        if user != used:
            continue
        here, there = subfolder_of(path, user[1]), subfolder_of(included, user[1])
        if here and there and here != there:
            first.setdefault((user[1], here, there), (path, number, included))
    for (unit, here, there), (path, number, included) in sorted(first.items()):
        back = first.get((unit, there, here))
        if back and here < there:
            yield "%s:%d: includes %s: %s/ and %s/ of %s include each other (%s:%d)" % (
                path, number, included, here, there, unit, back[0], back[1])


def link_findings(links_file):
    """Lines "target<TAB>folder<TAB>code|test<TAB>linked targets (;-separated)"."""
    folders, tests, links = {}, set(), {}
    with open(links_file, encoding="utf-8") as text:
        for line in text:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 4:
                continue
            target, folder, kind, linked = fields
            folders[target] = folder
            if kind == "test":
                tests.add(target)
            links[target] = [name for name in linked.split(";") if name]
    for target in sorted(links):
        if target in tests:
            continue
        user = unit_of(folders[target] + "/x")
        for linked in links[target]:
            if linked not in folders:
                continue  # a system library
            if linked in EXPORTED_INTERFACES.get(user[1], ()):
                continue
            used = (FREE, linked) if linked in tests else unit_of(folders[linked] + "/x")
            why = refusal(user, used)
            if why:
                yield "%s/CMakeLists.txt: target %s links %s: %s" % (
                    folders[target], target, linked, why)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--links", help="the configure step's layering_links.txt")
    parser.add_argument("root")
    args = parser.parse_args()
    findings = list(include_findings(args.root)) + list(subfolder_cycle_findings(args.root))
    if args.links:
        findings += list(link_findings(args.links))
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
