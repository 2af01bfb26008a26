#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace folionix {

// One source file read into memory and decoded.
struct SourceText
{
    QString text; // decoded, line ends untouched
    QString
        encoding; // name of the encoding used, e.g. "UTF-8", "UTF-16LE", "GB18030", "Big5", "windows-1252"
    qint64 bytes = 0; // size of the file in bytes
    bool ok = false;
    QString error; // when !ok: names the file and the reason
};

// What the files of each folder were decoded as during one run. A page whose bytes prove little (a few
// Chinese words in an include file) is then read like the pages around it. Only files that carried
// evidence of their own are counted: a byte order mark, a declaration, non-ASCII UTF-8 or a
// confident detection. It keeps too what the files beside such a page said when the run had read none
// of its folder, so the folder is asked once. One run owns it; it is not shared between threads.
class FolderEncodings
{
public:
    // Forgets every folder; a run calls it when it starts.
    void reset()
    {
        m_folders.clear();
        m_votes.clear();
    }
    // Counts one more file of the folder as decoded with the encoding.
    void record(const QString& folder, const QString& encoding);
    // The folder's encodings, most files first; ties in the order they were first seen.
    QStringList ranked(const QString& folder) const;
    // For a page its own bytes do not decide, in a folder the run has read nothing of yet: what the
    // files beside it are, most files first. Up to eight siblings of the page's kind (the usual page
    // extensions .asp .inc .htm .html .css .js .vbs, and the page's own) are read, 64 KB of each at
    // most, and decoded without asking any folder; those with evidence of their own vote, unreadable
    // ones are passed over. Worked out once per folder and kind of page in a run.
    QStringList siblingVote(const QString& page);

private:
    struct Tally
    {
        QString encoding;
        int files = 0;
    };
    static void count(std::vector<Tally>& tallies, const QString& encoding);
    static QStringList mostFirst(std::vector<Tally> tallies);

    QHash<QString, std::vector<Tally>> m_folders;
    QHash<QString, QStringList> m_votes; // by folder and kind of page
};

// Reads the whole file and decodes it. encoding "auto" (or empty) decides by, in turn: a byte order
// mark; the page's own declaration (<%@ CodePage %>, Response.CodePage/Charset, <meta> charset, CSS
// @charset) when it reads every byte; UTF-16 by its zero bytes; valid UTF-8; the detector's answer
// when it reads every byte and rests on enough text; the declaration or the detector's answer when
// all but a few stray bytes read; when memory is given, the encoding most files of the same folder
// were read as in the run, or, while the run has read none of them, what the files beside it are
// (siblingVote); GB18030, Big5 or Shift_JIS when every high byte pairs as that code page pairs them
// and they are mostly its everyday characters (when the detector's sure answer failed to read the
// bytes, CJK text of its common rows will do); the detector's guess from little text, unless it is a
// DOS or Mac code page; windows-1252 last. Any other encoding name overrides all of this, and a name
// no decoder knows fails with an error. Missing files, folders, devices and unreadable files fail
// with a message naming the path; content never fails: binary bytes decode to something, NUL bytes
// stay U+0000, and invalid sequences become U+FFFD only under a byte order mark, an override, or as
// the few strays of an otherwise clean reading.
SourceText readSourceFile(const QString& path, const QString& encoding, FolderEncodings* memory = nullptr);

// A file whose name is not valid in the locale's encoding cannot be opened by its decoded name: the
// place that found it (the command line, a folder walk) registers the bytes of its name under the
// decoded path, and readSourceFile opens it by those bytes.
void RegisterRawFileName(const QString& path, const QByteArray& raw);

// A source that is no file (the exporter's standard input): readSourceFile(name) reads these bytes
// as if they were a file's, without asking any folder about its encoding.
void RegisterSourceBytes(const QString& name, const QByteArray& bytes);

// Decodes bytes as readSourceFile does. Returns an empty string and sets *error (when given) only for
// an unknown encoding name; *usedEncoding receives the name of the encoding used.
QString decodeSource(const QByteArray& bytes, const QString& encoding, QString* usedEncoding, QString* error);

} // namespace folionix
