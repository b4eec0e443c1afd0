#!/usr/bin/env python3
"""The layering check itself: it passes a clean tree and fails on each
planted crossing, naming the file and line or the target."""

import os
import subprocess
import sys
import tempfile

CHECKER = sys.argv[1]

CLEAN_TREE = {
    "platform/win32/types.h": "#pragma once\n",
    "platform/com/com.h": '#pragma once\n#include "platform/win32/types.h"\n',
    "platform/ui/ui.h": '#pragma once\n#include "platform/com/com.h"\n',
    "platform/ui/controls/list.h": '#pragma once\n#include "platform/ui/internal/state.h"\n',
    "platform/ui/internal/state.h": "#pragma once\n",
    "common/text/text.h": '#pragma once\n#include "platform/win32/types.h"\n',
    "mgmtshared/rows/rows.h": '#include "common/text/text.h"\n',
    "mgmthost/app.cc": '#include "mgmtshared/rows/rows.h"\n#include "mgmthost/dialogs/d.h"\n',
    "mgmthost/dialogs/d.h": "#pragma once\n",
    "mgmthost/dialogs/d.cc": '#include "mgmthost/app.h"\n#include "mgmthost/pages/p.h"\n',
    "mgmthost/app.h": '#pragma once\n#include "mgmthost/dialogs/d.h"\n',  # the top: both ways
    "mgmthost/pages/p.h": "#pragma once\n",
    "viewer/internal.h": "#pragma once\n",
    "viewer/tests/t.cc": '#include "mgmthost/dialogs/d.h"\n',  # tests may use anything
    "common/text/x.cc": "#include <vector>\n",  # a library header: not ours
}
CLEAN_LINKS = [
    ("common_text", "common/text", "code", "platform_win32"),
    ("platform_win32", "platform/win32", "code", ""),
    ("platform_com", "platform/com", "code", "platform_win32"),
    ("platform_ui", "platform/ui", "code", "platform_com;platform_win32"),
    ("mgmthost_core", "mgmthost", "code", "common_text;pthread"),
    ("viewer_core", "viewer", "code", ""),
    ("viewer_test", "viewer", "test", "mgmthost_core"),
]

# (what is planted, the finding it must give)
PLANTED = [
    ({"platform/win32/up.cc": '\n\n#include "common/text/text.h"\n'}, [],
     "platform/win32/up.cc:3: includes common/text/text.h"),
    ({"viewer/reach.cc": '#include "mgmthost/dialogs/d.h"\n'}, [],
     "viewer/reach.cc:1: includes mgmthost/dialogs/d.h"),
    ({"viewer/middle.cc": '#include "mgmtshared/rows/rows.h"\n'}, [],
     "viewer/middle.cc:1: includes mgmtshared/rows/rows.h"),
    ({"common/text/t.cc": '#include "viewer/tests/helper.h"\n', "viewer/tests/helper.h": ""}, [],
     "common/text/t.cc:1: includes viewer/tests/helper.h"),
    ({}, [("viewer_core", "viewer", "code", "mgmthost_core")],
     "target viewer_core links mgmthost_core"),
    ({}, [("platform_win32", "platform/win32", "code", "common_text")],
     "target platform_win32 links common_text"),
    # Same floor: a platform layer uses one above it, or one of its own rank.
    ({"platform/com/kit.cc": '#include "platform/ui/ui.h"\n'}, [],
     "platform/com/kit.cc:1: includes platform/ui/ui.h: platform/com (rank 3)"),
    ({"platform/snmp/pdu.cc": '#include "platform/registry/registry.h"\n',
      "platform/registry/registry.h": "#pragma once\n"}, [],
     "platform/snmp/pdu.cc:1: includes platform/registry/registry.h"),
    ({}, [("platform_com", "platform/com", "code", "platform_ui")],
     "target platform_com links platform_ui"),
    ({"platform/newlayer/n.cc": '#include "platform/win32/types.h"\n'}, [],
     "platform/newlayer has no rank"),
    # Two subfolders of a component that include each other.
    ({"mgmthost/pages/p.cc": '#include "mgmthost/dialogs/d.h"\n'}, [],
     "mgmthost/dialogs/d.cc:2: includes mgmthost/pages/p.h: dialogs/ and pages/ of mgmthost"),
    # The same inside a platform layer.
    ({"platform/ui/internal/state.h": '#pragma once\n#include "platform/ui/controls/list.h"\n'},
     [], "platform/ui/controls/list.h:2: includes platform/ui/internal/state.h: "
     "controls/ and internal/ of platform/ui include each other"),
]


def run(files, links):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        links_file = os.path.join(root, "links.txt")
        with open(links_file, "w") as out:
            for fields in links:
                out.write("\t".join(fields) + "\n")
        done = subprocess.run([sys.executable, CHECKER, "--links", links_file, root],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout


def main():
    failures = []
    status, output = run(CLEAN_TREE, CLEAN_LINKS)
    if status != 0 or output:
        failures.append("clean tree refused (%d):\n%s" % (status, output))
    for files, links, expected in PLANTED:
        status, output = run({**CLEAN_TREE, **files}, CLEAN_LINKS + links)
        if status != 1 or expected not in output or len(output.splitlines()) != 1:
            failures.append("planted %r: expected one finding %r, got (%d):\n%s"
                            % (list(files) or links, expected, status, output))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
