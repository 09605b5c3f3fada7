#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "media/RQMovie.h"
#include "platform/NotificationCenter.h"
#include "widgets/RQInspectable.h"
#include "widgets/RQWindowController.h"

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class RQMovieView;

// A stand-alone movie viewer window for one or several clips: window sizes
// by a pop-up, the aspect ratio kept while resizing, the clip-image and split
// buttons. The window's width is remembered as lastMovieViewerSize; a second
// viewer opens cascaded from the rightmost one. The main window plays clips
// in its clip area instead, so nothing in the application opens one; it is
// complete for whatever will. Main thread.
class MovieViewerController : public RQWindowController, public RQInspectable {
    Q_OBJECT

public:
    // Window sizes of the pop-up's tags 1, 2 and any other.
    static QSize windowSizeForTag(int tag);
    // The pop-up's text for a window width ("Custom" when none fits).
    static QString sizeTitleForWidth(int width);

    MovieViewerController() = default;
    ~MovieViewerController() override;

    static std::vector<MovieViewerController*> visibleMovieViewerControllers();
    static MovieViewerController* rightmostVisibleMovieController();

    QString nibName() const override { return QStringLiteral("MovieViewer"); }
    bool buildInterface() override;
    bool loadsNibWhenControllerCreated() const override { return true; }
    bool controllerIsReleasedWhenWindowClosed() const override { return true; }
    bool windowIsReleasedWhenClosed() const override { return true; }
    void init() override;
    void windowDidLoad() override;
    void windowWillClose(QWidget* window) override;

    void setClipsToPlay(const RQVideoClipList& clips);
    void setMovieToPlay(const RQMoviePtr& movie);
    bool isDisplayingDVClips() const { return m_isDisplayingDVClips; }
    void setIsDisplayingDVClips(bool dv);
    const RQVideoClipList& ourClips() const { return m_ourClips; }
    RQVideoClipPtr ourSingleClip() const;
    std::vector<platform::ObjectPtr> objectsToInspect() const override;
    QString inspectingContext() const override { return {}; }

    void setClipImage();
    void splitAtFront();
    bool canSplit() const;
    // The size pop-up chose the item with this tag.
    void sizeChanged(int tag);

    // Outlets.
    RQMovieView* movieView = nullptr;
    QPushButton* setClipImageButton = nullptr;
    QPushButton* splitAtFrontButton = nullptr;
    QComboBox* sizePopUp = nullptr;
    QLabel* movieKindTF = nullptr;
    QToolButton* helpButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _ourClipDidChange();
    void _setWindowTitleForClips();
    void _setButtonsEnabledOrDisabled();
    void _setSizePopupValue();
    void _sizeWindowWithNewSize(QSize size);
    void keepAspectRatio();

    RQVideoClipList m_ourClips;
    RQMoviePtr m_movieToPlay;
    bool m_ignoreResizeMessages = false;
    bool m_isDisplayingDVClips = false;
    double m_aspect = 0; // width / height, locked at load
    std::vector<platform::ObserverToken> m_observers;
};
