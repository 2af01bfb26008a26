/*
 * Checks the settings object clsOptions on its own, with no store behind it. It covers the
 * defaults ApplyDefaults fills in for a given screen size, the splitter positions derived from the
 * window size, the table of twelve default fonts, and the mapping from language code to language
 * record. It also covers header codes that ignore a duplicate name, and KeywordTable, whose
 * lookups fold letter case. Each test builds its own clsOptions, mostly through defaults(), so no
 * state passes between tests. Only the header test touches the shared report sink, and it restores
 * the sink before returning.
 */
#include <ErrorTrace.h>
#include <Options.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace folionix;

namespace {

// Fills a fresh clsOptions with defaults for the given screen size, 28800 × 16200 when none is
// passed; each caller gets its own object, so tests share no state through it.
clsOptions defaults(QSize screen = QSize(28800, 16200))
{
    clsOptions o;
    o.ApplyDefaults(screen);
    return o;
}

TEST(Options, DefaultsIncludeScreenRelativeSizes)
{
    // A height of 10001 makes neither size round, so the checks below pin both the rounding of the
    // window size and the split taken from the rounded height (9001 × 0.5) rather than from the
    // screen (10001 × 0.5 = 5000.5).
    const clsOptions o = defaults(QSize(20000, 10001));
    EXPECT_EQ(o.MainWindowHeight, 9001);           // 10001 × 0.9 rounded
    EXPECT_EQ(o.MainWindowWidth, 15000);           // 20000 × 0.75
    EXPECT_EQ(o.HorizontalSplitterPosition, 4500); // 9001 × 0.5 = 4500.5, halves to even
    EXPECT_EQ(o.VerticalSplitterPosition, 5250);   // 15000 × 0.35
    EXPECT_EQ(o.FileFilter, QStringLiteral("*.asp;*.htm;*.htm;*.css"));
    EXPECT_EQ(o.Device, QStringLiteral(" "));
    EXPECT_EQ(o.CurrentHomeSite, QStringLiteral("[All Drives]"));
    // 0x80000008 does not fit a positive int32, so the cast gives -2147483640, the number
    // PersistenceTest stores as a system font colour.
    EXPECT_EQ(o.SourceFontColor, int32_t(0x80000008u));
    EXPECT_EQ(o.PrintQuality, -4);
    EXPECT_EQ(o.ZoomMode, 3);
    EXPECT_EQ(o.LineNumberStep, 1);
    EXPECT_TRUE(o.LineNumbersRequired);
    EXPECT_FALSE(o.LineNumbersFromSource); // listings stay numbered as they always were
    EXPECT_EQ(o.SourceEncoding, QStringLiteral("auto"));
    // Twelve fonts, one per token class listed in FontDefaultsTable, and two header-code records,
    // of which HeaderDefaultsAndDuplicateKey reads "Footer Codes".
    EXPECT_EQ(o.Fonts.size(), 12u);
    EXPECT_EQ(o.HeaderCodes.size(), 2u);
}

TEST(Options, SplittersFollowAStoredWindowSize)
{
    // The window size is overwritten after defaults were applied for the large screen;
    // ApplySplitterDefaults derives the splitters from the stored size alone: 8000 × 0.5 = 4000
    // and 10000 × 0.35 = 3500, the same factors as above.
    clsOptions o = defaults();
    o.MainWindowHeight = 8000;
    o.MainWindowWidth = 10000;
    o.ApplySplitterDefaults();
    EXPECT_EQ(o.HorizontalSplitterPosition, 4000);
    EXPECT_EQ(o.VerticalSplitterPosition, 3500);
}

TEST(Options, FontDefaultsTable)
{
    const clsOptions o = defaults();
    struct Row
    {
        QString key;
        const char* name;
        int32_t color;
        bool bold;
        bool italic;
    };
    // Expected default for every token class; size 8 and no underline are common to all rows and
    // checked in the loop. Only page and procedure headers use Times New Roman, in bold.
    const Row rows[] = {
        {tokenclass::PageHeaders, "Times New Roman", 0x000080, true, false},
        {tokenclass::TOC, "Courier New", 0x800000, false, false},
        {tokenclass::Identifiers, "Courier New", 0x800000, false, false},
        {tokenclass::LineNumbers, "Courier New", 0x808080, false, false},
        {tokenclass::Comments, "Courier New", 0x008000, false, true},
        {tokenclass::Keywords, "Courier New", 0x0000FF, false, false},
        {tokenclass::Strings, "Courier New", 0xFF0000, false, false},
        {tokenclass::Constants, "Courier New", 0x808000, false, false},
        {tokenclass::ProcedureHeaders, "Times New Roman", 0x808000, true, false},
        {tokenclass::Elements, "Courier New", 0x0000FF, false, false},
        {tokenclass::Attributes, "Courier New", 0x808000, false, false},
        {tokenclass::Text, "Courier New", 0x000000, false, false},
    };
    for (const Row& r : rows) {
        // Names the token class in any failure, since all rows run inside one test.
        SCOPED_TRACE(r.key.toStdString());
        const clsFont& f = o.Font(r.key);
        EXPECT_EQ(f.Name, QLatin1String(r.name));
        EXPECT_EQ(f.Size, 8);
        EXPECT_EQ(f.Color, r.color);
        EXPECT_EQ(f.Bold, r.bold);
        EXPECT_EQ(f.Italic, r.italic);
        EXPECT_FALSE(f.Underline);
    }
    // Looking up a key that Fonts does not hold throws mendwick::AppError rather than returning
    // anything; "toc" is such a key.
    EXPECT_THROW(o.Font(QStringLiteral("toc")), mendwick::AppError);
}

TEST(Options, LanguageRecordByCode)
{
    clsOptions o = defaults();
    // Addresses are compared, so LanguageOptions must hand back the member record itself. Code 1
    // selects JScript and 2 VBScript; every other code tried, including 0, 3, 7 and -1, falls to
    // the HTML record.
    EXPECT_EQ(&o.LanguageOptions(1), &o.JScriptOptions);
    EXPECT_EQ(&o.LanguageOptions(2), &o.VBScriptOptions);
    for (int code : {0, 3, 7, -1})
        EXPECT_EQ(&o.LanguageOptions(code), &o.HTMLOptions) << code;
    // The three records are separate objects: a change to one leaves the others at their default
    // tab size of 2.
    o.VBScriptOptions.TabSize = 5;
    EXPECT_EQ(o.JScriptOptions.TabSize, 2);
    EXPECT_EQ(o.HTMLOptions.TabSize, 2);
}

TEST(Options, HeaderDefaultsAndDuplicateKey)
{
    // Replaces the report sink with one that does nothing, so whatever AddHeader reports is not
    // shown; the sink is restored at the end so later tests report normally.
    mendwick::setReportSink([](const QString&, const QString&) {});
    clsOptions o = defaults();
    const clsHeaderCode& footer = o.HeaderCodes.at(QStringLiteral("Footer Codes"));
    EXPECT_EQ(footer.Left, QStringLiteral("{Filename}"));
    EXPECT_EQ(footer.Centre, QStringLiteral("{Page Number}"));
    EXPECT_EQ(footer.Right, QStringLiteral("{Datetime}"));
    // Adding a name that already exists keeps the first record (Left stays {Filename}) and leaves
    // the error number at 0, so a duplicate is neither an overwrite nor an error.
    o.AddHeader(QStringLiteral("Footer Codes"), QStringLiteral("a"), QStringLiteral("b"),
                QStringLiteral("c"));
    EXPECT_EQ(o.HeaderCodes.at(QStringLiteral("Footer Codes")).Left, QStringLiteral("{Filename}"));
    EXPECT_EQ(mendwick::Err().Number, 0);
    mendwick::resetReportSink();
}

TEST(Options, KeywordTableIgnoresCase)
{
    KeywordTable t;
    // add returns whether the word was new; the same word in capitals counts as present, so the
    // table still holds one entry.
    EXPECT_TRUE(t.add(QStringLiteral("ElseIf")));
    EXPECT_FALSE(t.add(QStringLiteral("ELSEIF")));
    EXPECT_TRUE(t.contains(u"elseif"));
    EXPECT_FALSE(t.contains(u"else"));
    EXPECT_EQ(t.size(), 1);
}

// A word is in the table when it and some added keyword fold to the same text, whatever the table
// does inside: ASCII, letters outside ASCII, signs that fold onto ASCII letters, surrogate pairs,
// long words and the empty word, on a table large enough to grow its index several times.
TEST(Options, KeywordTableAnswersAsFoldingTheWholeWord)
{
    const QString kelvin = QString(QChar(0x212A));             // folds to "k"
    const QString deseret = QString::fromUtf16(u"\U00010400"); // a letter with a small form beyond U+FFFF
    // 70 W's plus "end" make 73 characters; the query longWord.left(64) shares the first 64 of
    // them, so it must not match just because its start agrees.
    const QString longWord = QString(70, u'W') + QStringLiteral("end");
    QStringList keywords = {
        QStringLiteral("ElseIf"),      QStringLiteral("Dim"),         QStringLiteral("größe"),
        kelvin + QStringLiteral("ey"), QStringLiteral("x") + deseret, longWord,
        QStringLiteral("_Under"),      QStringLiteral("#If"),         QStringLiteral("Ärger")};
    // 300 more words give the table enough entries to grow its index several times while the odd
    // keywords above sit inside it.
    for (int i = 0; i < 300; ++i)
        keywords += QStringLiteral("Word%1").arg(i);
    KeywordTable table;
    for (const QString& k : keywords)
        table.add(k);
    // Ground truth: a linear scan that folds each whole keyword and the query with toCaseFolded
    // and compares them, independent of how KeywordTable stores or indexes words.
    const auto reference = [&](const QString& word) {
        return std::any_of(keywords.cbegin(), keywords.cend(),
                           [&](const QString& k) { return k.toCaseFolded() == word.toCaseFolded(); });
    };
    // Hits in other letter cases are mixed with near misses: a shorter prefix ("else"), a longer
    // word ("elseifs"), a number past the last added one ("word300"), the bare stem "word", and
    // the null and empty texts, which match nothing until an empty keyword is added.
    QStringList queries = {QStringLiteral("elseif"),
                           QStringLiteral("ELSEIF"),
                           QStringLiteral("eLsEiF"),
                           QStringLiteral("else"),
                           QStringLiteral("elseifs"),
                           QStringLiteral("DIM"),
                           QStringLiteral("GRÖSSE"),
                           QStringLiteral("Größe"),
                           QStringLiteral("GRÖßE"),
                           QStringLiteral("KEY"),
                           kelvin + QStringLiteral("EY"),
                           QStringLiteral("X") + deseret.toLower(),
                           QStringLiteral("x") + deseret,
                           longWord.toLower(),
                           longWord.left(64),
                           QStringLiteral("_under"),
                           QStringLiteral("#if"),
                           QStringLiteral("ärger"),
                           QStringLiteral("ÄRGER"),
                           QStringLiteral("word0"),
                           QStringLiteral("WORD299"),
                           QStringLiteral("word300"),
                           QStringLiteral("word"),
                           QString(),
                           QStringLiteral(""),
                           QStringLiteral("k")};
    for (const QString& q : queries)
        EXPECT_EQ(table.contains(q), reference(q)) << q.toStdString();
    // The words are found that are there: the reference itself is not always false.
    EXPECT_TRUE(table.contains(u"WORD150"));
    EXPECT_TRUE(table.contains(kelvin + QStringLiteral("EY")));
    EXPECT_TRUE(table.contains(QStringLiteral("KEY")));

    // A null text can be added as a keyword, after which the empty query matches; clear removes
    // that entry too, and add reports a word as new again afterwards.
    table.add(QString());
    EXPECT_TRUE(table.contains(u""));
    table.clear();
    EXPECT_FALSE(table.contains(u"elseif"));
    EXPECT_FALSE(table.contains(u""));
    EXPECT_TRUE(table.add(QStringLiteral("Dim")));
    EXPECT_TRUE(table.contains(u"dim"));
}

} // namespace
