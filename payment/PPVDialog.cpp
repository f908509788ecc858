/*
 * Drives the payment window from the events of its two browser panes. The constructor wires the
 * payment pane's status, completion, move and resize events and the confirmation pane's hooks,
 * then starts the page limit and the navigation. The window stays off-screen at size zero until
 * Place sets its geometry, either on the page's request or when OnPaymentComplete shows the pane.
 * Both outcome handlers check and set finished_, so the first one wins, and paymentShown_ stops
 * both the page limit and the reject on a load failure.
 */
#include "payment/PPVDialog.h"

#include "player/widgets/DragAnywhere.h"
#include "player/widgets/HoverButton.h"
#include "platform/SiteTrace.h"
#include "payment/StatusRecord.h"
#include "player/controls/browser/QtWebBrowser.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

#include <algorithm>
#include <optional>

namespace lodgeview {

namespace {

constexpr QPoint kOffScreen(-10000, -10000);
constexpr int kBandHeight = 50;
constexpr QRect kCloseButton(312, 25, 23, 23);
// Without a background picture to size it: the band with the close button, which keeps the
// margin it has from the top on its right too, and some room below.
constexpr QSize kSmallestWindow(kCloseButton.right() + 1 + kCloseButton.top(), 2 * kBandHeight);
constexpr QRect kConfirmationPane(3, 31, 232, 250);
constexpr int kCloseDelayMs = 100;
constexpr int kPageLimitMs = 10000;
constexpr char kConfirmButtonId[] = "SUCC";

} // namespace

CMVK_PPVDlg::CMVK_PPVDlg(const std::string& requestedUrl, const std::string& imageFolder)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      background_(QString::fromStdString(imageFolder + "popup_ppv_bg.bmp")), paymentPane_(new QtWebBrowser(this)),
      closeButton_(new CHoverButton(this)), confirmationPane_(new QtWebBrowser(this))
{
    new DragAnywhere(*this);
    paymentPane_->setObjectName(QStringLiteral("paymentPane"));
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    confirmationPane_->setObjectName(QStringLiteral("confirmationPane"));

    // Both panes start at size zero with the confirmation pane hidden; the payment pane gets its
    // size only once its top document completes at startedUrl_.
    confirmationPane_->setGeometry(0, 0, 0, 0);
    confirmationPane_->hide();
    closeButton_->SetStrip(QImage(QString::fromStdString(imageFolder + "pop_close.jpg")));
    closeButton_->setGeometry(kCloseButton);
    // Off-screen and empty, so the dialog stays unseen once shown until Place runs.
    setGeometry(QRect(kOffScreen, QSize(0, 0)));
    paymentPane_->setGeometry(0, 0, 0, 0);

    connect(closeButton_, &QAbstractButton::clicked, this, &QDialog::reject);
    closeTimer_.setSingleShot(true);
    closeTimer_.setInterval(kCloseDelayMs);
    connect(&closeTimer_, &QTimer::timeout, this, &QDialog::accept);
    pageLimit_.setSingleShot(true);
    pageLimit_.setInterval(kPageLimitMs);
    // Rejects only when neither has the pane shown nor has an outcome arrived within kPageLimitMs
    // of the start below.
    connect(&pageLimit_, &QTimer::timeout, this, [this] {
        if (paymentShown_ || finished_)
            return;
        TraceWithSite("purchase page not shown within " + std::to_string(kPageLimitMs) + " ms [" + startedUrl_ + "]");
        reject();
    });

    const WebBrowserEvents* payment = &paymentPane_->events;
    connect(payment, &WebBrowserEvents::StatusTextChange, this, &CMVK_PPVDlg::OnStatusText);
    connect(payment, &WebBrowserEvents::DocumentComplete, this, &CMVK_PPVDlg::OnPaymentComplete);
    // Before any placement the size is SmallestSize, and a resize that comes before any move
    // passes no position, so the window is centred.
    connect(payment, &WebBrowserEvents::WindowMoveRequest, this,
            [this](int x, int y) { Place(QPoint(x, y), placed_ ? size() : SmallestSize()); });
    connect(payment, &WebBrowserEvents::WindowResizeRequest, this,
            [this](int width, int height) { Place(placed_ ? std::optional(pos()) : std::nullopt, QSize(width, height)); });
    QWebEnginePage* paymentPage = paymentPane_->page();
    connect(paymentPage, &QWebEnginePage::loadingChanged, this, &CMVK_PPVDlg::OnPaymentLoading);
    // Every new window the payment page opens loads in the confirmation pane rather than in a
    // separate window.
    connect(paymentPage, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { request.openIn(confirmationPane_->page()); });

    const WebBrowserEvents* confirmation = &confirmationPane_->events;
    // Only the top document hooks the buttons; completions in subframes are ignored.
    connect(confirmation, &WebBrowserEvents::DocumentComplete, this, [this](bool topFrame, const std::string&) {
        if (topFrame)
            confirmationPane_->HookButtons({kConfirmButtonId});
    });
    // The pane is shown only once a button is hooked, so a page without one never covers the
    // payment pane.
    connect(confirmation, &WebBrowserEvents::ButtonHooked, this, [this](const std::string&) {
        confirmationPane_->setGeometry(kConfirmationPane);
        confirmationPane_->show();
    });
    connect(confirmation, &WebBrowserEvents::ButtonClick, this, [this](const std::string&) { OnConfirmationClick(); });

    // The filter covers the whole application, so it sees key presses aimed at the browser's own
    // child widgets before the pages do; the destructor removes it.
    qApp->installEventFilter(this);
    // Started before Navigate, so the limit counts from the request.
    pageLimit_.start();
    paymentPane_->Navigate(requestedUrl);
}

CMVK_PPVDlg::~CMVK_PPVDlg() { qApp->removeEventFilter(this); }

bool CMVK_PPVDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const auto* widget = qobject_cast<QWidget*>(watched);
        // Key presses for other windows pass on untouched; widget->window() maps a page's inner
        // widget back to this dialog.
        if (!widget || widget->window() != this)
            return QDialog::eventFilter(watched, event);
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
        // Before the page sees it: a page cannot keep the guest in.
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CMVK_PPVDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Where the picture is missing or smaller than the window, the black fill shows.
    painter.drawPixmap(0, 0, background_);
}

void CMVK_PPVDlg::OnPaymentLoading(const QWebEngineLoadingInfo& loading)
{
    const std::string url = loading.url().toString(QUrl::FullyEncoded).toStdString();
    // Only the first started load is kept, so later navigations and redirects do not change the
    // address that OnPaymentComplete waits for.
    if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus && startedUrl_.empty())
        startedUrl_ = url;
    // Failures after the pane shows are ignored: the page stays up and the guest can still close
    // it.
    if (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus && !paymentShown_) {
        const QString domain = QVariant::fromValue(loading.errorDomain()).toString();
        TraceWithSite("purchase page not loaded [" + url + "] " + domain.toStdString() + " " +
                      std::to_string(loading.errorCode()));
        reject();
    }
}

void CMVK_PPVDlg::OnPaymentComplete(bool topFrame, const std::string& url)
{
    if (!topFrame || url != startedUrl_)
        return;
    const QSize size = background_.size();
    // The mask cuts off the pane's top kBandHeight rows, so the band and the close button behind
    // it show; a 360x400 background leaves the region 0,50 360x350.
    paymentPane_->setMask(QRegion(0, kBandHeight, size.width(), size.height() - kBandHeight));
    paymentPane_->setGeometry(QRect(QPoint(0, 0), size));
    paymentPane_->show();
    paymentShown_ = true;
    // A window the page has already placed keeps its placement.
    if (!placed_)
        Place(std::nullopt, SmallestSize());
}

QSize CMVK_PPVDlg::SmallestSize() const
{
    // Without a picture this is 360x100: the close button's right edge 334, plus 1 and its top
    // margin 25, by two bands. A 300x400 picture gives 360x400.
    return background_.isNull() ? kSmallestWindow : background_.size().expandedTo(kSmallestWindow);
}

void CMVK_PPVDlg::Place(std::optional<QPoint> at, QSize size)
{
    // A far-off request is brought near first, so that no sum below can overflow.
    constexpr int kFar = 1 << 20;
    if (at)
        at = QPoint(std::clamp(at->x(), -kFar, kFar), std::clamp(at->y(), -kFar, kFar));
    // The screen chosen is the one holding the close button's centre, at offset 323,36 from the
    // asked position.
    const QScreen* screen = at ? QGuiApplication::screenAt(*at + kCloseButton.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Bounding by the available size keeps each clamp's upper end at or above its lower end, as
    // std::clamp requires.
    size = size.expandedTo(SmallestSize()).boundedTo(available.size());
    QRect placed(at.value_or(QPoint()), size);
    if (!at)
        placed.moveCenter(available.center());
    // Example: with the available area 0,0 1920x1080, a 400x300 window asked at 1800,-50 lands at
    // 1520,0.
    placed.moveTo(std::clamp(placed.x(), available.left(), available.right() + 1 - size.width()),
                  std::clamp(placed.y(), available.top(), available.bottom() + 1 - size.height()));
    setGeometry(placed);
    placed_ = true;
}

void CMVK_PPVDlg::OnStatusText(const std::string& text)
{
    // Texts with no tokens are dropped without a trace; every other status is traced, even after
    // an outcome.
    if (ParseStatusRecord(text).empty())
        return;
    TraceWithSite("Status[" + text + "]");
    const auto outcome = OutcomeOfStatus(text);
    if (!outcome || finished_)
        return;
    finished_ = true;
    result_ = outcome->resultCode;
    orderNumber_ = outcome->orderNumber;
    accept();
}

void CMVK_PPVDlg::OnConfirmationClick()
{
    if (finished_)
        return;
    finished_ = true;
    result_ = kBought;
    // accept comes from closeTimer_ after this handler has returned; orderNumber_ stays empty.
    closeTimer_.start();
}

} // namespace lodgeview
