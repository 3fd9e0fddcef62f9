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
    std::set<std::string_view> names;
    const auto add = [&](std::string_view name, std::string_view caption) {
        EXPECT_FALSE(name.empty());
        EXPECT_FALSE(caption.empty()) << name;
        EXPECT_TRUE(names.insert(name).second) << "name twice: " << name;
    };
    for (const InputRowLayout& row : kInputRows) {
        add(row.captionName, Field(row.box).caption);
        add(row.unitName, Field(row.box).unit);
    }
    for (const OptionCaption& o : kOptionCaptions)
        add(o.name, o.caption);
    for (const ControlCaption& c : kControlCaptions)
        add(c.name, c.caption);
    for (const BeamQualityRow& r : kBeamQualityRows)
        add(r.name, CaptionWithSymbol(FigureOf(r.figure)));
}

// The texts as the windows have always shown them, a few from each source of the table.
TEST(LayoutTable, CaptionsByName)
{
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
    ASSERT_EQ(std::size(rows), kBeamQualityRows.size());
    for (std::size_t k = 0; k < kBeamQualityRows.size(); ++k)
        EXPECT_EQ(CaptionWithSymbol(FigureOf(kBeamQualityRows[k].figure)), rows[k]) << kBeamQualityRows[k].name;
}

}  // namespace
}  // namespace tavolin
