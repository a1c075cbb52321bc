#!/usr/bin/env python3
"""The longest stretches the program's GUI thread spent in one kind of work without a break, from
a perf recording of that thread (skinprog_probe --perf writes them):
    holds.py [--from=SECONDS] [--span=MS] perf-N-M.data [more.data ...]
--from (a time on the monotonic clock, as the probe prints the first note of play) and --span
(default 300) keep the samples of that stretch only, and list every stretch of it in order.
Each sample is put under the outermost frame of its stack that names work of the program (the
start-up's leftover work, a restyle step, a paint, a tick of the clock, ...); samples of one kind
that follow each other closer than two sampling periods make one stretch. A stretch longer than a
tick's gap holds the clock: the tick waits for the event loop."""
import subprocess
import sys
from collections import defaultdict

# Outermost first: what a sample is counted under, by a part of a frame's name.
KINDS = [
    ("tick", ("Timer1Timer", "TPlayerClock")),
    ("leftover work (DeferredWork)", ("DeferredWork",)),
    ("restyle step (RestyleQueue)", ("RestyleQueue",)),
    ("skin menu command", ("skinItemClick",)),
    ("show", ("QWidget::setVisible", "showRestored")),
    ("paint", ("paintAndFlush", "sendPaintEvent")),
    ("polish", ("QEvent::Polish", "ensurePolished")),
    ("X events", ("QXcbConnection", "xcb_")),
    ("menu", ("QMenu",)),
]


def kind_of(frames):
    # frames: innermost first; the outermost naming frame decides.
    for f in reversed(frames):
        for name, parts in KINDS:
            if any(p in f for p in parts):
                return name
    return "other" if frames else "idle?"


def samples(path):
    out = subprocess.run(["perf", "script", "-i", path, "-F", "tid,time,ip,sym"], capture_output=True, text=True).stdout
    t, frames = None, []
    for line in out.splitlines():
        if not line.strip():
            if t is not None:
                yield t, frames
            t, frames = None, []
            continue
        if not line.startswith((" ", "\t")):
            head = line.split()
            t = float(head[1].rstrip(":")) * 1000.0
            frames = []
        else:
            parts = line.split(None, 1)
            frames.append(parts[1] if len(parts) > 1 else "")
    if t is not None:
        yield t, frames


def main():
    start_at, span = None, 300.0
    paths = []
    for a in sys.argv[1:]:
        if a.startswith("--from="):
            start_at = float(a[7:]) * 1000.0
        elif a.startswith("--span="):
            span = float(a[7:])
        else:
            paths.append(a)
    for path in paths:
        ss = list(samples(path))
        if start_at is not None:
            ss = [s for s in ss if start_at <= s[0] <= start_at + span]
        if len(ss) < 2:
            continue
        gaps = sorted(b[0] - a[0] for a, b in zip(ss, ss[1:]))
        period = gaps[len(gaps) // 2]
        runs = []
        start = last = None
        kind = None
        for t, frames in ss:
            k = kind_of(frames)
            if kind == k and t - last < 2 * period:
                last = t
                continue
            if kind is not None:
                runs.append((last - start + period, kind, start))
            kind, start, last = k, t, t
        runs.append((last - start + period, kind, start))
        total = defaultdict(float)
        for d, k, _ in runs:
            total[k] += d
        t0 = ss[0][0] if start_at is None else start_at
        print(f"{path}: {len(ss)} samples, period {period:.2f} ms; busy by kind: " +
              ", ".join(f"{k} {v:.0f} ms" for k, v in sorted(total.items(), key=lambda e: -e[1])))
        shown = sorted(runs, key=lambda r: r[2]) if start_at is not None else sorted(runs, reverse=True)[:8]
        for d, k, s in shown:
            print(f"  {d:7.1f} ms  {k}  (at +{s - t0:.0f} ms)")


main()
