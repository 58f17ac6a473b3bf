"""Report of the differences between source DXF files and their conversions.

Over a folder pair (source folder, output folder: each source's output has its relative path
with the extension .dxf), over a list of pairs (a file of "source<TAB>output" lines), or over
the corpus converted by a given kestrane to the given versions. Prints the entities lost, the
entities of another kind and the values changed, grouped by target version, kind and attribute,
with counts and one example each, then the accepted table with the count of each entry.

  compare_report.py --folders SRC OUT [--target 2013]
  compare_report.py --pairs LIST
  compare_report.py --kestrane build/release/src/cli/kestrane --corpus ../shared/corpus
"""

from __future__ import annotations

import argparse
import json
import os
import sys
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import accepted  # noqa: E402

WHAT_TITLES = (("file", "Files not compared"), ("lost", "Entities lost"),
               ("new", "Entities new in the output"), ("kind", "Entities of another kind"),
               ("value", "Values changed"))


def _short(value, width: int = 90) -> str:
    text = repr(value)
    return text if len(text) <= width else text[:width - 3] + "..."


def group_key(d) -> tuple:
    return (d.what, d.target, d.kind, d.out_kind if d.what == "kind" else "", d.attribute)


def groups(diffs) -> list[tuple[tuple, int, object]]:
    """(key, count, first example) per group of unaccepted records, largest first."""
    count: Counter = Counter()
    example: dict = {}
    for d in diffs:
        if d.accepted:
            continue
        k = group_key(d)
        count[k] += 1
        example.setdefault(k, d)
    return [(k, n, example[k]) for k, n in sorted(count.items(), key=lambda kv: (-kv[1], kv[0]))]


def text_report(diffs) -> str:
    lines = []
    open_diffs = [d for d in diffs if not d.accepted]
    files = {d.file for d in diffs}
    later_keys = {e.key for e in accepted.TABLE if e.later}
    later_count = sum(1 for d in diffs if d.accepted in later_keys)
    lines.append(f"{len(open_diffs)} differences outside the accepted table, "
                 f"{len(diffs) - len(open_diffs) - later_count} accepted, "
                 f"{later_count} left to later issues, in {len(files)} files")
    by_what = Counter(d.what for d in open_diffs)
    lines.append("  " + ", ".join(f"{title.lower()}: {by_what.get(what, 0)}" for what, title in WHAT_TITLES))
    by_target = Counter(d.target for d in open_diffs)
    lines.append("  by target: " + ", ".join(f"{t}: {n}" for t, n in sorted(by_target.items())))
    all_groups = groups(diffs)
    file_records = sorted((d for d in diffs if d.what == "file"), key=lambda d: (d.file, d.target))
    if file_records:
        lines.append("")
        lines.append(f"== Files not compared ({len(file_records)}) ==")
        for d in file_records:
            mark = f" (accepted: {d.accepted})" if d.accepted else ""
            lines.append(f"  {d.target:>4}  {d.file}: {d.attribute}: {d.source or d.output}{mark}")
    for what, title in WHAT_TITLES[1:]:
        chosen = [g for g in all_groups if g[0][0] == what]
        if not chosen:
            continue
        lines.append("")
        lines.append(f"== {title} ({sum(n for _, n, _ in chosen)}) ==")
        for (_, target, kind, out_kind, attribute), n, d in chosen:
            name = f"{kind} -> {out_kind}" if what == "kind" else kind
            if attribute:
                name += f" {attribute}"
            where = f" in {d.block}" if d.block else ""
            example = f"{d.file} {d.handle or '(no handle)'}{where}"
            lines.append(f"{n:7d}  {target:>4}  {name}")
            lines.append(f"         e.g. {example}")
            if what == "value":
                detail = f"         {_short(d.source)} -> {_short(d.output)}"
                if d.where:
                    detail += f"  (at {d.where})"
                lines.append(detail)
    lines.append("")
    lines.append("== Accepted differences ==")
    for entry, n in accepted.counts(diffs):
        if not entry.later:
            lines.append(f"{n:7d}  {entry.key}: {entry.reason}")
    lines.append("")
    lines.append("== Left to later issues ==")
    for entry, n in accepted.counts(diffs):
        if entry.later:
            lines.append(f"{n:7d}  {entry.key} ({entry.later}): {entry.reason}")
    return "\n".join(lines)


def json_report(diffs) -> str:
    return json.dumps({
        "groups": [{"what": k[0], "target": k[1], "kind": k[2], "out_kind": k[3], "attribute": k[4],
                    "count": n, "example": {"file": d.file, "handle": d.handle, "block": d.block,
                                            "source": repr(d.source), "output": repr(d.output),
                                            "where": d.where}}
                   for k, n, d in groups(diffs)],
        "accepted": [{"key": e.key, "reason": e.reason, "later": e.later, "count": n}
                     for e, n in accepted.counts(diffs)],
    }, indent=1)


def folder_pairs(src_dir: str, out_dir: str) -> list[tuple[str, str, str]]:
    pairs = []
    for folder, _dirs, files in os.walk(src_dir):
        for f in sorted(files):
            if f.lower().endswith(".dxf"):
                rel = os.path.relpath(os.path.join(folder, f), src_dir)
                out = os.path.join(out_dir, os.path.splitext(rel)[0] + ".dxf")
                pairs.append((os.path.join(src_dir, rel), rel, out))
    return pairs


def compare_listed(pairs, target: str | None, processes: int) -> list:
    import corpus_compare
    import dxf_compare as dc
    diffs, tasks = [], []
    for src, rel, out in pairs:
        if not os.path.exists(out):
            diffs.append(dc.Difference("file", "", attribute="output missing", output=out, file=rel,
                                       target=target or ""))
            continue
        version = target
        if version is None:
            try:
                version = dc.VERSION_NAMES.get(dc.ezdxf.readfile(out).dxfversion, "")
            except Exception:
                version = ""
        tasks.append((src, rel, [(version, out)]))
    return diffs + corpus_compare.compare_pairs(tasks, processes)


def main(argv: list[str] | None = None) -> int:
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    p.add_argument("--folders", nargs=2, metavar=("SOURCE_DIR", "OUTPUT_DIR"))
    p.add_argument("--pairs", metavar="LIST", help="file of 'source<TAB>output' lines")
    p.add_argument("--kestrane", help="convert the corpus with this kestrane program")
    p.add_argument("--corpus", help="corpus folder (with --kestrane)")
    p.add_argument("--versions", default="2000,2013,2018,R12", help="target versions (with --kestrane)")
    p.add_argument("--target", help="target version of the outputs (default: their $ACADVER)")
    p.add_argument("-j", "--processes", type=int, default=2)
    p.add_argument("--json", action="store_true", help="print JSON instead of text")
    args = p.parse_args(argv)
    if args.kestrane:
        import corpus_compare
        if not args.corpus:
            p.error("--kestrane needs --corpus")
        diffs = corpus_compare.run_corpus(args.kestrane, args.corpus, args.versions.split(","),
                                          args.processes)
    elif args.folders:
        diffs = compare_listed(folder_pairs(*args.folders), args.target, args.processes)
    elif args.pairs:
        with open(args.pairs, encoding="utf-8") as f:
            rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
        diffs = compare_listed([(s, os.path.basename(s), o) for s, o in rows], args.target, args.processes)
    else:
        p.error("give --folders, --pairs or --kestrane")
    print(json_report(diffs) if args.json else text_report(diffs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
