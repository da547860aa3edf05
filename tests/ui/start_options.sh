#!/bin/sh
# How molvex starts from a shell where no window can open:
#   start_options.sh help-version <molvex> <version>
#     --help and --version print and exit 0 with no display and no platform;
#   start_options.sh platform <molvex>
#     a platform Qt cannot start is refused in one line with the failed
#     start's status (-1, 255 in the shell), before Qt aborts.
set -u
mode=$1 program=$2
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
run() { # run <environment...> -- <arguments...>: sets out, err, status
  envs=""
  while [ "$1" != "--" ]; do envs="$envs $1"; shift; done
  shift
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $envs "$program" "$@" 2>/tmp/molvex-start-err.$$)
  status=$?
  err=$(cat /tmp/molvex-start-err.$$); rm -f /tmp/molvex-start-err.$$
}

case $mode in
help-version)
  version=$3
  for option in --version -v; do
    run -- "$option"
    [ $status -eq 0 ] || fail "$option: exit status $status"
    [ -z "$err" ] || fail "$option: standard error \"$err\""
    [ "$(echo "$out" | head -n 1)" = "molvex $version" ] || fail "$option: first line \"$(echo "$out" | head -n 1)\""
    echo "$out" | grep -q "MIT License" || fail "$option names no licence: \"$out\""
  done
  for option in --help -h; do
    run -- "$option"
    [ $status -eq 0 ] || fail "$option: exit status $status"
    [ -z "$err" ] || fail "$option: standard error \"$err\""
    echo "$out" | head -n 1 | grep -q '^Usage: molvex ' || fail "$option: \"$out\""
    for listed in --help --version -platform QT_QPA_PLATFORM molvex-search; do
      echo "$out" | grep -q -- "$listed" || fail "$option does not mention $listed"
    done
  done
  # Answered first wherever they stand, even with a platform that is missing.
  run QT_QPA_PLATFORM=no-such-platform -- -style fusion --version
  [ $status -eq 0 ] && [ "$(echo "$out" | head -n 1)" = "molvex $version" ] ||
    fail "-style fusion --version with a missing platform: status $status, \"$out\" \"$err\""
  ;;
platform)
  # <environment> -- <arguments> | the one line expected (a prefix)
  while IFS='|' read -r how expected; do
    # shellcheck disable=SC2086
    run $how
    [ $status -eq 255 ] || fail "$how: exit status $status, standard error \"$err\""
    [ -z "$out" ] || fail "$how: standard output \"$out\""
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$how: more than one line: \"$err\""
    case $err in
      "$expected"*) ;;
      *) fail "$how: \"$err\", expected \"$expected...\"" ;;
    esac
    case $err in
      *"installed: "*) echo "$err" | grep -q "offscreen" || fail "$how: the installed plugins are not listed: \"$err\"" ;;
    esac
  done <<'CASES'
QT_QPA_PLATFORM=no-such-platform --|molvex: no Qt platform plugin "no-such-platform" (QT_QPA_PLATFORM); installed: 
QT_QPA_PLATFORM=no-such;also-missing:arg=1 --|molvex: no Qt platform plugin "no-such;also-missing:arg=1" (QT_QPA_PLATFORM); installed: 
QT_QPA_PLATFORM=offscreen -- -platform no-such-platform|molvex: no Qt platform plugin "no-such-platform" (-platform); installed: 
QT_QPA_PLATFORM=xcb --|molvex: no display to open the windows on (DISPLAY is not set)
QT_QPA_PLATFORM=no-such;XCB --|molvex: no display to open the windows on (DISPLAY is not set)
CASES
  ;;
esac
[ $failures -eq 0 ] && echo "all passed"
exit $((failures != 0))
