#include "batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "csv.h"
#include "exportcommands.h"
#include "parallelrows.h"
#include "report.h"
#include "resultformat.h"
#include "spectrumexport.h"

namespace tavolin {

namespace {

// The columns a batch file may have: the inputs, then the options that are not inputs. The
// entrance dose's inputs are columns of the output only when `entrance` (a column of the file
// or an option of the command line gives one).
std::vector<std::string> InputColumns(bool entrance = true)
{
    std::vector<std::string> columns;
    for (const InputField& f : kInputFields)
        if (entrance || f.place == InputPlace::MainWindow)
            columns.emplace_back(f.key);
    for (const char* c : {"rectifier", "measured", "unit"})
        columns.emplace_back(c);
    return columns;
}

// The figures of the CSV output, in order: the exposure source, the results (each row's labels
// follow them), the beam quality, and with `entrance` the entrance dose.
std::vector<Figure> CsvFigures(bool entrance)
{
    std::vector<Figure> figures;
    for (const FigureKind kind :
         {FigureKind::Source, FigureKind::Result, FigureKind::BeamQuality, FigureKind::EntranceDose})
        for (const FigureField& f : kFigures)
            if (f.kind == kind && (entrance || kind != FigureKind::EntranceDose))
                figures.push_back(f.figure);
    return figures;
}

// The columns of the CSV output: the row, its inputs, the corrections, the values and labels
// of the results, the beam quality and the refusal.
std::vector<std::string> OutputColumns(bool entrance)
{
    std::vector<std::string> columns{"row"};
    for (const std::string& c : InputColumns(entrance))
        columns.push_back(c);
    for (const char* c : {"corrected_kv", "corrected_inherent", "warnings"})
        columns.emplace_back(c);
    for (const Figure figure : CsvFigures(entrance)) {
        columns.emplace_back(FigureOf(figure).key);
        if (figure == kResultFields.back().figure)
            for (const ResultField& f : kResultFields)
                columns.emplace_back(f.labelColumn);
    }
    // The English texts and the codes of the warnings and the error come last, so that the
    // columns before them stay where they were.
    for (const char* c : {"error", "warnings_en", "warning_codes", "error_en", "error_code"})
        columns.emplace_back(c);
    return columns;
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The input columns of a row as it stands in the file, in the order of InputColumns: what a
// malformed row echoes. A column the file does not have is the default's.
std::vector<std::string> EchoedInputs(const std::map<std::string, std::size_t>& columns, const CsvRecord& record,
                                      const CalcOptions& defaults, bool entrance)
{
    std::vector<std::string> echo;
    for (const InputField& f : kInputFields)
        if (entrance || f.place == InputPlace::MainWindow)
            echo.push_back(defaults.inputs.texts[Index(f.box)]);
    echo.push_back(RectifierText(defaults.inputs.rectifierType));
    echo.push_back(defaults.inputs.measured.value_or(""));
    echo.push_back(UnitText(defaults.inputs.unit));
    const std::vector<std::string> names = InputColumns(entrance);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const auto it = columns.find(names[k]);
        if (it != columns.end())
            echo[k] = it->second < record.fields.size() ? record.fields[it->second] : "";
    }
    return echo;
}

// Applies one row to the defaults; false with the reason for a malformed row.
bool RowOptions(const std::map<std::string, std::size_t>& columns, const CsvRecord& record,
                const CalcOptions& defaults, CalcOptions& o, std::optional<Message>& error)
{
    o = defaults;
    const std::string line = std::to_string(record.line);
    if (record.fields.size() != columns.size()) {
        error = Message(MessageCode::RowColumnCount, {Arg("line", line), Arg("count", std::to_string(record.fields.size())),
                                                      Arg("expected", std::to_string(columns.size()))});
        return false;
    }
    for (const auto& [name, index] : columns) {
        const std::string& v = record.fields[index];
        const InputField* box = nullptr;
        for (const InputField& f : kInputFields)
            if (name == f.key)
                box = &f;
        if (box)
            o.inputs.texts[Index(box->box)] = v;
        else if (name == "measured") {
            if (Trim(v).empty())
                o.inputs.measured = defaults.inputs.measured;
            else
                o.inputs.measured = v;
        } else if (name == "rectifier") {
            if (!Trim(v).empty() && !ParseRectifier(Trim(v), o.inputs.rectifierType)) {
                error = Message(MessageCode::RowBadRectifier, {Arg("line", line), QuotedArg("text", v)});
                return false;
            }
        } else if (name == "unit") {
            if (!Trim(v).empty() && !ParseUnit(Trim(v), o.inputs.unit)) {
                error = Message(MessageCode::RowBadUnit,
                                {Arg("line", line), Arg("units", MeasuredUnitNames(", ")), QuotedArg("text", v)});
                return false;
            }
        }
    }
    return true;
}

std::string Joined(const std::vector<Message>& messages, std::string (*text)(const Message&), const char* separator)
{
    std::string s;
    for (std::size_t k = 0; k < messages.size(); ++k)
        s += (k ? separator : "") + text(messages[k]);
    return s;
}

std::string JapaneseOf(const Message& m) { return m.Japanese(); }
std::string EnglishOf(const Message& m) { return m.English(); }
std::string CodeOf(const Message& m) { return std::string(m.Key()); }

void WriteCsvRow(std::ostream& out, const std::vector<std::string>& fields)
{
    for (std::size_t k = 0; k < fields.size(); ++k)
        out << (k ? "," : "") << fields[k];
    out << "\r\n";
}

// One output row, its fields already written as CSV. `inputs` are the row's input columns,
// `error` why it gives no result.
std::vector<std::string> CsvRow(int row, const std::vector<std::string>& inputs, const OkOutcome* r,
                                const std::optional<Message>& error, bool entrance)
{
    std::vector<std::string> f{std::to_string(row)};
    for (const std::string& text : inputs)
        f.push_back(CsvTextField(text));
    const std::string correctedKv = r ? r->texts[Index(TextBox::Text1)] : "";
    const std::string correctedInherent = r ? r->texts[Index(TextBox::Text2)] : "";
    f.push_back(CsvTextField(correctedKv));
    f.push_back(CsvTextField(correctedInherent));
    // The OK's warnings, then the entrance dose's.
    std::vector<Message> warnings = r ? r->warnings : std::vector<Message>{};
    if (r && r->entrance && r->entrance->dose)
        warnings.insert(warnings.end(), r->entrance->dose->warnings.begin(), r->entrance->dose->warnings.end());
    f.push_back(CsvTextField(Joined(warnings, JapaneseOf, "; ")));
    const auto finish = [&] {
        f.push_back(error ? CsvTextField(error->Japanese()) : "");
        f.push_back(CsvTextField(Joined(warnings, EnglishOf, "; ")));
        f.push_back(CsvField(Joined(warnings, CodeOf, ";")));
        f.push_back(error ? CsvTextField(error->English()) : "");
        f.push_back(error ? CsvField(error->Key()) : "");
        return f;
    };
    if (!r || !r->Computed() || error) {
        f.resize(OutputColumns(entrance).size() - 5);
        return finish();
    }
    for (const Figure figure : CsvFigures(entrance)) {
        const std::optional<double> v = FigureValue(*r, figure);
        f.push_back(v ? FormatShortest(*v) : "");
        if (figure == kResultFields.back().figure)
            for (const ResultField& field : kResultFields)
                f.push_back(r->labels[Index(field.label)]);
    }
    return finish();
}

// The inputs of a row as the CSV output's input columns show them.
std::vector<std::string> InputTexts(const OkInputs& o, bool entrance)
{
    std::vector<std::string> inputs;
    for (const InputField& field : kInputFields)
        if (entrance || field.place == InputPlace::MainWindow)
            inputs.push_back(o.texts[Index(field.box)]);
    inputs.push_back(RectifierText(o.rectifierType));
    inputs.push_back(o.measured.value_or(""));
    inputs.push_back(UnitText(o.unit));
    return inputs;
}

// A malformed row's inputs as a JSON object: each column's text as the row holds it.
std::string EchoJson(const std::vector<std::string>& echo, bool entrance)
{
    const std::vector<std::string> names = InputColumns(entrance);
    std::string j = "{";
    for (std::size_t k = 0; k < names.size(); ++k)
        j += (k ? ",\"" : "\"") + names[k] + "\":" + JsonString(echo[k]);
    return j + "}";
}

std::string WarningsJson(const std::vector<Message>& warnings)
{
    std::string j = "[";
    for (std::size_t k = 0; k < warnings.size(); ++k)
        j += (k ? "," : "") + MessageJson(warnings[k]);
    return j + "]";
}

// The output of one row: a CSV row or a JSON line. `refused` is set for a row that was
// refused or could not be read; `notWritten` holds its message besides when the row's export
// file could not be written. Touches nothing shared, so rows may run on any thread.
std::string RowOutput(const std::map<std::string, std::size_t>& columns, const CsvRecord& record, int row,
                      std::size_t rows, const CalcOptions& defaults, const FoundDataFiles& data, bool entrance,
                      bool& refused, std::optional<Message>& notWritten)
{
    std::ostringstream out;
    CalcOptions o;
    std::optional<Message> rowError;
    if (!RowOptions(columns, record, defaults, o, rowError)) {
        refused = true;
        const std::vector<std::string> echo = EchoedInputs(columns, record, defaults, entrance);
        if (defaults.json)
            out << "{\"row\":" << row << ",\"line\":" << record.line << ",\"inputs\":" << EchoJson(echo, entrance)
                << ",\"error\":" << MessageJson(*rowError) << ",\"warnings\":[]}\n";
        else
            WriteCsvRow(out, CsvRow(row, echo, nullptr, rowError, entrance));
        return std::move(out).str();
    }
    OkInputs in = o.inputs;
    in.AcceptMeasured();
    const OkOutcome r = ComputeOk(in, data.files);
    std::optional<Message> refusal;
    if (!r.Computed())
        refusal = r.refusal->message;
    else if (r.entrance && !r.entrance->dose)
        refusal = r.entrance->refusal;
    // Each computed row's spectrum goes to a file of its own, named by the row.
    if (r.Computed() && defaults.exportFormat) {
        refusal = WriteSpectrumExport(*defaults.exportFormat, RowFileName(*defaults.exportFile, row, rows), r, data);
        if (refusal && refusal->Code() == MessageCode::FileNotWritten)
            notWritten = refusal;
    }
    refused = refusal.has_value();
    if (defaults.json) {
        out << "{\"row\":" << row << ",\"line\":" << record.line << ",\"inputs\":" << InputsJson(o.inputs)
            << ",\"error\":" << (refusal ? MessageJson(*refusal) : "null");
        if (r.Computed()) {
            const std::string body = ReportJson(r, data);
            out << "," << body.substr(1) << '\n';
        } else {
            out << ",\"warnings\":" << WarningsJson(r.warnings) << "}\n";
        }
    } else {
        WriteCsvRow(out, CsvRow(row, InputTexts(o.inputs, entrance), &r, refusal, entrance));
    }
    return std::move(out).str();
}

}  // namespace

namespace {

// The rows of `reader` after its header, computed in batches of at most `window` rows (and
// about 8 MiB of input), each batch on the threads and written in input order, so that the
// output does not depend on the number of threads and the memory held stays bounded.
int RunRows(CsvReader& reader, std::size_t rows, const CalcOptions& defaults, const FoundDataFiles& data,
            std::ostream& out, std::ostream& err)
{
    CsvRecord header;
    switch (reader.Next(header)) {
    case CsvReader::Status::Error:
        err << "tavolin-calc: --batch: " << reader.Error() << '\n';
        return 2;
    case CsvReader::Status::End:
        err << "tavolin-calc: --batch: " << Message(MessageCode::BatchNoHeader).Japanese() << '\n';
        return 2;
    case CsvReader::Status::Record:
        break;
    }
    std::map<std::string, std::size_t> columns;
    for (std::size_t k = 0; k < header.fields.size(); ++k) {
        const std::string name = Trim(header.fields[k]);
        const std::vector<std::string> known = InputColumns();
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            std::string list;
            for (const std::string& c : known)
                list += (list.empty() ? "" : ", ") + c;
            err << "tavolin-calc: --batch: "
                << Message(MessageCode::BatchUnknownColumn, {QuotedArg("text", name), Arg("columns", list)}).Japanese()
                << '\n';
            return 2;
        }
        if (!columns.emplace(name, k).second) {
            err << "tavolin-calc: --batch: " << Message(MessageCode::BatchColumnTwice, {QuotedArg("text", name)}).Japanese()
                << '\n';
            return 2;
        }
    }

    // The entrance dose's columns are in the output when the file or the command line gives one
    // of its inputs.
    bool entrance = HasEntranceInputs(defaults.inputs.texts);
    for (const InputField& f : kInputFields)
        entrance = entrance || (f.place == InputPlace::EntranceDose && columns.count(std::string(f.key)));

    const auto written = [&] {
        if (out.flush())
            return true;
        const int error = errno;
        err << "tavolin-calc: "
            << Message(MessageCode::BatchOutputNotWritten, {Arg("reason", std::strerror(error))}).Japanese() << '\n';
        return false;
    };
    if (!defaults.json) {
        std::vector<std::string> names;
        for (const std::string& c : OutputColumns(entrance))
            names.push_back(CsvField(c));
        WriteCsvRow(out, names);
        if (!written())
            return 4;
    }
    struct RowText {
        std::string text;
        bool refused = false;
        std::optional<Message> notWritten;
    };
    const int jobs = std::max(1, defaults.jobs);
    const std::size_t window = 64 * static_cast<std::size_t>(jobs);
    constexpr std::size_t kBatchBytes = 8 * 1024 * 1024;
    int status = 0;
    std::size_t row = 0;
    std::vector<CsvRecord> batch;
    for (bool end = false; !end;) {
        batch.clear();
        std::size_t bytes = 0;
        while (batch.size() < window && bytes < kBatchBytes) {
            CsvRecord record;
            const CsvReader::Status s = reader.Next(record);
            if (s == CsvReader::Status::Error) {
                err << "tavolin-calc: --batch: " << reader.Error() << '\n';
                return 2;
            }
            if (s == CsvReader::Status::End) {
                end = true;
                break;
            }
            for (const std::string& f : record.fields)
                bytes += f.size() + 1;
            batch.push_back(std::move(record));
        }
        const std::size_t first = row + 1;
        bool failed = false;
        ForEachRowInOrder(
            0, batch.size(), jobs, window,
            [&](std::size_t n) {
                RowText r;
                r.text = RowOutput(columns, batch[n], static_cast<int>(first + n), rows, defaults, data, entrance,
                                   r.refused, r.notWritten);
                return r;
            },
            [&](std::size_t, RowText r) {
                if (failed)
                    return;
                out << r.text;
                // A file that could not be written outweighs a refused row: the run's output is not whole.
                if (r.notWritten) {
                    err << "tavolin-calc: " << r.notWritten->Japanese() << '\n';
                    status = 4;
                }
                else if (r.refused && status == 0)
                    status = 3;
                failed = !out;
            });
        row += batch.size();
        if (failed) {
            written();
            return 4;
        }
        if (!written())
            return 4;
    }
    return status;
}

// The rows of a file after its header (for names of export files that hold the row count),
// read through once before any is computed so that a file that is not CSV gives no output at
// all; or the reason it is not.
std::optional<std::string> CountRows(CsvReader& reader, std::size_t& rows)
{
    std::size_t n = 0;
    CsvRecord record;
    for (;;) {
        switch (reader.Next(record)) {
        case CsvReader::Status::Record:
            ++n;
            continue;
        case CsvReader::Status::Error:
            return reader.Error();
        case CsvReader::Status::End:
            rows = n > 0 ? n - 1 : 0;
            return std::nullopt;
        }
    }
}

}  // namespace

int RunBatch(std::string_view csvText, const CalcOptions& defaults, const FoundDataFiles& data, std::ostream& out,
             std::ostream& err)
{
    CsvReader counter(csvText);
    std::size_t rows = 0;
    if (const auto error = CountRows(counter, rows)) {
        err << "tavolin-calc: --batch: " << *error << '\n';
        return 2;
    }
    CsvReader reader(csvText);
    return RunRows(reader, rows, defaults, data, out, err);
}

int RunBatchFile(const std::string& path, const CalcOptions& defaults, const FoundDataFiles& data, std::ostream& out,
                 std::ostream& err)
{
    std::error_code ec;
    const auto cannotRead = [&](const std::string& why) {
        err << "tavolin-calc: "
            << Message(MessageCode::FileNotRead, {Arg("option", "--batch"), QuotedArg("file", path, 200), Arg("reason", why)})
                   .Japanese()
            << '\n';
        return 2;
    };
    if (std::filesystem::is_directory(path, ec))
        return cannotRead(Message(MessageCode::FileIsDirectory).Japanese());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return cannotRead(Message(MessageCode::FileCannotOpen).Japanese());
    // A file is read through once first, unless it is a pipe or a device that cannot be read
    // twice: its errors then come after the rows before them.
    std::size_t rows = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        CsvReader counter(fd);
        const auto error = CountRows(counter, rows);
        if (error || ::lseek(fd, 0, SEEK_SET) != 0) {
            ::close(fd);
            err << "tavolin-calc: --batch: " << (error ? *error : std::string(std::strerror(errno))) << '\n';
            return 2;
        }
    }
    CsvReader reader(fd);
    const int status = RunRows(reader, rows, defaults, data, out, err);
    ::close(fd);
    return status;
}

}  // namespace tavolin
