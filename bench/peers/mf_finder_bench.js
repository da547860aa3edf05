// mf-finder on the comparison workloads written by compare_search.
//
//   node mf_finder_bench.js WORKLOADS [--runs N] [--warmup N] [--only NAME] [--dump DIR]
//
// Prints, like the other harnesses,
//   result <workload> mf-finder <compositions> <median ms> <runs>
// timed inside the process (start-up and module loading excluded).
'use strict';

const fs = require('fs');
const path = require('path');
const { findMFs } = require('mf-finder');
const { preprocessRanges } = require('mf-utilities');

const MAX_RUNS = 1000;
const WARMUP_MS = 1000;
const TIMED_MS = 500;

function parseArgs(argv) {
  const args = { file: null, runs: 7, warmup: 1, only: '', dump: '' };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--runs') args.runs = Math.max(1, parseInt(argv[++i], 10));
    else if (a === '--warmup') args.warmup = Math.max(0, parseInt(argv[++i], 10));
    else if (a === '--only') args.only = argv[++i];
    else if (a === '--dump') args.dump = argv[++i];
    else args.file = a;
  }
  if (!args.file) {
    process.stderr.write('usage: node mf_finder_bench.js WORKLOADS [--runs N] [--warmup N] [--only NAME] [--dump DIR]\n');
    process.exit(2);
  }
  return args;
}

function readWorkloads(file) {
  const workloads = [];
  let current = null;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const f = line.trim().split(/\s+/);
    if (f[0] === 'workload') {
      current = { name: f[1], ppm: Number(f[2]), dbe: f[3], elements: [], masses: [] };
    } else if (f[0] === 'element') {
      current.elements.push({ symbol: f[1], mass: Number(f[2]), valence: Number(f[3]), min: Number(f[4]), max: Number(f[5]) });
    } else if (f[0] === 'mass') {
      current.masses.push(Number(f[1]));
    } else if (f[0] === 'end') {
      workloads.push(current);
      current = null;
    }
  }
  return workloads;
}

// "13C" is written "[13C]" in mf-finder's formulas.
function mfOf(symbol) {
  return /^\d/.test(symbol) ? `[${symbol}]` : symbol;
}

function optionsFor(w) {
  const options = {
    ranges: w.elements.map((e) => ({ mf: mfOf(e.symbol), min: e.min, max: e.max })),
    precision: w.ppm,
    ionizations: '',
    allowNeutral: true,
    uniqueMFs: false,
    limit: Number.MAX_SAFE_INTEGER,
    maxIterations: Number.MAX_SAFE_INTEGER,
    filter: {},
  };
  // Whole DBE from 0 to 100; its unsaturation is (2 + sum of count x
  // (valence - 2)) / 2, the same as ours with the valences checked below.
  if (w.dbe === 'whole-0-100') options.filter = { unsaturation: { min: 0, max: 100, onlyInteger: true } };
  return options;
}

// Reports any element whose exact mass or unsaturation differs from ours.
function checkElements(w) {
  const notes = [];
  for (const p of preprocessRanges(optionsFor(w).ranges)) {
    const e = w.elements.find((x) => mfOf(x.symbol) === p.mf);
    if (p.em !== e.mass) notes.push(`${e.symbol} mass ${p.em} (ours ${e.mass})`);
    if (p.unsaturation !== e.valence - 2) notes.push(`${e.symbol} unsaturation ${p.unsaturation} (ours valence ${e.valence})`);
  }
  if (notes.length > 0) console.log(`info ${w.name} mf-finder differs: ${notes.join('; ')}`);
}

async function searchAll(w) {
  const options = optionsFor(w);
  let found = 0;
  const results = [];
  for (const m of w.masses) {
    const r = await findMFs(m, options);
    if (r.mfs.length !== r.info.numberResults) throw new Error(`${w.name}: ${r.mfs.length} formulas returned of ${r.info.numberResults}`);
    found += r.mfs.length;
    results.push(r.mfs);
  }
  return { found, results };
}

// Counts of one result in workload element order, from its formula text.
function countsOf(w, mf) {
  const counts = new Map();
  for (const m of mf.matchAll(/(\[\d+[A-Z][a-z]?\]|[A-Z][a-z]?)(\d*)/g)) {
    counts.set(m[1], (counts.get(m[1]) || 0) + (m[2] === '' ? 1 : Number(m[2])));
  }
  return w.elements.map((e) => counts.get(mfOf(e.symbol)) || 0);
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const n = s.length;
  return n % 2 === 1 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  for (const w of readWorkloads(args.file)) {
    if (args.only && w.name !== args.only) continue;
    checkElements(w);
    if (args.dump) {
      const { results } = await searchAll(w);
      const lines = [];
      results.forEach((mfs, i) => {
        for (const r of mfs) lines.push(`${i} ${countsOf(w, r.mf).join(' ')}`);
      });
      lines.sort();
      fs.writeFileSync(path.join(args.dump, `mf-finder-${w.name}.txt`), lines.length ? `${lines.join('\n')}\n` : '');
      continue;
    }
    // Warm up for at least --warmup runs and about a second, then time at
    // least --runs runs and half a second, as the other harnesses do.
    let found = 0;
    const now = () => Number(process.hrtime.bigint()) / 1e6;
    const warmupStart = now();
    for (let i = 0; i < MAX_RUNS && (i < args.warmup || now() - warmupStart < WARMUP_MS); i++) found = (await searchAll(w)).found;
    const times = [];
    const timedStart = now();
    while (times.length < MAX_RUNS && (times.length < args.runs || now() - timedStart < TIMED_MS)) {
      const start = now();
      found = (await searchAll(w)).found;
      times.push(now() - start);
    }
    console.log(`result ${w.name} mf-finder ${found} ${median(times).toFixed(3)} ${times.length}`);
  }
}

main().catch((error) => {
  process.stderr.write(`mf_finder_bench: ${error.stack || error}\n`);
  process.exit(1);
});
