#!/usr/bin/env bash
# A press stopped by a signal, and the next press after a killed one; run as
#   interrupt.sh VARITASK PROJECT.zpj WORK
# Fails with a message saying what went wrong.
set -u
varitask=$1 project=$2 work=$3
rm -rf "$work"
mkdir -p "$work/out"
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*" >&2; exit 1; }

# Temporary files are ".NAME.XXXXXX" beside their place.
temporaries() { find "$work" -name '.*.??????' -type f | sort; }

for signal in TERM INT; do
    rm -rf "$work/w" "$work/out"/*
    "$varitask" build "$project" --variants 100000 --workdir "$work/w" --pdf "$work/out/s.pdf" \
        --moodle "$work/out/s.xml" >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    # Stop it once a few variants stand.
    for _ in $(seq 1 200); do
        [ -e "$work/w/kro5.html" ] && break
        sleep 0.05
    done
    kill -"$signal" "$pid"
    wait "$pid"
    rc=$?
    expected=$([ "$signal" = TERM ] && echo 143 || echo 130)
    [ "$rc" = "$expected" ] || fail "SIG$signal: exit status $rc, not $expected ($(cat "$work/stderr"))"
    grep -Eq '^varitask: interrupted after variant [0-9]+ of 100000$' "$work/stderr" ||
        fail "SIG$signal: no word of the interrupt: $(cat "$work/stderr")"
    grep -q 'the unfinished export is dropped' "$work/stderr" || fail "SIG$signal: the dropped exports are not named"
    written=$(sed -E -n 's/^varitask: interrupted after variant ([0-9]+) of.*/\1/p' "$work/stderr")
    count=$(find "$work/w" -maxdepth 1 -name 'kro*.html' | wc -l)
    [ "$count" = "$written" ] || fail "SIG$signal: $count variants on disk, $written said to be written"
    for n in $(seq 1 "$written"); do
        tail -c 10 "$work/w/kro$n.html" | grep -q '</TABLE>' || fail "SIG$signal: kro$n.html is not whole"
    done
    [ -z "$(temporaries)" ] || fail "SIG$signal: temporaries left: $(temporaries)"
    [ -z "$(ls -A "$work/out")" ] || fail "SIG$signal: an unfinished export is left: $(ls -A "$work/out")"
done

# What a killed press leaves (its temporaries) goes at the next press; nothing else is touched.
rm -rf "$work/w" "$work/out"/*
mkdir -p "$work/w/ImageF"
for f in "$work/w/.kro717.html.Ab12Cd" "$work/w/.www_1.bmp.Xy34Zw" "$work/w/ImageF/.www 5.bmp.Qw56Er" \
         "$work/out/.s.pdf.As78Df" "$work/w/.notes.txt.Ab12Cd" "$work/w/.kro1.html.tmp" "$work/out/.other.pdf.As78Df"; do
    echo partial >"$f"
done
"$varitask" build "$project" --variants 2 --seed 1 --workdir "$work/w" --pdf "$work/out/s.pdf" \
    >"$work/stdout" 2>"$work/stderr" || fail "the press after a killed one: $(cat "$work/stderr")"
grep -q 'removed 4 temporary files' "$work/stderr" || fail "the removed temporaries are not counted: $(cat "$work/stderr")"
for f in "$work/w/.notes.txt.Ab12Cd" "$work/w/.kro1.html.tmp" "$work/out/.other.pdf.As78Df"; do
    [ -e "$f" ] || fail "$f is not the press's own and was removed"
done
[ "$(temporaries | wc -l)" = 2 ] || fail "temporaries left: $(temporaries)"

# A disk that takes no more: a file-size limit (SIGXFSZ ignored, so a write fails as on a full
# disk) that the whole canvas www_1.bmp exceeds. The press is refused naming the file; the variants
# stay whole, nothing is half-written, no export is left.
rm -rf "$work/w" "$work/out"
mkdir -p "$work/out"
(trap '' XFSZ; ulimit -f 100; exec "$varitask" build "$project" --variants 4 --seed 1 --workdir "$work/w" \
    --pdf "$work/out/s.pdf" >"$work/stdout" 2>"$work/stderr")
rc=$?
[ "$rc" = 1 ] || fail "a full disk: exit status $rc ($(cat "$work/stderr"))"
grep -q 'www_1.bmp cannot be written' "$work/stderr" || fail "a full disk: the file is not named: $(cat "$work/stderr")"
for n in 1 2 3 4; do
    tail -c 10 "$work/w/kro$n.html" | grep -q '</TABLE>' || fail "a full disk: kro$n.html is not whole"
done
[ -z "$(temporaries)" ] || fail "a full disk: temporaries left: $(temporaries)"
[ -z "$(ls -A "$work/out")" ] || fail "a full disk: an export is left: $(ls -A "$work/out")"
echo ok
