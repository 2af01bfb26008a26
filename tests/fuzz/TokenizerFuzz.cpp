// A libFuzzer target for one tokenizer (chosen at build time by FOLIONIX_FUZZ_TOKENIZER: 1 HTML,
// 2 VBScript, 3 JScript, 4 style sheet). The input is read as UTF-8 and normalised as a source file
// is; the tokenizer is run statement by statement to the end. It must always advance (no hang), and
// the non-blank characters of what it took off the buffer must all come back in its tokens, in order.
#include <CodeProcessor.h>
#include <ErrorTrace.h>
#include <Options.h>

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using folionix::SourceBuffer;
using folionix::TokenList;

QString nonBlank(QStringView text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

[[noreturn]] void fail(const char* what, QStringView consumed, const QString& tokens)
{
    std::fprintf(stderr, "%s\nconsumed: %s\ntokens:   %s\n", what, qUtf8Printable(consumed.toString()),
                 qUtf8Printable(tokens));
    std::abort();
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Reports of the engine's own error handling go nowhere; a crash or an abort is what counts.
    static const bool quiet = [] {
        mendwick::setReportSink([](const QString&, const QString&) {});
        return true;
    }();
    (void)quiet;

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
        if (buffer.position() == before)
            fail("the tokenizer took nothing off the buffer", consumed, joined);
        if (nonBlank(consumed) != nonBlank(joined))
            fail("the tokens do not hold the characters taken", consumed, joined);
    }
    return 0;
}
