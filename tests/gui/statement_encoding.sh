#!/usr/bin/env bash
# Statement files of unknown encoding, opened and saved again in the real program as a user
# would (Util. > Abrir fichero sentencias, then Guardar fichero sentencias): each saved file
# holds, as UTF-8, the text that was written.
# - Windows-1252 capitals right before a sign: "¿SÍ… o NO? AQUÍ”", "PERCHÈ… COSÌ… “CAFFÈ”",
#   "«FRANÇ» FRANÇ…", "«SÍ», «AQUÍ», «MÁS ALLÍ»", "«VEÏ» «Î…»"; small letters before an
#   ellipsis and nested quotes, whose four bytes look like one character: "«Y entonces
#   llegó…”», «El añ…’», «però…”»";
# - UTF-8 with a pasted "º": a formula "Y = Xβ + u", "5Ω", an emoji and U+FFFD after a letter,
#   the same Spanish text, a mathematical letter and an ideograph of four bytes;
# - a UTF-8 file that its end cuts inside its last character ("📈" cut after three bytes).
# The statement text with the Windows-1252 file open is kept as a screenshot (windows1252.png).
#
#   statement_encoding.sh <tarsil> <folder> [<windows1252.png>]
set -u

program=$1
folder=$2
windows1252_shot=${3:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

mkdir -p "$folder"
rm -f "$folder"/guardadas_*.txt
# The bytes of each file, and the UTF-8 text each must be saved as.
printf "' \xBFS\xCD\x85 o NO? AQU\xCD\x94\n' PERCH\xC8\x85 COS\xCC\x85 \x93CAFF\xC8\x94\n' \xAB""FRAN\xC7\xBB FRAN\xC7\x85\n" \
  >"$folder/windows1252.txt"
printf "' \xABS\xCD\xBB, \xAB""AQU\xCD\xBB, \xABM\xC1S ALL\xCD\xBB, \xAB""VE\xCF\xBB \xAB\xCE\x85\xBB\n" \
  >>"$folder/windows1252.txt"
printf "' \xABY entonces lleg\xF3\x85\x94\xBB, \xAB""El a\xF1\x85\x92\xBB, \xABper\xF2\x85\x94\xBB\n" \
  >>"$folder/windows1252.txt"
windows1252_text="' ¿SÍ… o NO? AQUÍ”
' PERCHÈ… COSÌ… “CAFFÈ”
' «FRANÇ» FRANÇ…
' «SÍ», «AQUÍ», «MÁS ALLÍ», «VEÏ» «Î…»
' «Y entonces llegó…”», «El añ…’», «però…”»"
printf "SER Y = 1 ' Y = X\xCE\xB2 + u, 5\xCE\xA9, Ventas\xF0\x9F\x93\x88, Le\xEF\xBF\xBDn\n' N\xBA 3\n" \
  >"$folder/pasted.txt"
printf "' \xC2\xABY entonces lleg\xC3\xB3\xE2\x80\xA6\xE2\x80\x9D\xC2\xBB, \xC2\xABS\xC3\x8D\xC2\xBB, X\xF0\x9D\x9B\xBD, Yoshino\xF0\xA0\xAE\xB7\n" \
  >>"$folder/pasted.txt"
pasted_text="SER Y = 1 ' Y = Xβ + u, 5Ω, Ventas📈, Le�n
' Nº 3
' «Y entonces llegó…”», «SÍ», X𝛽, Yoshino𠮷"
printf "' K\xC9\x94k\xC9\x94""b\xC9\x9Bn, Sony\xE6\xA0\xAA\n' Ventas\xF0\x9F\x93" >"$folder/cut.txt"
cut_text="' Kɔkɔbɛn, Sony株
' VentasðŸ“"

start_session

# Util. > Abrir fichero sentencias: the file typed into the open dialog.
open_statements() {
  local opener
  menu u a
  opener=$(wait_window '^Abrir' "the statement file's open dialog ($1)")
  focus "$opener"
  typed "$folder/$1.txt"
  keys Return
  wait_gone '^Abrir' "the statement file's open dialog ($1)"
  sleep 1
  expect_no_window '^(Aviso|Proceso cancelado)$' "opening $1.txt"
}

# Util. > Guardar fichero sentencias into guardadas_<name>.txt, which must hold the text given.
expect_saved() {
  local saved="$folder/guardadas_$1.txt" saver
  menu u g
  saver=$(wait_window '^Guardar' "the statement file's save dialog ($1)")
  focus "$saver"
  typed "$saved"
  keys Return
  wait_gone '^Guardar' "the statement file's save dialog ($1)"
  sleep 1
  [ -f "$saved" ] || fail "the statements were not saved ($1)"
  diff <(printf '%s\n' "$2") <(sed -e '$a\' "$saved") >&2 ||
    fail "the statements of $1.txt were not saved as they were written"
}

open_statements windows1252
snapshot "$main" windows1252.png 0.5
expect_saved windows1252 "$windows1252_text"
open_statements pasted
expect_saved pasted "$pasted_text"
open_statements cut
expect_saved cut "$cut_text"
expect_running "after the statement files"

keep_shot windows1252.png "$windows1252_shot"
exit 0
