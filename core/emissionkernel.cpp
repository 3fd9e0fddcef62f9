#include "emissionkernel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "physicalconstants.h"

namespace tavolin {

namespace {

// Four neighbouring bins side by side: one AVX2 register, two SSE2 ones. Arithmetic on these
// vectors is element by element, and a scalar operand stands for itself in every lane.
constexpr int kLanes = 4;
using Lanes = double __attribute__((vector_size(kLanes * sizeof(double))));
using LaneBits = std::uint64_t __attribute__((vector_size(kLanes * sizeof(double))));

// A strip of sixteen bins is worked on at once, so that four independent chains of
// multiply-adds keep both multipliers busy, and their running values stay in registers for
// the whole electron-energy loop.
constexpr int kVectors = 4;
constexpr int kStrip = kVectors * kLanes;
constexpr int kStrips = (kBinCount - 2 + kStrip) / kStrip;  // bins 2..300

// Electron-energy steps per block: each block starts its recurrence from exact exponentials.
constexpr int kBlock = 64;
constexpr int kMaxBlocks = (kBinCount + kBlock - 1) / kBlock;

constexpr Lanes Broadcast(double x) { return Lanes{} + x; }

// The vector helpers take and give their vectors by reference: the baseline clone of the
// kernel has no AVX, and a 32-byte vector passed by value there would change the calling
// convention (clang refuses it outright). Inlined, they cost nothing.

// Four consecutive doubles, wherever they lie.
inline void Load(const double* p, Lanes& x) { std::memcpy(&x, p, sizeof x); }

// e^y to about one ulp in every lane, for every y: 0 below -708, where e^y is about the
// smallest normal double and here only ever weights terms negligible beside others, infinity
// where e^y overflows. Written in plain vector arithmetic: std::exp works on one double and
// cannot be vectorised.
//
// y = n ln2 + r with n = round(y / ln2) and |r| <= ln2/2; ln2 is split into a head with 32
// significant bits, so that n * head is exact for |n| < 2^21, and a tail. 2 e^r is twice the
// Taylor series to r^12 (the next term is below 1.7e-16 relative), in Estrin's order, which
// needs five multiply-adds in a row instead of Horner's twelve; 2^(n-1) is put into the
// exponent bits, which covers n up to 1024 and lets the product overflow as e^y does.
inline void Exp(const Lanes& y, Lanes& out)
{
    // Adding 1.5 * 2^52 rounds to an integer (the spacing of doubles there is 1) and leaves
    // that integer in the low bits.
    constexpr double kRound = 0x1.8p52;
    constexpr double kLog2e = 0x1.71547652b82fep0;
    constexpr double kLn2Head = 0x1.62e42feep-1;
    constexpr double kLn2Tail = 0x1.a39ef35793c76p-33;
    const Lanes shifted = y * kLog2e + kRound;
    const Lanes n = shifted - kRound;
    const Lanes r = (y - n * kLn2Head) - n * kLn2Tail;

    const Lanes r2 = r * r;
    const Lanes r4 = r2 * r2;
    const Lanes r8 = r4 * r4;
    const Lanes p01 = 2.0 + r * 2.0;
    const Lanes p23 = 2.0 / 2 + r * (2.0 / 6);
    const Lanes p45 = 2.0 / 24 + r * (2.0 / 120);
    const Lanes p67 = 2.0 / 720 + r * (2.0 / 5040);
    const Lanes p89 = 2.0 / 40320 + r * (2.0 / 362880);
    const Lanes p1011 = 2.0 / 3628800 + r * (2.0 / 39916800);
    const Lanes p03 = p01 + r2 * p23;
    const Lanes p47 = p45 + r2 * p67;
    const Lanes p811 = p89 + r2 * p1011;
    const Lanes p07 = p03 + r4 * p47;
    const Lanes p812 = p811 + r4 * (2.0 / 479001600);
    const Lanes twiceExpR = p07 + r8 * p812;

    // 2^(n-1): n - 1 plus the exponent bias, shifted into the exponent field; valid for
    // -1021 <= n <= 1024, which y in [-708, 710] keeps.
    const LaneBits bits = (std::bit_cast<LaneBits>(shifted) + 1022) << 52;
    const Lanes e = twiceExpR * std::bit_cast<Lanes>(bits);
    const Lanes finite = y < -708.0 ? Lanes{} : e;
    out = y > 710.0 ? Broadcast(__builtin_inf()) : finite;
}

// e^x - 1, accurate to a few ulp also where e^x is close to 1 and Exp(x) - 1 would lose
// digits: near 0 (|x| <= 0.35) the Taylor series to x^14, whose next term is below 1.4e-17
// relative; elsewhere the subtraction loses at most a factor 2.4.
inline void ExpM1(const Lanes& x, Lanes& out)
{
    Lanes p = Broadcast(1.0 / 87178291200.0);  // 1/14!
    p = p * x + 1.0 / 6227020800.0;
    p = p * x + 1.0 / 479001600.0;
    p = p * x + 1.0 / 39916800.0;
    p = p * x + 1.0 / 3628800.0;
    p = p * x + 1.0 / 362880.0;
    p = p * x + 1.0 / 40320.0;
    p = p * x + 1.0 / 5040.0;
    p = p * x + 1.0 / 720.0;
    p = p * x + 1.0 / 120.0;
    p = p * x + 1.0 / 24.0;
    p = p * x + 1.0 / 6.0;
    p = p * x + 0.5;
    p = p * x + 1.0;
    const Lanes series = p * x;
    Lanes e;
    Exp(x, e);
    out = ((x >= -0.35) & (x <= 0.35)) ? series : e - 1.0;
}

// The factor of the bremsstrahlung term that depends on the photon and electron energies
// alone, P = h(T) p(E/T), for every bin E = i/2 keV and electron energy T = j/2 keV on the
// grid: the cross-section shape p(r) = 1 - 5.049 r + 10.847 r^2 - 10.516 r^3 + 3.842 r^4 times
// h(T) = (1 + 511/T) / S(T), 511 keV the electron rest energy and S(T) = 1036.1 exp(-0.04695 T)
// + 202.41, evaluated as the term-by-term sum evaluates it. Laid out in the order the kernel
// reads it: strip s (bins 2 + 16 s to 17 + 16 s) has one row of sixteen values for every T_j
// from its first bin to 150 keV, 0 for the bins above E = T_j, which take no term there.
// 2945 rows, 377 kB.
struct ShapeTable {
    std::vector<double> values;
    std::array<std::size_t, kStrips> stripStart{};

    // Row j of the strip whose first bin is `first`.
    const double* Row(int first, int j) const
    {
        return values.data() + stripStart[(first - 2) / kStrip] +
               static_cast<std::size_t>(j - first) * kStrip;
    }
};

ShapeTable BuildShapeTable()
{
    ShapeTable t;
    for (int s = 0; s < kStrips; ++s) {
        const int first = 2 + s * kStrip;
        t.stripStart[s] = t.values.size();
        for (int j = first; j <= kBinCount; ++j) {
            const double T = BinEnergy(j);  // electron energy, keV
            const double S = 1036.1 * std::exp(-0.04695 * T) + 202.41;
            for (int i = first; i < first + kStrip; ++i) {
                if (i > j) {
                    t.values.push_back(0);
                    continue;
                }
                const double r = BinEnergy(i) / T;
                const double p = 1 - 5.049 * r + 10.847 * (r * r) - 10.516 * (r * r * r) +
                                 3.842 * (r * r * r * r);
                t.values.push_back(p * (1 + kElectronRestEnergyKeV / T) / S);
            }
        }
    }
    return t;
}

const ShapeTable& Shapes()
{
    static const ShapeTable table = BuildShapeTable();
    return table;
}

// Bin i (photon energy E = i/2 keV) sums over the electron energies T_j = j/2 keV,
// j = i..J with J = floor(2V) (T_j <= V exactly when j <= 2V, both sides being exact):
//
//   phase[i] = K sum_j F_j P_j,   F_j = exp(-a x_j),   P_j = h(T_j) p(E/T_j)   (ShapeTable),
//
// with K = 0.03658 + 0.000029 V, a = MuW[i] cotA / (19.3 C(V)) in 1/keV^2 and
// x_j = V^2 - T_j^2 in keV^2. a x_j is the attenuation along the exit path from the mass depth
// (V^2 - T_j^2) / C(V) g/cm^2 at which the electron has slowed to T_j (C(V) the
// Thomson-Whiddington constant in keV^2 cm^2/g, 19.3 g/cm^3 the density of tungsten).
//
// F is a Gaussian in T: x_{j-1} - x_j = (2j - 1)/4, so F_{j-1} = F_j G_j with
// G_j = exp(-a (2j - 1)/4), and G_{j+1} = G_j (1 + d) with d = expm1(-a/2). The electron
// energies are cut into blocks [bottom, top] of up to kBlock steps, counted down from J, and a
// block's share is nested like a polynomial in the G's,
//
//   sum_{j=bottom}^{top} F_j P_j
//       = F_top (P_top + G_top (P_{top-1} + G_{top-1} (... + G_{bottom+1} P_bottom))),
//
// which is evaluated from the inside out: r = P_bottom, then r <- P_j + G_j r and
// G <- G + G d for j = bottom + 1 .. top. Two multiply-adds a term and no exp; F_top and
// G_{bottom+1} of every block come from exact exponentials.
//
// Rounding: each step rounds G once. Where a is small, G hardly changes over a block and these
// roundings need not average out, so G can drift by up to half an ulp a step, and the product
// of G's that weights a term m steps into the block by up to m^2/4 ulp: at most
// 64^2/4 ulp = 2.3e-13 with the restart at each block, against about 5e-12 over 300 unbroken
// steps. Stepping with the rounded ratio exp(-a/2) instead of 1 + d would add that rounding to
// every step as well and about triple the drift. d's own error of a few ulp relative is, for
// small a, a relative change of a by as much, which moves each term by that times its exponent
// a x: nothing where terms matter. r gains at most an ulp a step over positive terms.
//
// Underflow: within a block G falls as T rises (a >= 0), so an underflow of G to 0 drops only
// terms weighted below e^-708 against the ones above them. Exp gives 0 below e^-708 as well,
// and a block whose F_top is that small adds nothing next to the top block, whose
// F_top = exp(-a x_J), x_J < V, is above e^-38 for target angles down to 1 degree. For angles
// over 90 degrees (cotA < 0) the factors grow instead and overflow where the term-by-term sum
// does.
//
// Loop shape: the bins are independent, so sixteen neighbouring bins run side by side in four
// vectors, whose recurrences keep both multiply-add units busy with everything in registers
// while the shape table streams in. The body is compiled twice, for x86-64-v3 (AVX2, FMA) and
// for baseline x86-64 (KernelFor below).
[[gnu::always_inline]] inline void Kernel(double V, double cotA, const Grid& MuW, Grid& phase)
{
    if (!(V >= 1))
        return;
    const int J = std::min(static_cast<int>(2 * V), kBinCount);

    const double C = 141766 + 12157 * V - 111.046 * (V * V) + 0.552536 * (V * V * V) -
                     0.000970158 * (V * V * V * V);
    const double kappa = cotA / (C * kTungstenDensity);
    const double K = 0.03658 + 0.000029 * V;
    const ShapeTable& shapes = Shapes();

    for (int first = 2; first <= J; first += kStrip) {
        // Bins past 300 take no term (their shape factor is 0); their a only has to be finite.
        std::array<Lanes, kVectors> a, d;
        for (int v = 0; v < kVectors; ++v) {
            for (int l = 0; l < kLanes; ++l)
                a[v][l] = MuW[std::min(first + v * kLanes + l, kBinCount)] * kappa;
            ExpM1(-0.5 * a[v], d[v]);
        }

        // The exact exponentials of every block first: they do not depend on one another, so
        // they overlap instead of holding up each block's start.
        std::array<std::array<Lanes, kVectors>, kMaxBlocks> gStart, fTop;
        int blocks = 0;
        for (int top = J; top >= first; top -= kBlock, ++blocks) {
            const int bottom = std::max(top - kBlock + 1, first);
            const double step = 0.25 * (2 * bottom + 1);
            const double T = 0.5 * top;
            const double depth = V * V - T * T;
            for (int v = 0; v < kVectors; ++v) {
                Exp(-a[v] * step, gStart[blocks][v]);
                Exp(-a[v] * depth, fTop[blocks][v]);
            }
        }

        std::array<Lanes, kVectors> sum{};
        for (int b = 0; b < blocks; ++b) {
            const int top = J - b * kBlock;
            const int bottom = std::max(top - kBlock + 1, first);
            // r <- P_j + G_j r from the block's lowest electron energy up.
            std::array<Lanes, kVectors> r, g;
            const double* P = shapes.Row(first, bottom);
            for (int v = 0; v < kVectors; ++v) {
                Load(P + v * kLanes, r[v]);
                g[v] = gStart[b][v];
            }
            for (int j = bottom + 1; j <= top; ++j) {
                P += kStrip;
                for (int v = 0; v < kVectors; ++v) {
                    Lanes shape;
                    Load(P + v * kLanes, shape);
                    r[v] = shape + g[v] * r[v];
                    g[v] = g[v] + g[v] * d[v];
                }
            }
            for (int v = 0; v < kVectors; ++v)
                sum[v] += fTop[b][v] * r[v];
        }

        for (int k = 0; k < kStrip && first + k <= J; ++k)
            phase[first + k] = K * sum[k / kLanes][k % kLanes];
    }
}

#if defined(__x86_64__)
[[gnu::target("arch=x86-64-v3")]] void KernelV3(double V, double cotA, const Grid& MuW, Grid& phase)
{
    Kernel(V, cotA, MuW, phase);
}

// Whether the processor and the system run x86-64-v3 code: CPUID's feature bits for AVX, AVX2,
// BMI1, BMI2, F16C, FMA, LZCNT, MOVBE, XSAVE and the x86-64-v2 ones below them, and the system
// saving the YMM registers (XCR0 bits 1 and 2). Read directly, because clang 14 neither
// dispatches target_clones("arch=x86-64-v3") right (it takes the baseline on every Intel and
// AMD processor) nor knows half of these names in __builtin_cpu_supports.
bool RunsX86_64V3()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    constexpr unsigned kLeaf1Ecx = bit_SSE3 | bit_SSSE3 | bit_FMA | bit_CMPXCHG16B | bit_SSE4_1 | bit_SSE4_2 |
                                   bit_MOVBE | bit_POPCNT | bit_XSAVE | bit_OSXSAVE | bit_AVX | bit_F16C;
    if ((c & kLeaf1Ecx) != kLeaf1Ecx)
        return false;
    unsigned xcr0Low = 0, xcr0High = 0;
    __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    if ((xcr0Low & 0x6) != 0x6)
        return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    constexpr unsigned kLeaf7Ebx = bit_BMI | bit_AVX2 | bit_BMI2;
    if ((b & kLeaf7Ebx) != kLeaf7Ebx)
        return false;
    if (!__get_cpuid(0x80000001, &a, &b, &c, &d))
        return false;
    constexpr unsigned kExtendedEcx = bit_LAHF_LM | bit_LZCNT;
    return (c & kExtendedEcx) == kExtendedEcx;
}
#endif

void KernelBaseline(double V, double cotA, const Grid& MuW, Grid& phase) { Kernel(V, cotA, MuW, phase); }

using KernelFunction = void (*)(double, double, const Grid&, Grid&);

struct KernelChoice {
    KernelFunction function;
    const char* target;
};

// The body for the newest instruction set the processor runs, chosen once. On x86-64,
// TAVOLIN_KERNEL=baseline in the environment takes the baseline code on any processor, so that
// it can be checked on one that runs the other. Elsewhere (WebAssembly, which has no environment
// to read) there is one code.
const KernelChoice& KernelFor()
{
    static const KernelChoice choice = [] {
#if defined(__x86_64__)
        const char* asked = std::getenv("TAVOLIN_KERNEL");
        const bool baseline = asked != nullptr && std::string_view(asked) == "baseline";
        if (!baseline && RunsX86_64V3())
            return KernelChoice{KernelV3, "x86-64-v3"};
        return KernelChoice{KernelBaseline, "x86-64 baseline"};
#else
        return KernelChoice{KernelBaseline, "baseline"};
#endif
    }();
    return choice;
}

}  // namespace

void ThickTargetBremsstrahlung(double V, double cotA, const Grid& MuW, Grid& phase)
{
    KernelFor().function(V, cotA, MuW, phase);
}

const char* EmissionKernelTarget() { return KernelFor().target; }

}  // namespace tavolin
