#!/usr/bin/env bash
# Checks a deliverable program: its command line, a headless run on the
# sample disc, power handling, the folders it writes into, a run played by an
# input script, and runs in a window under a virtual X server (the case
# "window"; "window-demo" for the graphics demo, "window-sheet" for the bitmap
# demo).  "save-folders" checks both programs (ORBIAN_OTHER_PROGRAM names the
# second), "quiz-save-fails" the quiz demo and "savedump-folder" the save-file
# dump tool.
# Usage: programs.sh PROGRAM CASE
# A window case whose virtual X server cannot be started exits with status 77
# (skipped) and says why.
set -u
prog=$1
debug=0
case $(basename "$prog") in *debug*) debug=1 ;; esac

# Runs a command in a window on a fresh virtual X server: the test
# environment's headless settings are dropped, and SDL is told to use X.
xvfb_screen="-screen 0 1280x720x24"
in_window() {
  env -u ORBIAN_HEADLESS SDL_VIDEODRIVER=x11 xvfb-run -a -s "$xvfb_screen" "$@"
}
need_x_server() {
  local why=""
  if ! command -v xvfb-run >/dev/null; then
    why="xvfb-run is not installed (scripts/setup.sh installs xvfb and xauth)"
  elif ! err=$(xvfb-run -a -s "$xvfb_screen" true 2>&1); then
    why="xvfb-run could not start Xvfb: $err"
  fi
  if [ -n "$why" ]; then
    echo "skipped: no virtual X server can be started here: $why"
    exit 77
  fi
}
# png_size FILE: "WIDTH HEIGHT" from the PNG header.
png_size() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "not a PNG"; return; }
  local w h
  read -r w h < <(od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  echo "$w $h"
}
# window_run OUT SHOT WIDTH HEIGHT FRAMES [OPTIONS...]: a window run of the
# program with a screenshot; checks its status, the window it opened and the
# screenshot's size (the program's picture, 640 x 480).
window_run() {
  local out=$1 shot=$2 width=$3 height=$4 frames=$5 rc
  shift 5
  rm -f "$shot"
  in_window "$prog" --frames "$frames" --screenshot "$shot" "$@" >"$out" 2>&1; rc=$?
  [ $rc -eq 0 ] || { echo "window run ($*) ended with status $rc"; cat "$out"; exit 1; }
  grep -q "SDL: window \"Orbian Zorvel\" $width x $height on x11" "$out" ||
    { echo "window run ($*): no $width x $height window was opened"; cat "$out"; exit 1; }
  [ -s "$shot" ] || { echo "window run ($*): no screenshot"; cat "$out"; exit 1; }
  [ "$(png_size "$shot")" = "640 480" ] ||
    { echo "window run ($*): the screenshot is $(png_size "$shot"), not 640 480"; exit 1; }
}

# matches SHOT STORED [X Y WIDTH HEIGHT]: the screenshot, or its rectangle
# whose top-left pixel is (X, Y), matches the stored image of Tests/Data
# (png_probe --compare: the stored-image comparison of the drawing tests; on
# a mismatch the actual picture and the difference lie beside the
# screenshot, in the case's folder, which a failing case keeps).
data=$(dirname "$0")/../Data
matches() {
  local shot=$1 stored=$2
  shift 2
  "${ORBIAN_PNG_PROBE:?the test names png_probe}" --compare "$shot" "$data/$stored" "$@"
}

# skip_logos_copy DIR: a copy of the program's disc in DIR/disc whose
# local.ini skips the intro pictures.
skip_logos_copy() {
  cp -r "$(dirname "$prog")/disc" "$1/disc"
  printf '[Local]\nSkipLogos = TRUE\n' >"$1/disc/local.ini"
}
# scripted_run WHAT ASPECT FRAMES SAVE SCRIPT SHOT LOG: a headless run on
# $dir/disc played by an input script, with a screenshot; a bad status or an
# assertion report fails the case.
scripted_run() {
  local rc
  # Only the last frame's picture is looked at: the frames before the last
  # ten draw nothing.
  "$prog" --headless --frames "$3" --draw-from $(( $3 - 10 )) --aspect "$2" --disc "$dir/disc" --save "$4" \
    --input-script "$5" --screenshot "$6" >"$7" 2>&1; rc=$?
  [ $rc -eq 0 ] || { echo "the $1 run ended with status $rc"; cat "$7"; exit 1; }
  ! grep -q "fired at line" "$7" || { echo "the $1 run reported an assertion"; cat "$7"; exit 1; }
}
# save_script FILE: the input script that saves a first profile: START on the
# title screen of the copy that skips the intro, a profile named and
# confirmed (Data/Programs/new_profile.script), then B on the main menu at
# frame 900, back to the title screen, which writes the pending save at once
# (the release build writes it at the confirmation already).
save_script() {
  { cat "$data/Programs/new_profile.script"; printf '900 0 press B\n902 0 release B\n'; } >"$1"
}
# without_root COMMAND...: runs a command as a user whom a folder's missing
# write permission stops: the caller, or nobody when the caller is root.
without_root() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}
# can_drop_root: whether without_root can run the program here.  A root
# caller whose checkout nobody may enter (a home folder of mode 700), or a
# container that may not switch users, cannot: the read-only cases are then
# left out, saying so, rather than failing on the set-up.
can_drop_root() {
  [ "$(id -u)" -ne 0 ] && return 0
  setpriv --reuid=65534 --regid=65534 --clear-groups "$prog" --help >/dev/null 2>&1
}

case $2 in
  help)
    out=$("$prog" --help) || { echo "--help failed"; exit 1; }
    for opt in --disc --save --out --headless --frames --draw-from --screenshot --input-script --language --country \
               --aspect --sound --60hz --progressive --cable --tv --help F5 Escape Home; do
      grep -q -- "$opt" <<<"$out" || { echo "--help does not list $opt"; exit 1; }
    done ;;
  refuse)
    err=$(mktemp)
    "$prog" --no-such-option >/dev/null 2>"$err"; rc=$?
    [ $rc -eq 2 ] || { echo "unknown option gave status $rc"; exit 1; }
    grep -q "unknown option" "$err" || { echo "no message for an unknown option"; exit 1; }
    "$prog" --language klingon >/dev/null 2>"$err"; rc=$?
    [ $rc -eq 2 ] || { echo "bad language gave status $rc"; exit 1; }
    "$prog" --headless --disc /nonexistent/orbian-disc >/dev/null 2>"$err"; rc=$?
    [ $rc -ne 0 ] || { echo "a missing disc folder was accepted"; exit 1; }
    grep -q "/nonexistent/orbian-disc" "$err" || { echo "no message for a missing disc folder"; exit 1; }
    rm -f "$err" ;;
  start)
    # Both programs start on the sample disc, reach the start menu and run the
    # main loop with no assertion report: in 4:3, in 16:9 (each after the
    # intro pictures and movie, about 500 frames), and on a copy of the disc whose
    # local.ini skips the intro pictures (the loading screen then shows until
    # the start menu is up).  The development build prints
    # the four mount lines, the end of the loads and the main loop's line in
    # that order.
    dir=$(mktemp -d)
    cp -r "$(dirname "$prog")/disc" "$dir/disc"
    printf '[Local]\nSkipLogos = TRUE\n' >"$dir/disc/local.ini"
    for run in plain wide skip; do
      out="$dir/$run.log"
      case $run in
        plain) "$prog" --headless --frames 720 >"$out" 2>&1; rc=$? ;;
        # The other two runs draw no picture (the first draws every frame).
        wide) "$prog" --headless --frames 720 --draw-from 720 --aspect 16:9 >"$out" 2>&1; rc=$? ;;
        skip) "$prog" --headless --frames 120 --draw-from 120 --disc "$dir/disc" >"$out" 2>&1; rc=$? ;;
      esac
      [ $rc -eq 0 ] || { echo "headless run ($run) ended with status $rc"; cat "$out"; exit 1; }
      ! grep -q "fired at line" "$out" || { echo "headless run ($run) reported an assertion"; cat "$out"; exit 1; }
      if [ $debug -eq 1 ]; then
        last=0
        for line in "MountWAD: orbian.wad" "Mounting orbian.wad" "MountWAD: orbian_images.wad" \
                    "Mounting orbian_images.wad" "-- Finished Loading --" "-- Start Main Loop --"; do
          n=$(grep -n -F -- "$line" "$out" | head -1 | cut -d: -f1)
          { [ -n "$n" ] && [ "$n" -gt "$last" ]; } ||
            { echo "headless run ($run): \"$line\" missing or out of order"; cat "$out"; exit 1; }
          last=$n
        done
        tail -n 1 "$out" | grep -q "OSShutdownSystem()" || { echo "no shutdown line at the end ($run)"; cat "$out"; exit 1; }
        if [ $run = skip ]; then
          ! grep -q "Open file: Startup/enGB.txt" "$out" || { echo "the intro list was read with SkipLogos"; exit 1; }
        fi
        # The intro flushes the file cache; the packages the screen set asked
        # for stay held, so the start menu finds the curtain and the pointer.
        for line in "Backgrounds: no curtain model" "Cursor: no pointer model"; do
          ! grep -q -F -- "$line" "$out" || { echo "headless run ($run): \"$line\""; exit 1; }
        done
      else
        grep -q -- "-- Start Main Loop --" "$out" || { echo "no main loop line ($run)"; cat "$out"; exit 1; }
      fi
    done
    rm -rf "$dir" ;;
  screenshot)
    # The command line's screenshot of a headless run: status 0 and the
    # picture of frame 120, 640 x 480.
    dir=$(mktemp -d)
    "$prog" --headless --frames 120 --screenshot "$dir/out.png" >"$dir/log" 2>&1; rc=$?
    [ $rc -eq 0 ] || { echo "headless run with a screenshot ended with status $rc"; cat "$dir/log"; exit 1; }
    [ "$(png_size "$dir/out.png")" = "640 480" ] ||
      { echo "the screenshot is $(png_size "$dir/out.png"), not 640 480"; cat "$dir/log"; exit 1; }
    # Into a folder that does not exist: the run says so and fails.
    "$prog" --headless --frames 20 --draw-from 10 --screenshot "$dir/missing/out.png" >"$dir/log" 2>&1; rc=$?
    [ $rc -eq 1 ] || { echo "a screenshot that could not be written gave status $rc"; cat "$dir/log"; exit 1; }
    grep -q "screenshot $dir/missing/out.png could not be written" "$dir/log" ||
      { echo "no message for the screenshot"; cat "$dir/log"; exit 1; }
    rm -rf "$dir" ;;
  write-folders)
    # The folders a program writes into.  A --save or --out folder that
    # cannot be created (its parent is a file) stops the program before it
    # starts, with status 2 and a message naming the folder.  A save folder
    # it may not write into: a first profile saved (save_script) fails, which
    # is said once on standard error, with the folder and the reason.
    dir=$(mktemp -d)
    printf 'a file' >"$dir/file"
    for opt in --save --out; do
      "$prog" --headless --frames 5 "$opt" "$dir/file/folder" >"$dir/log" 2>&1; rc=$?
      [ $rc -eq 2 ] || { echo "$opt under a file gave status $rc"; cat "$dir/log"; exit 1; }
      grep -q "folder $dir/file/folder cannot be created" "$dir/log" || { echo "no message for $opt"; cat "$dir/log"; exit 1; }
      ! grep -q -- "-- Start Main Loop --" "$dir/log" || { echo "the program started without its $opt folder"; exit 1; }
    done
    if ! can_drop_root; then
      echo "the read-only save folder is left out: the program cannot be run as an unprivileged user here"
      rm -rf "$dir"; exit 0
    fi
    skip_logos_copy "$dir"
    save_script "$dir/save.txt"
    mkdir -p "$dir/save" "$dir/out" "$dir/home"
    chmod 755 "$dir"
    chmod 777 "$dir/out" "$dir/home"
    chmod 555 "$dir/save"
    HOME="$dir/home" without_root "$prog" --headless --frames 1000 --draw-from 1000 --disc "$dir/disc" \
      --save "$dir/save" --out "$dir/out" --input-script "$dir/save.txt" >"$dir/log" 2>"$dir/err"; rc=$?
    [ $rc -eq 0 ] || { echo "the run on a read-only save folder ended with status $rc"; cat "$dir/err"; exit 1; }
    [ -z "$(ls -A "$dir/save")" ] || { echo "the read-only save folder was written:"; ls -la "$dir/save"; exit 1; }
    said=$(grep -c "^NAND: " "$dir/err")
    [ "$said" -eq 1 ] || { echo "the failed save was said $said times:"; cat "$dir/err"; exit 1; }
    grep -q "^NAND: \"Orbian\" could not be written in $dir/save (permission denied)\$" "$dir/err" ||
      { echo "the failed save was not said as expected:"; cat "$dir/err"; exit 1; }
    chmod 755 "$dir/save"
    rm -rf "$dir" ;;
  save-folders)
    # Each program keeps its own default save folder: with no --save (and a
    # fresh home folder), a first profile saved by one program
    # (save_script) lies in ~/.local/share/orbian/<its flavour>/save, and the
    # other program, started on the same home folder, finds no saved game:
    # frame 1200 after START shows the autosave notice
    # (Programs/autosave_4x3.png), not the damaged-save dialog, and the first
    # program's save is untouched.  Both ways round; ORBIAN_OTHER_PROGRAM
    # names the other program.
    other=${ORBIAN_OTHER_PROGRAM:?the test names the other program}
    dir=$(mktemp -d)
    skip_logos_copy "$dir"
    save_script "$dir/save.txt"
    printf '400 0 press 2\n402 0 release 2\n' >"$dir/start.txt"
    flavour_of() { case $(basename "$1") in *debug*) echo debug ;; *) echo release ;; esac; }
    n=0
    for pair in "$prog $other" "$other $prog"; do
      read -r saver starter <<<"$pair"
      n=$((n + 1))
      home="$dir/home$n"
      mkdir -p "$home"
      run() { env -u ORBIAN_SAVE -u ORBIAN_OUT -u XDG_DATA_HOME HOME="$home" "$@"; }
      run "$saver" --headless --frames 1000 --draw-from 1000 --disc "$dir/disc" --input-script "$dir/save.txt" \
        >"$dir/log" 2>&1 || { echo "$(basename "$saver") did not save"; cat "$dir/log"; exit 1; }
      saved="$home/.local/share/orbian/$(flavour_of "$saver")/save/Orbian"
      [ "$(find "$home" -name Orbian)" = "$saved" ] ||
        { echo "$(basename "$saver") saved elsewhere than $saved:"; find "$home"; exit 1; }
      cp "$saved" "$dir/kept"
      run "$starter" --headless --frames 1200 --draw-from 1190 --disc "$dir/disc" --input-script "$dir/start.txt" \
        --screenshot "$dir/start.png" >"$dir/log" 2>&1 || { echo "$(basename "$starter") failed"; cat "$dir/log"; exit 1; }
      matches "$dir/start.png" Programs/autosave_4x3.png ||
        { echo "$(basename "$starter") did not start afresh beside the save of $(basename "$saver")"; exit 1; }
      cmp -s "$saved" "$dir/kept" || { echo "$(basename "$starter") changed the save of $(basename "$saver")"; exit 1; }
    done
    rm -rf "$dir" ;;
  quiz-save-fails)
    # quiz_demo (PROGRAM) plays a quest on a save folder it may not write
    # into: its transcript ends with why the quest was not saved, the run
    # fails with status 1, and each failed save (the game's own during the
    # quest, and the demo's at its end) is said on standard error.
    can_drop_root || { echo "skipped: the program cannot be run as an unprivileged user here"; exit 77; }
    dir=$(mktemp -d)
    mkdir -p "$dir/save" "$dir/out" "$dir/home"
    chmod 755 "$dir"
    chmod 777 "$dir/out" "$dir/home"
    chmod 555 "$dir/save"
    HOME="$dir/home" without_root "$prog" --headless --draw-from 2147483647 --save "$dir/save" --out "$dir/out" \
      --quest 100 --difficulty 0 --answers cwcccwccwc --seed 1 >"$dir/log" 2>"$dir/err"; rc=$?
    [ $rc -eq 1 ] || { echo "the quest on a read-only save folder ended with status $rc"; tail -n 5 "$dir/log"; cat "$dir/err"; exit 1; }
    last=$(tail -n 1 "$dir/log")
    case $last in
      "not saved: "*) echo "$last" ;;
      *) echo "the transcript ends with \"$last\""; exit 1 ;;
    esac
    said=$(grep -c "^NAND: \"Orbian\" could not be written in $dir/save (permission denied)\$" "$dir/err")
    [ "$said" -ge 1 ] && [ "$said" -eq "$(grep -c "^NAND: " "$dir/err")" ] ||
      { echo "the failed saves were not said as expected:"; cat "$dir/err"; exit 1; }
    chmod 755 "$dir/save"
    rm -rf "$dir" ;;
  savedump-folder)
    # savedump (PROGRAM) on a save folder whose "Orbian" is a folder: a
    # message naming it and status 1.
    dir=$(mktemp -d)
    mkdir "$dir/Orbian"
    "$prog" "$dir" >"$dir/out" 2>"$dir/err"; rc=$?
    [ $rc -eq 1 ] || { echo "savedump on a folder ended with status $rc"; cat "$dir/err"; exit 1; }
    grep -q "^savedump: cannot read $dir/Orbian" "$dir/err" || { echo "no message for the folder"; cat "$dir/err"; exit 1; }
    rm -rf "$dir" ;;
  power)
    # The program prints "-- Start Main Loop --" (the debug build on the debug
    # channel, the release build on standard output) once its main loop runs;
    # from then on it answers power: SIGTERM ends it with status 0.  The exit
    # fades the picture out over a few frames, some 2 s at most at the
    # console's frame rate; headless those frames draw nothing (nobody sees
    # them), so the exit takes the time of the game's updates.  The time to
    # the exit is measured and printed, and only a bound far beyond it (a
    # hang) fails.  The bounds lie within ctest's 120 s.
    out=$(mktemp)
    "$prog" --headless >"$out" 2>&1 &
    pid=$!
    started=0
    end=$((SECONDS + 60))
    while [ $SECONDS -lt $end ]; do
      if grep -q -- "-- Start Main Loop --" "$out"; then started=1; break; fi
      kill -0 $pid 2>/dev/null || break
      sleep 0.1
    done
    if [ $started -eq 0 ]; then
      if kill -0 $pid 2>/dev/null; then
        kill -KILL $pid; echo "no main loop line within 60 s"
      else
        wait $pid; echo "program ended with status $? before its main loop"
      fi
      cat "$out"; exit 1
    fi
    signalled=$(date +%s%N)
    kill -TERM $pid
    end=$((SECONDS + 50))
    while [ $SECONDS -lt $end ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done
    if kill -0 $pid 2>/dev/null; then kill -KILL $pid; echo "SIGTERM did not end the program within 50 s"; cat "$out"; exit 1; fi
    wait $pid; rc=$?
    echo "SIGTERM to the end: $(( ($(date +%s%N) - signalled) / 1000000 )) ms"
    [ $rc -eq 0 ] || { echo "program ended with status $rc"; cat "$out"; exit 1; }
    if [ $debug -eq 1 ]; then
      tail -n 1 "$out" | grep -q "OSShutdownSystem()" || { echo "no shutdown line at the end"; cat "$out"; exit 1; }
    fi
    rm -f "$out" ;;
  input-script)
    # A scripted headless run: the development build traces the first users'
    # input as it changes, the same in every run; a bad line is refused
    # before anything starts.
    dir=$(mktemp -d)
    printf '# pointer, then A pressed and released\n50 0 pointer 100 120\n100 0 press A\n102 0 release A\n' >"$dir/good.txt"
    for run in 1 2; do
      "$prog" --headless --frames 200 --input-script "$dir/good.txt" >"$dir/out$run" 2>&1; rc=$?
      [ $rc -eq 0 ] || { echo "scripted run $run ended with status $rc"; cat "$dir/out$run"; exit 1; }
      grep "^Input frame" "$dir/out$run" >"$dir/trace$run" || true
    done
    if [ $debug -eq 1 ]; then
      expected="Input frame 50: user 0 pressed 0x0000000 cursor (100.00, 120.00)
Input frame 100: user 0 pressed 0x0400010 cursor (100.00, 120.00)
Input frame 102: user 0 pressed 0x0000000 cursor (100.00, 120.00)"
      [ "$(cat "$dir/trace1")" = "$expected" ] || { echo "unexpected trace:"; cat "$dir/out1"; exit 1; }
      cmp -s "$dir/trace1" "$dir/trace2" || { echo "two runs traced differently"; diff "$dir/trace1" "$dir/trace2"; exit 1; }
    else
      [ ! -s "$dir/trace1" ] || { echo "the release build traced input"; exit 1; }
    fi
    printf '10 0 press A\n20 0 release A\n30 5 press A\n' >"$dir/bad.txt"
    "$prog" --headless --frames 50 --input-script "$dir/bad.txt" >"$dir/out3" 2>&1; rc=$?
    [ $rc -eq 2 ] || { echo "a bad script gave status $rc"; cat "$dir/out3"; exit 1; }
    grep -q "bad.txt line 3: channel \"5\"" "$dir/out3" || { echo "no message naming line 3"; cat "$dir/out3"; exit 1; }
    ! grep -q -- "-- Start Main Loop --" "$dir/out3" || { echo "the program started with a bad script"; exit 1; }
    ORBIAN_INPUT_SCRIPT="$dir/bad.txt" "$prog" --headless --frames 50 >/dev/null 2>&1; rc=$?
    [ $rc -eq 2 ] || { echo "a bad script from the environment gave status $rc"; exit 1; }
    "$prog" --headless --frames 5 --input-script "$dir/missing.txt" >"$dir/out4" 2>&1; rc=$?
    [ $rc -eq 2 ] || { echo "a missing script gave status $rc"; exit 1; }
    # A folder opens as a file does: it is refused as unreadable, not played
    # as an empty script.
    mkdir "$dir/folder.txt"
    "$prog" --headless --frames 5 --input-script "$dir/folder.txt" >"$dir/out5" 2>&1; rc=$?
    [ $rc -eq 2 ] || { echo "a script that is a folder gave status $rc"; cat "$dir/out5"; exit 1; }
    grep -q "folder.txt: the input script cannot be read" "$dir/out5" || { echo "no message for the folder"; cat "$dir/out5"; exit 1; }
    ! grep -q -- "-- Start Main Loop --" "$dir/out5" || { echo "the program started with a folder for a script"; exit 1; }
    rm -rf "$dir" ;;
  homemenu-dev|homemenu)
    # HOME pressed at frame 240 and released at 242 on the copy of the disc
    # that skips the intro pictures; the picture of frame 260 at 4:3 and 16:9.
    # The development build never opens the menu: the panel's colour
    # (40, 48, 56) is not at the picture's centre.  The release build opens
    # it over the title screen (the options screen's Home-menu handlers let
    # it): the panel's rectangle, where its colour is drawn in full (the
    # layout's panel, narrower at 16:9), matches HomeMenu/panel_<aspect>.png
    # (its title, buttons and note, the last button highlighted); round it
    # the title screen shows under the menu's dim.
    probe=${ORBIAN_PNG_PROBE:?the test names png_probe}
    dir=$(mktemp -d)
    cp -r "$(dirname "$prog")/disc" "$dir/disc"
    printf '[Local]\nSkipLogos = TRUE\n' >"$dir/disc/local.ini"
    printf '# HOME pressed and released\n240 0 press HOME\n242 0 release HOME\n' >"$dir/home.txt"
    for aspect in 4:3 16:9; do
      shot="$dir/home-${aspect/:/x}.png"
      # The frames before 230 draw nothing (the menu's opening is drawn).
      "$prog" --headless --frames 260 --draw-from 230 --aspect "$aspect" --disc "$dir/disc" \
        --input-script "$dir/home.txt" --screenshot "$shot" >"$dir/log" 2>&1; rc=$?
      [ $rc -eq 0 ] || { echo "scripted run ($aspect) ended with status $rc"; cat "$dir/log"; exit 1; }
      ! grep -q "fired at line" "$dir/log" || { echo "the run ($aspect) reported an assertion"; cat "$dir/log"; exit 1; }
      if [ "$2" = homemenu ]; then
        if [ "$aspect" = 4:3 ]; then panel=(111 111 418 253); else panel=(167 111 306 253); fi
        matches "$shot" "HomeMenu/panel_${aspect/:/x}.png" "${panel[@]}" ||
          { echo "the menu's panel differs from its stored image ($aspect)"; exit 1; }
      else
        read -r r g b _ < <("$probe" "$shot" 320 300) || exit 1
        if [ "$r $g $b" = "40 48 56" ]; then echo "the menu's panel is shown ($aspect)"; exit 1; fi
      fi
    done
    rm -rf "$dir" ;;
  title-start)
    # Button 2 of channel 0 (the game's START) pressed at frame 400 and let go
    # at 402 on the title screen of the copy that skips the intro pictures:
    # the game flow loads the saved game and frame 1200 shows the autosave
    # notice with its continue button (Programs/autosave_<aspect>.png), at
    # 4:3 and 16:9, with no assertion report.
    dir=$(mktemp -d)
    skip_logos_copy "$dir"
    printf '400 0 press 2\n402 0 release 2\n' >"$dir/start.txt"
    for aspect in 4:3 16:9; do
      shot="$dir/autosave-${aspect/:/x}.png"
      mkdir -p "$dir/save-$aspect"
      scripted_run "start ($aspect)" "$aspect" 1200 "$dir/save-$aspect" "$dir/start.txt" "$shot" "$dir/log"
      if [ $debug -eq 1 ]; then
        grep -q "tGame ==> \[LoadGameStart\]" "$dir/log" || { echo "no load was started ($aspect)"; cat "$dir/log"; exit 1; }
      fi
      matches "$shot" "Programs/autosave_${aspect/:/x}.png" ||
        { echo "the autosave notice differs from its stored image ($aspect)"; exit 1; }
    done
    rm -rf "$dir" ;;
  title-nand07)
    # A saved game that is not one (an "Orbian" of 1,000 bytes of 0x55, with
    # a "banner.bin"): START on the title screen (frame 400) loads it and
    # frame 1200 shows the "NAND_07" dialog with two buttons
    # (Programs/dialog_nand07_<aspect>.png), at 4:3 and 16:9, with no
    # assertion report.  Then the pointer on each button and A (frames
    # 1250-1262): the program prints the chosen button's text id, whose text
    # in the text table must be the caption that the choice acts on, and the
    # two buttons show the two captions.  "Continue without saving" keeps
    # both files; "Delete the damaged saved game" deletes both, and frame
    # 1800, the pointer taken off the picture
    # again (its sprite would lie on the notice), shows the autosave notice
    # with its continue button (Programs/autosave_4x3.png).
    dir=$(mktemp -d)
    skip_logos_copy "$dir"
    table=$(dirname "$0")/../../Data/text/trc/enGB.tsv
    printf '400 0 press 2\n402 0 release 2\n' >"$dir/start.txt"
    captions=""
    for button in 1 2; do
      [ $button = 1 ] && y=276 || y=315
      printf '%s\n' '0 0 connect' '400 0 press 2' '402 0 release 2' "1250 0 pointer 320 $y" '1260 0 press A' \
        '1262 0 release A' '1270 0 pointer off' >"$dir/button$button.txt"
    done
    for run in 4:3 16:9 button1 button2; do
      save="$dir/save-${run/:/x}"
      mkdir -p "$save"
      head -c 1000 /dev/zero | tr '\0' '\125' >"$save/Orbian"
      printf 'a banner' >"$save/banner.bin"
      shot="$dir/${run/:/x}.png"
      case $run in
        button*) aspect=4:3; frames=1800; script="$dir/$run.txt" ;;
        *) aspect=$run; frames=1200; script="$dir/start.txt" ;;
      esac
      scripted_run "$run" "$aspect" $frames "$save" "$script" "$shot" "$dir/log"
      case $run in
        button*)
          n=${run#button}
          id=$(sed -n "s/^tOrbianGame ==> Dialog \"NAND_07\": button $n \"\([^\"]*\)\" chosen\$/\1/p" "$dir/log")
          [ -n "$id" ] || { echo "no choice of button $n of the dialog was printed"; cat "$dir/log"; exit 1; }
          caption=$(awk -F '\t' -v id="$id" '$1 == id { print $2 }' "$table")
          echo "button $n: $id \"$caption\""
          captions="$captions[$caption]"
          if [ "$caption" = "Continue without saving" ]; then
            [ -e "$save/Orbian" ] && [ -e "$save/banner.bin" ] ||
              { echo "\"$caption\" ($id) lost the saved game:"; ls -la "$save"; exit 1; }
          elif [ "$caption" = "Delete the damaged saved game" ]; then
            [ ! -e "$save/Orbian" ] && [ ! -e "$save/banner.bin" ] ||
              { echo "\"$caption\" ($id) kept the saved game:"; ls -la "$save"; exit 1; }
            matches "$shot" Programs/autosave_4x3.png ||
              { echo "the autosave notice after the dialog differs from its stored image"; exit 1; }
          else
            echo "button $n shows \"$caption\" ($id), which is neither choice"; exit 1
          fi ;;
        *)
          [ -e "$save/Orbian" ] || { echo "the dialog's run ($run) lost the saved game"; exit 1; }
          matches "$shot" "Programs/dialog_nand07_${run/:/x}.png" ||
            { echo "the dialog differs from its stored image ($run)"; exit 1; } ;;
      esac
    done
    [ "$captions" = "[Continue without saving][Delete the damaged saved game]" ] ||
      { echo "the buttons show $captions"; exit 1; }
    rm -rf "$dir" ;;
  homemenu-quit)
    # The same HOME, then up (246/248) to the menu's quit and A (250/252):
    # the program ends by itself with status 0.
    dir=$(mktemp -d)
    cp -r "$(dirname "$prog")/disc" "$dir/disc"
    printf '[Local]\nSkipLogos = TRUE\n' >"$dir/disc/local.ini"
    printf '240 0 press HOME\n242 0 release HOME\n246 0 press UP\n248 0 release UP\n250 0 press A\n252 0 release A\n' \
      >"$dir/quit.txt"
    timeout 100 "$prog" --headless --disc "$dir/disc" --input-script "$dir/quit.txt" >"$dir/log" 2>&1; rc=$?
    [ $rc -eq 0 ] || { echo "the quit run ended with status $rc"; tail -n 20 "$dir/log"; exit 1; }
    ! grep -q "fired at line" "$dir/log" || { echo "the quit run reported an assertion"; cat "$dir/log"; exit 1; }
    rm -rf "$dir" ;;
  window)
    need_x_server
    out=$(mktemp)
    shot=$(mktemp --suffix=.png)
    # 720 frames: the intro (two pictures and the intro movie, about 500
    # frames), then the main loop.
    window_run "$out" "$shot" 960 720 720
    if [ $debug -eq 1 ]; then
      grep -q -- "-- Start Main Loop --" "$out" || { echo "the window run did not reach the main loop"; cat "$out"; exit 1; }
      tail -n 1 "$out" | grep -q "OSShutdownSystem()" || { echo "no shutdown line at the end"; cat "$out"; exit 1; }
    fi
    # The wide window on a copy of the disc that skips the intro pictures:
    # 240 frames reach the start menu.
    dir=$(mktemp -d)
    skip_logos_copy "$dir"
    window_run "$out" "$shot" 1280 720 240 --aspect 16:9 --disc "$dir/disc"
    rm -rf "$out" "$shot" "$dir" ;;
  window-mainmenu)
    # A player at the desktop: a profile made headless first (new_profile.script,
    # then B back to the title, which saves it); then in a window, played by
    # window_player with the keyboard and the mouse: Enter on the title and on
    # the autosave notice, the pointer resting on the profile's slot (its
    # side panel follows) and a click, a click on "Load", and a click on the
    # main menu's quiz item, whose band is lit under the pointer: the series
    # hub opens (the main menu's band goes), and the curtain that the hub's
    # change of background draws closes and opens again: both top corners
    # show the backdrop once it is wholly open, however slowly a busy
    # machine draws the window.  The development build names
    # the screen; the last picture (the window closed, as a window manager
    # closes it) is the series hub's in quiz mode, the pointer where it
    # clicked (Programs/seriesselect_<flavour>_4x3.png).
    need_x_server
    player=${ORBIAN_WINDOW_PLAYER:?the test names window_player}
    dir=$(mktemp -d)
    skip_logos_copy "$dir"
    mkdir -p "$dir/save"
    scripted_run "profile" 4:3 1100 "$dir/save" "$data/Programs/title_after_back.script" "$dir/profile.png" \
      "$dir/profile.log"
    flavour=release
    [ $debug -eq 1 ] && flavour=debug
    in_window sh -c '
      "$1" --disc "$2/disc" --save "$2/save" --screenshot "$2/shot.png" >"$2/run.log" 2>&1 &
      pid=$!
      "$3" window wait 170 340 1A3B5C until Return 277 300 305090 key Return gone 277 300 305090 \
        move 200 162 wait 100 162 966914 sleep 1500 click 200 162 \
        wait 500 275 305090 click 330 275 wait 600 274 886B25 click 420 272 gone 600 274 886B25 \
        sleep 3000 wait 2 2 57A6DE wait 637 2 57A6DE sleep 500 close >"$2/player.log" 2>&1
      played=$?
      [ $played -eq 0 ] || kill $pid
      wait $pid
      ran=$?
      [ $played -eq 0 ] && [ $ran -eq 0 ]' sh "$prog" "$dir" "$player"; rc=$?
    [ $rc -eq 0 ] || { echo "the window run failed ($rc)"; cat "$dir/player.log" "$dir/run.log"; exit 1; }
    ! grep -q "fired at line" "$dir/run.log" || { echo "the window run reported an assertion"; cat "$dir/run.log"; exit 1; }
    if [ $debug -eq 1 ]; then
      grep -q "on screen 'series selection'" "$dir/run.log" ||
        { echo "the click did not open the series hub"; cat "$dir/run.log"; exit 1; }
    fi
    matches "$dir/shot.png" "Programs/seriesselect_${flavour}_4x3.png" ||
      { echo "the last picture is not the series hub's"; exit 1; }
    rm -rf "$dir" ;;
  window-demo)
    # The demo's frame 60 in a window is its frame 60 headless.
    need_x_server
    out=$(mktemp)
    headless=$(mktemp --suffix=.png)
    windowed=$(mktemp --suffix=.png)
    "$prog" --headless --frames 60 --screenshot "$headless" >"$out" 2>&1 || { echo "headless run failed"; cat "$out"; exit 1; }
    in_window "$prog" --frames 60 --screenshot "$windowed" >"$out" 2>&1; rc=$?
    [ $rc -eq 0 ] || { echo "window run ended with status $rc"; cat "$out"; exit 1; }
    grep -q 'SDL: window "Orbian Zorvel" 960 x 720 on x11' "$out" || { echo "no window was opened"; cat "$out"; exit 1; }
    [ "$(png_size "$windowed")" = "$(png_size "$headless")" ] ||
      { echo "window screenshot $(png_size "$windowed"), headless $(png_size "$headless")"; exit 1; }
    "$prog" --compare "$headless" "$windowed" || exit 1
    rm -f "$out" "$headless" "$windowed" ;;
  window-sheet)
    # The bitmap demo's sheet in a window matches the stored image of its
    # headless run (the development flavour's).
    need_x_server
    out=$(mktemp)
    in_window "$prog" --frames 1 --expect "$(dirname "$0")/../Demo/Images/bitmap_debug.png" >"$out" 2>&1; rc=$?
    [ $rc -eq 0 ] || { echo "window run ended with status $rc"; cat "$out"; exit 1; }
    grep -q 'SDL: window "Orbian Zorvel"' "$out" || { echo "no window was opened"; cat "$out"; exit 1; }
    rm -f "$out" ;;
  *) echo "unknown case $2"; exit 2 ;;
esac
echo "ok"
