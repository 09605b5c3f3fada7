#include "platform/Localization.h"

#include <gtest/gtest.h>

TEST(Localization, FillTakesValuesInTurnAndKeepsThemAsTheyAre)
{
    struct Case {
        const char* format;
        QStringList values;
        const char* expected;
    };
    const Case cases[] = {
        {"Importing %@ (%d of %d)", {"a.dv", "2", "7"}, "Importing a.dv (2 of 7)"},
        {"%@ - compressing %@%%", {"Tape", "40"}, "Tape - compressing 40%"},
        {"Clip '%@'", {"50%@ %d"}, "Clip '50%@ %d'"},
        {"%@ and %@", {"one"}, "one and "},
        {"no placeholder %", {"unused"}, "no placeholder %"},
        {"%Y stays", {}, "%Y stays"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::fill(QString::fromUtf8(c.format), c.values), QString::fromUtf8(c.expected))
            << c.format;
}

TEST(Localization, TranslatedTextWithoutTranslationIsTheEnglishTextFilledIn)
{
    EXPECT_EQ(platform::tr("Undo %@", {"Rename"}), QStringLiteral("Undo Rename"));
}
