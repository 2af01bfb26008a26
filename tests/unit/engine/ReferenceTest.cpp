// Reference tests: every input file under tests/reference/<area>/ is printed and its listing dumped
// as text beside it (<input>.expected). FOLIONIX_UPDATE_REFERENCE=1 rewrites the expectations, for a
// reviewer to read in the diff (scripts/update-reference-data).
#include "EngineFixture.h"

#include <SettingsFields.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cctype>
#include <map>

#ifndef FOLIONIX_REFERENCE_DIR
#error "FOLIONIX_REFERENCE_DIR must name tests/reference"
#endif

namespace folionix::test {
namespace {

// Tag profiles of the reference runs, fixed here so that the shipped profiles can change freely.
void useReferenceProfiles()
{
    // The four counts and the flag of each row are copied field by field into a
    // clsHTMLElementProfile, which is keyed by the element's name.
    struct Row
    {
        const char* name;
        int before, insideStart, insideEnd, after;
        bool indent;
    };
    const Row rows[] = {
        {"html", 1, 1, 1, 1, false},  {"body", 1, 1, 1, 1, true},  {"table", 1, 1, 1, 1, true},
        {"tr", 1, 1, 1, 1, true},     {"td", 1, 1, 0, 0, true},    {"p", 1, 0, 0, 1, false},
        {"br", 0, 0, 0, 1, false},    {"b", 0, 0, 0, 0, false},    {"img", 0, 0, 0, 0, false},
        {"input", 0, 0, 0, 0, false}, {"font", 0, 0, 0, 0, false},
    };
    // Clearing first leaves exactly these eleven tags profiled, whatever earlier tests or shipped
    // data put in the table; a later row with a repeated name would replace the earlier one.
    TagProfiles().clear();
    for (const Row& r : rows) {
        clsHTMLElementProfile p;
        p.ElementName = QString::fromLatin1(r.name);
        p.Before = r.before;
        p.InsideStart = r.insideStart;
        p.InsideEnd = r.insideEnd;
        p.After = r.after;
        p.Indent = r.indent;
        TagProfiles()[p.ElementName] = p;
    }
}

// Keywords of the reference runs, fixed here for the same reason.
void useReferenceKeywords()
{
    // Cleared first so that the keyword set is exactly the list below; the test body clears it
    // again after comparing.
    VBScriptKeywords().clear();
    for (const char* k :
         {"Dim",    "If",      "Then",           "Else", "ElseIf", "End", "Function", "Sub",   "Select",
          "Case",   "For",     "Next",           "Each", "In",     "Do",  "Loop",     "While", "Wend",
          "With",   "Set",     "Nothing",        "True", "False",  "And", "Or",       "Not",   "Call",
          "Public", "Private", "Response.Write", "Value"})
        VBScriptKeywords().add(QString::fromLatin1(k));
}

// Maps a token-class style name to the one-character code used in the listings, so Keywords gives
// "K". Any other name gives "?", so the run still appears in the listing and shows up as a
// difference.
QString styleCode(const QString& style)
{
    static const std::map<QString, QString> codes = {
        {tokenclass::Elements, QStringLiteral("E")},    {tokenclass::Attributes, QStringLiteral("A")},
        {tokenclass::Text, QStringLiteral("T")},        {tokenclass::Strings, QStringLiteral("S")},
        {tokenclass::Comments, QStringLiteral("C")},    {tokenclass::Keywords, QStringLiteral("K")},
        {tokenclass::Identifiers, QStringLiteral("I")}, {tokenclass::Constants, QStringLiteral("N")},
        {tokenclass::LineNumbers, QStringLiteral("#")}, {tokenclass::ProcedureHeaders, QStringLiteral("P")},
    };
    const auto it = codes.find(style);
    return it == codes.end() ? QStringLiteral("?") : it->second;
}

// One line of text per output line: each run as [code:text], code naming its style. With furniture,
// each page also lists its header and footer text, border lines, pictures and text boxes.
QString dumpListing(const Document& doc, bool furniture)
{
    QString out;
    // The first page has no header line; every later page is preceded by one that counts from 1,
    // so index 1 prints "--- page 2".
    for (size_t p = 0; p < doc.pages().size(); ++p) {
        if (p > 0)
            out += QStringLiteral("--- page %1\n").arg(p + 1);
        bool first = true;
        for (const TextRun& run : doc.pages()[p].runs) {
            // Only body runs build the text lines; header and footer runs are listed separately,
            // and only when furniture is on.
            if (run.role != ItemRole::Body)
                continue;
            // A run flagged lineStart opens a new output line, except the first body run of a
            // page, so a page's text never starts with a blank line.
            if (run.lineStart && !first)
                out += u'\n';
            first = false;
            // run.style indexes the document's style names; an empty name marks a run drawn
            // without a named style, which is handled by the two branches below.
            const QString style = doc.styleNames()[run.style];
            const QString text = doc.textOf(run).toString();
            if (!style.isEmpty())
                out += u'[' + styleCode(style) + u':' + text + u']';
            else if (text == u"V" || text == u"J")
                out += QStringLiteral("[ind:") + text + u']'; // the script indicator
            else // a font set directly (procedure headers, continuation marks): name it
                out += QStringLiteral("[~") + doc.fonts()[run.font].family +
                       (doc.fonts()[run.font].bold ? QStringLiteral("+b") : QString()) + u':' + text + u']';
        }
        // Ends the page's last text line; a page without body runs still yields one empty line.
        out += u'\n';
        // Lines drawn on the page (block connections), in drawing order.
        for (const Shape& shape : doc.pages()[p].shapes)
            if (shape.kind == Shape::Kind::Line && shape.role == ItemRole::Body)
                out += QStringLiteral("line %1,%2 %3,%4\n")
                           .arg(qRound(shape.x1))
                           .arg(qRound(shape.y1))
                           .arg(qRound(shape.x2))
                           .arg(qRound(shape.y2));
        // Without furniture a page lists only its body text and its body lines.
        if (!furniture)
            continue;
        const Page& page = doc.pages()[p];
        // Header and footer text is listed with its x position rounded, in the order the runs are
        // stored.
        for (const TextRun& run : page.runs)
            if (run.role == ItemRole::Header || run.role == ItemRole::Footer)
                out +=
                    (run.role == ItemRole::Header ? QStringLiteral("header ") : QStringLiteral("footer ")) +
                    QString::number(qRound(run.x)) + u' ' + doc.textOf(run).toString() + u'\n';
        // Only border-role shapes appear here; body-role lines were listed above, so no shape is
        // listed twice.
        for (const Shape& shape : page.shapes)
            if (shape.role == ItemRole::Border)
                out += QStringLiteral("border %1,%2 %3,%4\n")
                           .arg(qRound(shape.x1))
                           .arg(qRound(shape.y1))
                           .arg(qRound(shape.x2))
                           .arg(qRound(shape.y2));
        for (const PlacedPicture& picture : page.pictures)
            out += QStringLiteral("picture %1,%2 %3x%4\n")
                       .arg(qRound(picture.x))
                       .arg(qRound(picture.y))
                       .arg(qRound(picture.width))
                       .arg(qRound(picture.height));
        for (const TextBox& box : page.textBoxes)
            out += QStringLiteral("textbox %1,%2 ").arg(qRound(box.left)).arg(qRound(box.top)) +
                   doc.textOf(box).toString() + u'\n';
    }
    return out;
}

// Settings of one reference run: <input>.settings holds NAME=VALUE lines ("${DIR}" is the input's
// folder); the line "dump=furniture" adds the page furniture to the listing. Returns that choice.
bool applyReferenceSettings(const QString& input)
{
    // The result stays false when the settings file has no "dump" line.
    bool furniture = false;
    const QByteArray text = testsupport::readFile(input + QStringLiteral(".settings"));
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Skips lines with no '=' and lines whose name would be empty, such as blank lines or
        // "=x"; an empty file therefore applies no setting.
        if (eq <= 0)
            continue;
        const QString name = QString::fromUtf8(line.left(eq)).trimmed();
        QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        // "dump" is consumed here and never reaches SetSettingByName; the last dump line wins, and
        // any value other than "furniture" turns furniture off.
        if (name == u"dump") {
            furniture = value == u"furniture";
            continue;
        }
        // Every "${DIR}" is replaced, so for input /r/area/a.asp the value "${DIR}/inc" becomes
        // "/r/area/inc".
        value.replace(QStringLiteral("${DIR}"), QFileInfo(input).absolutePath());
        QString error;
        // A failed setting is a non-fatal failure that prints the error text, so the remaining
        // lines are still applied.
        EXPECT_TRUE(SetSettingByName(Options(), name, value, &error)) << error.toStdString();
    }
    return furniture;
}

// Parameterised by the absolute path of one reference input file.
class ReferenceTest : public EngineTest, public ::testing::WithParamInterface<std::string>
{};

TEST_P(ReferenceTest, ListingMatchesExpectation)
{
    const QFileInfo input(QString::fromStdString(GetParam()));
    // Profiles and keywords are fixed before the settings are applied and the file is processed,
    // so the listing does not depend on shipped data.
    useReferenceProfiles();
    useReferenceKeywords();
    const bool furniture = applyReferenceSettings(input.absoluteFilePath());
    std::vector<FileListItem> items = {{true, input.fileName(), input.absolutePath()}};
    CodeProcessor().ProcessFiles(items, true);
    // Any report collected by the fixture fails the test, but the listing is still compared, so
    // both problems show in one run.
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    const QString actual = dumpListing(doc(), furniture);
    const QString expectedPath = input.absoluteFilePath() + QStringLiteral(".expected");
    // In update mode the listing is written and the test returns before comparing; on this path
    // the clearing at the end of the test does not run.
    if (qEnvironmentVariableIntValue("FOLIONIX_UPDATE_REFERENCE") == 1) {
        QFile f(expectedPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual.toUtf8());
        return;
    }
    const QString expected = QString::fromUtf8(testsupport::readFile(expectedPath));
    // A missing or empty expectation stops this case, because an empty string would otherwise be
    // compared as a real expectation.
    ASSERT_FALSE(expected.isEmpty()) << "no expectation " << expectedPath.toStdString()
                                     << " (run scripts/update-reference-data)";
    if (actual != expected) {
        // Show the difference as a unified diff.
        QTemporaryDir tmp;
        const QString actualPath = tmp.filePath(QStringLiteral("actual"));
        QFile f(actualPath);
        if (f.open(QIODevice::WriteOnly))
            f.write(actual.toUtf8());
        f.close();
        QProcess diff;
        diff.start(QStringLiteral("diff"), {QStringLiteral("-u"), expectedPath, actualPath});
        diff.waitForFinished();
        ADD_FAILURE() << diff.readAllStandardOutput().toStdString();
    }
    // Emptied so that later tests in the same binary start with empty profile and keyword tables.
    TagProfiles().clear();
    VBScriptKeywords().clear();
}

// Collects the .asp, .css, .js and .vbs files of each immediate subfolder of the reference folder,
// sorted first by folder and then by name; files at the top level or nested deeper are not
// collected.
std::vector<std::string> referenceInputs()
{
    std::vector<std::string> files;
    QDir root(QStringLiteral(FOLIONIX_REFERENCE_DIR));
    for (const QString& area : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QDir dir(root.filePath(area));
        for (const QString& name : dir.entryList({QStringLiteral("*.asp"), QStringLiteral("*.css"),
                                                  QStringLiteral("*.js"), QStringLiteral("*.vbs")},
                                                 QDir::Files, QDir::Name))
            files.push_back(dir.filePath(name).toStdString());
    }
    return files;
}

// Builds the test name from the area folder and the file's complete base name, with every
// non-alphanumeric character turned into '_'. For example, "html/a-b.v2.asp" becomes
// "html_a_b_v2". Files in one area that differ only in their extension get the same name.
std::string caseName(const ::testing::TestParamInfo<std::string>& info)
{
    const QFileInfo f(QString::fromStdString(info.param));
    std::string name = (f.dir().dirName() + u'_' + f.completeBaseName()).toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// One case per collected file; the list is read when the suite is instantiated, before any test
// runs.
INSTANTIATE_TEST_SUITE_P(Files, ReferenceTest, ::testing::ValuesIn(referenceInputs()), caseName);

} // namespace
} // namespace folionix::test
