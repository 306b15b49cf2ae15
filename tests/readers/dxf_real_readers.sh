#!/bin/bash
# Two independent DXF readers take one DXF per design section (the hinge box and every built
# generator): ezdxf audits it without an error and finds only the cut layers' names with their colour
# numbers, and LibreCAD prints it to a PDF that has drawing on it. Skips (77) without them.
# Usage: dxf_real_readers.sh CORVANE_CLI
set -u
cli=$1
command -v librecad >/dev/null && command -v pdftoppm >/dev/null && /usr/bin/python3 -c 'import ezdxf' 2>/dev/null \
  || { echo "librecad, pdftoppm or python3-ezdxf is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work HOME=$work
sections="hinge $("$cli" generators | awk -F'\t' '$3 == "built" {print $1}')"
ran=0
for section in $sections; do
  "$cli" export "$section" --format dxf -o "$work/$section.dxf" >/dev/null || { echo "$section: no DXF"; exit 1; }
  /usr/bin/python3 - "$work/$section.dxf" <<'PY' || { echo "$section: ezdxf refused the DXF"; exit 1; }
import sys, ezdxf
colours = {"0": 7, "00_Engrave": 7, "01_Score_lines": 5, "02_Outline_cut": 1, "03_Inner_cuts": 3,
           "00_Engraved_text": 7, "01_Hinge_slits": 5, "03_Inner_cuts_slots": 3, "05_Score_lines": 30}
doc = ezdxf.readfile(sys.argv[1])
errors = doc.audit().errors
found = {layer.dxf.name: layer.dxf.color for layer in doc.layers if layer.dxf.name != "Defpoints"}
wrong = {name: colour for name, colour in found.items() if colours.get(name) != colour}
print(" ", len(errors), "audit errors; layers", found)
sys.exit(1 if errors or wrong or len(doc.modelspace()) == 0 else 0)
PY
  # A file LibreCAD cannot read leaves it waiting on an error dialog: the time limit ends that.
  # Fitted to the page, in black: a small design on a large bed still shows.
  timeout 60 librecad dxf2pdf --fit --monochrome -o "$work/$section.pdf" "$work/$section.dxf" >"$work/$section.log" 2>&1 \
    || { echo "$section: LibreCAD did not print the DXF"; cat "$work/$section.log"; exit 1; }
  pdftoppm -r 30 -gray -singlefile "$work/$section.pdf" "$work/$section" || { echo "$section: the PDF does not render"; exit 1; }
  # Dark pixels of the grey picture (a binary PGM: three header lines, then one byte per pixel).
  ink=$(tail -n +4 "$work/$section.pgm" | od -An -v -tu1 | tr -s ' ' '\n' | awk '$1 != "" && $1 < 128' | wc -l)
  [ "$ink" -gt 0 ] || { echo "$section: LibreCAD drew nothing"; exit 1; }
  echo "$section: $ink dark pixels"
  ran=$((ran + 1))
done
[ "$ran" -ge 3 ] || { echo "only $ran sections were checked"; exit 1; }
