#!/usr/bin/env python3
"""Runs korvane-batch --summary on data sets of several kinds and validates every summary
against docs/summary.schema.json. Usage: check_summary_schema.py PROGRAM SOURCE_DIR"""
import json
import os
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed: skipped")
    sys.exit(77)

program, source = sys.argv[1], sys.argv[2]
with open(os.path.join(source, "docs", "summary.schema.json"), encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)


def problems(path, chains, work, questions, warns):
    run = subprocess.run([program, "--quiet", "--chains", chains, *questions, "--summary", "-", path,
                          os.path.join(work, "report.txt")],
                         capture_output=True, text=True, check=False,
                         env=dict(os.environ, LC_ALL="C.UTF-8"))
    if run.returncode != 0:
        return [f"exit {run.returncode}: {run.stderr.strip()}"]
    summary = json.loads(run.stdout)
    found = [f"{'/'.join(map(str, e.absolute_path))}: {e.message}"
             for e in validator.iter_errors(summary)]
    if summary["main_run"]["chains"] != int(chains):
        found.append(f"main_run/chains is {summary['main_run']['chains']}")
    if ("warnings" in summary) != warns:
        found.append("warnings " + ("missing" if warns else "where no number was misread"))
    for option, block in (("--reference", "reference"), ("--rope", "rope"), ("--limits", "limits")):
        if (option in questions) != (block in summary):
            found.append(f"{block} is {'missing' if option in questions else 'there unasked'}")
    return found


with tempfile.TemporaryDirectory() as work:
    # The example file, three observations (moments that do not exist: nulls), data far
    # from 0 (the standardised path) and decimal commas read as group separators (warnings).
    data = {"example": os.path.join(source, "examples", "sample-data.txt")}
    for name, values in {"three": [1, 2, 4], "offset": [1e9 + i / 10 for i in range(1, 10)],
                         "commas": ["51,26", "52.5", "1,5", "49"]}.items():
        data[name] = os.path.join(work, name + ".txt")
        with open(data[name], "w", encoding="ascii", newline="") as f:
            f.write("data\r\n/\r\n" + "".join((v if isinstance(v, str) else repr(v)) + "\r\n"
                                              for v in values) + "/\r\n")
    passed = failed = 0
    # No questions, every question with both limits, and one-sided limits.
    asked = [[], ["--reference", "2", "--rope", "1,3", "--limits", "0,5"], ["--limits", ",4"]]
    for name, path in data.items():
        for chains, questions in (("1", asked[0]), ("3", asked[0]), ("1", asked[1]), ("3", asked[2])):
            found = problems(path, chains, work, questions, name == "commas")
            for p in found:
                print(f"{name}, {chains} chains, {' '.join(questions)}: {p}")
            failed += bool(found)
            passed += not found
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)
