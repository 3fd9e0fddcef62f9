/*
 * Checks the tables that describe the windows: caption names and texts, the rows of each form, and
 * the Tab order. Some tests walk whole tables for rules that must hold on each row, while others
 * compare chosen rows with literal values. A change to a layout table can therefore break a rule,
 * a literal, or both. Lookups by name are tested for unknown names as well: a missing caption
 * comes back empty and a missing control as a null pointer.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "figuretable.h"
#include "layouttable.h"

namespace tavolin {
namespace {

// The page puts every caption the module lists into one map by name, so a name used twice
// would silently leave one control with the other's text.
TEST(LayoutTable, EveryCaptionNameIsUniqueAndEveryCaptionIsSet)
{
    // One set serves all four loops, so a name must be unique across the tables and not just
    // within its own. It keeps views, not copies, so the names must outlive the loops; a caption
    // is used only during the call.
    std::set<std::string_view> names;
    const auto add = [&](std::string_view name, std::string_view caption) {
        EXPECT_FALSE(name.empty());
        EXPECT_FALSE(caption.empty()) << name;
        // insert reports false in second when the name is already there, whichever table brought
        // it first.
        EXPECT_TRUE(names.insert(name).second) << "name twice: " << name;
    };
    // An input row supplies two names, one for the caption and one for the unit, but the texts
    // themselves come from the input field of its box.
    for (const InputRowLayout& row : kInputRows) {
        add(row.captionName, Field(row.box).caption);
        add(row.unitName, Field(row.box).unit);
    }
    for (const OptionCaption& o : kOptionCaptions)
        add(o.name, o.caption);
    for (const ControlCaption& c : kControlCaptions)
        add(c.name, c.caption);
    // These rows hold a name and a figure; the caption is built from the figure, symbol included.
    for (const BeamQualityRow& r : kBeamQualityRows)
        add(r.name, CaptionWithSymbol(FigureOf(r.figure)));
}

// The texts as the windows have always shown them, a few from each source of the table.
TEST(LayoutTable, CaptionsByName)
{
    // Texts are compared exactly, so full-width characters and leading or trailing spaces count,
    // as in the two trailing spaces of Frame1. The last case expects an empty caption for an
    // unknown name.
    const struct {
        std::string_view name;
        std::string_view caption;
    } cases[] = {
        {"Frame2", "整流方式"},
        {"Frame1", "焦点から１ｍの距離の照射線量  "},
        {"Label12", "照射線量"},
        {"Label14", "フルエンス"},
        {"Form9", "  実測照射線量入力"},
        {"Form9.Option2", "照射線量   [ R ]"},
        {"Conditions.Heading", "計算条件"},
        {"SaveCsv", "スペクトルをCSVで保存"},
        {"NoSuchControl", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControlCaptionOf(c.name), c.caption) << c.name;

    const std::string rows[] = {"第1半価層 (HVL1)", "第2半価層 (HVL2)", "均等度 (HVL1/HVL2)", "平均エネルギー",
                                "実効エネルギー"};
    // Stops the test before the loop could index past the shorter list. The comparison is by
    // position, so reordering the rows fails too.
    ASSERT_EQ(std::size(rows), kBeamQualityRows.size());
    for (std::size_t k = 0; k < kBeamQualityRows.size(); ++k)
        EXPECT_EQ(CaptionWithSymbol(FigureOf(kBeamQualityRows[k].figure)), rows[k]) << kBeamQualityRows[k].name;
}

// What the windows rely on when they build from the table: one row per name, a frame before
// the options in it, every control inside its window, Tab stops numbered 0..n-1 without a gap,
// and one box per input and per result.
TEST(LayoutTable, EachWindowsRowsAreConsistent)
{
    for (const FormLayout* form : {&kForm2Layout, &kForm9Layout, &kBeamQualityLayout}) {
        SCOPED_TRACE(std::string(form->name));
        std::set<std::string_view> names;
        std::set<int> tabs;
        // The order of the rows matters here: names fills up as the loop goes, so the parent check
        // below finds only controls listed earlier.
        for (const ControlLayout& c : form->controls) {
            EXPECT_FALSE(c.name.empty());
            EXPECT_TRUE(names.insert(c.name).second) << "name twice: " << c.name;
            if (!c.parent.empty()) {
                EXPECT_TRUE(names.count(c.parent)) << c.name << " lies in " << c.parent << ", not made before it";
                // A frame is the only kind of control that may hold others.
                EXPECT_EQ(FindControl(*form, c.parent)->kind, ControlKind::Frame) << c.name;
            }
            // An option must have a parent, and a control with a parent must be an option or a
            // label. An option in a frame gives true == true and a label in a frame false ==
            // false, but an option outside a frame gives true == false, and a text box inside one
            // false == true; both fail.
            EXPECT_EQ(c.kind == ControlKind::Option, !c.parent.empty() && c.kind != ControlKind::Label) << c.name;
            // A negative number marks a control that is not a Tab stop, so several controls may
            // share it.
            if (c.tab >= 0) {
                EXPECT_TRUE(tabs.insert(c.tab).second) << "Tab stop twice: " << c.tab;
            }
            // Bounds are checked only on a form with a width of its own, and only for controls
            // placed directly on it, not for those inside a frame.
            if (form->width > 0 && c.parent.empty()) {
                EXPECT_GE(c.place.left, 0) << c.name;
                EXPECT_LE(c.place.left + c.place.width, form->width) << c.name;
                EXPECT_LE(c.place.top + c.place.height, form->height) << c.name;
            }
            // Other kinds may go without a caption: the panel Label22 and the value Label17 have
            // an empty one in the cases further down.
            const bool captioned = c.kind == ControlKind::Label || c.kind == ControlKind::Frame ||
                                   c.kind == ControlKind::Option || c.kind == ControlKind::Button;
            if (captioned && form->width > 0) {
                EXPECT_FALSE(c.caption.empty()) << c.name;
            }
        }
        // TabOrder must list as many controls as there are distinct stops, neither dropping one
        // nor adding a control without a stop.
        EXPECT_EQ(tabs.size(), TabOrder(*form).size());
        // The numbers are distinct, so a smallest of 0 and a largest of n - 1 leave no room for a
        // gap: 16 stops must be exactly 0 to 15. Reading begin or rbegin of an empty set is
        // undefined, hence the condition.
        if (!tabs.empty()) {
            EXPECT_EQ(*tabs.begin(), 0);
            EXPECT_EQ(*tabs.rbegin(), static_cast<int>(tabs.size()) - 1);
        }
    }
    for (const InputField& f : kInputFields) {
        int boxes = 0;
        // Each comparison adds 0 or 1, so boxes ends as the number of controls bound to this
        // input.
        for (const ControlLayout& c : kForm2Layout.controls)
            boxes += c.box == f.box;
        // The main window holds its six boxes; the entrance dose's inputs are the dialog's.
        EXPECT_EQ(boxes, f.place == InputPlace::MainWindow ? 1 : 0) << f.key;
    }
    // Unlike the inputs, each result needs exactly one control in the main window, with no
    // exception by place.
    for (const ResultField& r : kResultFields) {
        int boxes = 0;
        for (const ControlLayout& c : kForm2Layout.controls)
            boxes += c.result == r.label;
        EXPECT_EQ(boxes, 1) << r.key;
    }
}

// Places, fonts, colours and captions as the windows have always had them, a few of each kind.
TEST(LayoutTable, ControlsAsTheWindowsShowThem)
{
    // The form is held by reference, so the lookup below searches the real table and not a copy.
    const struct {
        const FormLayout& form;
        std::string_view name;
        ControlKind kind;
        LayoutRect place;
        Face face;
        double points;
        Rgb fore, back;
        std::string_view caption;
    } cases[] = {
        {kForm2Layout, "Label22", ControlKind::Panel, {840, 840, 5055, 4695}, Face::Default, 0, 0x000000, 0xc0ffff, ""},
        {kForm2Layout, "Text5", ControlKind::TextBox, {3480, 2400, 975, 420}, Face::Times, 14.25, 0x0000ff, kNoColour, ""},
        {kForm2Layout, "Text2", ControlKind::TextBox, {3480, 2880, 975, 390}, Face::Times, 14.25, 0x0000c0, kNoColour, ""},
        {kForm2Layout, "Label1(1)", ControlKind::Label, {2160, 4440}, Face::MaruGothic, 12, 0, kNoColour, "Ｘ線管電圧"},
        {kForm2Layout, "Label16", ControlKind::Label, {4500, 4920}, Face::Times, 14.25, 0, kNoColour, "mAs"},
        {kForm2Layout, "Option8", ControlKind::Option, {1440, 360, 1215, 255}, Face::MaruGothic, 12, 0, 0xc0ffff, "三相12"},
        {kForm2Layout, "Label80", ControlKind::Label, {3360, 480}, Face::Meiryo, 14.25, 0xff0000, kNoColour, "(推奨)"},
        {kForm2Layout, "Command5", ControlKind::Button, {6600, 6840, 5415, 615}, Face::Meiryo, 15.75, 0, 0xffffc0, "OK"},
        {kForm2Layout, "Command2", ControlKind::Button, {13560, 10680, 1095, 465}, Face::Meiryo, 14.25, 0, 0xffffc0, "END"},
        {kForm2Layout, "Picture3", ControlKind::Chart, {6600, 840, 7575, 5895}, Face::Times, 15.75, 0, kNoColour,
         "スペクトル（相対光子フルエンス、0〜150 keV）"},
        {kForm2Layout, "Label23", ControlKind::Label, {2040, 8040}, Face::Meiryo, 18, 0x0000ff, kWindowColour,
         "線源（Ｘ線焦点）から 1 m 離れた空間におけるＸ線 \"量\""},
        {kForm2Layout, "Label30", ControlKind::Label, {10245, 9360}, Face::Meiryo, 11.25, 0, kWindowColour, "-2"},
        {kForm2Layout, "Label17", ControlKind::Value, {9000, 9960, 2175, 495}, Face::Meiryo, 15.75, 0, 0xffffff, ""},
        {kForm9Layout, "Shape1", ControlKind::Shape, {1200, 3720, 3615, 1335}, Face::Default, 0, 0x808080, kNoColour, ""},
        {kForm9Layout, "Option2", ControlKind::Option, {480, 960, 2655, 330}, Face::Meiryo, 14.25, 0, kNoColour,
         "照射線量   [ R ]"},
        {kForm9Layout, "Label6", ControlKind::Label, {4080, 3000}, Face::Meiryo, 14.25, 0, kNoColour, "C/kg"},
        {kForm9Layout, "Command2", ControlKind::Button, {3480, 5400, 1215, 615}, Face::Times, 15.75, 0, 0xffffc0, "Cancel"},
        {kBeamQualityLayout, "Close", ControlKind::Button, {}, Face::Default, 0, 0, kNoColour, "閉じる"},
    };
    for (const auto& c : cases) {
        const ControlLayout* row = FindControl(c.form, c.name);
        // Fatal, because the lines below read through row; a missing control ends the test and
        // later cases are not tried.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->kind, c.kind) << c.name;
        EXPECT_EQ(row->place.left, c.place.left) << c.name;
        EXPECT_EQ(row->place.top, c.place.top) << c.name;
        EXPECT_EQ(row->place.width, c.place.width) << c.name;
        EXPECT_EQ(row->place.height, c.place.height) << c.name;
        EXPECT_EQ(row->font.face, c.face) << c.name;
        EXPECT_EQ(row->font.points, c.points) << c.name;
        EXPECT_EQ(row->fore, c.fore) << c.name;
        EXPECT_EQ(row->back, c.back) << c.name;
        EXPECT_EQ(row->caption, c.caption) << c.name;
    }
    // An unknown name gives a null pointer, so a caller must check the result before using it.
    EXPECT_EQ(FindControl(kForm2Layout, "NoSuchControl"), nullptr);
}

// The window's Tab order as users have always met it: the chart, the boxes from the bottom
// filter up, reset, the angle, the rectifier, OK, END, the mAs, the exposure source, the icon.
TEST(LayoutTable, TabOrders)
{
    // Joins the names with single spaces, none before the first, so a whole order compares as one
    // string and a failure prints both orders in full.
    const auto order = [](const FormLayout& form) {
        std::string names;
        for (const ControlLayout* c : TabOrder(form))
            names += std::string(names.empty() ? "" : " ") + std::string(c->name);
        return names;
    };
    // Each option button has a stop of its own, so all three rectifier options appear here.
    EXPECT_EQ(order(kForm2Layout), "Picture3 Text4 Text3 Text2 Text1 Command3 Text5 Option7 Option8 Option9 Command5 "
                                   "Command2 Text6 Option5 Option4 Picture1");
    // In this window the two buttons come before the options and the text box.
    EXPECT_EQ(order(kForm9Layout), "Command1 Command2 Option1 Option2 Option3 Text1");
}

}  // namespace
}  // namespace tavolin
