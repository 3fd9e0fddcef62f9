#include "datafiles.h"

#include "fieldreader.h"
#include "inputtable.h"
#include "messages.h"
#include "physicalconstants.h"
#include "resultformat.h"
#include "shippedoutput.h"

namespace tavolin {

namespace {

// Where a field falls in a file's layout: its record and what the layout holds there.
struct FieldPlace {
    int recordLength = 0;  // numbers in the record
    int position = 0;      // 1-based place of the field in its record
    MessageArg record;    // the record, as the messages name it
    MessageArg expected;  // what the field holds
};

// A data file's layout: how many numbers it holds, and the place of each.
struct Layout {
    int count = 0;
    FieldPlace (*place)(int field) = nullptr;  // field is 1-based
    bool (*endsRecord)(int field) = nullptr;    // whether a record ends with the field
};

MessageArg Named(const char* name, std::string ja, std::string en)
{
    return MessageArg{name, en, std::move(ja), en};
}

// Mus2018.dat: 300 records of 7 numbers, record i for the bin at 0.5 i keV.
FieldPlace AttenuationPlace(int field)
{
    static const char* const kColumnsJa[] = {
        "1 列目（読み飛ばす値）",          "タングステンの線減弱係数 (1/cm)", "アルミニウムの線減弱係数 (1/cm)",
        "銅の線減弱係数 (1/cm)",           "5 列目（予備）",                  "空気の質量エネルギー吸収係数 (cm²/g)",
        "水の質量エネルギー吸収係数 (cm²/g)"};
    static const char* const kColumnsEn[] = {"column 1 (not used)",
                                             "the linear attenuation coefficient of tungsten (1/cm)",
                                             "the linear attenuation coefficient of aluminium (1/cm)",
                                             "the linear attenuation coefficient of copper (1/cm)",
                                             "column 5 (spare)",
                                             "the mass energy-absorption coefficient of air (cm²/g)",
                                             "the mass energy-absorption coefficient of water (cm²/g)"};
    const int record = (field - 1) / 7 + 1;
    const int column = (field - 1) % 7;
    const std::string energy = FormatShortest(0.5 * record);
    FieldPlace p;
    p.recordLength = 7;
    p.position = column + 1;
    p.record = Named("record", "第 " + std::to_string(record) + " 記録（" + energy + " keV）",
                     "record " + std::to_string(record) + " (" + energy + " keV)");
    p.expected = Named("expected", p.record.ja + "の" + kColumnsJa[column], kColumnsEn[column] + std::string(" of ") + p.record.en);
    return p;
}

bool EndsAttenuationRecord(int field) { return field % 7 == 0; }

// default-output.op after its header: the 12 voltages, then for each rectifier type its 12
// outputs and its reference filtration in mm Al and mm Cu.
FieldPlace OutputPlace(int field)
{
    static const char* const kTypesEn[] = {"", "constant potential", "three-phase 12-pulse", "single-phase full-wave"};
    FieldPlace p;
    if (field <= 12) {
        p.recordLength = 12;
        p.position = field;
        p.record = Named("record", "管電圧の記録", "the tube voltages");
        p.expected = Named("expected", "管電圧の " + std::to_string(field) + " 個目 (kV)",
                           "tube voltage " + std::to_string(field) + " (kV)");
        return p;
    }
    const int type = (field - 13) / 14 + 1;
    const std::string ja(kRectifierNames[static_cast<std::size_t>(type)]);
    const std::string en = kTypesEn[type];
    p.recordLength = 14;
    p.position = (field - 13) % 14 + 1;
    p.record = Named("record", ja + "の出力と基準濾過の記録", "the outputs and reference filtration of " + en);
    if (p.position <= 12)
        p.expected = Named("expected", ja + "の出力の " + std::to_string(p.position) + " 個目 (C/kg/mAs)",
                           "output " + std::to_string(p.position) + " of " + en + " (C/kg per mAs)");
    else if (p.position == 13)
        p.expected = Named("expected", ja + "の基準濾過 Al (mm)", "the reference filtration of " + en + " in mm Al");
    else
        p.expected = Named("expected", ja + "の基準濾過 Cu (mm)", "the reference filtration of " + en + " in mm Cu");
    return p;
}

bool EndsOutputRecord(int field) { return field == 12 || (field > 12 && (field - 12) % 14 == 0); }

DataFileError Error(const std::string& fileName, MessageCode code, std::vector<MessageArg> args, int line, int field)
{
    return DataFileError{fileName, Message(code, std::move(args)), line, field};
}

MessageArg Quoted(std::string_view field) { return Arg("text", QuotedForMessage(field)); }

// Reads the numbers of `layout` into `values`, or reports why not. The fields are read one
// after another whatever the lines, but a line may end only where a record ends, so that a
// missing, extra or empty number is found where it is rather than shifting every later one.
std::optional<DataFileError> ReadFields(FieldReader& reader, const std::string& fileName, const Layout& layout,
                                        double* values, int* lines)
{
    int onLine = 0;
    for (int n = 1; n <= layout.count; ++n) {
        double v = 0;
        switch (reader.Next(v)) {
        case FieldReader::Status::Ok:
            values[n - 1] = v;
            lines[n - 1] = reader.Line();
            break;
        case FieldReader::Status::End:
            return Error(fileName, MessageCode::FileEndsEarly,
                         {Arg("count", std::to_string(layout.count)), Arg("read", std::to_string(n - 1))},
                         reader.Line(), n);
        case FieldReader::Status::Empty:
            return Error(fileName, MessageCode::FieldEmpty, {layout.place(n).expected}, reader.Line(), n);
        case FieldReader::Status::NotANumber:
            return Error(fileName, MessageCode::FieldNotANumber, {Quoted(reader.FieldText())}, reader.Line(), n);
        case FieldReader::Status::Overflow:
            return Error(fileName, MessageCode::FieldOverflow, {Quoted(reader.FieldText())}, reader.Line(), n);
        }
        ++onLine;
        if (reader.EndsLine()) {
            // A file that stops inside a record is one that ends early, as one without a
            // final line end.
            if (!layout.endsRecord(n) && reader.OnlyBlankLinesFollow())
                return Error(fileName, MessageCode::FileEndsEarly,
                             {Arg("count", std::to_string(layout.count)), Arg("read", std::to_string(n))},
                             reader.Line(), n + 1);
            if (!layout.endsRecord(n)) {
                const FieldPlace place = layout.place(n);
                return Error(fileName, MessageCode::LineEndsInsideRecord,
                             {Arg("on_line", std::to_string(onLine)), Quoted(reader.FieldText()), place.record,
                              Arg("count", std::to_string(place.recordLength)),
                              Arg("position", std::to_string(place.position))},
                             reader.Line(), n);
            }
            onLine = 0;
        } else if (n == layout.count) {
            // Lines after the last record are not read, but more numbers on its own line mean
            // that the records before it were miscounted.
            std::string_view rest = reader.RestOfLine();
            const auto first = rest.find_first_not_of(" \t,");
            if (first != std::string_view::npos)
                return Error(fileName, MessageCode::LineGoesOnAfterLastRecord,
                             {layout.place(n).record, Quoted(rest.substr(first))}, reader.Line(), n);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<DataFileError> ParseAttenuationFile(std::string_view text, const std::string& fileName,
                                                  AttenuationTables& out)
{
    constexpr int kFields = 2100;
    std::array<double, kFields> v{};
    std::array<int, kFields> lines{};
    FieldReader reader(SkipByteOrderMark(text), 1);
    if (auto err = ReadFields(reader, fileName, Layout{kFields, AttenuationPlace, EndsAttenuationRecord}, v.data(), lines.data()))
        return err;

    AttenuationTables t;
    for (int i = 1; i <= 300; ++i) {
        const double* r = &v[static_cast<std::size_t>(7 * (i - 1))];
        t.MuW[i] = r[1];
        t.MuAl[i] = r[2];
        t.MuCu[i] = r[3];
        t.MuSpare[i] = r[4];
        t.MuEnAir[i] = r[5];
        t.MuEnWater[i] = r[6];
    }
    out = t;
    return std::nullopt;
}

std::optional<DataFileError> ParseOutputFile(std::string_view text, const std::string& fileName,
                                             OutputTables& out)
{
    text = SkipByteOrderMark(text);
    // The header is the whole first line, whatever it holds.
    std::size_t end = text.find_first_of("\r\n");
    std::string_view body;
    if (end != std::string_view::npos) {
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        body = text.substr(end + 1);
    }

    constexpr int kFields = 54;
    std::array<double, kFields> v{};
    std::array<int, kFields> lines{};
    FieldReader reader(body, 2);
    if (auto err = ReadFields(reader, fileName, Layout{kFields, OutputPlace, EndsOutputRecord}, v.data(), lines.data()))
        return err;

    OutputTables t;
    for (int k = 1; k <= 12; ++k) {
        t.OutputTable[1][k] = v[k - 1];
        t.OutputTable[2][k] = v[12 + k - 1];
        t.OutputTable[3][k] = v[26 + k - 1];
        t.OutputTable[4][k] = v[40 + k - 1];
    }
    t.RefAl[1] = v[24];
    t.RefCu[1] = v[25];
    t.RefAl[2] = v[38];
    t.RefCu[2] = v[39];
    t.RefAl[3] = v[52];
    t.RefCu[3] = v[53];
    for (int k = 1; k <= 3; ++k) {
        t.RefAl[k] = t.RefAl[k] * kCmPerMm;
        t.RefCu[k] = t.RefCu[k] * kCmPerMm;
    }

    // The row search of the exposure estimate needs distinct ascending voltages up to the
    // highest voltage the inputs allow.
    for (int k = 2; k <= 12; ++k) {
        if (!(t.OutputTable[1][k] > t.OutputTable[1][k - 1])) {
            return Error(fileName, MessageCode::VoltagesNotAscending,
                         {Arg("previous", FormatShortest(t.OutputTable[1][k - 1])),
                          Arg("next", FormatShortest(t.OutputTable[1][k]))},
                         lines[k - 1], k);
        }
    }
    if (t.OutputTable[1][12] < 150) {
        return Error(fileName, MessageCode::LastVoltageTooLow, {Arg("last", FormatShortest(t.OutputTable[1][12]))},
                     lines[11], 12);
    }
    out = t;
    return std::nullopt;
}

bool IsShippedOutputTable(const OutputTables& table)
{
    static const std::optional<OutputTables> shipped = [] {
        OutputTables t;
        return ParseOutputFile(kShippedOutputText, kOutputFileName, t) ? std::nullopt : std::optional(t);
    }();
    return shipped && shipped->OutputTable == table.OutputTable && shipped->RefAl == table.RefAl &&
           shipped->RefCu == table.RefCu;
}

}  // namespace tavolin
