#!/usr/bin/env bash
# walk_plants' command line: --help (anywhere) prints the usage and writes nothing; any other
# word starting with "-" and a count that is not a number end with the usage on the error
# output and status 2, making no folder.
# Run as walk_plants_options_test.sh <walk_plants> <work folder>.
set -uo pipefail
tool=$1
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# expect <name> <status> <stream holding the usage: out|err> <args...>
expect() {
  local name=$1 expected=$2 stream=$3
  shift 3
  local status=0
  "$tool" "$@" >out.txt 2>err.txt || status=$?
  [ "$status" = "$expected" ] || fail "$name: status $status, expected $expected"
  grep -q "^usage: walk_plants FOLDER" "$stream.txt" || fail "$name: no usage on std$stream"
  local made
  made=$(find . -mindepth 1 -not -name out.txt -not -name err.txt | head -3)
  [ -z "$made" ] || fail "$name: wrote $made"
  find . -mindepth 1 -not -name out.txt -not -name err.txt -exec rm -rf {} +
}

expect help 0 out --help
expect short_help 0 out -h
expect help_after_a_folder 0 out plants --help
expect unknown_option 2 err --bogus
expect unknown_option_after_a_folder 2 err plants -x
expect count_not_a_number 2 err plants 10x
expect no_argument 2 err

[ "$failures" = 0 ] || exit 1
echo "walk_plants options: all passed"
