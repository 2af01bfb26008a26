/*
 * Tests for loading HTML tag profiles and per-language keyword tables from XML, writing edited
 * break counts back into the loaded document, saving that document, and finding data files across
 * the user, program and share folders. The fixture gives each test a temporary tree with only a
 * "program" folder present. It routes user messages and error-trace reports into vectors so tests
 * can count and compare them. It points the three data folders into the tree and empties every
 * global table and the profile document before and after each test, because those tables outlive a
 * single test. The helpers build tag files in exactly the layout a save produces, so a saved file
 * can be compared to an expected one byte for byte.
 */
#include <DataFiles.h>
#include <ErrorTrace.h>
#include <TagFiles.h>
#include <TagFilesXml.h>
#include <UserMessages.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace folionix;

namespace {

// One captured user message: the text and icon passed to the message handler, kept so tests can
// check both.
struct Message
{
    QString text;
    MessageIcon icon;
};

// The four break counts of a profile gathered into one value, so the defaulted == lets a single
// EXPECT_EQ compare a whole set.
struct Breaks
{
    int32_t before, insideStart, insideEnd, after;
    bool operator==(const Breaks&) const = default;
};

// Copies Before, InsideStart, InsideEnd and After in the order the Breaks attribute lists them;
// the case "(2,0,1,3)" gives {2, 0, 1, 3}.
Breaks breaksOf(const clsHTMLElementProfile& p)
{
    return {p.Before, p.InsideStart, p.InsideEnd, p.After};
}

// Compares name, breaks and both flags; used to check that the factory file holds the same
// profiles as the current one.
bool sameProfile(const clsHTMLElementProfile& a, const clsHTMLElementProfile& b)
{
    return a.ElementName == b.ElementName && breaksOf(a) == breaksOf(b) && a.Indent == b.Indent &&
           a.Format == b.Format;
}

// One Tag line as the program itself writes it, so that saved files can be compared byte for byte.
QByteArray tagLine(const QByteArray& name, const QByteArray& breaks, const QByteArray& indent = "N",
                   const QByteArray& format = "Y")
{
    // Attribute order, quoting and the space before "/>" match the save output, which is why
    // tagFile of these lines equals what SaveTagProfileDocument writes.
    return "<Tag Name=\"" + name + "\" Breaks=\"" + breaks + "\" IndentContents=\"" + indent +
           "\" FormatContents=\"" + format + "\" />";
}

// The UTF-8 declaration, the HTMLTags root, the two-space indent and the final newline are the
// layout the save writes, as the expected text in SaveKeepsCommentsAndWritesUtf8WithDeclaration
// shows.
QByteArray tagFile(const QList<QByteArray>& lines)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HTMLTags>\n";
    for (const QByteArray& line : lines)
        xml += "  " + line + "\n";
    return xml + "</HTMLTags>\n";
}

// Keyword documents are only parsed, never compared after a save, so no indentation or encoding
// declaration is needed.
QByteArray keywordFile(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?>\n<Languages>" + body + "</Languages>\n";
}

class TagFiles : public ::testing::Test
{
protected:
    // Only the "program" folder is created; "share" and "user" stay absent, so tests can check
    // that a save or lookup did not create them. The handlers are installed before any load, so no
    // message or report escapes to the real outputs.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("program")));
        // Collects messages instead of showing them; each test checks how many arrived and their
        // exact text.
        setMessageHandler([this](const QString& text, MessageIcon icon) {
            messages.push_back({text, icon});
        });
        // Collects error-trace reports; most tests expect this list to stay empty, which shows
        // that no error was traced.
        mendwick::setReportSink([this](const QString&, const QString& report) { reports.push_back(report); });
        // Order is program, share, user, matching the three fields of DataFolders checked in
        // DefaultFoldersFollowTheExecutable.
        setDataFolders(folder("program"), folder("share"), folder("user"));
        clearGlobals();
    }

    // Clears globals and restores the default folders and handlers, so later tests do not point at
    // a temporary tree that m_dir deletes, or capture into a destroyed fixture.
    void TearDown() override
    {
        clearGlobals();
        resetDataFolders();
        setMessageHandler({});
        mendwick::resetReportSink();
    }

    // Empties the profile map, the loaded profile document and the three keyword tables, which are
    // process-wide and would otherwise carry over between tests.
    static void clearGlobals()
    {
        TagProfiles().clear();
        TagProfileDocument().reset();
        VBScriptKeywords().clear();
        JScriptKeywords().clear();
        HTMLKeywords().clear();
    }

    // Builds the path only; the folder is not created here.
    QString folder(const char* name) const { return QDir(m_dir.path()).filePath(QString::fromLatin1(name)); }

    QString path(const char* folderName, const QString& file) const
    {
        return QDir(folder(folderName)).filePath(file);
    }

    // Creates the parent folder first, so writing into "user" or "share" works although SetUp made
    // only "program". An ASSERT failure here returns from this helper only, but it still marks the
    // test as failed.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

    // Returns an empty array when the file cannot be opened, so comparing a file that was never
    // written with expected bytes fails rather than throwing.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Writes under CurrentTagProfilesFile in the program folder, where LoadLanguageFiles finds it
    // when no user copy exists.
    QString writeTagFile(const QList<QByteArray>& lines)
    {
        const QString p = path("program", CurrentTagProfilesFile);
        write(p, tagFile(lines));
        return p;
    }

    // Returns a copy or nullopt, so checking a name the load skipped does not throw the way at()
    // would.
    std::optional<clsHTMLElementProfile> profile(const QString& name) const
    {
        const auto it = TagProfiles().find(name);
        if (it == TagProfiles().end())
            return std::nullopt;
        return it->second;
    }

    // TagProfiles is a std::map, so names come out sorted and not in file order: "first" and
    // "last" whatever stood between them.
    QStringList profileNames() const
    {
        QStringList names;
        for (const auto& [name, p] : TagProfiles())
            names << name;
        return names;
    }

    // Exact text of the message shown when a load stops at a faulty element or cannot parse the
    // file.
    static QString failureText(const QString& p) { return QLatin1String("Failure to load ") + p; }

    // The embedded "\r" is part of the expected text; the default handler prints it as a newline,
    // as DefaultMessageHandlerWritesToStandardError shows.
    static QString invalidLineText(const QString& p, const QString& name)
    {
        return QLatin1String("Invalid line in HTMLTag configuration file ") + p +
               QLatin1String("\r Element name= ") + name;
    }

    std::vector<Message> messages;
    QStringList reports;

private:
    // The temporary tree and everything tests wrote into it are removed when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
};

// --- Breaks values ---------------------------------------------------------------------------------

enum class Outcome
{
    Loaded,      // the element gets the profile
    InvalidLine, // message, element skipped, the rest loads
    Failure      // message, the load ends at the element
};

// Each case stands between "first" and "last", so the outcome shows whether the load continued
// past it, skipped it, or stopped there.
TEST_F(TagFiles, BreaksValues)
{
    struct Case
    {
        const char* breaks;
        Outcome outcome;
        Breaks expected;
    };
    // Read from the table: parentheses are optional, nested parentheses and spaces are ignored,
    // and a fifth value is dropped. Zero, one or two values make an invalid line, while three
    // values, a non-integer, an empty slot or a value too large for int32 stop the load.
    const Case cases[] = {
        {"(0,1,1,0)", Outcome::Loaded, {0, 1, 1, 0}},
        {"0,1,1,0", Outcome::Loaded, {0, 1, 1, 0}},
        {"(2,0,1,3)", Outcome::Loaded, {2, 0, 1, 3}},
        {"((1,0),(0,2))", Outcome::Loaded, {1, 0, 0, 2}},
        {"( 1, 0 ,0 ,1 )", Outcome::Loaded, {1, 0, 0, 1}},
        {"(1,2,3,4,5)", Outcome::Loaded, {1, 2, 3, 4}},
        {"(1,2)", Outcome::InvalidLine, {}},
        {"(1)", Outcome::InvalidLine, {}},
        {"", Outcome::InvalidLine, {}},
        {"()", Outcome::InvalidLine, {}},
        {"(1,2,3)", Outcome::Failure, {}},
        {"(a,0,0,0)", Outcome::Failure, {}},
        {"(1,0,0,x)", Outcome::Failure, {}},
        {"(1.5,0,0,0)", Outcome::Failure, {}},
        {"(1,,0,0)", Outcome::Failure, {}},
        {"(99999999999,0,0,0)", Outcome::Failure, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breaks);
        // Only the messages are cleared between cases; the next LoadTagPreferences replaces the
        // profiles, as FilesThatAreNotTagFiles shows.
        messages.clear();
        const QString file = writeTagFile(
            {tagLine("first", "(1,0,0,1)"), tagLine("x", c.breaks), tagLine("last", "(0,0,0,0)")});
        LoadTagPreferences(file);

        // "first" precedes the case element, so it loads whatever the outcome.
        EXPECT_TRUE(profile(QStringLiteral("first")).has_value());
        switch (c.outcome) {
        case Outcome::Loaded:
            EXPECT_TRUE(messages.empty());
            ASSERT_TRUE(profile(QStringLiteral("x")).has_value());
            EXPECT_EQ(breaksOf(*profile(QStringLiteral("x"))), c.expected);
            EXPECT_EQ(profile(QStringLiteral("x"))->ElementName, QStringLiteral("x"));
            EXPECT_TRUE(profile(QStringLiteral("last")).has_value());
            break;
        case Outcome::InvalidLine:
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, invalidLineText(file, QStringLiteral("x")));
            EXPECT_EQ(messages[0].icon, MessageIcon::Error);
            // An invalid line drops only its own element; "last" still loads after it.
            EXPECT_EQ(profileNames(), (QStringList{QStringLiteral("first"), QStringLiteral("last")}));
            break;
        case Outcome::Failure:
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, failureText(file));
            EXPECT_EQ(messages[0].icon, MessageIcon::Error);
            // A failure keeps the profiles read before the faulty element and none after it.
            EXPECT_EQ(profileNames(), QStringList{QStringLiteral("first")});
            break;
        }
        EXPECT_TRUE(reports.isEmpty());
    }
}

// Only exactly "Y" or "y" sets a flag; "Yes", a leading space, an empty value and an absent
// attribute all leave it clear.
TEST_F(TagFiles, IndentAndFormatFlags)
{
    struct Case
    {
        const char* value; // nullptr: attribute absent
        bool set;
    };
    const Case cases[] = {
        {"Y", true}, {"y", true}, {"Yes", false}, {"N", false}, {"", false}, {" Y", false}, {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        messages.clear();
        // Element "i" takes the case value for IndentContents and "N" for FormatContents, and "f"
        // the reverse, so each flag is checked without the other affecting it.
        QByteArray indentOnly = "<Tag Name=\"i\" Breaks=\"(1,0,0,1)\"";
        QByteArray formatOnly = "<Tag Name=\"f\" Breaks=\"(1,0,0,1)\"";
        if (c.value) {
            indentOnly += " IndentContents=\"" + QByteArray(c.value) + "\"";
            formatOnly += " FormatContents=\"" + QByteArray(c.value) + "\"";
        }
        LoadTagPreferences(
            writeTagFile({indentOnly + " FormatContents=\"N\" />", formatOnly + " IndentContents=\"N\" />"}));
        EXPECT_TRUE(messages.empty());
        ASSERT_TRUE(profile(QStringLiteral("i")) && profile(QStringLiteral("f")));
        EXPECT_EQ(profile(QStringLiteral("i"))->Indent, c.set);
        EXPECT_FALSE(profile(QStringLiteral("i"))->Format);
        EXPECT_EQ(profile(QStringLiteral("f"))->Format, c.set);
        EXPECT_FALSE(profile(QStringLiteral("f"))->Indent);
    }
}

// A missing Name, a missing Breaks or a repeated name ends the load with a failure message. An
// empty Breaks is different: BreaksValues treats it as an invalid line that is skipped.
TEST_F(TagFiles, FaultyTagEndsTheLoadKeepingEarlierProfiles)
{
    struct Case
    {
        const char* what;
        QByteArray line;
    };
    const Case cases[] = {
        {"missing Name", "<Tag Breaks=\"(1,0,0,1)\" IndentContents=\"N\" FormatContents=\"N\" />"},
        {"missing Breaks", "<Tag Name=\"x\" IndentContents=\"N\" FormatContents=\"N\" />"},
        {"duplicate Name", tagLine("first", "(0,0,0,0)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const QString file =
            writeTagFile({tagLine("first", "(1,0,0,1)", "Y"), c.line, tagLine("last", "(0,0,0,0)")});
        LoadTagPreferences(file);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, failureText(file));
        EXPECT_EQ(messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(profileNames(), QStringList{QStringLiteral("first")});
        // The first profile is the one read before the fault, not the duplicate.
        EXPECT_EQ(breaksOf(*profile(QStringLiteral("first"))), (Breaks{1, 0, 0, 1}));
        EXPECT_TRUE(profile(QStringLiteral("first"))->Indent);
    }
}

// Names are case-sensitive keys: "TD" and "td" load as two separate profiles, each with its own
// breaks.
TEST_F(TagFiles, NamesAreKeptExactly)
{
    LoadTagPreferences(writeTagFile({tagLine("TD", "(1,0,0,0)"), tagLine("td", "(0,1,0,0)")}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(breaksOf(*profile(QStringLiteral("TD"))), (Breaks{1, 0, 0, 0}));
    EXPECT_EQ(breaksOf(*profile(QStringLiteral("td"))), (Breaks{0, 1, 0, 0}));
}

// A missing file and a well-formed file with another root load nothing silently. Plain text, an
// empty file and truncated XML fail to parse and show the failure message.
TEST_F(TagFiles, FilesThatAreNotTagFiles)
{
    struct Case
    {
        const char* what;
        bool create;
        QByteArray bytes;
        bool failure;
    };
    const Case cases[] = {
        {"missing file", false, {}, false},
        {"plain text", true, "Before=1 After=1\n", true},
        {"empty file", true, {}, true},
        {"cut short", true, "<HTMLTags><Tag Name=\"p\" Breaks=\"(1,0,0,1)\"", true},
        {"other document element", true, "<Tags><Tag Name=\"p\" Breaks=\"(1,0,0,1)\" /></Tags>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // Leftovers of an earlier load must go in every case.
        LoadTagPreferences(writeTagFile({tagLine("old", "(1,1,1,1)")}));
        ASSERT_TRUE(profile(QStringLiteral("old")));
        const QString file = path("program", QStringLiteral("other.xml"));
        // Removes any file left by the previous case, so the "missing file" case really has no
        // file to open.
        QFile::remove(file);
        if (c.create)
            write(file, c.bytes);

        LoadTagPreferences(file);
        EXPECT_TRUE(TagProfiles().empty());
        // The XPath query checks the loaded document as well as the map, so a later write-back
        // cannot reach the earlier file's elements.
        EXPECT_FALSE(TagProfileDocument().select_node("//Tag[@Name = 'old']"));
        if (c.failure) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, failureText(file));
        } else {
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_TRUE(reports.isEmpty());
    }
}

// --- Keywords --------------------------------------------------------------------------------------

TEST_F(TagFiles, KeywordsOfOneLanguage)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(keywordFile(R"(
        <Keywords Language="VBScript"><Keyword Name="Dim"/><Keyword Name="DIM"/><Keyword Name=""/>
            <Keyword Name="ElseIf"/></Keywords>
        <Keywords Language="JScript"><Keyword Name="var"/></Keywords>
        <Group><Keywords Language="VBScript"><Keyword Name="Wend"/><Keyword Name="dim"/></Keywords></Group>
        <Keywords Language="vbscript"><Keyword Name="Lower"/></Keywords>
        <Keywords Language="VBScript "><Keyword Name="Blank"/></Keywords>
        <Keywords Lang="VBScript"><Keyword Name="Attr"/></Keywords>
        <Keywords Language="VBScript"><Other Name="NotAKeyword"/></Keywords>)")
                                    .constData()));
    // The table is filled before loading, so the later check for "Leftover" shows that loading
    // starts from an empty table.
    KeywordTable table;
    table.add(QStringLiteral("Leftover"));
    LoadLanguageKeywords(doc, QStringLiteral("VBScript"), table);

    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(messages.empty());
    // Dim, DIM and the nested dim count once, so the table ignores case. The empty name, the
    // lower-case and trailing-space languages, the Lang attribute and the non-Keyword child add
    // nothing. Wend counts although its Keywords sits inside Group.
    EXPECT_EQ(table.size(), 3); // Dim (once), ElseIf, Wend
    struct Case
    {
        const char16_t* word;
        bool found;
    };
    // Lookups ignore case too: "ELSEIF" and "wend" are found.
    const Case cases[] = {
        {u"Dim", true},  {u"dim", true},       {u"ELSEIF", true},       {u"wend", true},
        {u"var", false}, {u"Lower", false},    {u"Blank", false},       {u"Attr", false},
        {u"", false},    {u"Leftover", false}, {u"NotAKeyword", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.contains(c.word), c.found) << QString::fromUtf16(c.word).toStdString();
}

// The language string must match the attribute exactly. A language holding an apostrophe still
// matches, so quote characters in the name do not break the lookup.
TEST_F(TagFiles, LanguageIsComparedExactly)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(keywordFile(R"(<Keywords Language="VBScript"><Keyword Name="Dim"/></Keywords>
        <Keywords Language="it's"><Keyword Name="quoted"/></Keywords>)")
                                    .constData()));
    struct Case
    {
        const char* language;
        qsizetype size;
    };
    const Case cases[] = {
        {"VBScript", 1}, {"vbscript", 0}, {"VBSCRIPT", 0}, {"VBScript ", 0}, {"", 0}, {"it's", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        KeywordTable table;
        LoadLanguageKeywords(doc, QString::fromUtf8(c.language), table);
        EXPECT_EQ(table.size(), c.size);
    }
    EXPECT_TRUE(reports.isEmpty());
}

// A Keyword with no Name produces one error-trace report naming the component, member and stage.
// Words before it stay and words after it are not added. Err().Number is 0 afterwards, so the
// error state does not outlive the call.
TEST_F(TagFiles, KeywordWithoutNameIsReportedAndEndsTheFill)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(keywordFile(R"(<Keywords Language="JScript">
        <Keyword Name="var"/><Keyword/><Keyword Name="function"/></Keywords>)")
                                    .constData()));
    KeywordTable table;
    LoadLanguageKeywords(doc, QStringLiteral("JScript"), table);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QLatin1String("Component     : basMain")));
    EXPECT_TRUE(reports[0].contains(QLatin1String("Member        : LoadLanguageKeywords")));
    EXPECT_TRUE(reports[0].contains(QLatin1String("Stage         : Select language node")));
    EXPECT_TRUE(table.contains(u"var"));
    EXPECT_FALSE(table.contains(u"function"));
    EXPECT_EQ(mendwick::Err().Number, 0);
}

// A Keywords element inside another (a hand edit gone wrong): the fill still ends where the nameless
// Keyword stands in the file, not after every word of the outer element.
TEST_F(TagFiles, KeywordWithoutNameEndsTheFillInFileOrderAcrossNestedLists)
{
    // The attribute "Namd" leaves this Keyword without a Name. Call and the nested Case come
    // before it in the file, and Const comes after, which gives a size of 2.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(keywordFile(R"(<Keywords Language="VBScript">
        <Keyword Name="Call"/>
        <Languages><Keywords Language="VBScript"><Keyword Name="Case"/></Keywords></Languages>
        <Keyword Namd="Class"/><Keyword Name="Const"/></Keywords>)")
                                    .constData()));
    KeywordTable table;
    LoadLanguageKeywords(doc, QStringLiteral("VBScript"), table);
    EXPECT_EQ(reports.size(), 1);
    EXPECT_TRUE(table.contains(u"Call"));
    EXPECT_TRUE(table.contains(u"Case"));
    EXPECT_FALSE(table.contains(u"Const"));
    EXPECT_EQ(table.size(), 2);
}

// LoadLanguageFiles reads the keyword file and the tag file from the program folder. Each table
// takes only its own language, and "Dim" listed under JScript is added to JScript alone.
TEST_F(TagFiles, StartUpFillsEachTableFromItsLanguage)
{
    write(path("program", CurrentKeywordsFile), keywordFile(R"(
        <Keywords Language="HTML"><Keyword Name="table"/></Keywords>
        <Keywords Language="VBScript"><Keyword Name="Dim"/></Keywords>
        <Keywords Language="JScript"><Keyword Name="var"/><Keyword Name="Dim"/></Keywords>)"));
    writeTagFile({tagLine("p", "(1,0,0,1)")});
    LoadLanguageFiles();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(VBScriptKeywords().size(), 1);
    EXPECT_TRUE(VBScriptKeywords().contains(u"DIM"));
    EXPECT_EQ(JScriptKeywords().size(), 2);
    EXPECT_TRUE(JScriptKeywords().contains(u"VAR"));
    EXPECT_EQ(HTMLKeywords().size(), 1);
    EXPECT_TRUE(HTMLKeywords().contains(u"TABLE"));
    EXPECT_EQ(profileNames(), QStringList{QStringLiteral("p")});
}

// With neither file present, earlier table and profile contents are cleared and nothing is
// reported; a missing file is not treated as an error.
TEST_F(TagFiles, StartUpWithoutFilesLeavesEmptyTablesSilently)
{
    VBScriptKeywords().add(QStringLiteral("Dim"));
    JScriptKeywords().add(QStringLiteral("var"));
    HTMLKeywords().add(QStringLiteral("p"));
    TagProfiles()[QStringLiteral("p")] = clsHTMLElementProfile{};
    LoadLanguageFiles();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(VBScriptKeywords().size(), 0);
    EXPECT_EQ(JScriptKeywords().size(), 0);
    EXPECT_EQ(HTMLKeywords().size(), 0);
    EXPECT_TRUE(TagProfiles().empty());
}

// A truncated keyword file also empties the tables silently. This differs from a truncated tag
// file, which shows the failure message.
TEST_F(TagFiles, UnreadableKeywordFileLeavesEmptyTablesSilently)
{
    write(path("program", CurrentKeywordsFile), "<Languages><Keywords Language=\"VBScript\">");
    VBScriptKeywords().add(QStringLiteral("Dim"));
    LoadLanguageFiles();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(VBScriptKeywords().size(), 0);
}

// --- Writing back and saving -----------------------------------------------------------------------

TEST_F(TagFiles, WriteBackOfOneElementThenSave)
{
    // The flags differ by row, so the check can confirm that a write-back changes only Breaks and
    // keeps IndentContents as it was.
    const QList<QByteArray> lines = {tagLine("p", "(1,0,0,1)"), tagLine("td", "(1,0,0,1)", "Y"),
                                     tagLine("it's", "(0,0,0,0)"), tagLine("tr", "(1,1,1,1)", "Y")};
    const QString file = writeTagFile(lines);
    LoadTagPreferences(file);
    ASSERT_EQ(TagProfiles().size(), 4u);

    struct Case
    {
        const char* name;
        Breaks breaks;
        const char* written;
    };
    // Breaks are written as plain integers: 13 keeps both digits and -1 keeps its sign, with no
    // range check on the way out.
    const Case cases[] = {
        {"td", {2, 0, 13, 1}, "(2,0,13,1)"},
        {"it's", {0, 1, 0, -1}, "(0,1,0,-1)"},
    };
    QList<QByteArray> expected = lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Edits the map entry in place; the file changes only after WriteTagProfileBreaks copies
        // the values into the document and a save writes it.
        clsHTMLElementProfile& p = TagProfiles().at(QString::fromUtf8(c.name));
        p.Before = c.breaks.before;
        p.InsideStart = c.breaks.insideStart;
        p.InsideEnd = c.breaks.insideEnd;
        p.After = c.breaks.after;
        EXPECT_TRUE(WriteTagProfileBreaks(QString::fromUtf8(c.name)));
        // td is row 1 with IndentContents "Y", and "it's" is row 2 with "N"; each expected line
        // keeps its row's flag.
        const qsizetype row = c.name == QByteArray("td") ? 1 : 2;
        expected[row] = tagLine(c.name, c.written, row == 1 ? "Y" : "N");
    }
    // Neither an unknown name nor a profile that the document lacks is written anywhere.
    EXPECT_FALSE(WriteTagProfileBreaks(QStringLiteral("div")));
    // "div" is now in the map but has no element in the document, so the write-back still returns
    // false.
    TagProfiles()[QStringLiteral("div")] = clsHTMLElementProfile{};
    EXPECT_FALSE(WriteTagProfileBreaks(QStringLiteral("div")));
    // Profile names are matched exactly, so "TD" does not find the "td" element.
    EXPECT_FALSE(WriteTagProfileBreaks(QStringLiteral("TD")));

    QString error;
    // The save goes back to the file that was loaded, in the program folder; the check below shows
    // that no user folder was created for it.
    ASSERT_TRUE(SaveTagProfileDocument(&error)) << error.toStdString();
    EXPECT_EQ(read(file), tagFile(expected));
    EXPECT_FALSE(QFileInfo::exists(folder("user")));

    // Reloading confirms the written values read back, while the untouched "p" keeps its breaks.
    LoadTagPreferences(file);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(breaksOf(TagProfiles().at(QStringLiteral("td"))), (Breaks{2, 0, 13, 1}));
    EXPECT_EQ(breaksOf(TagProfiles().at(QStringLiteral("it's"))), (Breaks{0, 1, 0, -1}));
    EXPECT_EQ(breaksOf(TagProfiles().at(QStringLiteral("p"))), (Breaks{1, 0, 0, 1}));
}

// An element skipped as an invalid line keeps its Breaks when a profile of the same name, read from a
// later element, is written back: otherwise the name would stand twice and the next load fail.
TEST_F(TagFiles, WriteBackGoesToTheElementTheProfileWasReadFrom)
{
    // The first "applet" has an empty Breaks and is skipped as an invalid line; the map's "applet"
    // comes from the second element.
    QList<QByteArray> lines = {tagLine("applet", ""), tagLine("applet", "(1,0,0,1)"),
                               tagLine("p", "(1,0,0,1)")};
    const QString file = writeTagFile(lines);
    LoadTagPreferences(file);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, invalidLineText(file, QStringLiteral("applet")));
    ASSERT_EQ(profileNames(), (QStringList{QStringLiteral("applet"), QStringLiteral("p")}));

    TagProfiles().at(QStringLiteral("applet")).After = 3;
    ASSERT_TRUE(WriteTagProfileBreaks(QStringLiteral("applet")));
    ASSERT_TRUE(SaveTagProfileDocument());
    // Only the second element changes; the first keeps its empty Breaks, so the next load reports
    // the same invalid line again.
    lines[1] = tagLine("applet", "(1,0,0,3)");
    EXPECT_EQ(read(file), tagFile(lines));

    messages.clear();
    LoadTagPreferences(file);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, invalidLineText(file, QStringLiteral("applet")));
    EXPECT_EQ(profileNames(), (QStringList{QStringLiteral("applet"), QStringLiteral("p")}));
    EXPECT_EQ(breaksOf(TagProfiles().at(QStringLiteral("applet"))), (Breaks{1, 0, 0, 3}));
}

// A name whose bytes are no UTF-8 is read with replacement characters; the edit still finds its
// element, and the file keeps the bytes it had.
TEST_F(TagFiles, WriteBackFindsANameThatIsNoUtf8)
{
    const QString file = writeTagFile({tagLine("b\xFF\xFE", "(1,0,0,1)"), tagLine("p", "(1,0,0,1)")});
    LoadTagPreferences(file);
    ASSERT_TRUE(messages.empty());
    const QString name = QStringLiteral("b\uFFFD\uFFFD");
    ASSERT_EQ(profileNames(), (QStringList{name, QStringLiteral("p")}));

    TagProfiles().at(name).After = 3;
    ASSERT_TRUE(WriteTagProfileBreaks(name));
    ASSERT_TRUE(SaveTagProfileDocument());
    EXPECT_EQ(read(file), tagFile({tagLine("b\xFF\xFE", "(1,0,0,3)"), tagLine("p", "(1,0,0,1)")}));
    LoadTagPreferences(file);
    EXPECT_EQ(breaksOf(TagProfiles().at(name)), (Breaks{1, 0, 0, 3}));
}

// The declared encoding is honoured on load, so the Latin-1 é bytes become "été". The save keeps
// the comment and the lower-case "n" and "y" flag values as they stood, re-indents the element and
// writes UTF-8 with its declaration.
TEST_F(TagFiles, SaveKeepsCommentsAndWritesUtf8WithDeclaration)
{
    const QString file = path("program", CurrentTagProfilesFile);
    // Latin-1 on disk; the save rewrites it as UTF-8 and says so.
    write(file, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- caf\xe9 -->\n"
                "<HTMLTags><Tag Name=\"\xe9t\xe9\" Breaks=\"(1,0,0,1)\" IndentContents=\"n\" "
                "FormatContents=\"y\"/></HTMLTags>");
    LoadTagPreferences(file);
    ASSERT_TRUE(TagProfiles().contains(QStringLiteral("été")));
    ASSERT_TRUE(SaveTagProfileDocument());
    EXPECT_EQ(QString::fromUtf8(read(file)), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                            "<!-- café -->\n"
                                                            "<HTMLTags>\n"
                                                            "  <Tag Name=\"été\" Breaks=\"(1,0,0,1)\" "
                                                            "IndentContents=\"n\" FormatContents=\"y\" />\n"
                                                            "</HTMLTags>\n"));
}

// Loading a missing file leaves an empty document. Saving that document reports success but
// creates no file.
TEST_F(TagFiles, EmptyDocumentWritesNothing)
{
    LoadTagPreferences(path("program", CurrentTagProfilesFile));
    EXPECT_TRUE(SaveTagProfileDocument());
    EXPECT_FALSE(QFileInfo::exists(path("program", CurrentTagProfilesFile)));
}

// Root ignores folder permissions, so the test cannot make a save fail that way and is skipped.
TEST_F(TagFiles, SaveIntoReadOnlyFolderFailsAndLeavesTheFileIntact)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    const QByteArray original = tagFile({tagLine("p", "(1,0,0,1)")});
    struct Case
    {
        const char* where; // the folder holding the file that a save would replace
        bool withUserFolder;
    };
    const Case cases[] = {
        {"program", false}, // no user folder to fall back on
        {"user", true},     // the user's copy, read first, so written first
    };
    // ExeOwner is kept so the folder can still be entered and listed, and the file still read,
    // while new entries cannot be created in it.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // An empty user folder means none is configured, so the save has only the program folder
        // to try.
        setDataFolders(folder("program"), folder("share"), c.withUserFolder ? folder("user") : QString());
        const QString file = path(c.where, CurrentTagProfilesFile);
        write(file, original);
        LoadTagPreferences(file);
        TagProfiles().at(QStringLiteral("p")).Before = 0;
        ASSERT_TRUE(WriteTagProfileBreaks(QStringLiteral("p")));

        // Write permission is removed after the load and write-back, so only the save meets the
        // read-only folder.
        ASSERT_TRUE(QFile::setPermissions(folder(c.where), readOnly));
        QString error;
        const bool saved = SaveTagProfileDocument(&error);
        const QStringList files = QDir(folder(c.where)).entryList(QDir::Files);
        // Write permission is restored before any expectation can stop the case, so the temporary
        // tree can still be deleted.
        QFile::setPermissions(folder(c.where), readOnly | QFileDevice::WriteOwner);

        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(read(file), original);
        EXPECT_EQ(files, QStringList{CurrentTagProfilesFile}); // no temporary file left behind
        // Removes the file so the next case starts without a copy in this folder.
        QFile::remove(file);
    }
}

// Calls saveXmlFile directly, with a directory at the target path; this failure does not depend on
// permissions, so it also happens under root.
TEST_F(TagFiles, FailedWriteThroughXmlHelperReportsAndKeepsFile)
{
    // A folder standing where the file should be: the rename cannot replace it, whoever runs this.
    const QString target = path("program", QStringLiteral("blocked.xml"));
    ASSERT_TRUE(QDir().mkpath(target));
    pugi::xml_document doc;
    doc.append_child("HTMLTags");
    QString error;
    EXPECT_FALSE(saveXmlFile(doc, target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(target).isDir());
    // The only entry in the program folder is the blocking directory, which QDir::Files leaves
    // out; an empty list means no temporary file remains.
    EXPECT_EQ(QDir(folder("program")).entryList(QDir::Files), QStringList());
}

TEST_F(TagFiles, DefaultMessageHandlerWritesToStandardError)
{
    // An empty handler restores the default one, which prints to standard error instead of filling
    // messages.
    setMessageHandler({});
    // Messages carry the name of the program that prints them.
    const QString testName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("folionix-export"));
    struct Case
    {
        const char* text;
        const char* printed;
    };
    // The printed line starts with the application name and a colon. A lone "\r" and "\r\n" both
    // become "\n", and one newline ends the line.
    const Case cases[] = {
        {"Failure to load x.xml", "folionix-export: Failure to load x.xml\n"},
        {"Invalid line in a\r Element name= td", "folionix-export: Invalid line in a\n Element name= td\n"},
        {"one\r\ntwo", "folionix-export: one\ntwo\n"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        ShowMessage(QString::fromUtf8(c.text), MessageIcon::Error);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed);
    }
    // Restores the name so later tests see the original one.
    QCoreApplication::setApplicationName(testName);
    EXPECT_TRUE(messages.empty());
}

// --- Data folders ----------------------------------------------------------------------------------

TEST_F(TagFiles, DataFileLookUpOrder)
{
    struct Case
    {
        bool user, program, share;
        const char* readFrom; // nullptr: not found
    };
    const Case cases[] = {
        {true, true, true, "user"},   {false, true, true, "program"},  {false, false, true, "share"},
        {true, false, false, "user"}, {false, true, false, "program"}, {false, false, false, nullptr},
    };
    const QString name = QStringLiteral("lookup.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readFrom ? c.readFrom : "none");
        // Every case sets all three folders, removing or writing the file, so no state carries
        // over from the previous case.
        for (const auto& [present, where] :
             {std::pair{c.user, "user"}, std::pair{c.program, "program"}, std::pair{c.share, "share"}}) {
            QFile::remove(path(where, name));
            if (present)
                write(path(where, name), where);
        }
        EXPECT_EQ(dataFileForReading(name), c.readFrom ? path(c.readFrom, name) : QString());
    }
}

TEST_F(TagFiles, DataFileForWriting)
{
    const QString name = QStringLiteral("written.xml");
    // A writable program folder gets the file and the user's folder is not created for it.
    EXPECT_EQ(dataFileForWriting(name), path("program", name));
    EXPECT_FALSE(QFileInfo::exists(folder("user")));
    // A user copy, once there, is where saves go, since that copy is what is read.
    write(path("user", name), "x");
    EXPECT_EQ(dataFileForWriting(name), path("user", name));
    QFile::remove(path("user", name));
    // No program folder: the user's folder, created on the way.
    QDir(folder("user")).removeRecursively();
    // The program folder "nowhere" does not exist, so dataFileForWriting falls back to the user
    // folder and creates it.
    setDataFolders(folder("nowhere"), folder("share"), folder("user"));
    EXPECT_EQ(dataFileForWriting(name), path("user", name));
    EXPECT_TRUE(QFileInfo(folder("user")).isDir());
}

TEST_F(TagFiles, SavedInTheUserFolderWhenTheProgramFolderCannotBeWritten)
{
    // Installed layout: the data in the share folder, no program folder to write into.
    setDataFolders(folder("nowhere"), folder("share"), folder("user"));
    const QByteArray shipped = tagFile({tagLine("p", "(1,0,0,1)"), tagLine("td", "(1,0,0,0)", "Y")});
    write(path("share", CurrentTagProfilesFile), shipped);
    // The profile file is found only in the share folder, which is read-only in this layout.
    LoadLanguageFiles();
    ASSERT_EQ(TagProfiles().size(), 2u);

    TagProfiles().at(QStringLiteral("td")).After = 1;
    ASSERT_TRUE(WriteTagProfileBreaks(QStringLiteral("td")));
    QString error;
    ASSERT_TRUE(SaveTagProfileDocument(&error)) << error.toStdString();
    // The shipped copy is unchanged, and the missing program folder was not created for the save.
    EXPECT_EQ(read(path("share", CurrentTagProfilesFile)), shipped);
    EXPECT_FALSE(QFileInfo::exists(folder("nowhere")));
    EXPECT_EQ(read(path("user", CurrentTagProfilesFile)),
              tagFile({tagLine("p", "(1,0,0,1)"), tagLine("td", "(1,0,0,1)", "Y")}));

    // Next start: the user's copy wins over the shipped one.
    clearGlobals();
    LoadLanguageFiles();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(breaksOf(TagProfiles().at(QStringLiteral("td"))), (Breaks{1, 0, 0, 1}));
}

TEST_F(TagFiles, ResetLoadsTheFactoryProfilesAndTheNextSaveWritesThem)
{
    // The current file adds "mine", which the factory file lacks, so its absence after the reset
    // shows that the profiles were replaced rather than merged.
    const QString current = writeTagFile({tagLine("p", "(0,0,0,0)"), tagLine("mine", "(1,1,1,1)")});
    const QByteArray factory = tagFile({tagLine("p", "(1,0,0,1)"), tagLine("td", "(1,0,0,0)", "Y")});
    write(path("share", OriginalTagProfilesFile), factory);
    LoadLanguageFiles();
    ASSERT_TRUE(profile(QStringLiteral("mine")));

    // Loads OriginalTagProfilesFile from the share folder in place of the current profiles, with
    // no messages.
    ResetTagPreferences();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(profileNames(), (QStringList{QStringLiteral("p"), QStringLiteral("td")}));
    EXPECT_EQ(breaksOf(*profile(QStringLiteral("p"))), (Breaks{1, 0, 0, 1}));
    ASSERT_TRUE(SaveTagProfileDocument());
    // The save writes to the current file that was loaded first. The result equals the factory
    // bytes because tagFile already uses the save layout.
    EXPECT_EQ(read(current), factory);
}

// With the defaults, program is the executable's folder and share is ../share/folionix beside it.
// The user folder ends in /folionix and is not the program folder.
TEST_F(TagFiles, DefaultFoldersFollowTheExecutable)
{
    resetDataFolders();
    const DataFolders folders = dataFolders();
    EXPECT_EQ(folders.program, QCoreApplication::applicationDirPath());
    EXPECT_EQ(folders.share, QDir::cleanPath(folders.program + QLatin1String("/../share/folionix")));
    EXPECT_TRUE(folders.user.endsWith(QLatin1String("/folionix"))) << folders.user.toStdString();
    EXPECT_NE(folders.user, folders.program);
}

// --- Shipped files ---------------------------------------------------------------------------------

TEST_F(TagFiles, ShippedFilesLoadWithoutMessages)
{
    // The source data folder acts as the program folder, and share and user are empty, so only the
    // shipped files are read.
    setDataFolders(QStringLiteral(FOLIONIX_SOURCE_DATA_DIR), QString(), QString());
    LoadLanguageFiles();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(reports.isEmpty());

    struct Case
    {
        const KeywordTable* table;
        const char* language;
        std::vector<const char16_t*> words;
    };
    const Case cases[] = {
        {&VBScriptKeywords(),
         "VBScript",
         {u"Dim", u"ElseIf", u"Response", u"Write", u"vbCrLf", u"Nothing", u"Xor", u"ReDim", u"Server",
          u"ObjectContext", u"ASPError", u"UBound"}},
        {&JScriptKeywords(),
         "JScript",
         {u"function", u"var", u"instanceof", u"Math", u"parseInt", u"encodeURIComponent", u"Response",
          u"null", u"undefined"}},
        {&HTMLKeywords(), "HTML", {u"table", u"td", u"href", u"section", u"placeholder", u"bgcolor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Each language table holds more than 50 words, which rules out a table that loaded only a
        // few entries.
        EXPECT_GT(c.table->size(), 50);
        for (const char16_t* word : c.words)
            EXPECT_TRUE(c.table->contains(word)) << QString::fromUtf16(word).toStdString();
    }
    // Words of one language only.
    EXPECT_FALSE(VBScriptKeywords().contains(u"instanceof"));
    EXPECT_FALSE(JScriptKeywords().contains(u"ElseIf"));

    struct Profile
    {
        const char* name;
        Breaks breaks;
        bool indent;
    };
    const Profile profiles[] = {
        {"html", {1, 1, 1, 1}, false}, {"table", {1, 1, 1, 1}, true}, {"tr", {1, 1, 1, 1}, true},
        {"td", {1, 0, 0, 1}, true},    {"pre", {1, 0, 0, 1}, false},  {"textarea", {1, 0, 0, 1}, false},
        {"br", {0, 1, 0, 1}, false},   {"b", {0, 0, 0, 0}, false},    {"span", {0, 0, 0, 0}, false},
    };
    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.name);
        const auto found = profile(QString::fromUtf8(p.name));
        ASSERT_TRUE(found);
        EXPECT_EQ(breaksOf(*found), p.breaks);
        EXPECT_EQ(found->Indent, p.indent);
    }
    // Every shipped name is lower-case, since names are matched exactly and lookups use lower-case
    // names.
    for (const auto& [name, p] : TagProfiles())
        EXPECT_EQ(name, name.toLower()) << "profile names are looked up lower-cased";

    // The factory copy holds the same profiles.
    const std::map<QString, clsHTMLElementProfile> current = TagProfiles();
    ResetTagPreferences();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(TagProfiles().size(), current.size());
    for (const auto& [name, p] : current)
        EXPECT_TRUE(TagProfiles().contains(name) && sameProfile(TagProfiles().at(name), p))
            << name.toStdString();
}

TEST_F(TagFiles, ShippedProfilesSurviveAnUnchangedSave)
{
    // A save rewrites the whole document, so the shipped layout must be the one the save produces:
    // then a user's file differs from the shipped one only where the user changed something.
    const QByteArray shipped =
        read(QDir(QStringLiteral(FOLIONIX_SOURCE_DATA_DIR)).filePath(CurrentTagProfilesFile));
    ASSERT_FALSE(shipped.isEmpty());
    const QString file = path("program", CurrentTagProfilesFile);
    write(file, shipped);
    LoadLanguageFiles();
    ASSERT_TRUE(SaveTagProfileDocument());
    // Comparing as std::string makes a failure print both texts in full.
    EXPECT_EQ(read(file).toStdString(), shipped.toStdString());
}

} // namespace
