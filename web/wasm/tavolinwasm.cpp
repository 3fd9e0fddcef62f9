// The program as a WebAssembly module for the browser page: one Module1 and the model of its two
// windows, as in the desktop program, behind a small C interface. Strings go in as (pointer,
// length) pairs of UTF-8 in the module's memory, allocated with tavolin_alloc; results come out
// as one text, owned by the module and valid until the next call that returns one.
//
// The page hands in each user action (a click by the control's designer name, the dialog's
// entry, a data file it read, Ctrl+C) with the boxes as the user left them; what the model then
// made its window do comes back as the lines of the golden tests' recording window
// (windowcallrecord.h), in order, for the page to replay. The page keeps no state of its own.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>

#include "beamquality.h"
#include "calculation.h"
#include "calibration.h"
#include "chartgeometry.h"
#include "datafiles.h"
#include "entrancedoseview.h"
#include "examtable.h"
#include "examtablemodel.h"
#include "inputtable.h"
#include "jsontext.h"
#include "layouttable.h"
#include "mainwindowmodel.h"
#include "qacomparisonmodel.h"
#include "messages.h"
#include "module1.h"
#include "resultformat.h"
#include "sha256.h"
#include "spectrumexport.h"
#include "textnumber.h"
#include "tooltips.h"
#include "version.h"
#include "windowcallrecord.h"

#define TAVOLIN_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

using namespace tavolin;

WindowCallRecord window;
Module1 module1{window};
MainWindowModel model{module1, window};
DataFilesInUse inUse;
// The spectra of the "plot" lines last returned, by their order.
std::vector<WindowCallRecord::Plot> plots;
std::string result;
// Where the tables Module1 holds came from, by kind (0 attenuation, 1 tube output): the file's
// name, SHA-256 and first line, as a report names them.
struct FileOrigin {
    std::string name, sha256, header;
};
std::array<FileOrigin, 2> origins;

const char* Return(std::string text)
{
    result = std::move(text);
    return result.c_str();
}

std::string_view View(const char* data, std::size_t size) { return {data, size}; }

std::string Json(std::string_view s) { return JsonString(std::string(s)); }

// The shortest text that reads back as the same double; JSON has no infinities or NaN.
std::string Json(double v) { return std::isfinite(v) ? FormatShortest(v) : std::string("null"); }

// The window calls since the last action as a JSON array of their lines.
std::string Calls()
{
    plots = window.Plots();
    std::string j = "[";
    bool first = true;
    for (const std::string& line : window.TakeLog()) {
        j += (first ? "" : ",") + Json(line);
        first = false;
    }
    return j + "]";
}

const char* CallsResult(std::string extra = {})
{
    return Return("{\"calls\":" + Calls() + extra + "}");
}

// (pointer, length) pairs in the module's memory as texts.
template <std::size_t N>
std::array<std::string, N> ReadTexts(const std::uint32_t* pairs)
{
    std::array<std::string, N> texts;
    for (std::size_t k = 0; k < N; ++k)
        texts[k] = std::string(
            View(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(pairs[2 * k])), pairs[2 * k + 1]));
    return texts;
}

// The main window's boxes; the entrance-dose inputs stay empty.
BoxTexts ReadBoxes(const std::uint32_t* boxes)
{
    const auto window = ReadTexts<kTextBoxCount>(boxes);
    BoxTexts texts;
    std::copy(window.begin(), window.end(), texts.begin());
    return texts;
}

EntranceDoseEntries ReadEntries(const std::uint32_t* entries)
{
    return ReadTexts<std::tuple_size_v<EntranceDoseEntries>>(entries);
}

const char* EntranceDoseResult(const EntranceDoseView& v);

const char* LoadResult(const std::optional<DataFileError>& error)
{
    if (error)
        return Return("{\"ok\":false,\"message\":" + Json(error->Message()) + "}");
    return Return("{\"ok\":true}");
}

// Parses a data file of `kind` (0 the attenuation file, 1 the tube output table) into the
// tables Module1 holds; on failure they stay as they were.
std::optional<DataFileError> Load(int kind, std::string_view text, std::string_view name)
{
    DataFileSet tables = module1.Tables;
    const auto error = kind == 1 ? ParseOutputFile(text, std::string(name), tables.output)
                                 : ParseAttenuationFile(text, std::string(name), tables.attenuation);
    if (!error) {
        module1.AdoptDataFiles(tables);
        // Only the first line is copied: a large file would otherwise need twice its size.
        origins[kind == 1] = {std::string(name), Sha256Hex(text),
                              FirstLine(std::string(text.substr(0, text.find_first_of("\r\n"))))};
    }
    return error;
}

}  // namespace

TAVOLIN_EXPORT(tavolin_alloc) void* tavolin_alloc(std::size_t size) { return std::malloc(size ? size : 1); }

TAVOLIN_EXPORT(tavolin_free) void tavolin_free(void* p) { std::free(p); }

// Length in bytes of the text last returned.
TAVOLIN_EXPORT(tavolin_result_size) std::size_t tavolin_result_size() { return result.size(); }

// Replaces the attenuation table with the content of an "Mus2018.dat", before the window starts;
// on failure the table in use stays as it was. `name` names the file in the error message.
TAVOLIN_EXPORT(tavolin_load_attenuation)
const char* tavolin_load_attenuation(const char* text, std::size_t size, const char* name, std::size_t nameSize)
{
    return LoadResult(Load(0, View(text, size), View(name, nameSize)));
}

// The same for the tube output table ("default-output.op").
TAVOLIN_EXPORT(tavolin_load_output)
const char* tavolin_load_output(const char* text, std::size_t size, const char* name, std::size_t nameSize)
{
    return LoadResult(Load(1, View(text, size), View(name, nameSize)));
}

// The window starts on the tables loaded: `attenuation` and `output` name the files in use as
// the beam-quality view names them, `outputName` the output table as its option's tool tip does.
// Whether that is the table shipped with the program is read from its numbers. Gives the window
// calls.
TAVOLIN_EXPORT(tavolin_start)
const char* tavolin_start(const char* attenuation, std::size_t attenuationSize, const char* output,
                          std::size_t outputSize, const char* outputName, std::size_t outputNameSize)
{
    // The digests of the tables loaded, for the header of an exported spectrum.
    inUse = {std::string(View(attenuation, attenuationSize)), std::string(View(output, outputSize)),
             std::string(View(outputName, outputNameSize)), IsShippedOutputTable(module1.Tables.output),
             origins[0].sha256, origins[1].sha256};
    window.TakeLog();
    model.Build(MainWindowModel::ChartMenu::ButtonsBelow);
    model.Start(inUse);
    return CallsResult();
}

// A data file the user loaded while the window runs: `kind` 0 the attenuation file, 1 the tube
// output table, `inUseText` how the beam-quality view names it. A file that does not parse is
// refused with a warning and changes nothing. Gives {"ok", "calls"}.
TAVOLIN_EXPORT(tavolin_data_file)
const char* tavolin_data_file(int kind, const char* text, std::size_t size, const char* name, std::size_t nameSize,
                              const char* inUseText, std::size_t inUseSize)
{
    const auto error = Load(kind, View(text, size), View(name, nameSize));
    if (error) {
        window.ShowWarning(error->Message());
    } else {
        (kind == 1 ? inUse.output : inUse.attenuation) = std::string(View(inUseText, inUseSize));
        (kind == 1 ? inUse.outputSha256 : inUse.attenuationSha256) = origins[kind == 1].sha256;
        if (kind == 1) {
            inUse.outputName = std::string(View(name, nameSize));
            // By its numbers, not its bytes: the shipped table saved with other line ends is still it.
            inUse.outputShipped = IsShippedOutputTable(module1.Tables.output);
        }
        model.DataFileLoaded(inUse);
    }
    return CallsResult(std::string(",\"ok\":") + (error ? "false" : "true"));
}

// The text of box TextN (`box` 1..6) as the user left it; no window call.
TAVOLIN_EXPORT(tavolin_type) void tavolin_type(int box, const char* text, std::size_t size)
{
    if (box >= 1 && box <= static_cast<int>(kTextBoxCount))
        window.TypeText(static_cast<TextBox>(box - 1), View(text, size));
}

// A click on a control by its designer name ("Command5", "Option4", "Form9.Command1", ...), with
// the dialog's entry as it stands. Gives {"calls", "known"}.
TAVOLIN_EXPORT(tavolin_click)
const char* tavolin_click(const char* name, std::size_t nameSize, const char* entry, std::size_t entrySize)
{
    const bool known = model.ClickNamed(View(name, nameSize), View(entry, entrySize));
    return CallsResult(std::string(",\"known\":") + (known ? "true" : "false"));
}

// The measured-exposure dialog closed by its close box or Escape.
TAVOLIN_EXPORT(tavolin_dialog_closed) const char* tavolin_dialog_closed()
{
    model.DialogClosed();
    return CallsResult();
}

// Ctrl+C in the main window: a "copy" call with the results, or a warning while they are blank.
TAVOLIN_EXPORT(tavolin_copy) const char* tavolin_copy()
{
    model.CopyResults();
    return CallsResult();
}

// The 301 doubles (index 0..300) of the k-th "plot" line last returned.
TAVOLIN_EXPORT(tavolin_plot) const double* tavolin_plot(std::size_t k)
{
    return k < plots.size() ? plots[k].spectrum.data() : nullptr;
}

// The peak the k-th "plot" line last returned scales its spectrum to.
TAVOLIN_EXPORT(tavolin_plot_peak) double tavolin_plot_peak(std::size_t k)
{
    return k < plots.size() ? plots[k].peak : std::nan("");
}

// The chart menu's CSV: the spectrum on the chart headed by the comment lines of its OK, or the
// empty text while the menu is disabled.
TAVOLIN_EXPORT(tavolin_spectrum_csv) const char* tavolin_spectrum_csv()
{
    return Return(model.SpectrumCsvFile().value_or(std::string()));
}

// A beam-quality view as the dialog shows it: ",\"view\":" and null (after the warning in the
// calls) when there is none, else the dialog's texts by their designer names.
std::string ViewJson(const std::optional<BeamQualityView>& v)
{
    std::string j = ",\"view\":";
    if (!v)
        return j + "null";
    const auto texts = BeamQualityTexts(v->quality);
    const std::array<const char*, 5> names{"Hvl1Value", "Hvl2Value", "HomogeneityValue", "MeanEnergyValue",
                                           "EffectiveEnergyValue"};
    j += "{";
    for (std::size_t k = 0; k < names.size(); ++k)
        j += std::string("\"") + names[k] + "\":" + Json(texts[k]) + ",";
    return j + "\"ConditionsText\":" + Json(v->ConditionsText()) + ",\"DataFilesText\":" + Json(v->DataFilesText()) +
           "}";
}

// The chart menu's beam quality: {"calls", "view"} as ViewJson gives the view.
TAVOLIN_EXPORT(tavolin_beam_quality) const char* tavolin_beam_quality()
{
    return CallsResult(ViewJson(model.BeamQualityOfChart()));
}

// The formats "スペクトルを書き出す…" offers, in the save dialog's order: [{key, name, extension}].
TAVOLIN_EXPORT(tavolin_spectrum_formats) const char* tavolin_spectrum_formats()
{
    std::string j = "[";
    for (const SpectrumFormat& f : kSpectrumFormats)
        j += std::string(&f == kSpectrumFormats.data() ? "" : ",") + "{\"key\":" + Json(f.key) +
             ",\"name\":" + Json(f.name) + ",\"extension\":" + Json(f.extension) + "}";
    return Return(j + "]");
}

// "スペクトルを書き出す…": the spectrum on the chart in the format of `key`, as tavolin-calc
// --export writes it; the empty text while the chart menu is disabled or for an unknown key.
TAVOLIN_EXPORT(tavolin_spectrum_export) const char* tavolin_spectrum_export(const char* key, std::size_t size)
{
    return Return(model.SpectrumExportFile(View(key, size)).value_or(std::string()));
}

// "スペクトルを読み込んで重ねる…": a spectrum file's text and name; {"calls", "view"}, the calls
// drawing it over the chart ("plotimported") and the view of its beam quality as ViewJson gives it.
TAVOLIN_EXPORT(tavolin_import_spectrum)
const char* tavolin_import_spectrum(const char* text, std::size_t textSize, const char* name, std::size_t nameSize)
{
    return CallsResult(ViewJson(model.ImportSpectrum(View(text, textSize), View(name, nameSize))));
}

// The chart's geometry and colours (chartgeometry.h), for the page to draw with: user
// coordinates, the plot box, the grid, the axis texts, the curve's steps, the pens in device
// pixels at a pixel ratio of 1 and the colours as CSS.
TAVOLIN_EXPORT(tavolin_chart_geometry) const char* tavolin_chart_geometry()
{
    const auto n = [](double v) { return FormatShortest(v); };
    const auto colour = [](unsigned rgb) {
        return Json("rgb(" + std::to_string(rgb >> 16) + ", " + std::to_string((rgb >> 8) & 0xff) + ", " +
                    std::to_string(rgb & 0xff) + ")");
    };
    const auto lines = [&](const ChartGridLines& g) { return "[" + n(g.first) + "," + n(g.last) + "," + n(g.step) + "]"; };
    std::string j = "{\"width\":" + n(kChartWidth) + ",\"height\":" + n(kChartHeight) + ",\"left\":" + n(kChartLeft) +
                    ",\"right\":" + n(kChartRight) + ",\"top\":" + n(kChartTop) + ",\"bottom\":" + n(kChartBottom) +
                    ",\"gridX\":" + lines(kChartGridX) + ",\"gridY\":" + lines(kChartGridY) + ",\"texts\":[";
    for (std::size_t k = 0; k < kChartTexts.size(); ++k)
        j += std::string(k ? "," : "") + "[" + Json(kChartTexts[k].text) + "," + n(kChartTexts[k].x) + "," +
             n(kChartTexts[k].y) + "]";
    j += "],\"textPixels\":" + n(kChartTextPixels) + ",\"binWidth\":" + n(kChartBinWidth) +
         ",\"firstBin\":" + std::to_string(kChartFirstBin) + ",\"lastBin\":" + std::to_string(kChartLastBin) +
         ",\"gridPen\":" + std::to_string(kChartGridPen) + ",\"framePen\":" + std::to_string(kChartFramePen) +
         ",\"curvePen\":" + std::to_string(kChartCurvePen) + ",\"background\":" + colour(kChartBackground) +
         ",\"gridColour\":" + colour(kChartGridColour) + ",\"frameColour\":" + colour(kChartFrameColour) +
         ",\"curveColour\":" + colour(kChartCurveColour) +
         ",\"importedCurveColour\":" + colour(kChartImportedCurveColour) + "}";
    return Return(std::move(j));
}

// The captions the layout table gives the page's controls, by designer name: each input row's
// caption and unit label (from the input table), the options' captions, the other controls'
// fixed captions and the beam-quality rows' captions (from the figure table).
TAVOLIN_EXPORT(tavolin_layout_captions) const char* tavolin_layout_captions()
{
    std::string j = "{";
    for (const InputRowLayout& row : kInputRows)
        j += Json(row.captionName) + ":" + Json(Field(row.box).caption) + "," + Json(row.unitName) + ":" +
             Json(Field(row.box).unit) + ",";
    for (const OptionCaption& o : kOptionCaptions)
        j += Json(o.name) + ":" + Json(o.caption) + ",";
    for (const ControlCaption& c : kControlCaptions)
        j += Json(c.name) + ":" + Json(c.caption) + ",";
    // The beam-quality rows, by the names of their value cells.
    for (const auto& [name, figure] : kBeamQualityRows)
        j += Json(name) + ":" + Json(CaptionWithSymbol(FigureOf(figure))) + ",";
    j.back() = '}';
    return Return(std::move(j));
}

// The tool tips that never change, by their controls' designer names.
TAVOLIN_EXPORT(tavolin_tool_tips) const char* tavolin_tool_tips()
{
    std::string j = "{";
    for (std::size_t k = 0; k < kStaticToolTips.size(); ++k)
        j += std::string(k ? "," : "") + Json(kStaticToolTips[k].control) + ":" + Json(kStaticToolTips[k].text);
    return Return(j + "}");
}

// The text-to-number rule of the input boxes.
TAVOLIN_EXPORT(tavolin_text_to_number) double tavolin_text_to_number(const char* text, std::size_t size)
{
    return TextToNumber(View(text, size));
}

// The measured-exposure dialog's rule on its own: the exposure in C/kg for unit 1 (C/kg), 2 (R)
// or 3 (Gy of air kerma), or NaN when the entry is not accepted.
TAVOLIN_EXPORT(tavolin_measured_exposure)
double tavolin_measured_exposure(const char* text, std::size_t size, int unit)
{
    const MeasuredUnit u = unit == 2 ? MeasuredUnit::Roentgen
                           : unit == 3 ? MeasuredUnit::GrayAirKerma
                                       : MeasuredUnit::CoulombPerKg;
    const auto exposure = MeasuredExposure(View(text, size), u);
    return exposure ? *exposure : std::nan("");
}

// One OK of the calculation on its own, without the window (for comparing the module with the
// command line): `boxes` holds (pointer, length) of the texts of Text1..Text6 in that order. The
// JSON gives the warnings in the order shown (a refusal's message last), the boxes after
// correction by their box names, and on success the spectrum (index 0..300), the exposure at
// 1 m, FilterCorrection, SpectrumPeak, the five quantities and their labels by their keys, and
// the beam quality.
TAVOLIN_EXPORT(tavolin_ok)
const char* tavolin_ok(const std::uint32_t* boxes, int rectifierType, int exposureSource, double exposureAt1m)
{
    OkInputs request;
    request.texts = ReadBoxes(boxes);
    request.rectifierType = rectifierType;
    request.exposureSource = exposureSource;
    request.exposureAt1m = exposureAt1m;
    const OkOutcome r = ComputeOk(request, module1.Tables);

    std::string j = "{\"warnings\":[";
    for (std::size_t k = 0; k < r.warnings.size(); ++k)
        j += (k ? "," : "") + Json(r.warnings[k].Japanese());
    j += "],\"texts\":{";
    for (std::size_t k = 0; k < kTextBoxCount; ++k)
        j += std::string(k ? "," : "") + Json(WindowCallRecord::BoxName(static_cast<TextBox>(k))) + ":" + Json(r.texts[k]);
    j += "}";
    if (r.refusal) {
        j += ",\"refusal\":" + Json(r.refusal->message.Japanese()) + "}";
        return Return(std::move(j));
    }
    j += ",\"refusal\":null,\"exposure_at_1m\":" + Json(r.exposureAt1m) +
         ",\"filter_correction\":" + Json(r.spectrum.filterCorrection) +
         ",\"spectrum_peak\":" + Json(r.spectrum.peak) + ",\"quantities\":{";
    for (const ResultField& f : kResultFields)
        j += std::string(f.label == kResultFields[0].label ? "" : ",") + Json(f.key) + ":" +
             Json(r.quantities.*f.value);
    j += "},\"labels\":{";
    for (const ResultField& f : kResultFields)
        j += std::string(f.label == kResultFields[0].label ? "" : ",") + Json(f.key) + ":" +
             Json(r.labels[Index(f.label)]);
    const auto& q = r.quality;
    j += "},\"beam_quality\":";
    if (!q)
        j += "null";
    else
        j += "{\"hvl1_mm_al\":" + Json(q->hvl1MmAl) + ",\"hvl2_mm_al\":" + Json(q->hvl2MmAl) +
             ",\"homogeneity\":" + Json(q->homogeneity) + ",\"mean_energy_kev\":" + Json(q->meanEnergyKeV) +
             ",\"effective_energy_kev\":" + (q->effectiveEnergyKeV ? Json(*q->effectiveEnergyKeV) : "null") + "}";
    j += ",\"spectrum\":[";
    for (int i = 0; i <= kBinCount; ++i)
        j += (i ? "," : "") + Json(r.spectrum.spectrum[i]);
    j += "]}";
    return Return(std::move(j));
}

// The SHA-256 of a data file's bytes as 64 hex digits, as tavolin-calc's JSON names the files
// it read: the page's print record gives it for the files in use.
TAVOLIN_EXPORT(tavolin_sha256) const char* tavolin_sha256(const char* data, std::size_t size)
{
    return Return(Sha256Hex(View(data, size)));
}

// A message of the program's table by its key, for the page's own refusals (a file too large
// for it, memory the module cannot give, a save that failed): `args` holds `count` (pointer,
// length) pairs of a parameter's name and its value, shown alike in both languages. Gives the
// Japanese text, or the empty text for a key that names no message.
TAVOLIN_EXPORT(tavolin_message)
const char* tavolin_message(const char* key, std::size_t keySize, const std::uint32_t* args, std::size_t count)
{
    const auto code = MessageCodeOf(View(key, keySize));
    if (!code)
        return Return({});
    std::vector<MessageArg> filled;
    for (std::size_t k = 0; k < count; ++k) {
        const auto text = [&](std::size_t pair) {
            return std::string(View(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(args[2 * pair])),
                                    args[2 * pair + 1]));
        };
        filled.push_back(Arg(text(2 * k), text(2 * k + 1)));
    }
    return Return(Message(*code, std::move(filled)).Japanese());
}

// The program's version.
TAVOLIN_EXPORT(tavolin_version) const char* tavolin_version() { return Return(kVersion); }

// The main window's boxes by their designer names, in the order the calls here take them
// (tavolin_type's `box` 1.., tavolin_ok's and tavolin_entrance_dose's `boxes`).
TAVOLIN_EXPORT(tavolin_box_names) const char* tavolin_box_names()
{
    std::string j = "[";
    for (std::size_t k = 0; k < kTextBoxCount; ++k)
        j += std::string(k ? "," : "") + Json(WindowCallRecord::BoxName(static_cast<TextBox>(k)));
    return Return(j + "]");
}

// The entrance-dose dialog's inputs and figures as the core names them: key, caption, unit and
// the default text of each input; key, caption and unit of each figure.
TAVOLIN_EXPORT(tavolin_patient_fields) const char* tavolin_patient_fields()
{
    std::string j = "{\"inputs\":[";
    for (const InputField& f : kInputFields)
        if (f.place == InputPlace::EntranceDose)
            j += std::string(j.back() == '[' ? "" : ",") + "{\"key\":" + Json(f.key) + ",\"caption\":" +
                 Json(f.caption) + ",\"unit\":" + Json(f.unit) + ",\"default\":" + Json(f.defaultText) + "}";
    j += "],\"figures\":[";
    for (const FigureField& f : kFigures)
        if (f.kind == FigureKind::EntranceDose)
            j += std::string(j.back() == '[' ? "" : ",") + "{\"key\":" + Json(f.key) + ",\"caption\":" +
                 Json(f.captionJa) + ",\"unit\":" + Json(f.unit) + "}";
    return Return(j + "]}");
}

// The entrance dose of an accepted OK: `boxes` and the rest as tavolin_ok takes them (the OK's
// boxes after correction and the exposure at 1 m it used), `entries` (pointer, length) of the
// dialog's entries in the order of tavolin_patient_fields' inputs. The JSON gives the rows
// (key, caption, value as shown, unit), the warnings, the refusal (null when there is a dose)
// and the OK's inputs as a person reads them.
TAVOLIN_EXPORT(tavolin_entrance_dose)
const char* tavolin_entrance_dose(const std::uint32_t* boxes, int rectifierType, int exposureSource,
                                  double exposureAt1m, const std::uint32_t* entries)
{
    OkInputs request;
    request.texts = ReadBoxes(boxes);
    request.rectifierType = rectifierType;
    request.exposureSource = exposureSource;
    request.exposureAt1m = exposureAt1m;
    return EntranceDoseResult(ComputeEntranceDoseView(request, ReadEntries(entries), module1.Tables));
}

// The entrance dose of the spectrum on the chart, the OK in force, for the dialog's entries as
// tavolin_entrance_dose takes them; "null" while the chart menu is disabled.
TAVOLIN_EXPORT(tavolin_entrance_dose_of_chart) const char* tavolin_entrance_dose_of_chart(const std::uint32_t* entries)
{
    if (!model.ChartMenuEnabled() || !model.LastOk())
        return Return("null");
    return EntranceDoseResult(ComputeEntranceDoseView(model.LastOk()->from, ReadEntries(entries), module1.Tables));
}

// The exam table of a room with the tables in use, as tavolin-calc --exams computes it: `texts`
// (pointer, length) of the exam CSV, its file name, the DRL CSV (empty for none), its file name
// and the report's date. Gives {"refusal"} when a file does not read, else the summary line and
// the CSV's and the HTML report's file names as the window's exam table gives them, the table
// as CSV, the printable report (HTML) and per exam its line, name, error and whether it is
// above its DRL.
TAVOLIN_EXPORT(tavolin_exam_table) const char* tavolin_exam_table(const std::uint32_t* texts)
{
    const auto [exams, examName, drlText, drlName, date] = ReadTexts<5>(texts);
    // The window's exam-table model, so that the summary line and the file names are worded as
    // the window words them.
    ExamTableModel table;
    if (auto e = table.OpenExams(exams, examName, module1.Tables))
        return Return("{\"refusal\":" + Json(*e) + "}");
    if (!drlText.empty())
        if (auto e = table.OpenDrl(drlText, drlName, module1.Tables))
            return Return("{\"refusal\":" + Json(*e) + "}");
    const std::vector<ExamResult>& results = table.Results();
    ExamReportContext c;
    c.date = date;
    c.examFile = examName;
    c.drlFile = drlText.empty() ? std::string() : drlName;
    c.outputFile = origins[1].name;
    c.outputHeader = origins[1].header;
    c.outputSha256 = origins[1].sha256;
    c.outputIsShipped = inUse.outputShipped;
    c.attenuationFile = origins[0].name;
    c.attenuationSha256 = origins[0].sha256;
    std::string j = "{\"refusal\":null,\"summary\":" + Json(table.Summary()) + ",\"csvName\":" +
                    Json(table.SuggestedCsvName()) + ",\"reportName\":" + Json(table.SuggestedReportHtmlName()) +
                    ",\"csv\":" + Json(table.Csv()) + ",\"report\":" +
                    Json(ExamReportHtml(results, c)) + ",\"rows\":[";
    for (std::size_t k = 0; k < results.size(); ++k) {
        const ExamResult& r = results[k];
        j += std::string(k ? "," : "") + "{\"line\":" + std::to_string(r.row.line) + ",\"name\":" + Json(r.name) +
             ",\"error\":" + (r.error ? Json(r.error->Japanese()) : std::string("null")) +
             ",\"aboveDrl\":" + (r.aboveDrl ? "true" : "false") + "}";
    }
    return Return(j + "]}");
}

// The room's QA comparison with the tables in use, as tavolin-calc --qa computes it: `texts`
// (pointer, length) of the rectifier type (1..3), the target angle (degrees), the total Al and
// the Cu of the room's filtration (mm; the output was measured at it), the distance of the
// output measurement (cm), the measured HVL1 as "kV:mm Al,..." and the measured air kerma per
// mAs as "kV:µGy/mAs,..." (either may be empty). Gives {"refusal"} or the table's column
// captions, its rows (key, caption, cells) and its CSV.
TAVOLIN_EXPORT(tavolin_qa) const char* tavolin_qa(const std::uint32_t* texts)
{
    const auto [rectifier, angle, al, cu, distance, hvlText, outputText] = ReadTexts<7>(texts);
    const auto a = ReadPlainNumber(angle), t = ReadPlainNumber(al), c = ReadPlainNumber(cu),
               d = ReadPlainNumber(distance), r = ReadPlainNumber(rectifier);
    if (!a || !t || !c || !d || !r || (*r != 1 && *r != 2 && *r != 3))
        return Return("{\"refusal\":" + Json(Message(MessageCode::QaNumbersNeeded).Japanese()) + "}");
    std::vector<HvlMeasurement> hvl;
    if (!hvlText.empty()) {
        const auto pairs = ReadKvPairs(hvlText);
        if (!pairs)
            return Return("{\"refusal\":" + Json(Message(MessageCode::QaHvlPairsNeeded).Japanese()) + "}");
        for (const auto& [kV, h] : *pairs)
            hvl.push_back({kV, h});
    }
    RoomOutputRequest req;
    req.tube = {static_cast<int>(*r), *a};
    req.totalAlMm = *t;
    req.cuMm = *c;
    req.distanceCm = *d;
    if (!outputText.empty()) {
        const auto pairs = ReadKvPairs(outputText);
        if (!pairs)
            return Return("{\"refusal\":" + Json(Message(MessageCode::QaOutputPairsNeeded).Japanese()) + "}");
        for (const auto& [kV, uGy] : *pairs)
            req.measurements.push_back({kV, uGy * 1e-6});
    }
    const QaComparison qa = CompareRoomWithModel(hvl, *t, *c, req, module1.Tables);
    if (qa.refusal)
        return Return("{\"refusal\":" + Json(qa.refusal->Japanese()) + "}");
    std::string j = "{\"refusal\":null,\"columns\":[";
    for (std::size_t k = 0; k < kQaColumnCaptions.size(); ++k)
        j += (k ? "," : "") + Json(kQaColumnCaptions[k]);
    j += "],\"rows\":[";
    const std::vector<QaTableRow> rows = QaComparisonTable(qa);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        j += std::string(k ? "," : "") + "{\"key\":" + Json(rows[k].key) + ",\"caption\":" + Json(rows[k].caption) +
             ",\"cells\":[";
        for (std::size_t m = 0; m < rows[k].cells.size(); ++m)
            j += (m ? "," : "") + Json(rows[k].cells[m]);
        j += "]}";
    }
    return Return(j + "],\"csv\":" + Json(QaComparisonCsv(qa)) + ",\"csvName\":" + Json(kQaCsvName) + "}");
}

// The QA dialog's entries as the window's dialog names them: [{key, caption, unit, text}], text
// what a box holds when it first opens.
TAVOLIN_EXPORT(tavolin_qa_entries) const char* tavolin_qa_entries()
{
    std::string j = "[";
    for (std::size_t k = 0; k < kQaEntryFields.size(); ++k) {
        const QaEntryField& f = kQaEntryFields[k];
        j += std::string(k ? "," : "") + "{\"key\":" + Json(f.key) + ",\"caption\":" + Json(f.ja) +
             ",\"unit\":" + Json(f.unit) + ",\"text\":" + Json(f.defaultText) + "}";
    }
    return Return(j + "]");
}

namespace {

const char* EntranceDoseResult(const EntranceDoseView& v)
{
    std::string j = "{\"rows\":[";
    for (std::size_t k = 0; k < v.rows.size(); ++k)
        j += std::string(k ? "," : "") + "{\"key\":" + Json(v.rows[k].key) + ",\"caption\":" +
             Json(v.rows[k].caption) + ",\"value\":" + Json(v.rows[k].value) + ",\"unit\":" + Json(v.rows[k].unit) + "}";
    j += "],\"warnings\":[";
    for (std::size_t k = 0; k < v.warnings.size(); ++k)
        j += (k ? "," : "") + Json(v.warnings[k]);
    j += "],\"refusal\":" + (v.refusal.empty() ? std::string("null") : Json(v.refusal)) +
         ",\"conditions\":" + Json(v.conditions) + "}";
    return Return(std::move(j));
}

}  // namespace
