/*
 * Builds and runs the frameless main window: a painted border and caption bar, a nine-button menu
 * column, a web pane, a movie area that switches between loading, video and title panes, a
 * collapsible menu column, and a slot for the media control panel. btnMainMenuClick applies the
 * MenuLayout for a tag and changes only the parts that layout names. WindowModes, and so the
 * wheel, hotkey, roll-up and show handling, exist only after DockMediaControl has run with a VLC
 * control present. Closing normally hides the window behind the mini window and tray icon; only
 * the tray menu's exit ends the program. Handlers started by the user run through UserAction, so
 * their failures appear as warning boxes.
 */
#include "player/mainwindow/MainWindow.h"

#include "player/mainwindow/CartoonRequest.h"
#include "player/mainwindow/MenuLayout.h"
#include "player/mediacontrol/MediaControlForm.h"
#include "player/mediasearch/MediaSearchForm.h"
#include "player/miniwin/MiniWindow.h"
#include "player/startup/StartupCheck.h"
#include "player/widgets/CaptionBar.h"
#include "player/widgets/ImageButton.h"
#include "player/widgets/PanelColour.h"
#include "player/widgets/WindowFrame.h"
#include "platform/HandlerGuard.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace lodgeview {
namespace {

// Each menu picture is a horizontal strip of frames of this size. Pixels of kMenuTransparent are
// masked out of the frames shown unselected.
constexpr int kMenuButtonWidth = 43, kMenuButtonHeight = 47;
const QColor kMenuTransparent(70, 70, 70);
// The window draws its own caption and border: a pop-up window without the window manager's
// frame. The border is the edge grips' width.
constexpr int kBorderWidth = 4;
const QColor kBorderColour(30, 30, 32);

// Indexed by the button tag 0 to 8; the count must match the nine buttons built and highlighted
// below.
const char* const kMenuHints[9] = {"영화정보", "만화", "운세", "인터넷", "게임", "맛집정보", "관광정보", "도움말", "저장동영상"};

QWidget* Container(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

// A column layout without margins or spacing.
QVBoxLayout* Column(QWidget* container)
{
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// A container that shows one control (when the owner gave one) filling it.
QWidget* Pane(QWidget* parent, const char* name, QWidget* content)
{
    QWidget* pane = Container(parent, name);
    QVBoxLayout* column = Column(pane);
    if (content)
        column->addWidget(content);
    return pane;
}

// Frame `index` of a strip of 43 x 47 frames; the transparent colour is masked out when asked.
QPixmap MenuFrame(const QPixmap& strip, int index, bool transparent)
{
    // Frame n starts at x = n × 43, so index 2 copies columns 86 to 128, all 47 rows.
    QPixmap frame = strip.copy(index * kMenuButtonWidth, 0, kMenuButtonWidth, kMenuButtonHeight);
    if (transparent)
        frame.setMask(frame.createMaskFromColor(kMenuTransparent, Qt::MaskInColor));
    return frame;
}

// An empty optional leaves the widget as it is, so a menu layout changes only the parts it names.
void Apply(QWidget* widget, const std::optional<bool>& shown)
{
    if (widget && shown)
        widget->setVisible(*shown);
}

} // namespace

// The result is half the usable size minus fixed offsets: a 1920 × 1080 usable area gives (459,
// 255).
QPoint HomePosition(const QSize& usableScreen) { return {usableScreen.width() / 2 - 501, usableScreen.height() / 2 - 285}; }

TfrmMorvikPlayer::TfrmMorvikPlayer(const TDM& settings, MainWindowControls controls, HttpClient& http, Clock& clock,
                                   ClockTimer& statusTimer, QWidget* parent)
    : QWidget(parent), dm_(settings), controls_(controls), http_(http), clock_(clock), statusTimer_(statusTimer)
{
    setObjectName("TfrmMorvikPlayer");
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle("Lodgeview TV");
    setMinimumSize(kMinWindowWidth, kMinWindowHeight);
    // The callback reapplies the size limits, which depend on the frame margins. It also retries
    // the home placement while PlaceAtHome has left it pending.
    new FrameWatch(*this, [this] {
        ApplySizeLimits();
        if (homePending_)
            PlaceAtHome();
    });
    // Held as members rather than called directly; by default they use a Qt message box and the
    // desktop's URL handler.
    showWarning = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text, QMessageBox::Yes); };
    openDocument = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };

    BuildLayout();
    BuildTray();
    LoadMenuImages();
    if (controls_.VLC)
        controls_.VLC->ClearItems();

    // Without a primary screen, the home size itself stands in for the usable area.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint home = HomePosition(screen ? screen->availableGeometry().size() : QSize(kHomeWidth, kHomeHeight));
    homeLeft_ = home.x();
    homeTop_ = home.y();

    // Applies menu 0's layout before the window is first shown.
    btnMainMenuClick(0);
    if (controls_.NewMediaWeb.browser) {
        connect(&controls_.NewMediaWeb.browser->events, &WebBrowserEvents::DocumentComplete, this,
                [this](bool topFrame, const std::string&) {
                    // Failures here go only to Guarded's own handling, without the warning box
                    // that UserAction adds.
                    Guarded("NewMediaWebDocumentComplete", [&] {
                        if (topFrame)
                            controls_.NewMediaWeb.browser->RunScript("document.body && (document.body.style.border = 'none');");
                    });
                });
    }
    // A missing file leaves the logo label empty.
    LoadTitlePicture("lodgeview_logo.jpg");
    btnCartoon_->SetPictureUp(QPixmap(ImagePath("btn_c01.bmp")));
    btnCartoon_->SetPictureOver(QPixmap(ImagePath("btn_c02.bmp")));
    btnCartoon_->SetPictureDown(QPixmap(ImagePath("btn_c03.bmp")));
    // Set after btnMainMenuClick(0), so it ends up true whatever layout 0 said.
    movieMenuActive_ = true;
}

TfrmMorvikPlayer::~TfrmMorvikPlayer()
{
    // The filter exists only when modes_ was created in DockMediaControl, so the removal matches
    // the install.
    if (modes_)
        qApp->removeEventFilter(this);
}

// The window's widgets and the desktop as the modes see them.
class TfrmMorvikPlayer::ModeWidgets final : public ModeView {
public:
    explicit ModeWidgets(TfrmMorvikPlayer& form) : form_(form) {}

    // The panel counts as docked while its parent is the pnMediaControl_ pane; UndockPanel turns
    // it into a top-level window.
    bool PanelDocked() const override { return Panel().parentWidget() == form_.pnMediaControl_; }
    void UndockPanel() override
    {
        TfrmMediaControl& panel = Panel();
        panel.hide();
        form_.pnMediaControl_->layout()->removeWidget(&panel);
        // Above the full-screen video and never taking the focus from it.
        panel.setParent(nullptr, kAboveFullScreenFlags);
        panel.setAttribute(Qt::WA_ShowWithoutActivating);
    }
    void DockPanel() override
    {
        TfrmMediaControl& panel = Panel();
        // Adding it to the pane's layout makes it a child of the pane again, which is what
        // PanelDocked checks.
        form_.pnMediaControl_->layout()->addWidget(&panel);
        panel.show();
    }
    void ShowPanel(const QRect& frame) override
    {
        TfrmMediaControl& panel = Panel();
        panel.setGeometry(frame);
        panel.show();
        panel.raise();
    }
    void HidePanel() override { Panel().hide(); }
    int PanelHeight() const override { return Panel().height(); }
    int WindowTop() const override { return form_.pos().y(); }
    void SetWindowTop(int top) override { form_.move(form_.pos().x(), top); }
    // The full-screen video window is recognised by its object name, so hotkeys keep working while
    // it is active.
    bool WindowInFront() const override
    {
        const QWidget* active = QApplication::activeWindow();
        return active && (active == &form_ || active->objectName() == MediaPlayer::kFullscreenWindowName);
    }
    QPoint CursorPos() const override { return QCursor::pos(); }
    std::vector<QSize> MonitorSizes() const override
    {
        std::vector<QSize> sizes;
        for (const QScreen* screen : QGuiApplication::screens())
            sizes.push_back(screen->geometry().size());
        return sizes;
    }
    // Gives -1 when the form's screen is not in the list.
    int WindowMonitor() const override { return static_cast<int>(QGuiApplication::screens().indexOf(form_.screen())); }

private:
    TfrmMediaControl& Panel() const { return *form_.panel_; }
    TfrmMorvikPlayer& form_;
};

template <typename Work>
void TfrmMorvikPlayer::UserAction(const char* handler, Work&& work)
{
    Guarded(handler, std::forward<Work>(work),
            [this](const std::string& message) { showWarning(QString::fromStdString(message)); });
}

// Order matters: panel_ must be set before ModeWidgets exists. Without a VLC control no modes are
// created, and mode-dependent events do nothing. If the window is already visible, WindowShown is
// sent here because its showEvent came too early.
void TfrmMorvikPlayer::DockMediaControl(TfrmMediaControl& panel)
{
    panel.SetBodyContainer(contBody_);
    panel.SetPlayerForm(this);
    pnMediaControl_->layout()->addWidget(&panel);
    panel.Control().SetPlayState(0);
    panel.show();
    panel_ = &panel;
    if (!controls_.VLC)
        return;
    modeWidgets_ = std::make_unique<ModeWidgets>(*this);
    modes_ = std::make_unique<WindowModes>(*controls_.VLC, panel.Control(), *modeWidgets_, clock_, statusTimer_);
    qApp->installEventFilter(this);
    if (isVisible())
        modes_->WindowShown();
}

// AppPath is joined as is, so it must end with a separator: "/app/" gives
// "/app/Images/menu_01.bmp".
QString TfrmMorvikPlayer::ImagePath(const QString& file) const { return QString::fromStdString(dm_.AppPath) + "Images/" + file; }

void TfrmMorvikPlayer::BuildLayout()
{
    auto* root = new QVBoxLayout(this);
    // The margins equal the border width and leave the strip that paintEvent fills.
    root->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    root->setSpacing(0);
    // ImagePath("") hands the caption bar the Images folder itself.
    caption_ = new TCaptionBar(*this, ImagePath(""));
    connect(caption_, &TCaptionBar::ButtonClick, this,
            [this](TCaptionBar::Button button) { UserAction("CaptionButtonClick", [&] { CaptionButtonClick(button); }); });
    root->addWidget(caption_);
    // The grips use the same width as the root margins, so they sit over the painted border.
    new EdgeGrips(*this, kBorderWidth);
    contMainBG_ = Container(this, "contMainBG");
    contMainBG_->setStyleSheet(PanelBackgroundRule("contMainBG"));
    contMainBG_->setAttribute(Qt::WA_StyledBackground);
    root->addWidget(contMainBG_);
    auto* main = new QHBoxLayout(contMainBG_);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    pnMainMenu_ = Container(contMainBG_, "pnMainMenu");
    pnMainMenu_->setFixedWidth(kMenuButtonWidth);
    QVBoxLayout* menu = Column(pnMainMenu_);
    // The loop index is the button's tag, its index in kMenuHints and imgLink_, and the argument
    // given to btnMainMenuClick.
    for (int n = 0; n < 9; ++n) {
        auto* button = new TImageButton(pnMainMenu_);
        button->setObjectName(QString("imgLink%1").arg(n));
        button->SetTag(n);
        button->setFixedSize(kMenuButtonWidth, kMenuButtonHeight);
        button->setToolTip(QString::fromUtf8(kMenuHints[n]));
        button->setCursor(Qt::PointingHandCursor);
        // Only the movie and cartoon buttons are ever offered; the others stay hidden.
        button->setVisible(n == 0);
        connect(button, &TImageButton::clicked, this,
                [this, n] { UserAction("btnMainMenuClick", [&] { btnMainMenuClick(n); }); });
        menu->addWidget(button);
        imgLink_[static_cast<std::size_t>(n)] = button;
    }
    menu->addStretch();
    main->addWidget(pnMainMenu_);

    contBody_ = Container(contMainBG_, "contBody");
    QVBoxLayout* body = Column(contBody_);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    body->addLayout(row, 1);

    // Centre: the web service pane and the movie area.
    contWeb_ = Container(contBody_, "contWeb");
    QVBoxLayout* web = Column(contWeb_);
    auto* nav = Container(contWeb_, "pnWebNavigation");
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(4, 2, 4, 2);
    imgWebBack_ = new TImageButton(nav);
    imgWebBack_->setObjectName("imgWebBack");
    imgWebBack_->setToolTip("뒤로");
    imgWebBack_->SetTag(0);
    imgWebPrev_ = new TImageButton(nav);
    imgWebPrev_->setObjectName("imgWebPrev");
    imgWebPrev_->setToolTip("앞으로");
    imgWebPrev_->SetTag(1);
    // Tag 0 goes back and tag 1 goes forward in imgWebMoveClick.
    for (TImageButton* b : {imgWebBack_, imgWebPrev_}) {
        b->setFixedSize(30, 30);
        connect(b, &TImageButton::clicked, this,
                [this, b] { UserAction("imgWebMoveClick", [&] { imgWebMoveClick(b->Tag()); }); });
        navRow->addWidget(b);
    }
    imgWebBack_->SetPictureUp(QPixmap(ImagePath("media_10_1.bmp")));
    imgWebBack_->SetPictureOver(QPixmap(ImagePath("media_10_2.bmp")));
    imgWebPrev_->SetPictureUp(QPixmap(ImagePath("media_11_1.bmp")));
    imgWebPrev_->SetPictureOver(QPixmap(ImagePath("media_11_2.bmp")));
    navRow->addStretch();
    web->addWidget(nav);
    // Without a browser widget, the navigation row stands alone in the pane.
    if (controls_.WebBrowser.widget)
        web->addWidget(controls_.WebBrowser.widget, 1);
    row->addWidget(contWeb_, 1);

    contMedia_ = Container(contBody_, "contMedia");
    QVBoxLayout* media = Column(contMedia_);
    // A pane given no control stays an empty container.
    contLoading_ = Pane(contMedia_, "contLoading", controls_.WebLoading.widget);
    contWebMedia_ = Pane(contMedia_, "contWebMedia", controls_.videoWidget);
    contMediaTitle_ = Container(contMedia_, "contMediaTitle");
    contMediaTitle_->setStyleSheet("#contMediaTitle { background: black; }");
    contMediaTitle_->setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* title = Column(contMediaTitle_);
    imgLodgeLogo_ = new QLabel(contMediaTitle_);
    imgLodgeLogo_->setObjectName("imgLodgeLogo");
    imgLodgeLogo_->setAlignment(Qt::AlignCenter);
    imgLodgeLogo_->setMinimumSize(1, 1);
    title->addWidget(imgLodgeLogo_, 1);
    pnNewMediaWeb_ = Pane(contMediaTitle_, "pnNewMediaWeb", controls_.NewMediaWeb.widget);
    pnNewMediaWeb_->setFixedHeight(178);
    title->addWidget(pnNewMediaWeb_);
    // The cartoon button floats over the title picture at its place in the cartoon layout.
    btnCartoon_ = new TImageButton(contMediaTitle_);
    btnCartoon_->setObjectName("btnCartoon");
    // Placed by absolute geometry outside the layout, so it floats over the logo at fixed
    // coordinates.
    btnCartoon_->setGeometry(333, 374, 185, 42);
    btnCartoon_->setCursor(Qt::PointingHandCursor);
    connect(btnCartoon_, &TImageButton::clicked, this, [this] { UserAction("btnCartoonClick", [this] { btnCartoonClick(); }); });
    // All three have the same stretch; the Show methods keep just one of them visible at a time.
    for (QWidget* w : {contLoading_, contWebMedia_, contMediaTitle_})
        media->addWidget(w, 1);
    row->addWidget(contMedia_, 1);

    // The splitter's bar collapses or restores the menu column.
    splMainMenu_ = Container(contBody_, "splMainMenu");
    splMainMenu_->setFixedWidth(6);
    splMainMenu_->setStyleSheet("#splMainMenu { background: rgb(40, 39, 42); }");
    splMainMenu_->setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* splitter = Column(splMainMenu_);
    auto* collapse = new QToolButton(splMainMenu_);
    collapse->setObjectName("btnSplitter");
    collapse->setArrowType(Qt::RightArrow);
    collapse->setAutoRaise(true);
    collapse->setFixedSize(6, 48);
    collapse->setCursor(Qt::PointingHandCursor);
    connect(collapse, &QToolButton::clicked, this, [this, collapse] {
        UserAction("splMainMenuCanResize", [&] {
            splMainMenuCanResize();
            // Reads menuCollapsed_ after the toggle, so a collapsed column shows a left arrow.
            collapse->setArrowType(menuCollapsed_ ? Qt::LeftArrow : Qt::RightArrow);
        });
    });
    splitter->addStretch();
    splitter->addWidget(collapse);
    splitter->addStretch();
    row->addWidget(splMainMenu_);

    contMenu_ = Container(contBody_, "contMenu");
    contMenu_->setFixedWidth(kMenuColumnWidth);
    QVBoxLayout* menuColumn = Column(contMenu_);
    contWebMenu_ = Pane(contMenu_, "contWebMenu", controls_.MenuBrowser.widget);
    contMediaSearch_ = Pane(contMenu_, "contMediaSearch", new TfrmMediaSearch(dm_));
    menuColumn->addWidget(contWebMenu_);
    menuColumn->addWidget(contMediaSearch_);
    row->addWidget(contMenu_);

    // Empty until DockMediaControl adds the media control panel.
    pnMediaControl_ = Pane(contBody_, "pnMediaControl", nullptr);
    pnMediaControl_->setFixedHeight(54);
    body->addWidget(pnMediaControl_);
    main->addWidget(contBody_, 1);

    // These start hidden; the menu layouts and the Show methods reveal them.
    contLoading_->hide();
    contWebMedia_->hide();
    contMediaSearch_->hide();
}

void TfrmMorvikPlayer::BuildTray()
{
    pmPopUp_ = new QMenu(this);
    pmPopUp_->setObjectName("pmPopUp");
    // Tag 1 shows the window and tag 3, used by Exit, ends the program. The hidden About item's
    // tag 2 is ignored by mmiPopupClick.
    const struct {
        const char* name;
        int tag;
        const char* caption;
        bool visible;
    } items[] = {{"mmiShow", 1, "Lodgeview Movie", true}, {"mmiAbout", 2, "About", false}};
    for (const auto& item : items) {
        QAction* action = pmPopUp_->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(item.name);
        action->setVisible(item.visible);
        connect(action, &QAction::triggered, this,
                [this, tag = item.tag] { UserAction("mmiPopupClick", [&] { mmiPopupClick(tag); }); });
    }
    pmPopUp_->addSeparator()->setObjectName("N1");
    QAction* exit = pmPopUp_->addAction(QString::fromUtf8("종료"));
    exit->setObjectName("mmiExit");
    connect(exit, &QAction::triggered, this, [this] { UserAction("mmiPopupClick", [this] { mmiPopupClick(3); }); });

    // Created hidden; minimising, closing and MinimizeToTray show it.
    taskbarIcon_ = new QSystemTrayIcon(QIcon(ImagePath("media_01_2.bmp")), this);
    taskbarIcon_->setObjectName("TaskbarIcon");
    taskbarIcon_->setToolTip("Tavira Movie Player");
    taskbarIcon_->setContextMenu(pmPopUp_);
}

void TfrmMorvikPlayer::LoadMenuImages()
{
    // The cartoon button's visibility comes from the settings; the other buttons keep what
    // BuildLayout gave them.
    imgLink_[1]->setVisible(dm_.CartoonEnabled);
    for (int n = 0; n < 9; ++n)
        SetMenuButtonImage(*imgLink_[static_cast<std::size_t>(n)], QString("menu_%1.bmp").arg(n + 1, 2, 10, QChar('0')), false);
}

void TfrmMorvikPlayer::SetMenuButtonImage(TImageButton& button, const QString& file, bool selected)
{
    // A missing picture leaves the button blank.
    const QPixmap strip(ImagePath(file));
    // Frame 1, masked, serves for hover and press. The resting picture is frame 2 unmasked when
    // selected, otherwise frame 0 masked.
    const QPixmap over = strip.isNull() ? QPixmap() : MenuFrame(strip, 1, true);
    const QPixmap up = strip.isNull() ? QPixmap() : MenuFrame(strip, selected ? 2 : 0, !selected);
    button.SetPictureOver(over);
    button.SetPictureDown(over);
    button.SetPictureUp(up);
}

void TfrmMorvikPlayer::HighlightMenu(int n)
{
    // Reloads all nine strips from disk on each call; an n outside 0 to 8 leaves every button
    // unselected.
    for (int i = 0; i < 9; ++i)
        SetMenuButtonImage(*imgLink_[static_cast<std::size_t>(i)], QString("menu_%1.bmp").arg(i + 1, 2, 10, QChar('0')), i == n);
}

void TfrmMorvikPlayer::LoadTitlePicture(const QString& file)
{
    const QString path = ImagePath(file);
    if (QFileInfo::exists(path))
        imgLodgeLogo_->setPixmap(QPixmap(path));
}

void TfrmMorvikPlayer::btnMainMenuClick(int tag)
{
    // Every field is optional, and unset fields leave their part alone.
    const MenuLayout l = LayoutForMenu(tag);
    if (l.MovieMenuActive)
        movieMenuActive_ = *l.MovieMenuActive;
    if (l.VLC && controls_.VLC)
        controls_.VLC->SetVisible(*l.VLC);
    Apply(contWeb_, l.contWeb);
    Apply(contMedia_, l.contMedia);
    Apply(contMenu_, l.contMenu);
    Apply(contWebMenu_, l.contWebMenu);
    Apply(contMediaSearch_, l.contMediaSearch);
    Apply(pnMediaControl_, l.pnMediaControl);
    Apply(splMainMenu_, l.splMainMenu);
    Apply(pnNewMediaWeb_, l.pnNewMediaWeb);
    Apply(btnCartoon_, l.btnCartoon);
    Apply(contWebMedia_, l.contWebMedia);
    Apply(contMediaTitle_, l.contMediaTitle);
    if (l.NewMediaWeb && controls_.NewMediaWeb.browser)
        controls_.NewMediaWeb.browser->SetVisible(*l.NewMediaWeb);
    // Either field triggers this. A layout that sets only sizeable therefore clears cartoonSize_
    // and releases the fixed size.
    if (l.fixedCartoonSize || l.sizeable) {
        cartoonSize_ = l.fixedCartoonSize;
        ApplySizeLimits();
    }
    // A positive height fixes the logo; otherwise sizeable frees it, and with neither set it keeps
    // its previous limits.
    if (l.titleHeight > 0) {
        imgLodgeLogo_->setFixedHeight(l.titleHeight);
    } else if (l.sizeable) {
        imgLodgeLogo_->setMinimumHeight(1);
        imgLodgeLogo_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    if (!l.titlePicture.empty())
        LoadTitlePicture(QString::fromStdString(l.titlePicture));
    // The panel's Stop, with all a press does: the Stop report, the playlist cleared, the Play
    // picture back.
    if (l.pressStop && panel_)
        panel_->Control().Stop();
    if (l.highlight)
        HighlightMenu(tag);
}

void TfrmMorvikPlayer::splMainMenuCanResize()
{
    // SplitterResize works in outer frame widths, so the frame's side margins are subtracted
    // before sizing the widget. A result of 1000 with margins of 4 and 4 resizes to 992.
    const int frameWidth = FrameMargins(*this).left() + FrameMargins(*this).right();
    const MenuColumnResize r =
        SplitterResize(menuCollapsed_, isMaximized(), frameGeometry().width(), pnMainMenu_->width(), splMainMenu_->width());
    menuCollapsed_ = r.collapsed;
    // Collapsing narrows the column, not its visibility, which belongs to the menu layouts.
    contMenu_->setFixedWidth(menuCollapsed_ ? 0 : kMenuColumnWidth);
    if (r.minimumWidth) {
        minimumWidth_ = *r.minimumWidth;
        setMinimumWidth(minimumWidth_ - frameWidth);
    }
    if (r.width)
        resize(*r.width - frameWidth, height());
}

// In cartoon mode the window is first taken out of maximised state, then fixed to the cartoon
// size, and the caption's maximize is disabled. Otherwise the minimum width tracked by the
// splitter returns, and the maximum that setFixedSize also set is lifted.
void TfrmMorvikPlayer::ApplySizeLimits()
{
    const QMargins frame = FrameMargins(*this);
    caption_->SetMaximizeAllowed(!cartoonSize_);
    if (cartoonSize_) {
        if (isMaximized())
            showNormal();
        setFixedSize(QSize(kCartoonWidth, kCartoonHeight).shrunkBy(frame));
    } else {
        setMinimumSize(QSize(minimumWidth_, kMinWindowHeight).shrunkBy(frame));
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TfrmMorvikPlayer::PlaceAtHome()
{
    resize(QSize(kHomeWidth, kHomeHeight).shrunkBy(FrameMargins(*this)));
    move(homeLeft_, homeTop_);
    // A window that has not been mapped yet has no frame to count: placed again once it has.
    homePending_ = FrameMargins(*this).isNull();
}

void TfrmMorvikPlayer::imgWebMoveClick(int tag)
{
    WebBrowser* browser = controls_.WebBrowser.browser;
    if (!browser)
        return;
    // Any tag other than 0 goes forward.
    if (tag == 0)
        browser->GoBack();
    else
        browser->GoForward();
}

void TfrmMorvikPlayer::mmiPopupClick(int tag)
{
    // Tags other than 1 and 3 do nothing.
    if (tag == 1) {
        BringToFront();
    } else if (tag == 3) {
        exitRequested_ = true;
        close();
    }
}

void TfrmMorvikPlayer::BringToFront()
{
    // Clearing the minimised flag restores a window minimised to the taskbar. The tray icon then
    // hides, and the status timer starts again as long as LoadMenuPages has not run.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    taskbarIcon_->hide();
    if (frmMiniWin_)
        frmMiniWin_->hide();
    if (!pagesLoaded_)
        statusTimer_.Start();
}

void TfrmMorvikPlayer::CaptionButtonClick(int button)
{
    switch (button) {
    case TCaptionBar::Minimize:
        showMinimized();
        break;
    case TCaptionBar::Maximize:
        // Ignored while the cartoon size is fixed, matching the caption's disabled maximize.
        if (!cartoonSize_)
            isMaximized() ? showNormal() : showMaximized();
        break;
    case TCaptionBar::RollUp:
        // The media player's failures here are only traced.
        if (modes_)
            Guarded("BSFChangeRollUpState", [this] { modes_->BSFChangeRollUpState(); });
        break;
    case TCaptionBar::MinimizeToTray:
        MinimizeToTray();
        break;
    case TCaptionBar::Close:
        close();
        break;
    default:
        break;
    }
}

void TfrmMorvikPlayer::MinimizeToTray()
{
    hide();
    taskbarIcon_->show();
}

void TfrmMorvikPlayer::ReturnFromMiniWindow(int tag)
{
    move(homeLeft_, homeTop_);
    if (tag == 1 || tag == 2) {
        btnMainMenuClick(tag);
    } else {
        btnMainMenuClick(0);
        if (controls_.VLC && controls_.VLC->InputState() == kInputPaused)
            controls_.VLC->TogglePause();
    }
    BringToFront();
}

void TfrmMorvikPlayer::btnCartoonClick()
{
    // Any failed request or reply without a URL leads to the warning instead of opening a page.
    const std::optional<std::string> url = RequestCartoonUrl(dm_, http_);
    if (url)
        openDocument(QString::fromStdString(*url));
    else
        showWarning(QString::fromUtf8("서버와가 올바로 응답하지 않았습니다. 관리자에게 문의하세요."));
}

void TfrmMorvikPlayer::LoadMenuPages(const std::string& movieStripUrl, const std::string& menuColumnUrl)
{
    // Set first, so later BringToFront calls no longer start the status timer.
    pagesLoaded_ = true;
    if (controls_.NewMediaWeb.browser)
        controls_.NewMediaWeb.browser->Navigate(movieStripUrl);
    if (controls_.MenuBrowser.browser)
        controls_.MenuBrowser.browser->Navigate(menuColumnUrl);
    if (controls_.WebLoading.browser)
        controls_.WebLoading.browser->Navigate("file://" + dm_.AppPath + "loading.html");
}

void TfrmMorvikPlayer::Start()
{
    contLoading_->hide();
    contWebMedia_->hide();
    contMediaTitle_->show();
    setWindowTitle(QString::fromStdString(MainCaption(dm_.SiteName)));
    // Start mode "1": closing keeps the window hidden and opens the mini window; the window
    // already has its home place for when the mini window hands control back.
    PlaceAtHome();
    // StartMode is compared as text. close() runs FormClose, which brings up the mini window and
    // tray icon. The timer started next still runs, although FormClose stopped it.
    if (dm_.StartMode == "1")
        close();
    else
        show();
    statusTimer_.Start();
}

void TfrmMorvikPlayer::HideMovieArea()
{
    contWebMedia_->hide();
    contMediaTitle_->hide();
}

void TfrmMorvikPlayer::ShowLoading() { contLoading_->show(); }

// Uses the widget's own hidden flag, so it stays true while the whole window is hidden.
bool TfrmMorvikPlayer::VideoShown() const { return !contWebMedia_->isHidden(); }

void TfrmMorvikPlayer::ShowVideo()
{
    if (controls_.VLC)
        controls_.VLC->SetVisible(true);
    contWebMedia_->show();
    contMediaTitle_->hide();
    contLoading_->hide();
    // WindowModes is told so it can switch to its playback handling; ShowTitle sends the matching
    // end.
    if (modes_)
        modes_->PlaybackShown();
}

void TfrmMorvikPlayer::ShowTitle()
{
    contLoading_->hide();
    contWebMedia_->hide();
    contMediaTitle_->show();
    // The movie menu keeps the video control hidden behind the title picture.
    if (controls_.VLC)
        controls_.VLC->SetVisible(false);
    if (modes_)
        modes_->PlaybackEnded();
}

void TfrmMorvikPlayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (modes_)
        modes_->WindowShown();
}

void TfrmMorvikPlayer::paintEvent(QPaintEvent*)
{
    // Only the border is left to paint: the caption and the body cover the rest.
    QPainter(this).fillRect(rect(), kBorderColour);
}

void TfrmMorvikPlayer::wheelEvent(QWheelEvent* event)
{
    // Without modes, and for horizontal-only wheel turns, the default handling applies.
    if (!modes_ || event->angleDelta().y() == 0)
        return QWidget::wheelEvent(event);
    UserAction("FormMouseWheel", [&] { modes_->FormMouseWheel(event->angleDelta().y()); });
}

bool TfrmMorvikPlayer::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the key presses of the whole application. It takes them only while hotkeys
    // are on and this window or the full-screen video is active; keys with no playback meaning
    // pass on.
    if (event->type() != QEvent::KeyPress || !modes_ || !modes_->HotkeysOn() || !modeWidgets_->WindowInFront())
        return QWidget::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    const std::optional<PlaybackKey> key = PlaybackKeyOf(press->key(), press->modifiers());
    if (!key)
        return QWidget::eventFilter(watched, event);
    UserAction("HotkeyPressed", [&] { modes_->HotkeyPressed(*key); });
    // A mapped key is consumed even when its handling failed.
    return true;
}

void TfrmMorvikPlayer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Where the desktop offers no window list (the kiosk session's openbox), a minimised window
    // would have no way back: the tray icon stands in for it meanwhile.
    if (event->type() == QEvent::WindowStateChange && isVisible())
        taskbarIcon_->setVisible(isMinimized());
}

void TfrmMorvikPlayer::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window, unless the tray menu's exit asked for the end.
    event->setAccepted(exitRequested_);
    // FormClose runs on every close attempt, whether or not the close is accepted.
    UserAction("FormClose", [this] { FormClose(); });
}

void TfrmMorvikPlayer::FormClose()
{
    statusTimer_.Stop();
    if (modes_)
        modes_->FormClose();
    // Emitted before the exit check, so listeners hear it both on exit and on hiding.
    emit Closing();
    if (exitRequested_) {
        taskbarIcon_->hide();
        if (frmMiniWin_)
            frmMiniWin_->hide();
        emit ProgramEnd();
        return;
    }
    // Playback stops and the mini window and the tray icon stand in for the window.
    if (controls_.VLC) {
        try {
            controls_.VLC->ClearItems();
            // Stop is called only if items remain after clearing. Media player errors are
            // swallowed so the window still hides.
            if (controls_.VLC->ItemCount() > 0)
                controls_.VLC->Stop();
        } catch (const MediaPlayerError&) {
        }
    }
    // The mini window is built once and reused. Without a pane factory, it gets empty browser
    // panes.
    if (!frmMiniWin_) {
        const BrowserPane banner = controls_.newBrowserPane ? controls_.newBrowserPane() : BrowserPane{};
        const BrowserPane poster = controls_.newBrowserPane ? controls_.newBrowserPane() : BrowserPane{};
        frmMiniWin_ = new TfrmMiniWin(dm_, banner, poster, this);
        // Its control clicks return to this window through ReturnFromMiniWindow.
        frmMiniWin_->OnControlClick = [this](int tag) { UserAction("ReturnFromMiniWindow", [&] { ReturnFromMiniWindow(tag); }); };
    }
    frmMiniWin_->show();
    hide();
    taskbarIcon_->show();
}

} // namespace lodgeview
