# SPDX-License-Identifier: GPL-3.0-or-later
# One simulated radio channel on loopback: two software modems (direwolf) whose played audio the
# airlink channel carries to each other in real time, the headless gateway on modem A's KISS TCP
# port, the line-mode terminal on modem B's pty, and the listener that times frames at modem B.
# Source scripts/lib/common.sh first. Set before use: dir (an empty folder for this channel), airlink,
# gate_bin, term_bin (the programs), http_port (the web site), and optionally ber (direwolf's -e).
# Every process started is stopped by stop_air_stack.

gate_call=GATE
air_pids=() gate_pid="" term_pid="" term_input_open=0

# Modem settings for a bit rate: its MODEM line and sample rate.
modem_rate_for() {  # bit rate
  case $1 in
    300|1200) sample_rate=44100 ;;
    9600) sample_rate=48000 ;;
    *) fail "no modem set-up for $1 bit/s; use 300, 1200 or 9600." ;;
  esac
}

# A modem's folder: HOME for it alone, whose .asoundrc makes ALSA's default output a raw file (the
# FIFO the channel reads) in front of the null device, and its direwolf configuration. FIX_BITS 0
# unless fix_bits says otherwise: direwolf's default single-bit repair (1), tried on a frame with
# several errors, now and then finds a flip that passes the FCS and hands on a frame with altered
# text.
write_modem() {  # name, bit rate, UDP audio port, KISS TCP port, callsign
  local home=$dir/$1
  mkdir -p "$home"
  mkfifo "$home/tx.fifo"
  cat >"$home/.asoundrc" <<CONF
pcm.!default {
  type file
  slave.pcm "null"
  file "$home/tx.fifo"
  format "raw"
}
CONF
  cat >"$home/direwolf.conf" <<CONF
ADEVICE udp:$3 default
ARATE $sample_rate
ACHANNELS 1
CHANNEL 0
MYCALL $5
MODEM $2
FIX_BITS ${fix_bits:-0}
AGWPORT 0
KISSPORT $4
CONF
}

# Starts a modem; false when it did not get ready within 15 s (its ports taken meanwhile, say).
start_modem() {  # name, extra direwolf options...
  local name=$1 home=$dir/$1 pid waited=0
  shift
  # As deep as a sound card (the shallow channel): the modem's ALSA buffer capped at 20 ms, in
  # front of a FIFO of 90 ms.
  (cd "$home" && export HOME=$home &&
     { [ -z "${shallow:-}" ] || export LD_PRELOAD=$root/build/lib/alsa_buffer_limit.so AIR_BUFFER_US=20000; } &&
     exec setsid direwolf -t 0 -c direwolf.conf ${ber:+-e "$ber"} "$@") \
    </dev/null >"$home/direwolf.log" 2>&1 &
  pid=$!
  air_pids+=($pid)
  until grep -qs "Ready to accept KISS TCP client" "$home/direwolf.log"; do
    alive "$pid" && [ "$waited" -lt 150 ] || return 1
    sleep 0.1
    waited=$((waited + 1))
  done
}

# The channel and its two modems at a bit rate. Leaves the KISS TCP ports in $a_kiss and $b_kiss and
# modem B's pty in $b_pty. Ports are chosen free but not held, so a start whose port another channel
# took meanwhile is made again on other ports.
start_channel() {  # bit rate
  local rate=$1 a_audio b_audio try pid
  modem_rate_for "$rate"
  for try in 1 2 3; do
    rm -rf "$dir/a" "$dir/b"
    a_kiss=$(free_port) b_kiss=$(free_port) a_audio=$(free_port) b_audio=$(free_port)
    write_modem a "$rate" "$a_audio" "$a_kiss" AIRA
    write_modem b "$rate" "$b_audio" "$b_kiss" AIRB
    # The channel opens the FIFOs first: a modem opening its audio output would wait for a reader.
    setsid "$airlink" channel --sample-rate "$sample_rate" ${shallow:+--shallow} "$dir/a/tx.fifo" "$a_audio" "$dir/b/tx.fifo" "$b_audio" \
      </dev/null >"$dir/channel.log" 2>&1 &
    air_pids+=($!)
    wait_for "the channel's start" 10 grep -qs ready "$dir/channel.log"
    start_modem a && start_modem b -p && break
    [ "$try" -lt 3 ] || fail "the modems did not start in three tries; see $dir/a/direwolf.log and $dir/b/direwolf.log."
    say "a modem did not start ($(tail -q -n 1 "$dir/a/direwolf.log" "$dir/b/direwolf.log" | tr '\n' ' ')); again on other ports"
    for pid in "${air_pids[@]}"; do stop_process "$pid" 5 TERM; done
    air_pids=()
  done
  b_pty=$(sed -n 's|^Virtual KISS TNC is available on \(/dev/pts/[0-9]*\).*|\1|p' "$dir/b/direwolf.log")
  [ -n "$b_pty" ] || fail "modem B named no pty; see $dir/b/direwolf.log."
}

# The programs' profiles; KISS parameters from $kiss_params ("txDelay=10 txTail=1"), if set, and
# the modem's look-ahead from $look_ahead (seconds), if set.
write_air_profiles() {
  local profile kiss_lines
  profile=$(profile_folder "$dir/config")
  kiss_lines=$(printf '%s\n' ${kiss_params:-} ${look_ahead:+airLookAhead=$look_ahead})
  cat >"$profile/corvgate.conf" <<CONF
[CV2]
port=0
callsign=$gate_call
ssid=0
baudrate=9600
tnc=TAPR
$kiss_lines

[Devices]
COM1=tcp:127.0.0.1:$a_kiss
CONF
  cat >"$profile/corvterm.conf" <<CONF
[Skerry]
port=0
server=$gate_call
callsign=AIRB-1
baudrate=3
tnc=0
$kiss_lines

[Devices]
COM1=$b_pty
CONF
  mkdir -p "$dir/gateway"
  cp "$root"/demo/services.txt "$root"/demo/allowed.txt "$root"/demo/banned.txt "$dir/gateway/"
}

modem_a_clients() { grep -c "Attached to KISS TCP client" "$dir/a/direwolf.log" || true; }
attached_since() { [ "$(modem_a_clients)" -gt "$1" ]; }

# The headless gateway on modem A with the given options; back once it has attached.
start_air_gateway() {  # gateway options...
  local before
  before=$(modem_a_clients)
  (cd "$dir/gateway" && XDG_CONFIG_HOME=$dir/config exec setsid "$gate_bin" --headless --http-port "$http_port" "$@") \
    </dev/null >/dev/null 2>>"$dir/gateway.log" &
  gate_pid=$!
  wait_for "the gateway's start on modem A" 15 attached_since "$before"
}

stop_air_gateway() { stop_process "$gate_pid" 10 TERM; gate_pid=""; }

# The line-mode terminal on modem B's pty with the given options, its input on fd 3; lines it
# shows go to terminal.out.
start_air_terminal() {  # terminal options...
  mkfifo "$dir/terminal-input"
  XDG_CONFIG_HOME=$dir/config setsid "$term_bin" --cli "$@" <"$dir/terminal-input" >>"$dir/terminal.out" 2>>"$dir/terminal.log" &
  term_pid=$!
  exec 3>"$dir/terminal-input"
  term_input_open=1
}

# Starts the listener for frames from $1 at modem B (more options go to it) and waits until it is
# attached; its result line will be in $2.
start_listener() {  # source call, result file, listener options...
  local from=$1 out=$2
  shift 2
  "$airlink" listen --kiss "$b_kiss" --from "$from" "$@" >"$out" 2>"${out%.out}.arrivals" &
  listener_pid=$!
  wait_for "the listener's start" 10 grep -qs ready "$out"
}

# Waits for the listener; prints "FRAMES TEXT_BYTES SECONDS BYTES_PER_SECOND STATE".
listener_result() {  # result file
  local state=complete
  wait "$listener_pid" || state=incomplete
  awk -v state="$state" '/^frames/ { print $2, $4, $6, $8, state; found = 1 } END { if (!found) print 0, 0, 0, 0, "failed" }' "$1"
}

# 20 frames of 255 text bytes written to modem A at once: the fastest the modem can be fed.
measure_back_to_back() {
  start_listener BLAST "$dir/back-to-back.out" --frames 20 --quiet 60
  "$airlink" send --kiss "$a_kiss" --from BLAST --to HTTP --frames 20 2>>"$dir/listener.log"
  listener_result "$dir/back-to-back.out"
}

# One request from the terminal and the gateway's whole reply as modem B hears it.
measure_reply() {  # label, request line
  start_listener "$gate_call" "$dir/$1.out" --reply --quiet 90
  printf '%s\n' "$2" >&3
  listener_result "$dir/$1.out"
}

# Another station on the channel: from modem B, one frame every $1 seconds until stopped.
start_other_station() {  # seconds between its frames
  (while sleep "$1"; do
     "$airlink" send --kiss "$b_kiss" --from OTHER --to CQ --frames 1 2>>"$dir/listener.log" || true
   done) &
  other_pid=$!
}
stop_other_station() { [ -z "${other_pid:-}" ] || stop_process "$other_pid" 5 TERM; other_pid=""; }

# Frames a transmission in a listener's arrivals: a gap between two frames of more than a full
# frame's spacing back to back (the median gap in this channel's back-to-back arrivals) and 60 ms
# starts a new transmission.
frames_per_transmission() {  # arrivals file
  local spacing
  spacing=$(awk '/^frame/ { if (n++) print $4 - last; last = $4 }' "$dir/back-to-back.arrivals" | sort -g |
    awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : 1 }')
  awk -v spacing="$spacing" '/^frame/ { t = $4; if (n++ && t - last > spacing + 0.06) ++gaps; last = t }
    END { if (n) printf "%.1f", n / (gaps + 1); else print "-" }' "$1"
}

# A stop mid-reply: SIGTERM to the gateway once frame $3 of its reply has arrived at modem B; prints
# "FRAMES_AFTER SECONDS", the frames modem B heard after that and the time to the last of them.
measure_stop() {  # label, request line, frames before the stop, quiet seconds
  start_listener "$gate_call" "$dir/$1.out" --reply --quiet "$4" --stop-pid "$gate_pid" --stop-after "$3"
  printf '%s\n' "$2" >&3
  wait "$listener_pid" || true
  awk '/^stop/ { print $3, $5; found = 1 } END { if (!found) print "-", "-" }' "$dir/$1.out"
}

stop_air_stack() {
  if [ "$term_input_open" -eq 1 ]; then
    exec 3>&-
    term_input_open=0
    stop_process "$term_pid" 10 0
  fi
  stop_other_station
  [ -z "$gate_pid" ] || stop_air_gateway
  local pid
  for pid in "${air_pids[@]}"; do stop_process "$pid" 5 TERM; done
  air_pids=()
}
