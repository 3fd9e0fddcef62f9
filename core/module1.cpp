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
    DataFileSet files;
    if (auto err = ReadDataFiles(dir, files))
        return err;
    AdoptDataFiles(files);
    return std::nullopt;
}

void Module1::AdoptDataFiles(const DataFileSet& files)
{
    MuW = files.attenuation.MuW;
    MuAl = files.attenuation.MuAl;
    MuCu = files.attenuation.MuCu;
    MuSpare = files.attenuation.MuSpare;
    MuEnAir = files.attenuation.MuEnAir;
    MuEnWater = files.attenuation.MuEnWater;
    OutputTable = files.output.OutputTable;
    RefAl = files.output.RefAl;
    RefCu = files.output.RefCu;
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
