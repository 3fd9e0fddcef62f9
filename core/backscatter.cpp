/*
 * Evaluates a backscatter factor from fits tabulated by field side, each a polynomial in tube
 * voltage and half-value layer. ComputeBackscatter brings the side into the table, warns where
 * voltage or layer lies outside the fitted span, and interpolates linearly between two
 * neighbouring sides. Only the side is clamped; voltage and layer enter the polynomial as given,
 * so a warning about them marks an extrapolated value.
 */
#include "backscatter.h"

#include <cmath>

#include "resultformat.h"

namespace tavolin {

double BackscatterAtTabulatedSide(std::size_t fit, double kVp, double hvl1MmAl)
{
    const auto& c = kBackscatterFits[fit].c;
    double b = 0;
    // Horner's scheme in the layer, from the square term down, with each coefficient itself a
    // quadratic in kVp.
    for (int j = 2; j >= 0; --j) {
        const double inKv = c[0][j] + (c[1][j] + c[2][j] * kVp) * kVp;
        b = b * hvl1MmAl + inKv;
    }
    return b;
}

BackscatterCoverage CoverageAt(double kVp)
{
    const auto& t = kBackscatterCoverage;
    if (kVp <= t.front().kVp)
        return t.front();
    for (std::size_t k = 1; k < t.size(); ++k) {
        if (kVp <= t[k].kVp) {
            // With rows at 60 and 70 kV, 65 kV would give f = 0.5 and limits midway between
            // theirs.
            const double f = (kVp - t[k - 1].kVp) / (t[k].kVp - t[k - 1].kVp);
            return {kVp, t[k - 1].minHvlMmAl + f * (t[k].minHvlMmAl - t[k - 1].minHvlMmAl),
                    t[k - 1].maxHvlMmAl + f * (t[k].maxHvlMmAl - t[k - 1].maxHvlMmAl)};
        }
    }
    return t.back();
}

double EquivalentSquareSide(double widthCm, double heightCm) { return std::sqrt(widthCm * heightCm); }

BackscatterFactor ComputeBackscatter(double kVp, double hvl1MmAl, double fieldSideCm)
{
    BackscatterFactor out;
    const double minSide = kBackscatterFits.front().sideCm;
    const double maxSide = kBackscatterFits.back().sideCm;
    double side = fieldSideCm;
    const auto side1 = [](double cm) { return FormatShortest(std::round(cm * 10) / 10); };
    const auto mm3 = [](double mm) { return FormatShortest(std::round(mm * 1000) / 1000); };
    const std::vector<MessageArg> sides{Arg("side", side1(fieldSideCm)), Arg("min", FormatShortest(minSide)),
                                        Arg("max", FormatShortest(maxSide))};
    // Written as a negation so that a NaN side also lands here and is set to the smallest.
    if (!(side >= minSide)) {
        out.warnings.emplace_back(MessageCode::BackscatterSideBelowTable, sides);
        side = minSide;
    } else if (side > maxSide) {
        out.warnings.emplace_back(MessageCode::BackscatterSideAboveTable, sides);
        side = maxSide;
    }
    const double minKv = kBackscatterCoverage.front().kVp;
    const double maxKv = kBackscatterCoverage.back().kVp;
    if (kVp < minKv || kVp > maxKv) {
        out.warnings.emplace_back(MessageCode::BackscatterKvOutsideFit,
                                  std::vector<MessageArg>{Arg("kv", FormatShortest(kVp)), Arg("min", FormatShortest(minKv)),
                                                          Arg("max", FormatShortest(maxKv))});
    } else {
        const BackscatterCoverage span = CoverageAt(kVp);
        // The margin keeps rounding in the interpolated limits from raising a warning for a layer
        // exactly on one.
        if (hvl1MmAl < span.minHvlMmAl - 1e-12 || hvl1MmAl > span.maxHvlMmAl + 1e-12)
            out.warnings.emplace_back(MessageCode::BackscatterHvlOutsideFit,
                                      std::vector<MessageArg>{Arg("hvl", mm3(hvl1MmAl)), Arg("kv", FormatShortest(kVp)),
                                                              Arg("min", mm3(span.minHvlMmAl)),
                                                              Arg("max", mm3(span.maxHvlMmAl))});
    }
    out.sideUsedCm = side;
    // Finds the upper fit of the pair. Starting at 1 keeps k - 1 valid and needs at least two
    // fits. A side equal to a tabulated one stops there as s1; only the smallest matches s0.
    std::size_t k = 1;
    while (k + 1 < kBackscatterFits.size() && side > kBackscatterFits[k].sideCm)
        ++k;
    const double s0 = kBackscatterFits[k - 1].sideCm;
    const double s1 = kBackscatterFits[k].sideCm;
    const double b0 = BackscatterAtTabulatedSide(k - 1, kVp, hvl1MmAl);
    const double b1 = BackscatterAtTabulatedSide(k, kVp, hvl1MmAl);
    // A tabulated side returns its fit unchanged, free of the rounding the interpolation could
    // add.
    if (side == s0)
        out.value = b0;
    else if (side == s1)
        out.value = b1;
    else
        out.value = b0 + (b1 - b0) * (side - s0) / (s1 - s0);
    return out;
}

}  // namespace tavolin
