#!/usr/bin/env bash
# check_cores.sh <compile_commands.json> <core target>...: the cores are compiled with Qt Core at
# most. Fails, naming the file, when a source of a core target (its moc output included) is
# compiled with the include folder of another Qt module (QtWidgets, QtGui, ...): the target links
# it, or links a library that brings it, or loads a precompiled header made by a target compiled
# with one (cmake/Precompiled.cmake). Fails too when a core target named here has no compile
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

def qt_modules(args):
    return {m.group(1) for folder in include_folders(args)
            for m in [qt_module.match(folder)] if m and m.group(1) != "Core"}

# Every target's Qt modules, and the precompiled header each compile loads (-include).
modules_of, compiles = {}, []
for entry in json.load(open(commands)):
    args = entry.get("arguments") or shlex.split(entry["command"])
    output = entry.get("output")
    if output is None and "-o" in args:
        output = args[args.index("-o") + 1]
    target = object_of.search(output or "")
    if not target:
        continue
    modules = qt_modules(args)
    modules_of.setdefault(target.group(1), set()).update(modules)
    headers = [object_of.search(args[i + 1]) for i, arg in enumerate(args[:-1]) if arg == "-include"]
    compiles.append((entry["file"], target.group(1), modules, [h.group(1) for h in headers if h]))

seen, bad = set(), []
for file, target, modules, donors in compiles:
    if target not in cores:
        continue
    seen.add(target)
    if modules:
        bad.append(f"{file}: core {target} is compiled with " + ", ".join("Qt" + m for m in sorted(modules)))
    for donor in donors:
        if modules_of.get(donor):
            bad.append(f"{file}: core {target} loads the precompiled header of {donor}, compiled with "
                       + ", ".join("Qt" + m for m in sorted(modules_of[donor])))
for core in sorted(cores - seen):
    bad.append(f"{core}: a core with no compile command (renamed or gone? update LODGEVIEW_CORES)")
for line in bad:
    print(line)
sys.exit(1 if bad else 0)
PY
