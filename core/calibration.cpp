/*
 * Fits a tube's aluminium filtration to measured half-value layers, turns measured air kerma into
 * a room's own output table, and sets both kinds of measurement beside the model and the typical
 * table. Model queries share one settings builder at 1 mAs, and a query without an answer comes
 * back empty for the caller to handle. The fit and the table check their input first, and the
 * first problem ends the work with a message in place of a result. The comparison flows into rows
 * of text, and those rows into CSV. No state is kept between calls, and the data tables are only
 * read.
 */
#include "calibration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "beamquality.h"
#include "calculation.h"
#include "inputtable.h"
#include "physicalconstants.h"
#include "resultformat.h"

namespace tavolin {

namespace {

// Puts the whole aluminium filtration, in cm, into the inherent filter and leaves the added
// aluminium at 0, so copper alone counts as added. With mAs at 1 the results are per mAs, like the
// measurements they are set beside.
TubeSettings SettingsFor(double kVp, const RoomTube& tube, double totalAlMm, double cuMm)
{
    TubeSettings s;
    s.kVp = kVp;
    s.angleDeg = tube.angleDeg;
    // As the target-angle box is read.
    s.cotA = 1 / std::tan(tube.angleDeg * kPi / 180);
    s.inherent = {FilterMaterial::Aluminium, totalAlMm * kCmPerMm};
    s.added = {{FilterMaterial::Aluminium, 0}, {FilterMaterial::Copper, cuMm * kCmPerMm}};
    s.mAs = 1;
    s.rectifierType = tube.rectifierType;
    return s;
}

// Rounds to a thousandth of a millimetre for the messages, so 2.34567 becomes 2.346; the range
// checks use the unrounded values.
std::string Mm(double v) { return FormatShortest(std::round(v * 1000) / 1000); }

// The root in [lo, hi] of an increasing function f with f(lo) <= 0 <= f(hi), by regula falsi
// with the Illinois modification, bracketing all the way; to `tol` in the argument.
template <class F>
double IncreasingRoot(F f, double lo, double hi, double flo, double fhi, double tol)
{
    // Remembers which end moved last, -1 for lo and 1 for hi. When the same end moves twice
    // running, the value kept for the other end is halved, which pulls the next point towards that
    // end; without this it could stay put and the bracket would hardly shrink.
    int side = 0;
    for (int n = 0; n < 200 && hi - lo > tol; ++n) {
        // Zero of the straight line through both ends: lo 0 with value -1 and hi 4 with value 3
        // give (0 * 3 - 4 * -1) / 4 = 1.
        double x = (lo * fhi - hi * flo) / (fhi - flo);
        // The negated test also catches a NaN from 0 / 0 and a point landing on an end, as when
        // flo is exactly 0 and x comes out as lo. The midpoint still shrinks the bracket then.
        if (!(x > lo && x < hi))
            x = 0.5 * (lo + hi);
        const double fx = f(x);
        if (fx == 0)
            return x;
        if (fx < 0) {
            lo = x;
            flo = fx;
            if (side == -1)
                fhi *= 0.5;
            side = -1;
        } else {
            hi = x;
            fhi = fx;
            if (side == 1)
                flo *= 0.5;
            side = 1;
        }
        // Once the bracket is as narrow as asked, the interpolation point may keep landing on
        // one side; halve to close it.
        if (n > 60) {
            // From here each pass at least halves the bracket, so the limit of 200 passes is
            // enough: 27 halvings take the fit's 99 mm range below 1e-6 mm.
            const double mid = 0.5 * (lo + hi);
            (f(mid) < 0 ? lo : hi) = mid;
        }
    }
    return 0.5 * (lo + hi);
}

// The kerma weight of the model behind the user's filtration: relative air kerma per mAs,
// comparable between voltages of one rectifier type.
std::optional<double> ModelKerma(double kVp, const RoomTube& tube, double totalAlMm, double cuMm,
                                 const DataFileSet& tables)
{
    const Outcome<FinishedSpectrum> f = ComputeFinishedSpectrum(SettingsFor(kVp, tube, totalAlMm, cuMm), tables);
    if (!f)
        return std::nullopt;
    double sum = 0;
    for (int i = 2; i <= f.Value().lastBin; ++i)
        sum += f.Value().kermaUser[i];
    // Written as a negation so that a NaN sum fails too. The table divides by this value at the
    // measured voltages, so it has to be above zero.
    if (!(sum > 0) || !std::isfinite(sum))
        return std::nullopt;
    return sum;
}

// Uses the same type mapping as the choice of the table column, so the header names the generator
// whose column was filled.
std::string RectifierName(int type) { return std::string(kRectifierNames[ModelledRectifierType(type)]); }

// A text on one line: the header of the output file is its first line.
std::string OneLine(std::string s)
{
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// Twelve significant digits: 0.000258 is written as 2.58000000000e-04.
std::string Scientific(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.11e", v);
    return buf;
}

}  // namespace

// Runs a whole spectrum calculation on each call, so the cost of a fit is set by how many
// filtrations it tries.
std::optional<double> ModelHvl1(double kVp, const RoomTube& tube, double totalAlMm, double cuMm,
                                const DataFileSet& tables)
{
    const Outcome<FinishedSpectrum> f = ComputeFinishedSpectrum(SettingsFor(kVp, tube, totalAlMm, cuMm), tables);
    if (!f)
        return std::nullopt;
    const auto q = ComputeBeamQuality(f.Value().spectrum, tables.attenuation.MuEnAir, tables.attenuation.MuAl);
    if (!q)
        return std::nullopt;
    return q->hvl1MmAl;
}

// Takes the two ends of the filtration range as the smallest and largest HVL, which rests on the
// HVL growing with filtration. The root search in the fit rests on the same growth.
std::optional<HvlSpan> ModelHvlSpan(double kVp, const RoomTube& tube, double cuMm, const DataFileSet& tables)
{
    const auto lo = ModelHvl1(kVp, tube, kFiltrationFitMinAlMm, cuMm, tables);
    const auto hi = ModelHvl1(kVp, tube, kFiltrationFitMaxAlMm, cuMm, tables);
    if (!lo || !hi)
        return std::nullopt;
    return HvlSpan{*lo, *hi};
}

// Checks and solves one measurement at a time, so a refusal names the first unusable one in the
// given order. With a single measurement its root is the answer; with several, the roots only
// bound the search for the least-squares filtration.
FiltrationFitOutcome FitFiltrationToHvl(const std::vector<HvlMeasurement>& measured, const RoomTube& tube,
                                        double cuMm, const DataFileSet& tables)
{
    FiltrationFitOutcome out;
    if (measured.empty()) {
        out.refusal = Message(MessageCode::FitNoMeasurement);
        return out;
    }
    // The negated comparison turns away NaN along with negative copper; zero copper is allowed.
    if (!(cuMm >= 0) || !std::isfinite(cuMm)) {
        out.refusal = Message(MessageCode::FitCopperUnusable, {Arg("thickness", FormatShortest(cuMm))});
        return out;
    }
    // Each measurement's own root: the least-squares filtration lies between the smallest and
    // the largest of them, since every residual grows with the filtration.
    std::vector<double> roots;
    for (const HvlMeasurement& m : measured) {
        if (!(m.kVp >= 30 && m.kVp <= 150)) {
            out.refusal = Message(MessageCode::KvOutsideModel, {Arg("kv", FormatShortest(m.kVp))});
            return out;
        }
        if (!(m.hvl1MmAl > 0) || !std::isfinite(m.hvl1MmAl)) {
            out.refusal = Message(MessageCode::HvlNotPositive,
                                  {Arg("kv", FormatShortest(m.kVp)), Arg("hvl", FormatShortest(m.hvl1MmAl))});
            return out;
        }
        const auto span = ModelHvlSpan(m.kVp, tube, cuMm, tables);
        if (!span) {
            out.refusal = Message(MessageCode::FitNoSpectrum, {Arg("kv", FormatShortest(m.kVp))});
            return out;
        }
        // This also secures what the root search needs: inside the span the residual is at most 0
        // at 1 mm and at least 0 at 100 mm. An HVL exactly on an end passes, and the search closes
        // in on that end.
        if (m.hvl1MmAl < span->minMmAl || m.hvl1MmAl > span->maxMmAl) {
            out.refusal = Message(MessageCode::FitHvlOutsideModel,
                                  {Arg("kv", FormatShortest(m.kVp)), Arg("hvl", FormatShortest(m.hvl1MmAl)),
                                   Arg("cu", Mm(cuMm)), Arg("min_al", FormatShortest(kFiltrationFitMinAlMm)),
                                   Arg("max_al", FormatShortest(kFiltrationFitMaxAlMm)), Arg("min", Mm(span->minMmAl)),
                                   Arg("max", Mm(span->maxMmAl))});
            return out;
        }
        // A filtration without a model HVL counts as HVL 0, so the residual is negative there and
        // the search moves on to more aluminium.
        const auto residual = [&](double al) {
            const auto h = ModelHvl1(m.kVp, tube, al, cuMm, tables);
            return (h ? *h : 0) - m.hvl1MmAl;
        };
        // The residuals at both ends come from the span already computed, which saves two spectrum
        // calculations per measurement.
        roots.push_back(IncreasingRoot(residual, kFiltrationFitMinAlMm, kFiltrationFitMaxAlMm,
                                       span->minMmAl - m.hvl1MmAl, span->maxMmAl - m.hvl1MmAl, 1e-6));
    }

    double al = roots.front();
    if (measured.size() > 1) {
        const auto sumOfSquares = [&](double t) {
            double s = 0;
            for (const HvlMeasurement& m : measured) {
                const auto h = ModelHvl1(m.kVp, tube, t, cuMm, tables);
                const double r = (h ? *h : 0) - m.hvl1MmAl;
                s += r * r;
            }
            return s;
        };
        // Golden-section search of the sum of squares between the smallest and largest root.
        double a = *std::min_element(roots.begin(), roots.end());
        double b = *std::max_element(roots.begin(), roots.end());
        // g is about 0.618 and g * g = 1 - g, so one inner point of the old interval is also an
        // inner point of the new one and a pass costs one new sum, not two. From a = 2 and b = 3
        // the points are 2.382 and 2.618; if the left sum is smaller, b becomes 2.618, d takes
        // over 2.382 and c is computed as 2.236.
        const double g = (std::sqrt(5.0) - 1) / 2;
        double c = b - g * (b - a);
        double d = a + g * (b - a);
        double fc = sumOfSquares(c);
        double fd = sumOfSquares(d);
        // Roots that agree within 1e-6 mm skip the loop, and the middle between them is taken.
        while (b - a > 1e-6) {
            if (fc < fd) {
                b = d;
                // The old left point and its sum move to the right before c is overwritten;
                // another order would pair a point with the wrong sum.
                d = c;
                fd = fc;
                c = b - g * (b - a);
                fc = sumOfSquares(c);
            } else {
                a = c;
                c = d;
                fc = fd;
                d = a + g * (b - a);
                fd = sumOfSquares(d);
            }
        }
        al = 0.5 * (a + b);
    }

    FiltrationFit fit;
    fit.totalAlMm = al;
    fit.cuMm = cuMm;
    // The model is evaluated once more at the final filtration, so the residuals belong to the
    // value returned. Residuals of 0.03 and -0.04 mm give sqrt(0.0025 / 2), about 0.035 mm.
    double ss = 0;
    for (const HvlMeasurement& m : measured) {
        const auto h = ModelHvl1(m.kVp, tube, al, cuMm, tables);
        HvlResidual r{m.kVp, m.hvl1MmAl, h ? *h : 0, (h ? *h : 0) - m.hvl1MmAl};
        ss += r.residualMmAl * r.residualMmAl;
        fit.residuals.push_back(r);
    }
    fit.rmsResidualMmAl = std::sqrt(ss / static_cast<double>(measured.size()));
    out.fit = fit;
    return out;
}

// Multiplying by the squared distance in metres undoes the inverse square law: a reading at 200 cm
// counts 4 times, one at 50 cm a quarter. Gy is J/kg, so dividing by the energy per charge in J/C
// leaves C/kg.
double ExposureAt1mPerMAs(double airKermaGyPerMAs, double distanceCm)
{
    const double d = distanceCm / 100;  // m
    return airKermaGyPerMAs * d * d / kAirWOverE;
}

// Checks and sorts the measurements, chooses twelve voltages, derives the ratios of measured to
// model, fills the tables and writes the text from them. The table is set only at the very end, so
// a refusal at an earlier stage returns without one.
RoomOutputOutcome MakeRoomOutputTable(const RoomOutputRequest& request, const DataFileSet& typical)
{
    RoomOutputOutcome out;
    const auto refuse = [&out](MessageCode code, std::vector<MessageArg> args = {}) {
        out.refusal = Message(code, std::move(args));
        return out;
    };
    if (request.measurements.empty())
        return refuse(MessageCode::OutputNoMeasurement);
    // The voltage row has twelve places, and each measurement needs one of its own.
    if (request.measurements.size() > 12)
        return refuse(MessageCode::OutputTooMany);
    if (!(request.distanceCm > 0) || !std::isfinite(request.distanceCm))
        return refuse(MessageCode::DistanceNotPositive, {Arg("distance", FormatShortest(request.distanceCm))});
    if (!(request.totalAlMm >= 0) || !(request.cuMm >= 0) || !std::isfinite(request.totalAlMm) ||
        !std::isfinite(request.cuMm))
        return refuse(MessageCode::OutputFiltrationNegative);

    // Sorting a copy puts equal voltages side by side for the duplicate check. It also makes
    // front() and back() the lowest and highest measured voltage, which the interpolation further
    // down relies on.
    std::vector<OutputMeasurement> m = request.measurements;
    std::sort(m.begin(), m.end(), [](const OutputMeasurement& a, const OutputMeasurement& b) { return a.kVp < b.kVp; });
    for (std::size_t k = 0; k < m.size(); ++k) {
        if (!(m[k].kVp >= 30 && m[k].kVp <= 150))
            return refuse(MessageCode::KvOutsideModel, {Arg("kv", FormatShortest(m[k].kVp))});
        if (!(m[k].airKermaGyPerMAs > 0) || !std::isfinite(m[k].airKermaGyPerMAs))
            return refuse(MessageCode::OutputKermaNotPositive,
                          {Arg("kv", FormatShortest(m[k].kVp)), Arg("kerma", FormatShortest(m[k].airKermaGyPerMAs))});
        if (k > 0 && m[k].kVp == m[k - 1].kVp)
            return refuse(MessageCode::OutputKvTwice, {Arg("kv", FormatShortest(m[k].kVp))});
    }

    // The voltage row.
    std::array<double, 12> grid{};
    std::array<bool, 12> taken{};
    for (int k = 0; k < 12; ++k)
        grid[k] = 40 + 10 * k;
    std::vector<double> volts;
    for (const OutputMeasurement& x : m) {
        // A voltage on the grid claims its own place. Any other takes the nearest free one, the
        // lower on a tie: 75 kV is 5 from both 70 and 80 and replaces 70. The second loop stops
        // before 150, so that voltage stays in the row.
        int best = -1;
        for (int k = 0; k < 12; ++k)
            if (grid[k] == x.kVp)
                best = k;
        if (best < 0) {
            for (int k = 0; k < 11; ++k)
                if (!taken[k] && (best < 0 || std::abs(grid[k] - x.kVp) < std::abs(grid[best] - x.kVp)))
                    best = k;
        }
        // Happens when an earlier off-grid voltage took the place, as 78 kV takes that of 80 and a
        // measured 80 then finds it gone, or when twelve off-grid voltages use up the eleven
        // replaceable places.
        if (best < 0 || taken[best])
            return refuse(MessageCode::OutputVoltagesDontFit);
        taken[best] = true;
        volts.push_back(x.kVp);
    }
    for (int k = 0; k < 12; ++k)
        if (!taken[k])
            volts.push_back(grid[k]);
    // The measured voltages went in ahead of the remaining grid ones, so the row has to be put
    // back in rising order.
    std::sort(volts.begin(), volts.end());

    // Measured over model at each measured voltage.
    std::vector<double> model;
    // Runs parallel to m: factor[i] belongs to m[i]. The model's kerma is on a relative scale,
    // which cancels when a factor is multiplied by the model's kerma at another voltage.
    std::vector<double> factor;
    for (const OutputMeasurement& x : m) {
        const auto k = ModelKerma(x.kVp, request.tube, request.totalAlMm, request.cuMm, typical);
        if (!k)
            return refuse(MessageCode::OutputNoSpectrum, {Arg("kv", FormatShortest(x.kVp))});
        factor.push_back(ExposureAt1mPerMAs(x.airKermaGyPerMAs, request.distanceCm) / *k);
    }

    // Starting from a copy carries over whatever is not overwritten. The first index is 1 for the
    // voltages and 2 to 4 for the rectifier types, hence the + 1, while the reference filtrations
    // are indexed by the type itself.
    OutputTables t = typical.output;
    const int column = ModelledRectifierType(request.tube.rectifierType) + 1;
    for (int k = 1; k <= 12; ++k)
        t.OutputTable[1][k] = volts[k - 1];
    for (int type = 1; type <= 3; ++type) {
        for (int k = 1; k <= 12; ++k) {
            const double v = volts[k - 1];
            if (type + 1 != column) {
                // Read from the typical tables and not from t, whose voltage row has already been
                // replaced and no longer matches the old values.
                t.OutputTable[type + 1][k] = OutputTableExposure(typical.output, v, 1, type, 1);
                continue;
            }
            std::size_t j = 0;
            // Exact comparison works because the measured voltages were copied into the row
            // unchanged.
            while (j < m.size() && m[j].kVp != v)
                ++j;
            if (j < m.size()) {
                t.OutputTable[column][k] = ExposureAt1mPerMAs(m[j].airKermaGyPerMAs, request.distanceCm);
                continue;
            }
            // Below the lowest measured voltage the first factor holds, and from the highest on
            // the last. With one measurement the same factor therefore serves the whole column.
            double f = factor.front();
            if (v >= m.back().kVp) {
                f = factor.back();
            } else if (v > m.front().kVp) {
                // v lies strictly between the lowest and highest measured voltage here, so the
                // loop stops inside the vector with m[i - 1] below v and m[i] above it.
                std::size_t i = 1;
                while (m[i].kVp < v)
                    ++i;
                // With factors 2.0 at 60 kV and 2.4 at 100 kV, 70 kV gives w = 0.25 and f = 2.1.
                const double w = (v - m[i - 1].kVp) / (m[i].kVp - m[i - 1].kVp);
                f = factor[i - 1] + w * (factor[i] - factor[i - 1]);
            }
            const auto kerma = ModelKerma(v, request.tube, request.totalAlMm, request.cuMm, typical);
            if (!kerma)
                return refuse(MessageCode::OutputNoSpectrum, {Arg("kv", FormatShortest(v))});
            t.OutputTable[column][k] = *kerma * f;
        }
    }
    t.RefAl[column - 1] = request.totalAlMm * kCmPerMm;
    t.RefCu[column - 1] = request.cuMm * kCmPerMm;

    std::string measured;
    for (const OutputMeasurement& x : m) {
        if (!measured.empty())
            measured += ", ";
        char uGy[32];
        // Gy to uGy for reading: 5.2e-5 Gy/mAs appears as 52.
        std::snprintf(uGy, sizeof uGy, "%.6g", x.airKermaGyPerMAs * 1e6);
        measured += FormatShortest(x.kVp) + " kV " + uGy + " uGy/mAs";
    }
    std::string text = OneLine("Room output table of " + request.room + ", measured " + request.date + ": air kerma per mAs free in air at " +
                               FormatShortest(request.distanceCm) + " cm, total filtration " +
                               FormatShortest(request.totalAlMm) + " mm Al + " + FormatShortest(request.cuMm) +
                               " mm Cu, " + RectifierName(request.tube.rectifierType) + ", target angle " +
                               FormatShortest(request.tube.angleDeg) + " degrees: " + measured +
                               "; other voltages follow the model's shape; the other generator columns keep the "
                               "typical values. Exposure at 1 m in C/kg per mAs (1 R = 2.58e-4 C/kg) - line 2: tube "
                               "voltages in kV; line 3: constant potential; line 4: three-phase 12-pulse; line 5: "
                               "single-phase full-wave; each output line ends with its reference filtration in mm Al "
                               "then mm Cu.");
    text += "\n";
    for (int k = 1; k <= 12; ++k)
        text += FormatShortest(t.OutputTable[1][k]) + (k < 12 ? "," : "\n");
    // An output line holds fourteen values, twelve outputs and two filtrations, so a comma follows
    // each output, the twelfth included. The last line ends without a line break.
    for (int type = 1; type <= 3; ++type) {
        for (int k = 1; k <= 12; ++k)
            text += Scientific(t.OutputTable[type + 1][k]) + ",";
        // Written back in mm as read: the file's value for a typical column is kept as it was.
        const double alMm = type + 1 == column ? request.totalAlMm : typical.output.RefAl[type] / kCmPerMm;
        const double cuMm = type + 1 == column ? request.cuMm : typical.output.RefCu[type] / kCmPerMm;
        text += FormatShortest(alMm) + "," + FormatShortest(cuMm) + (type < 3 ? "\n" : "");
    }
    out.table = RoomOutputTable{text, t};
    return out;
}

// HVLs are compared at the stated filtration, outputs at the filtration in the request; the tube
// comes from the request for both. A refusal stops the work but leaves the rows gathered so far in
// the result. Empty lists give an empty comparison without a refusal.
QaComparison CompareRoomWithModel(const std::vector<HvlMeasurement>& hvl, double statedAlMm, double statedCuMm,
                                  const RoomOutputRequest& output, const DataFileSet& typical)
{
    QaComparison qa;
    for (const HvlMeasurement& m : hvl) {
        const auto h = ModelHvl1(m.kVp, output.tube, statedAlMm, statedCuMm, typical);
        if (!h || !(m.hvl1MmAl > 0)) {
            qa.refusal = Message(MessageCode::QaHvlNotComparable, {Arg("kv", FormatShortest(m.kVp))});
            return qa;
        }
        // Positive when the model is harder than the measurement: 3.15 against a measured 3.0 mm
        // gives +5 %.
        qa.hvl.push_back({m.kVp, m.hvl1MmAl, *h, (*h - m.hvl1MmAl) / m.hvl1MmAl * 100});
    }
    for (const OutputMeasurement& m : output.measurements) {
        const Outcome<FinishedSpectrum> f =
            ComputeFinishedSpectrum(SettingsFor(m.kVp, output.tube, output.totalAlMm, output.cuMm), typical);
        if (!f || !(m.airKermaGyPerMAs > 0) || !(output.distanceCm > 0)) {
            qa.refusal = Message(MessageCode::QaOutputNotComparable, {Arg("kv", FormatShortest(m.kVp))});
            return qa;
        }
        const double measured = ExposureAt1mPerMAs(m.airKermaGyPerMAs, output.distanceCm);
        // The filter correction of the spectrum just computed carries the typical value to the
        // measurement's filtration; without it the ratio would mix filtration with tube output.
        const double table =
            OutputTableExposure(typical.output, m.kVp, 1, output.tube.rectifierType, f.Value().filterCorrection);
        qa.output.push_back({m.kVp, measured, table, measured / table});
    }
    return qa;
}

std::optional<double> ReadPlainNumber(std::string_view text)
{
    // strtod needs a terminating NUL, which a string_view does not promise.
    const std::string t(text);
    // Without this test an empty text would pass as 0, since strtod stops at its start, which is
    // also its end.
    if (t.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // Requiring strtod to reach the end refuses "2.5mm". The finite test turns away "inf", "nan"
    // and overflow such as "1e999", which strtod accepts.
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::vector<std::pair<double, double>>> ReadKvPairs(std::string_view text)
{
    std::vector<std::pair<double, double>> out;
    std::size_t start = 0;
    // The <= lets an empty item after a trailing comma, or an empty text, go through the loop once
    // and fail for lack of a colon. For "60:2.4,80:3.1" start runs 0, 7, 14 and ends past the size
    // of 13.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const auto kV = ReadPlainNumber(item.substr(0, colon));
        // Everything after the first colon is the value, so "60:2:3" fails on "2:3".
        const auto v = ReadPlainNumber(item.substr(colon + 1));
        if (!kV || !v)
            return std::nullopt;
        out.emplace_back(*kV, *v);
        start = comma + 1;
    }
    return out;
}

namespace {

std::string Fixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A measured output carried to C/kg per mAs at 1 m: six significant digits, more than any
// dosimeter reads, without the binary conversion's trailing noise.
std::string Significant(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

// The cells follow the order of kQaColumnKeys. HVL rows leave the ratio empty and output rows the
// percentage, so both kinds have the same width.
std::vector<QaTableRow> QaComparisonTable(const QaComparison& qa)
{
    std::vector<QaTableRow> rows;
    for (const HvlComparison& h : qa.hvl)
        rows.push_back({"hvl1_mm_al", "第1半価層 (mmAl)",
                        {FormatShortest(h.kVp), FormatShortest(h.measuredMmAl), Fixed(h.modelMmAl, 4),
                         Fixed(h.deltaPercent, 2), ""}});
    for (const OutputComparison& c : qa.output)
        rows.push_back({"exposure_c_per_kg_per_mas_at_1m", "1 m の照射線量 / mAs (C/kg)",
                        {FormatShortest(c.kVp), Significant(c.measuredCPerKgPerMAs),
                         FormatShortest(c.typicalCPerKgPerMAs), "", Fixed(c.ratio, 4)}});
    return rows;
}

// Header and cells are joined in the same column order, so a change to the keys needs the same
// change in the rows. Cells go in as they stand, without quoting.
std::string QaComparisonCsv(const QaComparison& qa)
{
    std::string csv = "quantity";
    for (const char* k : kQaColumnKeys)
        csv += std::string(",") + k;
    csv += "\r\n";
    for (const QaTableRow& r : QaComparisonTable(qa)) {
        csv += r.key;
        for (const std::string& c : r.cells)
            csv += "," + c;
        csv += "\r\n";
    }
    return csv;
}

}  // namespace tavolin
