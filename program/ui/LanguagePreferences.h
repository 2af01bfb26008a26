#pragma once

#include "PreferenceDialog.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QListWidget;

namespace tintwell {
class ColorPicker;
}

namespace folionix {

struct clsFont;
struct clsLanguageOptions;

// The language and font settings: the font and colour of each token class, monochrome printing,
// line numbering, the HTML tag profiles and options, and the JScript and VBScript options. Every
// change goes into the live settings at once (line breaks also into the tag-profile document); OK
// saves them, Cancel only hides the dialog.
class LanguagePreferences : public PreferenceDialog
{
    Q_OBJECT

public:
    enum Tab
    {
        FontsTab = 0,
        LineNumbersTab = 1,
        HtmlTab = 2,
        JScriptTab = 3,
        VBScriptTab = 4
    };

    explicit LanguagePreferences(QWidget* parent = nullptr);

    void ShowOptions();
    void ShowFontsFor(const QString& tokenClass);
    void DeviceChanged() override;
    void ConfigureTabOrder();
    // The record the HTML, JScript and VBScript tabs edit: 1 JScript, 2 VBScript, any other HTML.
    void setLanguage(int32_t language);
    // The record edited, nullptr until one of those tabs was opened.
    clsLanguageOptions* language() const { return m_language; }

protected:
    void FormLoad() override;
    void FormActivate() override;

private:
    QWidget* buildFontsTab();
    QWidget* buildLineNumbersTab();
    QWidget* buildHtmlTab();
    QWidget* buildScriptTab(bool vbscript);
    void connectHandlers();
    void tabChanged();
    // The selected token classes, or none when the list has no current entry.
    QStringList selectedClasses() const;
    void changeSelectedFonts(const char* member, const std::function<void(clsFont&)>& apply);
    void resetFontsClick();
    void lineNumbersClick();
    void showElementProfile();
    void lineBreaksChanged(int box);
    void resetTagPreferencesClick();
    void fillElementList();
    template <typename F> void untraced(F&& body);

    // "Fonts"
    QListWidget* m_classes = nullptr;
    FontControls m_font;
    QPushButton* m_defaults = nullptr;
    // "Line Numbers"
    QCheckBox* m_lineNumbers = nullptr;
    NumberBox* m_step = nullptr;
    QCheckBox* m_fromSource = nullptr;
    QButtonGroup* m_restart = nullptr;
    // "HTML": the line-break boxes before, inside start, inside end, after
    QListWidget* m_elements = nullptr;
    std::array<NumberBox*, 4> m_breaks{};
    QCheckBox* m_indentTag = nullptr;
    QPushButton* m_resetTags = nullptr;
    QCheckBox* m_tagsUpper = nullptr;
    QCheckBox* m_attributesUpper = nullptr;
    NumberBox* m_htmlIndent = nullptr;
    // "JScript" [0] and "VBScript" [1]
    std::array<QCheckBox*, 2> m_indent{};
    std::array<NumberBox*, 2> m_tab{};
    std::array<QCheckBox*, 2> m_highlight{};
    std::array<tintwell::ColorPicker*, 2> m_fill{};
    std::array<tintwell::ColorPicker*, 2> m_border{};
    std::array<QCheckBox*, 2> m_indicator{};
    QCheckBox* m_connections = nullptr;
    QCheckBox* m_formatKeywords = nullptr;
    QButtonGroup* m_comments = nullptr;

    clsLanguageOptions* m_language = nullptr;
};

} // namespace folionix
