/*
 * Shows a frameless, draggable dialog painted with a background image, with one label button and
 * one value button per setup row. Clicking a label hands the editor's text to editing_.LabelClick.
 * When that opens a row, a single QLineEdit is laid over the row's value button. Enter commits
 * through editing_.Enter, Save passes editing_'s captions and saved_ to SaveSetupCaptions, and
 * ShowEditing refreshes every value button after each change. Each handler runs under Guarded and
 * reports its errors in a warning box.
 */
#include "setuppanel/SetupPanelDlg.h"

#include "platform/HandlerGuard.h"
#include "player/widgets/DragAnywhere.h"
#include "player/widgets/HoverButton.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>

#include <climits>

namespace lodgeview {
namespace {

constexpr int kEditorId = 2002;
constexpr int kSaveId = 1012;
constexpr int kCloseId = 1013;

// The positions are the dialog template's, in dialog units of its font (굴림 9): base units of
// 7 x 12 pixels, under which a label strip's frame spans exactly the 39 units of its column.
int Scaled(int units, int base, int per) { return (2 * units * base + per) / (2 * per); }
// Scaled rounds units * base / per to the nearest pixel. The value column x = 45 gives (630 + 4) /
// 8 = 79, and row y = 31 gives (744 + 8) / 16 = 47.
QPoint FromDialogUnits(int x, int y) { return {Scaled(x, 7, 4), Scaled(y, 12, 8)}; }

constexpr int kLabelX = 6;
constexpr int kValueX = 45;
constexpr int kRowY[6] = {31, 61, 92, 107, 134, 166};

QImage Picture(const char* name) { return QImage(QString(":/setuppanel/") + name); }

} // namespace

CSetupPanelDlg::CSetupPanelDlg(std::string iniFile, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), iniFile_(std::move(iniFile)), saved_(ReadSetupCaptions(iniFile_)),
      editing_(saved_), background_(QPixmap::fromImage(Picture("background.png"))), editor_(new QLineEdit(this))
{
    new DragAnywhere(*this);
    // Warning() sends every handler's error through this member, so each warning uses one path.
    showWarning = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text, QMessageBox::Ok); };
    setWindowIcon(QIcon(QPixmap::fromImage(Picture("icon.png"))));
    setWindowTitle("Config");
    QFont font;
    font.setFamilies({"Gulim", QString::fromUtf8("굴림"), "NanumGothic"});
    font.setPointSize(9);
    setFont(font);
    setFixedSize(background_.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        // Centres the dialog in the primary screen's available area, leaving it where it is when
        // there is no screen.
        move(work.left() + work.width() / 2 - width() / 2, work.top() + work.height() / 2 - height() / 2);
    }

    editor_->setObjectName(QString::number(kEditorId));
    editor_->setMaxLength(INT_MAX); // a long value is never cut
    // The editor stays hidden until a label click opens a row.
    editor_->hide();

    const auto button = [this](int id, QPoint at, const char* strip) {
        auto* made = new CHoverButton(this);
        made->setObjectName(QString::number(id));
        made->setFocusPolicy(Qt::NoFocus);
        made->move(at);
        made->SetStrip(Picture(strip));
        return made;
    };
    for (std::size_t row = 0; row < kSetupRows.size(); ++row) {
        CHoverButton* label = button(kSetupRows[row].labelId, FromDialogUnits(kLabelX, kRowY[row]), "label.png");
        label->setText(kSetupRows[row].label);
        label->SetTextStyle(Qt::white, Qt::AlignCenter, true);
        // row is captured by value, so each label reports its own row.
        connect(label, &QAbstractButton::clicked, this, [this, row] { LabelClick(row); });
        values_[row] = button(kSetupRows[row].valueId, FromDialogUnits(kValueX, kRowY[row]), "value.png");
        values_[row]->SetTextStyle(Qt::black, Qt::AlignLeft | Qt::AlignVCenter, false);
    }
    CHoverButton* close = button(kCloseId, FromDialogUnits(109, 5), "close.png");
    // done(0) closes the dialog with result 0 and saves nothing.
    connect(close, &QAbstractButton::clicked, this, [this] { done(0); });
    CHoverButton* save = button(kSaveId, FromDialogUnits(91, 4), "save.png");
    save->setToolTip(QString::fromUtf8("저장"));
    connect(save, &QAbstractButton::clicked, this, &CSetupPanelDlg::SaveClick);
    // Fills the value buttons with the captions read from the INI file before the first show.
    ShowEditing();
}

// The background is drawn at its own size, which the dialog was fixed to.
void CSetupPanelDlg::paintEvent(QPaintEvent*) { QPainter(this).drawPixmap(0, 0, background_); }

void CSetupPanelDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter commits wherever the focus is; it never reaches the dialog's own handling. Escape
    // does, and closes the window without saving.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EnterKey();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CSetupPanelDlg::LabelClick(std::size_t row)
{
    Guarded(
        "LabelClick",
        [&] {
            const std::optional<std::string> opened = editing_.LabelClick(row, editor_->text().toStdString());
            // ShowEditing runs even when no row opens, so the buttons show whatever editing_ did
            // with the text passed in.
            ShowEditing();
            if (!opened)
                return;
            // Taking the value button's geometry puts the editor exactly where the hidden button
            // was.
            editor_->setGeometry(values_[row]->geometry());
            editor_->setText(QString::fromStdString(*opened));
            editor_->show();
            editor_->raise();
            editor_->setFocus();
        },
        Warning());
}

void CSetupPanelDlg::EnterKey()
{
    Guarded(
        "EnterKey",
        [&] {
            editing_.Enter(editor_->text().toStdString());
            ShowEditing();
        },
        Warning());
}

void CSetupPanelDlg::SaveClick()
{
    // Only committed captions are saved, and of them only those the technician changed: text still
    // open in the editor is not.
    Guarded(
        "SaveClick", [&] { SaveSetupCaptions(iniFile_, editing_.Captions(), saved_); },
        Warning(QString::fromUtf8("설정을 저장하지 못했습니다.\n")));
}

ErrorSink CSetupPanelDlg::Warning(const QString& lead)
{
    // lead is put before the message. The save warning adds its own first line, while the other
    // handlers pass no lead.
    return [this, lead](const std::string& message) { showWarning(lead + QString::fromStdString(message)); };
}

void CSetupPanelDlg::ShowEditing()
{
    for (std::size_t row = 0; row < values_.size(); ++row) {
        values_[row]->setText(QString::fromStdString(editing_.Captions()[row]));
        // Only the button under the open editor is hidden, so its caption does not show through.
        values_[row]->setVisible(editing_.EditedRow() != row);
    }
    // When no row is being edited, for example after Enter commits, the editor is hidden.
    if (!editing_.EditedRow())
        editor_->hide();
}

} // namespace lodgeview
