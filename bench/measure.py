#!/usr/bin/env python3
"""Runs every measurement of the readers and prints one table of figures beside their references.

Usage: bench/measure.py BUILD_DIR [--quick]
BUILD_DIR is a Release build with the benchmarks, the programs and the sample issue (bench/run
makes it). The table goes to standard output and to BUILD_DIR/report.md. Every figure is the
median of repeated runs; every goal is a ratio measured in the same run, or a count that does not
depend on speed. --quick runs fewer repetitions (for trying the script out, not for figures).
"""

import json
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import fcntl
import termios

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bench")
QUICK = "--quick" in sys.argv
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(BUILD, "bin")
ISSUE = os.path.join(BUILD, "issue10")
WORK = tempfile.mkdtemp(prefix="qv_bench_")
REPS = 3 if QUICK else 5
RUNS = 5 if QUICK else 11  # headless start-up and tour runs per program
IDLE_SECONDS = 3 if QUICK else 10
LATENCY_KEYS = 20 if QUICK else 50
FRAME_MS = 1000.0 / 60.0
TITLE = "ZORBIKAN #10"

LOAD_AT_START = 0.0
rows = []  # (figure, value, reference, ratio/goal, met)
notes = []


def row(figure, value, reference="", ratio="", met=""):
    rows.append((figure, value, reference, ratio, met))
    print("  " + " | ".join(str(x) for x in (figure, value, reference, ratio, met)), flush=True)


def yes(ok):
    return "yes" if ok else "**no**"


def median(xs):
    return statistics.median(xs) if xs else float("nan")


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QV_")}
    env.update(extra)
    return env


def have(tool):
    return shutil.which(tool) is not None


# ---------------------------------------------------------------------------
# Google Benchmark programs.

def gbench(program, pattern=None):
    """Medians of the named benchmarks: {name: entry of the 'median' aggregate}."""
    args = [os.path.join(BIN, program), "--benchmark_format=json", "--benchmark_repetitions=%d" % REPS,
            "--benchmark_report_aggregates_only=true", "--benchmark_min_time=%s" % ("0.05" if QUICK else "0.2")]
    if pattern:
        args.append("--benchmark_filter=" + pattern)
    out = subprocess.run(args, check=True, capture_output=True, text=True,
                         env=clean_env(QV_ISSUE_DIR=ISSUE)).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            result[b["run_name"]] = b
    return result


def mbs(entry):
    return entry["bytes_per_second"] / 1e6


def unpacking():
    print("unpacking ...", flush=True)
    b = gbench("bench_unpack", "^(UnpackChunk|ZlibInflate|Memcpy|UnpackOne)/")
    for source, label in (("issue", "texts of the sample archive"), ("pictures", "pieces of qv#10.pic")):
        if "UnpackChunk/" + source not in b:
            notes.append("no %s: the unpack figures for them are missing" % label)
            continue
        ours, zlib, copy = (mbs(b[n + "/" + source]) for n in ("UnpackChunk", "ZlibInflate", "Memcpy"))
        row("Unpack %s (MB/s of output)" % label, "%.0f" % ours, "zlib -9 inflate %.0f" % zlib,
            "%.2fx (goal >= 1.0x)" % (ours / zlib), yes(ours >= zlib))
        row("Unpack %s against memcpy" % label, "%.0f" % ours, "memcpy %.0f" % copy,
            "%.1f%% of memcpy" % (100 * ours / copy), "")
    if "UnpackOne/smallest" in b:
        s, l = b["UnpackOne/smallest"], b["UnpackOne/largest"]
        row("Scale: unpack the smallest chunk (%d, %d bytes) / the largest (%d = article 142, %d bytes)"
            % (s["chunk"], s["bytes"], l["chunk"], l["bytes"]),
            "%.3f us / %.1f us" % (s["real_time"], l["real_time"]),
            "%.0f / %.0f MB/s" % (mbs(s), mbs(l)),
            "time ratio %.0f for %.0fx the bytes" % (l["real_time"] / s["real_time"], l["bytes"] / s["bytes"]), "")


def packing():
    print("packing ...", flush=True)
    out = subprocess.run([os.path.join(BIN, "bench_unpack"), "--sizes"], check=True, capture_output=True,
                         text=True, env=clean_env(QV_ISSUE_DIR=ISSUE)).stdout
    sizes = {}
    for line in out.splitlines():
        words = line.split()
        if words[:1] == ["sizes"]:
            sizes[words[1]] = {k: int(v) for k, v in (w.split("=") for w in words[2:])}
    for source, label in (("issue", "sample issue's chunks"), ("pictures", "picture pieces")):
        if source not in sizes:
            continue
        s = sizes[source]
        over = s["pack"] - s["optimum"]
        row("Packed %s, streams before padding (bytes, %d pieces, %d raw)" % (label, s["pieces"], s["raw"]),
            "%d" % s["pack"], "exact optimum %d" % s["optimum"],
            "%+d bytes, %d pieces over, at most %d (goal: equal)" % (over, s["over"], s["worst"]),
            yes(over == 0 and s["over"] == 0))
        row("Packed %s against greedy" % label, "%d" % s["pack"], "greedy %d" % s["greedy"],
            "%.1f%% smaller" % (100 * (1 - s["pack"] / s["greedy"])), "")
        row("Packed %s against zlib -9" % label, "%d" % s["pack"], "zlib -9 %d" % s["zlib9"],
            "%.3fx zlib's size" % (s["pack"] / s["zlib9"]), "")
    times = []
    for i in range(2 if QUICK else 3):
        out_dir = os.path.join(WORK, "issue_build_%d" % i)
        t = time.monotonic()
        subprocess.run([os.path.join(BIN, "qvbuild"), os.path.join(SOURCE, "issue"), out_dir], check=True,
                       capture_output=True)
        times.append(time.monotonic() - t)
    t = median(times)
    row("Build of the whole sample issue (qvbuild, wall s)", "%.2f" % t, "goal 2 s", "%.2fx the goal" % (t / 2),
        yes(t < 2))


def scale():
    print("scale ...", flush=True)
    for program in ("txtread", "gfxread"):
        b = gbench("bench_" + program)
        s, l = b["DrawAllPages/smallest"], b["DrawAllPages/largest"]
        row("Scale %s: draw every page, smallest article (%d bytes, %d pages) / article 142 (%d bytes, %d pages)"
            % (program, s["bytes"], s["pages"], l["bytes"], l["pages"]),
            "%.0f us / %.0f us" % (s["real_time"], l["real_time"]),
            "%.1f / %.1f MB/s" % (mbs(s), mbs(l)),
            "per page %.1f / %.1f us" % (s["real_time"] / s["pages"], l["real_time"] / l["pages"]), "")
        c = b["BuildCatalogues"]
        row("Scale %s: build the catalogues (%d entries)" % (program, c["entries"]), "%.0f us" % c["real_time"],
            "", "%.0f ns per entry" % (1000 * c["real_time"] / c["entries"]), "")
        if "Picture/fullscreen" in b:
            f, p = b["Picture/fullscreen"], b["Picture/pixels"]
            row("Scale gfxread: picture %d (640 x 480), full-screen path / pixel-by-pixel path"
                % f["picture"], "%.0f us / %.0f us" % (f["real_time"], p["real_time"]),
                "%.0f / %.0f Mpixel/s" % (f["items_per_second"] / 1e6, p["items_per_second"] / 1e6),
                "pixel path %.1fx slower" % (p["real_time"] / f["real_time"]), "")


# ---------------------------------------------------------------------------
# The programs on the headless host: start-up, the tour, memory.

def menu_entries(k):
    out = []
    with open(os.path.join(SOURCE, "issue", "menus", "section%02d.txt" % k), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.strip() and not line.startswith("%%"):
                out.append(line.split("|")[0].strip())
    return out


def tour_keys(program):
    """The tour from the main menu: every section, two articles in each (a page turned in each),
    help, back to the main menu. Key names as the headless script has them."""
    keys = []
    for k in range(1, 11):
        keys += (["PgDn"] + ["Down"] * (k - 9)) if program == "txtread" and k > 8 else ["Down"] * (k - 1)
        keys.append("Enter")
        selectable = [x for x in menu_entries(k)[1:] if x in ("A", "P")]  # entry 1 is the title line
        articles = [i + 1 for i, x in enumerate(selectable) if x == "A"][:2]
        cursor = 1
        for o in articles:
            keys += ["Down"] * (o - cursor)
            cursor = o
            keys += ["Enter", "PgDn", "Esc"]
        keys += ["Esc", "Home"]
    keys += ["F1", "PgDn", "Esc"]
    return keys


def start_keys(program):
    return ["Enter"] * (3 if program == "txtread" else 2)


def tour_script(program):
    lines = ["mark start"]
    if program == "txtread":
        lines.append("move 80 25")
    lines += ["key " + k for k in start_keys(program)] + ["mark menu"]
    for i, k in enumerate(tour_keys(program)):
        lines += ["key " + k, "mark step%03d" % i]
    lines.append("key Esc")
    return "\n".join(lines) + "\n"


def timed(argv, env, cwd, stdin=None):
    """Runs argv under GNU time: (exit code, peak resident KB). The program's own peak: time forks
    it from a small process, so the parent's memory does not count."""
    rss = os.path.join(WORK, "maxrss")
    r = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss] + argv, env=env, cwd=cwd,
                       stdin=stdin or subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    with open(rss) as f:
        kb = int(f.read().split()[-1])
    return r.returncode, kb


def headless():
    print("start-up and tour (headless) ...", flush=True)
    peaks = {}
    for program in ("txtread", "gfxread"):
        script = os.path.join(WORK, program + "_tour.txt")
        with open(script, "w") as f:
            f.write(tour_script(program))
        first, menu, steps, total, rss = [], [], [], [], []
        for i in range(RUNS):
            timing = os.path.join(WORK, "%s_timing_%d" % (program, i))
            code, kb = timed([os.path.join(BIN, program)],
                             clean_env(QV_HOST="headless", QV_SCRIPT=script, QV_TIMING=timing), ISSUE)
            if code != 0:
                raise SystemExit("%s: the headless tour ended with exit code %d" % (program, code))
            marks = {}
            order = []
            with open(timing) as f:
                for line in f:
                    w = line.split()
                    if w[1] == "mark":
                        marks[w[4]] = int(w[3])
                        order.append(w[4])
            first.append(marks["start"] / 1000)
            menu.append(marks["menu"] / 1000)
            tour = order[order.index("menu"):]
            step_us = [marks[b] - marks[a] for a, b in zip(tour, tour[1:])]
            steps.append(step_us)
            total.append((marks[tour[-1]] - marks["menu"]) / 1000)
            rss.append(kb)
        goal = 20 if program == "txtread" else 50
        row("Start-up %s (headless): CPU from exec to the first complete screen (ms)" % program,
            "%.1f" % median(first), "", "", "")
        row("Start-up %s (headless): CPU from exec to the main menu (ms)" % program, "%.1f" % median(menu),
            "goal %d ms" % goal, "%.2fx the goal" % (median(menu) / goal), yes(median(menu) < goal))
        per_step = [median([s[i] for s in steps]) for i in range(len(steps[0]))]
        row("Tour %s (headless): %d steps (10 sections, 20 articles, help), CPU per step (us)"
            % (program, len(per_step)), "median %.0f, worst %.0f" % (median(per_step), max(per_step)),
            "whole tour %.1f ms" % median(total), "", "")
        peaks[program] = median(rss)
    return peaks


# ---------------------------------------------------------------------------
# The real hosts: txtread on a pty and in tmux, gfxread in Xvfb.

TERM_KEYS = {"Enter": b"\r", "Esc": b"\x1b", "Down": b"\x1b[B", "Up": b"\x1b[A", "PgDn": b"\x1b[6~",
             "PgUp": b"\x1b[5~", "Home": b"\x1b[H", "End": b"\x1b[F", "F1": b"\x1bOP"}
X_KEYS = {"Enter": "Return", "Esc": "Escape", "Down": "Down", "Up": "Up", "PgDn": "Next", "PgUp": "Prior",
          "Home": "Home", "End": "End", "F1": "F1"}


class Pty:
    """txtread on a pseudo-terminal of its own (80 x 25), under GNU time for its peak memory."""

    def __init__(self):
        self.rss = os.path.join(WORK, "pty_maxrss")
        env = clean_env(TERM="xterm-256color", COLORTERM="truecolor")
        argv = ["/usr/bin/time", "-f", "%M", "-o", self.rss, os.path.join(BIN, "txtread")]
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(ISSUE)
            os.execve(argv[0], argv, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

    def drain(self, first_timeout, quiet):
        """Waits up to first_timeout seconds for output, then reads until it stands still for
        quiet seconds: the time of the first byte, or None when nothing came."""
        first = None
        timeout = first_timeout
        while select.select([self.fd], [], [], timeout)[0]:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                break
            if not data:
                break
            if first is None:
                first = time.monotonic()
            timeout = quiet
        return first

    def key(self, name, first_timeout=1.0, quiet=0.03):
        sent = time.monotonic()
        os.write(self.fd, TERM_KEYS[name])
        first = self.drain(first_timeout, quiet)
        return None if first is None else (first - sent) * 1000

    def finish(self):
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        with open(self.rss) as f:
            return os.waitstatus_to_exitcode(status), int(f.read().split()[-1])


def terminal_runs():
    print("txtread on a pty: latency and the tour ...", flush=True)
    t = Pty()
    t.drain(2.0, 0.3)
    for k in start_keys("txtread"):
        t.key(k, 1.0, 0.2)
    latencies = []
    for i in range(LATENCY_KEYS):
        ms = t.key("Down" if i % 2 == 0 else "Up")
        if ms is not None:
            latencies.append(ms)
    latency_row("txtread (pty)", "the changed screen sent", latencies, LATENCY_KEYS - len(latencies), 10.0,
                "goal 10 ms")
    # Some steps change nothing (Home on the first item, PgDn on a last page): short waits.
    for k in tour_keys("txtread"):
        t.key(k, 0.15, 0.03)
    os.write(t.fd, TERM_KEYS["Esc"])
    t.drain(2.0, 1.0)
    code, kb = t.finish()
    if code != 0:
        notes.append("txtread on the pty ended with exit code %d" % code)
    return kb


def percentile(xs, p):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(round(p * (len(xs) - 1))))] if xs else float("nan")


def latency_row(program, what, latencies, missed, goal_ms, goal_text):
    """Median, 90th percentile and worst; the goal counts as met when nine keys in ten are within it
    (a loaded machine delays single keys by whole scheduler slices), and no key went unanswered."""
    p90, worst = percentile(latencies, 0.9), max(latencies) if latencies else float("nan")
    row("Latency %s: Down/Up in the main menu to %s, %d keys (ms)" % (program, what, len(latencies) + missed),
        "median %.2f, p90 %.2f, worst %.2f%s" % (median(latencies), p90, worst,
                                                  ", %d unanswered" % missed if missed else ""),
        goal_text, "p90 %.2fx the goal" % (p90 / goal_ms), yes(p90 <= goal_ms and not missed))


def tmux(socket, *args):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null"] + list(args), capture_output=True, text=True)


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def vm_hwm_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Xvfb:
    def __init__(self):
        for n in range(150, 200):
            if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
                self.display = ":%d" % n
                break
        self.proc = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X" + self.display[1:]):
                break
            time.sleep(0.05)
        time.sleep(0.2)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def x_keys(display, keys, settle_ms=60, timeout_ms=2000):
    out = subprocess.run([os.path.join(BIN, "bench_x11_latency"), TITLE, "--settle", str(settle_ms),
                          "--timeout", str(timeout_ms)] +
                         [X_KEYS.get(k, k) for k in keys], capture_output=True, text=True,
                         env=dict(os.environ, DISPLAY=display))
    if out.returncode != 0:
        raise RuntimeError("bench_x11_latency: exit %d: %s" % (out.returncode, out.stderr.strip()))
    result = []
    for line in out.stdout.splitlines():
        w = line.split()
        result.append(None if w[1] == "timeout" else int(w[1]) / 1000)
    return result


def real_hosts(peaks):
    """Idle CPU of both readers at the main menu beside the busy reference, gfxread's latency,
    and the peak memory of the tours on the real hosts."""
    if not (have("tmux") and have("Xvfb")):
        notes.append("tmux or Xvfb missing: no idle, latency or real-host memory figures")
        return
    txt_peak = terminal_runs()
    print("idle: txtread in tmux, gfxread in Xvfb, the busy reference; %d s ..." % IDLE_SECONDS, flush=True)
    socket = "qv_bench_%d" % os.getpid()
    x = Xvfb()
    gfx = None
    try:
        env = "env -u QV_HOST -u QV_SCRIPT COLORTERM=truecolor "
        tmux(socket, "new-session", "-d", "-x", "80", "-y", "25", "-s", "reader",
             "cd '%s' && exec %s'%s'" % (ISSUE, env, os.path.join(BIN, "txtread")))
        tmux(socket, "new-session", "-d", "-x", "80", "-y", "25", "-s", "busy",
             "exec '%s' %d" % (os.path.join(BIN, "bench_busy_poll"), IDLE_SECONDS + 30))
        gfx = subprocess.Popen([os.path.join(BIN, "gfxread")], cwd=ISSUE, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=clean_env(DISPLAY=x.display))
        time.sleep(0.6)
        for _ in start_keys("txtread"):
            tmux(socket, "send-keys", "-t", "reader", "Enter")
            time.sleep(0.3)
        x_keys(x.display, start_keys("gfxread"))
        time.sleep(1.0)
        screen = tmux(socket, "capture-pane", "-p", "-t", "reader").stdout
        if "Z O R B I K A N" not in screen:
            notes.append("txtread in tmux did not show the main menu: the idle figure may be off")
        pids = {"txtread": int(tmux(socket, "list-panes", "-t", "reader", "-F", "#{pane_pid}").stdout.split()[0]),
                "busy": int(tmux(socket, "list-panes", "-t", "busy", "-F", "#{pane_pid}").stdout.split()[0]),
                "gfxread": gfx.pid}
        hz = os.sysconf("SC_CLK_TCK")
        before = {k: cpu_ticks(p) for k, p in pids.items()}
        t0 = time.monotonic()
        time.sleep(IDLE_SECONDS)
        after = {k: cpu_ticks(p) for k, p in pids.items()}
        wall = time.monotonic() - t0
        share = {k: (after[k] - before[k]) / hz / wall for k in pids}
        for program, where in (("txtread", "tmux"), ("gfxread", "Xvfb")):
            ratio = share[program] / share["busy"] if share["busy"] else float("nan")
            row("Idle %s in %s at the main menu, %d s (%% of a core)" % (program, where, IDLE_SECONDS),
                "%.2f%%" % (100 * share[program]), "busy-polling loop %.1f%%" % (100 * share["busy"]),
                "1/%.0f of the reference (goal < 1%%, 1/100)" % (1 / ratio) if ratio > 0 else "0 (goal < 1/100)",
                yes(share[program] < 0.01 and ratio < 0.01))
        tmux(socket, "kill-server")

        print("gfxread in Xvfb: latency and the tour ...", flush=True)
        keys = ["Down" if i % 2 == 0 else "Up" for i in range(LATENCY_KEYS)]
        lat = x_keys(x.display, keys)
        got = [v for v in lat if v is not None]
        latency_row("gfxread (Xvfb)", "the changed window image", got, len(lat) - len(got), FRAME_MS,
                    "one frame, %.1f ms" % FRAME_MS)
        # Some steps change nothing (Home on the first item, PgDn on a last page): short timeouts.
        x_keys(x.display, tour_keys("gfxread"), settle_ms=40, timeout_ms=300)
        gfx_peak = vm_hwm_kb(gfx.pid)
        x_keys(x.display, ["Esc"], settle_ms=40)
        try:
            gfx.wait(timeout=10)
        except subprocess.TimeoutExpired:
            notes.append("gfxread did not quit after the tour")
    finally:
        tmux(socket, "kill-server")
        if gfx and gfx.poll() is None:
            gfx.kill()
            gfx.wait()
        x.stop()
    memory(peaks, txt_peak, gfx_peak)


def memory(peaks, txt_real, gfx_real):
    for program, goal, real, where in (("txtread", 8, txt_real, "pty"), ("gfxread", 64, gfx_real, "Xvfb")):
        for host, kb in (("headless", peaks.get(program)), (where, real)):
            if kb is None:
                continue
            mb = kb / 1024
            row("Memory %s (%s): peak resident over the tour (MB)" % (program, host), "%.1f" % mb,
                "goal %d MB" % goal, "%.2fx the goal" % (mb / goal), yes(mb < goal))


# ---------------------------------------------------------------------------

def main():
    for tool in ("bench_unpack", "bench_txtread", "bench_gfxread", "txtread", "gfxread", "qvbuild"):
        if not os.path.exists(os.path.join(BIN, tool)):
            raise SystemExit("measure: %s is missing in %s (build with Google Benchmark and zlib)" % (tool, BIN))
    global LOAD_AT_START
    LOAD_AT_START = os.getloadavg()[0]
    started = time.monotonic()
    try:
        unpacking()
        packing()
        scale()
        peaks = headless()
        real_hosts(peaks)
        # The web edition, beside the native hosts' figures of the same run.
        import web
        web.measure(row, yes, notes, BUILD, SOURCE, QUICK, IDLE_SECONDS, LATENCY_KEYS, FRAME_MS)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
    elapsed = time.monotonic() - started
    lines = ["# Benchmark report", "",
             "Release build in `%s`, %s, %d cores; medians of %d repetitions (benchmarks) and %d runs "
             "(headless start-up and tour); measured in %.0f s; load average %.1f at the start, %.1f at the end."
             % (os.path.relpath(BUILD, SOURCE), time.strftime("%Y-%m-%d %H:%M"), os.cpu_count(), REPS, RUNS,
                elapsed, LOAD_AT_START, os.getloadavg()[0]), "",
             "| Figure | Value | Reference | Ratio / goal | Met? |", "|---|---|---|---|---|"]
    lines += ["| %s |" % " | ".join(str(c) for c in r) for r in rows]
    if notes:
        lines += [""] + ["- " + n for n in notes]
    text = "\n".join(lines) + "\n"
    with open(os.path.join(BUILD, "report.md"), "w") as f:
        f.write(text)
    print()
    print(text, end="")


if __name__ == "__main__":
    signal.signal(signal.SIGINT, signal.default_int_handler)
    main()
