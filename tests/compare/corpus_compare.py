"""The corpus run: every DXF of the corpus (outside bad/) converted by kestrane to each target
version and compared with its source, each source read once, over two processes.

As a program it is the corpus test: it prints the report and exits 1 when a difference is
outside the accepted table, 0 otherwise; 77 when ezdxf or the corpus is absent. With
--report-only it prints the report and passes; the environment variable
KESTRANE_COMPARE_REPORT_ONLY (1 or 0) overrides the option either way.
"""

from __future__ import annotations

import argparse
import multiprocessing
import os
import subprocess
import sys
import tempfile
from typing import Iterable

SKIP = 77
DEFAULT_VERSIONS = ("2000", "2013", "2018", "R12")


def corpus_sources(corpus: str) -> list[str]:
    """Every DXF file of the corpus outside bad/, as paths relative to the corpus folder."""
    found = []
    for folder, dirs, files in os.walk(corpus):
        rel = os.path.relpath(folder, corpus)
        if rel.split(os.sep)[0] == "bad":
            dirs[:] = []
            continue
        dirs.sort()
        found += [os.path.normpath(os.path.join(rel, f)) for f in sorted(files)
                  if f.lower().endswith(".dxf")]
    return found


def convert(kestrane: str, corpus: str, sources: list[str], version: str, out_root: str,
            jobs: int = 2) -> dict[str, str]:
    """Converts the sources to one DXF version; one call per source folder, since files of
    different folders may share a name. Returns the converter's message per failed source."""
    failed: dict[str, str] = {}
    by_folder: dict[str, list[str]] = {}
    for rel in sources:
        by_folder.setdefault(os.path.dirname(rel), []).append(rel)
    for folder, rels in by_folder.items():
        out_dir = os.path.join(out_root, version, folder)
        os.makedirs(out_dir, exist_ok=True)
        run = subprocess.run([kestrane, "convert", "-q", "--to", "dxf", "--dxf-version", version,
                              "-j", str(jobs), "-o", out_dir] + [os.path.join(corpus, r) for r in rels],
                             capture_output=True, text=True)
        for rel in rels:
            if not os.path.exists(output_path(out_root, version, rel)):
                lines = [l for l in (run.stdout + run.stderr).splitlines() if os.path.basename(rel) in l]
                failed[rel] = lines[0] if lines else f"no output (exit {run.returncode})"
    return failed


def output_path(out_root: str, version: str, rel: str) -> str:
    stem = os.path.splitext(os.path.basename(rel))[0]
    return os.path.join(out_root, version, os.path.dirname(rel), stem + ".dxf")


def compare_one(task: tuple) -> list:
    """Reads one source once and compares it with its output of each version."""
    import dxf_compare as dc
    source_path, rel, outputs = task
    try:
        source = dc.load(source_path)
    except Exception as ex:
        return [dc.Difference("file", "", attribute="source unreadable by ezdxf",
                              source=f"{type(ex).__name__}: {ex}", file=rel, target="all",
                              accepted="ezdxf-unreadable")]
    diffs = []
    for version, out_path in outputs:
        try:
            output = dc.load(out_path)
        except Exception as ex:
            diffs.append(dc.Difference("file", "", attribute="output unreadable by ezdxf",
                                       output=f"{type(ex).__name__}: {ex}", file=rel, target=version))
            continue
        try:
            diffs += dc.compare(source, output, version, rel)
        except Exception as ex:  # a fault of the comparer: reported, never silent
            diffs.append(dc.Difference("file", "", attribute="comparison failed",
                                       source=f"{type(ex).__name__}: {ex}", file=rel, target=version))
    return diffs


def compare_pairs(tasks: Iterable[tuple], processes: int = 2) -> list:
    tasks = list(tasks)
    if processes <= 1:
        return [d for t in tasks for d in compare_one(t)]
    with multiprocessing.Pool(processes) as pool:
        # Largest sources first, so that one big file does not finish alone at the end.
        tasks.sort(key=lambda t: -os.path.getsize(t[0]))
        return [d for ds in pool.imap_unordered(compare_one, tasks) for d in ds]


def run_corpus(kestrane: str, corpus: str, versions: Iterable[str], processes: int = 2,
               out_root: str | None = None) -> list:
    import dxf_compare as dc
    versions = list(versions)
    sources = corpus_sources(corpus)
    with tempfile.TemporaryDirectory(prefix="kestrane-compare-") as tmp:
        root = out_root or tmp
        diffs = []
        failed_by_version = {}
        for v in versions:
            failed_by_version[v] = convert(kestrane, corpus, sources, v, root, processes)
            for rel, message in failed_by_version[v].items():
                diffs.append(dc.Difference("file", "", attribute="conversion failed", output=message,
                                           file=rel, target=v))
        tasks = []
        for rel in sources:
            outputs = [(v, output_path(root, v, rel)) for v in versions if rel not in failed_by_version[v]]
            if outputs:
                tasks.append((os.path.join(corpus, rel), rel, outputs))
        diffs += compare_pairs(tasks, processes)
    return diffs


def main(argv: list[str] | None = None) -> int:
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--kestrane", required=True, help="the kestrane command-line program")
    p.add_argument("--corpus", required=True, help="the corpus folder")
    p.add_argument("--versions", default=",".join(DEFAULT_VERSIONS))
    p.add_argument("-j", "--processes", type=int, default=2)
    p.add_argument("--report-only", action="store_true")
    p.add_argument("--known-open", help="a table of the open differences known today (group and "
                   "count, from --write-known-open): the run fails only where a group grows or "
                   "a new one appears")
    p.add_argument("--write-known-open", help="writes the open differences of this run as that table")
    args = p.parse_args(argv)
    env = os.environ.get("KESTRANE_COMPARE_REPORT_ONLY")
    if env is not None:  # the environment overrides the build's choice, either way
        args.report_only = env.strip().upper() not in ("", "0", "OFF", "NO", "FALSE")
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        print("ezdxf is not installed: skipped")
        return SKIP
    if not os.path.isdir(args.corpus):
        print(f"no corpus at {args.corpus}: skipped")
        return SKIP
    import compare_report
    diffs = run_corpus(args.kestrane, args.corpus, args.versions.split(","), args.processes)
    print(compare_report.text_report(diffs))
    open_count = sum(1 for d in diffs if not d.accepted)
    counts = {"\t".join(key): n for key, n, _ in
              ((tuple(str(k) for k in g[0]), g[1], g[2]) for g in compare_report.groups(diffs))}
    if args.write_known_open:
        with open(args.write_known_open, "w", encoding="utf-8") as f:
            f.write("# Open differences of the corpus run known today: what, target, kind, "
                    "kind written, attribute, count.\n")
            for key, n in sorted(counts.items()):
                f.write(f"{key}\t{n}\n")
    if args.known_open:
        known = {}
        with open(args.known_open, encoding="utf-8") as f:
            for line in f:
                if line.startswith("#") or not line.strip():
                    continue
                *key, n = line.rstrip("\n").split("\t")
                known["\t".join(key)] = int(n)
        grown = [(k, n, known.get(k, 0)) for k, n in sorted(counts.items()) if n > known.get(k, 0)]
        for k, n, was in grown:
            print(f"GREW: {k.replace(chr(9), ' ')}: {was} -> {n}")
        if grown and not args.report_only:
            print(f"FAILED: {len(grown)} groups of open differences grew or are new")
            return 1
        return 0
    if open_count and not args.report_only:
        print(f"FAILED: {open_count} differences outside the accepted table")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
