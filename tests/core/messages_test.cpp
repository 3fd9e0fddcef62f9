#include <gtest/gtest.h>

#include <set>
#include <string>

#include "calibration.h"
#include "datalocation.h"
#include "messages.h"
#include "patientdose.h"

using namespace tavolin;

namespace {

// The names in braces of a text.
std::set<std::string> Parameters(std::string_view text)
{
    std::set<std::string> names;
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos)
            break;
        names.emplace(text.substr(open + 1, close - open - 1));
    }
    return names;
}

bool IsKey(std::string_view key)
{
    return !key.empty() && key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string_view::npos;
}

const DataFileSet& Shipped()
{
    static const DataFileSet files = [] {
        DataFileSet f;
        const auto err = ReadDataFiles(TAVOLIN_DATA_DIR, f);
        EXPECT_FALSE(err) << err->Message();
        return f;
    }();
    return files;
}

// Whether a message as given is whole: of the expected code, every parameter filled in both
// languages.
void ExpectWhole(const std::optional<Message>& m, MessageCode code, const std::string& name)
{
    ASSERT_TRUE(m) << name;
    EXPECT_EQ(m->Key(), TextOf(code).key) << name << ": " << *m;
    for (const std::string& text : {m->Japanese(), m->English()})
        EXPECT_EQ(text.find('{'), std::string::npos) << name << ": a parameter left unfilled in " << text;
}

}  // namespace

// The table as a script relies on it: each code at its place with a key of its own, and both
// texts, naming the same parameters (a text that names one the other lacks shows "{name}").
TEST(Messages, EveryEntryHasAKeyOfItsOwnAndBothTextsWithTheSameParameters)
{
    std::set<std::string_view> keys;
    for (std::size_t k = 0; k < MessageTable().size(); ++k) {
        const MessageText& m = MessageTable()[k];
        SCOPED_TRACE(std::string(m.key));
        EXPECT_EQ(static_cast<std::size_t>(m.code), k);
        EXPECT_TRUE(keys.insert(m.key).second) << "a second entry with this key";
        EXPECT_TRUE(IsKey(m.key));
        EXPECT_EQ(MessageCodeOf(m.key), m.code);
        EXPECT_FALSE(m.ja.empty());
        EXPECT_FALSE(m.en.empty());
        EXPECT_EQ(Parameters(m.ja), Parameters(m.en)) << m.ja << " / " << m.en;
    }
}

// The refusals of the entrance dose and of a room's calibration, each with its code and its
// parameters filled (a parameter given under another name than its text's stays "{name}").
TEST(Messages, RefusalsOfTheExamAndTheCalibrationAreWhole)
{
    Grid flat{};
    flat[100] = 1;
    const auto dose = [&](PatientGeometry g) {
        return ComputePatientDose(80, 1e-4, flat, 3, g, Shipped().attenuation).refusal;
    };
    PatientGeometry field;
    field.fieldWidthCm = field.fieldHeightCm = 20;
    PatientGeometry g = field;
    g.focusSkinCm = -5;
    ExpectWhole(dose(g), MessageCode::PatientFsdNotPositive, "fsd -5");
    g = field;
    g.focusDetectorCm = 50;
    g.thicknessCm = 60;
    ExpectWhole(dose(g), MessageCode::PatientFsdUnderivable, "fdd 50, thickness 60");
    ExpectWhole(dose(field), MessageCode::PatientDistanceMissing, "no distance");
    g = field;
    g.focusSkinCm = 100;
    g.fieldAtCm = 0;
    ExpectWhole(dose(g), MessageCode::PatientFieldAtNotPositive, "field at 0");
    g.fieldAtCm.reset();
    g.measuredHvl1MmAl = -1;
    ExpectWhole(dose(g), MessageCode::PatientHvlNotPositive, "hvl1 -1");

    const RoomTube tube;
    const auto fit = [&](double kV, double hvl, double cu) {
        return FitFiltrationToHvl({{kV, hvl}}, tube, cu, Shipped()).refusal;
    };
    ExpectWhole(FitFiltrationToHvl({}, tube, 0, Shipped()).refusal, MessageCode::FitNoMeasurement, "no HVL");
    ExpectWhole(fit(80, 3, -1), MessageCode::FitCopperUnusable, "cu -1");
    ExpectWhole(fit(200, 3, 0), MessageCode::KvOutsideModel, "200 kV");
    ExpectWhole(fit(80, 0, 0), MessageCode::HvlNotPositive, "HVL 0");
    ExpectWhole(fit(80, 40, 0), MessageCode::FitHvlOutsideModel, "HVL 40 mm");

    const auto room = [&](std::vector<OutputMeasurement> m, double distance) {
        RoomOutputRequest r;
        r.measurements = std::move(m);
        r.distanceCm = distance;
        return MakeRoomOutputTable(r, Shipped()).refusal;
    };
    ExpectWhole(room({}, 100), MessageCode::OutputNoMeasurement, "no output");
    ExpectWhole(room({{80, 1e-4}}, 0), MessageCode::DistanceNotPositive, "distance 0");
    ExpectWhole(room({{80, -1}}, 100), MessageCode::OutputKermaNotPositive, "kerma -1");
    ExpectWhole(room({{80, 1e-4}, {80, 2e-4}}, 100), MessageCode::OutputKvTwice, "80 kV twice");

    RoomOutputRequest output;
    output.measurements = {{80, -1}};
    ExpectWhole(CompareRoomWithModel({{80, -1}}, 2.5, 0, output, Shipped()).refusal, MessageCode::QaHvlNotComparable,
                "QA HVL -1");
    ExpectWhole(CompareRoomWithModel({}, 2.5, 0, output, Shipped()).refusal, MessageCode::QaOutputNotComparable,
                "QA output -1");
}
