#!/usr/bin/env bash
# The format check of the changed lines (scripts/check_format.sh, scripts/format_changed.sh) in a
# scratch repository with the project's .clang-format: a badly formatted change fails and is
# named, the same change formatted passes, format_changed.sh formats only the changed lines, and
# a moved file is checked on its changed lines only.
# Run as format_check_test.sh <project folder> <work folder>; status 77 (skipped) without
# git-clang-format.
set -euo pipefail
source_dir=$1
work=$2/repo
command -v git-clang-format >/dev/null || { echo "git-clang-format missing: skipped"; exit 77; }

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# check_format.sh's status and output, with the expected status.
expect_check() {
  local what=$1 expected=$2 status=0
  shift 2
  output=$(bash scripts/check_format.sh "$@" 2>&1) || status=$?
  [ "$status" -eq "$expected" ] || fail "$what: status $status, expected $expected; output:"$'\n'"$output"
}
formatted() { clang-format --style=file --assume-filename=x.cpp; }

rm -rf "$work"
mkdir -p "$work/scripts" "$work/.ci"
cd "$work"
cp "$source_dir/.clang-format" .
cp "$source_dir/scripts/check_format.sh" "$source_dir/scripts/format_changed.sh" scripts/
git init -q
git config user.name test
git config user.email test@localhost

# A file as the house writes it, with one line no one has formatted yet (that line is never
# checked, since no change touches it).
legacy_line='int legacy( int a,int b ){return a+b;}'
{
  echo '#include <string>'
  echo
  echo 'namespace demo {'
  echo
  echo "$legacy_line"
  echo
  echo '} // namespace demo'
} > kept.cpp
printf 'namespace demo {\n\n%s\n\n} // namespace demo\n' "$legacy_line" > moved.cpp
git add -A
git commit -qm base
git rev-parse HEAD > .ci/format-base
git add .ci/format-base
git commit -qm "the base of the format check"

expect_check "nothing changed" 0

# A badly formatted change, not yet committed: it fails, naming the file.
bad_line='int added( int x ){return x*2;}'
good_line=$(echo "$bad_line" | formatted)
[ "$good_line" != "$bad_line" ] || fail "the bad line is formatted already under this .clang-format"
sed -i "s/^} \/\/ namespace demo/$bad_line\n\n&/" kept.cpp
expect_check "an unformatted change" 1
grep -qx '  kept.cpp' <<< "$output" || fail "the file is not named: $output"
grep -q '^[-+]int legacy' <<< "$output" && fail "the unchanged line is checked: $output"
# The same once committed, and against a base given as the argument.
git commit -qam "bad change"
expect_check "an unformatted change, committed" 1
expect_check "an unformatted change, base as argument" 1 "$(cat .ci/format-base)"
expect_check "a base with the change" 0 HEAD

# format_changed.sh formats the changed line and nothing else.
bash scripts/format_changed.sh > /dev/null
grep -qxF "$good_line" kept.cpp || fail "format_changed.sh did not format the change: $(cat kept.cpp)"
grep -qxF "$legacy_line" kept.cpp || fail "format_changed.sh touched a line no one changed: $(cat kept.cpp)"
expect_check "the change formatted" 0
git commit -qam "formatted"
expect_check "the change formatted, committed" 0

# A formatted new file passes.
printf 'namespace demo {\n\n%s\n\n} // namespace demo\n' "$(echo 'int other( int y ){return y;}' | formatted)" \
  > added.cpp
git add added.cpp
expect_check "a formatted new file" 0

# A moved file is checked on its changed lines, not as a new file.
git mv moved.cpp renamed.cpp
expect_check "a moved file" 0
sed -i "s/^} \/\/ namespace demo/$bad_line\n\n&/" renamed.cpp
expect_check "a moved file with an unformatted change" 1
grep -qx '  renamed.cpp' <<< "$output" || fail "the moved file is not named: $output"
bash scripts/format_changed.sh > /dev/null
grep -qxF "$legacy_line" renamed.cpp || fail "format_changed.sh formatted the whole moved file: $(cat renamed.cpp)"
expect_check "a moved file, formatted" 0

# A base that is no commit here.
expect_check "an unknown base" 2 0123456789012345678901234567890123456789

cd /
rm -rf "$work"
[ "$failures" -eq 0 ] || exit 1
echo "format check: all cases passed"
