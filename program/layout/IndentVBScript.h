#pragma once

#include <limits>

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

namespace folionix {

// Re-indents VBScript one physical line at a time. The block depth runs on from call to call, so lines
// must arrive in source order and Reset must come before every file. TabSize and CommentsIndentStyle of
// VBScriptOptions are read at every call.
class clsIndentVBScript
{
public:
    // Builds the keyword lists (again, without doubling them, when called twice) and sets the level and
    // the pending change to 0.
    void Initialise();

    // Starts a new file: level and pending change 0, no continuation, no open continued If and no open
    // Type or Enum block, so nothing a previous file left open leaks into the next one.
    void Reset();

    // Returns the line, trimmed, behind the blanks of its indentation; only the leading blanks matter to
    // the caller. An empty or blank line gives an empty text. With CommentsIndentStyle 2 a line starting
    // with an apostrophe comes back exactly as passed in. A failure is reported and gives an empty text.
    // At most maxBlanks blanks are put before the line (the level itself is not limited), so a
    // deeply nested file costs no more per line than a flat one.
    QString IndentLine(const QString& InputLine, qint64 maxBlanks = std::numeric_limits<qint64>::max());
    // The same step without building the line: how many characters of white space the line IndentLine
    // gives would start with (0 for an empty or blank line, and after a failure).
    qint64 IndentBlanks(const QString& InputLine, qint64 maxBlanks = std::numeric_limits<qint64>::max());
    // IndentBlanks for a line known to be trimmed and without CRs (a statement as the engine joins its
    // tokens): the same answer, without looking for CRs or white space to take off.
    qint64 IndentBlanksOfTrimmed(QStringView trimmedLine);

    // Classifies one statement: miIndentNext is how many levels the following lines move in, and
    // iOutdentThis how many levels the statement itself moves out. Updates the continued-If and the
    // Type/Enum flags.
    void CheckLine(QStringView sLine, int16_t& miIndentNext, int16_t& iOutdentThis);

    // True when "Rem " (any case) starts at the 1-based position, at the start or after a blank. Needs
    // the blank after "Rem": callers append one to the line. False for positions outside the text.
    bool IsRem(QStringView sLine, qsizetype position) const;

    // The keyword lists as Initialise builds them, in their order of testing.
    const QStringList& ProcedureStartKeywords() const { return m_procedureStart; }
    const QStringList& IndentKeywords() const { return m_indent; }
    const QStringList& ProcedureEndKeywords() const { return m_procedureEnd; }
    const QStringList& OutdentKeywords() const { return m_outdent; }

private:
    // Indents one line: returns the white space the indented line starts with, and the line itself
    // when line is given.
    // cleanLine says that the line is trimmed and holds no CR already.
    qint64 indentLine(QStringView inputLine, qint64 maxBlanks, QString* line, bool cleanLine = false);
    // Applies the classification of a statement; the first one on a physical line moves its own line.
    void apply(int16_t indentNext, int16_t outdentThis, bool firstStatement);
    void classify(QStringView statement, bool firstStatement);
    // CheckLine without its trace: the indenter classifies every statement of every line.
    void checkStatement(QStringView statement, int16_t& indentNext, int16_t& outdentThis);
    // Whether some keyword may start the trimmed statement: false only when none can.
    bool mayStartWithKeyword(QStringView statement) const;

    QStringList m_procedureStart;
    QStringList m_indent;
    QStringList m_procedureEnd;
    QStringList m_outdent;
    // Parallel to m_procedureStart: the entry opens a Type or Enum block.
    std::vector<bool> m_opensTypeOrEnum;
    // Per first character (ASCII letters folded to small ones; all keywords are ASCII): where in each
    // list the keywords that start with it stand.
    struct KeywordIndexes
    {
        std::vector<uint8_t> indent;
        std::vector<uint8_t> outdent;
        std::vector<uint8_t> procedureStart;
        std::vector<uint8_t> procedureEnd;
        // The first words (up to the first blank) of these keywords and of "If" and "#If", ASCII
        // letters folded to small ones, one character a byte.
        std::vector<uint64_t> firstWords;
    };
    std::array<KeywordIndexes, 128> m_byFirstLetter;

    int16_t m_level = 0;
    int16_t m_pending = 0;
    bool m_continuing = false;
    bool m_inContinuedIf = false;
    bool m_inTypeOrEnum = false;
};

// The process-wide indenter, created and initialised on first use.
clsIndentVBScript& IndentVBScript();

} // namespace folionix
