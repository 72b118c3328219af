#!/usr/bin/env python3
"""How gfxread's window follows its loading on a slow disk.

Runs gfxread in an Xvfb of its own with every read of a plain file delayed (the preload
library qv_slow_reads), takes both intro pictures with Enter, and from the second Enter
on watches the window: the moment of every new picture, until the screen has stood still
for a while (the main menu). Prints the times in seconds after that Enter.

  measure_slow_intro.py BUILD_DIR [DISPLAY_NUMBER] [DELAY_MS]
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time


SAVE = os.environ.get("QV_MEASURE_SAVE")  # a folder for a PNG of each new picture


def shot(display):
    out = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"],
                         capture_output=True).stdout
    h = hashlib.sha1(out).hexdigest() if out else ""
    if SAVE and h and not os.path.exists(os.path.join(SAVE, h[:10] + ".ppm")):
        with open(os.path.join(SAVE, h[:10] + ".ppm"), "wb") as f:
            f.write(out)
    return h


def wait_stable(display, quiet, limit):
    """Watches the screen; answers [(seconds, hash)] of each new picture, ending once none
    has come for `quiet` seconds."""
    start = time.monotonic()
    seen, last, last_change = [], None, start
    while time.monotonic() - start < limit:
        h = shot(display)
        now = time.monotonic()
        if h and h != last:
            seen.append((now - start, h))
            last, last_change = h, now
        elif now - last_change > quiet:
            break
        time.sleep(0.02)
    return seen


def main():
    build = sys.argv[1]
    number = sys.argv[2] if len(sys.argv) > 2 else "87"
    delay = sys.argv[3] if len(sys.argv) > 3 else "150"
    display = ":" + number
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    folder = tempfile.mkdtemp(prefix="qv-slow-intro-")
    try:
        time.sleep(1.0)
        for name in os.listdir(os.path.join(build, "issue10")):
            shutil.copy(os.path.join(build, "issue10", name), folder)
        env = dict(os.environ, DISPLAY=display, QV_SLOW_READ_MS=delay,
                   LD_PRELOAD=os.path.join(build, "tests/platform/sdl/libqv_slow_reads.so"))
        for k in ("QV_HOST", "QV_SCRIPT", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            env.pop(k, None)
        reader = subprocess.Popen([os.path.join(build, "bin/gfxread")], cwd=folder, env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xdo = lambda *a: subprocess.run(["xdotool", *a], env=env, capture_output=True)
        for _ in range(2):
            wait_stable(display, 6.0, 60)  # the intro picture, loaded and shown
            xdo("search", "--name", "^ZORBIKAN #10$", "windowfocus")
            xdo("key", "Return")
        frames = wait_stable(display, 12.0, 180)
        for t, h in frames:
            print(f"{t:7.2f} s  picture {h[:10]}")
        if frames:
            print(f"first new picture after {frames[0][0]:.2f} s, last (the menu) after {frames[-1][0]:.2f} s")
        reader.kill()
        reader.wait()
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
