/*
 * Keeps the position while text flows: startColumn resets position and line count for a new
 * column, placeRun and resumeLine fill the current line, and endLine moves down a line.
 */
#include "TextFlow.h"

#include <algorithm>

namespace folionix {

bool TextFlow::setLineSpacing(int percent)
{
    // Zero or negative spacing is refused and the old value kept.
    if (percent <= 0)
        return false;
    m_lineSpacing = percent;
    return true;
}

void TextFlow::startColumn(int column, double left, double top)
{
    m_column = column;
    m_x = left;
    m_y = top;
    m_columnTop = top;
    m_lineOnPage = 1;
    m_lineHeight = 0;
    m_lineHasRun = false;
    m_atColumnTop = true;
}

void TextFlow::resumeLine(double x, double lineHeight)
{
    m_x = x;
    m_lineHeight = lineHeight;
    m_lineHasRun = true;
    m_atColumnTop = false;
}

bool TextFlow::endLine(double fontHeight, double lineLeft)
{
    if (m_atColumnTop && !m_lineHasRun)
        return false;
    const double height = m_lineHasRun ? m_lineHeight : fontHeight;
    // For example, a tallest run of 12 at 150% spacing with 40 after moves down 12 × 1.5 + 40 =
    // 58.
    m_y += height * m_lineSpacing / 100.0 + m_spaceAfter;
    m_x = lineLeft;
    ++m_lineOnPage;
    m_lineHeight = 0;
    m_lineHasRun = false;
    return true;
}

} // namespace folionix
