#!/usr/bin/env bash
# Drives the real program on an X display as a user would: an annual work of twelve years;
# "Importar de ASCII" from the "Util." menu, the variable format with ";" as the separator
# and the codes in the first record, a CSV file picked in the file dialog, OK; then "MC Y 1 X"
# on the imported series shows its report. Then "Exportar a ASCII" in the fixed format writes
# the two series to a file, and again over that file: one question, the export's own.
#
# Last, a file whose codes the name rule refuses is imported: one refusal box names them.
#
#   ascii_transfer.sh <tarsil> <folder> [<import.png> [<export.png> [<refusal.png>]]]
#
# The screenshots of the variable-format dialog (import), of the fixed-format dialog (export)
# and of the refusal go to <folder>/import.png, export.png and refusal.png (and to the paths
# given).
set -u

program=$1
folder=$2
import_shot=${3:-}
export_shot=${4:-}
refusal_shot=${5:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session

# Twelve years of Y and X, cut by ";", written on another system (CR LF).
data="$folder/datos.csv"
exported="$folder/exportado.txt"
rm -f "$exported"
{
  printf 'Y;X\r\n'
  for x in $(seq 1 12); do
    printf '%s;%s\r\n' "$(awk -v x="$x" 'BEGIN { printf "%.2f", 2 + 3 * x + (x % 3 - 1) * 0.75 }')" "$x"
  done
} >"$data"

# Datos > Tipo de datos: an annual work from 2000 to 2011.
new_work ANUAL annual 2000 2011

# Util. > Importar de ASCII: the chooser; "Formato variable" has the focus.
menu u m
chooser=$(wait_window '^Importación de Series$' "the import chooser")
snapshot "$chooser" chooser.png 0.5
focus "$chooser"
keys space
format=$(wait_window '^Importación de Series: Formato variable$' "the variable-format dialog")
focus "$format"
# "Otros" separator with ";" typed in its box; the codes in the first record.
keys Down Down
keys Tab
typed ";"
keys Tab Tab Tab Tab
keys space
snapshot "$format" import.png 0.5
keys Return
wait_gone '^Importación de Series: Formato variable$' "closing the variable-format dialog"

# The chooser's "Ayuda" menu: the help box, closed with OK.
focus "$chooser"
keys alt+a
help=$(wait_window '^Importación/Exportación a/de  ASCII$' "the help box of the chooser")
snapshot "$help" help.png 0.5
close_window "$help" Return '^Importación/Exportación a/de  ASCII$' "closing the help box"

# "Seleccionar archivo": the file typed into the open dialog.
focus "$chooser"
keys Tab Tab space
opener=$(wait_window '^Abrir' "the open dialog")
focus "$opener"
typed "$data"
keys Return
wait_gone '^Abrir' "the open dialog"
focus "$chooser"
keys Return
wait_gone '^Importación de Series$' "the import chooser"
expect_no_window '^Proceso cancelado$' "importing the file"

# The regression on the imported series.
process "MC Y 1 X"
answer_regression_question yes
report=$(wait_other_window '^Mínimos cuadrados ordinarios$' "$main" "the report of the imported series")
snapshot "$report" report.png 1
focus "$report"
keys alt+s
wait_window_closed "$report" "closing the report"

# Util. > Exportar a ASCII in the fixed format: the default layout of the two series.
menu u e
chooser=$(wait_window '^Exportación de Series$' "the export chooser")
focus "$chooser"
keys Tab space  # "Formato fijo", after "Formato variable"
format=$(wait_window '^Exportación de Series: Formato fijo$' "the fixed-format dialog")
snapshot "$format" export.png 0.5
close_window "$format" Return '^Exportación de Series: Formato fijo$' "closing the fixed-format dialog"
focus "$chooser"
keys Tab space  # "Seleccionar archivo", after "Formato fijo"
saver=$(wait_window '^Guardar' "the save dialog")
focus "$saver"
typed "$exported"
keys Return
wait_gone '^Guardar' "the save dialog"
focus "$chooser"
keys Return
wait_gone '^Exportación de Series$' "the export chooser"
sleep 1
[ -s "$exported" ] || fail "nothing was exported to $exported"
first=$(head -n 1 "$exported")
case "$first" in
  "5.00              1.00"*) ;;
  *) fail "the exported file starts with '$first', not the first Y" ;;
esac
[ "$(wc -l <"$exported")" -eq 12 ] || fail "the export has $(wc -l <"$exported") lines, not 12"

# The same export again, over the file just written: the save dialog takes the name without a
# question of its own, and the export asks once whether to overwrite it.
: >"$exported"
menu u e
chooser=$(wait_window '^Exportación de Series$' "the export chooser again")
focus "$chooser"
keys Tab space
format=$(wait_window '^Exportación de Series: Formato fijo$' "the fixed-format dialog again")
close_window "$format" Return '^Exportación de Series: Formato fijo$' "closing the fixed-format dialog again"
focus "$chooser"
keys Tab space
saver=$(wait_window '^Guardar' "the save dialog again")
focus "$saver"
typed "$exported"
keys Return
wait_gone '^Guardar' "the save dialog, which asks nothing over an existing file"
focus "$chooser"
keys Return
wait_gone '^Exportación de Series$' "the export chooser again"
question=$(wait_window '^Aviso$' "the export's question over the existing file")
close_window "$question" Return '^Aviso$' "overwriting"
sleep 1
[ "$(wc -l <"$exported")" -eq 12 ] || fail "the second export has $(wc -l <"$exported") lines, not 12"

# A file whose first record holds 38 codes that the name rule refuses: one refusal box that
# names them, its lines whole, and the work as it was.
refused="$folder/codigos.csv"
{
  for k in $(seq 1 38); do printf 'EEN_DIS%s;OK%s;' "$k" "$k"; done
  printf 'FIN\r\n'
  for k in $(seq 1 38); do printf '1;2;'; done
  printf '3\r\n'
} >"$refused"
menu u m
question=$(wait_window '^Aviso$' "the question whether to replace the series")
focus "$question"
keys n  # "No": the file's series would be added
chooser=$(wait_window '^Importación de Series$' "the import chooser again")
import_semicolon_file "$chooser"
typed "$refused"
keys Return
wait_gone '^Abrir' "the open dialog"
focus "$chooser"
keys Return
wait_gone '^Importación de Series$' "the import chooser"
refusal=$(wait_window '^Proceso cancelado$' "the refusal of the file's codes")
snapshot "$refusal" refusal.png 0.5
close_window "$refusal" Return '^Proceso cancelado$' "closing the refusal"
expect_running "after the refused import"

keep_shot import.png "$import_shot"
keep_shot export.png "$export_shot"
keep_shot refusal.png "$refusal_shot"
exit 0
