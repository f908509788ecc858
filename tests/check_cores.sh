#!/usr/bin/env bash
# check_cores.sh <compile_commands.json> <core target>...: the cores are compiled with Qt Core at
# most. Fails, naming the file, when a source of a core target (its moc output included) is
# compiled with the include folder of another Qt module (QtWidgets, QtGui, ...): the target links
# it, or links a library that brings it. Fails too when a core target named here has no compile
# command, so that a renamed or removed core is not passed over silently. The list of the cores
# is LODGEVIEW_CORES in the top-level CMakeLists.txt.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <compile_commands.json> <core target>..." >&2; exit 2; }

python3 - "$@" <<'PY'
import json, re, shlex, sys

commands, cores = sys.argv[1], set(sys.argv[2:])
object_of = re.compile(r"CMakeFiles/([^/]+)\.dir/")
qt_module = re.compile(r".*/Qt(\w+)/?$")

def include_folders(args):
    for i, arg in enumerate(args):
        for flag in ("-I", "-isystem", "-iquote"):
            if arg == flag and i + 1 < len(args):
                yield args[i + 1]
            elif arg.startswith(flag) and arg != flag:
                yield arg[len(flag):]

seen, bad = set(), []
for entry in json.load(open(commands)):
    args = entry.get("arguments") or shlex.split(entry["command"])
    output = entry.get("output")
    if output is None and "-o" in args:
        output = args[args.index("-o") + 1]
    target = object_of.search(output or "")
    if not target or target.group(1) not in cores:
        continue
    seen.add(target.group(1))
    modules = sorted({m.group(1) for folder in include_folders(args)
                      for m in [qt_module.match(folder)] if m and m.group(1) != "Core"})
    if modules:
        bad.append(f"{entry['file']}: core {target.group(1)} is compiled with " + ", ".join("Qt" + m for m in modules))
for core in sorted(cores - seen):
    bad.append(f"{core}: a core with no compile command (renamed or gone? update LODGEVIEW_CORES)")
for line in bad:
    print(line)
sys.exit(1 if bad else 0)
PY
