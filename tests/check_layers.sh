#!/usr/bin/env bash
# check_layers.sh <source root>: every folder includes only what its layer may see.
#  - Every top-level folder that holds sources is known here, as a layer or as a folder that
#    may see everything (tests, benchmarks, fuzz targets); a new one fails until it is placed.
#  - player/config, player/service, player/controls and player/widgets are the shared layers:
#    besides one another they see only the base (platform/, cipher/, macprobe/).
#  - The base sees nothing of the programs or their libraries.
#  - A program's or library's folder (the player's folders under player/ but the shared ones,
#    devserver/, adsync/, ...) is seen by that program alone: the libraries and the other
#    programs use the shared layers.
#  - Inside the player, its own folders stand in ranks (player_ranks): a folder sees the shared
#    layers and the folders of lower ranks, never one of its own rank or above.
# Prints each include that breaks a rule and fails when there is one.
set -euo pipefail
cd "$1"

base="platform cipher macprobe"
# Folders of the libraries and programs other than the player (each new one is added here).
other_folders="payment logooverlay devserver serverfinder linkwatch adsync deploy setuppanel roomcheck"
# Folders that may include anything: they test, measure or fuzz the others.
open_folders="tests bench fuzz"
# The player's own folders, lowest rank first; one line per rank.
player_ranks="startup overlay verify installation
mediacontrol mediasearch miniwin
session
mainwindow
app"

bad=0
# A top-level folder with sources that is none of the above. Build folders (a CMakeCache.txt)
# and hidden folders are not sources.
for dir in */; do
  dir=${dir%/}
  case " $base player $other_folders $open_folders " in *" $dir "*) continue ;; esac
  [ ! -f "$dir/CMakeCache.txt" ] || continue
  if [ -n "$(find "$dir" \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print -quit)" ]; then
    echo "$dir/: a source folder that tests/check_layers.sh does not know: place it in a layer"
    bad=1
  fi
done
for dir in player/*/; do
  dir=${dir#player/}; dir=${dir%/}
  case " config service controls widgets $(echo $player_ranks) " in *" $dir "*) continue ;; esac
  echo "player/$dir/: a player folder that tests/check_layers.sh does not rank"
  bad=1
done

shared='player/(config|service|controls|widgets)/'
others="(${other_folders// /|})/"

# Each rule: the including files (extended regex), the includes they may not make, the rule.
rules="^$shared	^(player/|$others)	a shared layer sees only the shared layers and the base
^(${base// /|})/	^(player/|$others)	the base sees nothing of the programs and their libraries
^$others	^(player/|$others)	a library or another program sees only its own folder and the player's shared layers"
# A player folder may not see its own rank or any above it (its own folder excepted, below).
rank_line=0
while read -r rank; do
  rank_line=$((rank_line + 1))
  higher=$(echo "$player_ranks" | tail -n +"$rank_line" | xargs | tr ' ' '|')
  for dir in $rank; do
    rules+="
^player/$dir/	^player/($higher)/	a player folder sees only the shared layers and the player's folders of lower rank"
  done
done <<< "$player_ranks"

folders=$(for f in $base player $other_folders; do
  [ ! -d "$f" ] || echo "$f"
done)
find $folders -name '*.h' -o -name '*.cpp' -o -name '*.c' | sort |
  xargs grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -v rules="$rules" -v shared="^$shared" -v bad="$bad" '
    BEGIN {
      n = split(rules, lines, "\n")
      for (i = 1; i <= n; i++) { split(lines[i], f, "\t"); from[i] = f[1]; banned[i] = f[2]; why[i] = f[3] }
    }
    function folder(path,   parts) {
      # player/x/... gives "player/x/", anything else its top-level folder
      split(path, parts, "/")
      return parts[1] == "player" ? "player/" parts[2] "/" : parts[1] "/"
    }
    {
      file = substr($0, 1, index($0, ":") - 1)
      match($0, /"[^"]+"/); included = substr($0, RSTART + 1, RLENGTH - 2)
      for (i = 1; i <= n; i++) {
        # The shared layers are open to everyone but the base; a folder sees its own files.
        if (i != 2 && included ~ shared) continue
        if (i != 2 && folder(file) == folder(included)) continue
        if (file ~ from[i] && included ~ banned[i]) { printf "%s includes %s: %s\n", file, included, why[i]; bad = 1 }
      }
    }
    END { exit bad }'
