#pragma once

#include <QDialog>

class QPushButton;

namespace folionix {

// The small borderless window with one "Cancel Search" button that the main window shows, modeless and
// owned by itself, while it scans folders. The main window raises its CancelSearch flag from
// cancelRequested and removes the window when the scan ends.
class CancelSearchWindow : public QDialog
{
    Q_OBJECT

public:
    explicit CancelSearchWindow(QWidget* owner);

    // True once the user asked to cancel, by the button, Escape or closing the window.
    bool wasCancelled() const { return m_cancelled; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    // Once for every request of the user.
    void cancelRequested();

public slots:
    // Escape: the same as the button; the window stays until the owner removes it.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void requestCancel();
    void centreOnOwner();

    QPushButton* m_cancel = nullptr;
    bool m_cancelled = false;
};

} // namespace folionix
