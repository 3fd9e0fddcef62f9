#pragma once

#include <QFont>
#include <QString>

namespace tavolin {

// The four typefaces the windows are designed in. None of them ships with Linux; the
// substitutions below map each to fonts that do, always ending in a Japanese one.
QString MeiryoFamily();      // "メイリオ"
QString MaruGothicFamily();  // "HG丸ｺﾞｼｯｸM-PRO"
QString MsGothicFamily();    // "ＭＳ ゴシック"
QString TimesFamily();       // "Times New Roman"

// Maps the four families to installed fonts. Must run before any window is built; the
// application object need not exist yet. Each list ends in a Japanese font: when a family has no
// glyph for a character, Qt tries the substitutes in order before asking fontconfig, and
// fontconfig would otherwise choose by the locale, so a Chinese locale would draw Chinese
// glyph shapes for the Japanese texts.
void InstallFontSubstitutions();

// The installed families a design family is drawn with: the design family itself when it
// is installed, else its installed substitutes, in order, up to and including the first
// one with Japanese glyphs; the design family alone when none is installed. A font that
// names installed families spares Qt, for every script of every text, a fontconfig search
// for fallbacks of the absent design family (about a millisecond each, dozens of them at
// start-up), and ending the list at a Japanese font spares it the search for fallbacks
// that the Japanese texts never need. Resolved once per family; call on the GUI thread,
// after InstallFontSubstitutions.
QStringList InstalledFamilies(const QString& family);

// Makes the application's default font, which message boxes and tool tips use, Meiryo at
// the platform's default size, so that their Japanese texts too are drawn with Japanese
// glyphs whatever the locale. Call after InstallFontSubstitutions.
void UseJapaneseApplicationFont();

// A font of one of the families above, by its installed families, at a size in points
// (1/72 inch; 15.75 pt is 21 logical pixels at 96 logical dpi). All but Meiryo are drawn
// with full hinting.
QFont DesignFont(const QString& family, double points);

// DesignFont drawn with its first installed font alone, for texts that font covers in full.
// Qt otherwise opens one face per script of a text (Latin, Han, Kana, full-width forms…)
// for a font that fontconfig does not list as Latin, MotoyaLMaru among them: four faces
// where one does. Falls back to DesignFont when that first font has no Japanese glyphs,
// since the substitutes after it are then needed for the Japanese characters.
QFont SingleFaceDesignFont(const QString& family, double points);

}  // namespace tavolin
