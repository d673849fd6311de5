#!/usr/bin/env bash
# Two scripted presses with every export, compared byte for byte with tests/fixtures/press.
#   press_outputs.sh VARITASK FIXTURES WORK           compare (the ctest case cli.press_outputs)
#   press_outputs.sh VARITASK FIXTURES WORK --renew   write the expected data anew
# A change that means to change what a press writes renews the expected data with
#   ./setup.sh build && tests/cli/press_outputs.sh build/src/cli/varitask tests/fixtures/press /tmp/press --renew
# and commits tests/fixtures/press with it (git diff shows what the change changed).
# Text outputs are kept whole; pictures by their SHA-256; the PDFs by their text (their bytes carry
# the moment they were made); the store by its rows, the moment of making masked.
set -euo pipefail
varitask=$(realpath "$1")
fixtures=$(realpath -m "$2")
work=$(realpath -m "$3")
renew=${4:-}
here=$(cd "$(dirname "$0")/../.." && pwd)
block="$here/tests/fixtures/variants/reference.zbk"
export QT_QPA_PLATFORM=offscreen
rm -rf "$work"
mkdir -p "$work"
cp "$block" "$work/reference.zbk"

# press NAME OPTIONS...: one build into $work/NAME, its outputs collected into $work/got/NAME.
press() {
    local name=$1
    shift
    local at="$work/$name" got="$work/got/$name"
    mkdir -p "$at" "$got"
    # The block is named relative to the folder of the press: the series id reads its path.
    (cd "$work" && "$varitask" build --block reference.zbk --tasks 1,2,3,4,5,6,7,8,9,10,11 --seed 5 --date 21.12.2005 \
        --variants 2 --workdir "$at/w" "$@" >"$at/stdout" 2>"$at/stderr") || {
        echo "the press $name failed:"
        cat "$at/stderr"
        exit 1
    }
    cp "$at/stdout" "$got/stdout.txt"
    (cd "$at" && find . -type f \( -name '*.bmp' -o -name '*.png' \) -printf '%P\n' | LC_ALL=C sort |
        while IFS= read -r f; do sha256sum "$f"; done) >"$got/pictures.sha256"
    (cd "$at" && find . -type f \( -name '*.html' -o -name '*.xml' -o -name '*.csv' \) -printf '%P\n') |
        while IFS= read -r f; do
            mkdir -p "$(dirname "$got/$f")"
            cp "$at/$f" "$got/$f"
        done
    for pdf in "$at"/*.pdf; do
        [ -e "$pdf" ] || continue
        pdftotext -layout "$pdf" "$got/$(basename "$pdf" .pdf).pdf.txt"
        pdfinfo "$pdf" | grep -E '^(Pages|Page size):' >>"$got/$(basename "$pdf" .pdf).pdf.txt"
    done
    for store in "$at"/*.vtseries; do
        [ -e "$store" ] || continue
        sqlite3 "$store" .dump |
            sed -E "s/'[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z'/'(made)'/g" >"$got/store.sql"
        "$varitask" sheets layout "$store" | python3 -m json.tool --indent 1 >"$got/sheets_layout.json"
    done
    # The outputs name the folder they were written to, and the series id reads the block's full
    # path: the expected data holds neither.
    grep -rlF "$work/" "$got" | while IFS= read -r f; do sed -i "s|$work/||g" "$f"; done
    if [ -e "$got/sheets_layout.json" ]; then
        local id
        id=$(sed -n 's/^ "series": "\([A-Z0-9]*\)",$/\1/p' "$got/sheets_layout.json")
        [ -n "$id" ] && grep -rlF "$id" "$got" | while IFS= read -r f; do sed -i "s|$id|(series)|g" "$f"; done
    fi
}

press exports --pdf "$work/exports/s.pdf" --sheets --series "$work/exports/s.vtseries" \
    --moodle "$work/exports/s.xml" --key-csv "$work/exports/s.csv"
press apart --answers-file --no-options --moodle "$work/apart/s.xml" --moodle-pictures \
    --pdf "$work/apart/s.pdf" --key-csv "$work/apart/s.csv"

if [ "$renew" = "--renew" ]; then
    rm -rf "$fixtures"
    mkdir -p "$fixtures"
    cp -r "$work/got/." "$fixtures/"
    echo "expected press outputs written to $fixtures"
    exit 0
fi
if ! diff -r "$fixtures" "$work/got" >"$work/diff.txt"; then
    head -c 6000 "$work/diff.txt"
    echo
    echo "the press outputs differ from $fixtures (all of it in $work/diff.txt);"
    echo "if the change means it: tests/cli/press_outputs.sh VARITASK $fixtures WORK --renew"
    exit 1
fi
echo "the press outputs are the expected ones"
