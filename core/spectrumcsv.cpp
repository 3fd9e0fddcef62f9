/*
 * Writes the outcome of one OK as plain text: the spectrum table, the comment lines that go above
 * it, a tab-separated pair of rows with the results, and a readable list of the inputs. The
 * functions keep no state and none calls another, so a caller joins the comment lines and the
 * table itself. What they share is the field tables, which fix the order, captions and units of
 * what is written.
 */
#include "spectrumcsv.h"

#include "layouttable.h"
#include "resultformat.h"
#include "version.h"

namespace tavolin {

std::string SpectrumCsv(const Grid& spectrum)
{
    std::string csv = "energy_keV,relative_fluence\n";
    for (int i = 1; i <= kBinCount; ++i)
        csv += FormatShortest(BinEnergy(i)) + ',' + FormatShortest(spectrum[i]) + '\n';
    return csv;
}

std::string SpectrumCsvComments(const OkRecord& record)
{
    const OkInputs& p = record.from;
    // A comment line holds no line break, whatever a box held.
    const auto oneLine = [](std::string s) {
        // Each break character becomes one blank, so a box holding 100, a line break and 2 stays
        // on its line; otherwise the part after the break would lack the "# " and be read as data.
        for (char& c : s)
            if (c == '\n' || c == '\r')
                c = ' ';
        return s;
    };
    std::string c = "# Tavolin " + std::string(kVersion) + ": relative photon fluence per 0.5 keV bin at 1 m\n";
    for (const InputField& f : kInputFields)
        if (Given(f, p.texts[Index(f.box)]))
            c += "# " + std::string(f.key) + " (" + std::string(f.caption) + ") = " + oneLine(p.texts[Index(f.box)]) +
                 " " + std::string(f.unit) + "\n";
    const int type = ModelledRectifierType(p.rectifierType);
    c += "# rectifier (" + std::string(kRectifierCaption) + ") = " + std::to_string(p.rectifierType) + " " +
         std::string(kRectifierNames[type]) + "\n";
    // A source other than 1 counts as 2, so the index stays within the names even for a number
    // outside the two choices.
    const int source = p.exposureSource == 1 ? 1 : 2;
    const FigureField& from = FigureOf(Figure::ExposureSource);
    c += "# " + std::string(from.key) + " (" + std::string(from.captionJa) + ") = " + std::to_string(source) + " " +
         std::string(kExposureSourceNames[source]);
    // The line is still open here, which lets the measured text follow it; the line break that
    // begins the next figure closes it.
    if (source == 1 && p.measured)
        c += " (" + oneLine(p.MeasuredText()) + ")";
    const FigureField& at1m = FigureOf(Figure::ExposureAt1m);
    c += "\n# " + std::string(at1m.key) + " = " + FormatShortest(p.exposureAt1m) + " " + std::string(at1m.unit) + "\n";
    for (const ResultField& f : kResultFields) {
        const double v = record.quantities.*f.value;
        c += "# " + std::string(f.key) + " (" + std::string(f.caption) + ") = " + FormatShortest(v) + " " +
             std::string(f.unit) + " (" + FormatResult(v) + ")\n";
    }
    return c;
}

std::string ResultsTsv(const std::array<std::string, kResultLabelCount>& labels)
{
    std::string header, values;
    for (const ResultField& f : kResultFields) {
        const bool first = f.label == kResultFields[0].label;
        header += (first ? "" : "\t") + std::string(f.caption) + " [" + std::string(f.unit) + "]";
        values += (first ? "" : "\t") + labels[Index(f.label)];
    }
    return header + "\n" + values + "\n";
}

std::string DescribeConditions(const OkInputs& p)
{
    std::string text;
    for (const InputField& f : kInputFields)
        if (Given(f, p.texts[Index(f.box)]))
            text += std::string(f.caption) + " " + p.texts[Index(f.box)] + " " + std::string(f.unit) + "\n";
    text += std::string(kRectifierCaption) + " " +
            std::string(kRectifierNames[ModelledRectifierType(p.rectifierType)]);
    return text;
}

}  // namespace tavolin
