#pragma once
// The settings editor's window: borderless over its background picture, dragged by any free
// point; a label and a value button per row, an editor opened in place of a value button by the
// row's label, Save and Close. The rules of editing and saving are SetupEditing's and
// SaveSetupCaptions'.
#include "platform/HandlerGuard.h"
#include "setuppanel/SetupValues.h"

#include <QDialog>
#include <QPixmap>

#include <functional>

class QLineEdit;

namespace lodgeview {

class CHoverButton;

class CSetupPanelDlg : public QDialog {
    Q_OBJECT

public:
    // `iniFile` is read once, here; the window is sized and centred on the work area.
    explicit CSetupPanelDlg(std::string iniFile, QWidget* parent = nullptr);

    // Shows a failed save (a warning box by default).
    std::function<void(const QString& text)> showWarning;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LabelClick(std::size_t row);
    void EnterKey();
    void SaveClick();
    // Value buttons and editor as SetupEditing says.
    void ShowEditing();
    // The handlers' error sink: the warning box, its text led by `lead`.
    ErrorSink Warning(const QString& lead = {});

    std::string iniFile_;
    SetupCaptions saved_; // the captions as read, or as last saved
    SetupEditing editing_;
    QPixmap background_;
    std::array<CHoverButton*, kSetupRows.size()> values_{};
    QLineEdit* editor_;
};

} // namespace lodgeview
