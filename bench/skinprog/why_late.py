#!/usr/bin/env python3
"""Why the clock's thread was late around a gap the skinprog probe printed, from its --sched
recording of that watch:
    why_late.py sched-N-M.data PID END_SECONDS [SPAN_MS]
PID is the program's (its main thread runs the clock), END_SECONDS the gap's end on the monotonic
clock as the probe prints it, SPAN_MS how far back to look (default: 400). For each time the clock's
thread came back to a core after more than 30 ms away (a tick is due every 22 or so), it says whether it had slept (waiting; its
kernel stack tells on what, a futex being a reply of the X server that Qt's event thread reads) or
had been ready and not run (the scheduler's delay), and what ran more than 15 ms at a stretch on
the cores recorded meanwhile: the X server kept ready and not run, or another program's task that the kernel did not take
off its core (on a kernel built without preemption a long system call holds the core, whatever the
waiting thread's priority)."""
import subprocess
import sys


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    data, pid, end = sys.argv[1], sys.argv[2], float(sys.argv[3])
    span = float(sys.argv[4]) / 1000 if len(sys.argv) > 4 else 0.4
    out = subprocess.run(["perf", "sched", "timehist", "-i", data], capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        f = line.split()
        if len(f) < 6 or not f[1].startswith("["):
            continue
        try:
            t, wait, delay, run = float(f[0]), float(f[3]), float(f[4]), float(f[5])
        except ValueError:
            continue
        if end - span <= t <= end + 0.005:
            rows.append((t, f[1], f[2], wait, delay, run, " ".join(f[6:])[:110]))
    clock = "[%s]" % pid
    for t, cpu, task, wait, delay, run, stack in rows:
        if task.endswith(clock) and wait > 30:
            what = "slept %.1f ms (%s)" % (wait - delay, stack) if wait - delay > delay else \
                   "was ready %.1f ms and not run" % delay
            print("%.3f %s clock's thread back after %.1f ms: %s" % (t, cpu, wait, what))
    for t, cpu, task, wait, delay, run, stack in rows:
        if run > 15 or (task.startswith("Xvfb") and delay > 15):
            print("%.3f %s %-28s ran %.1f ms (waited %.1f, ready %.1f) %s" % (t, cpu, task, run, wait, delay, stack))


main()
