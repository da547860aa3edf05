// CDK's MolecularFormulaGenerator on the comparison workloads written by
// compare_search.
//
//   java -cp CLASSPATH CdkFormulas WORKLOADS [--runs N] [--warmup N] [--only NAME] [--dump DIR]
//                                            [--table-masses]
//
// Prints, like the other harnesses,
//   result <workload> cdk <compositions> <median ms> <runs>
// timed inside the JVM (start-up, class loading excluded; JIT warmed up).
//
// Every isotope gets our exact mass explicitly; where CDK's own table
// differs, an "info" line says by how much (--table-masses searches with
// CDK's own masses instead, to show what that changes). The generator has no DBE rule:
// for the DBE workload it enumerates the mass window and this harness keeps
// the compositions whose DBE, (2 + sum of count x (valence - 2)) / 2, is a
// whole number from 0 to 100. That filtering is timed with CDK.
import java.io.IOException;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Map;

import org.openscience.cdk.config.Isotopes;
import org.openscience.cdk.formula.MolecularFormulaGenerator;
import org.openscience.cdk.formula.MolecularFormulaRange;
import org.openscience.cdk.interfaces.IChemObjectBuilder;
import org.openscience.cdk.interfaces.IIsotope;
import org.openscience.cdk.interfaces.IMolecularFormula;
import org.openscience.cdk.silent.Isotope;
import org.openscience.cdk.silent.SilentChemObjectBuilder;

public final class CdkFormulas {
    private static final int MAX_RUNS = 1000;
    private static final double WARMUP_MS = 1000;
    private static final double TIMED_MS = 500;

    static final class Element {
        String symbol;
        double massU;
        int valence, min, max;
    }

    static final class Workload {
        String name, dbe;
        double ppm;
        final List<Element> elements = new ArrayList<>();
        final List<double[]> windows = new ArrayList<>(); // {mass, low, high} in u
    }

    /** One search: the isotopes in workload order and the range built from them. */
    static final class Prepared {
        final IIsotope[] isotopes;
        final MolecularFormulaRange range = new MolecularFormulaRange();
        final Map<IIsotope, Integer> position = new IdentityHashMap<>();

        Prepared(Workload w, boolean tableMasses) throws IOException {
            isotopes = new IIsotope[w.elements.size()];
            Isotopes table = Isotopes.getInstance();
            List<String> notes = new ArrayList<>();
            for (int i = 0; i < isotopes.length; i++) {
                Element e = w.elements.get(i);
                int digits = 0;
                while (digits < e.symbol.length() && Character.isDigit(e.symbol.charAt(digits)))
                    digits++;
                String symbol = e.symbol.substring(digits);
                IIsotope known = digits == 0 ? table.getMajorIsotope(symbol)
                        : table.getIsotope(symbol, Integer.parseInt(e.symbol.substring(0, digits)));
                if (known == null)
                    throw new IllegalArgumentException("CDK knows no isotope " + e.symbol);
                if (known.getExactMass() != e.massU)
                    notes.add(String.format("%s %.12g (ours %.12g, %+.3g u)", e.symbol, known.getExactMass(),
                            e.massU, known.getExactMass() - e.massU));
                // The table's isotopes are read-only (setExactMass is ignored
                // there), so the range gets new ones with our masses.
                IIsotope isotope = tableMasses ? known
                        : new Isotope(known.getAtomicNumber(), symbol, known.getMassNumber(), e.massU,
                                known.getNaturalAbundance());
                if (!tableMasses && !isotope.getExactMass().equals(e.massU))
                    throw new IllegalStateException("exact mass of " + e.symbol + " not taken");
                isotopes[i] = isotope;
                position.put(isotope, i);
                range.addIsotope(isotope, e.min, e.max);
            }
            if (!notes.isEmpty())
                System.out.println("info " + w.name + " cdk table masses differ, " + (tableMasses ? "table" : "ours")
                        + " used: " + String.join("; ", notes));
        }
    }

    static List<Workload> readWorkloads(Path file) throws IOException {
        List<Workload> list = new ArrayList<>();
        Workload current = null;
        for (String line : Files.readAllLines(file, StandardCharsets.UTF_8)) {
            String[] f = line.trim().split("\\s+");
            switch (f[0]) {
            case "workload":
                current = new Workload();
                current.name = f[1];
                current.ppm = Double.parseDouble(f[2]);
                current.dbe = f[3];
                break;
            case "element":
                Element e = new Element();
                e.symbol = f[1];
                e.massU = Double.parseDouble(f[2]);
                e.valence = Integer.parseInt(f[3]);
                e.min = Integer.parseInt(f[4]);
                e.max = Integer.parseInt(f[5]);
                current.elements.add(e);
                break;
            case "mass":
                current.windows.add(new double[] {Double.parseDouble(f[1]), Double.parseDouble(f[2]),
                        Double.parseDouble(f[3])});
                break;
            case "end":
                list.add(current);
                current = null;
                break;
            default:
                break;
            }
        }
        return list;
    }

    static int[] countsOf(Prepared p, IMolecularFormula formula) {
        int[] counts = new int[p.isotopes.length];
        for (IIsotope isotope : formula.isotopes()) {
            Integer i = p.position.get(isotope);
            if (i == null)
                throw new IllegalStateException("formula holds an isotope not in the range: " + isotope);
            counts[i] += formula.getIsotopeCount(isotope);
        }
        return counts;
    }

    static boolean wholeDbeUpTo100(Workload w, int[] counts) {
        long twice = 2; // 2 x DBE = 2 + sum of count x (valence - 2)
        for (int i = 0; i < counts.length; i++)
            twice += (long) counts[i] * (w.elements.get(i).valence - 2);
        return twice % 2 == 0 && twice >= 0 && twice <= 200;
    }

    /** One pass over the workload's masses; collects the compositions found per mass. */
    static int searchAll(Workload w, Prepared p, List<List<IMolecularFormula>> found) {
        IChemObjectBuilder builder = SilentChemObjectBuilder.getInstance();
        boolean dbe = w.dbe.equals("whole-0-100");
        int total = 0;
        for (double[] window : w.windows) {
            MolecularFormulaGenerator generator = new MolecularFormulaGenerator(builder, window[1], window[2], p.range);
            List<IMolecularFormula> kept = new ArrayList<>();
            if (dbe) {
                for (IMolecularFormula f = generator.getNextFormula(); f != null; f = generator.getNextFormula())
                    if (wholeDbeUpTo100(w, countsOf(p, f)))
                        kept.add(f);
            } else {
                for (IMolecularFormula f : generator.getAllFormulas().molecularFormulas())
                    kept.add(f);
            }
            total += kept.size();
            if (found != null)
                found.add(kept);
        }
        return total;
    }

    static double median(List<Double> values) {
        List<Double> s = new ArrayList<>(values);
        Collections.sort(s);
        int n = s.size();
        return n % 2 == 1 ? s.get(n / 2) : (s.get(n / 2 - 1) + s.get(n / 2)) / 2;
    }

    public static void main(String[] args) throws Exception {
        Path file = null;
        int runs = 7, warmup = 1;
        String only = "", dump = "";
        boolean tableMasses = false;
        for (int i = 0; i < args.length; i++) {
            switch (args[i]) {
            case "--runs": runs = Math.max(1, Integer.parseInt(args[++i])); break;
            case "--warmup": warmup = Math.max(0, Integer.parseInt(args[++i])); break;
            case "--only": only = args[++i]; break;
            case "--dump": dump = args[++i]; break;
            case "--table-masses": tableMasses = true; break;
            default: file = Path.of(args[i]); break;
            }
        }
        if (file == null) {
            System.err.println("usage: CdkFormulas WORKLOADS [--runs N] [--warmup N] [--only NAME] [--dump DIR] [--table-masses]");
            System.exit(2);
        }
        for (Workload w : readWorkloads(file)) {
            if (!only.isEmpty() && !w.name.equals(only))
                continue;
            Prepared p = new Prepared(w, tableMasses);
            if (!dump.isEmpty()) {
                List<List<IMolecularFormula>> found = new ArrayList<>();
                searchAll(w, p, found);
                List<String> lines = new ArrayList<>();
                for (int i = 0; i < found.size(); i++)
                    for (IMolecularFormula f : found.get(i)) {
                        StringBuilder line = new StringBuilder().append(i);
                        for (int c : countsOf(p, f))
                            line.append(' ').append(c);
                        lines.add(line.toString());
                    }
                Collections.sort(lines);
                try (PrintWriter out = new PrintWriter(Files.newBufferedWriter(Path.of(dump, "cdk-" + w.name + ".txt")))) {
                    for (String line : lines)
                        out.print(line + "\n");
                }
                continue;
            }
            // Warm up for at least --warmup runs and about a second, then time
            // at least --runs runs and half a second, as the other harnesses do.
            int found = 0;
            long warmupStart = System.nanoTime();
            for (int i = 0; i < MAX_RUNS && (i < warmup || (System.nanoTime() - warmupStart) / 1e6 < WARMUP_MS); i++)
                found = searchAll(w, p, null);
            List<Double> times = new ArrayList<>();
            long timedStart = System.nanoTime();
            while (times.size() < MAX_RUNS && (times.size() < runs || (System.nanoTime() - timedStart) / 1e6 < TIMED_MS)) {
                long start = System.nanoTime();
                found = searchAll(w, p, null);
                times.add((System.nanoTime() - start) / 1e6);
            }
            System.out.printf("result %s cdk %d %.3f %d%n", w.name, found, median(times), times.size());
        }
    }
}
