/*
 * Puts the dose and room calibration calculations behind Python functions. Each binding turns its
 * Python arguments into the plain structs of the calculation, runs it with the Calculator's loaded
 * tables, and turns the outcome back into dicts, lists or text. Measurements arrive through Pairs,
 * and both dose methods build their figures with DoseDict. A refused calculation becomes a
 * ValueError carrying the refusal's Japanese text, except in exam_table, where it is stored in
 * that exam's own result so the other exams still come back.
 */
#include "roomdose.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "patientdose.h"
#include "backscatter.h"
#include "calculator.h"
#include "calibration.h"
#include "examtable.h"
#include "pythonvalues.h"
#include "resultformat.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace tavolin {

namespace {

// {kv: value} or [(kv, value), ...] as pairs.
std::vector<std::pair<double, double>> Pairs(const py::object& v)
{
    // None gives an empty list, which is how qa_comparison lets a caller leave out either kind of
    // measurement. The order given is kept, and a kV repeated in a list of pairs stays as separate
    // entries.
    std::vector<std::pair<double, double>> out;
    if (v.is_none())
        return out;
    if (py::isinstance<py::dict>(v)) {
        for (auto item : py::reinterpret_borrow<py::dict>(v))
            out.emplace_back(item.first.cast<double>(), item.second.cast<double>());
        return out;
    }
    for (auto item : v) {
        // Converting each item to a tuple lets a pair be a list or another iterable, not just a
        // tuple. The size is checked before t[0] and t[1] are read.
        const py::tuple t = py::tuple(py::reinterpret_borrow<py::object>(item));
        if (t.size() != 2)
            throw py::value_error("expected (kv, value) pairs");
        out.emplace_back(t[0].cast<double>(), t[1].cast<double>());
    }
    return out;
}

// Builds the part of the result that patient_dose and exam_table share. The figure keys come from
// kFigures, so a new EntranceDose entry there appears in both, and EntranceFigureValue must have a
// value for it because the result is dereferenced unchecked. Both callers then replace "warnings"
// with their own list.
py::dict DoseDict(const PatientDose& d)
{
    py::dict out;
    for (const FigureField& f : kFigures)
        if (f.kind == FigureKind::EntranceDose)
            out[py::str(std::string(f.key))] = *EntranceFigureValue(d, f.figure);
    out["hvl1_source"] = d.hvl1Measured ? "measured" : "model";
    out["inverse_square"] = d.inverseSquare;
    out["warnings"] = JapaneseTexts(d.warnings);
    return out;
}

// Shared by room_output_table and qa_comparison, so the same measurements mean the same thing in
// both. An unknown rectifier raises here, before anything is calculated.
RoomOutputRequest OutputRequest(const py::object& measurements, double distanceCm, double totalAlMm, double cuMm,
                                const py::object& rectifier, double angle, const std::string& room,
                                const std::string& date)
{
    RoomOutputRequest r;
    r.room = room;
    r.date = date;
    r.tube = {Rectifier(rectifier), angle};
    r.totalAlMm = totalAlMm;
    r.cuMm = cuMm;
    r.distanceCm = distanceCm;
    // The caller gives uGy per mAs and the request holds Gy per mAs: 50 uGy becomes 0.00005 Gy.
    // The values stay as measured at distanceCm; that distance travels beside them in the request.
    for (const auto& [kV, uGy] : Pairs(measurements))
        r.measurements.push_back({kV, uGy * 1e-6});
    return r;
}

// None becomes an empty text instead of the word "None" that Python's str would give.
std::string Text(const py::handle& v) { return v.is_none() ? std::string() : std::string(py::str(v)); }

constexpr const char* kPatientDoseDoc = R"(The entrance dose of one exam: one OK with the box values, then

  incident air kerma = air kerma at 1 m x (100 cm / focus-skin distance)^2
  ESAK = incident air kerma x B(kV, HVL1, field side at the skin)
  ESD  = ESAK x (mu_en/rho water / mu_en/rho air, over the spectrum)

fsd        focus-skin distance, cm; or fdd (focus-detector distance, cm) and thickness (cm)
field_w, field_h  field size, cm, at the skin, or at focus distance field_at (cm)
hvl1       measured HVL1, mm Al, for B; None: the model's
The other arguments are those of compute(). Returns a dict of the figures (mGy, cm, mm Al)
with hvl1_source and warnings (outside the backscatter fit's ranges). Raises ValueError for a
geometry that gives no dose, tavolin.Refused for inputs that give no spectrum.
)";

}  // namespace

// Calculator must already be defined in the module, because its class object is fetched by name
// and extended in place.
void RegisterPatientDose(py::module_& m)
{
    m.def("backscatter_factor",
          [](double kv, double hvl1, double side) {
              const BackscatterFactor b = ComputeBackscatter(kv, hvl1, side);
              return py::dict("value"_a = b.value, "side_used_cm"_a = b.sideUsedCm, "warnings"_a = JapaneseTexts(b.warnings));
          },
          "Backscatter factor B at kV, HVL1 (mm Al) and the side of a square field at the skin (cm): the fit of "
          "Benmakhlouf, Fransson and Andreo (Phys. Med. Biol. 58:247, 2013, eq. 8) at 5, 10, 20, 25 and 35 cm, "
          "linear in the side between them, held at 5 or 35 cm outside with a warning; outside 50-150 kV and the "
          "HVL1 span of the fit's beams, extrapolated with a warning. Returns {value, side_used_cm, warnings}.",
          "kv"_a, "hvl1_mm_al"_a, "field_side_cm"_a);

    // Wrapping the existing class object adds methods to it; declaring a new class_ for Calculator
    // would try to register the C++ type a second time, which pybind11 refuses.
    auto calculator = py::reinterpret_borrow<py::class_<Calculator>>(m.attr("Calculator"));
    calculator
        .def("fit_filtration",
             [](const Calculator& c, const py::object& hvl, const py::object& rectifier, double angle, double cu) {
                 std::vector<HvlMeasurement> ms;
                 for (const auto& [kV, h] : Pairs(hvl))
                     ms.push_back({kV, h});
                 // The outcome holds either a fit or a refusal, so the refusal is read only after
                 // the fit is found to be absent, and the fit only after that check has passed.
                 const FiltrationFitOutcome fit = FitFiltrationToHvl(ms, {Rectifier(rectifier), angle}, cu, c.Tables());
                 if (!fit.fit)
                     throw py::value_error(fit.refusal->Japanese());
                 py::list residuals;
                 for (const HvlResidual& r : fit.fit->residuals)
                     residuals.append(py::dict("kv"_a = r.kVp, "measured_mm_al"_a = r.measuredMmAl,
                                               "model_mm_al"_a = r.modelMmAl, "residual_mm_al"_a = r.residualMmAl));
                 return py::dict("total_al_mm"_a = fit.fit->totalAlMm, "cu_mm"_a = fit.fit->cuMm,
                                 "rms_residual_mm_al"_a = fit.fit->rmsResidualMmAl, "residuals"_a = residuals);
             },
             "The total aluminium filtration, mm (the inherent box's meaning), that makes the model's HVL1 equal "
             "the measured ones ({kv: hvl1_mm_al} or [(kv, hvl1), ...]; several: least squares), with the given "
             "added copper (mm). Returns {total_al_mm, cu_mm, rms_residual_mm_al, residuals: [{kv, measured_mm_al, "
             "model_mm_al, residual_mm_al}]}. Raises ValueError for an HVL1 no filtration gives.",
             py::kw_only(), "hvl"_a, "rectifier"_a = "constant", "angle"_a = 12.0, "cu"_a = 0.0)
        .def("room_output_table",
             [](const Calculator& c, const py::object& measurements, double distance, double al, double cu,
                const py::object& rectifier, double angle, const std::string& room, const std::string& date) {
                 // Returns the table as text. Nothing is written to disk and this Calculator keeps
                 // the tables it has; the new output takes effect once the text is saved and
                 // loaded.
                 const RoomOutputOutcome made =
                     MakeRoomOutputTable(OutputRequest(measurements, distance, al, cu, rectifier, angle, room, date),
                                         c.Tables());
                 if (!made.table)
                     throw py::value_error(made.refusal->Japanese());
                 return made.table->text;
             },
             "The text of this room's default-output.op from air kerma per mAs measured free in air "
             "({kv: uGy_per_mAs}) at `distance` cm with the total filtration al (mm Al) and cu (mm). Write it as "
             "default-output.op in a data directory (Calculator(data_dir=...)) or the working directory.",
             py::kw_only(), "measurements"_a, "distance"_a = 100.0, "al"_a = 2.5, "cu"_a = 0.0,
             "rectifier"_a = "constant", "angle"_a = 12.0, "room"_a = "", "date"_a = "")
        .def("qa_comparison",
             [](const Calculator& c, const py::object& hvl, const py::object& output, double distance, double al,
                double cu, const py::object& rectifier, double angle) {
                 std::vector<HvlMeasurement> hs;
                 for (const auto& [kV, h] : Pairs(hvl))
                     hs.push_back({kV, h});
                 // The same al and cu go in twice, once for the HVL comparison and once inside the
                 // output request, so both halves describe one filtration. Room and date stay
                 // empty since neither is part of what is returned.
                 const QaComparison qa = CompareRoomWithModel(
                     hs, al, cu, OutputRequest(output, distance, al, cu, rectifier, angle, "", ""), c.Tables());
                 // The comparison lists are plain vectors, not optionals, so the refusal is what
                 // tells a failed comparison from one that had nothing to compare. It has to be
                 // tested before the lists are used.
                 if (qa.refusal)
                     throw py::value_error(qa.refusal->Japanese());
                 py::list h, o;
                 for (const HvlComparison& x : qa.hvl)
                     h.append(py::dict("kv"_a = x.kVp, "measured_mm_al"_a = x.measuredMmAl, "model_mm_al"_a = x.modelMmAl,
                                       "delta_percent"_a = x.deltaPercent));
                 for (const OutputComparison& x : qa.output)
                     o.append(py::dict("kv"_a = x.kVp, "measured_c_per_kg_per_mas"_a = x.measuredCPerKgPerMAs,
                                       "typical_c_per_kg_per_mas"_a = x.typicalCPerKgPerMAs, "ratio"_a = x.ratio));
                 return py::dict("hvl"_a = h, "output"_a = o);
             },
             "The model's HVL1 at the stated filtration against each measured one (delta_percent = (model - "
             "measured) / measured x 100), and each measured output (uGy/mAs at `distance` cm) against the "
             "loaded output table at the same filtration (ratio).",
             py::kw_only(), "hvl"_a = py::none(), "output"_a = py::none(), "distance"_a = 100.0, "al"_a = 2.5,
             "cu"_a = 0.0, "rectifier"_a = "constant", "angle"_a = 12.0)
        .def("patient_dose",
             [](const Calculator& c, const py::kwargs& kw) {
                 // The dose is normally worked out along with the rest of the OK. The function
                 // name is passed so that the keyword handling knows which call it serves.
                 const OkOutcome ok = c.ComputeOutcome(KeywordArguments(kw, "patient_dose"));
                 // Without any entrance-dose input the dose's own refusal says what is missing.
                 const PatientDoseOutcome d =
                     ok.entrance ? *ok.entrance
                                 : ComputePatientDose(ok.settings.kVp, ok.quantities.airKerma, ok.spectrum.spectrum,
                                                      ok.quality ? ok.quality->hvl1MmAl : 0, GeometryOf(ok.inputs.texts),
                                                      c.Tables().attenuation);
                 if (!d.dose)
                     throw py::value_error(d.refusal->Japanese());
                 py::dict out = DoseDict(*d.dose);
                 // DoseDict has put in only the dose's warnings. They are replaced by the joined
                 // list, those of the calculation first, so a warning about the box values is not
                 // lost.
                 out["warnings"] = [&] {
                     std::vector<std::string> w = JapaneseTexts(ok.warnings);
                     const std::vector<std::string> dose = JapaneseTexts(d.dose->warnings);
                     w.insert(w.end(), dose.begin(), dose.end());
                     return w;
                 }();
                 return out;
             },
             (std::string(kPatientDoseDoc) + "\nKeywords: " + KeywordSignature() + ".\n").c_str())
        .def("exam_table",
             [](const Calculator& c, const py::object& exams, const py::object& drl, const py::object& report,
                const std::string& date) {
                 std::vector<ExamRow> rows;
                 int line = 1;
                 for (auto item : exams) {
                     ExamRow row;
                     row.line = ++line;
                     // Each exam must be a dict, as the cast does not convert. All exams are read
                     // before any is computed, so a number BoxText refuses, such as NaN, raises
                     // for the whole call instead of becoming one exam's error.
                     for (auto kv : py::reinterpret_borrow<py::dict>(item)) {
                         // A None field is left out of the row altogether. A str is passed on
                         // unchanged, so "80" stays "80", while a number goes through BoxText.
                         // BoxText would raise for a bool, so that takes its str form, "True" or
                         // "False".
                         if (!kv.second.is_none())
                             row.fields[std::string(py::str(kv.first))] =
                                 py::isinstance<py::str>(kv.second) ? Text(kv.second)
                                                                    : (PyBool_Check(kv.second.ptr()) ? Text(kv.second)
                                                                                                     : BoxText(kv.second, "exam"));
                     }
                     rows.push_back(row);
                 }
                 // Stays empty when no `drl` is given. Values are cast to double, so a text such
                 // as "3.0" raises here instead of being parsed.
                 std::map<std::string, double> drls;
                 if (!drl.is_none())
                     for (auto kv : py::reinterpret_borrow<py::dict>(drl))
                         drls[std::string(py::str(kv.first))] = kv.second.cast<double>();
                 const std::vector<ExamResult> results = ComputeExamTable(rows, drls, c.Tables());
                 py::list out;
                 for (const ExamResult& r : results) {
                     // An exam without a dose starts from an empty dict, so the figure keys,
                     // hvl1_source and inverse_square are absent from it. Callers should look at
                     // "error" before reading a figure.
                     py::dict d = r.dose ? DoseDict(*r.dose) : py::dict();
                     d["name"] = r.name;
                     // Replaces the list DoseDict stored with the exam's own warnings, and gives
                     // an exam without a dose the key as well.
                     d["warnings"] = JapaneseTexts(r.warnings);
                     d["error"] = r.error ? r.error->Japanese() : std::string();
                     d["drl_mgy"] = r.drlMGy ? py::object(py::float_(*r.drlMGy)) : py::object(py::none());
                     // The ratio needs both a DRL and a dose. An exam with a DRL of 3 mGy whose
                     // calculation was refused has drl_mgy 3.0 and drl_ratio None, so the unset
                     // ratio is not mistaken for a result.
                     d["drl_ratio"] = r.drlMGy && r.dose ? py::object(py::float_(r.drlRatio)) : py::object(py::none());
                     d["above_drl"] = r.aboveDrl;
                     out.append(d);
                 }
                 // The report is made from the same results as the returned list, after the whole
                 // table is computed.
                 if (!report.is_none()) {
                     ExamReportContext ctx;
                     ctx.date = date;
                     ctx.examFile = "(Python)";
                     ctx.drlFile = drl.is_none() ? "" : "(Python)";
                     // Records which data files the doses rest on, with their hashes. A file not
                     // named kOutputFileName is taken as the attenuation file, so a third kind of
                     // data file would need its own branch here.
                     for (const DataFileInUse& inUse : c.DataFiles()) {
                         const DataFileLocation& f = inUse.location;
                         if (f.name == kOutputFileName) {
                             ctx.outputFile = f.path->string();
                             ctx.outputSha256 = f.sha256;
                             ctx.outputIsShipped = IsShippedOutputTable(c.Tables().output);  // by its numbers
                             std::string text;
                             if (!ReadWholeFile(*f.path, text))
                                 ctx.outputHeader = FirstLine(text);
                         } else {
                             ctx.attenuationFile = f.path->string();
                             ctx.attenuationSha256 = f.sha256;
                         }
                     }
                     const std::string html = ExamReportHtml(results, ctx);
                     // Going through pathlib lets `report` be a str or a Path. The encoding is
                     // stated because the platform's default may be unable to hold Japanese text.
                     // An existing file is overwritten, and a failed write raises, so the computed
                     // list is then not returned.
                     py::module_::import("pathlib").attr("Path")(report).attr("write_text")(html, "encoding"_a = "utf-8");
                 }
                 return out;
             },
             "The entrance dose of every exam: `exams` is an iterable of dicts with the columns of tavolin-calc "
             "--exams (name, rectifier, kv, angle, inherent, al, cu, mas, fsd, fdd, thickness, field_w, field_h, "
             "field_at, hvl1; e.g. csv.DictReader rows), `drl` a dict exam name -> mGy compared with the ESAK. "
             "Returns one dict per exam: the figures, name, warnings, error (empty when computed), drl_mgy, "
             "drl_ratio, above_drl. With `report` (a path) also writes the printable Japanese report (HTML).",
             "exams"_a, py::kw_only(), "drl"_a = py::none(), "report"_a = py::none(), "date"_a = "");
}

}  // namespace tavolin
