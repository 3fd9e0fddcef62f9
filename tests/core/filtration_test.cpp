/*
 * Follows filter data from the material table, through merging, to the layers the input boxes
 * produce. The first test ties each material to its attenuation column and its symbol, the second
 * fixes the order and sums of merged layers, and the third runs texts through CorrectInputs and
 * reads the resulting settings back. Box values are in mm while layers hold cm, so the third test
 * covers the conversion both ways.
 */
#include <gtest/gtest.h>

#include <vector>

#include "filtration.h"
#include "tubesettings.h"

namespace tavolin {
namespace {

TEST(FilterMaterials, EachNamesItsOwnColumnOfTheAttenuationFile)
{
    // Both columns get a different value at the same index, so a lookup that swapped the two
    // materials would fail.
    AttenuationTables t;
    t.MuAl[7] = 3;  // column 3 of Mus2018.dat
    t.MuCu[7] = 4;  // column 4
    EXPECT_EQ(LinearAttenuation(t, FilterMaterial::Aluminium)[7], 3);
    EXPECT_EQ(LinearAttenuation(t, FilterMaterial::Copper)[7], 4);
    for (const FilterMaterialField& m : kFilterMaterials) {
        EXPECT_EQ(FilterMaterialOf(m.symbol), m.material) << m.symbol;
        // Compares addresses: MaterialOf must return the table's own row, not an equal one.
        EXPECT_EQ(&MaterialOf(m.material), &m) << m.symbol;
    }
    // The lookup is case-sensitive, and an empty symbol, which fields without a filter carry,
    // names no material.
    EXPECT_FALSE(FilterMaterialOf("al"));
    EXPECT_FALSE(FilterMaterialOf(""));
    // Every added filter's box names a material the data holds.
    int boxes = 0;
    for (const InputField& f : kInputFields)
        if (!f.filter.empty()) {
            EXPECT_TRUE(FilterMaterialOf(f.filter)) << f.key << " names " << f.filter;
            ++boxes;
        }
    // Keeps the loop from passing with nothing checked; a further filter input means raising this
    // count.
    EXPECT_EQ(boxes, 2);
}

TEST(FilterMaterials, LayersMergeByMaterialInTheOrderTheyFirstAppear)
{
    using enum FilterMaterial;
    struct Case {
        const char* name;
        std::vector<FilterLayer> layers;
        std::vector<FilterLayer> merged;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"inherent and both boxes", {{Aluminium, 0.25}, {Aluminium, 0.1}, {Copper, 0.02}},
         {{Aluminium, 0.25 + 0.1}, {Copper, 0.02}}},
        {"copper first", {{Copper, 0.01}, {Aluminium, 0.3}, {Copper, 0.02}}, {{Copper, 0.01 + 0.02}, {Aluminium, 0.3}}},
        // A negative thickness is kept: the calculation refuses what it gives, not this.
        {"negative", {{Aluminium, 0.1}, {Aluminium, -0.3}}, {{Aluminium, 0.1 - 0.3}}},
    };
    for (const Case& c : cases) {
        const std::vector<FilterLayer> m = MergedByMaterial(c.layers);
        // Fatal on a mismatch, because the loop below indexes both lists by the same k.
        ASSERT_EQ(m.size(), c.merged.size()) << c.name;
        for (std::size_t k = 0; k < m.size(); ++k) {
            EXPECT_EQ(m[k].material, c.merged[k].material) << c.name << " layer " << k;
            // Summed in the layers' order, so the totals are exactly those of the literal sums.
            EXPECT_EQ(m[k].thicknessCm, c.merged[k].thicknessCm) << c.name << " layer " << k;
        }
    }
    // ThicknessCm works on the unmerged layers too, adding up those of one material; with no such
    // layer it gives 0.
    EXPECT_EQ(ThicknessCm(cases[1].layers, Copper), 0.02);
    EXPECT_EQ(ThicknessCm(cases[1].layers, Aluminium), 0.25 + 0.1);
    EXPECT_EQ(ThicknessCm({}, Copper), 0);
}

TEST(FilterMaterials, TheBoxesBecomeTheInherentAndAddedLayers)
{
    BoxTexts texts = DefaultBoxTexts();
    texts[Index(TextBox::Text2)] = "0.5";  // held at 1 mm Al
    texts[Index(TextBox::Text3)] = "2";
    texts[Index(TextBox::Text4)] = "0.3";
    // Correction comes before conversion: 0.5 is raised to 1 mm, which becomes 0.1 cm of inherent
    // aluminium.
    const TubeSettings s = CorrectInputs(texts, 1).settings;
    EXPECT_EQ(s.inherent.material, FilterMaterial::Aluminium);
    EXPECT_EQ(s.inherent.thicknessCm, 0.1);
    ASSERT_EQ(s.added.size(), 2u);
    EXPECT_EQ(s.added[0].material, FilterMaterial::Aluminium);
    // 2 mm becomes 0.2 cm; the tolerance allows for rounding in the conversion.
    EXPECT_NEAR(s.added[0].thicknessCm, 0.2, 1e-15) << s.added[0].thicknessCm;
    EXPECT_EQ(s.added[1].material, FilterMaterial::Copper);
    EXPECT_NEAR(s.added[1].thicknessCm, 0.03, 1e-15) << s.added[1].thicknessCm;
    // The boxes' values as the calculation used them, in the boxes' units.
    EXPECT_EQ(SettingValue(s, TextBox::Text2), 1);
    EXPECT_NEAR(SettingValue(s, TextBox::Text3), 2, 1e-14) << SettingValue(s, TextBox::Text3);
    EXPECT_NEAR(SettingValue(s, TextBox::Text4), 0.3, 1e-14) << SettingValue(s, TextBox::Text4);
    EXPECT_EQ(SettingValue(s, TextBox::Text1), 100);
    // Three layers become two: aluminium 0.1 + 0.2 cm, then copper 0.03 cm.
    const std::vector<FilterLayer> user = UserFiltration(s);
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[0].thicknessCm, s.inherent.thicknessCm + s.added[0].thicknessCm);
    EXPECT_EQ(user[1].thicknessCm, s.added[1].thicknessCm);
}

}  // namespace
}  // namespace tavolin
