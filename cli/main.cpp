#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "calcoptions.h"
#include "calculation.h"
#include "datalocation.h"
#include "module1.h"
#include "resultformat.h"
#include "textwindow.h"

namespace {

using namespace tavolin;

std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(ch);
            }
        }
    }
    return out + "\"";
}

std::string JsonNumber(double v) { return FormatShortest(v); }

// Label index of each quantity: Label17 fluence, 18 energy fluence, 19 air kerma,
// 20 exposure, 21 water dose.
constexpr std::size_t kFluence = 0, kEnergyFluence = 1, kAirKerma = 2, kExposure = 3, kWaterDose = 4;

std::string ToJson(const CalcOutcome& r)
{
    std::string j = "{";
    j += "\"exposure\":" + JsonNumber(r.exposure);
    j += ",\"air_kerma\":" + JsonNumber(r.airKerma);
    j += ",\"water_dose\":" + JsonNumber(r.waterDose);
    j += ",\"fluence\":" + JsonNumber(r.fluence);
    j += ",\"energy_fluence\":" + JsonNumber(r.energyFluence);
    j += ",\"exposure_at_1m\":" + JsonNumber(r.exposureAt1m);
    j += ",\"exposure_source\":" + std::to_string(r.exposureSource);
    j += ",\"filter_correction\":" + JsonNumber(r.filterCorrection);
    j += ",\"spectrum_peak\":" + JsonNumber(r.spectrumPeak);
    j += ",\"labels\":{";
    j += "\"exposure\":" + JsonString(r.labels[kExposure]);
    j += ",\"air_kerma\":" + JsonString(r.labels[kAirKerma]);
    j += ",\"water_dose\":" + JsonString(r.labels[kWaterDose]);
    j += ",\"fluence\":" + JsonString(r.labels[kFluence]);
    j += ",\"energy_fluence\":" + JsonString(r.labels[kEnergyFluence]);
    j += "},\"warnings\":[";
    for (std::size_t k = 0; k < r.warnings.size(); ++k)
        j += (k ? "," : "") + JsonString(r.warnings[k]);
    j += "],\"corrected_texts\":{\"kv\":" + JsonString(r.correctedKv) +
         ",\"inherent\":" + JsonString(r.correctedInherent) + "}";
    j += ",\"spectrum\":[";
    for (std::size_t i = 0; i < r.spectrum.size(); ++i)
        j += (i ? "," : "") + JsonNumber(r.spectrum[i]);
    j += "]}";
    return j;
}

std::string ToText(const CalcOutcome& r)
{
    std::string t;
    t += "照射線量       " + r.labels[kExposure] + " C/kg\n";
    t += "空気カーマ     " + r.labels[kAirKerma] + " Gy\n";
    t += "水吸収線量     " + r.labels[kWaterDose] + " Gy\n";
    t += "フルエンス     " + r.labels[kFluence] + " cm^-2\n";
    t += "エネルギーフルエンス " + r.labels[kEnergyFluence] + " J/cm^2\n";
    return t;
}

bool WriteSpectrum(const std::string& path, const Grid& spectrum)
{
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    out << "energy_keV,relative_fluence\n";
    for (int i = 1; i <= 300; ++i)
        out << FormatShortest(0.5 * i) << ',' << FormatShortest(spectrum[i]) << '\n';
    out.close();
    return static_cast<bool>(out);
}

// Loads the data files from --data-dir, or else from the first place of the search path
// that has them. Prints the reason and returns false on failure.
bool LoadTables(const CalcOptions& options, const char* argv0, Module1& tables)
{
    std::vector<std::filesystem::path> places;
    if (options.dataDir) {
        places.emplace_back(*options.dataDir);
    } else {
        std::error_code ec;
        auto exe = std::filesystem::canonical("/proc/self/exe", ec);
        if (ec)
            exe = std::filesystem::path(argv0);
        places = DataSearchPath(exe.parent_path());
    }
    const auto dir = FindDataDirectory(places);
    if (!dir) {
        std::cerr << "tavolin-calc: データファイル \"" << kAttenuationFileName << "\" と \""
                  << kOutputFileName << "\" が見つかりません。探した場所:\n"
                  << DescribePlaces(places);
        return false;
    }
    if (auto err = tables.LoadDataFiles(*dir)) {
        std::cerr << "tavolin-calc: " << err->Message() << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    CalcOptions options;
    std::string error;
    if (!ParseCalcOptions(args, options, error)) {
        std::cerr << "tavolin-calc: " << error << "\n\"tavolin-calc --help\" で使い方を表示します。\n";
        return 2;
    }
    if (options.help) {
        std::cout << kCalcUsage;
        return 0;
    }

    TextWindow unused;
    Module1 tables(unused);
    if (!LoadTables(options, argv[0], tables))
        return 2;

    const CalcOutcome r = RunCalculation(options, tables);
    for (const std::string& w : r.warnings)
        std::cerr << "tavolin-calc: 警告: " << w << '\n';
    if (options.measured && !r.measuredAccepted)
        std::cerr << "tavolin-calc: 実測線量 \"" << *options.measured
                  << "\" は正の数値ではないため、平均的出力データを利用しました。\n";
    if (!r.computed)
        return 3;

    if (options.spectrumFile && !WriteSpectrum(*options.spectrumFile, r.spectrum)) {
        std::cerr << "tavolin-calc: スペクトルのファイル \"" << *options.spectrumFile
                  << "\" を書けません。\n";
        return 2;
    }
    std::cout << (options.json ? ToJson(r) + "\n" : ToText(r));
    return 0;
}
