#include "module1.h"

#include "datafiles.h"
#include "datalocation.h"
#include "textnumber.h"
#include "window.h"

namespace tavolin {

Module1::Module1(Window& form) : form_(form) {}

std::optional<DataFileError> Module1::LoadDataFiles(const std::filesystem::path& dir)
{
    // Both files are parsed into scratch tables first, so that a failure in either leaves
    // every table as it was.
    const std::filesystem::path attenuationPath = dir / kAttenuationFileName;
    std::string text;
    if (auto err = ReadWholeFile(attenuationPath, text))
        return err;
    AttenuationTables mu;
    if (auto err = ParseAttenuationFile(text, attenuationPath.string(), mu))
        return err;

    const std::filesystem::path outputPath = dir / kOutputFileName;
    if (auto err = ReadWholeFile(outputPath, text))
        return err;
    OutputTables output;
    if (auto err = ParseOutputFile(text, outputPath.string(), output))
        return err;

    MuW = mu.MuW;
    MuAl = mu.MuAl;
    MuCu = mu.MuCu;
    MuSpare = mu.MuSpare;
    MuEnAir = mu.MuEnAir;
    MuEnWater = mu.MuEnWater;
    OutputTable = output.OutputTable;
    RefAl = output.RefAl;
    RefCu = output.RefCu;
    return std::nullopt;
}

bool Module1::AcceptMeasuredExposure(std::string_view text, MeasuredUnit unit)
{
    const double v = TextToNumber(text);
    if (v > 0 && !text.empty()) {
        ExposureSource = 1;
        switch (unit) {
        case MeasuredUnit::CoulombPerKg:
            ExposureAt1m = v;
            break;
        case MeasuredUnit::Roentgen:
            ExposureAt1m = v * 0.000258;  // 1 R = 2.58e-4 C/kg
            break;
        case MeasuredUnit::GrayAirKerma:
            ExposureAt1m = v / 33.97;  // W/e of air, J/C
            break;
        }
        return true;
    }
    ExposureSource = 2;
    return false;
}

void Module1::BlankResults()
{
    for (ResultLabel label : {ResultLabel::Label17, ResultLabel::Label18, ResultLabel::Label19,
                              ResultLabel::Label20, ResultLabel::Label21})
        form_.SetResult(label, "");
}

}  // namespace tavolin
