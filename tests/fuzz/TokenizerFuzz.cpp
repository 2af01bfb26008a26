// A libFuzzer target for one tokenizer (chosen at build time by FOLIONIX_FUZZ_TOKENIZER: 1 HTML,
// 2 VBScript, 3 JScript, 4 style sheet). Two passes over each input:
//
// Tokens: the input is read as UTF-8 and normalised as a source file is; the tokenizer is run
// statement by statement to the end. It must always advance (no hang), and the non-blank characters
// of what it took off the buffer must all come back in its tokens, in order. The HTML tokenizer may
// stop at the "<%" of a server block inside a tag or comment, as it does for the engine, which reads
// the block itself; here the block is passed over.
//
// Pages: the input's bytes are written as a file and printed by the real engine onto a print surface
// with its page furniture, as a preview run does (shipped tag profiles and keywords, default
// settings): the HTML target as an .asp page, the JScript target as a .js file, the style sheet target
// as a .css file, the VBScript target as a .vbs file when the input has an even number of bytes and as
// the script block of an .asp page ("<%" input "%>") when odd. No text run of the resulting document
// may hold a line end (CR, LF, VT, FF, NEL, U+2028, U+2029): lines end by the surface's own line
// breaks. The run must not report an error through the tracer either.
#include "FuzzSupport.h"

#include <CodeProcessor.h>
#include <DataFiles.h>
#include <EngineState.h>
#include <Options.h>
#include <PageFurniture.h>
#include <PrintSurface.h>
#include <TagFiles.h>

#include <QFile>
#include <QString>

#include <cstdint>

namespace {

using folionix::SourceBuffer;
using folionix::TokenList;
using folionix::fuzz::fail;

QString nonBlank(QStringView text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

[[noreturn]] void failTokens(const char* what, QStringView consumed, const QString& tokens)
{
    fail(what, QStringLiteral("consumed: %1\ntokens:   %2").arg(consumed.toString(), tokens));
}

TokenList parseOne(folionix::clsCodeProcessor& engine, SourceBuffer& buffer)
{
#if FOLIONIX_FUZZ_TOKENIZER == 1
    return engine.ParseHTML(buffer, QString());
#elif FOLIONIX_FUZZ_TOKENIZER == 2
    return engine.ParseVBScriptStatement(buffer, QStringLiteral("%>"));
#else
    return engine.ParseJScriptStatement(buffer, QStringLiteral("%>"));
#endif
}

void checkTokens(const uint8_t* data, size_t size)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace(u'\n', u'\r');
    text.replace(u'\t', u' ');

    folionix::clsCodeProcessor& engine = folionix::CodeProcessor();
    engine.InStyleSheet = FOLIONIX_FUZZ_TOKENIZER == 4;
    engine.StatementCount = 0;
    SourceBuffer buffer(text);
    while (!buffer.isEmpty()) {
        const qsizetype before = buffer.position();
        const TokenList tokens = parseOne(engine, buffer);
        const QStringView consumed = QStringView(text).mid(before, buffer.position() - before);
        const QString joined = tokens.join(QString());
#if FOLIONIX_FUZZ_TOKENIZER == 1
        // A tag or comment cut by a server block stops before its "<%": the engine reads the block as
        // script and then hands the rest back. Here the block is passed over to its "%>".
        if (buffer.position() == before && buffer.rest().startsWith(u"<%")) {
            const qsizetype close = buffer.rest().indexOf(u"%>", 2);
            buffer.consume(close < 0 ? buffer.rest().size() : close + 2);
            continue;
        }
#endif
        if (buffer.position() == before)
            failTokens("the tokenizer took nothing off the buffer", consumed, joined);
        if (nonBlank(consumed) != nonBlank(joined))
            failTokens("the tokens do not hold the characters taken", consumed, joined);
    }
}

// The surroundings of a preview run: a surface with its page furniture, messages kept.
class PreviewHost : public folionix::EngineHost
{
public:
    PreviewHost() { surface.setEvents(&furniture); }
    ~PreviewHost() override { surface.setEvents(nullptr); }
    folionix::PrintSurface& previewSurface() override { return surface; }
    void prepareNewPage() override { furniture.PrepareNewPage(); }
    void messageBox(const QString& text) override { folionix::fuzz::said().messages << text; }

    folionix::PrintSurface surface;
    folionix::PageFurniture furniture;
};

PreviewHost& host()
{
    static PreviewHost* const h = [] {
        folionix::Options().ApplyDefaults(QSize(28800, 16200));
        folionix::Options().ViewExportedFile = false;
        // The shipped profiles and keywords, read from the source tree; nothing is written there.
        folionix::setDataFolders(QStringLiteral(FOLIONIX_DATA_DIR), QString(),
                                 folionix::fuzz::worldPath(QStringLiteral("data-user")));
        folionix::LoadLanguageFiles();
        auto* made = new PreviewHost;
        folionix::CodeProcessor().setHost(made);
        return made;
    }();
    return *h;
}

QString fileFor(size_t size)
{
#if FOLIONIX_FUZZ_TOKENIZER == 1
    (void)size;
    return QStringLiteral("page.asp");
#elif FOLIONIX_FUZZ_TOKENIZER == 2
    return size % 2 == 0 ? QStringLiteral("script.vbs") : QStringLiteral("page.asp");
#elif FOLIONIX_FUZZ_TOKENIZER == 3
    (void)size;
    return QStringLiteral("script.js");
#else
    (void)size;
    return QStringLiteral("style.css");
#endif
}

void checkPages(const uint8_t* data, size_t size)
{
    PreviewHost& h = host();
    folionix::ResetEngineState();
    const QString name = fileFor(size);
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (FOLIONIX_FUZZ_TOKENIZER == 2 && name.endsWith(QLatin1String(".asp")))
        bytes = "<%" + bytes + "%>";
    QFile file(folionix::fuzz::worldPath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("the page could not be written", file.fileName());
    file.close();
    folionix::fuzz::said().clear();
    folionix::CodeProcessor().ProcessFiles({{true, name, folionix::fuzz::world().path()}}, true);
    if (!folionix::fuzz::said().reports.isEmpty())
        fail("the run reported an error", folionix::fuzz::said().reports.join(u'\n'));
    folionix::fuzz::checkNoLineEndDrawn(h.surface.document());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    folionix::fuzz::start();
    checkTokens(data, size);
    checkPages(data, size);
    return 0;
}
