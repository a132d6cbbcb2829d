#!/usr/bin/env bash
# Checks the include layers of the tree:
#   - an engine file (QFLib) includes only what sits at or below its own line
#     in the order of QFLib/README.md, or an edge listed there against the
#     order;
#   - no engine file includes a game header (a folder of Code/);
#   - no file of the console layer (Platform/) includes an engine or game
#     header.
# It also fails when an engine module has no line in the order, when the order
# names a file that does not exist, and when a listed edge matches no include
# any more.  Needs bash, find, sort and a POSIX awk.
# Usage: layers.sh [SOURCE_ROOT]   (default: the tree this script is in)
set -eu
root=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"}
cd "$root"
readme=QFLib/README.md
[ -f "$readme" ] || { echo "$root/$readme: missing"; exit 1; }

listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
find QFLib Platform Code -type f | LC_ALL=C sort >"$listing"
sources=$(grep -E '^(QFLib|Platform)/.*\.(h|hpp|inl|c|cc|cpp)$' "$listing")

# shellcheck disable=SC2086 # one argument per source file
awk -v readme="$readme" -v listing="$listing" '
function fail(text) { failures[++nfail] = text }

# "a/b/../c" -> "a/c", "a/./b" -> "a/b"
function normalize(path,    parts, n, i, out, depth, stack) {
  n = split(path, parts, "/")
  depth = 0
  for (i = 1; i <= n; ++i) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == ".." && depth > 0 && stack[depth] != "..") { --depth; continue }
    stack[++depth] = parts[i]
  }
  out = ""
  for (i = 1; i <= depth; ++i) out = out (i > 1 ? "/" : "") stack[i]
  return out
}

function first_part(path) { return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : "" }

# An engine file as includes name it: its path under QFLib/Include or QFLib/Src.
function engine_key(path) {
  sub(/^QFLib\/(Include|Src)\//, "", path)
  return path
}

# The line of the order an engine file sits on: its own line when the
# order names it, else the line of its module.
function line_of(key) {
  if (key in height) return key
  return first_part(key)
}

BEGIN {
  while ((getline path < listing) > 0) {
    exists[path] = 1
    if (path ~ /^QFLib\/(Include|Src)\/[^\/]+\//) modules[first_part(engine_key(path))] = 1
    else if (path ~ /^Code\/[^\/]+\//) game[first_part(substr(path, 6))] = 1
  }
  close(listing)

  block = ""
  while ((getline text < readme) > 0) {
    ++readme_line
    if (text ~ /^```layers[ \t]*$/) { block = "order"; continue }
    if (text ~ /^```layer-exceptions[ \t]*$/) { block = "exceptions"; continue }
    if (text ~ /^```/) { block = ""; continue }
    if (block == "" || text ~ /^[ \t]*(#|$)/) continue
    sub(/^[ \t]+/, "", text)
    split(text, field, /[ \t]+/)
    if (block == "order") {
      name = field[1]
      if (name in height) fail(readme ":" readme_line ": " name " stands twice in the order")
      height[name] = ++nlines
      if (index(name, "/") && !(("QFLib/Include/" name) in exists) && !(("QFLib/Src/" name) in exists))
        fail(readme ":" readme_line ": the order names " name ", which is no file under QFLib/Include or QFLib/Src")
    } else {
      if (field[2] != "->" || field[3] == "") {
        fail(readme ":" readme_line ": an edge against the order reads FROM -> TO REASON")
        continue
      }
      ++nexceptions
      exception_from[nexceptions] = field[1]
      exception_to[nexceptions] = field[3]
      exception_line[nexceptions] = readme_line
    }
  }
  close(readme)
  if (nlines == 0) fail(readme ": no order (a ```layers block) found")
  for (module in modules)
    if (!(module in height))
      fail("QFLib: the engine module " module " has no line in the order of " readme)
}

FNR == 1 {
  side = ""
  if (FILENAME ~ /^QFLib\//) {
    side = "engine"
    from_key = engine_key(FILENAME)
    from_module = first_part(from_key)
    from_line = line_of(from_key)
  } else if (FILENAME ~ /^Platform\//) {
    side = "platform"
  }
  directory = FILENAME
  sub(/\/[^\/]*$/, "", directory)
}

/^[ \t]*#[ \t]*include[ \t]*["<]/ {
  if (side == "") next
  text = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
  quoted = substr(text, 1, 1) == "\""
  text = substr(text, 2)
  target = substr(text, 1, match(text, /[">]/) - 1)
  if (target == "") next

  # Quoted names are looked for beside the including file first, as the
  # compiler does; otherwise the first folder of the name says whose it is.
  kind = ""
  if (quoted) {
    beside = normalize(directory "/" target)
    if (beside in exists) {
      if (beside ~ /^QFLib\/(Include|Src)\//) { kind = "engine"; to_key = engine_key(beside) }
      else if (beside ~ /^Code\//) kind = "game"
      else if (beside ~ /^Platform\//) kind = "platform"
    }
  }
  if (kind == "") {
    owner = first_part(target)
    if (owner in modules) { kind = "engine"; to_key = target }
    else if (owner == "Platform") kind = "platform"
    else if (owner in game) kind = "game"
  }
  if (kind == "" || kind == "platform") next

  if (side == "platform") {
    fail(FILENAME ": Platform includes " target " (the console layer includes neither the engine nor the game)")
    next
  }
  if (kind == "game") {
    fail(FILENAME ": " from_module " includes the game header " target " (the engine never includes Code/)")
    next
  }
  ++nincludes
  to_line = line_of(to_key)
  if (!(to_line in height) || !(from_line in height)) next
  if (height[to_line] <= height[from_line]) next
  to_module = first_part(to_key)
  for (i = 1; i <= nexceptions; ++i) {
    from = exception_from[i]
    to = exception_to[i]
    if ((from == "*" || from == from_module || from == from_key) && (to == "*" || to == to_module || to == to_key)) {
      used[i] = 1
      next
    }
  }
  fail(FILENAME ": " from_line " includes " to_key " (" to_line " is above " from_line ")")
}

END {
  for (i = 1; i <= nexceptions; ++i)
    if (!(i in used))
      fail(readme ":" exception_line[i] ": the edge " exception_from[i] " -> " exception_to[i] \
           " matches no include against the order: remove it")
  if (nfail > 0) {
    for (i = 1; i <= nfail; ++i) print failures[i]
    print nfail " layer fault(s); the order and the edges against it are in " readme
    exit 1
  }
  print "layers: " nincludes " engine includes checked against " nlines " lines of the order"
}
' $sources
