/*
 * Builds the media search pane's widgets and wires them to a MediaSearch, which calls back through
 * the MediaSearchView overrides. MediaListModel shows the search's list through a pointer, not a
 * copy. Reset takes a newly replaced list, Grow announces the rows appended since, and data reads
 * rows and fetches icons lazily. Button and double-click handlers run through Handle, so an
 * exception turns into a showWarning message. The searching panel is built on first use on the
 * top-level window; ShowSearching shows or hides it and ShowExamined updates its label.
 */
#include "player/mediasearch/MediaSearchForm.h"

#include "platform/ProgramStart.h"
#include "player/widgets/ImageButton.h"

#include <QAbstractTableModel>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

namespace lodgeview {
namespace {

const QColor kPaneColour(69, 69, 69);
const QColor kHeaderInk(0, 0, 128); // navy
constexpr int kListHeight = 434, kButtonTop = 441, kButtonWidth = 100, kButtonHeight = 32;
constexpr int kPanelWidth = 391, kPanelHeight = 113;

} // namespace

MediaOpenSeams DesktopOpenSeams()
{
    // The document path becomes a file URL for the desktop to open; the program gets the path as
    // its only argument.
    return {[](const std::string& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(LocalPath(path))); },
            [](const std::string& program, const std::string& path) { StartDetached(program, {path}); }};
}

// lvFileList's rows: the list of the search's logic, with the desktop's icon for each file,
// fetched when a row is first drawn and kept per extension, so neither a search nor a long
// list waits for icons.
class MediaListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Keeps a pointer to the list, which must outlive the model or be replaced by the next Reset;
    // rows_ freezes the row count the view knows.
    void Reset(const MediaList& list)
    {
        beginResetModel();
        list_ = &list;
        rows_ = static_cast<int>(list.rows.size());
        endResetModel();
    }
    // The rows the list has gained since the last Reset or Grow.
    void Grow()
    {
        // With rows_ 40 and a list now holding 65 rows, rows 40 to 64 are announced; Receive calls
        // this only after the list has grown.
        const int rows = static_cast<int>(list_->rows.size());
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : MediaList::kColumns; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The list can hold rows not yet announced through Grow, so rows at or past rows_ are
        // treated as absent.
        if (!index.isValid() || index.row() >= rows_)
            return {};
        const MediaRow& row = list_->rows[static_cast<std::size_t>(index.row())];
        const bool name = index.column() == 0;
        switch (role) {
        case Qt::DisplayRole:
            // Captions are file-system paths and so are decoded as such; the size text is taken as
            // UTF-8.
            return name ? LocalPath(row.caption) : QString::fromStdString(row.sizeText);
        case Qt::DecorationRole:
            // Only the name column carries an icon.
            return name ? QVariant(Icon(LocalPath(row.caption))) : QVariant();
        case Qt::TextAlignmentRole:
            return static_cast<int>(name ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return section == 0 ? QString::fromUtf8("파일명") : QString::fromUtf8("사이즈");
        case Qt::FontRole: {
            // The header is drawn in a bold 16-pixel font and navy ink.
            QFont font;
            font.setPixelSize(16);
            font.setBold(true);
            return font;
        }
        case Qt::ForegroundRole:
            return kHeaderInk;
        default:
            return {};
        }
    }

private:
    // A file that is gone (a restored list, a removed stick) has no icon of its own: it gets
    // the desktop's plain file icon.
    QIcon Icon(const QString& path) const
    {
        const QFileInfo file(path);
        // The cache key is the lower-cased suffix, so every file with that suffix shows the icon
        // fetched for the first one drawn.
        const QString extension = file.suffix().toLower();
        auto cached = icons_.constFind(extension);
        if (cached == icons_.constEnd()) {
            const QIcon icon = provider_.icon(file);
            // The provider's icon for the file is used when it has one; otherwise the generic file
            // icon is cached in its place.
            cached = icons_.insert(extension, icon.isNull() ? provider_.icon(QAbstractFileIconProvider::File) : icon);
        }
        return *cached;
    }

    const MediaList* list_ = nullptr;
    int rows_ = 0;
    QFileIconProvider provider_;
    // Filled from the const data(), hence mutable.
    mutable QHash<QString, QIcon> icons_;
};

TfrmMediaSearch::TfrmMediaSearch(const TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName("TfrmMediaSearch");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kPaneColour);
    setPalette(palette);
    // The default warning is modal, titled with the window's title, with Yes as its only button.
    showWarning = [this](const QString& text) { QMessageBox::warning(this, window()->windowTitle(), text, QMessageBox::Yes); };

    lvFileList_ = new QTableView(this);
    lvFileList_->setObjectName("lvFileList");
    lvFileList_->setGeometry(0, 0, kDesignWidth, kListHeight);
    // The view parents the model, so the model is deleted with the view.
    model_ = new MediaListModel(lvFileList_);
    lvFileList_->setModel(model_);
    lvFileList_->setShowGrid(true);
    lvFileList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFileList_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFileList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFileList_->setWordWrap(false);
    // Middle elision keeps both the start of a long path and its file name in view.
    lvFileList_->setTextElideMode(Qt::ElideMiddle);
    lvFileList_->verticalHeader()->hide();
    lvFileList_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvFileList_->verticalHeader()->setDefaultSectionSize(20);
    lvFileList_->horizontalHeader()->setFixedHeight(30);
    lvFileList_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvFileList_->horizontalHeader()->setHighlightSections(false);
    // A double-click anywhere in the list runs the play handler, which opens the selected row.
    connect(lvFileList_, &QTableView::doubleClicked, this,
            [this] { Handle("lvFileListDblClick", [this] { btnMediaPlayClick(); }); });

    btnMediaPlay_ = NewButton("btnMediaPlay", 7, "search_play");
    btnMediaSearch_ = NewButton("btnMediaSearch", 113, "search_refresh");
    connect(btnMediaPlay_, &TImageButton::clicked, this,
            [this] { Handle("btnMediaPlayClick", [this] { btnMediaPlayClick(); }); });
    connect(btnMediaSearch_, &TImageButton::clicked, this,
            [this] { Handle("btnMediaSearchClick", [this] { btnMediaSearchClick(); }); });

    resize(kDesignWidth, kDesignHeight);
    // The search reports to this pane as its view; its error sink, used when a finished search
    // cannot save, goes to showWarning.
    search_ = std::make_unique<MediaSearch>(dm_, *this,
                                            [this](const std::string& message) { showWarning(QString::fromStdString(message)); });
    search_->open = DesktopOpenSeams();
    // Binding the model and column widths first gives an empty, usable list even when Restore
    // returns early or fails.
    ShowList(search_->List());
    // On success Restore calls ShowList again with the restored list.
    search_->Restore();
}

TfrmMediaSearch::~TfrmMediaSearch()
{
    // The search ends first, so its walk stops and no result reaches widgets being destroyed.
    search_.reset();
    // The panel is a child of the window, not of this pane, so it is deleted here; the QPointer is
    // null if the window already deleted it.
    delete pnSearching_;
}

template <typename Work>
void TfrmMediaSearch::Handle(const char* handler, Work&& work)
{
    Guarded(handler, std::forward<Work>(work),
            [this](const std::string& message) { showWarning(QString::fromStdString(message)); });
}

TImageButton* TfrmMediaSearch::NewButton(const char* name, int left, const QString& pictures)
{
    auto* button = new TImageButton(this);
    button->setObjectName(name);
    button->setGeometry(left, kButtonTop, kButtonWidth, kButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    // The "_def" picture is the idle face; "_on" serves both hover and press.
    const QString folder = QString::fromStdString(dm_.AppPath) + "Images/";
    const QPixmap on(folder + pictures + "_on.jpg");
    button->SetPictureUp(QPixmap(folder + pictures + "_def.jpg"));
    button->SetPictureOver(on);
    button->SetPictureDown(on);
    return button;
}

void TfrmMediaSearch::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // grown can be negative: at height 400 it is -80, the list becomes 354 high and the buttons
    // sit at 361; the height is clamped at 0.
    const int grown = height() - kDesignHeight;
    lvFileList_->setGeometry(0, 0, width(), std::max(0, kListHeight + grown));
    for (TImageButton* button : {btnMediaPlay_, btnMediaSearch_})
        button->move(button->x(), kButtonTop + grown);
}

QWidget* TfrmMediaSearch::SearchingPanel()
{
    if (pnSearching_)
        return pnSearching_;
    // Its parent is the window the pane sits in when the first search starts, so the panel centres
    // over the whole window.
    pnSearching_ = new QWidget(window());
    pnSearching_->setObjectName("pnSearching");
    // It lies over the movie area, whose video is drawn into a native window of its own that
    // covers whatever Qt paints there; only a native window stacked above it shows.
    pnSearching_->setAttribute(Qt::WA_NativeWindow);
    pnSearching_->setFixedSize(kPanelWidth, kPanelHeight);
    pnSearching_->setStyleSheet("#pnSearching { background: white; border: 1px solid rgb(38, 70, 109); }"
                                "#pnSearchTitle { background: rgb(38, 70, 109); }");
    // Without this attribute a plain QWidget would not paint its style-sheet background and
    // border.
    pnSearching_->setAttribute(Qt::WA_StyledBackground);

    auto* title = new QWidget(pnSearching_);
    title->setObjectName("pnSearchTitle");
    title->setAttribute(Qt::WA_StyledBackground);
    title->setGeometry(0, 0, kPanelWidth, 24);
    auto* lblSearchTitle = new QLabel(QString::fromUtf8("검색중"), title);
    lblSearchTitle->setObjectName("lblSearchTitle");
    lblSearchTitle->setGeometry(8, 0, kPanelWidth - 16, 24);
    lblSearchTitle->setStyleSheet("color: white; font-weight: bold;");

    lblFileName_ = new QLabel(QString::fromUtf8("검색파일"), pnSearching_);
    lblFileName_->setObjectName("lblFileName");
    lblFileName_->setGeometry(11, 30, 369, 47);
    lblFileName_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    btnCancel_ = new QPushButton(QString::fromUtf8("취소"), pnSearching_);
    btnCancel_->setObjectName("btnCancel");
    // Centred horizontally: (391 - 75) / 2 = 158.
    btnCancel_->setGeometry((kPanelWidth - 75) / 2, 81, 75, 25);
    QFont bold = btnCancel_->font();
    bold.setBold(true);
    btnCancel_->setFont(bold);
    connect(btnCancel_, &QPushButton::clicked, this, [this] { Handle("btnCancelClick", [this] { btnCancelClick(); }); });
    return pnSearching_;
}

void TfrmMediaSearch::btnMediaSearchClick() { search_->StartSearch(); }

void TfrmMediaSearch::btnCancelClick() { search_->CancelSearch(); }

void TfrmMediaSearch::btnMediaPlayClick()
{
    const QModelIndexList selected = lvFileList_->selectionModel()->selectedRows();
    // -1 stands for no selection, which OpenFile ignores.
    search_->OpenFile(selected.isEmpty() ? -1 : selected.first().row());
}

void TfrmMediaSearch::ShowList(const MediaList& list)
{
    model_->Reset(list);
    for (int c = 0; c < MediaList::kColumns; ++c)
        lvFileList_->setColumnWidth(c, list.widths[c]);
}

// Grow reads the model's own list pointer, which is the same list MediaSearch passes here.
void TfrmMediaSearch::AppendRows(const MediaList&, std::size_t) { model_->Grow(); }

void TfrmMediaSearch::ShowSearching(bool searching)
{
    // The panel is built even just to hide it.
    QWidget* panel = SearchingPanel();
    // The list is disabled while a walk fills it and enabled again when it ends.
    lvFileList_->setEnabled(!searching);
    if (!searching) {
        panel->hide();
        return;
    }
    // Each search starts with the label's placeholder text, not the last path of the previous
    // search.
    lblFileName_->setText(QString::fromUtf8("검색파일"));
    const QWidget* host = panel->parentWidget();
    // Centred in its host window at each search, so it follows window resizes between searches.
    panel->move((host->width() - kPanelWidth) / 2, (host->height() - kPanelHeight) / 2);
    panel->raise();
    panel->show();
    btnCancel_->setFocus();
}

void TfrmMediaSearch::ShowExamined(const std::string& path)
{
    SearchingPanel();
    // The path is elided in the middle to the label's width.
    lblFileName_->setText(lblFileName_->fontMetrics().elidedText(LocalPath(path), Qt::ElideMiddle, lblFileName_->width()));
}

} // namespace lodgeview
