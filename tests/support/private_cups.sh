# shellcheck shell=bash
# A CUPS server of the run's own, for tests that print: started as whoever runs the tests, on
# a socket in a folder of its own, with one queue whose backend writes every job it gets, as
# the PDF that the program sent, into that folder's out/. The machine's printers, default
# printer and CUPS server are neither used nor changed; the folder goes when the server stops.
#
#   start_private_cups <queue>   sets cups_folder and cups_out, and exports CUPS_SERVER,
#                                LPDEST and PRINTER, so that the programs started afterwards
#                                print there by default; returns 1 (with a message) when cupsd
#                                is missing or does not start.
#   stop_private_cups            stops the server and removes its folder.

cups_folder=
cups_out=
cups_pid=

start_private_cups() {
  local queue=$1 sbin
  sbin=$(command -v cupsd || echo /usr/sbin/cupsd)
  [ -x "$sbin" ] || { echo "no cupsd here"; return 1; }
  command -v lpadmin >/dev/null 2>&1 || { echo "no lpadmin here"; return 1; }
  cups_folder=$(mktemp -d "${TMPDIR:-/tmp}/tarsil-cups-XXXXXX") || return 1
  # The scheduler runs backends as its user (lp under root): they must reach the folder.
  chmod 755 "$cups_folder"
  mkdir -p "$cups_folder"/{bin/backend,cache,log,spool/tmp,state,out}
  chmod 777 "$cups_folder/out"
  chmod 1777 "$cups_folder/spool/tmp"
  cups_out=$cups_folder/out
  local dir
  for dir in /usr/lib/cups/*; do
    [ "$(basename "$dir")" = backend ] || ln -s "$dir" "$cups_folder/bin/$(basename "$dir")"
  done
  # The queue's backend: no arguments lists the device; else the job (file argument or
  # standard input) goes to out/ as job_<id>.pdf, written under a temporary name first.
  cat >"$cups_folder/bin/backend/tarsiltest" <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct tarsiltest "Unknown" "Tarsil test printer"'; exit 0; fi
out=${DEVICE_URI#tarsiltest:}
if [ -n "$6" ]; then cat "$6"; else cat; fi >"$out/.job_$1" && mv "$out/.job_$1" "$out/job_$1.pdf"
BACKEND
  if [ "$(id -u)" -eq 0 ]; then chmod 700 "$cups_folder/bin/backend/tarsiltest"
  else chmod 755 "$cups_folder/bin/backend/tarsiltest"; fi
  # The queue's description: a colour printer of A4 and Letter pages that takes the program's
  # PDF as it comes (no filter), so the file in out/ is what the program sent.
  cat >"$cups_folder/tarsiltest.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TARSILT.PPD"
*Manufacturer: "Tarsil"
*Product: "(Tarsil test printer)"
*ModelName: "Tarsil test printer"
*ShortNickName: "Tarsil test printer"
*NickName: "Tarsil test printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
PPD
  local user group
  user=$(id -un); group=$(id -gn)
  cat >"$cups_folder/cups-files.conf" <<CONF
ServerRoot $cups_folder
ServerBin $cups_folder/bin
DataDir /usr/share/cups
CacheDir $cups_folder/cache
StateDir $cups_folder/state
RequestRoot $cups_folder/spool
TempDir $cups_folder/spool/tmp
AccessLog $cups_folder/log/access_log
ErrorLog $cups_folder/log/error_log
PageLog $cups_folder/log/page_log
Printcap $cups_folder/printcap
SystemGroup $group
CONF
  [ "$(id -u)" -eq 0 ] || echo "User $user" >>"$cups_folder/cups-files.conf"
  cat >"$cups_folder/cupsd.conf" <<CONF
Listen $cups_folder/socket
Browsing No
LogLevel warn
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  "$sbin" -f -c "$cups_folder/cupsd.conf" -s "$cups_folder/cups-files.conf" \
    >"$cups_folder/log/cupsd.out" 2>&1 &
  cups_pid=$!
  export CUPS_SERVER=$cups_folder/socket
  local tries=0
  until lpstat -r 2>/dev/null | grep -q "is running"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 40 ] || ! kill -0 "$cups_pid" 2>/dev/null; then
      echo "the private cupsd does not start:"; cat "$cups_folder/log/cupsd.out" \
        "$cups_folder/log/error_log" 2>/dev/null
      stop_private_cups
      return 1
    fi
    sleep 0.25
  done
  if ! lpadmin -p "$queue" -E -v "tarsiltest:$cups_out" \
         -P "$cups_folder/tarsiltest.ppd" >"$cups_folder/log/lpadmin.out" 2>&1 ||
     ! lpadmin -d "$queue" >>"$cups_folder/log/lpadmin.out" 2>&1; then
    echo "the test queue cannot be added:"; cat "$cups_folder/log/lpadmin.out"
    stop_private_cups
    return 1
  fi
  export LPDEST=$queue PRINTER=$queue
}

stop_private_cups() {
  if [ -n "$cups_pid" ]; then
    kill "$cups_pid" 2>/dev/null
    wait "$cups_pid" 2>/dev/null
    cups_pid=
  fi
  [ -z "$cups_folder" ] || rm -rf "$cups_folder"
  cups_folder=
  unset CUPS_SERVER LPDEST PRINTER
}
