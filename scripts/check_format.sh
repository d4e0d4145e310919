#!/usr/bin/env bash
# check_format.sh [--fix] [BASE]: checks the C++ lines changed since BASE (default: the commit
# named in .ci/format-base, the one that brought in .clang-format) against .clang-format, with
# `git clang-format`. Lines nobody changed are left as they are.
#   Without --fix: prints the formatting the changed lines lack and the files that hold them,
#   and fails (status 1) when there are any.
#   With --fix (what scripts/format_changed.sh runs): formats those lines in place.
# The working tree counts as it is, committed or not (files git does not track are not looked at).
# A file moved since BASE is compared with its old content, so that only the lines changed in it
# are checked, not the whole moved file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
if [ $# -gt 0 ]; then
  base=$1
else
  base=$(tr -d '[:space:]' < .ci/format-base)
fi
if ! base_commit=$(git rev-parse --verify --quiet "$base^{commit}"); then
  echo "check_format: the base $base is no commit of this repository (a shallow clone, or" \
    ".ci/format-base names a commit that is not here)" >&2
  exit 2
fi
command -v git-clang-format >/dev/null || {
  echo "check_format: git-clang-format is missing (Debian package clang-format)" >&2
  exit 2
}

# The base as git clang-format sees it: for each file moved since the base, its old content
# placed at the new path as well (a commit of its own that no branch holds).
renames=$(git diff-index -M --diff-filter=R --name-status -z "$base_commit" | tr '\0' '\n' |
  awk '/^R[0-9]*$/ { getline from; getline to; print from "\t" to }')
compare=$base_commit
if [ -n "$renames" ]; then
  index=$(mktemp)
  trap 'rm -f "$index"' EXIT
  GIT_INDEX_FILE=$index git read-tree "$base_commit"
  while IFS=$'\t' read -r from to; do
    entry=$(git ls-tree "$base_commit" -- "$from")
    mode=${entry%% *}
    blob=$(echo "$entry" | awk '{ print $3 }')
    GIT_INDEX_FILE=$index git update-index --add --cacheinfo "$mode,$blob,$to"
  done <<< "$renames"
  tree=$(GIT_INDEX_FILE=$index git write-tree)
  compare=$(GIT_AUTHOR_NAME=check_format GIT_AUTHOR_EMAIL=check_format@localhost \
    GIT_COMMITTER_NAME=check_format GIT_COMMITTER_EMAIL=check_format@localhost \
    git commit-tree -p "$base_commit" -m "format base with moved files" "$tree")
fi

# No colour and no pager for the diff git clang-format prints.
export GIT_PAGER=cat GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=color.ui GIT_CONFIG_VALUE_0=never

if [ "$fix" -eq 1 ]; then
  # --force: the files may hold changes not yet committed; their formatted lines replace them.
  git clang-format --force --style=file "$compare"
  exit 0
fi

# git clang-format's status does not tell whether it found anything (the one shipped with
# Debian 12 ends with 0 either way): the diff it prints does.
diff=$(git clang-format --diff --style=file "$compare")
files=$(echo "$diff" | sed -n 's|^diff --git a/\(.*\) b/.*$|  \1|p')
if [ -z "$files" ]; then
  echo "check_format: the lines changed since ${base_commit:0:12} follow .clang-format"
  exit 0
fi
echo "$diff"
echo "check_format: lines changed since ${base_commit:0:12} do not follow .clang-format in:" >&2
echo "$files" >&2
echo "check_format: scripts/format_changed.sh formats them in place" >&2
exit 1
