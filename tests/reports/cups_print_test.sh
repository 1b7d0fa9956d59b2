#!/bin/sh
# Prints regression reports on a CUPS PDF printer through the program's Qt printing and
# checks the PDFs (tests_reports_cups). Skips, with exit code 77, where CUPS or its PDF
# printer is not installed or cupsd cannot start.
# Packages (Debian): cups printer-driver-cups-pdf poppler-utils.
set -u
program="$1"
skip() { echo "SKIP: $1"; exit 77; }

command -v cupsd >/dev/null 2>&1 || skip "cupsd is not installed"
command -v lpadmin >/dev/null 2>&1 || skip "lpadmin is not installed"
command -v pdfinfo >/dev/null 2>&1 || skip "pdfinfo (poppler-utils) is not installed"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$ppd" ] || skip "the CUPS-PDF printer driver is not installed"
[ -x "$program" ] || skip "the test program $program was not built"

daemon=""
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  cupsd -f >/dev/null 2>&1 &
  daemon=$!
  tries=0
  until lpstat -r 2>/dev/null | grep -q "is running"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 20 ] || ! kill -0 "$daemon" 2>/dev/null; then
      kill "$daemon" 2>/dev/null
      skip "cupsd cannot start here"
    fi
    sleep 0.5
  done
fi
finish() {
  lpadmin -x TarsilPDF >/dev/null 2>&1
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null
}
trap finish EXIT

lpadmin -p TarsilPDF -v cups-pdf:/ -E -P "$ppd" || skip "the PDF printer cannot be added"
lpadmin -d TarsilPDF || skip "the PDF printer cannot be made the default"

outdir="${HOME:-/root}/PDF"
mkdir -p "$outdir"
TARSIL_CUPS_PDF_DIR="$outdir" QT_QPA_PLATFORM=offscreen "$program"
