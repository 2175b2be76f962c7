#!/usr/bin/env bash
# Runs druvenke-batch's bash completion in bash itself, with bash-completion loaded as an
# interactive shell would have it, on a small folder tree.
# Usage: completion_test.sh COMPLETION_SCRIPT
set -uo pipefail
completion=$1
source /usr/share/bash-completion/bash_completion
source "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work
mkdir -- plain "Holiday 2026" -dash plain/sub.jpg
touch -- plain/a.jpg plain/B.JPEG plain/c.Bmp plain/d.png plain/e.HEIC plain/f.webp \
      plain/g.psd plain/notes.txt plain/.hidden.jpg \
      "Holiday 2026/x y.jpg" "Holiday 2026/it's.bmp" -dash/z.jpg
ln -s a.jpg plain/link.jpg
ln -s gone.jpg plain/dangling.jpg

failed=0
# check EXPECTED WORD...: completing the last WORD (the words as the shell splits the line,
# quotes kept) offers EXPECTED, the candidates sorted and joined by "|".
check() {
    local expected=$1; shift
    COMP_WORDS=(druvenke-batch "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _druvenke_batch druvenke-batch "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd'|')
    if [ "$got" != "$expected" ]; then
        printf 'FAIL: druvenke-batch %s\n  expected: %s\n  got:      %s\n' "$*" "$expected" "$got"
        failed=$((failed + 1))
    fi
}

# Options before FOLDER.
check '--|--help|--jobs|--keep-going|--quiet|--version|-h|-j|-k|-q' -
check '--jobs' --j
check '--quiet' -j 2 --q
# The number of -j, in any spelling.
check '1' -j 1
check '1' -qj 1
check '1' --jobs=1
check '1' --jo 1
# Folders, also after the options and after "--" (where "-" starts a folder).
check '-dash|Holiday 2026|plain' ''
check 'plain' -q -j 2 pl
check 'Holiday 2026' --jobs=2 Ho
check '-dash' -- -
# The photo names of the given folder: no other files, no hidden ones, no folders, no
# dangling links; a link to a photo counts.
photos='B.JPEG|a.jpg|c.Bmp|d.png|e.HEIC|f.webp|link.jpg'
check "$photos" plain ''
check "$photos" -qj2 ./plain/ ''
check "$photos" -j 2 plain a.jpg ''
check "$photos" --jobs=2 plain ''
check "$photos" "$work/plain" ''
check "$photos" '~/plain' ''
check 'a.jpg' plain a
check '' plain z
check "it's.bmp|x y.jpg" '"Holiday 2026"' ''
check "it's.bmp|x y.jpg" 'Holiday\ 2026/' ''
check "x y.jpg" "'Holiday 2026'" '"x'
check "it's.bmp" 'Holiday\ 2026' 'it\'
check 'z.jpg' -- -dash ''
# A folder word is read as text, never run.
check '' '$(touch ran)' ''
check '' '`touch ran`' ''
if [ -e ran ]; then
    echo "FAIL: completing ran a command substitution in the folder word"
    failed=$((failed + 1))
fi

if [ "$failed" -gt 0 ]; then
    echo "$failed completion checks failed"
    exit 1
fi
echo "completion checks passed"
