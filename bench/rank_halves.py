#!/usr/bin/env python3
"""rank_halves.py MOLVEX_SEARCH [CASES.jsonl] -- the MS/MS ranking figures
(rank-1, top-5, rank-1 at 400 u and above, below 400 u, halogenated, and the
calibration error of the first row's Probability) for the whole shared set
and for its even and odd lines apart: a change to the ranking should help
both halves, not one. Searches as formula-rank --mode msms does (C H N O P
S, plus F Cl Br I for halogenated compounds, 5 ppm, the record's adduct,
--sort score). With --sources, also rank-1 and top-5 per contributing
source (the accession's second field, e.g. RIKEN, EPA): the records of
one source share an instrument and a way of curating, so a change that
helps only one source is tuned to it rather than a better model."""
import collections, json, os, re, subprocess, sys, tempfile


def counts(formula):
    c = collections.Counter()
    for sym, n in re.findall(r"([A-Z][a-z]?)(\d*)", formula):
        c[sym] += int(n) if n else 1
    return {k: v for k, v in c.items() if v}


def main():
    arguments = sys.argv[1:]
    sources = "--sources" in arguments
    arguments = [a for a in arguments if a != "--sources"]
    binary = arguments[0]
    path = arguments[1] if len(arguments) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "data", "massbank",
        "cases.jsonl")
    cases = [json.loads(line) for line in open(path)]
    groups = collections.defaultdict(list)
    for i, c in enumerate(cases):
        c["half"] = i % 2
        groups[(c["halogen"], c["adduct"])].append(c)
    tmp = tempfile.mkdtemp()
    rank, top = {}, {}
    for (halogen, adduct), cs in sorted(groups.items()):
        mgf = os.path.join(tmp, "q.mgf")
        with open(mgf, "w") as fh:
            for c in cs:
                fh.write("BEGIN IONS\nTITLE=%s\nPEPMASS=%.6f\n" % (c["accession"], c["measured_mz"]))
                fh.writelines("%s %s\n" % (mz, i) for mz, i in c["peaks"])
                fh.write("END IONS\n")
        space = "C H N O P S F Cl Br I" if halogen else "C H N O P S"
        out = subprocess.run([binary, "--range", space, "--ppm", "5", "--adduct", adduct,
                              "--formula", "--format", "jsonl", "--mgf", mgf, "--sort", "score"],
                             capture_output=True, text=True, check=True).stdout
        rows = collections.defaultdict(list)
        for line in out.splitlines():
            r = json.loads(line)
            rows[str(r["Spectrum"])].append(r)
        for c in cs:
            found = rows[c["accession"]]
            want = counts(c["formula"])
            rank[c["accession"]] = next(
                (i + 1 for i, r in enumerate(found) if counts(r["Formula"]) == want), None)
            top[c["accession"]] = float(found[0]["Probability"]) if found else 0.0

    def share(sel, most):
        if not sel:
            return float("nan")
        return 100.0 * sum(1 for c in sel
                           if rank[c["accession"]] is not None and rank[c["accession"]] <= most) / len(sel)

    def calibration(sel):
        bins = collections.defaultdict(list)
        for c in sel:
            p = top[c["accession"]]
            bins[min(int(p * 10), 9)].append((p, rank[c["accession"]] == 1))
        return 100.0 * sum(len(b) / len(sel) * abs(sum(p for p, _ in b) / len(b) -
                                                    sum(1 for _, ok in b if ok) / len(b))
                           for b in bins.values())

    for label, sel in (("all", cases), ("even", [c for c in cases if c["half"] == 0]),
                       ("odd", [c for c in cases if c["half"] == 1])):
        high = [c for c in sel if c["exact_mass"] >= 400]
        low = [c for c in sel if c["exact_mass"] < 400]
        halogenated = [c for c in sel if c["halogen"]]
        print("%-4s %3d  rank-1 %5.1f %%  top-5 %5.1f %%  400 u+ rank-1 %5.1f %%  "
              "below 400 u %5.1f / %5.1f %%  halogenated rank-1 %5.1f %%  calibration %4.1f" % (
                  label, len(sel), share(sel, 1), share(sel, 5), share(high, 1), share(low, 1),
                  share(low, 5), share(halogenated, 1), calibration(sel)))
    if sources:
        by_source = collections.defaultdict(list)
        for c in cases:
            by_source[c["accession"].split("-")[1]].append(c)
        for name, sel in sorted(by_source.items(), key=lambda item: (-len(item[1]), item[0])):
            print("  %-24s %3d  rank-1 %5.1f %%  top-5 %5.1f %%" % (name, len(sel), share(sel, 1),
                                                                    share(sel, 5)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
