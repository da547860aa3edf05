"""Runs molvex-search twice, as CSV and with --format jsonl, and reads the
JSON lines back with Python's JSON parser: one object a row, its keys the CSV
header in order, numbers as JSON numbers equal to the CSV's, text as strings.

Usage: check_jsonl.py PROGRAM WORKDIR ARG...
"""
import csv
import io
import json
import subprocess
import sys


def run(program, workdir, arguments, errors="strict"):
    done = subprocess.run([program] + arguments, cwd=workdir, capture_output=True)
    if done.returncode != 0 or done.stderr:
        sys.exit(f"molvex-search {' '.join(arguments)}: exit {done.returncode}, "
                 f"{done.stderr.decode(errors='replace')}")
    return done.stdout.decode("utf-8", errors=errors)


def no_duplicate_keys(pairs):
    keys = [key for key, _ in pairs]
    if len(set(keys)) != len(keys):
        sys.exit(f"repeated key in {keys}")
    return pairs


def main():
    program, workdir, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
    # The CSV keeps a name's bytes; the JSON lines must be UTF-8 (decoded
    # strictly), bytes that are not written as U+FFFD, as Python reads them.
    csv_text = run(program, workdir, arguments, errors="replace")
    table = list(csv.reader(io.StringIO(csv_text, newline="")))
    header, rows = table[0], table[1:]
    lines = run(program, workdir, arguments + ["--format", "jsonl"]).split("\n")
    if lines[-1] != "":
        sys.exit("the last line does not end with a line break")
    lines = lines[:-1]
    if len(lines) != len(rows):
        sys.exit(f"{len(lines)} JSON lines for {len(rows)} CSV rows")
    if not rows:
        sys.exit("the case has no rows to compare")
    for number, (line, row) in enumerate(zip(lines, rows), start=1):
        pairs = json.loads(line, object_pairs_hook=no_duplicate_keys)
        keys = [key for key, _ in pairs]
        if keys != header:
            sys.exit(f"line {number}: keys {keys}, header {header}")
        for (key, value), field in zip(pairs, row):
            if key in ("Adduct", "Formula", "Spectrum", "Explained Peaks"):
                ok = isinstance(value, str) and value == field
            elif key in header[:4] or key in ("Pattern Score", "Explained Intensity",
                                              "MS/MS Score", "Score", "Probability"):
                ok = isinstance(value, float) and value == float(field)
            else:  # an element count
                ok = isinstance(value, int) and not isinstance(value, bool) and value == int(field)
            if not ok:
                sys.exit(f"line {number}: {key} is {value!r} in JSON, {field!r} in CSV")
    print(f"{len(lines)} JSON lines read back")


main()
