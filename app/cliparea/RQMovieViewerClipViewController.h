#pragma once

#include "app/cliparea/RQClipViewController.h"
#include "media/RQMovie.h"
#include "platform/NotificationCenter.h"

#include <QRectF>

#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class PopUpImage;
class RQMovieView;

// The movie viewer of the clip area: plays the opened clips at their aspect
// ratio, with the clip line, the kind of movie playing, and buttons to take
// the thumbnail from the shown frame, split the clip there, go to the
// previous or next clip of the container, close, and copy name, description
// or keywords from the previous clip. The main window's image size slider
// sets the viewing width while the viewer is shown. Swapping it out lets go
// of clips, container and movie. Main thread.
class RQMovieViewerClipViewController : public RQClipViewController {
    Q_OBJECT

public:
    // The movie view's frame inside a container of `bounds` and the image
    // size slider's range and value.
    struct Layout {
        QRectF frame;
        double sliderMinimum = 0;
        double sliderMaximum = 0;
        double sliderValue = 0;
    };
    static Layout layoutForBounds(QSizeF bounds, bool anamorphic, double preferredWidth);

    // What the menu items of the action pop-up copy, by tag.
    enum CopyTag {
        CopyName = 0,
        CopyDescription = 1,
        CopyKeywords = 2,
        CopyNameAndDescription = 3,
        CopyAll = 4
    };

    RQMovieViewerClipViewController();
    ~RQMovieViewerClipViewController() override;

    QString nibName() const { return QStringLiteral("EmbeddedMovieView"); }

    // Opens the viewer on the clips as the main window's Play commands do:
    // builds their movie (DV required, compressed required, or either) and
    // hands clips, container, movie and kind over. False, after telling the
    // user why, when there is nothing to play.
    bool openClips(const RQVideoClipList& clips, const RQVideoClipContainerPtr& container, bool needsDV,
                   bool needsCompressed);

    QWidget* clipViewForDisplay() override;
    void viewDidSwapIn() override;
    void viewWillBeSwappedIn() override;
    void viewWillBeSwappedOut() override;
    bool wantsControlOfImageSizeSlider() const override { return true; }
    void imageSizeSliderChanged(QSlider* slider) override;
    std::vector<platform::ObjectPtr> objectsToInspect() const override;

    const RQVideoClipList& ourClips() const { return m_ourClips; }
    RQVideoClipPtr ourSingleClip() const;
    void setClipsToPlay(const RQVideoClipList& clips);
    void setMovieToPlay(const RQMoviePtr& movie);
    RQMoviePtr movieToPlay() const { return m_movieToPlay; }
    bool isDisplayingDVClips() const { return m_isDisplayingDVClips; }
    void setIsDisplayingDVClips(bool dv);
    RQVideoClipContainerPtr clipContainer() const { return m_clipContainer; }
    void setClipContainer(const RQVideoClipContainerPtr& container);

    void setClipImage();
    void splitAtFront();
    void closeViewer();
    void viewPreviousClip();
    void viewNextClip();
    void takeValueFromPreviousClip(int tag);
    void revealDVClipInFinder();
    void revealCompressedClipInFinder();
    bool canSplitAtFront() const;
    bool canTakeValueFromPreviousClip() const;

    // The parts, for the window's commands and for tests.
    RQMovieView* movieView() const { return m_movieView; }
    QWidget* displayView() const { return m_display; }
    QLabel* clipDetailsTF() const { return m_clipDetailsTF; }
    QLabel* movieKindTF() const { return m_movieKindTF; }
    QPushButton* setClipImageButton() const { return m_setClipImageButton; }
    QPushButton* splitAtFrontButton() const { return m_splitAtFrontButton; }
    QToolButton* previousButton() const { return m_previousButton; }
    QToolButton* nextButton() const { return m_nextButton; }
    QMenu* actionPopUpMenu() const { return m_actionPopUpMenu; }

    // Where Close returns (the main window's closeMovieViewerAndSelectClips)
    // and the help button's page; the main window sets them.
    std::function<void(const RQVideoClipList&, const RQVideoClipContainerPtr&)> closeHandler;
    std::function<void()> showHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _displayViewResized();
    void _ourClipDidChange(const platform::Notification& notice);
    void _setTitleForClips();
    void _setButtonsEnabledOrDisabled();
    bool _isAtLeastOneClipAnamorphic() const;
    void _switchToPreviousOrNextClip(const RQVideoClipPtr& clip);
    void _initializeUI();

    QWidget* m_containingView = nullptr;
    QWidget* m_display = nullptr;
    RQMovieView* m_movieView = nullptr;
    QPushButton* m_setClipImageButton = nullptr;
    QPushButton* m_splitAtFrontButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_clipDetailsTF = nullptr;
    PopUpImage* m_actionPopUp = nullptr;
    QMenu* m_actionPopUpMenu = nullptr;
    QLabel* m_movieKindTF = nullptr;
    QToolButton* m_helpButton = nullptr;
    QToolButton* m_previousButton = nullptr;
    QToolButton* m_nextButton = nullptr;

    RQVideoClipList m_ourClips;
    RQMoviePtr m_movieToPlay;
    bool m_isDisplayingDVClips = false;
    RQVideoClipContainerPtr m_clipContainer;
    std::vector<platform::ObserverToken> m_clipObservers;
    QMetaObject::Connection m_sliderConnection;
};
