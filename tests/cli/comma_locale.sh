#!/usr/bin/env bash
# A Russian desktop (decimal comma) gets the same series as any other: a press with every export
# under LANG=ru_RU.UTF-8 writes the same HTML, pictures, XML and CSV bytes and PDFs of the same
# text and page size as one under the "C" locale. Run as
#   comma_locale.sh VARITASK BLOCK.zbk WORK
# The locale is made with localedef into WORK when the machine has none installed.
set -u
varitask=$1 block=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! LC_ALL=ru_RU.UTF-8 locale 2>&1 | grep -q "Cannot set"; then
    comma=(env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8)
else
    localedef -i ru_RU -f UTF-8 "$work/ru_RU.UTF-8" >/dev/null 2>&1 || { echo "skipped: no locale with a decimal comma"; exit 0; }
    comma=(env LOCPATH="$work" LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8)
fi
[ "$("${comma[@]}" printf '%.1f' 2.5 2>/dev/null)" = "2,5" ] || { echo "skipped: the locale writes no decimal comma"; exit 0; }

# Each press writes into the same folder (the paths it prints are then the same), moved away after.
press() {
    local name=$1 out="$work/press"
    shift
    rm -rf "$out"
    mkdir -p "$out"
    "$@" "$varitask" build --block "$block" --tasks 1,2,3,4,5,6,7,8,9,10,11 --variants 3 --seed 5 \
        --date 21.12.2005 --workdir "$out/w" --pdf "$out/s.pdf" --sheets --moodle "$out/s.xml" \
        --key-csv "$out/s.csv" >"$out/stdout" 2>"$work/$name.stderr" ||
        fail "$name: the press failed: $(cat "$work/$name.stderr")"
    for pdf in s s_otv; do
        pdftotext -layout "$out/$pdf.pdf" "$out/$pdf.text" 2>>"$work/$name.pdf-warnings" || fail "$name: $pdf.pdf cannot be read"
        pdfinfo "$out/$pdf.pdf" 2>>"$work/$name.pdf-warnings" | grep -E '^(Pages|Page size):' >"$out/$pdf.info"
        rm "$out/$pdf.pdf"
    done
    mv "$out" "$work/$name"
}

press point env LC_ALL=C
press comma "${comma[@]}"
[ -s "$work/comma.pdf-warnings" ] && fail "a PDF written under the comma locale has faults: $(head -3 "$work/comma.pdf-warnings")"
grep -q "A4" "$work/comma/s.info" || fail "the copies' PDF is not A4 under the comma locale: $(cat "$work/comma/s.info")"
[ -s "$work/comma/s.text" ] || fail "the copies' PDF shows no text under the comma locale"
diff -r "$work/point" "$work/comma" >"$work/diff.txt" || fail "the series differs under the comma locale: $(head -c 2000 "$work/diff.txt")"
echo "ok"
