"""The web edition's figures for bench/measure.py: builds the site beside the benchmark build,
serves it on 127.0.0.1 and measures both readers in headless chromium (bench/web_measure.js):
the bytes transferred per reader, the page load to the first complete screen (from the cache
and without it), the idle CPU at the main menu and key to changed canvas."""

import json
import os
import shutil
import statistics
import subprocess

# The reference for the transfer: a browser DOS emulator's core and a DOS boot image.
# js-dos's core, the npm package emulators 8.3.9 (https://www.npmjs.com/package/emulators,
# files as listed by `npm pack emulators@8.3.9 --dry-run` and on
# https://app.unpkg.com/emulators@8.3.9/files/dist): dist/emulators.js 72,081 B,
# dist/wdosbox.js 107,101 B, dist/wdosbox.wasm 1,458,738 B. The boot image: the 720 KB
# FreeDOS floppy of v86's image library (https://github.com/codercowboy/freedosbootdisks,
# README: "The V86 image library provides a more robust 720KB FreeDOS bootable image"),
# 737,280 B.
EMULATOR_CORE = 72081 + 107101 + 1458738
BOOT_IMAGE = 737280
PROGRAM_BUDGET = 600 * 1024
DATA = {"gfxread": ("qv#10.txt", "qv#10.pic"), "txtread": ("qv#10.txt",)}


def measure(row, yes, notes, build, source, quick, idle_seconds, latency_keys, frame_ms):
    print("web edition in headless chromium ...", flush=True)
    chromium = shutil.which(os.environ.get("QV_CHROMIUM", "chromium"))
    missing = [n for n, ok in (("emcc", shutil.which("emcc")), ("chromium", chromium), ("node", shutil.which("node")),
                               ("npm", shutil.which("npm"))) if not ok]
    if missing:
        notes.append("web edition not measured: %s missing (scripts/setup.sh installs them)" % ", ".join(missing))
        return
    web = os.path.join(build, "web")
    env = dict(os.environ, QV_WEB_ISSUE=os.path.join(build, "issue10"))
    subprocess.run([os.path.join(source, "scripts", "web.sh"), "--build-only", web], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    driver = os.path.join(web, "driver")
    os.makedirs(driver, exist_ok=True)
    for f in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(source, "tests", "web", f), driver)
    if not os.path.isdir(os.path.join(driver, "node_modules")):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=driver, check=True)
    site = os.path.join(web, "site")
    server = subprocess.Popen(["python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", site],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = server.stdout.readline()
        port = line.split("port ")[1].split()[0]
        out = subprocess.run(["node", os.path.join(source, "bench", "web_measure.js"), "http://127.0.0.1:%s/" % port,
                              str(idle_seconds), str(latency_keys), "3" if quick else "7"],
                             env=dict(os.environ, NODE_PATH=os.path.join(driver, "node_modules"), QV_CHROMIUM=chromium),
                             capture_output=True, text=True, check=True).stdout
    finally:
        server.kill()
        server.wait()
    result = json.loads(out.strip().splitlines()[-1])
    blank = result["blankIdle"]
    for r in result["readers"]:
        program = r["program"]
        served = {k: v for k, v in r["transfer"].items() if k != "favicon.ico"}
        total = sum(served.values())
        data = sum(os.path.getsize(os.path.join(site, f)) for f in DATA[program])
        rest = total - data
        row("Transfer %s (web): page, JavaScript, wasm and data as served, first load (KB)" % program,
            "%.0f (%.0f besides the data)" % (total / 1024, rest / 1024),
            "data + 600 KB = %.0f; a browser DOS emulator: js-dos core %.0f + FreeDOS boot image %.0f = %.0f"
            % ((data + PROGRAM_BUDGET) / 1024, EMULATOR_CORE / 1024, BOOT_IMAGE / 1024,
               (EMULATOR_CORE + BOOT_IMAGE) / 1024),
            "%.2fx the 600 KB; %.2fx the emulator" % (rest / PROGRAM_BUDGET, rest / (EMULATOR_CORE + BOOT_IMAGE)),
            yes(rest <= PROGRAM_BUDGET))
        warm, cold = statistics.median(r["warmMs"]), statistics.median(r["coldMs"])
        first = "the first intro picture" if program == "gfxread" else "start screen 1"
        row("Page load %s (web): to %s fully shown, median of %d (ms)" % (program, first, len(r["warmMs"])),
            "%.0f from the cache, %.0f without" % (warm, cold), "goal < 300 ms from the cache",
            "%.2fx the goal" % (warm / 300), yes(warm < 300))
        idle = r["idle"]
        row("Idle %s (web) at the main menu, %d s (%% of a core)" % (program, idle_seconds),
            "tab %.2f%%, all the browser's processes %.2f%%" % (100 * idle["tab"], 100 * idle["all"]),
            "an empty tab: %.2f%%, all %.2f%%" % (100 * blank["tab"], 100 * blank["all"]),
            "goal < 1% for the tab", yes(idle["tab"] < 0.01))
        lat = sorted(r["latencyMs"])
        p90 = lat[min(len(lat) - 1, int(round(0.9 * (len(lat) - 1))))] if lat else float("nan")
        missed = latency_keys - len(lat)
        row("Latency %s (web): Down/Up in the main menu to the changed canvas, %d keys (ms)" % (program, latency_keys),
            "median %.2f, p90 %.2f, worst %.2f%s" % (statistics.median(lat), p90, lat[-1],
                                                      ", %d unanswered" % missed if missed else ""),
            "one frame, %.1f ms" % frame_ms, "p90 %.2fx the goal" % (p90 / frame_ms), yes(p90 <= frame_ms and not missed))
