#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "literalemission.h"
#include "module1.h"
#include "module1files.h"
#include "physicalconstants.h"
#include "spectrummodel.h"
#include "textwindow.h"

namespace {

using namespace tavolin;

// The default target angle of the window, degrees.
constexpr double kAngle = 12;

void LoadOrDie(Module1& m)
{
    if (const auto err = LoadDataFiles(m, TAVOLIN_DATA_DIR)) {
        std::fprintf(stderr, "%s\n", err->Message().c_str());
        std::exit(2);
    }
}

// Arguments: rectifier type, kVp.
void ComputeSpectrum(benchmark::State& state)
{
    TextWindow window;
    Module1 m(window);
    LoadOrDie(m);
    m.RectifierType = static_cast<int>(state.range(0));
    window.SetText(TextBox::Text1, std::to_string(state.range(1)));
    for (auto _ : state) {
        if (!m.ComputeSpectrum())
            state.SkipWithError("spectrum refused");
        // The text window keeps every plotted spectrum; drop them so memory stays flat.
        window.plots.clear();
        benchmark::DoNotOptimize(m.Spectrum);
    }
}

using EmissionFunction = double (*)(double kVp, double cotA, int rectifierType, const Grid& MuW,
                                   Grid& phase, Grid& spectrum);

// The averaged emission by `emission` alone. Arguments: rectifier type, kVp.
void TimeEmission(benchmark::State& state, EmissionFunction emission)
{
    TextWindow window;
    Module1 m(window);
    LoadOrDie(m);
    const double cotA = 1 / std::tan(kAngle * kPi / 180);
    Grid phase{};
    for (auto _ : state) {
        Grid spectrum{};
        emission(static_cast<double>(state.range(1)), cotA, static_cast<int>(state.range(0)), m.MuW,
                 phase, spectrum);
        benchmark::DoNotOptimize(spectrum);
    }
}

// The emission loops alone, as the program runs them.
void Emission(benchmark::State& state) { TimeEmission(state, AverageTubeEmission); }

// The same emission by the literal loops, the yardstick.
void LiteralEmission(benchmark::State& state)
{
    TimeEmission(state, reference::LiteralAverageTubeEmission);
}

void EveryRectifierAndVoltage(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rectifier", "kVp"});
    for (int type : {1, 2, 3})
        for (int kVp : {60, 100, 150})
            b->Args({type, kVp});
}

BENCHMARK(ComputeSpectrum)->Apply(EveryRectifierAndVoltage)->Unit(benchmark::kMicrosecond);
BENCHMARK(Emission)->Apply(EveryRectifierAndVoltage)->Unit(benchmark::kMicrosecond);
BENCHMARK(LiteralEmission)->Apply(EveryRectifierAndVoltage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
