#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QPushButton;

namespace bordine {
class Frame;
}

namespace folionix {

// Chooses the scripting language assumed for server-side and client-side script blocks that do not
// name one. A choice is stored in the settings at once, so there is nothing to confirm or cancel:
// OK, Escape and the close box only close the dialog. The main window opens it modeless, as its child.
class DefaultScriptingLanguageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DefaultScriptingLanguageDialog(QWidget* parent = nullptr);
    ~DefaultScriptingLanguageDialog() override;

    // The setting value a list entry stands for: 1 for "JScript", 2 for "VBScript", 0 for anything else
    // (which leaves the setting alone). The text must match exactly.
    static int32_t languageCode(const QString& entry);

    QComboBox* serverSideList() const { return m_server; }
    QComboBox* clientSideList() const { return m_client; }
    QPushButton* okButton() const { return m_ok; }

private:
    QComboBox* addLanguageList(const char* name, const QString& accessibleName);
    void load();
    void choose(QComboBox* list, int32_t& setting);

    bordine::Frame* m_frame = nullptr;
    QComboBox* m_server = nullptr;
    QComboBox* m_client = nullptr;
    QPushButton* m_ok = nullptr;
    // Set while the lists show the stored values: showing is not choosing.
    bool m_loading = false;
};

} // namespace folionix
