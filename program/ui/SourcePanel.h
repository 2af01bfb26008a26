#pragma once

#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolBar;

namespace tintwell {
class ColorPicker;
}

namespace folionix {

// The right pane of the main window: the path and text of the file last chosen in the file list,
// shown in a font, size, style and colours of the user's choosing. The choices are settings of
// their own and change only this panel, never the listings.
class SourcePanel : public QWidget
{
    Q_OBJECT

public:
    explicit SourcePanel(QWidget* parent = nullptr);

    // The panel's handlers do nothing until this says the main window is ready, so that showing the
    // stored settings while loading writes nothing back.
    void setReadyCheck(std::function<bool()> ready);

    // The screen fonts (with the Windows names the settings use that stand for an installed face),
    // sorted, the second one selected; the sizes 6 to 28.
    void fillFontLists();
    // The word-wrap button as the settings say (before the window is shown).
    void showWordWrapSetting();
    // Font name and size, bold and italic, and both colours as the settings say.
    void showFormatSettings();

    // Applies text colour, style, size, font and wrapping to the text, and stores the text colour.
    void ApplySourceTextFormat();
    // Applies and stores the background colour.
    void applyBackgroundColor();
    // The style buttons by key ("Bold", "Italic", "WordWrap", any case): the setting is inverted.
    void tbSourceButtonClick(const QString& key);

    // Shows the file fileName of folder: the label shows its path and, when a file is there, its
    // text replaces the panel's, decoded as the listings decode it. A missing file leaves the text as
    // it was. Of a very large file only the first part is read, and the label says so.
    void ShowFile(const QString& folder, const QString& fileName);
    // "View in Browser": the file shown goes to the desktop's application for its type; without one
    // the user is told that there is no such file.
    void cmdShowInBrowser_Click();
    // The path of the file last asked for ("" before the first), without the label's size note.
    QString shownPath() const { return m_path; }

    // Lines longer than this many characters are shown in pieces of this length.
    static constexpr qsizetype LongestShownLine = 10000;

    // The most of a file the panel reads, in bytes (64 MB); tests lower it.
    static qint64 readLimit();
    static void setReadLimit(qint64 bytes);

    QLabel* fileNameLabel() const { return m_fileName; }
    QPlainTextEdit* sourceText() const { return m_source; }
    QComboBox* fontNameList() const { return m_fontName; }
    QComboBox* fontSizeList() const { return m_fontSize; }
    // The encoding the panel and the runs read sources in: "Automatic" first, then the usual ones.
    QComboBox* encodingList() const { return m_encoding; }
    tintwell::ColorPicker* backgroundPicker() const { return m_background; }
    tintwell::ColorPicker* foregroundPicker() const { return m_foreground; }
    QAction* styleButton(const QString& key) const;

signals:
    // After every format change: the file list fits its last column again.
    void formatApplied();

private:
    bool ready() const { return m_ready && m_ready(); }
    void fontNameChosen();
    void fontSizeChosen();
    void encodingChosen();
    void showEncodingSetting();

    std::function<bool()> m_ready;
    QString m_path;
    QLabel* m_fileName = nullptr;
    QPlainTextEdit* m_source = nullptr;
    QToolBar* m_toolbar = nullptr;
    QPushButton* m_showInBrowser = nullptr;
    tintwell::ColorPicker* m_background = nullptr;
    QComboBox* m_fontName = nullptr;
    QComboBox* m_fontSize = nullptr;
    QComboBox* m_encoding = nullptr;
    tintwell::ColorPicker* m_foreground = nullptr;
    QAction* m_bold = nullptr;
    QAction* m_italic = nullptr;
    QAction* m_wordWrap = nullptr;
};

} // namespace folionix
