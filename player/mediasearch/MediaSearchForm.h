#pragma once
// TfrmMediaSearch: the local media search's pane in the main window's menu column: the list of
// found video files (lvFileList), the play and search picture buttons, and the search panel
// pnSearching over the middle of the window while a search runs. It owns its MediaSearch and
// only wires the widgets to it; every handler runs under Guarded.
#include "player/mediasearch/MediaSearch.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace lodgeview {

class MediaListModel;
class TImageButton;

// The desktop's way out of the player: xdg-open for a document, a detached start for a program.
MediaOpenSeams DesktopOpenSeams();

class TfrmMediaSearch : public QWidget, public MediaSearchView {
    Q_OBJECT
public:
    // Design client size: the list keeps its distance to the buttons and the buttons theirs to
    // the bottom when the pane is resized.
    static constexpr int kDesignWidth = 345, kDesignHeight = 480;

    // Restores the list from MediaSearch.dat in dm.AppPath. The button pictures come from its
    // Images folder; a missing one leaves its button blank.
    explicit TfrmMediaSearch(const TDM& dm, QWidget* parent = nullptr);
    ~TfrmMediaSearch() override;

    MediaSearch& Search() { return *search_; }
    // The message of a failed user action: a warning box with a single Yes button. Tests
    // replace it.
    std::function<void(const QString& text)> showWarning;

    void btnMediaSearchClick();
    void btnCancelClick();
    // Also lvFileListDblClick.
    void btnMediaPlayClick();

    void ShowList(const MediaList& list) override;
    void AppendRows(const MediaList& list, std::size_t first) override;
    void ShowSearching(bool searching) override;
    void ShowExamined(const std::string& path) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TImageButton* NewButton(const char* name, int left, const QString& pictures);
    // Made at the first search as a child of the window the pane is in by then.
    QWidget* SearchingPanel();
    template <typename Work>
    void Handle(const char* handler, Work&& work);

    const TDM& dm_;
    QTableView* lvFileList_ = nullptr;
    MediaListModel* model_ = nullptr;
    TImageButton *btnMediaPlay_ = nullptr, *btnMediaSearch_ = nullptr;
    QPointer<QWidget> pnSearching_;
    QLabel* lblFileName_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    // Ends, with its walk, before the widgets it reports to.
    std::unique_ptr<MediaSearch> search_;
};

} // namespace lodgeview
