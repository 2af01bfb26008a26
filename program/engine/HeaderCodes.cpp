#include "HeaderCodes.h"
#include "EngineState.h"

#include <ErrorTrace.h>
#include <Options.h>
#include <PrintSurface.h>

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace folionix {

namespace {

QString fileNameOnly(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// The long date and time of the system locale. Formatting them costs more than the rest of a page, and
// every page asks twice: they are kept for the second they were made in, unless the time format shows
// fractions of a second.
struct ClockTexts
{
    qint64 second = -1;
    QString date;
    QString time;
};

const ClockTexts& clockTexts()
{
    static ClockTexts texts;
    static const bool showsFractions = QLocale::system().timeFormat(QLocale::LongFormat).contains(u'z');
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != texts.second || showsFractions) {
        texts.date = QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat);
        texts.time = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
        texts.second = second;
    }
    return texts;
}

QString longDate()
{
    return clockTexts().date;
}

QString longTime()
{
    return clockTexts().time;
}

QString compositeText(const char* member, const QString& key)
{
    mendwick::ErrorTrace trace("basMain", member);
    return mendwick::Guard(trace, [&] {
        const auto it = Options().HeaderCodes.find(key);
        if (it == Options().HeaderCodes.end())
            throw mendwick::AppError(5, QStringLiteral("Invalid procedure call or argument"),
                                     QStringLiteral("basMain"));
        const clsHeaderCode& code = it->second;
        // Joined in room made at once.
        const QString left = GetMacroValue(code.Left);
        const QString centre = GetMacroValue(code.Centre);
        const QString right = GetMacroValue(code.Right);
        QString text;
        text.reserve(left.size() + centre.size() + right.size() + 2);
        text += left;
        text += u'|';
        text += centre;
        text += u'|';
        text += right;
        return text;
    });
}

void applyHeaderFont(const char* member, bool header)
{
    mendwick::ErrorTrace trace("basMain", member);
    mendwick::Guard(trace, [&] {
        PrintSurface& s = Surface();
        s.setHeaderFlag(false);
        ApplyHeaderFont();
        if (header)
            s.setHeaderText(GetHeaderText());
        else
            s.setFooterText(GetFooterText());
    });
}

} // namespace

void ApplyHeaderFont()
{
    const clsFont& font = Options().Font(tokenclass::PageHeaders);
    PrintSurface& s = Surface();
    s.setHeaderFontSize(font.Size);
    s.setHeaderFontName(font.Name);
    s.setHeaderColor(Options().ColorMode == 2 ? WinColor(font.Color) : 0);
    s.setHeaderFontBold(font.Bold);
    s.setHeaderFontItalic(font.Italic);
    s.setHeaderFontUnderline(font.Underline);
}

QString GetMacroValue(const QString& text)
{
    mendwick::ErrorTrace trace("basMain", "GetMacroValue");
    try {
        // Every code starts with "{", and letter case leaves a text's length as it is: most texts are
        // told apart from the codes without comparing them.
        if (text.isEmpty() || text.front() != u'{')
            return text;
        // An ASCII text is compared letter by letter here; only one with other characters, some of
        // which fold to ASCII letters, needs the library's comparison.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
        const auto is = [&](QLatin1StringView code) {
            if (text.size() != code.size())
                return false;
            if (!ascii)
                return text.compare(code, Qt::CaseInsensitive) == 0;
            const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c; };
            for (qsizetype i = 0; i < code.size(); ++i)
                if (lower(text.at(i).unicode()) != lower(char16_t(uchar(code.at(i).toLatin1()))))
                    return false;
            return true;
        };
        if (is(QLatin1StringView("{Filename}")))
            return g_sListedFile;
        if (is(QLatin1StringView("{Filename - No Path}")))
            return fileNameOnly(g_sListedFile);
        if (is(QLatin1StringView("{Date}")))
            return longDate();
        if (is(QLatin1StringView("{Page Number}")))
            return QStringLiteral("Page ") + QString::number(Surface().CurrentPage());
        if (is(QLatin1StringView("{Time}")))
            return longTime();
        if (is(QLatin1StringView("{Datetime}")))
            return longDate() + QLatin1String("  ") + longTime();
        if (is(QLatin1StringView("{Blank}")))
            return QStringLiteral(" ");
        return text;
    } catch (...) {
        mendwick::Err().Clear();
        return QStringLiteral("Not known");
    }
}

QString GetHeaderText()
{
    return compositeText("GetHeaderText", QStringLiteral("Header Codes"));
}

QString GetFooterText()
{
    return compositeText("GetFooterText", QStringLiteral("Footer Codes"));
}

void PrintPageHeader()
{
    applyHeaderFont("PrintPageHeader", true);
}

void PrintPageFooter()
{
    applyHeaderFont("PrintPageFooter", false);
}

} // namespace folionix
