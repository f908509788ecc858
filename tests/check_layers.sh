#!/usr/bin/env bash
# check_layers.sh <source root>: every folder includes only what its layer may see.
#  - player/config, player/service, player/controls and player/widgets are the shared layers:
#    besides one another they see only the base (platform/, cipher/, macprobe/).
#  - The base sees nothing of the programs or their libraries.
#  - A program's or library's folder (the player's folders under player/ but the shared ones,
#    devserver/, adsync/, ...) is seen by that program alone: the libraries and the other
#    programs use the shared layers.
# Prints each include that breaks a rule and fails when there is one.
set -euo pipefail
cd "$1"

shared='player/(config|service|controls|widgets)/'
# Folders of the libraries and programs other than the player (each new one is added here).
other_folders="payment logooverlay devserver serverfinder linkwatch adsync deploy setuppanel roomcheck"
others="(${other_folders// /|})/"

# Each rule: the including files (extended regex), the includes they may not make, the rule.
rules="^$shared	^(player/|$others)	a shared layer sees only the shared layers and the base
^(platform|cipher|macprobe)/	^(player/|$others)	the base sees nothing of the programs and their libraries
^$others	^(player/|$others)	a library or another program sees only its own folder and the player's shared layers"

folders=$(for f in platform cipher macprobe player $other_folders; do
  [ ! -d "$f" ] || echo "$f"
done)
find $folders -name '*.h' -o -name '*.cpp' -o -name '*.c' | sort |
  xargs grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -v rules="$rules" -v shared="^$shared" '
    BEGIN {
      n = split(rules, lines, "\n")
      for (i = 1; i <= n; i++) { split(lines[i], f, "\t"); from[i] = f[1]; banned[i] = f[2]; why[i] = f[3] }
    }
    {
      file = substr($0, 1, index($0, ":") - 1)
      match($0, /"[^"]+"/); included = substr($0, RSTART + 1, RLENGTH - 2)
      for (i = 1; i <= n; i++) {
        # The shared layers are open to everyone but the base; a folder sees its own files.
        if (i != 2 && included ~ shared) continue
        if (i == 3 && substr(file, 1, index(file, "/")) == substr(included, 1, index(included, "/"))) continue
        if (file ~ from[i] && included ~ banned[i]) { printf "%s includes %s: %s\n", file, included, why[i]; bad = 1 }
      }
    }
    END { exit bad }'
