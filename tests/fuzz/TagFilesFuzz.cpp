// A libFuzzer target for the two XML data files the program reads at start-up: the input is written
// as both "CurrentHTMLTagProfiles.xml" and "CurrentKeywords.xml" in a program folder of its own, and
// the start-up load (LoadLanguageFiles) reads them. The same bytes are parsed again here with pugixml
// alone, and the loaded tables are held against that document:
//
// Tag profiles (either read, or the user told why):
// - A file that does not parse leaves no profiles and no document, and shows "Failure to load".
// - Without "Failure to load", every HTMLTags/Tag element is a profile or an "Invalid line" message.
// - Every profile is filed under its ElementName.
// - The table and the document describe the same profiles: when every profile is edited (a changed
//   number written back, as the preference dialog does) and the document saved, the file loads into
//   the edited profiles with the same messages as before.
//
// Keywords (an unreadable file leaves the tables empty, without a message, as documented):
// - Each table holds exactly the non-empty Name of every Keyword child of a Keywords element whose
//   Language is that table's, up to the first Keyword without a Name, which is reported through the
//   tracer; words are found whatever their letter case.
#include "FuzzSupport.h"

#include <DataFiles.h>
#include <Options.h>
#include <TagFiles.h>
#include <TagFilesXml.h>

#include <QFile>
#include <QSet>

#include <cstdint>
#include <cstring>
#include <map>

namespace {

using folionix::clsHTMLElementProfile;
using folionix::fuzz::check;
using folionix::fuzz::fail;
using folionix::fuzz::said;

QString programFolder()
{
    return folionix::fuzz::worldPath(QStringLiteral("program"));
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(programFolder()).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("a data file could not be written", file.fileName());
}

int countMessages(const QString& start)
{
    int n = 0;
    for (const QString& message : said().messages)
        n += message.startsWith(start) ? 1 : 0;
    return n;
}

bool sameProfiles(const std::map<QString, clsHTMLElementProfile>& a,
                  const std::map<QString, clsHTMLElementProfile>& b)
{
    if (a.size() != b.size())
        return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        const clsHTMLElementProfile& p = x->second;
        const clsHTMLElementProfile& q = y->second;
        if (x->first != y->first || p.ElementName != q.ElementName || p.Before != q.Before ||
            p.InsideStart != q.InsideStart || p.InsideEnd != q.InsideEnd || p.After != q.After ||
            p.Indent != q.Indent || p.Format != q.Format)
            return false;
    }
    return true;
}

QString names(const std::map<QString, clsHTMLElementProfile>& profiles)
{
    QStringList out;
    for (const auto& [name, profile] : profiles)
        out << name + folionix::BreaksText(profile);
    return out.join(u' ');
}

void checkTagProfiles(const QByteArray& bytes, const QString& path)
{
    pugi::xml_document doc;
    const bool parsed = doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                        pugi::parse_default | pugi::parse_comments, pugi::encoding_auto);
    const auto& profiles = folionix::TagProfiles();
    const int failures = countMessages(QLatin1String("Failure to load ") + path);
    const int invalid = countMessages(QLatin1String("Invalid line in HTMLTag configuration file ") + path);
    check(failures + invalid == said().messages.size(), "a message of another kind while loading tags",
          said().messages.join(u'|'));
    if (!parsed) {
        check(profiles.empty() && !folionix::TagProfileDocument().document_element(),
              "a file that does not parse left profiles or a document", names(profiles));
        check(failures == 1, "a file that does not parse was not reported");
        return;
    }
    const qsizetype tags = qsizetype(doc.select_nodes("HTMLTags/Tag").size());
    if (failures == 0)
        check(qsizetype(profiles.size()) + invalid == tags, "a Tag element was left out without a word",
              QStringLiteral("%1 tags, %2 profiles, %3 invalid").arg(tags).arg(profiles.size()).arg(invalid));
    for (const auto& [name, profile] : profiles)
        check(name == profile.ElementName, "a profile filed under another name", name);

    // The preference dialog's edit of every profile: a changed number, written back and saved. The
    // file then loads into the edited profiles, saying what it said before.
    const QStringList before = said().messages;
    for (auto& [name, profile] : folionix::TagProfiles()) {
        profile.After = profile.After == 1 ? 2 : 1;
        check(folionix::WriteTagProfileBreaks(name), "a profile could not be written back", name);
    }
    const std::map<QString, clsHTMLElementProfile> edited = profiles;
    QString error;
    check(folionix::SaveTagProfileDocument(&error), "the tag profiles could not be saved", error);
    said().clear();
    folionix::LoadTagPreferences(folionix::dataFileForReading(folionix::CurrentTagProfilesFile));
    check(said().messages == before, "the saved tag profiles load with other messages",
          before.join(u'|') + QStringLiteral("\nagain: ") + said().messages.join(u'|'));
    check(sameProfiles(edited, folionix::TagProfiles()), "the saved tag profiles load otherwise",
          names(edited) + QStringLiteral("\nagain: ") + names(folionix::TagProfiles()));
}

// The words the keyword load promises for language: in document order, up to the first Keyword
// without a Name. missingName tells whether there was one.
QStringList expectedKeywords(pugi::xml_document& doc, const QString& language, bool* missingName)
{
    QStringList words;
    *missingName = false;
    const QByteArray lang = language.toUtf8();
    struct Walker : pugi::xml_tree_walker
    {
        QStringList* words;
        bool* missing;
        QByteArray lang;
        bool for_each(pugi::xml_node& node) override
        {
            if (node.type() != pugi::node_element || std::strcmp(node.name(), "Keyword") != 0)
                return true;
            const pugi::xml_node parent = node.parent();
            if (parent.type() != pugi::node_element || std::strcmp(parent.name(), "Keywords") != 0)
                return true;
            bool ofLanguage = false;
            for (const pugi::xml_attribute& attribute : parent.attributes())
                ofLanguage = ofLanguage || (std::strcmp(attribute.name(), "Language") == 0 &&
                                            lang == QByteArray(attribute.value()));
            if (!ofLanguage)
                return true;
            const pugi::xml_attribute name = node.attribute("Name");
            if (!name) {
                *missing = true;
                return false;
            }
            *words << QString::fromUtf8(name.value());
            return true;
        }
    } walker;
    walker.words = &words;
    walker.missing = missingName;
    walker.lang = lang;
    doc.traverse(walker);
    return words;
}

// An ASCII word with the letter case of every letter turned.
QString caseTurned(const QString& word)
{
    QString out = word;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(u - 32);
        else if (u >= u'A' && u <= u'Z')
            c = QChar(u + 32);
    }
    return out;
}

void checkKeywords(const QByteArray& bytes)
{
    pugi::xml_document doc;
    const bool parsed =
        doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_auto);
    const struct
    {
        const char* language;
        folionix::KeywordTable& table;
    } tables[] = {{"VBScript", folionix::VBScriptKeywords()},
                  {"JScript", folionix::JScriptKeywords()},
                  {"HTML", folionix::HTMLKeywords()}};
    bool anyMissing = false;
    for (const auto& t : tables) {
        const QString language = QString::fromLatin1(t.language);
        if (!parsed) {
            check(t.table.size() == 0, "an unreadable keyword file filled a table", language);
            continue;
        }
        bool missing = false;
        const QStringList words = expectedKeywords(doc, language, &missing);
        anyMissing = anyMissing || missing;
        QSet<QString> folded;
        for (const QString& word : words) {
            if (word.isEmpty())
                continue;
            folded.insert(word.toCaseFolded());
            check(t.table.contains(word), "a keyword is not found as written", language + u' ' + word);
            check(t.table.contains(word.toCaseFolded()), "a keyword is not found in folded case",
                  language + u' ' + word);
            check(t.table.contains(caseTurned(word)), "a keyword is not found in turned case",
                  language + u' ' + word);
        }
        check(t.table.size() == folded.size(), "a keyword table holds other words than the file's",
              QStringLiteral("%1: %2 in the table, %3 in the file")
                  .arg(language)
                  .arg(t.table.size())
                  .arg(folded.size()));
    }
    check(!anyMissing || !said().reports.isEmpty(), "a Keyword without a Name was not reported");
}

// Seeds for bench/run-fuzz: the shipped data files cut short (a few keywords of each language, the
// first tag profiles), small enough for the fuzzer's input length, as the program saves them.
void writeSeeds(const QString& folder)
{
    const auto shortened = [&](const char* shipped, const char* list, const char* item, int keep,
                               const char* seed) {
        pugi::xml_document doc;
        const QString path = QDir(QStringLiteral(FOLIONIX_DATA_DIR)).filePath(QString::fromLatin1(shipped));
        if (folionix::loadXmlFile(doc, path, pugi::parse_default | pugi::parse_comments) !=
            folionix::XmlLoad::Loaded)
            fail("a shipped data file could not be read", path);
        for (const pugi::xpath_node& parent : doc.select_nodes(list)) {
            int n = 0;
            for (pugi::xml_node child = parent.node().child(item); child;) {
                const pugi::xml_node next = child.next_sibling(item);
                if (++n > keep)
                    parent.node().remove_child(child);
                child = next;
            }
        }
        const QString target = QDir(folder).filePath(QString::fromLatin1(seed));
        QString error;
        if (!folionix::saveXmlFile(doc, target, &error))
            fail("a seed could not be written", target + u' ' + error);
    };
    shortened("CurrentKeywords.xml", "//Keywords", "Keyword", 6, "keywords-short.xml");
    shortened("CurrentHTMLTagProfiles.xml", "/HTMLTags", "Tag", 16, "tags-short.xml");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return folionix::fuzz::writeSeedsIfAsked(writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    folionix::fuzz::start();
    static const bool set = [] {
        QDir().mkpath(programFolder());
        folionix::setDataFolders(programFolder(), QString(),
                                 folionix::fuzz::worldPath(QStringLiteral("xml-user")));
        return true;
    }();
    (void)set;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    writeFile(folionix::CurrentTagProfilesFile, bytes);
    writeFile(folionix::CurrentKeywordsFile, bytes);

    // A copy in the user's folder would be read first; the saves here go beside the program.
    QFile::remove(QDir(folionix::fuzz::worldPath(QStringLiteral("xml-user")))
                      .filePath(folionix::CurrentTagProfilesFile));

    folionix::LoadLanguageFiles();
    checkKeywords(bytes);
    // The keyword load reports through the tracer; the tag load only shows messages.
    said().reports.clear();
    checkTagProfiles(bytes, QDir(programFolder()).filePath(folionix::CurrentTagProfilesFile));
    return 0;
}
