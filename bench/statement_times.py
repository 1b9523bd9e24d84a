#!/usr/bin/env python3
"""Time per statement text of a command that opens Firebird databases embedded.

Usage: statement_times.py [--top N] [--keep-log FILE] -- COMMAND...
e.g.   statement_times.py -- build/src/incorpora-cli --home H --sim incorporar --pasta P --mes 12

The command runs under a private FIREBIRD root whose firebird.conf turns on the engine's audit
trace for every database it opens; the trace log is then summed by statement text: total time,
executions, rows fetched and records read per table per execution, and the first plan seen.
Only embedded connections are traced (a city hall whose VELU.INI names no server), and the
lock files are private: nothing else may have the database open meanwhile. The trace
itself slows the run by about a third; compare statements with each other, not with a bare run.
The trace gives whole milliseconds: a statement under one shows as 0 ms, so the many small
statements of a run's bookings are missing from its total. Where a whole run's time goes is
better seen by profiling the run itself (perf record --call-graph dwarf; the engine runs in its
process).
"""

import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

PACKAGE_NAMES = ["UDF", "lib", "plugins", "plugins.conf", "firebird.msg"]
EVENT = re.compile(r"\n(?=\d{4}-\d\d-\d\dT[\d:.]+ \(\d+:0x[0-9a-f]+\) )")
FINISH = re.compile(r"-{79}\n(.*?)\n(\d+) records fetched\n\s+(\d+) ms", re.S)
STARS = "*" * 111


def package_folder():
    for entry in sorted(os.listdir("/usr/lib")):
        candidate = os.path.join("/usr/lib", entry, "firebird", "3.0")
        if os.path.isdir(os.path.join(candidate, "plugins")):
            return candidate
    sys.exit("as bibliotecas do Firebird 3.0 não estão instaladas")


def prepare_root(root, log):
    package = package_folder()
    for name in PACKAGE_NAMES:
        if os.path.exists(os.path.join(package, name)):
            os.symlink(os.path.join(package, name), os.path.join(root, name))
    # The character sets are found only through a real folder of real files.
    shutil.copytree(os.path.join(package, "intl"), os.path.join(root, "intl"))
    os.mkdir(os.path.join(root, "lock"))
    audit = os.path.join(root, "audit.conf")
    with open(audit, "w") as f:
        f.write("database\n{\n  enabled = true\n  log_filename = %s\n"
                "  log_statement_finish = true\n  print_plan = true\n  print_perf = true\n"
                "  time_threshold = 0\n  max_sql_length = 65000\n  max_log_size = 0\n}\n" % log)
    with open(os.path.join(root, "firebird.conf"), "w") as f:
        f.write("AuditTraceConfigFile = %s\nUdfAccess = None\n" % audit)


def table_reads(event):
    """Natural and index reads per table from the event's performance table."""
    reads = collections.Counter()
    if STARS not in event:
        return reads
    for line in event.split(STARS, 1)[1].strip("\n").split("\n"):
        if not line.strip():
            break
        name, columns = line[:34].strip(), line[34:]
        for kind, field in (("N", columns[0:10]), ("I", columns[10:20])):
            if field.strip():
                reads[name + ":" + kind] += int(field)
    return reads


def summarise(log):
    totals = collections.defaultdict(
        lambda: {"n": 0, "ms": 0, "rows": 0, "reads": collections.Counter(), "plan": ""})
    with open(log, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for event in EVENT.split(text):
        if "EXECUTE_STATEMENT_FINISH" not in event.split("\n", 1)[0]:
            continue
        found = FINISH.search(event)
        if not found:
            continue
        # The text, then the plan under a caret line, then the parameters.
        parts = found.group(1).split("\nparam0 = ")[0].split("^" * 79)
        sql = " ".join(parts[0].split())
        t = totals[sql]
        t["n"] += 1
        t["ms"] += int(found.group(3))
        t["rows"] += int(found.group(2))
        t["reads"].update(table_reads(event))
        if not t["plan"] and len(parts) > 1:
            t["plan"] = " ".join(parts[1].split())
    return totals


def report(totals, top):
    print("statements %d, time in statements %d ms" %
          (sum(t["n"] for t in totals.values()), sum(t["ms"] for t in totals.values())))
    for sql, t in sorted(totals.items(), key=lambda kv: -kv[1]["ms"])[:top]:
        n = t["n"]
        reads = ", ".join("%s %.0f" % (k, v / n) for k, v in t["reads"].most_common(6) if v)
        print("\n%8d ms %7dx %8.2f ms/x  rows %.1f/x  reads/x: %s\n  %s\n  %s" %
              (t["ms"], n, t["ms"] / n, t["rows"] / n, reads, sql[:600], t["plan"][:600]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--top", type=int, default=20)
    parser.add_argument("--keep-log", help="where to keep the trace log")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    with tempfile.TemporaryDirectory(prefix="statement-times-") as root:
        log = os.path.join(root, "trace.log")
        prepare_root(root, log)
        env = {k: v for k, v in os.environ.items() if not k.startswith("FIREBIRD")}
        lock = os.path.join(root, "lock")
        env.update(FIREBIRD=root, FIREBIRD_LOCK=lock, FIREBIRD_TMP=lock)
        code = subprocess.call(command, env=env)
        if not os.path.exists(log):
            sys.exit("nenhum registro de rastreamento: a base foi aberta por um servidor?")
        if args.keep_log:
            shutil.copyfile(log, args.keep_log)
        report(summarise(log), args.top)
    sys.exit(code)


if __name__ == "__main__":
    main()
