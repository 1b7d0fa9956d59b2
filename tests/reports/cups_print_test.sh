#!/bin/bash
# Prints regression reports and a matrix listing through the program's Qt printing on a CUPS
# server of the run's own (tests/support/private_cups.sh) and checks the PDFs
# (tests_reports_cups). The machine's printers are not touched. Skips, with exit code 77,
# where CUPS is not installed or its scheduler cannot start. Packages (Debian): cups
# poppler-utils.
set -u
program="$1"
skip() { echo "SKIP: $1"; exit 77; }

command -v pdfinfo >/dev/null 2>&1 || skip "pdfinfo (poppler-utils) is not installed"
[ -x "$program" ] || skip "the test program $program was not built"

# shellcheck source=tests/support/private_cups.sh
. "$(dirname "$0")/../support/private_cups.sh"
start_private_cups TarsilPDF || skip "no CUPS server of the run's own here"
trap stop_private_cups EXIT

TARSIL_CUPS_PDF_DIR="$cups_out" QT_QPA_PLATFORM=offscreen "$program"
