#!/usr/bin/env bash
# The same scripted press under three font configurations gives the same series: the machine's
# own; one that hides every font of the machine; and one that adds the machine's fonts under
# rules that give the families the program draws in to other fonts, with other hinting and
# sub-pixel rendering. Run as
#   fonts_alike.sh VARITASK PROJECT.zpj WORK
# HTML, pictures, XML and CSV must be the same bytes; the PDFs the same text and fonts (their
# bytes differ by the fonts' subset names). Fails with a message saying what differs.
set -u
varitask=$1 project=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/hidden.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><cachedir>$work/cache</cachedir></fontconfig>
CONF
cat >"$work/other.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <cachedir>$work/cache</cachedir>
  <match target="pattern">
    <test name="family"><string>Times New Roman</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Liberation Serif</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Liberation Sans</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
  <match target="font">
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="rgba" mode="assign"><const>rgb</const></edit>
  </match>
</fontconfig>
CONF

# Each press writes into the same folder (the paths it prints are then the same), moved away after.
press() {
    local name=$1 out="$work/press"
    rm -rf "$out"
    mkdir -p "$out"
    # (stderr is kept apart: a sanitizer's report at the exit is no part of the series)
    "$varitask" build "$project" --variants 4 --seed 29 --workdir "$out/w" --pdf "$out/s.pdf" --sheets \
        --moodle "$out/s.xml" --moodle-pictures --key-csv "$out/s.csv" >"$out/stdout" 2>"$work/$name.stderr" ||
        fail "$name: the press failed: $(cat "$work/$name.stderr")"
    for pdf in s s_otv; do
        pdftotext "$out/$pdf.pdf" "$out/$pdf.text" || fail "$name: $pdf.pdf cannot be read"
        pdffonts "$out/$pdf.pdf" >"$out/$pdf.fonts" || fail "$name: $pdf.pdf cannot be read"
        rm "$out/$pdf.pdf"
    done
    mv "$out" "$work/$name"
}

press default
grep -q LiberationSerif "$work/default/s.fonts" || fail "the PDF is not drawn in Liberation Serif"
grep -q LiberationSans "$work/default/s.fonts" || fail "the answer sheets are not drawn in Liberation Sans"
[ "$(ls "$work/default/w/ImageF" | wc -l)" -gt 0 ] || fail "the press drew no formula picture"
for config in hidden other; do
    FONTCONFIG_FILE="$work/$config.conf" press "$config"
    differences=$(diff -r -q "$work/default" "$work/$config") ||
        fail "under the font configuration $config.conf the series differs: $differences"
done
echo ok
