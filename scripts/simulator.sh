# Sourced by run.sh: a run of Korundex beside the simulated instrument that
# leaves the user's own settings alone.

# kx_with_simulator <bin dir> <simulator folder> <command> [args...]
# Starts kx-sim from <bin dir> and runs the command with KORUNDEX_INI naming
# the simulator folder's own korundex.ini, into which kx-sim writes its port
# and connection: the user's korundex.ini is neither read nor written, so the
# next plain start finds it as it was. The folder also holds the work folder
# of these runs (their default project and temporary record files), so that
# nothing a simulator run leaves there is opened or offered by a plain start.
# kx-sim stops when the command ends, and a stop signal to the shell ends the
# command first (it saves what it records). Returns the command's status.
kx_with_simulator() {
  local bin=$1 home=$2
  shift 2
  mkdir -p "$home/work" || return 1
  home=$(cd "$home" && pwd) || return 1
  local ini="$home/korundex.ini"
  if [ ! -f "$ini" ]; then
    printf '[FILE]\nWORK_DIR=%s\n' "$home/work" >"$ini" || return 1
  fi

  local log
  log=$(mktemp) || return 1
  KORUNDEX_INI="$ini" "$bin/kx-sim" --program-ini --scan-ms 500 --quiet-input >"$log" 2>&1 &
  _kx_sim_pid=$!
  _kx_sim_log=$log
  _kx_program_pid=
  trap '_kx_simulator_end' EXIT
  trap '_kx_simulator_signal TERM' TERM
  trap '_kx_simulator_signal INT' INT
  trap '_kx_simulator_signal HUP' HUP

  local _
  for _ in $(seq 100); do
    grep -q '^kx-sim ready' "$log" && break
    kill -0 "$_kx_sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^kx-sim ready' "$log"; then
    echo "the simulated instrument did not start" >&2
    cat "$log" >&2
    return 1
  fi
  cat "$log"

  # In the background (with the shell's input) so that a signal reaches the
  # trap at once; the program then gets the stop signal it ends on.
  KORUNDEX_INI="$ini" "$@" <&0 &
  _kx_program_pid=$!
  local status=0
  wait "$_kx_program_pid" || status=$?
  _kx_program_pid=
  _kx_simulator_end
  trap - EXIT TERM INT HUP
  return $status
}

# Stops kx-sim (once) and removes its log.
_kx_simulator_end() {
  if [ -n "${_kx_sim_pid:-}" ]; then
    kill "$_kx_sim_pid" 2>/dev/null || true
    wait "$_kx_sim_pid" 2>/dev/null || true
    _kx_sim_pid=
  fi
  if [ -n "${_kx_sim_log:-}" ]; then
    rm -f "$_kx_sim_log"
    _kx_sim_log=
  fi
}

# A stop signal to the shell: the program ends first, then kx-sim.
_kx_simulator_signal() {
  if [ -n "${_kx_program_pid:-}" ]; then
    kill -TERM "$_kx_program_pid" 2>/dev/null || true
    wait "$_kx_program_pid" 2>/dev/null || true
    _kx_program_pid=
  fi
  _kx_simulator_end
  trap - EXIT TERM INT HUP
  case $1 in
    INT) exit 130 ;;
    HUP) exit 129 ;;
    *) exit 143 ;;
  esac
}
