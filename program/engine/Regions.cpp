#include "CodeProcessor.h"
#include "Scanning.h"
#include "StringFunctions.h"

#include <ErrorTrace.h>
#include <Options.h>

#include <optional>

namespace folionix {

namespace {

bool isTagBlank(QChar c)
{
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t';
}

// The value of the attribute name in the attributes of an opening tag, in any letter case and any
// order, its value quoted with " or ' or not; nullopt when the tag has no such attribute.
std::optional<QStringView> attributeValue(QStringView attributes, QStringView name)
{
    qsizetype i = 0;
    const qsizetype n = attributes.size();
    while (i < n) {
        while (i < n && (isTagBlank(attributes.at(i)) || attributes.at(i) == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !isTagBlank(attributes.at(i)) && attributes.at(i) != u'=' && attributes.at(i) != u'>')
            ++i;
        const QStringView attribute = attributes.mid(nameStart, i - nameStart);
        if (attribute.isEmpty())
            return std::nullopt; // the tag's ">" or its end
        while (i < n && isTagBlank(attributes.at(i)))
            ++i;
        QStringView value;
        if (i < n && attributes.at(i) == u'=') {
            ++i;
            while (i < n && isTagBlank(attributes.at(i)))
                ++i;
            if (i < n && (attributes.at(i) == u'"' || attributes.at(i) == u'\'')) {
                const QChar quote = attributes.at(i++);
                const qsizetype close = attributes.indexOf(quote, i);
                const qsizetype end = close < 0 ? n : close;
                value = attributes.mid(i, end - i);
                i = end + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !isTagBlank(attributes.at(i)) && attributes.at(i) != u'>' &&
                       attributes.at(i) != u'%')
                    ++i;
                value = attributes.mid(valueStart, i - valueStart);
            }
        }
        if (attribute.compare(name, Qt::CaseInsensitive) == 0)
            return value.trimmed();
    }
    return std::nullopt;
}

// The language a language attribute names: 1 JScript, 2 VBScript, 0 any other.
int32_t languageNamed(QStringView value)
{
    if (StartsWith(value, u"ECMAScript") || StartsWith(value, u"Java") || StartsWith(value, u"JScript"))
        return LangJScript;
    if (StartsWith(value, u"VBScript"))
        return LangVBScript;
    return 0;
}

// The language a script type names: JavaScript's types and modules 1, VBScript 2, anything else
// (templates, data) 0, which prints the block as HTML text.
int32_t languageOfType(QStringView type)
{
    const qsizetype semicolon = type.indexOf(u';');
    const QStringView mime = (semicolon < 0 ? type : type.left(semicolon)).trimmed();
    static constexpr QStringView kJScriptTypes[] = {
        u"text/javascript", u"application/javascript", u"application/x-javascript",
        u"text/jscript",    u"text/ecmascript",        u"application/ecmascript",
        u"module"};
    for (const QStringView js : kJScriptTypes)
        if (mime.startsWith(js, Qt::CaseInsensitive))
            return LangJScript;
    if (mime.compare(u"text/vbscript", Qt::CaseInsensitive) == 0 ||
        mime.compare(u"text/vbs", Qt::CaseInsensitive) == 0)
        return LangVBScript;
    return 0;
}

void recordDefault(int32_t language)
{
    if (g_iScriptSide == 1 && !g_bClientLanguageSet) {
        g_aDefaultLanguage[1] = language;
        g_bClientLanguageSet = true;
    } else if (g_iScriptSide == 0 && !g_bServerLanguageSet) {
        g_aDefaultLanguage[0] = language;
        g_bServerLanguageSet = true;
    }
}

} // namespace

int32_t GetScriptLanguage(const SourceBuffer& text)
{
    // Only the opening tag or directive counts, up to its ">".
    const QStringView rest = text.rest();
    const qsizetype gt = rest.indexOf(u'>');
    const QStringView opening = gt < 0 ? rest : rest.left(gt + 1);
    QStringView attributes;
    bool directive = false;
    if (opening.startsWith(u"<%")) {
        qsizetype i = 2;
        while (i < opening.size() && (isTagBlank(opening.at(i)) || opening.at(i) == u'"'))
            ++i;
        directive = i < opening.size() && opening.at(i) == u'@';
        if (!directive)
            return g_aDefaultLanguage[0];
        attributes = opening.mid(i + 1);
    } else {
        attributes = opening.mid(qMin<qsizetype>(7, opening.size())); // after "<script"
    }

    // An explicit language wins; a script's type stands in for it; the first explicit one of a side
    // becomes that side's default for the rest of the file.
    int32_t language = -1;
    if (const auto value = attributeValue(attributes, u"Language"); value && !value->isEmpty())
        language = languageNamed(*value);
    else if (const auto type = attributeValue(attributes, u"type"); !directive && type && !type->isEmpty())
        language = languageOfType(*type);
    if (language >= 0) {
        if (language != 0)
            recordDefault(language);
        return language;
    }
    if (directive)
        return g_aDefaultLanguage[0];
    const auto runat = attributeValue(attributes, u"runat");
    const bool server = runat && runat->compare(u"server", Qt::CaseInsensitive) == 0;
    return g_aDefaultLanguage[server ? 0 : 1];
}

void clsCodeProcessor::ParseNext(SourceBuffer& buffer)
{
    mendwick::ErrorTrace trace("clsCodeProcessor", "ParseNext");
    mendwick::Guard(trace, [&] {
        trace.Stage("Find next start of tag");
        // HTML items are tokens viewing the buffer; made holds the few that are not. Their storage is
        // kept from item to item.
        TokenViews& tokens = m_itemTokens;
        std::vector<QString>& made = m_itemMade;
        tokens.clear();
        made.clear();
        const auto outputNextItem = [&] {
            parseHTML(buffer, tokens, made);
            outputHTML(tokens);
        };
        const QStringView rest = buffer.rest();
        const bool server = rest.startsWith(u"<%");
        // A tag that a server block interrupted goes on here: "<script" is then a name in it.
        if (!server && (m_openTag.open || !opensHtmlItem(rest))) {
            outputNextItem();
            startStyleSheetAfterTag(buffer, tokens);
            return;
        }
        trace.Stage("check if buffer starts with <% or <Script");
        if (server || StartsWith(rest, u"<Script")) {
            g_iScriptSide = server ? 0 : 1;
            g_iCurrentLanguage = GetScriptLanguage(buffer);
            const QString terminator = server ? QStringLiteral("%>") : QStringLiteral("</Script>");
            if (g_iCurrentLanguage == LangJScript)
                ParseJScript(buffer, terminator);
            else if (g_iCurrentLanguage == LangVBScript)
                ParseVBScript(buffer, terminator);
            else
                outputNextItem();
            return;
        }
        outputNextItem();
        startStyleSheetAfterTag(buffer, tokens);
    });
}

void clsCodeProcessor::startStyleSheetAfterTag(SourceBuffer& buffer, const TokenViews& tokens)
{
    // The tag is whole once its ">" is read: its name is the item's second token, or, for the last
    // part of a tag a server block interrupted, the name kept from its first part.
    if (m_openTag.open)
        return;
    QStringView name;
    if (!m_itemContinuesTag && tokens.size() >= 3 && tokens[0] == u"<")
        name = tokens[1];
    else if (m_itemContinuesTag && tokens.size() >= 2 && tokens[tokens.size() - 2] == u">")
        name = m_openTag.name;
    // Letter case leaves the length as it is: only names of the length are compared.
    if (name.size() == 5 && name.compare(u"Style", Qt::CaseInsensitive) == 0) {
        m_openTag.name.clear();
        InStyleSheet = true;
        StatementCount = 0;
        ParseJScript(buffer, QStringLiteral("</Style>"));
        InStyleSheet = false;
        g_iCurrentLanguage = LangHTML;
    } else if (name.size() == 6 && name.compare(u"/Style", Qt::CaseInsensitive) == 0) {
        InStyleSheet = false;
    }
    m_openTag.name.clear();
}

void clsCodeProcessor::ParseStyleSheet(SourceBuffer& buffer)
{
    InStyleSheet = true;
    StatementCount = 0;
    ParseJScript(buffer, QString());
    InStyleSheet = false;
    g_iCurrentLanguage = LangHTML;
}

void clsCodeProcessor::ParseScriptFile(SourceBuffer& buffer, int32_t language)
{
    mendwick::ErrorTrace trace("clsCodeProcessor", "ParseScriptFile");
    mendwick::Guard(trace, [&] {
        g_iScriptSide = 0;
        g_iCurrentLanguage = language;
        // Past the first statement of a block: "<!--" in a script file is a comment to its "-->".
        StatementCount = 1;
        while (!buffer.isEmpty() && !g_bCancelled) {
            if (language == LangJScript) {
                TokenViews tokens;
                std::vector<QString> made;
                parseJScriptStatement(buffer, tokens, made);
                outputJScriptStatement(tokens);
            } else {
                TokenViews tokens;
                parseVBScriptStatement(buffer, tokens);
                outputVBScriptStatement(tokens);
            }
        }
    });
}

} // namespace folionix
