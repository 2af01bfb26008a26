#include <CaseFold.h>

#include <QString>
#include <gtest/gtest.h>
#include <vector>

using namespace folionix;

namespace {

// Texts the engine's tests meet: keywords in every case, delimiters, and letters outside ASCII that
// fold onto ASCII ones or onto each other (Kelvin sign, long s, dotted capital I, final sigma, a
// Deseret pair that differs only in its low surrogate), with empty and null texts.
std::vector<QString> samples()
{
    std::vector<QString> texts = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("r"),
        QStringLiteral("R"),
        QStringLiteral("rem "),
        QStringLiteral("REM "),
        QStringLiteral("Rem x"),
        QStringLiteral("rEm"),
        QStringLiteral("<Script>"),
        QStringLiteral("<SCRIPT>"),
        QStringLiteral("<script"),
        QStringLiteral("</script>"),
        QStringLiteral("%>"),
        QStringLiteral("<%"),
        QStringLiteral("[a]"),
        QStringLiteral("{A}"),
        QStringLiteral("@`"),
        QStringLiteral("@@"),
        QStringLiteral("Else"),
        QStringLiteral("ElseIf"),
        QStringLiteral("\u212Aey"), // Kelvin sign
        QStringLiteral("key"),
        QStringLiteral("KEY"),
        QStringLiteral("\u017Fub"), // long s
        QStringLiteral("Sub"),
        QStringLiteral("\u0130f"), // capital I with dot
        QStringLiteral("if"),
        QStringLiteral("\u03A3\u03C2"), // capital and final sigma
        QStringLiteral("\u03C3\u03C3"),
        QStringLiteral("stra\u00DFe"),
        QStringLiteral("STRASSE"),
        QStringLiteral("STRA\u1E9E"),
    };
    // U+10400 and U+10428, capital and small Deseret long I.
    texts.push_back(QString::fromUcs4(U"x\U00010400"));
    texts.push_back(QString::fromUcs4(U"X\U00010428"));
    texts.push_back(QString::fromUcs4(U"x\U00010428y"));
    return texts;
}

TEST(CaseFold, EqualsAnswersAsQtDoes)
{
    const std::vector<QString> texts = samples();
    int equalPairs = 0;
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            const bool expected = QStringView(a).compare(QStringView(b), Qt::CaseInsensitive) == 0;
            EXPECT_EQ(equalsIgnoringCase(a, b), expected) << qPrintable(a) << " / " << qPrintable(b);
            equalPairs += expected && a != b;
        }
    }
    // The samples hold pairs that differ only in case, inside and outside ASCII.
    EXPECT_GT(equalPairs, 10);
}

TEST(CaseFold, StartsWithAnswersAsQtDoes)
{
    const std::vector<QString> texts = samples();
    for (const QString& text : texts) {
        for (const QString& prefix : texts) {
            // Every prefix of the sample, and the sample itself.
            for (qsizetype n = 0; n <= prefix.size(); ++n) {
                const QStringView p = prefix.isNull() ? QStringView() : QStringView(prefix).first(n);
                const bool expected = QStringView(text).startsWith(p, Qt::CaseInsensitive);
                EXPECT_EQ(startsWithIgnoringCase(text, p), expected)
                    << qPrintable(text) << " / " << qPrintable(p.toString());
            }
        }
    }
}

TEST(CaseFold, FoldsOnlyLettersOfAscii)
{
    EXPECT_TRUE(equalsIgnoringCase(u"SCRIPT", u"script"));
    EXPECT_TRUE(startsWithIgnoringCase(u"Rem note", u"REM "));
    EXPECT_FALSE(startsWithIgnoringCase(u"Remark", u"REM "));
    // '[' and '{' differ by the bit that separates capitals from small letters, yet are not letters.
    EXPECT_FALSE(equalsIgnoringCase(u"[", u"{"));
    EXPECT_FALSE(equalsIgnoringCase(u"@", u"`"));
    EXPECT_FALSE(startsWithIgnoringCase(u"", u"x"));
    EXPECT_TRUE(startsWithIgnoringCase(u"x", u""));
}

} // namespace
