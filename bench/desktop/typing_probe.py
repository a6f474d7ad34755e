#!/usr/bin/python3
"""Types keys into one window of a running editor and measures each key.

For each key (sent through the XTEST extension, as xdotool sends it): the time
from sending it to the first damage the X server reports on the window (the
editor's first paint after the key), and the area the window's damage covers
until the next key (the union of the rectangles, DamageReportRawRectangles).
The CPU the whole process used over all keys (every thread: the nanosecond
counts of /proc/PID/task/*/schedstat, and utime + stime of /proc/PID/stat in
clock ticks beside them) gives the CPU per key; a few keys typed first and not
counted take what only a first key does (the recovery journal's start). Then, with the caret blinking
and nothing typed, the CPU per second and the area painted per second.

Prints one line of key=value pairs.
Usage: typing_probe.py WINDOW_ID PID [--keys N] [--gap-ms MS] [--idle-s S]
"""
import argparse
import os
import select
import statistics
import time

from Xlib import X, XK, display
from Xlib.ext import damage, xtest


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # fields[0] is the state (field 3); utime and stime are fields 14 and 15.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def thread_cpu(pid):
    """The scheduler's nanosecond CPU count of every live thread
    (/proc/PID/task/*/schedstat): /proc/PID/stat counts in clock ticks."""
    counts = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                counts[task] = int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return counts


def thread_cpu_seconds(before, after):
    """CPU between two thread_cpu counts: of the threads alive at both, and
    of those started between; a thread that ended between is not counted
    (the idle worker threads of a pool end after a while)."""
    return sum(n - before.get(task, 0) for task, n in after.items()) / 1e9


def union_area(rects):
    """The area the rectangles (x, y, w, h) cover together."""
    if not rects:
        return 0
    xs = sorted({x for r in rects for x in (r[0], r[0] + r[2])})
    area = 0
    for left, right in zip(xs, xs[1:]):
        spans = sorted((r[1], r[1] + r[3]) for r in rects if r[0] <= left and r[0] + r[2] >= right)
        covered, top, bottom = 0, None, None
        for a, b in spans:
            if top is None or a > bottom:
                if top is not None:
                    covered += bottom - top
                top, bottom = a, b
            else:
                bottom = max(bottom, b)
        if top is not None:
            covered += bottom - top
        area += covered * (right - left)
    return area


class Probe:
    def __init__(self, window_id):
        self.d = display.Display()
        if not self.d.has_extension("DAMAGE"):
            raise SystemExit("typing_probe: the X server has no DAMAGE extension")
        self.d.damage_query_version()
        self.event_base = self.d.extension_event.DamageNotify
        if isinstance(self.event_base, tuple):
            self.event_base = self.event_base[0]
        self.window = self.d.create_resource_object("window", window_id)
        self.damage = self.window.damage_create(damage.DamageReportRawRectangles)
        self.d.sync()

    def collect(self, seconds):
        """Damage rectangles reported within `seconds`, each with its time."""
        end = time.perf_counter() + seconds
        got = []
        while True:
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == self.event_base:
                    a = e.area
                    got.append((time.perf_counter(), (a.x, a.y, a.width, a.height)))
            left = end - time.perf_counter()
            if left <= 0:
                return got
            select.select([self.d.fileno()], [], [], left)

    def key(self, keycode):
        xtest.fake_input(self.d, X.KeyPress, keycode)
        xtest.fake_input(self.d, X.KeyRelease, keycode)
        self.d.flush()
        return time.perf_counter()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("window", type=lambda s: int(s, 0))
    ap.add_argument("pid", type=int)
    ap.add_argument("--keys", type=int, default=200)
    ap.add_argument("--gap-ms", type=float, default=60)
    ap.add_argument("--idle-s", type=float, default=20)
    ap.add_argument("--key", default="a")
    ap.add_argument("--warmup", type=int, default=10,
                    help="keys typed before the measured ones (what a first key starts once)")
    args = ap.parse_args()

    p = Probe(args.window)
    keycode = p.d.keysym_to_keycode(XK.string_to_keysym(args.key))
    p.collect(1.0)  # settle
    for _ in range(args.warmup):
        p.key(keycode)
        p.collect(args.gap_ms / 1000)
    p.collect(2.0)
    latencies, areas = [], []
    cpu0, fine0, wall0 = cpu_seconds(args.pid), thread_cpu(args.pid), time.perf_counter()
    for _ in range(args.keys):
        sent = p.key(keycode)
        got = p.collect(args.gap_ms / 1000)
        if got:
            latencies.append((got[0][0] - sent) * 1000)
        areas.append(union_area([r for _, r in got]))
    cpu1, fine1, wall1 = cpu_seconds(args.pid), thread_cpu(args.pid), time.perf_counter()
    p.collect(2.0)
    idle0, idle_fine0, idle_wall0 = cpu_seconds(args.pid), thread_cpu(args.pid), time.perf_counter()
    blinks = p.collect(args.idle_s)
    idle1, idle_fine1, idle_wall1 = cpu_seconds(args.pid), thread_cpu(args.pid), time.perf_counter()
    idle_ms_per_s = thread_cpu_seconds(idle_fine0, idle_fine1) * 1000 / (idle_wall1 - idle_wall0)
    idle_stat_ms_per_s = (idle1 - idle0) * 1000 / (idle_wall1 - idle_wall0)
    typed_cpu_ms = thread_cpu_seconds(fine0, fine1) * 1000
    typed_stat_ms = (cpu1 - cpu0) * 1000
    # The blink's share of the typing time, taken off for the net figure.
    net = typed_stat_ms - idle_stat_ms_per_s * (wall1 - wall0)
    print(
        f"keys={args.keys} painted_keys={len(latencies)}"
        f" cpu_ms_per_key={typed_stat_ms / args.keys:.3f}"
        f" cpu_ms_per_key_threads={typed_cpu_ms / args.keys:.3f}"
        f" cpu_ms_per_key_net_of_idle={net / args.keys:.3f}"
        f" first_paint_ms_median={statistics.median(latencies) if latencies else float('nan'):.3f}"
        f" damage_px_per_key_median={statistics.median(areas):.0f}"
        f" damage_px_per_key_mean={statistics.mean(areas):.0f}"
        f" idle_cpu_ms_per_s={idle_stat_ms_per_s:.2f}"
        f" idle_cpu_ms_per_s_threads={idle_ms_per_s:.2f}"
        f" idle_damage_events_per_s={len(blinks) / args.idle_s:.2f}"
        f" idle_damage_px_per_s={sum(r[2] * r[3] for _, r in blinks) / args.idle_s:.0f}"
    )


if __name__ == "__main__":
    main()
