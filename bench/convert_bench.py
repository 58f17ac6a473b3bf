#!/usr/bin/python3
"""Times `kestrane convert` and `kestrane info` over drawings and prints a table.

Usage:
  convert_bench.py [options] PATH...

Each PATH is a drawing or a folder (searched recursively for .dxf and .dwg).
Every drawing is run once per command as its own process under /usr/bin/time -v:
wall time, throughput (input MB per second of wall time) and peak resident
memory are reported per command, with the slowest drawings listed below.

Options:
  --kestrane PROGRAM   the kestrane program (default: build/release/src/cli/kestrane)
  --to FORMAT          format `convert` writes (default: dxf)
  --dxf-version V      DXF version `convert` writes (default: 2013)
  --other NAME=COMMAND another tool to time beside kestrane; COMMAND is a shell
                       command with {input} and {outdir} in it, e.g.
                       --other 'ezdxf=/usr/bin/python3 -c "import ezdxf,sys; ezdxf.readfile(sys.argv[1])" {input}'
                       (may be given more than once)
  --repeat N           runs per drawing and command; the fastest counts (default: 1)
  --timeout SECONDS    a run taking longer is stopped and counted as failed (default: 120)
  --slowest N          drawings listed per command (default: 5)
  --per-file           list every drawing
"""
import argparse
import os
import re
import shlex
import signal
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DRAWING_SUFFIXES = (".dxf", ".dwg")


def drawings_of(paths):
    found = []
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in os.walk(path):
                found += [os.path.join(folder, n) for n in names if n.lower().endswith(DRAWING_SUFFIXES)]
        elif os.path.isfile(path):
            found.append(path)
        else:
            sys.exit(f"convert_bench: no such file or folder: {path}")
    return sorted(found)


def timed_run(command, timeout):
    """Runs a shell command under /usr/bin/time -v; returns (result, wall seconds, peak KiB).

    The run has its own process group, so that a run over the timeout is
    stopped with everything it started."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".time") as report:
        start = time.perf_counter()
        process = subprocess.Popen(["/usr/bin/time", "-v", "-o", report.name, "sh", "-c", command],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            status = process.wait(timeout=timeout)
            result = "ok" if status == 0 else "failed"
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            result = "timeout"
        wall = time.perf_counter() - start
        text = report.read()
    match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text)
    return result, wall, int(match.group(1)) if match else 0


class Measure:
    def __init__(self, name):
        self.name = name
        self.rows = []  # (drawing, bytes, result, wall, peak KiB)

    def add(self, drawing, size, result, wall, peak):
        self.rows.append((drawing, size, result, wall, peak))


def run_all(drawings, tools, repeat, timeout):
    measures = {name: Measure(name) for name, _ in tools}
    for drawing in drawings:
        size = os.path.getsize(drawing)
        for name, template in tools:
            outdir = tempfile.mkdtemp(prefix="kestrane-bench-")
            try:
                best = None
                for _ in range(repeat):
                    command = template.format(input=shlex.quote(drawing), outdir=shlex.quote(outdir))
                    run = timed_run(command, timeout)
                    if best is None or run[1] < best[1]:
                        best = run
                measures[name].add(drawing, size, *best)
            finally:
                shutil.rmtree(outdir, ignore_errors=True)
    return [measures[name] for name, _ in tools]


def mib(size):
    return size / (1024 * 1024)


def print_table(headers, rows):
    widths = [max(len(str(cell)) for cell in column) for column in zip(headers, *rows)]
    line = lambda cells: "| " + " | ".join(str(c).rjust(w) if i else str(c).ljust(w)
                                           for i, (c, w) in enumerate(zip(cells, widths))) + " |"
    print(line(headers))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print(line(row))


def summary_rows(measures):
    rows = []
    for m in measures:
        total_bytes = sum(r[1] for r in m.rows)
        total_wall = sum(r[3] for r in m.rows)
        ok = sum(1 for r in m.rows if r[2] == "ok")
        timeouts = sum(1 for r in m.rows if r[2] == "timeout")
        walls = [r[3] for r in m.rows]
        rows.append([
            m.name, len(m.rows), ok, len(m.rows) - ok - timeouts, timeouts, f"{mib(total_bytes):.1f}",
            f"{total_wall:.2f}", f"{mib(total_bytes) / total_wall:.2f}" if total_wall else "-",
            f"{statistics.median(walls) * 1000:.0f}" if walls else "-",
            f"{max(walls) * 1000:.0f}" if walls else "-",
            f"{max(r[4] for r in m.rows) / 1024:.1f}" if m.rows else "-",
        ])
    return rows


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--kestrane", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                           "release", "src", "cli", "kestrane"))
    parser.add_argument("--to", default="dxf")
    parser.add_argument("--dxf-version", default="2013")
    parser.add_argument("--other", action="append", default=[])
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--slowest", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--per-file", action="store_true")
    args = parser.parse_args()

    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("convert_bench: /usr/bin/time is missing (Debian package 'time'; scripts/setup.sh installs it)")
    program = os.path.abspath(args.kestrane)
    if not os.access(program, os.X_OK):
        sys.exit(f"convert_bench: no kestrane program at {program} (build the release preset or use --kestrane)")
    kestrane = shlex.quote(program)
    tools = [
        ("kestrane convert",
         f"{kestrane} convert -q --to {shlex.quote(args.to)} --dxf-version {shlex.quote(args.dxf_version)} "
         "-o {outdir} {input}"),
        ("kestrane info", f"{kestrane} info --json {{input}}"),
    ]
    for other in args.other:
        name, sep, command = other.partition("=")
        if not sep or not command:
            sys.exit(f"convert_bench: --other wants NAME=COMMAND, got {other!r}")
        tools.append((name, command))

    drawings = drawings_of(args.paths)
    if not drawings:
        sys.exit("convert_bench: no drawings found")
    measures = run_all(drawings, tools, args.repeat, args.timeout)

    print(f"{len(drawings)} drawings, {mib(sum(os.path.getsize(d) for d in drawings)):.1f} MiB; "
          f"best of {args.repeat} run(s) per drawing; MB/s is input MiB per second of wall time")
    print()
    print_table(["command", "files", "ok", "failed", "timeout", "MiB in", "wall s", "MiB/s",
                 "median ms", "max ms", "peak MiB"], summary_rows(measures))
    for m in measures:
        chosen = m.rows if args.per_file else sorted(m.rows, key=lambda r: -r[3])[:args.slowest]
        if not chosen:
            continue
        print()
        print(f"{m.name}: {'every drawing' if args.per_file else 'slowest drawings'}")
        print_table(["drawing", "KiB", "result", "wall ms", "MiB/s", "peak MiB"],
                    [[os.path.relpath(r[0]), f"{r[1] / 1024:.0f}", r[2],
                      f"{r[3] * 1000:.0f}", f"{mib(r[1]) / r[3]:.2f}" if r[3] else "-",
                      f"{r[4] / 1024:.1f}"] for r in chosen])


if __name__ == "__main__":
    main()
