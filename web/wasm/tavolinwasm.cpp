// The calculation as a WebAssembly module for the browser page: a C interface over the core's
// pure calculation. Strings go in as (pointer, length) pairs of UTF-8 in the module's memory,
// allocated with tavolin_alloc; results come out as one JSON text, owned by the module and
// valid until the next call that returns one.
//
// The module keeps only the data tables (the page's data files); everything else that lives
// across OKs (rectifier type, exposure source, ExposureAt1m, the last accepted spectrum) is
// kept by the page and handed in with each call.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "beamquality.h"
#include "calculation.h"
#include "datafiles.h"
#include "entrancedoseview.h"
#include "inputtable.h"
#include "jsontext.h"
#include "resultformat.h"
#include "sha256.h"
#include "spectrumcsv.h"
#include "textnumber.h"
#include "version.h"

#define TAVOLIN_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

using namespace tavolin;

DataFileSet tables;
std::string result;

const char* Return(std::string text)
{
    result = std::move(text);
    return result.c_str();
}

std::string_view View(const char* data, std::size_t size) { return {data, size}; }

std::string Json(std::string_view s) { return JsonString(std::string(s)); }

// The shortest text that reads back as the same double; JSON has no infinities or NaN.
std::string Json(double v) { return std::isfinite(v) ? FormatShortest(v) : std::string("null"); }

const char* BoxName(TextBox box)
{
    switch (box) {
    case TextBox::Text1: return "Text1";
    case TextBox::Text2: return "Text2";
    case TextBox::Text3: return "Text3";
    case TextBox::Text4: return "Text4";
    case TextBox::Text5: return "Text5";
    case TextBox::Text6: return "Text6";
    }
    return "Text1";
}

const char* LabelName(ResultLabel label)
{
    switch (label) {
    case ResultLabel::Label17: return "Label17";
    case ResultLabel::Label18: return "Label18";
    case ResultLabel::Label19: return "Label19";
    case ResultLabel::Label20: return "Label20";
    case ResultLabel::Label21: return "Label21";
    }
    return "Label17";
}

std::string BeamQualityJson(const std::optional<BeamQuality>& q)
{
    if (!q)
        return "null";
    return "{\"hvl1_mm_al\":" + Json(q->hvl1MmAl) + ",\"hvl2_mm_al\":" + Json(q->hvl2MmAl) +
           ",\"homogeneity\":" + Json(q->homogeneity) + ",\"mean_energy_kev\":" + Json(q->meanEnergyKeV) +
           ",\"effective_energy_kev\":" + (q->effectiveEnergyKeV ? Json(*q->effectiveEnergyKeV) : "null") + "}";
}

const char* LoadResult(const std::optional<DataFileError>& error)
{
    if (error)
        return Return("{\"ok\":false,\"message\":" + Json(error->Message()) + "}");
    return Return("{\"ok\":true}");
}

}  // namespace

TAVOLIN_EXPORT(tavolin_alloc) void* tavolin_alloc(std::size_t size) { return std::malloc(size ? size : 1); }

TAVOLIN_EXPORT(tavolin_free) void tavolin_free(void* p) { std::free(p); }

// Length in bytes of the JSON text last returned.
TAVOLIN_EXPORT(tavolin_result_size) std::size_t tavolin_result_size() { return result.size(); }

// Replaces the attenuation table with the content of an "Mus2018.dat"; on failure the table in
// use stays as it was. `name` names the file in the error message.
TAVOLIN_EXPORT(tavolin_load_attenuation)
const char* tavolin_load_attenuation(const char* text, std::size_t size, const char* name, std::size_t nameSize)
{
    AttenuationTables parsed;
    const auto error = ParseAttenuationFile(View(text, size), std::string(View(name, nameSize)), parsed);
    if (!error)
        tables.attenuation = parsed;
    return LoadResult(error);
}

// The same for the tube output table ("default-output.op").
TAVOLIN_EXPORT(tavolin_load_output)
const char* tavolin_load_output(const char* text, std::size_t size, const char* name, std::size_t nameSize)
{
    OutputTables parsed;
    const auto error = ParseOutputFile(View(text, size), std::string(View(name, nameSize)), parsed);
    if (!error)
        tables.output = parsed;
    return LoadResult(error);
}

// The text-to-number rule of the input boxes.
TAVOLIN_EXPORT(tavolin_text_to_number) double tavolin_text_to_number(const char* text, std::size_t size)
{
    return TextToNumber(View(text, size));
}

// The measured-exposure dialog's OK: the exposure in C/kg for unit 1 (C/kg), 2 (R) or 3 (Gy of
// air kerma), or NaN when the entry is not accepted.
TAVOLIN_EXPORT(tavolin_measured_exposure)
double tavolin_measured_exposure(const char* text, std::size_t size, int unit)
{
    const MeasuredUnit u = unit == 2 ? MeasuredUnit::Roentgen
                           : unit == 3 ? MeasuredUnit::GrayAirKerma
                                       : MeasuredUnit::CoulombPerKg;
    const auto exposure = MeasuredExposure(View(text, size), u);
    return exposure ? *exposure : std::nan("");
}

// The texts of Text1..Text6 from (pointer, length) pairs in that order.
BoxTexts ReadBoxes(const std::uint32_t* boxes)
{
    BoxTexts texts;
    for (std::size_t k = 0; k < kTextBoxCount; ++k)
        texts[k] = std::string(
            View(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(boxes[2 * k])), boxes[2 * k + 1]));
    return texts;
}

// One press of OK. `boxes` holds (pointer, length) of the texts of Text1..Text6 in that order.
// The JSON gives the warnings in the order shown (a refusal's message last), each correction
// with its box, the boxes after correction, and on success the spectrum (index 0..300), the
// exposure at 1 m, FilterCorrection, SpectrumPeak, the five quantities and labels, the beam
// quality of the spectrum and the inputs of this OK as a person reads them, a line each.
TAVOLIN_EXPORT(tavolin_ok)
const char* tavolin_ok(const std::uint32_t* boxes, int rectifierType, int exposureSource, double exposureAt1m)
{
    OkInputs request;
    request.texts = ReadBoxes(boxes);
    request.rectifierType = rectifierType;
    request.exposureSource = exposureSource;
    request.exposureAt1m = exposureAt1m;
    const OkOutcome r = ComputeOk(request, tables);

    std::string j = "{\"warnings\":[";
    for (std::size_t k = 0; k < r.warnings.size(); ++k)
        j += (k ? "," : "") + Json(r.warnings[k]);
    j += "],\"corrections\":[";
    for (std::size_t k = 0; k < r.corrections.size(); ++k) {
        const InputCorrection& c = r.corrections[k];
        j += std::string(k ? "," : "") + "{\"box\":\"" + BoxName(c.box) + "\",\"warning\":" + Json(c.warning) +
             ",\"text\":" + Json(c.text) + "}";
    }
    j += "],\"texts\":{";
    for (std::size_t k = 0; k < kTextBoxCount; ++k)
        j += std::string(k ? "," : "") + "\"" + BoxName(static_cast<TextBox>(k)) + "\":" + Json(r.texts[k]);
    j += "}";
    if (r.refusal) {
        j += ",\"refusal\":" + Json(r.refusal->message) + "}";
        return Return(std::move(j));
    }
    j += ",\"refusal\":null,\"exposure_at_1m\":" + Json(r.exposureAt1m) +
         ",\"filter_correction\":" + Json(r.spectrum.filterCorrection) +
         ",\"spectrum_peak\":" + Json(r.spectrum.peak) + ",\"quantities\":{";
    for (const ResultField& f : kResultFields)
        j += std::string(f.label == kResultFields[0].label ? "" : ",") + "\"" + LabelName(f.label) +
             "\":" + Json(r.quantities.*f.value);
    j += "},\"labels\":{";
    for (const ResultField& f : kResultFields)
        j += std::string(f.label == kResultFields[0].label ? "" : ",") + "\"" + LabelName(f.label) +
             "\":" + Json(r.labels[Index(f.label)]);
    j += "},\"beam_quality\":" + BeamQualityJson(r.quality);
    j += ",\"conditions\":" + Json(DescribeConditions(r.ComputedFrom()));
    j += ",\"spectrum\":[";
    for (int i = 0; i <= kBinCount; ++i)
        j += (i ? "," : "") + Json(r.spectrum.spectrum[i]);
    j += "]}";
    return Return(std::move(j));
}

// The spectrum CSV as the desktop program saves it: comment lines naming the OK that produced
// the spectrum, then the table. `grid` holds 301 doubles (index 0..300); `boxes` the texts of
// that OK after correction, as tavolin_ok takes them; `entry` the measured value as typed with
// its unit ("2 R"), empty for the output table; `quantities` the five results by label,
// Label17..Label21.
TAVOLIN_EXPORT(tavolin_spectrum_csv)
const char* tavolin_spectrum_csv(const double* grid, const std::uint32_t* boxes, int rectifierType, int exposureSource,
                                 double exposureAt1m, const char* entry, std::size_t entrySize, const double* quantities)
{
    Grid spectrum{};
    for (int i = 0; i <= kBinCount; ++i)
        spectrum[i] = grid[i];
    OkRecord p;
    p.from.texts = ReadBoxes(boxes);
    p.from.rectifierType = rectifierType;
    p.from.exposureSource = exposureSource;
    p.from.exposureAt1m = exposureAt1m;
    // The page hands the entry as the dialog showed it, "2 R": the text, a space, the unit.
    const std::string shown(View(entry, entrySize));
    const std::size_t space = shown.rfind(' ');
    if (space != std::string::npos) {
        if (const auto unit = ParseMeasuredUnit(std::string_view(shown).substr(space + 1))) {
            p.from.measured = shown.substr(0, space);
            p.from.unit = *unit;
        }
    }
    p.quantities.fluence = quantities[Index(ResultLabel::Label17)];
    p.quantities.energyFluence = quantities[Index(ResultLabel::Label18)];
    p.quantities.airKerma = quantities[Index(ResultLabel::Label19)];
    p.quantities.exposure = quantities[Index(ResultLabel::Label20)];
    p.quantities.waterDose = quantities[Index(ResultLabel::Label21)];
    return Return(SpectrumCsvComments(p) + SpectrumCsv(spectrum));
}

// A value in the result format "0.00E+00", as the labels and the exposure at 1 m show it.
TAVOLIN_EXPORT(tavolin_format_result) const char* tavolin_format_result(double value)
{
    return Return(FormatResult(value));
}

// The five results for a spreadsheet, from the label texts (pointer, length) of Label17..Label21:
// two tab-separated rows, captions with units and the values.
TAVOLIN_EXPORT(tavolin_results_tsv) const char* tavolin_results_tsv(const std::uint32_t* labels)
{
    std::array<std::string, kResultLabelCount> texts;
    for (std::size_t k = 0; k < kResultLabelCount; ++k)
        texts[k] = std::string(
            View(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(labels[2 * k])), labels[2 * k + 1]));
    return Return(ResultsTsv(texts));
}

// The five results in the window's order, left to right: label, key, caption and unit.
TAVOLIN_EXPORT(tavolin_result_fields) const char* tavolin_result_fields()
{
    std::string j = "[";
    for (const ResultField& f : kResultFields)
        j += std::string(f.label == kResultFields[0].label ? "" : ",") + "{\"label\":\"" + LabelName(f.label) +
             "\",\"key\":" + Json(f.key) + ",\"caption\":" + Json(f.caption) + ",\"unit\":" + Json(f.unit) + "}";
    return Return(j + "]");
}

// The texts of the six boxes at start-up and after a reset.
TAVOLIN_EXPORT(tavolin_default_texts) const char* tavolin_default_texts()
{
    const BoxTexts texts = DefaultBoxTexts();
    std::string j = "{";
    for (std::size_t k = 0; k < kTextBoxCount; ++k)
        j += std::string(k ? "," : "") + "\"" + BoxName(static_cast<TextBox>(k)) + "\":" + Json(texts[k]);
    return Return(j + "}");
}

// The SHA-256 of a data file's bytes as 64 hex digits, as tavolin-calc's JSON names the files
// it read: the page's print record gives it for the files in use.
TAVOLIN_EXPORT(tavolin_sha256) const char* tavolin_sha256(const char* data, std::size_t size)
{
    return Return(Sha256Hex(View(data, size)));
}

// The program's version.
TAVOLIN_EXPORT(tavolin_version) const char* tavolin_version() { return Return(kVersion); }

// The entrance-dose dialog's inputs and figures as the core names them: key, caption, unit and
// the default text of each input; key, caption and unit of each figure.
TAVOLIN_EXPORT(tavolin_patient_fields) const char* tavolin_patient_fields()
{
    std::string j = "{\"inputs\":[";
    for (std::size_t k = 0; k < kPatientInputFields.size(); ++k) {
        const PatientInputField& f = kPatientInputFields[k];
        j += std::string(k ? "," : "") + "{\"key\":" + Json(f.key) + ",\"caption\":" + Json(f.ja) +
             ",\"unit\":" + Json(f.unit) + ",\"default\":" + Json(f.defaultText) + "}";
    }
    j += "],\"figures\":[";
    for (std::size_t k = 0; k < kPatientFigures.size(); ++k) {
        const PatientFigure& f = kPatientFigures[k];
        j += std::string(k ? "," : "") + "{\"key\":" + Json(f.key) + ",\"caption\":" + Json(f.ja) +
             ",\"unit\":" + Json(f.unit) + "}";
    }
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
    EntranceDoseEntries e;
    for (std::size_t k = 0; k < e.size(); ++k)
        e[k] = std::string(
            View(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(entries[2 * k])), entries[2 * k + 1]));
    const EntranceDoseView v = ComputeEntranceDoseView(request, e, tables);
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
