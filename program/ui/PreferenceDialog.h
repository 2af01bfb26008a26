#pragma once

#include <ErrorTrace.h>
#include <PageFurniture.h>
#include <PrintSurface.h>

#include <QDialog>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTimer>
#include <functional>

class QAction;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace bordine {
class Frame;
}
namespace tintwell {
class ColorPicker;
}

namespace folionix {

class PageView;
struct clsFont;

// The controls of one token-class font: name and size lists, the Bold, Italic and Underline
// buttons, the colour picker and "Monochrome Printing".
struct FontControls
{
    QComboBox* name = nullptr;
    QComboBox* size = nullptr;
    QToolBar* format = nullptr;
    QAction* bold = nullptr;
    QAction* italic = nullptr;
    QAction* underline = nullptr;
    tintwell::ColorPicker* color = nullptr;
    QCheckBox* monochrome = nullptr;

    // Puts the controls into grid from (row, column), four columns wide; subject names them for
    // screen readers ("Font", "Header and footer font").
    static FontControls make(QWidget* parent, QGridLayout* grid, int row, int column, const QString& subject);
    // The lists filled: installed families with the names the settings use, and the sizes offered.
    void fill() const;
    // Shows font: the lists positioned on its name and size, the colour and the three buttons.
    void show(const clsFont& font) const;
};

// A whole-number box with the preference dialogs' rules: the box keeps its limits, a spin past a
// limit beeps and sets the limit, and text that is no valid value is put back to the last value
// (with a beep) when the box is left. Each valid value typed or spun is reported once.
class NumberBox : public QSpinBox
{
    Q_OBJECT

public:
    NumberBox(int minimum, int maximum, QWidget* parent = nullptr);
    void stepBy(int steps) override;

signals:
    // A spin button or arrow key moved the value (after valueChanged).
    void spun();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// The same for real numbers, shown with two decimals and stepped by 0.01.
class RealNumberBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    RealNumberBox(double minimum, double maximum, QWidget* parent = nullptr);
    void stepBy(int steps) override;

signals:
    void spun();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// What the two preference dialogs share: the printer list above the sample page "Vp", drawn by the
// engine on a surface of the dialog's own, OK and Cancel, the tab strip, loading once and then
// hiding, and the rule that a sample is never drawn while a run is in progress.
class PreferenceDialog : public QDialog
{
    Q_OBJECT

public:
    ~PreferenceDialog() override;

    // Loads the dialog the first time, shows it and runs the steps of its coming up.
    void showDialog();
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }

    PrintSurface& sampleSurface() { return m_vp; }
    PageView* sampleView() const { return m_view; }
    QComboBox* deviceList() const { return m_device; }
    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Draws the sample page now, or marks it out of date while the engine is busy with a run.
    void UpdatePreview();
    // Draws a sample that a change asked for and that has not been drawn yet.
    void flushPreview();
    bool previewPending() const { return m_previewTimer.isActive(); }
    // The sample waits for the engine: it is drawn when the run ends.
    bool sampleOutOfDate() const { return m_sampleOutOfDate; }
    // How many samples have been drawn (for measuring).
    int samplesDrawn() const { return m_samplesDrawn; }
    // Called with every sample drawn (for measuring how long a change takes to reach the page).
    void setSampleDrawnHook(std::function<void()> hook) { m_sampleDrawn = std::move(hook); }

    // While the font controls are being filled, their handlers store but do not redraw the sample;
    // one flag for both dialogs.
    static bool& showingFonts();
    // A run has ended: the samples asked for meanwhile are drawn.
    static void engineIdle();
    // The sample file; tests point it elsewhere ("" restores the shipped one).
    static void setSampleFile(const QString& path);

protected:
    PreferenceDialog(const char* component, const QString& objectName, const QString& captionSuffix,
                     QWidget* parent);

    virtual void FormLoad() = 0;
    virtual void FormActivate() = 0;
    // The printer list's choice: the setting stored, the lists that depend on it refilled.
    virtual void DeviceChanged() = 0;
    // Asks for the sample to be drawn once the change at hand is over (changes in a burst draw once).
    void preview();
    // The caption: the program file's name and the dialog's own part.
    void setCaption();
    // Fills the printer list when it is empty.
    void fillDevices();
    // Selects the printer entry of name; an empty name stands for the surface's current device.
    void SetDevice(const QString& name);
    // The trace component of the dialog.
    const char* component() const { return m_component; }

    // A group of controls under a caption such as "Margins:".
    static bordine::Frame* group(const QString& caption, QWidget* parent);
    // Option buttons with captions, numbered from firstId (their group's ids, and their names after
    // namePrefix), added to layout one below the other.
    QButtonGroup* optionGroup(QWidget* parent, QBoxLayout* layout, const QStringList& captions, int firstId,
                              const QString& namePrefix);
    // Runs a handler traced under the dialog's component and member; a failure is reported and the
    // handler ends.
    template <typename F> void traced(const char* member, F&& body)
    {
        mendwick::ErrorTrace trace(m_component, member);
        mendwick::Guard(trace, [&] { body(trace); });
    }

    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

    bool m_loading = false;

private:
    // The surface's errors by code, as messages.
    class SampleEvents : public PageFurniture
    {
    public:
        explicit SampleEvents(PreferenceDialog& dialog) : m_dialog(dialog) {}
        void Error() override;

    private:
        PreferenceDialog& m_dialog;
    };

    void drawSample();
    void activated();

    const char* m_component;
    QString m_captionSuffix;
    PrintSurface m_vp{QStringLiteral("Vp")};
    SampleEvents m_events{*this};
    PageView* m_view = nullptr;
    QComboBox* m_device = nullptr;
    QLabel* m_deviceLabel = nullptr;
    QTabWidget* m_tabs = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer m_previewTimer;
    bool m_loaded = false;
    bool m_sampleOutOfDate = false;
    bool m_drawing = false;
    int m_samplesDrawn = 0;
    std::function<void()> m_sampleDrawn;
};

} // namespace folionix
