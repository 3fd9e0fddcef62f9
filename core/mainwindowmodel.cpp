#include "mainwindowmodel.h"

#include <algorithm>
#include <cmath>

#include "figuretable.h"
#include "messages.h"
#include "module1.h"
#include "resultformat.h"
#include "spectrumexport.h"
#include "spectrumimport.h"
#include "window.h"

namespace tavolin {

namespace {

constexpr std::array<Control, 4> kChartMenu{Control::SaveCsv, Control::SaveImage, Control::BeamQuality,
                                           Control::EntranceDose};

}  // namespace

MainWindowModel::MainWindowModel(Module1& module1, Window& window)
    : module1_(module1), window_(window), dialog_(module1, window)
{
}

void MainWindowModel::Build(ChartMenu menu)
{
    window_.SetToolTip(Control::Picture3, menu == ChartMenu::ContextMenu
                                              ? "右クリックで、スペクトルの CSV 保存、グラフの画像保存、線質の表示ができます"
                                              : "下のボタンで、スペクトルの CSV 保存、グラフの画像保存、線質の表示ができます");
    SetChartMenuEnabled(false);
    ShowExposureAt1m("まだ値がありません");
}

void MainWindowModel::Start(const DataFilesInUse& files)
{
    DataFilesChanged(files);
    window_.DrawChartFrame();
    ApplyDefaults();
}

void MainWindowModel::DataFilesChanged(const DataFilesInUse& files)
{
    dataFilesText_ = files.attenuation + "\n" + files.output;
    dataFiles_ = files;
    window_.SetToolTip(Control::Option5,
                       "出力データ: " + files.outputName + "\n" +
                           (files.outputShipped
                                ? "（プログラムに同梱の一般的な出力表です。お使いの X 線管の測定値ではありません）"
                                : "（同梱の表ではなく、ご自身の出力表です）"));
}

void MainWindowModel::DataFileLoaded(const DataFilesInUse& files)
{
    DataFilesChanged(files);
    window_.DrawChartFrame();
    SetChartMenuEnabled(false);
    BlankLabels();
}

void MainWindowModel::ApplyDefaults()
{
    // In the window's order, which differs from the input table's.
    for (TextBox box : kDefaultsOrder)
        window_.SetText(box, DefaultText(box));
    window_.SetChecked(Control::Option7);
    module1_.RectifierType = 1;
    SelectOutputData();
    BlankLabels();
}

void MainWindowModel::BlankLabels()
{
    for (std::size_t k = 0; k < kResultLabelCount; ++k) {
        labels_[k].clear();
        window_.SetResult(static_cast<ResultLabel>(k), "");
    }
}

void MainWindowModel::SetChartMenuEnabled(bool enabled)
{
    chartMenuEnabled_ = enabled;
    for (Control c : kChartMenu)
        window_.SetEnabled(c, enabled);
}

void MainWindowModel::ShowExposureAt1m(std::string_view origin)
{
    window_.SetToolTip(Control::Option4, "現在の 1 m 照射線量: " + FormatResult(module1_.ExposureAt1m) + " C/kg（" +
                                             std::string(origin) + "）");
}

void MainWindowModel::ClickOk()
{
    // A refused OK leaves the menu, its record and the tool tip as they were: Module1 still
    // holds the spectrum and ExposureAt1m it held. The labels are blank after it.
    const bool fromOutputTable = module1_.ExposureSource == 2;
    if (!module1_.ComputeQuantities()) {
        labels_.fill({});
        return;
    }
    SetChartMenuEnabled(true);
    if (fromOutputTable) {
        // ExposureAt1m is the table's now: a later OK on the measured source uses this value,
        // not the entry the dialog once accepted.
        measured_.measured.reset();
        tableValueInForce_ = true;
        ShowExposureAt1m("最後の OK で平均的出力データから算出");
    }
    OkRecord p;
    p.from.texts = BoxTextsOf(window_);
    p.from.rectifierType = module1_.RectifierType;
    p.from.exposureSource = module1_.ExposureSource;
    p.from.exposureAt1m = module1_.ExposureAt1m;
    if (p.from.exposureSource == 1) {
        p.from.measured = measured_.measured;
        p.from.unit = measured_.unit;
    }
    lastOkComputedFrom_ = p.from;
    // The measured source selected with no entry accepted since the last OK on the table (the
    // dialog left open, or closed without its OK): the value used is that table's, and the record
    // names the source it came from.
    if (p.from.exposureSource == 1 && !p.from.measured && tableValueInForce_)
        p.from.exposureSource = 2;
    p.quantities = {module1_.Fluence, module1_.EnergyFluence, module1_.AirKerma, module1_.Exposure,
                    module1_.WaterDose};
    for (const ResultField& f : kResultFields)
        labels_[Index(f.label)] = FormatResult(p.quantities.*f.value);
    lastOk_ = p;
    lastOkDataFiles_ = dataFilesText_;
    lastOkMuEnAir_ = module1_.MuEnAir;
    lastOkMuAl_ = module1_.MuAl;
}

void MainWindowModel::ClickReset()
{
    // Only the chart and the defaults: the tables, ExposureAt1m and the result variables stay
    // as they are. The spectrum Module1 keeps is no longer on the chart, so the menu has
    // nothing to work on.
    window_.DrawChartFrame();
    SetChartMenuEnabled(false);
    ApplyDefaults();
}

void MainWindowModel::ClickRectifier(int type)
{
    static constexpr std::array<Control, 4> kOptions{Control::Option7, Control::Option7, Control::Option8,
                                                     Control::Option9};
    if (type < 1 || type > 3)
        return;
    window_.SetChecked(kOptions[static_cast<std::size_t>(type)]);
    module1_.RectifierType = type;
}

void MainWindowModel::ClickOutputData() { SelectOutputData(); }

void MainWindowModel::SelectOutputData()
{
    window_.SetChecked(Control::Option5);
    module1_.ExposureSource = 2;
}

void MainWindowModel::ClickMeasured()
{
    // The source switches at once, so an OK here while the dialog is open uses the last
    // ExposureAt1m. Clicking it again while it is selected opens the dialog again.
    window_.SetChecked(Control::Option4);
    module1_.ExposureSource = 1;
    dialog_.Open();
}

bool MainWindowModel::ClickNamed(std::string_view name, std::string_view dialogEntry)
{
    if (name == "Command5")
        ClickOk();
    else if (name == "Command3")
        ClickReset();
    else if (name == "Option7" || name == "Option8" || name == "Option9")
        ClickRectifier(name[6] - '6');
    else if (name == "Option5")
        ClickOutputData();
    else if (name == "Option4")
        ClickMeasured();
    else if (name == "Form9.Option1")
        DialogUnit(MeasuredUnit::CoulombPerKg);
    else if (name == "Form9.Option2")
        DialogUnit(MeasuredUnit::Roentgen);
    else if (name == "Form9.Option3")
        DialogUnit(MeasuredUnit::GrayAirKerma);
    else if (name == "Form9.Command1")
        DialogOk(dialogEntry);
    else if (name == "Form9.Command2")
        DialogCancel();
    else
        return false;
    return true;
}

void MainWindowModel::DialogUnit(MeasuredUnit unit)
{
    window_.SetChecked(unit == MeasuredUnit::Roentgen       ? Control::Form9Option2
                       : unit == MeasuredUnit::GrayAirKerma ? Control::Form9Option3
                                                            : Control::Form9Option1);
    dialog_.SelectUnit(unit);
}

void MainWindowModel::DialogOk(std::string_view entry)
{
    if (const auto accepted = dialog_.Ok(entry)) {
        // An accepted value is in force whatever the main window showed meanwhile, so the
        // window shows its source again.
        window_.SetChecked(Control::Option4);
        tableValueInForce_ = false;
        measured_.measured = TrimmedEntry(entry);
        measured_.unit = dialog_.Unit();
        ShowExposureAt1m("実測値入力: " + *accepted);
    } else {
        SelectOutputData();
    }
}

void MainWindowModel::DialogCancel()
{
    dialog_.Cancel();
    SelectOutputData();
}

void MainWindowModel::DialogClosed()
{
    dialog_.Closed();
    SelectOutputData();
}

void MainWindowModel::CopyResults(std::string_view selection)
{
    if (!selection.empty()) {
        window_.CopyText(selection);
        return;
    }
    for (const std::string& label : labels_)
        if (!label.empty()) {
            window_.CopyText(ResultsTsv(labels_));
            return;
        }
    // Said, so that nobody pastes older results kept on the clipboard for these.
    window_.ShowWarning(Message(MessageCode::NothingToCopy).Japanese());
}

std::optional<std::string> MainWindowModel::SpectrumCsvFile() const
{
    if (!chartMenuEnabled_)
        return std::nullopt;
    return (lastOk_ ? SpectrumCsvComments(*lastOk_) : std::string()) + SpectrumCsv(module1_.Spectrum);
}

std::optional<BeamQualityView> MainWindowModel::BeamQualityOfChart()
{
    if (!chartMenuEnabled_)
        return std::nullopt;
    const auto quality = ComputeBeamQuality(module1_.Spectrum, lastOkMuEnAir_, lastOkMuAl_);
    if (!quality) {
        window_.ShowWarning(ControlCaptionOf("BeamQuality.None"));
        return std::nullopt;
    }
    return BeamQualityView{*quality, lastOk_ ? DescribeConditions(lastOk_->from) : std::string(), lastOkDataFiles_};
}

}  // namespace tavolin

namespace tavolin {

std::array<std::string, 5> BeamQualityTexts(const BeamQuality& q)
{
    const auto text = [](Figure f, std::optional<double> v) {
        return v && std::isfinite(*v) ? FigureText(FigureOf(f), *v) : std::string("—");
    };
    return {text(Figure::Hvl1, q.hvl1MmAl), text(Figure::Hvl2, q.hvl2MmAl), text(Figure::Homogeneity, q.homogeneity),
            text(Figure::MeanEnergy, q.meanEnergyKeV), text(Figure::EffectiveEnergy, q.effectiveEnergyKeV)};
}

std::optional<std::string> MainWindowModel::SpectrumExportFile(std::string_view format) const
{
    if (!chartMenuEnabled_ || !lastOk_ || !FindSpectrumFormat(format))
        return std::nullopt;
    // The OK in force again, from what it was computed from: the calculation is pure, so this
    // is the spectrum on the chart, with everything the exporter needs besides.
    const OkOutcome ok = ComputeOk(lastOkComputedFrom_, module1_.Tables);
    if (!ok.Computed())
        return std::nullopt;
    const auto baseName = [](const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); };
    const std::vector<DataFileRecord> files{
        {baseName(dataFiles_.attenuation), dataFiles_.attenuation, dataFiles_.attenuationSha256},
        {baseName(dataFiles_.output), dataFiles_.output, dataFiles_.outputSha256}};
    SpectrumExport e = MakeSpectrumExport(ok, module1_.Tables, files);
    e.record.from = lastOk_->from;
    return ExportSpectrum(e, format);
}

std::optional<BeamQualityView> MainWindowModel::ImportSpectrum(std::string_view text, std::string_view name)
{
    const ImportResult r = tavolin::ImportSpectrum(text, module1_.Tables.attenuation);
    if (!r.imported) {
        window_.ShowWarning(
            Message(MessageCode::SpectrumFileNotImported, {Arg("file", std::string(name)), Arg("reason", r.error)})
                .Japanese());
        return std::nullopt;
    }
    const Grid& spectrum = r.imported->spectrum;
    double peak = 0;
    for (int i = 2; i <= kBinCount; ++i)
        peak = std::max(peak, spectrum[i]);
    window_.PlotImportedSpectrum(spectrum, peak);
    if (!r.imported->quality) {
        window_.ShowWarning(ControlCaptionOf("BeamQuality.None"));
        return std::nullopt;
    }
    return BeamQualityView{*r.imported->quality,
                           "読み込んだスペクトル " + std::string(name) + "（" +
                               std::to_string(r.imported->table.energiesKeV.size()) + " 点）",
                           dataFilesText_};
}

}  // namespace tavolin
