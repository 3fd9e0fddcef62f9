/*
 * Writes a computed spectrum to a file in a chosen format, and runs the separate command that
 * reports the beam quality of a spectrum read from a file. That command goes through its steps in
 * order: parse the arguments, load the tables, read the file, import the spectrum with the
 * attenuation data, then print text or JSON. Each step that fails ends it with a status, and
 * results go to `out` only after all of them have succeeded, so a refused file leaves `out` empty.
 */
#include "exportcommands.h"

#include "figuretable.h"
#include "jsontext.h"
#include "layouttable.h"
#include "outputfile.h"
#include "report.h"
#include "spectrumexport.h"
#include "spectrumimport.h"

namespace tavolin {

std::optional<Message> WriteSpectrumExport(const std::string& format, const std::string& path, const OkOutcome& outcome,
                                const FoundDataFiles& data)
{
    // One record per data file, attenuation first. A file without a path is still listed, with an
    // empty place.
    std::vector<DataFileRecord> files;
    for (const DataFileLocation* f : {&data.attenuation, &data.output})
        files.push_back({f->name, f->path ? f->path->string() : std::string(), f->sha256});
    // The text is built completely before WriteOutputFile is called, so a spectrum that cannot be
    // exported never touches the output path.
    const auto text = ExportSpectrum(MakeSpectrumExport(outcome, data.files, files), format);
    if (!text)
        return Message(MessageCode::ExportNothing);
    return WriteOutputFile("--export", path, *text, data);
}

bool IsBeamQualityCommand(const std::vector<std::string>& args)
{
    // Accepts both spellings, `--beam-quality-of FILE` and `--beam-quality-of=FILE`. Comparing
    // with the "=" included keeps a longer option name that merely begins the same way from
    // matching.
    for (const std::string& a : args)
        if (a == "--beam-quality-of" || a.rfind("--beam-quality-of=", 0) == 0)
            return true;
    return false;
}

namespace {

struct BeamQualityOptions {
    std::string file;
    std::optional<std::string> dataDir;
    // Factor from the file's energy unit to keV: with MeV it is 1000, so an energy of 0.06 means
    // 60 keV.
    double keVPerUnit = 1;
    // Stays empty unless --fluence is given, and is passed on to the import like that.
    std::optional<FluenceColumn> column;
    bool json = false;
};

// Fills `o` from left to right, so a repeated option takes its last value. On an error `o` may be
// partly filled and is not to be used.
std::optional<Message> ParseBeamQualityOptions(const std::vector<std::string>& args, BeamQualityOptions& o)
{
    bool haveFile = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        std::string name = args[k];
        std::optional<std::string> value;
        // Splits at the first "=" only, so a file name may itself contain one: `--data-dir=a=b`
        // gives the value a=b.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const bool takesValue =
            name == "--beam-quality-of" || name == "--data-dir" || name == "--energy-unit" || name == "--fluence";
        if (takesValue && !value) {
            if (k + 1 >= args.size())
                return Message(MessageCode::OptionNeedsValue, {Arg("option", name)});
            // Moves k past the value, so that the loop does not read it as an option. The next
            // argument is taken whatever it looks like, even when it begins with "--".
            value = args[++k];
        }
        if (name == "--beam-quality-of") {
            o.file = *value;
            haveFile = true;
        } else if (name == "--data-dir") {
            o.dataDir = *value;
        } else if (name == "--energy-unit") {
            if (*value == "keV")
                o.keVPerUnit = 1;
            else if (*value == "MeV")
                o.keVPerUnit = 1000;
            else if (*value == "eV")
                o.keVPerUnit = 0.001;
            else
                return Message(MessageCode::OptionOneOf,
                               {Arg("option", "--energy-unit"), Arg("values", "keV, MeV, eV"), QuotedArg("text", *value)});
        } else if (name == "--fluence") {
            if (*value == "per-bin")
                o.column = FluenceColumn::PerBin;
            else if (*value == "per-keV")
                o.column = FluenceColumn::PerKeV;
            else
                return Message(MessageCode::OptionEither, {Arg("option", "--fluence"), Arg("first", "per-bin"),
                                                           Arg("second", "per-keV"), QuotedArg("text", *value)});
        } else if (name == "--json" && !value) {
            o.json = true;
        } else {
            // args[k] is still the argument as typed here, since k moves on only for options that
            // take a value; the message thus shows any "=" part too.
            return Message(MessageCode::OptionNotWith, {Arg("command", "--beam-quality-of"), QuotedArg("text", args[k])});
        }
    }
    // A flag of its own tells an option that is absent from one given with an empty name.
    if (!haveFile)
        return Message(MessageCode::OptionNeedsValue, {Arg("option", "--beam-quality-of")});
    return std::nullopt;
}

}  // namespace

int RunBeamQualityCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                          const TableLoader& load)
{
    BeamQualityOptions o;
    if (const auto error = ParseBeamQualityOptions(args, o)) {
        err << "tavolin-calc: " << error->Japanese() << '\n'
            << Message(MessageCode::UsageHint, {Arg("help", "--help")}).Japanese() << '\n';
        return 2;
    }
    FoundDataFiles data;
    // The loader has already said why it failed, so nothing is printed here.
    if (!load(o.dataDir, data))
        return 2;
    std::string text;
    if (const auto e = ReadWholeFile(o.file, text)) {
        err << "tavolin-calc: "
            << Message(MessageCode::FileNotRead, {Arg("option", "--beam-quality-of"), QuotedArg("file", e->file, 200),
                                                  NestedArg("reason", e->reason)})
                   .Japanese()
            << '\n';
        return 2;
    }
    const ImportResult r = ImportSpectrum(text, data.files.attenuation, o.keVPerUnit, o.column);
    if (!r.imported) {
        err << "tavolin-calc: "
            << Message(MessageCode::FileRefused,
                       {Arg("option", "--beam-quality-of"), QuotedArg("file", o.file, 200), Arg("reason", r.error)})
                   .Japanese()
            << '\n';
        return 2;
    }
    const ImportedSpectrum& s = *r.imported;
    // The file was readable and the import succeeded, but the spectrum yields no beam quality.
    // That gets status 3, apart from the 2 of usage and file errors.
    if (!s.quality) {
        err << "tavolin-calc: "
            << Message(MessageCode::FileRefused, {Arg("option", "--beam-quality-of"), QuotedArg("file", o.file, 200),
                                                  NestedArg("reason", Message(MessageCode::NoHalfValueLayer))})
                   .Japanese()
            << '\n';
        return 3;
    }
    // Maps a figure to its number. Both outputs below walk kFigures and ask here, so they show the
    // same figures in the same order; a beam quality figure added to that table needs a case here,
    // or it prints as null or a dash.
    const auto value = [&s](Figure f) -> std::optional<double> {
        const BeamQuality& q = *s.quality;
        switch (f) {
        case Figure::Hvl1:
            return q.hvl1MmAl;
        case Figure::Hvl2:
            return q.hvl2MmAl;
        case Figure::Homogeneity:
            return q.homogeneity;
        case Figure::MeanEnergy:
            return q.meanEnergyKeV;
        case Figure::EffectiveEnergy:
            return q.effectiveEnergyKeV;
        default:
            return std::nullopt;
        }
    };
    // Names the column the import settled on, which is reported even when --fluence was not given.
    const char* column = s.column == FluenceColumn::PerKeV ? "per-keV" : "per-bin";
    if (o.json) {
        out << "{\"file\":" << JsonString(o.file) << ",\"points\":" << s.table.energiesKeV.size()
            << ",\"fluence\":" << JsonString(column);
        for (const FigureField& f : kFigures) {
            if (f.kind != FigureKind::BeamQuality)
                continue;
            const auto v = value(f.figure);
            // A figure without a value keeps its key and gets null, so the set of keys does not
            // depend on the spectrum.
            out << ",\"" << f.key << "\":" << (v ? JsonNumber(*v) : "null");
        }
        out << "}\n";
        return 0;
    }
    out << ControlCaptionOf("Spectrum") << " " << o.file << "（" << s.table.energiesKeV.size() << " 点, " << column << "）\n";
    for (const FigureField& f : kFigures) {
        if (f.kind != FigureKind::BeamQuality)
            continue;
        const auto v = value(f.figure);
        // The unit follows after a space only where the figure has one, so a figure without a unit
        // ends in no stray blank.
        out << f.captionJa << " " << (v ? FigureText(f, *v) + (f.unit.empty() ? "" : " " + std::string(f.unit)) : "—")
            << "\n";
    }
    return 0;
}

}  // namespace tavolin
