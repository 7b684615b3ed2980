#!/usr/bin/env bash
# A private print queue for the printing tests: its own cupsd with its own configuration,
# spool and socket in a fresh temporary folder (the machine's CUPS set-up is not read or
# touched), and one raw queue, the server's default, whose jobs land as files.
#
#   scripts/print-queue.sh run -- <command> [args...]
#       starts the queue, runs the command with CUPS_SERVER pointing at it, stops the queue
#       (also when the command fails or is interrupted) and exits with the command's status.
#   scripts/print-queue.sh start <folder>     (for checks by hand; <folder> must be new or empty)
#   scripts/print-queue.sh stop <folder>
#
# The command sees CUPS_SERVER (the queue's socket), ZEDRA_PRINT_QUEUE_NAME (the queue) and
# ZEDRA_PRINT_QUEUE_JOBS (the folder where each job appears whole as job-<n>.bin). The queue
# prints through a backend of this script that copies the job's bytes to that folder; every
# run has its own folder and socket, so runs side by side never meet. Without cupsd the
# command runs without a queue and the tests that need one skip.
set -euo pipefail

QUEUE=zedra-test

die() { echo "print-queue: $*" >&2; exit 1; }

find_cupsd() {
  command -v cupsd 2>/dev/null || { [ -x /usr/sbin/cupsd ] && echo /usr/sbin/cupsd; } || true
}

write_config() {
  local d=$1
  local user group
  if [ "$(id -u)" -eq 0 ]; then
    # cupsd runs its backends as an unprivileged user, never as root.
    user=lp; group=lp
    getent passwd lp >/dev/null || user=nobody
    getent group lp >/dev/null || group=nogroup
  else
    user=$(id -un); group=$(id -gn)
  fi
  cat >"$d/cupsd.conf" <<CONF
Listen $d/cups.sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
MaxJobs 0
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$d/cups-files.conf" <<CONF
ServerRoot $d
RequestRoot $d/spool
CacheDir $d/cache
StateDir $d/state
TempDir $d/tmp
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
ServerBin $d/bin
DataDir /usr/share/cups
User $user
Group $group
SystemGroup $( [ "$(id -u)" -eq 0 ] && echo root || id -gn )
Sandboxing Relaxed
FileDevice No
CONF
}

# The private programs folder: the machine's CUPS programs, plus a "capture" backend that
# writes each job's bytes to a file of the jobs folder and renames it into place when whole.
write_serverbin() {
  local d=$1 sub
  mkdir -p "$d/bin/backend"
  for sub in cgi-bin daemon driver filter monitor notifier; do
    [ -e "/usr/lib/cups/$sub" ] && ln -s "/usr/lib/cups/$sub" "$d/bin/$sub"
  done
  cat >"$d/bin/backend/capture" <<'BACKEND'
#!/bin/sh
# capture:<folder>  (called without arguments, it names its device)
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Zedra test capture"'
  exit 0
fi
dir=${DEVICE_URI#capture:}
part="$dir/job-$1.part"
if [ $# -ge 6 ]; then cat "$6" >"$part" || exit 1; else cat >"$part" || exit 1; fi
mv "$part" "$dir/job-$1.bin"
BACKEND
  # Owner-only: cupsd runs such a backend as the user it runs as itself.
  chmod 0700 "$d/bin/backend/capture"
}

start() {
  local d=$1
  local cupsd
  cupsd=$(find_cupsd)
  [ -n "$cupsd" ] || die "cupsd not found"
  mkdir -p "$d"
  d=$(cd "$d" && pwd)
  mkdir -p "$d"/{spool,cache,state,tmp,log,jobs,ppd}
  # cupsd's unprivileged backends read the spooled job through these folders.
  chmod 0755 "$d" "$d/tmp"
  write_config "$d"
  write_serverbin "$d"

  "$cupsd" -f -c "$d/cupsd.conf" -s "$d/cups-files.conf" >"$d/log/cupsd.out" 2>&1 &
  echo $! >"$d/cupsd.pid"

  local i
  for i in $(seq 1 100); do
    [ -S "$d/cups.sock" ] && break
    kill -0 "$(cat "$d/cupsd.pid")" 2>/dev/null || { cat "$d/log/cupsd.out" "$d/log/error_log" 2>/dev/null >&2; die "cupsd did not start"; }
    sleep 0.1
  done
  [ -S "$d/cups.sock" ] || die "cupsd opened no socket"
  CUPS_SERVER="$d/cups.sock" lpadmin -p "$QUEUE" -E -v "capture:$d/jobs" \
    -D "Zedra test queue" 2>&1 | grep -v -i "deprecated" >&2 || true
  CUPS_SERVER="$d/cups.sock" lpadmin -d "$QUEUE"
  CUPS_SERVER="$d/cups.sock" lpstat -d | grep -q "$QUEUE" || die "the test queue is not the default"
  cat >"$d/env" <<ENV
export CUPS_SERVER='$d/cups.sock'
export ZEDRA_PRINT_QUEUE_NAME='$QUEUE'
export ZEDRA_PRINT_QUEUE_JOBS='$d/jobs'
ENV
}

stop() {
  local d=$1 f pid
  [ -d "$d" ] || return 0
  for f in cupsd; do
    [ -f "$d/$f.pid" ] || continue
    pid=$(cat "$d/$f.pid")
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
}

case "${1:-}" in
  start)
    [ -n "${2:-}" ] || die "usage: $0 start <folder>"
    start "$2"
    echo "print-queue: started; . $2/env to use it"
    ;;
  stop)
    [ -n "${2:-}" ] || die "usage: $0 stop <folder>"
    stop "$2"
    ;;
  run)
    shift
    [ "${1:-}" = "--" ] && shift
    [ $# -gt 0 ] || die "usage: $0 run -- <command> [args...]"
    if [ -z "$(find_cupsd)" ]; then
      echo "print-queue: cupsd not installed; the tests that need a print queue skip" >&2
      exec "$@"
    fi
    dir=$(mktemp -d "${TMPDIR:-/tmp}/zedra-print.XXXXXX")
    trap 'stop "$dir"; rm -rf "$dir"' EXIT
    trap 'exit 130' INT TERM
    if ! (start "$dir"); then
      echo "print-queue: the private queue could not start; the tests that need it skip" >&2
      stop "$dir"
      "$@"
      exit $?
    fi
    # shellcheck disable=SC1091
    . "$dir/env"
    status=0
    "$@" || status=$?
    exit $status
    ;;
  *)
    die "usage: $0 run -- <command> | start <folder> | stop <folder>"
    ;;
esac
