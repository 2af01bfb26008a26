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

    QLabel* fileNameLabel() const { return m_fileName; }
    QPlainTextEdit* sourceText() const { return m_source; }
    QComboBox* fontNameList() const { return m_fontName; }
    QComboBox* fontSizeList() const { return m_fontSize; }
    tintwell::ColorPicker* backgroundPicker() const { return m_background; }
    tintwell::ColorPicker* foregroundPicker() const { return m_foreground; }
    QAction* styleButton(const QString& key) const;

signals:
    // After every format change: the file list fits its last column again.
    void formatApplied();
    // The "View in Browser" button.
    void showInBrowserRequested();

private:
    bool ready() const { return m_ready && m_ready(); }
    void fontNameChosen();
    void fontSizeChosen();

    std::function<bool()> m_ready;
    QLabel* m_fileName = nullptr;
    QPlainTextEdit* m_source = nullptr;
    QToolBar* m_toolbar = nullptr;
    QPushButton* m_showInBrowser = nullptr;
    tintwell::ColorPicker* m_background = nullptr;
    QComboBox* m_fontName = nullptr;
    QComboBox* m_fontSize = nullptr;
    tintwell::ColorPicker* m_foreground = nullptr;
    QAction* m_bold = nullptr;
    QAction* m_italic = nullptr;
    QAction* m_wordWrap = nullptr;
};

} // namespace folionix
