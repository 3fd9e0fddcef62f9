#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

// Every warning, refusal and data-file message the program gives, by a code that stays the
// same from release to release, so that a script can act on it whatever the wording.
enum class MessageCode {
    // Corrections of the boxes on OK, shown before the computation.
    KvAboveMaximum,
    KvBelowMinimum,
    InherentBelowMinimum,
    TextPartlyRead,
    TextNotANumber,
    // Refusals: the OK computes nothing.
    AngleOutOfRange,
    NegativeFilter,
    AngleUndefined,
    TargetAbsorbsAll,
    SpectrumNotFinite,
    NothingTransmitted,
    NoAirAbsorption,
    ReferenceUnusable,
    NoAirKerma,
    ResultsOutOfRange,
    ResultsNotFiniteAttenuation,
    ResultsNotFiniteOutput,
    // The measured value of the command line or the Python module.
    MeasuredNotPositive,
    // A row of a batch that cannot be computed as it stands.
    RowColumnCount,
    RowBadRectifier,
    RowBadUnit,
    // A file the user asked for that could not be written, and a copy with nothing to copy.
    FileCannotWrite,
    NothingToCopy,
    // Data files: the frame of the message, then what is wrong.
    DataFileCannotLoad,
    DataFilePlaceLine,
    DataFilePlaceField,
    DataFileReason,
    DataFilesMissing,
    FileIsDirectory,
    FileCannotOpen,
    FileCannotRead,
    FileEndsEarly,
    FieldNotANumber,
    FieldOverflow,
    FieldEmpty,
    LineEndsInsideRecord,
    LineGoesOnAfterLastRecord,
    VoltagesNotAscending,
    LastVoltageTooLow,
    // The backscatter factor: the field or the beam outside what its fit covers.
    BackscatterSideBelowTable,
    BackscatterSideAboveTable,
    BackscatterKvOutsideFit,
    BackscatterHvlOutsideFit,
    // The entrance dose of an exam: refusals.
    PatientFsdNotPositive,
    PatientFsdUnderivable,
    PatientDistanceMissing,
    PatientFieldNotPositive,
    PatientFieldAtNotPositive,
    PatientHvlNotPositive,
    PatientDoseNotFinite,
    // The exam table and the DRL list.
    ExamBadRectifier,
    NoHalfValueLayer,
    TableNoHeader,
    DrlRowColumns,
    DrlNotPositive,
    DrlTwice,
    // A room's calibration and its QA comparison.
    FitNoMeasurement,
    FitCopperUnusable,
    KvOutsideModel,
    HvlNotPositive,
    FitNoSpectrum,
    FitHvlOutsideModel,
    OutputNoMeasurement,
    OutputTooMany,
    DistanceNotPositive,
    OutputFiltrationNegative,
    OutputKermaNotPositive,
    OutputKvTwice,
    OutputVoltagesDontFit,
    OutputNoSpectrum,
    QaHvlNotComparable,
    QaOutputNotComparable,
    // The QA comparison's entries in a dialog (the page's, the window's).
    QaNumbersNeeded,
    QaHvlPairsNeeded,
    QaOutputPairsNeeded,
    // The command line: usage errors, then what it says about its files and its end.
    UsageHint,
    UnknownOption,
    UnknownRoomOption,
    OptionNeedsValue,
    OptionTakesNoValue,
    OptionOneOf,
    OptionEither,
    ExportBadFormat,
    OptionNeedsOther,
    OptionsExclusive,
    OptionNotWith,
    ExportNeedsTwoValues,
    JobsNotCount,
    RoomCommandCount,
    RoomNumbersNeeded,
    KvHvlPairsNeeded,
    KvOutputPairsNeeded,
    ExportNothing,
    DataFilesFromDifferentPlaces,
    FileNotRead,
    FileRefused,
    FileNotWritten,
    FileIsDataFileInUse,
    ExamRowNotComputed,
    StandardOutputNotWritten,
    OutOfMemory,
    BatchNoHeader,
    BatchUnknownColumn,
    BatchColumnTwice,
    BatchOutputNotWritten,
    // CSV files: a record that does not read.
    CsvUnclosedQuote,
    CsvTextAfterQuote,
    CsvLineNotRead,
    CsvRecordTooLong,
    // A spectrum file to import: a line that does not read, then the spectrum as a whole.
    SpectrumLineNotANumber,
    SpectrumLineTwoNumbersNeeded,
    SpectrumLineEnergyNotPositive,
    SpectrumLineFluenceNegative,
    SpectrumLineEnergyNotAscending,
    SpectrumNoDataLine,
    SpectrumNoData,
    SpectrumEnergiesNotAscending,
    SpectrumFluenceNegative,
    SpectrumEnergyAbove150,
    SpectrumNoPhotons,
    // A spectrum file the window could not open, and one whose content it could not import.
    SpectrumFileNotOpened,
    SpectrumFileNotImported,
    // The QA comparison's entries and its measurement CSV.
    QaEntryNotANumber,
    QaEntryNotPairs,
    QaNothingToCompare,
    QaCsvNotANumber,
    // The browser page: a file larger than it can read, memory the module cannot give, the
    // module stopped by a fault, a save the browser did not make.
    FileTooLargeForPage,
    PageOutOfMemory,
    ModuleStopped,
    SaveFailed,
    // The page's own keeping in the browser: the line that says what is kept, a keeping that
    // failed, stored files that no longer load, a restore that failed.
    PageStored,
    PageStoredWithFiles,
    PageStoreFailed,
    PageStoredFilesDropped,
    PageRestoreFailed,
    // The page's paper record: its heading, its date line and its footer.
    PrintTitle,
    PrintDate,
    PrintEdition,
};

// One entry of the table: the code as a script sees it, and the texts. A text names its
// parameters in braces ("{box}"); Message fills them in.
struct MessageText {
    MessageCode code;
    std::string_view key;  // kv_above_maximum, ...
    std::string_view ja;   // the program's own text
    std::string_view en;
};

// The entry of a code.
const MessageText& TextOf(MessageCode code);
// The code of a key; nothing for a key that names none.
std::optional<MessageCode> MessageCodeOf(std::string_view key);
// Every entry, in the order of MessageCode.
const std::vector<MessageText>& MessageTable();

// A parameter of a message: its plain value (as a script reads it: a box's key, a number, the
// text typed) and how each language shows it.
struct MessageArg {
    std::string name;
    std::string value;
    std::string ja;
    std::string en;

    bool operator==(const MessageArg&) const = default;
};

// A parameter shown alike in both languages.
MessageArg Arg(std::string name, std::string value);
// A text the user gave, as a message quotes it (QuotedForMessage); its value stays the text
// itself.
MessageArg QuotedArg(std::string name, std::string_view text, std::size_t maxCharacters = 40);

class Message;
// Another message as a parameter (a reason): each language shows that message's text, and its
// plain value is the English text.
MessageArg NestedArg(std::string name, const Message& message);

// One message as given: its code and its parameters.
class Message {
public:
    Message() = default;
    Message(MessageCode code, std::vector<MessageArg> args = {});

    MessageCode Code() const { return code_; }
    std::string_view Key() const { return TextOf(code_).key; }
    const std::vector<MessageArg>& Args() const { return args_; }
    // The plain value of a parameter, or the empty text.
    std::string Value(std::string_view name) const;

    std::string Japanese() const;
    std::string English() const;

    bool operator==(const Message&) const = default;

private:
    MessageCode code_ = MessageCode::DataFileReason;
    std::vector<MessageArg> args_;
};

// Writes the Japanese text, as the window shows it (for logs and test output).
std::ostream& operator<<(std::ostream& out, const Message& message);
// Idem for a message that may be missing: nothing then.
std::ostream& operator<<(std::ostream& out, const std::optional<Message>& message);

// The message as a JSON object: {"code":..., "ja":..., "en":..., "args":{name: value, ...}}.
std::string MessageJson(const Message& message);

// The Japanese texts of messages, in order: what the window shows.
std::vector<std::string> JapaneseTexts(const std::vector<Message>& messages);

// A text as a message quotes it: in double quotes, at most `maxCharacters` characters (then
// "…"), and only displayable text: a control byte, or a byte that is not part of valid UTF-8
// (a binary, UTF-16 or Shift-JIS file), is shown as \xNN.
std::string QuotedForMessage(std::string_view text, std::size_t maxCharacters = 40);

}  // namespace tavolin
